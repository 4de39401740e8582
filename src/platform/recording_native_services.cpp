// Native services for tests: the recording fake's answers.
#include "platform/recording_native_services.hpp"

#include "engine/app/window.hpp"

namespace platform {

// Records requests as they are made, but holds notification callbacks in a queue until the test
// calls answerPending. Alerts and shares are answered separately, through the last one recorded.
// Refused addresses are recorded as well.
bool RecordingNativeServices::openUrl(const std::string& url) {
  openedUrls.push_back(url);
  return eng::desktop::isOpenableUrl(url);
}

void RecordingNativeServices::cancelAllNotifications() {
  ++cancelAllCount;
  scheduled.clear();
}

void RecordingNativeServices::getNotificationSettings(std::function<void(NotificationSettings)> done) {
  pending_.push_back([this, done = std::move(done)] {
    // The permission is read when the answer runs, so a permission request queued earlier already
    // shows its effect here.
    if (done) done(NotificationSettings{permission});
  });
}

void RecordingNativeServices::requestNotificationPermission(
    std::int32_t options, bool, std::function<void(NotificationPermission)> done) {
  permissionRequests.push_back(options);
  pending_.push_back([this, done = std::move(done)] {
    permission = permissionAnswer;
    if (done) done(permission);
  });
}

void RecordingNativeServices::scheduleNotification(LocalNotification notification,
                                                   std::function<void(std::optional<std::string>)> done) {
  // Success is decided now, but the callback reads scheduleError when answered; keep it unchanged
  // in between for the two to agree.
  if (!scheduleError) scheduled.push_back(notification);
  pending_.push_back([this, done = std::move(done)] {
    if (done) done(scheduleError);
  });
}

bool RecordingNativeServices::pressAlertButton(std::size_t index) {
  if (alerts.empty()) return false;
  AlertDialog& a = alerts.back();
  const AlertAction* action = nullptr;
  if (index < a.buttons.size())
    action = &a.buttons[index];
  else if (index == a.buttons.size() && a.cancelButton)
    action = &*a.cancelButton;
  if (!action) return false;
  auto fn = action->onPress;  // the action may show another alert
  if (fn) fn();
  return true;
}

bool RecordingNativeServices::completeShare(ShareResult result) {
  if (shares.empty()) return false;
  // Copied because the callback may show another sheet, and growing the vector would move the one
  // being run.
  auto fn = shares.back().onComplete;
  if (fn) fn(static_cast<std::int32_t>(result));
  return true;
}

void RecordingNativeServices::answerPending() {
  // Callbacks may ask again; those wait for the next answer.
  std::deque<std::function<void()>> now;
  now.swap(pending_);
  for (auto& fn : now) fn();
}

}  // namespace platform
