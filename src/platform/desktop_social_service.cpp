// Social service on desktop: the start from the social settings, answered on the
// next frame, and the activation log line.
#include "platform/desktop_social_service.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "platform/social_settings.hpp"

namespace platform {

// Queues answers and runs them from the engine's BeginFrame hook, so no callback fires inside the
// call that asked for it. The hook holds the queue weakly: once the service and its queue are
// gone, the lock fails and pending callbacks that captured the service are dropped. initialize
// must finish with an app id before activateApp counts anything.
DesktopSocialService::DesktopSocialService(eng::Engine& engine)
    : nextFrame_(std::make_shared<std::deque<std::function<void()>>>()) {
  engine.hook(eng::FramePhase::BeginFrame, [weak = std::weak_ptr(nextFrame_)] {
    auto queue = weak.lock();
    if (!queue || queue->empty()) return;
    std::deque<std::function<void()>> now;
    now.swap(*queue);  // calls made from a callback wait for the frame after
    for (auto& fn : now) fn();
  });
}

void DesktopSocialService::initialize(std::function<void()> onInitComplete,
                                      std::function<void(bool isGameShown)> onHide) {
  onHide_ = std::move(onHide);
  // A repeated call starts nothing; its callback queues behind the pending start's and so sees its
  // result. After a failed start both flags are false, and a later call tries again.
  if (initialized_ || starting_) {
    nextFrame_->push_back(std::move(onInitComplete));
    return;
  }
  starting_ = true;
  const SocialSettings& settings = SocialSettings::instance();
  const std::string appId = settings.appIds.empty() ? std::string() : settings.appIds.front();
  nextFrame_->push_back([this, appId, done = std::move(onInitComplete)] {
    // Both flags settle before the callback, which also runs on failure, so callers must check
    // isInitialized().
    starting_ = false;
    initialized_ = !appId.empty();
    if (initialized_)
      eng::log::info("Social: started with app id " + eng::log::masked(appId));
    else
      eng::log::warning("Social: no app id in the social settings; the service did not start");
    if (done) done();
  });
}

void DesktopSocialService::activateApp() {
  if (!initialized_) {
    eng::log::warning("Social: app activation before the service started is ignored");
    return;
  }
  ++activations_;
  const SocialSettings& settings = SocialSettings::instance();
  eng::log::info("Social: app activated (app id " +
                 eng::log::masked(settings.appIds.empty() ? std::string() : settings.appIds.front()) + ")");
}

}  // namespace platform
