// Level validator: structural checks of each level and the aim test, which casts
// the main camera's centre ray from a grid of orbit angles within the rig's limits.
#include "game/puzzle/level_validator.hpp"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/physics/collider_base.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/outline.hpp"
#include "game/puzzle/dragable_object.hpp"
#include "game/puzzle/manager.hpp"
#include "game/puzzle/orbit_cam.hpp"

namespace {

// Checks the authored levels and returns each problem as a line of text, an empty list meaning
// that nothing was found. validateLevels first finds the Manager and the DragableObject and reads
// the orbit limits into a Rig; then, level by level, it compares the position list, the object
// queue and the scenery with one another. With an orbit target present it also shows that level
// alone and has aimablePositions sweep the camera's angles for the positions it can hit. Levels
// are switched on and off meanwhile, and their active states are put back at the end.
constexpr float kYawStep = 1.0f;   // degrees between sampled camera yaws
constexpr float kTiltStep = 1.0f;  // degrees between sampled camera pitches

std::string quoted(const std::string& s) { return "'" + s + "'"; }

void collectTagged(eng::SceneObject& root, const std::string& tag, std::vector<eng::SceneObject*>& out) {
  if (root.tag == tag) out.push_back(&root);
  for (eng::SceneObject* child : root.children()) collectTagged(*child, tag, out);
}

// The camera orbit to sweep: rotations are yaws and tilts are pitches, both in degrees, around
// target at a fixed distance.
struct Rig {
  glm::vec3 target{0.0f};
  float distance = 0, minRotation = 0, maxRotation = 0, minTilt = 0, maxTilt = 0;
};

// The positions of `wanted` that the centre ray hits from some sampled orbit angle
// (the search ends once every one has been found).
std::set<const eng::SceneObject*> aimablePositions(eng::Engine& engine, const Rig& rig,
                                                   const std::set<const eng::SceneObject*>& wanted) {
  std::set<const eng::SceneObject*> hit;
  auto& world = eng::PhysicsWorld::of(engine);
  // The caller has just switched levels on and off, so the physics world must catch up before the
  // first cast.
  world.syncTransforms();
  // The small margin keeps the upper limit in the sweep despite float rounding: tilt 0 to 60 gives
  // 61 rows, and with yaw 0 to 90 that is up to 5551 rays. A limit between steps is not sampled,
  // so 0 to 10.5 ends at 10.
  for (float tilt = rig.minTilt; tilt <= rig.maxTilt + 1e-3f; tilt += kTiltStep)
    for (float yaw = rig.minRotation; yaw <= rig.maxRotation + 1e-3f; yaw += kYawStep) {
      const glm::quat q = eng::quatFromEuler(glm::vec3(tilt, yaw, 0.0f));
      eng::Ray ray;
      // Places the eye behind the target along its own view direction. With both angles 0, the
      // target at the origin and distance 10, it stands at (0, 0, -10) and looks along +z.
      ray.origin = rig.target + q * glm::vec3(0.0f, 0.0f, -rig.distance);
      ray.direction = q * glm::vec3(0.0f, 0.0f, 1.0f);
      if (auto h = world.raycast(ray))
        if (const eng::SceneObject* o = h->object(); o && wanted.count(o)) {
          hit.insert(o);
          // With nothing wanted this line is never reached: the whole grid is swept and the result
          // is empty.
          if (hit.size() == wanted.size()) return hit;
        }
    }
  return hit;
}

}  // namespace

