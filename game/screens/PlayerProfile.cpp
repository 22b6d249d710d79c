/*
 * Keeps the player profiles in one store in memory and moves them to and from a binary file: a
 * header with count, current name and record size, then records of fixed size. LoadProfiles
 * refills the store, repairs fields out of range and picks a current profile; SaveProfiles writes
 * the store back, using the file state the load left. Creating, selecting and deleting pass
 * through SetCurrent, which copies the current profile's name into the header so the next load
 * finds it again. The store owns the profiles, so a pointer handed out dies when its profile is
 * deleted or the store is cleared or reloaded.
 */
#include "game/screens/PlayerProfile.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/world/cStream.h"

namespace Wexo {
namespace {

constexpr float kDefaultMusicVolume = 0.5f;
constexpr float kDefaultSoundVolume = 0.7f;

struct ProfileStore {
  ProfileFileHeader header;
  // Each profile on its own, so an address handed out stays valid while others come and go.
  std::vector<std::unique_ptr<PlayerProfile>> list;
  // Index into list, or -1 when no profile is current.
  int current = -1;
  // Left by the load for the next save: a file marked kBad is set aside before a new one is
  // written.
  PlayerFileState fileState = PlayerFileState::kMissing;
};

ProfileStore gStore;

// The comparison ends at the first zero, so bytes after a stored name's end do not count.
bool SameName(const char* stored, const char* name) {
  return std::strncmp(stored, name, kProfileNameSize) == 0;
}

// A name field without its zero is cut at byte 19. True when it was.
bool TerminateName(char (&name)[kProfileNameSize]) {
  if (std::memchr(name, 0, kProfileNameSize) != nullptr) return false;
  name[kProfileNameSize - 1] = '\0';
  return true;
}

// The field is zeroed first and its last byte is never written, so the copy always ends in a zero;
// a longer name keeps its first 19 bytes.
void CopyName(char (&to)[kProfileNameSize], const char* from) {
  std::memset(to, 0, sizeof to);
  std::strncpy(to, from, kProfileNameSize - 1);
}

// The header takes the name alone, never the bytes a hand-edited file may hold after its zero:
// with two profiles of one name, the header then reads the same whichever of them is current.
void SetCurrent(int position) {
  gStore.current = position;
  // A negative position leaves the header's name as it was.
  if (position >= 0) CopyName(gStore.header.currentName, gStore.list[position]->name);
}

template <typename T>
bool ClampInto(T& value, T low, T high) {
  const T clamped = std::clamp(value, low, high);
  if (clamped == value) return false;
  value = clamped;
  return true;
}

// NaN has to be caught before the clamp, which would hand it back unchanged. Finite values go to
// the nearer bound: 1.5 becomes 1.0.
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
  // The copy below reads straight from the stream's buffer, so the length is tested first; on a
  // short stream the target keeps its old bytes.
  if (in.Left() < n) {
    in.Fail();
    return;
  }
  std::memcpy(to, in.Data() + in.Position(), static_cast<std::size_t>(n));
  in.Skip(n);
}

// The record's 1760 bytes; every byte of the struct goes out, padding and tail included.
void WriteProfileRecord(const PlayerProfile& p, cStream& out) {
  // The order of these writes is the file format: ReadProfileRecord takes the fields back in the
  // same order, so a change here needs its twin there.
  out.Append(p.name, kProfileNameSize, false);
  out.AppendByte(p.fullScreen);
  out.AppendByte(p.customCursor);
  out.Append(p.padding22, sizeof p.padding22, false);
  // The float's bits are stored as an integer, so a volume comes back exactly as it was saved.
  out.AppendInt(std::bit_cast<std::int32_t>(p.musicVolume));
  out.AppendInt(std::bit_cast<std::int32_t>(p.soundVolume));
  out.AppendInt(p.track);
  out.AppendInt(p.openTrack);
  out.AppendInt(p.level);
  out.AppendInt(static_cast<std::int32_t>(p.money));
  out.AppendInt(p.lives);
  out.AppendInt(p.openLevel);
  out.AppendInt(p.stars);
  for (std::int8_t good : p.shopLevels) out.AppendByte(static_cast<std::uint8_t>(good));
  for (const LevelRecord& record : p.levelRecords) {
    out.AppendInt(static_cast<std::int32_t>(record.foundMask));
    out.AppendByte(record.bought);
    out.Append(record.padding, sizeof record.padding, false);
  }
  out.AppendByte(p.shopIntro);
  out.AppendByte(p.shopTutorialShown);
  out.AppendByte(p.newGame);
  out.AppendByte(p.padding1667);
  for (std::int32_t key : p.keys) out.AppendInt(key);
  out.Append(p.reserved, sizeof p.reserved, false);
}

// Takes the values as they stand, without judging them; RepairProfile must run before the game
// uses the record.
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
  // The cast restores the sign: byte 255 becomes -1, the lowest value RepairProfile lets through.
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

// Brings the fields the game indexes or applies into range. True when anything changed.
bool RepairProfile(PlayerProfile& p) {
  bool repaired = TerminateName(p.name);
  // A track or level out of range goes back to 0, not to the nearest bound as the shop levels do.
  if (p.track < 0 || p.track >= kProfileTracks) {
    p.track = 0;
    repaired = true;
  }
  if (p.level < 0 || p.level >= kProfileLevelsPerTrack) {
    p.level = 0;
    repaired = true;
  }
  // The |= runs each repair even when an earlier one has already reported a change.
  for (std::int8_t& good : p.shopLevels) repaired |= ClampInto<std::int8_t>(good, -1, 4);
  repaired |= RepairVolume(p.musicVolume, kDefaultMusicVolume);
  repaired |= RepairVolume(p.soundVolume, kDefaultSoundVolume);
  return repaired;
}

}  // namespace

