#include "game/player/PlayerProfile.h"

#include <string.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "game/core/cStream.h"

namespace Wexo {
namespace {

constexpr float kDefaultMusicVolume = 0.5f;
constexpr float kDefaultSoundVolume = 0.7f;

struct ProfileStore {
  ProfileFileHeader header;
  // Each profile on its own, so an address handed out stays valid while others come and go.
  std::vector<std::unique_ptr<PlayerProfile>> list;
  int current = -1;
  PlayerFileState fileState = PlayerFileState::kMissing;
};

ProfileStore gStore;

bool SameName(const char* stored, const char* name) {
  return std::strncmp(stored, name, kProfileNameSize) == 0;
}

// A name field without its zero is cut at byte 19. True when it was.
bool TerminateName(char (&name)[kProfileNameSize]) {
  if (std::memchr(name, 0, kProfileNameSize) != nullptr) return false;
  name[kProfileNameSize - 1] = '\0';
  return true;
}

void CopyName(char (&to)[kProfileNameSize], const char* from) {
  std::memset(to, 0, sizeof to);
  std::memcpy(to, from, ::strnlen(from, kProfileNameSize - 1));
}

// The header takes the name alone, never the bytes a hand-edited file may hold after its zero:
// with two profiles of one name, the header then reads the same whichever of them is current.
void SetCurrent(int position) {
  gStore.current = position;
  if (position >= 0) CopyName(gStore.header.currentName, gStore.list[position]->name);
}

template <typename T>
bool ClampInto(T& value, T low, T high) {
  const T clamped = std::clamp(value, low, high);
  if (clamped == value) return false;
  value = clamped;
  return true;
}

bool RepairVolume(float& volume, float fallback) {
  if (!std::isfinite(volume)) {
    volume = fallback;
    return true;
  }
  return ClampInto(volume, 0.0f, 1.0f);
}

std::uint32_t ReadU32(cStream& in) {
  std::uint32_t value = 0;
  in.ReadLittleEndian<4>(value);
  return value;
}

std::uint8_t ReadU8(cStream& in) {
  std::uint32_t value = 0;
  in.ReadLittleEndian<1>(value);
  return static_cast<std::uint8_t>(value);
}

// Raw bytes (names, padding) as they stand.
void ReadBytes(cStream& in, void* to, std::int32_t n) {
  if (in.Left() < n) {
    in.Fail();
    return;
  }
  std::memcpy(to, in.Data() + in.Position(), static_cast<std::size_t>(n));
  in.Skip(n);
}

// Little-endian stores into a buffer sized beforehand for the whole file. A record is 630
// values, so the stores stay inline with no bounds test of their own: every size is fixed.
class RecordWriter {
 public:
  explicit RecordWriter(std::uint8_t* at) : mAt(at) {}
  void Bytes(const void* from, std::size_t n) {
    std::memcpy(mAt, from, n);
    mAt += n;
  }
  void U8(std::uint8_t value) { *mAt++ = value; }
  void U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) *mAt++ = static_cast<std::uint8_t>(value >> (8 * i));
  }
  void S32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }

 private:
  std::uint8_t* mAt;
};

// The record's 1760 bytes; every byte of the struct goes out, padding and tail included.
void WriteProfileRecord(const PlayerProfile& p, RecordWriter& out) {
  out.Bytes(p.name, kProfileNameSize);
  out.U8(p.fullScreen);
  out.U8(p.customCursor);
  out.Bytes(p.padding22, sizeof p.padding22);
  out.U32(std::bit_cast<std::uint32_t>(p.musicVolume));
  out.U32(std::bit_cast<std::uint32_t>(p.soundVolume));
  out.S32(p.track);
  out.S32(p.openTrack);
  out.S32(p.level);
  out.U32(p.money);
  out.S32(p.lives);
  out.S32(p.openLevel);
  out.S32(p.stars);
  for (std::int8_t good : p.shopLevels) out.U8(static_cast<std::uint8_t>(good));
  for (const LevelRecord& record : p.levelRecords) {
    out.U32(record.foundMask);
    out.U8(record.bought);
    out.Bytes(record.padding, sizeof record.padding);
  }
  out.U8(p.shopIntro);
  out.U8(p.shopTutorialShown);
  out.U8(p.newGame);
  out.U8(p.padding1667);
  for (std::int32_t key : p.keys) out.S32(key);
  out.Bytes(p.reserved, sizeof p.reserved);
}

