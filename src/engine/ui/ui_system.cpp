// UiSystem: layout pass, pointer routing and draw-list building.
#include "engine/ui/ui_system.hpp"

#include <algorithm>
#include <cstring>

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_layout.hpp"

namespace eng {

// Lays out the canvases' object trees into one flat, depth-first array of nodes in screen pixels.
// Pointer handling searches that array from the back, where the topmost element is, and drawing
// walks it from the front. Each node also keeps the inputs its layout read, so layout() can
// compare them and redo just the subtrees that changed; a changed frame or tree shape leads to a
// full pass. handlePointer(), graphicAt() and buildDrawList() call layout() before they read the
// nodes, and pointer callbacks run last because they may change the scene.
UiSystem& UiSystem::install(Engine& engine) {
  if (auto* existing = engine.service<UiSystem>()) return *existing;
  Input::install(engine);  // its BeginFrame hook must run before ours
  UiSystem& ui = engine.setService(std::make_unique<UiSystem>(engine));
  engine.hook(FramePhase::BeginFrame, [&ui] { ui.pollInput(); });
  UiDrawList::of(engine).setBuilder([&ui](UiDrawList& list) { ui.buildDrawList(list); });
  return ui;
}

void UiSystem::setScreenSize(glm::vec2 pixels) {
  // Both sides must be positive to fix the size: 1280 by 0 clears it just as 0 by 0 does.
  if (pixels.x > 0.0f && pixels.y > 0.0f)
    fixedScreen_ = pixels;
  else
    fixedScreen_.reset();
}

glm::vec2 UiSystem::screenSize() const {
  if (fixedScreen_) return *fixedScreen_;
  return glm::vec2(eng::screenSize(engine_));
}

void UiSystem::addCanvas(Canvas& canvas) {
  // Adding a listed canvas again keeps its sequence number, so it does not jump above its equals.
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) != canvases_.end()) return;
  // The counter only grows, so a canvas removed and added again lands above the others with the
  // same sortOrder.
  canvas.enableSequence_ = ++nextSequence_;
  canvases_.push_back(&canvas);
}

// Does nothing for a canvas that is not listed. Nodes already laid out for it stay in nodes_ until
// the next full pass clears them.
void UiSystem::removeCanvas(Canvas& canvas) { std::erase(canvases_, &canvas); }

// ---- layout ----------------------------------------------------------------------

