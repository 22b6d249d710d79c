#include "game/screens/layout/LayoutCheck.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <string_view>

#include "base/FileUtils.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/LayoutRecords.h"

namespace Wexo {

namespace {

bool IsControl(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

bool IsText(const std::uint8_t* p, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (IsControl(p[i])) return false;
  }
  return true;
}

// Keys are the code's own names: printable ASCII only.
bool IsKeyText(const std::uint8_t* p, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (p[i] < 0x20 || p[i] > 0x7E) return false;
  }
  return true;
}

// The file's bytes as a message quotes them: printable ASCII as it is, every other byte as \xNN,
// at most `most` bytes of them.
std::string Escaped(const std::uint8_t* p, std::size_t length, std::size_t most = 32) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < length && i < most; ++i) {
    if (p[i] >= 0x20 && p[i] <= 0x7E && p[i] != '\\') {
      text += static_cast<char>(p[i]);
    } else {
      text += "\\x";
      text += kHex[p[i] >> 4];
      text += kHex[p[i] & 0xF];
    }
  }
  if (length > most) text += "...";
  return text;
}

bool IsDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

// Counts the digits from `at` on, moving past them.
std::size_t SkipDigits(const std::uint8_t* p, std::size_t length, std::size_t& at) {
  const std::size_t from = at;
  while (at < length && IsDigit(p[at])) ++at;
  return at - from;
}

void SkipSign(const std::uint8_t* p, std::size_t length, std::size_t& at) {
  if (at < length && (p[at] == '+' || p[at] == '-')) ++at;
}

bool IsWholeNumber(const std::uint8_t* p, std::size_t length) {
  std::size_t at = 0;
  SkipSign(p, length, at);
  return SkipDigits(p, length, at) > 0 && at == length;
}

// A decimal number as the C library reads one: digits with an optional point and exponent.
bool IsNumber(const std::uint8_t* p, std::size_t length) {
  std::size_t at = 0;
  SkipSign(p, length, at);
  std::size_t digits = SkipDigits(p, length, at);
  if (at < length && p[at] == '.') {
    ++at;
    digits += SkipDigits(p, length, at);
  }
  if (digits == 0) return false;
  if (at < length && (p[at] == 'e' || p[at] == 'E')) {
    ++at;
    SkipSign(p, length, at);
    if (SkipDigits(p, length, at) == 0) return false;
  }
  return at == length;
}

// The layout's keys name the kind of their value by a prefix before a capital: "_intX",
// "_iCost", "_colorItem", "_floatDelta", "_keyImg", "_strFontName".
struct ValueRule {
  std::string_view prefix;
  bool (*holds)(const std::uint8_t*, std::size_t);
  const char* kind;
};
constexpr ValueRule kValueRules[] = {
    {"_int", &IsWholeNumber, "a whole number"},
    {"_i", &IsWholeNumber, "a whole number"},
    {"_color", &IsWholeNumber, "a whole number"},
    {"_float", &IsNumber, "a number"},
    {"_key", &IsText, "text"},
    {"_str", &IsText, "text"},
};

const ValueRule* RuleOf(std::string_view key) {
  for (const ValueRule& rule : kValueRules) {
    if (key.size() > rule.prefix.size() && key.compare(0, rule.prefix.size(), rule.prefix) == 0 &&
        key[rule.prefix.size()] >= 'A' && key[rule.prefix.size()] <= 'Z') {
      return &rule;
    }
  }
  return nullptr;
}

// The name field of a node or a directory entry: its length before the NUL, or none without one
// or with a control byte before it.
bool NameLength(const std::uint8_t* p, std::size_t& length) {
  const void* nul = std::memchr(p, 0, kLayoutNameSize);
  if (nul == nullptr) return false;
  length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p);
  return IsText(p, length);
}

// Reads one section or table of the file to its end. Offsets in its words count from the
// file's first byte.
class PartReader {
 public:
  PartReader(const std::uint8_t* file, std::size_t begin, std::size_t end)
      : mFile(file), mAt(begin), mEnd(end) {}

  const std::string& Fault() const { return mFault; }

  bool Section() { return Node(0) && Filled(); }

  // A node header whose name and kind are not read, then as many entries as its child count,
  // each of property count records.
  bool Table() {
    if (!Fits(kLayoutNodeHeaderSize, "a header")) return false;
    const std::uint16_t properties = LayoutU16(mFile + mAt + 32);
    const std::uint16_t entries = LayoutU16(mFile + mAt + 34);
    mAt += kLayoutNodeHeaderSize;
    for (std::uint32_t i = 0; i < entries; ++i) {
      if (!Properties(properties, nullptr)) return false;
    }
    return Filled();
  }

