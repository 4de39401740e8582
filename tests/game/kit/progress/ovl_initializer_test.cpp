// The project sync against a local server: the probe and its real-time retry, the
// two requests with their fields in wire order, and what each kind of reply does
// to the kit settings.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/launch_options.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/kit/progress/ovl_initializer.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/shared/backend.hpp"
#include "game/shared/enums.hpp"
#include "support/kit_world.hpp"

namespace {

using namespace std::chrono_literals;
using Quorlin::Ovalon::AdPlacements;
using Quorlin::Ovalon::OVL_Initializer;
using Quorlin::Shared::PlacementNames;
using Quorlin::Shared::PlacementTypes;

// The default project reply. CampaignType 1 is expected to arrive as BrandCampaign, and
// CampaignOverride 3 to land in ReceiveUniversalAds as UniversalCampaign.
constexpr const char* kProject =
    R"({"TestAds":true,"ShowAds":false,"ShowCrossPromo":true,"EnableLog":true,"CampaignType":1,"CampaignOverride":3})";
// Use travels as 0 or 1 and becomes a bool in the settings; LevelFailed is switched off here so
// that a row with 0 is covered too.
constexpr const char* kPlacements =
    R"({"Data":[{"Placement":"MainMenu","PlacementType":"Both","Use":1},{"Placement":"LevelFailed","PlacementType":"Network","Use":0}]})";

// The studio backend and the probe page on 127.0.0.1, with the replies a case sets.
class Backend {
 public:
  struct Request {
    std::string path;
    std::string body;
  };

  // Returns only once the server is running, so url() is usable at once and a first probe cannot
  // come too early. The handlers run on the server's threads and take the mutex before touching
  // shared state.
  Backend() {
    server_.Get("/probe", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      ++probes_;
      // Offline means a 503 reply, not a refused connection, so probes sent while offline are
      // still counted.
      res.status = online_ ? 200 : 503;
      res.set_content("probe", "text/plain");
    });
    // One handler serves both addresses. Capturing the pointer by value is enough, because it
    // points to a string literal that outlives the loop.
    for (const char* path : {"/ovl/fetchproject.php", "/ovl/fetchadplacements.php"})
      server_.Post(path, [this, path](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        // Recorded before the reply goes out, so a request is already in the list when the game
        // reacts to its answer.
        requests_.push_back({path, req.body});
        res.set_content(std::string(path) == "/ovl/fetchproject.php" ? project_ : placements_, "text/plain");
      });
    // Binding comes first because it yields the port number that url() needs. The system chooses a
    // free port, so test runs side by side do not collide.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks for as long as the server runs, hence a thread of its own.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  // The order matters: stop makes the listening call return, and joining before that would wait
  // forever.
  ~Backend() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Changes the three values under one lock, so no request can meet a mixture of two cases.
  void set(bool online, std::string project, std::string placements) {
    std::lock_guard lock(mutex_);
    online_ = online;
    project_ = std::move(project);
    placements_ = std::move(placements);
  }
  void setOnline(bool online) {
    std::lock_guard lock(mutex_);
    online_ = online;
  }
  // Hands out a copy, because a server thread may append while the caller is still reading. The
  // list is never cleared, so a test with several runs has to count from where it stood before.
  std::vector<Request> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  int probes() {
    std::lock_guard lock(mutex_);
    return probes_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  // Guards the members below it, which the server's threads and the test both use. The port is
  // written before the thread starts and stays fixed, so it needs no lock.
  std::mutex mutex_;
  bool online_ = true;
  std::string project_ = kProject;
  std::string placements_ = kPlacements;
  std::vector<Request> requests_;
  int probes_ = 0;
};

// One start of the game against the backend: the kit's world with settings in
// memory, the backend's address and the probe page, and the sync not yet started.
struct SyncRun {
  // Puts everything the sync reads in place: address, options and settings. Nothing runs until
  // start(), so a test can still change a setting in between.
  explicit SyncRun(const Backend& backend) : world(4000) {
    ::setenv(Quorlin::Shared::Backend::kEnvVar, backend.url().c_str(), 1);
    eng::LaunchOptions options;
    options.probe = backend.url() + "/probe";
    eng::LaunchOptions::setCurrent(options);
    auto& s = world.settings();
    s.ProjectID = 42;
    s.UserSignature = "sig-of-project";
    s.Platform = Quorlin::Shared::Platforms::Amazon;
    s.EnableLogs = true;  // the kit's lines are what the cases read
    // PauseScreen is missing from the default placement reply, so one look at the list tells
    // whether it was kept or replaced.
    s.AdPlacement = {AdPlacements(true, PlacementNames::PauseScreen, PlacementTypes::CrossPromo)};
    world.engine = std::make_unique<eng::Engine>();
    world.engine->registerScene("Main", [](eng::Engine&, eng::Scene&) { return true; });
    world.engine->loadSceneNow("Main");
  }
  // The environment variable and the launch options belong to the process, so they are put back
  // for the tests that follow.
  ~SyncRun() {
    ::unsetenv(Quorlin::Shared::Backend::kEnvVar);
    eng::LaunchOptions::setCurrent({});
  }

