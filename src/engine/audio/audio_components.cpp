// Clip fields and source registration for scene files.
#include "engine/audio/audio_components.hpp"

#include <memory>
#include <string>

#include "engine/audio/effects_source.hpp"
#include "engine/audio/music_source.hpp"
#include "engine/io/resources.hpp"

namespace eng {

// Scene files hold a sound as its resource path or null, and the read and write here convert
// between that and a shared clip. Each failure is reported through the reader and leaves the
// field's earlier clip in place; null clears it. The registration at the end ties component fields
// to their names in the file.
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
  // Looked up before loading so that a missing file and one that exists but fails to load give
  // different messages.
  if (!Resources::find(path, {".wav", ".ogg"})) {
    reader.fail("no sound \"" + path + "\" (.wav or .ogg) in the resource folder");
    return;
  }
  // loadResource shares a clip still held (a level change keeps its sounds decoded).
  if (auto clip = AudioClip::loadResource(path))
    out = std::move(clip);
  else
    reader.fail("the sound \"" + path + "\" cannot be read");
}

void FieldKind<std::shared_ptr<AudioClip>>::write(const std::shared_ptr<AudioClip>& value,
                                                  nlohmann::ordered_json& out) {
  // A clip loaded by file path has an empty resource path, so it is written as null and reads back
  // as no clip.
  out = value && !value->resourcePath().empty() ? nlohmann::ordered_json(value->resourcePath())
                                                : nlohmann::ordered_json(nullptr);
}

void registerAudioComponents(ComponentRegistry& registry) {
  // The quoted names are the stored keys: changing one affects existing scenes, renaming the C++
  // member does not.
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
