// Clip fields and source registration for scene files.
#include "engine/audio/audio_components.hpp"

#include <map>
#include <memory>
#include <string>

#include "engine/audio/effects_source.hpp"
#include "engine/audio/music_source.hpp"
#include "engine/io/resources.hpp"

namespace eng {

namespace {
// Clips named by files are shared by path while anything holds them, so a scene
// built again while the old one still stands (a level change) keeps the clips it
// had, decoded, instead of reading and decoding them anew.
std::map<std::string, std::weak_ptr<AudioClip>, std::less<>>& clipsByPath() {
  static std::map<std::string, std::weak_ptr<AudioClip>, std::less<>> cache;
  return cache;
}
}  // namespace

void FieldKind<std::shared_ptr<AudioClip>>::read(const nlohmann::json& value, std::shared_ptr<AudioClip>& out,
                                                 FieldReader& reader) {
  if (value.is_null()) {
    out.reset();
    return;
  }
  if (!value.is_string()) {
    reader.fail("expected the resource path of a sound (a string) or null");
    return;
  }
  const std::string path = value.get<std::string>();
  auto& cache = clipsByPath();
  if (const auto it = cache.find(path); it != cache.end())
    if (auto alive = it->second.lock()) {
      out = std::move(alive);
      return;
    }
  if (!Resources::find(path, {".wav", ".ogg"})) {
    reader.fail("no sound \"" + path + "\" (.wav or .ogg) in the resource folder");
    return;
  }
  if (auto clip = AudioClip::loadResource(path)) {
    cache[path] = clip;
    out = std::move(clip);
  } else
    reader.fail("the sound \"" + path + "\" cannot be read");
}

void FieldKind<std::shared_ptr<AudioClip>>::write(const std::shared_ptr<AudioClip>& value,
                                                  nlohmann::ordered_json& out) {
  out = value && !value->resourcePath().empty() ? nlohmann::ordered_json(value->resourcePath())
                                                : nlohmann::ordered_json(nullptr);
}

void registerAudioComponents(ComponentRegistry& registry) {
  registry.add<MusicSource>("MusicSource")
      .field("clip", &MusicSource::clip)
      .field("loop", &MusicSource::loop)
      .field("playOnStart", &MusicSource::playOnStart)
      .field("volume", &MusicSource::volume);
  registry.add<EffectsSource>("EffectsSource")
      .field("clip", &EffectsSource::clip)
      .field("volume", &EffectsSource::volume);
}

}  // namespace eng