std::vector<std::string> validateLevels(eng::Engine& engine) {
  std::vector<std::string> faults;
  Manager* manager = engine.findFirst<Manager>();
  DragableObject* drag = nullptr;
  for (DragableObject* d : engine.findAll<DragableObject>(true)) drag = drag ? drag : d;
  if (!manager) faults.push_back("the scene has no Manager component");
  if (!drag) faults.push_back("the scene has no DragableObject component");
  if (!manager || !drag) return faults;

  const std::size_t levels = static_cast<std::size_t>(Manager::kAuthoredLevels);
  // A wrong count is only reported; the level loop guards its indexes and carries on.
  auto checkCount = [&](const char* what, std::size_t n) {
    if (n != levels)
      faults.push_back(std::string(what) + " holds " + std::to_string(n) + " levels instead of " +
                       std::to_string(levels));
  };
  checkCount("Manager.objectsPosition", manager->objectsPosition.size());
  checkCount("DragableObject.ObjectsList", drag->ObjectsList.size());
  checkCount("Manager.allLevels", manager->allLevels.size());
  checkCount("Manager.levelDragable", manager->levelDragable.size());

  Rig rig;
  OrbitCam* orbit = nullptr;
  if (eng::Camera* cam = drag->mainCam.get()) orbit = cam->object().getComponent<OrbitCam>();
  if (!orbit || !orbit->Target)
    faults.push_back("the main camera has no OrbitCam with a Target: positions cannot be aimed at");
  else {
    rig.target = orbit->Target->transform().position();
    // Tests the distance the limits allow: a Distance of 12 with limits 3 and 10 is swept at 10.
    rig.distance = std::clamp(orbit->Distance, orbit->MinDistance, orbit->MaxDistance);
    rig.minRotation = orbit->MinRotation;
    rig.maxRotation = orbit->MaxRotation;
    rig.minTilt = orbit->MinTilt;
    rig.maxTilt = orbit->MaxTilt;
  }

  // Remember what is shown, so the aim test can show one level at a time.
  std::vector<bool> shown;
  // A null entry is stored as false, which keeps these flags in step with the indexes of
  // allLevels.
  for (const auto& l : manager->allLevels) shown.push_back(l && l->activeSelf());

  for (std::size_t i = 0; i < levels; ++i) {
    const std::string label = "level " + std::to_string(i + 1) + " (index " + std::to_string(i) + ")";
    const std::vector<objects> none;
    // A level beyond the end of the list gets the empty one, so it is reported as empty instead of
    // being read out of range.
    const auto& positions =
        i < manager->objectsPosition.size() ? manager->objectsPosition[i].levelObjects : none;
    const auto& queue = i < drag->ObjectsList.size() ? drag->ObjectsList[i].levelObjects : none;

    std::map<std::string, int> positionNames, objectNames;
    std::set<std::int32_t> positionKinds;
    std::set<const eng::SceneObject*> listed;
    for (std::size_t k = 0; k < positions.size(); ++k) {
      const eng::SceneObject* p = positions[k].dragableObj.get();
      if (!p) {
        faults.push_back(label + ": position entry " + std::to_string(k) + " names no object");
        continue;
      }
      listed.insert(p);
      positionKinds.insert(positions[k].dragableObjType);
      // Equal to 2, not more than 1: a name used three times is still reported once.
      if (++positionNames[p->name] == 2)
        faults.push_back(label + ": two positions are named " + quoted(p->name) +
                         " (the judge tells them apart by name)");
      if (p->tag != kPositionTag)
        faults.push_back(label + ": position " + quoted(p->name) + " is tagged " + quoted(p->tag) +
                         ", not 'objPosition'");
      if (!p->getComponent<eng::Collider>())
        faults.push_back(label + ": position " + quoted(p->name) + " has no collider");
      // The renderer's enabled state is what positionFilled reads, so a position must start with
      // it off.
      if (auto* r = p->getComponent<eng::MeshRenderer>(); !r)
        faults.push_back(label + ": position " + quoted(p->name) +
                         " has no mesh renderer to show when filled");
      else if (r->enabled())
        faults.push_back(label + ": position " + quoted(p->name) +
                         " starts filled (its mesh renderer is enabled)");
      if (positions[k].isPlacing)
        faults.push_back(label + ": position " + quoted(p->name) + " starts with isPlacing set");
    }
    if (positions.empty()) faults.push_back(label + ": the position list is empty");
    if (queue.empty())
      faults.push_back(label +
                       ": the object queue is empty, so the level is won as it loads, before play begins");

    for (std::size_t k = 0; k < queue.size(); ++k) {
      const eng::SceneObject* o = queue[k].dragableObj.get();
      if (!o) {
        faults.push_back(label + ": object queue entry " + std::to_string(k) + " names no object");
        continue;
      }
      if (++objectNames[o->name] == 2)
        faults.push_back(label + ": two loose objects are named " + quoted(o->name));
      if (!positionKinds.count(queue[k].dragableObjType))
        faults.push_back(label + ": loose object " + quoted(o->name) + " is of kind " +
                         std::to_string(queue[k].dragableObjType) +
                         ", but no position of that kind is listed");
      const glm::vec3 s = o->transform().localScale;
      // objectsShow grows an object to full size when it is offered, so until then the scale has
      // to be exactly 0 on each axis.
      if (s != glm::vec3(0.0f)) {
        char scale[96];
        std::snprintf(scale, sizeof scale, "(%g, %g, %g)", s.x, s.y, s.z);
        faults.push_back(label + ": loose object " + quoted(o->name) + " starts at scale " + scale +
                         " instead of 0, so it can be tapped before it is offered");
      }
      if (o->tag != kObjectTag)
        faults.push_back(label + ": loose object " + quoted(o->name) + " is tagged " + quoted(o->tag) +
                         ", not 'Objects'");
      if (!o->getComponent<eng::Collider>())
        faults.push_back(label + ": loose object " + quoted(o->name) +
                         " has no collider, so it cannot be tapped");
    }

    eng::SceneObject* scenery = i < manager->allLevels.size() ? manager->allLevels[i].get() : nullptr;
    if (!scenery) {
      faults.push_back(label + ": Manager.allLevels has no scenery object for it");
      continue;
    }
    std::vector<eng::SceneObject*> tagged;
    collectTagged(*scenery, kPositionTag, tagged);
    // Aiming goes by the tag alone, so a tagged position outside the list could still become a
    // destination.
    for (const eng::SceneObject* p : tagged)
      if (!listed.count(p))
        faults.push_back(label + ": " + quoted(p->name) +
                         " is tagged 'objPosition' in the scenery but missing from the position list");

    // The checks above need no camera; only the aim test is skipped.
    if (!orbit || !orbit->Target) continue;
    // Leaves only level i active, so that the colliders of other levels do not block the rays.
    for (std::size_t j = 0; j < manager->allLevels.size(); ++j)
      if (auto* l = manager->allLevels[j].get()) l->setActive(j == i);
    const auto aimable = aimablePositions(engine, rig, listed);
    for (const objects& e : positions)
      if (const eng::SceneObject* p = e.dragableObj.get(); p && !aimable.count(p)) {
        char limits[160];
        std::snprintf(limits, sizeof limits, "yaw %g..%g, tilt %g..%g, distance %g", rig.minRotation,
                      rig.maxRotation, rig.minTilt, rig.maxTilt, rig.distance);
        faults.push_back(label + ": position " + quoted(p->name) +
                         " cannot be aimed at from any camera angle within the rig's limits (" + limits +
                         ")");
      }
  }
  // Reached even when levels were skipped with continue, so the scene is left showing what it
  // showed before.
  for (std::size_t j = 0; j < manager->allLevels.size() && j < shown.size(); ++j)
    if (auto* l = manager->allLevels[j].get()) l->setActive(shown[j]);
  return faults;
}
