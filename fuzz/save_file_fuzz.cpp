// Fuzz target: the save file's reader and check, as `--inspect-save` runs them
// (OVL_SaveSystem::Inspect on a file). A record read back must survive the game's
// own save: written with a fresh digest, it reads back as "ok" with the same values.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/save_data.hpp"

using Quorlin::Ovalon::OVL_SaveSystem;
using Quorlin::Ovalon::SaveData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietLog();
  const auto file = fuzz::scratch() / OVL_SaveSystem::kSaveFileName;
  fuzz::writeFile(file, fuzz::text(data, size));
  const auto inspection = OVL_SaveSystem::Inspect(file);
  using State = OVL_SaveSystem::FileState;
  if (inspection.state == State::Missing) fuzz::fail("a file that exists reads as missing");
  if (inspection.state == State::Unreadable) {
    if (inspection.record) fuzz::fail("an unreadable file came with a record");
    return 0;
  }
  if (!inspection.record) fuzz::fail("a readable file came without its record");

  // What SaveProgress writes for this record.
  SaveData record = *inspection.record;
  record.hashOfSaveData = OVL_SaveSystem::DigestOf(record);
  const std::string saved = OVL_SaveSystem::Serialize(record);
  fuzz::writeFile(file, saved);
  const auto again = OVL_SaveSystem::Inspect(file);
  if (again.state != State::Ok || !again.record)
    fuzz::fail("a record the game saved does not read back as ok:\n" + saved);
  if (OVL_SaveSystem::Serialize(*again.record) != saved)
    fuzz::fail("a saved record reads back with other values:\n" + saved);
  return 0;
}