const ProfileFileHeader& ProfileHeader() { return gStore.header; }

PlayerFileState ProfileFileState() { return gStore.fileState; }

// False means that no profile was loaded and none is current. True can still come with the state
// kBad, when a field was repaired or the length did not match the count; the profiles are then
// usable and the next save keeps the old file aside.
bool LoadProfiles() {
  ClearProfiles();
  gStore.header = ProfileFileHeader();
  LoadedFile file;
  if (!ReadPlayerFile(kProfileFileName, file, gStore.fileState)) return false;
  ProfileFileHeader& header = gStore.header;
  const auto length = static_cast<std::uint64_t>(file.length);
  // The record count below subtracts the header size from the length, which would wrap for a
  // shorter file.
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
  // With another record size the fields would be read from the wrong places, so no record is read
  // at all.
  if (header.recordSize != kProfileRecordSize) {
    gStore.fileState = PlayerFileState::kBad;
    header.count = 0;
    return false;
  }
  // In 64 bits, so no count can wrap the length test; only records the file holds are read.
  const std::uint64_t stated = header.count;
  if (kProfileHeaderSize + stated * kProfileRecordSize != length) bad = true;
  // The division drops a cut last record. A header that states 3 records with 4400 bytes after it
  // gives 4400 / 1760 = 2, so two are loaded and the file counts as bad.
  const std::uint64_t loaded = std::min(stated, (length - kProfileHeaderSize) / kProfileRecordSize);
  gStore.list.reserve(static_cast<std::size_t>(loaded));
  for (std::uint64_t i = 0; i < loaded; ++i) {
    auto profile = std::make_unique<PlayerProfile>();
    ReadProfileRecord(in, *profile);
    bad |= RepairProfile(*profile);
    gStore.list.push_back(std::move(profile));
  }
  header.count = static_cast<std::uint32_t>(gStore.list.size());
  if (bad) gStore.fileState = PlayerFileState::kBad;
  if (gStore.list.empty()) return false;
  // The screens take a current profile for granted whenever there is one.
  int position = 0;
  // FindProfile leaves position alone when the name is not found, so the first profile becomes
  // current.
  FindProfile(header.currentName, position);
  SetCurrent(position);
  return true;
}

