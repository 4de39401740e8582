// The house-ad catalogue against the sample backend: both requests' fields in wire
// order, the campaign table and rotation lists built from the replies, refusals told
// from records, and a repeated start while a sync runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crosspromo_world.hpp"

namespace {

using namespace crosspromo_testing;
using testing_support::DevBackendProcess;

// The backend's log line gives the fields in the order they arrived, so one string comparison
// checks names, values and order together. The signature appears only as a prefix and a length.
const std::string kCatalogueFields =
    "ProjectId=1042 Signature=psdev-...(43 chars) Platform=Google Brand=Pimbleton Category=Puzzle";

TEST(VoskAdsCatalogue, BothRequestsSendTheirFieldsInWireOrder) {
  // The links request numbers its project fields from 1 and closes with their count. With no
  // promoted game those fields are absent altogether and Count is 0, yet the request is still
  // sent. The catalogue body is two JSON texts separated by a newline, the ids first and the promo
  // messages second.
  const struct {
    const char* name;
    std::vector<std::string> faults;
    std::string linksFields;
  } cases[] = {
      {"three games",
       {},
       "ProjectId1=12 ProjectId2=40 ProjectId3=57 Signature=psdev-...(43 chars) Platform=Google Count=3"},
      {"no game",
       {"--fault", "/voskads/scripts/fetchcpproject.php:body={\"Data\":[]}\n{\"Data\":[]}"},
       "Signature=psdev-...(43 chars) Platform=Google Count=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DevBackendProcess backend(PS_DEVBACKEND_PATH, c.faults);
    ASSERT_TRUE(backend.listening()) << backend.output();
    CrossPromoWorld w(&backend, {});
    ASSERT_TRUE(w.sync());
    EXPECT_TRUE(w.vosk->isInitialized);
    // Comparing with a list of one line also proves that the request was sent only once.
    EXPECT_EQ(requestLines(backend, "POST /voskads/scripts/fetchcpproject.php"),
              Lines{"POST /voskads/scripts/fetchcpproject.php " + kCatalogueFields + " -> 200"});
    EXPECT_EQ(requestLines(backend, "POST /voskads/scripts/fetchcpadurl.php"),
              Lines{"POST /voskads/scripts/fetchcpadurl.php " + c.linksFields + " -> 200"});
  }
}

TEST(VoskAdsCatalogue, AUdpBuildAsksAsAGoogleBuild) {
  DevBackendProcess backend(PS_DEVBACKEND_PATH);
  ASSERT_TRUE(backend.listening()) << backend.output();
  CrossPromoWorld w(&backend, {});
  // The platform is shared static state that the request reads during the sync, so it is set after
  // the world is built and before the sync starts. The expected fields still say Google.
  SharedUtils::Platform = Quorlin::Shared::Platforms::UDP;
  ASSERT_TRUE(w.sync());
  EXPECT_EQ(requestLines(backend, "POST /voskads/scripts/fetchcpproject.php"),
            Lines{"POST /voskads/scripts/fetchcpproject.php " + kCatalogueFields + " -> 200"});
}

TEST(VoskAdsCatalogue, TheTableHoldsEachGameWithItsLinksAndTheRotationListsHoldEachOnce) {
  DevBackendProcess backend(PS_DEVBACKEND_PATH);
  ASSERT_TRUE(backend.listening()) << backend.output();
  CrossPromoWorld w(&backend, {});
  int initialisedEvents = 0;
  VoskAds::OnAdsInitialized.add([&] { ++initialisedEvents; });
  ASSERT_TRUE(w.sync());
  VoskAds& v = *w.vosk;
  ASSERT_TRUE(v.isInitialized);
  EXPECT_EQ(initialisedEvents, 1);
  EXPECT_EQ(v.projects, (std::vector<std::int32_t>{12, 40, 57}));
  ASSERT_EQ(v.adData.size(), 3u);
  // The table follows the order of the project ids, so 40, the second of 12, 40 and 57, is at
  // index 1.
  const auto& garden = v.adData[1];
  EXPECT_EQ(garden.project, 40);
  EXPECT_EQ(garden.name, "Garden Loop");
  EXPECT_EQ(garden.downloadLink, "http://127.0.0.1/store/apps/details?id=com.pimbleton.gardenloop");
  EXPECT_EQ(garden.iconFileLink, "40/icon.png");
  EXPECT_EQ(garden.interstitialFileLink,
            (std::vector<std::string>{"40/interstitial-a.jpg", "40/interstitial-b.png"}));
  EXPECT_EQ(garden.videoFileLink, (std::vector<std::string>{"40/video.mp4"}));
  EXPECT_EQ(garden.interstitialVideoLink, (std::vector<std::string>{"40/intvideo.mp4"}));
  EXPECT_EQ(garden.promoMessage, (std::vector<std::string>{"Grow a garden one loop at a time."}));
  EXPECT_EQ(v.adData[0].promoMessage,
            (std::vector<std::string>{"Stack it high, keep it steady!", "One more floor before dinner?"}));
  EXPECT_EQ(garden.interstitialFileCounter, -1) << "no format was switched on, nothing was prepared";
  // Each list holds the three campaigns once, in its shuffled order.
  for (const auto* list : {&v.IconAds, &v.BannerAds, &v.InterstitialAds, &v.InterstitialVideoAds, &v.VideoAds,
                           &v.NativeAds, &v.NativeVideoAds}) {
    // A sorted copy is compared, so the test holds for any shuffle: it asks for each index once
    // and leaves the real order alone.
    std::vector<std::int32_t> sorted = *list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::int32_t>{0, 1, 2}));
  }
  // The seed goes up by one before each shuffle, from -1 through seven lists to 6.
  EXPECT_EQ(v.seedValue, 6) << "the seven lists were shuffled with the seeds 0 to 6";
  for (const char* text : {"Stack it high, keep it steady!", "One more floor before dinner?"}) {
    bool seen = false;
    // The text is picked at random. With two messages and an even pick, missing one of them 200
    // times in a row has a chance of 1 in 2 to the power of 200, so the loop does not make the
    // test unsteady.
    for (int i = 0; i < 200 && !seen; ++i) seen = v.GetPromoText(0) == text;
    EXPECT_TRUE(seen) << text << " was never picked";
  }
  EXPECT_EQ(v.GetPromoText(7), "") << "an index outside the table";
}

