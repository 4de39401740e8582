// Component registry: every field kind over a table of values, malformed values
// reported with their field path while the rest still loads, creation by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "engine/core/log.hpp"
#include "engine/io/component_registry.hpp"

namespace {

// The values leave a gap between 0 and 5, so a number has to match an entry to be accepted: 5
// reads as Sphere, while 3 is refused even though it lies between the two.
enum class Kind { Cube, Sphere = 5 };
enum class Plain { A, B, C };  // no name table: integers only

struct Color {
  int r = 0, g = 0, b = 0;
};

}  // namespace

// The specialization sits outside the unnamed namespace because it has to be declared in a
// namespace that encloses eng's template, and ahead of the fixture that registers a Kind field.
// The order of the entries is also the order in the error text, "Cube, Sphere".
template <>
struct eng::EnumNames<Kind> {
  static constexpr std::pair<Kind, std::string_view> entries[] = {{Kind::Cube, "Cube"},
                                                                  {Kind::Sphere, "Sphere"}};
};

// A custom kind: "#rrggbb" strings.
template <>
struct eng::FieldKind<Color> {
  // Writes `out` only once the shape check has passed, so a refused value such as "red" leaves the
  // colour at its default. There is no matching write(), which is why writeRecord leaves the field
  // out.
  static void read(const nlohmann::json& v, Color& out, eng::FieldReader& reader) {
    // The order of the tests matters: get<std::string>() throws on a value that is not a string,
    // so is_string() has to come first. Seven characters are the '#' and three pairs of digits.
    if (!v.is_string() || v.get<std::string>().size() != 7 || v.get<std::string>()[0] != '#')
      return reader.fail("expected a colour \"#rrggbb\"");
    const auto s = v.get<std::string>();
    // Each pair is parsed in base 16: "#ff8001" splits into "ff", "80" and "01", giving 255, 128
    // and 1.
    out = {std::stoi(s.substr(1, 2), nullptr, 16), std::stoi(s.substr(3, 2), nullptr, 16),
           std::stoi(s.substr(5, 2), nullptr, 16)};
  }
};

namespace {

// The defaults differ from an empty string and from zero, so a test can tell a key that was
// missing from a member that was merely cleared.
struct Level {
  std::string objectType = "none";
  int count = 1;
};

// One member for each kind of field under test. Many defaults are not zero (7 for `small`, 5 for
// `big`), so a check that the default was kept would notice a failed read that stored 0.
struct Everything {
  int i = 1;
  unsigned char small = 7;
  std::int64_t big = 5;
  std::uint64_t ubig = 5;
  float f = 0.5f;
  double d = 0.25;
  bool b = false;
  std::string s = "default";
  Kind kind = Kind::Cube;
  Plain plain = Plain::A;
  glm::vec2 v2{0.0f};
  glm::vec3 v3{0.0f};
  glm::vec4 v4{0.0f};
  std::vector<int> ints;
  std::vector<bool> flags;
  std::vector<Kind> kinds;
  std::vector<glm::vec3> points;
  std::vector<std::vector<int>> grid;
  Level level;
  std::vector<Level> levels;
  Color color;
  eng::Ref<eng::SceneObject> target;
};

// GoogleTest builds a new fixture for each test, so the registry starts afresh and the types one
// test adds or replaces cannot reach another.
struct RegistryTest : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    registry.record<Level>("Level").field("objectType", &Level::objectType).field("count", &Level::count);
    // Each call pairs a JSON key with a pointer to a member. The key is also what the error lines
    // print as the field's path, so renaming one here changes the texts expected below.
    registry.record<Everything>("Everything")
        .field("i", &Everything::i)
        .field("small", &Everything::small)
        .field("big", &Everything::big)
        .field("ubig", &Everything::ubig)
        .field("f", &Everything::f)
        .field("d", &Everything::d)
        .field("b", &Everything::b)
        .field("s", &Everything::s)
        .field("kind", &Everything::kind)
        .field("plain", &Everything::plain)
        .field("v2", &Everything::v2)
        .field("v3", &Everything::v3)
        .field("v4", &Everything::v4)
        .field("ints", &Everything::ints)
        .field("flags", &Everything::flags)
        .field("kinds", &Everything::kinds)
        .field("points", &Everything::points)
        .field("grid", &Everything::grid)
        .field("level", &Everything::level)
        .field("levels", &Everything::levels)
        .field("color", &Everything::color)
        .field("target", &Everything::target);
  }
  eng::ComponentRegistry registry;
};

