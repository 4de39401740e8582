// UiSystem: the engine's UI service. Each frame it lays out every enabled canvas,
// routes the pointer to the topmost element under it, and fills the engine's
// UiDrawList for the renderer.
//
//   frame phase   what the UI does
//   BeginFrame    after Input has applied the frame's events: layout, hover, press,
//                 drag and release; a press on a UI graphic consumes the pointer, so
//                 game code reading Input in its onFrame sees no press or release
//   Render        the renderer rebuilds the draw list: layout again (this frame's
//                 changes), then every graphic in order, canvases by sort order
//
// Order on screen and for the pointer: canvases by sortOrder (ties: enabled later
// on top), within a canvas parents before children and children in order; the last
// drawn is the topmost and is hit first. Inactive objects (hidden panels) are skipped
// with their whole subtree, so they neither draw nor take input.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ref.hpp"
#include "engine/render/ui_draw_list.hpp"

namespace eng {

class Engine;
class SceneObject;
class Canvas;
class Graphic;
class Selectable;
class Slider;
class UiLayout;
class UiPortraitLayout;
class UiGroup;
class UiFlow;

// The primary pointer as the UI sees it in one frame.
struct UiPointer {
  glm::vec2 position{0.0f};  // pixels, top left origin
  bool held = false;         // button held now
  bool pressed = false;      // went down this frame
  bool released = false;     // went up this frame
};

class UiSystem {
 public:
  // Registers the service (and Input before it, so the UI reads each frame's
  // input after Input applied it), hooks the pointer pass on BeginFrame and the
  // draw-list builder. Returns the existing service when called again.
  static UiSystem& install(Engine& engine);
  explicit UiSystem(Engine& engine) : engine_(engine) {}

  // The screen size in pixels: the renderer's (eng::screenSize), unless fixed here
  // (tests, tools). A size of zero clears the fixed size.
  void setScreenSize(glm::vec2 pixels);
  glm::vec2 screenSize() const;

  // One pointer pass (the BeginFrame hook calls it with Input's primary pointer).
  // Returns true when the UI took the pointer this frame: a press or release that
  // belongs to a UI graphic, or any frame of a drag that began on one.
  bool handlePointer(const UiPointer& pointer);

  // Lays out and appends every visible graphic (the draw list's builder).
  void buildDrawList(UiDrawList& out);

  // Topmost graphic that takes the pointer at this screen position, or none.
  Graphic* graphicAt(glm::vec2 pixels);
  bool isOverUi(glm::vec2 pixels) { return graphicAt(pixels) != nullptr; }

  // Called by Canvas when it is enabled or disabled.
  void addCanvas(Canvas& canvas);
  void removeCanvas(Canvas& canvas);

