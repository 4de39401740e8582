// BSL_PrivacyConsent: settles the player's privacy consent before the ad SDK starts:
// asks the consent-region service whether the player is in the EEA, shows the consent
// dialogue there until it is accepted, and keeps the answer in the preference "ConsentGiven".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/enum_names.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/record_fields.hpp"

namespace Quorlin::Brisola {

class ConsentDialogue;

enum class EEARegionStatus : std::int32_t { Unknown = 0, InEEA = 1, NotInEEA = 2 };

// The region service's reply; other keys of the reply are ignored.
struct GoogleServiceResponse {
  bool is_request_in_eea_or_unknown = false;
  bool IsFromEEA() const { return is_request_in_eea_or_unknown; }
};

class BSL_PrivacyConsent : public eng::Component {
 public:
  // The preference and what it holds: absent (never run), 2 (not given yet), 1 (given,
  // or not required where the player is). Nothing else is ever written.
  static constexpr const char* kConsentKey = "ConsentGiven";
  static constexpr int kConsentGiven = 1;
  static constexpr int kConsentNotGiven = 2;
  static constexpr const char* kRegionPath = "/getconfig/pubvendors";
  // The reply key the region is read from.
  static constexpr const char* kRegionKey = "is_request_in_eea_or_unknown";
  static constexpr const char* kLandscapeTemplate =
      "Quorlin/Brisola/Privacy/Views/Consent-Dialogue (Landscape)";
  static constexpr const char* kPortraitTemplate =
      "Quorlin/Brisola/Privacy/Views/Consent-Dialogue (Portrait)";
  // The game's clock while the dialogue covers it: all but stopped.
  static constexpr double kDialogueTimeScale = 0.001;

  // The dialogue instance under this object, once the region is known (absent when
  // its template could not be built).
  eng::Ref<eng::SceneObject> ConsentDialogue;
  eng::Ref<::Quorlin::Brisola::ConsentDialogue> _consent;
  EEARegionStatus Region = EEARegionStatus::Unknown;

  // Defaults the preference and asks for the region; the dialogue follows the reply.
  void InitializePrivacy();
  // Shows the dialogue and all but stops the game's clock.
  void ShowConsent();
  // Hides the dialogue, gives back the clock the game had when it was shown, and
  // lets the mediation controller go on.
  void HideConsent();

  // The region service's address: the --region base (a public default) and the path.
  static std::string RegionUrl();

 private:
  eng::Routine DetectRegionViaGoogleService();
  void InitializeConsent();
  bool isConsentRequired();
  void CreateDialogue();

  // The time scale when the dialogue was shown; none while it is hidden.
  std::optional<double> scaleBeforeShow_;
};

}  // namespace Quorlin::Brisola

ENG_DESCRIBED_RECORD(Quorlin::Brisola::GoogleServiceResponse, "GoogleServiceResponse");

template <>
struct eng::EnumNames<Quorlin::Brisola::EEARegionStatus> {
  using E = Quorlin::Brisola::EEARegionStatus;
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::Unknown, "Unknown"}, {E::InEEA, "InEEA"}, {E::NotInEEA, "NotInEEA"}};
};
