// Fuzz target: the settings-asset readers (OVLSettings::FromJson and
// BSLSettings::FromJson over any JSON). A record read and written back reads as the
// same record again.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/io/component_registry.hpp"
#include "fuzz/fuzz_support.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/shared/json_helper.hpp"

namespace {

template <typename Settings>
void readAndRoundTrip(const nlohmann::json& doc, const char* name) {
  const Settings first = Settings::FromJson(doc);
  const nlohmann::ordered_json written = JsonHelper::Write(first);
  const std::string text = written.dump();
  const Settings second = Settings::FromJson(nlohmann::json::parse(text));
  if (JsonHelper::Write(second).dump() != text)
    fuzz::fail(std::string(name) + " reads differently once written back:\n" + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietLog();
  const auto input = fuzz::text(data, size);
  const auto doc = nlohmann::json::parse(input.begin(), input.end(), nullptr, false);
  if (doc.is_discarded()) return 0;
  eng::FieldReader::UnknownKeys reportUnknownKeys;  // the stricter path of --validate-assets
  readAndRoundTrip<Quorlin::Ovalon::OVLSettings>(doc, "OVLSettings");
  readAndRoundTrip<Quorlin::Brisola::BSLSettings>(doc, "BSLSettings");
  return 0;
}
