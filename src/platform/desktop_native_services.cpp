// Native services on desktop: the stand-in with its in-game dialogues and the
// notification record in the data folder.
#include "platform/desktop_native_services.hpp"

#include <nlohmann/json.hpp>

#include <future>
#include <mutex>
#include <utility>

#include "engine/app/window.hpp"
#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"
#include "engine/ui/ui.hpp"

namespace platform {
namespace {
// The form of "notifications.json": the permission as its number, then the schedule.
struct NotificationsFile {
  std::int32_t permission = 0;
  std::vector<LocalNotification> scheduled;
};
}  // namespace
}  // namespace platform

ENG_DESCRIBED_RECORD(platform::NotificationsFile, "notifications");
ENG_DESCRIBED_RECORD(platform::LocalNotification, "LocalNotification");

void eng::RecordFields<platform::NotificationsFile>::describe(
    eng::FieldsBuilder<platform::NotificationsFile>& fields) {
  fields.field("permission", &platform::NotificationsFile::permission)
      .field("scheduled", &platform::NotificationsFile::scheduled);
}

void eng::RecordFields<platform::LocalNotification>::describe(
    eng::FieldsBuilder<platform::LocalNotification>& fields) {
  using N = platform::LocalNotification;
  fields.field("identifier", &N::identifier)
      .field("title", &N::title)
      .field("body", &N::body)
      .field("intervalSeconds", &N::intervalSeconds)
      .field("repeats", &N::repeats);
}

namespace platform {

// ---- desktop dialogue host -----------------------------------------------------------

// The persistent object behind the desktop stand-in: a top canvas that shows one
// queued dialogue at a time over a dimmed, input-blocking backdrop, and runs the
// callbacks deferred to the next frame.
class NativeDialogHost : public eng::Component {
 public:
  struct Button {
    std::string label;
    std::function<void()> onPress;
  };
  struct Dialogue {
    std::string title;
    std::string message;
    std::vector<Button> buttons;
    std::int64_t askedInFrame = 0;
  };

  void enqueue(Dialogue d) {
    d.askedInFrame = engine().time().frameCount;
    queue_.push_back(std::move(d));
  }
  void defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }
  eng::SceneObject* open() const { return open_.get(); }
  std::size_t queued() const { return queue_.size(); }

 protected:
  void onCreated() override {
    eng::UiSystem::install(engine());
    auto* canvas = object().addComponent<eng::Canvas>();
    canvas->sortOrder = DesktopNativeServices::kCanvasSortOrder;
  }

  void onFrame() override {
    // An empty std::deque still allocates its map: build one only when needed.
    if (!deferred_.empty()) {
      std::deque<std::function<void()>> now;
      now.swap(deferred_);
      for (auto& fn : now) fn();
    }
    // As a system dialogue, it appears from the frame after the ask: the frame that
    // asks (the first one, for the notification permission) goes out without it.
    if (!open_ && !queue_.empty() && queue_.front().askedInFrame < engine().time().frameCount) {
      Dialogue d = std::move(queue_.front());
      queue_.pop_front();
      build(std::move(d));
    }
  }

 private:
  eng::SceneObject* child(eng::SceneObject* parent, const char* name) {
    auto* o = engine().createObject(name, object().scene());
    o->setParent(parent, false);
    return o;
  }

  eng::Text* label(eng::SceneObject* o, const std::string& text, float size, bool bold) {
    auto* t = o->addComponent<eng::Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = bold;
    t->color = {0.12f, 0.12f, 0.16f, 1.0f};
    t->raycastTarget = false;
    return t;
  }

