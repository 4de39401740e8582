// The house-ad creative cache: cold and warm starts against the sample backend,
// freshness by age, the per-campaign rotation of images and videos, the cleanup of
// old project folders, failed and truncated downloads, and links refused before
// they reach the file system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crosspromo_world.hpp"

namespace {

using namespace crosspromo_testing;
using Quorlin::VoskAds::AdData;
using testing_support::DevBackendProcess;

// Every creative of the sample backend's three games.
std::vector<std::string> allCreatives() {
  // Paths are taken relative to the ads folder and joined with forward slashes, so an entry has
  // the form of a link, for example "40/video.mp4", and can be appended to the data folder or to a
  // request path as it stands.
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(kFixtures / "ads"))
    if (entry.is_regular_file())
      out.push_back(fs::relative(entry.path(), kFixtures / "ads").generic_string());
  // Directory iteration has no fixed order; sorting gives the callers the same list on each run.
  std::sort(out.begin(), out.end());
  return out;
}

// The icon and the three link lists are set even when the argument is empty, so an empty one is
// present but holds nothing, which differs from an unset one. The rotation counters are not
// touched and keep their starting values.
AdData campaign(int project, std::string icon, std::vector<std::string> images,
                std::vector<std::string> videos = {}, std::vector<std::string> intVideos = {}) {
  AdData d;
  d.project = project;
  d.name = "Game " + std::to_string(project);
  d.iconFileLink = std::move(icon);
  d.interstitialFileLink = std::move(images);
  d.videoFileLink = std::move(videos);
  d.interstitialVideoLink = std::move(intVideos);
  return d;
}

// A file of a few bytes in the cache, written `hours` ago.
void placeFile(const CrossPromoWorld& w, const std::string& link, double hours = 2) {
  // A failed ASSERT returns from this helper only; the test that called it carries on with the
  // failure recorded.
  ASSERT_TRUE(eng::files::writeAtomic(w.data.path() / link, "bytes of " + link));
  // Ageing has to follow the write, which would set the file's time back to now. The default of 2
  // hours is far below the limit of 168, so a placed file counts as fresh.
  CrossPromoWorld::age(w.data.path() / link, hours);
}

// ---- cold and warm starts -------------------------------------------------------

TEST(VoskAdsCache, AColdStartDownloadsEachFileOnceAndEveryFormatBecomesReady) {
  DevBackendProcess backend(PS_DEVBACKEND_PATH);
  ASSERT_TRUE(backend.listening()) << backend.output();
  CrossPromoWorld w(&backend);
  int videoReady = 0;
  VoskAds::OnVideoAdReady.add([&] { ++videoReady; });
  ASSERT_TRUE(w.sync());
  EXPECT_FALSE(w.allReady()) << "nothing is in the cache yet";
  ASSERT_TRUE(w.until([&] { return w.allReady(); })) << testing::PrintToString(w.lines());
  // The request counts are read after settling and not at the moment of readiness, so a second
  // request for the same file that came late would be counted too.
  w.settle();

  const auto requested = creativeRequests(backend);
  // Without this check an empty map would let the loop below pass without comparing a single file.
  ASSERT_FALSE(requested.empty());
  std::vector<std::string> expected;
  for (const auto& [link, count] : requested) {
    EXPECT_EQ(count, 1) << link << " was downloaded more than once";
    EXPECT_TRUE(fs::is_regular_file(w.data.path() / link)) << link;
    EXPECT_EQ(eng::files::readText(w.data.path() / link, 1 << 20),
              eng::files::readText(kFixtures / "ads" / link, 1 << 20))
        << link;
    expected.push_back(link);
  }
  // The files of each format's creative are among them: the icon serves five formats
  // and was fetched once for them all.
  for (AdTypes t : kAllFormats) {
    const AdData* c = w.vosk->CurrentCampaign(t);
    ASSERT_NE(c, nullptr);
    // The video format is left out because it becomes ready without an icon, so its campaign's
    // icon need not have been requested at all.
    if (t != AdTypes::VIDEO) {
      EXPECT_EQ(requested.count(*c->iconFileLink), 1u) << *c->iconFileLink;
    }
  }
  // The cache holds those files and the markers of their folders, nothing else.
  std::set<std::string> folders;
  // The marker sits in the folder named by the link's first segment: "40/video.mp4" gives "40", so
  // "40/" plus the marker name is expected. The set keeps one marker per folder however many files
  // that folder received.
  for (const auto& link : expected) folders.insert(link.substr(0, link.find('/')));
  for (const auto& f : folders) expected.push_back(f + "/" + VoskAds::kCacheMarker);
  // The markers were appended behind the links, and the comparison with the listing depends on
  // order, so the list is sorted once more.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(w.listing(), expected);
  EXPECT_EQ(videoReady, 1);
  EXPECT_EQ(w.vosk->iconFilesCounter, 0) << "counters go back to 0 once ready";
}

