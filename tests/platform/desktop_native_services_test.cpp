// Native services on desktop: the stand-in's dialogues (queue, buttons, review,
// share), its notification record in the data folder, callbacks only on later
// frames, and that it is what an engine gets when nothing else is installed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/app/window.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_layout.hpp"
#include "engine/ui/ui_system.hpp"
#include "platform/desktop_native_services.hpp"
#include "support/hostile_files.hpp"
#include "support/temp_dir.hpp"

namespace {

using platform::AlertDialog;
using platform::DesktopNativeServices;
using platform::LocalNotification;
using platform::NativeServices;
using platform::NotificationPermission;
using platform::ShareResult;
using platform::ShareSheet;

// Plays the user of the desktop native services: a test asks for something, steps frames, reads
// the texts on screen and presses buttons by label. Requests go through native, and frame() is
// what brings up a queued dialogue or delivers a waiting answer; texts() and click() see only the
// dialogue open at that moment. The notification record lives in the temporary data folder and is
// read and written through static methods, so the folder override must be in place before a test
// touches it.
struct DesktopNativeTest : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    eng::DataFolder::setOverride(dir.path());
    // An empty scene will do: its builder adds nothing and reports success.
    engine.registerScene("Main", [](eng::Engine&, eng::Scene&) { return true; });
    ASSERT_TRUE(engine.loadSceneNow("Main"));
    native = dynamic_cast<DesktopNativeServices*>(&NativeServices::of(engine));
    ASSERT_NE(native, nullptr) << "the desktop stand-in is the default";
  }
  void TearDown() override { eng::DataFolder::setOverride({}); }

  void frame() { engine.frame(1.0 / 60.0); }
  // Texts come title first, then the message, then the button labels. With no dialogue open the
  // list is empty, so tests check that before calling front().
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    if (auto* d = native->openDialogue())
      for (auto* t : d->getComponentsInChildren<eng::Text>()) out.push_back(t->text);
    return out;
  }
  // Clicks the open dialogue's button with this label; false when there is none.
  bool click(const std::string& label) {
    auto* d = native->openDialogue();
    if (!d) return false;
    // The label must match exactly, and the first button that carries it is pressed. Its action
    // runs inside this call, not on a later frame.
    for (auto* b : d->getComponentsInChildren<eng::Button>()) {
      auto* t = b->object().getComponentInChildren<eng::Text>();
      if (t && t->text == label) {
        b->click();
        return true;
      }
    }
    return false;
  }

  testing_support::TempDir dir;
  eng::Engine engine;
  eng::LogCapture capture;
  // Not owned: it points at the service that NativeServices::of returns for this engine.
  DesktopNativeServices* native = nullptr;
};

TEST_F(DesktopNativeTest, AlertsShowOneAtATimeAndRunThePressedAction) {
  std::vector<std::string> pressed;
  AlertDialog first{"Confirm your purchase",
                    "Do you want to buy it?",
                    {{"Purchase", [&] { pressed.push_back("buy"); }}},
                    platform::AlertAction{"Cancel", [&] { pressed.push_back("cancel"); }}};
  native->showAlert(first);
  native->showAlert({"Player Unlocked", "You have unlocked Rex.", {}, platform::AlertAction{"Ok", {}}});
  EXPECT_EQ(native->openDialogue(), nullptr) << "shown in the frame, not inside the call";

  frame();
  // The cancel action comes last, after the ordinary buttons.
  EXPECT_EQ(texts(), (std::vector<std::string>{"Confirm your purchase", "Do you want to buy it?", "Purchase",
                                               "Cancel"}));
  // The dialogue on screen no longer counts as queued: two were asked for, one is open, one waits.
  EXPECT_EQ(native->queuedDialogues(), 1u);
  ASSERT_TRUE(click("Purchase"));
  // No frame has passed since the click, so the action must have run inside it.
  EXPECT_EQ(pressed, std::vector<std::string>{"buy"});
  frame();  // the closed dialogue goes; the next one comes up
  EXPECT_EQ(texts(), (std::vector<std::string>{"Player Unlocked", "You have unlocked Rex.", "Ok"}));
  ASSERT_TRUE(click("Ok"));
  frame();
  EXPECT_EQ(native->openDialogue(), nullptr);
  // The second alert's Ok carries an empty callback; pressing it must close the dialogue and add
  // nothing here.
  EXPECT_EQ(pressed, std::vector<std::string>{"buy"});
}

