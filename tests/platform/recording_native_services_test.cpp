// Native services for tests: the recording fake the game's tests rely on keeps
// every request and answers only when told.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/recording_native_services.hpp"

namespace {

using platform::NotificationPermission;
using platform::RecordingNativeServices;
using platform::ShareResult;

// Walks the recording fake through alerts, sharing, permission and scheduling. Requests are only
// stored at first; the test then plays the system, pressing buttons by index or releasing answers
// with completeShare() and answerPending(). Values such as permissionAnswer and scheduleError are
// set before the request they are meant for.
TEST(RecordingNativeServices, RecordsRequestsAndAnswersWhenTold) {
  RecordingNativeServices fake;
  int bought = 0, cancelled = 0;
  fake.showAlert({"Confirm", "Buy?", {{"Purchase", [&] { ++bought; }}}, platform::AlertAction{"Cancel", [&] {
                                                                                                ++cancelled;
                                                                                              }}});
  EXPECT_TRUE(fake.pressAlertButton(0));
  EXPECT_TRUE(fake.pressAlertButton(1));  // one past the buttons: the cancel button
  // One ordinary button and the cancel action make 0 and 1 the valid indexes, so 2 is refused.
  EXPECT_FALSE(fake.pressAlertButton(2));
  EXPECT_EQ(bought, 1);
  EXPECT_EQ(cancelled, 1);

  std::int32_t shareResult = -1;
  // With no sheet shown there is nothing to complete, and the fake says so.
  EXPECT_FALSE(fake.completeShare(ShareResult::Done));
  fake.showShareSheet({{"text"}, {}, [&](std::int32_t r) { shareResult = r; }});
  EXPECT_TRUE(fake.completeShare(ShareResult::Done));
  // The callback gets the result as a plain number, and Done is 2.
  EXPECT_EQ(shareResult, 2);

  fake.permissionAnswer = NotificationPermission::Denied;
  std::optional<NotificationPermission> answer;
  fake.requestNotificationPermission(39, true, [&](NotificationPermission p) { answer = p; });
  EXPECT_FALSE(answer);
  fake.answerPending();
  EXPECT_EQ(answer, NotificationPermission::Denied);
  EXPECT_EQ(fake.permissionRequests, std::vector<std::int32_t>{39});

  fake.scheduleError = "no permission";
  std::optional<std::string> error;
  fake.scheduleNotification({"notification-default", "t", "b", 1.0, true},
                            [&](std::optional<std::string> e) { error = e; });
  fake.answerPending();
  EXPECT_EQ(error, "no permission");
  // A request answered with an error is not kept as scheduled.
  EXPECT_TRUE(fake.scheduled.empty());
}

}  // namespace