TEST(VoskAdsCache, AWarmStartIsReadyWithoutASingleCreativeRequest) {
  DevBackendProcess backend(PS_DEVBACKEND_PATH);
  ASSERT_TRUE(backend.listening()) << backend.output();
  CrossPromoWorld w(&backend);
  // Every creative is cached, not just one campaign's, because the shuffled lists decide which
  // campaign each format picks.
  for (const auto& link : allCreatives()) w.cacheFile(link, 2);
  ASSERT_TRUE(w.sync());
  // Ready within the sync's own step: no frame passed for a download.
  EXPECT_TRUE(w.allReady());
  // The extra frames give a download that was started needlessly time to reach the backend before
  // its log is read.
  w.frames(120);
  EXPECT_EQ(creativeRequests(backend), (std::map<std::string, int>{}));
  EXPECT_FALSE(w.logged("Ads download"));
}

TEST(VoskAdsCache, AFileIsFreshBelow168HoursAndNotWhenDatedInTheFuture) {
  // The hours are the file's age at the start: 167 is just inside the limit and 169 just outside.
  // An age of -5 means a modification time five hours ahead of the clock, which must not keep a
  // file fresh for longer than the limit.
  const struct {
    double hours;
    bool downloaded;
  } cases[] = {{2, false}, {167, false}, {169, true}, {-5, true}};
  DevBackendProcess backend(PS_DEVBACKEND_PATH);
  ASSERT_TRUE(backend.listening()) << backend.output();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hours);
    CrossPromoWorld w(&backend, {AdTypes::ICON});
    // All three icons get the same age, so the outcome is the same whichever campaign the shuffle
    // puts first.
    for (const char* link : {"12/icon.png", "40/icon.png", "57/icon.png"}) w.cacheFile(link, c.hours);
    // One backend serves all four cases and its log keeps growing, so only the difference counts.
    // If the 169-hour case has fetched an icon once, the -5 case expects that icon's total to rise
    // from 1 to 2.
    const auto before = creativeRequests(backend);
    ASSERT_TRUE(w.sync());
    ASSERT_TRUE(w.until([&] { return w.vosk->isIconAdReady; }));
    w.settle();
    const std::string icon = *w.vosk->CurrentCampaign(AdTypes::ICON)->iconFileLink;
    // This map is a copy that is not const, because operator[] adds a 0 for an icon that was never
    // requested; the const map taken before needs count and at instead.
    auto after = creativeRequests(backend);
    EXPECT_EQ(after[icon] - (before.count(icon) ? before.at(icon) : 0), c.downloaded ? 1 : 0);
    // A tenth of an hour is six minutes, room enough for a slow run. The absolute value also rules
    // out the old future date, since -5 would pass a plain "less than" test.
    const double age = *VoskAds::FileAgeHours(w.data.path() / icon);
    if (c.downloaded) {
      EXPECT_LT(std::abs(age), 0.1) << "written again just now";
    }
  }
  // Freshness is the half-open range from 0 up to but not including 168: exactly 168.0 is stale,
  // and so is -0.01, a file dated 36 seconds ahead.
  for (const auto& [hours, fresh] : std::vector<std::pair<double, bool>>{
           {0.0, true}, {167.99, true}, {168.0, false}, {169.0, false}, {-0.01, false}})
    EXPECT_EQ(VoskAds::IsFileFresh(hours), fresh) << hours;
}

// ---- rotation ---------------------------------------------------------------------