// A catalogue of its own: each case is a links reply for the one promoted game 12.
TEST(VoskAdsCatalogue, LinkRecordsFillTheTableByKind) {
  // Both games are promoted, but the second line has a message for 12 only, and the links reply
  // below has no record for 40.
  const std::string catalogue =
      "/voskads/scripts/fetchcpproject.php:body={\"Data\":[{\"Project\":12},{\"Project\":40}]}\n"
      "{\"Data\":[{\"Project\":12,\"PromoMessage\":\"Hi\"}]}";
  // The JSON is put together by plain concatenation, so a link passed here must not contain quotes
  // or backslashes.
  auto row = [](int type, const std::string& link) {
    return "{\"Name\":\"TT\",\"Project\":12,\"AdType\":" + std::to_string(type) + ",\"FileLink\":\"" + link +
           "\",\"DownloadLink\":\"https://x.example/tt\"}";
  };
  // Kind 1 fills the icon and kind 2 adds an image. The order matters: the empty image stands
  // between two real ones and the empty icon comes last, which shows how each kind treats an empty
  // link.
  const std::string links = "/voskads/scripts/fetchcpadurl.php:body={\"Data\":[" + row(3, "") + "," +
                            row(1, "12/a.png") + "," + row(2, "12/i1.jpg") + "," + row(2, "") + "," +
                            row(2, "12/i2.jpg") + "," + row(1, "") + "]}";
  DevBackendProcess backend(PS_DEVBACKEND_PATH, {"--fault", catalogue, "--fault", links});
  ASSERT_TRUE(backend.listening()) << backend.output();
  CrossPromoWorld w(&backend, {});
  ASSERT_TRUE(w.sync());
  const VoskAds& v = *w.vosk;
  ASSERT_EQ(v.adData.size(), 2u);
  const auto& tt = v.adData[0];
  // The first record (of a kind that adds no creative) still names the game.
  EXPECT_EQ(tt.name, "TT");
  // An empty image link keeps its place in the list, so the positions that the image counter walks
  // through match the records received.
  EXPECT_EQ(tt.interstitialFileLink, (std::vector<std::string>{"12/i1.jpg", "", "12/i2.jpg"}));
  EXPECT_EQ(tt.iconFileLink, "") << "the last icon record wins, even an empty one";
  // The list is present but empty, because this game had creative records. Game 40 had none, and
  // its lists stay unset.
  EXPECT_EQ(tt.videoFileLink, std::vector<std::string>{});
  // The icon list holds index 0 although the icon link ended up empty, so a place in a list does
  // not promise a usable link; that is decided when a format is requested. Three image records
  // still give one entry in the interstitial list.
  EXPECT_EQ(v.IconAds, std::vector<std::int32_t>{0});
  EXPECT_EQ(v.InterstitialAds, std::vector<std::int32_t>{0});
  EXPECT_EQ(v.NativeAds, std::vector<std::int32_t>{0});
  EXPECT_TRUE(v.VideoAds.empty());
  // A promoted game without a creative record: its id only, in no list.
  EXPECT_EQ(v.adData[1].project, 40);
  EXPECT_FALSE(v.adData[1].name);
  EXPECT_FALSE(v.adData[1].promoMessage);
  EXPECT_FALSE(v.adData[1].interstitialFileLink);
}