 private:
  // One laid-out element of the current pass.
  // Maps layout space to pixels: p -> p * scale + offset.
  struct Map {
    glm::vec2 scale;
    glm::vec2 offset;
    glm::vec2 apply(glm::vec2 p) const { return p * scale + offset; }
  };
  struct Inherited {
    float alpha;
    bool interactable;
    bool blocks;
    Selectable* selectable;
    bool selectableActive;
    std::optional<UiRect> clip;
  };
  // What the layout of one element read, beyond the scene's structure (which objects,
  // children, components and flags; any change there moves Engine::changeCount()).
  // Plain values, compared bit for bit: equal inputs give the same pass again.
  struct LayoutIn {
    glm::vec2 anchorMin, anchorMax, pivot, position, size;
    float clip;
  };
  struct PortraitIn {
    glm::vec2 anchorMin, anchorMax, pivot, position, size;
    float scale;
  };
  struct GroupIn {
    float alpha, interactable, blocks;
  };
  struct SliderIn {
    float value, minValue, maxValue, direction;
    const void* fill;
    const void* handle;
  };
  struct PartsIn {  // the slider's fill and handle anchors right after it placed them
    glm::vec4 fill, handle;
  };
  struct FlowIn {
    glm::vec2 spacing;
    float maxPerRow, verticalAlign;
  };
  struct Watch {
    UiLayout* lay = nullptr;
    UiPortraitLayout* tall = nullptr;  // only when the screen was tall
    UiGroup* group = nullptr;
    Selectable* sel = nullptr;
    Slider* slider = nullptr;  // it placed its parts in this pass
    UiFlow* flow = nullptr;
    LayoutIn layIn{};
    PortraitIn tallIn{};
    glm::vec2 localScale{1.0f};
    GroupIn groupIn{};
    float selInteractable = 0.0f;
    SliderIn sliderIn{};
    PartsIn partsIn{};
    FlowIn flowIn{};
    std::uint32_t flowFirst = 0, flowCount = 0;  // the children's sizes in flowSizes_
    bool root = false;                           // a canvas: no layout or scale of its own
  };
  struct CanvasIn {
    float scaleMode;
    glm::vec2 reference;
    float match, scaleFactor, sortOrder;
  };
  struct Node {
    SceneObject* object;
    Graphic* graphic;            // null for layout-only objects
    Selectable* selectable;      // nearest live selectable at or above, within the canvas
    bool selectableActive;       // it and every group between are interactable
    UiRect rect;                 // screen pixels
    float alpha;                 // product of the groups' alphas
    bool blocks;                 // every group above blocks input
    float scale;                 // canvas pixels per unit
    std::optional<UiRect> clip;  // intersection of the clipping rectangles above
    Watch watch;
    // How the pass came to it, so its subtree can be laid out again alone.
    UiRect parentRect;
    Map parentMap;
    Inherited inherited;
    float parentScale;
    bool isRoot;
    std::optional<UiRect> placed;
    std::uint32_t end;  // one past the last node of its subtree
  };

  // Lays out unless the last pass read exactly what it would read now (then its
  // nodes and rectangles stand as they are).
  void layout();
  // The last pass's frame inputs (change count, screen, canvases) and one node's own.
  bool frameHolds() const;
  bool nodeHolds(const Node& n) const;
  // Lays out node i's subtree again in place; false if it came out a different shape.
  bool relayFrom(std::size_t i);
  static LayoutIn readLayout(const UiLayout& l);
  static PortraitIn readPortrait(const UiPortraitLayout& l);
  static GroupIn readGroup(const UiGroup& g);
  static SliderIn readSlider(const Slider& s);
  static PartsIn readParts(const Slider& s);
  static FlowIn readFlow(const UiFlow& f);
  static CanvasIn readCanvas(const Canvas& c);
  static glm::vec2 readScale(const SceneObject& o);
  // A child a UiFlow places: showing, with an enabled layout.
  static bool flows(SceneObject* child);
  // `placed`: the rectangle a parent's UiFlow gave this object, instead of its anchors.
  void visit(SceneObject* o, const UiRect& parentRect, const Map& parentMap, Inherited inh, float canvasScale,
             bool isRoot, const UiRect* placed = nullptr);
  // The size an element asks for: its portrait layout's on a tall screen, else its layout's.
  glm::vec2 ownSize(SceneObject* o) const;
  const Node* hitAt(glm::vec2 p) const;
  void pollInput();
  void applyStates();

  Engine& engine_;
  std::optional<glm::vec2> fixedScreen_;
  glm::vec2 screen_{0.0f};         // the size of the current pass
  bool tall_ = false;              // the screen is taller than wide: portrait layouts apply
  std::vector<Canvas*> canvases_;  // in draw order after layout()
  std::uint64_t nextSequence_ = 0;
  std::vector<Node> nodes_;  // reused every pass
  // The last pass: valid, the change count and screen it saw, what its canvases read.
  bool laidOut_ = false;
  std::uint64_t laidChanges_ = 0;
  std::vector<CanvasIn> canvasIns_;
  std::vector<glm::vec2> flowSizes_;
  std::size_t cursor_ = 0;      // the next node a visit writes
  std::size_t flowCursor_ = 0;  // the next flow size a visit writes
  Ref<Selectable> held_;        // pressed and not yet released
  Ref<Selectable> hovered_;
  bool pressOnUi_ = false;  // the current press began on a UI graphic
};

}  // namespace eng
