/*
 * Keeps the score table in one array, next to the state in which the last load or save left its
 * file. Loading decodes the file's bytes into the array; submitting inserts an entry, encodes the
 * whole array and passes it on with that state. A load must come before the first submit: until
 * then the state is kMissing, and a damaged file would not be kept aside.
 */
#include "game/player/HighScores.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "base/StringUtils.h"
#include "game/core/cStream.h"
#include "game/player/PlayerProfile.h"

namespace Wexo {
namespace {

HighScoreEntry gTable[kHighScoreCount];
PlayerFileState gFileState = PlayerFileState::kMissing;

bool IsEmpty(const HighScoreEntry& entry) { return entry.score == 0; }

}  // namespace

bool LoadHighScores() {
  ClearHighScores();
  LoadedFile file;
  // A shorter file fills the front; bytes past the table are never read.
  if (!ReadPlayerFile(kHighScoreFileName, file, gFileState, kHighScoreFileSize)) return false;
  // Zeroed so that the part a short file does not reach decodes as empty entries: 50 bytes give
  // two whole entries and a third with two name bytes and score 0.
  std::uint8_t bytes[kHighScoreFileSize] = {};
  std::memcpy(bytes, file.data.get(), static_cast<std::size_t>(std::min(file.length, kHighScoreFileSize)));
  bool bad = file.length != kHighScoreFileSize;
  cStream in(bytes, kHighScoreFileSize);
  for (HighScoreEntry& entry : gTable) {
    std::memcpy(entry.name, in.Data() + in.Position(), kHighScoreNameSize);
    in.Skip(kHighScoreNameSize);
    in.ReadLittleEndian<4>(entry.score);
    if (std::memchr(entry.name, 0, kHighScoreNameSize) == nullptr) {
      entry.name[kHighScoreNameSize - 1] = '\0';
      bad = true;
    }
  }
  // A longer file was already marked kBad by the read, so the state is only lowered here, never
  // raised.
  if (bad) gFileState = PlayerFileState::kBad;
  return true;
}

int SubmitHighScore() {
  const PlayerProfile* profile = CurrentProfile();
  // Score 0 marks an empty entry, so no money cannot be ranked.
  if (profile == nullptr || profile->money == 0) return 0;
  const std::uint32_t score = profile->money;
  // Equal scores are passed over: a 500 submitted to 900, 500, 500 stops at index 3, rank 4.
  int place = 0;
  while (place < kHighScoreCount && !IsEmpty(gTable[place]) && gTable[place].score >= score) ++place;
  if (place == kHighScoreCount) return 0;
  HighScoreEntry given;
  std::memcpy(given.name, profile->name, kHighScoreNameSize);
  given.score = score;
  // Each entry below takes the one above it, until an empty one is given up or the tenth drops.
  for (int i = place; i < kHighScoreCount && !IsEmpty(given); ++i) std::swap(gTable[i], given);

  cStream out(kHighScoreFileSize + 1);
  for (const HighScoreEntry& entry : gTable) {
    out.Append(entry.name, kHighScoreNameSize, false);
    // The cast keeps all 32 bits, so scores above the int32 range survive.
    out.AppendInt(static_cast<std::int32_t>(entry.score));
  }
  if (out.Failed()) {
    ReportPlayerFileProblem(std::string("could not save ") + kHighScoreFileName + ": out of memory");
  } else {
    SavePlayerFile(kHighScoreFileName, gFileState,
                   std::span(out.Data(), static_cast<std::size_t>(out.Position())));
  }
  return place + 1;
}

void TellOfDamagedHighScoreFile() {
  if (gFileState != PlayerFileState::kBad) return;
  const auto count = std::count_if(std::begin(gTable), std::end(gTable),
                                   [](const HighScoreEntry& entry) { return !IsEmpty(entry); });
  TellOfDamagedPlayerFile(kHighScoreFileName,
                          std::to_string(count) + (count == 1 ? " score" : " scores") + " could be read from it.");
}

void ClearHighScores() {
  for (HighScoreEntry& entry : gTable) entry = HighScoreEntry();
}

const HighScoreEntry* HighScoreAt(int index) {
  if (index < 0 || index >= kHighScoreCount) return nullptr;
  return &gTable[index];
}

PlayerFileState HighScoreFileState() { return gFileState; }

void FormatScore(std::uint32_t value, char (&text)[kScoreTextSize]) {
  const std::string formatted = FormatThousandsUnsigned(value);
  // The longest text, "4,294,967,295", takes 14 bytes with its zero.
  std::snprintf(text, sizeof text, "%s", formatted.c_str());
}

}  // namespace Wexo
