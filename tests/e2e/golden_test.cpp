// Golden screenshots: the real binary draws the main menu, a level at its start,
// the win and loss panels, the store and the character selection, landscape and
// portrait, with the offscreen driver and a fixed step; each picture is compared
// with its reference in tests/e2e/golden/ (golden_compare.hpp says how close is
// close enough). A mismatch names the image and leaves the actual picture and a
// diff beside each other in the temporary folder it prints.
// scripts/update-goldens retakes the references on purpose (PS_UPDATE_GOLDENS=1).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/screenshot.hpp"
#include "golden_compare.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kReferences = fs::path(PS_TEST_DIR) / "golden";

bool updating() {
  const char* v = std::getenv("PS_UPDATE_GOLDENS");
  return v && std::string(v) == "1";
}

std::optional<golden::Image> load(const fs::path& file) {
  int w = 0, h = 0;
  unsigned char* px = stbi_load(file.string().c_str(), &w, &h, nullptr, 4);
  if (!px) return std::nullopt;
  golden::Image image{w, h, std::vector<std::uint8_t>(px, px + static_cast<std::size_t>(w) * h * 4)};
  stbi_image_free(px);
  return image;
}

// Where a failed comparison leaves its pictures; kept after the test for a look.
fs::path outputFolder() {
  const char* tmp = std::getenv("TMPDIR");
  fs::path folder = fs::path(tmp && *tmp ? tmp : "/tmp") / "perfect-spot-golden";
  fs::create_directories(folder);
  return folder;
}

// Checks one picture the run wrote against its reference, or makes it the reference.
void check(const std::string& name, const fs::path& actualFile) {
  const fs::path referenceFile = kReferences / (name + ".png");
  ASSERT_TRUE(fs::exists(actualFile)) << name << ": the run wrote no picture at " << actualFile;
  if (updating()) {
    fs::create_directories(kReferences);
    fs::copy_file(actualFile, referenceFile, fs::copy_options::overwrite_existing);
    std::printf("golden: updated %s\n", referenceFile.string().c_str());
    return;
  }
  const auto reference = load(referenceFile);
  ASSERT_TRUE(reference) << name << ": no reference at " << referenceFile
                         << " (scripts/update-goldens makes one)";
  const auto actual = load(actualFile);
  ASSERT_TRUE(actual) << name << ": the picture " << actualFile << " cannot be read";
  const golden::Comparison c = golden::compare(*reference, *actual, golden::Tolerance{});
  if (c.matches) return;
  const fs::path folder = outputFolder();
  const fs::path keptActual = folder / (name + "-actual.png");
  fs::copy_file(actualFile, keptActual, fs::copy_options::overwrite_existing);
  std::string where = "actual " + keptActual.string();
  if (c.sameSize) {
    const fs::path diffFile = folder / (name + "-diff.png");
    eng::writePng(diffFile, c.diff.width, c.diff.height, c.diff.rgba);
    where += ", diff " + diffFile.string();
  }
  ADD_FAILURE() << "golden image '" << name << "' does not match " << referenceFile << ": " << c.describe()
                << "; " << where << ". If the change is meant, run scripts/update-goldens.";
}

struct Screen {
  const char* orientation;  // the settings asset's value
  const char* suffix;
  // Pixel centres of the store and the characters buttons on 1280x720 / 720x1280.
  int storeX, storeY, charactersX, charactersY;
};
const Screen kScreens[] = {
    {"Landscape", "landscape", 1180, 53, 640, 500},
    {"Portrait", "portrait", 637, 47, 360, 727},
};

void writeTapScript(const fs::path& file, int x, int y) {
  std::ofstream(file) << "{\"events\": [{\"time\": 1.0, \"type\": \"pointerDown\", \"x\": " << x
                      << ", \"y\": " << y << "}, {\"time\": 1.1, \"type\": \"pointerUp\", \"x\": " << x
                      << ", \"y\": " << y << "}]}";
}

// A run of the game on the sample save (coins and gems to show), offline and
// repeatable: a fixed step, a fixed seed, the gameplay scene first.
testing_support::BinaryRun play(const Screen& s, const testing_support::TempDir& data,
                                std::vector<std::string> args) {
  fs::copy_file(fs::path(PS_SOURCE_ROOT) / "docs/screenshots/economy/save.json", data / "SavedGame.json",
                fs::copy_options::overwrite_existing);
  std::vector<std::string> all = {
      "--offline", "--fixed-step", "--seed",
      "7",         "--strict",     "--scene",
      "GamePlay",  "--set",        std::string("OVLSettings.ProjectOrientation=") + s.orientation};
  all.insert(all.end(), args.begin(), args.end());
  return testing_support::runBinary(all, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, data.path());
}

void PrintTo(const Screen& s, std::ostream* os) { *os << s.orientation; }

class Golden : public ::testing::TestWithParam<Screen> {};

TEST_P(Golden, TheMainMenuMatchesItsReference) {
  const Screen& s = GetParam();
  testing_support::TempDir data;
  const auto shot = data / "menu.png";
  const auto r = play(s, data, {"--frames", "61", "--screenshot", "60:" + shot.string()});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  check(std::string("main_menu_") + s.suffix, shot);
}

TEST_P(Golden, ALevelAtItsStartAndItsWinPanelMatchTheirReferences) {
  const Screen& s = GetParam();
  testing_support::TempDir data;
  const auto start = data / "start.png";
  const auto shots = data / "shots";
  const auto r = play(
      s, data,
      {"--autoplay", "win", "--autoplay-shots", shots.string(), "--screenshot", "190:" + start.string()});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  check(std::string("level_start_") + s.suffix, start);
  check(std::string("win_panel_") + s.suffix, shots / "step-1-won.png");
}

TEST_P(Golden, TheLossPanelMatchesItsReference) {
  const Screen& s = GetParam();
  testing_support::TempDir data;
  const auto shots = data / "shots";
  const auto r = play(s, data, {"--autoplay", "lose", "--autoplay-shots", shots.string()});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  check(std::string("loss_panel_") + s.suffix, shots / "step-1-lost.png");
}

TEST_P(Golden, TheStoreAndTheCharacterSelectionMatchTheirReferences) {
  const Screen& s = GetParam();
  const struct {
    const char* name;
    int x, y, frame;
  } opened[] = {{"store_", s.storeX, s.storeY, 150},
                {"character_selection_", s.charactersX, s.charactersY, 200}};
  for (const auto& o : opened) {
    testing_support::TempDir data;
    const auto script = data / "tap.json";
    const auto shot = data / "shot.png";
    writeTapScript(script, o.x, o.y);
    const auto r = play(s, data,
                        {"--script", script.string(), "--frames", std::to_string(o.frame + 1), "--screenshot",
                         std::to_string(o.frame) + ":" + shot.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    check(std::string(o.name) + s.suffix, shot);
  }
}

INSTANTIATE_TEST_SUITE_P(BothOrientations, Golden, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.orientation); });

// The comparison itself, on small made-up pictures: noise of a level or two on
// every pixel, or a few stray pixels, still matches; a moved block does not.
TEST(GoldenCompare, ToleratesRenderingNoiseButNotAChangedArea) {
  golden::Image base{100, 100, std::vector<std::uint8_t>(100 * 100 * 4, 200)};
  const auto changed = [&](auto edit) {
    golden::Image copy = base;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) edit(x, y, &copy.rgba[(static_cast<std::size_t>(y) * 100 + x) * 4]);
    return copy;
  };
  const golden::Tolerance t;
  struct Case {
    const char* name;
    golden::Image actual;
    bool matches;
  };
  const Case cases[] = {
      {"same", base, true},
      {"a level of noise everywhere",
       changed([](int x, int y, std::uint8_t* p) { p[0] = static_cast<std::uint8_t>(200 + (x + y) % 3); }),
       true},
      {"a few stray pixels", changed([](int x, int y, std::uint8_t* p) {
         if (x == 50 && y < 4) p[1] = 0;
       }),
       true},
      {"a block of 10 x 10 moved in", changed([](int x, int y, std::uint8_t* p) {
         if (x < 10 && y < 10) p[2] = 20;
       }),
       false},
      {"another size", golden::Image{50, 100, std::vector<std::uint8_t>(50 * 100 * 4, 200)}, false},
  };
  for (const Case& c : cases) {
    const golden::Comparison r = golden::compare(base, c.actual, t);
    EXPECT_EQ(r.matches, c.matches) << c.name << ": " << r.describe();
  }
  const golden::Comparison moved = golden::compare(base, cases[3].actual, t);
  EXPECT_EQ(moved.differing, 100);
  ASSERT_EQ(moved.diff.rgba.size(), base.rgba.size());
  EXPECT_EQ(moved.diff.rgba[0], 255) << "a differing pixel is red in the diff";
  EXPECT_EQ(moved.diff.rgba[1], 0);
}

}  // namespace
