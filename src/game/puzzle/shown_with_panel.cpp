// ShownWithPanel: the camera follows the panel's visibility every frame.
#include "game/puzzle/shown_with_panel.hpp"

#include "engine/render/camera.hpp"

void ShownWithPanel::follow() {
  auto* cam = object().getComponent<eng::Camera>();
  if (!cam) return;
  const eng::SceneObject* p = panel.get();
  const bool on = p && p->activeInHierarchy();
  if (cam->enabled() != on) cam->setEnabled(on);
}
