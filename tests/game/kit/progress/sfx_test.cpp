// Sound controller and settings panel: menu music started once, the effects table,
// the music cross-fade on the real clock, volumes from the save record at start-up,
// one controller across scene loads, and the panel's live, saved and discarded volumes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"
#include "game/kit/flow/flow_world.hpp"
#include "game/kit/progress/ovl_game_settings.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"

namespace {

using flow_testing::FlowWorld;
using Quorlin::Ovalon::GameManager;
using Quorlin::Ovalon::OVL_GameSettings;
using Quorlin::Ovalon::OVL_SaveSystem;
using Quorlin::Ovalon::OVL_SFXController;
using Quorlin::Ovalon::SaveData;
using Quorlin::Ovalon::Generic::SoundType;

// A missing clip adds a test failure here but does not end the test: the ASSERT macros need a void
// function, and this one returns the pointer. The caller then gets a null clip and carries on with
// it.
std::shared_ptr<eng::AudioClip> sound(const char* name) {
  auto clip = eng::AudioClip::loadResource(std::string("Sounds/") + name);
  EXPECT_TRUE(clip) << "resources/Sounds/" << name << " (tools/make_sounds.sh)";
  return clip;
}

float mixerValue(FlowWorld& w, const char* parameter) {
  // The start value of -1 matches no volume the tests expect, so a lookup that leaves v untouched
  // fails the comparison instead of passing by chance.
  float v = -1.0f;
  eng::AudioSystem::of(*w.engine).mixer().getFloat(parameter, v);
  return v;
}

// The controller as the scene authors it: both sources and every clip.
struct Audio {
  // The engine object inside the FlowWorld creates these components and this struct never deletes
  // them, so the pointers are good only while that world and the object they sit on exist.
  OVL_SFXController* sfx;
  eng::MusicSource* bg;
  eng::EffectsSource* fx;

