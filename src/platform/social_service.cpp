// Social service: the engine lookup, which installs the desktop stand-in when
// nothing else is installed.
#include "platform/social_service.hpp"

#include "engine/core/engine.hpp"
#include "platform/desktop_social_service.hpp"

namespace platform {

SocialService& SocialService::of(eng::Engine& engine) {
  if (auto* s = engine.service<SocialService>()) return *s;
  return install(engine, std::make_unique<DesktopSocialService>(engine));
}

SocialService* SocialService::current() {
  eng::Engine* engine = eng::Engine::current();
  return engine ? &of(*engine) : nullptr;
}

SocialService& SocialService::install(eng::Engine& engine, std::unique_ptr<SocialService> service) {
  return engine.setService<SocialService>(std::move(service));
}

}  // namespace platform