 private:
  bool Node(int depth) {
    if (depth > kLayoutMaxDepth) {
      return Fail("nodes nested deeper than " + std::to_string(kLayoutMaxDepth));
    }
    if (!Fits(kLayoutNodeHeaderSize, "a node")) return false;
    const std::uint8_t* p = mFile + mAt;
    std::size_t nameLength = 0;
    if (!NameLength(p, nameLength)) return Fail("an unreadable node name");
    const std::uint32_t type = LayoutU32(p + 24);
    // A root of type 0 is the application's description, which the section loader reads itself.
    const int row = depth == 0 && type == 0 ? kLayoutApplicationRow : FindLayoutKind(type, LayoutU32(p + 28));
    if (row == -1) {
      return Fail("a node of no kind the game builds (type " + std::to_string(type) + ")");
    }
    const std::uint16_t properties = LayoutU16(p + 32);
    const std::uint16_t children = LayoutU16(p + 34);
    mAt += kLayoutNodeHeaderSize;
    const NodeKind kind{row, p, nameLength};
    if (!Properties(properties, &kind)) return false;
    for (std::uint32_t i = 0; i < children; ++i) {
      if (!Node(depth + 1)) return false;
    }
    return true;
  }

  // The node whose properties are read: its kind's row and its name.
  struct NodeKind {
    int row;
    const std::uint8_t* name;
    std::size_t nameLength;
  };

  // A node's properties (`node` set) have the keys its kind reads, and values of the kind their
  // keys name; a table's entries have keys of printable ASCII.
  bool Properties(std::uint32_t count, const NodeKind* node) {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!Fits(4, "a property")) return false;
      const std::size_t keyLength = LayoutU16(mFile + mAt);
      const std::size_t valueLength = LayoutU16(mFile + mAt + 2);
      if (!Fits(4 + keyLength + valueLength, "a property")) return false;
      const std::uint8_t* key = mFile + mAt + 4;
      const std::uint8_t* value = key + keyLength;
      if (keyLength == 0) return Fail("a property without a key");
      if (!IsKeyText(key, keyLength)) return Fail("an unreadable property key " + Escaped(key, keyLength));
      const std::string_view keyText(reinterpret_cast<const char*>(key), keyLength);
      if (keyLength > kLayoutMaxPropertyText || valueLength > kLayoutMaxPropertyText) {
        return Fail("a property " + Escaped(key, keyLength) + " longer than " +
                    std::to_string(kLayoutMaxPropertyText) + " bytes");
      }
      if (node != nullptr) {
        if (!LayoutKindReadsKey(node->row, keyText)) {
          const char* kindName =
              node->row == kLayoutApplicationRow ? "application root" : LayoutKinds()[static_cast<std::size_t>(node->row)].name;
          return Fail("a key " + Escaped(key, keyLength) + " that no " + kindName + " reads (in node \"" +
                      Escaped(node->name, node->nameLength) + "\")");
        }
        const ValueRule* rule = RuleOf(keyText);
        if (rule != nullptr && !rule->holds(value, valueLength)) {
          return Fail("a value of " + std::string(keyText) + " that is not " + rule->kind);
        }
      }
      mAt += 4 + keyLength + valueLength;
    }
    return true;
  }

  // Whether `length` bytes from the cursor lie inside the part; a record that reaches past its
  // end is told as cut.
  bool Fits(std::size_t length, const char* record) {
    if (mEnd - mAt >= length) return true;
    return Fail(std::string(record) + " that runs past its end");
  }

  bool Filled() {
    if (mAt == mEnd) return true;
    return Fail(std::to_string(mEnd - mAt) + " bytes after its last record");
  }

  bool Fail(const std::string& what) {
    mFault = "holds " + what + " at byte " + std::to_string(mAt);
    return false;
  }

  const std::uint8_t* mFile;
  std::size_t mAt;
  std::size_t mEnd;
  std::string mFault;
};

std::string PartName(const std::string& what, std::uint64_t offset, std::uint64_t length) {
  return what + " (" + std::to_string(length) + " bytes from byte " + std::to_string(offset) + ")";
}

// The largest file LayoutFileFault reads.
constexpr std::uint64_t kLargestLayoutFile = INT32_MAX;

// A part the header places: the section directory or a table.
struct Part {
  const char* name;
  std::uint64_t offset;
  std::uint64_t length;
};

