/*
 * Turns descriptor text into commands and their parameters into usable values. ReadDescriptorFile
 * gathers characters up to an unquoted ';', ParseCommandText splits them into a tree through
 * Split, and the derived class's ExecuteCommand acts on that tree. Words keep their quotes there;
 * Resolve strips them and swaps names for copies of their definitions when a value is asked for.
 * The definitions map owns its trees and hands out plain pointers, which last until that name is
 * set again or removed.
 */
#include "graphics/DescParser.h"

#include <cctype>
#include <memory>

#include "formats/PakFile.h"
#include "base/StringUtils.h"

namespace Wexo {

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true) {
  children.reserve(other.children.size());
  for (const DataElement* child : other.children) children.push_back(child->Duplicate());
}

// The old children go before the new copies are made, so `other` must not lie inside this list's
// own tree.
ListDataElement& ListDataElement::operator=(const ListDataElement& other) {
  if (this == &other) return *this;
  for (DataElement* child : children) delete child;
  children.clear();
  for (const DataElement* child : other.children) children.push_back(child->Duplicate());
  return *this;
}

ListDataElement::~ListDataElement() {
  for (DataElement* child : children) delete child;
}

std::size_t CountElements(const DataElement& element) {
  if (!element.isList) return 1;
  std::size_t count = 1;
  for (const DataElement* child : static_cast<const ListDataElement&>(element).children)
    count += CountElements(*child);
  return count;
}

DescParser::~DescParser() {
  for (auto& entry : defines) delete entry.second;
}

bool DescParser::Error(const std::string& text) {
  errorText = text;
  return false;
}

