// Notification manager: cancel first, ask for permission only while undecided,
// schedule the repeating reminder (twice on a granted first start), never from an
// empty message list; once through the desktop stand-in's record in the data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "game/kit/flow/flow_world.hpp"
#include "game/kit/progress/ovl_notification_manager.hpp"
#include "platform/desktop_native_services.hpp"
#include "platform/recording_native_services.hpp"

namespace {

using platform::NotificationPermission;
using Quorlin::Ovalon::OVL_NotificationManager;
using Quorlin::Shared::SharedUtils;

// A flow world with the kit's log lines switched on, since several cases read them. A test that
// never calls fake() runs on the desktop services instead.
struct NotificationWorld : flow_testing::FlowWorld {
  NotificationWorld() { SharedUtils::EnableLogs = true; }
  // Installs the recording services on the first call and returns the same object afterwards. The
  // engine takes ownership through the unique_ptr, so the stored pointer is only borrowed. The
  // downcast is valid because the installed object was created as that type in the same
  // expression.
  platform::RecordingNativeServices& fake() {
    if (!fake_)
      fake_ = static_cast<platform::RecordingNativeServices*>(
          &platform::NativeServices::install(*engine, std::make_unique<platform::RecordingNativeServices>()));
    return *fake_;
  }
  OVL_NotificationManager* addManager(double hours, std::vector<std::string> messages) {
    // The batch lives until the function returns, so both field assignments happen inside it,
    // together with the creation.
    eng::Engine::CreationBatch batch(*engine);
    auto* m = engine->createObject("NotificationManager")->addComponent<OVL_NotificationManager>();
    m->TimeValue = hours;
    m->Messages = std::move(messages);
    return m;
  }

