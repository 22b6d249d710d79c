/*
 * Reads an XML document piece by piece: after OpenDocument, each call of ReadNextElement fills one
 * node with a start tag, an end tag, a text or an instruction. OpenDocument picks a character
 * reader from the leading bytes, and NextChar draws from it unless characters wait in mPutBack.
 * mSection holds the slash-separated path of the open elements; start tags extend it, and end tags
 * are checked against it and shorten it. An empty element is reported as a start tag, with its end
 * tag put back for the next call.
 */
#include "formats/XMLParser.h"

#include <cctype>
#include <cstdio>

#include "formats/PakFile.h"
#include "base/StringUtils.h"

namespace Wexo {
namespace {

constexpr char16_t kReplacementChar = 0xFFFD;

bool IsSpace(int c) { return std::isspace(c & 0xFF) != 0; }

bool EndsWith(const std::string& text, const char* tail) {
  const std::string_view t(tail);
  return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// The attribute being collected in a start tag.
struct PendingAttribute {
  bool active = false;
  bool inName = true;
  // Set at the closing quote, because an empty value alone does not show whether a="" is finished
  // or still waiting for its value.
  bool quotedValueEnded = false;
  std::wstring name;
  std::wstring value;
};

// Decoding waits until the attribute is complete, so decoded characters cannot be taken for
// markup. A repeated name replaces the earlier value. The reset also clears `active`, so the
// caller must set it again for the next attribute.
void StoreAttribute(XmlNode* node, PendingAttribute& attribute) {
  node->mAttributes.insert_or_assign(WideToNarrowCopy(XmlDecodeWide(attribute.name)),
                                     WideToNarrowCopy(XmlDecodeWide(attribute.value)));
  attribute = PendingAttribute{};
}

}  // namespace

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() {
  if (mFile != nullptr) PakFileClose(mFile);
}

void XMLParser::SetFailure(const std::string& text) {
  mFailed = true;
  mErrorText = text;
}

bool XMLParser::OpenDocument(const std::string& name) {
  if (mFile != nullptr) {
    PakFileClose(mFile);
    mFile = nullptr;
  }
  mPutBack.clear();
  mPendingUnit = -1;
  mFile = PakFileOpen(name.c_str(), "r");
  if (mFile == nullptr) {
    mLineNumber = 0;
    SetFailure("Unable to open file " + name);
    return false;
  }
  PakFileSeek(mFile, 0, SEEK_END);
  const int size = PakFileTell(mFile);
  PakFileSeek(mFile, 0, SEEK_SET);

  mReader = Reader::SingleByte;
  // The bytes are only looked at: they go back last one first, so that they come out in their old
  // order, and the chosen reader later drops the mark itself. The size test avoids pushing back an
  // end-of-file result.
  if (size >= 2) {
    const int first = PakFileGetChar(mFile);
    const int second = PakFileGetChar(mFile);
    if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF)) {
      mReader = Reader::Utf16;
    }
    PakFileUngetChar(second, mFile);
    PakFileUngetChar(first, mFile);
  }
  if (mReader != Reader::Utf16 && size >= 3) {
    const int first = PakFileGetChar(mFile);
    const int second = PakFileGetChar(mFile);
    const int third = PakFileGetChar(mFile);
    if (first == 0xEF && second == 0xBB && third == 0xBF) mReader = Reader::Utf8;
    PakFileUngetChar(third, mFile);
    PakFileUngetChar(second, mFile);
    PakFileUngetChar(first, mFile);
  }
  mDocumentName = name;
  mSection.clear();
  mLineNumber = 1;
  mFailed = false;
  mErrorText.clear();
  mFirstChar = true;
  mByteSwap = false;
  return true;
}

int XMLParser::ReadByte() {
  if (mFile == nullptr) return kEndOfInput;
  unsigned char byte = 0;
  return PakFileRead(&byte, 1, 1, mFile) == 1 ? byte : kEndOfInput;
}

