// BSL_PrivacyConsent: the region request, the dialogue by orientation and the
// preference it settles, and showing and hiding the dialogue.
#include "game/ads/mediation/bsl_privacy_consent.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/launch_options.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/io/prefs.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/net/http_client.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/ads/mediation/consent_dialogue.hpp"
#include "game/shared/json_helper.hpp"
#include "game/shared/shared_utils.hpp"

namespace Quorlin::Brisola {

using Shared::Orientation;
using Shared::SharedUtils;

namespace {

constexpr const char* kRegionError = "Region Status : Validate EEA region status via Google service error: ";

eng::Prefs& prefs() { return eng::Prefs::shared(); }

}  // namespace

std::string BSL_PrivacyConsent::RegionUrl() {
  std::string base = eng::LaunchOptions::current().region;
  if (base.empty()) base = eng::LaunchOptions::kDefaultRegion;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + kRegionPath;
}

void BSL_PrivacyConsent::InitializePrivacy() {
  if (!prefs().hasKey(kConsentKey)) prefs().setInt(kConsentKey, kConsentNotGiven);
  startRoutine(DetectRegionViaGoogleService());
}

eng::Routine BSL_PrivacyConsent::DetectRegionViaGoogleService() {
  Region = EEARegionStatus::Unknown;
  std::string error;
  if (eng::LaunchOptions::current().offline) {
    error = "offline run (--offline): no request sent";
  } else {
    auto request = eng::HttpClient::of(engine()).get(RegionUrl());
    co_await *request;
    if (!request->succeeded()) {
      error = request->error();
    } else {
      // The reply must carry the key: a reply without it says nothing about where
      // the player is, so it is no reason to record consent as not required.
      const auto doc = nlohmann::json::parse(request->text(), nullptr, false);
      GoogleServiceResponse response;
      if (!doc.is_object())
        error = "the reply from " + request->url() + " is not a JSON object";
      else if (!doc.contains(kRegionKey))
        error = std::string("the reply from ") + request->url() + " has no \"" + kRegionKey + "\" key";
      else if (!JsonHelper::Read(doc, response, "region reply", eng::LogLevel::Warning))
        error = std::string("the reply's \"") + kRegionKey + "\" is not a boolean";
      else
        Region = response.IsFromEEA() ? EEARegionStatus::InEEA : EEARegionStatus::NotInEEA;
    }
  }
  if (Region == EEARegionStatus::Unknown)
    SharedUtils::ShowError_BSL(kRegionError + error);
  else
    SharedUtils::ShowMessage_BSL("Region Status : " + std::string(eng::enumName(Region)));
  InitializeConsent();
}

void BSL_PrivacyConsent::CreateDialogue() {
  if (ConsentDialogue) return;  // the region is detected once; the dialogue is made once
  const char* path =
      SharedUtils::GameOrientation == Orientation::Portrait ? kPortraitTemplate : kLandscapeTemplate;
  // Scene files installed on the engine bring the game's registry; without them
  // (tools, tests that build objects in code) the global one is used.
  const auto* files = engine().service<eng::SceneFiles>();
  const eng::ComponentRegistry& registry = files ? files->registry() : eng::ComponentRegistry::global();
  eng::SceneObject* view = eng::instantiateTemplate(engine(), registry, path, eng::TemplateTarget(&object()));
  ::Quorlin::Brisola::ConsentDialogue* dialogue =
      view ? view->getComponentInChildren<::Quorlin::Brisola::ConsentDialogue>(true) : nullptr;
  if (!dialogue) {
    eng::log::error(std::string("Consent dialogue template \"") + path +
                    "\" is missing or has no ConsentDialogue component: consent goes on without a dialogue "
                    "(regenerate it with tools/scene_parts/consent_dialogue.py)");
    if (view) engine().destroy(view);
    return;
  }
  view->setActive(false);
  ConsentDialogue = eng::Ref<eng::SceneObject>(view);
  _consent = eng::Ref<::Quorlin::Brisola::ConsentDialogue>(dialogue);
  dialogue->SetConsentComponent(this);
}

bool BSL_PrivacyConsent::isConsentRequired() {
  switch (Region) {
    case EEARegionStatus::InEEA:
      return true;
    case EEARegionStatus::NotInEEA:
      prefs().setInt(kConsentKey, kConsentGiven);
      return false;
    case EEARegionStatus::Unknown:
      // Not known is not "outside the EEA": the stored answer stands, and the next
      // start asks the service again.
      return false;
  }
  return false;
}

void BSL_PrivacyConsent::InitializeConsent() {
  CreateDialogue();
  isConsentRequired();
  // A dialogue only where the service placed the player in the EEA and consent is
  // still open; without a dialogue to show the start-up goes on as if it was closed.
  const bool ask = Region == EEARegionStatus::InEEA && prefs().getInt(kConsentKey) == kConsentNotGiven;
  if (ask && ConsentDialogue)
    ShowConsent();
  else
    HideConsent();
}

void BSL_PrivacyConsent::ShowConsent() {
  eng::SceneObject* view = ConsentDialogue.get();
  if (!view) {
    SharedUtils::ShowMessage_BSL("The consent dialogue is not available yet");
    return;
  }
  view->setActive(true);
  // Shown twice keeps the scale from before the first show.
  if (!scaleBeforeShow_) scaleBeforeShow_ = engine().time().timeScale;
  engine().time().timeScale = kDialogueTimeScale;
}

void BSL_PrivacyConsent::HideConsent() {
  if (eng::SceneObject* view = ConsentDialogue.get()) view->setActive(false);
  // The clock the game had before the dialogue (a paused level stays paused); a
  // dialogue that was never shown leaves it alone.
  if (scaleBeforeShow_) {
    engine().time().timeScale = *scaleBeforeShow_;
    scaleBeforeShow_.reset();
  }
  Brisola* mediation = Brisola::Instance();
  if (mediation && !mediation->IsInitialized) mediation->StartMediation();
  if (mediation) mediation->SetGDPRConsent();
}

}  // namespace Quorlin::Brisola

using Quorlin::Brisola::GoogleServiceResponse;

void eng::RecordFields<GoogleServiceResponse>::describe(eng::FieldsBuilder<GoogleServiceResponse>& fields) {
  fields.field("is_request_in_eea_or_unknown", &GoogleServiceResponse::is_request_in_eea_or_unknown);
}
