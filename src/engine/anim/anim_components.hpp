// Scene-file form of the animator: states with keyframed tracks on UI properties,
// named events delivered to the animator's object, trigger and end transitions.
//
//   "components": [{ "type": "Animator", "fields": {
//     "clock": "Real", "keepUnusedTriggers": true, "defaultState": "Idle",
//     "states": [{ "name": "FadeOut", "length": 1, "loop": false, "speed": 1,
//                  "speedParameter": "Speed",
//                  "tracks": [{ "target": "Cover", "property": "UiGroup.alpha",
//                               "keys": [[0, 0], [1, 1]] }],
//                  "events": [{ "time": 1, "message": "OnFadeCompleted" }] }],
//     "transitions": [{ "from": "Idle", "trigger": "FadeOut", "to": "FadeOut" }],
//     "endTransitions": [{ "from": "FadeOut", "to": "Dark" }] } }]
//
//   track property     what the value sets (on the target object)
//   UiGroup.alpha      the group's alpha
//   UiGroup.blocksInput  the group takes the pointer while the value is 0.5 or more
//   Graphic.alpha      the alpha of the object's image, raw image or text colour
//
// A track's target is the name of a descendant of the animator's object ("" or
// absent: the object itself). An event's message goes to every component of the
// animator's object that implements AnimationMessageReceiver.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/animator.hpp"
#include "engine/core/enum_names.hpp"

namespace eng {

class ComponentRegistry;

// Implemented by components that take an authored animation event by name.
class AnimationMessageReceiver {
 public:
  virtual ~AnimationMessageReceiver() = default;
  virtual void onAnimationMessage(std::string_view message) = 0;
};

struct AnimatorTrackFile {
  std::string target;
  std::string property;
  std::vector<glm::vec2> keys;  // (time, value)
};

struct AnimatorEventFile {
  float time = 0.0f;  // at or past the clip's length: at its end
  std::string message;
};

struct AnimatorStateFile {
  std::string name;
  float length = 0.0f;  // 0: the last key's time
  bool loop = false;
  float speed = 1.0f;
  std::string speedParameter;
  std::vector<AnimatorTrackFile> tracks;
  std::vector<AnimatorEventFile> events;
};

struct AnimatorTransitionFile {
  std::string from;  // "*": any state
  std::string trigger;
  std::string to;
};

struct AnimatorEndTransitionFile {
  std::string from;
  std::string to;
};

// An animator whose states come from its fields; they are built when it is created
// (after the file's objects exist, so track targets can be found).
class AuthoredAnimator : public Animator {
 public:
  std::string defaultState;
  std::vector<AnimatorStateFile> states;
  std::vector<AnimatorTransitionFile> transitions;
  std::vector<AnimatorEndTransitionFile> endTransitions;

 protected:
  void onCreated() override;

 private:
  void sendMessage(const std::string& message);
};

// Registers "Animator" (AuthoredAnimator) and its records.
void registerAnimComponents(ComponentRegistry& registry);

template <>
struct EnumNames<AnimatorClock> {
  static constexpr std::pair<AnimatorClock, std::string_view> entries[] = {{AnimatorClock::Scaled, "Scaled"},
                                                                           {AnimatorClock::Real, "Real"}};
};

}  // namespace eng
