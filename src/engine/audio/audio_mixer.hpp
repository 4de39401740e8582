// Audio mixer: named exposed parameters, each the 0..1 volume of one group
// (music or effects). Sources of a group play at sourceVolume * groupGain.
//
// Mapping of a parameter value v (clamped to 0..1) to loudness:
//   decibels = 20 * log10(v), clamped at kMinDecibels (-80 dB)
//   gain     = 10^(decibels / 20), and 0 at kMinDecibels
// so the gain is linear in v (0.5 is half the amplitude, about -6 dB) and any value
// at or below 0.0001 is silence.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace eng {

enum class AudioGroup { Music, Effects };

class AudioMixer {
 public:
  static constexpr float kMinDecibels = -80.0f;

  // Exposes "MusicVolume" (music group) and "SFXVolume" (effects group), both 1.
  AudioMixer();

  // Adds (or re-targets) a parameter controlling a group; starts at 1.
  void expose(const std::string& name, AudioGroup group);

  // False (nothing changed) for an unknown name; values are clamped to 0..1.
  bool setFloat(const std::string& name, float value);
  bool getFloat(const std::string& name, float& value) const;
  // Decibels the parameter stands for (kMinDecibels for unknown names).
  float decibels(const std::string& name) const;

  // Product of the gains of every parameter of the group.
  float gain(AudioGroup group) const;

  static float decibelsFor(float value);
  static float gainFor(float value);

  // Called after any parameter changed (the audio system re-applies volumes).
  std::function<void()> changed;

 private:
  struct Parameter {
    AudioGroup group;
    float value;
  };
  std::map<std::string, Parameter> parameters_;
};

}  // namespace eng
