// Native services on desktop: an in-game stand-in that shows the platform's
// dialogues on a top canvas and keeps notifications in the data folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ref.hpp"
#include "platform/native_services.hpp"

namespace eng {
class Engine;
class SceneObject;
}  // namespace eng

namespace platform {

class NativeDialogHost;

// Shows alerts, the share sheet and the review request as in-game modal dialogues on
// a top canvas (one at a time, in order of request); the share copies its content
// to the clipboard; notifications and the permission answer are kept in
// "notifications.json" in the data folder; every review request is counted.
class DesktopNativeServices : public NativeServices {
 public:
  static constexpr const char* kNotificationFile = "notifications.json";
  static constexpr int kCanvasSortOrder = 10000;  // above every game canvas

  explicit DesktopNativeServices(eng::Engine& engine) : engine_(engine) {}
  ~DesktopNativeServices() override;

  void showAlert(AlertDialog dialog) override;
  void showShareSheet(ShareSheet sheet) override;
  void requestStoreReview() override;
  bool openUrl(const std::string& url) override;
  void cancelAllNotifications() override;
  void getNotificationSettings(std::function<void(NotificationSettings)> done) override;
  void requestNotificationPermission(std::int32_t options, bool showPrePermissionDialog,
                                     std::function<void(NotificationPermission)> done) override;
  void scheduleNotification(LocalNotification notification,
                            std::function<void(std::optional<std::string> error)> done) override;

  int reviewRequests() const { return reviewRequests_; }
  // The dialogue on screen (its root object), or null.
  eng::SceneObject* openDialogue();
  std::size_t queuedDialogues();

  // The stored notification state (read from the data folder; while a cancel's or
  // a schedule's write is still going on, the state it writes).
  struct Stored {
    NotificationPermission permission = NotificationPermission::NotDetermined;
    std::vector<LocalNotification> scheduled;
  };
  static Stored readStored();
  static bool writeStored(const Stored& stored);
  // Waits for the cancels' and schedules' writes in flight.
  static void finishWrites();

 private:
  NativeDialogHost& host();

  eng::Engine& engine_;
  eng::Ref<NativeDialogHost> host_;
  int reviewRequests_ = 0;
};

}  // namespace platform
