#pragma once
// What the three player files share: they lie in the working folder under bare names, the
// player may have edited or damaged them, and a file the game cannot take as it stands is never
// overwritten. The first write that replaces such a file keeps it as "<name>.bad" (a second
// name or a copy, made after the new file is on the disk and before it takes the name, so the
// name is never missing; a damaged file found later replaces an older one there), and one line
// on stderr and in the debug output names both files. Writes are whole or nothing (AtomicFile).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "game/core/IniReader.h"

namespace Wexo {

// What the last load found of a player file.
enum class PlayerFileState {
  kMissing,  // no such file: a save simply creates it
  kGood,     // read and taken as it stands
  kBad,      // exists, but cannot be read or needed a repair: set aside before a save
};

// Reads the file `name` into `file`, no more than its first `most` bytes. True with at least one
// byte; otherwise `state` says whether a file lies there all the same (an empty or unreadable
// file, anything but a regular file, or a name that cannot be examined is kBad; a missing one
// kMissing). On success `state` is kGood, or kBad when
// the file holds more than `most` bytes; the reader makes it kBad when it repairs. Temporary
// files of earlier runs that were killed while saving it are removed first.
bool ReadPlayerFile(const char* name, LoadedFile& file, PlayerFileState& state, std::size_t most);

// Writes `bytes` as the whole new content of `name`. A kBad file is kept aside as it is replaced
// (unless it has gone meanwhile); when it cannot be kept nothing is written. Every failure is
// reported on stderr and the debug output, and to the application as unsaved progress naming
// the file and the reason (ProblemReport.h; the game goes on, and the next save tries again).
// True when the new file is in place; `state` is then kGood. A failure leaves the old file under
// its name and `state` as it was.
bool SavePlayerFile(const char* name, PlayerFileState& state, std::span<const std::uint8_t> bytes);

// One line on stderr and in the debug output.
void ReportPlayerFileProblem(const std::string& line);

// Reports on stderr and to the application (ProblemReport.h) that the file `name` was damaged
// (or is empty, or is no file at all), what could be read of it
// (`what`, a sentence), and the name and folder under which the damaged file will be kept when
// the game next saves it.
void TellOfDamagedPlayerFile(const char* name, const std::string& what);

}  // namespace Wexo
