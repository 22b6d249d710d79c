#include "game/core/IniReader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/FileUtils.h"
#include "base/PathUtils.h"
#include "base/StringUtils.h"
#include "game/core/ProblemReport.h"

namespace Wexo {

LoadedFile gIniCache;

namespace {

constexpr int kNotFound = -1;
// A number value holds at most 10 characters.
constexpr int kNumberBufferSize = 11;
constexpr int kSharedTextSize = 512;

bool IsBlank(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

// A header's name: the file's bytes [begin, end), blanks not yet removed. Its body runs from
// after the "]" to `bodyEnd`, the next "[" or the end of the file.
struct IniHeader {
  int begin;
  int end;
  int bodyEnd;
  std::uint64_t hash;
};

// One key of a section: its name's bytes [begin, end), the name's length without blanks, and
// where its value starts (the character after its "="). `hash` covers the section's name and the
// key's, blanks removed.
struct IniKey {
  std::uint64_t hash;
  int header;
  int begin;
  int end;
  int length;
  int value;
};

// The held file's keys, found once when the file is read so that a question looks its key up
// instead of scanning the file from the top. Only the first header of a name has keys here, in
// file order. `slots` is a hash table of indexes into `keys` (-1 when free, a power of two long,
// at most half full) probed linearly, so of two keys with one hash the earlier comes first.
struct IniIndex {
  std::vector<IniHeader> headers;
  std::vector<IniKey> keys;
  std::vector<int> slots;
  // Tells this index from every other one built, so that a section found in it is known to
  // stand where it stood; 0 for no index.
  std::uint64_t serial = 0;
};

// A file a read scope put aside when another was asked for; `missing` when it failed to load
// inside the scope.
struct IniParkedFile {
  LoadedFile file;
  IniIndex index;
  bool missing;
};

IniIndex gIniIndex;
// Open IniReadScopes, and whether the held name failed to load inside one.
int gReadScopes = 0;
bool gHeldNameMissing = false;
// The other files asked for while a scope lives, dropped when the outermost one ends.
std::vector<IniParkedFile> gParkedFiles;
std::uint64_t gIndexesBuilt = 0;

constexpr std::uint64_t kHashStart = 14695981039346656037ull;
// Stands between the section's name and the key's in their hash. Equal hashes are always
// checked against the names, so a collision costs a comparison, never a wrong answer.
constexpr std::uint8_t kHashSeparator = ' ';

constexpr std::uint64_t IniHashByte(std::uint64_t hash, std::uint8_t c) { return (hash ^ c) * 1099511628211ull; }

// A name's hash, continued from a given one, and its length, both without blanks.
struct IniNameHash {
  std::uint64_t hash;
  int length;
};

IniNameHash IniHashRange(std::uint64_t hash, int begin, int end) {
  const std::uint8_t* text = gIniCache.data.get();
  int length = 0;
  for (int i = begin; i < end; ++i) {
    if (IsBlank(text[i])) continue;
    hash = IniHashByte(hash, text[i]);
    ++length;
  }
  return {hash, length};
}

constexpr IniNameHash IniHashName(std::uint64_t hash, const char* name) {
  int length = 0;
  for (; name[length] != '\0'; ++length) hash = IniHashByte(hash, static_cast<std::uint8_t>(name[length]));
  return {hash, length};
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

// The two ranges hold the same name once their blanks are removed.
bool IniRangesMatch(int begin, int end, int otherBegin, int otherEnd) {
  const std::uint8_t* text = gIniCache.data.get();
  int j = otherBegin;
  for (int i = begin; i < end; ++i) {
    if (IsBlank(text[i])) continue;
    while (j < otherEnd && IsBlank(text[j])) ++j;
    if (j == otherEnd || text[j] != text[i]) return false;
    ++j;
  }
  while (j < otherEnd && IsBlank(text[j])) ++j;
  return j == otherEnd;
}

// The position of the first `c` in [from, end) of the held file, else `end`.
int IniFind(std::uint8_t c, int from, int end) {
  const std::uint8_t* text = gIniCache.data.get();
  const void* found = std::memchr(text + from, c, static_cast<std::size_t>(end - from));
  return found != nullptr ? static_cast<int>(static_cast<const std::uint8_t*>(found) - text) : end;
}

// The position of the first `a` or `b` in [from, end) of the held file, else `end`. Sixteen bytes
// a step where SSE2 is there: most of a file is values, which the index reads only here.
int IniFindEither(std::uint8_t a, std::uint8_t b, int from, int end) {
  const std::uint8_t* text = gIniCache.data.get();
  int i = from;
#if defined(__SSE2__)
  const __m128i wantA = _mm_set1_epi8(static_cast<char>(a));
  const __m128i wantB = _mm_set1_epi8(static_cast<char>(b));
  for (; end - i >= 16; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const auto hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, wantA), _mm_cmpeq_epi8(chunk, wantB))));
    if (hits != 0) return i + std::countr_zero(hits);
  }
#endif
  for (; i < end; ++i) {
    if (text[i] == a || text[i] == b) return i;
  }
  return end;
}

