// Privacy consent against the sample backend's region service: the dialogue in the
// EEA (accept, close), outside it, offline and on broken replies; what the
// preference "ConsentGiven" keeps; the time scale around the dialogue; the template
// by orientation or missing; the brand's links; and the controller's part of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/launch_options.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/prefs.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/button.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/ads/mediation/bsl_privacy_consent.hpp"
#include "game/ads/mediation/consent_dialogue.hpp"
#include "game/ads/mediation/privacy_links.hpp"
#include "game/kit/flow/flow_world.hpp"
#include "platform/recording_native_services.hpp"
#include "support/devbackend_process.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;
using flow_testing::FlowWorld;
using Quorlin::Brisola::Brisola;
using Quorlin::Brisola::BSL_PrivacyConsent;
using Quorlin::Brisola::EEARegionStatus;
using Quorlin::Brisola::PrivacyLinks;
using Quorlin::Shared::Brands;
using Quorlin::Shared::Orientation;
using Quorlin::Shared::SharedUtils;
using testing_support::DevBackendProcess;

constexpr const char* kKey = "ConsentGiven";
constexpr const char* kInEEA = "/getconfig/pubvendors:body={\"is_request_in_eea_or_unknown\":true}";
constexpr const char* kStarted = "Quillary: Initializing Mediation!";

// One start of the game's consent step: the kit world with logs on, the region
// service of a sample backend started with `faults` (none: its fixture, outside the
// EEA), the mediation controller on its persistent object, and a recording fake
// for the links. `stored` is the preference left by an earlier run (none: absent).
struct ConsentRun {
  explicit ConsentRun(std::vector<std::string> faults = {}, std::optional<int> stored = std::nullopt,
                      bool offline = false) {
    SharedUtils::EnableLogs = true;
    std::vector<std::string> args;
    for (auto& f : faults) args.insert(args.end(), {"--fault", f});
    backend = std::make_unique<DevBackendProcess>(PS_DEVBACKEND_PATH, args);
    eng::LaunchOptions options;
    options.region = backend->url();
    options.offline = offline;
    eng::LaunchOptions::setCurrent(options);
    native = &static_cast<platform::RecordingNativeServices&>(
        platform::NativeServices::install(*w.engine, std::make_unique<platform::RecordingNativeServices>()));
    if (stored) eng::Prefs::shared().setInt(kKey, *stored);
  }
  ~ConsentRun() {
    eng::LaunchOptions::setCurrent({});
    PrivacyLinks::ResetInstance();
  }

  // Creates the controller and starts consent; true once the region is settled.
  bool start() {
    brisola = w.engine->createObject("Brisola")->addComponent<Brisola>();
    brisola->Initialize();
    return settle();
  }
  // Frames with a millisecond of wall time each, until the region line is logged.
  bool settle() {
    return w.runUntil(
        [&] {
          std::this_thread::sleep_for(1ms);
          return log.contains("Quillary: Region Status : ");
        },
        3000);
  }
  BSL_PrivacyConsent* privacy() const { return brisola ? brisola->_Privacy.get() : nullptr; }
  eng::SceneObject* dialogue() const { return privacy() ? privacy()->ConsentDialogue.get() : nullptr; }
  bool shown() const { return dialogue() && dialogue()->activeSelf(); }
  void click(const char* id) {
    ASSERT_NE(dialogue(), nullptr);
    eng::SceneObject* o = dialogue()->findDescendant(id);
    ASSERT_NE(o, nullptr) << id;
    o->getComponent<eng::Button>()->click();
  }
  std::optional<int> stored() const {
    if (!eng::Prefs::shared().hasKey(kKey)) return std::nullopt;
    return eng::Prefs::shared().getInt(kKey);
  }
  double timeScale() const { return w.engine->time().timeScale; }
  // Region requests the backend logged; it logs each one just after answering it, so
  // a run that sent one waits for that line first.
  int regionRequests() const {
    if (!eng::LaunchOptions::current().offline) backend->waitForOutput("GET /getconfig/pubvendors", 5s);
    const std::string out = backend->output();
    int n = 0;
    for (auto at = out.find("GET /getconfig/pubvendors"); at != std::string::npos;
         at = out.find("GET /getconfig/pubvendors", at + 1))
      ++n;
    return n;
  }

  // Declared first, so it stops after the engine has closed its connections to it.
  std::unique_ptr<DevBackendProcess> backend;
  FlowWorld w;
  eng::LogCapture log;
  platform::RecordingNativeServices* native = nullptr;
  Brisola* brisola = nullptr;
};

