// OVL_NotificationManager: every start of the game cancels the reminders scheduled
// before, asks once for notification permission and schedules one repeating
// reminder, TimeValue hours away, with a message picked at random.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace platform {
class NativeServices;
}

namespace Quorlin::Ovalon {

class OVL_NotificationManager : public eng::Component {
 public:
  static constexpr const char* kNotificationId = "notification-default";
  // Badge, sound, alert and provides-app-notification-settings.
  static constexpr std::int32_t kPermissionOptions = 1 | 2 | 4 | 32;

  static OVL_NotificationManager* Instance() { return instance_.get(); }

  double TimeValue = 24.0;  // reminder interval in hours
  std::string Title;        // authoring aid; the notification's title is the product name
  std::vector<std::string> Messages;

 protected:
  void onCreated() override;
  void onStarted() override;
  void onDestroyed() override;

 private:
  void ScheduleNotification(double intervalSeconds);
  platform::NativeServices& services();

  static inline eng::Ref<OVL_NotificationManager> instance_;
};

}  // namespace Quorlin::Ovalon
