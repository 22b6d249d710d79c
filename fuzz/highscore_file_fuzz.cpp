// "highscore.dat" of any bytes: loaded, three scores submitted, every entry printed, loaded
// again. A rank is 0..10, a printed score fits its buffer, what was written reads back as the
// table in memory, and a bad input lies whole under its set-aside name.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/FileUtils.h"
#include "fuzz/FuzzFiles.h"
#include "game/player/HighScores.h"
#include "game/player/PlayerProfile.h"
#include "platform/w32/crt.h"

namespace {

using namespace Wexo;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool SameTable(const HighScoreEntry (&table)[kHighScoreCount]) {
  for (int i = 0; i < kHighScoreCount; ++i) {
    if (HighScoreAt(i)->score != table[i].score ||
        std::memcmp(HighScoreAt(i)->name, table[i].name, kHighScoreNameSize) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wexo_fuzz::WriteInput(data, size, kHighScoreFileName);
  wexo_fuzz::InFuzzFolder([&] {
    LoadHighScores();
    const bool bad = HighScoreFileState() == PlayerFileState::kBad;
    ClearProfiles();
    Check(CreateProfile("Fuzz", true, true));
    bool written = false;
    // Scores from the input's first bytes, so the fuzzer steers where they enter.
    for (int i = 0; i < 3; ++i) {
      std::uint32_t money = 0;
      if (size >= static_cast<std::size_t>(4 * i + 4)) std::memcpy(&money, data + 4 * i, 4);
      CurrentProfile()->money = money;
      const int rank = SubmitHighScore();
      Check(rank >= 0 && rank <= kHighScoreCount);
      Check(rank == 0 || HighScoreAt(rank - 1)->score == money);
      written |= rank > 0;
    }
    for (int i = 0; i < kHighScoreCount; ++i) {
      char text[kScoreTextSize];
      FormatScore(HighScoreAt(i)->score, text);
      Check(std::strlen(text) < sizeof text);
    }
    if (written) {
      if (bad) {
        std::unique_ptr<std::uint8_t[]> kept;
        std::int32_t length = 0;
        Check(ReadWholeFileBytes("highscore.dat.bad", kept, length));
        Check(static_cast<std::size_t>(length) == size &&
              (size == 0 || std::memcmp(kept.get(), data, size) == 0));
        plat::remove("highscore.dat.bad");
      }
      HighScoreEntry table[kHighScoreCount];
      for (int i = 0; i < kHighScoreCount; ++i) table[i] = *HighScoreAt(i);
      Check(LoadHighScores());
      Check(HighScoreFileState() == PlayerFileState::kGood);
      Check(SameTable(table));
    }
    ClearProfiles();
    ClearHighScores();
  });
  return 0;
}
