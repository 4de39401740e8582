// The campaign catalogue of VoskAds: the request for the promoted games with their
// promo texts, the request for their creative links, and the campaign table and
// rotation lists built from the two replies.
#include <algorithm>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/random.hpp"
#include "engine/net/http_client.hpp"
#include "game/ads/crosspromo/vosk_ads.hpp"
#include "game/shared/backend.hpp"
#include "game/shared/json_helper.hpp"
#include "game/shared/shared_utils.hpp"

namespace Quorlin::VoskAds {

using Shared::AdTypes;
using Shared::SharedUtils;

namespace {

// Whether `text` is an object with a "Data" array, checked without a log line, so
// that a refusal in plain text is told from records before anything is read.
bool looksLikeRows(std::string_view text) {
  const auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  return !doc.is_discarded() && doc.is_object() && doc.contains("Data") && doc["Data"].is_array();
}

template <typename T>
std::optional<std::vector<T>> rowsOf(std::string_view text, std::string_view context) {
  if (!looksLikeRows(text)) return std::nullopt;
  return JsonHelper::ReadRows<T>(text, context);
}

void addOnce(std::vector<std::int32_t>& list, std::int32_t index) {
  if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
}

Shared::Backend::RequestValues identity() {
  Shared::Backend::RequestValues values;
  values.projectId = SharedUtils::ProjectID;
  values.signature = SharedUtils::Signature;
  // UDP builds are served as Google builds.
  values.platform =
      SharedUtils::Platform == Shared::Platforms::UDP ? Shared::Platforms::Google : SharedUtils::Platform;
  values.brand = SharedUtils::Brand;
  values.category = SharedUtils::Category;
  return values;
}

// A refusal may be a whole error page: the log gets its start and its length.
std::string capped(const std::string& body) {
  if (body.size() <= VoskAds::kLoggedReplyCap) return body;
  return body.substr(0, VoskAds::kLoggedReplyCap) + "... (" + std::to_string(body.size()) +
         " characters, cut for the log)";
}

// Clears a flag when the routine ends, also when it is stopped mid-wait.
struct ClearOnExit {
  bool& flag;
  ~ClearOnExit() { flag = false; }
};

}  // namespace

void VoskAds::Initialize() {
  if (isInitialized) return;
  // A sync already on its way builds the table once; a second would add every
  // campaign again.
  if (syncing_) return;
  CacheAdTemplates();
  SubscribeSceneChanges();
  syncing_ = true;
  startRoutine(FetchProjectsMeta());
}

eng::Routine VoskAds::FetchProjectsMeta() {
  ClearOnExit clear{syncing_};
  if (SharedUtils::ProjectID == -1) {
    SharedUtils::ShowError_BSL("Project Id Not Created. Sync Project First");
    co_return;
  }
  const auto& endpoint = Shared::Backend::kFetchCrossPromoProjects;
  auto request = eng::HttpClient::of(engine()).post(Shared::Backend::Url(endpoint.path),
                                                    Shared::Backend::FormFor(endpoint, identity()));
  co_await *request;
  if (!request->succeeded()) {
    SharedUtils::ShowError_BSL(request->error());
    co_return;
  }
  const std::string reply = request->text();
  request.reset();

  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t cut = reply.find('\n', start);
    lines.push_back(reply.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  // Older catalogues name the id "Id"; the record reads it as "Project". Only the
  // key is renamed, so a value holding the letters stays as it is.
  std::string first = lines[0];
  for (std::size_t at = first.find("\"Id\""); at != std::string::npos; at = first.find("\"Id\"", at + 9))
    first.replace(at, 4, "\"Project\"");

  // Refusal words count only when the reply does not read as the two arrays: a
  // promo text may well say "sorry".
  std::optional<std::vector<CrossPromoId>> ids;
  std::optional<std::vector<PromoText>> texts;
  if (lines.size() >= 2) {
    ids = rowsOf<CrossPromoId>(first, "house-ad catalogue line 1");
    if (ids) texts = rowsOf<PromoText>(lines[1], "house-ad catalogue line 2");
  }
  if (!ids || !texts) {
    if (SharedUtils::HasError_BSL(reply)) co_return;
    if (reply.find("No Promo Message Synced") != std::string::npos) co_return;
    SharedUtils::ShowWarning_BSL(
        "The house-ad catalogue is not two lines of {\"Data\":[...]}; no campaign is configured");
    co_return;
  }

  std::vector<std::int32_t> promoted;
  promoted.reserve(ids->size());
  for (const CrossPromoId& id : *ids) promoted.push_back(id.Project);
  projects = promoted;
  co_await ConfigureBaseAds(std::move(promoted), std::move(*texts));
}

eng::Routine VoskAds::ConfigureBaseAds(std::vector<std::int32_t> projectIds,
                                       std::vector<PromoText> promoTxt) {
  const auto& endpoint = Shared::Backend::kFetchCrossPromoAdUrls;
  Shared::Backend::RequestValues values = identity();
  values.promotedIds = projectIds;
  auto request = eng::HttpClient::of(engine()).post(Shared::Backend::Url(endpoint.path),
                                                    Shared::Backend::FormFor(endpoint, values));
  co_await *request;
  if (!request->succeeded()) {
    SharedUtils::ShowError_BSL(request->error());
    co_return;
  }
  const std::string reply = request->text();
  request.reset();
  auto urls = rowsOf<CrossPromoURL>(reply, "house-ad creative links");
  if (!urls) {
    if (SharedUtils::HasError_BSL(reply))
      SharedUtils::ShowError_BSL(capped(reply));
    else
      SharedUtils::ShowWarning_BSL(
          "The house-ad creative links are not {\"Data\":[...]}; no campaign is configured");
    co_return;
  }
  const std::vector<CrossPromoURL>& url = *urls;

  // Built afresh: the table is the catalogue of this launch, never added to.
  adData.clear();
  for (auto* list : {&IconAds, &BannerAds, &InterstitialAds, &InterstitialVideoAds, &VideoAds, &NativeAds,
                     &NativeVideoAds})
    list->clear();
  for (std::size_t i = 0; i < projectIds.size(); ++i) {
    const std::int32_t P = projectIds[i];
    const auto index = static_cast<std::int32_t>(i);
    AdData& data = adData.emplace_back();
    data.project = P;
    bool first = true;
    for (const CrossPromoURL& record : url) {
      if (record.Project != P) continue;
      if (first) {
        first = false;
        data.name = record.Name;
        data.downloadLink = record.DownloadLink;
        data.promoMessage = GetPromoMessages(P, promoTxt);
        data.interstitialFileLink = GetLinks(P, 2, url);
        data.videoFileLink = GetLinks(P, 4, url);
        data.interstitialVideoLink = GetLinks(P, 7, url);
      }
      const bool hasLink = !record.FileLink.empty();
      switch (record.AdType) {
        case 1:
          data.iconFileLink = record.FileLink;  // the project's last icon record wins
          if (hasLink) {
            addOnce(IconAds, index);
            addOnce(BannerAds, index);
          }
          break;
        case 2:
          if (hasLink) {
            addOnce(InterstitialAds, index);
            addOnce(NativeAds, index);
          }
          break;
        case 4:
          if (hasLink) addOnce(VideoAds, index);
          break;
        case 7:
          if (hasLink) {
            addOnce(InterstitialVideoAds, index);
            addOnce(NativeVideoAds, index);
          }
          break;
        default:
          break;
      }
    }
  }

  isInitialized = true;
  ShuffleAdCounters();
  CleanExtraAds();
  if (adData.empty()) {
    SharedUtils::ShowWarning_BSL("No Ids Fetched. Please check the server");
    co_return;
  }
  OnAdsInitialized.raise();
  if (EnableIconAd()) RequestIconAd();
  if (EnableBannerAd()) RequestBanneAd();
  if (EnableInterstitialAd()) RequestInterstitialAd();
  if (EnableIntersitialVideoAd()) RequestInterstitialVideoAd();
  if (EnableVideoAd()) RequestVideoAd();
  if (EnableNativeAd()) RequestNativeAd();
  if (EnableNativeVideoAd()) RequestNativeVideoAd();
}

std::vector<std::string> VoskAds::GetLinks(std::int32_t project, std::int32_t adType,
                                           const std::vector<CrossPromoURL>& url) {
  std::vector<std::string> links;
  for (const CrossPromoURL& record : url)
    if (record.AdType == adType && record.Project == project) links.push_back(record.FileLink);
  return links;
}

std::optional<std::vector<std::string>> VoskAds::GetPromoMessages(std::int32_t project,
                                                                  const std::vector<PromoText>& promoText) {
  std::vector<std::string> messages;
  for (const PromoText& text : promoText)
    if (text.Project == project) messages.push_back(text.PromoMessage);
  if (messages.empty()) return std::nullopt;
  return messages;
}

std::string VoskAds::GetPromoText(std::int32_t adIndex) const {
  if (adIndex < 0 || static_cast<std::size_t>(adIndex) >= adData.size()) return {};
  const AdData& data = adData[static_cast<std::size_t>(adIndex)];
  if (!data.promoMessage || data.promoMessage->empty()) return data.name.value_or("");
  const auto count = static_cast<int>(data.promoMessage->size());
  return (*data.promoMessage)[static_cast<std::size_t>(eng::rng().range(0, count))];
}

}  // namespace Quorlin::VoskAds
