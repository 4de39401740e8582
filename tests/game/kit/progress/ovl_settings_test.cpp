// Kit settings: loading and defaults, the game's own asset, link and placement
// lookups, the shared-data copy, brand logos and the authoring checks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/log.hpp"
#include "engine/io/asset_overrides.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/io/files.hpp"
#include "engine/io/resources.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/ads/mediation/mediation_components.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/shared/shared_utils.hpp"
#include "support/kit_world.hpp"
#include "support/temp_dir.hpp"

namespace {

using Quorlin::Brisola::BSLSettings;
using Quorlin::Ovalon::AdPlacements;
using Quorlin::Ovalon::OVLSettings;
using Quorlin::Ovalon::ProjectInfo;
using Quorlin::Ovalon::Stage;
using Quorlin::Shared::Brands;
using Quorlin::Shared::PlacementNames;
using Quorlin::Shared::PlacementTypes;
using Quorlin::Shared::Platforms;
using Quorlin::Shared::ProjectCategory;
using Quorlin::Shared::SharedUtils;

// The settings instance, the resource root and the overrides are shared by the whole process, so
// they are cleared both before and after each test. That keeps the tests independent of their
// order and of what ran earlier.
struct OVLSettingsTest : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    reset();
  }
  void TearDown() override { reset(); }
  static void reset() {
    testing_support::resetKitGlobals();
    // Drops a temporary root, so tests that set none read the game's real resources.
    eng::Resources::setRoot({});
    eng::AssetOverrides::clear();
  }
  // An instance in memory, as if loaded.
  static OVLSettings& use(OVLSettings s = OVLSettings()) {
    OVLSettings::instance = std::make_unique<OVLSettings>(std::move(s));
    return *OVLSettings::instance;
  }
  testing_support::TempDir root;
};

// The temporary folder is empty, so there is no asset to find and every value checked here is a
// built-in default.
TEST_F(OVLSettingsTest, WithoutAnAssetAFreshInstanceServesTheWholeRun) {
  eng::Resources::setRoot(root.path());
  // Opened before the first Instance() call, because that call does the loading and would log any
  // complaint.
  eng::LogCapture capture;
  OVLSettings& s = OVLSettings::Instance();
  EXPECT_TRUE(capture.lines().empty()) << "a missing asset is silent";
  // The same address twice: the instance is kept, so a change made through one reference is seen
  // by every later caller.
  EXPECT_EQ(&OVLSettings::Instance(), &s);
  EXPECT_FLOAT_EQ(OVLSettings::GetFadeSpeed(), 1.5f);
  EXPECT_FLOAT_EQ(OVLSettings::GetPauseTimeScale(), 0.01f);
  EXPECT_FLOAT_EQ(OVLSettings::GetDefaultTimeScale(), 1.0f);
  EXPECT_EQ(OVLSettings::GetPlayableLevels(), 10);
  EXPECT_EQ(OVLSettings::GetTotalPlayers(), 3);
  EXPECT_TRUE(OVLSettings::GetLockPlayers());
  EXPECT_TRUE(OVLSettings::EnableFadeTransition());
  // The default ID is 0, which is not the same as the -1 that stands for an unregistered project.
  EXPECT_EQ(OVLSettings::GetProjectID(), 0);
  // Absent, not empty: a caller has to test for a value before using the signature.
  EXPECT_FALSE(OVLSettings::GetSignature().has_value());
  EXPECT_EQ(OVLSettings::GetProjectStage(), Stage::TESTING);
  EXPECT_FALSE(OVLSettings::GetProjectInfo().has_value());
  EXPECT_TRUE(s.AdPlacement.empty());
  for (const std::string* link :
       {&s.RateUs_Google, &s.RateUs_Amazon, &s.RateUs_Apple, &s.MoreGames_Google, &s.MoreGames_Amazon,
        &s.MoreGames_Apple, &s.SocialMedia_Facebook, &s.SocialMedia_Instagram, &s.SocialMedia_Youtube})
    EXPECT_EQ(*link, "Not Fetched");
  EXPECT_EQ(s.CampaignType, Quorlin::Ovalon::CampaignType::LocalCampaign);
  EXPECT_EQ(s.ReceiveUniversalAds, Quorlin::Ovalon::CampaignType::UniversalCampaign);
}