// The service with a table set by hand and every listed file fresh in the cache;
// the backend address leads nowhere, so a download would fail.
struct TableWorld : CrossPromoWorld {
  // The rotation lists stay empty here. Each test has to fill the list of a format before it
  // requests that format, with indexes into the table and not project ids.
  explicit TableWorld(std::vector<AdData> table) : CrossPromoWorld(nullptr, {}) {
    for (const AdData& d : table) {
      // An unset list is read as an empty one. value_or returns a list by value, and the range-for
      // keeps that temporary alive until the loop ends.
      for (const auto* links : {&d.interstitialFileLink, &d.videoFileLink, &d.interstitialVideoLink})
        for (const auto& l : links->value_or(std::vector<std::string>{}))
          if (!l.empty()) placeFile(*this, l);
      // An empty link must be skipped: joined to the data folder it would name the folder itself
      // and not a file in it.
      if (d.iconFileLink && !d.iconFileLink->empty()) placeFile(*this, *d.iconFileLink);
    }
    // The table is moved only after the loop has finished reading from it.
    vosk->adData = std::move(table);
    // Without this flag the first request would start a sync instead of picking a campaign from
    // the table.
    vosk->isInitialized = true;
  }
};

TEST(VoskAdsCache, ThreeImagesOfTheOnlyCampaignComeInTurn) {
  TableWorld w({campaign(12, "12/icon.png", {"12/i0.jpg", "12/i1.jpg", "12/i2.jpg"})});
  w.vosk->InterstitialAds = {0};
  std::vector<std::int32_t> counters;
  for (int i = 0; i < 4; ++i) {
    w.vosk->RequestInterstitialAd();
    EXPECT_TRUE(w.vosk->isInterstitialAdReady) << "fresh files count at once";
    counters.push_back(w.vosk->adData[0].interstitialFileCounter);
  }
  // The counter starts at -1 and moves on before it is used, modulo the number of images: -1
  // becomes 0, then 1, then 2, and with three images the fourth request wraps to 0.
  EXPECT_EQ(counters, (std::vector<std::int32_t>{0, 1, 2, 0}));
  // The one-element list is reshuffled with the next seed after each walk through it.
  EXPECT_EQ(w.vosk->currentInterstitial, 0);
  // The seed starts at -1. The first request takes the only entry without a shuffle; the other
  // three each find the list used up and reshuffle it with seeds 0, 1 and 2.
  EXPECT_EQ(w.vosk->seedValue, 2);
  EXPECT_FALSE(w.logged("Ads download"));
}

TEST(VoskAdsCache, FormatsShowingTheSameKindOfFileShareTheCampaignsCounter) {
  TableWorld w({campaign(12, "12/icon.png", {"12/i0.jpg", "12/i1.jpg", "12/i2.jpg"}, {"12/v.webm"},
                         {"12/iv0.webm", "12/iv1.webm"})});
  VoskAds& v = *w.vosk;
  v.InterstitialAds = v.NativeAds = v.InterstitialVideoAds = v.NativeVideoAds = v.VideoAds = {0};
  // A reference is enough to see each change, because the requests alter the counters in place and
  // the table is not replaced during the test.
  const AdData& c = v.adData[0];
  // The rows are one sequence, not separate cases: each continues from the counters the row before
  // it left. The image counter goes 0, 1, 2, stays at 2 while formats without an image are
  // requested, and wraps to 0 in the last row.
  const struct {
    void (VoskAds::*request)();
    std::int32_t image, intVideo, video;
  } steps[] = {
      {&VoskAds::RequestInterstitialAd, 0, -1, -1},
      {&VoskAds::RequestNativeAd, 1, -1, -1},            // the same image counter
      {&VoskAds::RequestInterstitialVideoAd, 2, 0, -1},  // both counters
      {&VoskAds::RequestNativeVideoAd, 2, 1, -1},        // the interstitial video counter only
      {&VoskAds::RequestVideoAd, 2, 1, 0},
      {&VoskAds::RequestInterstitialAd, 0, 1, 0},
  };
  for (const auto& s : steps) {
    (v.*s.request)();
    EXPECT_EQ(c.interstitialFileCounter, s.image);
    EXPECT_EQ(c.interstitialVideoCounter, s.intVideo);
    EXPECT_EQ(c.videoFileCounter, s.video);
  }
  // Readiness is kept per format: a later request for one format does not clear the flag of
  // another, even when both share a counter.
  EXPECT_TRUE(v.isInterstitialAdReady && v.isNativeAdReady && v.isInterstitialVideoAdReady &&
              v.isNativeVideoAdReady && v.isVideoAdReady);
}