std::string DescParser::UpperCase(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

DataElement* DescParser::FindDefinition(const std::string& name) {
  const auto it = defines.find(UpperCase(name));
  return it != defines.end() ? it->second : nullptr;
}

void DescParser::SetDefinition(const std::string& name, DataElement* value) {
  const std::string key = UpperCase(name);
  const auto it = defines.find(key);
  if (it != defines.end()) {
    delete it->second;
    it->second = value;
  } else {
    defines.emplace(key, value);
  }
}

void DescParser::RemoveDefinition(const std::string& name) {
  const auto it = defines.find(UpperCase(name));
  if (it == defines.end()) return;
  delete it->second;
  defines.erase(it);
}

// commandText and commandLine stay set while a command runs, so that an error can quote it, and
// are cleared afterwards. A last command without ';' still runs at the end of the file.
bool DescParser::ReadDescriptorFile(const std::string& fileName) {
  errorText.clear();
  commandLine = 0;
  PakFileHandle* file = PakFileOpen(fileName.c_str(), "r");
  if (file == nullptr) return false;

  bool failed = false;
  int line = 1;
  bool singleQuote = false;
  bool doubleQuote = false;
  bool escape = false;
  bool lineStart = true;
  bool comment = false;
  commandText.clear();

  // The first kept character fixes the command's line, so commandLine skips blank lines and
  // comments ahead of it.
  auto append = [&](char c) {
    if (commandText.empty()) commandLine = line;
    commandText += c;
  };
  auto endCommand = [&]() {
    if (!commandText.empty() && !ParseCommandText(commandText)) failed = true;
    commandText.clear();
    singleQuote = doubleQuote = escape = comment = false;
    lineStart = true;
  };

  char buffer[4096];
  while (!failed) {
    const int got = PakFileRead(buffer, 1, static_cast<int>(sizeof buffer), file);
    if (got <= 0) break;
    for (int i = 0; i < got && !failed; ++i) {
      const char c = buffer[i];
      if (c == '\r') continue;
      if (comment) {
        if (c == '\n') {
          ++line;
          comment = false;
          lineStart = true;
        }
        continue;
      }
      // At a line start, blanks, empty lines and '#' lines are dropped even in the middle of a
      // command or a quoted string. The end of a command also counts as a line start, so a '#'
      // comment may follow a ';' on the same line.
      if (lineStart) {
        if (c == ' ' || c == '\t') continue;
        if (c == '\n') {
          ++line;
          continue;
        }
        lineStart = false;
        if (c == '#') {
          comment = true;
          continue;
        }
      }
      const bool quoted = singleQuote || doubleQuote;
      // A backslash inside quotes is held for one character. Before a quote or another backslash
      // the pair is kept together, so the quote does not toggle the state here and Split meets the
      // same escape again.
      if (escape) {
        escape = false;
        append('\\');
        if (c == '\'' || c == '"' || c == '\\') {
          append(c);
          continue;
        }
        // Any other character follows the held backslash and is taken as usual.
      } else if (quoted && c == '\\') {
        escape = true;
        continue;
      }
      if (c == '\n') {
        append(c);
        ++line;
        lineStart = true;
      } else if (c == '\'' && !doubleQuote) {
        singleQuote = !singleQuote;
        append(c);
      } else if (c == '"' && !singleQuote) {
        doubleQuote = !doubleQuote;
        append(c);
      } else if (c == ';' && !singleQuote && !doubleQuote) {
        endCommand();
      } else {
        append(c);
      }
    }
  }
  if (!failed) {
    if (escape) append('\\');
    endCommand();
  }
  commandText.clear();
  commandLine = 0;
  PakFileClose(file);
  return !failed;
}

bool DescParser::ParseCommandText(const std::string& text) {
  ListDataElement command;
  std::size_t position = 0;
  if (!SplitIntoElements(text, command, false, position)) return false;
  // An empty command, as between the two marks in ";;", is accepted and not executed. The next
  // check lets ExecuteCommand read the first child as a word.
  if (command.children.empty()) return true;
  if (command.children[0]->isList) return Error("Missing Command");
  return ExecuteCommand(command);
}

bool DescParser::SplitIntoElements(const std::string& text, ListDataElement& list, bool inList,
                                   std::size_t& position) {
  return Split(text, list, inList, position, inList ? 1 : 0);
}

// Each nested call moves the shared `position` past its own ')', so the caller resumes right
// behind the list. `depth` bounds the recursion. An open word belongs to `list` from its first
// character; resetting `word` just ends it.
bool DescParser::Split(const std::string& text, ListDataElement& list, bool inList,
                       std::size_t& position, int depth) {
  bool singleQuote = false;
  bool doubleQuote = false;
  bool escape = false;
  SingleDataElement* word = nullptr;
  auto appendToWord = [&](char c) {
    if (word == nullptr) {
      word = new SingleDataElement();
      list.children.push_back(word);
    }
    word->text += c;
  };
  while (position < text.size()) {
    const char c = text[position++];
    // An escaped character joins the word whatever it is, so a blank, a bracket or a quote loses
    // its usual effect; the backslash itself is dropped.
    if (escape) {
      escape = false;
      appendToWord(c);
    } else if (c == '\\') {
      escape = true;
    } else if (c == '\'' && !doubleQuote) {
      singleQuote = !singleQuote;
      appendToWord(c);
    } else if (c == '"' && !singleQuote) {
      doubleQuote = !doubleQuote;
      appendToWord(c);
    } else if (singleQuote || doubleQuote) {
      appendToWord(c);
    } else if (c == ')') {
      if (inList) return true;
      return Error("Unexpected List End");
    } else if (c == '(') {
      if (word != nullptr) return Error("Unexpected List Start");
      if (depth >= kMaxListDepth) return Error("List Too Deep");
      auto nested = std::make_unique<ListDataElement>();
      if (!Split(text, *nested, true, position, depth + 1)) return false;
      list.children.push_back(nested.release());
    } else if (c == ' ' || c == '\t' || c == '\n' || c == ',') {
      // Commas and blanks are alike, and runs of them make no empty elements: `a, ,b` gives two
      // words.
      word = nullptr;
    } else {
      appendToWord(c);
    }
  }
  if (singleQuote) return Error("Unterminated Single Quotes");
  if (doubleQuote) return Error("Unterminated Double Quotes");
  if (inList) return Error("Unterminated List");
  return true;
}

// Judges the first character alone, so `-x` is a literal and `.5` is taken as a name.
bool DescParser::IsLiteral(const std::string& word) {
  if (word.empty()) return false;
  const char c = word[0];
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '\'' || c == '"';
}

// The outer quotes go and a doubled one inside becomes one: 'it''s' gives it's. The other kind of
// quote is left as it is, and a word that does not begin with a quote comes back unchanged.
std::string DescParser::Unquote(const std::string& word) {
  if (word.empty() || (word[0] != '\'' && word[0] != '"')) return word;
  const char q = word[0];
  std::string out;
  out.reserve(word.size());
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] != q) {
      out += word[i];
    } else if (i > 0 && word[i - 1] == q) {
      out += q;
    }
  }
  return out;
}

bool DescParser::ResolveDefines(const ListDataElement& source, ListDataElement& target) {
  std::size_t count = 0;
  return Resolve(source, target, count, 0);
}

