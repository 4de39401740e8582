// Mediation settings: defaults, the game's asset, the backend reply's storage and
// key derivation, banner values, timer, and the authoring checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/io/resources.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/shared/json_helper.hpp"
#include "platform/analytics_settings.hpp"
#include "platform/social_settings.hpp"
#include "support/temp_dir.hpp"

namespace {

using Quorlin::Brisola::AdIdData;
using Quorlin::Brisola::AdIds;
using Quorlin::Brisola::BannerData;
using Quorlin::Brisola::BannerSizes;
using Quorlin::Brisola::BSLSettings;
using Quorlin::Shared::Brands;
using Quorlin::Shared::Platforms;

BannerData banner(const char* store, int size, int position, float timer) {
  BannerData b;
  b.Platform = store;
  b.BannerSize = size;
  b.BannerPosition = position;
  b.AdTimer = timer;
  return b;
}

// Settings, analytics and social data are process-wide singletons, so SetUp() resets the three of
// them; otherwise the keys of one test would show up in the next.
struct BSLSettingsTest : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    BSLSettings::ResetInstance();
    platform::AnalyticsSettings::instance() = {};
    platform::SocialSettings::instance() = {};
  }
  void TearDown() override {
    BSLSettings::ResetInstance();
    // The temporary directory is a member and is deleted after TearDown(), so the resource root
    // must stop pointing at it here.
    eng::Resources::setRoot({});
  }
  // A build on `store` as loaded from an asset with its own timer and keys.
  static BSLSettings& build(Platforms store) {
    BSLSettings s;
    s.Platform = store;
    s.TimerValue = 25.0f;
    s.EnableTimer = false;
    s.MEDKEY_Google = "asset-google";
    s.Facebook_AppID = "asset-fb";
    s.BannerSize = BannerSizes::LARGE;
    s.BannerPosition = 1;
    // Replaces the owned instance and destroys the previous one. A reference from an earlier
    // build() must not be used after a further call.
    BSLSettings::instance = std::make_unique<BSLSettings>(std::move(s));
    return *BSLSettings::instance;
  }
  testing_support::TempDir root;
};

TEST_F(BSLSettingsTest, WithoutAnAssetFreshValuesAreUsed) {
  // An empty directory as the root means that no settings asset can be found, so Instance() falls
  // back to a fresh object.
  eng::Resources::setRoot(root.path());
  const BSLSettings& s = BSLSettings::Instance();
  // The second call must return the same object; a fresh one per call would lose whatever was
  // written to the first.
  EXPECT_EQ(&BSLSettings::Instance(), &s);
  EXPECT_TRUE(BSLSettings::IsAdTimerEnabled());
  EXPECT_FLOAT_EQ(BSLSettings::GetAdTimer(), 20.0f);
  EXPECT_EQ(BSLSettings::GetBannerSize(), BannerSizes::SMART);
  EXPECT_EQ(BSLSettings::GetBannerPosition(), 2);
  EXPECT_FALSE(BSLSettings::EnableIconAd());
  EXPECT_FALSE(BSLSettings::EnableBannerAd());
  for (bool on :
       {BSLSettings::EnableInterstitialAd(), BSLSettings::EnableIntersitialVideoAd(),
        BSLSettings::EnableVideoAd(), BSLSettings::EnableNativeAd(), BSLSettings::EnableNativeVideoAd()})
    EXPECT_TRUE(on);
  EXPECT_FALSE(BSLSettings::GetLogs());
  EXPECT_FALSE(BSLSettings::GetValidation());
  EXPECT_EQ(BSLSettings::GetPlatform(), Platforms::Google);
  EXPECT_EQ(BSLSettings::GetBrand(), Brands::Halvern);
  EXPECT_FALSE(BSLSettings::GetSignature());
  // The identifier record and the banner's platform are absent rather than empty, which tells "no
  // reply yet" from a reply with empty values.
  EXPECT_FALSE(s.Google_IDs);
  EXPECT_FALSE(s.banner_Google.Platform);
}

TEST_F(BSLSettingsTest, TheGamesAssetIsReadyForTheIdentifierRequest) {
  // No root is set here, so the asset comes from the default resource location and the test fails
  // if the shipped settings lose their key, signature or matching bundle.
  BSLSettings& s = BSLSettings::Instance();
  EXPECT_EQ(s.Platform, Platforms::Google);
  EXPECT_FALSE(BSLSettings::GetMediationKey_Google().empty());
  EXPECT_TRUE(s.CanGetIDs()) << s.error;
  EXPECT_TRUE(s.CanSyncMediationKey());
}

