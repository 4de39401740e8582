// BSLSettings: loading, getters, the backend reply's storage and key derivation,
// and the authoring checks.
#include "game/ads/mediation/bsl_settings.hpp"

#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "engine/core/log.hpp"
#include "game/shared/json_helper.hpp"
#include "game/shared/settings_asset.hpp"
#include "game/shared/text_helpers.hpp"
#include "platform/analytics_settings.hpp"
#include "platform/social_settings.hpp"

namespace Quorlin::Brisola {

using Shared::Brands;
using Shared::Platforms;
using Shared::Trim;

namespace {

// Both bounds are inclusive and count bytes. ValidateSignature and CanGetIDs share them, so the
// two checks agree on length.
constexpr std::size_t kMinSignature = 35;
constexpr std::size_t kMaxSignature = 55;

// An empty USER counts as unset. getlogin can return null, for example without a controlling
// terminal, hence the fixed last resort. Returning std::string copies the name out of storage that
// the C library owns.
std::string osUserName() {
  if (const char* user = std::getenv("USER"); user && *user) return user;
  if (const char* login = getlogin(); login && *login) return login;
  return "user";
}

}  // namespace

// ---- loading ----------------------------------------------------------------

BSLSettings BSLSettings::FromJson(const nlohmann::json& j) {
  BSLSettings s;
  // Reading goes over a default-constructed object, so a field the asset leaves out keeps its
  // fresh value. The result is not checked: the settings are returned either way.
  JsonHelper::Read(j, s, std::string("asset \"") + kResourcePath + "\"");
  return s;
}

BSLSettings& BSLSettings::Instance() {
  // Loading happens on the first call, whichever getter or setter makes it. Later calls return the
  // same object, so changes made in memory stay visible until ResetInstance.
  if (!instance) {
    auto asset = Shared::LoadSettingsAsset(kResourcePath, kAssetType);
    instance = std::make_unique<BSLSettings>(asset ? FromJson(*asset) : BSLSettings());
  }
  return *instance;
}

// This destroys the object, so references obtained from Instance() before the call must not be
// used afterwards. Values set only in memory are lost with it.
void BSLSettings::ResetInstance() { instance.reset(); }

// ---- getters ----------------------------------------------------------------

Platforms BSLSettings::GetPlatform() { return Instance().Platform; }
bool BSLSettings::IsAdTimerEnabled() { return Instance().EnableTimer; }
float BSLSettings::GetAdTimer() { return Instance().TimerValue; }
std::string BSLSettings::GetMediationKey_Google() { return Instance().MEDKEY_Google; }
std::string BSLSettings::GetMediationKey_Apple() { return Instance().MEDKEY_Apple; }
bool BSLSettings::GetValidation() { return Instance().Validation; }

BannerSizes BSLSettings::GetBannerSize() {
  const BannerSizes size = Instance().BannerSize;
  // SetBannerValues casts the backend's number without a range check, so the member can hold a
  // value that names no size. A stored 3 returns BANNER, while 0 or 7 matches no case and ends at
  // SMART. A new enumerator must be listed here, or it too would read as SMART.
  switch (size) {
    case BannerSizes::LARGE:
    case BannerSizes::RECTANGLE:
    case BannerSizes::BANNER:
    case BannerSizes::SMART:
      return size;
  }
  return BannerSizes::SMART;
}

std::int32_t BSLSettings::GetBannerPosition() { return Instance().BannerPosition; }
bool BSLSettings::EnableIconAd() { return Instance().enableIconAd; }
bool BSLSettings::EnableBannerAd() { return Instance().enableBannerAd; }
bool BSLSettings::EnableInterstitialAd() { return Instance().enableInterstitialAd; }
bool BSLSettings::EnableIntersitialVideoAd() { return Instance().enableIntersitialVideoAd; }
bool BSLSettings::EnableVideoAd() { return Instance().enableVideoAd; }
bool BSLSettings::EnableNativeAd() { return Instance().enableNativeAd; }
bool BSLSettings::EnableNativeVideoAd() { return Instance().enableNativeVideoAd; }
std::optional<std::string> BSLSettings::GetSignature() { return Instance().UserSignature; }
Brands BSLSettings::GetBrand() { return Instance().Brand; }
bool BSLSettings::GetLogs() { return Instance().Logs; }

std::string BSLSettings::GetAdmobAppID() {
  const BSLSettings& s = Instance();
  switch (s.Platform) {
    case Platforms::Google:
    case Platforms::Amazon:
      // An absent record reads as an empty string, so callers cannot tell it from a record whose
      // id is empty.
      return s.AdmobIDs_Google ? s.AdmobIDs_Google->AppID : std::string();
    case Platforms::Apple:
      return s.AdmobIDs_Apple ? s.AdmobIDs_Apple->AppID : std::string();
    default:
      return {};
  }
}

std::optional<std::string> BSLSettings::GetFacebookKey() { return Instance().Facebook_AppID; }

// ---- setters ----------------------------------------------------------------

void BSLSettings::SetBrand(Brands brand) { Instance().Brand = brand; }
void BSLSettings::SetLogs(bool logs) { Instance().Logs = logs; }
void BSLSettings::SetPlatform(Platforms platform) { Instance().Platform = platform; }

void BSLSettings::SetAdTimer(float timer, Platforms platform) {
  EnableTimer = true;
  // The length is taken only for the current Platform. With Platform at Amazon, a Google row of 30
  // leaves TimerValue alone and an Amazon row of 45 sets it to 45.
  if (platform == Platform) TimerValue = timer;
}

void BSLSettings::SetMediationDataFromServer(const std::vector<BannerData>& bannerData,
                                             const std::vector<AdIdData>& adIdData) {
  // Starting from fresh records keeps a store that this reply omits from retaining banner values
  // of an earlier reply or of the asset.
  banner_Google = BannerData();
  banner_Apple = BannerData();
  banner_Amazon = BannerData();
  for (const BannerData& record : bannerData) {
    // A row without a Platform becomes an empty name, matches no store and is skipped. If a store
    // appears twice, its later row wins.
    const std::string store = record.Platform.value_or("");
    if (store == "Google") {
      banner_Google = record;
      SetAdTimer(record.AdTimer, Platforms::Google);
    } else if (store == "Apple") {
      banner_Apple = record;
      SetAdTimer(record.AdTimer, Platforms::Apple);
    } else if (store == "Amazon") {
      banner_Amazon = record;
      SetAdTimer(record.AdTimer, Platforms::Amazon);
    }
    // Any other store (also "UDP") has no banner values of its own.
  }

  // Assigning a record to each optional does two jobs: it clears identifiers from before, and it
  // makes the dereferences in the loop below valid.
  Google_IDs = AdIds("", "", "", "", "", "", "");
  Amazon_IDs = AdIds("", "", "", "", "", "", "");
  Apple_IDs = AdIds("", "", "", "", "", "", "");
  for (const AdIdData& record : adIdData) {
    // Amazon and UDP rows fill the same record, so when both send the same Network the later row
    // wins. Rows for other stores leave the pointer null and are skipped.
    AdIds* target = nullptr;
    if (record.Platform == "Google")
      target = &*Google_IDs;
    else if (record.Platform == "Apple")
      target = &*Apple_IDs;
    else if (record.Platform == "Amazon" || record.Platform == "UDP")
      target = &*Amazon_IDs;
    if (!target) continue;
    // A Network name that FieldNamed does not know is dropped without a message.
    if (std::string* field = target->FieldNamed(record.Network)) *field = record.AdKey;
  }
  // Derivation comes last because it reads the records filled above, both the identifiers and the
  // banner values.
  SetMediationIDs();
}

void BSLSettings::SetMediationIDs() {
  // Stands in for an absent store, so the code below can read all three without testing again. It
  // must outlive the references bound to it.
  const AdIds none;
  const AdIds& google = Google_IDs ? *Google_IDs : none;
  const AdIds& amazon = Amazon_IDs ? *Amazon_IDs : none;
  const AdIds& apple = Apple_IDs ? *Apple_IDs : none;

  // These keys are replaced even when the store sent nothing, so a missing ISKey leaves an empty
  // mediation key. Keys set by OverrideMediationKeys before this point are lost.
  MEDKEY_Google = Trim(google.ISKey);
  MEDKEY_Amazon = Trim(amazon.ISKey);
  MEDKEY_Apple = Trim(apple.ISKey);

  AdmobIDs_Google = AdMobIDs(Trim(google.AdmobAppId));
  AdmobIDs_Amazon = AdMobIDs(Trim(amazon.AdmobAppId));
  AdmobIDs_Apple = AdMobIDs(Trim(apple.AdmobAppId));

  // Google, then Amazon, then Apple: the last store that sent one wins.
  for (const AdIds* store : {&google, &amazon, &apple}) {
    // An empty id is passed over, so the value from an earlier store, or from before the call,
    // stays. If Google sends "11" and Apple "22", the result is "22"; if Apple sends none, it is
    // "11".
    if (!store->FBAppId.empty()) Facebook_AppID = Trim(store->FBAppId);
    // The game id decides for the pair: the API key comes from the same store even when it is
    // empty, so an id is never combined with another store's key.
    if (!store->FPGameId.empty()) {
      FramePlay_GameID = Trim(store->FPGameId);
      FramePlay_APIKey = Trim(store->FPAPIKey);
    }
  }

  GameAnalyticsIDs_Google = GameAnalyticsIDs(Trim(google.GAGameKey), Trim(google.GASecretKey));
  GameAnalyticsIDs_Amazon = GameAnalyticsIDs(Trim(amazon.GAGameKey), Trim(amazon.GASecretKey));
  GameAnalyticsIDs_Apple = GameAnalyticsIDs(Trim(apple.GAGameKey), Trim(apple.GASecretKey));

  auto& analytics = platform::AnalyticsSettings::instance();
  // The list is emptied first so that repeated calls do not pile up entries. The indexes below
  // depend on the order of the two additions: 0 is Android and takes Google's keys, 1 is iOS and
  // takes Apple's.
  analytics.removeAllPlatforms();
  analytics.addPlatform(platform::AnalyticsPlatform::Android);
  analytics.addPlatform(platform::AnalyticsPlatform::iOS);
  analytics.useBuildNumberFromBuildSettings = true;
  analytics.platforms[0].gameKey = GameAnalyticsIDs_Google->GameKey;
  analytics.platforms[0].secretKey = GameAnalyticsIDs_Google->SecretKey;
  analytics.platforms[1].gameKey = GameAnalyticsIDs_Apple->GameKey;
  analytics.platforms[1].secretKey = GameAnalyticsIDs_Apple->SecretKey;

  auto& social = platform::SocialSettings::instance();
  // Testing for presence alone would not do, because an id made only of blanks can pass the loop
  // above and be trimmed to nothing. Without an id the first app entry is left as it was.
  if (Facebook_AppID && !Facebook_AppID->empty()) {
    social.setFirstApp(PS_PRODUCT_NAME, *Facebook_AppID);
  } else {
    eng::log::error("Facebook App Id is not available on server.");
  }
  social.androidKeystorePath = "C:/Users/" + osUserName() + "/.android/debug.keystore";

  SetBannerValues();
}

void BSLSettings::SetBannerValues() {
  const BannerData* source = nullptr;
  // The choice depends on Platform at the time of the call. Changing Platform later does not copy
  // again, so it has to be set before the backend data is applied or this method has to be called
  // once more.
  switch (Platform) {
    case Platforms::Google:
      source = &banner_Google;
      break;
    case Platforms::Apple:
      source = &banner_Apple;
      break;
    case Platforms::Amazon:
      source = &banner_Amazon;
      break;
    default:
      return;  // UDP keeps the asset's values
  }
  // The number is stored as sent and GetBannerSize sorts out unknown ones. A store without a row
  // in the reply has a default record, so size and position both become 0 here, and the size then
  // reads as SMART.
  BannerSize = static_cast<BannerSizes>(source->BannerSize);
  BannerPosition = source->BannerPosition;
}

// Keys are stored as given, without trimming, and an empty one also overwrites. Names match
// exactly, the last entry for a store wins, and stores without an entry keep their key. To last,
// the override must run after SetMediationIDs, which rewrites all three keys.
void BSLSettings::OverrideMediationKeys(const std::vector<Shared::MediationData>& data) {
  for (const auto& entry : data) {
    if (entry.Platform == "Google")
      MEDKEY_Google = entry.MediationKey;
    else if (entry.Platform == "Amazon")
      MEDKEY_Amazon = entry.MediationKey;
    else if (entry.Platform == "Apple")
      MEDKEY_Apple = entry.MediationKey;
  }
}

void BSLSettings::SetBuildTimeParameters(const std::string& signature, Brands brand, Platforms platform,
                                         const std::string& buildStage) {
  UserSignature = signature;
  Brand = brand;
  Platform = platform;
  // A stage other than these two exact names leaves Logs and Validation as they were.
  if (buildStage == "testing") {
    Logs = true;
    Validation = true;
  } else if (buildStage == "production") {
    Logs = false;
    Validation = false;
  }
}

// ---- authoring checks -------------------------------------------------------

bool BSLSettings::ValidateSignature(const std::optional<std::string>&, std::string& errorMessage) const {
  // Only an absent signature gets this message. One that is present but empty goes on to the
  // length test and gets the other one.
  if (!UserSignature) {
    errorMessage = "Please provide your user signature !";
    return false;
  }
  // Only the length is tested, not the content: 34 characters fail, 35 and 55 pass, 56 fail.
  if (UserSignature->size() >= kMinSignature && UserSignature->size() <= kMaxSignature) return true;
  errorMessage = "Please provide a valid user signature !";
  return false;
}

bool BSLSettings::ValidateBrand(Brands, std::string& errorMessage) const {
  const std::string_view name = eng::enumName(Brand);
  // An empty name has to stop here, since find() locates an empty string in every text and any
  // non-empty bundle identifier would pass.
  if (name.empty()) return false;  // not one of the five brands
  std::string lower(name);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, and plain char may be signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string& id = BundleIdentifier;
  auto has = [&](std::string_view part) { return id.find(part) != std::string::npos; };
  // Only the brand name is lowered; the bundle identifier is searched as it stands, so it must
  // hold the name in lower case.
  bool ok = !id.empty() && has(lower);
  // Two brands also accept a second name. With Brand at Halvern, "com.fenmarrow.puzzle" fails the
  // first search but passes this one; the same identifier under another brand is refused.
  if (!ok && !id.empty() && Brand == Brands::Halvern) ok = has("fenmarrow");
  if (!ok && !id.empty() && Brand == Brands::Ostrawick) ok = has("tandlewick");
  if (!ok) errorMessage = "Please choose corret Brand for this project !";
  return ok;
}

bool BSLSettings::CanGetIDs() {
  if (!UserSignature || UserSignature->empty()) return false;
  // Same limits as ValidateSignature, but without a message: the error member is written only by
  // the brand check below, so after a signature failure it still holds its former text.
  if (UserSignature->size() < kMinSignature || UserSignature->size() > kMaxSignature) return false;
  return ValidateBrand(Brand, error);
}

bool BSLSettings::CanSyncMediationKey() const {
  // One non-empty key of any store is enough.
  return !MEDKEY_Google.empty() || !MEDKEY_Amazon.empty() || !MEDKEY_Apple.empty();
}

void BSLSettings::DisablePlugin() { Instance().EnablePlugin = false; }

// The flag and the define symbol change together, so the symbol always follows the new flag value.
void BSLSettings::TogglePluginState() {
  EnablePlugin = !EnablePlugin;
  SetScriptDefineSymbols(kPluginSymbol, EnablePlugin);
}

void BSLSettings::SetScriptDefineSymbols(const std::string& Symbol, bool isActive) {
  // DefineSymbols is a set, so adding a symbol twice or erasing an absent one changes nothing.
  if (isActive)
    DefineSymbols.insert(Symbol);
  else
    DefineSymbols.erase(Symbol);
}

// Pairs flag and symbol in the same way as TogglePluginState.
void BSLSettings::ToggleEngineAnalytics() {
  EnableEngineAnalytics = !EnableEngineAnalytics;
  SetScriptDefineSymbols(kEngineAnalyticsSymbol, EnableEngineAnalytics);
}

}  // namespace Quorlin::Brisola

