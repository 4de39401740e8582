// Singleton<T>::Instance(): cached first-of-type lookup that never creates one.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/shared/singleton.hpp"

namespace {

// Follows the cached lookup of Singleton through scene changes and destruction. Each scene builder
// adds a Keeper with its own tag, so the tag shows which component Instance() found. A live
// component is returned again, a destroyed one is passed over for another, and with none left the
// answer is null.
class Keeper : public Singleton<Keeper> {
 public:
  int tag = 0;
};

struct SingletonTest : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    engine.registerScene("First", [](eng::Engine& e, eng::Scene& s) {
      e.createObject("keeper", &s)->addComponent<Keeper>()->tag = 1;
      return true;
    });
    engine.registerScene("Second", [](eng::Engine& e, eng::Scene& s) {
      e.createObject("keeper", &s)->addComponent<Keeper>()->tag = 2;
      return true;
    });
    engine.registerScene("Empty", [](eng::Engine&, eng::Scene&) { return true; });
  }
  void step() { engine.frame(1.0 / 60.0); }
  eng::Engine engine;
};

TEST_F(SingletonTest, FindsTheSameComponentTwiceThenTheNextScenesAfterDestruction) {
  ASSERT_TRUE(engine.loadSceneNow("First"));
  Keeper* first = Keeper::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->tag, 1);
  EXPECT_EQ(Keeper::Instance(), first);

  engine.loadScene("Second");
  // The requested scene change takes effect in this frame, so the lookup has to come after it.
  step();
  Keeper* second = Keeper::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->tag, 2) << "the destroyed first-scene component must not be returned";

  engine.loadScene("Empty");
  step();
  EXPECT_EQ(Keeper::Instance(), nullptr) << "Instance never creates a component";
}

TEST_F(SingletonTest, ADestroyRequestedThisFrameAlreadyReadsAsAbsent) {
  ASSERT_TRUE(engine.loadSceneNow("First"));
  Keeper* first = Keeper::Instance();
  ASSERT_NE(first, nullptr);
  // Made while the first is alive, so tag 3 can be returned only if the first is passed over.
  auto* other = engine.createObject("later")->addComponent<Keeper>();
  other->tag = 3;
  // No frame runs before the next lookup, so the request alone must be enough to hide the
  // component.
  engine.destroy(&first->object());
  Keeper* next = Keeper::Instance();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->tag, 3);
}

}  // namespace
