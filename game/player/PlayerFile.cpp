#include "game/player/PlayerFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "base/AtomicFile.h"
#include "base/DebugOutput.h"
#include "base/FileUtils.h"
#include "game/core/ProblemReport.h"
#include "platform/w32/crt.h"

namespace Wexo {
namespace {

bool Exists(const std::string& path, struct ::stat& info) {
  return plat::stat(path.c_str(), &info) == 0;
}

// " in FOLDER": where the player files lie, for a message that names one.
std::string InFolderText() {
  char folder[4096];
  return plat::getcwd(folder, sizeof folder) != nullptr ? std::string(" in ") + folder
                                                         : std::string(" in the game's folder");
}

// The player hears of a failed save; the game goes on and the next save tries again.
void TellOfUnsavedProgress(const char* name, const std::string& reason) {
  const std::string text = std::string("Your progress could not be saved: the file ") + name +
                           InFolderText() + " could not be written (" + reason +
                           ").\r\nThe game goes on and tries again at the next save.";
  ReportProblem({ProblemKind::kUnsavedProgress, name, "Player file", text});
}

}  // namespace

void ReportPlayerFileProblem(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  DebugPrint("%s\n", line.c_str());
}

bool ReadPlayerFile(const char* name, LoadedFile& file, PlayerFileState& state, std::size_t most) {
  // A run killed while saving left its temporary file beside this one.
  RemoveStaleTemporaryFiles(name);
  file = LoadedFile();
  std::snprintf(file.name, sizeof file.name, "%s", name);
  std::unique_ptr<std::uint8_t[]> data;
  std::int32_t length = 0;
  bool longer = false;
  if (ReadFileHeadBytes(name, most, data, length, longer) && length > 0) {
    file.data = std::move(data);
    file.length = length;
    // What lies past the most the file can hold is damage; the head is read as it stands.
    state = longer ? PlayerFileState::kBad : PlayerFileState::kGood;
    return true;
  }
  // Nothing there is a first start. Anything else is damage: the game never writes an empty
  // player file, so an empty one was cut by a crash or by hand, and one that cannot be read
  // (a folder or a pipe, say) is no player file either. What cannot even be asked about is no
  // proof of nothing: it is left alone too, as the save then finds.
  struct ::stat info {};
  state = !Exists(name, info) && errno == ENOENT ? PlayerFileState::kMissing : PlayerFileState::kBad;
  return false;
}

namespace {

// What is wrong with a player file the game could not take: the words after its name, and what
// the box calls the thing kept aside.
struct PlayerFileFault {
  std::string said;
  std::string kept;
};

PlayerFileFault FaultOf(const char* name) {
  if (const char* kind = NonFileKind(name)) {
    return {std::string(" is ") + kind + ", not a file. ", std::string(kind).substr(2)};  // without "a "
  }
  struct ::stat info {};
  if (Exists(name, info) && info.st_size == 0) return {" is empty. ", "empty file"};
  return {" was damaged. ", "damaged file"};
}

}  // namespace

void TellOfDamagedPlayerFile(const char* name, const std::string& what) {
  const PlayerFileFault fault = FaultOf(name);
  const std::string aside = AtomicFile::DamagedNameOf(name);
  ReportPlayerFileProblem(std::string(name) + fault.said + what + " It will be kept as " + aside +
                          " when the game saves.");
  const std::string text = std::string("The player file ") + name + fault.said + what + "\r\nThe " + fault.kept +
                           " will be kept as " + aside + InFolderText() + " when the game saves.";
  ReportProblem({ProblemKind::kDamagedPlayerFile, name, "Player file", text});
}

bool SavePlayerFile(const char* name, PlayerFileState& state, std::span<const std::uint8_t> bytes) {
  struct ::stat info {};
  // A bad file the player has removed since leaves nothing to keep.
  if (state == PlayerFileState::kBad && !Exists(name, info) && errno == ENOENT) {
    state = PlayerFileState::kMissing;
  }
  AtomicFile file(name);
  // The damaged file keeps its name until the new one replaces it: a kill or a power loss during
  // the save leaves it there, to be read (and repaired) again at the next start.
  if (state == PlayerFileState::kBad) file.KeepDamagedAside();
  if (!file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
    file.Discard();
    const std::string reason = std::strerror(file.Error() != 0 ? file.Error() : EIO);
    ReportPlayerFileProblem(std::string("could not save ") + name + ": " + reason +
                            (file.KeptAside() ? "; " + file.KeptAsideNote() : "; the file on the disk is left as it was"));
    TellOfUnsavedProgress(name, reason);
    return false;
  }
  if (file.KeptAside()) ReportPlayerFileProblem(file.KeptAsideNote());
  state = PlayerFileState::kGood;
  return true;
}

}  // namespace Wexo