TEST(VoskAdsCache, AVideoShownWhenReadyCanAskForTheNextFromWithinTheNotice) {
  TableWorld w({campaign(12, "12/icon.png", {}, {"12/v0.webm", "12/v1.webm"})});
  VoskAds& v = *w.vosk;
  v.VideoAds = {0};
  std::vector<std::int32_t> shown;
  // As a deferred show does: it takes the ready video and asks for the next one.
  VoskAds::OnVideoAdReady.add([&] {
    // With fresh files the notice is raised inside RequestVideoAd, so the handler runs nested. The
    // outer request records 0 and asks again, the inner one records 1, and the size check stops a
    // third request.
    shown.push_back(v.adData[0].videoFileCounter);
    if (shown.size() == 1) v.RequestVideoAd();
  });
  v.RequestVideoAd();
  EXPECT_EQ(shown, (std::vector<std::int32_t>{0, 1}));
  // The outer request resumes after the inner one has finished, so whatever it does after raising
  // the notice must not undo the newer video's state.
  EXPECT_TRUE(v.isVideoAdReady);
  EXPECT_EQ(v.videoFilesCounter, 0);
}

TEST(VoskAdsCache, ACampaignWithoutALinkTheFormatNeedsIsPassedOver) {
  // Campaign 12 has an empty icon link, 40 has an icon but an empty image list, and 57 has both.
  // One request therefore has to pass over two campaigns for two different reasons before it
  // succeeds.
  TableWorld w({campaign(12, "", {"12/i0.jpg"}), campaign(40, "40/icon.png", {}),
                campaign(57, "57/icon.png", {"57/i.jpg"})});
  VoskAds& v = *w.vosk;
  // Listed by hand in this order; a one-pass request walks it from the front.
  v.InterstitialAds = {0, 1, 2};
  v.RequestInterstitialAd();
  EXPECT_TRUE(v.isInterstitialAdReady);
  EXPECT_EQ(v.CurrentCampaign(AdTypes::INTERSTITIAL)->project, 57);
  EXPECT_TRUE(w.logged("House-ad campaign 12 has no icon link: skipped for the interstitial format"));
  EXPECT_TRUE(
      w.logged("House-ad campaign 40 has no interstitial image link: skipped for the interstitial format"));
  EXPECT_EQ(v.adData[0].interstitialFileCounter, -1) << "a skipped campaign's counters stay";

  // With no usable campaign at all the format stays not ready.
  TableWorld none({campaign(40, "40/icon.png", {})});
  none.vosk->NativeVideoAds = {0};
  // The walk has to end even though its only entry is unusable, without starting over in search of
  // another.
  none.vosk->RequestNativeVideoAd();
  EXPECT_FALSE(none.vosk->isNativeVideoAdReady);
  EXPECT_TRUE(none.logged(
      "House-ad campaign 40 has no interstitial video link: skipped for the native video format"));
}

TEST(VoskAdsCache, ARequestBeforeTheTableExistsStartsTheSync) {
  CrossPromoWorld w(nullptr, {});
  // This call only gets the sync going. It neither remembers a pick nor moves the rotation, so the
  // icon position is still -1 afterwards.
  w.vosk->RequestIconAd();
  EXPECT_TRUE(w.vosk->IsSyncing());
  EXPECT_FALSE(w.vosk->isIconAdReady);
  EXPECT_EQ(w.vosk->currentIcon, -1);
}

// ---- cleanup ------------------------------------------------------------------------