TEST(VoskAdsCatalogue, RefusalWordsCountOnlyWhenTheReplyDoesNotRead) {
  // This promo text is full of words that refusals use, but the reply reads as two valid lines, so
  // it has to be taken as a catalogue.
  const std::string sorryCatalogue =
      "/voskads/scripts/fetchcpproject.php:body={\"Data\":[{\"Id\":12}]}\n"
      "{\"Data\":[{\"Project\":12,\"PromoMessage\":\"Sorry, your tower failed? Invalid excuse: try "
      "again!\"}]}";
  const struct {
    const char* name;
    std::vector<std::string> faults;
    bool initialised;
    bool linksAsked;
    // A long reply is cut to kLoggedReplyCap characters. "Failed: " takes 8 of them, which leaves
    // the cap minus 8 for the x's, and the note gives the full length, 8 + 400 = 408.
    std::string line;  // a line of the log, or empty for none of the service's own
  } cases[] = {
      {"sorry in a promo text", {"--fault", sorryCatalogue}, true, true, ""},
      {"refusal of the catalogue",
       {"--fault", "/voskads/scripts/fetchcpproject.php:refusal=Sorry, invalid signature"},
       false,
       false,
       ""},
      {"no promo message synced",
       {"--fault", "/voskads/scripts/fetchcpproject.php:refusal=No Promo Message Synced"},
       false,
       false,
       ""},
      {"refusal of the links",
       {"--fault", "/voskads/scripts/fetchcpadurl.php:refusal=Sorry, project count mismatch"},
       false,
       true,
       "Sorry, project count mismatch"},
      {"long refusal of the links",
       {"--fault", "/voskads/scripts/fetchcpadurl.php:refusal=Failed: " + std::string(400, 'x')},
       false,
       true,
       "Failed: " + std::string(VoskAds::kLoggedReplyCap - 8, 'x') + "... (408 characters, cut for the log)"},
      {"one line",
       {"--fault", "/voskads/scripts/fetchcpproject.php:body={\"Data\":[{\"Id\":12}]}"},
       false,
       false,
       "The house-ad catalogue is not two lines"},
      {"malformed catalogue",
       {"--fault", "/voskads/scripts/fetchcpproject.php:malformed"},
       false,
       false,
       "The house-ad catalogue is not two lines"},
      {"server error", {"--fault", "/voskads/scripts/fetchcpproject.php:status=500"}, false, false, "500"},
      {"dropped links", {"--fault", "/voskads/scripts/fetchcpadurl.php:drop"}, false, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DevBackendProcess backend(PS_DEVBACKEND_PATH, c.faults);
    ASSERT_TRUE(backend.listening()) << backend.output();
    CrossPromoWorld w(&backend, {});
    // A sync that was refused or broke off also returns true here: the call tells that the sync
    // ended, and isInitialized tells whether it worked.
    ASSERT_TRUE(w.sync());
    EXPECT_EQ(w.vosk->isInitialized, c.initialised);
    // A failure at the links stage must not leave a half-built table, although the ids are already
    // known by then.
    EXPECT_EQ(w.vosk->adData.empty(), !c.initialised);
    // At most once each; a dropped connection may be tried once more by the HTTP client.
    EXPECT_EQ(!requestLines(backend, "POST /voskads/scripts/fetchcpadurl.php").empty(), c.linksAsked);
    EXPECT_EQ(requestLines(backend, "POST /voskads/scripts/fetchcpproject.php").size(), 1u);
    if (!c.line.empty()) {
      EXPECT_TRUE(w.logged(c.line)) << testing::PrintToString(w.lines());
    }
    // Silence is checked only for refusals of the catalogue. The case with dropped links also has
    // no expected line, but its links were asked for, so whatever it logs is left open.
    if (c.line.empty() && !c.initialised && !c.linksAsked) {
      EXPECT_EQ(w.lines(), Lines{}) << "ends silently";
    }
  }
}

TEST(VoskAdsCatalogue, ACatalogueWithSorryInAPromoTextKeepsTheText) {
  DevBackendProcess backend(PS_DEVBACKEND_PATH,
                            {"--fault",
                             "/voskads/scripts/fetchcpproject.php:body={\"Data\":[{\"Id\":12}]}\n"
                             "{\"Data\":[{\"Project\":12,\"PromoMessage\":\"Sorry, no mismatch here\"}]}"});
  ASSERT_TRUE(backend.listening()) << backend.output();
  CrossPromoWorld w(&backend, {});
  ASSERT_TRUE(w.sync());
  ASSERT_EQ(w.vosk->adData.size(), 1u);
  EXPECT_EQ(w.vosk->adData[0].promoMessage, std::vector<std::string>{"Sorry, no mismatch here"});
  // With a single message the random pick has one possible result, so one call is enough.
  EXPECT_EQ(w.vosk->GetPromoText(0), "Sorry, no mismatch here");
}

TEST(VoskAdsCatalogue, AnUnregisteredProjectSendsNothing) {
  DevBackendProcess backend(PS_DEVBACKEND_PATH);
  ASSERT_TRUE(backend.listening()) << backend.output();
  CrossPromoWorld w(&backend, {});
  // The id is set after the world is built and before the sync reads it.
  SharedUtils::ProjectID = -1;
  ASSERT_TRUE(w.sync());
  EXPECT_EQ(w.lines(), Lines{"Project Id Not Created. Sync Project First"});
  // No path is given, so this covers every request the backend saw and not just the two scripts.
  EXPECT_EQ(requestLines(backend), Lines{});
  EXPECT_FALSE(w.vosk->isInitialized);
}

TEST(VoskAdsCatalogue, AnEmptyCatalogueInitialisesWarnsAndClearsEveryCacheFolder) {
  DevBackendProcess backend(
      PS_DEVBACKEND_PATH,
      {"--fault", "/voskads/scripts/fetchcpproject.php:body={\"Data\":[]}\n{\"Data\":[]}"});
  ASSERT_TRUE(backend.listening()) << backend.output();
  CrossPromoWorld w(&backend);
  // The file is only 2 hours old, so its age cannot be the reason it disappears.
  w.cacheFile("12/icon.png", 2);
  // Without the marker the cleanup would leave the folder alone, and the check that it is gone
  // would fail.
  w.markedFolder("12");
  int initialisedEvents = 0;
  VoskAds::OnAdsInitialized.add([&] { ++initialisedEvents; });
  ASSERT_TRUE(w.sync());
  EXPECT_TRUE(w.vosk->isInitialized);
  EXPECT_TRUE(w.logged("No Ids Fetched. Please check the server"));
  // The service counts as initialised here but raises no event, so code that waits for the event
  // alone would wait forever on an empty catalogue.
  EXPECT_EQ(initialisedEvents, 0);
  EXPECT_FALSE(fs::exists(w.data.path() / "12"));
  EXPECT_EQ(creativeRequests(backend).size(), 0u);
}

TEST(VoskAdsCatalogue, ARepeatedStartWhileTheSyncRunsBuildsTheTableOnce) {
  // The delayed reply keeps the first sync open while Initialize is called twice more.
  DevBackendProcess backend(PS_DEVBACKEND_PATH,
                            {"--fault", "/voskads/scripts/fetchcpproject.php:latency=300"});
  ASSERT_TRUE(backend.listening()) << backend.output();
  CrossPromoWorld w(&backend, {});
  w.vosk->Initialize();
  w.frames(2);
  w.vosk->Initialize();
  w.vosk->Initialize();
  ASSERT_TRUE(w.until([&] { return w.vosk->isInitialized; }));
  // A second sync that had been queued behind the first would get these frames to run and show up
  // in the counts below.
  w.frames(10);
  w.vosk->Initialize();  // initialised: nothing more
  w.frames(10);
  // Both sizes are checked because a second build could add to the table or to the rotation lists;
  // three games would then give more than three entries.
  EXPECT_EQ(w.vosk->adData.size(), 3u);
  EXPECT_EQ(w.vosk->IconAds.size(), 3u);
  EXPECT_EQ(requestLines(backend, "POST /voskads/scripts/fetchcpproject.php").size(), 1u);
  EXPECT_EQ(requestLines(backend, "POST /voskads/scripts/fetchcpadurl.php").size(), 1u);
}

}  // namespace
