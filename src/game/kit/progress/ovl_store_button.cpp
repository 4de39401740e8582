// OVL_StoreButton: labels and icon of one store item.
#include "game/kit/progress/ovl_store_button.hpp"

#include <map>

#include "engine/core/log.hpp"
#include "engine/io/resources.hpp"

namespace Quorlin::Ovalon {

// Turns one store item into the labels and picture of its button. Initialize copies the item and
// writes through whichever UI references are set, asking LoadIcon for the texture. The cache in
// LoadIcon holds weak pointers only, so an icon that nothing else holds is released and gets
// decoded again on the next request.
std::shared_ptr<eng::Texture> OVL_StoreButton::LoadIcon(const std::string& path) {
  static std::map<std::string, std::weak_ptr<eng::Texture>> shared;
  if (auto alive = shared[path].lock()) return alive;
  const auto bytes = eng::Resources::image(path);
  // The lookup above left an empty entry for this path, so a failed icon is tried again on the
  // next call.
  if (!bytes) {
    eng::log::warning("Store item icon \"" + path + "\" is not an image (.png, .jpg) in the resource folder");
    return nullptr;
  }
  auto texture = eng::Texture::fromImageBytes(*bytes, path);
  shared[path] = texture;
  return texture;
}

void OVL_StoreButton::Initialize(const VirtualItem& data) {
  Item = data;
  if (auto* name = UIReferences.Name.get()) name->text = data.Name;
  if (auto* icon = UIReferences.Icon.get()) {
    // An empty path clears the picture without a warning.
    icon->texture = data.Icon.empty() ? nullptr : LoadIcon(data.Icon);
    icon->preserveAspect = true;
  }
  if (auto* price = UIReferences.Price.get()) price->text = std::to_string(data.ItemToUse.Amount);
  if (auto* currency = UIReferences.PriceCurrency.get())
    currency->text = CurrencyName(data.ItemToUse.Currency);
  if (auto* reward = UIReferences.Reward.get())
    reward->text =
        "+ " + std::to_string(data.ItemToGive.Amount) + " " + CurrencyName(data.ItemToGive.Currency);
}

}  // namespace Quorlin::Ovalon
