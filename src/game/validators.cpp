// The validate commands over a headless engine with every room registered:
// --validate-levels over the gameplay scene; --validate-assets over the resource
// folder (settings assets by their "assetType", scenes under scenes/, and every other
// JSON file holding an "object" as a template).
#include "game/validators.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/app/engine_components.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_files.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/ads/mediation/privacy_links.hpp"
#include "game/game_components.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/kit/progress/save_data.hpp"
#include "game/puzzle/level_validator.hpp"
#include "game/puzzle/manager.hpp"

namespace {

namespace fs = std::filesystem;

// Every settings asset type the game reads, by its "assetType".
const std::map<std::string, std::function<void(const nlohmann::json&)>>& settingsReaders() {
  static const std::map<std::string, std::function<void(const nlohmann::json&)>> readers = {
      {Quorlin::Ovalon::OVLSettings::kAssetType,
       [](const nlohmann::json& j) { Quorlin::Ovalon::OVLSettings::FromJson(j); }},
      {Quorlin::Brisola::BSLSettings::kAssetType,
       [](const nlohmann::json& j) { Quorlin::Brisola::BSLSettings::FromJson(j); }},
      {Quorlin::Brisola::PrivacyLinks::kAssetType,
       [](const nlohmann::json& j) { Quorlin::Brisola::PrivacyLinks::FromJson(j); }},
  };
  return readers;
}

// Resource path of a file: relative to the root, without ".json".
std::string resourcePath(const fs::path& file) {
  return fs::relative(file, eng::Resources::root()).replace_extension().generic_string();
}

void checkFile(eng::Engine& engine, const fs::path& file) {
  const std::string path = resourcePath(file);
  const auto doc = eng::Resources::json(path);  // logs malformed JSON itself
  if (!doc) return;
  if (path.rfind("scenes/", 0) == 0) {
    engine.loadSceneNow(path.substr(7));
    return;
  }
  if (const auto type = doc->find("assetType"); type != doc->end()) {
    const auto reader =
        type->is_string() ? settingsReaders().find(type->get<std::string>()) : settingsReaders().end();
    if (reader == settingsReaders().end()) {
      eng::log::error("asset \"" + path + "\": assetType " + type->dump() +
                      " is not a settings asset the game reads");
      return;
    }
    if (const auto asset = eng::Resources::asset(path, type->get<std::string>())) reader->second(*asset);
    return;
  }
  if (doc->contains("object")) {
    eng::instantiateTemplate(engine, path);
    return;
  }
  eng::log::error("\"" + path +
                  "\": neither a scene, a settings asset (\"assetType\") nor a template (\"object\")");
}

// A headless engine that reads files as the game does, for one check: no sound
// device, a scratch data folder, every room registered, unknown keys reported
// (a person edits these files: name every stray key).
struct CheckWorld {
  explicit CheckWorld(const std::string& purpose) : data(purpose) {
    eng::Input::install(engine);
    eng::ComponentRegistry& registry = eng::ComponentRegistry::global();
    eng::registerEngineComponents(registry);
    prepareGame(registry);
    eng::SceneFiles::install(engine, registry);
  }

  struct NoSoundDevice {
    NoSoundDevice() { ::setenv("SDL_AUDIODRIVER", "dummy", 0); }
  } noSound;
  eng::ScratchDataFolder data;
  eng::FieldReader::UnknownKeys reportUnknownKeys;
  // Forgets the record the scenes loaded, once the engine (declared after) is gone.
  struct ForgetSave {
    ~ForgetSave() { Quorlin::Ovalon::SaveData::Instance.reset(); }
  } forgetSave;
  eng::Engine engine;
};

}  // namespace

int runValidateLevels(const std::string& sceneName) {
  CheckWorld world("validate");
  eng::Engine& engine = world.engine;
  const int errorsBefore = eng::log::errorCount();
  if (!engine.hasScene(sceneName) || !engine.loadSceneNow(sceneName)) {
    std::printf("validate-levels: scene '%s' was not found under resources/scenes\n", sceneName.c_str());
    return 2;
  }
  auto faults = validateLevels(engine);
  if (const int errors = eng::log::errorCount() - errorsBefore; errors > 0)
    faults.insert(faults.begin(), "the scene file logged " + std::to_string(errors) +
                                      " error(s) while loading (see the lines above)");
  for (const std::string& f : faults) std::printf("validate-levels: %s\n", f.c_str());
  if (faults.empty())
    std::printf("validate-levels: %d levels of scene '%s' are sound\n", Manager::kAuthoredLevels,
                sceneName.c_str());
  else
    std::printf("validate-levels: %zu fault(s) in scene '%s'\n", faults.size(), sceneName.c_str());
  return faults.empty() ? 0 : 1;
}

int runValidateAssets() {
  eng::log::setEcho(false);  // each problem is printed once, as one of our lines
  int files = 0;
  int faults = 0;
  std::set<std::string> reported;
  {
    CheckWorld world("validate-assets");
    eng::Engine& engine = world.engine;
    std::vector<fs::path> jsonFiles;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(eng::Resources::root(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file() && it->path().extension() == ".json") jsonFiles.push_back(it->path());
    std::sort(jsonFiles.begin(), jsonFiles.end());
    for (const fs::path& file : jsonFiles) {
      eng::LogCapture log;
      checkFile(engine, file);
      ++files;
      for (const eng::LogLine& line : log.lines()) {
        if (line.level != eng::LogLevel::Error) continue;  // notices of start-up, not of the files
        // Scenes read the settings assets again as they start: one line per fault.
        if (!reported.insert(line.text).second) continue;
        std::printf("validate-assets: %s\n", line.text.c_str());
        ++faults;
      }
    }
  }
  std::printf("validate-assets: %d file(s) checked, %d fault(s)\n", files, faults);
  return faults == 0 ? 0 : 1;
}
