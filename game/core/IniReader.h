#pragma once
// The INI reader of the level world: one question at a time (one key of one section of one
// file), answered from a copy of the last file asked for (of every file asked for while an
// IniReadScope lives). Files are read from the disk as raw bytes, never through the pack layer.
//
// As the reader sees a file: a section header is the text between "[" and "]"; its body runs up
// to the next "[" anywhere, even inside a value. A body line "name = value" defines a key. There
// are no comments. Names match when the file's text with every blank (space, tab, CR, LF, NUL)
// removed equals the requested name byte for byte, so a requested name holding a blank is never
// found. The first matching section and the first matching key win.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Wexo {

// Longest file name the reader takes; the cache keeps the name with its NUL.
constexpr int kLoadedFileNameMax = 64;
// The caller's buffer of IniGetSectionNames.
constexpr int kIniSectionListSize = 10000;

// A whole file in memory: its name (NUL-terminated), the bytes held (no terminator added).
struct LoadedFile {
  char name[kLoadedFileNameMax + 1] = {};
  std::int32_t length = 0;
  std::unique_ptr<std::uint8_t[]> data;
};

// The longest settings file read: hundreds of times the largest the game holds. A longer one is
// damaged and read not at all.
constexpr std::size_t kLargestIniFile = 4 * 1024 * 1024;

// Reads the file the record names. True when at least one byte was read: `data` and `length`
// then hold the file. A missing file leaves both untouched; an empty one sets length 0 with no
// data; one longer than kLargestIniFile leaves both untouched with errno EFBIG. All give false.
bool LoadWholeFile(LoadedFile& file);

// The reader's slot, empty at start: the file asked for last. Outside a scope, asking for another
// file drops the held one.
extern LoadedFile gIniCache;
// Drops the held file (no name, no data, length 0) and those a scope keeps, for the
// application's shutdown.
void IniFreeCache();

// While one lives, the reader keeps every file asked for, not only the last: a file asked for
// again is answered from the copy read first, and a file that failed to load is not looked for
// again. So objects whose classes read keys of several files in turn read each file once per
// scope, not once per switch. The answers equal the one-slot reader's as long as no file is
// written, removed or created while the scope lives. The kept files are dropped when the
// outermost scope ends; the slot then keeps the last file asked for, as without a scope. Scopes
// may nest.
class IniReadScope {
 public:
  IniReadScope();
  ~IniReadScope();
  IniReadScope(const IniReadScope&) = delete;
  IniReadScope& operator=(const IniReadScope&) = delete;
};

// Several keys of one section of one file, each answered as the getter of the same name below
// answers it (those getters are built on this): the section's name is hashed once and matched
// once against the file, not again for every key. Keeps the two pointers given, which must
// outlive it. Any file may be asked for in between; the next key reopens this one.
class IniSection {
 public:
  IniSection(const char* file, const char* section);

  bool GetString(const char* key, char* buffer, int size);
  // As GetString, but a value of `size` characters or more is cut to its first size - 1.
  bool GetCutString(const char* key, char* buffer, int size);
  bool GetInt(const char* key, std::int32_t& result);
  bool GetFloat(const char* key, float& result);
  std::int16_t GetIntOrDefault(const char* key);

 private:
  // Where a section's keys are in the held file's index: the hash its keys' hashes start from,
  // and its header once a key's hash led to it (-1 before).
  struct Place {
    std::uint64_t mPrefix = 0;
    int mHeader = -1;
  };

  // Makes the file the held one. While the index seen last is held, it is this file's.
  bool Open();
  // The key's value, [start, end) of the held file.
  bool FindText(Place& place, const char* section, const char* key, int& start, int& end);
  // What IniGetString answers for the section the place stands for; with `cut`, what
  // IniGetCutString answers.
  bool CopyValue(Place& place, const char* section, const char* key, char* buffer, int size, bool cut = false);

  const char* mFile;
  const char* mSection;
  // The index the places were found in; 0 for none.
  std::uint64_t mIndex = 0;
  Place mPlace;
  Place mDefault;
};

// Copies the key's value into the caller's `size` bytes, NUL-terminated. All `size` bytes are
// zeroed first, so the buffer holds an empty text after any failure. The value starts after the
// blanks that follow "=" and runs to the line end or the end of the file; blanks inside and at
// its end are kept. False when the file, the section or the key is missing, or when the value
// has `size` characters or more. A file name longer than kLoadedFileNameMax is refused.
bool IniGetString(const char* file, const char* section, const char* key, char* buffer, int size);
// The same, except that a value of `size` characters or more is not a failure: its first
// size - 1 characters are kept.
bool IniGetCutString(const char* file, const char* section, const char* key, char* buffer, int size);

// The value, of at most 10 characters, read as atoi reads it (saturating at the int32 limits;
// true also when the text holds no number). A failure leaves `result` unchanged.
bool IniGetInt(const char* section, const char* key, const char* file, std::int32_t& result);
// The same read as atof.
bool IniGetFloat(const char* section, const char* key, const char* file, float& result);

// The key's value as an integer; when the key is missing or empty, the same key of section
// "default" of the file; else 0. Kept to its low 16 bits.
std::int16_t IniGetIntOrDefault(const char* file, const char* section, const char* key);

// Fills the caller's kIniSectionListSize bytes with the names of all section headers in file
// order, exactly as they stand, each ended by a NUL, the list ended by one more NUL. The list
// stops before a name that would not fit; a missing file gives an empty list.
void IniGetSectionNames(const char* file, char* buffer);

// What is wrong with `file`, one of the program's own INI files, when it is there but is no INI
// text: something other than a file (a named pipe, a folder), a file that cannot be read ("it is
// unreadable (REASON)"), or a file holding a byte no text holds (a control character other than
// tab, CR and LF) or no section header, or a file longer than kLargestIniFile. Empty when it is
// missing, empty or INI text. The reader answers such a
// file as it answers any, so its keys all seem missing and the game would go on silently on its
// defaults.
std::string IniFileFault(const char* file);
// Reports, on stderr and to the application (ProblemReport.h), that the program's own data file
// `file` (named as the disk spells it) is damaged, what is wrong (`fault`, as IniFileFault says
// it) and what the game does without it (`without`, a sentence). The game goes on.
void TellOfDamagedDataFile(const char* file, const std::string& fault, const std::string& without);

}  // namespace Wexo
