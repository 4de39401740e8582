// The flow test world (the shell screens are registered with the flow room), a counted "GamePlay"
// scene and the recording native services, for the splash, loading and menu tests.
#pragma once

#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "game/kit/flow/flow_world.hpp"
#include "platform/recording_native_services.hpp"

namespace shell_testing {

class ShellWorld : public flow_testing::FlowWorld {
 public:
  ShellWorld() {
    addScene("GamePlay");
    services = static_cast<platform::RecordingNativeServices*>(
        &platform::NativeServices::install(*engine, std::make_unique<platform::RecordingNativeServices>()));
  }

  // The scene's component of type T (or null), inactive objects included.
  template <typename T>
  T* find() const {
    auto all = engine->findAll<T>(true);
    return all.empty() ? nullptr : all.front();
  }

  platform::RecordingNativeServices* services = nullptr;
};

}  // namespace shell_testing