TEST_F(OVLSettingsTest, AMalformedAssetFallsBackToDefaultsWithAWarning) {
  eng::Resources::setRoot(root.path());
  // The text breaks off after a readable FadeSpeed of 4. The expected speed is still 1.5, so
  // nothing is salvaged from a file that does not parse as a whole.
  ASSERT_TRUE(eng::files::writeAtomic(root / "Quorlin/Ovalon/OVLSettings.json", "{\"FadeSpeed\": 4,"));
  eng::LogCapture capture;
  EXPECT_FLOAT_EQ(OVLSettings::GetFadeSpeed(), 1.5f);
  bool warned = false;
  // Level and name have to match on the same line; a warning about something else does not count.
  for (const auto& line : capture.lines())
    warned |= line.level == eng::LogLevel::Warning && line.text.find("OVLSettings") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(OVLSettingsTest, TheGamesAssetIsATestingGoogleBuildThatPassesItsChecks) {
  // Set before the first Instance() call, since overrides are applied when the asset is loaded.
  // The value is given as text and converted to the field's type, so "3" is read back as 3.0.
  eng::AssetOverrides::set("OVLSettings", "FadeSpeed", "3");
  const OVLSettings& s = OVLSettings::Instance();
  EXPECT_FLOAT_EQ(s.FadeSpeed, 3.0f) << "command-line overrides apply after loading";
  EXPECT_EQ(s.Platform, Platforms::Google);
  EXPECT_EQ(s.ProjectOrientation, Quorlin::Shared::Orientation::Landscape);
  EXPECT_TRUE(s.FadeTransition);
  EXPECT_EQ(s.ProjectStage, Stage::TESTING);
  EXPECT_NE(s.ProjectID, -1);
  std::string message;
  EXPECT_TRUE(s.ValidateSignature(s.UserSignature, message)) << message;
  // A pass is the pair of true and an empty message, so any failure text shows up in the test
  // output.
  EXPECT_EQ(OVLSettings::BuildPrechecks(), std::make_pair(true, std::string()));
  // These placements must be both present and switched on in the game's own asset; the lookup
  // alone would also succeed for one that is switched off.
  for (auto name :
       {PlacementNames::MainMenu, PlacementNames::PlayerSelection, PlacementNames::LoadingScreen,
        PlacementNames::PauseScreen, PlacementNames::LevelComplete, PlacementNames::LevelFailed}) {
    auto placement = OVLSettings::GetPlacementByName(name);
    ASSERT_TRUE(placement) << eng::enumName(name);
    EXPECT_TRUE(placement->Use) << eng::enumName(name);
  }
  EXPECT_TRUE(OVLSettings::GetRateUsURL()->starts_with("https://"));
  EXPECT_NE(OVLSettings::GetFacebookURL().find("Not"), std::string::npos) << "no page: placeholder";
  auto logo = OVLSettings::GetBrandLogo();
  ASSERT_TRUE(logo);
  // The path is built from the brand's enumerator name, so renaming an enumerator means renaming
  // its image too.
  EXPECT_EQ(logo->resourcePath, "Quorlin/BrandLogo/" + std::string(eng::enumName(OVLSettings::GetBrand())));
}

TEST_F(OVLSettingsTest, EveryBrandHasALogoImage) {
  OVLSettings& s = use();
  for (auto brand :
       {Brands::Halvern, Brands::Ostrawick, Brands::Pimbleton, Brands::Quistral, Brands::Marrowind}) {
    // The platform keeps its default, under which the brand is taken from the Google record.
    // Changing that record is therefore enough to switch logos.
    s.ProjectData_Google = ProjectInfo("x", brand, ProjectCategory::Puzzle, "id");
    auto logo = OVLSettings::GetBrandLogo();
    ASSERT_TRUE(logo) << eng::enumName(brand);
    EXPECT_EQ(logo->resourcePath, "Quorlin/BrandLogo/" + std::string(eng::enumName(brand)));
    // All brands share one image size, 512 by 256, so a logo of another size fails here before it
    // reaches the splash.
    EXPECT_EQ(logo->width, 512);
    EXPECT_EQ(logo->height, 256);
    EXPECT_FALSE(logo->bytes.empty());
    ASSERT_TRUE(logo->texture);
  }
}

TEST_F(OVLSettingsTest, AMissingOrNonImageLogoIsAbsent) {
  eng::Resources::setRoot(root.path());
  // The settings are set in memory, so the empty root affects only the logo lookup. Each step
  // below then adds one file that must not be accepted as a logo.
  use().ProjectData_Google = ProjectInfo("x", Brands::Quistral, ProjectCategory::Puzzle, "id");
  EXPECT_FALSE(OVLSettings::GetBrandLogo());
  // A file with the right name but the wrong type must not be picked up.
  ASSERT_TRUE(eng::files::writeAtomic(root / "Quorlin/BrandLogo/Quistral.json", "{}"));
  EXPECT_FALSE(OVLSettings::GetBrandLogo());
  // The right extension is not enough either: content that cannot be decoded gives no logo, not
  // one with empty pixels.
  ASSERT_TRUE(eng::files::writeAtomic(root / "Quorlin/BrandLogo/Quistral.png", "not a png"));
  eng::LogCapture capture;
  EXPECT_FALSE(OVLSettings::GetBrandLogo());
}

TEST_F(OVLSettingsTest, LinksFollowThePlatformTable) {
  OVLSettings& s = use();
  // Every link gets its own text, so a mix-up between platforms or between the two kinds of link
  // is visible at once.
  s.RateUs_Google = "rg";
  s.RateUs_Apple = "ra";
  s.RateUs_Amazon = "rz";
  s.MoreGames_Google = "mg";
  s.MoreGames_Apple = "ma";
  s.MoreGames_Amazon = "mz";
  s.SocialMedia_Facebook = "fb";
  struct Case {
    Platforms platform;
    std::optional<std::string> rateUs, moreGames;
  };
  // UDP has a fixed rating text, whatever the settings hold, and no link for more games. The last
  // row uses a number outside the enum and expects both links to be absent, not to fall back to
  // Google's.
  const Case cases[] = {
      {Platforms::Google, "rg", "mg"},
      {Platforms::Apple, "ra", "ma"},
      {Platforms::Amazon, "rz", "mz"},
      {Platforms::UDP, "UPD RateUs", std::nullopt},
      {static_cast<Platforms>(7), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    s.Platform = c.platform;
    EXPECT_EQ(OVLSettings::GetRateUsURL(), c.rateUs) << static_cast<int>(c.platform);
    EXPECT_EQ(OVLSettings::GetMoreGamesURL(), c.moreGames) << static_cast<int>(c.platform);
    // The social link does not depend on the platform, so it stays the same in every row, the
    // unknown platform included.
    EXPECT_EQ(OVLSettings::GetFacebookURL(), "fb");
  }
}

TEST_F(OVLSettingsTest, PlacementLookupReturnsTheFirstMatchOrNothing) {
  OVLSettings& s = use();
  // The two LevelFailed entries differ in both Use and type, so the checks can tell which one was
  // returned.
  s.AdPlacement = {AdPlacements(true, PlacementNames::PauseScreen, PlacementTypes::Network),
                   AdPlacements(false, PlacementNames::LevelFailed, PlacementTypes::CrossPromo),
                   AdPlacements(true, PlacementNames::LevelFailed, PlacementTypes::Both)};
  auto failed = OVLSettings::GetPlacementByName(PlacementNames::LevelFailed);
  ASSERT_TRUE(failed);
  // The lookup does not skip entries that are switched off. Callers have to test Use themselves
  // after finding a placement.
  EXPECT_FALSE(failed->Use);
  EXPECT_EQ(failed->PlacementType, PlacementTypes::CrossPromo);
  EXPECT_FALSE(OVLSettings::GetPlacementByName(PlacementNames::MainMenu));
  // Replaces the whole list, so an empty argument leaves nothing to find, not even the PauseScreen
  // entry that was there a moment ago.
  OVLSettings::OverridePlacements({});
  EXPECT_FALSE(OVLSettings::GetPlacementByName(PlacementNames::PauseScreen));
}

TEST_F(OVLSettingsTest, SharedDataOnUdpWritesGoogleToSharedUtilsButKeepsUdpForMediation) {
  eng::ComponentRegistry registry;
  Quorlin::Brisola::registerMediationComponents(registry);  // links the mediation settings, as the game does
  OVLSettings& s = use();
  s.Platform = Platforms::UDP;
  s.ProjectID = 77;
  s.UserSignature = "sig";
  s.EnableLogs = true;
  s.EnableTestAds = true;
  s.ProjectOrientation = Quorlin::Shared::Orientation::Portrait;
  // The two records share neither brand nor category, so the checks below show which one was
  // copied.
  s.ProjectData_Google = ProjectInfo("g", Brands::Ostrawick, ProjectCategory::Card, "g");
  s.ProjectData_UDP = ProjectInfo("u", Brands::Marrowind, ProjectCategory::Word, "u");
  OVLSettings::OverrideSharedData();
  // Two copies are made with different platforms: SharedUtils sees Google in place of UDP, while
  // the mediation settings below keep UDP. The brand comes from the UDP record in both.
  EXPECT_EQ(SharedUtils::Platform, Platforms::Google);
  EXPECT_EQ(SharedUtils::GetProjectId(), 77);
  EXPECT_EQ(SharedUtils::Signature, "sig");
  EXPECT_TRUE(SharedUtils::EnableLogs);
  EXPECT_TRUE(SharedUtils::TestAds);
  EXPECT_EQ(SharedUtils::Brand, Brands::Marrowind) << "the UDP record, not Google's";
  EXPECT_EQ(SharedUtils::Category, ProjectCategory::Word);
  EXPECT_EQ(SharedUtils::GameOrientation, Quorlin::Shared::Orientation::Portrait);
  EXPECT_EQ(BSLSettings::GetPlatform(), Platforms::UDP);
  EXPECT_EQ(BSLSettings::GetBrand(), Brands::Marrowind);
  EXPECT_TRUE(BSLSettings::GetLogs());
}

TEST_F(OVLSettingsTest, SharedDataWithoutARecordUsesAnEmptyOne) {
  OVLSettings& s = use();
  s.Platform = Platforms::Apple;
  s.ProjectData_Google = ProjectInfo("g", Brands::Quistral, ProjectCategory::Card, "g");
  // Set to values the empty record does not have, so a copy that was skipped would leave them
  // standing and fail the test.
  SharedUtils::Brand = Brands::Pimbleton;
  SharedUtils::Category = ProjectCategory::Puzzle;
  OVLSettings::OverrideSharedData();
  // Halvern and Action are what a record without data gives. The Google record is not borrowed for
  // a known platform that has none of its own.
  EXPECT_EQ(SharedUtils::Brand, Brands::Halvern);
  EXPECT_EQ(SharedUtils::Category, ProjectCategory::Action);
  EXPECT_EQ(SharedUtils::Platform, Platforms::Apple);
  // The absent signature reaches the shared copy as an empty string, since that side holds plain
  // text.
  EXPECT_EQ(SharedUtils::Signature, "");
  EXPECT_EQ(OVLSettings::GetBrand(), Brands::Halvern);
  // Unlike Apple above, a number outside the enum falls back to the Google record, hence Quistral.
  s.Platform = static_cast<Platforms>(9);
  EXPECT_EQ(OVLSettings::GetBrand(), Brands::Quistral) << "an unknown platform";
}

TEST_F(OVLSettingsTest, SignatureMustBe35To55Characters) {
  // The signature is passed in as an argument, so default settings are enough and no global
  // instance is needed.
  const OVLSettings s;
  struct Case {
    std::optional<std::string> signature;
    bool ok;
    const char* message;
  };
  // Tests both sides of each limit: 34 and 56 characters fail, 35 and 55 pass. An absent signature
  // and an empty one get the same request to provide one, while a wrong length gets a different
  // message.
  const Case cases[] = {
      {std::nullopt, false, "Please provide your user signature !"},
      {"", false, "Please provide your user signature !"},
      {std::string(34, 's'), false, "Please provide a valid user signature !"},
      {std::string(35, 's'), true, "untouched"},
      {std::string(55, 's'), true, "untouched"},
      {std::string(56, 's'), false, "Please provide a valid user signature !"},
  };
  for (const auto& c : cases) {
    // Filled beforehand to show that a valid signature leaves the caller's message alone. Success
    // has to be read from the return value.
    std::string message = "untouched";
    EXPECT_EQ(s.ValidateSignature(c.signature, message), c.ok) << c.signature.value_or("<absent>").size();
    EXPECT_EQ(message, c.message);
  }
}

TEST_F(OVLSettingsTest, BuildPrechecksReportTheFirstFailureOfTheirStage) {
  // Builds settings that pass every production check. Each case gets a fresh copy and spoils it,
  // so no case inherits the damage of the one before.
  auto complete = [] {
    OVLSettings s;
    s.ProjectID = 5;
    s.AppleID = "123";
    s.AdPlacement = {AdPlacements(true, PlacementNames::MainMenu, PlacementTypes::Both)};
    ProjectInfo info("Game", Brands::Halvern, ProjectCategory::Puzzle, "id");
    info.Version = "1.0";
    info.BuildCode = 3;
    s.ProjectData_Google = info;
    return s;
  };
  const std::string noId =
      "There is no Id associated with this project. You must create this project first from OVL Settings.";
  const std::string noName = "Project name is empty. You must enter project name for Google in OVL Settings.";
  const std::string noVersion =
      "Project version is empty. You must enter project version for Google in OVL Settings.";
  const std::string noBuild =
      "Project build code is 0. You must enter a valid build code for Google in OVL Settings.";
  const std::string noApple = "Project apple id is empty. You must enter a valid apple id in OVL Settings.";
  const std::string noPlacements =
      "There are no Ad Placements defined. Please create ad placements first in OVL Settings.";
  struct Case {
    const char* name;
    Stage stage;
    std::function<void(OVLSettings&)> change;
    std::string expected;  // empty: passes
  };
  // The second row breaks both the ID and the name and expects only the ID message, which fixes
  // the order of the checks. A missing record is reported as a missing name. Testing skips the ID,
  // the Apple ID and the placements but still wants a version and a build code. A stage outside
  // the enum is not checked at all, so it passes even without a record.
  const Case cases[] = {
      {"complete production", Stage::PRODUCTION, [](OVLSettings&) {}, ""},
      {"production, no id and no name", Stage::PRODUCTION,
       [](OVLSettings& s) {
         s.ProjectID = -1;
         s.ProjectData_Google->ProjectName = "";
       },
       noId},
      {"production, no name", Stage::PRODUCTION,
       [](OVLSettings& s) { s.ProjectData_Google->ProjectName = ""; }, noName},
      {"production, no record", Stage::PRODUCTION, [](OVLSettings& s) { s.ProjectData_Google.reset(); },
       noName},
      {"production, empty version", Stage::PRODUCTION,
       [](OVLSettings& s) { s.ProjectData_Google->Version = ""; }, noVersion},
      {"production, build code 0", Stage::PRODUCTION,
       [](OVLSettings& s) { s.ProjectData_Google->BuildCode = 0; }, noBuild},
      {"production, no apple id", Stage::PRODUCTION, [](OVLSettings& s) { s.AppleID.reset(); }, noApple},
      {"production, no placements", Stage::PRODUCTION, [](OVLSettings& s) { s.AdPlacement.clear(); },
       noPlacements},
      {"testing ignores id, apple id and placements", Stage::TESTING,
       [](OVLSettings& s) {
         s.ProjectID = -1;
         s.AppleID = "";
         s.AdPlacement.clear();
       },
       ""},
      {"testing, absent version", Stage::TESTING,
       [](OVLSettings& s) { s.ProjectData_Google->Version.reset(); }, noVersion},
      {"testing, build code 0", Stage::TESTING, [](OVLSettings& s) { s.ProjectData_Google->BuildCode = 0; },
       noBuild},
      {"other stage passes", static_cast<Stage>(5), [](OVLSettings& s) { s.ProjectData_Google.reset(); }, ""},
  };
  for (const auto& c : cases) {
    // BuildPrechecks is static and reads the global instance, so the case's settings are installed
    // there. The reference is taken anew on every turn because the previous instance is gone.
    OVLSettings& s = use(complete());
    s.ProjectStage = c.stage;
    // Runs on the installed instance, so the check below sees the spoiled settings and not the
    // complete ones.
    c.change(s);
    const auto [ok, message] = OVLSettings::BuildPrechecks();
    // An empty expectation stands for a pass, so one field of the table gives both the result and
    // the message.
    EXPECT_EQ(ok, c.expected.empty()) << c.name;
    EXPECT_EQ(message, c.expected) << c.name;
  }
}

TEST_F(OVLSettingsTest, AuthoringOperationsCopyAndResetRecords) {
  OVLSettings& s = use();
  ProjectInfo google("Game", Brands::Pimbleton, ProjectCategory::Puzzle, "com.pimbleton.game");
  google.Version = "2.0";
  google.BuildCode = 9;
  s.Platform = Platforms::Google;
  // Called before a Google record exists, which must leave the other records absent and not create
  // empty ones.
  s.CopyGoogleSettingstoOthers();
  EXPECT_FALSE(s.ProjectData_Apple) << "no Google record: nothing to copy";
  s.ProjectData_Google = google;
  s.CopyGoogleSettingstoOthers();
  EXPECT_FALSE(s.ProjectData_Apple) << "on Google nothing is copied";
  s.Platform = Platforms::Amazon;
  // The same call now copies, because the current platform is no longer the source. Only that
  // platform's record is written, which is why Apple is still absent at the end.
  s.CopyGoogleSettingstoOthers();
  ASSERT_TRUE(s.ProjectData_Amazon);
  EXPECT_EQ(s.ProjectData_Amazon->ProjectName, "Game");
  EXPECT_EQ(s.ProjectData_Amazon->Brand, Brands::Pimbleton);
  EXPECT_EQ(s.ProjectData_Amazon->BundleIdentifier, "com.pimbleton.game");
  // These two belong to a release on one store, so the new record starts without a version and
  // with build code 0 instead of Google's 2.0 and 9.
  EXPECT_FALSE(s.ProjectData_Amazon->Version) << "version and build code are not copied";
  EXPECT_EQ(s.ProjectData_Amazon->BuildCode, 0);
  EXPECT_FALSE(s.ProjectData_Apple);

  s.AppleID = "42";
  s.ResetAllSettings();
  // After the reset every platform has a record, though an empty one. That differs from fresh
  // settings, where the records are absent, so code that tests for presence behaves differently in
  // the two states.
  for (auto* record :
       {&s.ProjectData_Google, &s.ProjectData_Apple, &s.ProjectData_Amazon, &s.ProjectData_UDP}) {
    ASSERT_TRUE(*record);
    EXPECT_EQ((*record)->ProjectName, "");
    EXPECT_EQ((*record)->Brand, Brands::Halvern);
    EXPECT_EQ((*record)->Category, ProjectCategory::Action);
    EXPECT_FALSE((*record)->Version);
  }
  EXPECT_FALSE(s.AppleID);

  s.Icon = "icon";
  s.InterstitialAds = {"a", "b"};
  s.VideoAds = {"v"};
  s.InterstitialVideoAds = {"iv"};
  // Static, so it works on the global instance; s refers to that same object and shows the result
  // directly.
  OVLSettings::ResetAdvertisementsData();
  EXPECT_TRUE(s.Icon.empty());
  EXPECT_TRUE(s.InterstitialAds.empty() && s.VideoAds.empty() && s.InterstitialVideoAds.empty());
}

TEST_F(OVLSettingsTest, AssetFieldsAcceptNumbersOrNamesAndKeepDefaultsWhenMissing) {
  // Calls the parser directly, so neither the resource root nor the global instance is involved.
  // Enum fields are given both ways: "UDP" and "Word" by name, the stage, brand and placement by
  // number. The text for FadeSpeed and the unknown field must not spoil the rest.
  const auto s = OVLSettings::FromJson(nlohmann::json::parse(R"({
    "Platform": "UDP", "ProjectStage": 1, "FadeSpeed": "fast", "UnknownField": 3,
    "ProjectData_UDP": {"ProjectName": "P", "Brand": 4, "Category": "Word"},
    "AdPlacement": [{"Use": true, "PlacementName": 6, "PlacementType": 1}]})"));
  EXPECT_EQ(s.Platform, Platforms::UDP);
  EXPECT_EQ(s.ProjectStage, Stage::PRODUCTION);
  // A value of the wrong type is treated like a missing one, so the default of 1.5 stays.
  EXPECT_FLOAT_EQ(s.FadeSpeed, 1.5f);
  ASSERT_TRUE(s.ProjectData_UDP);
  // Number 4 and the name Marrowind mean the same brand. Assets may hold such numbers, so
  // reordering the enumerators would change what existing files say.
  EXPECT_EQ(s.ProjectData_UDP->Brand, Brands::Marrowind);
  EXPECT_EQ(s.ProjectData_UDP->Category, ProjectCategory::Word);
  ASSERT_EQ(s.AdPlacement.size(), 1u);
  // Placement 6 reads as LevelFailed and type 1 as CrossPromo, so the same rule applies inside
  // list entries.
  EXPECT_EQ(s.AdPlacement[0].PlacementName, PlacementNames::LevelFailed);
  EXPECT_EQ(s.AdPlacement[0].PlacementType, PlacementTypes::CrossPromo);
  // Never mentioned in the text, so it keeps the placeholder that fresh settings start with.
  EXPECT_EQ(s.SocialMedia_Youtube, "Not Fetched");
}

}  // namespace
