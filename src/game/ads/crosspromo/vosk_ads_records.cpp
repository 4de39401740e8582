// Field lists of the house-ad records: the keys the backend's replies use.
#include "game/ads/crosspromo/vosk_ads_records.hpp"

#include "engine/io/component_registry.hpp"

using namespace Quorlin::VoskAds;

// Ties each record member to the key string it goes by when the record is read or written through
// the engine. Keys are spelled per record: the three catalogue rows use capitalised keys such as
// "Project", while AdData uses lower camel case such as "project", so a key cannot be copied from
// one list to another unchanged.
void eng::RecordFields<CrossPromoId>::describe(eng::FieldsBuilder<CrossPromoId>& fields) {
  fields.field("Project", &CrossPromoId::Project);
}

void eng::RecordFields<PromoText>::describe(eng::FieldsBuilder<PromoText>& fields) {
  fields.field("Project", &PromoText::Project).field("PromoMessage", &PromoText::PromoMessage);
}

void eng::RecordFields<CrossPromoURL>::describe(eng::FieldsBuilder<CrossPromoURL>& fields) {
  fields.field("Name", &CrossPromoURL::Name)
      .field("Project", &CrossPromoURL::Project)
      .field("AdType", &CrossPromoURL::AdType)
      .field("FileLink", &CrossPromoURL::FileLink)
      .field("DownloadLink", &CrossPromoURL::DownloadLink);
}

// Lists all of AdData's members, the three counters included, so the creative in use is part of
// the record. A new member needs its own entry here.
void eng::RecordFields<AdData>::describe(eng::FieldsBuilder<AdData>& fields) {
  fields.field("project", &AdData::project)
      .field("promoMessage", &AdData::promoMessage)
      .field("name", &AdData::name)
      .field("iconFileLink", &AdData::iconFileLink)
      .field("interstitialFileCounter", &AdData::interstitialFileCounter)
      .field("interstitialFileLink", &AdData::interstitialFileLink)
      .field("videoFileCounter", &AdData::videoFileCounter)
      .field("videoFileLink", &AdData::videoFileLink)
      .field("interstitialVideoCounter", &AdData::interstitialVideoCounter)
      .field("interstitialVideoLink", &AdData::interstitialVideoLink)
      .field("downloadLink", &AdData::downloadLink);
}
