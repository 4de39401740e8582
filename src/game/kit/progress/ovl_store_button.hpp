// OVL_StoreButton: the component of one store button. It shows its item's name,
// icon and price; the store binds the click.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/kit/progress/virtual_item.hpp"

namespace Quorlin::Ovalon {

class OVL_StoreButton : public eng::Component {
 public:
  struct ButtonUI {
    eng::Ref<eng::Text> Name;
    eng::Ref<eng::Image> Icon;
    eng::Ref<eng::Text> Price;
    // Optional: the price's currency name beside the amount, and the reward
    // ("+ 5 Gems"), so the player sees both sides of the exchange on the button.
    eng::Ref<eng::Text> PriceCurrency;
    eng::Ref<eng::Text> Reward;
  };

  ButtonUI UIReferences;
  VirtualItem Item;

  // Remembers the item and fills the labels and the icon.
  void Initialize(const VirtualItem& data);

  // The image of a resource path, shared while anything shows it; null (with a
  // log line) when the path holds no image.
  static std::shared_ptr<eng::Texture> LoadIcon(const std::string& path);
};

}  // namespace Quorlin::Ovalon
