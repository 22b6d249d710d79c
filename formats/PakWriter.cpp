/*
 * Builds packs, either as a plain image in memory or as a scrambled file on disk. CollectPakFolder
 * turns a folder tree into a sorted list of entries that hold names, times, sizes and source paths
 * but no contents. EmitPak then sends the directory and the contents, in the same order, to a
 * sink: BuildPakImage's appends to a vector, WritePakFile's scrambles and writes. Source files are
 * read during that last step, so they must not change size after being collected. Failures return
 * false, with a text for callers who pass a string.
 */
#include "formats/PakWriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>

#include "platform/w32/crt.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"
#include "formats/PakFormat.h"
#include "base/AtomicFile.h"

namespace Wexo {
namespace {

// Receives the pack's bytes in order, a piece at a time; false stops the pack.
using PakSink = std::function<bool(const std::uint8_t* bytes, std::size_t size)>;

// Bounds the memory used for copying, however large a source file or an in-memory entry is.
constexpr std::size_t kCopyChunk = 65536;

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t value) { out.push_back(value); }

// Lowest byte first, the order LoadU32 expects: 0x0102 is written as 02 01 00 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// An empty source path marks an entry whose bytes are held in memory; otherwise the size noted at
// collection counts.
std::uint64_t EntrySize(const PakWriterEntry& entry) {
  return entry.sourcePath.empty() ? entry.data.size() : entry.sourceSize;
}

// Copies the source file of `entry` to `sink`, refusing a file that no longer has the size the
// directory already gave for it.
bool CopySource(const PakWriterEntry& entry, const PakSink& sink, std::string* error) {
  std::FILE* file = plat::fopen(entry.sourcePath.c_str(), "rb");
  if (file == nullptr) {
    SetError(error, "cannot read " + entry.sourcePath);
    return false;
  }
  std::vector<std::uint8_t> chunk(kCopyChunk);
  std::uint64_t copied = 0;
  bool ok = true;
  std::size_t got;
  while (ok && (got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
    copied += got;
    // Stops before a chunk that would exceed the size in the directory is passed on. With 100000
    // bytes expected, chunks of 65536 and 34464 pass, but a second chunk of 34465 ends the loop
    // and is refused below.
    if (copied > entry.sourceSize) break;
    ok = sink(chunk.data(), got);
  }
  // The stream's error state has to be read before the stream is closed.
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  // No text is set when the sink refuses; that is left to the caller who supplied it.
  if (!ok) return false;
  if (readError) {
    SetError(error, "cannot read " + entry.sourcePath);
    return false;
  }
  if (copied != entry.sourceSize) {
    SetError(error, "file changed while packing: " + entry.sourcePath);
    return false;
  }
  return true;
}

// Hands the whole pack, unscrambled, to `sink`: the directory first (its sizes are known before
// any data is read), then each entry's bytes.
bool EmitPak(const std::vector<PakWriterEntry>& entries, const PakSink& sink,
             std::string* error) {
  // One entry named A with 3 bytes gives 8 bytes of header, 15 of record and 1 end flag, so its
  // data start at offset 24 and the pack is 27 bytes long.
  std::vector<std::uint8_t> directory;
  PutU32(directory, kPakMagic);
  PutU32(directory, kPakVersion);
  std::uint64_t dataSize = 0;
  for (const PakWriterEntry& entry : entries) {
    if (entry.name.size() > kPakMaxNameLength) {
      SetError(error, "name longer than 255 bytes: " + entry.name);
      return false;
    }
    const std::uint64_t size = EntrySize(entry);
    dataSize += size;
    // The single size is tested as well as the sum, because a huge value could wrap the 64-bit sum
    // round to a small one.
    if (size > kPakMaxFileSize || dataSize > kPakMaxFileSize) {
      SetError(error, "the pack would be 2 GiB or more at " + entry.name);
      return false;
    }
    // A flag byte without the end bit tells the reader that a record follows.
    PutU8(directory, 0);
    // The length fits one byte because longer names were refused above.
    PutU8(directory, static_cast<std::uint8_t>(entry.name.size()));
    directory.insert(directory.end(), entry.name.begin(), entry.name.end());
    PutU32(directory, static_cast<std::uint32_t>(size));
    PutU32(directory, entry.fileTime.dwLowDateTime);
    PutU32(directory, entry.fileTime.dwHighDateTime);
  }
  PutU8(directory, kPakDirectoryEndFlag);
  // The reader limits the whole file, so the directory's own bytes count as well.
  if (directory.size() + dataSize > kPakMaxFileSize) {
    SetError(error, "the pack would be 2 GiB or more");
    return false;
  }
  if (!sink(directory.data(), directory.size())) return false;
  // The order must match the directory's, since the reader works out each offset by adding up the
  // sizes before it.
  for (const PakWriterEntry& entry : entries) {
    const bool ok = entry.sourcePath.empty() ? sink(entry.data.data(), entry.data.size())
                                             : CopySource(entry, sink, error);
    if (!ok) return false;
  }
  return true;
}

// Device and inode together name a folder whatever path leads to it. The defaulted comparison lets
// it serve as a map key.
struct FolderIdentity {
  dev_t device;
  ino_t inode;
  auto operator<=>(const FolderIdentity&) const = default;
};

FolderIdentity IdentityOf(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// One match of a folder listing.
struct Listed {
  std::string name;
  w32::DWORD attributes;
  w32::DWORD sizeHigh;
  w32::DWORD sizeLow;
  w32::FILETIME writeTime;
};

// Walks a tree for CollectPakFolder. Links are put aside while the folders that hold them are
// walked and followed afterwards, so each folder is packed under its own name before a link
// can claim it.
class FolderWalk {
 public:
  FolderWalk(std::vector<PakWriterEntry>& entries, std::string* error,
             std::vector<std::string>* warnings)
      : entries_(entries), error_(error), warnings_(warnings) {}

  bool Run(const std::string& root) {
    struct stat info;
    if (plat::stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      SetError(error_, "cannot read the folder " + root);
      return false;
    }
    // The top folder is entered before the walk, under an empty name, so that a link leading back
    // to it is recognised.
    packed_.emplace(IdentityOf(info), std::string());
    if (!WalkFolder(root, "")) return false;
    // Following a link can find further links; the list grows while it is worked through.
    for (std::size_t i = 0; i < links_.size(); ++i) {
      // The pair is copied, not referenced: FollowLink may append to links_ and move its elements.
      const auto [path, entryName] = links_[i];
      if (!FollowLink(path, entryName)) return false;
    }
    return true;
  }

 private:
  // Disk paths are joined with a slash and entry names with a backslash: a.png in the folder img
  // becomes img\a.png.
  bool WalkFolder(const std::string& folder, const std::string& prefix) {
    std::vector<Listed> listed;
    if (!ListFolder(folder, listed)) return false;
    for (const Listed& found : listed) {
      const std::string path = folder + "/" + found.name;
      const std::string entryName = prefix.empty() ? found.name : prefix + "\\" + found.name;
      // Tested before the directory bit, because a link to a folder can carry both and would then
      // be walked too early.
      if (found.attributes & w32::FILE_ATTRIBUTE_REPARSE_POINT) {
        links_.emplace_back(path, entryName);
      } else if (found.attributes & w32::FILE_ATTRIBUTE_DIRECTORY) {
        if (!EnterFolder(path, entryName)) return false;
      } else if (!AddFile(path, entryName, (std::uint64_t{found.sizeHigh} << 32) | found.sizeLow,
                          found.writeTime)) {
        return false;
      }
    }
    return true;
  }

  // The folder's matches in byte order of their names, so that which name reaches a folder
  // first does not depend on the order the file system lists them in.
  bool ListFolder(const std::string& folder, std::vector<Listed>& listed) {
    w32::WIN32_FIND_DATAA found{};
    const std::string pattern = folder + "/*";
    w32::HANDLE search = w32::FindFirstFileA(pattern.c_str(), &found);
    if (search == w32::INVALID_HANDLE_VALUE) {
      // An empty folder has no match at all; only a missing folder is an error.
      if (w32::GetLastError() == w32::ERROR_FILE_NOT_FOUND) return true;
      SetError(error_, "cannot read the folder " + folder);
      return false;
    }
    // FindFirstFileA has already delivered the first match, so it is handled before the next one
    // is asked for.
    do {
      const std::string name = found.cFileName;
      // Both names lead back to folders already being handled, not to contents of this one.
      if (name == "." || name == "..") continue;
      listed.push_back({name, found.dwFileAttributes, found.nFileSizeHigh, found.nFileSizeLow,
                        found.ftLastWriteTime});
    } while (w32::FindNextFileA(search, &found));
    w32::FindClose(search);
    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return a.name < b.name; });
    return true;
  }

  // Walks a folder unless it was packed already; true when skipped.
  bool EnterFolder(const std::string& path, const std::string& entryName) {
    struct stat info;
    if (plat::stat(path.c_str(), &info) != 0) {
      SetError(error_, "cannot read the folder " + path);
      return false;
    }
    // The folder is recorded before it is walked. A link to one of its parents is then found here
    // and skipped, which keeps the walk from going round in circles. For a known folder, emplace
    // leaves the first name in place for the warning.
    const auto [where, added] = packed_.emplace(IdentityOf(info), entryName);
    if (!added) {
      Warn("skipped " + path + ": the folder is already packed" +
           (where->second.empty() ? std::string(" as the top folder")
                                  : " as " + where->second));
      return true;
    }
    return WalkFolder(path, entryName);
  }

  bool FollowLink(const std::string& path, const std::string& entryName) {
    // Looks at the link's target, not the link. A dead link or a special file is skipped with a
    // warning, while a target that exists but cannot be read stops the collection.
    struct stat info;
    if (plat::stat(path.c_str(), &info) != 0) {
      Warn("skipped " + path + ": the link leads nowhere");
      return true;
    }
    // Linked folders pass the same check for repeats as ordinary ones. Linked files do not: their
    // contents are packed again under the link's name.
    if (S_ISDIR(info.st_mode)) return EnterFolder(path, entryName);
    if (!S_ISREG(info.st_mode)) {
      Warn("skipped " + path + ": the link leads to neither a file nor a folder");
      return true;
    }
    // The target's own time, read the way the folder listing reads it for plain files.
    w32::FILETIME writeTime{};
    w32::HANDLE file = w32::CreateFileA(path.c_str(), w32::GENERIC_READ, w32::FILE_SHARE_READ,
                                        nullptr, w32::OPEN_EXISTING, 0, nullptr);
    const bool timed = file != w32::INVALID_HANDLE_VALUE &&
                       w32::GetFileTime(file, nullptr, nullptr, &writeTime);
    // The handle is closed before the result is tested, so the failure path does not leak it.
    if (file != w32::INVALID_HANDLE_VALUE) w32::CloseHandle(file);
    if (!timed) {
      SetError(error_, "cannot read " + path);
      return false;
    }
    return AddFile(path, entryName, static_cast<std::uint64_t>(info.st_size), writeTime);
  }

  bool AddFile(const std::string& path, const std::string& entryName, std::uint64_t size,
               w32::FILETIME writeTime) {
    // The size field of a record has 32 bits. EmitPak applies the limit on the whole pack later.
    if (size > 0xFFFFFFFFull) {
      SetError(error_, "file of 4 GiB or more: " + path);
      return false;
    }
    if (entryName.size() > kPakMaxNameLength) {
      SetError(error_, "name longer than 255 bytes: " + entryName);
      return false;
    }
    PakWriterEntry entry;
    entry.name = entryName;
    entry.fileTime = writeTime;
    // Just the path is kept; the contents are read when the pack is emitted.
    entry.sourcePath = path;
    entry.sourceSize = size;
    entries_.push_back(std::move(entry));
    return true;
  }

  // Callers who pass no list get no warnings, and the skipping itself is unchanged.
  void Warn(std::string text) {
    if (warnings_ != nullptr) warnings_->push_back(std::move(text));
  }

  std::vector<PakWriterEntry>& entries_;
  std::string* error_;
  std::vector<std::string>* warnings_;
  std::map<FolderIdentity, std::string> packed_;  // folder -> the entry name it is packed as
  std::vector<std::pair<std::string, std::string>> links_;  // path, entry name
};

}  // namespace