// `count` runs through the whole recursion and covers copied definitions too; the outermost list
// is not counted. On failure `target` keeps what was added so far, so callers must not use it.
bool DescParser::Resolve(const ListDataElement& source, ListDataElement& target,
                         std::size_t& count, int depth) {
  if (depth >= kMaxListDepth) return Error("List Too Deep");
  for (const DataElement* child : source.children) {
    if (child->isList) {
      if (++count > kMaxResolvedElements) return Error("List Too Large");
      auto nested = std::make_unique<ListDataElement>();
      if (!Resolve(static_cast<const ListDataElement&>(*child), *nested, count, depth + 1))
        return false;
      target.children.push_back(nested.release());
      continue;
    }
    const std::string& text = static_cast<const SingleDataElement*>(child)->text;
    if (!text.empty() && (text[0] == '\'' || text[0] == '"')) {
      if (++count > kMaxResolvedElements) return Error("List Too Large");
      target.children.push_back(new SingleDataElement(Unquote(text)));
    } else if (!IsLiteral(text)) {
      DataElement* value = FindDefinition(text);
      if (value == nullptr) return Error("Unable to Dereference \"" + text + "\"");
      // The size is added before copying, so a value over the limit is never built. The copy is
      // not resolved again.
      count += CountElements(*value);
      if (count > kMaxResolvedElements) return Error("List Too Large");
      target.children.push_back(value->Duplicate());
    } else {
      if (++count > kMaxResolvedElements) return Error("List Too Large");
      target.children.push_back(new SingleDataElement(text));
    }
  }
  return true;
}

std::string DescParser::ElementToSourceText(const DataElement& element) {
  if (!element.isList) return static_cast<const SingleDataElement&>(element).text;
  std::string out = "(";
  const auto& children = static_cast<const ListDataElement&>(element).children;
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (i > 0) out += ", ";
    out += ElementToSourceText(*children[i]);
  }
  out += ")";
  return out;
}

// An undefined word is not an error here: it stands for itself. The look-up uses the word with its
// quotes, so 'Foo' does not find a definition named Foo.
bool DescParser::ElementAsString(const DataElement& element, std::string& out) {
  out.clear();
  if (element.isList) return false;
  const std::string& text = static_cast<const SingleDataElement&>(element).text;
  if (DataElement* value = FindDefinition(text)) {
    if (value->isList) return false;
    out = Unquote(static_cast<SingleDataElement*>(value)->text);
    return true;
  }
  out = Unquote(text);
  return true;
}

// A list is resolved into a local copy; a word must name a defined list. A nested list empties
// `out` and fails without a message, leaving the report to the caller.
bool DescParser::ElementAsStringList(const DataElement& element, std::vector<std::string>& out) {
  out.clear();
  ListDataElement resolved;
  const ListDataElement* list = nullptr;
  if (element.isList) {
    if (!ResolveDefines(static_cast<const ListDataElement&>(element), resolved)) return false;
    list = &resolved;
  } else {
    const std::string& text = static_cast<const SingleDataElement&>(element).text;
    DataElement* value = FindDefinition(text);
    if (value == nullptr) return Error("Unable to Dereference \"" + text + "\"");
    if (!value->isList) return false;
    list = static_cast<const ListDataElement*>(value);
  }
  for (const DataElement* child : list->children) {
    if (child->isList) {
      out.clear();
      return false;
    }
    out.push_back(static_cast<const SingleDataElement*>(child)->text);
  }
  return true;
}

// A list's elements are appended to `out`, but a definition replaces its contents, so `out` should
// start empty. It gets its own copies, which outlive a change of the definition.
bool DescParser::ElementAsList(const DataElement& element, ListDataElement& out) {
  if (element.isList) return ResolveDefines(static_cast<const ListDataElement&>(element), out);
  DataElement* value = FindDefinition(static_cast<const SingleDataElement&>(element).text);
  if (value == nullptr || !value->isList) return false;
  out = *static_cast<ListDataElement*>(value);
  return true;
}

bool DescParser::ElementAsIntList(const DataElement& element, std::vector<int>& out) {
  out.clear();
  std::vector<std::string> words;
  if (!ElementAsStringList(element, words)) return false;
  for (const std::string& word : words) {
    int value = 0;
    if (!ParseInt(word, value)) return false;
    out.push_back(value);
  }
  return true;
}

bool DescParser::ElementAsDoubleList(const DataElement& element, std::vector<double>& out) {
  out.clear();
  std::vector<std::string> words;
  if (!ElementAsStringList(element, words)) return false;
  for (const std::string& word : words) {
    double value = 0;
    if (!ParseDouble(word, value)) return false;
    out.push_back(value);
  }
  return true;
}

}  // namespace Wexo
