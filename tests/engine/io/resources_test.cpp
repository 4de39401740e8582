// Resource folder lookups: JSON assets, images and raw files by path, refused paths,
// and where the folder is found from the running binary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/io/asset_overrides.hpp"
#include "engine/io/files.hpp"
#include "engine/io/resources.hpp"
#include "support/temp_dir.hpp"

namespace {

using eng::Resources;
namespace files = eng::files;

struct ResourcesTest : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    root = dir.path() / "resources";
    Resources::setRoot(root);
    put("Quorlin/Ovalon/OVLSettings.json", R"({"FadeSpeed": 2.5, "EnableLogs": false})");
    put("Quorlin/Brisola/BSLSettings.json", R"({"assetType": "BSLSettings", "InterstitialTimer": 30})");
    put("Quorlin/Broken.json", "{\"FadeSpeed\": ");
    put("Quorlin/List.json", "[1, 2]");
    put("Quorlin/BrandLogo/Halvern.jpg", "JPEGDATA");
    put("Quorlin/BrandLogo/Halvern.txt", "not the image");
    put("Quorlin/BrandLogo/Both.png", "PNGDATA");
    put("Quorlin/BrandLogo/Both.jpg", "JPEGDATA");
    put("Quorlin/BrandLogo/Settings.json", "{}");
    put("Sounds/click.wav", "RIFF");
    put("Fader (Portrait).json", R"({"object": {}})");
    // Outside the resource folder: must stay out of reach.
    ASSERT_TRUE(files::writeAtomic(dir.path() / "secret.json", std::string_view(R"({"key": 1})")));
  }
  void TearDown() override {
    Resources::setRoot({});
    eng::AssetOverrides::clear();
  }
  void put(const std::string& rel, std::string_view content) {
    ASSERT_TRUE(files::writeAtomic(root / rel, content));
  }
  testing_support::TempDir dir;
  std::filesystem::path root;
};

TEST_F(ResourcesTest, JsonAssetsLoadByPathWithoutExtension) {
  eng::LogCapture log;
  auto settings = Resources::json("Quorlin/Ovalon/OVLSettings");
  ASSERT_TRUE(settings);
  EXPECT_EQ((*settings)["FadeSpeed"], 2.5);
  EXPECT_TRUE(Resources::json("Fader (Portrait)"));  // names with spaces and brackets
  // Absent: nothing, and nothing logged (callers fall back to defaults).
  EXPECT_FALSE(Resources::json("Quorlin/Ovalon/Missing"));
  EXPECT_FALSE(Resources::json("Quorlin/Ovalon"));  // a folder is not an asset
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ResourcesTest, MalformedJsonLogsTheFileName) {
  eng::LogCapture log;
  EXPECT_FALSE(Resources::json("Quorlin/Broken"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
  EXPECT_NE(log.lines()[0].text.find((root / "Quorlin/Broken.json").string()), std::string::npos)
      << log.lines()[0].text;
}

TEST_F(ResourcesTest, SettingsAssetsOfTheWrongTypeAreAbsent) {
  const struct {
    const char* path;
    const char* type;
    bool found;
  } cases[] = {
      {"Quorlin/Ovalon/OVLSettings", "OVLSettings", true},    // no assetType: any object
      {"Quorlin/Brisola/BSLSettings", "BSLSettings", true},   // assetType matches
      {"Quorlin/Brisola/BSLSettings", "OVLSettings", false},  // assetType names another type
      {"Quorlin/List", "OVLSettings", false},                 // not an object
      {"Quorlin/BrandLogo/Halvern", "OVLSettings", false},    // an image, not JSON
      {"Quorlin/Ovalon/Missing", "OVLSettings", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + std::string(" as ") + c.type);
    EXPECT_EQ(Resources::asset(c.path, c.type).has_value(), c.found);
  }
}

TEST_F(ResourcesTest, SettingsAssetsGetCommandLineOverrides) {
  ASSERT_TRUE(eng::AssetOverrides::add("OVLSettings.EnableLogs=true"));
  auto settings = Resources::asset("Quorlin/Ovalon/OVLSettings", "OVLSettings");
  ASSERT_TRUE(settings);
  EXPECT_EQ((*settings)["EnableLogs"], true);
  EXPECT_EQ((*settings)["FadeSpeed"], 2.5);
  // Another asset type is untouched.
  auto other = Resources::asset("Quorlin/Brisola/BSLSettings", "BSLSettings");
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->contains("EnableLogs"));
}

TEST_F(ResourcesTest, ImagesAreFoundByTheirImageExtensionsOnly) {
  const struct {
    const char* path;
    const char* bytes;  // nullptr: absent
  } cases[] = {
      {"Quorlin/BrandLogo/Halvern", "JPEGDATA"},  // .jpg found, .txt ignored
      {"Quorlin/BrandLogo/Both", "PNGDATA"},      // .png preferred
      {"Quorlin/BrandLogo/Settings", nullptr},    // a settings asset is not an image
      {"Quorlin/BrandLogo/Nobody", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto bytes = Resources::image(c.path);
    if (!c.bytes) {
      EXPECT_FALSE(bytes);
      continue;
    }
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.bytes);
  }
}

TEST_F(ResourcesTest, RawFilesAreFoundExactlyOrByAnyExtension) {
  auto exact = Resources::bytes("Sounds/click.wav");
  ASSERT_TRUE(exact);
  EXPECT_EQ(std::string(exact->begin(), exact->end()), "RIFF");
  auto any = Resources::bytes("Sounds/click");
  ASSERT_TRUE(any);
  EXPECT_EQ(std::string(any->begin(), any->end()), "RIFF");
  EXPECT_EQ(Resources::text("Quorlin/Ovalon/OVLSettings"), R"({"FadeSpeed": 2.5, "EnableLogs": false})");
  EXPECT_FALSE(Resources::bytes("Sounds/cli"));  // a prefix of a name is not a match
  EXPECT_FALSE(Resources::bytes("Sounds"));
  EXPECT_FALSE(Resources::text("Sounds/"));
}

TEST_F(ResourcesTest, PathsThatCouldLeaveTheFolderAreRefused) {
  const std::string refused[] = {
      "../secret",
      "Quorlin/../../secret",
      "..",
      "/etc/passwd",
      root.string() + "/Sounds/click.wav",
      "Quorlin\\Ovalon\\OVLSettings",
      "",
  };
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    eng::LogCapture log;
    EXPECT_FALSE(Resources::isSafePath(path));
    EXPECT_FALSE(Resources::json(path));
    EXPECT_FALSE(Resources::bytes(path));
    EXPECT_FALSE(Resources::image(path));
    EXPECT_TRUE(log.contains("refused"));
  }
  // Dots inside names are fine.
  EXPECT_TRUE(Resources::isSafePath("Quorlin/..hidden/a..b"));
}