// The whole file is built in memory and handed over in one piece, so a failure while building it
// leaves the file on the disk untouched.
bool SaveProfiles() {
  ProfileFileHeader& header = gStore.header;
  header.recordSize = kProfileRecordSize;
  header.count = static_cast<std::uint32_t>(gStore.list.size());
  const std::uint64_t size = kProfileHeaderSize + std::uint64_t{header.count} * kProfileRecordSize;
  // One more byte than written, so the stream never grows.
  cStream out(static_cast<std::int32_t>(std::min<std::uint64_t>(size + 1, INT32_MAX)));
  out.AppendInt(static_cast<std::int32_t>(header.count));
  out.Append(header.currentName, kProfileNameSize, false);
  out.AppendInt(static_cast<std::int32_t>(header.recordSize));
  for (const auto& profile : gStore.list) WriteProfileRecord(*profile, out);
  // One test after all the appends is enough, as nothing has gone to the file yet.
  if (out.Failed()) {
    ReportPlayerFileProblem(std::string("could not save ") + kProfileFileName + ": out of memory");
    return false;
  }
  return SavePlayerFile(kProfileFileName, gStore.fileState,
                        std::span(out.Data(), static_cast<std::size_t>(out.Position())));
}

// The header and the file state stay as they are; LoadProfiles resets the header itself.
void ClearProfiles() {
  gStore.list.clear();
  gStore.current = -1;
}

// The new profile goes to the end of the list and becomes current. A null text or a name already
// taken returns false and changes nothing.
bool CreateProfile(const char* text, bool fullScreen, bool customCursor) {
  if (text == nullptr) return false;
  auto profile = std::make_unique<PlayerProfile>();
  CopyName(profile->name, text);
  int found = 0;
  // The lookup uses the name as cut by CopyName, so two texts that differ only after their first
  // 19 bytes count as one name.
  if (FindProfile(profile->name, found)) return false;
  profile->fullScreen = fullScreen ? 1 : 0;
  profile->customCursor = customCursor ? 1 : 0;
  gStore.list.push_back(std::move(profile));
  gStore.header.count = static_cast<std::uint32_t>(gStore.list.size());
  SetCurrent(static_cast<int>(gStore.list.size()) - 1);
  return true;
}

// The first match in list order wins, and position is written only on success.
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

// Whichever profile was current before, the one ahead of the deleted profile becomes current, or
// the new first one when the first is deleted.
void DeleteProfile(const char* name) {
  int position = 0;
  if (!FindProfile(name, position)) return;
  const int size = static_cast<int>(gStore.list.size());
  // The position the new current profile has once this one is gone.
  const int next = position > 0 ? position - 1 : (size > 1 ? 0 : -1);
  // The same profile as next, but at its position before the erase. Deleting the first of three
  // gives before 1 and next 0; deleting the only one gives -1 for both.
  const int before = position > 0 ? position - 1 : (size > 1 ? 1 : -1);
  // Done before the erase, while before still points at the right profile. When none remains, the
  // header keeps its last name.
  if (before >= 0) SetCurrent(before);
  gStore.list.erase(gStore.list.begin() + position);
  gStore.current = next;
  gStore.header.count = static_cast<std::uint32_t>(gStore.list.size());
}

int ProfileCount() { return static_cast<int>(gStore.list.size()); }

// Returns null outside the list, which also covers the -1 of no current profile.
PlayerProfile* ProfileAt(int position) {
  if (position < 0 || position >= ProfileCount()) return nullptr;
  return gStore.list[static_cast<std::size_t>(position)].get();
}

PlayerProfile* CurrentProfile() { return ProfileAt(gStore.current); }

int CurrentProfilePosition() { return gStore.current; }

// as_const picks the const overload below; without it this function would call itself without end.
// Casting const away is allowed because the caller's profile is not const.
LevelRecord* LevelRecordAt(PlayerProfile& profile, int track, int level) {
  return const_cast<LevelRecord*>(LevelRecordAt(std::as_const(profile), track, level));
}

const LevelRecord* LevelRecordAt(const PlayerProfile& profile, int track, int level) {
  if (track < 0 || track >= kProfileTracks || level < 0 || level >= kProfileLevelsPerTrack) {
    return nullptr;
  }
  // Records lie track after track: level 2 of track 1 is at kProfileLevelsPerTrack + 2.
  return &profile.levelRecords[track * kProfileLevelsPerTrack + level];
}

}  // namespace Wexo
