/*
 * Lets constants in source files change while the program runs. A reload request scans the program
 * image for tagged sites once, grouping them by source path in the entry map, then reads the
 * source files marked as used line by line. A scanner pairs each constant it finds with the next
 * site recorded for that line, registers the site if needed and stores the parsed value in its
 * entry. Registration writes the entry's address into the site's own bytes, so the site itself
 * leads to its value. The entry map and the reload time are shared, unlocked state.
 */
#include "resources/ModVal.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/w32/crt.h"
#include "platform/w32/kernel.h"
#include "platform/w32/memory.h"
#include "platform/w32/user.h"
#include "base/FileUtils.h"
#include "base/StringUtils.h"

namespace Wexo {

std::int64_t gModValReloadTime = 0;

// A function-local static, so the map exists at the first call whatever order the globals of other
// files are built in.
std::map<std::string, int>& ModValNamedValues() {
  static std::map<std::string, int> values;
  return values;
}

namespace ModVal {

namespace {

// The cast matters: isalpha is undefined for negative values, which a plain char above 127 may be.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The whole protection value is compared, so a page with an added modifier such as PAGE_GUARD
// matches no case and counts as unreadable.
bool IsReadable(w32::DWORD protect) {
  switch (protect) {
    case w32::PAGE_READONLY:
    case w32::PAGE_READWRITE:
    case w32::PAGE_WRITECOPY:
    case w32::PAGE_EXECUTE_READ:
    case w32::PAGE_EXECUTE_READWRITE:
    case w32::PAGE_EXECUTE_WRITECOPY:
      return true;
    default:
      return false;
  }
}

// The image is read whole, padding between objects included, which the address sanitizer
// would report; these two readers are the only ones that touch it.
__attribute__((no_sanitize("address"))) std::uint8_t ReadImageByte(const unsigned char* p) {
  return *reinterpret_cast<const volatile unsigned char*>(p);
}

// The NUL-terminated text at `from`, cut at the end of the block.
std::string ReadImageText(const unsigned char* from, const unsigned char* end) {
  std::string text;
  for (const unsigned char* p = from; p < end; ++p) {
    const std::uint8_t c = ReadImageByte(p);
    if (c == 0) break;
    text += static_cast<char>(c);
  }
  return text;
}

void ShowBox(const std::string& text, const char* caption) {
  w32::MessageBoxA(nullptr, text.c_str(), caption, w32::MB_OK);
}

// Returns false in every case, so a parser can show the box and fail in one return statement.
bool ParseError(const std::string& text) {
  ShowBox(text, "MODVAL ERROR");
  return false;
}

// The constants of one file, read line by line.
class SourceScanner {
 public:
  // Path and sites are held by reference and must outlive the scanner; the file stays the caller's
  // to close.
  SourceScanner(std::FILE* file, const std::string& path, FileSites& sites)
      : mFile(file), mPath(path), mSites(sites), mNextSite(sites.sites.begin()) {}

