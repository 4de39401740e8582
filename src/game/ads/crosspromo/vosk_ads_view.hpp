// The part every house-ad view shares: the promoted game's link and name, the
// service that filled it, the single download binding, the decorative rating and
// the impression and click reports to the mediation controller.
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/crosspromo/ads_controller_link.hpp"
#include "game/shared/enums.hpp"

namespace Quorlin::VoskAds {

class VoskAds;

class VoskAdsView : public eng::Component {
 public:
  std::string appURL;   // the promoted game's store page
  std::string appName;  // its display name, also what analytics is told
  eng::Ref<VoskAds> _voskAds;
  // Who hears impressions and clicks when the view has no service (the banner is
  // filled without one); the service's controller otherwise.
  AdsControllerLink* controller = nullptr;

  // Opens appURL in the system browser, then reports the click. A link that is not
  // http or https is refused with a warning and no click is reported.
  void OpenURL();

  Shared::AdTypes adType() const { return adType_; }

 protected:
  explicit VoskAdsView(Shared::AdTypes type) : adType_(type) {}

  void StoreService(VoskAds* service);
  // One binding however often the view is filled: one tap, one action.
  template <typename V>
  void BindOnce(const eng::Ref<eng::Button>& button, void (V::*action)()) {
    if (eng::Button* b = button.get()) b->onClick.addUnique(static_cast<V*>(this), action);
  }
  void BindDownload(const eng::Ref<eng::Button>& button) { BindOnce(button, &VoskAdsView::OpenURL); }
  static void SetAppRating(const eng::Ref<eng::Image>& fill, const eng::Ref<eng::Text>& value);
  static void SetText(const eng::Ref<eng::Text>& label, const std::string& text);
  void ReportDisplayed();
  AdsControllerLink* link() const;

 private:
  Shared::AdTypes adType_;
};

}  // namespace Quorlin::VoskAds
