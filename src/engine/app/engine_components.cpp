// One place that knows every engine room's registration function.
#include "engine/app/engine_components.hpp"

#include <typeindex>

#include "engine/anim/anim_components.hpp"
#include "engine/audio/audio_components.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_components.hpp"
#include "engine/ui/ui_components.hpp"
#include "engine/video/video_components.hpp"

namespace eng {

void registerEngineComponents(ComponentRegistry& registry) {
  // Asked of the registry itself: a registry made later at a freed one's address
  // must still be filled.
  if (registry.find(std::type_index(typeid(MeshRenderer)))) return;
  registerRenderComponents(registry);
  registerUiComponents(registry);
  registerPhysicsComponents(registry);
  registerAudioComponents(registry);
  registerVideoComponents(registry);
  registerAnimComponents(registry);
}

}  // namespace eng
