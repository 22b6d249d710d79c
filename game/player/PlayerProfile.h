#pragma once
// The player profiles of "profile.dat": the record of one player's options and progress, the
// ordered list of every profile, the current one, and the file, which is read at start-up and
// written back whole at shutdown.
//
// The file is a 28-byte header (count, current name, record size) and `count` records of 1760
// bytes, little-endian, read and written field by field. A file whose header or records cannot
// be taken as they stand is "bad" (see LoadProfiles): its whole records are loaded, repaired in
// memory, and the file itself is set aside before it would be replaced (PlayerFile.h).

#include <cstddef>
#include <cstdint>

#include "game/player/PlayerFile.h"
#include "game/player/PlayerKeys.h"

namespace Wexo {

constexpr char kProfileFileName[] = "profile.dat";
constexpr std::uint32_t kProfileRecordSize = 1760;
constexpr std::uint32_t kProfileHeaderSize = 28;
constexpr int kProfileNameSize = 20;  // with the terminating zero
// The most profiles a file is read with, far beyond what players make by hand: a file of any
// length (a damaged one, say) is read no further than this many records.
constexpr std::uint32_t kMostProfiles = 4096;
constexpr std::size_t kLargestProfileFile =
    kProfileHeaderSize + std::size_t{kMostProfiles} * kProfileRecordSize;
constexpr int kProfileTracks = 10;
constexpr int kProfileLevelsPerTrack = 20;
constexpr int kShopGoodCount = 4;      // home, land, ship, veran
constexpr int kProfileReservedSize = 64;
// The lives a new player, a new game, a game over and a test-mode level start with.
constexpr std::int32_t kStartingLives = 3;

// 8 bytes; the file offset of each field is on its right.
struct LevelRecord {
  // Ordinary level: bit i set once lucky star i was found. Bonus level: one bit per star won.
  std::uint32_t foundMask = 0;    // 0
  std::uint8_t bought = 0;        // 4: 1 once the bonus level at this map point was bought
  std::uint8_t padding[3] = {};   // 5
};

// A new profile holds these defaults; CreateProfile fills the name and the two option flags.
// Padding and the reserved tail are kept as read, so a file goes back out byte for byte. The
// file offset of each field is on its right.
struct PlayerProfile {
  char name[kProfileNameSize] = {};  // 0
  std::uint8_t fullScreen = 1;       // 20
  std::uint8_t customCursor = 1;     // 21
  std::uint8_t padding22[2] = {};    // 22
  float musicVolume = 0.5f;          // 24
  float soundVolume = 0.7f;          // 28
  std::int32_t track = 0;            // 32
  std::int32_t openTrack = 0;        // 36
  std::int32_t level = 0;            // 40
  std::uint32_t money = 0;           // 44: also the score of the high-score table
  std::int32_t lives = kStartingLives;  // 48
  std::int32_t openLevel = 0;        // 52
  std::int32_t stars = 0;            // 56
  std::int8_t shopLevels[kShopGoodCount] = {-1, -1, -1, -1};  // 60: -1 nothing bought, 0..4
  LevelRecord levelRecords[kProfileTracks * kProfileLevelsPerTrack];  // 64: by LevelRecordAt
  std::uint8_t shopIntro = 0;          // 1664
  std::uint8_t shopTutorialShown = 0;  // 1665
  std::uint8_t newGame = 1;            // 1666
  std::uint8_t padding1667 = 0;        // 1667
  std::int32_t keys[kProfileKeyCount] = {kNewPlayerKeys[0], kNewPlayerKeys[1], kNewPlayerKeys[2],
                                         kNewPlayerKeys[3], kNewPlayerKeys[4], kNewPlayerKeys[5],
                                         kNewPlayerKeys[6]};  // 1668
  std::uint8_t reserved[kProfileReservedSize] = {};                    // 1696
};

// 28 bytes at the head of the file.
struct ProfileFileHeader {
  std::uint32_t count = 0;                        // 0
  char currentName[kProfileNameSize] = {};        // 4
  std::uint32_t recordSize = kProfileRecordSize;  // 24
};

// The header as it stands in memory (the current name follows every change of the current
// profile; `count` equals the list's length after a load, a create, a delete and a save).
const ProfileFileHeader& ProfileHeader();
// What the last LoadProfiles found of the file.
PlayerFileState ProfileFileState();

// Empties the list and the header and reads "profile.dat", no more than kLargestProfileFile bytes
// of it. The file is bad when it is empty, longer than that or shorter than its header, its
// record size is not 1760, its length is not exactly the header and `count` records, or a record
// or the current name needed a repair. For another record size no record
// is loaded, unless that size is 1760 with one bit flipped and the file's length is the header
// and whole records of 1760 bytes: that is a damaged field, not another kind of record. Otherwise
// every whole record is loaded (up to `count` only where the last record is cut) but one that
// is zeros only once repaired, which is no player and makes the file bad; each is repaired: a name without its zero is cut at 19
// bytes; `track` outside 0..9 and `level` outside 0..19 become 0; `shopLevels` are clamped into
// -1..4; a volume that is not finite takes its default, others are clamped into 0..1. The
// record named by the current name becomes current; when none has that name, the first does.
// True when at least one record was loaded.
bool LoadProfiles();
// After a load that found the file bad: a message box tells the player that the file was
// damaged, how many profiles could be read, and under which name in which folder the old file
// will be kept once the game saves. Nothing after any other load.
void TellOfDamagedProfileFile();
// Writes the header (record size 1760) and every record as "profile.dat", whole or not at all;
// a bad file read before is set aside first. False, reported, when nothing was written.
bool SaveProfiles();
// Deletes every profile; the header stays as it is.
void ClearProfiles();

// Appends a new profile named by the first 19 bytes of `text`, with the application's
// full-screen and custom-cursor flags, and makes it current. False, with nothing changed, when a
// profile of that name exists (names are compared byte for byte, so "Tom" and "tom" differ).
bool CreateProfile(const char* text, bool fullScreen, bool customCursor);
// The position of the first profile named `name`; false leaves `position` unchanged.
bool FindProfile(const char* name, int& position);
// Makes the profile named `name` current (the current name follows); false when there is none.
bool SelectProfile(const char* name);
// Removes the profile named `name`; an absent name changes nothing. The profile before it
// becomes current, or, for the first, the one after it; removing the last one leaves none.
void DeleteProfile(const char* name);

int ProfileCount();
// The profile at `position` in file order; null outside the list. Addresses stay valid until
// that profile is deleted.
PlayerProfile* ProfileAt(int position);
// The current profile, changed in place by the screens; null when there is none.
PlayerProfile* CurrentProfile();
int CurrentProfilePosition();  // -1 when there is none

// The entry of (track, level), both 0-based: index track x 20 + level. Null outside 10 x 20.
LevelRecord* LevelRecordAt(PlayerProfile& profile, int track, int level);
const LevelRecord* LevelRecordAt(const PlayerProfile& profile, int track, int level);

// Whether the first level, chosen now, begins a new game: the profile is at the first level of
// the first track and has begun no game since it was made or since it finished the game (its
// `newGame` flag). Choosing the first level again in a game under way begins nothing: the money
// and lives earned stay.
bool BeginsNewGame(const PlayerProfile& profile);
// A new game: money 0 and 3 lives, and the profile's game is under way.
void StartNewGame(PlayerProfile& profile);
// The last level of the game was won: the next start of the first level begins a new game (the
// money stays until then, for the high-score table and the win screens).
void FinishGame(PlayerProfile& profile);

// The profile the level screens read and write: the stand-in while one is set, else the current
// profile, else a record of new-profile values that is never saved.
PlayerProfile& GameProfile();
// Writes the profile list as the shutdown does, so that progress just kept survives a crash or a
// kill; nothing while GameProfile() is not the current profile, whose changes never reach the file.
void SaveGameProgress();
// Makes `standIn` what GameProfile() gives in place of the player's profile (null gives the
// player's back); the caller owns it.
void SetStandInProfile(PlayerProfile* standIn);
// The keys GameProfile() has bound now: what the application gives the layout texts to name.
void GameProfileKeys(std::int32_t (&keys)[kProfileKeyCount]);

}  // namespace Wexo
