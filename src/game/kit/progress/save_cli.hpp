// The save-file commands of the game binary: --new-save and --inspect-save.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace Quorlin::Ovalon {

// Runs the start-up load of the save file in `dataDir` (creating it when absent),
// as the game does; 0 when a valid save file is there afterwards, 1 otherwise.
int runNewSave(const std::filesystem::path& dataDir);

// Prints one line: "ok", "tampered", "unreadable" or "missing", followed by the
// record's values when there is a record; returns 0, 1, 2 or 3. Never changes the file.
int runInspectSave(const std::filesystem::path& file);
int runInspectSave(const std::filesystem::path& file, std::ostream& out);

}  // namespace Quorlin::Ovalon
