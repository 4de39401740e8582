// Analytics adapters: the game analytics adapter's progression and house-ad events
// (the service calls, the format map and every log line), its start next to the
// service's configuration object, the JSON lines the desktop service writes for
// them, the controller's pass-through from the ad facade, the social adapter's start
// and activation, the time scale it gives back, and keys never written whole.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/scene_object.hpp"
#include "engine/io/files.hpp"
#include "game/ads/mediation/ads_manager.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/ads/mediation/bsl_engine_analytics.hpp"
#include "game/ads/mediation/bsl_facebook.hpp"
#include "game/ads/mediation/bsl_game_analytics.hpp"
#include "game/kit/flow/flow_world.hpp"
#include "platform/analytics_settings.hpp"
#include "platform/desktop_analytics_service.hpp"
#include "platform/recording_analytics_service.hpp"
#include "platform/recording_social_service.hpp"
#include "platform/social_settings.hpp"

namespace {

namespace fs = std::filesystem;
using flow_testing::FlowWorld;
using platform::RecordingAnalyticsService;
using platform::RecordingSocialService;
using Quorlin::Brisola::Brisola;
using Quorlin::Brisola::BSL_EngineAnalytics;
using Quorlin::Brisola::BSL_Facebook;
using Quorlin::Brisola::BSL_GameAnalytics;
using Quorlin::Ovalon::AdsManager;
using Quorlin::Shared::AdTypes;
using Quorlin::Shared::Platforms;
using Quorlin::Shared::SharedUtils;
using Events = std::vector<std::string>;

// The mediation controller's object with the game analytics adapter on it, logs on,
// and a recording analytics service (or the desktop one) already started.
struct AnalyticsWorld {
  FlowWorld w;
  Brisola* bsl = nullptr;
  BSL_GameAnalytics* ga = nullptr;
  // This is a borrowed pointer to the service handed to install(). It stays null with the desktop
  // service, and take() must not be called then.
  RecordingAnalyticsService* fake = nullptr;

