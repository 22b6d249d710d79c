// Seeds of the player-file targets: the fixtures of the profile, high-score and record tests,
// good files and each kind of damage the loaders repair.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/game/PlayerFileFixtures.h"
#include "tests/support/seeds/Seeds.h"

namespace {

using Wexo::testing::HighScoreFileBytes;
using Wexo::testing::ProfileFields;
using Wexo::testing::ProfileFileBytes;

}  // namespace

WEXO_SEEDS(profile_file) {
  // The mask 0x80000005 has bits 0, 2 and 31 set, so it covers both ends of the word; a signed
  // reading of it is negative.
  ProfileFields a{.name = "A", .money = 100};
  a.foundMasks = {{47, 0x80000005u}, {199, 1}};
  a.bought = {47};
  const ProfileFields b{.name = "B", .fullScreen = 0, .customCursor = 0, .musicVolume = 0.25f,
                        .track = 3, .level = 19, .shopLevels = {0, 1, 2, 4}, .newGame = 0};
  // The current profile is the middle one, so taking the first or last record by default would
  // show. C sets only its name and leaves the rest to the fixture's defaults.
  sink.Add("three_profiles", ProfileFileBytes({.profiles = {a, b, ProfileFields{.name = "C"}},
                                               .currentName = "B"}));
  sink.Add("header_only", ProfileFileBytes({}));
  // Round brackets make ten bytes of value 1; braces would make two bytes, 10 and 1.
  sink.Add("short_header", std::vector<std::uint8_t>(10, 1));
  sink.Add("record_size_1024", ProfileFileBytes({.profiles = {a, b}, .recordSize = 1024}));
  sink.Add("count_past_end", ProfileFileBytes({.profiles = {a, b}, .currentName = "B", .count = 5}));
  // 0xFFFFFFFF is -1 when read as signed, and multiplied by a record size above one it overflows
  // 32 bits.
  sink.Add("count_all_ones", ProfileFileBytes({.profiles = {a}, .count = 0xFFFFFFFFu}));
  std::vector<std::uint8_t> half = ProfileFileBytes({.profiles = {a, b}, .currentName = "A"});
  // The fill value goes only into the 880 added bytes; the two records before them stay as
  // written.
  half.resize(half.size() + 880, 0xEE);
  sink.Add("trailing_half_record", half);
  sink.Add("unterminated_names",
           ProfileFileBytes({.profiles = {ProfileFields{.name = "ABCDEFGHIJKLMNOPQRST"}},
                             .currentName = "ABCDEFGHIJKLMNOPQRST"}));
  // NaN compares false with both ends of a range, so a test for "below or above" does not catch
  // it.
  sink.Add("out_of_range_fields",
           ProfileFileBytes({.profiles = {ProfileFields{.name = "A", .musicVolume = std::nanf(""),
                                                        .soundVolume = 3.0f, .track = 12, .level = -1,
                                                        .shopLevels = {9, -5, 4, -1}}},
                             .currentName = "A"}));
  sink.Add("unknown_current_name", ProfileFileBytes({.profiles = {a, b}, .currentName = "Zed"}));
  // Two profiles of one (empty) name, one with bytes after its zero: whichever is current, the
  // header must read the same after a save.
  const ProfileFields trailing{.name = std::string("\0\0'\0&", 5)};
  // The current name "B" matches none of the three. The explicit length 5 in trailing keeps the
  // bytes after its leading zero, which a conversion from a plain literal would drop.
  sink.Add("same_names", ProfileFileBytes({.profiles = {a, trailing, ProfileFields{}}, .currentName = "B"}));
}

WEXO_SEEDS(highscore_file) {
  const std::vector<std::uint8_t> table = HighScoreFileBytes({{"a", 900}, {"b", 700}, {"c", 700}});
  sink.Add("three_entries", table);
  sink.Add("full", HighScoreFileBytes({{"a", 9000}, {"b", 8000}, {"c", 7000}, {"d", 6000}, {"e", 5000},
                                       {"f", 4000}, {"g", 3000}, {"h", 2000}, {"i", 1500}, {"j", 1000}}));
  std::vector<std::uint8_t> longer = table;
  longer.resize(300, 'x');
  sink.Add("300_bytes", longer);
  // The range needs a table of at least 30 bytes.
  sink.Add("30_bytes", std::vector<std::uint8_t>(table.begin(), table.begin() + 30));
  sink.Add("unterminated_name", HighScoreFileBytes({{"ABCDEFGHIJKLMNOPQRST", 900}}));
}

WEXO_SEEDS(record_file) {
  std::vector<std::uint8_t> bytes(100);
  // Each byte holds its own offset, without wrapping at 100 bytes. With the 32 bytes of the seed
  // below as a record, 100 bytes are three records and 4 bytes over.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  sink.Add("100_bytes", bytes);
  sink.Add("one_record", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 32));
  sink.Add("less_than_one", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 20));
}