TEST(VoskAdsCache, CleanupDeletesOnlyTheCachesOwnFoldersOfGamesNoLongerPromoted) {
  DevBackendProcess backend(PS_DEVBACKEND_PATH);
  ASSERT_TRUE(backend.listening()) << backend.output();
  CrossPromoWorld w(&backend, {});
  // A folder goes only if it has the marker, its name reads as a number, and that number is not
  // promoted. " 9 " and "-3" read as numbers, "+12" reads as the promoted 12, "8" has no marker,
  // and "backup" is no number.
  const struct {
    const char* folder;
    bool marked;
    bool kept;
  } cases[] = {
      {"7", true, false}, {" 9 ", true, false}, {"-3", true, false},    {"+12", true, true},
      {"12", true, true}, {"8", false, true},   {"backup", true, true},
  };
  for (const auto& c : cases) {
    if (c.marked)
      w.markedFolder(c.folder);
    else
      fs::create_directories(w.data.path() / c.folder);
    // Each folder holds a file, so a deletion that works only on empty folders would fail here.
    placeFile(w, std::string(c.folder) + "/old.png");
  }
  placeFile(w, "SavedGame.json");
  ASSERT_TRUE(w.sync());
  // The cleanup is part of a successful sync; had the sync failed, the folders expected to stay
  // would prove nothing.
  ASSERT_TRUE(w.vosk->isInitialized);
  for (const auto& c : cases)
    EXPECT_EQ(fs::exists(w.data.path() / c.folder), c.kept) << "'" << c.folder << "'";
  EXPECT_TRUE(fs::exists(w.data.path() / "SavedGame.json"));
}

TEST(VoskAdsCache, AFolderTheCacheMadeForALinkWithDeeperFoldersIsCleanedLater) {
  // The deeper folder is added to a copy, so the shared fixtures stay as they are. The copy is
  // declared before the backend and so outlives the server that reads from it.
  testing_support::TempDir fixtures;
  fs::copy(kFixtures, fixtures.path(), fs::copy_options::recursive);
  fs::create_directories(fixtures.path() / "ads/12/deep");
  fs::copy_file(kFixtures / "ads/12/icon.png", fixtures.path() / "ads/12/deep/icon.png");
  DevBackendProcess backend(PS_DEVBACKEND_PATH, {"--fixtures", fixtures.path().string()});
  ASSERT_TRUE(backend.listening()) << backend.output();
  CrossPromoWorld w(&backend, {});
  w.vosk->adData = {campaign(12, "12/deep/icon.png", {})};
  w.vosk->isInitialized = true;
  w.vosk->IconAds = {0};
  w.vosk->RequestIconAd();
  ASSERT_TRUE(w.until([&] { return w.vosk->isIconAdReady; })) << testing::PrintToString(w.lines());
  EXPECT_TRUE(fs::is_regular_file(w.data.path() / "12/deep/icon.png"));
  // Game 12 is no longer promoted: its whole folder goes.
  w.vosk->projects = std::vector<std::int32_t>{40};
  // Only a marked folder is deleted, so this also shows that the download put its marker in "12",
  // the project folder, and not just in "12/deep", where the file went.
  w.vosk->CleanExtraAds();
  EXPECT_FALSE(fs::exists(w.data.path() / "12"));
}

// ---- failed downloads ------------------------------------------------------------

TEST(VoskAdsCache, AFailedOrTruncatedDownloadLeavesNoFileALaterStartTakesAsFresh) {
  for (const char* fault : {"truncate", "status=500", "drop"}) {
    SCOPED_TRACE(fault);
    // The fault applies to the paths under the ads folder. The two script requests still succeed,
    // so the sync finishes and each failure lies in a creative download.
    DevBackendProcess faulty(PS_DEVBACKEND_PATH, {"--fault", std::string("/voskads/ads/:") + fault});
    ASSERT_TRUE(faulty.listening()) << faulty.output();
    // Started before the world, so the world (and its open connections) goes first.
    DevBackendProcess fine(PS_DEVBACKEND_PATH);
    ASSERT_TRUE(fine.listening()) << fine.output();
    CrossPromoWorld w(&faulty);
    ASSERT_TRUE(w.sync());
    // No format will become ready here, so there is no flag to wait for.
    w.settle();
    // This shows that downloads were tried; formats that never asked for a file would not be ready
    // either.
    EXPECT_FALSE(creativeRequests(faulty).empty());
    for (AdTypes t : kAllFormats) EXPECT_FALSE(w.ready(t)) << static_cast<int>(t);
    EXPECT_TRUE(w.logged("Ads download Failed."));
    for (const auto& file : w.listing())
      EXPECT_TRUE(file.ends_with(VoskAds::kCacheMarker)) << file << " was left behind";

    // The next start on the same data folder fetches every file again.
    ::setenv("PERFECT_SPOT_BACKEND", fine.url().c_str(), 1);
    // Replacing the service stands for a new start of the game: its state in memory begins afresh
    // while the data folder stays. The backend address is changed first so that the new service
    // uses it.
    w.engine->destroy(&w.vosk->object());
    w.frames(1);
    // The old pointer refers to a destroyed service, so it must be replaced before anything else
    // goes through w.vosk.
    w.vosk = w.addService();
    ASSERT_TRUE(w.sync());
    ASSERT_TRUE(w.until([&] { return w.allReady(); }));
    // The sizes count distinct links, not requests, so a dropped connection that was tried twice
    // does not upset the comparison.
    EXPECT_EQ(creativeRequests(fine).size(), creativeRequests(faulty).size());
  }
}