TEST_F(ResourcesTest, RootComesFromTheOverrideThenTheEnvironmentThenTheRunningBinary) {
  EXPECT_EQ(Resources::root(), root);
  Resources::setRoot({});
  ::setenv(Resources::kEnvVar, dir.path().c_str(), 1);
  EXPECT_EQ(Resources::root(), dir.path());
  EXPECT_TRUE(Resources::json("secret"));  // relative to the new root
  ::unsetenv(Resources::kEnvVar);
  // This test binary's folder holds the build tree's link to the checkout's folder.
  const auto exe = Resources::runningExecutable();
  ASSERT_TRUE(exe.is_absolute()) << exe;
  EXPECT_EQ(Resources::root(), exe.parent_path() / "resources");
  EXPECT_TRUE(Resources::json("Quorlin/Ovalon/OVLSettings"));
}

// Where the game looks from its own binary: a "resources" folder beside it (a
// portable copy, the build tree), else the install prefix's share folder.
TEST(ResourceFolderOfABinary, BesideItFirstThenTheInstallPrefixsShareFolder) {
  testing_support::TempDir dir;
  struct Case {
    const char* what;
    const char* bin;                   // the binary's folder, under dir
    std::vector<std::string> folders;  // made under dir
    std::vector<std::string> files;
    const char* expected;  // relative to dir; "" for none
  };
  const Case cases[] = {
      {"portable copy", "app", {"app/resources"}, {}, "app/resources"},
      {"installed", "usr/bin", {"usr/share/perfect-spot/resources"}, {}, "usr/share/perfect-spot/resources"},
      {"both: beside wins",
       "usr/bin",
       {"usr/bin/resources", "usr/share/perfect-spot/resources"},
       {},
       "usr/bin/resources"},
      {"a file named resources is no folder",
       "usr/bin",
       {"usr/share/perfect-spot/resources"},
       {"usr/bin/resources"},
       "usr/share/perfect-spot/resources"},
      {"another game's share folder is not ours", "usr/bin", {"usr/share/other/resources"}, {}, ""},
      {"neither", "lone", {}, {}, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto base = dir.path() / std::to_string(n++);
    std::filesystem::create_directories(base / c.bin);
    for (const auto& f : c.folders) std::filesystem::create_directories(base / f);
    for (const auto& f : c.files) ASSERT_TRUE(files::writeAtomic(base / f, std::string_view("x")));
    const auto found = Resources::findFor(base / c.bin / "perfect-spot");
    if (*c.expected) {
      ASSERT_TRUE(found);
      EXPECT_EQ(*found, base / c.expected);
    } else {
      EXPECT_FALSE(found) << *found;
    }
  }
  EXPECT_FALSE(Resources::findFor({})) << "an unknown executable finds nothing";
}

}  // namespace
