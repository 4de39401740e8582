// Analytics and social fakes for tests: they drop what the real services drop and
// answer only when told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/recording_analytics_service.hpp"
#include "platform/recording_social_service.hpp"

namespace {

using platform::ProgressionStatus;

// Checks that the analytics fake counts an event sent before initialize() without recording it,
// and keeps later ones in order as plain words. The social fake, tested after it, holds the
// callbacks from initialize() until completeStart() or showGame() runs them.
TEST(RecordingAnalyticsService, DropsEventsBeforeTheStartAndRecordsTheRestInOrder) {
  platform::RecordingAnalyticsService fake;
  fake.progressionEvent(ProgressionStatus::Start, "1");
  EXPECT_EQ(fake.droppedBeforeInitialize, 1);
  fake.initialize();
  fake.progressionEvent(ProgressionStatus::Start, "GamePlay", "1");
  fake.adEvent(platform::AdAction::Clicked, platform::AdKind::Video, "voskadvideo", "Foo");
  EXPECT_EQ(fake.events,
            (std::vector<std::string>{"progression start GamePlay 1", "ad clicked video voskadvideo Foo"}));
}

TEST(RecordingSocialService, AnswersTheStartAndTheHideCallbackWhenTold) {
  platform::RecordingSocialService fake;
  EXPECT_FALSE(fake.completeStart()) << "no start asked";
  std::vector<bool> shown;
  bool completed = false;
  // A failed start still completes: the callback runs, but isInitialized() stays false.
  fake.startSucceeds = false;
  fake.initialize([&] { completed = true; }, [&](bool s) { shown.push_back(s); });
  EXPECT_FALSE(completed);
  EXPECT_TRUE(fake.completeStart());
  EXPECT_TRUE(completed);
  EXPECT_FALSE(fake.isInitialized());
  EXPECT_FALSE(fake.completeStart()) << "a start completes once";
  // The return value tells that a hide callback was there to run; it works even though the start
  // failed.
  EXPECT_TRUE(fake.showGame(false));
  EXPECT_TRUE(fake.showGame(true));
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

}  // namespace