  explicit AnalyticsWorld(bool desktopService = false) {
    SharedUtils::EnableLogs = true;
    bsl = w.engine->createObject("Brisola")->addComponent<Brisola>();
    // The adapter sits on the controller's own object, as a later test relies on when it looks for
    // the configuration object among that object's children.
    ga = bsl->object().addComponent<BSL_GameAnalytics>();
    if (!desktopService) {
      fake = static_cast<RecordingAnalyticsService*>(
          &platform::AnalyticsService::install(*w.engine, std::make_unique<RecordingAnalyticsService>()));
      // The recorder is started here so that tests can send events at once. This start is counted
      // too, so a test that counts starts must reset the counter first.
      fake->initialize();
    }
  }
  // Both settings objects are shared instances that outlive the world. Without this clean-up, keys
  // set by one test would still be there for the next.
  ~AnalyticsWorld() {
    platform::AnalyticsSettings::instance().removeAllPlatforms();
    platform::SocialSettings::instance().setFirstApp("", "");
  }
  // The record is emptied on reading, so every comparison covers just the events since the last
  // one.
  Events take() { return std::exchange(fake->events, {}); }
};

// The adapter's lines, without the layer's prefix.
std::vector<std::string> mediationLines(const eng::LogCapture& log) {
  std::vector<std::string> out;
  for (const auto& l : log.lines())
    if (l.text.rfind("Quillary: ", 0) == 0) out.push_back(l.text.substr(10));
  // The test at position 0 means "starts with", and 10 is the length of the prefix with its colon
  // and space. Lines from other layers are left out, so exact comparisons of the result are
  // possible.
  return out;
}

// Comparing whole vectors checks that each call gives exactly one event and one line, with nothing
// extra. A level of -2 is passed on and printed as it is, without clamping.
TEST(BSL_GameAnalytics, ProgressionEventsSendOneEventAndWriteOneLine) {
  const struct {
    const char* row;
    std::function<void(BSL_GameAnalytics&)> call;
    const char* event;
    const char* line;
  } cases[] = {
      {"scene", [](BSL_GameAnalytics& a) { a.SceneLoadEvent("GamePlay"); }, "progression start GamePlay",
       "GameAnalytics: Scene Started -> Scene Name : GamePlay"},
      {"scene and level", [](BSL_GameAnalytics& a) { a.SceneLoadEvent("GamePlay", 3); },
       "progression start GamePlay 3", "GameAnalytics: Scene Started -> Scene Name : GamePlay | Level : 3"},
      {"negative level", [](BSL_GameAnalytics& a) { a.SceneLoadEvent("GamePlay", -2); },
       "progression start GamePlay -2", "GameAnalytics: Scene Started -> Scene Name : GamePlay | Level : -2"},
      {"start", [](BSL_GameAnalytics& a) { a.LevelStartEvent("3"); }, "progression start 3",
       "GameAnalytics: Level Start -> Level : 3"},
      {"fail", [](BSL_GameAnalytics& a) { a.LevelFailedEvent("4"); }, "progression fail 4",
       "GameAnalytics: Level Fail -> Level : 4"},
      {"win", [](BSL_GameAnalytics& a) { a.LevelWinEvent("7"); }, "progression complete 7",
       "GameAnalytics: Level Win -> Level : 7"},
  };
  AnalyticsWorld a;
  for (const auto& c : cases) {
    // A new capture per row keeps the previous row's line out of the comparison.
    eng::LogCapture log;
    c.call(*a.ga);
    EXPECT_EQ(a.take(), Events{c.event}) << c.row;
    EXPECT_EQ(mediationLines(log), std::vector<std::string>{c.line}) << c.row;
  }
  // Logs off: the events still go, the lines do not.
  SharedUtils::EnableLogs = false;
  eng::LogCapture quiet;
  a.ga->LevelWinEvent("7");
  // The log switch affects the text alone; sending the event must not depend on it.
  EXPECT_EQ(a.take(), Events{"progression complete 7"});
  EXPECT_TRUE(mediationLines(quiet).empty());
}

// Seven formats map to four event kinds. REWARDED and the out-of-range value 42 have no kind, so
// they send nothing but still write their line, and the unknown value is written as its number.
TEST(BSL_GameAnalytics, HouseAdEventsFollowTheFormatMapAndAlwaysWriteTheirLine) {
  const struct {
    AdTypes format;
    const char* name;
    const char* kind;  // nullptr: no ad event
  } cases[] = {
      {AdTypes::ICON, "ICON", "banner"},
      {AdTypes::BANNER, "BANNER", "banner"},
      {AdTypes::INTERSTITIAL, "INTERSTITIAL", "interstitial"},
      {AdTypes::INTERSTITIALVIDEO, "INTERSTITIALVIDEO", "interstitial"},
      {AdTypes::NATIVE, "NATIVE", "offerwall"},
      {AdTypes::NATIVEVIDEO, "NATIVEVIDEO", "offerwall"},
      {AdTypes::VIDEO, "VIDEO", "video"},
      {AdTypes::REWARDED, "REWARDED", nullptr},
      {static_cast<AdTypes>(42), "42", nullptr},
  };
  AnalyticsWorld a;
  // The platform appears in the line but not in the event, so the expected events are the same on
  // both passes.
  for (const Platforms platform : {Platforms::Google, Platforms::Apple}) {
    SharedUtils::Platform = platform;
    const std::string platformName = platform == Platforms::Google ? "Google" : "Apple";
    for (const auto& c : cases) {
      std::string sdk = std::string("voskad") + c.name;
      // The expected sdk name is the prefix plus the format in lower case: INTERSTITIALVIDEO gives
      // voskadinterstitialvideo. The cast to unsigned char is needed because tolower is undefined
      // for negative values.
      for (char& ch : sdk) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      eng::LogCapture log;
      a.ga->CrossPromoAdDisplayed(c.format, "Foo");
      a.ga->CrossPromoAdClicked(c.format, "Foo");
      // Without a kind, neither the display nor the click may reach the service, so the expected
      // list is empty.
      const Events expected = c.kind ? Events{std::string("ad show ") + c.kind + " " + sdk + " Foo",
                                              std::string("ad clicked ") + c.kind + " " + sdk + " Foo"}
                                     : Events{};
      EXPECT_EQ(a.take(), expected) << c.name;
      EXPECT_EQ(
          mediationLines(log),
          (std::vector<std::string>{"GameAnalytics: VoskAds [" + std::string(c.name) +
                                        "] : Displayed -> Application Name : Foo Platform: " + platformName,
                                    "GameAnalytics: VoskAds [" + std::string(c.name) +
                                        "] : Clicked -> Application Name : Foo Platform: " + platformName}))
          << c.name;
    }
  }
}

// This goes through the real desktop service and reads its file back, which checks the written
// format that the recorder cannot show.
TEST(BSL_GameAnalytics, EventsReachTheDesktopServiceAsJsonLines) {
  AnalyticsWorld a(/*desktopService=*/true);
  a.ga->LevelStartEvent("0");  // before the start: not written
  a.ga->InitializeAnalytics();
  a.ga->LevelStartEvent("2");
  a.ga->SceneLoadEvent("GamePlay", 2);
  a.ga->LevelWinEvent("2");
  a.ga->LevelFailedEvent("3");
  a.ga->CrossPromoAdDisplayed(AdTypes::INTERSTITIALVIDEO, "Foo");
  a.ga->CrossPromoAdClicked(AdTypes::NATIVE, "Foo");

  const auto text = eng::files::readText(a.w.data / platform::DesktopAnalyticsService::kFileName);
  ASSERT_TRUE(text);
  std::vector<nlohmann::json> lines;
  std::size_t at = 0;
  // The file is cut at each newline, and every piece must parse by itself. A last line without its
  // newline fails the test.
  while (at < text->size()) {
    const std::size_t end = text->find('\n', at);
    ASSERT_NE(end, std::string::npos) << "every line ends";
    auto j = nlohmann::json::parse(text->substr(at, end - at));
    // The time differs from run to run, so it is removed before the lines are compared.
    j.erase("time");
    lines.push_back(j);
    at = end + 1;
  }
  // One start and six events make 7 lines. The event sent before the start is missing from them,
  // and the check also protects the indexing below.
  ASSERT_EQ(lines.size(), 7u) << *text;
  EXPECT_EQ(lines[0]["event"], "initialize");
  EXPECT_EQ(lines[0]["configObject"], true) << "the configuration object was built first";
  const char* expected[] = {
      R"({"event":"progression","status":"start","progression":["2"]})",
      R"({"event":"progression","status":"start","progression":["GamePlay","2"]})",
      R"({"event":"progression","status":"complete","progression":["2"]})",
      R"({"event":"progression","status":"fail","progression":["3"]})",
      R"({"event":"ad","action":"show","adType":"interstitial","sdk":"voskadinterstitialvideo","placement":"Foo"})",
      R"({"event":"ad","action":"clicked","adType":"offerwall","sdk":"voskadnative","placement":"Foo"})",
  };
  for (std::size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(lines[i + 1], nlohmann::json::parse(expected[i])) << "line " << i + 1;
}

// The configuration object is optional: with no usable template the adapter notes its absence and
// starts the service all the same.
TEST(BSL_GameAnalytics, StartsTheServiceNextToItsConfigurationObjectWhenThereIsOne) {
  const struct {
    const char* row;
    const char* templateFile;  // nullptr: the project's own resources
    bool configObject;
  } cases[] = {
      {"the project's template", nullptr, true},
      {"no template", "", false},
      {"a template of some other object", R"({"object": {"name": "GameAnalytics", "components": []}})",
       false},
  };
  for (const auto& c : cases) {
    AnalyticsWorld a;
    testing_support::TempDir resources;
    // A null entry keeps the project's resources. An empty string moves the root to an empty
    // directory, and other text is written there as the template.
    if (c.templateFile) {
      eng::Resources::setRoot(resources.path());
      if (*c.templateFile) {
        ASSERT_TRUE(eng::files::writeAtomic(resources / "GameAnalytics" / "GameAnalytics.json",
                                            std::string_view(c.templateFile)));
      }
    }
    // The world's constructor has already started the recorder once; from 0, the count covers the
    // adapter's own start.
    a.fake->initializeCalls = 0;
    eng::LogCapture log;
    a.ga->InitializeAnalytics();
    // The resource root is global, so it is put back before the temporary directory disappears at
    // the end of the pass.
    eng::Resources::setRoot({});
    EXPECT_EQ(mediationLines(log), std::vector<std::string>{"Setting up GameAnalytics !"}) << c.row;
    EXPECT_EQ(a.fake->initializeCalls, 1) << c.row << ": the service starts in every case";
    EXPECT_EQ(a.ga->GATemplate.has_value(), c.configObject) << c.row;
    const auto children = a.bsl->object().children();
    // The name alone is not enough. The third template is called GameAnalytics but has no
    // components, so no configuration object comes of it.
    const bool built = children.size() == 1 && children[0]->getComponent<platform::AnalyticsConfigObject>();
    EXPECT_EQ(built, c.configObject) << c.row << ": a child of the controller's object";
    EXPECT_EQ(log.contains("no analytics configuration object"), !c.configObject) << c.row;
    if (built) {
      // The object hangs below the controller's object, so it has to survive a scene load together
      // with it.
      a.w.engine->loadScene("Other");
      a.w.frames(2);
      EXPECT_TRUE(a.ga->object().children().size() == 1) << "it lives as long as the controller";
    }
  }
}

TEST(Brisola, PassesTheFacadesEventsToEachAdapterThatExists) {
  AnalyticsWorld a;
  // The flag is set directly because no start-up runs here, and the facade would otherwise drop
  // the events before they reach the controller.
  a.bsl->IsInitialized = true;
  // No adapter yet: the events have nowhere to go.
  AdsManager::LevelStartEvent(4);
  EXPECT_TRUE(a.take().empty());

  // The adapters are attached by hand, the step that makes the controller start passing events on.
  // The check before this covers the case where both are absent.
  a.bsl->_GameAnalytics = a.ga;
  a.bsl->_EngineAnalytics = a.bsl->object().addComponent<BSL_EngineAnalytics>();
  AdsManager::LevelStartEvent(4);
  AdsManager::SceneLoadEvent("GamePlay", 4);
  AdsManager::LevelCompletedEvent(4);
  AdsManager::LevelFailedEvent(5);
  // These three are called on the controller itself: the scene event without a level, and the two
  // house-ad events.
  a.bsl->SceneLoadEvent("Menu");
  a.bsl->CrossPromoAdDisplayed(AdTypes::ICON, "Foo");
  a.bsl->CrossPromoAdClicked(AdTypes::VIDEO, "Bar");
  // One list checks the whole path in order. Level numbers enter as integers and arrive as text,
  // and a completed level becomes "progression complete".
  EXPECT_EQ(a.take(), (Events{"progression start 4", "progression start GamePlay 4", "progression complete 4",
                              "progression fail 5", "progression start Menu", "ad show banner voskadicon Foo",
                              "ad clicked video voskadvideo Bar"}));

  // Before the controller is initialised the facade drops them.
  a.bsl->IsInitialized = false;
  AdsManager::LevelCompletedEvent(6);
  EXPECT_TRUE(a.take().empty());
}

// ---- social adapter ---------------------------------------------------------------

struct SocialWorld {
  FlowWorld w;
  RecordingSocialService* social = nullptr;
  SocialWorld() {
    // The recording service is installed before create() adds the adapter, so the adapter finds it
    // when it starts.
    social = static_cast<RecordingSocialService*>(
        &platform::SocialService::install(*w.engine, std::make_unique<RecordingSocialService>()));
  }
  BSL_Facebook* create() { return w.engine->createObject("Brisola")->addComponent<BSL_Facebook>(); }
};

TEST(BSL_Facebook, ActivatesTheAppOnceTheSocialServiceHasStarted) {
  {
    SocialWorld s;
    // A service that is already running needs no callback, so the activation must happen during
    // creation.
    s.social->initialized = true;
    s.create();
    EXPECT_EQ(s.social->initializeCalls, 0) << "already started: no second start";
    EXPECT_EQ(s.social->activations, 1);
  }
  for (const bool succeeds : {true, false}) {
    SocialWorld s;
    eng::LogCapture log;
    s.create();
    EXPECT_EQ(s.social->initializeCalls, 1);
    EXPECT_EQ(s.social->activations, 0) << "not before the start completes";
    // The outcome is chosen while the start is still pending, and completeStart() then delivers it
    // to the waiting adapter.
    s.social->startSucceeds = succeeds;
    ASSERT_TRUE(s.social->completeStart());
    EXPECT_EQ(s.social->activations, succeeds ? 1 : 0);
    // The failure goes to the engine's log as it is, not as a layer line.
    int failures = 0;
    // The whole text is compared, so a line with a layer prefix would not be counted.
    for (const auto& l : log.lines()) failures += l.text == "Failed to Initialize the Facebook SDK";
    EXPECT_EQ(failures, succeeds ? 0 : 1);
  }
  {
    SocialWorld s;
    BSL_Facebook* f = s.create();
    // The object is destroyed while its start is pending, and the frame lets the destruction take
    // effect before the late answers arrive.
    s.w.engine->destroy(&f->object());
    s.w.frames(1);
    ASSERT_TRUE(s.social->completeStart());  // a late answer finds nobody and does nothing
    ASSERT_TRUE(s.social->showGame(false));
    EXPECT_EQ(s.social->activations, 0);
    // A living adapter would have set its hidden scale when the screen covered the game, so 1.0
    // shows that the callback had no effect.
    EXPECT_DOUBLE_EQ(s.w.engine->time().timeScale, 1.0);
  }
}

// The scale from before the first cover is remembered and given back on return, unless the game
// changed it meanwhile. In the newer-choice row, 0.01 is remembered, the game sets 1.0 while
// covered, and the return leaves 1.0 in place.
TEST(BSL_Facebook, GivesBackTheTimeScaleThatWasInForceWhenItsScreenCoveredTheGame) {
  const struct {
    const char* row;
    double before;
    std::vector<bool> shown;                // the service's callbacks, in order
    std::optional<double> setWhileCovered;  // the game's own change while covered
    double after;
  } cases[] = {
      {"playing", 1.0, {false, true}, std::nullopt, 1.0},
      {"a paused level stays paused", 0.01, {false, true}, std::nullopt, 0.01},
      {"covered twice keeps the first scale", 0.01, {false, false, true}, std::nullopt, 0.01},
      {"the game's newer choice stands", 0.01, {false, true}, 1.0, 1.0},
      {"shown without being covered changes nothing", 0.5, {true}, std::nullopt, 0.5},
  };
  for (const auto& c : cases) {
    SocialWorld s;
    s.create();
    // This is a reference to the engine's value, so it shows the adapter's writes and lets the
    // test act as the game.
    double& scale = s.w.engine->time().timeScale;
    scale = c.before;
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      // The game's own change is made just before the return callback, while the hidden scale is
      // still in force.
      if (c.shown[i] && c.setWhileCovered) scale = *c.setWhileCovered;
      ASSERT_TRUE(s.social->showGame(c.shown[i]));
      if (!c.shown[i]) {
        // In the row covered twice, the second cover finds the hidden scale already set.
        // Remembering that value would lose the original 0.01.
        EXPECT_DOUBLE_EQ(scale, BSL_Facebook::kHiddenTimeScale) << c.row;
      }
    }
    EXPECT_DOUBLE_EQ(scale, c.after) << c.row;
  }
}

// ---- secrets ----------------------------------------------------------------------

TEST(AnalyticsAdapters, NoKeySignatureOrIdentifierIsWrittenWhole) {
  AnalyticsWorld a(/*desktopService=*/true);
  eng::LogCapture log;
  const std::string gameKey = "4f1c2a9d8e7b6a5c4f1c2a9d8e7b6a5c";
  const std::string secretKey = "0b95bd41b701c160bd91b802bba62f8d4576db05";
  const std::string appleKey = "a1a2a3a4a5a6a7a8a9b1b2b3b4b5b6b7";
  const std::string fbAppId = "918273645546372";
  const std::string signature = "sig-7e3f9a1b2c4d5e6f7a8b";
  SharedUtils::Signature = signature;
  a.w.bslSettings().UserSignature = signature;
  a.w.bslSettings().Google_IDs = Quorlin::Brisola::AdIds(
      "iskey-55aa66bb77cc", "ca-app-pub-1234567890123456~1234567890", fbAppId, gameKey, secretKey, "", "");
  a.w.bslSettings().Apple_IDs = Quorlin::Brisola::AdIds("", "", "", appleKey, "", "", "");
  // The identifiers must be handed over before the services start below, so that the start has
  // real keys to mask.
  a.w.bslSettings().SetMediationIDs();  // hands the keys to the analytics and social settings

  a.ga->InitializeAnalytics();
  a.bsl->object().addComponent<BSL_Facebook>();  // the desktop social service
  a.w.frames(2);
  a.ga->LevelStartEvent("1");
  a.ga->CrossPromoAdDisplayed(AdTypes::BANNER, "Foo");

  const std::string file =
      eng::files::readText(a.w.data / platform::DesktopAnalyticsService::kFileName).value_or("");
  // The masked form is the first four characters and the length. Requiring it first proves that
  // the key reached the file, so the searches below cannot pass on an empty one.
  ASSERT_NE(file.find("\"gameKey\":\"4f1c…(32 chars)\""), std::string::npos) << file;
  EXPECT_TRUE(log.contains("app activated (app id 9182…(15 chars))"));
  for (const std::string& secret : {gameKey, secretKey, appleKey, fbAppId, signature}) {
    // Any piece longer than the masked form shows would do as well as the whole.
    const std::string piece = secret.substr(3, 8);
    EXPECT_EQ(file.find(piece), std::string::npos) << "analytics file holds part of " << secret;
    for (const auto& l : log.lines()) EXPECT_EQ(l.text.find(piece), std::string::npos) << l.text;
  }
}

}  // namespace
