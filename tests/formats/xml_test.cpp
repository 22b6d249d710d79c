// The XML reader: node sequences, sections, attributes, the error texts with their lines, and
// the same document in every encoding, on the disk and in a pack.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/PakInterface.h"
#include "formats/XMLParser.h"
#include "tests/support/formats/PakFixtures.h"

namespace Wexo {
namespace {

using testing::Bytes;

// The document's nodes as one line each: type, value, [section], attributes, instruction; or the
// failure as "FAIL text @line" (the end of the document without failure adds nothing).
std::vector<std::string> Trace(const std::string& name) {
  std::vector<std::string> out;
  XMLParser parser;
  // A failed open gives a single FAIL line and no nodes, so tests can compare it like any other
  // result.
  if (!parser.OpenDocument(name)) {
    out.push_back("FAIL " + parser.ErrorText() + " @" + std::to_string(parser.LineNumber()));
    return out;
  }
  XmlNode node;
  while (parser.ReadNextElement(&node)) {
    // Indexed by mType, so the order of the letters has to follow the values of the node types.
    static const char* kTypes[] = {"?", "S", "E", "T", "I", "C"};
    std::string line = std::string(kTypes[node.mType]) + " " + node.mValue + " [" +
                       node.mSection + "]";
    // Attributes come out sorted by name, not in document order: k, flag and b are listed as b,
    // flag and k.
    for (const auto& [key, value] : node.mAttributes) line += " " + key + "=" + value;
    if (!node.mInstruction.empty()) line += " {" + node.mInstruction + "}";
    out.push_back(line);
  }
  // ReadNextElement returns false both at the end of the document and on an error. Only Failed()
  // tells the two apart.
  if (parser.Failed()) {
    out.push_back("FAIL " + parser.ErrorText() + " @" + std::to_string(parser.LineNumber()));
  }
  return out;
}

using Lines = std::vector<std::string>;

class XmlTest : public testing::ResourceFolderTest {
 protected:
  Lines Parse(const std::string& text) {
    Put("doc.xml", text);
    return Trace("doc.xml");
  }
};

TEST_F(XmlTest, NodeSequencesAndQuirksOfTheReader) {
  // A start node's section lists its parents only, while an end node's section includes the
  // element itself: <b/> inside <a> gives "S b [a]" and then "E b [a/b]". Single quotes do not
  // delimit a value and stay in it. Text has its outer blanks removed and inner runs of white
  // space reduced to one space, except between double quotes, where markup characters count as
  // text too.
  struct Case {
    const char* document;
    Lines expected;
  } cases[] = {
      {"", {}},
      {"  \n <!-- only a comment -->\n ", {}},
      {"<a><b/></a>", {"S a []", "S b [a]", "E b [a/b]", "E a [a]"}},
      {"<b x=\"1\"/>", {"S b [] x=1", "E b [b]"}},
      {"<b x=\"1\" />", {"S b [] x=1", "E b [b]"}},
      {"<a d=\"dir/\"/>", {"S a [] d=dir/", "E a [a]"}},
      // Without the closing slash the value loses its '/' and the element counts as empty.
      {"<a d=\"dir/\"></a>", {"S a [] d=dir", "E a [a]", "FAIL Unexpected End @1"}},
      {"<a v=\"x=y\"/>", {"S a [] v=xy", "E a [a]"}},
      {"<a k = \"v w\" flag b='1'/>", {"S a [] b='1' flag= k=v w", "E a [a]"}},
      {"<a x=\"1\" x=\"2\"/>", {"S a [] x=2", "E a [a]"}},
      {"<a t=\"&lt;&amp;&gt;\">&quot;&apos;&nbsp;&cr;&zz;</a>",
       {"S a [] t=<&>", "T \"' \n& [a]", "E a [a]"}},
      {"<a><!--x--></a>", {"S a []", "S !--x-- [a]", "FAIL End 'a' Doesn't Match Start '!--x--' @1"}},
      {"<a><!-- x <b> --></a>", {"S a []", "E a [a]"}},
      {"<a>  two   \n  words  </a>", {"S a []", "T two words [a]", "E a [a]"}},
      {"<a>say \"<b>\" now</a>", {"S a []", "T say \"<b>\" now [a]", "E a [a]"}},
      {"<?xml version=\"1.0\"?><r/>",
       {"I xml [] { version=\"1.0\"}", "S r []", "E r [r]"}},
      {"<?go?>", {"I go []"}},
      {"</a>", {"FAIL Unexpected End @1"}},
      {"<a>\n</b>", {"S a []", "FAIL End 'b' Doesn't Match Start 'a' @2"}},
      {"<a>\n\n\x01</a>", {"S a []", "FAIL Illegal Character @3"}},
      {"<a x=\"\x01\"/>", {"S a [] x=\x01", "E a [a]"}},
      {"<a>text", {"S a []", "FAIL Unexpected End of File @1"}},
      {"<a", {"FAIL Unexpected End of File @1"}},
      {"<a <b>", {"FAIL Unexpected '<' @1"}},
      {"x > y", {"FAIL Unexpected '>' @1"}},
      {">", {"FAIL Unexpected '>' @1"}},
      {"<a></a><b></b>", {"S a []", "E a [a]", "S b []", "E b [b]"}},
      {"<a></a b>", {"S a []", "FAIL End 'a b' Doesn't Match Start 'a' @1"}},
  };
  // Each document overwrites doc.xml and is read by a new parser, so no state passes between
  // cases. The line after '@' is the one reached when the error was found, so the newline in front
  // of </b> makes it 2.
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.document), c.expected) << "document: " << c.document;
  }
}

