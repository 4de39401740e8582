// The game binary's start-up against the sample backend on a free port: online it
// syncs the project record and the placement table; a refusal stops the sync; and
// a run that tries a public address gets nowhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/files.hpp"
#include "support/devbackend_process.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::BinaryRun;
using testing_support::DevBackendProcess;

// Headless frames are not paced: enough of them for the local replies to arrive.
BinaryRun startAgainst(const DevBackendProcess& backend) {
  return testing_support::runBinary(
      {"--headless", "--frames", "6000", "--set", "OVLSettings.EnableLogs=true", "--backend", backend.url(),
       "--probe", backend.url("/probe"), "--region", backend.url()},
      {"SDL_AUDIODRIVER=dummy", "PERFECT_SPOT_OFFLINE=0"});
}

TEST(ProjectSync, AStartAgainstTheSampleBackendSyncsTheRecordAndThePlacements) {
  DevBackendProcess backend(PS_DEVBACKEND_PATH);
  ASSERT_TRUE(backend.listening()) << backend.output();
  const BinaryRun r = startAgainst(backend);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const char* line :
       {"Ovalon: Internet connection is available. Initializing the framework !",
        "Ovalon: Project record fetched from server for Project ID: 1042 - Platform: Google",
        "Ovalon: Project ad placements fetched from server for Project ID: 1042 - Platform: Google"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
  const std::string served = backend.output();
  EXPECT_NE(served.find("POST /ovl/fetchproject.php ProjectId=1042 Signature="), std::string::npos) << served;
  EXPECT_NE(served.find("Version=0.1.0 Platform=Google"), std::string::npos) << served;
}

TEST(ProjectSync, ARefusedRecordStopsTheSyncBeforeThePlacements) {
  DevBackendProcess backend(PS_DEVBACKEND_PATH,
                            {"--fault", "/ovl/fetchproject.php:refusal=SORRY, unknown project"});
  ASSERT_TRUE(backend.listening()) << backend.output();
  const BinaryRun r = startAgainst(backend);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(
      r.output.find("Ovalon: Project record not synced to server for Project ID: 1042 - Platform: Google"),
      std::string::npos)
      << r.output;
  EXPECT_EQ(backend.output().find("/ovl/fetchadplacements.php"), std::string::npos) << backend.output();
}

TEST(ProjectSync, ARunThatTriesAPublicAddressGetsNowhere) {
  // Not offline, with the shipped probe address: the test runner's loopback-only
  // switch refuses it, so the sync only retries.
  const BinaryRun r =
      testing_support::runBinary({"--headless", "--frames", "600", "--set", "OVLSettings.EnableLogs=true"},
                                 {"SDL_AUDIODRIVER=dummy", "PERFECT_SPOT_OFFLINE=0"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("Ovalon: Could not connect to server."), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Internet connection is available"), std::string::npos) << r.output;
}

}  // namespace

namespace {

TEST(ProjectSync, AnAutoplayRunAgainstTheSampleBackendWritesItsLevelsToAnalytics) {
  DevBackendProcess backend(PS_DEVBACKEND_PATH);
  ASSERT_TRUE(backend.listening()) << backend.output();
  testing_support::TempDir data;
  const BinaryRun r = testing_support::runBinary(
      {"--headless", "--frames", "60000", "--backend", backend.url(), "--probe", backend.url("/probe"),
       "--region", backend.url(), "--autoplay", "win,win,lose,menu"},
      {"SDL_AUDIODRIVER=dummy", "PERFECT_SPOT_OFFLINE=0"}, data.path());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const auto text = eng::files::readText(data / "analytics.jsonl");
  ASSERT_TRUE(text) << "the mediation start-up started the analytics adapter\n" << r.output;
  // Once the controller is up (after the first level's start), every level reaches it.
  for (const char* event :
       {R"("status":"complete","progression":["1"])", R"("status":"start","progression":["2"])",
        R"("status":"fail","progression":["2"])"})
    EXPECT_NE(text->find(event), std::string::npos) << event << "\n" << *text;
  EXPECT_EQ(text->find("psdev-"), std::string::npos) << "no key or signature in full";
}

}  // namespace