 private:
  platform::RecordingNativeServices* fake_ = nullptr;
};

TEST(NotificationManager, SchedulesTheReminderAndAsksOnlyWhilePermissionIsUndecided) {
  // Each row pairs the stored permission with the answer a request would get. Only NotDetermined
  // leads to a request, and only a granted one brings the count to 2: one reminder from the
  // ordinary start and one more after the grant. A refusal still leaves the ordinary one.
  const struct {
    const char* name;
    NotificationPermission stored;
    NotificationPermission answer;  // used only when asked
    std::size_t permissionRequests;
    std::size_t scheduled;
    const char* statusLine;  // nullptr: no request, so no status line
  } cases[] = {
      {"first start, granted", NotificationPermission::NotDetermined, NotificationPermission::Authorized, 1,
       2, "Notification access status: Authorized"},
      {"first start, refused", NotificationPermission::NotDetermined, NotificationPermission::Denied, 1, 1,
       "Notification access status: Denied"},
      {"granted before", NotificationPermission::Authorized, NotificationPermission::Authorized, 0, 1,
       nullptr},
      {"refused before", NotificationPermission::Denied, NotificationPermission::Authorized, 0, 1, nullptr},
      {"provisional", NotificationPermission::Provisional, NotificationPermission::Authorized, 0, 1, nullptr},
  };
  for (const auto& c : cases) {
    NotificationWorld w;
    eng::LogCapture log;
    auto& fake = w.fake();
    fake.permission = c.stored;
    fake.permissionAnswer = c.answer;
    // Its identifier differs from the manager's own, so it disappears only if everything is
    // cancelled, not just the reminder about to be replaced.
    fake.scheduled.push_back({"left-over", "old", "old", 60.0, false});
    w.addManager(24.0, {"Come back and play!"});
    w.frames(1);
    EXPECT_EQ(fake.cancelAllCount, 1) << c.name;
    // Still empty after the first frame: new reminders wait for the settings answer, which the
    // fake holds back until answerPending is called.
    EXPECT_TRUE(fake.scheduled.empty()) << c.name << ": cancelled before anything new";
    fake.answerPending();  // the settings arrive
    fake.answerPending();  // the permission answer and the schedule reports
    // The second reminder of a granted first start is requested by the permission answer itself,
    // so its report can arrive one round later than the first one's.
    fake.answerPending();

    EXPECT_EQ(fake.permissionRequests.size(), c.permissionRequests) << c.name;
    for (std::int32_t options : fake.permissionRequests) EXPECT_EQ(options, 39) << c.name;
    ASSERT_EQ(fake.scheduled.size(), c.scheduled) << c.name;
    for (const auto& n : fake.scheduled) {
      EXPECT_EQ(n.identifier, "notification-default") << c.name;
      EXPECT_EQ(n.title, "Perfect Spot") << c.name;
      EXPECT_EQ(n.body, "Come back and play!") << c.name;
      // TimeValue is in hours and the service takes seconds: 24 hours become 86400.
      EXPECT_DOUBLE_EQ(n.intervalSeconds, 24.0 * 3600.0) << c.name;
      EXPECT_TRUE(n.repeats) << c.name;
    }
    // One success line for each reminder, so the granted first start logs it twice.
    EXPECT_EQ(log.count("Request to schedule notification finished successfully."),
              static_cast<int>(c.scheduled))
        << c.name;
    if (c.statusLine) {
      EXPECT_TRUE(log.contains("Request for access finished.")) << c.name;
      EXPECT_TRUE(log.contains(c.statusLine)) << c.name;
    } else {
      // The absence matters as much as the presence: a permission decided earlier must not be
      // asked for again.
      EXPECT_FALSE(log.contains("Request for access finished.")) << c.name;
    }
  }
}

TEST(NotificationManager, TheBodyIsOneOfTheMessagesAndAnEmptyListSchedulesNothing) {
  {
    NotificationWorld w;
    auto& fake = w.fake();
    fake.permission = NotificationPermission::Authorized;
    const std::vector<std::string> messages = {"one", "two", "three"};
    w.addManager(1.5, messages);
    w.frames(1);
    fake.answerPending();
    ASSERT_EQ(fake.scheduled.size(), 1u);
    // The manager picks one message from the list, so the test checks membership and not a fixed
    // text.
    EXPECT_NE(std::find(messages.begin(), messages.end(), fake.scheduled[0].body), messages.end());
    // A fractional hour count survives the conversion: 1.5 times 3600 is 5400 seconds.
    EXPECT_DOUBLE_EQ(fake.scheduled[0].intervalSeconds, 5400.0);
  }
  {
    NotificationWorld w;
    eng::LogCapture log;
    auto& fake = w.fake();
    fake.permission = NotificationPermission::NotDetermined;
    w.addManager(24.0, {});
    w.frames(1);
    fake.answerPending();
    fake.answerPending();
    EXPECT_TRUE(fake.scheduled.empty());
    EXPECT_EQ(fake.permissionRequests.size(), 1u) << "permission is still asked for";
    // Two attempts, as in the granted first start above: one from the start and one after the
    // permission answer. Each checks the list for itself.
    EXPECT_EQ(log.count("its Messages list is empty"), 2) << "each refused schedule says why";
  }
}

TEST(NotificationManager, ASchedulingErrorIsLoggedWithItsText) {
  NotificationWorld w;
  eng::LogCapture log;
  auto& fake = w.fake();
  // With permission already decided nothing is asked, so the single reminder's failure is the only
  // report to come.
  fake.permission = NotificationPermission::Denied;
  fake.scheduleError = "no space left";
  w.addManager(24.0, {"hello"});
  w.frames(1);
  fake.answerPending();
  fake.answerPending();
  EXPECT_TRUE(log.contains("Request to schedule notification failed with error. Error: no space left"));
  EXPECT_FALSE(log.contains("finished successfully"));
}

TEST(NotificationManager, TheFirstManagerStaysAndLaterOnesAreDestroyed) {
  NotificationWorld w;
  w.fake().permission = NotificationPermission::Authorized;
  OVL_NotificationManager* first = w.addManager(24.0, {"a"});
  w.frames(1);
  // Held through a Ref because the manager is about to be destroyed: the Ref then tests false,
  // where a raw pointer would dangle. The first manager survives, so a plain pointer is enough for
  // it.
  eng::Ref<OVL_NotificationManager> second(w.addManager(12.0, {"b"}));
  w.frames(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(OVL_NotificationManager::Instance(), first);
  // Had the duplicate started, it would have cancelled the first manager's reminder and raised
  // this count to 2.
  EXPECT_EQ(w.fake().cancelAllCount, 1) << "a duplicate never reaches its start";
  ASSERT_TRUE(w.engine->loadSceneNow("Other"));
  EXPECT_EQ(OVL_NotificationManager::Instance(), first) << "it survives scene loads";
}

TEST(NotificationManager, OnTheDesktopADecidedPermissionShowsNoDialogueAndRecordsOneReminder) {
  NotificationWorld w;
  // Plays the part of an earlier run: permission decided and a reminder already recorded under the
  // same identifier, but with another body and interval.
  platform::DesktopNativeServices::Stored stored;
  stored.permission = NotificationPermission::Authorized;
  stored.scheduled.push_back({"notification-default", "Perfect Spot", "yesterday's", 3600.0, true});
  ASSERT_TRUE(platform::DesktopNativeServices::writeStored(stored));

  w.addManager(24.0, {"today's"});
  w.frames(5);
  auto& desktop = static_cast<platform::DesktopNativeServices&>(platform::NativeServices::of(*w.engine));
  EXPECT_EQ(desktop.openDialogue(), nullptr);
  // Both are checked because a dialogue could be waiting in the queue without being open.
  EXPECT_EQ(desktop.queuedDialogues(), 0u);
  // Read back from the stored record, so this covers what the next run would find. One entry means
  // yesterday's was removed and not merely joined by today's.
  const auto now = platform::DesktopNativeServices::readStored();
  ASSERT_EQ(now.scheduled.size(), 1u);
  EXPECT_EQ(now.scheduled[0].body, "today's");
  EXPECT_DOUBLE_EQ(now.scheduled[0].intervalSeconds, 86400.0);
  EXPECT_EQ(now.permission, NotificationPermission::Authorized);
}

}  // namespace