  void build(Dialogue d) {
    auto* root = child(&object(), "NativeDialogue");
    root->addComponent<eng::UiLayout>()->stretchToParent();
    auto* backdrop = root->addComponent<eng::Image>();
    backdrop->color = {0.0f, 0.0f, 0.0f, 0.55f};  // takes the pointer: the game below is blocked

    auto* panel = child(root, "Panel");
    auto* panelRect = panel->addComponent<eng::UiLayout>();
    panelRect->size = {960.0f, 540.0f};
    auto* panelImage = panel->addComponent<eng::Image>();
    panelImage->makeRoundedPanel(28.0f);
    panelImage->color = {0.97f, 0.97f, 0.98f, 1.0f};

    auto* title = child(panel, "Title");
    auto* titleRect = title->addComponent<eng::UiLayout>();
    titleRect->anchorMin = {0.0f, 0.0f};
    titleRect->anchorMax = {1.0f, 0.0f};
    titleRect->pivot = {0.5f, 0.0f};
    titleRect->position = {0.0f, 40.0f};
    titleRect->size = {-80.0f, 70.0f};
    label(title, d.title, 52.0f, true);

    auto* message = child(panel, "Message");
    auto* messageRect = message->addComponent<eng::UiLayout>();
    messageRect->stretchToParent();
    messageRect->anchorMin = {0.0f, 0.0f};
    messageRect->anchorMax = {1.0f, 1.0f};
    messageRect->position = {0.0f, -10.0f};
    messageRect->size = {-100.0f, -300.0f};
    label(message, d.message, 36.0f, false);

    const std::size_t n = d.buttons.size();
    const float width =
        n > 0 ? std::min(380.0f, (880.0f - 20.0f * static_cast<float>(n - 1)) / static_cast<float>(n)) : 0.0f;
    const float total = static_cast<float>(n) * width + 20.0f * static_cast<float>(n > 0 ? n - 1 : 0);
    for (std::size_t i = 0; i < n; ++i) {
      auto* b = child(panel, "Button");
      auto* rect = b->addComponent<eng::UiLayout>();
      rect->anchorMin = rect->anchorMax = {0.5f, 1.0f};
      rect->pivot = {0.0f, 1.0f};
      rect->position = {-total / 2.0f + static_cast<float>(i) * (width + 20.0f), -40.0f};
      rect->size = {width, 110.0f};
      auto* img = b->addComponent<eng::Image>();
      img->makeRoundedPanel(22.0f);
      img->color = i + 1 == n ? glm::vec4{0.80f, 0.82f, 0.86f, 1.0f} : glm::vec4{0.28f, 0.55f, 0.95f, 1.0f};
      auto* button = b->addComponent<eng::Button>();
      auto* text = child(b, "Label");
      text->addComponent<eng::UiLayout>()->stretchToParent();
      label(text, d.buttons[i].label, 40.0f, true);
      button->onClick.add([this, fn = d.buttons[i].onPress] { press(fn); });
    }
    open_ = eng::Ref<eng::SceneObject>(root);
  }

  void press(const std::function<void()>& fn) {
    if (auto* o = open_.get()) engine().destroy(o);
    open_.reset();
    if (fn) fn();
  }

  std::deque<Dialogue> queue_;
  std::deque<std::function<void()>> deferred_;
  eng::Ref<eng::SceneObject> open_;
};

// ---- desktop stand-in ------------------------------------------------------------

NativeDialogHost& DesktopNativeServices::host() {
  if (auto* h = host_.get(); h && !h->isDestroyed()) return *h;
  auto* o = engine_.createObject("NativeServices", &engine_.persistentScene());
  host_ = eng::Ref<NativeDialogHost>(o->addComponent<NativeDialogHost>());
  return *host_.get();
}

eng::SceneObject* DesktopNativeServices::openDialogue() {
  auto* h = host_.get();
  return h ? h->open() : nullptr;
}

std::size_t DesktopNativeServices::queuedDialogues() {
  auto* h = host_.get();
  return h ? h->queued() : 0;
}

void DesktopNativeServices::showAlert(AlertDialog dialog) {
  NativeDialogHost::Dialogue d{std::move(dialog.title), std::move(dialog.message), {}};
  for (auto& b : dialog.buttons) d.buttons.push_back({std::move(b.label), std::move(b.onPress)});
  if (dialog.cancelButton)
    d.buttons.push_back({std::move(dialog.cancelButton->label), std::move(dialog.cancelButton->onPress)});
  if (d.buttons.empty()) d.buttons.push_back({"Ok", {}});  // a dialogue must be closable
  host().enqueue(std::move(d));
}

