#pragma once
// A small pull reader for XML documents read through the pack layer: the caller asks for one
// node after the other (start tag with attributes, end tag, text, processing instruction).
// Single-byte, UTF-8 (with signature) and UTF-16 documents are accepted.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/PakInterface.h"

namespace Wexo {

enum XmlNodeType : int {
  XmlNodeNone = 0,
  XmlNodeStart = 1,
  XmlNodeEnd = 2,
  XmlNodeText = 3,
  XmlNodeInstruction = 4,
  XmlNodeComment = 5,
};

struct XmlNode {
  int mType = XmlNodeNone;
  std::string mSection;      // the open elements around the node, joined by '/'
  std::string mValue;        // element name, text, or instruction target
  std::string mInstruction;  // what follows an instruction's target
  std::map<std::string, std::string> mAttributes;
};

class XMLParser {
 public:
  XMLParser();
  virtual ~XMLParser();
  XMLParser(const XMLParser&) = delete;
  XMLParser& operator=(const XMLParser&) = delete;

  bool OpenDocument(const std::string& name);
  // False at the end of the document (Failed() false) or on an error (Failed() true).
  bool ReadNextElement(XmlNode* node);

  bool Failed() const { return mFailed; }
  std::string ErrorText() const { return mErrorText; }
  int LineNumber() const { return mLineNumber; }
  std::string DocumentName() const { return mDocumentName; }
  void SetFailure(const std::string& text);

 private:
  enum class Reader { SingleByte, Utf8, Utf16 };
  // What a character reader yields besides a character.
  static constexpr int kEndOfInput = -1;
  static constexpr int kIllegalSequence = -2;

  int NextChar();
  int ReadByte();
  int ReadUtf8();
  int ReadUtf16();
  int ReadUtf16Unit();

  std::string mDocumentName;
  PakFileHandle* mFile = nullptr;
  std::string mErrorText;
  bool mFailed = false;
  int mLineNumber = 0;
  std::vector<char16_t> mPutBack;  // last pushed, first taken
  std::string mSection;
  Reader mReader = Reader::Utf8;
  bool mFirstChar = true;
  bool mByteSwap = false;
  int mPendingUnit = -1;  // a UTF-16 unit read ahead after a lone high surrogate
};

}  // namespace Wexo
