// Scene-file registration of the splash, loading and main menu screens and of the
// notification manager.
#pragma once

namespace eng {
class ComponentRegistry;
}

namespace Quorlin::Ovalon {

// "OVL_SplashScreen", "OVL_LoadingScreen", "OVL_MainMenu", "OVL_NotificationManager"
// and the record "MainMenu_UI", with their authored fields.
void registerShellComponents(eng::ComponentRegistry& registry);

}  // namespace Quorlin::Ovalon