TEST_F(DesktopNativeTest, ADialogueAskedInAFrameComesUpInTheNextOneAsASystemOneWould) {
  // The game's start: the settings' answer comes in the first frame and asks for the
  // permission there. That frame goes out without the dialogue (its texts are not
  // built on it); the next one shows it.
  bool answered = false;
  // The answer arrives inside frame(), so the request made in this callback is queued while that
  // frame is still running.
  native->getNotificationSettings([&](platform::NotificationSettings settings) {
    answered = true;
    EXPECT_EQ(settings.permission, NotificationPermission::NotDetermined);
    native->requestNotificationPermission(0, true, {});
  });
  frame();
  ASSERT_TRUE(answered);
  EXPECT_EQ(native->openDialogue(), nullptr);
  // Still waiting after the frame that asked for it; the count falls to 0 only once the next frame
  // has shown it.
  EXPECT_EQ(native->queuedDialogues(), 1u);
  frame();
  ASSERT_FALSE(texts().empty());
  EXPECT_EQ(texts().front(), "Allow notifications?");
  EXPECT_EQ(native->queuedDialogues(), 0u);
}

TEST_F(DesktopNativeTest, AnAlertWithoutButtonsCanStillBeClosed) {
  // Neither buttons nor a cancel action are given, so the Ok pressed below has to come from the
  // service itself.
  native->showAlert({"Notice", "Nothing to choose.", {}, std::nullopt});
  frame();
  ASSERT_TRUE(click("Ok"));
  frame();
  EXPECT_EQ(native->openDialogue(), nullptr);
}

TEST_F(DesktopNativeTest, ReviewRequestIsCountedAndShowsARatingDialogue) {
  native->requestStoreReview();
  native->requestStoreReview();
  // Counted and logged at the call, before any frame has shown a dialogue.
  EXPECT_EQ(native->reviewRequests(), 2);
  EXPECT_EQ(capture.count("store review requested"), 2);
  frame();
  ASSERT_FALSE(texts().empty());
  EXPECT_EQ(texts().front(), "Rate this game");
  ASSERT_TRUE(click("Not now"));
  frame();
  ASSERT_FALSE(texts().empty());  // the second request's dialogue
  // The two requests are not merged: each has its own dialogue, and each of its two buttons closes
  // one.
  ASSERT_TRUE(click("Rate"));
  frame();
  EXPECT_EQ(native->openDialogue(), nullptr);
}

TEST_F(DesktopNativeTest, ShareReportsCancelOrAnHonestCopyResult) {
  std::vector<std::int32_t> results;
  ShareSheet sheet{
      {"Play Perfect Spot!"}, {"https://example.com/app"}, [&](std::int32_t r) { results.push_back(r); }};
  // Texts and links are joined by a newline, texts first; the dialogue and the clipboard are both
  // held to this same string below.
  EXPECT_EQ(sheet.content(), "Play Perfect Spot!\nhttps://example.com/app");
  native->showShareSheet(sheet);
  frame();
  // Index 0 is the title, index 1 the message.
  EXPECT_EQ(texts().at(1), sheet.content());
  ASSERT_TRUE(click("Cancel"));
  EXPECT_EQ(results, std::vector<std::int32_t>{static_cast<std::int32_t>(ShareResult::Cancelled)});

  // Lets the cancelled sheet go away before the next one is asked for.
  frame();
  native->showShareSheet(sheet);
  frame();
  ASSERT_TRUE(click("Copy"));
  ASSERT_EQ(results.size(), 2u);
  // Headless the clipboard lives in the process: the copy succeeds and reads back.
  EXPECT_EQ(eng::desktop::clipboardText(), sheet.content());
  EXPECT_EQ(results[1], static_cast<std::int32_t>(ShareResult::Done));
}

