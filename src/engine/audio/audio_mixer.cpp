// Audio mixer parameters and their mapping to gain.
#include "engine/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

// Keeps each parameter by name as a group and a 0..1 value. setFloat() stores a value and then
// notifies through changed, while gain() works out a group's loudness from the stored values on
// each call, so no derived gain can go stale.
AudioMixer::AudioMixer() {
  expose("MusicVolume", AudioGroup::Music);
  expose("SFXVolume", AudioGroup::Effects);
}

void AudioMixer::expose(const std::string& name, AudioGroup group) { parameters_[name] = {group, 1.0f}; }

bool AudioMixer::setFloat(const std::string& name, float value) {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  // NaN compares false with both bounds, so std::clamp would let it through; it is stored as
  // silence instead.
  if (std::isnan(value)) value = 0.0f;
  it->second.value = std::clamp(value, 0.0f, 1.0f);
  if (changed) changed();
  return true;
}

bool AudioMixer::getFloat(const std::string& name, float& value) const {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  value = it->second.value;
  return true;
}

float AudioMixer::decibels(const std::string& name) const {
  float v = 0.0f;
  return getFloat(name, v) ? decibelsFor(v) : kMinDecibels;
}

float AudioMixer::gain(AudioGroup group) const {
  float g = 1.0f;
  // A group with no parameter keeps gain 1; two parameters at 0.5 give 0.25.
  for (auto& [name, p] : parameters_)
    if (p.group == group) g *= gainFor(p.value);
  return g;
}

float AudioMixer::decibelsFor(float value) {
  if (value <= 0.0f) return kMinDecibels;
  return std::max(20.0f * std::log10(std::min(value, 1.0f)), kMinDecibels);
}

float AudioMixer::gainFor(float value) {
  const float db = decibelsFor(value);
  // The floor has to map to exactly 0: the power alone would leave 0.0001.
  return db <= kMinDecibels ? 0.0f : std::pow(10.0f, db / 20.0f);
}

}  // namespace eng