TEST(PrivacyConsent, FirstStartInTheEEAShowsTheDialogueAndAllButStopsTheGame) {
  ConsentRun run({kInEEA});
  ASSERT_TRUE(run.start());
  EXPECT_TRUE(run.log.contains("Quillary: Region Status : InEEA"));
  EXPECT_EQ(run.privacy()->Region, EEARegionStatus::InEEA);
  EXPECT_EQ(run.stored(), 2);
  EXPECT_TRUE(run.shown());
  EXPECT_DOUBLE_EQ(run.timeScale(), BSL_PrivacyConsent::kDialogueTimeScale);
  EXPECT_EQ(run.dialogue()->parent(), &run.brisola->object())
      << "the dialogue lives on the persistent object";
  EXPECT_FALSE(run.log.contains(kStarted)) << "mediation waits for the player";
  EXPECT_EQ(run.regionRequests(), 1);
}

TEST(PrivacyConsent, AcceptStoresConsentHidesTheDialogueAndStartsMediation) {
  ConsentRun run({kInEEA});
  ASSERT_TRUE(run.start());
  run.click("ConsentAccept");
  EXPECT_EQ(run.stored(), 1);
  EXPECT_FALSE(run.shown());
  EXPECT_DOUBLE_EQ(run.timeScale(), 1.0);
  EXPECT_EQ(run.log.count(kStarted), 1);
  EXPECT_TRUE(run.brisola->ConsentGiven);
}

TEST(PrivacyConsent, CloseKeepsNoConsentAndTheNextStartAsksAgain) {
  ConsentRun run({kInEEA});
  ASSERT_TRUE(run.start());
  run.click("ConsentClose");
  EXPECT_EQ(run.stored(), 2);
  EXPECT_FALSE(run.shown());
  EXPECT_DOUBLE_EQ(run.timeScale(), 1.0);
  EXPECT_EQ(run.log.count(kStarted), 1);
  EXPECT_FALSE(run.brisola->ConsentGiven);

  // The next start, on the same data folder: a new controller asks again.
  run.w.engine->destroy(&run.brisola->object());
  run.w.frames(1);
  run.log.clear();
  ASSERT_TRUE(run.start());
  EXPECT_TRUE(run.shown());
  EXPECT_EQ(run.stored(), 2);
}

// Outside the EEA consent is not required: recorded as given, whatever was stored.
TEST(PrivacyConsent, OutsideTheEEAConsentIsRecordedAndNoDialogueIsShown) {
  for (std::optional<int> before : {std::optional<int>(), std::optional<int>(2), std::optional<int>(1)}) {
    SCOPED_TRACE(before ? std::to_string(*before) : "absent");
    ConsentRun run({}, before);  // the fixture: {"is_request_in_eea_or_unknown":false}
    ASSERT_TRUE(run.start());
    EXPECT_TRUE(run.log.contains("Quillary: Region Status : NotInEEA"));
    EXPECT_EQ(run.stored(), 1);
    EXPECT_FALSE(run.shown());
    EXPECT_NE(run.dialogue(), nullptr) << "made, hidden, for the menu's Privacy button";
    EXPECT_DOUBLE_EQ(run.timeScale(), 1.0);
    EXPECT_EQ(run.log.count(kStarted), 1);
    EXPECT_TRUE(run.brisola->ConsentGiven);
  }
}

// A region that could not be found out records nothing: no dialogue in this run, the
// stored answer stands (1 stays consent; absent, now 2, and 2 are no consent), and
// the next start asks the service again. A reply without the key is one of these:
// it says nothing about where the player is, so it no longer reads as "outside".
TEST(PrivacyConsent, AnUnknownRegionKeepsTheStoredAnswerAndShowsNoDialogue) {
  const struct {
    const char* name;
    std::vector<std::string> faults;
    bool offline;
  } failures[] = {
      {"offline run", {}, true},
      {"connection dropped", {"/getconfig/pubvendors:drop"}, false},
      {"HTTP 500", {"/getconfig/pubvendors:status=500"}, false},
      {"reply without the key", {"/getconfig/pubvendors:body={\"other\":true}"}, false},
      {"not JSON", {"/getconfig/pubvendors:malformed"}, false},
      {"key not a boolean", {"/getconfig/pubvendors:body={\"is_request_in_eea_or_unknown\":\"yes\"}"}, false},
  };
  const struct {
    std::optional<int> before;
    int after;
    bool consent;
  } stores[] = {{std::nullopt, 2, false}, {2, 2, false}, {1, 1, true}};
  for (const auto& f : failures)
    for (const auto& s : stores) {
      SCOPED_TRACE(std::string(f.name) + ", stored " + (s.before ? std::to_string(*s.before) : "absent"));
      ConsentRun run(f.faults, s.before, f.offline);
      ASSERT_TRUE(run.start());
      EXPECT_TRUE(run.log.contains(
          "Quillary: Region Status : Validate EEA region status via Google service error: "));
      EXPECT_EQ(run.privacy()->Region, EEARegionStatus::Unknown);
      EXPECT_EQ(run.stored(), s.after);
      EXPECT_FALSE(run.shown());
      EXPECT_DOUBLE_EQ(run.timeScale(), 1.0);
      EXPECT_EQ(run.log.count(kStarted), 1) << "mediation goes on with the stored answer";
      EXPECT_EQ(run.brisola->ConsentGiven, s.consent);
      EXPECT_EQ(run.regionRequests(), f.offline ? 0 : 1);
    }
}