TEST_F(XmlTest, MissingFileAndReopening) {
  XMLParser parser;
  EXPECT_FALSE(parser.OpenDocument("no/such.xml"));
  EXPECT_TRUE(parser.Failed());
  EXPECT_EQ(parser.ErrorText(), "Unable to open file no/such.xml");
  // 0 marks a document that never opened; a successful open starts counting at 1.
  EXPECT_EQ(parser.LineNumber(), 0);
  Put("ok.xml", std::string("<r/>"));
  // The same parser is used again on purpose: opening a document has to clear the earlier failure.
  ASSERT_TRUE(parser.OpenDocument("ok.xml"));
  EXPECT_FALSE(parser.Failed());
  EXPECT_EQ(parser.DocumentName(), "ok.xml");
  EXPECT_EQ(parser.LineNumber(), 1);
  XmlNode node;
  EXPECT_TRUE(parser.ReadNextElement(&node));
  EXPECT_EQ(node.mType, XmlNodeStart);
}

Bytes Utf16(const std::u16string& text, bool bigEndian) {
  Bytes out;
  auto put = [&](char16_t unit) {
    const std::uint8_t lo = static_cast<std::uint8_t>(unit), hi = static_cast<std::uint8_t>(unit >> 8);
    if (bigEndian) {
      out.push_back(hi);
      out.push_back(lo);
    } else {
      out.push_back(lo);
      out.push_back(hi);
    }
  };
  // The byte order mark goes through the same path as the text, so it becomes FE FF or FF FE to
  // match the units after it.
  put(0xFEFF);
  for (char16_t c : text) put(c);
  return out;
}

TEST_F(XmlTest, EveryEncodingReadsTheSameOnDiskAndInAPack) {
  const std::string doc = "<r a=\"1\">\n <i n=\"x y\"/>\n text\n</r>\n";
  const Lines expected = {"S r [] a=1", "S i [r] n=x y", "E i [r/i]", "T text [r]", "E r [r]"};
  // Widening one char to one unit is correct only because the document is pure ASCII.
  const std::u16string wide(doc.begin(), doc.end());
  const std::pair<const char*, Bytes> encodings[] = {
      {"plain.xml", testing::ToBytes(doc)},
      {"utf8.xml", testing::ToBytes("\xEF\xBB\xBF" + doc)},
      {"le.xml", Utf16(wide, false)},
      {"be.xml", Utf16(wide, true)},
      {"crlf.xml", testing::ToBytes("<r a=\"1\">\r\n <i n=\"x y\"/>\r\n text\r\n</r>\r\n")},
  };
  std::vector<PakWriterEntry> entries;
  for (const auto& [name, bytes] : encodings) {
    Put(std::string("disk/") + name, bytes);
    entries.push_back(testing::PakItem(std::string("pack\\") + name, bytes));
    EXPECT_EQ(Trace(std::string("disk/") + name), expected) << name;
  }
  Put("x.pak", testing::Scrambled(testing::PlainPak(entries)));
  PakInterface pak;
  ASSERT_TRUE(pak.MountPak("x.pak"));
  // Trace receives only a name, so the parser can reach this pack only through the published
  // object. Being declared after pak, the publication ends before pak is destroyed.
  ScopedPakPublication published(&pak);
  for (const auto& [name, bytes] : encodings) {
    EXPECT_EQ(Trace(std::string("pack/") + name), expected) << name;
  }
}

