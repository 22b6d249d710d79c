/*
 * Builds profile and high-score bytes by writing each value at a fixed offset into a zero-filled
 * buffer, so bytes that nothing writes stay zero. ProfileFileBytes makes the header first and then
 * appends one ProfileRecordBytes result per profile, while the score table is a single block of
 * fixed size.
 */
#include "tests/support/game/PlayerFileFixtures.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Wexo::testing {
namespace {

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  // The low byte goes first whatever the host's byte order: 1760 is 0x6E0 and is stored as E0 06
  // 00 00.
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutS32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value) {
  PutU32(bytes, at, static_cast<std::uint32_t>(value));
}

void PutName(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& name) {
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 20), bytes.begin() + at);
}

}  // namespace

std::vector<std::uint8_t> ProfileRecordBytes(const ProfileFields& f) {
  std::vector<std::uint8_t> bytes(1760, 0);
  PutName(bytes, 0, f.name);
  bytes[20] = f.fullScreen;
  bytes[21] = f.customCursor;
  PutU32(bytes, 24, std::bit_cast<std::uint32_t>(f.musicVolume));
  PutU32(bytes, 28, std::bit_cast<std::uint32_t>(f.soundVolume));
  PutS32(bytes, 32, f.track);
  PutS32(bytes, 36, f.openTrack);
  PutS32(bytes, 40, f.level);
  PutU32(bytes, 44, f.money);
  PutS32(bytes, 48, f.lives);
  PutS32(bytes, 52, f.openLevel);
  PutS32(bytes, 56, f.stars);
  for (int i = 0; i < 4; ++i) bytes[60 + i] = static_cast<std::uint8_t>(f.shopLevels[i]);
  // Each bonus level takes 8 bytes, the mask first and the bought flag at byte 4. Track 2, level 3
  // is index 43, so its mask sits at 408 and its flag at 412.
  for (const auto& [index, mask] : f.foundMasks) PutU32(bytes, 64 + 8 * index, mask);
  for (int index : f.bought) bytes.at(64 + 8 * index + 4) = 1;
  bytes[1664] = f.shopIntro;
  bytes[1665] = f.shopTutorialShown;
  bytes[1666] = f.newGame;
  for (int i = 0; i < 7; ++i) PutS32(bytes, 1668 + 4 * i, f.keys[i]);
  return bytes;
}

std::vector<std::uint8_t> ProfileFileBytes(const ProfileFileFields& fields) {
  std::vector<std::uint8_t> bytes(28, 0);
  // A set count wins even when it disagrees with the number of records that follow.
  PutU32(bytes, 0, fields.count.value_or(static_cast<std::uint32_t>(fields.profiles.size())));
  PutName(bytes, 4, fields.currentName);
  PutU32(bytes, 24, fields.recordSize);
  for (const ProfileFields& profile : fields.profiles) {
    const std::vector<std::uint8_t> record = ProfileRecordBytes(profile);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

std::vector<std::uint8_t> HighScoreFileBytes(const std::vector<ScoreFields>& entries) {
  std::vector<std::uint8_t> bytes(240, 0);
  for (std::size_t i = 0; i < entries.size() && i < 10; ++i) {
    PutName(bytes, 24 * i, entries[i].name);
    PutU32(bytes, 24 * i + 20, entries[i].score);
  }
  return bytes;
}

}  // namespace Wexo::testing