TEST(PrivacyConsent, AfterAnOfflineStartTheNextStartInTheEEAAsks) {
  ConsentRun offline({kInEEA}, std::nullopt, true);
  ASSERT_TRUE(offline.start());
  EXPECT_FALSE(offline.shown());
  offline.w.engine->destroy(&offline.brisola->object());
  offline.w.frames(1);
  offline.log.clear();
  eng::LaunchOptions online = eng::LaunchOptions::current();
  online.offline = false;
  eng::LaunchOptions::setCurrent(online);
  ASSERT_TRUE(offline.start());
  EXPECT_TRUE(offline.shown());
}

// The dialogue gives back the clock it found: a level paused when the reply comes
// late stays paused, and a dialogue never shown leaves the clock alone.
TEST(PrivacyConsent, HidingRestoresTheTimeScaleInForceWhenTheDialogueWasShown) {
  {
    ConsentRun run({kInEEA});
    run.w.engine->time().timeScale = 0.01;  // paused before the reply arrived
    ASSERT_TRUE(run.start());
    run.brisola->ShowConsentDialogue();  // shown twice: the first scale is kept
    EXPECT_DOUBLE_EQ(run.timeScale(), BSL_PrivacyConsent::kDialogueTimeScale);
    run.click("ConsentClose");
    EXPECT_DOUBLE_EQ(run.timeScale(), 0.01);
    run.brisola->HideConsentDialogue();  // hidden again: nothing to give back
    EXPECT_DOUBLE_EQ(run.timeScale(), 0.01);
  }
  {
    ConsentRun run;  // outside the EEA: never shown
    run.w.engine->time().timeScale = 0.01;
    ASSERT_TRUE(run.start());
    EXPECT_FALSE(run.shown());
    EXPECT_DOUBLE_EQ(run.timeScale(), 0.01);
  }
}

// Each close while the controller is not initialised asks it to start again, and
// the controller's fetch is single-flight: a close while one runs adds none. The
// consent step itself never sends more than its one region request.
TEST(PrivacyConsent, EachCloseWhileNotInitialisedAsksTheControllerOnlyAndOnce) {
  ConsentRun run({kInEEA});
  ASSERT_TRUE(run.start());
  run.click("ConsentClose");
  run.brisola->ShowConsentDialogue();
  run.click("ConsentClose");
  run.w.frames(30);
  const int started = run.log.count(kStarted);
  EXPECT_GE(started, 1);
  EXPECT_LE(started, 2) << "one start per close at most";
  EXPECT_EQ(run.regionRequests(), 1) << "the region is detected once per run";

  run.brisola->IsInitialized = true;
  run.brisola->ShowConsentDialogue();
  run.click("ConsentAccept");
  EXPECT_EQ(run.log.count(kStarted), started) << "an initialised controller is not started again";
  EXPECT_TRUE(run.brisola->ConsentGiven) << "but its consent flag follows the preference";
}

