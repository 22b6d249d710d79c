/*
 * Collects sections of nested nodes and two tables in memory, then turns them into the bytes of a
 * layout file in one pass. The Emitter appends records to one growing byte vector and notes their
 * offsets in the index beside it. Build leaves room for the header, writes sections, image table,
 * text table and directory in that order, and fills the header in last, once the offsets are
 * known. Nothing is checked while nodes are collected, so a broken limit shows up as a failed
 * Build, and WriteFile touches the disk only after Build succeeds.
 */
#include "tools/makelayout/LayoutWriter.h"

#include <algorithm>

#include "base/AtomicFile.h"

namespace Wexo {

namespace {

// A name field is 24 bytes, so 23 leaves at least one zero byte after the longest name.
constexpr std::size_t kNameLimit = 23;
constexpr std::size_t kU16Limit = 0xFFFF;

class Emitter {
 public:
  Emitter(LayoutBytes& out, std::string* error) : mOut(out), mError(error) {}

  std::vector<std::uint8_t>& Bytes() { return mOut.bytes; }
  LayoutIndex& Index() { return mOut.index; }

  void U16(std::size_t v) {
    Bytes().push_back(static_cast<std::uint8_t>(v));
    Bytes().push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint64_t v) {
    for (int i = 0; i < 4; ++i) Bytes().push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void PutU32(std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 4; ++i) Bytes()[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  bool Name(const std::string& name) {
    if (name.size() > kNameLimit) return Fail("name longer than 23 bytes: " + name);
    std::size_t at = Bytes().size();
    Bytes().resize(at + 24, 0);
    std::copy(name.begin(), name.end(), Bytes().begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }
  // A header is 36 bytes: 24 of name, two 32-bit numbers and two 16-bit counts. The counts are
  // checked first because U16 would cut 65536 to 0.
  bool NodeHeader(const std::string& name, std::uint32_t type, std::uint32_t subtype,
                  std::size_t properties, std::size_t children) {
    if (properties > kU16Limit || children > kU16Limit) return Fail("too many records: " + name);
    Index().nodeHeaders.push_back(Bytes().size());
    if (!Name(name)) return false;
    U32(type);
    U32(subtype);
    U16(properties);
    U16(children);
    return true;
  }
  bool Property(const std::string& key, const std::string& value) {
    if (key.size() > kU16Limit || value.size() > kU16Limit) return Fail("property too long: " + key);
    Index().propertyRecords.push_back(Bytes().size());
    U16(key.size());
    U16(value.size());
    Bytes().insert(Bytes().end(), key.begin(), key.end());
    Bytes().insert(Bytes().end(), value.begin(), value.end());
    return true;
  }
  // Depth first: the header, the node's own properties, then each child with its whole subtree.
  bool Node(const LayoutNodeBuilder& node) {
    if (!NodeHeader(node.mName, node.mType, node.mSubtype, node.mProperties.size(),
                    node.mChildren.size())) {
      return false;
    }
    for (const auto& [key, value] : node.mProperties) {
      if (!Property(key, value)) return false;
    }
    for (const auto& child : node.mChildren) {
      if (!Node(*child)) return false;
    }
    return true;
  }
  // Writes a table as an unnamed node whose property count is the longest entry's and whose child
  // count is the number of entries. Entries have no header of their own, so their equal length is
  // what separates them: entries of 3 and 1 properties are written as 3 and 3, the second with two
  // fillers.
  bool Table(const std::vector<LayoutPropertyList>& entries) {
    std::size_t count = 0;
    for (const LayoutPropertyList& entry : entries) count = std::max(count, entry.size());
    if (!NodeHeader("", 0, 0, count, entries.size())) return false;
    for (const LayoutPropertyList& entry : entries) {
      for (const auto& [key, value] : entry) {
        if (!Property(key, value)) return false;
      }
      // Lengths of 1 and 0 cannot fail the check, so the result is not looked at.
      for (std::size_t i = entry.size(); i < count; ++i) Property("-", "");
    }
    return true;
  }
  bool Fail(const std::string& message) {
    if (mError != nullptr) *mError = message;
    return false;
  }

 private:
  LayoutBytes& mOut;
  std::string* mError;
};

}  // namespace

LayoutNodeBuilder& LayoutNodeBuilder::Node(const std::string& name, std::uint32_t type,
                                           std::uint32_t subtype) {
  mName = name;
  mType = type;
  mSubtype = subtype;
  return *this;
}

LayoutNodeBuilder& LayoutNodeBuilder::Prop(const std::string& key, const std::string& value) {
  mProperties.emplace_back(key, value);
  return *this;
}

// Returns the child, not this node, so a Prop chained after it lands on the child. Children are
// held by pointer, so growing the vector does not move them.
LayoutNodeBuilder& LayoutNodeBuilder::Child(const std::string& name, std::uint32_t type,
                                            std::uint32_t subtype) {
  mChildren.push_back(std::make_unique<LayoutNodeBuilder>());
  return mChildren.back()->Node(name, type, subtype);
}

void LayoutWriter::AddImageEntry(const LayoutPropertyList& properties) {
  mImages.push_back(properties);
}

void LayoutWriter::AddTextEntry(const LayoutPropertyList& properties) {
  mTexts.push_back(properties);
}

LayoutNodeBuilder& LayoutWriter::AddSection(const std::string& name) {
  mSections.push_back(Section{name, std::make_unique<LayoutNodeBuilder>()});
  return *mSections.back().root;
}

bool LayoutWriter::Build(LayoutBytes& out, std::string* error) const {
  out = LayoutBytes();
  Emitter e(out, error);
  // Header (words 0 to 2 stay 0), the sections, the two tables, then the directory.
  for (std::size_t i = 0; i < 9; ++i) out.index.headerWords[i] = 4 * i;
  out.bytes.resize(36, 0);
  std::vector<std::pair<std::size_t, std::size_t>> places;
  for (const Section& section : mSections) {
    std::size_t at = out.bytes.size();
    out.index.sections.push_back(at);
    if (!e.Node(*section.root)) return false;
    places.emplace_back(at, out.bytes.size() - at);
  }
  out.index.imageTable = out.bytes.size();
  if (!e.Table(mImages)) return false;
  out.index.textTable = out.bytes.size();
  if (!e.Table(mTexts)) return false;
  std::size_t directory = out.bytes.size();
  for (std::size_t i = 0; i < mSections.size(); ++i) {
    out.index.directoryEntries.push_back(out.bytes.size());
    if (!e.Name(mSections[i].name)) return false;
    e.U32(places[i].first);
    e.U32(places[i].second);
  }
  // U32 keeps only the low 32 bits, but an offset that was cut can only occur in a file refused
  // here.
  if (out.bytes.size() > 0xFFFFFFFFu) return e.Fail("layout file over 4 GiB");
  e.PutU32(12, directory);
  e.PutU32(16, mSections.size());
  e.PutU32(20, out.index.imageTable);
  e.PutU32(24, out.index.textTable - out.index.imageTable);
  e.PutU32(28, out.index.textTable);
  e.PutU32(32, directory - out.index.textTable);
  return true;
}

bool LayoutWriter::WriteFile(const std::string& path, std::string* error) const {
  LayoutBytes built;
  if (!Build(built, error)) return false;
  if (!WriteWholeFile(path, built.bytes)) {
    if (error != nullptr) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace Wexo
