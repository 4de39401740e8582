// Animators authored in files: tracks on UI properties of the object or a named
// child, speed parameters, trigger and end transitions, named events delivered to
// the object's receivers, and warnings for tracks that cannot bind.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/anim_components.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_components.hpp"
#include "engine/ui/ui_group.hpp"

namespace {

// Created by the registry from the type name in the template, like the built-in components. Each
// message is copied into a string, so the list does not depend on how long the caller's view stays
// valid.
struct Receiver : eng::Component, eng::AnimationMessageReceiver {
  std::vector<std::string> messages;
  void onAnimationMessage(std::string_view m) override { messages.emplace_back(m); }
};

// Keys are [time, value] pairs. Two tracks of "On" are wrong on purpose, one with a missing child
// and one with an unknown property; the others must still bind and play.
const char* kTemplate = R"({ "object": {
  "name": "Blink",
  "components": [
    { "type": "UiGroup" },
    { "type": "Receiver" },
    { "type": "Animator", "fields": {
      "defaultState": "Off",
      "states": [
        { "name": "Off", "tracks": [ { "property": "UiGroup.alpha", "keys": [[0, 0]] } ] },
        { "name": "On", "length": 1, "speedParameter": "Speed",
          "tracks": [ { "property": "UiGroup.alpha", "keys": [[0, 0], [1, 1]] },
                      { "target": "Dot", "property": "Graphic.alpha", "keys": [[0, 1], [1, 0]] },
                      { "property": "UiGroup.blocksInput", "keys": [[0, 1], [1, 0]] },
                      { "target": "Nowhere", "property": "UiGroup.alpha", "keys": [[0, 0]] },
                      { "property": "Transform.spin", "keys": [[0, 0]] } ],
          "events": [ { "time": 0.5, "message": "Half" }, { "time": 1, "message": "End" } ] } ],
      "transitions": [ { "from": "Off", "trigger": "Go", "to": "On" } ],
      "endTransitions": [ { "from": "On", "to": "Off" } ] } } ],
  "children": [ { "name": "Dot", "components": [ { "type": "Image" } ] } ] } })";

TEST(AnimatorFile, AnAuthoredAnimatorDrivesItsTracksTransitionsAndEvents) {
  eng::log::setEcho(false);
  eng::ComponentRegistry registry;
  eng::registerUiComponents(registry);
  eng::registerAnimComponents(registry);
  // Types are looked up by name while the template is instantiated, so every type it uses has to
  // be registered before that, including this test's own.
  registry.add<Receiver>("Receiver");
  eng::Engine engine;
  engine.registerScene("Main", [](eng::Engine&, eng::Scene&) { return true; });
  engine.loadSceneNow("Main");

  // The capture must exist before the template is instantiated, since the binding warnings are
  // logged during that call.
  eng::LogCapture log;
  eng::ObjectTemplate t{"Blink", nlohmann::json::parse(kTemplate)["object"]};
  eng::SceneObject* o = eng::instantiateTemplate(engine, registry, t);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(log.contains("names no child 'Nowhere'"));
  EXPECT_TRUE(log.contains("\"Transform.spin\" is not a known property"));

  auto* animator = o->getComponent<eng::Animator>();
  auto* group = o->getComponent<eng::UiGroup>();
  auto* dot = o->findChild("Dot")->getComponent<eng::Image>();
  auto* receiver = o->getComponent<Receiver>();
  ASSERT_TRUE(animator && group && dot && receiver);

  engine.frame(0.1);
  EXPECT_EQ(animator->currentState(), "Off");
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);

  animator->setFloat("Speed", 2.0f);  // the one-second clip lasts half a second
  animator->setTrigger("Go");
  // 0.125 s at speed 2 is 0.25 s of clip time, so the group's alpha has risen to 0.25 and the
  // dot's has fallen to 0.75. The blocksInput track stands at 0.75 too, which still reads as true.
  engine.frame(0.125);
  EXPECT_EQ(animator->currentState(), "On");
  EXPECT_NEAR(group->alpha, 0.25f, 1e-5f);
  EXPECT_NEAR(dot->color.a, 0.75f, 1e-5f);
  EXPECT_TRUE(group->blocksInput);
  EXPECT_TRUE(receiver->messages.empty());
  // Real time is now 0.275 s, so clip time is 0.55, just past the event at 0.5.
  engine.frame(0.15);
  EXPECT_EQ(receiver->messages, std::vector<std::string>{"Half"});
  // Clip time would reach 1.05, past the end at 1. The event placed exactly at the end still
  // arrives, and "Half" is not sent again. "Off" has no blocksInput track, so the false checked
  // below is the last value that "On" wrote.
  engine.frame(0.25);
  EXPECT_EQ(receiver->messages, (std::vector<std::string>{"Half", "End"}));
  EXPECT_FALSE(group->blocksInput);
  EXPECT_EQ(animator->currentState(), "Off") << "the end transition was taken";
}

}  // namespace
