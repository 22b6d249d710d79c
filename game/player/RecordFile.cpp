#include "game/player/RecordFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/core/IniReader.h"

namespace Wexo {
namespace {

std::vector<RecordEntry> gRecords;

}  // namespace

bool LoadRecords() {
  ClearRecords();
  LoadedFile file;
  std::snprintf(file.name, sizeof file.name, "%s", kRecordFileName);
  if (!LoadWholeFile(file)) return false;
  const std::size_t count = static_cast<std::size_t>(file.length) / kRecordEntrySize;
  GrowRecords(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(gRecords[i].bytes, file.data.get() + i * kRecordEntrySize, kRecordEntrySize);
  }
  return true;
}

void ClearRecords() {
  gRecords.clear();
  gRecords.shrink_to_fit();
}

std::size_t RecordCount() { return gRecords.size(); }

void GrowRecords(std::size_t n) { gRecords.resize(gRecords.size() + n); }

const RecordEntry* RecordAt(std::size_t index) {
  return index < gRecords.size() ? &gRecords[index] : nullptr;
}

}  // namespace Wexo