// Calls visit(name begin, name end, body end) for every header in file order until it returns
// true; the index and the section list share this scan.
template <typename Visit>
void IniScanHeaders(Visit visit) {
  const int length = gIniCache.length;
  for (int open = IniFind('[', 0, length); open < length;) {
    // A second "[" before the "]" belongs to the name.
    const int close = IniFind(']', open + 1, length);
    if (close == length) return;
    const int next = IniFind('[', close + 1, length);
    if (visit(open + 1, close, next)) return;
    open = next;
  }
}

// Every key of the section `header`, in file order: a candidate name starts at a line's first
// non-blank character and runs to the next "="; the body ends at the first "[". A line feed or an
// "=" ends a candidate, so the text after an "=" on the same line is a further candidate.
void IniIndexKeys(int header, std::vector<IniKey>& keys) {
  const std::uint8_t* text = gIniCache.data.get();
  const IniHeader& h = gIniIndex.headers[static_cast<std::size_t>(header)];
  const std::uint64_t sectionHash = IniHashByte(h.hash, kHashSeparator);
  for (int i = h.end + 1; i < h.bodyEnd;) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    const int stop = IniFindEither('=', '\n', i, h.bodyEnd);
    if (stop < h.bodyEnd && text[stop] == '=') {
      const IniNameHash name = IniHashRange(sectionHash, i, stop);
      keys.push_back({name.hash, header, i, stop, name.length, stop + 1});
    }
    i = stop + 1;
  }
}

void IniIndexHeld() {
  std::vector<IniHeader>& headers = gIniIndex.headers;
  headers.clear();
  gIniIndex.keys.clear();
  IniScanHeaders([&](int begin, int end, int bodyEnd) {
    headers.push_back({begin, end, bodyEnd, IniHashRange(kHashStart, begin, end).hash});
    return false;
  });
  // A header whose name an earlier one holds has no keys: the first header of a name wins.
  std::vector<int> order(headers.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const auto ha = headers[static_cast<std::size_t>(a)].hash, hb = headers[static_cast<std::size_t>(b)].hash;
    return ha != hb ? ha < hb : a < b;
  });
  std::vector<bool> shadowed(headers.size(), false);
  for (std::size_t run = 0; run < order.size();) {
    std::size_t runEnd = run + 1;
    const std::uint64_t hash = headers[static_cast<std::size_t>(order[run])].hash;
    while (runEnd < order.size() && headers[static_cast<std::size_t>(order[runEnd])].hash == hash) ++runEnd;
    for (std::size_t i = run + 1; i < runEnd; ++i) {
      const IniHeader& later = headers[static_cast<std::size_t>(order[i])];
      for (std::size_t j = run; j < i && !shadowed[static_cast<std::size_t>(order[i])]; ++j) {
        const IniHeader& earlier = headers[static_cast<std::size_t>(order[j])];
        if (IniRangesMatch(later.begin, later.end, earlier.begin, earlier.end)) {
          shadowed[static_cast<std::size_t>(order[i])] = true;
        }
      }
    }
    run = runEnd;
  }
  for (std::size_t h = 0; h < headers.size(); ++h) {
    if (!shadowed[h]) IniIndexKeys(static_cast<int>(h), gIniIndex.keys);
  }
  std::size_t size = 8;
  while (size < 2 * gIniIndex.keys.size()) size *= 2;
  gIniIndex.slots.assign(size, -1);
  gIniIndex.serial = ++gIndexesBuilt;
  for (std::size_t k = 0; k < gIniIndex.keys.size(); ++k) {
    std::size_t slot = gIniIndex.keys[k].hash & (size - 1);
    while (gIniIndex.slots[slot] >= 0) slot = (slot + 1) & (size - 1);
    gIniIndex.slots[slot] = static_cast<int>(k);
  }
}

