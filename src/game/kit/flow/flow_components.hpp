// Scene-file registration of the flow, audio, settings-panel and mediation
// components, so scenes and templates can author them.
#pragma once

namespace eng {
class ComponentRegistry;
}

namespace Quorlin::Ovalon {

// "FadeSystem", "FadeEvents", "OVL_InterfaceController", "OVL_SFXController",
// "OVL_GameSettings" and "Brisola", with their authored fields. The fade overlay
// templates also need the engine's UI and animator types (registerUiComponents,
// registerAnimComponents); the sound controller's clips and sources need
// registerAudioComponents.
void registerFlowComponents(eng::ComponentRegistry& registry);

}  // namespace Quorlin::Ovalon
