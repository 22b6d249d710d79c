/*
 * Keeps one table of fixed-size records in memory, filled by copying raw bytes from disk.
 * LoadRecords empties the table before it reads, so a failed read leaves it empty and not with old
 * records. RecordAt gives pointers into the vector, so a later load, clear or growth can leave
 * them dangling.
 */
#include "game/player/RecordFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/core/IniReader.h"
#include "game/player/PlayerFile.h"
#include "platform/w32/crt.h"

namespace Wexo {
namespace {

std::vector<RecordEntry> gRecords;

}  // namespace

bool LoadRecords() {
  ClearRecords();
  LoadedFile file;
  PlayerFileState state = PlayerFileState::kMissing;
  const bool read = ReadPlayerFile(kRecordFileName, file, state, kMostRecords * kRecordEntrySize);
  // An empty file holds no records and is no damage here.
  struct ::stat info {};
  const bool empty = plat::stat(kRecordFileName, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
  if (state == PlayerFileState::kBad && !empty) {
    ReportPlayerFileProblem(read ? std::string(kRecordFileName) + " holds more than " + std::to_string(kMostRecords) +
                                       " records; only the first ones are read"
                                 : std::string(kRecordFileName) + " is not a file the game can read; it is left as it is");
  }
  if (!read) return false;
  // Integer division drops a partial last record: 100 bytes give 3 records, and the last 4 bytes
  // are not copied.
  const std::size_t count = static_cast<std::size_t>(file.length) / kRecordEntrySize;
  GrowRecords(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(gRecords[i].bytes, file.data.get() + i * kRecordEntrySize, kRecordEntrySize);
  }
  return true;
}

void ClearRecords() {
  gRecords.clear();
  // clear() alone keeps the vector's capacity; this asks for the memory back too.
  gRecords.shrink_to_fit();
}

std::size_t RecordCount() { return gRecords.size(); }

void GrowRecords(std::size_t n) { gRecords.resize(gRecords.size() + n); }

const RecordEntry* RecordAt(std::size_t index) {
  return index < gRecords.size() ? &gRecords[index] : nullptr;
}

}  // namespace Wexo