// Reads the file the slot names and indexes it.
bool IniLoadHeld() {
  const bool loaded = LoadWholeFile(gIniCache);
  gHeldNameMissing = !loaded;
  if (loaded) {
    IniIndexHeld();
  } else {
    gIniIndex = IniIndex();
  }
  return loaded;
}

void IniEmptySlot() {
  gIniCache.data.reset();
  gIniCache.length = 0;
  gIniCache.name[0] = '\0';
  gIniIndex = IniIndex();
  gHeldNameMissing = false;
}

// Inside a scope the held file moves aside instead of being dropped; a name that failed before
// the scope began is not worth keeping, as the next question for it reads it again anyway.
void IniParkHeld() {
  if (gIniCache.data || gHeldNameMissing) {
    gParkedFiles.push_back({std::move(gIniCache), std::move(gIniIndex), gHeldNameMissing});
  }
  IniEmptySlot();
}

// Makes the cache hold `file`; a name already held is never read again, nor, while a scope
// lives, one put aside.
bool IniOpen(const char* file) {
  if (file == nullptr) return false;
  const std::size_t nameLength = std::strlen(file);
  // The cache keeps 64 characters: a longer name would be cut and another file opened.
  if (nameLength > static_cast<std::size_t>(kLoadedFileNameMax)) return false;
  if (std::strcmp(file, gIniCache.name) == 0) {
    if (gIniCache.data) return true;
    if (gHeldNameMissing && gReadScopes > 0) return false;
    // A failure keeps the name with no data, so the next request tries again.
    return IniLoadHeld();
  }
  if (gReadScopes > 0) {
    IniParkHeld();
    const auto parked = std::find_if(gParkedFiles.begin(), gParkedFiles.end(),
                                     [file](const IniParkedFile& p) { return std::strcmp(file, p.file.name) == 0; });
    if (parked != gParkedFiles.end()) {
      gIniCache = std::move(parked->file);
      gIniIndex = std::move(parked->index);
      gHeldNameMissing = parked->missing;
      std::iter_swap(parked, gParkedFiles.end() - 1);
      gParkedFiles.pop_back();
      return gIniCache.data != nullptr;
    }
  } else {
    IniEmptySlot();
  }
  std::memcpy(gIniCache.name, file, nameLength + 1);
  return IniLoadHeld();
}

// What every key's hash starts from: the section's name and the separator.
constexpr std::uint64_t IniSectionPrefix(const char* section) {
  return IniHashByte(IniHashName(kHashStart, section).hash, kHashSeparator);
}

constexpr std::uint64_t kDefaultPrefix = IniSectionPrefix("default");

}  // namespace

bool LoadWholeFile(LoadedFile& file) {
  std::unique_ptr<std::uint8_t[]> data;
  std::int32_t length = 0;
  if (!ReadWholeFileBytes(file.name, data, length, kLargestIniFile)) return false;
  file.data = std::move(data);
  file.length = length;
  return length > 0;
}

