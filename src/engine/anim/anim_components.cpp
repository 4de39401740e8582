// Builds authored animators from their fields and registers the file form.
#include "engine/anim/anim_components.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_group.hpp"

namespace eng {

namespace {

// The setter of one track, or an empty function (with a warning) when the
// property or its component is not there.
std::function<void(float)> bindTrack(SceneObject& owner, const AnimatorTrackFile& track) {
  // The name is looked up once, when the animator is created; a child added or renamed later is
  // not picked up by the track.
  SceneObject* target = track.target.empty() ? &owner : owner.findDescendant(track.target);
  const std::string where = "Animator on '" + owner.name + "': track \"" + track.property + "\"";
  if (!target) {
    log::warning(where + " names no child '" + track.target + "'; the track does nothing");
    // The track is still added to the clip with this empty function: advance skips its setter, but
    // its keys go on counting towards the clip's duration.
    return {};
  }
  if (track.property == "UiGroup.alpha" || track.property == "UiGroup.blocksInput") {
    // The setter lives as long as the clip and may outlast the group, so it holds a Ref and does
    // nothing once the group is gone.
    Ref<UiGroup> group(target->getComponent<UiGroup>());
    if (!group) {
      log::warning(where + ": '" + target->name + "' has no UiGroup; the track does nothing");
      return {};
    }
    if (track.property == "UiGroup.alpha")
      return [group](float v) {
        if (UiGroup* g = group.get()) g->alpha = v;
      };
    return [group](float v) {
      // Keys are interpolated linearly, so the flag flips part-way between them: with keys (0, 0)
      // and (1, 1) it turns on at 0.5 s.
      if (UiGroup* g = group.get()) g->blocksInput = v >= 0.5f;
    };
  }
  if (track.property == "Graphic.alpha") {
    Ref<Graphic> graphic(target->getComponent<Graphic>());
    if (!graphic) {
      log::warning(where + ": '" + target->name + "' has no image or text; the track does nothing");
      return {};
    }
    return [graphic](float v) {
      if (Graphic* g = graphic.get()) g->color.a = v;
    };
  }
  log::warning(where + " is not a known property (UiGroup.alpha, UiGroup.blocksInput, Graphic.alpha)");
  return {};
}

}  // namespace

// Turns the file records into the base class's states and transitions. Each closure made here
// captures Refs or copies, so none of them depends on the records staying as they are.
void AuthoredAnimator::onCreated() {
  Ref<AuthoredAnimator> self(this);
  for (const AnimatorStateFile& s : states) {
    AnimationClip clip;
    clip.name = s.name;
    clip.length = s.length;
    clip.loop = s.loop;
    for (const AnimatorTrackFile& t : s.tracks) {
      std::vector<Keyframe> keys;
      for (const glm::vec2& k : t.keys) keys.push_back({k.x, k.y});
      clip.track(std::move(keys), bindTrack(object(), t));
    }
    for (const AnimatorEventFile& e : s.events) {
      std::string message = e.message;
      clip.event(e.time, [self, message] {
        if (AuthoredAnimator* a = self.get()) a->sendMessage(message);
      });
    }
    // A later state with the same name replaces the earlier one.
    addState(s.name, std::move(clip), s.speed, s.speedParameter);
  }
  // The first addState has already chosen a default, so an empty field leaves the first listed
  // state in place.
  if (!defaultState.empty()) setDefaultState(defaultState);
  // List order matters: advance takes the first transition that matches. End transitions are keyed
  // by their source state, so a second one from the same state replaces the first.
  for (const AnimatorTransitionFile& t : transitions) addTransition(t.from, t.trigger, t.to);
  for (const AnimatorEndTransitionFile& t : endTransitions) addEndTransition(t.from, t.to);
}

void AuthoredAnimator::sendMessage(const std::string& message) {
  // Collected first: a receiver may add or remove components.
  std::vector<Ref<Component>> receivers;
  // AnimationMessageReceiver is not derived from Component, so dynamic_cast is what finds the
  // interface on the concrete object.
  for (const auto& c : object().components())
    if (!c->isDestroyed() && dynamic_cast<AnimationMessageReceiver*>(c.get()))
      receivers.emplace_back(c.get());
  // A receiver destroyed by an earlier one yields null here and is skipped. The repeated cast
  // cannot fail, since the same object passed it above.
  for (auto& r : receivers)
    if (Component* c = r.get()) dynamic_cast<AnimationMessageReceiver*>(c)->onAnimationMessage(message);
}

// The quoted names are the keys used in scene files, so renaming one breaks the files that use it.
// Records come before those that contain them: tracks and events, then states, then the animator.
void registerAnimComponents(ComponentRegistry& registry) {
  registry.record<AnimatorTrackFile>("AnimatorTrack")
      .field("target", &AnimatorTrackFile::target)
      .field("property", &AnimatorTrackFile::property)
      .field("keys", &AnimatorTrackFile::keys);
  registry.record<AnimatorEventFile>("AnimatorEvent")
      .field("time", &AnimatorEventFile::time)
      .field("message", &AnimatorEventFile::message);
  registry.record<AnimatorStateFile>("AnimatorState")
      .field("name", &AnimatorStateFile::name)
      .field("length", &AnimatorStateFile::length)
      .field("loop", &AnimatorStateFile::loop)
      .field("speed", &AnimatorStateFile::speed)
      .field("speedParameter", &AnimatorStateFile::speedParameter)
      .field("tracks", &AnimatorStateFile::tracks)
      .field("events", &AnimatorStateFile::events);
  registry.record<AnimatorTransitionFile>("AnimatorTransition")
      .field("from", &AnimatorTransitionFile::from)
      .field("trigger", &AnimatorTransitionFile::trigger)
      .field("to", &AnimatorTransitionFile::to);
  registry.record<AnimatorEndTransitionFile>("AnimatorEndTransition")
      .field("from", &AnimatorEndTransitionFile::from)
      .field("to", &AnimatorEndTransitionFile::to);
  registry.add<AuthoredAnimator>("Animator")
      .field("clock", &AuthoredAnimator::clock)
      .field("keepUnusedTriggers", &AuthoredAnimator::keepUnusedTriggers)
      .field("defaultState", &AuthoredAnimator::defaultState)
      .field("states", &AuthoredAnimator::states)
      .field("transitions", &AuthoredAnimator::transitions)
      .field("endTransitions", &AuthoredAnimator::endTransitions);
}

}  // namespace eng
