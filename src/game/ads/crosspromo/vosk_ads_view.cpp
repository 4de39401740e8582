// Shared steps of the house-ad views: reports, rating, and opening the store page.
#include "game/ads/crosspromo/vosk_ads_view.hpp"

#include "game/ads/crosspromo/vosk_ads.hpp"
#include "game/ads/crosspromo/vosk_utils.hpp"
#include "game/shared/shared_utils.hpp"
#include "platform/native_services.hpp"

namespace Quorlin::VoskAds {

using Shared::SharedUtils;

// Gives the house-ad views their common actions: filling labels, opening the store page and
// reporting impressions and clicks. Both reports go to the receiver that link() picks and carry
// adType_ and appName, so a view must set its name before it calls ReportDisplayed.
void VoskAdsView::StoreService(VoskAds* service) { _voskAds = eng::Ref<VoskAds>(service); }

// The service's controller comes first; the view's own pointer serves when there is no service or
// the service has no controller. The result may be null, so callers test it.
AdsControllerLink* VoskAdsView::link() const {
  if (VoskAds* service = _voskAds.get(); service && service->controller) return service->controller;
  return controller;
}

void VoskAdsView::OpenURL() {
  if (!platform::NativeServices::of(engine()).openUrl(appURL)) {
    SharedUtils::ShowWarning_BSL("The store link of " + appName + " was not opened (\"" +
                                 appURL.substr(0, 200) +
                                 "\": only http and https links are); no click is counted");
    return;
  }
  if (AdsControllerLink* l = link()) l->CrossPromoAdClicked(adType_, appName);
}

void VoskAdsView::ReportDisplayed() {
  if (AdsControllerLink* l = link()) l->CrossPromoAdDisplayed(adType_, appName);
}

void VoskAdsView::SetAppRating(const eng::Ref<eng::Image>& fill, const eng::Ref<eng::Text>& value) {
  if (eng::Image* f = fill.get()) f->fillAmount = VoskUtils::GetAppRatingFill();
  if (eng::Text* v = value.get()) v->text = VoskUtils::GetAppRatingValue();
}

void VoskAdsView::SetText(const eng::Ref<eng::Text>& label, const std::string& text) {
  if (eng::Text* t = label.get()) t->text = text;
}

}  // namespace Quorlin::VoskAds
