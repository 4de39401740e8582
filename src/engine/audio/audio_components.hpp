// Scene-file support for the audio room: the field kind of a clip (its resource
// path, e.g. "Sounds/Menu", or null) and the registration of the two sources.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.hpp"
#include "engine/io/component_registry.hpp"

namespace eng {

template <>
struct FieldKind<std::shared_ptr<AudioClip>> {
  static void read(const nlohmann::json& value, std::shared_ptr<AudioClip>& out, FieldReader& reader);
  static void write(const std::shared_ptr<AudioClip>& value, nlohmann::ordered_json& out);
};

// "MusicSource" (clip, loop, playOnStart, volume) and "EffectsSource" (clip, volume).
void registerAudioComponents(ComponentRegistry& registry);

}  // namespace eng
