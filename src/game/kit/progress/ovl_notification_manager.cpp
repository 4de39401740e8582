// OVL_NotificationManager: cancel, permission, schedule, through the native services.
#include "game/kit/progress/ovl_notification_manager.hpp"

#include <chrono>
#include <random>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/shared/shared_utils.hpp"
#include "platform/native_services.hpp"

namespace Quorlin::Ovalon {

using platform::NotificationPermission;
using Shared::SharedUtils;

// Keeps one notification manager alive across scene loads and has it replace the pending
// notifications with a fresh one at start. The start-up work is a chain of callbacks: cancel, read
// the permission, ask the player if it is still undetermined, schedule. Since the manager may be
// gone before a callback runs, each one that uses it goes through a reference and tests it first.
void OVL_NotificationManager::onCreated() {
  if (OVL_NotificationManager* living = instance_.get(); living && living != this && !living->isDestroyed()) {
    engine().destroy(&object());
    return;
  }
  instance_ = eng::Ref<OVL_NotificationManager>(this);
  engine().keepAcrossLoads(&object());
}

// A rejected duplicate also ends up here; the comparison keeps it from clearing the reference to
// the living manager.
void OVL_NotificationManager::onDestroyed() {
  if (instance_.get() == this) instance_.reset();
}

platform::NativeServices& OVL_NotificationManager::services() {
  return platform::NativeServices::of(engine());
}

void OVL_NotificationManager::onStarted() {
  // Cancelling comes before the settings request, whose callback schedules; the other way round,
  // the new notification could be cancelled as well.
  services().cancelAllNotifications();
  // The callbacks come later in a frame; a manager destroyed by then does nothing.
  eng::Ref<OVL_NotificationManager> self(this);
  services().getNotificationSettings([self](platform::NotificationSettings settings) {
    OVL_NotificationManager* m = self.get();
    if (!m) return;
    if (settings.permission == NotificationPermission::NotDetermined) {
      m->services().requestNotificationPermission(
          kPermissionOptions, true, [self](NotificationPermission status) {
            SharedUtils::ShowMessage_OVL("Request for access finished.");
            SharedUtils::ShowMessage_OVL("Notification access status: " +
                                         std::string(platform::permissionName(status)));
            if (OVL_NotificationManager* again = self.get();
                again && status == NotificationPermission::Authorized)
              again->ScheduleNotification(again->TimeValue * 3600.0);
          });
    }
    m->ScheduleNotification(m->TimeValue * 3600.0);
  });
}

void OVL_NotificationManager::ScheduleNotification(double intervalSeconds) {
  if (Messages.empty()) {
    // A data problem of the set-up, so it is logged whatever the kit's log switch says.
    eng::log::warning(
        "Notification manager: no notification scheduled, its Messages list is empty (add at least one "
        "message)");
    return;
  }
  // Static, so the clock seeds it on the first call only and later calls continue the same
  // sequence.
  static std::mt19937 generator(
      static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count()));
  // Both bounds are inclusive: three messages give indices 0 to 2. An empty list would wrap size()
  // - 1 to the largest value, which the early return above prevents.
  std::uniform_int_distribution<std::size_t> pick(0, Messages.size() - 1);

  platform::LocalNotification n;
  n.identifier = kNotificationId;
  n.title = PS_PRODUCT_NAME;
  // The message is drawn once per call, and the repeating notification is submitted with that one
  // text.
  n.body = Messages[pick(generator)];
  n.intervalSeconds = intervalSeconds;
  n.repeats = true;
  // The callback captures nothing, so it can still report after the manager has been destroyed.
  services().scheduleNotification(std::move(n), [](std::optional<std::string> error) {
    if (error)
      SharedUtils::ShowMessage_OVL("Request to schedule notification failed with error. Error: " + *error);
    else
      SharedUtils::ShowMessage_OVL("Request to schedule notification finished successfully.");
  });
}

}  // namespace Quorlin::Ovalon
