#include "game/screens/files/PlayerFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/AtomicFile.h"
#include "base/DebugOutput.h"
#include "platform/w32/crt.h"
#include "platform/w32/user.h"

namespace Wexo {
namespace {

// Enough for any player; past it the set-aside fails and the old file stays where it is.
constexpr int kMostSetAsideNames = 1000;

bool Exists(const std::string& path, struct ::stat& info) {
  return plat::stat(path.c_str(), &info) == 0;
}

// " in FOLDER": where the player files lie, for a message that names one.
std::string InFolderText() {
  char folder[4096];
  return plat::getcwd(folder, sizeof folder) != nullptr ? std::string(" in ") + folder
                                                         : std::string(" in the game's folder");
}

bool gUnsavedTold = false;

// The player hears of the first save of a run that failed; the game goes on and the next save
// tries again, so one box is enough.
void TellOfUnsavedProgress(const char* name, const std::string& reason) {
  if (gUnsavedTold) return;
  gUnsavedTold = true;
  const std::string text = std::string("Your progress could not be saved: the file ") + name +
                           InFolderText() + " could not be written (" + reason +
                           ").\r\nThe game goes on and tries again at the next save.";
  w32::MessageBoxA(nullptr, text.c_str(), "Player file", w32::MB_OK | w32::MB_ICONWARNING);
}

}  // namespace

void ReportPlayerFileProblem(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  DebugPrint("%s\n", line.c_str());
}

bool ReadPlayerFile(const char* name, LoadedFile& file, PlayerFileState& state) {
  // A run killed while saving left its temporary file beside this one.
  RemoveStaleTemporaryFiles(name);
  file = LoadedFile();
  std::snprintf(file.name, sizeof file.name, "%s", name);
  if (LoadWholeFile(file)) {
    state = PlayerFileState::kGood;
    return true;
  }
  // The reader takes an unreadable file for a missing one; only an empty file may be replaced
  // without being kept.
  struct ::stat info {};
  const bool present = Exists(name, info);
  const bool empty = present && S_ISREG(info.st_mode) && info.st_size == 0;
  state = present && !empty ? PlayerFileState::kBad : PlayerFileState::kMissing;
  return false;
}

void TellOfDamagedPlayerFile(const char* name, const std::string& what) {
  std::string aside = FreeSetAsideName(name);
  if (aside.empty()) aside = std::string(name) + ".bad";
  const std::string text = std::string("The player file ") + name + " was damaged. " + what +
                           "\r\nThe damaged file will be kept as " + aside + InFolderText() +
                           " when the game saves.";
  w32::MessageBoxA(nullptr, text.c_str(), "Player file", w32::MB_OK | w32::MB_ICONWARNING);
}

void ForgetUnsavedProgressNoticeForTests() { gUnsavedTold = false; }

std::string FreeSetAsideName(const char* name) {
  struct ::stat info {};
  for (int i = 0; i < kMostSetAsideNames; ++i) {
    std::string candidate = std::string(name) + ".bad";
    if (i > 0) candidate += std::to_string(i);
    if (!Exists(candidate, info) && errno == ENOENT) return candidate;
  }
  return std::string();
}

bool SavePlayerFile(const char* name, PlayerFileState& state, std::span<const std::uint8_t> bytes) {
  struct ::stat info {};
  // A bad file the player has removed since leaves nothing to keep.
  if (state == PlayerFileState::kBad && !Exists(name, info) && errno == ENOENT) {
    state = PlayerFileState::kMissing;
  }
  if (state == PlayerFileState::kBad) {
    const std::string aside = FreeSetAsideName(name);
    if (aside.empty() || plat::rename(name, aside.c_str()) != 0) {
      const std::string reason = aside.empty() ? "no free name" : std::strerror(errno);
      ReportPlayerFileProblem(std::string(name) + " is damaged and could not be renamed to " +
                              (aside.empty() ? std::string(name) + ".bad" : aside) + " (" + reason +
                              "); it was left as it is and not saved");
      TellOfUnsavedProgress(name, reason);
      return false;
    }
    ReportPlayerFileProblem(std::string(name) + " was damaged; it is kept as " + aside +
                            " and written anew");
    state = PlayerFileState::kMissing;
  }
  if (!WriteWholeFile(name, bytes)) {
    const std::string reason = std::strerror(errno);
    ReportPlayerFileProblem(std::string("could not save ") + name + ": " + reason +
                            "; the file on the disk is left as it was");
    TellOfUnsavedProgress(name, reason);
    return false;
  }
  state = PlayerFileState::kGood;
  return true;
}

}  // namespace Wexo