// Whether cutting the file's tail off could have left the part of `length` bytes at `offset`
// reaching past its end at `size`. A cut loses the last bytes, so the header and every part still
// whole lie before the lost part, and the lost part starts inside the file, unless parts the file
// no longer shows (the sections of a lost directory) may have filled the bytes between its end
// and the lost part. A part that ends past the largest file read belongs to no file, whatever
// the cut.
bool CutCouldLeave(std::uint64_t offset, std::uint64_t length, std::span<const Part> parts, std::uint64_t size,
                   bool sectionsLost) {
  if (offset + length > kLargestLayoutFile || offset < kLayoutHeaderSize) return false;
  for (const Part& part : parts) {
    const std::uint64_t end = part.offset + part.length;
    if (end <= size && end > offset) return false;
  }
  return offset <= size || sectionsLost;
}

}  // namespace

std::string CheckLayoutFileBytes(const std::uint8_t* data, std::size_t size) {
  LayoutHeaderWords header;
  if (!ParseLayoutHeader(data, size, header)) {
    return "is cut short: it holds " + std::to_string(size) + " bytes, less than its header's " +
           std::to_string(kLayoutHeaderSize);
  }
  const std::uint64_t directoryLength =
      static_cast<std::uint64_t>(header.sectionCount) * kLayoutDirectoryEntrySize;
  const Part parts[] = {
      {"its section directory", header.directoryOffset, directoryLength},
      {"its image table", header.imageTableOffset, header.imageTableSize},
      {"its text table", header.textTableOffset, header.textTableSize},
  };
  const auto pastTheEnd = [size](const Part& part) { return part.offset + part.length > size; };
  // Damage is told before a cut: a part no cut explains makes the file damaged, whatever else
  // its end lost.
  const Part* cut = nullptr;
  for (const Part& part : parts) {
    if (!pastTheEnd(part)) continue;
    if (!CutCouldLeave(part.offset, part.length, parts, size, pastTheEnd(parts[0]))) {
      return "is damaged: its header places " + PartName(part.name, part.offset, part.length) + " past its end at byte " +
             std::to_string(size);
    }
    if (cut == nullptr) cut = &part;
  }
  if (cut != nullptr) {
    return "is cut short: " + PartName(cut->name, cut->offset, cut->length) + " reaches past its end at byte " +
           std::to_string(size);
  }
  if (header.sectionCount == 0) return "is damaged: its section directory names no section";
  const std::uint8_t* directory = data + header.directoryOffset;
  for (std::uint32_t i = 0; i < header.sectionCount; ++i) {
    const std::uint8_t* entry = directory + static_cast<std::size_t>(i) * kLayoutDirectoryEntrySize;
    std::size_t nameLength = 0;
    if (!NameLength(entry, nameLength) || nameLength == 0) {
      return "is damaged: entry " + std::to_string(i + 1) + " of its section directory (at byte " +
             std::to_string(entry - data) + ") holds no section name";
    }
    const std::uint32_t offset = LayoutU32(entry + 24);
    const std::uint32_t length = LayoutU32(entry + 28);
    const auto named = [&] { return PartName("its section \"" + Escaped(entry, nameLength) + "\"", offset, length); };
    if (offset > size || length > size - offset) {
      // Every part the header places is whole here: a section past the end after them all, starting
      // inside the file, is the file's cut last part; anything else a damaged directory entry.
      if (CutCouldLeave(offset, length, parts, size, false)) {
        return "is cut short: " + named() + " reaches past its end at byte " + std::to_string(size);
      }
      return "is damaged: entry " + std::to_string(i + 1) + " of its section directory (at byte " +
             std::to_string(entry - data) + ") places " + named() + " past its end at byte " + std::to_string(size);
    }
    PartReader section(data, offset, offset + length);
    if (!section.Section()) return "is damaged: " + named() + " " + section.Fault();
  }
  for (std::size_t i = 1; i < std::size(parts); ++i) {
    const Part& part = parts[i];
    PartReader table(data, part.offset, part.offset + part.length);
    if (!table.Table()) return "is damaged: " + PartName(part.name, part.offset, part.length) + " " + table.Fault();
  }
  return std::string();
}

std::string LayoutFileFault(const std::string& path) {
  if (const char* kind = NonFileKind(path.c_str())) return std::string("is ") + kind + ", not a file";
  std::unique_ptr<std::uint8_t[]> data;
  std::int32_t length = 0;
  if (!ReadWholeFileBytes(path.c_str(), data, length, kLargestLayoutFile)) {
    return errno == ENOENT ? std::string("is missing") : "cannot be read: " + std::string(std::strerror(errno));
  }
  if (length == 0) return "is empty";
  return CheckLayoutFileBytes(data.get(), static_cast<std::size_t>(length));
}

}  // namespace Wexo
