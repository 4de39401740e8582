// The project's identity from the kit settings holds from the first scene on,
// whichever scene starts: the kit's log switch decides its lines through the real
// start-up, not by setting it by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_binary.hpp"

namespace {

using testing_support::BinaryRun;

TEST(StartIdentity, TheLogSwitchOfTheSettingsAssetHoldsFromTheFirstSceneOn) {
  // The shipped asset has the kit's logs on; --set turns them off for a run.
  struct Case {
    const char* scene;
    bool logsOn;
  };
  for (const Case c : {Case{"SplashScreen", true}, Case{"SplashScreen", false}, Case{"GamePlay", true},
                       Case{"GamePlay", false}}) {
    SCOPED_TRACE(std::string(c.scene) + (c.logsOn ? " with logs" : " without logs"));
    std::vector<std::string> args = {
        "--headless",
        "--frames",
        "90",
        "--scene",
        c.scene,
        "--set",
        c.logsOn ? "OVLSettings.EnableLogs=true" : "OVLSettings.EnableLogs=false"};
    const BinaryRun r = testing_support::runBinary(args, {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const bool saveLine = r.output.find("Ovalon: Game save file successfully") != std::string::npos;
    EXPECT_EQ(saveLine, c.logsOn) << r.output;
    if (!c.logsOn) EXPECT_EQ(r.output.find("Ovalon: "), std::string::npos) << r.output;
  }
}

TEST(StartIdentity, TheSaveCommandsReadTheSettingsAsARunDoes) {
  for (const bool logsOn : {true, false}) {
    SCOPED_TRACE(logsOn ? "with logs" : "without logs");
    const BinaryRun r = testing_support::runBinary(
        {"--new-save", "--set", logsOn ? "OVLSettings.EnableLogs=true" : "OVLSettings.EnableLogs=false"},
        {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("Ovalon: Game save file successfully created") != std::string::npos, logsOn)
        << r.output;
  }
  const BinaryRun bad = testing_support::runBinary({"--new-save", "--set", "OVLSettings.EnableLogs=perhaps"});
  EXPECT_EQ(bad.exitCode, 2) << bad.output;
}

}  // namespace
