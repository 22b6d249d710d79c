/*
 * Converts layout data between its binary records and an indented text form, in both directions.
 * ParseLayoutText hands its text line by line to a Parser, which remembers the open section, the
 * chain of nodes down to the newest one and the open table entry, and passes what it reads to a
 * LayoutWriter. DumpLayoutText walks the records and writes sections first, then the image and
 * text tables. Both directions share one set of quoting rules, so a change in Quoted needs its
 * match in Token and PropertyLine.
 */
#include "tools/makelayout/LayoutText.h"

#include <cstdio>
#include <vector>

#include "game/screens/layout/LayoutRecords.h"

namespace Wexo {

namespace {

// A name or key (token) ends at a space when read, so inner spaces, "=" and "#" force quotes
// there. A value runs to the end of its line and may hold them bare: "a b" is quoted as a key but
// not as a value. Control bytes force quotes in both, since a raw newline would split the line.
bool NeedsQuotes(const std::string& s, bool token) {
  if (s.empty() || s[0] == '"' || s[0] == ' ' || s.back() == ' ') return true;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return true;
    if (token && (c == ' ' || c == '=' || c == '#')) return true;
  }
  return false;
}

// Backslashes are escaped only inside quotes, because the reader takes unquoted text as it stands.
std::string Quoted(const std::string& s, bool token) {
  if (!NeedsQuotes(s, token)) return s;
  std::string out = "\"";
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      // Room for the backslash, the x, two digits and the closing NUL; a carriage return becomes
      // \x0D.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The reader ends every stored name, key and value at its first NUL byte: one written with a NUL
// would not read back as written.
bool RefuseNul(const std::string& text, const char* what, std::string& error) {
  // Checked on decoded text, since the escape \x00 can bring a NUL in too. True means refused,
  // with the error set.
  if (text.find('\0') == std::string::npos) return false;
  error = std::string("a NUL byte in a ") + what + " (the reader ends the text there)";
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One token at pos: a quoted string, or a run up to a space. Quoted strings must be followed by
// the end or a space.
bool Token(const std::string& line, std::size_t& pos, std::string& out, std::string& error) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  out.clear();
  if (pos >= line.size()) {
    error = "missing field";
    return false;
  }
  // Without an opening quote the run is taken raw, with backslashes, "=" and later quotes as plain
  // characters.
  if (line[pos] != '"') {
    while (pos < line.size() && line[pos] != ' ') out += line[pos++];
    return true;
  }
  ++pos;
  while (pos < line.size() && line[pos] != '"') {
    char c = line[pos++];
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character leaves the loop with pos at the end, so it is reported as
    // unterminated text.
    if (pos >= line.size()) break;
    char e = line[pos++];
    if (e == '"' || e == '\\') {
      out += e;
    } else if (e == 'n') {
      out += '\n';
    } else if (e == 't') {
      out += '\t';
    } else if (e == 'x' && pos + 1 < line.size() && HexDigit(line[pos]) >= 0 &&
               HexDigit(line[pos + 1]) >= 0) {
      out += static_cast<char>(HexDigit(line[pos]) * 16 + HexDigit(line[pos + 1]));
      pos += 2;
    } else {
      error = "bad escape in quoted text";
      return false;
    }
  }
  if (pos >= line.size()) {
    error = "unterminated quoted text";
    return false;
  }
  ++pos;
  if (pos < line.size() && line[pos] != ' ') {
    error = "text after closing quote";
    return false;
  }
  return true;
}

bool AtEnd(const std::string& line, std::size_t pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  return pos >= line.size();
}

// Ten digits at most keep the sum well inside 64 bits, so the range test below sees the true
// value: 4294967295 passes, 4294967296 fails. Leading zeros count towards the ten.
bool Number(const std::string& token, std::uint32_t& out) {
  if (token.empty() || token.size() > 10) return false;
  std::uint64_t v = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFu) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

// Reads one line at a time, with two spaces of indentation to a level. nodes[0] is the section,
// nodes[1] its root, and each later element a child of the one before. The pointers belong to the
// writer's tree and must stay valid while children are added below them, as a node can still get
// properties after its children.
struct Parser {
  explicit Parser(LayoutWriter& w) : writer(w) {}

  LayoutWriter& writer;
  // What a property line at each level belongs to.
  std::vector<LayoutNodeBuilder*> nodes;  // nodes[level] is the node at that level
  LayoutPropertyList* entry = nullptr;    // the open table entry (level 1 properties)
  bool entryIsImage = false;
  // Collects the open entry's properties until CloseEntry hands them over; the writer sees nothing
  // of an entry before that.
  LayoutPropertyList pending;
  bool sectionHasRoot = false;
  int sectionLine = 0;  // 0 while no section is open
  int lineNumber = 0;

  // A section must end with its root node given.
  bool EndSection(std::string* error) {
    if (sectionLine != 0 && !sectionHasRoot) {
      if (error != nullptr) {
        *error = "line " + std::to_string(sectionLine) + ": section without a root node";
      }
      return false;
    }
    sectionLine = 0;
    return true;
  }

  // Runs at each unindented section or table line and once at the end of the text. An entry
  // without properties is still added, as an empty one.
  void CloseEntry() {
    if (entry == nullptr) return;
    if (entryIsImage) {
      writer.AddImageEntry(pending);
    } else {
      writer.AddTextEntry(pending);
    }
    entry = nullptr;
    pending.clear();
  }

  bool Line(const std::string& raw, std::string& error) {
    std::size_t indent = 0;
    while (indent < raw.size() && raw[indent] == ' ') ++indent;
    // Comes before the indentation check, so a comment may be indented by an odd number of spaces.
    // A "#" further along a line is ordinary text.
    if (indent == raw.size() || raw[indent] == '#') return true;
    std::string line = raw;
    // Without this, an unquoted value in a file with CRLF line ends would keep the carriage
    // return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (indent % 2 != 0) {
      error = "indentation is not a multiple of two spaces";
      return false;
    }
    std::size_t level = indent / 2;
    std::size_t pos = indent;
    std::string word;
    // A property line is "<key> = <value>"; find out before treating the first word as a verb.
    std::size_t probe = pos;
    std::string first;
    if (!Token(line, probe, first, error)) return false;
    std::size_t afterKey = probe;
    while (afterKey < line.size() && line[afterKey] == ' ') ++afterKey;
    // The "=" must stand apart from the key: "a=b" is a single token and no property. "node = 5"
    // is a property whose key is "node".
    bool property = afterKey < line.size() && line[afterKey] == '=';
    if (property) return PropertyLine(line, level, first, afterKey + 1, error);
    if (!Token(line, pos, word, error)) return false;
    if (level == 0) {
      CloseEntry();
      nodes.clear();
      std::string open;
      if (!EndSection(&open)) {
        error = open.substr(open.find(": ") + 2) + " (opened at " + open.substr(0, open.find(':')) + ")";
        return false;
      }
      if (word == "section") {
        std::string name;
        if (!Token(line, pos, name, error)) return false;
        if (!AtEnd(line, pos)) {
          error = "text after section name";
          return false;
        }
        if (RefuseNul(name, "section name", error)) return false;
        nodes.push_back(&writer.AddSection(name));
        sectionHasRoot = false;
        sectionLine = lineNumber;
        return true;
      }
      if (word == "image" || word == "text") {
        if (!AtEnd(line, pos)) {
          error = "text after " + word;
          return false;
        }
        entryIsImage = word == "image";
        entry = &pending;
        return true;
      }
      error = "expected section, image or text";
      return false;
    }
    if (word != "node") {
      error = "expected node or <key> = <value>";
      return false;
    }
    // A node may go at most one level deeper than the newest one: right below a root (two
    // elements) level 2 is allowed and level 3 is not. After an image or text line the list is
    // empty, so a node there fails.
    if (nodes.empty() || level > nodes.size()) {
      error = "node without a section or parent node above it";
      return false;
    }
    std::string name;
    std::string type;
    std::string subtype;
    std::uint32_t t = 0;
    std::uint32_t s = 0;
    if (!Token(line, pos, name, error) || !Token(line, pos, type, error) ||
        !Token(line, pos, subtype, error)) {
      return false;
    }
    if (!Number(type, t) || !Number(subtype, s) || !AtEnd(line, pos)) {
      error = "node needs <name> <type> <subtype> with decimal numbers";
      return false;
    }
    if (RefuseNul(name, "node name", error)) return false;
    if (level == 1) {
      if (sectionHasRoot) {
        error = "a section holds exactly one root node";
        return false;
      }
      sectionHasRoot = true;
      nodes.resize(1);
      nodes.push_back(&nodes[0]->Node(name, t, s));
      return true;
    }
    // Drops the previous sibling and what lies below it. After a node at level 3 the list has four
    // elements; a node at level 2 cuts it to two and becomes a child of nodes[1].
    nodes.resize(level);
    nodes.push_back(&nodes[level - 1]->Child(name, t, s));
    return true;
  }

  bool PropertyLine(const std::string& line, std::size_t level, const std::string& key,
                    std::size_t pos, std::string& error) {
    // Just one space after the "=" is a separator; further ones belong to the value, up to the end
    // of the line.
    if (pos < line.size() && line[pos] == ' ') ++pos;
    std::string value;
    if (pos < line.size() && line[pos] == '"') {
      if (!Token(line, pos, value, error)) return false;
      if (!AtEnd(line, pos)) {
        error = "text after closing quote";
        return false;
      }
    } else {
      value = line.substr(pos < line.size() ? pos : line.size());
    }
    if (RefuseNul(key, "key", error) || RefuseNul(value, "value", error)) return false;
    if (entry != nullptr && level == 1) {
      entry->emplace_back(key, value);
      return true;
    }
    // A node's properties stand one level below it, hence 2 at the least: a section itself takes
    // none. Cutting the list to the level makes the owner its last element, so a level 2 property
    // after the root's children still goes to the root.
    if (entry == nullptr && level >= 2 && level <= nodes.size() && nodes.size() >= 2) {
      nodes.resize(level);
      nodes.back()->Prop(key, value);
      return true;
    }
    error = "property without a node or table entry right above it";
    return false;
  }
};

// Appends each visited node as text: depth 0 gives two spaces, the level where Parser expects a
// root, and properties go two spaces further in.
struct Dumper : LayoutNodeVisitor {
  std::string& out;
  explicit Dumper(std::string& o) : out(o) {}
  bool OnNode(LayoutNodeHeader& header, std::vector<LayoutProperty>& properties,
              int depth) override {
    std::string indent(static_cast<std::size_t>(depth + 1) * 2, ' ');
    out += indent + "node " + Quoted(header.name, true) + " " + std::to_string(header.type) +
           " " + std::to_string(header.subtype) + "\n";
    for (const LayoutProperty& p : properties) {
      out += indent + "  " + Quoted(p.key, true) + " = " + Quoted(p.value, false) + "\n";
    }
    return true;
  }
};

void DumpTable(std::string& out, const char* word, const std::uint8_t* data, std::size_t size) {
  WalkLayoutTable(data, size, [&](const std::vector<LayoutProperty>& properties) {
    out += std::string(word) + "\n";
    for (const LayoutProperty& p : properties) {
      // Such a property is left out of the text; an entry with nothing else shows as its bare word
      // and reads back empty.
      if (p.key == "-" && p.value.empty()) continue;
      out += "  " + Quoted(p.key, true) + " = " + Quoted(p.value, false) + "\n";
    }
  });
}

// The bytes of [offset, offset + size) when they lie inside the file.
bool Range(std::size_t fileSize, std::uint64_t offset, std::uint64_t size) {
  // Subtracts instead of adding, so that huge numbers cannot wrap: in a file of 100 bytes, offset
  // 90 with size 20 fails as 20 > 10. The offset test must come first to keep the difference from
  // going below zero.
  return offset <= fileSize && size <= fileSize - offset;
}

}  // namespace

