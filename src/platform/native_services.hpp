// Native services: alerts, the share sheet, the store review request, opening a web
// page and local notifications. The game talks to the NativeServices interface only; each platform
// answers with a stand-in of its own (desktop_native_services.hpp), tests with the
// recording fake (recording_native_services.hpp). Every callback runs on the main
// thread, inside a frame: never from within the call that asked for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Engine;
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
  // Opens an http or https page in the system browser (never through a shell);
  // false when the address was refused or could not be opened.
  virtual bool openUrl(const std::string& url) = 0;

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

}  // namespace platform
