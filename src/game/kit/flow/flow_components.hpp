// Scene-file registration of the flow room: fader, navigation, the gameplay
// controller and the shell screens (splash, loading, main menu).
#pragma once

namespace eng {
class ComponentRegistry;
}

namespace Quorlin::Ovalon {

// "FadeSystem", "FadeEvents", "OVL_InterfaceController", "OVL_GamePlay" (with the
// record "PlayerAttributes"), "OVL_SplashScreen", "OVL_LoadingScreen", "OVL_MainMenu"
// (with "MainMenu_UI"), with their authored fields; and GameManager as the kit
// session of the rooms below. Scenes of the kit also need the rooms below
// (registerProgressComponents, registerMediationComponents) and the engine's UI,
// animator and audio types.
void registerFlowComponents(eng::ComponentRegistry& registry);

}  // namespace Quorlin::Ovalon
