// SDL2_mixer through dlopen: its functions from the installed library.
#include "engine/audio/mixer_library.hpp"

#include <dlfcn.h>

#include <future>
#include <mutex>
#include <utility>

namespace eng {

namespace {

std::string& libraryName() {
  static std::string name = kMixerLibraryName;
  return name;
}

MixerLibrary open(const std::string& soname) {
  MixerLibrary m;
  void* h = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = ::dlerror();
    m.problem = "SDL2_mixer is not installed (" + std::string(why ? why : soname) +
                "): install libsdl2-mixer-2.0-0 (scripts/setup)";
    return m;
  }
#define X(member, function)                                                  \
  m.member = reinterpret_cast<decltype(&::function)>(::dlsym(h, #function)); \
  if (!m.member && m.problem.empty())                                        \
    m.problem = "SDL2_mixer lacks " #function ": install a newer libsdl2-mixer-2.0-0";
  PS_MIXER_FUNCTIONS
#undef X
  if (!m.ok()) {
    const std::string why = m.problem;
    m = MixerLibrary{};
    m.problem = why;
    ::dlclose(h);
  }
  return m;
}

// The one load of the process: begun by whichever comes first, the helper thread
// or the first user.
struct Load {
  std::once_flag begun;
  std::shared_future<MixerLibrary> result;
};

Load& load() {
  static Load l;
  return l;
}

}  // namespace

void startLoadingMixerLibrary() {
  Load& l = load();
  std::call_once(l.begun, [&l] {
    // The name is copied: the helper owns everything it reads.
    l.result = std::async(std::launch::async, [name = libraryName()] { return open(name); });
  });
}

const MixerLibrary& mixerLibrary() {
  Load& l = load();
  std::call_once(l.begun, [&l] {
    std::promise<MixerLibrary> here;
    here.set_value(open(libraryName()));
    l.result = here.get_future().share();
  });
  return l.result.get();
}

void setMixerLibraryName(std::string soname) { libraryName() = std::move(soname); }

}  // namespace eng