TEST_F(BSLSettingsTest, TimerLengthIsOnlyTakenForTheBuildsOwnStore) {
  BSLSettings& s = build(Platforms::Google);
  // A record for another store still switches the timer on, but its 45 s are dropped and the
  // asset's 25 s stay.
  s.SetAdTimer(45, Platforms::Apple);
  EXPECT_TRUE(s.EnableTimer);
  EXPECT_FLOAT_EQ(s.TimerValue, 25.0f);
  s.SetAdTimer(45, Platforms::Google);
  EXPECT_FLOAT_EQ(s.TimerValue, 45.0f);
}

TEST_F(BSLSettingsTest, BannerRecordsSwitchTheTimerOnAndSetTheBuildsValues) {
  struct Case {
    Platforms store;
    std::vector<BannerData> banners;
    bool timerOn;
    float timer;
    BannerSizes size;
    int position;
  };
  // In the second row the later Google record wins. The UDP build takes neither record and keeps
  // the asset's LARGE, 1 and 25 s, though the Amazon record switches its timer on. The last row
  // shows that "amazon" in lower case and "UDP" do not even do that; with no record of its own the
  // Amazon build gets zeros, and size 0 reads as SMART.
  const Case cases[] = {
      {Platforms::Google,
       {banner("Apple", 2, 1, 45), banner("Google", 3, 1, 10)},
       true,
       10,
       BannerSizes::BANNER,
       1},
      {Platforms::Google,
       {banner("Google", 3, 1, 10), banner("Google", 1, 2, 12)},
       true,
       12,
       BannerSizes::LARGE,
       2},
      {Platforms::Apple, {banner("Google", 3, 1, 10)}, true, 25, BannerSizes::SMART, 0},  // no record: zeros
      {Platforms::UDP,
       {banner("UDP", 3, 1, 10), banner("Amazon", 2, 1, 40)},
       true,
       25,
       BannerSizes::LARGE,
       1},
      {Platforms::Amazon,
       {banner("amazon", 3, 1, 10), banner("UDP", 3, 1, 10)},
       false,
       25,
       BannerSizes::SMART,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.store));
    // build() leaves the timer off, so a timer found on afterwards was switched on by the records.
    BSLSettings& s = build(c.store);
    s.SetMediationDataFromServer(c.banners, {});
    EXPECT_EQ(s.EnableTimer, c.timerOn);
    EXPECT_FLOAT_EQ(s.TimerValue, c.timer);
    EXPECT_EQ(BSLSettings::GetBannerSize(), c.size);
    EXPECT_EQ(BSLSettings::GetBannerPosition(), c.position);
  }
}

