// The flow components as a scene file authors them: panel references, the sound
// controller's clips and sources, the settings panel's sliders, all bound before
// the components are created.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/effects_source.hpp"
#include "engine/audio/music_source.hpp"
#include "engine/core/scene_object.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/kit/flow/flow_world.hpp"
#include "game/kit/flow/ovl_interface_controller.hpp"
#include "game/kit/progress/ovl_game_settings.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"

namespace {

using flow_testing::FlowWorld;
using Quorlin::Ovalon::OVL_GameSettings;
using Quorlin::Ovalon::OVL_InterfaceController;
using Quorlin::Ovalon::OVL_SFXController;

// Components refer to objects by id, and the settings panel names its children before they appear
// in the text, so references can't be resolved in a single pass from top to bottom. The panels'
// active flags are deliberately the reverse of the state expected after set-up: the menu is off
// and the other two are on. "audio" names its own object, which carries both sources.
const char* kScene = R"({
  "objects": [
    { "id": "menu", "name": "MainMenu", "active": false },
    { "id": "select", "name": "PlayerSelection" },
    { "id": "play", "name": "GamePlay" },
    { "id": "ui", "name": "Interface", "components": [
      { "type": "OVL_InterfaceController",
        "fields": { "MainMenu": "menu", "PlayerSelection": "select", "GamePlay": "play" } } ] },
    { "id": "audio", "name": "SFXController", "components": [
      { "type": "MusicSource", "fields": { "clip": "Sounds/MenuMusic", "loop": true } },
      { "type": "EffectsSource" },
      { "type": "OVL_SFXController", "fields": {
        "SoundFadeDuration": 0.75, "MenusMusicVolume": 0.6, "GamePlayVolume": 0.5,
        "SplashScreen": "Sounds/Splash", "MenusMusic": "Sounds/MenuMusic",
        "GamePlayMusic": "Sounds/GamePlayMusic", "LevelComplete": "Sounds/LevelComplete",
        "LevelFailed": "Sounds/LevelFailed", "CountDown": "Sounds/CountDown",
        "positionCorrect": "Sounds/PositionCorrect", "positionFalse": "Sounds/PositionFalse",
        "ButtonPress": "Sounds/ButtonPress", "VirtualItemPurchase": "Sounds/ItemPurchase",
        "BGAudioSource": "audio", "SFXAudioSource": "audio" } } ] },
    { "id": "settings", "name": "Settings", "active": false, "components": [
      { "type": "OVL_GameSettings", "fields": { "MusicSlider": "music", "SFXSlider": "sfx",
                                                "SaveButton": "save", "DiscardButton": "discard" } } ],
      "children": [
        { "id": "music", "name": "Music", "components": [ { "type": "Slider" } ] },
        { "id": "sfx", "name": "Effects", "components": [ { "type": "Slider" } ] },
        { "id": "save", "name": "Save", "components": [ { "type": "Button" } ] },
        { "id": "discard", "name": "Discard", "components": [ { "type": "Button" } ] } ] },
    { "id": "ads", "name": "Brisola", "components": [ { "type": "Brisola" } ] }
  ]
})";

TEST(FlowSceneFile, EveryFlowComponentCanBeAuthoredWithItsFields) {
  FlowWorld w;
  // Capturing starts before the build so that errors logged while components are created are
  // caught as well as the problems the build counts.
  eng::LogCapture log;
  const int problems = eng::SceneFiles::buildScene(*w.engine, w.registry, nlohmann::json::parse(kScene),
                                                   *w.engine->activeScene(), "scene \"FlowTest\"");
  EXPECT_EQ(problems, 0);
  for (const auto& l : log.lines()) EXPECT_NE(l.level, eng::LogLevel::Error) << l.text;

  OVL_InterfaceController* ui = OVL_InterfaceController::Instance();
  ASSERT_NE(ui, nullptr);
  // The scene authors the menu inactive and the other two active, so all three flags must have
  // flipped. No frame is run after the build, so the controller's set-up has to happen within it.
  EXPECT_TRUE(ui->MainMenu->activeSelf()) << "the references were bound before its set-up ran";
  EXPECT_FALSE(ui->PlayerSelection->activeSelf());
  EXPECT_FALSE(ui->GamePlay->activeSelf());

  OVL_SFXController* sfx = OVL_SFXController::Instance();
  ASSERT_NE(sfx, nullptr);
  EXPECT_FLOAT_EQ(sfx->SoundFadeDuration, 0.75f);
  EXPECT_FLOAT_EQ(sfx->GamePlayVolume, 0.5f);
  // Both fields hold the same id, "audio". Each must end up with the component of its own type on
  // that object, the music source for one and the effects source for the other.
  ASSERT_TRUE(sfx->BGAudioSource);
  ASSERT_TRUE(sfx->SFXAudioSource);
  ASSERT_TRUE(sfx->VirtualItemPurchase);
  EXPECT_EQ(sfx->VirtualItemPurchase->resourcePath(), "Sounds/ItemPurchase");
  ASSERT_TRUE(sfx->BGAudioSource->clip);
  // The source's own clip and the controller's MenusMusic name the same path, so this holds
  // whichever of them set the clip last.
  EXPECT_EQ(sfx->BGAudioSource->clip->resourcePath(), "Sounds/MenuMusic");
  // Follows one sound all the way: the type selects the clip bound from the "CountDown" field, and
  // that clip must then be the one playing on the effects source.
  sfx->PlaySingleSFX(Quorlin::Ovalon::Generic::SoundType::CountDown);
  EXPECT_EQ(sfx->SFXAudioSource->playingClip()->resourcePath(), "Sounds/CountDown");

  ASSERT_NE(Quorlin::Brisola::Brisola::Instance(), nullptr);

  // The settings object is authored inactive and nothing here activates it, so the search has to
  // be told to include inactive objects; without that the panel would not be found.
  auto panels = w.engine->findAll<OVL_GameSettings>(true);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_TRUE(panels[0]->MusicSlider && panels[0]->SFXSlider && panels[0]->SaveButton &&
              panels[0]->DiscardButton);
}

}  // namespace
