// System fonts over the GDI text layer with the packaged fonts pinned (WEXO_FONT_DIR): metrics
// and widths, the memory path's alpha recovery, and the surface path. Golden metrics hold for
// fonts-liberation2 2.1.5 (Debian 12).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "graphics/SysFont.h"
#include "platform/dx/results.h"
#include "tests/support/graphics/FontFakes.h"

namespace Wexo {
namespace {

using testing::FontTestHost;
using testing::PixelCaptureImage;
using testing::ScopedImageHost;
using testing::SurfaceTestImage;
using w32::testing::TargetFormat;

// Checks system font measuring and drawing against fake hosts and images that record what reaches
// them. Drawing takes two paths: on a memory image, text arrives as pixels with alpha, which Ink
// summarises; on a surface it goes through a device context, and FirstInkedRow and the recorded
// calls show the result. The memory result also serves as the reference for the surface's row. In
// tests that use a host, it is put in place before the fonts are built, since a font made without
// a host argument takes the current one.
TEST(SysFontMetrics, FacesAndSizes) {
  FontTestHost host;
  ScopedImageHost scoped(&host);
  struct Case {
    std::unique_ptr<SysFont> font;
    int ascent, height;
  };
  Case cases[] = {
      {std::make_unique<SysFont>("Arial", 10, false, false, false), 12, 15},
      {std::make_unique<SysFont>(&host, "Arial Unicode MS", 12, 0), 14, 17},
      {std::make_unique<SysFont>(&host, "Tahoma", 8, 1), 10, 12},
      {std::make_unique<SysFont>("Courier New", 10, false, false, false), 11, 15},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.font->GetAscent(), c.ascent);
    EXPECT_EQ(c.font->GetHeight(), c.height);
    EXPECT_EQ(c.font->GetDescent(), c.height - c.ascent);
    EXPECT_EQ(c.font->GetTopPadding(), 0);
    EXPECT_EQ(c.font->GetLineSpacing(), c.height);
  }
  EXPECT_EQ(cases[0].font->app, &host);
}

TEST(SysFontMetrics, WidthsIgnoreShadowBoldAndKerning) {
  SysFont font("Arial", 10, false, false, false);
  EXPECT_EQ(font.StringWidth(""), 0);
  const int a = font.StringWidth("a");
  const int v = font.StringWidth("V");
  EXPECT_GT(a, 0);
  EXPECT_EQ(font.StringWidth("aV"), a + v);
  // The second argument is the preceding character, so this is the width of V when it follows A.
  EXPECT_EQ(font.StringWidth("AV"), font.CharWidth('A') + font.KernedCharWidth('V', 'A'));
  const int plain = font.StringWidth("Shadowed text");
  // Both flags change how text is drawn, not its advance, so layout worked out before setting them
  // stays valid. A font built as bold is different: it measures wider.
  font.drawShadow = true;
  font.simulateBold = true;
  EXPECT_EQ(font.StringWidth("Shadowed text"), plain);
  SysFont bold("Arial", 10, true, false, false);
  EXPECT_GT(bold.StringWidth("Shadowed text"), plain);
}

// RecoverAlpha takes the same pixel rendered on white and on black. The less the two differ, the
// more opaque it is: 0x80 against 0x00 differs by 128, giving alpha 255 - 128 = 0x7F. Colour is
// scaled back up by alpha, so red 0x80 at alpha 0x80 becomes 0xFF. The last row shows that the top
// byte of the input is ignored.
TEST(SysFontMemory, AlphaFromTheTwoRenderings) {
  struct Case {
    unsigned white, black, pixel;
  } cases[] = {
      {0x808080, 0x808080, 0xFF808080}, {0xFFFFFF, 0x000000, 0x00000000},
      {0x808080, 0x000000, 0x7F000000}, {0xFF7F7F, 0x800000, 0x80FF0000},
      {0xFFFFFF, 0x000001, 0x000000FF}, {0xFF000000 | 0x123456, 0x123456, 0xFF123456},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SysFont::RecoverAlpha(c.white, c.black), c.pixel) << std::hex << c.white;
}

// Inclusive bounds of the inked pixels. They start inverted so that the first pixel found sets all
// four; with no ink, right and bottom stay -1.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int opaqueBlack = 0, partial = 0;
};

// Ink is whatever differs from the background, so the background must be a value the text cannot
// produce.
Box Ink(const PixelCaptureImage& image, std::uint32_t background) {
  Box box;
  for (int y = 0; y < image.mHeight; ++y) {
    for (int x = 0; x < image.mWidth; ++x) {
      const std::uint32_t p = image.At(x, y);
      if (p == background) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
      if (p == 0xFF000000) ++box.opaqueBlack;
      // Counts edge pixels, with alpha from 1 to 254; fully clear and fully opaque ones are left
      // out.
      if ((p >> 24) > 0 && (p >> 24) < 255) ++box.partial;
    }
  }
  return box;
}