void ReadProfileRecord(cStream& in, PlayerProfile& p) {
  ReadBytes(in, p.name, kProfileNameSize);
  p.fullScreen = ReadU8(in);
  p.customCursor = ReadU8(in);
  ReadBytes(in, p.padding22, sizeof p.padding22);
  p.musicVolume = std::bit_cast<float>(ReadU32(in));
  p.soundVolume = std::bit_cast<float>(ReadU32(in));
  p.track = static_cast<std::int32_t>(ReadU32(in));
  p.openTrack = static_cast<std::int32_t>(ReadU32(in));
  p.level = static_cast<std::int32_t>(ReadU32(in));
  p.money = ReadU32(in);
  p.lives = static_cast<std::int32_t>(ReadU32(in));
  p.openLevel = static_cast<std::int32_t>(ReadU32(in));
  p.stars = static_cast<std::int32_t>(ReadU32(in));
  for (std::int8_t& good : p.shopLevels) good = static_cast<std::int8_t>(ReadU8(in));
  for (LevelRecord& record : p.levelRecords) {
    record.foundMask = ReadU32(in);
    record.bought = ReadU8(in);
    ReadBytes(in, record.padding, sizeof record.padding);
  }
  p.shopIntro = ReadU8(in);
  p.shopTutorialShown = ReadU8(in);
  p.newGame = ReadU8(in);
  p.padding1667 = ReadU8(in);
  for (std::int32_t& key : p.keys) key = static_cast<std::int32_t>(ReadU32(in));
  ReadBytes(in, p.reserved, sizeof p.reserved);
}

// Whether the record would be written as zeros only.
bool IsZeroRecord(const PlayerProfile& p) {
  std::uint8_t bytes[kProfileRecordSize];
  RecordWriter out(bytes);
  WriteProfileRecord(p, out);
  return std::all_of(std::begin(bytes), std::end(bytes), [](std::uint8_t b) { return b == 0; });
}

// Brings the fields the game indexes or applies into range. True when anything changed.
bool RepairProfile(PlayerProfile& p) {
  bool repaired = TerminateName(p.name);
  if (p.track < 0 || p.track >= kProfileTracks) {
    p.track = 0;
    repaired = true;
  }
  if (p.level < 0 || p.level >= kProfileLevelsPerTrack) {
    p.level = 0;
    repaired = true;
  }
  for (std::int8_t& good : p.shopLevels) repaired |= ClampInto<std::int8_t>(good, -1, 4);
  repaired |= RepairVolume(p.musicVolume, kDefaultMusicVolume);
  repaired |= RepairVolume(p.soundVolume, kDefaultSoundVolume);
  return repaired;
}

}  // namespace

const ProfileFileHeader& ProfileHeader() { return gStore.header; }

PlayerFileState ProfileFileState() { return gStore.fileState; }

