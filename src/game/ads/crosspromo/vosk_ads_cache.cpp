// The creative cache of VoskAds: per format it picks the next campaign of the
// rotation, takes the creative's files from the data folder while they are fresh
// and downloads them otherwise, and marks the format ready once all are in place.
// Sections: request operations | picking a creative | downloads | counting | shuffle
// and cleanup | paths and ages
#include <chrono>
#include <cmath>
#include <set>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"
#include "engine/net/http_client.hpp"
#include "game/ads/crosspromo/vosk_ads.hpp"
#include "game/ads/crosspromo/vosk_utils.hpp"
#include "game/shared/backend.hpp"
#include "game/shared/shared_utils.hpp"

namespace Quorlin::VoskAds {

using Shared::AdTypes;
using Shared::SharedUtils;
namespace files = eng::files;

// ---- request operations ------------------------------------------------------------

void VoskAds::RequestIconAd() { request(AdTypes::ICON); }
void VoskAds::RequestBanneAd() { request(AdTypes::BANNER); }
void VoskAds::RequestInterstitialAd() { request(AdTypes::INTERSTITIAL); }
void VoskAds::RequestInterstitialVideoAd() { request(AdTypes::INTERSTITIALVIDEO); }
void VoskAds::RequestVideoAd() { request(AdTypes::VIDEO); }
void VoskAds::RequestNativeAd() { request(AdTypes::NATIVE); }
void VoskAds::RequestNativeVideoAd() { request(AdTypes::NATIVEVIDEO); }

void VoskAds::request(AdTypes adType) {
  auto s = slot(adType);
  if (!s) return;
  if (!isInitialized || s->list.empty()) {
    Initialize();
    return;
  }
  s->ready = false;
  AdRequestHandler(adType);
}

std::optional<VoskAds::Slot> VoskAds::slot(AdTypes adType) {
  switch (adType) {
    case AdTypes::ICON:
      return Slot{IconAds, currentIcon, isIconAdReady, iconFilesCounter};
    case AdTypes::BANNER:
      return Slot{BannerAds, currentBanner, isBannerAdReady, bannerFilesCounter};
    case AdTypes::INTERSTITIAL:
      return Slot{InterstitialAds, currentInterstitial, isInterstitialAdReady, interstitialFilesCounter};
    case AdTypes::INTERSTITIALVIDEO:
      return Slot{InterstitialVideoAds, currentInterstitialVideo, isInterstitialVideoAdReady,
                  interstitialVideoFilesCounter};
    case AdTypes::VIDEO:
      return Slot{VideoAds, currentVideo, isVideoAdReady, videoFilesCounter};
    case AdTypes::NATIVE:
      return Slot{NativeAds, currentNative, isNativeAdReady, nativeFilesCounter};
    case AdTypes::NATIVEVIDEO:
      return Slot{NativeVideoAds, currentNativeVideo, isNativeVideoAdReady, nativeVideoFilesCounter};
    default:
      return std::nullopt;  // REWARDED has no house-ad format
  }
}

// ---- picking a creative ------------------------------------------------------------

namespace {

// Adds 1 to a campaign's counter of a kind of link, back to 0 past the last link.
void advance(std::int32_t& counter, std::size_t links) {
  counter += 1;
  if (counter < 0 || static_cast<std::size_t>(counter) >= links) counter = 0;
}

const std::vector<std::string>& linksOf(const std::optional<std::vector<std::string>>& links) {
  static const std::vector<std::string> none;
  return links ? *links : none;
}

std::string nameOf(AdTypes adType) {
  switch (adType) {
    case AdTypes::ICON:
      return "icon";
    case AdTypes::BANNER:
      return "banner";
    case AdTypes::INTERSTITIAL:
      return "interstitial";
    case AdTypes::INTERSTITIALVIDEO:
      return "interstitial video";
    case AdTypes::VIDEO:
      return "video";
    case AdTypes::NATIVE:
      return "native";
    case AdTypes::NATIVEVIDEO:
      return "native video";
    default:
      return "rewarded";
  }
}

struct CreativeFile {
  std::string link;
  bool video = false;
};

}  // namespace

const AdData* VoskAds::CurrentCampaign(AdTypes adType) const {
  auto s = const_cast<VoskAds*>(this)->slot(adType);
  if (!s || s->current < 0 || static_cast<std::size_t>(s->current) >= s->list.size()) return nullptr;
  const std::int32_t index = s->list[static_cast<std::size_t>(s->current)];
  if (index < 0 || static_cast<std::size_t>(index) >= adData.size()) return nullptr;
  return &adData[static_cast<std::size_t>(index)];
}

void VoskAds::AdRequestHandler(AdTypes adType) {
  auto s = slot(adType);
  if (!s || s->list.empty()) return;
  // This request supersedes an earlier one of the format still in flight: what
  // that one counted, or counts later, is not part of this creative.
  const std::uint64_t generation = ++generation_[adType];
  s->filesCounter = 0;

  // A campaign that lacks a link the format needs is passed over for the next
  // one of the rotation; once round the list at most.
  std::vector<CreativeFile> files;
  AdData* C = nullptr;
  for (std::size_t attempt = 0; attempt < s->list.size() && !C; ++attempt) {
    SetNextAdCounter(adType);
    const std::int32_t index = s->list[static_cast<std::size_t>(s->current)];
    if (index < 0 || static_cast<std::size_t>(index) >= adData.size()) continue;
    AdData& candidate = adData[static_cast<std::size_t>(index)];
    const std::string& icon = candidate.iconFileLink.value_or("");
    const auto& images = linksOf(candidate.interstitialFileLink);
    const auto& videos = linksOf(candidate.videoFileLink);
    const auto& intVideos = linksOf(candidate.interstitialVideoLink);
    const bool needsIcon = adType != AdTypes::VIDEO;
    const bool needsImage =
        adType == AdTypes::INTERSTITIAL || adType == AdTypes::NATIVE || adType == AdTypes::INTERSTITIALVIDEO;
    const bool needsVideo = adType == AdTypes::VIDEO;
    const bool needsIntVideo = adType == AdTypes::INTERSTITIALVIDEO || adType == AdTypes::NATIVEVIDEO;
    std::string missing;
    if (needsIntVideo && intVideos.empty()) missing = "interstitial video";
    if (needsImage && images.empty()) missing = "interstitial image";
    if (needsVideo && videos.empty()) missing = "video";
    if (needsIcon && icon.empty()) missing = "icon";
    if (!missing.empty()) {
      SharedUtils::ShowWarning_BSL("House-ad campaign " + std::to_string(candidate.project) + " has no " +
                                   missing + " link: skipped for the " + nameOf(adType) + " format");
      continue;
    }
    files.clear();
    if (needsIntVideo) {
      advance(candidate.interstitialVideoCounter, intVideos.size());
      files.push_back({intVideos[static_cast<std::size_t>(candidate.interstitialVideoCounter)], true});
    }
    if (needsImage) {
      advance(candidate.interstitialFileCounter, images.size());
      files.push_back({images[static_cast<std::size_t>(candidate.interstitialFileCounter)], false});
    }
    if (needsVideo) {
      advance(candidate.videoFileCounter, videos.size());
      files.push_back({videos[static_cast<std::size_t>(candidate.videoFileCounter)], true});
    }
    if (needsIcon) files.push_back({icon, false});
    C = &candidate;
  }
  if (!C) return;

  // Every link is checked before any file is looked at: one refused link and the
  // creative is not prepared at all.
  std::vector<std::filesystem::path> paths;
  for (const CreativeFile& file : files) {
    auto path = CachePath(C->project, file.link);
    if (!path) return;
    paths.push_back(std::move(*path));
  }
  const auto n = static_cast<std::int32_t>(files.size());
  const std::string base = Shared::Backend::Url(Shared::Backend::kCreativeFolder);
  for (std::size_t k = 0; k < files.size(); ++k) {
    // A completion below may have led to a newer request of the format (a video
    // shown on being ready asks for the next one): this one is then over.
    if (generation_[adType] != generation) return;
    const std::filesystem::path& path = paths[k];
    if (auto waiting = downloads_.find(path); waiting != downloads_.end()) {
      // Already on its way for another format (the icon serves five): wait for it.
      waiting->second.push_back({adType, n, generation});
      continue;
    }
    const auto age = FileAgeHours(path);
    if (age && files::isFile(path) && IsFileFresh(*age)) {
      AdRequestCompleted(adType, n);
      continue;
    }
    downloads_[path].push_back({adType, n, generation});
    startRoutine(AdDownloadHandler(base + files[k].link, path, adType, n,
                                   files[k].video ? FileKind::Video : FileKind::Image));
  }
}

void VoskAds::SetNextAdCounter(AdTypes adType) {
  auto s = slot(adType);
  if (!s) return;
  s->current += 1;
  if (s->current >= 0 && static_cast<std::size_t>(s->current) < s->list.size()) return;
  seedValue += 1;
  VoskUtils::Shuffle(s->list, seedValue);
  s->current = 0;
}

// ---- downloads ---------------------------------------------------------------------

eng::Routine VoskAds::AdDownloadHandler(std::string downloadURL, std::filesystem::path saveURL,
                                        AdTypes adType, std::int32_t totalFiles, FileKind kind) {
  // adType and totalFiles came in as the first waiter; every waiter is counted below.
  (void)adType;
  (void)totalFiles;
  // The waiters go when the routine ends, however it ends (a failure, a stop).
  struct Forget {
    std::map<std::filesystem::path, std::vector<Waiter>>& table;
    std::filesystem::path path;
    bool active = true;
    ~Forget() {
      if (active) table.erase(path);
    }
  } forget{downloads_, saveURL};

  // The project folder is the link's first segment, checked to be the campaign's id;
  // the marker goes there, whatever folders the rest of the link names.
  const std::filesystem::path root = eng::DataFolder::path();
  const std::filesystem::path folder = root / *saveURL.lexically_relative(root).begin();
  if (!MakeCacheFolder(folder) || !files::createFolders(saveURL.parent_path())) {
    SharedUtils::ShowWarning_BSL("Ads download Failed.Could not create the cache folder " + folder.string() +
                                 " (check that the data folder is writable)");
    co_return;
  }
  // Temporaries a killed run left next to the file are never taken for it; clear them.
  files::removeStaleTemporaries(saveURL);

  eng::HttpOptions options = eng::HttpClient::of(engine()).defaults;
  options.maxReplyBytes = kind == FileKind::Video ? kMaxVideoBytes : kMaxImageBytes;
  if (kind == FileKind::Video)
    options.timeoutSeconds = std::max(options.timeoutSeconds, kVideoTimeoutSeconds);
  // The body streams to a temporary beside the file and is renamed over it only
  // once the transfer ended cleanly with the whole announced length.
  auto request = eng::HttpClient::of(engine()).download(downloadURL, saveURL, options);
  co_await *request;
  if (!request->succeeded()) {
    SharedUtils::ShowWarning_BSL("Ads download Failed." + request->error());
    co_return;
  }
  request.reset();

  co_await eng::WaitReal{kSettleSeconds};
  // Every format that waited on this file counts it, unless it has asked for a
  // newer creative since.
  std::vector<Waiter> waiters = std::move(downloads_[saveURL]);
  downloads_.erase(saveURL);
  forget.active = false;  // a completion below may start a new wait for this path
  for (const Waiter& w : waiters)
    if (generation_[w.adType] == w.generation) AdRequestCompleted(w.adType, w.totalFiles);
  SharedUtils::ShowWarning_BSL("Ads download Complete.");
}

bool VoskAds::MakeCacheFolder(const std::filesystem::path& folder) {
  if (!files::createFolders(folder) || !files::isFolder(folder)) return false;
  const auto marker = folder / kCacheMarker;
  if (files::isFile(marker)) return true;
  return files::writeAtomic(marker,
                            "house-ad cache folder: deleted when its project is no longer promoted\n");
}

// ---- counting ----------------------------------------------------------------------

void VoskAds::AdRequestCompleted(AdTypes adType, std::int32_t TotalFiles) {
  auto s = slot(adType);
  if (!s) return;
  s->filesCounter += 1;
  if (s->filesCounter != TotalFiles) return;
  s->ready = true;
  s->filesCounter = 0;
  if (adType == AdTypes::VIDEO) OnVideoAdReady.raise();
  if (adType == AdTypes::ICON) OnIconAdReady.raise();
}

// ---- shuffle and cleanup -----------------------------------------------------------

void VoskAds::ShuffleAdCounters() {
  for (auto* list : {&IconAds, &BannerAds, &InterstitialAds, &InterstitialVideoAds, &VideoAds, &NativeAds,
                     &NativeVideoAds}) {
    seedValue += 1;
    VoskUtils::Shuffle(*list, seedValue);
  }
}

namespace {

// A folder name that reads as a decimal integer (sign and surrounding white space
// allowed), or nullopt.
std::optional<long long> projectIdOf(const std::string& name) {
  std::size_t i = 0, end = name.size();
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (i < end && space(name[i])) ++i;
  while (end > i && space(name[end - 1])) --end;
  bool negative = false;
  if (i < end && (name[i] == '+' || name[i] == '-')) negative = name[i++] == '-';
  if (i == end) return std::nullopt;
  long long value = 0;
  for (; i < end; ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
    if (value > 1'000'000'000'000LL) return std::nullopt;  // past any project id
    value = value * 10 + (name[i] - '0');
  }
  return negative ? -value : value;
}

}  // namespace

void VoskAds::CleanExtraAds() {
  const std::filesystem::path root = eng::DataFolder::path();
  std::set<long long> promoted;
  if (projects)
    for (std::int32_t id : *projects) promoted.insert(id);
  for (const std::filesystem::path& folder : files::listSubfolders(root)) {
    const auto id = projectIdOf(folder.filename().string());
    if (!id || promoted.count(*id)) continue;
    // Only what the cache made itself: a numeric folder someone else put in the
    // data folder stays.
    std::error_code ec;
    if (std::filesystem::is_symlink(folder, ec) || !files::isFile(folder / kCacheMarker)) continue;
    if (!files::remove(folder))
      SharedUtils::ShowWarning_BSL("Could not delete the old house-ad cache folder " + folder.string());
  }
}

// ---- paths and ages ----------------------------------------------------------------

bool VoskAds::IsFileFresh(double hours) {
  // A file dated in the future has no trustworthy age.
  return hours >= 0.0 && hours < kFreshHours;
}

bool VoskAds::FileExists(const std::filesystem::path& path) { return files::isFile(path); }

std::optional<std::filesystem::path> VoskAds::CachePath(std::int32_t project, const std::string& link) {
  const std::string problem = VoskUtils::LinkProblem(link, project);
  if (!problem.empty()) {
    SharedUtils::ShowWarning_BSL("Refused the house-ad link \"" + link + "\" of campaign " +
                                 std::to_string(project) + ": " + problem);
    return std::nullopt;
  }
  return VoskUtils::CachePath(eng::DataFolder::path(), link, project);
}

std::optional<double> VoskAds::FileAgeHours(const std::filesystem::path& path) {
  const auto written = files::modificationTime(path);
  if (!written) return std::nullopt;
  const auto age = std::chrono::system_clock::now() - *written;
  return std::chrono::duration<double, std::ratio<3600>>(age).count();
}

void VoskAds::onDestroyed() {
  // The routines stop with the component; nothing waits on their files any more.
  downloads_.clear();
  DisplayDestroyed();
}

}  // namespace Quorlin::VoskAds
