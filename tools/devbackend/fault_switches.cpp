// Fault switches: reading them from text and JSON, and choosing a request's.
#include "fault_switches.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

namespace devbackend {

namespace {

// Empty text, trailing characters ("5s"), a plus sign and values too large for an int all give
// nullopt. Negative numbers parse, and are left for checkRanges to refuse.
std::optional<int> parseInt(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Empty text means true, so a bare "drop" switches the fault on just as "drop=true" does. Other
// spellings, "TRUE" or "yes" for instance, are refused rather than read as false.
std::optional<bool> parseBool(std::string_view text) {
  if (text.empty() || text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  return std::nullopt;
}

bool validPathKey(std::string_view key) { return key == "*" || key.starts_with('/'); }

constexpr int kMaxLatencyMs = 10 * 60 * 1000;

// Range checks shared by the text and JSON forms.
bool checkRanges(const FaultSwitches& s, std::string& error) {
  // Only switches that are set are checked, both limits are allowed, and the first one out of
  // range supplies the error.
  if (s.latencyMs && (*s.latencyMs < 0 || *s.latencyMs > kMaxLatencyMs)) {
    error = "latency must be 0 to " + std::to_string(kMaxLatencyMs) + " ms";
    return false;
  }
  if (s.status && (*s.status < 100 || *s.status > 599)) {
    error = "status must be an HTTP status, 100 to 599";
    return false;
  }
  // A count of 0 must not enter the table: take decrements first and erases on reaching zero, so 0
  // would become -1 and the entry would not expire.
  if (s.count && *s.count < 1) {
    error = "count must be 1 or more";
    return false;
  }
  return true;
}

}  // namespace

// Tells whether the set would change a reply. A flag set to false does not qualify, and neither
// does a count by itself, but a latency of 0 or an empty refusal does because it is set.
// replaceFromJson relies on this to decide between storing and erasing.
bool FaultSwitches::any() const {
  return latencyMs || status || refusal || body || malformed.value_or(false) || truncate.value_or(false) ||
         drop.value_or(false);
}

// Unset switches in other leave the current ones alone, while an explicit false does override.
// This lets an entry for "/probe" with drop=false cancel a drop=true from "*".
void FaultSwitches::overlay(const FaultSwitches& other) {
  if (other.latencyMs) latencyMs = other.latencyMs;
  if (other.status) status = other.status;
  if (other.refusal) refusal = other.refusal;
  if (other.body) body = other.body;
  if (other.malformed) malformed = other.malformed;
  if (other.truncate) truncate = other.truncate;
  if (other.drop) drop = other.drop;
  if (other.count) count = other.count;
}

// Unset switches are omitted and the keys are those that fromJson reads, so the output can be fed
// back in. With nothing set the result is {} rather than null.
nlohmann::json FaultSwitches::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  if (latencyMs) out["latency"] = *latencyMs;
  if (status) out["status"] = *status;
  if (refusal) out["refusal"] = *refusal;
  if (body) out["body"] = *body;
  if (malformed) out["malformed"] = *malformed;
  if (truncate) out["truncate"] = *truncate;
  if (drop) out["drop"] = *drop;
  if (count) out["count"] = *count;
  return out;
}

bool FaultSwitches::setFromText(std::string_view text, std::string& error) {
  // Only the first "=" splits, so "body=a=b" sets the body to "a=b". Without one, find returns
  // npos and the name is the whole text.
  const std::size_t eq = text.find('=');
  const std::string_view name = text.substr(0, eq);
  const std::string_view value = eq == std::string_view::npos ? std::string_view() : text.substr(eq + 1);
  // Changes go to a copy that is stored only once parsing and range checks pass, so a failed call
  // leaves this object as it was.
  FaultSwitches next = *this;
  auto number = [&](std::optional<int>& into) {
    into = parseInt(value);
    if (!into) error = std::string(name) + " needs a whole number, not \"" + std::string(value) + "\"";
    return into.has_value();
  };
  auto flag = [&](std::optional<bool>& into) {
    into = parseBool(value);
    if (!into) error = std::string(name) + " takes true or false, not \"" + std::string(value) + "\"";
    return into.has_value();
  };
  bool ok = false;
  if (name == "latency") {
    ok = number(next.latencyMs);
  } else if (name == "status") {
    ok = number(next.status);
  } else if (name == "count") {
    ok = number(next.count);
  } else if (name == "refusal" || name == "body") {
    // The "=" is what counts, not the length of the value: "body=" sets an empty body, while a
    // bare "body" is an error.
    ok = eq != std::string_view::npos;
    if (!ok) error = std::string(name) + " needs a text: " + std::string(name) + "=TEXT";
    (name == "refusal" ? next.refusal : next.body) = std::string(value);
  } else if (name == "malformed") {
    ok = flag(next.malformed);
  } else if (name == "truncate") {
    ok = flag(next.truncate);
  } else if (name == "drop") {
    ok = flag(next.drop);
  } else {
    error = "unknown fault switch \"" + std::string(name) +
            "\" (latency, status, refusal, body, malformed, truncate, drop, count)";
  }
  // The range check is skipped after a parse failure, which keeps the more precise parse error.
  if (!ok || !checkRanges(next, error)) return false;
  *this = next;
  return true;
}

std::optional<FaultSwitches> FaultSwitches::fromJson(const nlohmann::json& doc, std::string& error) {
  FaultSwitches s;
  // Null yields an empty set, not a failure; through replaceFromJson that removes the path's
  // entry.
  if (doc.is_null()) return s;
  if (!doc.is_object()) {
    error = "fault switches must be a JSON object";
    return std::nullopt;
  }
  for (const auto& [key, value] : doc.items()) {
    auto wrongType = [&](const char* expected) {
      error = "fault switch \"" + key + "\" must be " + expected;
      return std::nullopt;
    };
    if (key == "latency" || key == "status" || key == "count") {
      // The type has to be right in the JSON itself: "500" in quotes and 500.0 are both refused,
      // unlike the text form where everything arrives as a string.
      if (!value.is_number_integer()) return wrongType("a whole number");
      (key == "latency" ? s.latencyMs : key == "status" ? s.status : s.count) = value.get<int>();
    } else if (key == "refusal" || key == "body") {
      if (!value.is_string()) return wrongType("a string");
      (key == "refusal" ? s.refusal : s.body) = value.get<std::string>();
    } else if (key == "malformed" || key == "truncate" || key == "drop") {
      if (!value.is_boolean()) return wrongType("true or false");
      (key == "malformed" ? s.malformed : key == "truncate" ? s.truncate : s.drop) = value.get<bool>();
    } else {
      error = "unknown fault switch \"" + key + "\"";
      return std::nullopt;
    }
  }
  if (!checkRanges(s, error)) return std::nullopt;
  return s;
}

bool FaultTable::addFromText(std::string_view text, std::string& error) {
  // The first colon ends the path, so a value may hold more of them: "/probe:body=a:b" gives the
  // body "a:b".
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    error = "a fault is PATH:SWITCH[=VALUE], e.g. /ovl/fetchproject.php:status=500";
    return false;
  }
  const std::string path(text.substr(0, colon));
  if (!validPathKey(path)) {
    error = "a fault path starts with \"/\" or is \"*\", not \"" + path + "\"";
    return false;
  }
  std::lock_guard lock(mutex_);
  // Starting from the existing entry lets repeated calls build one up, such as status=500 and then
  // count=2. The lookup comes before the indexing so that a rejected switch does not leave an
  // empty entry behind.
  FaultSwitches next = byPath_.count(path) ? byPath_[path] : FaultSwitches{};
  if (!next.setFromText(text.substr(colon + 1), error)) return false;
  byPath_[path] = next;
  return true;
}

bool FaultTable::replaceFromJson(const nlohmann::json& doc, std::string& error) {
  if (!doc.is_object()) {
    error = "faults must be an object of paths, e.g. {\"/ovl/fetchproject.php\": {\"status\": 500}}";
    return false;
  }
  // Everything is parsed before the lock is taken and the table touched, so one bad entry means
  // none of the document is applied.
  std::vector<std::pair<std::string, FaultSwitches>> parsed;
  for (const auto& [path, value] : doc.items()) {
    if (!validPathKey(path)) {
      error = "a fault path starts with \"/\" or is \"*\", not \"" + path + "\"";
      return false;
    }
    auto switches = FaultSwitches::fromJson(value, error);
    if (!switches) {
      error = path + ": " + error;
      return false;
    }
    parsed.emplace_back(path, *switches);
  }
  std::lock_guard lock(mutex_);
  // Each named path has its entry replaced whole, not merged, and paths not named keep theirs. A
  // set with no effect, such as {}, null or only a count, deletes the entry.
  for (auto& [path, switches] : parsed) {
    if (switches.any())
      byPath_[path] = switches;
    else
      byPath_.erase(path);
  }
  return true;
}

void FaultTable::clear() {
  std::lock_guard lock(mutex_);
  byPath_.clear();
}

// Returns the combined faults for one request and uses up one count of each matching entry, so it
// should be called once per request. The lock spans both steps, so two requests cannot spend the
// same last count.
FaultSwitches FaultTable::take(const std::string& path) {
  std::lock_guard lock(mutex_);
  // Shortest key first, so the most specific entry is laid on last.
  std::vector<std::string> matching;
  for (const auto& [key, switches] : byPath_) {
    // A key ending in "/" covers everything below it: "/ovl/" matches "/ovl/fetchproject.php", but
    // "/ovl" matches only itself.
    const bool matches = key == "*" || key == path || (key.ends_with('/') && path.starts_with(key));
    if (matches) matching.push_back(key);
  }
  // "*" is ranked as length 0 because its real length ties with "/", which is the more specific of
  // the two and must be laid over it.
  std::stable_sort(matching.begin(), matching.end(), [](const std::string& a, const std::string& b) {
    return (a == "*" ? 0 : a.size()) < (b == "*" ? 0 : b.size());
  });
  FaultSwitches out;
  // The loop walks copied keys because it may erase entries from the table as it goes.
  for (const auto& key : matching) {
    FaultSwitches& entry = byPath_[key];
    // Must precede the countdown, which may destroy the entry. With count=2 the first call leaves
    // 1, the second still gets the faults and erases the entry, and the third finds nothing.
    out.overlay(entry);
    if (entry.count && --*entry.count == 0) byPath_.erase(key);
  }
  // The count is the table's own bookkeeping, and after overlaying it would be just that of the
  // last entry that had one.
  out.count.reset();
  return out;
}

// Counts appear as what is left, not as first set, because take decrements them in place.
nlohmann::json FaultTable::toJson() const {
  std::lock_guard lock(mutex_);
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [path, switches] : byPath_) out[path] = switches.toJson();
  return out;
}

}  // namespace devbackend
