// Colour markup, justified lines and flowed paragraphs, through a fixed-advance logging font.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "tests/support/graphics/FixedFont.h"
#include "tests/support/graphics/RecordingImage.h"

namespace Wexo {
namespace {

using testing::FixedFont;

// Checks how Graphics splits text at colour codes, places it on a line and wraps it into
// paragraphs. The fixture's font is 10 pixels wide per character, with ascent 8 and height 12, and
// it logs each piece drawn, so positions can be worked out by hand. Single lines go through
// DrawColorMarkupText; wrapped text goes through DrawFlowedText, whose height MeasureFlowedText
// should match while colour codes are on. Logged pieces are reduced to text and position for
// comparison, with colours checked separately.
struct Line {
  std::string text;
  int x;
  int y;
};

// Keeps drawing order, so comparing the result also checks the order of the pieces.
std::vector<Line> Lines(const FixedFont& font) {
  std::vector<Line> out;
  for (const auto& d : font.mDrawn) out.push_back(Line{d.mText, d.mX, d.mY});
  return out;
}

bool operator==(const Line& a, const Line& b) {
  return a.text == b.text && a.x == b.x && a.y == b.y;
}

// Lets a failed comparison print readable pieces, such as "bb"@0,120.
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << '"' << l.text << "\"@" << l.x << ',' << l.y;
}

class MarkupTest : public ::testing::Test {
 protected:
  MarkupTest() : mDest(400, 400), mGraphics(&mDest), mFont(10, 8, 12) {
    mGraphics.SetFont(&mFont);
    // The alpha of 200 shows that a colour code replaces red, green and blue but leaves alpha
    // alone.
    mGraphics.SetColor(Color(10, 20, 30, 200));
  }
  testing::RecordingImage mDest;
  Graphics mGraphics;
  FixedFont mFont;
};

TEST_F(MarkupTest, CodesSwitchColoursAndPiecesAreMeasuredApart) {
  const std::string text = "one^FF0000^two^oldclr^three";
  // The return value is the text's width without the starting x: 30 + 30 + 50 = 110. The same sums
  // place the pieces at 5, 35 and 65.
  EXPECT_EQ(mGraphics.DrawColorMarkupText(text, 5, 50, 0, -1, true, 0, -1, -1), 110);
  ASSERT_EQ(mFont.mDrawn.size(), 3u);
  EXPECT_EQ(Lines(mFont), (std::vector<Line>{{"one", 5, 50}, {"two", 35, 50}, {"three", 65, 50}}));
  EXPECT_EQ(mFont.mDrawn[0].mColor, Color(10, 20, 30, 200));
  EXPECT_EQ(mFont.mDrawn[1].mColor, Color(255, 0, 0, 200));
  EXPECT_EQ(mFont.mDrawn[2].mColor, Color(10, 20, 30, 200));
  // The colour of the last code stays.
  EXPECT_EQ(mGraphics.GetColor(), Color(10, 20, 30, 200));
  // Lower-case hex digits work too, and with no closing code the new colour outlives the call.
  mGraphics.DrawColorMarkupText("x^00ff00^y", 0, 0, 0, -1, true, 0, -1, -1);
  EXPECT_EQ(mGraphics.GetColor(), Color(0, 255, 0, 200));
  // Measuring changes nothing and draws nothing.
  mFont.mDrawn.clear();
  EXPECT_EQ(mGraphics.DrawColorMarkupText(text, 0, 0, 0, -1, false, 0, -1, -1), 110);
  EXPECT_TRUE(mFont.mDrawn.empty());
  EXPECT_EQ(mGraphics.GetColor(), Color(0, 255, 0, 200));
}

TEST_F(MarkupTest, CaretsCodesAndRanges) {
  // A colour code is eight characters, a caret at each end of six others, and takes no width. Any
  // six bytes will do, including those above 0x7F. A doubled caret draws one caret, so "12^^" is
  // 30 wide. A length past the end is cut, so start 4 and length 10 of "abcdef" leave "ef". Empty
  // text still draws one empty piece.
  struct Case {
    std::string text;
    bool codes;
    int start, length;
    int width;
    std::vector<std::string> drawn;
  } cases[] = {
      {"12^^", true, 0, -1, 30, {"12^"}},
      {"12^^", false, 0, -1, 40, {"12^^"}},
      {"ab^12AB", true, 0, -1, 20, {"ab"}},        // a cut-off code ends the text at its caret
      {"ab^", true, 0, -1, 20, {"ab"}},
      {"x^oops!!^y", true, 0, -1, 20, {"x", "y"}},  // selects black
      {"abcdef", true, 2, 3, 30, {"cde"}},
      {"abcdef", true, 4, 10, 20, {"ef"}},
      {"ab^123456^cd", true, 0, 8, 20, {"ab"}},    // the code does not fit the range
      {"", true, 0, -1, 0, {""}},
      {"\xFF^\x80\x80\x80\x80\x80\x80^\x01", true, 0, -1, 20, {"\xFF", "\x01"}},
  };
  for (const Case& c : cases) {
    mFont.mDrawn.clear();
    mGraphics.mWriteColorCodes = c.codes;
    EXPECT_EQ(mGraphics.DrawColorMarkupText(c.text, 0, 0, 0, -1, true, c.start, c.length, -1),
              c.width)
        << c.text;
    std::vector<std::string> drawn;
    for (const auto& d : mFont.mDrawn) drawn.push_back(d.mText);
    EXPECT_EQ(drawn, c.drawn) << c.text;
  }
  mFont.mDrawn.clear();
  mGraphics.mWriteColorCodes = true;
  mGraphics.DrawColorMarkupText("x^oops!!^y^zz12zz^w", 0, 0, 0, -1, true, 0, -1, -1);
  ASSERT_EQ(mFont.mDrawn.size(), 3u);
  EXPECT_EQ(mFont.mDrawn[1].mColor, Color(0, 0, 0, 200));
  // A non-hex digit counts as 0.
  EXPECT_EQ(mFont.mDrawn[2].mColor, Color(0, 0x12, 0, 200));
}

TEST_F(MarkupTest, Justification) {
  const std::string text = "0123456789";  // 100 pixels
  // 151 - 100 leaves 51 pixels. 0 centres with the half rounded down to 25, 1 aligns right at 51,
  // and other values, here -1 and 7, align left.
  for (const auto& [justification, x] :
       std::vector<std::pair<int, int>>{{0, 25}, {1, 51}, {-1, 0}, {7, 0}}) {
    mFont.mDrawn.clear();
    mGraphics.DrawColorMarkupText(text, 0, 9, 151, justification, true, 0, -1, -1);
    ASSERT_EQ(mFont.mDrawn.size(), 1u);
    EXPECT_EQ(mFont.mDrawn[0].mX, x) << justification;
  }
  // Two characters remain from index 1, hence 20, although 9 were asked for. Starting at the end
  // of the text gives -1 rather than a width of 0.
  EXPECT_EQ(mGraphics.DrawFlowedLine("abc", 1, 9, 0, 0, 0, -1, -1), 20);
  EXPECT_EQ(mGraphics.DrawFlowedLine("abc", 3, 1, 0, 0, 0, -1, -1), -1);
}

class FlowTest : public MarkupTest {
 protected:
  // Flowed into a rectangle at (0, 100); lines are 12 apart by default, the first baseline 8
  // below the top.
  int Flow(const std::string& text, int width, int spacing = -1) {
    mFont.mDrawn.clear();
    // The rectangle's height of 50 does not limit the text: a fifth line, at baseline 156, is
    // still drawn.
    return mGraphics.DrawFlowedText(text, Rect(0, 100, width, 50), spacing, -1);
  }
};

TEST_F(FlowTest, WrapsAtBlanksAndCutsLongWords) {
  // A line may fill the width exactly, as "aa bb" does at 50. A width below one character still
  // takes one per line, so wrapping moves on. A trailing newline opens another line: "a\n" draws
  // one piece but is 24 high.
  struct Case {
    std::string text;
    int width;
    std::vector<Line> lines;
    int height;
  } cases[] = {
      {"aa bb cc", 50, {{"aa bb", 0, 108}, {"cc", 0, 120}}, 12 + 8 + 4},
      {"aa   bb", 30, {{"aa ", 0, 108}, {"bb", 0, 120}}, 24},  // the blank that broke the line ends it
      {"abcdefg", 30, {{"abc", 0, 108}, {"def", 0, 120}, {"g", 0, 132}}, 36},
      {"abc", 5, {{"a", 0, 108}, {"b", 0, 120}, {"c", 0, 132}}, 36},
      {"a\nb", 100, {{"a", 0, 108}, {"b", 0, 120}}, 24},
      {"a\n", 100, {{"a", 0, 108}}, 24},
      {"a\n\nb", 100, {{"a", 0, 108}, {"b", 0, 132}}, 36},
      {"", 100, {}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Flow(c.text, c.width), c.height) << c.text;
    EXPECT_EQ(Lines(mFont), c.lines) << c.text;
    EXPECT_EQ(mGraphics.MeasureFlowedText(c.text, c.width, -1), c.height) << c.text;
  }
  // An empty text: ascent - padding - spacing + descent.
  FixedFont padded(10, 8, 12, 2, 3);
  mGraphics.SetFont(&padded);
  // The font's own spacing is 12 + 3 = 15, so the result is -5 and is not raised to 0. An explicit
  // spacing of 5 replaces the 15 and gives 5.
  EXPECT_EQ(mGraphics.DrawFlowedText("", Rect(0, 0, 50, 0), -1, -1), 8 - 2 - 15 + 4);
  EXPECT_EQ(mGraphics.DrawFlowedText("", Rect(0, 0, 50, 0), 5, -1), 8 - 2 - 5 + 4);
}

TEST_F(FlowTest, ColourCodesCarryAcrossLinesAndTheColourComesBack) {
  mGraphics.SetColor(Color(1, 2, 3, 255));
  // Codes take no room, so "aa bb" fits 50 exactly. Green carries on to "cc" on the next line, and
  // ^oldclr^ there restores the colour from before the whole text.
  Flow("aa ^00FF00^bb cc ^oldclr^dd", 50);
  ASSERT_EQ(mFont.mDrawn.size(), 4u);
  EXPECT_EQ(Lines(mFont), (std::vector<Line>{{"aa ", 0, 108}, {"bb", 30, 108}, {"cc ", 0, 120}, {"dd", 30, 120}}));
  EXPECT_EQ(mFont.mDrawn[1].mColor, Color(0, 255, 0, 255));
  EXPECT_EQ(mFont.mDrawn[2].mColor, Color(0, 255, 0, 255));
  EXPECT_EQ(mFont.mDrawn[3].mColor, Color(1, 2, 3, 255));
  // Unlike DrawColorMarkupText, flowed drawing puts the colour back when it ends.
  EXPECT_EQ(mGraphics.GetColor(), Color(1, 2, 3, 255));
}

TEST_F(FlowTest, LinesOutsideTheClipBandAreSkippedInPlace) {
  mGraphics.IntersectClip(0, 115, 400, 10);
  // Baselines at 108, 120, 132, 144: the band takes 115 <= y < 115 + 10 + 12.
  Flow("a b c d e", 10);
  // Skipped lines still take up their height, so "b" stays at 120. The band ends before 137, which
  // drops "d" at 144, but the final line is drawn even at 156.
  EXPECT_EQ(Lines(mFont), (std::vector<Line>{{"b", 0, 120}, {"c", 0, 132}, {"e", 0, 156}}));
  // A cut word is drawn outside the band too.
  Flow("abcde", 10);
  EXPECT_EQ(Lines(mFont).size(), 5u);
}

TEST_F(FlowTest, AnyBytesTerminate) {
  const std::string texts[] = {
      std::string(1, '\0'), "^", "^^", "^^^^^^^^^", "\n\n\n", "a^^b^12", "   ", "^oldclr^\n^",
      std::string("\xFF\x80 \t\x01^", 6),
  };
  for (const std::string& text : texts) {
    // Widths 0 and 1 are narrower than any character, the case in which a wrapping loop could fail
    // to advance.
    for (int width : {0, 1, 15, 1000}) {
      const int drawn = Flow(text, width);
      EXPECT_EQ(mGraphics.MeasureFlowedText(text, width, -1), drawn) << text;
    }
  }
}

// 10 pixels a character, but "b" after "a" moves 3 pixels closer.
class KerningFont : public FixedFont {
 public:
  KerningFont() : FixedFont(10, 8, 12) {}
  // The first character has no predecessor and is passed 0, so it gets its full 10 pixels; "ab"
  // measures 10 + 7 = 17.
  int StringWidth(const std::string& text) override {
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
      width += KernedCharWidth(text[i], i > 0 ? text[i - 1] : 0);
    return width;
  }
  int KernedCharWidth(char c, char previous) override {
    return previous == 'a' && c == 'b' ? 7 : 10;
  }
};

TEST_F(FlowTest, KerningStopsAtCodesInLinesButNotInFlowedMeasuring) {
  KerningFont font;
  mGraphics.SetFont(&font);
  EXPECT_EQ(mGraphics.DrawColorMarkupText("ab", 0, 0, 0, -1, false, 0, -1, -1), 17);
  // The code splits the text into two pieces measured apart, so "b" no longer follows "a" and
  // keeps its 10 pixels.
  EXPECT_EQ(mGraphics.DrawColorMarkupText("a^FF0000^b", 0, 0, 0, -1, false, 0, -1, -1), 20);
  // Measured with the kerning across the code the pair fits 17 pixels: one line.
  mFont.mDrawn.clear();
  EXPECT_EQ(mGraphics.DrawFlowedText("a^FF0000^b", Rect(0, 0, 17, 0), -1, -1), 12);
  // The two pieces come from the colour code, not from wrapping; the height of 12 shows a single
  // line.
  EXPECT_EQ(font.mDrawn.size(), 2u);
}

TEST_F(FlowTest, MeasuringAlwaysReadsColourCodes) {
  mGraphics.mWriteColorCodes = false;
  const std::string text = "aaaa^FF0000^";
  // With codes off, the eight characters of the code count as text: 4 + 8 = 12, wrapped at five to
  // a line, gives 5 + 5 + 2.
  EXPECT_EQ(Flow(text, 50), 36);  // 12 plain characters: three lines
  // Measuring reads the code regardless of the flag, leaving four characters, or 40 pixels, on one
  // line. The drawn and measured heights therefore differ here.
  EXPECT_EQ(mGraphics.MeasureFlowedText(text, 50, -1), 12);
  // Measuring must also leave the caller's flag as it was.
  EXPECT_FALSE(mGraphics.mWriteColorCodes);
}

}  // namespace
}  // namespace Wexo