  void start() { world.engine->createObject("ProjectSync")->addComponent<OVL_Initializer>(); }
  // Frames of 1/60 s of game time each, with a millisecond of wall time between
  // them for the local server to answer; false when `text` is not logged by then.
  bool runUntilLogged(const std::string& text, int frames = 3000) {
    // The default of 3000 frames is 50 s of game time and at least 3 s of wall time. It stays
    // below the 60 s retry, so a wait with the default cannot pass by way of a second probe
    // started from a fresh run.
    return world.runUntil(
        [&] {
          std::this_thread::sleep_for(1ms);
          return log.contains(text);
        },
        frames);
  }
  // Refers to the live settings, so a later call shows what the sync has changed in the meantime.
  const std::vector<AdPlacements>& placements() { return world.settings().AdPlacement; }

  // Declared before the world, so it is built first and destroyed last and captures during the
  // world's whole life.
  eng::LogCapture log;
  testing_support::KitWorld world;
};

// One backend for each test, shared by all runs inside that test.
struct InitializerTest : ::testing::Test {
  Backend backend;
};

TEST_F(InitializerTest, SyncsTheProjectRecordThenThePlacementsWithTheirFieldsInWireOrder) {
  SyncRun run(backend);
  run.start();
  // This line ends a successful sync, so both requests have been answered when the checks begin.
  ASSERT_TRUE(run.runUntilLogged(
      "Ovalon: Project ad placements fetched from server for Project ID: 42 - Platform: Amazon"));
  EXPECT_TRUE(run.log.contains("Ovalon: Internet connection is available. Initializing the framework !"));
  EXPECT_TRUE(
      run.log.contains("Ovalon: Project record fetched from server for Project ID: 42 - Platform: Amazon"));
  const auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/ovl/fetchproject.php");
  // Compared as one string, because the order of the fields counts as well as their values.
  // Version is sent with the project request only.
  EXPECT_EQ(requests[0].body,
            std::string("ProjectId=42&Signature=sig-of-project&Version=") + PS_VERSION + "&Platform=Amazon");
  EXPECT_EQ(requests[1].path, "/ovl/fetchadplacements.php");
  EXPECT_EQ(requests[1].body, "ProjectId=42&Signature=sig-of-project&Platform=Amazon");

  const auto& s = run.world.settings();
  EXPECT_TRUE(s.EnableTestAds);
  EXPECT_FALSE(s.EnableAdvertisements);
  EXPECT_TRUE(s.EnableCrossPromo);
  EXPECT_EQ(s.CampaignType, Quorlin::Ovalon::CampaignType::BrandCampaign);
  EXPECT_EQ(s.ReceiveUniversalAds, Quorlin::Ovalon::CampaignType::UniversalCampaign);
  ASSERT_EQ(run.placements().size(), 2u) << "the table replaces the list, LevelFailed included";
  EXPECT_EQ(run.placements()[1].PlacementName, PlacementNames::LevelFailed);
  EXPECT_FALSE(run.placements()[1].Use);
  EXPECT_TRUE(Quorlin::Shared::SharedUtils::TestAds) << "the shared copy carries the fetched switches";
}

TEST_F(InitializerTest, OfflineItRetriesEverySixtySecondsOfRealTimeEvenWhilePaused) {
  SyncRun run(backend);
  backend.setOnline(false);
  run.world.engine->time().timeScale = 0.0;  // a paused game must not hold the probe back
  run.start();
  const std::string retry =
      "Ovalon: Could not connect to server. Please check your internet connection. Trying again after 1 "
      "minute.";
  ASSERT_TRUE(run.runUntilLogged(retry));
  // The first probe has failed and the wait has just begun, so the count starts from 1.
  EXPECT_EQ(backend.probes(), 1);
  // 59 times 60 frames of 1/60 s make 3540 frames, which stops just short of the retry.
  run.world.frames(59 * 60);  // 59 s of real time: no second probe yet
  EXPECT_EQ(backend.probes(), 1);
  backend.setOnline(true);
  // At most 240 more frames, or 4 s, which carries the run past the 60 s mark but nowhere near a
  // third probe.
  ASSERT_TRUE(run.runUntilLogged("Internet connection is available. Initializing the framework !", 4 * 60));
  EXPECT_EQ(backend.probes(), 2);
  EXPECT_EQ(run.log.count(retry), 1);
}

TEST_F(InitializerTest, RefusalsAndUnreadableRepliesLeaveTheSettingsAsTheyWere) {
  struct Case {
    const char* name;
    std::string project;
    std::string placements;
    const char* line;      // the line the case ends with
    bool placementsAsked;  // whether the placement request went out
  };
  // The first three rows fail at the project record, so the placements are never requested. The
  // others pass it and fail at the table. The refusal is written in mixed case and still has to be
  // recognised. In the row with a stray 3, the valid entry before it must not be applied either:
  // the table is taken whole or not at all.
  const Case cases[] = {
      {"refused record", "SoRrY, unknown project", kPlacements,
       "Project record not synced to server for Project ID: 42 - Platform: Amazon", false},
      {"record not an object", "[1, 2]", kPlacements, "project record reply from", false},
      {"record of the wrong kind", R"({"ShowAds":"yes"})", kPlacements, "project record reply from", false},
      {"refused table", kProject, "Invalid signature",
       "Project ad placements were not synced to server for Project ID: 42 - Platform: Amazon", true},
      {"table without Data", kProject, R"({"Rows":[]})", "ad placement reply from", true},
      {"row not an object", kProject,
       R"({"Data":[{"Placement":"MainMenu","PlacementType":"Both","Use":1},3]})", "ad placement reply from",
       true},
      {"wrongly cased name", kProject,
       R"({"Data":[{"Placement":"mainMenu","PlacementType":"Both","Use":1}]})",
       "names no placement (\"mainMenu\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.set(true, c.project, c.placements);
    // The backend keeps the requests of earlier cases, so only the difference belongs to this run.
    const auto before = static_cast<int>(backend.requests().size());
    SyncRun run(backend);
    const auto settingsBefore = run.world.settings().EnableAdvertisements;
    run.start();
    ASSERT_TRUE(run.runUntilLogged(c.line));
    // Gives a request that should not be sent some time to reach the backend before the count is
    // taken.
    run.world.frames(30);
    const auto requests = backend.requests();
    EXPECT_EQ(static_cast<int>(requests.size()) - before, c.placementsAsked ? 2 : 1);
    ASSERT_EQ(run.placements().size(), 1u) << "the previous list stays";
    EXPECT_EQ(run.placements()[0].PlacementName, PlacementNames::PauseScreen);
    // Checked only when the record itself failed. In the other rows the record was already
    // applied, and its ShowAds may have changed the switch.
    if (!c.placementsAsked) EXPECT_EQ(run.world.settings().EnableAdvertisements, settingsBefore);
    EXPECT_FALSE(run.log.contains("Project ad placements fetched"));
  }
}

TEST_F(InitializerTest, AnEmptyTableEmptiesTheListAndAMissingShowAdsTurnsAdsOn) {
  // EnableLog keeps the kit's lines on after the record (it is what the test reads).
  backend.set(true, R"({"TestAds":false,"EnableLog":true})", R"({"Data":[]})");
  SyncRun run(backend);
  // Starts from false, so the true expected below can only come from the missing field's default
  // and not from a value left alone.
  run.world.settings().EnableAdvertisements = false;
  run.start();
  ASSERT_TRUE(run.runUntilLogged("Project ad placements fetched from server"));
  EXPECT_TRUE(run.world.settings().EnableAdvertisements) << "ShowAds defaults to true";
  EXPECT_TRUE(run.placements().empty());
}

TEST_F(InitializerTest, AnUnregisteredProjectSendsNothing) {
  SyncRun run(backend);
  // An ID of -1 marks a project that was never registered. The probe may still succeed, but there
  // is nothing to identify the project with.
  run.world.settings().ProjectID = -1;
  run.start();
  ASSERT_TRUE(run.runUntilLogged("Ovalon: Project Id hasn't been assigned. Please sync this project !"));
  // Another second of game time, in which a late request or a repeated message would show up.
  run.world.frames(60);
  EXPECT_TRUE(backend.requests().empty());
  EXPECT_EQ(run.log.count("Project Id hasn't been assigned"), 1) << "the placement routine never starts";
}

TEST_F(InitializerTest, OfflineRunsSendNoProbe) {
  SyncRun run(backend);
  // Starts from the current options so the probe address stays set. The count of zero is then due
  // to the offline flag and not to a missing address.
  eng::LaunchOptions options = eng::LaunchOptions::current();
  options.offline = true;
  eng::LaunchOptions::setCurrent(options);
  run.start();
  ASSERT_TRUE(run.runUntilLogged("Could not connect to server."));
  EXPECT_EQ(backend.probes(), 0);
}

}  // namespace
