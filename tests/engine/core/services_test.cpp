// Engine services: one per type and engine, found by type; replaced by a second
// setService of the type; gone, in reverse order, when the engine goes, and absent
// to lookups from their own destructors on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace {

using Journal = std::vector<std::string>;

// Writes what it finds of both service types while it is destroyed.
template <int N>
struct Service {
  Service(Journal& j, std::string n) : journal(j), name(std::move(n)) {}
  ~Service();
  Journal& journal;
  std::string name;
  eng::Engine* engine = nullptr;
};
using First = Service<1>;
using Second = Service<2>;

std::string found(const First* f, const Second* s) {
  return std::string(f ? f->name : "-") + "," + (s ? s->name : "-");
}

template <int N>
Service<N>::~Service() {
  if (engine)
    journal.push_back(name + " gone, finds " + found(engine->service<First>(), engine->service<Second>()));
}

TEST(EngineServices, EachTypeFindsItsOwnServiceUntilItIsReplacedOrTheEngineGoes) {
  Journal journal;
  {
    eng::Engine engine;
    eng::Engine other;
    EXPECT_EQ(engine.service<First>(), nullptr);
    auto& first = engine.setService(std::make_unique<First>(journal, "first"));
    first.engine = &engine;
    EXPECT_EQ(engine.service<First>(), &first);
    EXPECT_EQ(engine.service<const First>(), &first);
    EXPECT_EQ(engine.service<Second>(), nullptr);
    EXPECT_EQ(other.service<First>(), nullptr);  // per engine
    auto& second = engine.setService(std::make_unique<Second>(journal, "second"));
    second.engine = &engine;
    auto& elsewhere = other.setService(std::make_unique<Second>(journal, "elsewhere"));
    EXPECT_EQ(engine.service<Second>(), &second);
    EXPECT_EQ(other.service<Second>(), &elsewhere);

    // A replaced service goes at once; while it goes, its successor is the one found.
    auto& again = engine.setService(std::make_unique<First>(journal, "again"));
    again.engine = &engine;
    EXPECT_EQ(journal, (Journal{"first gone, finds again,second"}));
    EXPECT_EQ(engine.service<First>(), &again);
  }
  // Reverse order of registration; each is absent from its own destructor on.
  EXPECT_EQ(journal, (Journal{"first gone, finds again,second", "again gone, finds -,second",
                              "second gone, finds -,-"}));
}

}  // namespace
