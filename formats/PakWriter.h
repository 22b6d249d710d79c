#pragma once
// Builds pack files: the header, one directory record per entry, the closing byte and the data
// of the entries in directory order, every byte scrambled. Used by the pack tool and by tests.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/w32/types.h"

namespace Wexo {

struct PakWriterEntry {
  std::string name;  // relative path with '\\' separators, at most 255 bytes
  std::vector<std::uint8_t> data;
  w32::FILETIME fileTime{};
};

// The plain (not yet scrambled) bytes of a pack holding `entries` in the given order. False,
// with the reason in `error`, for a name over 255 bytes or data of 4 GiB or more.
bool BuildPakImage(const std::vector<PakWriterEntry>& entries, std::vector<std::uint8_t>& image,
                   std::string* error);

// XORs every byte with the scrambling byte (its own inverse).
void ScramblePakBytes(std::vector<std::uint8_t>& bytes);

// Every file below `folder` (sub-folders included) as entries named relative to it with '\\'
// separators, in byte order of the names, each with its modification time. False, with the
// reason, when the folder cannot be read, a file cannot be read or is 4 GiB or more, or a name
// is over 255 bytes.
bool CollectPakFolder(const std::string& folder, std::vector<PakWriterEntry>& entries,
                      std::string* error);

// Builds and scrambles the pack and writes it whole or not at all.
bool WritePakFile(const std::string& path, const std::vector<PakWriterEntry>& entries,
                  std::string* error);

}  // namespace Wexo