  bool Run() {
    // One byte more than the longest line, for the NUL that fgets adds.
    std::unique_ptr<char[]> buffer(new char[kMaxLineLength + 1]);
    char* line = buffer.get();
    // An open quote or comment carries across lines: a final backslash continues a quote or a
    // line comment, a block comment runs until it closes.
    enum class State { Code, Quote, LineComment, BlockComment } state = State::Code;
    char blockPrev = 0;
    while (std::fgets(line, kMaxLineLength + 1, mFile) != nullptr) {
      ++mLine;
      std::size_t length = std::strlen(line);
      // The newline goes first, so that the test for a final backslash sees the last real
      // character.
      if (length > 0 && line[length - 1] == '\n') line[--length] = '\0';
      const bool continued = length > 0 && line[length - 1] == '\\';
      // A line comment carried over from the line before swallows this whole line, and goes on
      // only if this one ends in a backslash too.
      if (state == State::LineComment) {
        if (!continued) state = State::Code;
        continue;
      }
      // Looking at line[i + 1] is in range even at the last character, as the terminating NUL
      // stands there. Constants are looked for in the Code state only, so those inside quotes or
      // comments are ignored.
      for (std::size_t i = 0; i < length && state != State::LineComment; ++i) {
        const char c = line[i];
        if (state == State::Quote) {
          // A quote mark closes the text unless a single backslash precedes it: \" stays inside,
          // while in \\" the backslash is itself escaped and the text ends.
          if (c == '"' && !(i >= 1 && line[i - 1] == '\\' && !(i >= 2 && line[i - 2] == '\\')))
            state = State::Code;
        } else if (state == State::BlockComment) {
          if (c == '/' && blockPrev == '*') state = State::Code;
          blockPrev = c;
        } else if (c == '"') {
          state = State::Quote;
        } else if (c == '/' && line[i + 1] == '/') {
          state = State::LineComment;
        } else if (c == '/' && line[i + 1] == '*') {
          state = State::BlockComment;
          blockPrev = 0;
        } else if (c == '(' && OpensConstant(line, i)) {
          // The loop then carries on through the argument itself, so the quotes of a string
          // constant still pass through the Quote state.
          if (!TakeConstant(line + i + 1)) return false;
        }
      }
      // A star ending one line and a slash starting the next do not close a block comment.
      blockPrev = 0;
      if (state == State::LineComment && !continued) state = State::Code;
      if (state == State::Quote && !continued) return Fail("Error parsing quotes");
    }
    // At the end of the file anything but Code means a quote or comment was left open; for a quote
    // or line comment the last line must have ended in a backslash.
    switch (state) {
      case State::Quote:
        return Fail("Error parsing quotes");
      case State::LineComment:
        return Fail("Error parsing c++ comment");
      case State::BlockComment:
        return Fail("Error parsing c comment");
      default:
        return true;
    }
  }

 private:
  bool Fail(const char* what) {
    return ParseError(FormatString("ERROR in %s on line %d: %s", mPath.c_str(), mLine, what));
  }

  // "M(" or "M1(" to "M9(" after a character that is not a letter.
  static bool OpensConstant(const char* line, std::size_t i) {
    // The index tests keep the look-back inside the line, so M needs some character before it. In
    // "x=M(5)" the '=' is accepted; in "ATOM(5)" the letter O rules it out.
    if (i >= 2 && line[i - 1] == 'M' && !IsLetter(line[i - 2])) return true;
    return i >= 3 && line[i - 1] >= '1' && line[i - 1] <= '9' && line[i - 2] == 'M' &&
           !IsLetter(line[i - 3]);
  }

  // Sites are walked in counter order and the iterator never goes back, so several constants on
  // one line take their sites from left to right by rising counter. The line must equal the one
  // recorded in the tag; a constant on a line without a site left is skipped without an error.
  bool TakeConstant(const char* text) {
    while (mNextSite != mSites.sites.end() && mNextSite->second.line < mLine) ++mNextSite;
    if (mNextSite == mSites.sites.end() || mNextSite->second.line != mLine) return true;
    const void* site = mNextSite->second.site;
    ++mNextSite;
    std::string s;
    int i = 0;
    double d = 0.0;
    // The order decides the type: text that reads as an integer is stored as one, and only what
    // both earlier parsers refuse is tried as a double.
    const bool isString = ParseStringValue(text, s);
    const bool isInt = !isString && ParseIntValue(text, i);
    const bool isDouble = !isString && !isInt && ParseDoubleValue(text, d);
    if (!isString && !isInt && !isDouble)
      return ParseError(FormatString("ERROR in %s on line %d.  Parsing Error.", mPath.c_str(), mLine));
    if (!IsSiteRegistered(site)) RegisterSite(site);
    // Null when registration did not succeed; the value is then dropped and the scan goes on.
    ModValEntry* entry = SiteEntry(site);
    if (entry != nullptr) {
      // All three fields are written, so a constant whose type changed leaves no old value behind:
      // 5 gives mInt 5, mDouble 0 and an empty mString.
      entry->mString = isString ? s : std::string();
      entry->mInt = isInt ? i : 0;
      entry->mDouble = isDouble ? d : 0.0;
      entry->mSetByReload = 1;
    }
    return true;
  }