bool LoadProfiles() {
  ClearProfiles();
  gStore.header = ProfileFileHeader();
  LoadedFile file;
  if (!ReadPlayerFile(kProfileFileName, file, gStore.fileState, kLargestProfileFile)) return false;
  // Only the head of a longer file was read: its length tells nothing of its records.
  const bool headOnly = gStore.fileState == PlayerFileState::kBad;
  ProfileFileHeader& header = gStore.header;
  const auto length = static_cast<std::uint64_t>(file.length);
  if (length < kProfileHeaderSize) {
    gStore.fileState = PlayerFileState::kBad;
    header.count = 0;
    return false;
  }
  cStream in(file.data.get(), file.length);
  header.count = ReadU32(in);
  ReadBytes(in, header.currentName, kProfileNameSize);
  header.recordSize = ReadU32(in);
  bool bad = TerminateName(header.currentName);
  if (header.recordSize != kProfileRecordSize) {
    // Another kind of record would not differ by one bit and fill the file with whole records of
    // today's size, nor make the count and the length agree on them: such a field was damaged,
    // and the records behind it are good.
    const bool oneBitOff = std::popcount(header.recordSize ^ kProfileRecordSize) == 1;
    const bool wholeRecords = (length - kProfileHeaderSize) % kProfileRecordSize == 0;
    const bool countAgrees =
        kProfileHeaderSize + std::uint64_t{header.count} * kProfileRecordSize == length;
    gStore.fileState = PlayerFileState::kBad;
    if (!(oneBitOff && wholeRecords) && !countAgrees) {
      header.count = 0;
      return false;
    }
    header.recordSize = kProfileRecordSize;
    bad = true;
  }
  // In 64 bits, so no count can wrap the length test; only records the file holds are read.
  const std::uint64_t stated = header.count;
  if (kProfileHeaderSize + stated * kProfileRecordSize != length) bad = true;
  // A file of whole records was written whole: its length tells the count better than a count
  // field that disagrees with it, which is what a damaged byte looks like. Only a cut last record
  // leaves the count to say how many of the whole ones were meant. A record of zeros is no
  // player wherever it stands (every profile holds its keys and volumes): it is what a file grown
  // or overwritten by zeros holds, and it is told as damage.
  const std::uint64_t whole = (length - kProfileHeaderSize) / kProfileRecordSize;
  const bool onlyWholeRecords = !headOnly && (length - kProfileHeaderSize) % kProfileRecordSize == 0;
  const std::uint64_t loaded = onlyWholeRecords ? whole : std::min(stated, whole);
  // Every field of the record is read, so one serves them all.
  PlayerProfile record;
  for (std::uint64_t i = 0; i < loaded; ++i) {
    ReadProfileRecord(in, record);
    bad |= RepairProfile(record);
    // Asked after the repair, so that a save never writes a record the next load would drop.
    if (IsZeroRecord(record)) {
      bad = true;
      continue;
    }
    gStore.list.push_back(std::make_unique<PlayerProfile>(record));
  }
  header.count = static_cast<std::uint32_t>(gStore.list.size());
  if (bad) gStore.fileState = PlayerFileState::kBad;
  if (gStore.list.empty()) return false;
  // The screens take a current profile for granted whenever there is one.
  int position = 0;
  FindProfile(header.currentName, position);
  SetCurrent(position);
  return true;
}

void TellOfDamagedProfileFile() {
  if (gStore.fileState != PlayerFileState::kBad) return;
  const std::size_t count = gStore.list.size();
  TellOfDamagedPlayerFile(kProfileFileName, std::to_string(count) + (count == 1 ? " profile" : " profiles") +
                                                " could be read from it.");
}

bool SaveProfiles() {
  ProfileFileHeader& header = gStore.header;
  header.recordSize = kProfileRecordSize;
  header.count = static_cast<std::uint32_t>(gStore.list.size());
  const std::size_t size = kProfileHeaderSize + std::size_t{header.count} * kProfileRecordSize;
  std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]);
  if (!bytes) {
    ReportPlayerFileProblem(std::string("could not save ") + kProfileFileName + ": out of memory");
    return false;
  }
  RecordWriter out(bytes.get());
  out.U32(header.count);
  out.Bytes(header.currentName, kProfileNameSize);
  out.U32(header.recordSize);
  for (const auto& profile : gStore.list) WriteProfileRecord(*profile, out);
  return SavePlayerFile(kProfileFileName, gStore.fileState, std::span(bytes.get(), size));
}

void ClearProfiles() {
  gStore.list.clear();
  gStore.current = -1;
}

