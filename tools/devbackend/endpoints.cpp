// Answers of the contract's endpoints from the fixture folder, refusals included.
#include "endpoints.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace devbackend {

namespace {

// Enumerator names are wire text: a client that sends a number or another
// spelling is refused, as the real service would.
constexpr std::array<std::string_view, 4> kPlatforms = {"Google", "Apple", "Amazon", "UDP"};
constexpr std::array<std::string_view, 5> kBrands = {"Halvern", "Ostrawick", "Pimbleton", "Quistral",
                                                     "Marrowind"};
constexpr std::array<std::string_view, 17> kCategories = {
    "Action", "Adventure", "Arcade",      "Board",      "Card",   "Casino",   "Casual", "Education", "Music",
    "Puzzle", "Racing",    "RolePlaying", "Simulation", "Sports", "Strategy", "Trivia", "Word"};

// The match is exact and case-sensitive, so "Google" passes while "google" and an empty string do
// not. N is deduced, so lists of different lengths share this one function.
template <std::size_t N>
bool isOneOf(const std::array<std::string_view, N>& names, std::string_view value) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

// True only if the whole text is one number that fits a long long. from_chars takes a leading
// minus but no plus sign or leading space, and the end check rejects trailing characters: "12"
// passes, "12x" and "" fail. Since "-3" passes, a caller that needs a non-negative value must
// check that itself.
bool isDecimal(std::string_view text, long long& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// The service's refusal texts: the kit and house-ad scripts apologise, the
// mediation script names the fault with a capital (its caller looks for
// "Invalid", case-sensitive) and says "No Data" for a project it does not know.
Reply refusal(const FormEndpoint& e, std::string_view kitText, std::string_view mediationText) {
  return Reply{200, "text/plain; charset=utf-8", std::string(e.mediation ? mediationText : kitText)};
}

Reply fixtureReply(const FormEndpoint& e, const FixtureFolder& fixtures) {
  // The content type follows the fixture's extension alone; the file's text is sent as it stands,
  // without being parsed.
  const bool json = e.fixture.ends_with(".json");
  return Reply{200, json ? "application/json" : "text/plain; charset=utf-8", fixtures.text(e.fixture)};
}

// The creative-links reply: the fixture's rows of the projects asked for, in
// fixture order, after checking that ProjectId1..N and Count agree.
Reply creativeLinks(const FormEndpoint& e, const FormFields& fields, const FixtureFolder& fixtures) {
  const Reply mismatch = refusal(e, "Sorry, project count mismatch", "");
  long long count = 0;
  // Count can be dereferenced without a test because answerForm has already refused a form lacking
  // any field that the endpoint lists.
  if (!isDecimal(*fieldValue(fields, "Count"), count) || count < 0)
    return refusal(e, "Sorry, invalid Count", "");
  // A form cannot hold more ids than fields; a larger Count cannot agree.
  if (count > static_cast<long long>(fields.size())) return mismatch;
  // A set, so an id sent twice still agrees with Count=2 but selects its fixture rows only once.
  std::set<long long> wanted;
  // The bound above keeps this loop short whatever Count claims, and also keeps count + 1 below
  // from overflowing.
  for (long long k = 1; k <= count; ++k) {
    const auto id = fieldValue(fields, "ProjectId" + std::to_string(k));
    long long project = 0;
    if (!id || !isDecimal(*id, project)) return mismatch;
    wanted.insert(project);
  }
  // The next id after the last must be absent: Count=2 together with ProjectId3 is a mismatch,
  // even though ProjectId1 and ProjectId2 were read.
  if (fieldValue(fields, "ProjectId" + std::to_string(count + 1))) return mismatch;

  // ordered_json keeps each row's keys in the order of the fixture file. The fixture has to hold a
  // Data array whose rows carry an integer Project.
  const auto doc = nlohmann::ordered_json::parse(fixtures.text(e.fixture));
  // Starting from an explicit array makes a request that selects nothing, such as Count=0 with no
  // ids, answer {"Data":[]} rather than a null. Ids the fixture does not know are left out without
  // a refusal.
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const auto& row : doc["Data"])
    if (wanted.count(row["Project"].get<long long>())) rows.push_back(row);
  nlohmann::ordered_json out;
  out["Data"] = rows;
  return Reply{200, "application/json", out.dump()};
}

// The checks run in a fixed order and the first failure decides the text: missing fields,
// signature, project, then enumerators. The missing-field loop must stay first, because the later
// steps dereference Signature and Platform untested; every entry in formEndpoints therefore has to
// list both.
Reply answerForm(const FormEndpoint& e, const FormFields& fields, const FixtureFolder& fixtures) {
  for (std::string_view name : e.fields)
    if (!fieldValue(fields, name))
      return refusal(e, "Sorry, invalid request: no " + std::string(name),
                     "Invalid request: no " + std::string(name));

  // Without an identity in the fixture folder, any signature and project are accepted.
  if (const auto& id = fixtures.identity()) {
    if (*fieldValue(fields, "Signature") != id->signature)
      return refusal(e, "Sorry, invalid signature", "Invalid Signature");
    // ProjectId is compared only when sent, since the creative links endpoint uses numbered ids
    // instead and does not require this field. The comparison is of text, so "07" does not match
    // "7".
    const auto project = fieldValue(fields, "ProjectId");
    if (project && *project != id->projectId)
      return refusal(e, "Sorry, no project " + *project + " on this server", "No Data");
  }
  if (!isOneOf(kPlatforms, *fieldValue(fields, "Platform")))
    return refusal(e, "Sorry, invalid platform", "Invalid Platform");
  // Brand and Category are optional here; endpoints that require them have already refused their
  // absence, but a value sent to any endpoint must still be a known one.
  if (const auto brand = fieldValue(fields, "Brand"); brand && !isOneOf(kBrands, *brand))
    return refusal(e, "Sorry, invalid brand", "Invalid Brand");
  if (const auto category = fieldValue(fields, "Category"); category && !isOneOf(kCategories, *category))
    return refusal(e, "Sorry, invalid category", "Invalid Category");

  // The special case is chosen by fixture name, so renaming that fixture in the table without
  // changing this line would send the whole file unfiltered.
  if (e.fixture == "fetchcpadurl.json") return creativeLinks(e, fields, fixtures);
  return fixtureReply(e, fixtures);
}

Reply wrongMethod(std::string_view allowed) {
  return Reply{405, "text/plain; charset=utf-8", "devbackend: use " + std::string(allowed) + "\n"};
}

}  // namespace

