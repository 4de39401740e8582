// Native services: alerts, the share sheet, the store review request and local
// notifications. The game talks to the NativeServices interface only; on desktop a
// visible in-game stand-in answers (DesktopNativeServices), in tests a recording
// fake (RecordingNativeServices). Every callback runs on the main thread, inside a
// frame: never from within the call that asked for it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ref.hpp"

namespace eng {
class Engine;
class SceneObject;
}  // namespace eng

namespace platform {

// ---- records -----------------------------------------------------------------

struct AlertAction {
  std::string label;
  std::function<void()> onPress;  // may be empty: the button only closes the dialogue
};

// A modal dialogue that does not block the caller: show returns at once, the
// pressed button's action runs later. The cancel button is shown last.
struct AlertDialog {
  std::string title;
  std::string message;
  std::vector<AlertAction> buttons;
  std::optional<AlertAction> cancelButton;
};

// Result codes of the share sheet's completion callback.
enum class ShareResult : std::int32_t { Unknown = 0, Cancelled = 1, Done = 2 };

struct ShareSheet {
  std::vector<std::string> texts;
  std::vector<std::string> urls;
  std::function<void(std::int32_t resultCode)> onComplete;  // a ShareResult value

  // Texts then URLs, one per line: what the share carries.
  std::string content() const;
};

enum class NotificationPermission : std::int32_t {
  NotDetermined = 0,
  Denied = 1,
  Authorized = 2,
  Provisional = 3
};

// Option flags of a permission request.
namespace NotificationOptions {
inline constexpr std::int32_t Badge = 1;
inline constexpr std::int32_t Sound = 2;
inline constexpr std::int32_t Alert = 4;
inline constexpr std::int32_t ProvidesAppNotificationSettings = 32;
}  // namespace NotificationOptions

struct NotificationSettings {
  NotificationPermission permission = NotificationPermission::NotDetermined;
};

// A notification with a time-interval trigger.
struct LocalNotification {
  std::string identifier;
  std::string title;
  std::string body;
  double intervalSeconds = 0.0;
  bool repeats = false;
};

std::string_view permissionName(NotificationPermission p);

// ---- interface ---------------------------------------------------------------

class NativeServices {
 public:
  virtual ~NativeServices() = default;

  virtual void showAlert(AlertDialog dialog) = 0;
  virtual void showShareSheet(ShareSheet sheet) = 0;
  // The platform's in-app review prompt; no result is reported.
  virtual void requestStoreReview() = 0;

  virtual void cancelAllNotifications() = 0;
  virtual void getNotificationSettings(std::function<void(NotificationSettings)> done) = 0;
  virtual void requestNotificationPermission(std::int32_t options, bool showPrePermissionDialog,
                                             std::function<void(NotificationPermission)> done) = 0;
  // `done` receives the error text, or nothing on success.
  virtual void scheduleNotification(LocalNotification notification,
                                    std::function<void(std::optional<std::string> error)> done) = 0;

  // The services installed in `engine`; the desktop stand-in is installed on first use.
  static NativeServices& of(eng::Engine& engine);
  // Those of eng::Engine::current(); null when no engine exists.
  static NativeServices* current();
  // Replaces the engine's services (tests install a RecordingNativeServices).
  static NativeServices& install(eng::Engine& engine, std::unique_ptr<NativeServices> services);
};

// ---- recording fake ------------------------------------------------------------

// Records every request; the test answers them (press a button, finish a share,
// grant permission). Answers run their callbacks at once: the test is the frame.
class RecordingNativeServices : public NativeServices {
 public:
  std::vector<AlertDialog> alerts;  // every dialogue shown, in order
  std::vector<ShareSheet> shares;
  int reviewRequests = 0;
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

// ---- desktop stand-in ----------------------------------------------------------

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

  void showAlert(AlertDialog dialog) override;
  void showShareSheet(ShareSheet sheet) override;
  void requestStoreReview() override;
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

  // The stored notification state (read from the data folder).
  struct Stored {
    NotificationPermission permission = NotificationPermission::NotDetermined;
    std::vector<LocalNotification> scheduled;
  };
  static Stored readStored();
  static bool writeStored(const Stored& stored);

 private:
  NativeDialogHost& host();

  eng::Engine& engine_;
  eng::Ref<NativeDialogHost> host_;
  int reviewRequests_ = 0;
};

}  // namespace platform
