// The sample backend binary on a free port of 127.0.0.1: its fixture replies, its
// refusals, each fault switch (command line, file, control endpoint), the request
// log in wire order, the stdout log and its command-line errors.
//
// Sections: helpers; fixtures; endpoints and refusals; fault switches; control;
// request log and stdout; command line.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/devbackend_process.hpp"
#include "support/temp_dir.hpp"

namespace {

using nlohmann::json;
using testing_support::DevBackendProcess;
using Fields = std::vector<std::pair<std::string, std::string>>;
using namespace std::chrono_literals;

// ---- helpers ------------------------------------------------------------------

const std::filesystem::path kFixtures = std::filesystem::path(PS_SOURCE_ROOT) / "tools/devbackend/fixtures";
// This has to equal the Signature in identity.json, which the first fixture test checks. The
// stdout test spells out its shortened form, the first six characters and the length (43), so a
// change here means a change there.
const std::string kSignature = "psdev-7f3a9c21-signature-for-testing-builds";

// Reads byte for byte, as the creatives are binary. A file that cannot be opened gives an empty
// string, which json::parse then rejects with an exception, so a missing JSON fixture fails its
// test.
std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A reply file as the server sends it: without its final line feed.
std::string fixtureReply(const std::string& name) {
  // Just one line feed goes: a reply of two lines keeps the one between them, and a file without a
  // final one is left as it is.
  std::string text = fileText(kFixtures / name);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// A final line feed adds no empty line: "a\nb" and "a\nb\n" both give two lines, and an empty text
// gives none.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The rows of a {"Data": [...]} reply, by value (a loop over a member of a
// temporary document would outlive it).
json dataRows(const std::string& text) { return json::parse(text).at("Data"); }

// Percent-encodes each byte except letters, digits and "-_.~". A space becomes "%20", not "+", and
// "&" (0x26) becomes "%26". The loop variable is unsigned so that a byte above 127 still gives
// table indexes from 0 to 15.
std::string encoded(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
      out += static_cast<char>(c);
    else
      out += std::string("%") + hex[c >> 4] + hex[c & 15];
  }
  return out;
}

// Fields is a list of pairs, not a map, so the order and any repeated names reach the wire as
// written. {"A","1"}, {"B","x y"} gives "A=1&B=x%20y", and an empty list gives an empty body.
std::string formBody(const Fields& fields) {
  std::string body;
  for (const auto& [name, value] : fields)
    body += (body.empty() ? "" : "&") + encoded(name) + "=" + encoded(value);
  return body;
}

// The contract's forms as the game sends them for the fixture's project.
const Fields kProjectForm = {
    {"ProjectId", "1042"}, {"Signature", kSignature}, {"Version", "0.1.0"}, {"Platform", "Google"}};
// No Version here: of these forms only the project one carries it, and the refusal test shows that
// the project endpoint insists on it.
const Fields kPlacementsForm = {{"ProjectId", "1042"}, {"Signature", kSignature}, {"Platform", "Google"}};
const Fields kAdIdsForm = {{"Signature", kSignature}, {"ProjectId", "1042"}, {"Platform", "Google"}};
const Fields kCatalogueForm = {{"ProjectId", "1042"},
                               {"Signature", kSignature},
                               {"Platform", "Google"},
                               {"Brand", "Pimbleton"},
                               {"Category", "Puzzle"}};
// Count has to agree with the number of ProjectIdN fields, three here; the refusal test changes
// Count alone to provoke a mismatch. The three ids are all the promoted projects, so the reply to
// this form is the whole fixture.
const Fields kLinksForm = {{"ProjectId1", "12"},      {"ProjectId2", "40"},   {"ProjectId3", "57"},
                           {"Signature", kSignature}, {"Platform", "Google"}, {"Count", "3"}};

// Works on its own copy, so the shared forms stay as they are. A name that is not in the form
// changes nothing: this replaces a value and does not add a field.
Fields with(Fields fields, const std::string& name, const std::string& value) {
  for (auto& field : fields)
    if (field.first == name) field.second = value;
  return fields;
}

// Removes the field itself, name included, which the server answers differently from an empty
// value: compare "Invalid request: no Platform" with "Invalid Signature" in the refusal cases.
Fields without(Fields fields, const std::string& name) {
  std::erase_if(fields, [&](const auto& field) { return field.first == name; });
  return fields;
}

// Without a reply the result holds no response to read. The -1 here and the text in bodyOf match
// no expected value, so a failed transfer shows up as a failed comparison instead of a bad
// dereference.
int statusOf(const httplib::Result& r) { return r ? r->status : -1; }
std::string bodyOf(const httplib::Result& r) { return r ? r->body : "<no reply>"; }

// A started server and a client of it.
struct Backend {
  explicit Backend(const std::vector<std::string>& args = {})
      : process(PS_BINARY_PATH, args), client("127.0.0.1", process.port()) {
    // The read limit is far above the longest delay a test asks for (300 ms), so a slow machine
    // does not turn a delayed reply into a missing one.
    client.set_connection_timeout(5s);
    client.set_read_timeout(20s);
  }
  httplib::Result post(const std::string& path, const Fields& fields) {
    return client.Post(path.c_str(), formBody(fields), "application/x-www-form-urlencoded");
  }
  httplib::Result get(const std::string& path) { return client.Get(path.c_str()); }
  httplib::Result control(const json& body) {
    return client.Post("/__control", body.dump(), "application/json");
  }
  // Gives a null document when the log cannot be fetched. Looking up "requests" in that gives
  // null, whose size is 0, so a polling loop simply tries again.
  json requests() {
    auto r = client.Get("/__requests");
    return r && r->status == 200 ? json::parse(r->body) : json();
  }