TEST(SysFontMemory, ShadowedBlackTextAndItsCopy) {
  FontTestHost host;
  ScopedImageHost scoped(&host);
  SysFont font("Arial", 12, false, false, false);
  font.drawShadow = true;
  PixelCaptureImage dest(200, 60, 0x12345678);
  Graphics g(&dest);
  g.SetFont(&font);
  g.SetColor(Color(0, 0, 0, 255));
  g.DrawString("Shadow", 20, 30);
  const Box box = Ink(dest, 0x12345678);
  EXPECT_GT(box.opaqueBlack, 20);
  EXPECT_GT(box.partial, 10);
  // Nothing lands outside the text's box: (x, y - ascent), StringWidth x height.
  EXPECT_GE(box.left, 20);
  // The bound is strict because box.right is the last inked column, not one past it.
  EXPECT_LT(box.right, 20 + font.StringWidth("Shadow"));
  EXPECT_GE(box.top, 30 - font.GetAscent());
  EXPECT_LT(box.bottom, 30 - font.GetAscent() + font.GetHeight());
  // Every inked pixel is black with some alpha.
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (dest.At(x, y) != 0x12345678) {
        // The image must hold the text's own pixels: black mixed with the background would leave
        // some of 0x345678 in the partly covered ones.
        EXPECT_EQ(dest.At(x, y) & 0xFFFFFF, 0u);
      }
    }
  }

  std::unique_ptr<Font> copy(font.Duplicate());
  auto* sys = static_cast<SysFont*>(copy.get());
  // Duplicate keeps the face and size, but the shadow flag starts off again in the copy.
  EXPECT_FALSE(sys->drawShadow);
  EXPECT_EQ(sys->GetAscent(), font.GetAscent());
  EXPECT_EQ(sys->GetHeight(), font.GetHeight());
  PixelCaptureImage plain(200, 60, 0x12345678);
  Graphics pg(&plain);
  pg.SetColor(Color(0, 0, 0, 255));
  copy->DrawString(&pg, 20, 30, "Shadow", Color(0, 0, 0, 255), pg.mClipRect);
  const Box unshadowed = Ink(plain, 0x12345678);
  // With the same text at the same place, only the shadow can account for ink further down and for
  // the extra black pixels.
  EXPECT_LT(unshadowed.bottom, box.bottom);
  EXPECT_LT(unshadowed.opaqueBlack, box.opaqueBlack);
}

TEST(SysFontMemory, EmptyTextsAndEmptyDestinationsMakeNothing) {
  FontTestHost host;
  ScopedImageHost scoped(&host);
  SysFont font("Arial", 12, false, false, false);
  PixelCaptureImage dest(50, 50, 0);
  Graphics g(&dest);
  // Drops whatever the setup logged, so the count below covers the two draws alone.
  host.mCalls.clear();
  font.DrawString(&g, 5, 20, "", Color::White, g.mClipRect);
  Graphics nowhere(nullptr);
  font.DrawString(&nowhere, 5, 20, "text", Color::White, nowhere.mClipRect);
  EXPECT_EQ(dest.mPaints, 0);
  // Both draws must give up before an image is registered with the host, not merely before
  // painting.
  EXPECT_EQ(host.Count("Register"), 0);
  // Without DIB sections nothing is drawn either.
  w32::testing::FailCreateDIBSection fail;
  font.DrawString(&g, 5, 20, "text", Color::White, g.mClipRect);
  EXPECT_EQ(dest.mPaints, 0);
}

// Returns the topmost row that is not pure white, or -1 if there is none; it relies on surfaces
// starting out white.
int FirstInkedRow(const SurfaceTestImage& image) {
  for (int y = 0; y < image.mHeight; ++y)
    for (int x = 0; x < image.mWidth; ++x)
      if (image.At(x, y) != 0xFFFFFF) return y;
  return -1;
}

TEST(SysFontSurface, OneRowLowerThanMemoryAndClipped) {
  FontTestHost host;
  ScopedImageHost scoped(&host);
  SysFont font("Arial", 12, false, false, false);
  PixelCaptureImage memory(120, 40, 0);
  Graphics mg(&memory);
  font.DrawString(&mg, 4, 20, "Hxg", Color(0, 0, 0, 255), mg.mClipRect);
  const int memoryRow = Ink(memory, 0).top;

  for (TargetFormat format : {TargetFormat::X8R8G8B8, TargetFormat::R5G6B5}) {
    SurfaceTestImage surface(120, 40, format);
    Graphics g(&surface);
    font.DrawString(&g, 4, 20, "Hxg", Color(0, 0, 0, 255), g.mClipRect);
    EXPECT_EQ(FirstInkedRow(surface), memoryRow + 1);
    // The exact order matters: the context is released before the memory bits are freed, and an
    // unlocked surface sees no lock calls.
    EXPECT_EQ(surface.mCalls,
              (std::vector<std::string>{"GetDC", "ReleaseDC", "FreeMemoryBits"}));

    // Translation moves it, the clip cuts it.
    SurfaceTestImage moved(120, 40, format);
    Graphics t(&moved);
    // Clipping comes before the translation, so the cut stays at row memoryRow + 9. The moved text
    // starts at memoryRow + 6, which leaves three rows visible.
    t.IntersectClip(0, 0, 120, memoryRow + 9);
    t.Translate(10, 5);
    font.DrawString(&t, 4, 20, "Hxg", Color(0, 0, 0, 255), t.mClipRect);
    EXPECT_EQ(FirstInkedRow(moved), memoryRow + 1 + 5);
    for (int y = memoryRow + 9; y < 40; ++y)
      for (int x = 0; x < 120; ++x) ASSERT_EQ(moved.At(x, y), 0xFFFFFFu) << x << "," << y;
  }
}

