// OVL_SplashScreen: the game's first screen. Shows the studio brand's logo, fixes
// the frame rate, initialises the game, plays the splash sound and, WaitTime
// seconds of scaled time later and once the background loading is done, asks the
// fader for the scene "GamePlay".
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/raw_image.hpp"

namespace Quorlin::Ovalon {

class OVL_SplashScreen : public eng::Component {
 public:
  static constexpr int kTargetFrameRate = 60;

  float WaitTime = 3.0f;              // seconds before the next scene is requested
  eng::Ref<eng::RawImage> BrandLogo;  // shows the brand logo

 protected:
  void onStarted() override;
  void onDestroyed() override;

 private:
  // Runs once, when the game manager reports the game initialised.
  void OnGameInitialized();
  eng::Routine SplashRoutine();
  // Fits the logo's rectangle to the picture's proportions, inside the authored box.
  void FitLogo(int width, int height);
};

}  // namespace Quorlin::Ovalon