  // Declared before the client on purpose: members are built in this order, and the client needs
  // the port, which is known once the process constructor has seen the "listening" line. On the
  // way out the client goes first, then the server is stopped.
  DevBackendProcess process;
  httplib::Client client;
};

// One request over a plain socket, read to the end of the stream, so a cut body
// or a connection closed before any byte shows as what it is. `source` is the
// local address the request comes from (another loopback address for the
// control endpoint's origin check).
std::string rawExchange(int port, const std::string& request, const char* source = "127.0.0.1") {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so the bind below fixes the source address only and the system picks a free
  // port.
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  // Limits each wait for data to 20 seconds, so a server that keeps the connection open ends the
  // loop below late instead of hanging the test.
  timeval limit{20, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string reply;
  // The steps run in this order and stop at the first failure. MSG_NOSIGNAL makes a send to a
  // closed peer return an error; without it SIGPIPE could end the whole test program.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    // Ends at 0 (the peer closed) and at -1 (an error or the time limit). What arrived before that
    // is kept, so a half-sent body can be examined.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
      reply.append(buffer, static_cast<size_t>(n));
  } else {
    // Kept apart from the empty string, which means that the request was sent and no byte came
    // back. The drop test relies on that difference.
    reply = "<no connection>";
  }
  ::close(fd);
  return reply;
}

// The path goes into the request line untouched, with no encoding and no folding of "..".
// "Connection: close" asks the server to end the stream after its reply, which is what ends the
// read in rawExchange.
std::string rawGet(int port, const std::string& path) {
  return rawExchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

// contentLength is what the header announces and body is what arrived; they are separate so that
// the truncate test can compare them. -1 means that no such header was found.
struct RawReply {
  std::string head;
  std::string body;
  long contentLength = -1;
};

// Without the blank line that ends the headers, the result keeps its defaults: empty head and
// body, length -1.
RawReply split(const std::string& bytes) {
  RawReply r;
  const std::size_t end = bytes.find("\r\n\r\n");
  if (end == std::string::npos) return r;
  r.head = bytes.substr(0, end);
  r.body = bytes.substr(end + 4);
  // The search is case-sensitive. The 16 skips "Content-Length: " with its space, and stol stops
  // by itself at the carriage return after the digits.
  if (const std::size_t at = r.head.find("Content-Length: "); at != std::string::npos)
    r.contentLength = std::stol(r.head.substr(at + 16));
  return r;
}

// ---- fixtures ------------------------------------------------------------------

bool containsAnyCase(std::string text, std::string word) {
  // Both arguments are copies, so they can be lowered in place. The cast to unsigned char is
  // needed because tolower is undefined for negative values, which bytes above 127 can be where
  // char is signed.
  for (auto* s : {&text, &word})
    for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.find(word) != std::string::npos;
}

// The words that make the game's callers treat a reply as a refusal.
const std::vector<std::string> kRefusalWords = {"failed", "sorry", "invalid", "mismatch"};

TEST(DevBackendFixtures, TheRegisteredProjectIsTheGamesOwn) {
  // Local play works only if the fixture's project is the one the settings assets send.
  const json identity = json::parse(fileText(kFixtures / "identity.json"));
  const auto resources = std::filesystem::path(PS_SOURCE_ROOT) / "resources/Quorlin";
  const json kit = json::parse(fileText(resources / "Ovalon/OVLSettings.json"));
  const json mediation = json::parse(fileText(resources / "Brisola/BSLSettings.json"));
  // These compare JSON values, so the type counts as well: a ProjectId written as the number 1042
  // in one file and as the string "1042" in the other would not be equal.
  EXPECT_EQ(identity["ProjectId"], kit["ProjectID"]);
  EXPECT_EQ(identity["Signature"], kit["UserSignature"]);
  EXPECT_EQ(identity["Signature"], mediation["UserSignature"]);
  EXPECT_EQ(identity["Signature"], kSignature);
}

TEST(DevBackendFixtures, RepliesHaveTheShapesTheGameReads) {
  // In this test the first access to a key goes through at(), which throws and fails the test when
  // the key is missing. Later ones may use [], which on a const document must only be given a key
  // that exists.
  const json project = json::parse(fixtureReply("fetchproject.json"));
  for (const char* key : {"TestAds", "ShowAds", "ShowCrossPromo", "EnableLog"})
    EXPECT_TRUE(project.at(key).is_boolean()) << key;
  for (const char* key : {"CampaignType", "CampaignOverride"}) {
    EXPECT_TRUE(project.at(key).is_number_integer()) << key;
    EXPECT_GE(project[key].get<int>(), 0);
    EXPECT_LE(project[key].get<int>(), 3);
  }

  const std::set<std::string> placements = {"MainMenu",      "LevelSelection", "PlayerSelection",
                                            "LoadingScreen", "PauseScreen",    "LevelComplete",
                                            "LevelFailed"};
  const json table = json::parse(fixtureReply("fetchadplacements.json"));
  // An empty table would make the loop below pass without checking anything.
  ASSERT_FALSE(table.at("Data").empty());
  for (const auto& row : table["Data"]) {
    EXPECT_TRUE(placements.count(row.at("Placement").get<std::string>())) << row;
    EXPECT_TRUE(std::set<std::string>({"Network", "CrossPromo", "Both"})
                    .count(row.at("PlacementType").get<std::string>()))
        << row;
    EXPECT_TRUE(row.at("Use").is_number_integer()) << row;
  }

  // The reply is two JSON documents, one per line, and their order matters: the first holds the
  // banner rows, the second the network ids.
  const auto adIds = linesOf(fixtureReply("fetchServerAdIds.txt"));
  ASSERT_EQ(adIds.size(), 2u);
  for (const auto& banner : dataRows(adIds[0])) {
    EXPECT_TRUE(
        std::set<std::string>({"Google", "Apple", "Amazon"}).count(banner.at("Platform").get<std::string>()))
        << banner;
    EXPECT_GE(banner.at("BannerSize").get<int>(), 1);
    EXPECT_LE(banner["BannerSize"].get<int>(), 4);
    EXPECT_TRUE(banner.at("BannerPosition") == 1 || banner["BannerPosition"] == 2) << banner;
    EXPECT_GT(banner.at("AdTimer").get<double>(), 0);
  }
  const std::set<std::string> networks = {"ISKey",       "AdmobAppId", "FBAppId", "GAGameKey",
                                          "GASecretKey", "FPGameId",   "FPAPIKey"};
  std::set<std::string> storesWithKey;
  for (const auto& id : dataRows(adIds[1])) {
    EXPECT_TRUE(networks.count(id.at("Network").get<std::string>())) << id;
    EXPECT_FALSE(id.at("AdKey").get<std::string>().empty()) << id;
    // Only the ISKey rows count here. The comparison after the loop is for equality, so a store
    // that lacks its key fails the test, and so does a store name outside the three.
    if (id["Network"] == "ISKey") storesWithKey.insert(id.at("Platform").get<std::string>());
  }
  // Without a mediation key for its store a build would not start its SDK.
  EXPECT_EQ(storesWithKey, (std::set<std::string>{"Google", "Apple", "Amazon"}));

  EXPECT_TRUE(json::parse(fixtureReply("pubvendors.json")).at("is_request_in_eea_or_unknown").is_boolean());
}

TEST(DevBackendFixtures, NoReplyReadsAsARefusal) {
  // The placement table may name "LevelFailed": its reader leaves "failed" out.
  for (const char* name :
       {"fetchproject.json", "fetchadplacements.json", "fetchcpproject.txt", "fetchcpadurl.json"})
    for (const auto& word : kRefusalWords) {
      // The search ignores case, so the allowed placement "LevelFailed" would otherwise be found
      // as "failed". The other refusal words still apply to this file.
      if (std::string(name) == "fetchadplacements.json" && word == "failed") continue;
      EXPECT_FALSE(containsAnyCase(fixtureReply(name), word)) << name << " holds " << word;
    }
  // This reply is searched with case and for its own words, the ones its caller looks for, so a
  // lower-case "failed" in it would do no harm.
  const std::string adIds = fixtureReply("fetchServerAdIds.txt");
  for (const char* word : {"Failed", "Invalid", "No Data"})
    EXPECT_EQ(adIds.find(word), std::string::npos) << word;
}

TEST(DevBackendFixtures, EveryPromotedProjectHasMessagesAndACreativeOfEachKind) {
  const auto catalogue = linesOf(fixtureReply("fetchcpproject.txt"));
  ASSERT_GE(catalogue.size(), 2u);
  std::set<int> promoted;
  // The ids on the first line are the reference: messages on the second line and creatives in the
  // other fixture are matched to them by their "Project" value.
  for (const auto& row : dataRows(catalogue[0])) promoted.insert(row.at("Id").get<int>());
  ASSERT_FALSE(promoted.empty());
  std::map<int, int> messages;
  for (const auto& row : dataRows(catalogue[1])) {
    EXPECT_TRUE(row.at("PromoMessage").is_string());
    ++messages[row.at("Project").get<int>()];
  }
  std::map<int, std::set<int>> kinds;
  for (const auto& row : dataRows(fixtureReply("fetchcpadurl.json"))) {
    const int project = row.at("Project").get<int>();
    EXPECT_TRUE(promoted.count(project)) << row;
    // The link is a path below the creative folder and starts with the project's own id, as in
    // "12/icon.png" for project 12. The slash in the prefix keeps project 1 from matching
    // "12/...".
    EXPECT_TRUE(row.at("FileLink").get<std::string>().starts_with(std::to_string(project) + "/")) << row;
    // Store links stay on this machine: a tap in a local run opens nothing outside.
    EXPECT_TRUE(row.at("DownloadLink").get<std::string>().starts_with("http://127.0.0.1/")) << row;
    EXPECT_FALSE(row.at("Name").get<std::string>().empty()) << row;
    kinds[project].insert(row.at("AdType").get<int>());
  }
  // The lookups insert an empty entry for a project never seen, so a project without messages or
  // creatives fails here with 0 or an empty set. Kinds are compared as a set: two creatives of one
  // kind count once, while a missing or additional kind fails.
  for (int project : promoted) {
    EXPECT_GE(messages[project], 1) << project;
    EXPECT_EQ(kinds[project], (std::set<int>{1, 2, 4, 7})) << project;
  }
}

TEST(DevBackendFixtures, EveryCreativeLinkDownloadsAsASmallFileOfItsKind) {
  Backend backend;
  ASSERT_TRUE(backend.process.listening()) << backend.process.output();
  const auto links = backend.post("/voskads/scripts/fetchcpadurl.php", kLinksForm);
  ASSERT_TRUE(links);
  // Counts the rows really examined, so an empty or shortened reply cannot pass by skipping the
  // loop. Adding or removing a creative in the fixtures means changing the expected 15 below.
  int checked = 0;
  for (const auto& row : dataRows(links->body)) {
    const std::string link = row.at("FileLink");
    const auto file = backend.get("/voskads/ads/" + link);
    ASSERT_TRUE(file) << link;
    ASSERT_EQ(file->status, 200) << link;
    const std::string& b = file->body;
    EXPECT_EQ(b, fileText(kFixtures / "ads" / link)) << link;
    EXPECT_LT(b.size(), 64u * 1024) << link << " should stay small";
    // The kind is judged by the leading bytes, not by the file name or the Content-Type, which is
    // checked separately. In an MP4 the "ftyp" mark follows a four-byte size, hence offset 4; the
    // size test comes first because substr throws when the offset lies past the end.
    const bool png = b.starts_with("\x89PNG\r\n\x1a\n"), jpeg = b.starts_with("\xFF\xD8\xFF");
    const bool webm = b.starts_with("\x1A\x45\xDF\xA3"), mp4 = b.size() > 8 && b.substr(4, 4) == "ftyp";
    const int kind = row.at("AdType");
    // Kind 1 has to be a PNG, kind 2 may be a PNG or a JPEG, and the remaining kinds have to be
    // video. The same flag picks the expected Content-Type family.
    const bool image = kind == 1 || kind == 2;
    EXPECT_TRUE(kind == 1 ? png
                : image   ? png || jpeg
                          : webm || mp4)
        << link << " is not a file of kind " << kind;
    const std::string type = file->get_header_value("Content-Type");
    EXPECT_TRUE(type.starts_with(image ? "image/" : "video/")) << link << " " << type;
    ++checked;
  }
  EXPECT_EQ(checked, 15) << "three games, five creatives each";
}

// ---- endpoints and refusals ------------------------------------------------------

TEST(DevBackend, PrintsItsPortAndAnswersTheProbeAndTheRegion) {
  Backend backend;
  ASSERT_TRUE(backend.process.listening()) << backend.process.output();
  // The port the test uses was read from this output, so the check pins the whole line, line feed
  // included, not just the number.
  EXPECT_NE(backend.process.output().find(
                "devbackend: listening on http://127.0.0.1:" + std::to_string(backend.process.port()) + "\n"),
            std::string::npos);
  for (const char* path : {"/", "/probe"}) {
    const auto probe = backend.get(path);
    ASSERT_TRUE(probe) << path;
    EXPECT_EQ(probe->status, 200) << path;
  }
  const auto region = backend.get("/getconfig/pubvendors");
  ASSERT_TRUE(region);
  EXPECT_EQ(region->body, fixtureReply("pubvendors.json"));
}

TEST(DevBackend, FormEndpointsAnswerTheirFixtureFiles) {
  Backend backend;
  ASSERT_TRUE(backend.process.listening()) << backend.process.output();
  const struct {
    const char* path;
    // A reference is enough here because the forms live as long as the program. The tables of
    // later tests hold Fields by value, since with() and without() return temporaries.
    const Fields& form;
    const char* fixture;
  } cases[] = {
      {"/ovl/fetchproject.php", kProjectForm, "fetchproject.json"},
      {"/ovl/fetchadplacements.php", kPlacementsForm, "fetchadplacements.json"},
      {"/bsl/fetchServerAdIds.php", kAdIdsForm, "fetchServerAdIds.txt"},
      {"/voskads/scripts/fetchcpproject.php", kCatalogueForm, "fetchcpproject.txt"},
      // Every promoted project asked for: every row, in fixture order.
      {"/voskads/scripts/fetchcpadurl.php", kLinksForm, "fetchcpadurl.json"},
  };
  for (const auto& c : cases) {
    const auto reply = backend.post(c.path, c.form);
    ASSERT_TRUE(reply) << c.path;
    EXPECT_EQ(reply->status, 200) << c.path;
    // JSON files are compared as values, so spacing and key order may differ from the fixture. The
    // .txt replies hold two documents and would not parse as one; they are compared byte for byte.
    if (std::string(c.fixture).ends_with(".json"))
      EXPECT_EQ(json::parse(reply->body), json::parse(fixtureReply(c.fixture))) << c.path;
    else
      EXPECT_EQ(reply->body, fixtureReply(c.fixture)) << c.path;
  }
}

TEST(DevBackend, CreativeLinksHoldOnlyTheProjectsAskedFor) {
  Backend backend;
  ASSERT_TRUE(backend.process.listening()) << backend.process.output();
  const json all = json::parse(fixtureReply("fetchcpadurl.json"))["Data"];
  const auto rowsOf = [&](int project) {
    // Starts as an empty array on purpose: a default json is null, which would not equal the []
    // expected for a project without rows.
    json rows = json::array();
    for (const auto& row : all)
      if (row["Project"] == project) rows.push_back(row);
    return rows;
  };
  // One promoted project gets its own rows, an id that is not promoted (7) gets an empty list and
  // not a refusal, and so does a request for no project with Count 0.
  const struct {
    Fields form;
    json expected;
  } cases[] = {
      {{{"ProjectId1", "40"}, {"Signature", kSignature}, {"Platform", "Google"}, {"Count", "1"}}, rowsOf(40)},
      {{{"ProjectId1", "7"}, {"Signature", kSignature}, {"Platform", "Google"}, {"Count", "1"}},
       json::array()},
      {{{"Signature", kSignature}, {"Platform", "Google"}, {"Count", "0"}}, json::array()},
  };
  // If project 40 had no rows, the first case would expect an empty list, and a server that never
  // returned a row would pass all three.
  ASSERT_FALSE(rowsOf(40).empty());
  for (const auto& c : cases) {
    const auto reply = backend.post("/voskads/scripts/fetchcpadurl.php", c.form);
    ASSERT_TRUE(reply);
    EXPECT_EQ(json::parse(reply->body)["Data"], c.expected) << formBody(c.form);
  }
}

TEST(DevBackend, RefusesAsTheServiceDoesWithAPlainTextSuccess) {
  Backend backend;
  ASSERT_TRUE(backend.process.listening()) << backend.process.output();
  // Each case spoils one field of a form that is otherwise accepted, so the refusal can only come
  // from that field. For Count, with three ids sent, 4 and 1 are mismatches and so is 99999999999,
  // a number too large for 32 bits; "two" is not a number and gets a different text.
  const struct {
    const char* path;
    Fields form;
    const char* refusal;
  } cases[] = {
      {"/ovl/fetchproject.php", with(kProjectForm, "Signature", "psdev-somebody-else"),
       "Sorry, invalid signature"},
      {"/ovl/fetchproject.php", with(kProjectForm, "ProjectId", "7"), "Sorry, no project 7 on this server"},
      {"/ovl/fetchproject.php", without(kProjectForm, "Version"), "Sorry, invalid request: no Version"},
      {"/ovl/fetchadplacements.php", with(kPlacementsForm, "Platform", "0"), "Sorry, invalid platform"},
      // The mediation caller looks for "Invalid" and "No Data", case-sensitive.
      {"/bsl/fetchServerAdIds.php", with(kAdIdsForm, "Signature", ""), "Invalid Signature"},
      {"/bsl/fetchServerAdIds.php", with(kAdIdsForm, "ProjectId", "-1"), "No Data"},
      {"/bsl/fetchServerAdIds.php", without(kAdIdsForm, "Platform"), "Invalid request: no Platform"},
      {"/voskads/scripts/fetchcpproject.php", with(kCatalogueForm, "Brand", "2"), "Sorry, invalid brand"},
      {"/voskads/scripts/fetchcpproject.php", with(kCatalogueForm, "Category", "puzzle"),
       "Sorry, invalid category"},
      {"/voskads/scripts/fetchcpadurl.php", with(kLinksForm, "Count", "4"), "Sorry, project count mismatch"},
      {"/voskads/scripts/fetchcpadurl.php", with(kLinksForm, "Count", "1"), "Sorry, project count mismatch"},
      {"/voskads/scripts/fetchcpadurl.php", with(kLinksForm, "Count", "99999999999"),
       "Sorry, project count mismatch"},
      {"/voskads/scripts/fetchcpadurl.php", with(kLinksForm, "Count", "two"), "Sorry, invalid Count"},
      {"/voskads/scripts/fetchcpadurl.php", with(kLinksForm, "Signature", "x"), "Sorry, invalid signature"},
  };
  for (const auto& c : cases) {
    const auto reply = backend.post(c.path, c.form);
    ASSERT_TRUE(reply) << c.path;
    // The status stays 200 for a refusal, so a caller can tell it from a real reply by its text
    // alone. That is why the texts are compared exactly.
    EXPECT_EQ(reply->status, 200) << c.path << " " << formBody(c.form);
    EXPECT_EQ(reply->body, c.refusal) << c.path << " " << formBody(c.form);
    // Only the start is compared, which leaves room for a charset after the type.
    EXPECT_TRUE(reply->get_header_value("Content-Type").starts_with("text/plain")) << c.path;
  }
}

TEST(DevBackend, WrongMethodsUnknownPathsAndUnsafeLinksAreHttpErrors) {
  Backend backend;
  ASSERT_TRUE(backend.process.listening()) << backend.process.output();
  // A known path asked with the wrong method gives 405, creative paths included; a path the server
  // does not know, or a creative that does not exist, gives 404.
  EXPECT_EQ(statusOf(backend.get("/ovl/fetchproject.php")), 405);
  EXPECT_EQ(statusOf(backend.post("/probe", {})), 405);
  EXPECT_EQ(statusOf(backend.post("/voskads/ads/12/icon.png", {})), 405);
  EXPECT_EQ(statusOf(backend.get("/ovl/fetchprojects.php")), 404);
  EXPECT_EQ(statusOf(backend.get("/voskads/ads/12/missing.png")), 404);
  // Links that would leave the creative folder, sent as written.
  for (const char* path : {"/voskads/ads/../identity.json", "/voskads/ads/12/%2e%2e/../identity.json",
                           "/voskads/ads//etc/hostname", "/voskads/ads/12/"})
    EXPECT_NE(rawGet(backend.process.port(), path).find("HTTP/1.1 404"), std::string::npos) << path;
}

TEST(DevBackend, ServesTheFixtureFolderItIsGiven) {
  testing_support::TempDir dir;
  // The changes below are made to a copy, so the fixtures in the source tree stay as the other
  // tests expect them.
  std::filesystem::copy(kFixtures, dir.path(), std::filesystem::copy_options::recursive);
  std::ofstream(dir / "pubvendors.json") << "{\"is_request_in_eea_or_unknown\":true}\n";
  std::filesystem::remove(dir / "identity.json");  // no registered project: any id and signature pass
  Backend backend({"--fixtures", dir.path().string()});
  ASSERT_TRUE(backend.process.listening()) << backend.process.output();
  EXPECT_EQ(bodyOf(backend.get("/getconfig/pubvendors")), "{\"is_request_in_eea_or_unknown\":true}");
  // Project 7 and signature "x" are each refused with the standard fixtures, as the refusal test
  // shows. Getting the normal reply for both proves that the missing identity.json lifted the
  // check.
  const auto project =
      backend.post("/ovl/fetchproject.php", with(with(kProjectForm, "ProjectId", "7"), "Signature", "x"));
  EXPECT_EQ(bodyOf(project), fixtureReply("fetchproject.json"));
}

// ---- fault switches ------------------------------------------------------------

TEST(DevBackendFaults, EachSwitchChangesTheReplyOfItsPathAlone) {
  const struct {
    const char* fault;
    int status;
    std::function<void(const std::string& body)> checkBody;
  } cases[] = {
      {"status=503", 503, [](const std::string&) {}},
      {"refusal=Sorry, invalid signature", 200,
       [](const std::string& body) { EXPECT_EQ(body, "Sorry, invalid signature"); }},
      {"body={\"ShowAds\":false}", 200,
       [](const std::string& body) { EXPECT_EQ(body, "{\"ShowAds\":false}"); }},
      {"malformed", 200,
       [](const std::string& body) {
         // With exceptions turned off, parse returns a discarded value for invalid JSON, so the
         // broken body can be tested with an ordinary expectation.
         EXPECT_TRUE(json::parse(body, nullptr, false).is_discarded()) << body;
         // The malformed body is the beginning of the real one. Together with the line above this
         // means that it was cut short, since the whole fixture parses.
         EXPECT_TRUE(fixtureReply("fetchproject.json").starts_with(body)) << body;
       }},
  };
  for (const auto& c : cases) {
    // A server per case, so no fault carries over to the next. The argument reads like
    // "/ovl/fetchproject.php:status=503"; the body case has a colon inside its value, which has to
    // survive the splitting.
    Backend backend({"--fault", std::string("/ovl/fetchproject.php:") + c.fault});
    ASSERT_TRUE(backend.process.listening()) << c.fault << ": " << backend.process.output();
    const auto reply = backend.post("/ovl/fetchproject.php", kProjectForm);
    ASSERT_TRUE(reply) << c.fault;
    EXPECT_EQ(reply->status, c.status) << c.fault;
    c.checkBody(reply->body);
    // The next path keeps its fixture reply.
    EXPECT_EQ(bodyOf(backend.post("/ovl/fetchadplacements.php", kPlacementsForm)),
              fixtureReply("fetchadplacements.json"))
        << c.fault;
  }
}

TEST(DevBackendFaults, MalformedBreaksEveryLineOfATwoLineReply) {
  Backend backend({"--fault", "/voskads/scripts/fetchcpproject.php:malformed"});
  const auto reply = backend.post("/voskads/scripts/fetchcpproject.php", kCatalogueForm);
  ASSERT_TRUE(reply);
  const auto lines = linesOf(reply->body);
  // The number of lines has to stay the same, so that a caller which splits the reply still finds
  // two parts and meets the fault in each of them.
  ASSERT_EQ(lines.size(), linesOf(fixtureReply("fetchcpproject.txt")).size());
  for (const auto& line : lines) EXPECT_TRUE(json::parse(line, nullptr, false).is_discarded()) << line;
}

TEST(DevBackendFaults, LatencyDelaysTheReplyByAtLeastItsLength) {
  Backend backend({"--fault", "/probe:latency=300"});
  // A steady clock is not moved by changes of the system time. Only a lower bound is checked:
  // connecting and a busy machine can add to the 300 ms but not shorten them.
  const auto start = std::chrono::steady_clock::now();
  const auto reply = backend.get("/probe");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_GE(elapsed, 300ms);
}

TEST(DevBackendFaults, TruncateAnnouncesTheWholeBodyAndSendsHalf) {
  Backend backend({"--fault", "/getconfig/pubvendors:truncate"});
  // Read over a plain socket because the point is the bytes that arrive before the connection
  // ends, which an HTTP client reports only as a failure.
  const RawReply reply = split(rawGet(backend.process.port(), "/getconfig/pubvendors"));
  const std::string whole = fixtureReply("pubvendors.json");
  EXPECT_TRUE(reply.head.starts_with("HTTP/1.1 200")) << reply.head;
  EXPECT_EQ(reply.contentLength, static_cast<long>(whole.size()));
  // The half is rounded down: a reply of 41 bytes would announce 41 and send the first 20.
  EXPECT_EQ(reply.body, whole.substr(0, whole.size() / 2));
  // An HTTP client sees a failed transfer, not a short success.
  EXPECT_FALSE(backend.get("/getconfig/pubvendors"));
}

TEST(DevBackendFaults, DropClosesTheConnectionBeforeAnyByte) {
  Backend backend({"--fault", "/ovl/fetchproject.php:drop"});
  const std::string body = formBody(kProjectForm);
  // The request is complete, with a correct Content-Length, so the server has nothing left to wait
  // for and the closed connection can only be the fault. No "Connection: close" is sent, as the
  // server ends the stream itself.
  const std::string reply =
      rawExchange(backend.process.port(),
                  "POST /ovl/fetchproject.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\n\r\n" + body);
  // Empty means connected, sent and closed without an answer; a failure to connect would have
  // given "<no connection>".
  EXPECT_EQ(reply, "");
  EXPECT_FALSE(backend.post("/ovl/fetchproject.php", kProjectForm));
  // The server itself carries on.
  EXPECT_EQ(statusOf(backend.get("/probe")), 200);
}

TEST(DevBackendFaults, StarPrefixAndExactPathsLayerFromTheLeastSpecific) {
  // Entries are merged switch by switch and the more specific one wins. The project path matches
  // only "*" and gets 500, icon 40 gets 404 from the folder entry (the final slash makes it a
  // prefix), and icon 12 gets 418 from its exact path.
  Backend backend({"--fault", "*:status=500", "--fault", "/voskads/ads/:status=404", "--fault",
                   "/voskads/ads/12/icon.png:status=418", "--fault", "/probe:latency=0"});
  EXPECT_EQ(statusOf(backend.post("/ovl/fetchproject.php", kProjectForm)), 500);
  EXPECT_EQ(statusOf(backend.get("/probe")), 500);  // its own entry sets no status
  EXPECT_EQ(statusOf(backend.get("/voskads/ads/40/icon.png")), 404);
  EXPECT_EQ(statusOf(backend.get("/voskads/ads/12/icon.png")), 418);
}

TEST(DevBackendFaults, CountLimitsASwitchToTheNextRequests) {
  // Two switches for one path add up instead of the second replacing the first: status and count
  // both apply. The first two requests use up the count, giving 503, 503, and then the fixture
  // reply comes back with 200.
  Backend backend({"--fault", "/probe:status=503", "--fault", "/probe:count=2"});
  EXPECT_EQ(statusOf(backend.get("/probe")), 503);
  EXPECT_EQ(statusOf(backend.get("/probe")), 503);
  EXPECT_EQ(statusOf(backend.get("/probe")), 200);
  EXPECT_EQ(statusOf(backend.get("/probe")), 200);
}

TEST(DevBackendFaults, AFaultFileSetsSeveralPaths) {
  testing_support::TempDir dir;
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the server starts and reads it.
  std::ofstream(dir / "faults.json") << R"({"faults": {"/probe": {"status": 502},
      "/bsl/fetchServerAdIds.php": {"refusal": "No Data"}}})";
  Backend backend({"--faults", (dir / "faults.json").string()});
  ASSERT_TRUE(backend.process.listening()) << backend.process.output();
  EXPECT_EQ(statusOf(backend.get("/probe")), 502);
  EXPECT_EQ(bodyOf(backend.post("/bsl/fetchServerAdIds.php", kAdIdsForm)), "No Data");
  // A path the file does not name keeps its normal reply.
  EXPECT_EQ(statusOf(backend.get("/getconfig/pubvendors")), 200);
}

