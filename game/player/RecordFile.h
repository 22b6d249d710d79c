#pragma once
// "record.dat": a table of 32-byte records the game reads at start-up and empties at shutdown.
// Nothing interprets them; the file is never written.

#include <cstddef>
#include <cstdint>

namespace Wexo {

constexpr char kRecordFileName[] = "record.dat";
constexpr std::size_t kRecordEntrySize = 32;

struct RecordEntry {
  std::uint8_t bytes[kRecordEntrySize] = {};
};

// Far more records than any file of the game holds: a longer file (a damaged one) is read no
// further than this, so that neither the memory nor the start-up time follows its length.
constexpr std::size_t kMostRecords = 65536;

// Empties the table and reads the file's whole records (a last partial one is ignored), no more
// than kMostRecords of them. False when the file is missing, empty or unreadable; a file shorter
// than one record gives true and an empty table. A longer file, or anything but a regular file
// (a pipe is never waited on), is told on stderr; the game never writes this file, so it is left
// as it is.
bool LoadRecords();
void ClearRecords();
std::size_t RecordCount();
// Appends `n` zeroed records.
void GrowRecords(std::size_t n);
// Null outside the table.
const RecordEntry* RecordAt(std::size_t index);

}  // namespace Wexo
