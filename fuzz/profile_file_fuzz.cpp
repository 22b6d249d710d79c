// "profile.dat" of any bytes: loaded, walked by a find, create and delete script, every level
// entry asked for, saved and loaded again. The saved file must load to the same records (saving
// them again gives the same bytes) and no longer be bad; a bad input must lie whole under its
// set-aside name.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/FileUtils.h"
#include "fuzz/FuzzFiles.h"
#include "game/player/PlayerProfile.h"
#include "platform/w32/crt.h"

namespace {

using namespace Wexo;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string ReadBack(const char* name) {
  std::unique_ptr<std::uint8_t[]> data;
  std::int32_t length = 0;
  Check(ReadWholeFileBytes(name, data, length));
  return length == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data.get()), length);
}

void CheckList() {
  Check(ProfileHeader().count == static_cast<std::uint32_t>(ProfileCount()));
  Check((CurrentProfile() != nullptr) == (ProfileCount() > 0));
  if (CurrentProfile() != nullptr) {
    Check(std::strncmp(ProfileHeader().currentName, CurrentProfile()->name, kProfileNameSize) == 0);
  }
}

void Script() {
  if (ProfileCount() > 0) {
    const std::string first = ProfileAt(0)->name;
    int position = -1;
    Check(FindProfile(first.c_str(), position) && position == 0);
    Check(!CreateProfile(first.c_str(), true, true));
    Check(SelectProfile(first.c_str()));
  }
  CreateProfile("Fuzz", false, true);
  CheckList();
  for (int i = 0; i < ProfileCount(); ++i) {
    PlayerProfile& profile = *ProfileAt(i);
    for (int track = -1; track <= kProfileTracks; ++track) {
      for (int level = -1; level <= kProfileLevelsPerTrack; ++level) {
        const bool inside =
            track >= 0 && track < kProfileTracks && level >= 0 && level < kProfileLevelsPerTrack;
        LevelRecord* record = LevelRecordAt(profile, track, level);
        Check((record != nullptr) == inside);
        if (record != nullptr) record->foundMask |= 1;
      }
    }
  }
  DeleteProfile("Fuzz");
  DeleteProfile("absent name");
  CheckList();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wexo_fuzz::WriteInput(data, size, kProfileFileName);
  wexo_fuzz::InFuzzFolder([&] {
    LoadProfiles();
    CheckList();
    const bool bad = ProfileFileState() == PlayerFileState::kBad;
    Script();
    Check(SaveProfiles());
    if (bad) {
      Check(ReadBack("profile.dat.bad") == std::string(reinterpret_cast<const char*>(data), size));
      plat::remove("profile.dat.bad");
    }
    const std::string saved = ReadBack(kProfileFileName);
    const int count = ProfileCount();
    LoadProfiles();
    Check(ProfileFileState() == PlayerFileState::kGood);
    Check(ProfileCount() == count);
    Check(SaveProfiles());
    Check(ReadBack(kProfileFileName) == saved);
    ClearProfiles();
  });
  return 0;
}