bool CreateProfile(const char* text, bool fullScreen, bool customCursor) {
  // A file holding more profiles than are read back would lose the newest ones at the next start.
  if (text == nullptr || gStore.list.size() >= kMostProfiles) return false;
  auto profile = std::make_unique<PlayerProfile>();
  CopyName(profile->name, text);
  int found = 0;
  if (FindProfile(profile->name, found)) return false;
  profile->fullScreen = fullScreen ? 1 : 0;
  profile->customCursor = customCursor ? 1 : 0;
  gStore.list.push_back(std::move(profile));
  gStore.header.count = static_cast<std::uint32_t>(gStore.list.size());
  SetCurrent(static_cast<int>(gStore.list.size()) - 1);
  return true;
}

bool FindProfile(const char* name, int& position) {
  if (name == nullptr) return false;
  for (std::size_t i = 0; i < gStore.list.size(); ++i) {
    if (SameName(gStore.list[i]->name, name)) {
      position = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

bool SelectProfile(const char* name) {
  int position = 0;
  if (!FindProfile(name, position)) return false;
  SetCurrent(position);
  return true;
}

void DeleteProfile(const char* name) {
  int position = 0;
  if (!FindProfile(name, position)) return;
  const int size = static_cast<int>(gStore.list.size());
  // The position the new current profile has once this one is gone.
  const int next = position > 0 ? position - 1 : (size > 1 ? 0 : -1);
  const int before = position > 0 ? position - 1 : (size > 1 ? 1 : -1);
  if (before >= 0) SetCurrent(before);
  gStore.list.erase(gStore.list.begin() + position);
  gStore.current = next;
  gStore.header.count = static_cast<std::uint32_t>(gStore.list.size());
}

int ProfileCount() { return static_cast<int>(gStore.list.size()); }

PlayerProfile* ProfileAt(int position) {
  if (position < 0 || position >= ProfileCount()) return nullptr;
  return gStore.list[static_cast<std::size_t>(position)].get();
}

PlayerProfile* CurrentProfile() { return ProfileAt(gStore.current); }

int CurrentProfilePosition() { return gStore.current; }

LevelRecord* LevelRecordAt(PlayerProfile& profile, int track, int level) {
  return const_cast<LevelRecord*>(LevelRecordAt(std::as_const(profile), track, level));
}

const LevelRecord* LevelRecordAt(const PlayerProfile& profile, int track, int level) {
  if (track < 0 || track >= kProfileTracks || level < 0 || level >= kProfileLevelsPerTrack) {
    return nullptr;
  }
  return &profile.levelRecords[track * kProfileLevelsPerTrack + level];
}

bool BeginsNewGame(const PlayerProfile& profile) {
  return profile.newGame != 0 && profile.track == 0 && profile.level == 0;
}

void StartNewGame(PlayerProfile& profile) {
  profile.money = 0;
  profile.lives = kStartingLives;
  profile.newGame = 0;
}

void FinishGame(PlayerProfile& profile) { profile.newGame = 1; }

namespace {

PlayerProfile* gStandInProfile = nullptr;
// What GameProfile() gives with no profile current.
PlayerProfile gNoPlayerProfile;

}  // namespace

PlayerProfile& GameProfile() {
  if (gStandInProfile != nullptr) return *gStandInProfile;
  PlayerProfile* profile = CurrentProfile();
  if (profile != nullptr) return *profile;
  return gNoPlayerProfile;
}

void SaveGameProgress() {
  if (gStandInProfile != nullptr || CurrentProfile() == nullptr) return;
  SaveProfiles();
}

void SetStandInProfile(PlayerProfile* standIn) { gStandInProfile = standIn; }

void GameProfileKeys(std::int32_t (&keys)[kProfileKeyCount]) {
  const PlayerProfile& profile = GameProfile();
  std::copy(std::begin(profile.keys), std::end(profile.keys), std::begin(keys));
}

}  // namespace Wexo