// Field order of the asset file.
void eng::RecordFields<Quorlin::Brisola::BSLSettings>::describe(
    eng::FieldsBuilder<Quorlin::Brisola::BSLSettings>& fields) {
  using S = Quorlin::Brisola::BSLSettings;
  // The quoted names tie the asset's keys to the members, so renaming one cuts off values already
  // stored under it. The members error and DefineSymbols are left out and therefore start fresh
  // with each load. A new setting needs an entry here to be read from the asset.
  fields.field("EnablePlugin", &S::EnablePlugin)
      .field("UserSignature", &S::UserSignature)
      .field("BundleIdentifier", &S::BundleIdentifier)
      .field("Brand", &S::Brand)
      .field("Platform", &S::Platform)
      .field("EnableTimer", &S::EnableTimer)
      .field("TimerValue", &S::TimerValue)
      .field("MEDKEY_Google", &S::MEDKEY_Google)
      .field("MEDKEY_Amazon", &S::MEDKEY_Amazon)
      .field("MEDKEY_Apple", &S::MEDKEY_Apple)
      .field("AdmobIDs_Google", &S::AdmobIDs_Google)
      .field("AdmobIDs_Amazon", &S::AdmobIDs_Amazon)
      .field("AdmobIDs_Apple", &S::AdmobIDs_Apple)
      .field("Facebook_AppID", &S::Facebook_AppID)
      .field("FramePlay_GameID", &S::FramePlay_GameID)
      .field("FramePlay_APIKey", &S::FramePlay_APIKey)
      .field("GameAnalyticsIDs_Google", &S::GameAnalyticsIDs_Google)
      .field("GameAnalyticsIDs_Amazon", &S::GameAnalyticsIDs_Amazon)
      .field("GameAnalyticsIDs_Apple", &S::GameAnalyticsIDs_Apple)
      .field("EnableEngineAnalytics", &S::EnableEngineAnalytics)
      .field("Google_IDs", &S::Google_IDs)
      .field("Amazon_IDs", &S::Amazon_IDs)
      .field("Apple_IDs", &S::Apple_IDs)
      .field("banner_Google", &S::banner_Google)
      .field("banner_Apple", &S::banner_Apple)
      .field("banner_Amazon", &S::banner_Amazon)
      .field("SKAdNetworkIDs", &S::SKAdNetworkIDs)
      .field("BannerSize", &S::BannerSize)
      .field("BannerPosition", &S::BannerPosition)
      .field("enableIconAd", &S::enableIconAd)
      .field("enableBannerAd", &S::enableBannerAd)
      .field("enableInterstitialAd", &S::enableInterstitialAd)
      .field("enableIntersitialVideoAd", &S::enableIntersitialVideoAd)
      .field("enableVideoAd", &S::enableVideoAd)
      .field("enableNativeAd", &S::enableNativeAd)
      .field("enableNativeVideoAd", &S::enableNativeVideoAd)
      .field("Logs", &S::Logs)
      .field("Validation", &S::Validation);
}