void IniFreeCache() {
  IniEmptySlot();
  gParkedFiles.clear();
}

IniReadScope::IniReadScope() {
  // Only a failure inside the scope counts.
  if (gReadScopes++ == 0) gHeldNameMissing = false;
}

IniReadScope::~IniReadScope() {
  // Outside every scope a missing file is looked for on each question again.
  if (--gReadScopes == 0) {
    gHeldNameMissing = false;
    gParkedFiles.clear();
  }
}

IniSection::IniSection(const char* file, const char* section) : mFile(file), mSection(section) {
  if (section != nullptr) mPlace.mPrefix = IniSectionPrefix(section);
  mDefault.mPrefix = kDefaultPrefix;
}

bool IniSection::Open() {
  // Only a file read and indexed has a serial, and it keeps its index while held or parked.
  if (mIndex != 0 && mIndex == gIniIndex.serial) return true;
  if (!IniOpen(mFile)) return false;
  mIndex = gIniIndex.serial;
  mPlace.mHeader = kNotFound;
  mDefault.mHeader = kNotFound;
  return true;
}

// A requested name holding a blank finds nothing, as the file's names are matched with their
// blanks removed.
bool IniSection::FindText(Place& place, const char* section, const char* key, int& start, int& end) {
  if (section == nullptr || key == nullptr || !Open()) return false;
  const std::vector<int>& slots = gIniIndex.slots;
  const IniNameHash wanted = IniHashName(place.mPrefix, key);
  const std::uint8_t* text = gIniCache.data.get();
  const std::size_t mask = slots.size() - 1;
  for (std::size_t slot = wanted.hash & mask; slots[slot] >= 0; slot = (slot + 1) & mask) {
    const IniKey& found = gIniIndex.keys[static_cast<std::size_t>(slots[slot])];
    if (found.hash != wanted.hash || found.length != wanted.length) continue;
    if (found.header != place.mHeader) {
      // Only the first header of a name has keys, so the first whose name matches is the one.
      if (place.mHeader != kNotFound) continue;
      const IniHeader& header = gIniIndex.headers[static_cast<std::size_t>(found.header)];
      if (!IniNameMatches(section, header.begin, header.end)) continue;
      place.mHeader = found.header;
    }
    // A name written without blanks is compared whole; the lengths are equal already.
    const bool plain = found.end - found.begin == found.length;
    if (plain ? std::memcmp(text + found.begin, key, static_cast<std::size_t>(found.length)) != 0
              : !IniNameMatches(key, found.begin, found.end)) {
      continue;
    }
    // The value starts after the blanks that follow "=" and runs to the line end.
    const int length = gIniCache.length;
    int i = found.value;
    while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\0')) ++i;
    start = i;
    end = IniFindEither('\r', '\n', i, length);
    return true;
  }
  return false;
}

bool IniSection::CopyValue(Place& place, const char* section, const char* key, char* buffer, int size, bool cut) {
  if (buffer == nullptr || size <= 0) return false;
  std::memset(buffer, 0, static_cast<std::size_t>(size));
  int start = 0;
  int end = 0;
  if (!FindText(place, section, key, start, end)) return false;
  if (end - start >= size) {
    if (!cut) return false;
    end = start + size - 1;
  }
  std::memcpy(buffer, gIniCache.data.get() + start, static_cast<std::size_t>(end - start));
  return true;
}

bool IniSection::GetString(const char* key, char* buffer, int size) {
  return CopyValue(mPlace, mSection, key, buffer, size);
}

bool IniSection::GetCutString(const char* key, char* buffer, int size) {
  return CopyValue(mPlace, mSection, key, buffer, size, true);
}