// The image is unscrambled; ScramblePakBytes turns it into the form a mounted file has. After a
// failure it may hold the part built so far.
bool BuildPakImage(const std::vector<PakWriterEntry>& entries, std::vector<std::uint8_t>& image,
                   std::string* error) {
  image.clear();
  return EmitPak(
      entries,
      [&image](const std::uint8_t* bytes, std::size_t size) {
        image.insert(image.end(), bytes, bytes + size);
        return true;
      },
      error);
}

// Applying it twice restores the bytes, so it also decodes a pack read from disk.
void ScramblePakBytes(std::vector<std::uint8_t>& bytes) {
  for (std::uint8_t& b : bytes) b ^= kPakScrambleByte;
}

bool CollectPakFolder(const std::string& folder, std::vector<PakWriterEntry>& entries,
                      std::string* error, std::vector<std::string>* warnings) {
  entries.clear();
  if (!FolderWalk(entries, error, warnings).Run(folder)) return false;
  // Links are followed last and so add their entries at the end; sorting by name makes the result
  // independent of that.
  std::sort(entries.begin(), entries.end(),
            [](const PakWriterEntry& a, const PakWriterEntry& b) { return a.name < b.name; });
  return true;
}

bool WritePakFile(const std::string& path, const std::vector<PakWriterEntry>& entries,
                  std::string* error) {
  AtomicFile output(path);
  if (output.File() == nullptr) {
    SetError(error, "cannot write " + path);
    return false;
  }
  std::vector<std::uint8_t> scrambled;
  bool written = true;
  // Works on a copy, since the bytes belong to the caller's entries and must stay plain. A block
  // of 150000 bytes goes out as 65536, 65536 and 18928.
  const PakSink sink = [&](const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
      const std::size_t piece = std::min(size, kCopyChunk);
      scrambled.assign(bytes, bytes + piece);
      ScramblePakBytes(scrambled);
      if (!output.Write(scrambled.data(), piece)) {
        // Tells a failed write from a refusal by EmitPak, which has already set its own text.
        written = false;
        return false;
      }
      bytes += piece;
      size -= piece;
    }
    return true;
  };
  if (!EmitPak(entries, sink, error) && written) return false;
  // Commit is reached when every byte was accepted. A failed write and a failed commit give the
  // same message.
  if (!written || !output.Commit()) {
    SetError(error, "cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace Wexo
