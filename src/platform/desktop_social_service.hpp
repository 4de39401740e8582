// Social service on desktop: starts when the social settings carry an app id,
// answers on the next frame and logs each activation (its id masked).
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "platform/social_service.hpp"

namespace platform {

// The desktop has no screen of its own to show, so it never covers the game:
// `onHide` is kept but not called. Without an app id the start completes
// unsuccessfully, as the real service does.
class DesktopSocialService : public SocialService {
 public:
  explicit DesktopSocialService(eng::Engine& engine);

  bool isInitialized() const override { return initialized_; }
  void initialize(std::function<void()> onInitComplete,
                  std::function<void(bool isGameShown)> onHide) override;
  void activateApp() override;

  int activations() const { return activations_; }

 private:
  // Calls for the next frame; shared with the engine's frame hook, which outlives
  // this service when a test replaces it.
  std::shared_ptr<std::deque<std::function<void()>>> nextFrame_;
  std::function<void(bool)> onHide_;
  bool initialized_ = false;
  bool starting_ = false;
  int activations_ = 0;
};

}  // namespace platform