// On failure the writer keeps what the earlier lines gave it, so its content is then only part of
// the layout.
bool ParseLayoutText(const std::string& text, LayoutWriter& writer, std::string* error) {
  Parser parser(writer);
  std::size_t start = 0;
  int lineNumber = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++lineNumber;
    parser.lineNumber = lineNumber;
    std::string message;
    if (!parser.Line(text.substr(start, end - start), message)) {
      if (error != nullptr) *error = "line " + std::to_string(lineNumber) + ": " + message;
      return false;
    }
    start = end + 1;
  }
  // No unindented line follows the last section or entry, so both are closed here. EndSection's
  // message already names its line.
  if (!parser.EndSection(error)) return false;
  parser.CloseEntry();
  return true;
}

// An unreadable header gives an empty string; a directory or table reaching outside the file is
// left out while the rest is still written.
std::string DumpLayoutText(const std::uint8_t* data, std::size_t size) {
  std::string out;
  LayoutHeaderWords header;
  if (!ParseLayoutHeader(data, size, header)) return out;
  std::uint64_t directorySize =
      static_cast<std::uint64_t>(header.sectionCount) * kLayoutDirectoryEntrySize;
  if (Range(size, header.directoryOffset, directorySize)) {
    for (const LayoutSectionEntry& section :
         ParseLayoutDirectory(data + header.directoryOffset, directorySize)) {
      std::string nodes;
      if (Range(size, section.offset, section.size)) {
        LayoutRecordReader reader(data + section.offset, section.size);
        Dumper dumper(nodes);
        WalkLayoutNode(reader, &dumper);
      }
      // A section needs its root node to be read back: one whose bytes hold none is named in a
      // comment instead.
      if (nodes.empty()) {
        // Quoting also keeps a newline in the name from ending the comment early.
        out += "# section " + Quoted(section.name, true) + " has no readable root node\n";
        continue;
      }
      out += "section " + Quoted(section.name, true) + "\n" + nodes;
    }
  }
  if (Range(size, header.imageTableOffset, header.imageTableSize)) {
    DumpTable(out, "image", data + header.imageTableOffset, header.imageTableSize);
  }
  if (Range(size, header.textTableOffset, header.textTableSize)) {
    DumpTable(out, "text", data + header.textTableOffset, header.textTableSize);
  }
  return out;
}

}  // namespace Wexo