void DesktopNativeServices::showShareSheet(ShareSheet sheet) {
  const std::string content = sheet.content();
  auto done = sheet.onComplete;
  NativeDialogHost::Dialogue d{"Share", content, {}};
  d.buttons.push_back({"Copy", [content, done] {
                         // The desktop share target is the clipboard; a failed copy shared nothing.
                         const bool copied = eng::desktop::setClipboardText(content);
                         if (done)
                           done(static_cast<std::int32_t>(copied ? ShareResult::Done : ShareResult::Unknown));
                       }});
  d.buttons.push_back({"Cancel", [done] {
                         if (done) done(static_cast<std::int32_t>(ShareResult::Cancelled));
                       }});
  host().enqueue(std::move(d));
}

// The engine's opener checks the scheme and starts the browser without a shell.
bool DesktopNativeServices::openUrl(const std::string& url) { return eng::desktop::openUrl(url); }

void DesktopNativeServices::requestStoreReview() {
  ++reviewRequests_;
  eng::log::info("Native services: store review requested (" + std::to_string(reviewRequests_) +
                 " this run)");
  NativeDialogHost::Dialogue d{"Rate this game",
                               "Enjoying the game? A rating in the store helps us a lot.",
                               {{"Rate", {}}, {"Not now", {}}}};
  host().enqueue(std::move(d));
}

namespace {
std::filesystem::path notificationPath() {
  return eng::DataFolder::path() / DesktopNativeServices::kNotificationFile;
}

std::string recordText(const DesktopNativeServices::Stored& stored) {
  NotificationsFile file;
  file.permission = static_cast<std::int32_t>(stored.permission);
  file.scheduled = stored.scheduled;
  return eng::ComponentRegistry::global().writeRecord(file).dump(2);
}

// Cancelling and scheduling write the record on a helper thread, one write after
// another, so the frame that changes it (the splash's first) does not wait for the
// disk: an atomic write is two fsyncs. Until the newest write is done, reads give
// the state it writes; every synchronous write, and the service's end, wait for it.
struct RecordWrites {
  std::mutex guard;
  std::shared_future<bool> newest;
  DesktopNativeServices::Stored state;  // what `newest` writes
  // A cancel's write, whose failure is told (on the main thread) by the next look at
  // the record once it is done, rather than by a wait in the frame that cancelled.
  std::shared_future<bool> cancel;
  std::string cancelPath;
};

RecordWrites& recordWrites() {
  static RecordWrites w;
  return w;
}

// Logs a cancel's failed write once it is known; `wait`: wait for it first.
void tellCancelOutcome(bool wait) {
  RecordWrites& w = recordWrites();
  std::shared_future<bool> cancel;
  std::string path;
  {
    const std::lock_guard lock(w.guard);
    if (!w.cancel.valid() ||
        (!wait && w.cancel.wait_for(std::chrono::seconds(0)) != std::future_status::ready))
      return;
    cancel = std::move(w.cancel);
    w.cancel = {};
    path = std::move(w.cancelPath);
  }
  if (!cancel.get()) eng::log::warning("Native services: could not write " + path);
}

std::shared_future<bool> writeInBackground(const DesktopNativeServices::Stored& stored) {
  tellCancelOutcome(false);
  std::filesystem::path path = notificationPath();
  std::string text = recordText(stored);
  RecordWrites& w = recordWrites();
  const std::lock_guard lock(w.guard);
  w.newest =
      std::async(std::launch::async, [before = w.newest, path = std::move(path), text = std::move(text)] {
        if (before.valid()) before.wait();
        return eng::files::writeAtomic(path, text);
      }).share();
  w.state = stored;
  return w.newest;
}
}  // namespace