  std::FILE* mFile;
  const std::string& mPath;
  FileSites& mSites;
  // The first site not yet passed, in counter order.
  std::map<int, SiteRef>::iterator mNextSite;
  // Counted up before a line is examined, so the first line is 1, as in the tags.
  int mLine = 0;
};

}  // namespace

// Inserting into a std::map moves no existing element, so a FileSites reference held during a scan
// stays valid while RegisterSite indexes the map.
std::map<std::string, FileSites>& GetEntryMap() {
  static std::map<std::string, FileSites> files;
  return files;
}

bool IsSiteRegistered(const void* site) {
  // Volatile, because CreateEntryAt changes this byte at run time in data the compiler may take
  // for constant.
  return *static_cast<const volatile unsigned char*>(site) == 0;
}

ModValEntry* SiteEntry(const void* site) {
  if (!IsSiteRegistered(site)) return nullptr;
  // The address starts one byte into the site and may be unaligned, so it is put together
  // bytewise, lowest byte first, exactly as CreateEntryAt wrote it.
  const auto* bytes = static_cast<const volatile unsigned char*>(site) + 1;
  std::uintptr_t address = 0;
  for (std::size_t i = 0; i < sizeof address; ++i)
    address |= static_cast<std::uintptr_t>(bytes[i]) << (8 * i);
  return reinterpret_cast<ModValEntry*>(address);
}

const unsigned char* FindTag(const unsigned char* from, const unsigned char* end) {
  // Checked before `last` is computed, which would otherwise lie before `from`. A range of exactly
  // 10 bytes leaves one position to try.
  if (end - from < static_cast<std::ptrdiff_t>(kTagLength)) return nullptr;
  const unsigned char* last = end - kTagLength;
  for (const unsigned char* p = from; p <= last; ++p) {
    std::size_t matched = 0;
    while (matched < kTagLength &&
           ReadImageByte(p + matched) == static_cast<unsigned char>(kTag[matched])) {
      ++matched;
    }
    if (matched == kTagLength) return p;
  }
  return nullptr;
}

bool SplitTagSuffix(std::string& text, int& counter, int& line) {
  std::size_t start = text.size();
  bool comma = false;
  while (start > 0) {
    const char c = text[start - 1];
    if (IsDigit(c)) {
      --start;
    } else if (c == ',' && !comma) {
      comma = true;
      --start;
    } else {
      break;
    }
  }
  // Either there is no suffix at all or nothing would remain as the path.
  if (start == text.size() || start == 0) return false;
  // "%d,%d": digits, a comma, digits; values wrap rather than overflow.
  std::size_t i = start;
  unsigned first = 0;
  unsigned second = 0;
  if (!IsDigit(text[i])) return false;
  while (i < text.size() && IsDigit(text[i])) first = first * 10 + static_cast<unsigned>(text[i++] - '0');
  if (i >= text.size() || text[i] != ',') return false;
  ++i;
  if (i >= text.size() || !IsDigit(text[i])) return false;
  while (i < text.size() && IsDigit(text[i])) second = second * 10 + static_cast<unsigned>(text[i++] - '0');
  counter = static_cast<int>(first);
  line = static_cast<int>(second);
  text.resize(start);
  return true;
}

int ScanTags(const unsigned char* block, std::size_t size) {
  const unsigned char* end = block + size;
  int recorded = 0;
  for (const unsigned char* tag = FindTag(block, end); tag != nullptr;
       tag = FindTag(tag + 1, end)) {
    std::string path = ReadImageText(tag + kTagLength, end);
    int counter = 0;
    int line = 0;
    // The flag and address bytes must lie in the block too, as the site starts kTagOffset bytes
    // before the tag. A tag without a valid suffix, such as a bare copy of the tag text, is passed
    // over.
    if (tag - block < static_cast<std::ptrdiff_t>(kTagOffset) || !SplitTagSuffix(path, counter, line))
      continue;
    // A counter met again for the same path replaces the earlier site; `used` is left as it was.
    GetEntryMap()[path].sites[counter] = SiteRef{tag - kTagOffset, line};
    ++recorded;
  }
  return recorded;
}

void ScanCodeImage() {
  std::uintptr_t address = 0;
  std::uintptr_t blockStart = 0;
  std::uintptr_t blockEnd = 0;
  // Scans the block gathered so far and empties it; true once sites were recorded.
  auto scanBlock = [&]() {
    const bool found = blockEnd > blockStart &&
                       ScanTags(reinterpret_cast<const unsigned char*>(blockStart),
                                blockEnd - blockStart) > 0;
    blockStart = blockEnd = 0;
    return found;
  };
  w32::MEMORY_BASIC_INFORMATION info{};
  while (w32::VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) != 0) {
    const auto base = reinterpret_cast<std::uintptr_t>(info.BaseAddress);
    const std::uintptr_t end = base + info.RegionSize;
    // Only what can be read: an unreadable page would fault.
    const bool usable = info.State == w32::MEM_COMMIT && info.Type == w32::MEM_IMAGE &&
                        IsReadable(info.Protect);
    // Adjacent regions are joined, so a site that crosses a change of protection is still found:
    // 0x1000-0x3000 and 0x3000-0x5000 are scanned as one block.
    if (usable && blockEnd != 0 && base == blockEnd) {
      blockEnd = end;
    } else {
      if (blockEnd != 0 && scanBlock()) return;
      if (usable) {
        blockStart = base;
        blockEnd = end;
      }
    }
    // Stops the walk if the end of a region wraps round, which would otherwise repeat it forever.
    if (end <= address) break;
    address = end;
  }
  // The last block has no following region to trigger its scan.
  if (blockEnd != 0) scanBlock();
}

ModValEntry* CreateEntryAt(const void* site) {
  // Entries live to the end of the process; the list keeps them reachable from ordinary data,
  // as the sites that point to them lie in read-only memory.
  static auto* entries = new std::vector<std::unique_ptr<ModValEntry>>();
  auto* entry = new ModValEntry();
  auto* bytes = static_cast<unsigned char*>(const_cast<void*>(site));
  w32::DWORD previous = 0;
  // Sites lie in read-only memory, so the bytes are made writable just for the update. On failure
  // the site is unchanged and stays unregistered.
  if (!w32::VirtualProtect(bytes, kTagOffset, w32::PAGE_READWRITE, &previous)) {
    delete entry;
    return nullptr;
  }
  auto* target = reinterpret_cast<volatile unsigned char*>(bytes);
  const auto address = reinterpret_cast<std::uintptr_t>(entry);
  target[0] = 0;
  for (std::size_t i = 0; i < sizeof address; ++i)
    target[1 + i] = static_cast<unsigned char>(address >> (8 * i));
  w32::DWORD ignored = 0;
  w32::VirtualProtect(bytes, kTagOffset, previous, &ignored);
  // From here the list owns the entry; it must never be freed, as the site keeps its bare address.
  entries->emplace_back(entry);
  return entry;
}

// Marks the source file as used, without which ReloadChangedSources passes it by, then gives the
// site its entry. Text without a valid suffix registers nothing.
void RegisterSite(const void* site) {
  const auto* tag = static_cast<const unsigned char*>(site) + kTagOffset;
  // The site's text ends with its NUL, so no block end is needed.
  std::string path;
  for (const unsigned char* p = tag + kTagLength; *p != 0; ++p) path += static_cast<char>(*p);
  int counter = 0;
  int line = 0;
  if (!SplitTagSuffix(path, counter, line)) return;
  GetEntryMap()[path].used = true;
  CreateEntryAt(site);
}

bool ParseStringValue(const char* text, std::string& value) {
  if (text[0] != '"') return false;
  std::string out;
  for (const char* p = text + 1;; ++p) {
    if (*p == '\0' || *p == '\n') return false;
    if (*p == '"') break;
    if (*p == '\\') {
      // A backslash at the very end lands on the NUL here and fails in the default case, so the
      // loop never runs past the text.
      ++p;
      switch (*p) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        default: return false;
      }
      continue;
    }
    out += *p;
  }
  value = out;
  return true;
}