  explicit Audio(FlowWorld& w, float gamePlayVolume = 0.4f) {
    // crossFade() runs until the engine has no routine left, so a timer routine still going would
    // hold it until its frame limit.
    w.bslSettings().EnableTimer = false;
    // The batch stays open until the constructor returns, so the clips, sources and volumes below
    // are all assigned within it.
    eng::Engine::CreationBatch batch(*w.engine);
    eng::SceneObject* o = w.engine->createObject("SFXController");
    bg = o->addComponent<eng::MusicSource>();
    fx = o->addComponent<eng::EffectsSource>();
    sfx = o->addComponent<OVL_SFXController>();
    sfx->BGAudioSource = bg;
    sfx->SFXAudioSource = fx;
    sfx->SplashScreen = sound("Splash");
    sfx->MenusMusic = sound("MenuMusic");
    sfx->GamePlayMusic = sound("GamePlayMusic");
    sfx->LevelComplete = sound("LevelComplete");
    sfx->LevelFailed = sound("LevelFailed");
    sfx->CountDown = sound("CountDown");
    sfx->positionCorrect = sound("PositionCorrect");
    sfx->positionFalse = sound("PositionFalse");
    sfx->ButtonPress = sound("ButtonPress");
    sfx->VirtualItemPurchase = sound("ItemPurchase");
    sfx->MenusMusicVolume = 0.8f;
    sfx->GamePlayVolume = gamePlayVolume;
  }
};

// Follows the Initialized flag through a whole cycle: the first menu call sets it, a second call
// while it is set changes nothing, and StopMusicLoop() clears it so that the next call starts from
// position 0 at the authored 0.8.
TEST(OVL_SFXController, MenuMusicStartsOnceUntilItIsStopped) {
  FlowWorld w;
  Audio a(w);
  w.frames(1);
  a.sfx->PlayMusicLoop(SoundType::MenusMusic);
  EXPECT_TRUE(a.sfx->Initialized);
  EXPECT_EQ(a.bg->clip, a.sfx->MenusMusic);
  EXPECT_TRUE(a.bg->isPlaying());
  EXPECT_FLOAT_EQ(a.bg->volume, 0.8f);
  w.frames(30);
  const double played = a.bg->position();
  ASSERT_GT(played, 0.0);
  // A volume other than the authored 0.8 makes a restart visible twice over: in the position, and
  // in a volume jumping back from 0.3.
  a.bg->setVolume(0.3f);
  a.sfx->PlayMusicLoop(SoundType::MenusMusic);
  EXPECT_DOUBLE_EQ(a.bg->position(), played) << "the second call must not restart the music";
  EXPECT_FLOAT_EQ(a.bg->volume, 0.3f);

  a.sfx->StopMusicLoop();
  EXPECT_FALSE(a.sfx->Initialized);
  EXPECT_FALSE(a.bg->isPlaying());
  a.sfx->PlayMusicLoop(SoundType::MenusMusic);
  EXPECT_TRUE(a.bg->isPlaying());
  EXPECT_DOUBLE_EQ(a.bg->position(), 0.0);
  EXPECT_FLOAT_EQ(a.bg->volume, 0.8f);

  // Gameplay music is not held back by the menu music having started: the clip is replaced with no
  // StopMusicLoop() in between.
  a.sfx->PlayMusicLoop(SoundType::GamePlayMusic);
  EXPECT_EQ(a.bg->clip, a.sfx->GamePlayMusic);
  a.sfx->PlayMusicLoop(SoundType::ButtonPressed);  // not music: nothing
  EXPECT_EQ(a.bg->clip, a.sfx->GamePlayMusic);
}

TEST(OVL_SFXController, EachSoundTypePlaysItsClipAndMusicTypesReplayTheLastEffect) {
  FlowWorld w;
  Audio a(w);
  w.frames(1);
  // The order of the rows matters. A music kind is expected to replay the effect of the row before
  // it, so MenusMusic expects the ButtonPress clip and GamePlayMusic the positionFalse clip;
  // moving a row changes what these two should find.
  const struct {
    SoundType type;
    std::shared_ptr<eng::AudioClip> expected;
  } cases[] = {
      {SoundType::GameSplash, a.sfx->SplashScreen},
      {SoundType::LevelComplete, a.sfx->LevelComplete},
      {SoundType::LevelFailed, a.sfx->LevelFailed},
      {SoundType::ButtonPressed, a.sfx->ButtonPress},
      {SoundType::MenusMusic, a.sfx->ButtonPress},
      {SoundType::CountDown, a.sfx->CountDown},
      {SoundType::positionCorrect, a.sfx->positionCorrect},
      {SoundType::positionFalse, a.sfx->positionFalse},
      {SoundType::GamePlayMusic, a.sfx->positionFalse},
      {SoundType::VirtualItemPurchased, a.sfx->VirtualItemPurchase},
  };
  for (const auto& c : cases) {
    // Silencing the source first means that isPlaying() below can only be true because of this
    // round's call.
    a.fx->stop();
    a.sfx->PlaySingleSFX(c.type);
    // Without this check, a clip that failed to load could compare equal to a source that plays
    // nothing, null against null.
    ASSERT_TRUE(c.expected);
    EXPECT_EQ(a.fx->playingClip(), c.expected) << static_cast<int>(c.type);
    EXPECT_TRUE(a.fx->isPlaying()) << static_cast<int>(c.type);
  }
}

// A sound whose clip the scene lacks plays nothing, not the previous effect again;
// the music kinds, which have no effect clip at all, keep replaying the last effect.
TEST(OVL_SFXController, ASoundWithoutItsClipPlaysNothingWhileMusicKindsStillReplay) {
  FlowWorld w;
  Audio a(w);
  w.frames(1);
  struct Case {
    SoundType type;
    // A pointer to member names the controller's clip field, so the loop can empty and refill that
    // field on whichever controller it is given.
    std::shared_ptr<eng::AudioClip> OVL_SFXController::*clip;
  };
  const Case cases[] = {
      {SoundType::GameSplash, &OVL_SFXController::SplashScreen},
      {SoundType::LevelComplete, &OVL_SFXController::LevelComplete},
      {SoundType::LevelFailed, &OVL_SFXController::LevelFailed},
      {SoundType::ButtonPressed, &OVL_SFXController::ButtonPress},
      {SoundType::CountDown, &OVL_SFXController::CountDown},
      {SoundType::positionCorrect, &OVL_SFXController::positionCorrect},
      {SoundType::positionFalse, &OVL_SFXController::positionFalse},
      {SoundType::VirtualItemPurchased, &OVL_SFXController::VirtualItemPurchase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // Kept so the field can be refilled at the end of the round, since later rounds need it: the
    // CountDown round first plays ButtonPressed, whose clip the round before it took away.
    const auto authored = a.sfx->*c.clip;
    // Another effect has played and ended when the clipless sound comes.
    const SoundType other =
        c.type == SoundType::ButtonPressed ? SoundType::CountDown : SoundType::ButtonPressed;
    a.sfx->PlaySingleSFX(other);
    const auto previous = a.fx->playingClip();
    ASSERT_TRUE(previous);
    a.fx->stop();
    a.sfx->*c.clip = nullptr;
    a.sfx->PlaySingleSFX(c.type);
    EXPECT_FALSE(a.fx->isPlaying()) << "the previous effect must not play again";
    EXPECT_EQ(a.fx->clip, previous) << "the source keeps its clip for the music kinds";
    a.sfx->*c.clip = authored;
  }

  // Makes positionCorrect the last effect, so both music kinds below have a known clip to replay.
  // It also shows that the loop put this clip back.
  a.sfx->PlaySingleSFX(SoundType::positionCorrect);
  for (SoundType music : {SoundType::MenusMusic, SoundType::GamePlayMusic}) {
    a.fx->stop();
    a.sfx->PlaySingleSFX(music);
    EXPECT_TRUE(a.fx->isPlaying()) << static_cast<int>(music);
    EXPECT_EQ(a.fx->playingClip(), a.sfx->positionCorrect) << static_cast<int>(music);
  }
}

struct Sample {
  double t;  // real seconds since the cross-fade started
  float volume;
  // False while the menu music fades out and true once the clip has been switched, which is how
  // the test finds the border between the two halves.
  bool gameplayClip;
};

// Runs a cross-fade to the gameplay music at 60 fps under the pause time scale and
// records the music source every frame until every fade routine has ended (the
// tests switch the mediation controller's timer off, so no other routine runs).
std::vector<Sample> crossFade(FlowWorld& w, Audio& a) {
  // Sets a known start, menu music at full volume, so the way down to a gameplay volume of 0.4 is
  // long enough to measure.
  a.bg->clip = a.sfx->MenusMusic;
  a.bg->play();
  a.bg->setVolume(1.0f);
  // At this scale a fade counted in scaled time would need 100 real seconds for a one-second half
  // and run into the frame limit below. The scale is not put back, so a caller needs a world of
  // its own for each run.
  w.engine->time().timeScale = 0.01;
  const double t0 = w.engine->time().unscaledTime;
  a.sfx->CrossFadeMusicLoop(SoundType::GamePlayMusic);
  std::vector<Sample> samples;
  // The limit is 1200 frames, or 20 seconds at 60 fps, so a stalled fade ends the loop instead of
  // hanging the test. The routine count is checked before each frame, so a fade that finishes
  // inside the call itself gives an empty list.
  for (int i = 0; i < 60 * 20 && w.engine->runningRoutineCount() > 0; ++i) {
    w.frames(1);
    samples.push_back({w.engine->time().unscaledTime - t0, a.bg->volume, a.bg->clip == a.sfx->GamePlayMusic});
  }
  return samples;
}

TEST(OVL_SFXController, TheCrossFadeRunsOnTheRealClockAndEachHalfEndsAtTheGameplayVolume) {
  const struct {
    float duration;
    // Not simply the duration: 0.5 is still expected to take a full second per half, while 2.0
    // takes 2 seconds. The whole fades last about 2 and 4 seconds, well inside the limit of
    // crossFade().
    double half;  // expected real seconds per half
  } cases[] = {{0.5f, 1.0}, {2.0f, 2.0}};
  for (const auto& c : cases) {
    FlowWorld w;
    Audio a(w, 0.4f);
    a.sfx->SoundFadeDuration = c.duration;
    w.frames(1);
    // Set by hand so that the check after the fade proves the cross-fade clears it.
    a.sfx->Initialized = true;
    const std::vector<Sample> s = crossFade(w, a);
    ASSERT_FALSE(s.empty());
    EXPECT_FALSE(a.sfx->Initialized);
    // Index of the first sample with the gameplay clip: samples before it belong to the fade-out,
    // and those from it onwards to the fade-in.
    std::size_t sw = 0;
    while (sw < s.size() && !s[sw].gameplayClip) ++sw;
    ASSERT_LT(sw, s.size()) << "the clip is switched";
    // At least one fade-out sample must exist, because s[sw - 1] is read below.
    ASSERT_GT(sw, 0u);

    // Out: from 1.0 down to the gameplay volume, never below it.
    EXPECT_GT(s.front().volume, 0.9f) << c.duration;
    // The small slack allows for float rounding between neighbouring frames; a real rise in volume
    // still fails.
    for (std::size_t i = 1; i < sw; ++i) EXPECT_LE(s[i].volume, s[i - 1].volume + 1e-6f);
    EXPECT_NEAR(s[sw - 1].volume, 0.4f, 1e-5f);
    // The tolerance of 0.1 seconds is six frames at 60 fps.
    EXPECT_NEAR(s[sw].t, c.half, 0.1) << "duration " << c.duration << ": the first half on real time";

    // In: from 0.0 up to the gameplay volume.
    EXPECT_LT(s[sw].volume, 0.1f);
    for (std::size_t i = sw + 1; i < s.size(); ++i) EXPECT_GE(s[i].volume, s[i - 1].volume - 1e-6f);
    EXPECT_NEAR(s.back().volume, 0.4f, 1e-5f);
    // Timed from the switch and not from the start, so a late first half cannot hide an error in
    // the second.
    EXPECT_NEAR(s.back().t - s[sw].t, c.half, 0.1) << "duration " << c.duration << ": the second half";
    EXPECT_TRUE(a.bg->isPlaying());
    EXPECT_EQ(a.bg->clip, a.sfx->GamePlayMusic);
  }
}

// Zero is not stretched to a one-second half as 0.5 is: the switch and the final volume are due
// within two frames.
TEST(OVL_SFXController, AZeroFadeDurationSwitchesAtOnceInsteadOfStalling) {
  FlowWorld w;
  Audio a(w, 0.4f);
  a.sfx->SoundFadeDuration = 0.0f;
  w.frames(1);
  const std::vector<Sample> s = crossFade(w, a);
  EXPECT_EQ(w.engine->runningRoutineCount(), 0u);
  EXPECT_EQ(a.bg->clip, a.sfx->GamePlayMusic);
  EXPECT_FLOAT_EQ(a.bg->volume, 0.4f);
  EXPECT_LE(s.size(), 2u);
}

TEST(OVL_SFXController, StartUpAppliesTheSavedVolumesOnceTheSaveIsLoaded) {
  FlowWorld w;
  SaveData::Instance = std::make_shared<SaveData>();
  SaveData::Instance->MusicVolume = 0.3f;
  SaveData::Instance->SFXVolume = 0.6f;
  ASSERT_TRUE(OVL_SaveSystem::SaveProgress());
  // With the record dropped, the volumes checked below have to come from the file just written.
  SaveData::Instance.reset();

  Audio a(w);
  EXPECT_FLOAT_EQ(mixerValue(w, "MusicVolume"), 1.0f) << "nothing before the controller starts";
  w.frames(1);
  ASSERT_TRUE(SaveData::Instance) << "starting asks the game manager to load the save";
  EXPECT_FLOAT_EQ(mixerValue(w, "MusicVolume"), 0.3f);
  EXPECT_FLOAT_EQ(mixerValue(w, "SFXVolume"), 0.6f);
  EXPECT_TRUE(GameManager::Instance().OnGameInitialized.empty()) << "its start-up step unsubscribed itself";

  // Values unlike the saved 0.3 and 0.6, so applying the saved ones a second time would show in
  // the mixer.
  a.sfx->SetMusicVolume(0.9f);
  a.sfx->SetSFXVolume(0.1f);
  EXPECT_FLOAT_EQ(mixerValue(w, "MusicVolume"), 0.9f);
  EXPECT_FLOAT_EQ(mixerValue(w, "SFXVolume"), 0.1f);
  GameManager::Instance().InitializeGame();  // a later screen's initialisation
  EXPECT_FLOAT_EQ(mixerValue(w, "MusicVolume"), 0.9f) << "the saved volumes are applied once";
}

TEST(OVL_SFXController, OneControllerSurvivesSceneLoadsAndALaterOneDestroysItself) {
  FlowWorld w;
  Audio first(w);
  w.frames(1);
  // Its object is expected to be gone after the next frame, so the pointers in second must not be
  // used from then on; the test reads only those of first.
  Audio second(w);
  w.frames(1);
  EXPECT_EQ(OVL_SFXController::Instance(), first.sfx);
  EXPECT_EQ(w.countObjects("SFXController"), 1);
  w.engine->loadScene("Other");
  w.frames(2);
  EXPECT_EQ(OVL_SFXController::Instance(), first.sfx);
  EXPECT_TRUE(GameManager::Instance().IsSFXControllerAvailable());
}

TEST(OVL_SFXController, PauseAndResumeKeepTheMusicPosition) {
  FlowWorld w;
  Audio a(w);
  w.frames(1);
  a.sfx->PlayMusicLoop(SoundType::MenusMusic);
  w.frames(20);
  a.sfx->PauseMusicLoop();
  // Read after the pause and compared exactly: twenty more frames must not move the position at
  // all.
  const double at = a.bg->position();
  w.frames(20);
  EXPECT_TRUE(a.bg->isPaused());
  EXPECT_DOUBLE_EQ(a.bg->position(), at);
  a.sfx->ResumMusicLoop();
  w.frames(5);
  EXPECT_TRUE(a.bg->isPlaying());
  EXPECT_GT(a.bg->position(), at);
}

// The settings panel with its two sliders and buttons, hidden until opened.
struct SettingsPanel {
  eng::SceneObject* panel;
  eng::Slider* music;
  eng::Slider* effects;
  eng::Button* save;
  eng::Button* discard;
  explicit SettingsPanel(FlowWorld& w) {
    eng::Engine::CreationBatch batch(*w.engine);
    panel = w.engine->createObject("Settings");
    // Hidden before the settings component is added, so the first setActive(true) in a test is the
    // opening that loads the stored volumes. The sliders and buttons are objects of their own, not
    // placed under the panel, and the tests still read the sliders after it has closed.
    panel->setActive(false);
    music = w.engine->createObject("Music")->addComponent<eng::Slider>();
    effects = w.engine->createObject("Effects")->addComponent<eng::Slider>();
    save = w.engine->createObject("Save")->addComponent<eng::Button>();
    discard = w.engine->createObject("Discard")->addComponent<eng::Button>();
    auto* s = panel->addComponent<OVL_GameSettings>();
    s->MusicSlider = music;
    s->SFXSlider = effects;
    s->SaveButton = save;
    s->DiscardButton = discard;
  }
};

// Two visits to the panel. In the first, music goes from 0.8 to 0.2 and Discard brings slider and
// mixer back to 0.8; in the second it goes to 0.3 and Save keeps it. Both buttons close the panel.
TEST(OVL_GameSettings, SlidersChangeVolumesLiveDiscardRestoresAndSaveStores) {
  FlowWorld w;
  SaveData::Instance = std::make_shared<SaveData>();
  SaveData::Instance->MusicVolume = 0.8f;
  SaveData::Instance->SFXVolume = 0.5f;
  // Written to disk as well, so the controller's start-up finds the same volumes whether it uses
  // the record in memory or loads the file.
  ASSERT_TRUE(OVL_SaveSystem::SaveProgress());
  Audio a(w);
  SettingsPanel p(w);
  w.frames(1);

  p.panel->setActive(true);
  EXPECT_FLOAT_EQ(p.music->value(), 0.8f) << "opening the panel loads the stored values";
  EXPECT_FLOAT_EQ(p.effects->value(), 0.5f);

  p.music->setValue(0.2f);
  p.effects->setValue(0.9f);
  EXPECT_FLOAT_EQ(mixerValue(w, "MusicVolume"), 0.2f) << "a slider changes the volume at once";
  EXPECT_FLOAT_EQ(mixerValue(w, "SFXVolume"), 0.9f);
  EXPECT_FLOAT_EQ(SaveData::Instance->MusicVolume, 0.8f) << "but does not store it";

  p.discard->click();
  EXPECT_FLOAT_EQ(p.music->value(), 0.8f);
  EXPECT_FLOAT_EQ(p.effects->value(), 0.5f);
  EXPECT_FLOAT_EQ(mixerValue(w, "MusicVolume"), 0.8f);
  EXPECT_FLOAT_EQ(mixerValue(w, "SFXVolume"), 0.5f);
  EXPECT_FALSE(p.panel->activeSelf());

  p.panel->setActive(true);
  p.music->setValue(0.3f);
  p.effects->setValue(0.1f);
  p.save->click();
  EXPECT_FALSE(p.panel->activeSelf());
  // Reads the file itself, since the record in memory could hold the new volumes without a save
  // having taken place.
  const auto onDisk = OVL_SaveSystem::Inspect(w.data / OVL_SaveSystem::kSaveFileName);
  ASSERT_EQ(onDisk.state, OVL_SaveSystem::FileState::Ok);
  EXPECT_FLOAT_EQ(onDisk.record->MusicVolume, 0.3f);
  EXPECT_FLOAT_EQ(onDisk.record->SFXVolume, 0.1f);
  EXPECT_FLOAT_EQ(mixerValue(w, "MusicVolume"), 0.3f);
}

// No Audio is built here, so the panel has no controller to pass a volume to: the slider moves to
// 0.25 while the mixer stays at 1.0, and Discard still puts the slider back.
TEST(OVL_GameSettings, WithoutASoundControllerSlidersOnlyMove) {
  FlowWorld w;
  SaveData::Instance = std::make_shared<SaveData>();
  SettingsPanel p(w);
  p.panel->setActive(true);
  p.music->setValue(0.25f);
  EXPECT_FLOAT_EQ(mixerValue(w, "MusicVolume"), 1.0f);
  p.discard->click();
  EXPECT_FLOAT_EQ(p.music->value(), 1.0f);
}

}  // namespace
