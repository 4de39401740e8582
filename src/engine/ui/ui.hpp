// The whole UI layer in one include, for screens that build or drive panels.
//
//   auto* canvas = engine.createObject("Canvas");
//   canvas->addComponent<eng::Canvas>()->matchWidthOrHeight = 1;    // 1920x1080 reference
//   auto* play = engine.createObject("Play");
//   play->setParent(canvas, false);
//   auto* rect = play->addComponent<eng::UiLayout>();               // centred, 100x100 units
//   rect->size = {400, 120};
//   play->addComponent<eng::Image>()->makeRoundedPanel(24);
//   play->addComponent<eng::Button>()->onClick.add(this, &Menu::PlayGame);
//   panel->setActive(false);                                        // hidden: no drawing, no input
#pragma once

#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/raw_image.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_components.hpp"
#include "engine/ui/ui_geometry.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_layout.hpp"
#include "engine/ui/ui_system.hpp"
