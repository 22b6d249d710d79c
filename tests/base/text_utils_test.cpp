// Parsers, formatting, string and path helpers.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/PathUtils.h"
#include "base/StringUtils.h"

namespace Wexo {
namespace {

// Feeds the text helpers from tables and direct calls, including input they must refuse. The
// number tables start each output with a value no case expects, so a case passes only if the
// function wrote its result; for the two parsers this includes writing 0 on refusal. The same
// inputs go through the signed and unsigned C-style conversions, which must agree on where they
// stopped. The wide-text test sends every byte value out and back, and the path tests mix both
// kinds of slash.
TEST(ParseIntTest, Cases) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // A bare x after a minus sign marks hexadecimal, but 0x after it is refused: "-x10" is -16 and
  // "-0x10" fails. For the wrapped row, 999999999999 - 233 * 2^32 = -727379969.
  const Case cases[] = {
      {"0x1F", true, 31},   {"0X1f", true, 31},   {"-12", true, -12},  {"-x10", true, -16},
      {"0x", true, 0},      {"-", true, 0},       {"0", true, 0},      {"2147483647", true, 2147483647},
      {"00x1", false, 0},   {"-0x10", false, 0},  {"1x2", false, 0},   {"+5", false, 0},
      {" 5", false, 0},     {"5 ", false, 0},     {"", false, 0},      {"x5", false, 0},
      {"1a", false, 0},     {"0xG", false, 0},    {"0xx1", false, 0},
      // No overflow test: the value wraps modulo 2^32.
      {"999999999999", true, -727379969},         {"-999999999999", true, 727379969},
      {"0xFFFFFFFF", true, -1},                   {"0x100000001", true, 1},
  };
  for (const Case& c : cases) {
    int value = 12345;
    EXPECT_EQ(ParseInt(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(ParseDoubleTest, Cases) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // Digits are optional on either side of the point, so "." alone is 0; exponents, a plus sign and
  // a trailing space are refused.
  const Case cases[] = {
      {"-0.25", true, -0.25}, {"1.", true, 1.0},     {".", true, 0.0},     {"12.5", true, 12.5},
      {"7", true, 7.0},       {"1e3", false, 0.0},   {"3.1.4", false, 0.0}, {"+1", false, 0.0},
      {"", false, 0.0},       {"1.5 ", false, 0.0},  {"-.5", true, -0.5},   {"--1", false, 0.0},
  };
  for (const Case& c : cases) {
    double value = 99;
    EXPECT_EQ(ParseDouble(c.text, value), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
  }
}

// The C library's conversions with a 32-bit long: saturating, and strtoul negating in unsigned.
TEST(CNumberTest, Cases) {
  struct Case {
    const char* text;
    int base;
    std::int32_t signedValue;
    std::uint32_t unsignedValue;
    int used;  // characters consumed
  };
  // With base 0 the prefix picks the base: "09" is octal, and since 9 is no octal digit only the 0
  // is consumed. In the unsigned form "-2147483649" wraps to 2^32 - 2147483649 = 2147483647, but a
  // magnitude past 2^32 - 1 gives UINT32_MAX whatever the sign.
  const Case cases[] = {
      {" \t\n-12x", 10, -12, 4294967284u, 6}, {"+7", 10, 7, 7, 2},
      {"0x1F", 0, 31, 31, 4},                 {"-0x10", 0, -16, 4294967280u, 5},
      {"010", 0, 8, 8, 3},                    {"09", 0, 0, 0, 1},
      {"0x", 0, 0, 0, 1},                     {"0xg", 16, 0, 0, 1},
      {"1F", 16, 31, 31, 2},                  {"010", 10, 10, 10, 3},
      {"abc", 10, 0, 0, 0},                   {"-", 10, 0, 0, 0},
      {"", 0, 0, 0, 0},                       {"12", 1, 0, 0, 0},
      {"2147483647", 10, INT32_MAX, 2147483647u, 10},
      {"2147483648", 10, INT32_MAX, 2147483648u, 10},
      {"-2147483648", 10, INT32_MIN, 2147483648u, 11},
      {"-2147483649", 10, INT32_MIN, 2147483647u, 11},
      {"9999999999", 10, INT32_MAX, UINT32_MAX, 10},
      {"-9999999999", 10, INT32_MIN, UINT32_MAX, 11},
      {"4294967295", 10, INT32_MAX, UINT32_MAX, 10},
      {"-4294967295", 10, INT32_MIN, 1, 11},
      {"0x123456789abcdef0123", 0, INT32_MAX, UINT32_MAX, 21},
  };
  for (const Case& c : cases) {
    const char* end = nullptr;
    EXPECT_EQ(StrToInt32(c.text, &end, c.base), c.signedValue) << c.text;
    EXPECT_EQ(end - c.text, c.used) << c.text;
    end = nullptr;
    EXPECT_EQ(StrToUInt32(c.text, &end, c.base), c.unsignedValue) << c.text;
    EXPECT_EQ(end - c.text, c.used) << c.text;
    // AtoiSaturated takes no base, so only the decimal rows apply to it.
    if (c.base == 10) {
      EXPECT_EQ(AtoiSaturated(c.text), c.signedValue) << c.text;
    }
  }
  EXPECT_EQ(AtoiSaturated(nullptr), 0);
}

TEST(FormatTest, Thousands) {
  EXPECT_EQ(FormatThousands(1234567), "1,234,567");
  EXPECT_EQ(FormatThousands(1000), "1,000");
  EXPECT_EQ(FormatThousands(999), "999");
  EXPECT_EQ(FormatThousands(100000), "100,000");
  EXPECT_EQ(FormatThousands(2147483647), "2,147,483,647");
  EXPECT_EQ(FormatThousands(0), "0");
  EXPECT_EQ(FormatThousands(-5), "");
  EXPECT_EQ(FormatThousandsUnsigned(2147483648u), "2,147,483,648");
  EXPECT_EQ(FormatThousandsUnsigned(4294967295u), "4,294,967,295");
}

TEST(FormatTest, StringLengthsAroundTheStackBufferAndTheLimit) {
  // 160 characters fit the stack buffer; from 161 on the heap buffer takes over.
  for (int length : {0, 1, 159, 160, 161, 200, 321, 100000}) {
    const std::string text(static_cast<std::size_t>(length), 'x');
    EXPECT_EQ(FormatString("%s", text.c_str()), text) << length;
  }
  EXPECT_EQ(FormatString("%d-%s-%.2f", 42, "ab", 1.5), "42-ab-1.50");

  const std::string huge(2000000, 'y');
  const std::string cut = FormatString("%s", huge.c_str());
  EXPECT_EQ(cut.size(), 1310720u);
  EXPECT_EQ(cut, huge.substr(0, 1310720));
}

TEST(StringsTest, Cases) {
  // An unknown entity is dropped up to its semicolon but leaves the ampersand, and an ampersand
  // without a semicolon stays as it is.
  EXPECT_EQ(XmlDecode("a&lt;b&gt;&unknown;c&"), "a<b>&c&");
  EXPECT_EQ(XmlDecode("&amp;&quot;&apos;&nbsp;&cr;"), "&\"' \n");
  EXPECT_EQ(XmlDecode("&#65;"), "&");  // no numeric entities
  EXPECT_EQ(XmlDecodeWide(L"x&lt;&zz;y&"), L"x<&y&");

  EXPECT_EQ(FindTextNoCase("Hello World", "WORLD"), 6);
  EXPECT_EQ(FindTextNoCase("abc", ""), 0);
  // An empty search text is found at 0 only if there is text to search; in empty text the answer
  // is -1.
  EXPECT_EQ(FindTextNoCase("", ""), -1);
  EXPECT_EQ(FindTextNoCase("", "a"), -1);
  EXPECT_EQ(FindTextNoCase("abc", "abcd"), -1);
  // The match tried at 0 fails on its third character, so the search has to resume at 1 and not
  // behind the characters already compared.
  EXPECT_EQ(FindTextNoCase("aaab", "AAB"), 1);

  EXPECT_EQ(TrimWhitespace(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimWhitespace(" \n\v\f "), "");
  EXPECT_EQ(TrimWhitespace("\xA0x\xA0"), "\xA0x\xA0");  // not a space in the C locale
  EXPECT_EQ(ToLowerCopy("AbC\xC0z"), "abc\xC0z");
}

TEST(WideTextTest, ConversionAndRoundTrip) {
  EXPECT_EQ(WideToNarrow(L"caf\u00e9"), "caf\xE9");
  EXPECT_EQ(WideToNarrow(L"\u20AC\u2122\u0178"), "\x80\x99\x9F");
  // One character with no single-byte form empties the whole result, including the "a" before it.
  EXPECT_EQ(WideToNarrow(L"a\u4E2D"), "");
  EXPECT_EQ(WideToNarrowCopy(std::wstring(1, static_cast<wchar_t>(0x110000))), "");

  std::string all;
  // The counter is an int because an unsigned char would never reach 256. The text starts with a
  // zero byte, so the size check also shows that zero does not end it.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::wstring wide = NarrowToWide(all);
  ASSERT_EQ(wide.size(), 256u);
  EXPECT_EQ(wide[0xE9], L'\u00e9');
  // Byte 0x80 widens to U+0080, not to the euro sign, although both narrow to 0x80. So bytes
  // survive the round trip, but a euro sign that starts out wide does not.
  EXPECT_EQ(wide[0x80], static_cast<wchar_t>(0x80));
  EXPECT_EQ(WideToNarrow(wide), all);
  EXPECT_EQ(WideToNarrow(NarrowToWideCopy(all)), all);
}

TEST(PathsTest, Cases) {
  EXPECT_EQ(FileBaseName("a/b.c.d"), "b.c");
  EXPECT_EQ(FileBaseName("a.b/c"), "c");
  EXPECT_EQ(FileBaseName("dir.v1/file"), "file");
  EXPECT_EQ(FileBaseName("dir\\name.png"), "name");
  EXPECT_EQ(FileBaseName("plain"), "plain");
  EXPECT_EQ(PathDirectory("file"), "");
  EXPECT_EQ(PathDirectory("a/b\\c.txt"), "a/b");
  EXPECT_EQ(StripTrailingSlash("a\\"), "a");
  EXPECT_EQ(StripTrailingSlash("a//"), "a/");
  EXPECT_EQ(StripTrailingSlash(""), "");
  EXPECT_EQ(EnsureTrailingSlash("a/"), "a/");
  EXPECT_EQ(EnsureTrailingSlash("a"), "a\\");
  EXPECT_EQ(EnsureTrailingSlash(""), "");
}

TEST(PathsTest, ResolveRelativePath) {
  struct Case {
    const char* path;
    const char* base;
    const char* result;
  };
  // Only leading dot steps are folded into the base, so "x/../y" keeps its middle step. A path
  // with a leading slash takes just the drive from the base, and one with its own drive ignores
  // the base.
  const Case cases[] = {
      {"../img.png", "fonts/sub/", "fonts/img.png"},
      {"x/../y", "a", "a/x/../y"},
      {"/abs/f", "C:/d/", "C:/abs/f"},
      {"D:/f", "anything", "D:/f"},
      {"../f", "..", "../../f"},
      {"img.png", "fonts\\", "fonts\\img.png"},
      // A backslash in the path makes the rest of it uniform.
      {"./sub/x\\y.png", "base", "base\\sub\\x\\y.png"},
      // Climbing empties the base, which ends the folding.
      {"../../f", "a/", "../f"},
      {"f", "", "f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveRelativePath(c.path, c.base), c.result) << c.path << " in " << c.base;
  }
}

}  // namespace
}  // namespace Wexo
