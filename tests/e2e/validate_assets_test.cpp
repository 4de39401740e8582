// --validate-assets: the shipped resources are clean, and a copy with one stray key
// or bad value in each kind of file gets one line naming the file and field for each.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::BinaryRun;
using testing_support::linesStartingWith;

// The resource directory reaches the binary through PERFECT_SPOT_RESOURCES, so the same call can
// check the source tree or an edited copy of it.
BinaryRun validate(const fs::path& resources) {
  return testing_support::runBinary(
      {"--validate-assets"}, {"SDL_AUDIODRIVER=dummy", "PERFECT_SPOT_RESOURCES=" + resources.string()});
}

// The file is parsed whole, changed in memory and written back over itself. The input stream is a
// temporary that closes at the end of its statement, so the file is no longer open for reading
// when the output stream truncates it. A missing or malformed file makes the parse throw, which
// fails the test.
void edit(const fs::path& file, const std::function<void(nlohmann::json&)>& change) {
  nlohmann::json j;
  std::ifstream(file) >> j;
  change(j);
  std::ofstream(file) << j.dump(1);
}

TEST(ValidateAssets, TheShippedResourcesAreClean) {
  const BinaryRun r = validate(fs::path(PS_SOURCE_ROOT) / "resources");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const auto lines = linesStartingWith(r.output, "validate-assets: ");
  // The check for an empty list has to be fatal, because back() on an empty vector is undefined.
  ASSERT_FALSE(lines.empty()) << r.output;
  // The space before the 0 matters: without it a total such as "10 fault(s)" would match too.
  EXPECT_NE(lines.back().find(" 0 fault(s)"), std::string::npos) << r.output;
}

TEST(ValidateAssets, EachStrayKeyAndBadValueIsOneLineNamingFileAndField) {
  testing_support::TempDir dir;
  const fs::path res = dir / "resources";
  // The edits go to a copy in the temporary directory, so the source tree stays as it is for the
  // other test.
  fs::copy(fs::path(PS_SOURCE_ROOT) / "resources", res, fs::copy_options::recursive);
  edit(res / "Quorlin/Ovalon/OVLSettings.json", [](nlohmann::json& j) {
    j["EnableLog"] = true;  // a typo of EnableLogs
    j["FadeSpeed"] = "fast";
  });
  edit(res / "Quorlin/Brisola/BSLSettings.json", [](nlohmann::json& j) { j["EnableTimer"] = 2; });
  edit(res / "Quorlin/Panels/StoreButton.json", [](nlohmann::json& j) {
    j["object"]["posiiton"] = {1, 2, 3};
    // The expected text names "UiLayout", so this relies on that being the first component in
    // StoreButton.json.
    j["object"]["components"][0]["fields"]["sise"] = {1, 2};
  });

  const BinaryRun r = validate(res);
  EXPECT_EQ(r.exitCode, 1) << r.output;
  const auto lines = linesStartingWith(r.output, "validate-assets: ");
  const std::vector<std::string> expected = {
      "asset \"Quorlin/Ovalon/OVLSettings\" field \"EnableLog\": unknown key",
      "asset \"Quorlin/Ovalon/OVLSettings\" field \"FadeSpeed\": expected a number",
      "asset \"Quorlin/Brisola/BSLSettings\" field \"EnableTimer\": expected true or false",
      "field \"posiiton\": unknown key",
      "component \"UiLayout\" field \"sise\": unknown key",
  };
  for (const std::string& text : expected) {
    int found = 0;
    // Each comparison adds 0 or 1, so a fault that is reported twice gives 2 and fails just as a
    // missing one does.
    for (const std::string& line : lines) found += line.find(text) != std::string::npos;
    EXPECT_EQ(found, 1) << "expected one line with: " << text << "\n" << r.output;
  }
  // The total is 2 + 1 + 2 from the three edited files. It catches extra faults that the loop
  // above, which looks for known texts, would let through.
  EXPECT_NE(lines.back().find(" 5 fault(s)"), std::string::npos) << r.output;
}

}  // namespace
