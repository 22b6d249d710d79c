#pragma once
// The byte walk of layout records: node headers, property records, and a depth-first walk of a
// node with its subtree. The section loader, the image and text tables and the layout writer's
// dump all read through it, so the bounds and limits below hold for every reader.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Wexo {

// The file's little-endian words.
inline std::uint16_t LayoutU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t LayoutU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr std::size_t kLayoutNodeHeaderSize = 36;
constexpr std::size_t kLayoutNameSize = 24;
// Longer keys and values are cut to this many bytes; the walk still steps over their whole
// stored length.
constexpr std::size_t kLayoutMaxPropertyText = 2047;
// A deeper node stops the walk, so a hostile file cannot exhaust the stack.
constexpr int kLayoutMaxDepth = 64;

struct LayoutProperty {
  std::string key;
  std::string value;
};

struct LayoutNodeHeader {
  std::string name;  // up to its NUL within the 24 name bytes
  std::uint32_t type = 0;
  std::uint32_t subtype = 0;
  std::uint16_t propertyCount = 0;
  std::uint16_t childCount = 0;
};

// A bounded cursor over one section or table buffer. Each read either takes a whole record or
// fails without moving.
class LayoutRecordReader {
 public:
  LayoutRecordReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

  bool ReadNodeHeader(LayoutNodeHeader& out);
  bool ReadProperty(LayoutProperty& out);
  // Reads count property records; false (with what was read so far in out) when one is cut.
  bool ReadProperties(std::size_t count, std::vector<LayoutProperty>& out);
  std::size_t Offset() const { return mOffset; }

 private:
  const std::uint8_t* mData;
  std::size_t mSize;
  std::size_t mOffset = 0;
};

// Receives each node whose header and properties were read whole, in depth-first pre-order.
// Depth 0 is the node the walk starts at.
class LayoutNodeVisitor {
 public:
  virtual ~LayoutNodeVisitor() = default;
  // False steps over the node's children without visiting them.
  virtual bool OnNode(LayoutNodeHeader& header, std::vector<LayoutProperty>& properties,
                      int depth) = 0;
};

// Walks one node record and its subtree. False when a record was cut or the nesting passed
// kLayoutMaxDepth; the nodes visited before stay visited. A null visitor only steps over bytes.
bool WalkLayoutNode(LayoutRecordReader& reader, LayoutNodeVisitor* visitor, int depth = 0);

constexpr std::size_t kLayoutHeaderSize = 36;
constexpr std::size_t kLayoutDirectoryEntrySize = 32;

// Little-endian words of the file header; words 0 to 2 are not read.
struct LayoutHeaderWords {
  std::uint32_t directoryOffset = 0;
  std::uint32_t sectionCount = 0;
  std::uint32_t imageTableOffset = 0;
  std::uint32_t imageTableSize = 0;
  std::uint32_t textTableOffset = 0;
  std::uint32_t textTableSize = 0;
};
// False when fewer than kLayoutHeaderSize bytes are given.
bool ParseLayoutHeader(const std::uint8_t* data, std::size_t size, LayoutHeaderWords& out);

struct LayoutSectionEntry {
  std::string name;  // up to its NUL within the 24 name bytes
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};
// Every whole 32-byte entry of the directory bytes.
std::vector<LayoutSectionEntry> ParseLayoutDirectory(const std::uint8_t* data, std::size_t size);

// Calls entry with the properties of each table entry read whole, in order; a cut entry ends
// the table and is not passed on.
void WalkLayoutTable(const std::uint8_t* data, std::size_t size,
                     const std::function<void(const std::vector<LayoutProperty>&)>& entry);

}  // namespace Wexo
