#include "game/world/IniReader.h"

#include <cstdlib>
#include <cstring>

#include "base/FileUtils.h"
#include "base/StringUtils.h"

namespace Wexo {

LoadedFile gIniCache;

namespace {

constexpr int kNotFound = -1;
// A number value holds at most 10 characters.
constexpr int kNumberBufferSize = 11;
constexpr int kSharedTextSize = 512;

bool IsBlank(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

// Open IniReadScopes, and whether the held name failed to load inside one.
int gReadScopes = 0;
bool gHeldNameMissing = false;

// Makes the cache hold `file`; a name already held is never read again.
bool IniOpen(const char* file) {
  if (file == nullptr) return false;
  const std::size_t nameLength = std::strlen(file);
  // The cache keeps 64 characters: a longer name would be cut and another file opened.
  if (nameLength > static_cast<std::size_t>(kLoadedFileNameMax)) return false;
  const bool differs = std::strcmp(file, gIniCache.name) != 0;
  if (differs && gIniCache.data) {
    gIniCache.data.reset();
    gIniCache.length = 0;
  }
  if (differs || !gIniCache.data) {
    if (!differs && gHeldNameMissing && gReadScopes > 0) return false;
    std::memcpy(gIniCache.name, file, nameLength + 1);
    // A failure keeps the name with no data, so the next request tries again.
    const bool loaded = LoadWholeFile(gIniCache);
    gHeldNameMissing = !loaded;
    return loaded;
  }
  return true;
}

// The range's bytes with every blank removed equal the name.
bool IniNameMatches(const char* name, int begin, int end) {
  const std::uint8_t* text = gIniCache.data.get();
  const auto* wanted = reinterpret_cast<const std::uint8_t*>(name);
  for (int i = begin; i < end; ++i) {
    if (IsBlank(text[i])) continue;
    if (*wanted == '\0' || *wanted != text[i]) return false;
    ++wanted;
  }
  return *wanted == '\0';
}

// Calls visit(name begin, name end, body begin) for every header in file order until it returns
// true; the section search and the section list share this scan.
template <typename Visit>
int IniScanHeaders(Visit visit) {
  const std::uint8_t* text = gIniCache.data.get();
  int open = kNotFound;
  for (int i = 0; i < gIniCache.length; ++i) {
    if (text[i] == '[') {
      // A second "[" before the "]" belongs to the name.
      if (open == kNotFound) open = i + 1;
    } else if (text[i] == ']' && open != kNotFound) {
      if (visit(open, i)) return i + 1;
      open = kNotFound;
    }
  }
  return kNotFound;
}

int IniFindSection(const char* name) {
  return IniScanHeaders([name](int begin, int end) { return IniNameMatches(name, begin, end); });
}

// The position after the matching key's "=", or kNotFound.
int IniFindKey(int body, const char* key) {
  const std::uint8_t* text = gIniCache.data.get();
  const int length = gIniCache.length;
  int i = body;
  for (;;) {
    while (i < length && IsBlank(text[i])) ++i;
    const int start = i;
    while (i < length && text[i] != '=' && text[i] != '\n' && text[i] != '[') ++i;
    if (i >= length || text[i] == '[') return kNotFound;
    // A non-matching "=" ends the candidate as a line feed does: what follows is a new one.
    if (text[i] == '=' && IniNameMatches(key, start, i)) return i + 1;
    ++i;
  }
}

}  // namespace

bool LoadWholeFile(LoadedFile& file) {
  std::unique_ptr<std::uint8_t[]> data;
  std::int32_t length = 0;
  if (!ReadWholeFileBytes(file.name, data, length)) return false;
  file.data = std::move(data);
  file.length = length;
  return length > 0;
}

void IniFreeCache() {
  gIniCache.data.reset();
  gIniCache.length = 0;
  gIniCache.name[0] = '\0';
  gHeldNameMissing = false;
}

IniReadScope::IniReadScope() {
  // Only a failure inside the scope counts.
  if (gReadScopes++ == 0) gHeldNameMissing = false;
}

IniReadScope::~IniReadScope() {
  // Outside every scope a missing file is looked for on each question again.
  if (--gReadScopes == 0) gHeldNameMissing = false;
}

bool IniGetString(const char* file, const char* section, const char* key, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return false;
  std::memset(buffer, 0, static_cast<std::size_t>(size));
  if (section == nullptr || key == nullptr || !IniOpen(file)) return false;
  const int body = IniFindSection(section);
  if (body == kNotFound) return false;
  int i = IniFindKey(body, key);
  if (i == kNotFound) return false;
  const std::uint8_t* text = gIniCache.data.get();
  const int length = gIniCache.length;
  while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\0')) ++i;
  const int start = i;
  while (i < length && text[i] != '\r' && text[i] != '\n') ++i;
  if (i - start >= size) return false;
  std::memcpy(buffer, text + start, static_cast<std::size_t>(i - start));
  return true;
}

bool IniGetInt(const char* section, const char* key, const char* file, std::int32_t& result) {
  char text[kNumberBufferSize];
  if (!IniGetString(file, section, key, text, kNumberBufferSize)) return false;
  result = AtoiSaturated(text);
  return true;
}

bool IniGetFloat(const char* section, const char* key, const char* file, float& result) {
  char text[kNumberBufferSize];
  if (!IniGetString(file, section, key, text, kNumberBufferSize)) return false;
  result = static_cast<float>(std::strtod(text, nullptr));
  return true;
}

std::int16_t IniGetIntOrDefault(const char* file, const char* section, const char* key) {
  char text[kSharedTextSize];
  std::int32_t value = 0;
  if (IniGetString(file, section, key, text, kSharedTextSize) && text[0] != '\0') {
    value = AtoiSaturated(text);
  } else if (!IniGetInt("default", key, file, value)) {
    value = 0;
  }
  return static_cast<std::int16_t>(value);
}

void IniGetSectionNames(const char* file, char* buffer) {
  if (buffer == nullptr) return;
  std::memset(buffer, 0, kIniSectionListSize);
  if (!IniOpen(file)) return;
  const std::uint8_t* text = gIniCache.data.get();
  int used = 0;
  IniScanHeaders([&](int begin, int end) {
    const int length = end - begin;
    // The name, its NUL and the list's closing NUL must fit.
    if (length + 2 > kIniSectionListSize - used) return true;
    std::memcpy(buffer + used, text + begin, static_cast<std::size_t>(length));
    used += length + 1;
    return false;
  });
}

}  // namespace Wexo