const std::vector<FormEndpoint>& formEndpoints() {
  // Built on the first call and kept for the program's life, so the returned reference and the
  // views into string literals stay valid. The trailing true on one entry selects the mediation
  // wording in refusal.
  static const std::vector<FormEndpoint> endpoints = {
      {"/ovl/fetchproject.php", "fetchproject.json", {"ProjectId", "Signature", "Version", "Platform"}},
      {"/ovl/fetchadplacements.php", "fetchadplacements.json", {"ProjectId", "Signature", "Platform"}},
      {"/bsl/fetchServerAdIds.php", "fetchServerAdIds.txt", {"Signature", "ProjectId", "Platform"}, true},
      {"/voskads/scripts/fetchcpproject.php",
       "fetchcpproject.txt",
       {"ProjectId", "Signature", "Platform", "Brand", "Category"}},
      {"/voskads/scripts/fetchcpadurl.php", "fetchcpadurl.json", {"Signature", "Platform", "Count"}},
  };
  return endpoints;
}

std::optional<Reply> answer(std::string_view method, std::string_view path, const FormFields& fields,
                            const FixtureFolder& fixtures) {
  // HEAD gets the same reply as GET, body included, from this function.
  const bool get = method == "GET" || method == "HEAD";
  // Paths match exactly. A known path with another method gets a 405 before any field is looked
  // at.
  for (const FormEndpoint& e : formEndpoints())
    if (path == e.path) return method == "POST" ? answerForm(e, fields, fixtures) : wrongMethod("POST");

  if (path == "/" || path == kProbePath)
    return get ? Reply{200, "text/plain; charset=utf-8", "devbackend: ok\n"} : wrongMethod("GET");
  if (path == kRegionPath)
    return get ? Reply{200, "application/json", fixtures.text("pubvendors.json")} : wrongMethod("GET");
  if (path.starts_with(kCreativePrefix)) {
    // Tested before the lookup, so a POST below the prefix gets 405 whether or not the creative
    // exists. The lookup itself sees only the rest of the path: "/voskads/ads/a.png" asks for
    // "a.png".
    if (!get) return wrongMethod("GET");
    return fixtures.creative(path.substr(kCreativePrefix.size()));  // nullopt: 404
  }
  return std::nullopt;
}

}  // namespace devbackend