// ---- control ---------------------------------------------------------------------

TEST(DevBackendControl, SwitchesChangeWhileTheServerRuns) {
  Backend backend;
  ASSERT_TRUE(backend.process.listening()) << backend.process.output();
  EXPECT_EQ(statusOf(backend.get("/probe")), 200);

  const auto set = backend.control({{"faults", {{"/probe", {{"status", 500}}}}}});
  ASSERT_TRUE(set);
  EXPECT_EQ(set->status, 200);
  // The answer to a change is the full set of faults now in force, in the same form as they were
  // sent.
  EXPECT_EQ(json::parse(set->body)["faults"], json({{"/probe", {{"status", 500}}}}));
  EXPECT_EQ(statusOf(backend.get("/probe")), 500);

  // A path's entry is replaced whole; an empty object clears it.
  backend.control({{"faults", {{"/probe", {{"refusal", "Sorry"}}}}}});
  // The status is 200 again although the new entry says nothing about it, which shows that the
  // earlier status 500 was replaced and not merged. On the command line, switches for the same
  // path do add up.
  EXPECT_EQ(statusOf(backend.get("/probe")), 200);
  EXPECT_EQ(bodyOf(backend.get("/probe")), "Sorry");
  backend.control({{"faults", {{"/probe", json::object()}}}});
  EXPECT_EQ(bodyOf(backend.get("/probe")), "devbackend: ok\n");

  // Sets the two hardest faults to get out of, a drop and a status on "*". The request that clears
  // them still has to work, so the control endpoint must stay out of reach of "*".
  backend.control({{"faults", {{"/probe", {{"drop", true}}}, {"*", {{"status", 503}}}}}});
  backend.control({{"clearFaults", true}});
  EXPECT_EQ(json::parse(bodyOf(backend.client.Get("/__control")))["faults"], json::object());
  EXPECT_EQ(statusOf(backend.get("/probe")), 200);
}