TEST_F(DesktopNativeTest, PermissionIsAskedOnceAndRemembered) {
  struct Case {
    const char* button;
    NotificationPermission answer;
  };
  for (Case c : {Case{"Allow", NotificationPermission::Authorized},
                 Case{"Don't Allow", NotificationPermission::Denied}}) {
    SCOPED_TRACE(c.button);
    // Both rounds share one data folder. Without this reset the first round's Allow would still be
    // stored and the second would get no dialogue.
    ASSERT_TRUE(DesktopNativeServices::writeStored({}));
    std::optional<NotificationPermission> status;
    native->getNotificationSettings([&](platform::NotificationSettings s) { status = s.permission; });
    EXPECT_FALSE(status) << "callbacks never run inside the call";
    frame();
    EXPECT_EQ(status, NotificationPermission::NotDetermined);

    std::optional<NotificationPermission> granted;
    native->requestNotificationPermission(39, true, [&](NotificationPermission p) { granted = p; });
    frame();
    EXPECT_EQ(texts().front(), "Allow notifications?");
    ASSERT_TRUE(click(c.button));
    // An answer given by button arrives inside the click, unlike a stored one, which waits for the
    // next frame as checked below.
    EXPECT_EQ(granted, c.answer);
    EXPECT_EQ(DesktopNativeServices::readStored().permission, c.answer);
    frame();

    // Decided: no dialogue again, the stored answer arrives on the next frame.
    granted.reset();
    // granted was cleared just before, so a value seen later can only come from this second
    // request.
    native->requestNotificationPermission(39, true, [&](NotificationPermission p) { granted = p; });
    EXPECT_FALSE(granted);
    frame();
    EXPECT_EQ(granted, c.answer);
    EXPECT_EQ(native->openDialogue(), nullptr);
  }
}

TEST_F(DesktopNativeTest, ScheduledNotificationsAreKeptPerIdentifierAndCancelled) {
  std::vector<std::optional<std::string>> reports;
  auto report = [&](std::optional<std::string> e) { reports.push_back(e); };
  native->scheduleNotification({"notification-default", "Perfect Spot", "Come back!", 86400.0, true}, report);
  native->scheduleNotification({"other", "Perfect Spot", "Other", 60.0, false}, report);
  // Takes the identifier of the first request and must replace it, not add a third entry.
  native->scheduleNotification({"notification-default", "Perfect Spot", "We miss you", 7200.0, true}, report);
  EXPECT_TRUE(reports.empty());
  frame();
  // One report per request, even for the one that was replaced; an empty report means no error.
  ASSERT_EQ(reports.size(), 3u);
  for (const auto& r : reports) EXPECT_FALSE(r);

  const auto stored = DesktopNativeServices::readStored();
  ASSERT_EQ(stored.scheduled.size(), 2u);
  // The replaced entry is removed and its successor added at the end, which leaves "other" first.
  EXPECT_EQ(stored.scheduled[0].identifier, "other");
  EXPECT_EQ(stored.scheduled[1].body, "We miss you");
  EXPECT_DOUBLE_EQ(stored.scheduled[1].intervalSeconds, 7200.0);
  EXPECT_TRUE(stored.scheduled[1].repeats);

  native->cancelAllNotifications();
  EXPECT_TRUE(DesktopNativeServices::readStored().scheduled.empty());
}

TEST_F(DesktopNativeTest, AFailedWriteIsReportedAsAnError) {
  ASSERT_TRUE(eng::files::writeAtomic(dir / "blocker", "a file, not a folder"));
  // The path runs through a regular file, so no folder can be made there and the write has to
  // fail, whatever rights the test runs with.
  eng::DataFolder::setOverride(dir / "blocker" / "data");
  std::optional<std::string> error;
  // Tells a callback that never came from one that came without an error; error alone is empty in
  // both cases.
  bool called = false;
  native->scheduleNotification({"notification-default", "t", "b", 10.0, true},
                               [&](std::optional<std::string> e) {
                                 called = true;
                                 error = e;
                               });
  frame();
  ASSERT_TRUE(called);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("could not write"), std::string::npos);
}