TEST_F(RegistryTest, EveryFieldKindReadsItsJsonForms) {
  // The two large floats are values a double holds exactly: -2^63 is the lowest 64-bit integer,
  // and 18446744073709549568 is 2^64 - 2048, the greatest double below 2^64. They mark the last
  // whole-number floats that still convert.
  const struct {
    const char* json;
    std::function<bool(const Everything&)> check;
  } cases[] = {
      {R"({"i": 3})", [](auto& e) { return e.i == 3; }},
      {R"({"i": 3.0})", [](auto& e) { return e.i == 3; }},
      {R"({"i": -2147483648})", [](auto& e) { return e.i == -2147483648; }},
      {R"({"small": 255})", [](auto& e) { return e.small == 255; }},
      {R"({"big": -9223372036854775808.0})", [](auto& e) { return e.big == INT64_MIN; }},
      {R"({"ubig": 18446744073709549568.0})", [](auto& e) { return e.ubig == 18446744073709549568ull; }},
      {R"({"f": 2})", [](auto& e) { return e.f == 2.0f; }},
      {R"({"d": 1e-3})", [](auto& e) { return e.d == 1e-3; }},
      {R"({"b": true})", [](auto& e) { return e.b; }},
      {R"({"b": 1})", [](auto& e) { return e.b; }},
      {R"({"s": "h\u00e9llo"})", [](auto& e) { return e.s == "h\xc3\xa9llo"; }},
      {R"({"s": ""})", [](auto& e) { return e.s.empty(); }},
      {R"({"kind": "Sphere"})", [](auto& e) { return e.kind == Kind::Sphere; }},
      {R"({"kind": 5})", [](auto& e) { return e.kind == Kind::Sphere; }},
      {R"({"plain": 2})", [](auto& e) { return e.plain == Plain::C; }},
      {R"({"v2": [1, 2]})", [](auto& e) { return e.v2 == glm::vec2(1, 2); }},
      {R"({"v3": {"x": 1, "z": 3}})", [](auto& e) { return e.v3 == glm::vec3(1, 0, 3); }},
      {R"({"v4": [1, 2, 3, 4.5]})", [](auto& e) { return e.v4 == glm::vec4(1, 2, 3, 4.5f); }},
      {R"({"ints": [1, 2, 3]})",
       [](auto& e) {
         return e.ints == std::vector<int>{1, 2, 3};
       }},
      {R"({"ints": []})", [](auto& e) { return e.ints.empty(); }},
      {R"({"flags": [true, false, true]})",
       [](auto& e) {
         return e.flags == std::vector<bool>{true, false, true};
       }},
      {R"({"kinds": ["Sphere", "Cube"]})",
       [](auto& e) {
         return e.kinds == std::vector<Kind>{Kind::Sphere, Kind::Cube};
       }},
      {R"({"points": [[1, 2, 3], [4, 5, 6]]})",
       [](auto& e) { return e.points.size() == 2 && e.points[1] == glm::vec3(4, 5, 6); }},
      {R"({"grid": [[1], [2, 3]]})",
       [](auto& e) {
         return e.grid == std::vector<std::vector<int>>{{1}, {2, 3}};
       }},
      {R"({"level": {"objectType": "Cup"}})",
       [](auto& e) { return e.level.objectType == "Cup" && e.level.count == 1; }},
      {R"({"levels": [{"objectType": "A"}, {"count": 3}]})",
       [](auto& e) {
         // Each element starts from a default Level, not from the element before it: the second
         // one gives only `count`, so its objectType is "none" and not "A".
         return e.levels.size() == 2 && e.levels[0].objectType == "A" && e.levels[1].objectType == "none" &&
                e.levels[1].count == 3;
       }},
      {R"({"color": "#ff8001"})",
       [](auto& e) { return e.color.r == 255 && e.color.g == 128 && e.color.b == 1; }},
      // Unknown keys are ignored and missing keys keep the defaults.
      {R"({"unknown": [1, {"x": 2}], "Level": 4})",
       [](auto& e) { return e.i == 1 && e.s == "default" && e.level.objectType == "none"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Capture and record are made anew for each row, so neither a logged line nor a value from an
    // earlier row can satisfy or spoil this one.
    eng::LogCapture log;
    Everything e;
    EXPECT_TRUE(registry.readRecord(nlohmann::json::parse(c.json), e, "asset \"Test\""));
    EXPECT_TRUE(c.check(e));
    // The streamed text is evaluated only when the expectation fails, that is when at least one
    // line exists, so indexing the first line does not touch an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
  }
}

TEST_F(RegistryTest, MalformedValuesNameTheFieldKeepDefaultsAndTheRestLoads) {
  // Range errors have two wordings. 2147483648 is still an integer in JSON and is "out of range"
  // for an int, but 18446744073709551616 does not fit 64 bits, so the parser stores it as a double
  // and the reader answers "expected an integer".
  const struct {
    const char* json;
    const char* line;  // the whole error line
    std::function<bool(const Everything&)> keptDefault;
  } cases[] = {
      {R"({"i": "3"})", R"(asset "Test" field "i": expected an integer)", [](auto& e) { return e.i == 1; }},
      {R"({"i": 3.5})", R"(asset "Test" field "i": expected an integer)", [](auto& e) { return e.i == 1; }},
      {R"({"i": 2147483648})", R"(asset "Test" field "i": integer out of range)",
       [](auto& e) { return e.i == 1; }},
      {R"({"small": 256})", R"(asset "Test" field "small": integer out of range)",
       [](auto& e) { return e.small == 7; }},
      {R"({"small": -1})", R"(asset "Test" field "small": integer out of range)",
       [](auto& e) { return e.small == 7; }},
      // Whole numbers written as floats just past a 64-bit range (2^63, 2^64): refused,
      // not converted (which would be undefined).
      {R"({"big": 9223372036854775808.0})", R"(asset "Test" field "big": expected an integer)",
       [](auto& e) { return e.big == 5; }},
      {R"({"ubig": 18446744073709551616})", R"(asset "Test" field "ubig": expected an integer)",
       [](auto& e) { return e.ubig == 5; }},
      {R"({"b": "yes"})", R"(asset "Test" field "b": expected true or false)", [](auto& e) { return !e.b; }},
      {R"({"b": 2})", R"(asset "Test" field "b": expected true or false)", [](auto& e) { return !e.b; }},
      {R"({"s": 5})", R"(asset "Test" field "s": expected a string)",
       [](auto& e) { return e.s == "default"; }},
      {R"({"f": null})", R"(asset "Test" field "f": expected a number)", [](auto& e) { return e.f == 0.5f; }},
      {R"({"kind": "Pyramid"})", R"(asset "Test" field "kind": "Pyramid" is not one of Cube, Sphere)",
       [](auto& e) { return e.kind == Kind::Cube; }},
      {R"({"kind": "sphere"})", R"(asset "Test" field "kind": "sphere" is not one of Cube, Sphere)",
       [](auto& e) { return e.kind == Kind::Cube; }},
      {R"({"kind": 3})", R"(asset "Test" field "kind": 3 is not the value of any of Cube, Sphere)",
       [](auto& e) { return e.kind == Kind::Cube; }},
      {R"({"plain": "B"})", R"(asset "Test" field "plain": expected an integer)",
       [](auto& e) { return e.plain == Plain::A; }},
      {R"({"v3": [1, 2]})", R"(asset "Test" field "v3": expected an array of 3 numbers)",
       [](auto& e) { return e.v3 == glm::vec3(0); }},
      {R"({"v3": [1, "2", 3]})", R"(asset "Test" field "v3": expected an array of 3 numbers)",
       [](auto& e) { return e.v3 == glm::vec3(0); }},
      {R"({"ints": 4})", R"(asset "Test" field "ints": expected an array)",
       [](auto& e) { return e.ints.empty(); }},
      {R"({"ints": [1, "x", 3]})", R"(asset "Test" field "ints[1]": expected an integer)",
       [](auto& e) {
         // The bad element keeps its place with the value 0, so 3 stays at index 2 and does not
         // move up to index 1.
         return e.ints == std::vector<int>{1, 0, 3};
       }},
      {R"({"levels": [{"objectType": "A"}, {}, {"objectType": 7}]})",
       R"(asset "Test" field "levels[2].objectType": expected a string)",
       [](auto& e) {
         // A fault in one member does not drop its element: the list still has three entries, and
         // the last holds the default "none".
         return e.levels.size() == 3 && e.levels[0].objectType == "A" && e.levels[2].objectType == "none";
       }},
      {R"({"grid": [[1], [2, true]]})", R"(asset "Test" field "grid[1][1]": expected an integer)",
       [](auto& e) { return e.grid.size() == 2 && e.grid[1][0] == 2; }},
      {R"({"level": 3})", R"(asset "Test" field "level": expected an object (Level))",
       [](auto& e) { return e.level.objectType == "none"; }},
      {R"({"color": "red"})", R"(asset "Test" field "color": expected a colour "#rrggbb")",
       [](auto& e) { return e.color.r == 0; }},
      {R"({"target": "hearts"})",
       R"(asset "Test" field "target": object references are only possible inside a scene or template file)",
       [](auto& e) { return !e.target; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    nlohmann::json value = nlohmann::json::parse(c.json);
    // Adding a key by name needs a JSON object, which each row is. No row uses "d" itself, and 9.5
    // differs from the default 0.25, so the last check proves that reading went on past the error.
    value["d"] = 9.5;  // a sound field beside the broken one
    eng::LogCapture log;
    Everything e;
    EXPECT_FALSE(registry.readRecord(value, e, "asset \"Test\""));
    // An ASSERT, since the next lines index the first entry. Exactly one line also means that a
    // fault is not reported again by the enclosing array or record.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, c.line);
    EXPECT_TRUE(c.keptDefault(e));
    EXPECT_EQ(e.d, 9.5);
  }
}

TEST_F(RegistryTest, WrittenRecordsReadBackToTheSameValues) {
  Everything e;
  // The input uses the alternative forms on purpose: an enum as a number, a vector as an object
  // with a single axis, a list element with a key left out. The written side must bring them to
  // one form.
  ASSERT_TRUE(registry.readRecord(nlohmann::json::parse(R"({
      "i": -3, "small": 200, "f": 1.5, "d": 0.125, "b": true, "s": "x\"y", "kind": 5, "plain": 1,
      "v2": [1, 2], "v3": {"y": 4}, "v4": [1, 2, 3, 4], "ints": [3, 2], "flags": [false, true],
      "kinds": ["Sphere"], "points": [[1, 2, 3]], "grid": [[], [7]],
      "level": {"objectType": "Cup", "count": 2}, "levels": [{"count": 5}], "color": "#010203"})"),
                                  e, "asset \"Test\""));
  const nlohmann::json written = registry.writeRecord(e);
  EXPECT_EQ(written["kind"], "Sphere");  // names, not numbers
  EXPECT_EQ(written["plain"], 1);
  EXPECT_EQ(written["v3"], nlohmann::json::parse("[0, 4, 0]"));
  // Members the input left out are written with their defaults, so the output does not depend on
  // which keys were given.
  EXPECT_EQ(written["levels"], nlohmann::json::parse(R"([{"objectType": "none", "count": 5}])"));
  EXPECT_EQ(written["flags"], nlohmann::json::parse("[false, true]"));
  EXPECT_FALSE(written.contains("target"));  // references have no form outside a file
  EXPECT_FALSE(written.contains("color"));   // a custom kind without write()
  Everything back;
  EXPECT_TRUE(registry.readRecord(written, back, "asset \"Test\""));
  // The second write is compared as a whole, which covers each field that has a written form.
  // writeRecord keeps the field order in its result, so it is converted to plain nlohmann::json to
  // match the type of `written`.
  EXPECT_EQ(nlohmann::json(registry.writeRecord(back)), written);
  EXPECT_EQ(back.grid, e.grid);
  EXPECT_EQ(back.small, 200);
}

TEST_F(RegistryTest, AWholeRecordThatIsNotAnObjectIsOneError) {
  eng::LogCapture log;
  Everything e;
  EXPECT_FALSE(registry.readRecord(nlohmann::json::array({1, 2}), e, "asset \"Test\""));
  // The line has no field part because the record itself is at fault; the name in brackets is the
  // one it was registered under.
  EXPECT_EQ(log.lines().at(0).text, R"(asset "Test": expected an object (Everything))");
  EXPECT_EQ(log.lines().size(), 1u);
}

struct BaseMover : eng::Component {
  float speed = 1.0f;
};
struct Mover : BaseMover {
  int lane = 0;
};
struct Spinner : BaseMover {
  int turns = 0;
};

TEST_F(RegistryTest, ComponentsAreCreatedByNameWithTheirTypeName) {
  // &Mover::speed has the type of a pointer to a member of BaseMover, because that is where speed
  // is declared. The builder must therefore accept members of a base as well as Mover's own.
  registry.add<Mover>("Mover").field("speed", &Mover::speed).field("lane", &Mover::lane);
  auto made = registry.create("Mover");
  ASSERT_TRUE(made.component);
  EXPECT_EQ(made.component->typeName(), "Mover");
  auto* mover = dynamic_cast<Mover*>(made.component.get());
  ASSERT_NE(mover, nullptr);
  // `typed` is an untyped pointer that readFields writes through, so it must hold the address of
  // the Mover itself. The address of its Component base need not be the same.
  EXPECT_EQ(made.typed, static_cast<void*>(mover));
  // Inherited fields are written into the right object.
  eng::FieldReader reader(registry, "test");
  reader.readFields(*registry.find("Mover"), made.typed, nlohmann::json{{"speed", 4}, {"lane", 2}});
  EXPECT_EQ(mover->speed, 4.0f);
  EXPECT_EQ(mover->lane, 2);

  EXPECT_FALSE(registry.create("Nobody").component);
  EXPECT_FALSE(registry.create("Level").component);  // a record, not a component
}

TEST_F(RegistryTest, FieldsOfARegisteredBaseAreTakenOver) {
  registry.add<BaseMover>("BaseMover").field("speed", &BaseMover::speed);
  // Spinner does not list "speed" itself: fieldsOf copies it from the entry in the registry passed
  // in, so BaseMover is registered first.
  registry.add<Spinner>("Spinner").fieldsOf<BaseMover>(registry).field("turns", &Spinner::turns);
  auto made = registry.create("Spinner");
  eng::FieldReader reader(registry, "test");
  reader.readFields(*registry.find("Spinner"), made.typed, nlohmann::json{{"speed", 3}, {"turns", 2}});
  auto* spinner = dynamic_cast<Spinner*>(made.component.get());
  EXPECT_EQ(spinner->speed, 3.0f);
  EXPECT_EQ(spinner->turns, 2);
  EXPECT_EQ(reader.errors(), 0);
}

TEST_F(RegistryTest, RegisteringANameAgainReplacesTheEarlierType) {
  registry.add<Mover>("Thing");
  registry.add<Spinner>("Thing");
  // The created component is a temporary that lives until the end of the full expression, long
  // enough for the cast and the comparison.
  EXPECT_NE(dynamic_cast<Spinner*>(registry.create("Thing").component.get()), nullptr);
  // Lookup by type has to forget Mover too, or it would still lead to a type that no name creates.
  EXPECT_EQ(registry.find(std::type_index(typeid(Mover))), nullptr);
  // And a type registered under a new name loses the old one.
  registry.add<Spinner>("Spinner2");
  EXPECT_EQ(registry.find("Thing"), nullptr);
  EXPECT_EQ(registry.find(std::type_index(typeid(Spinner)))->name, "Spinner2");
}

}  // namespace

// A record that describes itself, and whose fields must come back in their order.
struct Described {
  // The members are deliberately not in alphabetical order: a JSON object that sorts its keys
  // would give apple, mango, zebra, and the comparison of the dumped text would fail.
  int zebra = 1;
  std::optional<std::string> apple;
  int mango = 3;
};
// Stands at global scope, outside the unnamed namespace, and before the definition of describe(),
// which needs the RecordFields specialization for Described to be declared already.
ENG_DESCRIBED_RECORD(Described, "Described");
void eng::RecordFields<Described>::describe(eng::FieldsBuilder<Described>& fields) {
  fields.field("zebra", &Described::zebra)
      .field("apple", &Described::apple)
      .field("mango", &Described::mango);
}

namespace {

// SetUp never registers Described; the registry gets its fields through describe(). The input
// names mango before apple and omits zebra, yet the output follows the order in describe() and
// includes zebra's default 1.
TEST_F(RegistryTest, ADescribedRecordNeedsNoRegistrationAndIsWrittenInFieldOrder) {
  Described d;
  ASSERT_TRUE(registry.readRecord(nlohmann::json::parse(R"({"mango": 9, "apple": "a"})"), d, "asset \"D\""));
  EXPECT_EQ(d.mango, 9);
  EXPECT_EQ(d.apple, "a");
  EXPECT_EQ(registry.writeRecord(d).dump(), R"({"zebra":1,"apple":"a","mango":9})");
  d.apple.reset();
  // An empty optional is written as null and keeps its place; the key is not dropped.
  EXPECT_EQ(registry.writeRecord(d).dump(), R"({"zebra":1,"apple":null,"mango":9})");
}

TEST_F(RegistryTest, UnknownKeysAreReportedOnlyWhileAValidatorAsksForThem) {
  // Read as a Level, only "count" is known. "objectTyp" and "levels" are both unknown at the top,
  // so the misspelt "cont" inside the list is never reached as a field.
  const auto text = nlohmann::json::parse(R"({"count": 2, "objectTyp": "Cup", "levels": [{"cont": 1}]})");
  eng::LogCapture log;
  Level quiet;
  EXPECT_TRUE(registry.readRecord(text, quiet, "asset \"L\"")) << "a game run skips unknown keys";
  EXPECT_EQ(quiet.count, 2);
  EXPECT_FALSE(log.contains("unknown key"));
  {
    // The object is never used by name: its lifetime is the switch. While it exists, an unknown
    // key is logged and makes readRecord return false, although the known fields are still stored.
    eng::FieldReader::UnknownKeys validating;
    Level checked;
    EXPECT_FALSE(registry.readRecord(text, checked, "asset \"L\""));
    EXPECT_EQ(checked.count, 2) << "known fields still load";
    EXPECT_TRUE(log.contains("asset \"L\" field \"objectTyp\": unknown key"));
    EXPECT_TRUE(log.contains("field \"levels\": unknown key")) << "Level has no field \"levels\"";
  }
  // Without this the lines logged while validating would still be captured, and the last check
  // would find them.
  log.clear();
  Level after;
  EXPECT_TRUE(registry.readRecord(text, after, "asset \"L\""));
  EXPECT_FALSE(log.contains("unknown key")) << "the switch ends with its scope";
}

}  // namespace
