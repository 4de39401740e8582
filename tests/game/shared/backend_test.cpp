// Where the backend base address comes from: variable, then data-folder file, then default.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"
#include "game/shared/backend.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace Backend = Quorlin::Shared::Backend;

// Every test starts with the variable unset and the data folder pointed at a temporary directory,
// so the machine's own environment or settings cannot decide the address. Both are process-wide,
// so TearDown resets them, and it runs before the directory member is destroyed.
struct BackendAddress : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    unsetenv(Backend::kEnvVar);
    eng::DataFolder::setOverride(dir.path());
  }
  void TearDown() override {
    unsetenv(Backend::kEnvVar);
    eng::DataFolder::setOverride({});
  }
  void writeSettings(const std::string& text) {
    ASSERT_TRUE(eng::files::writeAtomic(dir / Backend::kSettingsFile, text));
  }
  testing_support::TempDir dir;
};

// Sources are added in rising precedence and none is removed: the file still says port 8080 when
// the variable's port 9000 wins. The file's trailing slash is dropped from the result.
TEST_F(BackendAddress, VariableBeatsFileBeatsDefault) {
  EXPECT_EQ(Backend::BaseUrl(), "https://backend.quorlin-games.example");
  writeSettings(R"({"BaseUrl":"http://127.0.0.1:8080/"})");
  EXPECT_EQ(Backend::BaseUrl(), "http://127.0.0.1:8080");
  setenv(Backend::kEnvVar, "http://localhost:9000", 1);
  EXPECT_EQ(Backend::BaseUrl(), "http://localhost:9000");
  EXPECT_EQ(Backend::Url(Backend::kFetchProject.path), "http://localhost:9000/ovl/fetchproject.php");
}

TEST_F(BackendAddress, UnusableSettingsFallBackWithAWarning) {
  // One text that does not parse, one value of the wrong type, one scheme that is not accepted.
  for (const char* text : {"not json", R"({"BaseUrl":42})", R"({"BaseUrl":"file:///etc/passwd"})"}) {
    writeSettings(text);
    // A new capture for each text, so an earlier warning cannot satisfy this check.
    eng::LogCapture capture;
    EXPECT_EQ(Backend::BaseUrl(), Backend::kDefaultBaseUrl) << text;
    EXPECT_TRUE(capture.contains(Backend::kSettingsFile)) << text;
  }
  // The file still holds the last bad text, so neither source is usable here.
  setenv(Backend::kEnvVar, "ftp://elsewhere", 1);
  EXPECT_EQ(Backend::BaseUrl(), Backend::kDefaultBaseUrl);
}

}  // namespace

namespace {

// Each request's fields on the wire, in order, with their values.
TEST(BackendRequests, EveryFormCarriesItsFieldsInTheTableOrder) {
  Backend::RequestValues v;
  v.projectId = 42;
  // Unescaped, these characters would split the form; they must arrive as %26%3D.
  v.signature = "sig&=";
  v.version = "0.1.0";
  v.platform = Quorlin::Shared::Platforms::UDP;
  v.brand = Quorlin::Shared::Brands::Marrowind;
  v.category = Quorlin::Shared::ProjectCategory::Puzzle;
  // Two ids become ProjectId1 and ProjectId2, numbered from one, with Count=2.
  v.promotedIds = {7, 9};
  struct Case {
    const Backend::Endpoint& endpoint;
    const char* body;
  };
  const Case cases[] = {
      {Backend::kFetchProject, "ProjectId=42&Signature=sig%26%3D&Version=0.1.0&Platform=UDP"},
      {Backend::kFetchAdPlacements, "ProjectId=42&Signature=sig%26%3D&Platform=UDP"},
      {Backend::kFetchServerAdIds, "Signature=sig%26%3D&ProjectId=42&Platform=UDP"},
      {Backend::kFetchCrossPromoProjects,
       "ProjectId=42&Signature=sig%26%3D&Platform=UDP&Brand=Marrowind&Category=Puzzle"},
      {Backend::kFetchCrossPromoAdUrls, "ProjectId1=7&ProjectId2=9&Signature=sig%26%3D&Platform=UDP&Count=2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Backend::FormFor(c.endpoint, v).encode(), c.body) << c.endpoint.path;
}

}  // namespace