bool IniSection::GetInt(const char* key, std::int32_t& result) {
  char text[kNumberBufferSize];
  if (!CopyValue(mPlace, mSection, key, text, kNumberBufferSize)) return false;
  result = AtoiSaturated(text);
  return true;
}

bool IniSection::GetFloat(const char* key, float& result) {
  char text[kNumberBufferSize];
  if (!CopyValue(mPlace, mSection, key, text, kNumberBufferSize)) return false;
  result = static_cast<float>(std::strtod(text, nullptr));
  return true;
}

std::int16_t IniSection::GetIntOrDefault(const char* key) {
  // What IniGetString would copy into the shared text, without zeroing all of it first.
  char text[kSharedTextSize];
  std::int32_t value = 0;
  int start = 0;
  int end = 0;
  if (FindText(mPlace, mSection, key, start, end) && end > start && end - start < kSharedTextSize) {
    std::memcpy(text, gIniCache.data.get() + start, static_cast<std::size_t>(end - start));
    text[end - start] = '\0';
    value = AtoiSaturated(text);
  } else if (CopyValue(mDefault, "default", key, text, kNumberBufferSize)) {
    value = AtoiSaturated(text);
  }
  return static_cast<std::int16_t>(value);
}

bool IniGetString(const char* file, const char* section, const char* key, char* buffer, int size) {
  return IniSection(file, section).GetString(key, buffer, size);
}

bool IniGetCutString(const char* file, const char* section, const char* key, char* buffer, int size) {
  return IniSection(file, section).GetCutString(key, buffer, size);
}

bool IniGetInt(const char* section, const char* key, const char* file, std::int32_t& result) {
  return IniSection(file, section).GetInt(key, result);
}

bool IniGetFloat(const char* section, const char* key, const char* file, float& result) {
  return IniSection(file, section).GetFloat(key, result);
}

std::int16_t IniGetIntOrDefault(const char* file, const char* section, const char* key) {
  return IniSection(file, section).GetIntOrDefault(key);
}

void IniGetSectionNames(const char* file, char* buffer) {
  if (buffer == nullptr) return;
  std::memset(buffer, 0, kIniSectionListSize);
  if (!IniOpen(file)) return;
  const std::uint8_t* text = gIniCache.data.get();
  int used = 0;
  IniScanHeaders([&](int begin, int end, int) {
    const int length = end - begin;
    // The name, its NUL and the list's closing NUL must fit.
    if (length + 2 > kIniSectionListSize - used) return true;
    std::memcpy(buffer + used, text + begin, static_cast<std::size_t>(length));
    used += length + 1;
    return false;
  });
}

std::string IniFileFault(const char* file) {
  if (const char* kind = NonFileKind(file)) return std::string("it is ") + kind + ", not a file";
  std::unique_ptr<std::uint8_t[]> data;
  std::int32_t length = 0;
  // The read's own answer tells what is there; an empty file reads as one of no bytes.
  if (!ReadWholeFileBytes(file, data, length, kLargestIniFile)) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return std::string();
    if (error == EFBIG) return "it is longer than any settings file (" + std::to_string(kLargestIniFile) + " bytes)";
    return std::string("it is unreadable (") + std::strerror(error) + ")";
  }
  if (length == 0) return std::string();
  const std::uint8_t* begin = data.get();
  const std::uint8_t* end = begin + length;
  const bool binary = std::any_of(begin, end, [](std::uint8_t b) {
    return (b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7F;
  });
  const std::uint8_t* open = std::find(begin, end, '[');
  const bool text = !binary && open != end && std::find(open, end, ']') != end;
  return text ? std::string() : std::string("it is no settings text");
}

void TellOfDamagedDataFile(const char* file, const std::string& fault, const std::string& without) {
  const std::string name = SlashedPath(file);
  const std::string text = "The game's data file " + name + " is damaged: " + fault + ". " + without;
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  ReportProblem({ProblemKind::kDamagedDataFile, name, "Damaged data", text});
}

}  // namespace Wexo