TEST(VoskAdsCache, AFailedImageKeepsTheInterstitialNotReadyThoughItsIconWasFresh) {
  // Each interstitial image gets a fault of its own, which leaves the other creatives
  // downloadable.
  std::vector<std::string> args;
  for (const auto& link : allCreatives())
    if (link.find("/interstitial-") != std::string::npos)
      args.insert(args.end(), {"--fault", "/voskads/ads/" + link + ":truncate"});
  DevBackendProcess backend(PS_DEVBACKEND_PATH, args);
  ASSERT_TRUE(backend.listening()) << backend.output();
  CrossPromoWorld w(&backend, {AdTypes::INTERSTITIAL});
  for (const char* link : {"12/icon.png", "40/icon.png", "57/icon.png"}) w.cacheFile(link, 2);
  ASSERT_TRUE(w.sync());
  w.settle();
  EXPECT_FALSE(w.vosk->isInterstitialAdReady);
  // An interstitial needs two files, its icon and one image. The count stops at 1 and is not set
  // back, because that happens only once the format is ready.
  EXPECT_EQ(w.vosk->interstitialFilesCounter, 1) << "the fresh icon was counted";
  const auto requested = creativeRequests(backend);
  // The icon came from the cache, so the image is the one request. The check must be fatal because
  // the lines below dereference the first entry.
  ASSERT_EQ(requested.size(), 1u);
  EXPECT_NE(requested.begin()->first.find("/interstitial-"), std::string::npos);
  EXPECT_FALSE(fs::exists(w.data.path() / requested.begin()->first));
}

TEST(VoskAdsCache, AnImageOverItsCapFailsWhileAVideoOfTheSameSizeIsTaken) {
  // The sample backend's fixtures, with every icon and every video 9 MiB long.
  testing_support::TempDir fixtures;
  fs::copy(kFixtures, fixtures.path(), fs::copy_options::recursive);
  // 9 << 20 is 9437184 bytes. The slash in "/video." below matters: it matches "40/video.mp4" but
  // not "40/intvideo.mp4", which keeps its normal size.
  const std::string big(9u << 20, 'x');
  for (const auto& link : allCreatives())
    if (link.ends_with("/icon.png") || link.find("/video.") != std::string::npos) {
      ASSERT_TRUE(eng::files::writeAtomic(fixtures.path() / "ads" / link, big));
    }
  DevBackendProcess backend(PS_DEVBACKEND_PATH, {"--fixtures", fixtures.path().string()});
  ASSERT_TRUE(backend.listening()) << backend.output();
  CrossPromoWorld w(&backend, {AdTypes::ICON, AdTypes::VIDEO});
  ASSERT_TRUE(w.sync());
  ASSERT_TRUE(w.until([&] { return w.vosk->isVideoAdReady; }));
  w.settle();
  EXPECT_FALSE(w.vosk->isIconAdReady);
  const std::string icon = *w.vosk->CurrentCampaign(AdTypes::ICON)->iconFileLink;
  const auto& videos = *w.vosk->CurrentCampaign(AdTypes::VIDEO)->videoFileLink;
  EXPECT_FALSE(fs::exists(w.data.path() / icon));
  // A download that exceeds the cap has to remove its temporary file as well, not merely hold back
  // the final name.
  EXPECT_TRUE(eng::files::listTemporaries(w.data.path() / icon).empty());
  EXPECT_EQ(fs::file_size(w.data.path() / videos[0]), big.size());
  EXPECT_TRUE(w.logged("Ads download Failed.")) << testing::PrintToString(w.lines());
}