namespace {
// Rectangles that do not meet give a size of 0, not a negative one: x from 0 to 10 against 20 to
// 30 gives x0 = 20, x1 = 10 and width 0.
UiRect intersect(const UiRect& a, const UiRect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

namespace {
// Comparing bytes lets a NaN equal itself, so it does not force a new layout every frame; 0.0 and
// -0.0 differ, which costs one needless layout. T must have no padding, since padding bytes may
// differ between equal values; the structs passed here hold flags and enums as floats.
template <typename T>
bool same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

UiSystem::LayoutIn UiSystem::readLayout(const UiLayout& l) {
  return {l.anchorMin, l.anchorMax, l.pivot, l.position, l.size, l.clipChildren ? 1.0f : 0.0f};
}
UiSystem::PortraitIn UiSystem::readPortrait(const UiPortraitLayout& l) {
  return {l.anchorMin, l.anchorMax, l.pivot, l.position, l.size, l.scale};
}
UiSystem::GroupIn UiSystem::readGroup(const UiGroup& g) {
  return {g.alpha, g.interactable ? 1.0f : 0.0f, g.blocksInput ? 1.0f : 0.0f};
}
UiSystem::SliderIn UiSystem::readSlider(const Slider& s) {
  // The parts' addresses are inputs too, so linking the slider to another fill or handle counts as
  // a change.
  return {s.value(),        s.minValue,        s.maxValue, static_cast<float>(s.direction),
          s.fillRect.get(), s.handleRect.get()};
}
UiSystem::PartsIn UiSystem::readParts(const Slider& s) {
  // A part that is not linked reads as zeros, so a slider without a handle still compares equal
  // from pass to pass.
  PartsIn in{glm::vec4(0.0f), glm::vec4(0.0f)};
  if (const UiLayout* f = s.fillRect.get()) in.fill = {f->anchorMin, f->anchorMax};
  if (const UiLayout* h = s.handleRect.get()) in.handle = {h->anchorMin, h->anchorMax};
  return in;
}
UiSystem::FlowIn UiSystem::readFlow(const UiFlow& f) {
  return {f.spacing, static_cast<float>(f.maxPerRow), f.verticalAlign};
}
UiSystem::CanvasIn UiSystem::readCanvas(const Canvas& c) {
  return {static_cast<float>(c.scaleMode), c.referenceResolution, c.matchWidthOrHeight, c.scaleFactor,
          static_cast<float>(c.sortOrder)};
}
glm::vec2 UiSystem::readScale(const SceneObject& o) {
  return {o.transform().localScale.x, o.transform().localScale.y};
}

bool UiSystem::frameHolds() const {
  // This has to come before any nodeHolds(): the nodes hold plain pointers to objects and
  // components, which are only good while the structure is unchanged.
  if (!laidOut_ || engine_.changeCount() != laidChanges_) return false;
  if (screenSize() != screen_ || canvasIns_.size() != canvases_.size()) return false;
  // canvasIns_ was filled after sorting, so entry i belongs to canvases_[i] while the list stays
  // the same. A changed sortOrder shows up here and leads to the full pass, which sorts again.
  for (std::size_t i = 0; i < canvases_.size(); ++i)
    if (!same(readCanvas(*canvases_[i]), canvasIns_[i])) return false;
  return true;
}

// Checks what visit() recorded for this node; a null pointer in the watch means that input played
// no part in the pass.
bool UiSystem::nodeHolds(const Node& n) const {
  const Watch& w = n.watch;
  if (w.lay && !same(readLayout(*w.lay), w.layIn)) return false;
  if (w.tall && !same(readPortrait(*w.tall), w.tallIn)) return false;
  if (!w.root && !same(readScale(*n.object), w.localScale)) return false;
  if (w.group && !same(readGroup(*w.group), w.groupIn)) return false;
  if (w.sel && (w.sel->interactable ? 1.0f : 0.0f) != w.selInteractable) return false;
  // Unchanged inputs and parts still where it put them: placing them again changes nothing.
  if (w.slider && (!same(readSlider(*w.slider), w.sliderIn) || !same(readParts(*w.slider), w.partsIn)))
    return false;
  if (w.flow) {
    if (!same(readFlow(*w.flow), w.flowIn)) return false;
    // A child's size moves its siblings as well, so the change has to be found at the flow's node,
    // which lays out all of them again, and not at the child.
    std::uint32_t k = 0;
    for (SceneObject* child : n.object->children()) {
      if (!flows(child)) continue;
      // The count is tested before the read, so an added child does not read the sizes of another
      // flow.
      if (k == w.flowCount || !same(ownSize(child), flowSizes_[w.flowFirst + k])) return false;
      ++k;
    }
    if (k != w.flowCount) return false;
  }
  return true;
}

// Repeats the visit of node i with the arguments stored in it, writing over the nodes from i up to
// its end. It is only a success if the subtree fills the same range, because the nodes behind it
// keep their indices.
bool UiSystem::relayFrom(std::size_t i) {
  const Node n = nodes_[i];  // a copy: the visit writes over it
  cursor_ = i;
  // Flow sizes lie in visit order, so the subtree's own sizes start at its first flow. Without
  // this reset the visit would write over those of some other flow.
  for (std::size_t k = i; k < n.end; ++k)
    if (nodes_[k].watch.flow) {
      flowCursor_ = nodes_[k].watch.flowFirst;
      break;
    }
  visit(n.object, n.parentRect, n.parentMap, n.inherited, n.parentScale, n.isRoot,
        n.placed ? &*n.placed : nullptr);
  // A visit that returned early leaves cursor_ at i, and a larger subtree has run over the nodes
  // behind it. Both give false, and layout() then starts again from an empty array.
  return cursor_ == n.end && nodes_[i].end == n.end;
}

void UiSystem::layout() {
  // Most frames change nothing the layout reads, or only a few elements: the last pass
  // stands, and a changed element's subtree is laid out again where it was. Elements
  // are checked in pass order, each after what the pass would have written before it,
  // so the result is the full pass's, exactly.
  if (frameHolds()) {
    bool shaped = true;
    for (std::size_t i = 0; i < nodes_.size() && shaped;) {
      if (nodeHolds(nodes_[i])) {
        ++i;
        continue;
      }
      // Read before relayFrom(), which writes over the node.
      const std::size_t end = nodes_[i].end;
      shaped = relayFrom(i) && engine_.changeCount() == laidChanges_;
      // The whole subtree was just laid out from current values, so it needs no check: if node 2
      // changed and its end is 5, nodes 2 to 4 are redone and checking goes on at 5.
      i = end;
    }
    if (shaped) return;
  }
  const std::uint64_t changes = engine_.changeCount();
  // Insertion sort: stable, in place, and the order rarely changes between frames.
  for (std::size_t i = 1; i < canvases_.size(); ++i)
    for (std::size_t j = i; j > 0; --j) {
      Canvas* a = canvases_[j - 1];
      Canvas* b = canvases_[j];
      // With equal sortOrder, sequence 3 stays before sequence 5, so the canvas enabled later is
      // drawn later and lies on top.
      const bool after = a->sortOrder > b->sortOrder ||
                         (a->sortOrder == b->sortOrder && a->enableSequence_ > b->enableSequence_);
      if (!after) break;
      std::swap(canvases_[j - 1], canvases_[j]);
    }

  nodes_.clear();
  flowSizes_.clear();
  cursor_ = flowCursor_ = 0;
  canvasIns_.clear();
  // Grown only with the canvas list itself, so it allocates in no frame the list does not.
  if (canvasIns_.capacity() < canvases_.capacity()) canvasIns_.reserve(canvases_.capacity());
  // Canvases that are not live are read too, which keeps this list as long as canvases_, as
  // frameHolds() expects.
  for (Canvas* canvas : canvases_) canvasIns_.push_back(readCanvas(*canvas));
  screen_ = screenSize();
  // A square screen is not tall and uses the normal layouts.
  tall_ = screen_.y > screen_.x;
  for (Canvas* canvas : canvases_) {
    if (!canvas->isLive()) continue;
    const float s = canvas->scaleFor(screen_);
    if (s <= 0.0f) continue;
    // The root is in canvas units: a 1920 by 1080 screen at s = 1.5 gives 1280 by 720, and the map
    // below multiplies by 1.5 to get back to pixels.
    const UiRect root{0.0f, 0.0f, screen_.x / s, screen_.y / s};
    visit(&canvas->object(), root, Map{{s, s}, {0.0f, 0.0f}},
          Inherited{1.0f, true, true, nullptr, false, std::nullopt}, s, true);
  }
  // If the pass itself moved the change count, for example while sliders placed their parts, it is
  // not trusted and the next layout() runs in full.
  laidOut_ = engine_.changeCount() == changes;
  laidChanges_ = changes;
}

glm::vec2 UiSystem::ownSize(SceneObject* o) const {
  if (tall_)
    if (auto* tall = o->getComponent<UiPortraitLayout>(); tall && tall->enabled()) return tall->size;
  auto* lay = o->getComponent<UiLayout>();
  return lay ? lay->size : glm::vec2(0.0f);
}

bool UiSystem::flows(SceneObject* child) {
  auto* childLayout = child->getComponent<UiLayout>();
  return !child->isDestroyed() && child->activeSelf() && childLayout && childLayout->enabled();
}

// Writes the object's node and then its children's, so a subtree fills one unbroken range. inh is
// passed by value: what is changed here reaches the children but not the siblings.
void UiSystem::visit(SceneObject* o, const UiRect& parentRect, const Map& parentMap, Inherited inh,
                     float canvasScale, bool isRoot, const UiRect* placed) {
  if (o->isDestroyed() || !o->activeSelf()) return;
  if (!isRoot)
    if (Canvas* nested = o->getComponent<Canvas>(); nested && nested->enabled()) return;  // drawn on its own
  // Kept as they came in, because inh and canvasScale change below and relayFrom() needs the
  // original arguments.
  const Inherited inhIn = inh;
  const float scaleIn = canvasScale;

  // Everything this element reads, before anything of it is placed.
  Watch w;
  w.root = isRoot;
  UiLayout* lay = isRoot ? nullptr : o->getComponent<UiLayout>();
  w.lay = lay;
  if (lay) w.layIn = readLayout(*lay);
  const UiPortraitLayout* tall = nullptr;
  if (lay && lay->enabled() && tall_) {
    w.tall = o->getComponent<UiPortraitLayout>();
    tall = w.tall;
    if (tall) w.tallIn = readPortrait(*tall);
  }
  if (!isRoot) w.localScale = readScale(*o);
  if (auto* group = o->getComponent<UiGroup>(); group && group->isLive()) {
    w.group = group;
    w.groupIn = readGroup(*group);
  }
  if (auto* sel = o->getComponent<Selectable>(); sel && sel->isLive()) {
    w.sel = sel;
    w.selInteractable = sel->interactable ? 1.0f : 0.0f;
  }

  // Without an enabled layout the object takes its parent's whole rectangle and scales about the
  // centre.
  UiRect rect = parentRect;
  glm::vec2 pivot{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
  float portraitScale = 1.0f;
  if (lay && lay->enabled()) {
    // A child placed by a flow scales about the centre of its place; its own pivot and its
    // portrait scale are not used.
    if (placed) {
      rect = *placed;
      pivot = {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
    } else if (tall && tall->enabled()) {
      rect = tall->resolve(parentRect);
      pivot = tall->pivotPoint(parentRect);
      // A portrait scale of zero or less counts as 1, so it can neither collapse nor mirror the
      // element.
      portraitScale = tall->scale > 0.0f ? tall->scale : 1.0f;
    } else {
      rect = lay->resolve(parentRect);
      pivot = lay->pivotPoint(parentRect);
    }
  }
  Map map = parentMap;
  if (!isRoot) {
    const glm::vec2 ls = glm::vec2{o->transform().localScale.x, o->transform().localScale.y} * portraitScale;
    // Texts and rounded corners below draw as on a canvas of that scale.
    canvasScale *= portraitScale;
    if (ls != glm::vec2(1.0f)) {
      // Scaling about the pivot P: p -> P + ls * (p - P), then the parent's map.
      map.scale = parentMap.scale * ls;
      // With an identity parent map, pivot 100 and scale 0.5, the offset is 50: point 100 stays at
      // 100 and point 200 moves to 150.
      map.offset = parentMap.apply(pivot * (glm::vec2(1.0f) - ls));
    }
  }
  const glm::vec2 a = map.apply({rect.x, rect.y});
  const glm::vec2 b = map.apply({rect.x + rect.width, rect.y + rect.height});
  // A negative scale swaps the corners; sorting them keeps width and height from going negative.
  const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  const UiRect pixels{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  if (lay) lay->screenRect_ = pixels;
  // Done before the node is written, so an element that clips is itself clipped to its rectangle.
  if (lay && lay->enabled() && lay->clipChildren) inh.clip = inh.clip ? intersect(*inh.clip, pixels) : pixels;

  if (UiGroup* group = w.group) {
    // Alphas multiply on the way down: a group of 0.5 inside another of 0.5 gives 0.25. The two
    // flags can only go from true to false.
    inh.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    inh.interactable = inh.interactable && group->interactable;
    inh.blocks = inh.blocks && group->blocksInput;
  }
  if (Selectable* sel = w.sel) {
    // Replaces any selectable further up, so a hit on a button's label finds the button. The
    // active flag is settled here, from the groups down to this object; a group deeper down does
    // not alter it.
    inh.selectable = sel;
    inh.selectableActive = inh.interactable && sel->interactable;
    // Before the children are laid out, so fill and handle follow the value at once.
    // A slider is its object's first selectable exactly when it is also its first slider
    // (a cached lookup, where a failing dynamic_cast compares type names).
    if (Slider* slider = o->getComponent<Slider>(); slider && static_cast<Selectable*>(slider) == sel) {
      w.slider = slider;
      w.sliderIn = readSlider(*slider);
      slider->updateParts();
      // Read after updateParts(), so nodeHolds() also notices when something else has moved the
      // fill or the handle since.
      w.partsIn = readParts(*slider);
    }
  }
  Graphic* g = o->getComponent<Graphic>();
  if (g && !g->isLive()) g = nullptr;
  UiFlow* flow = isRoot ? nullptr : o->getComponent<UiFlow>();
  if (flow && !flow->enabled()) flow = nullptr;
  if (flow) {
    w.flow = flow;
    w.flowIn = readFlow(*flow);
  }
  // An index, not a reference: the children's visits may grow nodes_ and move its elements.
  const std::size_t at = cursor_++;
  const Node node{o,        g,         inh.selectable, inh.selectableActive,
                  pixels,   inh.alpha, inh.blocks,     canvasScale,
                  inh.clip, w,         parentRect,     parentMap,
                  inhIn,    scaleIn,   isRoot,         placed ? std::optional<UiRect>(*placed) : std::nullopt,
                  0};
  // A full pass appends here, while relayFrom() writes over the nodes that are already there.
  if (at == nodes_.size())
    nodes_.push_back(node);
  else
    nodes_[at] = node;

  if (!flow) {
    for (SceneObject* child : o->children())
      if (!child->isDestroyed() && child->activeSelf()) visit(child, rect, map, inh, canvasScale, false);
    nodes_[at].end = static_cast<std::uint32_t>(cursor_);
    return;
  }
  // The flow places the children that show and have a layout; the others keep theirs.
  std::vector<SceneObject*> flowing;
  std::vector<glm::vec2> sizes;
  // All sizes of this flow are stored before any child is visited, so they lie together from
  // flowFirst on and those of a nested flow come after them.
  nodes_[at].watch.flowFirst = static_cast<std::uint32_t>(flowCursor_);
  for (SceneObject* child : o->children()) {
    if (!flows(child)) continue;
    flowing.push_back(child);
    sizes.push_back(ownSize(child));
    if (flowCursor_ == flowSizes_.size())
      flowSizes_.push_back(sizes.back());
    else
      flowSizes_[flowCursor_] = sizes.back();
    ++flowCursor_;
  }
  nodes_[at].watch.flowCount = static_cast<std::uint32_t>(sizes.size());
  const std::vector<UiRect> places =
      flowRects(rect, sizes, flow->spacing, flow->maxPerRow, flow->verticalAlign);
  for (SceneObject* child : o->children()) {
    if (child->isDestroyed() || !child->activeSelf()) continue;
    // The position in flowing is also the index into places, since sizes was filled in step with
    // it. A child that is not found gets null and lays itself out.
    const auto at = std::find(flowing.begin(), flowing.end(), child);
    const UiRect* place =
        at == flowing.end() ? nullptr : &places[static_cast<std::size_t>(at - flowing.begin())];
    visit(child, rect, map, inh, canvasScale, false, place);
  }
  nodes_[at].end = static_cast<std::uint32_t>(cursor_);
}

// ---- pointer ---------------------------------------------------------------------

const UiSystem::Node* UiSystem::hitAt(glm::vec2 p) const {
  // A graphic that is no raycast target, or sits in a group that does not block, lets the pointer
  // through to what lies below. The returned pointer is good only until nodes_ is next written.
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it)
    if (it->graphic && it->graphic->raycastTarget && it->blocks && it->rect.contains(p) &&
        (!it->clip || it->clip->contains(p)))
      return &*it;
  return nullptr;
}

Graphic* UiSystem::graphicAt(glm::vec2 p) {
  layout();
  const Node* n = hitAt(p);
  return n ? n->graphic : nullptr;
}

void UiSystem::pollInput() {
  Input* input = engine_.service<Input>();
  if (!input) return;
  const UiPointer p{input->pointerPosition(), input->pointerButton(0), input->pointerButtonDown(0),
                    input->pointerButtonUp(0)};
  if (handlePointer(p)) input->consumePointer();
}

bool UiSystem::handlePointer(const UiPointer& p) {
  layout();
  const Node* hit = hitAt(p.position);
  // An inactive selectable gives no target, but the hit remains, so a press on a disabled button
  // is still kept from the game.
  Selectable* target = hit && hit->selectable && hit->selectableActive ? hit->selectable : nullptr;

  if (Selectable* old = hovered_.get(); old != target) {
    if (old) old->hovered_ = false;
    if (target) target->hovered_ = true;
    hovered_ = target;
  }

  // States first, callbacks last: a handler may change or even rebuild the scene,
  // after which nothing of this pass's layout is touched again.
  bool consumed = false;
  Ref<Selectable> pressed, dragged, released;
  bool releasedOver = false;
  UiRect pressedRect{};
  if (p.pressed && hit) {
    consumed = true;
    pressOnUi_ = true;
    if (target) {
      held_ = target;
      target->held_ = true;
      pressed = target;
      // The hit may be a child graphic of the selectable. The press is given the rectangle of the
      // selectable's own object, with the hit's as the starting value.
      pressedRect = hit->rect;
      for (const Node& n : nodes_)
        if (n.object == &target->object()) pressedRect = n.rect;
    }
  }
  // Read after the press was stored, so a press and release within one frame deliver both
  // callbacks.
  Selectable* held = held_.get();
  if (held && !held->isLive()) {  // hidden or destroyed while held: the press is over
    held->held_ = false;
    held_.reset();
    held = nullptr;
  }
  // The frame of the press itself is not a drag.
  if (held && p.held && !p.pressed) {
    dragged = held;
    consumed = true;
  }
  if (p.released) {
    // Only a release whose press belonged to the UI is taken from the game.
    if (pressOnUi_) consumed = true;
    pressOnUi_ = false;
    if (held) {
      held->held_ = false;
      held_.reset();
      released = held;
      // Letting go elsewhere, or over a selectable that has become inactive, still releases the
      // held one, but with false.
      releasedOver = target == held;
    }
  } else if (!p.held && !p.pressed) {
    // The release never came (a cancelled touch): let go without a click.
    pressOnUi_ = false;
    if (held) {
      held->held_ = false;
      held_.reset();
    }
  }
  applyStates();

  // Checked again before each call, because the callback before it may have hidden or destroyed
  // the object.
  if (Selectable* s = pressed.get(); s && s->isLive()) s->onPointerPress(p.position, pressedRect);
  if (Selectable* s = dragged.get(); s && s->isLive()) s->onPointerDrag(p.position);
  if (Selectable* s = released.get(); s && s->isLive()) s->onPointerRelease(p.position, releasedOver);
  return consumed;
}

// Child nodes carry the selectable above them as well; the object test picks the selectable's own
// node, so its state is not applied once per child.
void UiSystem::applyStates() {
  for (const Node& n : nodes_)
    if (n.selectable && n.object == &n.selectable->object()) n.selectable->applyState(n.selectableActive);
}

// ---- drawing -----------------------------------------------------------------------

void UiSystem::buildDrawList(UiDrawList& out) {
  layout();
  applyStates();  // before drawing: a target graphic may be drawn before its button
  for (const Node& n : nodes_) {
    if (!n.graphic || n.rect.width <= 0.0f || n.rect.height <= 0.0f) continue;
    glm::vec4 colour = n.graphic->color * n.graphic->tint();
    colour.a *= n.alpha;
    // Skipped for drawing only: hitAt() does not look at alpha, so a fully transparent raycast
    // target still takes the pointer.
    if (colour.a <= 0.0f) continue;
    if (n.clip && (n.clip->width <= 0.0f || n.clip->height <= 0.0f)) continue;  // clipped away entirely
    n.graphic->draw(out, n.rect, colour, UiDrawContext{n.scale, n.clip});
  }
}

}  // namespace eng
