// Social service for tests: a recording fake that keeps every call and answers
// only when the test says so.
#pragma once

#include <functional>

#include "platform/social_service.hpp"

namespace platform {

// Answers run their callbacks at once: the test is the frame.
class RecordingSocialService : public SocialService {
 public:
  bool initialized = false;   // what isInitialized answers
  bool startSucceeds = true;  // what a completed start sets `initialized` to
  int initializeCalls = 0;
  int activations = 0;

  bool isInitialized() const override { return initialized; }
  void initialize(std::function<void()> onInitComplete,
                  std::function<void(bool isGameShown)> onHide) override {
    ++initializeCalls;
    onInitComplete_ = std::move(onInitComplete);
    onHide_ = std::move(onHide);
  }
  void activateApp() override { ++activations; }

  // Ends the start (initialized = startSucceeds) and runs its callback; false when
  // no start is pending.
  bool completeStart();
  // The service's own screen covers the game (false) or gives it back (true);
  // false when no hide callback was registered.
  bool showGame(bool isGameShown);

 private:
  std::function<void()> onInitComplete_;
  std::function<void(bool)> onHide_;
};

}  // namespace platform
