// Social service: started once with two callbacks, then told of each app
// activation. The game talks to the SocialService interface only; on desktop a
// stand-in answers (desktop_social_service.hpp), tests use the recording fake
// (recording_social_service.hpp). It starts from SocialSettings
// (social_settings.hpp). Every callback runs on the main thread, inside a frame:
// never from within the call that asked for it.
#pragma once

#include <functional>
#include <memory>

namespace eng {
class Engine;
}  // namespace eng

namespace platform {

class SocialService {
 public:
  virtual ~SocialService() = default;

  virtual bool isInitialized() const = 0;
  // Starts the service. `onInitComplete` runs once when the start is over, whether
  // or not it succeeded (ask isInitialized); `onHide` runs each time the service's
  // own screen covers the game (false) or gives it back (true).
  virtual void initialize(std::function<void()> onInitComplete,
                          std::function<void(bool isGameShown)> onHide) = 0;
  // Reports that the app came to the front (an install or a session for the service).
  virtual void activateApp() = 0;

  // The service installed in `engine`; the desktop stand-in is installed on first use.
  static SocialService& of(eng::Engine& engine);
  // That of eng::Engine::current(); null when no engine exists.
  static SocialService* current();
  // Replaces the engine's service (tests install a RecordingSocialService).
  static SocialService& install(eng::Engine& engine, std::unique_ptr<SocialService> service);
};

}  // namespace platform
