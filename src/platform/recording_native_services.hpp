// Native services for tests: a recording fake that keeps every request and answers
// only when the test says so.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/native_services.hpp"

namespace platform {

// Records every request; the test answers them (press a button, finish a share,
// grant permission). Answers run their callbacks at once: the test is the frame.
class RecordingNativeServices : public NativeServices {
 public:
  std::vector<AlertDialog> alerts;  // every dialogue shown, in order
  std::vector<ShareSheet> shares;
  int reviewRequests = 0;
  std::vector<std::string> openedUrls;  // every page asked for, in order
  int cancelAllCount = 0;
  std::vector<LocalNotification> scheduled;      // cleared by cancelAllNotifications
  std::vector<std::int32_t> permissionRequests;  // the options of each request

  // What the settings and permission requests answer.
  NotificationPermission permission = NotificationPermission::NotDetermined;
  NotificationPermission permissionAnswer = NotificationPermission::Authorized;
  std::optional<std::string> scheduleError;  // set: scheduling fails with this text

  void showAlert(AlertDialog dialog) override { alerts.push_back(std::move(dialog)); }
  void showShareSheet(ShareSheet sheet) override { shares.push_back(std::move(sheet)); }
  void requestStoreReview() override { ++reviewRequests; }
  // Records the page; opens nothing. Refuses what the desktop opener would refuse.
  bool openUrl(const std::string& url) override;
  void cancelAllNotifications() override;
  void getNotificationSettings(std::function<void(NotificationSettings)> done) override;
  void requestNotificationPermission(std::int32_t options, bool showPrePermissionDialog,
                                     std::function<void(NotificationPermission)> done) override;
  void scheduleNotification(LocalNotification notification,
                            std::function<void(std::optional<std::string> error)> done) override;

  // Presses button `index` of the last alert (index == buttons.size(): its cancel
  // button); false when there is no such button.
  bool pressAlertButton(std::size_t index);
  // Finishes the last share sheet with the result; false when none is open.
  bool completeShare(ShareResult result);
  // Runs the callbacks of settings and permission requests asked so far.
  void answerPending();

 private:
  std::deque<std::function<void()>> pending_;
  bool alertAnswered_ = false;
  bool shareAnswered_ = false;
};

}  // namespace platform
