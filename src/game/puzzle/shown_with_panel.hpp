// ShownWithPanel: keeps its object's camera off until a panel is on screen. The
// tray camera is switched on as play is asked for, a whole fade before the
// gameplay panel appears; tied to the panel, it first draws when the panel does.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"

class ShownWithPanel : public eng::Component {
 public:
  eng::Ref<eng::SceneObject> panel;

 protected:
  void onEnabled() override { follow(); }
  void onLateFrame() override { follow(); }

 private:
  void follow();
};
