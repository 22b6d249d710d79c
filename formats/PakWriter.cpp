#include "formats/PakWriter.h"

#include <algorithm>
#include <cstdio>

#include "platform/w32/crt.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"
#include "formats/PakFormat.h"
#include "base/AtomicFile.h"

namespace Wexo {
namespace {

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t value) { out.push_back(value); }

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::FILE* file = plat::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.clear();
  std::uint8_t chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

bool CollectBelow(const std::string& folder, const std::string& prefix,
                  std::vector<PakWriterEntry>& entries, std::string* error) {
  w32::WIN32_FIND_DATAA found{};
  const std::string pattern = folder + "/*";
  w32::HANDLE search = w32::FindFirstFileA(pattern.c_str(), &found);
  if (search == w32::INVALID_HANDLE_VALUE) {
    // An empty folder has no match at all; only a missing folder is an error.
    if (w32::GetLastError() == w32::ERROR_FILE_NOT_FOUND) return true;
    SetError(error, "cannot read the folder " + folder);
    return false;
  }
  bool ok = true;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    const std::string entryName = prefix.empty() ? name : prefix + "\\" + name;
    if (found.dwFileAttributes & w32::FILE_ATTRIBUTE_DIRECTORY) {
      ok = CollectBelow(path, entryName, entries, error);
      continue;
    }
    if (found.nFileSizeHigh != 0) {
      SetError(error, "file of 4 GiB or more: " + path);
      ok = false;
      continue;
    }
    if (entryName.size() > kPakMaxNameLength) {
      SetError(error, "name longer than 255 bytes: " + entryName);
      ok = false;
      continue;
    }
    PakWriterEntry entry;
    entry.name = entryName;
    entry.fileTime = found.ftLastWriteTime;
    if (!ReadWholeFile(path, entry.data)) {
      SetError(error, "cannot read " + path);
      ok = false;
      continue;
    }
    entries.push_back(std::move(entry));
  } while (ok && w32::FindNextFileA(search, &found));
  w32::FindClose(search);
  return ok;
}

}  // namespace

bool BuildPakImage(const std::vector<PakWriterEntry>& entries, std::vector<std::uint8_t>& image,
                   std::string* error) {
  image.clear();
  PutU32(image, kPakMagic);
  PutU32(image, kPakVersion);
  for (const PakWriterEntry& entry : entries) {
    if (entry.name.size() > kPakMaxNameLength) {
      SetError(error, "name longer than 255 bytes: " + entry.name);
      return false;
    }
    if (entry.data.size() > 0xFFFFFFFFull) {
      SetError(error, "entry of 4 GiB or more: " + entry.name);
      return false;
    }
    PutU8(image, 0);
    PutU8(image, static_cast<std::uint8_t>(entry.name.size()));
    image.insert(image.end(), entry.name.begin(), entry.name.end());
    PutU32(image, static_cast<std::uint32_t>(entry.data.size()));
    PutU32(image, entry.fileTime.dwLowDateTime);
    PutU32(image, entry.fileTime.dwHighDateTime);
  }
  PutU8(image, kPakDirectoryEndFlag);
  for (const PakWriterEntry& entry : entries) {
    image.insert(image.end(), entry.data.begin(), entry.data.end());
  }
  return true;
}

void ScramblePakBytes(std::vector<std::uint8_t>& bytes) {
  for (std::uint8_t& b : bytes) b ^= kPakScrambleByte;
}

bool CollectPakFolder(const std::string& folder, std::vector<PakWriterEntry>& entries,
                      std::string* error) {
  entries.clear();
  if (!CollectBelow(folder, "", entries, error)) return false;
  std::sort(entries.begin(), entries.end(),
            [](const PakWriterEntry& a, const PakWriterEntry& b) { return a.name < b.name; });
  return true;
}

bool WritePakFile(const std::string& path, const std::vector<PakWriterEntry>& entries,
                  std::string* error) {
  std::vector<std::uint8_t> image;
  if (!BuildPakImage(entries, image, error)) return false;
  ScramblePakBytes(image);
  if (!WriteWholeFile(path, image)) {
    SetError(error, "cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace Wexo
