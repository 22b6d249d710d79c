// The GDI text layer with the packaged fonts pinned (WEXO_FONT_DIR). Golden metrics hold for
// fonts-liberation2 2.1.5 and fonts-dejavu-core 2.37 (Debian 12).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/testing/faults.h"
#include "platform/w32/gdi.h"

namespace w32 {
namespace {

// Checks the GDI text layer from font choice down to single pixels. The tests make fonts by face
// and pixel height, then either measure them on a DC borrowed with GetDC or draw them into plain
// memory through a target DC and read the pixels back. A font still selected into a DC cannot be
// deleted, so the helpers select the old object back first. Font files are looked up in the
// directories of WEXO_FONT_DIR, separated by colons; the first one holding the name wins, and an
// empty path means none did.
std::string FontFile(const std::string& name) {
  const char* dirs = std::getenv("WEXO_FONT_DIR");
  std::string list = dirs != nullptr ? dirs : "";
  std::size_t start = 0;
  while (start <= list.size()) {
    // The last entry has no colon after it, so find gives npos. It must become the list's size:
    // npos + 1 would wrap to 0 and the search would start over for ever. For "/a:/b" start goes 0,
    // 3, 6, and 6 is past the size of 5.
    std::size_t colon = list.find(':', start);
    if (colon == std::string::npos) colon = list.size();
    const std::string path = list.substr(start, colon - start) + "/" + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return path;
    start = colon + 1;
  }
  return {};
}

// The height is passed negative, which asks GDI for the em height without internal leading; a
// positive one would mean the whole cell. Arial at 16 pixels therefore has a 17 pixel cell. The
// caller owns the handle.
HFONT MakeFont(const char* face, int pixels, int weight = FW_NORMAL, bool italic = false,
               bool underline = false) {
  return CreateFontA(-pixels, 0, 0, 0, weight, italic, underline, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                     CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, face);
}

TEXTMETRICA Metrics(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  // EXPECT and not ASSERT, since ASSERT can only be used in a function returning void. If the call
  // fails the zeroed record goes back to the caller.
  EXPECT_TRUE(GetTextMetricsA(dc, &tm));
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm;
}

// DT_CALCRECT sets the rectangle instead of drawing, and as its left edge is 0 the right edge is
// the width. DT_NOPREFIX keeps "&" as a character of the text. Without DT_SINGLELINE a newline
// starts a new line.
int Width(HFONT font, const std::string& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  // DrawTextExA takes a pointer to writable text, so it gets a copy.
  std::string copy = text;
  DrawTextExA(dc, copy.data(), static_cast<int>(copy.size()), &r, DT_NOPREFIX | DT_CALCRECT,
              nullptr);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return r.right;
}

// A half moves away from zero: 1 * 1 / 2 gives 1 and 7 * 1 / -2 = -3.5 gives -4. The answer is -1
// for a zero divisor and for a result too big for an int. Only the result counts: 0x40000000 * 8
// overflows 32 bits, yet divided by 16 it fits, so the product needs 64 bits.
TEST(GdiMulDiv, RoundsHalvesAwayFromZeroAndRefusesZeroDivisor) {
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {10, 96, 72, 13}, {12, 96, 72, 16}, {8, 96, 72, 11},  {1, 1, 2, 1},
      {-1, 1, 2, -1},   {3, 1, 2, 2},     {-3, 1, 2, -2},   {7, 1, -2, -4},
      {5, 1, 0, -1},    {0x40000000, 8, 1, -1},             {0x40000000, 8, 16, 0x20000000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

// Ascent and descent are scaled from font units and rounded separately. Arial at 10 points is 13
// pixels: 1854 * 13 / 2048 = 11.8 gives 12, 434 * 13 / 2048 = 2.75 gives 3, and the cell is 15.
TEST(GdiFonts, WindowsFacesTakeTheirSubstitutesMetrics) {
  struct Case {
    const char* face;
    int points;
    int ascent, height;
  } cases[] = {
      {"Arial", 10, 12, 15},             // Liberation Sans 1854 / 434 / 2048
      {"Arial Unicode MS", 12, 14, 17},  //
      {"Tahoma", 8, 10, 12},             //
      {"Courier New", 10, 11, 15},       // Liberation Mono 1705 / 615
      {"some face nobody has", 12, 15, 19},  // DejaVu Sans 1901 / 483
  };
  for (const Case& c : cases) {
    // Points to pixels at 96 dots an inch: 10 points are 13 pixels.
    const int h = MulDiv(c.points, 96, 72);
    HFONT font = MakeFont(c.face, h);
    ASSERT_NE(font, nullptr);
    const TEXTMETRICA tm = Metrics(font);
    EXPECT_EQ(tm.tmAscent, c.ascent) << c.face;
    EXPECT_EQ(tm.tmHeight, c.height) << c.face;
    EXPECT_EQ(tm.tmDescent, c.height - c.ascent) << c.face;
    // Internal leading is what the cell has beyond the em height, 15 - 13 = 2 for Arial at 10
    // points.
    EXPECT_EQ(tm.tmInternalLeading, c.height - h) << c.face;
    EXPECT_TRUE(DeleteObject(font));
  }
}

TEST(GdiFonts, PinnedFaceAndStylesChooseTheirFiles) {
  HFONT regular = MakeFont("Arial", 16);
  // The lower-case name has to find the same face, as face names are matched without regard to
  // case.
  HFONT bold = MakeFont("arial", 16, FW_BOLD);
  EXPECT_GT(Width(bold, "Hello world"), Width(regular, "Hello world"));
  {
    const std::string dejavu = FontFile("DejaVuSans.ttf");
    ASSERT_FALSE(dejavu.empty());
    // The pin holds until the end of this block. The cell height tells which file was used: at 16
    // pixels DejaVu Sans gives 19 and Liberation Sans 17.
    testing::PinFontFace pin("ARIAL", dejavu);
    HFONT pinned = MakeFont("Arial", 16);
    EXPECT_EQ(Metrics(pinned).tmHeight, 19);
    DeleteObject(pinned);
  }
  // Made after the pin is gone, so a height of 19 here would mean that the pinned file was still
  // remembered for the name.
  HFONT after = MakeFont("Arial", 16);
  EXPECT_EQ(Metrics(after).tmHeight, 17);
  for (HFONT f : {regular, bold, after}) DeleteObject(f);
}

TEST(GdiFonts, PinnedFileWithoutStylesIsStyledSynthetically) {
  const std::string regular = FontFile("LiberationSans-Regular.ttf");
  ASSERT_FALSE(regular.empty());
  // Only one file stands behind this face, so bold and italic must be made from the regular
  // outlines.
  testing::PinFontFace pin("Only Regular", regular);
  HFONT plain = MakeFont("Only Regular", 20);
  HFONT bold = MakeFont("Only Regular", 20, FW_BOLD);
  HFONT italic = MakeFont("Only Regular", 20, FW_NORMAL, true);
  EXPECT_GT(Width(bold, "Emboldened"), Width(plain, "Emboldened"));
  // A slanted "l" reaches further right at its top than an upright one.
  auto rightmostInTopRow = [](HFONT font) {
    std::vector<std::uint32_t> pixels(40 * 30, 0);
    // The row pitch is in bytes: 40 pixels of 4 bytes are 160.
    HDC dc = testing::CreateTargetDC(pixels.data(), 40, 30, 160, testing::TargetFormat::X8R8G8B8);
    SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutA(dc, 10, 2, "l", 1);
    DeleteDC(dc);
    // Goes down to the first row with ink and returns its rightmost column, or -1 for a blank
    // picture.
    for (int y = 0; y < 30; ++y) {
      int right = -1;
      for (int x = 0; x < 40; ++x)
        if (pixels[static_cast<std::size_t>(y) * 40 + x] != 0) right = x;
      if (right >= 0) return right;
    }
    return -1;
  };
  EXPECT_GT(rightmostInTopRow(italic), rightmostInTopRow(plain));
  for (HFONT f : {plain, bold, italic}) DeleteObject(f);
}

TEST(GdiText, MeasuringAddsAdvancesAndTakesTheWidestLine) {
  HFONT font = MakeFont("Arial", 13);
  EXPECT_EQ(Width(font, ""), 0);
  const int a = Width(font, "a");
  const int b = Width(font, "b");
  EXPECT_GT(a, 0);
  // The pair is exactly as wide as its two letters, so no kerning is applied. Below, the second
  // line is the wider one and alone decides the width.
  EXPECT_EQ(Width(font, "ab"), a + b);
  EXPECT_EQ(Width(font, "ab\nabab"), 2 * (a + b));

  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  char text[] = "x\ny\nz";
  // Measuring keeps the top at 7 and moves the bottom. Arial at 13 pixels has a 15 pixel cell, so
  // three lines return 45 and end at 52.
  RECT r{5, 7, 0, 0};
  EXPECT_EQ(DrawTextExA(dc, text, -1, &r, DT_NOPREFIX | DT_CALCRECT, nullptr), 45);
  EXPECT_EQ(r.bottom, 7 + 45);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  // A window DC holds no pixels: drawing on it succeeds and changes nothing.
  EXPECT_TRUE(TextOutA(dc, 0, 0, "abc", 3));
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
}

// A block of 32-bit pixels with a DC that draws straight into it. The vector must not be resized
// while the DC lives, and a canvas is handed on by pointer, since a copy would delete the same DC
// again.
struct Canvas {
  int width, height;
  std::vector<std::uint32_t> pixels;
  HDC dc;
  Canvas(int w, int h, std::uint32_t fill)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {
    dc = testing::CreateTargetDC(pixels.data(), w, h, w * 4, testing::TargetFormat::X8R8G8B8);
  }
  // The body runs before the members are destroyed, so the DC goes before the memory it draws
  // into.
  ~Canvas() { DeleteDC(dc); }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

TEST(GdiText, CoverageBlendsTheTextColourOverEachChannel) {
  HFONT font = MakeFont("Arial", 20);
  // White on black gives the coverage itself: (255 c + 127) / 255 = c.
  Canvas cover(80, 30, 0);
  SelectObject(cover.dc, font);
  SetBkMode(cover.dc, TRANSPARENT);
  SetTextColor(cover.dc, RGB(255, 255, 255));
  ASSERT_TRUE(TextOutA(cover.dc, 2, 2, "Wg&", 3));

  // The top byte of FF marks untouched pixels, because drawing writes 0 there.
  Canvas tinted(80, 30, 0xFF0A141E);
  SelectObject(tinted.dc, font);
  // Three different channel values, so that red and blue swapped between COLORREF and pixel order
  // would show.
  SetTextColor(tinted.dc, RGB(200, 100, 50));
  ASSERT_TRUE(TextOutA(tinted.dc, 2, 2, "Wg&", 3));

  int partial = 0;
  // Adding 127 rounds the division to nearest. Text 200 over 10 at coverage 128 is (25600 + 1270 +
  // 127) / 255 = 105.
  auto mix = [](std::uint32_t text, std::uint32_t dst, std::uint32_t c) {
    return (text * c + dst * (255 - c) + 127) / 255;
  };
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 80; ++x) {
      // White text on black has the same value in all three channels, so the lowest one is enough.
      const std::uint32_t c = cover.At(x, y) & 0xFF;
      if (c > 0 && c < 255) ++partial;
      const std::uint32_t got = tinted.At(x, y);
      if (c == 0) {
        EXPECT_EQ(got, 0xFF0A141Eu);
        continue;
      }
      const std::uint32_t want = (mix(200, 0x0A, c) << 16) | (mix(100, 0x14, c) << 8) |
                                 mix(50, 0x1E, c);
      ASSERT_EQ(got, want) << x << "," << y;  // written pixels get a top byte of 0
    }
  }
  EXPECT_GT(partial, 10);  // grey anti-aliasing
  // Fonts selected into a DC are not deleted.
  EXPECT_FALSE(DeleteObject(font));
  DeleteDC(cover.dc);
  DeleteDC(tinted.dc);
  // The DCs are already deleted; without this the destructors would pass the same handles to
  // DeleteDC again.
  cover.dc = tinted.dc = nullptr;
  EXPECT_TRUE(DeleteObject(font));
}

TEST(GdiText, TopOfCellAndClipPlaceTheInk) {
  HFONT font = MakeFont("Arial", 13);
  Canvas canvas(60, 40, 0xFFFFFFFF);
  SelectObject(canvas.dc, font);
  SetTextColor(canvas.dc, 0);
  ASSERT_TRUE(TextOutA(canvas.dc, 10, 10, "H", 1));
  // Both start outside the 40 rows, so a blank canvas leaves bottom at -1 and fails the check
  // below.
  int top = 100;
  int bottom = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x)
      if (canvas.At(x, y) != 0xFFFFFFFF) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // "H" stands on the baseline at y + ascent (12) and is about 9 pixels tall.
  EXPECT_EQ(bottom, 10 + 12 - 1);
  EXPECT_GE(top, 10 + 1);

  Canvas clipped(60, 40, 0xFFFFFFFF);
  SelectObject(clipped.dc, font);
  SetTextColor(clipped.dc, 0);
  // Row 16 cuts through the letter, whose ink ends in row 21. The rows above it must equal the
  // unclipped drawing.
  EXPECT_EQ(IntersectClipRect(clipped.dc, 0, 0, 60, 16), SIMPLEREGION);
  ASSERT_TRUE(TextOutA(clipped.dc, 10, 10, "H", 1));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x)
      EXPECT_EQ(clipped.At(x, y), y < 16 ? canvas.At(x, y) : 0xFFFFFFFFu) << x << "," << y;
  // Clips add up: this one shares nothing with the 0 to 60 columns left before, so the region
  // becomes empty.
  EXPECT_EQ(IntersectClipRect(clipped.dc, 70, 0, 80, 16), NULLREGION);
  // Text partly or wholly off the target is cut, never written outside.
  EXPECT_TRUE(TextOutA(canvas.dc, -5, -8, "Hello", 5));
  EXPECT_TRUE(TextOutA(canvas.dc, 55, 35, "Hello", 5));
  DeleteObject(font);
}

TEST(GdiText, UnderlineDrawsTheFacesBarUnderTheText) {
  HFONT plain = MakeFont("Arial", 20);
  HFONT underlined = MakeFont("Arial", 20, FW_NORMAL, false, true);
  Canvas a(60, 30, 0);
  Canvas b(60, 30, 0);
  // The pairs hold pointers, so the loop draws on the two canvases themselves.
  for (auto [canvas, font] : {std::pair{&a, plain}, std::pair{&b, underlined}}) {
    SelectObject(canvas->dc, font);
    SetTextColor(canvas->dc, RGB(255, 255, 255));
    TextOutA(canvas->dc, 5, 2, "HH", 2);
  }
  const int width = Width(plain, "HH");
  int barRows = 0;
  for (int y = 0; y < 30; ++y) {
    bool full = true;
    // A bar row is solid white across the whole advance width in the underlined picture and wholly
    // blank in the plain one, which rules out the crossbars of the letters.
    for (int x = 5; x < 5 + width; ++x) full = full && b.At(x, y) == 0x00FFFFFFu;
    bool empty = true;
    for (int x = 0; x < 60; ++x) empty = empty && a.At(x, y) == 0;
    if (full && empty) {
      ++barRows;
      EXPECT_GT(y, 2 + 18);  // below the baseline (ascent 18 at 20 pixels)
    }
  }
  EXPECT_GE(barRows, 1);
  DeleteDC(a.dc);
  DeleteDC(b.dc);
  a.dc = b.dc = nullptr;
  DeleteObject(plain);
  DeleteObject(underlined);
}

TEST(GdiText, SixteenBitTargetsBlendInEightBitsAndPackBack) {
  struct Case {
    testing::TargetFormat format;
    std::uint16_t white;
  } cases[] = {{testing::TargetFormat::R5G6B5, 0xFFFF}, {testing::TargetFormat::X1R5G5B5, 0x7FFF}};
  HFONT font = MakeFont("Arial", 20);
  for (const Case& c : cases) {
    std::vector<std::uint16_t> pixels(40 * 30, 0);
    // The pitch is 80 bytes, 40 pixels of 2 bytes.
    HDC dc = testing::CreateTargetDC(pixels.data(), 40, 30, 80, c.format);
    SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    ASSERT_TRUE(TextOutA(dc, 1, 1, "MW", 2));
    int full = 0;
    for (std::uint16_t p : pixels) {
      if (p == c.white) ++full;
      // For X1R5G5B5 this requires the unused top bit to stay 0.
      EXPECT_EQ(p & ~c.white, 0);
    }
    EXPECT_GT(full, 5);
    DeleteDC(dc);
  }
  DeleteObject(font);
}

TEST(GdiDib, SectionsFillAndFail) {
  HDC mem = CreateCompatibleDC(nullptr);
  ASSERT_NE(mem, nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = kBitmapInfoHeaderSize;
  info.bmiHeader.biWidth = 4;
  // A negative height makes the rows run from the top down, so px[0] is the top left pixel.
  info.bmiHeader.biHeight = -3;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  auto* px = static_cast<std::uint32_t*>(bits);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(px[i], 0u);
  HGDIOBJ old = SelectObject(mem, reinterpret_cast<HGDIOBJ>(dib));
  ASSERT_NE(old, nullptr);
  // Right and bottom are exclusive and the right edge is cut at the width of 4. That leaves
  // columns 1 to 3 of row 1, which are indexes 5 to 7.
  RECT r{1, 1, 10, 2};
  EXPECT_TRUE(FillRect(mem, &r, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(px[i], i >= 5 && i < 8 ? 0x00FFFFFFu : 0u) << i;
  // Still selected: not deleted.
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(dib)));
  SelectObject(mem, old);
  EXPECT_TRUE(DeleteObject(reinterpret_cast<HGDIOBJ>(dib)));
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(dib)));
  // Deleting a stock object reports success but leaves it usable.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);