TEST_F(BSLSettingsTest, IdentifierRecordsFillTheirStoreByExactNames) {
  struct Case {
    const char* name;
    std::vector<AdIdData> ids;
    std::string google, amazon, apple;  // derived mediation keys
  };
  // UDP and Amazon records share the Amazon key, so whichever comes last in the reply decides it.
  // Store and network names are compared with their case: "google" and "iskey" match nothing.
  const Case cases[] = {
      {"UDP then Amazon", {{"UDP", "ISKey", "k"}, {"Amazon", "ISKey", "m"}}, "", "m", ""},
      {"Amazon then UDP", {{"Amazon", "ISKey", "m"}, {"UDP", "ISKey", "k"}}, "", "k", ""},
      {"lower-case network ignored", {{"Google", "iskey", "x"}, {"Apple", "ISKey", "a"}}, "", "", "a"},
      {"unknown store ignored", {{"google", "ISKey", "x"}, {"Windows", "ISKey", "y"}}, "", "", ""},
      {"later replaces earlier", {{"Google", "ISKey", "1"}, {"Google", "ISKey", "2"}}, "2", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BSLSettings& s = build(Platforms::Google);
    s.SetMediationDataFromServer({}, c.ids);
    // The asset's "asset-google" does not survive a reply that brings no ISKey for Google; the key
    // is overwritten with an empty one.
    EXPECT_EQ(s.MEDKEY_Google, c.google) << "a store without ISKey gets an empty key";
    EXPECT_EQ(s.MEDKEY_Amazon, c.amazon);
    EXPECT_EQ(s.MEDKEY_Apple, c.apple);
  }
}

TEST_F(BSLSettingsTest, DerivedIdentifiersAreTrimmedButStoredRecordsAreNot) {
  BSLSettings& s = build(Platforms::Google);
  s.SetMediationDataFromServer({}, {{"Google", "ISKey", "  key \n"},
                                    {"Google", "AdmobAppId", " admob "},
                                    {"Google", "FBAppId", "\tfb "},
                                    {"Google", "GAGameKey", " game "},
                                    {"Google", "GASecretKey", " secret "},
                                    {"Apple", "GAGameKey", "ios-game"},
                                    {"Apple", "GASecretKey", "ios-secret"},
                                    {"Amazon", "FPGameId", " fpg "},
                                    {"Amazon", "FPAPIKey", " fpk "}});
  // The record keeps the text as received, and trimming happens when the keys are derived from it:
  // "  key \n" is stored, "key" is used.
  EXPECT_EQ(s.Google_IDs->ISKey, "  key \n");
  EXPECT_EQ(s.MEDKEY_Google, "key");
  EXPECT_EQ(s.AdmobIDs_Google->AppID, "admob");
  EXPECT_EQ(s.Facebook_AppID, "fb");
  EXPECT_EQ(s.GameAnalyticsIDs_Google->GameKey, "game");
  EXPECT_EQ(s.GameAnalyticsIDs_Google->SecretKey, "secret");
  EXPECT_EQ(s.FramePlay_GameID, "fpg");
  EXPECT_EQ(s.FramePlay_APIKey, "fpk");
  // The fourth and fifth arguments are the game and secret key. Fields the reply does not mention
  // are empty strings, not leftovers.
  EXPECT_EQ(*s.Apple_IDs, AdIds("", "", "", "ios-game", "ios-secret", "", ""));

  const auto& analytics = platform::AnalyticsSettings::instance();
  // Google's keys become the Android entry and Apple's the iOS entry, in this order. The Amazon
  // records add no third one.
  ASSERT_EQ(analytics.platforms.size(), 2u);
  EXPECT_EQ(analytics.platforms[0].platform, platform::AnalyticsPlatform::Android);
  EXPECT_EQ(analytics.platforms[0].gameKey, "game");
  EXPECT_EQ(analytics.platforms[0].secretKey, "secret");
  EXPECT_EQ(analytics.platforms[1].platform, platform::AnalyticsPlatform::iOS);
  EXPECT_EQ(analytics.platforms[1].gameKey, "ios-game");
  EXPECT_TRUE(analytics.useBuildNumberFromBuildSettings);
  const auto& social = platform::SocialSettings::instance();
  // at() throws when the list is empty, so a missing entry fails the test instead of reading
  // outside the list.
  EXPECT_EQ(social.appIds.at(0), "fb");
  EXPECT_EQ(social.appLabels.at(0), PS_PRODUCT_NAME);
  // The part of the path between these two ends is left unchecked, so the test does not depend on
  // one particular user directory.
  EXPECT_TRUE(social.androidKeystorePath.starts_with("C:/Users/"));
  EXPECT_TRUE(social.androidKeystorePath.ends_with("/.android/debug.keystore"));

  // A second reply starts from fresh records.
  s.SetMediationDataFromServer({}, {{"Apple", "ISKey", "a"}});
  EXPECT_EQ(s.MEDKEY_Google, "");
  EXPECT_EQ(s.Google_IDs->GAGameKey, "");
  EXPECT_EQ(platform::AnalyticsSettings::instance().platforms.size(), 2u);
}

TEST_F(BSLSettingsTest, SocialIdTakesTheLastNonEmptyStoreOrKeepsTheAssets) {
  BSLSettings& s = build(Platforms::Google);
  // The records arrive as Apple, Google, Amazon, but the stores are looked at in a fixed order.
  // Amazon's "a" is therefore overwritten by Apple's "b", and Google's empty value counts for
  // nothing.
  s.SetMediationDataFromServer(
      {}, {{"Apple", "FBAppId", "b"}, {"Google", "FBAppId", ""}, {"Amazon", "FBAppId", "a"}});
  EXPECT_EQ(s.Facebook_AppID, "b") << "Google, then Amazon, then Apple";

  BSLSettings& kept = build(Platforms::Google);
  // The capture stays active to the end of the test, so the count of 1 further down covers this
  // build and the next together.
  eng::LogCapture capture;
  kept.SetMediationDataFromServer({}, {{"Google", "FBAppId", ""}});
  EXPECT_EQ(kept.Facebook_AppID, "asset-fb");
  EXPECT_FALSE(capture.contains("Facebook App Id is not available on server."));

  BSLSettings& none = build(Platforms::Google);
  // With neither an asset id nor one in the reply, nothing is left to hand over. The message is
  // logged and the social settings stay as they were.
  none.Facebook_AppID.reset();
  // Set after the earlier builds, which may have written their own id, so that "old-id" is certain
  // to be the value in place before the reply.
  platform::SocialSettings::instance().setFirstApp("old", "old-id");
  none.SetMediationDataFromServer({}, {});
  ASSERT_EQ(capture.count("Facebook App Id is not available on server."), 1);
  EXPECT_EQ(platform::SocialSettings::instance().appIds[0], "old-id") << "the SDK keeps its previous id";
}

TEST_F(BSLSettingsTest, AReplyReadThroughTheDataWrapperReachesTheKeys) {
  BSLSettings& s = build(Platforms::Amazon);
  const std::string line1 =
      R"({"Data":[{"Platform":"Amazon","BannerSize":3,"BannerPosition":1,"AdTimer":33}]})";
  const std::string line2 = R"({"Data":[{"Platform":"Amazon","Network":"ISKey","AdKey":"amz"},)"
                            R"({"Platform":"Google","Network":"AdmobAppId","AdKey":"g-admob"}]})";
  // The two lines are parsed separately, each into its own record type, in the same split as in a
  // real reply. The AdTimer given as the whole number 33 must be accepted for a float.
  s.SetMediationDataFromServer(JsonHelper::FromJson<BannerData>(line1),
                               JsonHelper::FromJson<AdIdData>(line2));
  EXPECT_EQ(s.MEDKEY_Amazon, "amz");
  EXPECT_FLOAT_EQ(s.TimerValue, 33.0f);
  EXPECT_EQ(BSLSettings::GetBannerSize(), BannerSizes::BANNER);
  EXPECT_EQ(BSLSettings::GetAdmobAppID(), "g-admob") << "an Amazon build uses the Google AdMob id";
}

TEST_F(BSLSettingsTest, AdmobIdAndBannerSizeGetters) {
  BSLSettings& s = build(Platforms::Google);
  s.AdmobIDs_Google = Quorlin::Brisola::AdMobIDs("g");
  s.AdmobIDs_Apple = Quorlin::Brisola::AdMobIDs("a");
  // Amazon shares Google's AdMob id, whereas a UDP build gets an empty one.
  const std::pair<Platforms, const char*> table[] = {
      {Platforms::Google, "g"}, {Platforms::Amazon, "g"}, {Platforms::Apple, "a"}, {Platforms::UDP, ""}};
  for (const auto& [store, expected] : table) {
    s.Platform = store;
    EXPECT_EQ(BSLSettings::GetAdmobAppID(), expected) << static_cast<int>(store);
  }
  // Stored numbers outside the known sizes come out as SMART. Zero matters most, as it is what a
  // build without a banner record of its own is left with.
  for (int stored : {0, 5, -1}) {
    s.BannerSize = static_cast<BannerSizes>(stored);
    EXPECT_EQ(BSLSettings::GetBannerSize(), BannerSizes::SMART) << stored;
  }
  s.BannerSize = BannerSizes::RECTANGLE;
  EXPECT_EQ(BSLSettings::GetBannerSize(), BannerSizes::RECTANGLE);
}

TEST_F(BSLSettingsTest, MediationKeyOverridesAndBuildParameters) {
  BSLSettings& s = build(Platforms::Google);
  // Each pair is the key first and the store second. Unlike a server reply, an override for "UDP"
  // does not go to the Amazon key, and "amazon" in lower case is ignored here too.
  s.OverrideMediationKeys({{"kg", "Google"}, {"ka", "Apple"}, {"ku", "UDP"}, {"kz", "amazon"}});
  EXPECT_EQ(s.MEDKEY_Google, "kg");
  EXPECT_EQ(s.MEDKEY_Apple, "ka");
  EXPECT_EQ(s.MEDKEY_Amazon, "");

  s.SetBuildTimeParameters("sig", Brands::Quistral, Platforms::Apple, "testing");
  EXPECT_EQ(s.UserSignature, "sig");
  EXPECT_EQ(s.Brand, Brands::Quistral);
  EXPECT_EQ(s.Platform, Platforms::Apple);
  EXPECT_TRUE(s.Logs && s.Validation);
  // The stage text is matched with its case. "Production" is unknown and changes neither switch,
  // while "production" turns both off.
  s.SetBuildTimeParameters("sig", Brands::Quistral, Platforms::Apple, "Production");
  EXPECT_TRUE(s.Logs && s.Validation) << "an unknown stage text leaves both";
  s.SetBuildTimeParameters("sig", Brands::Quistral, Platforms::Apple, "production");
  EXPECT_FALSE(s.Logs || s.Validation);
}

TEST_F(BSLSettingsTest, SignatureCheckLooksAtTheSettingsOwnSignature) {
  BSLSettings& s = build(Platforms::Google);
  struct Case {
    std::optional<std::string> own;
    bool ok;
    const char* message;
  };
  // Lengths from 35 to 55 are accepted, both ends included. An absent signature gets a different
  // message from an empty or badly sized one, and success leaves the message alone.
  const Case cases[] = {
      {std::nullopt, false, "Please provide your user signature !"},
      {"", false, "Please provide a valid user signature !"},
      {std::string(34, 'x'), false, "Please provide a valid user signature !"},
      {std::string(35, 'x'), true, "untouched"},
      {std::string(55, 'x'), true, "untouched"},
      {std::string(56, 'x'), false, "Please provide a valid user signature !"},
  };
  for (const auto& c : cases) {
    s.UserSignature = c.own;
    std::string message = "untouched";
    // The argument is 40 characters long and would pass by itself, so the failing rows prove that
    // the check uses the stored signature instead.
    EXPECT_EQ(s.ValidateSignature(std::string(40, 'y'), message), c.ok) << c.own.value_or("<absent>").size();
    EXPECT_EQ(message, c.message);
  }
}

TEST_F(BSLSettingsTest, BrandMustAppearInTheBundleIdentifier) {
  BSLSettings& s = build(Platforms::Google);
  struct Case {
    Brands brand;
    const char* bundle;
    bool ok;
  };
  // The bundle is searched with its case, so "Pimbleton" with a capital fails. The word looked for
  // need not be the brand's own name: Halvern accepts "fenmarrow" and Ostrawick "tandlewick".
  const Case cases[] = {
      {Brands::Pimbleton, "com.pimbleton.perfectspot", true},
      {Brands::Pimbleton, "com.Pimbleton.game", false},
      {Brands::Halvern, "com.fenmarrow.game", true},
      {Brands::Ostrawick, "com.tandlewick.game", true},
      {Brands::Quistral, "com.fenmarrow.game", false},
      {Brands::Marrowind, "", false},
  };
  for (const auto& c : cases) {
    s.Brand = c.brand;
    s.BundleIdentifier = c.bundle;
    std::string message = "untouched";
    // Halvern is passed in each row, yet Quistral with "com.fenmarrow.game" fails although Halvern
    // would match it: the brand in the settings decides, not the argument.
    EXPECT_EQ(s.ValidateBrand(Brands::Halvern, message), c.ok) << c.bundle;
    EXPECT_EQ(message, c.ok ? "untouched" : "Please choose corret Brand for this project !") << c.bundle;
  }
  // A number outside the known brands is refused without a message, so a caller cannot rely on the
  // text alone to notice a failure.
  s.Brand = static_cast<Brands>(11);
  std::string message = "untouched";
  EXPECT_FALSE(s.ValidateBrand(Brands::Halvern, message));
  EXPECT_EQ(message, "untouched");

  s.Brand = Brands::Quistral;
  s.BundleIdentifier = "com.quistral.x";
  // CanGetIDs() needs both a fitting bundle and a valid signature. The steps below spoil one at a
  // time, the second with a signature of 20 characters, below the minimum of 35.
  s.UserSignature = std::string(40, 's');
  EXPECT_TRUE(s.CanGetIDs());
  s.BundleIdentifier = "com.other.x";
  EXPECT_FALSE(s.CanGetIDs());
  EXPECT_EQ(s.error, "Please choose corret Brand for this project !");
  s.BundleIdentifier = "com.quistral.x";
  s.UserSignature = std::string(20, 's');
  EXPECT_FALSE(s.CanGetIDs());
}

TEST_F(BSLSettingsTest, AuthoringSwitches) {
  BSLSettings& s = build(Platforms::Google);
  // build() sets just the Google key, so clearing it leaves nothing to sync. A single key, here
  // Apple's, is enough to allow it again.
  s.MEDKEY_Google.clear();
  EXPECT_FALSE(s.CanSyncMediationKey());
  s.MEDKEY_Apple = "a";
  EXPECT_TRUE(s.CanSyncMediationKey());
  // The plug-in starts switched off in a fresh object, so the first toggle turns it on and adds
  // its define symbol as well.
  s.TogglePluginState();
  EXPECT_TRUE(s.EnablePlugin);
  EXPECT_TRUE(s.DefineSymbols.contains(BSLSettings::kPluginSymbol));
  // A static call that works on the current instance, which is the object `s` refers to, so the
  // change is visible through `s`.
  BSLSettings::DisablePlugin();
  EXPECT_FALSE(s.EnablePlugin);
  s.ToggleEngineAnalytics();
  EXPECT_TRUE(s.EnableEngineAnalytics);
  EXPECT_TRUE(s.DefineSymbols.contains(BSLSettings::kEngineAnalyticsSymbol));
}

}  // namespace