TEST(PrivacyConsent, TheTemplateFollowsTheGameOrientation) {
  const struct {
    Orientation orientation;
    const char* name;
  } cases[] = {{Orientation::Portrait, "Consent-Dialogue (Portrait)"},
               {Orientation::Landscape, "Consent-Dialogue (Landscape)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConsentRun run({kInEEA});
    SharedUtils::GameOrientation = c.orientation;
    ASSERT_TRUE(run.start());
    ASSERT_NE(run.dialogue(), nullptr);
    EXPECT_EQ(run.dialogue()->name, c.name);
    EXPECT_TRUE(run.shown());
    ASSERT_NE(run.privacy()->_consent.get(), nullptr);
    EXPECT_EQ(run.privacy()->_consent->_Privacy.get(), run.privacy());
    for (const char* button :
         {"ConsentAccept", "ConsentClose", "ConsentPrivacyPolicy", "ConsentTermsOfService"})
      EXPECT_NE(run.dialogue()->findDescendant(button), nullptr) << button;
  }
}

TEST(PrivacyConsent, AMissingTemplateIsAnErrorAndConsentGoesOnWithoutADialogue) {
  testing_support::TempDir empty;
  ConsentRun run({kInEEA});
  eng::Resources::setRoot(empty.path());
  ASSERT_TRUE(run.start());
  EXPECT_TRUE(run.log.contains("Consent dialogue template \"Quorlin/Brisola/Privacy/Views/Consent-Dialogue"));
  EXPECT_EQ(run.dialogue(), nullptr);
  EXPECT_DOUBLE_EQ(run.timeScale(), 1.0) << "nothing on screen to dismiss: the game runs";
  EXPECT_EQ(run.stored(), 2);
  EXPECT_EQ(run.log.count(kStarted), 1);
  run.brisola->ShowConsentDialogue();  // the menu's Privacy button: nothing to show
  EXPECT_DOUBLE_EQ(run.timeScale(), 1.0);
}

// Each brand opens its own two pages; a value that names no brand opens nothing.
TEST(PrivacyConsent, TheLinkButtonsOpenTheBrandsPagesThroughTheNativeServices) {
  ConsentRun run({kInEEA});
  ASSERT_TRUE(run.start());
  std::vector<std::string> seen;
  for (Brands brand :
       {Brands::Halvern, Brands::Ostrawick, Brands::Pimbleton, Brands::Quistral, Brands::Marrowind}) {
    SCOPED_TRACE(std::string(eng::enumName(brand)));
    run.w.bslSettings().Brand = brand;
    run.native->openedUrls.clear();
    run.click("ConsentPrivacyPolicy");
    run.click("ConsentTermsOfService");
    ASSERT_EQ(run.native->openedUrls.size(), 2u);
    const auto links = PrivacyLinks::ForBrand(brand);
    ASSERT_TRUE(links);
    EXPECT_EQ(run.native->openedUrls[0], links->PrivacyPolicy);
    EXPECT_EQ(run.native->openedUrls[1], links->TermsOfService);
    for (const std::string& url : run.native->openedUrls) {
      EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
      seen.push_back(url);
    }
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "every page is its brand's own";

  run.w.bslSettings().Brand = static_cast<Brands>(9);
  run.native->openedUrls.clear();
  run.click("ConsentPrivacyPolicy");
  run.click("ConsentTermsOfService");
  EXPECT_TRUE(run.native->openedUrls.empty());
  EXPECT_TRUE(run.shown()) << "the links leave the dialogue up";
}

TEST(PrivacyConsent, TheControllerAddsTheConsentStepOnceAndReadsThePreference) {
  ConsentRun run({kInEEA});
  ASSERT_TRUE(run.start());
  run.brisola->Initialize();
  run.w.frames(30);
  EXPECT_EQ(run.brisola->object().getComponentsInChildren<BSL_PrivacyConsent>(true).size(), 1u);
  EXPECT_EQ(run.regionRequests(), 1);

  const struct {
    std::optional<int> stored;
    bool consent;
  } cases[] = {{std::nullopt, false}, {0, false}, {2, false}, {1, true}};
  for (const auto& c : cases) {
    if (c.stored)
      eng::Prefs::shared().setInt(kKey, *c.stored);
    else
      eng::Prefs::shared().deleteKey(kKey);
    run.brisola->ConsentGiven = !c.consent;
    run.brisola->SetGDPRConsent();
    EXPECT_EQ(run.brisola->ConsentGiven, c.consent) << (c.stored ? std::to_string(*c.stored) : "absent");
  }
}

TEST(PrivacyConsent, WithoutTheConsentStepTheControllersDialogueCallsDoNothing) {
  FlowWorld w;
  auto* b = w.engine->createObject("Brisola")->addComponent<Brisola>();
  w.engine->time().timeScale = 0.5;
  b->ShowConsentDialogue();
  b->HideConsentDialogue();
  EXPECT_DOUBLE_EQ(w.engine->time().timeScale, 0.5);
  EXPECT_EQ(b->object().getComponent<BSL_PrivacyConsent>(), nullptr);
}

}  // namespace