  {
    testing::FailCreateDIBSection fail;
    EXPECT_EQ(CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    // bits still held the first section's address, so a failing call must clear it.
    EXPECT_EQ(bits, nullptr);
  }
  info.bmiHeader.biBitCount = 24;
  EXPECT_EQ(CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biWidth = 100000;
  EXPECT_EQ(CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_TRUE(DeleteDC(mem));
  EXPECT_FALSE(DeleteDC(mem));
}

TEST(GdiFonts, LogFontRoundTripsThroughGetObject) {
  HFONT font = MakeFont("Tahoma", 11, FW_BOLD, true, true);
  LOGFONTA lf{};
  ASSERT_EQ(GetObjectA(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_STREQ(lf.lfFaceName, "Tahoma");
  // A font made from the record must measure like the one it came from.
  HFONT copy = CreateFontIndirectA(&lf);
  EXPECT_EQ(Width(copy, "Bold italic"), Width(font, "Bold italic"));
  // Four bytes cannot hold the record, so nothing is reported as written.
  EXPECT_EQ(GetObjectA(font, 4, &lf), 0);
  DeleteObject(font);
  DeleteObject(copy);
  EXPECT_EQ(GetObjectA(font, sizeof lf, &lf), 0);  // deleted handle
}

}  // namespace
}  // namespace w32
