// OVL_LoadingScreen: loads GameManager.NextSceneToLoad in the background behind a
// progress bar (or an icon), shows the loading-screen ads and hands the prepared
// scene to the fader once the bar is nearly full.
//
//   state          when                                     the bar's fill
//   Loading        from the scene's start                   the smoothed load progress
//   Easing         fill >= 0.8                              f + (1 - f) * clamp(5 dt, 0, 1)
//   Handing over   fill >= 0.98 and load progress >= 0.9    DelayTime of scaled time, then the fader
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/enum_names.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/image.hpp"

namespace Quorlin::Ovalon {

class OVL_LoadingScreen : public eng::Component {
 public:
  enum class LoadingTypes : std::int32_t { Bar = 0, Icon = 1 };

  static constexpr float kFollowUntil = 0.8f;    // below this fill the bar follows the load
  static constexpr float kEaseRate = 5.0f;       // per second, towards a full bar
  static constexpr float kHandOverFill = 0.98f;  // fill that starts the hand-over ...
  static constexpr float kHandOverLoad = 0.9f;   // ... once the held load reports this

  float DelayTime = 3.0f;
  LoadingTypes LoadingType = LoadingTypes::Bar;
  eng::Ref<eng::SceneObject> LoadingBar;
  eng::Ref<eng::Image> LoadingBarFill;
  eng::Ref<eng::SceneObject> LoadingIcon;

  // Runtime.
  std::shared_ptr<eng::SceneLoad> Async;
  bool LevelLoadComplete = false;
  float progress = -1.0f;  // smoothed load progress; starts below 0, so the bar starts empty

 protected:
  void onStarted() override;
  void onFrame() override;

 private:
  eng::Routine LoadScene();
  void SpinIcon();
};

}  // namespace Quorlin::Ovalon

template <>
struct eng::EnumNames<Quorlin::Ovalon::OVL_LoadingScreen::LoadingTypes> {
  using E = Quorlin::Ovalon::OVL_LoadingScreen::LoadingTypes;
  static constexpr std::pair<E, std::string_view> entries[] = {{E::Bar, "Bar"}, {E::Icon, "Icon"}};
};
