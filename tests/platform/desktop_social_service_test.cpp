// Social service on desktop: the start answers on a later frame, succeeds only with
// an app id, and the id appears masked in the log.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "platform/desktop_social_service.hpp"
#include "platform/social_settings.hpp"

namespace {

using platform::DesktopSocialService;
using platform::SocialService;
using platform::SocialSettings;

// Starts the desktop social service once with an app id and once without. Each round sets the
// shared settings, builds a new engine, asks for the start and steps one frame to receive the
// answer. The completion callback runs in both rounds; whether the start worked shows only in
// isInitialized().
TEST(DesktopSocialService, StartsOnALaterFrameOnlyWithAnAppId) {
  eng::log::setEcho(false);
  const struct {
    const char* appId;
    bool started;
  } cases[] = {{"123456789012345", true}, {"", false}};
  for (const auto& c : cases) {
    eng::Engine engine;
    eng::LogCapture log;
    SocialSettings::instance().setFirstApp("Perfect Spot", c.appId);
    auto* social = dynamic_cast<DesktopSocialService*>(&SocialService::of(engine));
    ASSERT_NE(social, nullptr) << "the desktop stand-in is the default";
    int completed = 0;
    bool initializedInCallback = false;
    social->initialize(
        [&] {
          ++completed;
          // Read inside the callback, because the state has to be settled by the time the game is
          // told.
          initializedInCallback = social->isInitialized();
        },
        [](bool) {});
    EXPECT_EQ(completed, 0) << c.appId << ": never from within the call";
    engine.frame(1.0 / 60.0);
    EXPECT_EQ(completed, 1) << c.appId;
    EXPECT_EQ(initializedInCallback, c.started) << c.appId;

    social->activateApp();
    // Without a successful start an activation is not counted.
    EXPECT_EQ(social->activations(), c.started ? 1 : 0) << c.appId;
    if (c.started) {
      EXPECT_TRUE(log.contains("app activated (app id 1234…(15 chars))"));
      for (const auto& l : log.lines()) EXPECT_EQ(l.text.find(c.appId), std::string::npos) << l.text;
    } else {
      EXPECT_TRUE(log.contains("no app id"));
    }
    // A second frame would bring out a completion that was still queued.
    engine.frame(1.0 / 60.0);
    EXPECT_EQ(completed, 1) << "the start completes once";
  }
  // The settings are shared across the process, so the id must not reach later tests.
  SocialSettings::instance().setFirstApp("", "");
}

}  // namespace
