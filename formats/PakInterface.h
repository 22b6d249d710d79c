#pragma once
// The pack file layer: every file the program reads goes through one stdio-like object that
// looks in the mounted packs first and on the disk second. One instance exists in the process
// and is published in a small named block, where the file functions of PakFile.h find it.

#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "platform/w32/files.h"
#include "platform/w32/types.h"

namespace Wexo {

// One mounted pack: the open file, its mapping and the read-only view of the whole file.
struct PakArchive {
  w32::HANDLE fileHandle = nullptr;
  w32::HANDLE mappingHandle = nullptr;
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
};

// One directory entry; offset and size always lie within the archive's mapped bytes.
struct PakEntry {
  PakArchive* archive = nullptr;
  std::string name;  // as stored in the pack, letter case kept
  w32::FILETIME fileTime{};
  int offset = 0;
  int size = 0;
};

// An open file: a pack entry (file null) or a disk file (entry null).
struct PakFileHandle {
  PakEntry* entry = nullptr;
  int position = 0;
  std::FILE* file = nullptr;
};

// The record behind a search handle.
struct PakSearch {
  w32::HANDLE diskSearch = w32::INVALID_HANDLE_VALUE;
  std::string lastKey;  // empty before the first pack match
  std::string pattern;  // normalised
};

class PakInterfaceBase {
 public:
  virtual PakFileHandle* OpenFileVariant(const char* name, const char* mode) = 0;
  virtual PakFileHandle* OpenFile(const char* name, const char* mode) = 0;
  virtual int CloseFile(PakFileHandle* handle) = 0;
  virtual int Seek(PakFileHandle* handle, long offset, int origin) = 0;
  virtual int Tell(PakFileHandle* handle) = 0;
  virtual int Read(void* buffer, int elementSize, int count, PakFileHandle* handle) = 0;
  virtual int GetChar(PakFileHandle* handle) = 0;
  virtual int UngetChar(int ch, PakFileHandle* handle) = 0;
  virtual char* GetLineVariant(char* buffer, int size, PakFileHandle* handle) = 0;
  virtual char* GetLine(char* buffer, int size, PakFileHandle* handle) = 0;
  virtual int AtEnd(PakFileHandle* handle) = 0;
  // Returns the search handle, or INVALID_HANDLE_VALUE (-1) when nothing matches.
  virtual w32::HANDLE FindFirst(const char* pattern, w32::WIN32_FIND_DATAA* out) = 0;
  virtual bool FindNext(w32::HANDLE search, w32::WIN32_FIND_DATAA* out) = 0;
  virtual bool EndFind(w32::HANDLE search) = 0;

 protected:
  // Objects are never deleted through the base: the published one lives as long as the process.
  PakInterfaceBase() = default;
  ~PakInterfaceBase() = default;
};

class PakInterface final : public PakInterfaceBase {
 public:
  // Publishes the new object when nothing is published yet.
  PakInterface();
  // Unmaps every pack this object mounted and withdraws its publication. The process's own
  // instance is never destroyed; separate objects (a fuzz target's) clean up after themselves.
  ~PakInterface();
  PakInterface(const PakInterface&) = delete;
  PakInterface& operator=(const PakInterface&) = delete;

  bool MountPak(const std::string& path);

  // The keys of every entry, in directory order (for tools and for checking a pack).
  std::vector<std::string> EntryKeys() const;

  PakFileHandle* OpenFileVariant(const char* name, const char* mode) override;
  PakFileHandle* OpenFile(const char* name, const char* mode) override;
  int CloseFile(PakFileHandle* handle) override;
  int Seek(PakFileHandle* handle, long offset, int origin) override;
  int Tell(PakFileHandle* handle) override;
  int Read(void* buffer, int elementSize, int count, PakFileHandle* handle) override;
  int GetChar(PakFileHandle* handle) override;
  int UngetChar(int ch, PakFileHandle* handle) override;
  char* GetLineVariant(char* buffer, int size, PakFileHandle* handle) override;
  char* GetLine(char* buffer, int size, PakFileHandle* handle) override;
  int AtEnd(PakFileHandle* handle) override;
  w32::HANDLE FindFirst(const char* pattern, w32::WIN32_FIND_DATAA* out) override;
  bool FindNext(w32::HANDLE search, w32::WIN32_FIND_DATAA* out) override;
  bool EndFind(w32::HANDLE search) override;

 private:
  bool FindPakEntryMatch(PakSearch* search, w32::WIN32_FIND_DATAA* out);

  std::list<PakArchive> mArchives;
  std::map<std::string, PakEntry> mDirectory;
};

// The directory key of a path: separators folded to single '\\', parent steps applied,
// letters upper-cased, the current folder's drive prefix dropped.
std::string NormalizePakPath(const std::string& path);
std::string ToUpperCopy(const std::string& text);

// The process's one PakInterface, made on first use (which publishes it).
PakInterface* GetPakInterface();

// Mounts a pack into the process's one PakInterface.
bool MountPak(const std::string& path);

// The object published in the process, or null. Makes the process's instance first, so the
// stdio fallback of the file functions is taken only while a test withdraws the publication.
PakInterfaceBase* FindPakInterface();

// What the shared block holds right now, without making anything.
PakInterfaceBase* PublishedPakInterface();

// Test hook: publishes `replacement` (null: nothing) for the object's lifetime, then restores
// what was published before.
class ScopedPakPublication {
 public:
  explicit ScopedPakPublication(PakInterfaceBase* replacement);
  ~ScopedPakPublication();
  ScopedPakPublication(const ScopedPakPublication&) = delete;
  ScopedPakPublication& operator=(const ScopedPakPublication&) = delete;

 private:
  PakInterfaceBase* mPrevious;
};

}  // namespace Wexo
