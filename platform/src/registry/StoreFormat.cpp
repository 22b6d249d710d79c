/*
 * Converts between a Store held in memory and its text. ParseStore walks the text line by line: a
 * section line goes through SectionPath and selects the current key, and a value line goes through
 * ParseValue and lands in that key, so a value needs an accepted section before it. SerializeStore
 * goes the other way with SectionLine and ValueLine, whose escapes ReadQuoted undoes. Both maps
 * are keyed by Lower, while keys and values carry their own spelling for writing.
 */
#include "platform/src/registry/StoreFormat.h"

#include <cstdio>

#include "platform/w32/registry.h"

namespace w32::registry {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Takes either letter case, though the writers here emit lower case from kHex. The -1 lets callers
// reject a bad digit, so test for it before combining digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (char c : bytes) {
    // Plain char may be signed: byte 0xE9 would then be negative and give a negative index into
    // kHex. As unsigned it splits into 14 and 9 and is written as \xe9.
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b >= 0x7F) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
}

// Reads a quoted, escaped text starting at text[pos] == '"'; pos ends after the closing quote.
bool ReadQuoted(std::string_view text, std::size_t& pos, std::string& out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  ++pos;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c != '\\') {
      // Control bytes are accepted only in their \xHH form, which is how AppendEscaped writes
      // them.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      out += c;
      ++pos;
      continue;
    }
    if (pos + 1 >= text.size()) return false;
    const char e = text[pos + 1];
    if (e == '\\' || e == '"') {
      out += e;
      pos += 2;
    } else if (e == 'x' && pos + 3 < text.size()) {
      // The condition above ensures that both digits lie inside the text. For \xe9 they give 14 *
      // 16 + 9 = 233, and four characters are consumed.
      const int hi = HexDigit(text[pos + 2]);
      const int lo = HexDigit(text[pos + 3]);
      if (hi < 0 || lo < 0) return false;
      out += static_cast<char>(hi * 16 + lo);
      pos += 4;
    } else {
      return false;
    }
    if (out.size() > kMaxValue) return false;
  }
  return false;
}

// substr cuts the count to what is there, so a text shorter than the prefix compares unequal
// instead of reading past its end.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// On false, `value` may be partly filled and must be discarded. ReadQuoted appends to its output,
// so the name has to be empty on entry.
bool ParseValue(std::string_view line, Value& value) {
  std::size_t pos = 0;
  if (!ReadQuoted(line, pos, value.name)) return false;
  if (pos >= line.size() || line[pos] != '=') return false;
  const std::string_view rest = line.substr(pos + 1);
  if (StartsWith(rest, "dword:")) {
    const std::string_view digits = rest.substr(6);
    // Eight hex digits are exactly 32 bits, so the shifts below cannot push a digit out. Fewer
    // digits are fine: "39" gives 0x39, or 57.
    if (digits.empty() || digits.size() > 8) return false;
    DWORD number = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      number = (number << 4) | static_cast<DWORD>(d);
    }
    value.type = REG_DWORD;
    // Stored low byte first, whatever the host's byte order: 0x39 becomes 39 00 00 00. ValueLine
    // reassembles it in the same order.
    value.data = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                  static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
    return true;
  }
  if (StartsWith(rest, "sz:")) {
    std::size_t at = 3;
    std::string text;
    // Reading starts at the quote right after "sz:" and must end at the end of the line, so
    // trailing characters make the line invalid.
    if (!ReadQuoted(rest, at, text) || at != rest.size()) return false;
    value.type = REG_SZ;
    value.data.assign(text.begin(), text.end());
    value.data.push_back(0);
    return true;
  }
  if (StartsWith(rest, "hex:")) {
    std::string_view bytes = rest.substr(4);
    value.type = REG_BINARY;
    value.data.clear();
    // Each round takes two digits and then, if more follows, a comma. "01,02" gives two bytes, a
    // comma with nothing after it fails, and an empty list is a valid value of no bytes.
    while (!bytes.empty()) {
      if (bytes.size() < 2) return false;
      const int hi = HexDigit(bytes[0]);
      const int lo = HexDigit(bytes[1]);
      if (hi < 0 || lo < 0) return false;
      value.data.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
      bytes.remove_prefix(2);
      if (bytes.empty()) break;
      if (bytes[0] != ',' || bytes.size() == 1) return false;
      bytes.remove_prefix(1);
    }
    return true;
  }
  return false;
}

