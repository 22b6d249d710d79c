/*
 * Turns the raw bytes of layout data into headers, property lists and directory entries, stopping
 * at the first record that does not fit. The reader moves one offset through a buffer it does not
 * own, so the bytes must outlive it, and a node's properties can be read only after the header
 * that gives their count. WalkLayoutNode recurses through a tree of such records, while
 * WalkLayoutTable reads one header and then rows of bare properties.
 */
#include "game/screens/layout/LayoutRecords.h"

#include <cstring>

namespace Wexo {

namespace {

// Stored up to the first zero byte and at most kLayoutMaxPropertyText bytes. Assigned in place,
// so a record's text is copied once.
void AssignStoredText(std::string& out, const std::uint8_t* p, std::size_t length) {
  if (length > kLayoutMaxPropertyText) length = kLayoutMaxPropertyText;
  const void* zero = std::memchr(p, 0, length);
  if (zero != nullptr) length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - p);
  out.assign(reinterpret_cast<const char*>(p), length);
}

// A name may fill all 24 bytes with no zero byte, so the length is tested before the byte is read.
void AssignName(std::string& out, const std::uint8_t* p) {
  std::size_t length = 0;
  while (length < kLayoutNameSize && p[length] != 0) ++length;
  out.assign(reinterpret_cast<const char*>(p), length);
}

}  // namespace

bool LayoutRecordReader::ReadNodeHeader(LayoutNodeHeader& out) {
  // The offset moves only after a record is known to fit, so it never passes mSize and this
  // unsigned subtraction cannot wrap.
  if (mSize - mOffset < kLayoutNodeHeaderSize) return false;
  const std::uint8_t* p = mData + mOffset;
  AssignName(out.name, p);
  out.type = LayoutU32(p + 24);
  out.subtype = LayoutU32(p + 28);
  out.propertyCount = LayoutU16(p + 32);
  out.childCount = LayoutU16(p + 34);
  mOffset += kLayoutNodeHeaderSize;
  return true;
}

bool LayoutRecordReader::ReadProperty(LayoutProperty& out) {
  if (mSize - mOffset < 4) return false;
  const std::uint8_t* p = mData + mOffset;
  std::size_t keyLength = LayoutU16(p);
  std::size_t valueLength = LayoutU16(p + 2);
  // The 4 length bytes were checked above, so taking them off cannot wrap. Lengths of 3 and 5 need
  // 8 more bytes and move the offset by 12.
  if (mSize - mOffset - 4 < keyLength + valueLength) return false;
  AssignStoredText(out.key, p + 4, keyLength);
  AssignStoredText(out.value, p + 4 + keyLength, valueLength);
  mOffset += 4 + keyLength + valueLength;
  return true;
}

bool LayoutRecordReader::ReadProperties(std::size_t count, std::vector<LayoutProperty>& out) {
  // Never reserve by the count alone: a hostile count would allocate for records that are not
  // there. Each record takes at least four bytes.
  std::size_t room = (mSize - mOffset) / 4;
  out.reserve(out.size() + (count < room ? count : room));
  for (std::size_t i = 0; i < count; ++i) {
    // Read in place: a record's strings are copied once, not again into the list.
    out.emplace_back();
    if (!ReadProperty(out.back())) {
      out.pop_back();
      return false;
    }
  }
  return true;
}

bool WalkLayoutNode(LayoutRecordReader& reader, LayoutNodeVisitor* visitor, int depth) {
  // A node at depth 64 is still read; one at 65 fails, and its false ends the whole walk.
  if (depth > kLayoutMaxDepth) return false;
  LayoutNodeHeader header;
  if (!reader.ReadNodeHeader(header)) return false;
  std::vector<LayoutProperty> properties;
  if (!reader.ReadProperties(header.propertyCount, properties)) return false;
  bool descend = visitor != nullptr && visitor->OnNode(header, properties, depth);
  // A node record does not store the size of its subtree, so skipped children must still be read
  // to reach the next sibling.
  LayoutNodeVisitor* childVisitor = descend ? visitor : nullptr;
  for (std::uint16_t i = 0; i < header.childCount; ++i) {
    if (!WalkLayoutNode(reader, childVisitor, depth + 1)) return false;
  }
  return true;
}

bool ParseLayoutHeader(const std::uint8_t* data, std::size_t size, LayoutHeaderWords& out) {
  if (size < kLayoutHeaderSize) return false;
  out.directoryOffset = LayoutU32(data + 12);
  out.sectionCount = LayoutU32(data + 16);
  out.imageTableOffset = LayoutU32(data + 20);
  out.imageTableSize = LayoutU32(data + 24);
  out.textTableOffset = LayoutU32(data + 28);
  out.textTableSize = LayoutU32(data + 32);
  return true;
}

std::vector<LayoutSectionEntry> ParseLayoutDirectory(const std::uint8_t* data, std::size_t size) {
  std::vector<LayoutSectionEntry> directory;
  directory.reserve(size / kLayoutDirectoryEntrySize);
  // In 100 bytes the entries start at 0, 32 and 64, and the last 4 bytes are left out.
  for (std::size_t at = 0; size - at >= kLayoutDirectoryEntrySize; at += kLayoutDirectoryEntrySize) {
    const std::uint8_t* p = data + at;
    LayoutSectionEntry entry;
    AssignName(entry.name, p);
    entry.offset = LayoutU32(p + 24);
    entry.size = LayoutU32(p + 28);
    directory.push_back(std::move(entry));
  }
  return directory;
}

void WalkLayoutTable(const std::uint8_t* data, std::size_t size,
                     const std::function<void(const std::vector<LayoutProperty>&)>& entry) {
  LayoutRecordReader reader(data, size);
  LayoutNodeHeader header;
  if (!reader.ReadNodeHeader(header)) return;
  std::vector<LayoutProperty> properties;
  // Here propertyCount is the number of properties in each entry and childCount the number of
  // entries: 2 and 3 mean six property records, handed over in three pairs.
  for (std::uint16_t i = 0; i < header.childCount; ++i) {
    properties.clear();
    if (!reader.ReadProperties(header.propertyCount, properties)) return;
    entry(properties);
  }
}

}  // namespace Wexo