// Cancelling and scheduling write the record on a helper thread (the splash's first
// frame does both): what they wrote reads back at once, and the file has it once the
// writes are done, in the order they were asked for.
TEST_F(DesktopNativeTest, CancelAndScheduleWritesReadBackAtOnceAndReachTheFileInOrder) {
  // Starts with a stored Denied so the test can also show that cancelling and scheduling leave the
  // permission alone.
  ASSERT_TRUE(DesktopNativeServices::writeStored(
      {NotificationPermission::Denied, {{"old", "Perfect Spot", "Old", 60.0, false}}}));
  native->cancelAllNotifications();
  // The helper thread may not have written yet; the read must still give the new state and not the
  // file's old one.
  EXPECT_TRUE(DesktopNativeServices::readStored().scheduled.empty());
  native->scheduleNotification({"notification-default", "Perfect Spot", "Come back!", 86400.0, true}, {});
  native->cancelAllNotifications();
  native->scheduleNotification({"notification-default", "Perfect Spot", "We miss you", 7200.0, true}, {});
  const auto now = DesktopNativeServices::readStored();
  EXPECT_EQ(now.permission, NotificationPermission::Denied);
  ASSERT_EQ(now.scheduled.size(), 1u);
  EXPECT_EQ(now.scheduled[0].body, "We miss you");

  // The file is read directly from here on, so the pending writes have to be finished first.
  DesktopNativeServices::finishWrites();
  const std::string text =
      eng::files::readText(dir / DesktopNativeServices::kNotificationFile).value_or("(no file)");
  // Only the last state may remain: "Old" and "Come back!" were both cancelled before the final
  // request.
  EXPECT_NE(text.find("We miss you"), std::string::npos) << text;
  EXPECT_EQ(text.find("Come back!"), std::string::npos) << "an older write landed last: " << text;
  EXPECT_EQ(text.find("Old"), std::string::npos) << text;
}

TEST_F(DesktopNativeTest, ACancelThatCannotWriteIsLoggedOnce) {
  ASSERT_TRUE(eng::files::writeAtomic(dir / "blocker", "a file, not a folder"));
  eng::DataFolder::setOverride(dir / "blocker" / "data");
  eng::LogCapture log;
  native->cancelAllNotifications();
  DesktopNativeServices::finishWrites();
  // This read and the frame after it are further chances to report the same failure; the count
  // must still be 1.
  DesktopNativeServices::readStored();
  frame();
  EXPECT_EQ(log.count("Native services: could not write"), 1);
}