void DesktopNativeServices::finishWrites() {
  std::shared_future<bool> newest;
  {
    const std::lock_guard lock(recordWrites().guard);
    newest = recordWrites().newest;
  }
  if (newest.valid()) newest.wait();
  tellCancelOutcome(true);
}

DesktopNativeServices::~DesktopNativeServices() { finishWrites(); }

DesktopNativeServices::Stored DesktopNativeServices::readStored() {
  tellCancelOutcome(false);
  {
    RecordWrites& w = recordWrites();
    const std::lock_guard lock(w.guard);
    if (w.newest.valid() && w.newest.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      return w.state;
  }
  Stored out;
  const std::filesystem::path path = notificationPath();
  // The game writes this file too: a link there is refused, not followed.
  eng::files::FileRead read =
      eng::files::readFile(path, eng::files::caps::kRecord, eng::files::Links::Refuse);
  if (read.failure == eng::files::ReadFailure::Missing) return out;
  if (!read.ok()) {
    eng::log::warning("Native services: " + read.problem + "; starting with no notifications");
    return out;
  }
  const auto j = nlohmann::json::parse(read.bytes, nullptr, false);
  if (!j.is_object()) {
    eng::log::warning("Native services: " + path.string() +
                      " is not a JSON object; starting with no notifications");
    return out;
  }
  NotificationsFile file;
  // Wrongly typed values are reported and keep their defaults; the rest still loads.
  eng::readDescribed(j, file, "Native services: notifications file \"" + path.string() + "\"",
                     eng::LogLevel::Warning);
  if (file.permission >= 0 && file.permission <= 3)
    out.permission = static_cast<NotificationPermission>(file.permission);
  out.scheduled = std::move(file.scheduled);
  return out;
}

bool DesktopNativeServices::writeStored(const Stored& stored) {
  finishWrites();  // an older state written later would undo this one
  return eng::files::writeAtomic(notificationPath(), recordText(stored));
}

void DesktopNativeServices::cancelAllNotifications() {
  Stored s = readStored();
  s.scheduled.clear();
  std::shared_future<bool> written = writeInBackground(s);
  RecordWrites& w = recordWrites();
  const std::lock_guard lock(w.guard);
  w.cancel = std::move(written);
  w.cancelPath = notificationPath().string();
}

void DesktopNativeServices::getNotificationSettings(std::function<void(NotificationSettings)> done) {
  const NotificationSettings settings{readStored().permission};
  host().defer([done = std::move(done), settings] {
    if (done) done(settings);
  });
}

void DesktopNativeServices::requestNotificationPermission(std::int32_t, bool,
                                                          std::function<void(NotificationPermission)> done) {
  const Stored s = readStored();
  if (s.permission != NotificationPermission::NotDetermined) {
    host().defer([done = std::move(done), p = s.permission] {
      if (done) done(p);
    });
    return;
  }
  auto answer = [done](NotificationPermission p) {
    Stored now = readStored();
    now.permission = p;
    if (!writeStored(now))
      eng::log::warning("Native services: could not write " + notificationPath().string());
    if (done) done(p);
  };
  NativeDialogHost::Dialogue d{"Allow notifications?",
                               "We would like to send you a reminder now and then.",
                               {{"Allow", [answer] { answer(NotificationPermission::Authorized); }},
                                {"Don't Allow", [answer] { answer(NotificationPermission::Denied); }}}};
  host().enqueue(std::move(d));
}

void DesktopNativeServices::scheduleNotification(LocalNotification notification,
                                                 std::function<void(std::optional<std::string>)> done) {
  Stored s = readStored();
  // One pending notification per identifier: a new one replaces the old.
  std::erase_if(s.scheduled,
                [&](const LocalNotification& n) { return n.identifier == notification.identifier; });
  s.scheduled.push_back(std::move(notification));
  std::shared_future<bool> written = writeInBackground(s);
  host().defer([done = std::move(done), written, path = notificationPath()] {
    std::optional<std::string> error;
    if (!written.get()) error = "could not write " + path.string();
    if (done) done(error);
  });
}

}  // namespace platform