TEST(SysFontSurface, AlphaIsIgnoredAndLocksComeBack) {
  FontTestHost host;
  ScopedImageHost scoped(&host);
  SysFont font("Arial", 12, false, false, false);
  SurfaceTestImage opaque(80, 30, TargetFormat::X8R8G8B8);
  SurfaceTestImage clear(80, 30, TargetFormat::X8R8G8B8);
  Graphics go(&opaque);
  Graphics gc(&clear);
  font.DrawString(&go, 2, 20, "Alpha", Color(200, 30, 40, 255), go.mClipRect);
  font.DrawString(&gc, 2, 20, "Alpha", Color(200, 30, 40, 0), gc.mClipRect);
  EXPECT_EQ(opaque.mBuffer, clear.mBuffer);
  // Without this, two blank surfaces would pass the comparison above.
  EXPECT_NE(FirstInkedRow(opaque), -1);

  // Answers are handed out one per lock attempt, and attempts succeed once they run out. Two busy
  // answers therefore take three calls, while a lost surface ends the attempts after one.
  struct Case {
    std::vector<w32::HRESULT> answers;
    int lockCalls;
  } cases[] = {
      {{}, 1},
      {{w32::DDERR_WASSTILLDRAWING, w32::DDERR_WASSTILLDRAWING}, 3},
      {{w32::DDERR_SURFACELOST}, 1},  // a lost surface is not waited for
  };
  for (const Case& c : cases) {
    SurfaceTestImage locked(80, 30, TargetFormat::R5G6B5);
    // Locked twice, so the draw has to undo a nested lock and then restore the count to 2, even
    // when locking again fails.
    locked.LockSurface();
    locked.LockSurface();
    // Set after the setup locks, which would otherwise use up the answers; clearing the calls
    // likewise leaves only those made by the draw.
    locked.mLockAnswers = c.answers;
    locked.mCalls.clear();
    Graphics g(&locked);
    font.DrawString(&g, 2, 20, "Locked", Color::White, g.mClipRect);
    EXPECT_EQ(locked.GetLockCount(), 2);
    EXPECT_EQ(std::count(locked.mCalls.begin(), locked.mCalls.end(), "LockRaw"), c.lockCalls);
    // The surface must be unlocked before its device context is requested.
    EXPECT_EQ(locked.mCalls.front(), "UnlockRaw");
    EXPECT_EQ(std::count(locked.mCalls.begin(), locked.mCalls.end(), "FreeMemoryBits"), 1);
  }
}

TEST(SysFontSurface, NoDcChangesNothingAndTheScreenEndsItsSceneFirst) {
  FontTestHost host;
  ScopedImageHost scoped(&host);
  SysFont font("Arial", 12, false, false, false);
  SurfaceTestImage surface(80, 30, TargetFormat::X8R8G8B8);
  surface.mFailDC = true;
  const std::vector<std::uint8_t> before = surface.mBuffer;
  Graphics g(&surface);
  font.DrawString(&g, 2, 20, "None", Color(0, 0, 0, 255), g.mClipRect);
  EXPECT_EQ(surface.mBuffer, before);
  // After a failed GetDC there is no context to release and no changed pixels, so neither
  // ReleaseDC nor FreeMemoryBits follows.
  EXPECT_EQ(surface.mCalls, std::vector<std::string>{"GetDC"});
  EXPECT_EQ(host.mEndScenes, 0);

  SurfaceTestImage screen(80, 30, TargetFormat::X8R8G8B8);
  host.mScreenSurface = &screen;
  // The surface reads this counter at the moment of GetDC. A value of 1 there proves the scene had
  // already ended, which a check after the draw could not show.
  screen.mWatch = &host.mEndScenes;
  Graphics sg(&screen);
  font.DrawString(&sg, 2, 20, "Screen", Color(0, 0, 0, 255), sg.mClipRect);
  EXPECT_EQ(screen.mWatchedAtGetDC, 1);
}

}  // namespace
}  // namespace Wexo