// A letter or underscore first means a name to look up in ModValNamedValues; otherwise everything
// before the first ')' goes to ParseInt, so "12)" hands over "12".
bool ParseIntValue(const char* text, int& value) {
  if (IsLetter(text[0]) || text[0] == '_') {
    std::string name;
    for (const char* p = text; IsLetter(*p) || IsDigit(*p) || *p == '_'; ++p) name += *p;
    auto it = ModValNamedValues().find(name);
    if (it == ModValNamedValues().end()) return false;
    value = it->second;
    return true;
  }
  const char* close = std::strchr(text, ')');
  if (close == nullptr) return false;
  int parsed = 0;
  if (!ParseInt(std::string(text, close), parsed)) return false;
  value = parsed;
  return true;
}

// Takes an optional minus, digits, an optional fraction and an optional f, directly followed by
// ')'. "-2.5f)" builds 2, adds 5 * 0.1 and negates to -2.5; "1e3)" and "1.5 )" are refused.
bool ParseDoubleValue(const char* text, double& value) {
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  double result = 0.0;
  while (IsDigit(*p)) result = result * 10.0 + (*p++ - '0');
  if (*p == '.') {
    ++p;
    double place = 0.1;
    while (IsDigit(*p)) {
      result += (*p++ - '0') * place;
      place /= 10.0;
    }
  }
  if (!(p[0] == ')' || (p[0] == 'f' && p[1] == ')'))) return false;
  value = negative ? -result : result;
  return true;
}