// Returns one character, kEndOfInput, or kIllegalSequence for malformed bytes. The loop exists to
// skip a byte-order mark at the very start; a later 0xFEFF is returned as a character.
int XMLParser::ReadUtf8() {
  for (;;) {
    const int lead = ReadByte();
    if (lead < 0) return kEndOfInput;
    int length;
    std::uint32_t value;
    if (lead < 0x80) {
      length = 1;
      value = static_cast<std::uint32_t>(lead);
    } else if (lead < 0xC0) {
      return kIllegalSequence;
    } else if (lead < 0xE0) {
      length = 2;
      value = lead & 0x1F;
    } else if (lead < 0xF0) {
      length = 3;
      value = lead & 0x0F;
    } else if (lead < 0xF8) {
      length = 4;
      value = lead & 0x07;
    } else if (lead < 0xFC) {
      length = 5;
      value = lead & 0x03;
    } else {
      return kIllegalSequence;
    }
    int second = 0;
    for (int i = 1; i < length; ++i) {
      const int next = ReadByte();
      // The end of the file is negative and fails this test too, so a sequence cut short is
      // illegal rather than a quiet end.
      if (next < 0x80 || next > 0xBF) return kIllegalSequence;
      if (i == 1) second = next;
      value = (value << 6) | static_cast<std::uint32_t>(next & 0x3F);
    }
    // Refuses a character written in more bytes than it needs. The bytes C0 BC, for example, would
    // otherwise decode to 0x3C and pass for a '<'.
    const bool overlong = (length == 2 && (lead & 0x3E) == 0) ||
                          (length == 3 && (lead & 0x1F) == 0 && (second & 0x20) == 0) ||
                          (length == 4 && (lead & 0x0F) == 0 && (second & 0x30) == 0) ||
                          (length == 5 && (lead & 0x07) == 0 && (second & 0x38) == 0);
    if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF) {
      return kIllegalSequence;
    }
    const bool first = mFirstChar;
    mFirstChar = false;
    if (first && value == 0xFEFF) continue;
    // Characters are 16-bit here; cutting a larger value could forge markup.
    if (value > 0xFFFF) return kReplacementChar;
    return static_cast<int>(value);
  }
}

int XMLParser::ReadUtf16Unit() {
  // A unit held back by ReadUtf16 was already byte-swapped when first read, so it is returned as
  // it is.
  if (mPendingUnit >= 0) {
    const int unit = mPendingUnit;
    mPendingUnit = -1;
    return unit;
  }
  const int low = ReadByte();
  if (low < 0) return kEndOfInput;
  const int high = ReadByte();
  if (high < 0) return kEndOfInput;  // an odd final byte ends the input
  int unit = low | high << 8;
  if (mByteSwap) unit = ((unit & 0xFF) << 8) | (unit >> 8);
  return unit;
}

