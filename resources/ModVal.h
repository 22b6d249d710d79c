#pragma once
// Tunable source constants: a constant written in a source file leaves a tagged site in the
// program image; on request the source files of registered sites are read again and each
// constant's current value is stored in the site's entry, where the running code reads it.
//
// A site is a flag byte (non-zero while unregistered), the 8-byte address of its entry, then
// the tag text: "WEXOMODVAL", the source path, a decimal counter, ',' and the decimal source
// line, ending with a NUL. No code of the program declares one; the facility still scans, keeps
// its tables and answers the reload request.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace Wexo {

struct ModValEntry {
  std::uint8_t mSetByReload = 0;
  int mInt = 0;
  double mDouble = 0.0;
  std::string mString;
};

// Seconds since 1970 of the newest source file seen by a reload; 0 until the first request.
extern std::int64_t gModValReloadTime;

// Identifiers an integer constant may be written as.
std::map<std::string, int>& ModValNamedValues();

namespace ModVal {

inline constexpr char kTag[] = "WEXOMODVAL";
inline constexpr std::size_t kTagLength = 10;
// Where the tag text starts in a site: after the flag byte and the entry address.
inline constexpr std::size_t kTagOffset = 1 + sizeof(void*);
inline constexpr int kMaxLineLength = 8192;

struct SiteRef {
  const void* site = nullptr;
  int line = 0;
};

// The sites of one source file, by counter.
struct FileSites {
  bool used = false;
  std::map<int, SiteRef> sites;
};

// By source path; created on first use, kept to the end of the process.
std::map<std::string, FileSites>& GetEntryMap();

bool ReloadChangedSources();
void RegisterSite(const void* site);
ModValEntry* CreateEntryAt(const void* site);
// Whether the site's flag byte is cleared, and the entry it holds (null while unregistered).
bool IsSiteRegistered(const void* site);
ModValEntry* SiteEntry(const void* site);

// Searches the program's committed, readable image regions; stops after the first block of
// adjacent regions in which a site was recorded.
void ScanCodeImage();
// Records every site whose tag lies in the block; returns how many.
int ScanTags(const unsigned char* block, std::size_t size);
// The next tag at or after `from`, or null.
const unsigned char* FindTag(const unsigned char* from, const unsigned char* end);
// Cuts "counter,line" off the end of the text, leaving the source path.
bool SplitTagSuffix(std::string& text, int& counter, int& line);

// Parse the text after a constant's opening parenthesis.
bool ParseStringValue(const char* text, std::string& value);
bool ParseIntValue(const char* text, int& value);
bool ParseDoubleValue(const char* text, double& value);

// Reads one source file again and stores the constants of its sites; an error shows its box
// and gives false.
bool ReparseFile(const std::string& path, FileSites& file);

}  // namespace ModVal

}  // namespace Wexo
