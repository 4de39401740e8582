// The interface elements of a house-ad view, set by its template (the code only
// reads them): IconData for the icon view, VoskAdData for every other view. An
// element a view never touches may stay unset.
#pragma once

#include "engine/core/ref.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/raw_image.hpp"
#include "engine/ui/text.hpp"

namespace Quorlin::VoskAds {

struct IconData {
  eng::Ref<eng::Text> Name;
  eng::Ref<eng::RawImage> Icon;
  eng::Ref<eng::Image> RateStarsFill;
  eng::Ref<eng::Text> RateStarsValue;
  eng::Ref<eng::Button> DownloadBtn;
};

struct VoskAdData {
  eng::Ref<eng::Text> Name;
  eng::Ref<eng::Text> PromoText;
  eng::Ref<eng::RawImage> Icon;
  eng::Ref<eng::RawImage> AdBG;
  eng::Ref<eng::RawImage> AdImage;
  eng::Ref<eng::Image> RateStarsFill;
  eng::Ref<eng::Text> RateStarsValue;
  eng::Ref<eng::Button> CloseBtn;
  eng::Ref<eng::Image> CloseFill;  // the close countdown ring
  eng::Ref<eng::Button> DownloadBtn;
};

}  // namespace Quorlin::VoskAds