TEST_F(XmlTest, Utf8SequencesAreCheckedAndWideCharactersNeverForgeMarkup) {
  const Lines illegal = {"S a []", "FAIL Illegal Character @1"};
  // The refused sequences are overlong forms (C0 80 and E0 80 80), an encoded surrogate (ED A0 80
  // is U+D800), the noncharacter U+FFFE, a stray continuation byte, a six-byte form and lead bytes
  // without their continuation. Accepted characters are cut to their low byte, so U+00E9 gives E9.
  const std::pair<std::string, Lines> cases[] = {
      {"\xC0\x80", illegal},
      {"\xE0\x80\x80", illegal},
      {"\xED\xA0\x80", illegal},
      {"\xEF\xBF\xBE", illegal},
      {"\x80", illegal},
      {"\xFC\x80\x80\x80\x80\x80", illegal},
      {"\xC3", illegal},
      {"\xC3(", illegal},
      // U+1003C would cut to '<' (0x3C): it becomes U+FFFD, whose low byte is text.
      {"\xF0\x90\x80\xBC", {"S a []", "T \xFD [a]", "E a [a]"}},
      {"\xC3\xA9", {"S a []", "T \xE9 [a]", "E a [a]"}},
  };
  for (const auto& [inner, expected] : cases) {
    // The mark in front makes the reader decode the rest as UTF-8.
    EXPECT_EQ(Parse("\xEF\xBB\xBF<a>" + inner + "</a>"), expected) << inner;
  }
  // E2 announces three bytes and only two follow the tag, so the sequence must be refused without
  // waiting for more.
  EXPECT_EQ(Parse("\xEF\xBB\xBF<a>\xE2\x82"), illegal);  // cut by the end of the file
  // Surrogates in UTF-16 give U+FFFD; an odd final byte ends the input.
  Bytes pair = Utf16(u"<a>\xD83D\xDE00</a>", false);
  Put("pair.xml", pair);
  // The pair is decoded as one character and gives one FD. The two lone halves in the next case
  // give one each.
  EXPECT_EQ(Trace("pair.xml"), (Lines{"S a []", "T \xFD [a]", "E a [a]"}));
  Bytes lone = Utf16(u"<a>\xD800x\xDC00</a>", true);
  Put("lone.xml", lone);
  EXPECT_EQ(Trace("lone.xml"), (Lines{"S a []", "T \xFDx\xFD [a]", "E a [a]"}));
  Bytes odd = Utf16(u"<a/>", false);
  // Half a unit must be dropped. Read as a character it would open a tag and end in an error.
  odd.push_back('<');
  Put("odd.xml", odd);
  EXPECT_EQ(Trace("odd.xml"), (Lines{"S a []", "E a [a]"}));
}

TEST_F(XmlTest, DeepDocumentsNeedNoRecursion) {
  std::string doc;
  // 20000 open elements at once would put a reader that calls itself for each level at risk of
  // running out of stack.
  for (int i = 0; i < 20000; ++i) doc += "<e>";
  for (int i = 0; i < 20000; ++i) doc += "</e>";
  Put("deep.xml", doc);
  XMLParser parser;
  ASSERT_TRUE(parser.OpenDocument("deep.xml"));
  XmlNode node;
  int count = 0;
  while (parser.ReadNextElement(&node)) ++count;
  EXPECT_FALSE(parser.Failed());
  // One start and one end node for each of the 20000 elements, with no node for the missing text.
  EXPECT_EQ(count, 40000);
}

}  // namespace
}  // namespace Wexo
