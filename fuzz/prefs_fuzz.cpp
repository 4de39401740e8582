// Fuzz target: the preferences file's reader (eng::Prefs over a folder). Every key
// reads as its value when it holds one of its kind, else as the default; a write
// and a fresh read give every key the same value again.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/prefs.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

constexpr int kNoInt = std::numeric_limits<int>::min() + 17;
const char* const kNoString = "\x01no value";

struct Reading {
  bool has;
  int number;
  std::string text;
  bool operator==(const Reading&) const = default;
};

Reading readKey(const eng::Prefs& prefs, const std::string& key) {
  return {prefs.hasKey(key), prefs.getInt(key, kNoInt), prefs.getString(key, kNoString)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietLog();
  const auto& folder = fuzz::scratch();
  const auto input = fuzz::text(data, size);
  fuzz::writeFile(folder / eng::Prefs::kFileName, input);

  // The keys the file holds, as the harness reads it on its own, and a few it may not.
  std::vector<std::string> keys = {"", "Level", "MusicVolume", "fuzz"};
  const auto doc = nlohmann::json::parse(input.begin(), input.end(), nullptr, false);
  if (doc.is_object())
    for (const auto& [key, value] : doc.items()) keys.push_back(key);

  std::vector<Reading> before;
  {
    eng::Prefs prefs(folder);
    for (const std::string& key : keys) {
      const Reading r = readKey(prefs, key);
      const auto it = doc.is_object() ? doc.find(key) : doc.end();
      const bool present = it != doc.end();
      if (r.has != present) fuzz::fail("hasKey(\"" + key + "\") disagrees with the file");
      const bool isInt =
          present && it->is_number_integer() &&
          ((it->is_number_unsigned() && it->get<std::uint64_t>() <= std::numeric_limits<int>::max()) ||
           (!it->is_number_unsigned() && it->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
            it->get<std::int64_t>() <= std::numeric_limits<int>::max()));
      if (isInt && r.number != static_cast<int>(it->get<std::int64_t>()))
        fuzz::fail("getInt(\"" + key + "\") is not the file's whole number");
      if (!isInt && r.number != kNoInt) fuzz::fail("getInt(\"" + key + "\") read a value of another kind");
      const bool isString = present && it->is_string();
      if (isString && r.text != it->get<std::string>())
        fuzz::fail("getString(\"" + key + "\") is not the file's");
      if (!isString && r.text != kNoString)
        fuzz::fail("getString(\"" + key + "\") read a value of another kind");
      before.push_back(r);
    }
    prefs.setInt("fuzz-written", 7);  // rewrites the whole file
  }
  eng::Prefs reread(folder);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == "fuzz-written") continue;
    if (!(readKey(reread, keys[i]) == before[i]))
      fuzz::fail("key \"" + keys[i] + "\" reads differently after a write");
  }
  if (reread.getInt("fuzz-written") != 7) fuzz::fail("a written value did not read back");
  return 0;
}