// The path below `root` of a section line, or false when the section lies elsewhere.
bool SectionPath(std::string_view line, const std::string& root, std::string& path) {
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  const std::string_view full = line.substr(1, line.size() - 2);
  if (full.size() < root.size() || Lower(full.substr(0, root.size())) != Lower(root)) {
    return false;
  }
  std::string_view rest = full.substr(root.size());
  if (rest.empty()) {
    path.clear();
    return true;
  }
  // The root must end at a separator, otherwise a sibling whose name merely begins like the root
  // would match: with root A\B, [A\B\C] gives C but [A\B2] is refused.
  if (rest.front() != '\\' || rest.size() == 1) return false;
  rest.remove_prefix(1);
  for (char c : rest) {
    if (static_cast<unsigned char>(c) < 0x20 || c == ']') return false;
  }
  if (rest.back() == '\\' || rest.find("\\\\") != std::string_view::npos) return false;
  path.assign(rest);
  return true;
}

}  // namespace

// Folds only ASCII letters and leaves other bytes alone, so map keys don't depend on the locale.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

Store ParseStore(std::string_view text, const std::string& root, bool* skipped) {
  Store store;
  store.root = root;
  Key* current = nullptr;
  bool dropped = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // For a last line without a line end this moves past the text's size, which ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.size() > kMaxLine) {
      dropped = true;
      continue;
    }
    if (line[0] == '[') {
      std::string path;
      if (!SectionPath(line, root, path)) {
        current = nullptr;  // values of a foreign or broken section are not ours
        dropped = true;
        continue;
      }
      // Creates the key even if no value follows, so empty sections survive a rewrite. A repeated
      // section, in whatever case, continues the same key under its first spelling. Map insertions
      // leave existing elements in place, so `current` stays valid.
      Key& key = store.keys[Lower(path)];
      if (key.path.empty()) key.path = path;
      current = &key;
      continue;
    }
    // Fresh for every line, so nothing from a rejected line leaks into the next.
    Value value;
    if (!current || !ParseValue(line, value) || value.data.size() > kMaxValue) {
      dropped = true;
      continue;
    }
    current->values[Lower(value.name)] = std::move(value);
  }
  // Written on each call that passes a pointer, so it also resets an earlier true to false.
  if (skipped) *skipped = dropped;
  return store;
}

std::string ValueLine(const Value& value) {
  std::string line = "\"";
  AppendEscaped(line, value.name);
  line += "\"=";
  switch (value.type) {
    case REG_DWORD: {
      DWORD number = 0;
      // Missing high bytes count as zero and bytes after the fourth are ignored.
      for (std::size_t i = 0; i < 4 && i < value.data.size(); ++i) {
        number |= static_cast<DWORD>(value.data[i]) << (8 * i);
      }
      char digits[16];
      std::snprintf(digits, sizeof digits, "dword:%08x", number);
      line += digits;
      break;
    }
    case REG_SZ: {
      std::string_view bytes(reinterpret_cast<const char*>(value.data.data()), value.data.size());
      // Drops one terminator, which ParseValue adds back. Further zero bytes stay part of the text
      // and are escaped as \x00.
      if (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
      line += "sz:\"";
      AppendEscaped(line, bytes);
      line += '"';
      break;
    }
    default:
      line += "hex:";
      for (std::size_t i = 0; i < value.data.size(); ++i) {
        if (i) line += ',';
        line += kHex[value.data[i] >> 4];
        line += kHex[value.data[i] & 15];
      }
      break;
  }
  return line;
}

std::string SectionLine(const std::string& root, const std::string& path) {
  return "[" + root + (path.empty() ? "" : "\\" + path) + "]";
}

std::string SerializeStore(const Store& store) {
  std::string out;
  bool first = true;
  // Map order makes the output repeatable, with the root's empty path first. ParseStore skips the
  // blank line put between sections.
  for (const auto& [lower, key] : store.keys) {
    if (!first) out += '\n';
    first = false;
    out += SectionLine(store.root, key.path);
    out += '\n';
    for (const auto& [name, value] : key.values) {
      out += ValueLine(value);
      out += '\n';
    }
  }
  return out;
}

}  // namespace w32::registry
