/*
 * Serves file reads from mounted packs and falls back to the disk. MountPak maps a pack, decodes
 * its directory and enters the records in one sorted map; OpenFile looks there for read modes, and
 * the handle it returns steers the later calls either to the mapped bytes or to the C library.
 * Searches list pack entries first and then hand over to a disk search. Pack bytes stay scrambled
 * in the view and are decoded as they are copied out. The process's own object is made on first
 * use and its pointer kept in a shared block, where FindPakInterface picks it up.
 */
#include "formats/PakInterface.h"


#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/w32/crt.h"
#include "platform/w32/kernel.h"
#include "formats/PakFormat.h"

namespace Wexo {
namespace {

// The shared block that publishes the process's PakInterface. It holds one pointer, so it is
// asked for at the pointer's size. Mapped once; neither handle is ever closed.
std::atomic_ref<PakInterfaceBase*>* PublicationSlot() {
  // The initialiser runs once, so a failure to map is remembered too and later calls keep getting
  // null.
  static std::atomic_ref<PakInterfaceBase*>* slot = [] () -> std::atomic_ref<PakInterfaceBase*>* {
    char name[64];
    // The process id in the name keeps two running processes from sharing one pointer, which would
    // mean nothing in the other's address space.
    std::snprintf(name, sizeof name, "gPakInterfaceP_%d", static_cast<int>(w32::GetCurrentProcessId()));
    // With INVALID_HANDLE_VALUE the block is backed by no file of its own and starts zero-filled,
    // so the slot reads as null until something is published.
    w32::HANDLE mapping = w32::CreateFileMappingA(w32::INVALID_HANDLE_VALUE, nullptr,
                                                  w32::PAGE_READWRITE, 0,
                                                  sizeof(PakInterfaceBase*), name);
    if (mapping == nullptr) return nullptr;
    void* view = w32::MapViewOfFile(mapping, w32::FILE_MAP_ALL_ACCESS, 0, 0,
                                    sizeof(PakInterfaceBase*));
    if (view == nullptr) return nullptr;
    return new std::atomic_ref<PakInterfaceBase*>(*static_cast<PakInterfaceBase**>(view));
  }();
  return slot;
}

// Storing null withdraws the publication. Without a shared block this does nothing.
void Publish(PakInterfaceBase* pak) {
  if (auto* slot = PublicationSlot()) slot->store(pak);
}

// Modes that could write, such as "r+" or "wb", fail this test and therefore go straight to the
// disk.
bool IsReadMode(const char* mode) {
  return strcasecmp(mode, "r") == 0 || strcasecmp(mode, "rb") == 0 ||
         strcasecmp(mode, "rt") == 0;
}

// Reads the lowest byte first on any host: 10 27 00 00 gives 0x2710, which is 10000. Widening
// before the shift keeps the top byte out of a signed int's sign bit.
std::uint32_t LoadU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// Copies bytes out of the view, undoing the scrambling. A plain loop the compiler vectorises.
void Descramble(std::uint8_t* out, const std::uint8_t* in, std::size_t count) {
  // Each byte is decoded without regard to its position, so a read may start anywhere after a
  // Seek.
  for (std::size_t i = 0; i < count; ++i) out[i] = in[i] ^ kPakScrambleByte;
}

const std::uint8_t* EntryBytes(const PakEntry* entry) {
  return entry->archive->data + entry->offset;
}

// Set while GetPakInterface runs the constructor, which would otherwise call back into the static
// still being initialised. It is per thread, so an object being built on another thread still
// waits for the process's instance.
thread_local bool tMakingProcessInstance = false;

PakSearch* AsSearch(w32::HANDLE search) { return static_cast<PakSearch*>(search); }

bool IsValidSearch(w32::HANDLE search) {
  return search != nullptr && search != w32::INVALID_HANDLE_VALUE;
}

}  // namespace

std::string ToUpperCopy(const std::string& text) {
  std::string result = text;
  // The unsigned cast is needed because toupper is undefined for negative values, which bytes
  // above 127 can be in a plain char.
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// Builds the key in one pass over the path. "data/../Img//a.png" writes DATA\, drops it at the
// parent step, swallows the next separator and ends as IMG\A.PNG.
std::string NormalizePakPath(const std::string& path) {
  std::size_t start = 0;
  if (path.size() >= 2 && path[1] == ':') {
    char cwd[257];
    if (plat::getcwd(cwd, 257) != nullptr) {
      std::string prefix = cwd;
      // The trailing separator makes the prefix match whole folder names: C:\Game must not match
      // C:\Games\a.png.
      prefix += '\\';
      if (path.size() >= prefix.size() &&
          strncasecmp(path.c_str(), prefix.c_str(), prefix.size()) == 0) {
        start = prefix.size();
      }
    }
  }
  std::string key;
  key.reserve(path.size() - start);
  bool afterSeparator = false;
  for (std::size_t i = start; i < path.size() && path[i] != '\0'; ++i) {
    const char c = path[i];
    if (c == '/' || c == '\\') {
      if (!afterSeparator) key += '\\';
      afterSeparator = true;
    } else if (c == '.' && afterSeparator && i + 1 < path.size() && path[i + 1] == '.') {
      // A parent step removes the last component; the separator before it stays written.
      if (!key.empty() && key.back() == '\\') key.pop_back();
      const std::size_t cut = key.rfind('\\');
      key.resize(cut == std::string::npos ? 0 : cut + 1);
      // Steps over the second dot. afterSeparator stays true, so the separator following the
      // parent step is not written a second time.
      ++i;
    } else {
      key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      afterSeparator = false;
    }
  }
  return key;
}

PakInterface::PakInterface() {
  // The process's own instance is made first, so that it is the one published and a passing
  // object (a fuzz target's) never takes its place.
  if (!tMakingProcessInstance) GetPakInterface();
  if (PublishedPakInterface() == nullptr) Publish(this);
}

PakInterface::~PakInterface() {
  if (auto* slot = PublicationSlot()) {
    // The exchange clears the slot if it still holds this object, and leaves another object's
    // publication alone. It overwrites its first argument on a mismatch, hence the local copy.
    // Withdrawing comes before unmapping, so the slot does not lead to an object whose views are
    // gone.
    PakInterfaceBase* self = this;
    slot->compare_exchange_strong(self, nullptr);
  }
  for (PakArchive& archive : mArchives) {
    w32::UnmapViewOfFile(archive.data);
    w32::CloseHandle(archive.mappingHandle);
    w32::CloseHandle(archive.fileHandle);
  }
}

// Maps the file, checks magic and version through the ordinary read calls, then reads the
// directory in two steps: collect the records, then place them once the start of the data is
// known.
bool PakInterface::MountPak(const std::string& path) {
  w32::HANDLE file = w32::CreateFileA(path.c_str(), w32::GENERIC_READ, w32::FILE_SHARE_READ,
                                      nullptr, w32::OPEN_EXISTING, 0, nullptr);
  if (file == w32::INVALID_HANDLE_VALUE) return false;
  w32::DWORD sizeHigh = 0;
  const w32::DWORD size = w32::GetFileSize(file, &sizeHigh);
  // Offsets and sizes are kept as int in the entries, so a file too large for that is refused
  // before it is mapped.
  if (sizeHigh != 0 || size > kPakMaxFileSize) {
    w32::CloseHandle(file);
    return false;
  }
  w32::HANDLE mapping =
      w32::CreateFileMappingA(file, nullptr, w32::PAGE_READONLY, 0, size, nullptr);
  if (mapping == nullptr) {
    w32::CloseHandle(file);
    return false;
  }
  void* view = w32::MapViewOfFile(mapping, w32::FILE_MAP_READ, 0, 0, size);
  if (view == nullptr) {
    w32::CloseHandle(mapping);
    w32::CloseHandle(file);
    return false;
  }
  // Entries hold plain pointers to their archive. A list keeps its elements in place as it grows,
  // so earlier packs' entries stay valid.
  PakArchive& archive =
      mArchives.emplace_back(PakArchive{file, mapping, static_cast<const std::uint8_t*>(view), size});

  // The pack's own entry lets its header be read, descrambled, through the ordinary read path.
  PakEntry self;
  self.archive = &archive;
  self.name = path;
  self.offset = 0;
  self.size = static_cast<int>(size);
  mDirectory.insert_or_assign(ToUpperCopy(path), self);

  PakFileHandle* handle = OpenFile(path.c_str(), "rb");
  if (handle == nullptr) return false;
  std::uint8_t word[4] = {};
  if (Read(word, 1, 4, handle) != 4 || LoadU32(word) != kPakMagic) {
    CloseFile(handle);
    return false;
  }
  if (Read(word, 1, 4, handle) != 4 || LoadU32(word) != kPakVersion) {
    CloseFile(handle);
    return false;
  }

  // Records are collected first and entered once the directory is read, so that a record named
  // like the pack itself cannot change the entry this handle is reading.
  struct Record {
    std::string key;
    PakEntry entry;
    std::uint64_t dataOffset;
    std::uint32_t dataSize;
  };
  std::vector<Record> records;
  std::uint64_t runningOffset = 0;
  std::uint8_t flags = 0;
  // A record is a flag byte, a length byte, the name, four size bytes and eight time bytes, so a
  // five-letter name takes 19 bytes. The loop ends at the end flag or when the bytes run out.
  while (Read(&flags, 1, 1, handle) == 1 && (flags & kPakDirectoryEndFlag) == 0) {
    std::uint8_t nameLength = 0;
    Read(&nameLength, 1, 1, handle);
    std::string name(nameLength, '\0');
    // A name cut off by the end of the file shrinks to the bytes really read. The numeric buffers
    // start at zero for the same case.
    name.resize(static_cast<std::size_t>(Read(name.data(), 1, nameLength, handle)));
    std::uint8_t sizeBytes[4] = {};
    Read(sizeBytes, 1, 4, handle);
    std::uint8_t timeBytes[8] = {};
    Read(timeBytes, 1, 8, handle);
    Record record;
    record.key = ToUpperCopy(name);
    record.entry.archive = &archive;
    record.entry.name = name;
    record.entry.fileTime.dwLowDateTime = LoadU32(timeBytes);
    record.entry.fileTime.dwHighDateTime = LoadU32(timeBytes + 4);
    // The pack stores no offsets; each is the sum of the sizes before it. Sizes 10, 20 and 5 give
    // offsets 0, 10 and 30. The sum is 64-bit so that large sizes do not wrap it.
    record.dataOffset = runningOffset;
    record.dataSize = LoadU32(sizeBytes);
    runningOffset += record.dataSize;
    records.push_back(std::move(record));
  }
  // After the end flag the read position is the first data byte. This must be taken before the
  // handle is closed.
  const std::uint64_t dataStart = static_cast<std::uint64_t>(std::max(Tell(handle), 0));
  CloseFile(handle);

  // Data that would reach past the end of the file are cut at the end (possibly to nothing).
  for (Record& record : records) {
    // In a 100-byte file with data from 40, a record at offset 50 with size 30 starts at 90 and is
    // cut to 10 bytes; one at offset 70 would start at 110 and becomes an empty entry at 100.
    const std::uint64_t offset = std::min<std::uint64_t>(dataStart + record.dataOffset, size);
    const std::uint64_t available = size - offset;
    record.entry.offset = static_cast<int>(offset);
    record.entry.size = static_cast<int>(std::min<std::uint64_t>(record.dataSize, available));
    // A key that already exists is replaced, so the pack mounted last wins, as does the last of
    // two equal names within one pack.
    mDirectory.insert_or_assign(std::move(record.key), std::move(record.entry));
  }
  return true;
}

std::vector<std::string> PakInterface::EntryKeys() const {
  std::vector<std::string> keys;
  keys.reserve(mDirectory.size());
  // The map yields keys in byte order, and each pack's own entry is among them.
  for (const auto& entry : mDirectory) keys.push_back(entry.first);
  return keys;
}

PakFileHandle* PakInterface::OpenFileVariant(const char*, const char*) { return nullptr; }

// The pack lookup uses the normalised key, while the disk fallback gets the name as the caller
// wrote it. The caller owns the result and must give it to CloseFile.
PakFileHandle* PakInterface::OpenFile(const char* name, const char* mode) {
  if (name == nullptr || mode == nullptr) return nullptr;
  if (IsReadMode(mode)) {
    const std::string key = NormalizePakPath(name);
    if (key.size() <= kPakMaxKeyLength) {
      auto it = mDirectory.find(key);
      // The handle points into the map, whose nodes do not move when more packs are mounted.
      if (it != mDirectory.end()) return new PakFileHandle{&it->second, 0, nullptr};
    }
  }
  std::FILE* file = plat::fopen(name, mode);
  if (file == nullptr) return nullptr;
  return new PakFileHandle{nullptr, 0, file};
}

int PakInterface::CloseFile(PakFileHandle* handle) {
  if (handle == nullptr) return EOF;
  if (handle->file != nullptr) std::fclose(handle->file);
  delete handle;
  return 0;
}

// For pack entries a target outside the data is clamped rather than refused: with size 100 and
// position 90, moving on by 50 lands at 100, and SEEK_SET with -5 lands at 0. An unknown origin
// leaves the position as it is.
int PakInterface::Seek(PakFileHandle* handle, long offset, int origin) {
  if (handle == nullptr) return -1;
  if (handle->entry == nullptr) return std::fseek(handle->file, offset, origin);
  std::int64_t position = handle->position;
  switch (origin) {
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position += offset; break;
    case SEEK_END: position = std::int64_t{handle->entry->size} + offset; break;
    default: break;
  }
  // Read subtracts the position from the size as unsigned, so it relies on the position staying
  // between 0 and the size.
  handle->position = static_cast<int>(std::clamp<std::int64_t>(position, 0, handle->entry->size));
  return 0;
}

int PakInterface::Tell(PakFileHandle* handle) {
  if (handle == nullptr) return -1;
  if (handle->entry == nullptr) return static_cast<int>(std::ftell(handle->file));
  return handle->position;
}

// Copies raw bytes, carriage returns included, unlike GetChar and GetLine. Null handles and counts
// of zero or less read nothing.
int PakInterface::Read(void* buffer, int elementSize, int count, PakFileHandle* handle) {
  if (handle == nullptr || elementSize <= 0 || count <= 0) return 0;
  if (handle->entry == nullptr) {
    return static_cast<int>(std::fread(buffer, static_cast<std::size_t>(elementSize),
                                       static_cast<std::size_t>(count), handle->file));
  }
  const std::size_t wanted = static_cast<std::size_t>(elementSize) * static_cast<std::size_t>(count);
  const std::size_t left = static_cast<std::size_t>(handle->entry->size - handle->position);
  const std::size_t n = std::min(wanted, left);
  Descramble(static_cast<std::uint8_t*>(buffer), EntryBytes(handle->entry) + handle->position, n);
  // The position moves by all bytes copied, the result counts whole elements: three elements of 4
  // bytes with 10 bytes left copy 10 and return 2.
  handle->position += static_cast<int>(n);
  return static_cast<int>(n / static_cast<std::size_t>(elementSize));
}

// Carriage returns in a pack entry are skipped whatever mode it was opened with, so a\r\n is read
// as a and \n.
int PakInterface::GetChar(PakFileHandle* handle) {
  if (handle == nullptr) return EOF;
  if (handle->entry == nullptr) return std::fgetc(handle->file);
  const std::uint8_t* bytes = EntryBytes(handle->entry);
  while (handle->position < handle->entry->size) {
    const int c = bytes[handle->position++] ^ kPakScrambleByte;
    if (c != '\r') return c;
  }
  return EOF;
}

int PakInterface::UngetChar(int ch, PakFileHandle* handle) {
  if (handle == nullptr) return EOF;
  if (handle->entry == nullptr) return std::ungetc(ch, handle->file);
  // The character itself is not stored: the next read yields the pack's own byte again, so this
  // suits pushing back the character just read. At position 0 nothing moves.
  if (handle->position > 0) --handle->position;
  return ch;
}

// Returns the buffer untouched and reads nothing.
char* PakInterface::GetLineVariant(char* buffer, int, PakFileHandle*) { return buffer; }

// Follows fgets: the newline is kept and size includes the terminator. With size 4, the text
// abcdef gives abc and leaves def for the next call.
char* PakInterface::GetLine(char* buffer, int size, PakFileHandle* handle) {
  if (handle == nullptr || buffer == nullptr || size < 1) return nullptr;
  if (handle->entry == nullptr) return std::fgets(buffer, size, handle->file);
  const std::uint8_t* bytes = EntryBytes(handle->entry);
  int stored = 0;
  while (stored < size - 1 && handle->position < handle->entry->size) {
    const char c = static_cast<char>(bytes[handle->position++] ^ kPakScrambleByte);
    // A dropped carriage return takes no room in the buffer but does advance the position.
    if (c == '\r') continue;
    buffer[stored++] = c;
    if (c == '\n') break;
  }
  // Null means the end was reached with nothing stored. A size of 1 before the end gives an empty
  // string instead.
  if (stored == 0 && handle->position >= handle->entry->size) return nullptr;
  buffer[stored] = '\0';
  return buffer;
}

int PakInterface::AtEnd(PakFileHandle* handle) {
  if (handle == nullptr) return 1;
  if (handle->entry == nullptr) return std::feof(handle->file);
  // True as soon as the last byte is consumed, whereas feof turns true after a read has already
  // run into the end.
  return handle->position >= handle->entry->size ? 1 : 0;
}

bool PakInterface::FindPakEntryMatch(PakSearch* search, w32::WIN32_FIND_DATAA* out) {
  const std::string& pattern = search->pattern;
  const std::size_t star = pattern.find('*');
  if (star == std::string::npos || pattern.size() > kPakMaxKeyLength) return false;
  const std::string_view prefix = std::string_view(pattern).substr(0, star);
  const std::string_view suffix = std::string_view(pattern).substr(star + 1);

  auto it = mDirectory.begin();
  // The search resumes just after the last key it reported, which makes each call yield the
  // following match.
  if (!search->lastKey.empty()) {
    it = mDirectory.find(search->lastKey);
    if (it == mDirectory.end()) return false;
    ++it;
  }
  for (; it != mDirectory.end(); ++it) {
    const std::string_view key = it->first;
    if (!key.starts_with(prefix)) continue;
    // An empty suffix or .* accepts any ending, so names without a dot match too.
    if (!suffix.empty() && suffix != ".*" && !key.ends_with(suffix)) continue;

    const PakEntry& entry = it->second;
    // The last characters of the key, as many as the suffix has, decide the attribute: a separator
    // among them marks a directory. For the suffix .PNG the tail is .PNG and the attribute is 0.
    const std::string_view tail =
        key.size() > suffix.size() ? key.substr(key.size() - suffix.size()) : key;
    out->dwFileAttributes =
        tail.find('\\') != std::string_view::npos ? w32::FILE_ATTRIBUTE_DIRECTORY : 0;
    out->ftCreationTime = entry.fileTime;
    out->ftLastAccessTime = entry.fileTime;
    out->ftLastWriteTime = entry.fileTime;
    out->nFileSizeLow = static_cast<w32::DWORD>(entry.size);
    // The reported name comes from the entry rather than the key, which keeps its letter case.
    const std::size_t slash = entry.name.rfind('\\');
    const std::string fileName =
        slash == std::string::npos ? entry.name : entry.name.substr(slash + 1);
    const std::size_t length = std::min<std::size_t>(fileName.size(), w32::MAX_PATH - 1);
    std::memcpy(out->cFileName, fileName.data(), length);
    out->cFileName[length] = '\0';
    search->lastKey = it->first;
    return true;
  }
  return false;
}

// Returns a PakSearch as the handle, so it belongs to FindNext and EndFind and not to the
// platform's own search calls.
w32::HANDLE PakInterface::FindFirst(const char* pattern, w32::WIN32_FIND_DATAA* out) {
  if (pattern == nullptr || out == nullptr) return w32::INVALID_HANDLE_VALUE;
  auto* search = new PakSearch;
  search->pattern = NormalizePakPath(pattern);
  if (!FindPakEntryMatch(search, out)) {
    search->diskSearch = w32::FindFirstFileA(search->pattern.c_str(), out);
    if (search->diskSearch == w32::INVALID_HANDLE_VALUE) {
      delete search;
      return w32::INVALID_HANDLE_VALUE;
    }
  }
  return search;
}

// Continues through the pack matches, then opens the disk search and stays with it. A file present
// in both places is reported by both.
bool PakInterface::FindNext(w32::HANDLE handle, w32::WIN32_FIND_DATAA* out) {
  if (!IsValidSearch(handle) || out == nullptr) return false;
  PakSearch* search = AsSearch(handle);
  if (search->diskSearch != w32::INVALID_HANDLE_VALUE) {
    return w32::FindNextFileA(search->diskSearch, out) != w32::FALSE;
  }
  if (FindPakEntryMatch(search, out)) return true;
  search->diskSearch = w32::FindFirstFileA(search->pattern.c_str(), out);
  return search->diskSearch != w32::INVALID_HANDLE_VALUE;
}

bool PakInterface::EndFind(w32::HANDLE handle) {
  if (!IsValidSearch(handle)) return true;
  PakSearch* search = AsSearch(handle);
  // A search that ended among the pack entries has no disk search to close.
  if (search->diskSearch != w32::INVALID_HANDLE_VALUE) w32::FindClose(search->diskSearch);
  delete search;
  return true;
}

// The static is initialised once even when several threads arrive together, and the object is not
// deleted, so its mapped packs stay usable until the process ends.
PakInterface* GetPakInterface() {
  static PakInterface* const instance = [] {
    tMakingProcessInstance = true;
    auto* made = new PakInterface();
    tMakingProcessInstance = false;
    return made;
  }();
  return instance;
}

bool MountPak(const std::string& path) { return GetPakInterface()->MountPak(path); }

PakInterfaceBase* PublishedPakInterface() {
  auto* slot = PublicationSlot();
  return slot != nullptr ? slot->load() : nullptr;
}

PakInterfaceBase* FindPakInterface() {
  GetPakInterface();
  return PublishedPakInterface();
}

// Finding the previous object first also makes the process's instance. If that happened later,
// under a null replacement, its constructor would find the slot empty and publish itself within
// the scope.
ScopedPakPublication::ScopedPakPublication(PakInterfaceBase* replacement)
    : mPrevious(FindPakInterface()) {
  Publish(replacement);
}

// Nested scopes must end in reverse order of their start, or an older value is put back over a
// newer one.
ScopedPakPublication::~ScopedPakPublication() { Publish(mPrevious); }

}  // namespace Wexo
