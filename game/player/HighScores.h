#pragma once
// The table of the ten best scores, "highscore.dat": 240 bytes, ten entries of a 20-byte name
// and a uint32 score, highest first, empty entries (score 0) last. The score is the current
// profile's money. The table is read at start-up and written whole each time an entry enters.

#include <cstdint>

#include "game/player/PlayerFile.h"

namespace Wexo {

constexpr char kHighScoreFileName[] = "highscore.dat";
constexpr int kHighScoreCount = 10;
constexpr int kHighScoreNameSize = 20;
constexpr int kHighScoreEntrySize = 24;
constexpr int kHighScoreFileSize = kHighScoreCount * kHighScoreEntrySize;
// The caller's buffer of FormatScore.
constexpr int kScoreTextSize = 32;

struct HighScoreEntry {
  char name[kHighScoreNameSize] = {};
  std::uint32_t score = 0;  // 0: empty
};

// Zeroes the table and reads "highscore.dat" over its front (only the first 240 bytes count; a
// shorter file fills the front). A file whose length is not 240, or with a name lacking its zero
// (which is then set at byte 19), is bad and set aside before the next write. False when the
// file is missing, empty or unreadable.
bool LoadHighScores();
// Enters the current profile's money with its name: below any equal score, above the first
// lower or empty entry, the old tenth dropping out. Returns the rank 1..10, or 0 (nothing
// changed, nothing written) for money 0, no current profile, or a score that does not enter.
// When it enters the file is written; a failed write is reported and the entry stays in memory.
int SubmitHighScore();
// After a load that found the file bad: the player is told in a box and on stderr that the file
// was damaged (or is empty), how many scores could be read, and where it will be kept when the
// next score is saved. Nothing after any other load.
void TellOfDamagedHighScoreFile();
// Empties the table in memory only; the file keeps its entries until the next one enters.
void ClearHighScores();

// Rank 1 is index 0; null outside 0..9.
const HighScoreEntry* HighScoreAt(int index);
PlayerFileState HighScoreFileState();

// The value in decimal with a comma between groups of three digits ("1,234,567").
void FormatScore(std::uint32_t value, char (&text)[kScoreTextSize]);

}  // namespace Wexo