bool ReparseFile(const std::string& path, FileSites& file) {
  std::FILE* stream = plat::fopen(path.c_str(), "rt");
  if (stream == nullptr) {
    ShowBox("ERROR: Unable to open " + path + " for reparsing.", "MODVAL ERROR!");
    return false;
  }
  // The result is kept so that the stream is closed after a failed scan as well.
  const bool ok = SourceScanner(stream, path, file).Run();
  std::fclose(stream);
  return ok;
}

bool ReloadChangedSources() {
  // The first request takes the program file's own time as the baseline, so sources edited after
  // the build count as changed. The image has to be scanned before the loop, which relies on the
  // entry map.
  if (gModValReloadTime == 0) {
    char program[256] = {};
    w32::GetModuleFileNameA(nullptr, program, sizeof program);
    gModValReloadTime = GetFileModifiedTime(program);
    ScanCodeImage();
  }
  bool changed = false;
  std::string parsed;
  for (auto& [path, file] : GetEntryMap()) {
    if (!file.used) continue;
    const std::int64_t modified = GetFileModifiedTime(path);
    // The baseline rises within the loop, but each used file is read whatever its time: with
    // baseline 100 and files at 120 and 110, the first sets `changed` and the second is still
    // parsed.
    if (modified > gModValReloadTime) {
      gModValReloadTime = modified;
      changed = true;
    }
    if (!parsed.empty()) parsed += "\r\n  ";
    parsed += path;
    // The first file that fails ends the request; values stored before it remain.
    if (!ReparseFile(path, file)) return false;
  }
  // The values have been stored even here; false tells the caller that no source was newer.
  if (!changed) {
    ShowBox("WARNING: No file changes detected.  Files parsed: \r\n  " + (parsed.empty() ? std::string("none") : parsed),
            "MODVAL WARNING!");
    return false;
  }
  return true;
}

}  // namespace ModVal

}  // namespace Wexo