int XMLParser::ReadUtf16() {
  for (;;) {
    const int unit = ReadUtf16Unit();
    if (unit < 0) return kEndOfInput;
    if (mFirstChar) {
      mFirstChar = false;
      if (unit == 0xFEFF) continue;
      // Units are first put together low byte first, so the mark of a high-byte-first file reads
      // as 0xFFFE. From then on each unit is swapped.
      if (unit == 0xFFFE) {
        mByteSwap = true;
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A pair stands for a character beyond 16 bits, which becomes the replacement character;
      // a high surrogate without its low half does too, and the unit after it stays.
      const int next = ReadUtf16Unit();
      if (next >= 0 && !(next >= 0xDC00 && next <= 0xDFFF)) mPendingUnit = next;
      return kReplacementChar;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) return kReplacementChar;
    return unit;
  }
}

int XMLParser::NextChar() {
  int c;
  // Characters put back are already decoded and come out last in, first out, ahead of any new
  // input.
  if (!mPutBack.empty()) {
    c = mPutBack.back();
    mPutBack.pop_back();
  } else {
    switch (mReader) {
      case Reader::SingleByte: c = ReadByte(); break;
      case Reader::Utf8: c = ReadUtf8(); break;
      default: c = ReadUtf16(); break;
    }
  }
  if (c == '\n') ++mLineNumber;
  return c;
}

// False without a failure recorded means the document ended between nodes, or that `node` was
// null. Input ending inside a node, text included, is recorded as a failure.
bool XMLParser::ReadNextElement(XmlNode* node) {
  if (node == nullptr) return false;
  auto resetNode = [&] {
    node->mType = XmlNodeNone;
    // The path is taken before the node changes it: in <a><b>hi</b></a> the start of b gets "a",
    // while its text and its end tag both get "a/b".
    node->mSection = mSection;
    node->mValue.clear();
    node->mInstruction.clear();
    node->mAttributes.clear();
  };
  resetNode();
  bool quoted = false;
  bool spaceSeen = false;
  bool inAttributes = false;
  bool inInstructionText = false;
  PendingAttribute attribute;

  for (;;) {
    const int c = NextChar();
    if (c == kIllegalSequence) {
      SetFailure("Illegal Character");
      return false;
    }
    if (c == kEndOfInput) {
      if (node->mType == XmlNodeNone) return false;
      SetFailure("Unexpected End of File");
      return false;
    }
    const char narrow = static_cast<char>(c & 0xFF);
    int& type = node->mType;

    if (type == XmlNodeComment) {
      node->mInstruction += narrow;
      // A comment produces no node. Everything is reset and the same call goes on to whatever
      // follows.
      if (c == '>' && EndsWith(node->mInstruction, "-->")) {
        resetNode();
        quoted = spaceSeen = inAttributes = inInstructionText = false;
        attribute = PendingAttribute{};
      }
      continue;
    }
    if (type == XmlNodeInstruction) {
      // The first white space splits the name from the rest and stays with the rest: <?xml
      // version="1.0"?> gives the value "xml" and an instruction text that begins with a space.
      if (!inInstructionText && IsSpace(c)) inInstructionText = true;
      std::string& target = inInstructionText ? node->mInstruction : node->mValue;
      target += narrow;
      if (c == '>' && EndsWith(target, "?>")) {
        target.resize(target.size() - 2);
        break;
      }
      continue;
    }

    bool store = false;
    if (c == '"') {
      quoted = !quoted;
      if (!quoted && attribute.active) attribute.quotedValueEnded = true;
      // In a tag the quotes are dropped, but in text they are kept. They still switch `quoted`
      // there, so a '<' between two quotes in text is stored and spaces between them are not
      // merged.
      if (type == XmlNodeText || type == XmlNodeNone) store = true;
      if (!store) continue;
    } else if (quoted) {
      store = true;
    } else if (c == '<') {
      if (type == XmlNodeNone) {
        type = XmlNodeStart;
        continue;
      }
      if (type == XmlNodeText) {
        // The '<' belongs to the next node, so it goes back for the next call.
        mPutBack.push_back(u'<');
        break;
      }
      SetFailure("Unexpected '<'");
      return false;
    } else if (c == '>') {
      if (type == XmlNodeStart) {
        bool empty = false;
        // The slash of an empty element ends up in different places: <a b="1" /> makes it an
        // attribute name of its own, <a b="1"/> appends it to the value, and <a/> leaves it at the
        // end of the tag name.
        if (attribute.active && attribute.name == L"/") {
          empty = true;
        } else if (attribute.active) {
          if (!attribute.value.empty() && attribute.value.back() == L'/') {
            attribute.value.pop_back();
            empty = true;
          }
          StoreAttribute(node, attribute);
        } else if (node->mAttributes.empty() && !node->mValue.empty() &&
                   node->mValue.back() == '/') {
          node->mValue.pop_back();
          empty = true;
        }
        if (empty) {
          // The matching end tag comes back as the next node.
          const std::string endTag = "</" + node->mValue + ">";
          // mPutBack is emptied from its end, so the tag goes in backwards.
          for (auto it = endTag.rbegin(); it != endTag.rend(); ++it) {
            mPutBack.push_back(static_cast<unsigned char>(*it));
          }
        }
        mSection = mSection.empty() ? node->mValue : mSection + "/" + node->mValue;
        break;
      }
      if (type == XmlNodeEnd) {
        if (mSection.empty()) {
          SetFailure("Unexpected End");
          return false;
        }
        const std::size_t slash = mSection.rfind('/');
        const std::string open = slash == std::string::npos ? mSection : mSection.substr(slash + 1);
        if (node->mValue != open) {
          SetFailure("End '" + node->mValue + "' Doesn't Match Start '" + open + "'");
          return false;
        }
        // Drops the last name: "a/b" becomes "a", and a lone "a" becomes empty.
        mSection.resize(slash == std::string::npos ? 0 : slash);
        break;
      }
      SetFailure("Unexpected '>'");
      return false;
    } else if (c == '/' && type == XmlNodeStart && node->mValue.empty()) {
      type = XmlNodeEnd;
      continue;
    } else if (c == '?' && type == XmlNodeStart && node->mValue.empty()) {
      type = XmlNodeInstruction;
      continue;
    } else if (IsSpace(c)) {
      // White space before the first character is ignored, so indentation between tags yields no
      // text node. Later runs are just remembered, and trailing ones disappear.
      if (!node->mValue.empty()) spaceSeen = true;
      if (type == XmlNodeStart && node->mValue == "!--") type = XmlNodeComment;
      continue;
    } else if (c <= 0x20) {
      SetFailure("Illegal Character");
      return false;
    } else {
      store = true;
    }
    if (!store) continue;

    // Storing a character.
    if (type == XmlNodeNone) type = XmlNodeText;
    if (type == XmlNodeStart) {
      if (!inAttributes && !spaceSeen) {
        node->mValue += narrow;
        continue;
      }
      inAttributes = true;
      // White space alone does not finish an attribute, since a = "1" may have it around the '='.
      // The previous one is stored when it has a value, its quotes have closed, or it was a bare
      // name and the new character is not '='.
      if (spaceSeen && attribute.active &&
          (!attribute.value.empty() || attribute.quotedValueEnded ||
           (attribute.inName && c != '='))) {
        StoreAttribute(node, attribute);
      }
      spaceSeen = false;
      attribute.active = true;
      if (c == '=') {
        attribute.inName = false;
      } else if (attribute.inName) {
        attribute.name += static_cast<wchar_t>(c);
      } else {
        attribute.value += static_cast<wchar_t>(c);
      }
      continue;
    }
    // A run of white space becomes one space, added only once another character follows.
    if (spaceSeen) {
      node->mValue += ' ';
      spaceSeen = false;
    }
    node->mValue += narrow;
  }
  // Decoding comes last, so mSection and the end tag put back hold the raw name, and start and end
  // names are compared in the same form.
  node->mValue = XmlDecode(node->mValue);
  return true;
}

}  // namespace Wexo