TEST(DevBackendControl, AWrongRequestIsRefusedAndChangesNothing) {
  Backend backend({"--fault", "/probe:status=500"});
  // The first body is the telling one: its valid half would clear the /probe fault, its other half
  // names an unknown switch. If valid parts were applied before the error was noticed, the last
  // check of this test would see 200 instead of 500. The others cover a wrong value type, a path
  // without its slash, a status out of range, an unknown key and a body that is not an object.
  const json wrong[] = {
      {{"faults", {{"/probe", json::object()}, {"/ovl/fetchproject.php", {{"explode", true}}}}}},
      {{"faults", {{"/probe", {{"latency", "slow"}}}}}},
      {{"faults", {{"probe", {{"status", 500}}}}}},
      {{"faults", {{"/probe", {{"status", 700}}}}}},
      {{"clearFaults", "yes"}},
      {{"reset", true}},
      json::array(),
  };
  for (const auto& body : wrong) {
    const auto reply = backend.control(body);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 400) << body;
  }
  // Sent directly, because control() takes a json value and so can only send well-formed text.
  EXPECT_EQ(statusOf(backend.client.Post("/__control", "{not json", "application/json")), 400);
  EXPECT_EQ(statusOf(backend.get("/probe")), 500);
}

TEST(DevBackendControl, OnlyRequestsFrom127001AreServed) {
  Backend backend;
  ASSERT_TRUE(backend.process.listening()) << backend.process.output();
  const std::string request = "GET /__requests HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  EXPECT_TRUE(rawExchange(backend.process.port(), request).starts_with("HTTP/1.1 200"));
  // Another loopback address as the source: still this machine, not 127.0.0.1.
  EXPECT_TRUE(rawExchange(backend.process.port(), request, "127.0.0.2").starts_with("HTTP/1.1 403"));
}