TEST(VoskAdsCache, TemporariesThatAKilledRunLeftAreClearedBeforeTheDownload) {
  DevBackendProcess backend(PS_DEVBACKEND_PATH);
  ASSERT_TRUE(backend.listening()) << backend.output();
  CrossPromoWorld w(&backend, {AdTypes::ICON});
  // A process id above the kernel's limit: that run is gone.
  const long gone = 1L << 23;
  for (const char* link : {"12/icon.png", "40/icon.png", "57/icon.png"}) {
    // The process id is part of the temporary's name, which is how a later run can tell an
    // abandoned file from one still being written.
    const fs::path tmp = eng::files::temporaryPathFor(w.data.path() / link, gone);
    ASSERT_TRUE(eng::files::writeAtomic(tmp, "half an ico"));
  }
  ASSERT_TRUE(w.sync());
  ASSERT_TRUE(w.until([&] { return w.vosk->isIconAdReady; }));
  const std::string icon = *w.vosk->CurrentCampaign(AdTypes::ICON)->iconFileLink;
  EXPECT_TRUE(eng::files::listTemporaries(w.data.path() / icon).empty());
  EXPECT_EQ(eng::files::readText(w.data.path() / icon, 1 << 20),
            eng::files::readText(kFixtures / "ads" / icon, 1 << 20));
}

// ---- links refused before the file system ------------------------------------------

TEST(VoskAdsCache, AnUnsafeLinkIsRefusedAndNeverTouchesTheDataFolder) {
  // The reason is a part of the logged refusal. The "40/icon.png" link is well formed but lies
  // outside campaign 12's own folder, and percent signs are refused, not decoded. The last link is
  // split in two because the "c" after \xAF would otherwise be read as another hex digit.
  const struct {
    const char* icon;
    const char* reason;
  } cases[] = {
      {"/etc/passwd", "absolute"},
      {"12/../SavedGame.json", "\"..\""},
      {"..", "\"..\""},
      {"12\\icon.png", "backslash"},
      {"12//icon.png", "empty segment"},
      {"12/", "empty segment"},
      {"12/./icon.png", "\".\" segment"},
      {"SavedGame.json", "project id 12"},
      {"40/icon.png", "project id 12"},
      {"12/ico n.png", "character"},
      {"12/icon.png?x=1", "character"},
      {"12/%2e%2e", "character"},
      {"12/\xC3\xAF"
       "con.png",
       "character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.icon);
    CrossPromoWorld w(nullptr, {});
    ASSERT_TRUE(eng::files::writeAtomic(w.data.path() / "SavedGame.json", "the player's save"));
    w.vosk->adData = {campaign(12, c.icon, {"12/i.jpg"})};
    w.vosk->isInitialized = true;
    w.vosk->IconAds = {0};
    w.vosk->InterstitialAds = {0};
    w.vosk->RequestIconAd();
    w.vosk->RequestInterstitialAd();  // its image link is fine: the creative is refused whole
    w.frames(5);
    EXPECT_FALSE(w.vosk->isIconAdReady);
    EXPECT_FALSE(w.vosk->isInterstitialAdReady);
    // The sound image link was not queued either: a creative's links are all checked before its
    // first download starts.
    EXPECT_EQ(w.vosk->DownloadsInFlight(), 0u);
    // Two refusals are expected, one from each request, since both formats need the same bad icon
    // link.
    EXPECT_EQ(w.log.count("Refused the house-ad link"), 2) << testing::PrintToString(w.lines());
    EXPECT_TRUE(w.logged(c.reason)) << testing::PrintToString(w.lines());
    // The listing also shows that no project folder marker was written for a refused link.
    EXPECT_EQ(w.listing(), std::vector<std::string>{"SavedGame.json"});
    EXPECT_EQ(eng::files::readText(w.data.path() / "SavedGame.json"), "the player's save");
  }
}

}  // namespace
