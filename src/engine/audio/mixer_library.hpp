// SDL2_mixer, opened at run time (dlopen) rather than linked: with it come its
// codec libraries (FluidSynth and GLib, JACK, ModPlug, FLAC, mpg123, Opus...),
// about thirty in all, which the process start would otherwise load and relocate
// before the first frame. A window start opens it on a helper thread while the
// driver makes the GL context; the audio system waits for it.
#pragma once

#include <SDL_mixer.h>

#include <string>

#define PS_MIXER_FUNCTIONS                  \
  X(Init, Mix_Init)                         \
  X(Quit, Mix_Quit)                         \
  X(OpenAudio, Mix_OpenAudio)               \
  X(CloseAudio, Mix_CloseAudio)             \
  X(QuerySpec, Mix_QuerySpec)               \
  X(AllocateChannels, Mix_AllocateChannels) \
  X(ReserveChannels, Mix_ReserveChannels)   \
  X(QuickLoad_RAW, Mix_QuickLoad_RAW)       \
  X(LoadWAV, Mix_LoadWAV)                   \
  X(LoadWAV_RW, Mix_LoadWAV_RW)             \
  X(FreeChunk, Mix_FreeChunk)               \
  X(LoadMUS_RW, Mix_LoadMUS_RW)             \
  X(FreeMusic, Mix_FreeMusic)               \
  X(MusicDuration, Mix_MusicDuration)       \
  X(PlayChannel, Mix_PlayChannel)           \
  X(HaltChannel, Mix_HaltChannel)           \
  X(Pause, Mix_Pause)                       \
  X(Paused, Mix_Paused)                     \
  X(Resume, Mix_Resume)                     \
  X(Playing, Mix_Playing)                   \
  X(Volume, Mix_Volume)                     \
  X(GetChunk, Mix_GetChunk)                 \
  X(RegisterEffect, Mix_RegisterEffect)

namespace eng {

struct MixerLibrary {
#define X(member, function) decltype(&::function) member = nullptr;
  PS_MIXER_FUNCTIONS
#undef X
  // Empty when the library and every function were found; otherwise what is
  // missing, and every pointer above is null.
  std::string problem;
  bool ok() const { return problem.empty(); }
};

// The library's soname: SDL2_mixer 2.x has been libSDL2_mixer-2.0.so.0 throughout.
inline constexpr const char* kMixerLibraryName = "libSDL2_mixer-2.0.so.0";

// Opens the library once per process, on the first call, and waits for a load
// that startLoadingMixerLibrary began (thread-safe).
const MixerLibrary& mixerLibrary();

// Begins opening it on a helper thread, so that the first mixerLibrary() finds it
// open. Does nothing once it has begun or been opened.
void startLoadingMixerLibrary();

// Another file to open instead of kMixerLibraryName (a port's build, or a test of
// a machine without it); only before the first load begins.
void setMixerLibraryName(std::string soname);

}  // namespace eng
