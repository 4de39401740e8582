// Native services: the records' helpers and the engine lookup, which installs the
// desktop stand-in when nothing else is installed.
#include "platform/native_services.hpp"

#include "engine/core/engine.hpp"
#include "platform/desktop_native_services.hpp"

namespace platform {

// Builds the text a share carries, names permission values, and finds or installs the engine's
// single NativeServices. Lookups without an engine argument go through the current engine and then
// share the same path.
std::string ShareSheet::content() const {
  std::string out;
  // The break goes before a line, and only once there is output: texts {"a", "b"} and url "u" give
  // "a\nb\nu", while a leading empty text leaves no blank line.
  auto line = [&out](const std::string& s) {
    if (!out.empty()) out += '\n';
    out += s;
  };
  for (const auto& t : texts) line(t);
  for (const auto& u : urls) line(u);
  return out;
}

std::string_view permissionName(NotificationPermission p) {
  switch (p) {
    case NotificationPermission::NotDetermined:
      return "NotDetermined";
    case NotificationPermission::Denied:
      return "Denied";
    case NotificationPermission::Authorized:
      return "Authorized";
    case NotificationPermission::Provisional:
      return "Provisional";
  }
  return "NotDetermined";
}

// ---- engine lookup -------------------------------------------------------------

NativeServices& NativeServices::of(eng::Engine& engine) {
  // An installed service wins, so a replacement installed before the first lookup keeps the
  // desktop one from being created.
  if (auto* s = engine.service<NativeServices>()) return *s;
  return install(engine, std::make_unique<DesktopNativeServices>(engine));
}

NativeServices* NativeServices::current() {
  eng::Engine* engine = eng::Engine::current();
  return engine ? &of(*engine) : nullptr;
}

NativeServices& NativeServices::install(eng::Engine& engine, std::unique_ptr<NativeServices> services) {
  return engine.setService<NativeServices>(std::move(services));
}

}  // namespace platform