// ---- request log and stdout -------------------------------------------------------

TEST(DevBackendRequestLog, ListsRequestsInArrivalOrderWithFieldsInWireOrder) {
  // The drop provides the entry without an HTTP status, which the log shows as 0.
  Backend backend({"--fault", "/getconfig/pubvendors:drop"});
  ASSERT_TRUE(backend.process.listening()) << backend.process.output();
  backend.post("/ovl/fetchproject.php", kProjectForm);
  // Out of the contract's order, a repeated name and escaped text: kept as sent.
  backend.client.Post("/ovl/fetchadplacements.php", "Platform=Google&Signature=a+b%2Bc%26d&Platform=UDP&flag",
                      "application/x-www-form-urlencoded");
  backend.get("/voskads/ads/12/icon.png?v=2&w=%2F");
  rawGet(backend.process.port(), "/getconfig/pubvendors");
  // The dropped request is logged once its handler is done, which can be after the
  // client has seen the connection close: wait for it, so the order below is the
  // order of arrival.
  for (int i = 0; i < 200 && backend.requests()["requests"].size() < 4; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Sent only after the four earlier requests are in the log; otherwise it could be listed before
  // the dropped one. The polling itself leaves no trace, as the expected list has no /__requests
  // entry.
  backend.get("/nowhere");
  backend.client.Get("/__control");  // control requests are not recorded

  const json log = backend.requests();
  // json::array keeps the fields a list of [name, value] pairs; plain braces would make an object,
  // which loses the order and the second "Platform". In the second entry "+" becomes a space,
  // "%2B" a plus and "%26" an ampersand, so "a+b%2Bc%26d" reads "a b+c&d", and "flag" without "="
  // gets an empty value. Its status is 200 although that signature is wrong, since refusals are
  // sent as 200.
  const json expected = json::array({
      {{"method", "POST"},
       {"path", "/ovl/fetchproject.php"},
       {"fields", json::array({{"ProjectId", "1042"},
                               {"Signature", kSignature},
                               {"Version", "0.1.0"},
                               {"Platform", "Google"}})},
       {"status", 200}},
      {{"method", "POST"},
       {"path", "/ovl/fetchadplacements.php"},
       {"fields",
        json::array({{"Platform", "Google"}, {"Signature", "a b+c&d"}, {"Platform", "UDP"}, {"flag", ""}})},
       {"status", 200}},
      {{"method", "GET"},
       {"path", "/voskads/ads/12/icon.png"},
       {"fields", json::array({{"v", "2"}, {"w", "/"}})},
       {"status", 200}},
      {{"method", "GET"}, {"path", "/getconfig/pubvendors"}, {"fields", json::array()}, {"status", 0}},
      {{"method", "GET"}, {"path", "/nowhere"}, {"fields", json::array()}, {"status", 404}},
  });
  EXPECT_EQ(log["requests"], expected);

  backend.control({{"clearRequests", true}});
  backend.get("/probe");
  // Exactly one entry: the older ones are gone, and neither the clearing request nor the reading
  // of the log is recorded.
  ASSERT_EQ(backend.requests()["requests"].size(), 1u);
  EXPECT_EQ(backend.requests()["requests"][0]["path"], "/probe");
}

TEST(DevBackendRequestLog, StdoutHasALinePerRequestWithTheSignatureShortened) {
  Backend backend({"--fault", "/probe:status=503"});
  backend.post("/ovl/fetchproject.php", kProjectForm);
  backend.get("/probe");
  // The output is collected apart from the HTTP replies, so a reply can be here before its log
  // line. /probe was asked last, so waiting for it covers the earlier request too.
  ASSERT_TRUE(backend.process.waitForOutput("GET /probe", 10s)) << backend.process.output();
  const std::string out = backend.process.output();
  // Only the signature is shortened, to its first six characters and its full length, 43; the
  // other fields appear whole and in the order they were sent. A request hit by a fault also names
  // the switches applied, as the next check shows.
  EXPECT_NE(out.find("devbackend: POST /ovl/fetchproject.php ProjectId=1042 Signature=psdev-...(43 chars) "
                     "Version=0.1.0 Platform=Google -> 200\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("devbackend: GET /probe -> 503 (faults {\"status\":503})\n"), std::string::npos) << out;
  EXPECT_EQ(out.find(kSignature), std::string::npos) << "the signature is written in full";
}

// ---- command line ------------------------------------------------------------------

TEST(DevBackendCommandLine, RefusesBadSwitchesAndFixturesWithALine) {
  testing_support::TempDir dir;
  const auto broken = dir / "broken";
  // A full copy with one file spoilt afterwards: the other fixtures stay valid, so the message has
  // to be about the spoilt one.
  std::filesystem::copy(kFixtures, broken, std::filesystem::copy_options::recursive);
  std::ofstream(broken / "fetchcpproject.txt") << "{\"Data\":[]}\n";       // one line of two
  std::ofstream(dir / "faults.json") << R"({"/probe": {"status": 500}})";  // not wrapped in "faults"
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--fault", "status=500"}, "a fault is PATH:SWITCH[=VALUE]"},
      {{"--fault", "/probe:latency=soon"}, "latency needs a whole number"},
      {{"--fault", "/probe:explode"}, "unknown fault switch \"explode\""},
      {{"--fault", "/probe:status=99"}, "status must be an HTTP status"},
      {{"--fault", "/probe:refusal"}, "refusal needs a text"},
      {{"--faults", (dir / "faults.json").string()}, "expected {\"faults\""},
      {{"--faults", (dir / "absent.json").string()}, "cannot be read"},
      {{"--fixtures", (dir / "absent").string()}, "fetchproject.json: missing or not a regular file"},
      {{"--fixtures", broken.string()}, "fetchcpproject.txt: needs 2 lines of JSON, has 1"},
  };
  for (const auto& c : cases) {
    // The process is started directly, since there is no port to give a client. Its constructor
    // returns when the program ends without having printed a port, and exitCode() is set by then.
    DevBackendProcess process(PS_BINARY_PATH, c.args);
    EXPECT_FALSE(process.listening()) << c.args.back();
    // A refused command line or fixture folder ends with 2, while a port that cannot be opened
    // ends with 1, as the next test checks.
    EXPECT_EQ(process.exitCode(), 2) << c.args.back() << ": " << process.output();
    EXPECT_NE(process.output().find(c.message), std::string::npos) << process.output();
  }
}

TEST(DevBackendCommandLine, APortInUseIsAnErrorAndStopEndsCleanly) {
  DevBackendProcess first(PS_BINARY_PATH);
  ASSERT_TRUE(first.listening()) << first.output();
  // Naming a port keeps the helper from adding its own "--port 0", so the second server really
  // tries the port that the first still holds.
  DevBackendProcess second(PS_BINARY_PATH, {"--port", std::to_string(first.port())});
  EXPECT_FALSE(second.listening());
  EXPECT_EQ(second.exitCode(), 1) << second.output();
  EXPECT_NE(second.output().find("cannot listen on 127.0.0.1:" + std::to_string(first.port())),
            std::string::npos)
      << second.output();
  // Stopped last, because the port must stay taken while the second server tries it. 0 means that
  // the server ended by itself on SIGTERM; one killed by a signal would give -1.
  EXPECT_EQ(first.stop(), 0) << first.output();
}

}  // namespace
