#pragma once
// "profile.dat" and "highscore.dat" built field by field at the offsets of their file layouts,
// without the game's own reader or writer, so a test compares the game's bytes with an
// independent picture of them. Every field starts at a new profile's value.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Wexo::testing {

struct ProfileFields {
  // Written as given, at most 20 bytes; the rest of the field is zero, so a name of 20 bytes
  // has no terminating zero.
  std::string name = {};
  std::uint8_t fullScreen = 1;
  std::uint8_t customCursor = 1;
  float musicVolume = 0.5f;
  float soundVolume = 0.7f;
  std::int32_t track = 0;
  std::int32_t openTrack = 0;
  std::int32_t level = 0;
  std::uint32_t money = 0;
  std::int32_t lives = 3;
  std::int32_t openLevel = 0;
  std::int32_t stars = 0;
  std::array<std::int8_t, 4> shopLevels{-1, -1, -1, -1};
  // (index track x 20 + level, found mask) and the indices of bought bonus levels.
  std::vector<std::pair<int, std::uint32_t>> foundMasks = {};
  std::vector<int> bought = {};
  std::uint8_t shopIntro = 0;
  std::uint8_t shopTutorialShown = 0;
  std::uint8_t newGame = 1;
  std::array<std::int32_t, 7> keys{37, 39, 38, 40, 32, 17, 16};
};

// The 1760 bytes of one record.
std::vector<std::uint8_t> ProfileRecordBytes(const ProfileFields& fields);

struct ProfileFileFields {
  std::vector<ProfileFields> profiles = {};
  std::string currentName = {};  // as the name: at most 20 bytes
  std::uint32_t recordSize = 1760;
  // The count written in the header; unset: the number of profiles.
  std::optional<std::uint32_t> count = {};
};

// The 28-byte header followed by every record.
std::vector<std::uint8_t> ProfileFileBytes(const ProfileFileFields& fields);

struct ScoreFields {
  std::string name = {};  // at most 20 bytes, as the profile's name
  std::uint32_t score = 0;
};

// The 240-byte table: the given entries first, the rest empty.
std::vector<std::uint8_t> HighScoreFileBytes(const std::vector<ScoreFields>& entries);

}  // namespace Wexo::testing
