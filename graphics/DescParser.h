#pragma once
// The font descriptor language: a file of commands, each a command word and parameters that
// are words, quoted strings or parenthesised lists, ended by ';'. The parser splits every
// command into a value tree, hands it to ExecuteCommand, keeps the names given values by
// commands, and converts values for the command implementations.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Wexo {

class DataElement {
 public:
  bool isList = false;

  virtual ~DataElement() = default;
  virtual DataElement* Duplicate() const = 0;

 protected:
  explicit DataElement(bool list) : isList(list) {}
  DataElement(const DataElement&) = default;
  DataElement& operator=(const DataElement&) = default;
};

class SingleDataElement : public DataElement {
 public:
  // The word as it stood in the command, quotes and all.
  std::string text;

  SingleDataElement() : DataElement(false) {}
  explicit SingleDataElement(std::string word) : DataElement(false), text(std::move(word)) {}
  SingleDataElement(const SingleDataElement& other) = default;
  SingleDataElement& operator=(const SingleDataElement&) = default;

  DataElement* Duplicate() const override { return new SingleDataElement(*this); }
};

class ListDataElement : public DataElement {
 public:
  std::vector<DataElement*> children;  // owned

  ListDataElement() : DataElement(true) {}
  ListDataElement(const ListDataElement& other);
  ListDataElement& operator=(const ListDataElement& other);
  ~ListDataElement() override;

  DataElement* Duplicate() const override { return new ListDataElement(*this); }
};

class DescParser {
 public:
  // Bounds on what one file can build: nesting of lists, and the elements of one resolved value
  // (definitions that contain each other twice over would otherwise double without end).
  static constexpr int kMaxListDepth = 64;
  static constexpr std::size_t kMaxResolvedElements = 65536;

  std::string errorText;
  int commandLine = 0;      // 1-based line where the executing command starts; 0 outside
  std::string commandText;  // the executing command without its ';'
  std::map<std::string, DataElement*> defines;  // upper-case name -> owned value

  DescParser() = default;
  DescParser(const DescParser&) = delete;
  DescParser& operator=(const DescParser&) = delete;

  // Stores the text and returns false; derived parsers show it.
  virtual bool Error(const std::string& text);
  virtual DataElement* FindDefinition(const std::string& name);
  virtual bool ExecuteCommand(ListDataElement& command) = 0;
  virtual ~DescParser();

  // False when the file cannot be opened (nothing reported) or a command fails; the first
  // failing command ends the reading.
  bool ReadDescriptorFile(const std::string& fileName);
  bool ParseCommandText(const std::string& text);
  // Appends the elements of `text` from `position` to `list`; a nested call (inList) returns
  // at its ')'.
  bool SplitIntoElements(const std::string& text, ListDataElement& list, bool inList,
                         std::size_t& position);

  static bool IsLiteral(const std::string& word);
  static std::string Unquote(const std::string& word);
  static std::string UpperCase(const std::string& text);
  bool ResolveDefines(const ListDataElement& source, ListDataElement& target);
  static std::string ElementToSourceText(const DataElement& element);
  bool ElementAsString(const DataElement& element, std::string& out);
  bool ElementAsStringList(const DataElement& element, std::vector<std::string>& out);
  bool ElementAsList(const DataElement& element, ListDataElement& out);
  bool ElementAsIntList(const DataElement& element, std::vector<int>& out);
  bool ElementAsDoubleList(const DataElement& element, std::vector<double>& out);

 protected:
  // Replaces the definition of the upper-cased name; takes ownership of `value`.
  void SetDefinition(const std::string& name, DataElement* value);
  void RemoveDefinition(const std::string& name);

 private:
  bool Split(const std::string& text, ListDataElement& list, bool inList, std::size_t& position,
             int depth);
  bool Resolve(const ListDataElement& source, ListDataElement& target, std::size_t& count,
               int depth);
};

// Elements in a value tree, the lists themselves included.
std::size_t CountElements(const DataElement& element);

}  // namespace Wexo
