// Builder of the "Showcase" scene.
#include "engine/render/showcase.hpp"

#include <map>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/particle_burst.hpp"

namespace eng {

namespace {

// Builds a demo scene in code: a camera, a light, a ground plane, spinning shapes and particle
// bursts, then whatever parts other code has added. registerShowcaseScene hands build to the
// engine; build makes the objects and gives the moving ones to a ShowcaseMotion, which turns and
// replays them at run time. The added parts sit in one static list, made on first use, so
// addShowcasePart works even during static initialisation. A part has to be added before the scene
// is built to appear in it.
std::vector<std::pair<std::string, ShowcasePart>>& parts() {
  static std::vector<std::pair<std::string, ShowcasePart>> list;
  return list;
}

// Turns the shapes slowly and replays the bursts, so a run of a few seconds
// shows motion and more than one burst.
class ShowcaseMotion : public Component {
 public:
  // Both lists are filled by build. Entries are tested before each use, so one that no longer
  // refers to anything is skipped.
  std::vector<Ref<SceneObject>> spinning;
  std::vector<Ref<ParticleBurst>> bursts;
  double every = 1.5;

 protected:
  void onStarted() override { replay(); }
  // Multiplying on the right turns each shape about its own y axis. At 0.6 radians a second a full
  // turn takes about 10.5 seconds, whatever the frame rate.
  void onFrame() override {
    for (auto& o : spinning)
      if (o)
        o->transform().localRotation =
            o->transform().localRotation *
            glm::angleAxis(static_cast<float>(time().deltaTime) * 0.6f, glm::vec3(0, 1, 0));
  }

 private:
  // Books its own next run, so the single call from onStarted keeps the bursts repeating. A
  // changed `every` counts from the next booking.
  void replay() {
    for (auto& b : bursts)
      if (b) b->play();
    callLater("replay", every, [this] { replay(); });
  }
};

SceneObject* shape(Engine& e, Scene& s, PrimitiveShape kind, glm::vec3 pos, glm::vec3 scale, glm::vec4 colour,
                   float gloss = 0.4f) {
  auto* o = e.createObject(std::string(primitiveShapeName(kind)), &s);
  o->transform().setPosition(pos);
  o->transform().localScale = scale;
  auto mat = Material::make(colour);
  mat->gloss = gloss;
  mat->specular = 0.35f;
  o->addComponent<MeshRenderer>(Mesh::primitive(kind), mat);
  return o;
}

bool build(Engine& e, Scene& s) {
  auto* camObj = e.createObject("Main Camera", &s);
  camObj->tag = "MainCamera";
  camObj->transform().setPosition({0, 5.5f, -9});
  camObj->transform().lookAt({0, 0.6f, 0});
  auto* cam = camObj->addComponent<Camera>();
  cam->backgroundColour = {0.53f, 0.76f, 0.92f, 1};
  cam->fieldOfView = 50;

  auto* lightObj = e.createObject("Directional Light", &s);
  lightObj->transform().setEulerAngles({50, 30, 0});
  lightObj->addComponent<Light>();

  shape(e, s, PrimitiveShape::Plane, {0, 0, 0}, {16, 1, 16}, {0.85f, 0.85f, 0.8f, 1}, 0.1f);
  auto* motion = e.createObject("Showcase Motion", &s)->addComponent<ShowcaseMotion>();
  struct Item {
    PrimitiveShape kind;
    glm::vec3 pos;
    glm::vec4 colour;
  };
  // The rounded box has to stay last: the outline below goes to whatever shape was pushed last.
  const Item items[] = {
      {PrimitiveShape::Box, {-3, 0.6f, 0}, {0.9f, 0.3f, 0.25f, 1}},
      {PrimitiveShape::Sphere, {-1.5f, 0.6f, 1.5f}, {0.25f, 0.6f, 0.95f, 1}},
      {PrimitiveShape::Cylinder, {0, 0.6f, 0}, {0.3f, 0.8f, 0.35f, 1}},
      {PrimitiveShape::Capsule, {1.5f, 0.6f, 1.5f}, {0.95f, 0.75f, 0.2f, 1}},
      {PrimitiveShape::Torus, {3, 0.6f, 0}, {0.7f, 0.35f, 0.85f, 1}},
      {PrimitiveShape::Cone, {-1.5f, 0.6f, -1.5f}, {0.95f, 0.5f, 0.15f, 1}},
      {PrimitiveShape::RoundedBox, {1.5f, 0.6f, -1.5f}, {0.2f, 0.75f, 0.75f, 1}},
  };
  for (const Item& it : items)
    motion->spinning.push_back(shape(e, s, it.kind, it.pos, glm::vec3(1.1f), it.colour));
  // The outlined one: the rounded box, as an aimed-at target position looks in play.
  auto* outlined = motion->spinning.back().get();
  auto* outline = outlined->addComponent<Outline>();
  outline->colour = {1.0f, 0.9f, 0.1f, 1};
  outline->width = 4;

  const ParticleSprite sprites[] = {ParticleSprite::Star, ParticleSprite::Heart, ParticleSprite::Smile,
                                    ParticleSprite::Confetti};
  // The bursts stand at x = -3, -1, 1 and 3. The bound must match the length of `sprites`.
  for (int i = 0; i < 4; ++i) {
    auto* bo = e.createObject("Burst", &s);
    bo->transform().setPosition({-3.0f + 2.0f * i, 1.8f, -2.5f});
    auto* b = bo->addComponent<ParticleBurst>();
    b->sprite = sprites[i];
    b->count = 20;
    b->speed = 2.5f;
    b->coneAngle = 50;
    b->startSize = 0.4f;
    b->endSize = 0.15f;
    b->gravity = {0, -3.0f, 0};
    b->lifeSeconds = 1.2f;
    b->spinSpeed = sprites[i] == ParticleSprite::Confetti ? 6.0f : 1.0f;
    if (sprites[i] == ParticleSprite::Confetti)
      b->tints = {{1, 0.3f, 0.3f, 1}, {0.3f, 1, 0.4f, 1}, {0.3f, 0.5f, 1, 1}, {1, 0.9f, 0.2f, 1}};
    if (sprites[i] == ParticleSprite::Star) b->colourOverLife = {{1, 0.95f, 0.4f, 1}, {1, 0.6f, 0.1f, 0}};
    if (sprites[i] == ParticleSprite::Heart) b->colourOverLife = {{1, 0.25f, 0.4f, 1}, {1, 0.25f, 0.4f, 0}};
    motion->bursts.push_back(b);
  }

  // Parts run last, in the order their names were first added, with the objects above already in
  // the scene. A part must not add a new one while it runs: growing the vector could invalidate
  // this loop.
  for (auto& [name, part] : parts()) part(e, s);
  return true;
}

}  // namespace

void addShowcasePart(const std::string& name, ShowcasePart part) {
  // A name already in the list keeps its place and gets the new function, so adding a part twice
  // does not build it twice.
  for (auto& p : parts())
    if (p.first == name) {
      p.second = std::move(part);
      return;
    }
  parts().emplace_back(name, std::move(part));
}

void registerShowcaseScene(Engine& engine) { engine.registerScene(kShowcaseScene, build); }

}  // namespace eng
