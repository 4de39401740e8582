// Events: removing exactly one handler, handlers added or removed while the event
// is raised, self-removing handlers, ids, addUnique, and an event destroyed by its
// own handler.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.hpp"

namespace {

struct Listener {
  std::vector<std::string>* log;
  std::string name;
  void onA(int v) { log->push_back(name + ".a" + std::to_string(v)); }
  void onB(int v) { log->push_back(name + ".b" + std::to_string(v)); }
};

TEST(Event, RemovesExactlyTheHandlerOfThatObjectAndMember) {
  std::vector<std::string> log;
  Listener x{&log, "x"}, y{&log, "y"};
  eng::Event<int> e;
  // Each later registration shares one half with the first, the object or the member, so the
  // removal has to compare both.
  e.add(&x, &Listener::onA);
  e.add(&x, &Listener::onB);
  e.add(&y, &Listener::onA);
  EXPECT_TRUE(e.remove(&x, &Listener::onA));
  EXPECT_FALSE(e.remove(&x, &Listener::onA)) << "already gone";
  e.raise(1);
  EXPECT_EQ(log, (std::vector<std::string>{"x.b1", "y.a1"}));
}

TEST(Event, HandlerRemovedDuringRaiseDoesNotRunAfterwardsAndAddedOnesWait) {
  std::vector<std::string> log;
  Listener late{&log, "late"}, added{&log, "added"};
  eng::Event<int> e;
  // Has to be registered before late: it takes late out before its turn comes and adds a handler
  // in the middle of the round.
  e.add([&](int) {
    log.push_back("first");
    e.remove(&late, &Listener::onA);
    e.add(&added, &Listener::onA);
  });
  e.add(&late, &Listener::onA);
  e.raise(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  log.clear();
  // This round registers the added handler a second time, but that copy waits for a later raise,
  // so the log holds "added.a2" once.
  e.raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "added.a2"}));
}

TEST(Event, SelfRemovingHandlerAndIdsAndAddUnique) {
  eng::Event<> e;
  int runs = 0;
  eng::Event<>::Id id = 0;
  // The id is captured by reference because add() returns it only after the lambda exists; by the
  // first raise it is set.
  id = e.add([&] {
    ++runs;
    e.remove(id);
  });
  e.raise();
  e.raise();
  EXPECT_EQ(runs, 1);
  std::vector<std::string> log;
  Listener x{&log, "x"};
  eng::Event<int> f;
  f.addUnique(&x, &Listener::onA);
  f.addUnique(&x, &Listener::onA);
  f.raise(3);
  EXPECT_EQ(log, (std::vector<std::string>{"x.a3"}));
}

TEST(Event, AHandlerMayDestroyTheEventItIsRaisedFrom) {
  auto owner = std::make_unique<eng::Event<>>();
  int later = 0;
  // Captures the owning pointer by reference, so the reset destroys the event in the middle of
  // raise(), with one more handler still waiting.
  owner->add([&] { owner.reset(); });
  owner->add([&] { ++later; });
  owner->raise();  // must not touch the freed event (the address sanitizer checks it)
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(later, 0) << "handlers of a destroyed event do not run";
}

}  // namespace
