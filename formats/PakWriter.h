#pragma once
// Builds pack files: the header, one directory record per entry, the closing byte and the data
// of the entries in directory order, every byte scrambled. Used by the pack tool and by tests.
// Entries listed from a folder carry the path of their file, not its bytes: each file is copied
// into the pack when the pack is written, so packing a large tree holds one chunk at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/w32/types.h"

namespace Wexo {

struct PakWriterEntry {
  std::string name;  // relative path with '\\' separators, at most 255 bytes
  std::vector<std::uint8_t> data;  // the bytes, unless sourcePath is set
  w32::FILETIME fileTime{};
  // A file whose bytes are copied in when the pack is written, and its size when it was listed;
  // a file whose size changed since refuses the pack.
  std::string sourcePath{};
  std::uint64_t sourceSize = 0;
};

// The plain (not yet scrambled) bytes of a pack holding `entries` in the given order. False,
// with the reason in `error`, for a name over 255 bytes, a pack of 2 GiB or more, or a source
// file that cannot be read or changed size.
bool BuildPakImage(const std::vector<PakWriterEntry>& entries, std::vector<std::uint8_t>& image,
                   std::string* error);

// XORs every byte with the scrambling byte (its own inverse).
void ScramblePakBytes(std::vector<std::uint8_t>& bytes);

// Every file below `folder` (sub-folders included) as entries named relative to it with '\\'
// separators, in byte order of the names, each with its modification time and source path.
// Symbolic links are followed to files and folders, wherever they lead; a folder is packed once,
// under the name it is first reached by (the folder's own tree before any link, then links in
// the order found), so a link back to a folder already packed, a cycle among them, is skipped.
// Skipped links (dangling, looping, or to a folder already packed) add a line to `warnings`.
// False, with the reason, when a folder cannot be read, a file is 4 GiB or more, or a name is
// over 255 bytes.
bool CollectPakFolder(const std::string& folder, std::vector<PakWriterEntry>& entries,
                      std::string* error, std::vector<std::string>* warnings = nullptr);

// Builds and scrambles the pack and writes it whole or not at all, streaming source files.
bool WritePakFile(const std::string& path, const std::vector<PakWriterEntry>& entries,
                  std::string* error);

}  // namespace Wexo
