#pragma once
// Builds layout files from code: sections of nested nodes with their properties, an image table
// and a text table. The bytes come with an index of where each field lies, so tests can corrupt
// exactly the field they mean.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wexo {

using LayoutPropertyList = std::vector<std::pair<std::string, std::string>>;

class LayoutNodeBuilder {
 public:
  // Names the node (the root of a section starts unnamed, type 1, subtype 0).
  LayoutNodeBuilder& Node(const std::string& name, std::uint32_t type, std::uint32_t subtype);
  LayoutNodeBuilder& Prop(const std::string& key, const std::string& value);
  // A new last child; the reference stays valid while the writer lives.
  LayoutNodeBuilder& Child(const std::string& name, std::uint32_t type, std::uint32_t subtype);

  std::string mName;
  std::uint32_t mType = 1;
  std::uint32_t mSubtype = 0;
  LayoutPropertyList mProperties;
  std::vector<std::unique_ptr<LayoutNodeBuilder>> mChildren;
};

// Where the fields of built bytes lie.
struct LayoutIndex {
  std::size_t headerWords[9] = {};
  std::vector<std::size_t> directoryEntries;
  std::vector<std::size_t> sections;
  // Node headers and property records in file order (sections, then the image table header and
  // its records, then the text table's).
  std::vector<std::size_t> nodeHeaders;
  std::vector<std::size_t> propertyRecords;
  std::size_t imageTable = 0;
  std::size_t textTable = 0;
};

struct LayoutBytes {
  std::vector<std::uint8_t> bytes;
  LayoutIndex index;
};

class LayoutWriter {
 public:
  // Table entries are padded to the table's longest with a filler the reader ignores ("-" with
  // an empty value), so a left-out key inherits the latest earlier value.
  void AddImageEntry(const LayoutPropertyList& properties);
  void AddTextEntry(const LayoutPropertyList& properties);
  LayoutNodeBuilder& AddSection(const std::string& name);

  // False (with a message) when a name does not fit 23 bytes, a key or value 65535 bytes, a
  // count 65535 or the file 4 GiB.
  bool Build(LayoutBytes& out, std::string* error = nullptr) const;
  // Whole or not at all.
  bool WriteFile(const std::string& path, std::string* error = nullptr) const;

  struct Section {
    std::string name;
    std::unique_ptr<LayoutNodeBuilder> root;
  };
  std::vector<Section> mSections;
  std::vector<LayoutPropertyList> mImages;
  std::vector<LayoutPropertyList> mTexts;
};

}  // namespace Wexo
