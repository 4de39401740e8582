// The level validator on the shipped gameplay scene and on fixtures that break
// one rule each.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/puzzle/level_validator.hpp"
#include "puzzle_world.hpp"

using puzzle_testing::PuzzleWorld;

namespace {

// Depth-first search by id through the nested "children" arrays, giving nullptr when nothing
// matches. The pointer leads into the caller's JSON, so a case can edit the object in place, but
// it goes stale once an array holding that object grows or shrinks.
nlohmann::json* findObject(nlohmann::json& list, const std::string& id) {
  for (auto& o : list) {
    if (o.value("id", "") == id) return &o;
    if (o.contains("children"))
      if (auto* found = findObject(o["children"], id)) return found;
  }
  return nullptr;
}
// Gives the editable fields of the first component of the given type. The id must exist in the
// scene, since findObject's result is dereferenced here; an absent type throws, so a case fails
// loudly instead of editing nothing.
nlohmann::json& fieldsOf(nlohmann::json& scene, const std::string& id, const std::string& type) {
  for (auto& c : (*findObject(scene["objects"], id))["components"])
    if (c["type"] == type) return c["fields"];
  throw std::runtime_error("no " + type + " on " + id);
}

// Each fault ends with a newline, so a search for text without one can only match inside a single
// fault line.
std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

}  // namespace

TEST(LevelValidator, TheFiveShippedLevelsAreSound) {
  PuzzleWorld w;
  const auto faults = validateLevels(*w.engine);
  EXPECT_TRUE(faults.empty()) << joined(faults);
  // The check shows each scenery in turn and then restores what was shown.
  EXPECT_TRUE(w.manager().allLevels[0]->activeSelf());
  EXPECT_FALSE(w.manager().allLevels[1]->activeSelf());
}

// One way to spoil the scene: breakIt edits the scene JSON before the world is built from it.
struct BrokenCase {
  const char* name;
  std::function<void(nlohmann::json&)> breakIt;
  const char* expected;  // part of the fault line
};

// GoogleTest finds this overload by argument type and prints the case name instead of the struct's
// raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenLevel : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenLevel, IsReportedWithAClearLine) {
  const BrokenCase& c = GetParam();
  // Held by value, so the edits of one case do not reach the next.
  nlohmann::json scene = puzzle_testing::gamePlaySceneJson();
  c.breakIt(scene);
  PuzzleWorld w({}, &scene);
  const auto faults = validateLevels(*w.engine);
  ASSERT_FALSE(faults.empty());
  // One break may raise several faults, so the expected text is searched for among all of them
  // rather than compared with the whole list.
  EXPECT_NE(joined(faults).find(c.expected), std::string::npos) << joined(faults);
}

INSTANTIATE_TEST_SUITE_P(
    Puzzle, BrokenLevel,
    ::testing::Values(
        BrokenCase{
            "KindWithoutPosition",
            [](nlohmann::json& s) {
              fieldsOf(s, "DragSystem",
                       "DragableObject")["ObjectsList"][1]["levelObjects"][0]["dragableObjType"] = 4;
            },
            "level 2 (index 1): loose object 'L2_Loose_Drum1' is of kind 4, but no position of that kind"},
        BrokenCase{"EmptyQueue",
                   [](nlohmann::json& s) {
                     fieldsOf(s, "DragSystem", "DragableObject")["ObjectsList"][3]["levelObjects"] =
                         nlohmann::json::array();
                   },
                   "level 4 (index 3): the object queue is empty"},
        BrokenCase{
            "UnlistedPosition",
            [](nlohmann::json& s) {
              // Only the fourth list entry goes; the tagged object stays in the scenery, so the
              // two sides disagree.
              auto& list = fieldsOf(s, "PuzzleManager", "Manager")["objectsPosition"][2]["levelObjects"];
              list.erase(list.begin() + 3);
            },
            "level 3 (index 2): 'L3_Spot_Ball2' is tagged 'objPosition' in the scenery but missing from the "
            "position list"},
        BrokenCase{"DuplicateName",
                   [](nlohmann::json& s) {
                     (*findObject(s["objects"], "L4_Spot_Drum1"))["name"] = "L4_Spot_Crate1";
                   },
                   "level 4 (index 3): two positions are named 'L4_Spot_Crate1'"},
        BrokenCase{"LooseObjectAtFullScale",
                   [](nlohmann::json& s) { (*findObject(s["objects"], "L5_Loose_Ring2"))["scale"] = 1; },
                   "level 5 (index 4): loose object 'L5_Loose_Ring2' starts at scale (1, 1, 1) instead of 0"},
        BrokenCase{
            "PositionAboveTheTarget",
            [](nlohmann::json& s) {
              // High above the orbit target: steeper than the rig's 55 degrees.
              (*findObject(s["objects"], "L1_Spot_Ball1"))["position"] = {3.2, 12.0, 0.0};
            },
            "level 1 (index 0): position 'L1_Spot_Ball1' cannot be aimed at from any camera angle within "
            "the rig's limits"},
        BrokenCase{"PositionHiddenBehindAWall",
                   [](nlohmann::json& s) {
                     // A solid wall all round the orbit target, between it and the spots.
                     auto& children = (*findObject(s["objects"], "Level1"))["children"];
                     // The braces build a JSON object from key and value pairs, and the extra pair
                     // around the component makes "components" an array of one. The wall is a
                     // child of Level1, so it belongs to that level's scenery.
                     children.push_back(
                         {{"id", "Wall"},
                          {"position", {0.0, 1.0, 0.0}},
                          {"components", {{{"type", "SphereCollider"}, {"fields", {{"radius", 2.0}}}}}}});
                   },
                   "level 1 (index 0): position 'L1_Spot_Crate1' cannot be aimed at"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });
