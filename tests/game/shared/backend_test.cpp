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

TEST_F(BackendAddress, VariableBeatsFileBeatsDefault) {
  EXPECT_EQ(Backend::BaseUrl(), "https://backend.quorlin-games.example");
  writeSettings(R"({"BaseUrl":"http://127.0.0.1:8080/"})");
  EXPECT_EQ(Backend::BaseUrl(), "http://127.0.0.1:8080");
  setenv(Backend::kEnvVar, "http://localhost:9000", 1);
  EXPECT_EQ(Backend::BaseUrl(), "http://localhost:9000");
  EXPECT_EQ(Backend::Url(Backend::kFetchProject), "http://localhost:9000/ovl/fetchproject.php");
}

TEST_F(BackendAddress, UnusableSettingsFallBackWithAWarning) {
  for (const char* text : {"not json", R"({"BaseUrl":42})", R"({"BaseUrl":"file:///etc/passwd"})"}) {
    writeSettings(text);
    eng::LogCapture capture;
    EXPECT_EQ(Backend::BaseUrl(), Backend::kDefaultBaseUrl) << text;
    EXPECT_TRUE(capture.contains(Backend::kSettingsFile)) << text;
  }
  setenv(Backend::kEnvVar, "ftp://elsewhere", 1);
  EXPECT_EQ(Backend::BaseUrl(), Backend::kDefaultBaseUrl);
}

}  // namespace