TEST_F(DesktopNativeTest, AMalformedRecordReadsAsNothingScheduled) {
  // Three depths of damage: no JSON at all, valid JSON that is not an object, and an object whose
  // two fields hold unusable values.
  for (const char* text : {"not json", "[1, 2]", R"({"permission": 9, "scheduled": "x"})"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(eng::files::writeAtomic(dir / DesktopNativeServices::kNotificationFile, text));
    const auto stored = DesktopNativeServices::readStored();
    EXPECT_EQ(stored.permission, NotificationPermission::NotDetermined);
    EXPECT_TRUE(stored.scheduled.empty());
  }
}

TEST_F(DesktopNativeTest, AWronglyTypedRecordKeepsWhatIsGoodAndReportsTheRest) {
  // Such a file used to abort every start (a typed lookup threw).
  ASSERT_TRUE(eng::files::writeAtomic(
      dir / DesktopNativeServices::kNotificationFile,
      R"({"permission": 2, "scheduled": [{"identifier": 5, "title": "t"}, {"identifier": "b", "repeats": "yes"}]})"));
  eng::LogCapture log;
  const auto stored = DesktopNativeServices::readStored();
  EXPECT_EQ(stored.permission, NotificationPermission::Authorized);
  // A bad field costs only itself: both entries stay, and their good fields are kept.
  ASSERT_EQ(stored.scheduled.size(), 2u);
  EXPECT_EQ(stored.scheduled[0].identifier, "") << "the wrong type keeps the default";
  EXPECT_EQ(stored.scheduled[0].title, "t");
  EXPECT_EQ(stored.scheduled[1].identifier, "b");
  EXPECT_FALSE(stored.scheduled[1].repeats);
  // The message gives the field's path with its index, so the faulty entry can be found in the
  // file.
  EXPECT_TRUE(log.contains("field \"scheduled[0].identifier\": expected a string"));
  EXPECT_TRUE(log.contains("field \"scheduled[1].repeats\": expected true or false"));
}

TEST_F(DesktopNativeTest, AHostileRecordFileReadsAsNothingStoredAndIsNamed) {
  const auto file = dir / DesktopNativeServices::kNotificationFile;
  for (const auto& hostile : testing_support::hostileFiles()) {
    SCOPED_TRACE(hostile.name);
    std::filesystem::remove_all(file);
    // The table's files are made for the record's own size limit, not the larger or smaller one of
    // some other file.
    hostile.make(file, eng::files::caps::kRecord);
    // Gives its result as one bool so that it can run directly or through runWithoutRoot. Cases
    // about file permissions need the latter, because root may read a file whatever its mode says.
    const auto check = [&] {
      eng::LogCapture log;
      const auto stored = DesktopNativeServices::readStored();
      return stored.permission == NotificationPermission::NotDetermined && stored.scheduled.empty() &&
             log.contains(file.string());
    };
    EXPECT_TRUE(hostile.needsUnprivileged ? testing_support::runWithoutRoot(check) : check());
  }
  // A link there is refused even when it leads to a good record: the game writes this file.
  std::filesystem::remove_all(file);
  // The target holds a readable record that would give Authorized, so NotDetermined below shows
  // the link was not followed.
  ASSERT_TRUE(eng::files::writeAtomic(dir / "elsewhere.json", R"({"permission": 2})"));
  std::filesystem::create_symlink(dir / "elsewhere.json", file);
  EXPECT_EQ(DesktopNativeServices::readStored().permission, NotificationPermission::NotDetermined);
}

TEST_F(DesktopNativeTest, AnOpenDialogueBlocksTheGameUiBelow) {
  auto* ui = &eng::UiSystem::install(engine);
  // A fixed size puts the tap at (100, 100) near a corner, away from the dialogue's panel.
  ui->setScreenSize({1920, 1080});
  auto* input = engine.service<eng::Input>();
  auto* gameCanvas = engine.createObject("GameCanvas");
  gameCanvas->addComponent<eng::Canvas>();
  auto* under = engine.createObject("FullScreenButton");
  under->setParent(gameCanvas, false);
  // Stretched over the whole canvas, so a tap anywhere would reach this button if nothing lay
  // above it.
  under->addComponent<eng::UiLayout>()->stretchToParent();
  under->addComponent<eng::Image>();
  int gameClicks = 0;
  under->addComponent<eng::Button>()->onClick.add([&] { ++gameClicks; });
  // Press and release each get a frame of their own, so one tap takes two frames.
  auto tap = [&](glm::vec2 p) {
    input->feed(eng::InputEvent::pointerDown(p));
    frame();
    input->feed(eng::InputEvent::pointerUp(p));
    frame();
  };

  // The control: the same tap must count here, or the unchanged count later would prove nothing.
  tap({100, 100});
  ASSERT_EQ(gameClicks, 1) << "the game button takes taps while no dialogue is open";
  native->showAlert(
      {"Purchase Failed", "You need 100 coins to buy this item.", {}, platform::AlertAction{"Ok", {}}});
  frame();
  ASSERT_NE(native->openDialogue(), nullptr);
  tap({100, 100});  // on the dimmed backdrop, outside the panel
  EXPECT_EQ(gameClicks, 1);
  EXPECT_NE(native->openDialogue(), nullptr) << "only a button closes the dialogue";
}

}  // namespace
