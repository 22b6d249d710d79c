// Surface images: pixels moved onto surfaces of every display format and read back, the colour
// key chosen for clear pixels, images that must stay in memory, lock nesting, and the pictures
// kept when a surface cannot be read.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/Graphics.h"
#include "graphics/SysFont.h"
#include "tests/support/display/DisplayFixture.h"

namespace {

using display_test::SurfaceDisplay;
namespace wt = w32::testing;

// A channel reads back with its low bits cleared, not scaled up to 0xFF. In 565 the colour (0x12,
// 0x9A, 0xE7) keeps 5, 6 and 5 bits and returns as (0x10, 0x98, 0xE0); in 444 it keeps four bits a
// channel and returns as (0x10, 0x90, 0xE0).
struct Format {
  const char* name;
  int bits;
  w32::DWORD red, green, blue;
  // Opaque white and the colour (0x12, 0x9A, 0xE7) as they read back.
  std::uint32_t whiteBack;
  std::uint32_t colourBack;
};

// Cases elsewhere pick a format by its index here, so the order matters: 0 is 565, 1 is 555, 2 is
// 444, 3 is rgb32 and 4 is bgr32. A new format belongs at the end.
const Format kFormats[] = {
    {"565", 16, 0xF800, 0x07E0, 0x001F, 0xFFF8FCF8, 0xFF1098E0},
    {"555", 16, 0x7C00, 0x03E0, 0x001F, 0xFFF8F8F8, 0xFF1098E0},
    {"444", 16, 0x0F00, 0x00F0, 0x000F, 0xFFF0F0F0, 0xFF1090E0},
    {"rgb32", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFFFFFFFF, 0xFF129AE7},
    {"bgr32", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFFFFFFFF, 0xFF129AE7},
};

// Returns the key in the surface's own pixel layout, not as ARGB. If the surface has no key to
// give, the expectation fails and the zeroed low value is returned.
std::uint32_t ColorKeyOf(Wexo::DDImage& image) {
  w32::DDCOLORKEY key{};
  EXPECT_EQ(image.mSurface->GetColorKey(w32::DDCKEY_SRCBLT, &key), w32::DD_OK);
  return key.dwColorSpaceLowValue;
}

// Whether the surface is locked now, seen from outside: a second lock is refused.
bool SurfaceBusy(Wexo::DDImage& image) {
  w32::DDSURFACEDESC desc{};
  desc.dwSize = w32::DDSURFACEDESC_SIZE;
  const w32::HRESULT hr = image.mSurface->Lock(nullptr, &desc, w32::DDLOCK_WAIT, nullptr);
  // A probe that got the lock has to give it back, or asking the question would itself leave the
  // surface busy.
  if (hr == w32::DD_OK) image.mSurface->Unlock(nullptr);
  return hr == w32::DDERR_SURFACEBUSY;
}

TEST(DDImageSurface, OpaquePixelsRoundTripThroughEveryFormat) {
  for (const Format& f : kFormats) {
    // Each format runs with and without extra pitch. The image has two rows, so code that stepped
    // by width instead of by pitch would misplace the second one.
    for (int padding : {0, 64}) {
      SCOPED_TRACE(std::string(f.name) + " padding " + std::to_string(padding));
      SurfaceDisplay d(f.bits, f.red, f.green, f.blue);
      wt::PadSurfacePitch pad(padding);
      ASSERT_TRUE(d.Open());
      Wexo::DDImage image(d.display.get());
      // The second row holds the same colours in another order, so a repeated or swapped row shows
      // up.
      const std::uint32_t pixels[6] = {0xFFFFFFFF, 0xFF129AE7, 0xFF000000,
                                       0xFF129AE7, 0xFFFFFFFF, 0xFF000000};
      image.SetPixels(pixels, 3, 2);
      ASSERT_TRUE(image.BuildSurface());
      EXPECT_TRUE(image.mWantDDSurface);
      EXPECT_FALSE(image.mHasColorKey);
      // With the memory copy gone, GetPixels has to rebuild the picture from the surface;
      // otherwise it could hand back the original pixels and the conversion would go untested.
      image.FreeMemoryBits();
      ASSERT_EQ(image.mBits, nullptr);
      const std::uint32_t* back = image.GetPixels();
      ASSERT_NE(back, nullptr);
      const std::uint32_t expected[6] = {f.whiteBack, f.colourBack, 0xFF000000,
                                         f.colourBack, f.whiteBack, 0xFF000000};
      for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i], expected[i]) << i;
      // The rebuilt buffer is one word longer than the picture: after six pixels, index 6 must
      // hold the guard word.
      EXPECT_EQ(back[6], Wexo::kPixelGuardWord);
      EXPECT_NE(image.mSurface, nullptr);
    }
  }
}

TEST(DDImageSurface, PartlyTransparentImagesStayInMemory) {
  SurfaceDisplay d(16, 0xF800, 0x07E0, 0x001F);
  ASSERT_TRUE(d.Open());
  // Only alpha 0 and 255 can be expressed with a colour key. 1 and 254 are the two ends of what
  // lies between, 128 the middle.
  for (std::uint32_t alpha : {1u, 128u, 254u}) {
    for (bool wanted : {false, true}) {
      SCOPED_TRACE(std::to_string(alpha) + (wanted ? " wanted" : ""));
      Wexo::DDImage image(d.display.get());
      // The shift binds before the OR, so alpha 128 gives 0x80123456.
      const std::uint32_t pixels[2] = {0xFFFFFFFF, alpha << 24 | 0x123456};
      image.SetPixels(pixels, 2, 1);
      // Asking for a surface by hand does not override the refusal, and the refusal does not clear
      // the wish: the flag must come out as it went in.
      image.mWantDDSurface = wanted;
      const int before = wt::LiveDirectDrawSurfaces();
      EXPECT_FALSE(image.BuildSurface());
      EXPECT_EQ(image.mWantDDSurface, wanted);
      EXPECT_EQ(image.GetSurface(), nullptr);
      // LockSurface and GetSurface can be reached without BuildSurface, so they are checked too;
      // none of them may leave a surface behind.
      EXPECT_FALSE(image.LockSurface());
      EXPECT_EQ(wt::LiveDirectDrawSurfaces(), before);
      EXPECT_EQ(image.GetPixels()[1], alpha << 24 | 0x123456);
    }
  }
}

// The key for clear pixels: the first clear pixel's colour when no opaque pixel shares it,
// else a value no opaque pixel uses, from the top of the 16-bit range or the bottom of the
// 32-bit one, made only of the display's colour bits.
TEST(DDImageSurface, TheColourKeyNeverMatchesAnOpaquePixel) {
  struct Case {
    const char* name;
    int format;
    std::vector<std::uint32_t> pixels;
    // The expected key is in the display's layout, after conversion.
    std::uint32_t key;
  };
  // The 16-bit search starts at 0xFFE0 cut down to the display's colour bits: 0x7FE0 in 555 and
  // 0x0FE0 in 444. Opaque 0xF8FC00 converts to exactly 0xFFE0 in 565, which pushes the key to
  // 0xFFE1. In bgr32 the bytes swap, so clear 0x123456 gives the key 0x563412, and opaque 0x010000
  // becomes 0x000001, which leaves 0x000002 as the first free value after black.
  const Case cases[] = {
      {"565 free clear colour", 0, {0x00000000, 0xFFFFFFFF}, 0x0000},
      {"565 black taken", 0, {0x00000000, 0xFF000000, 0xFFFFFFFF}, 0xFFE0},
      {"565 top value taken", 0, {0x00000000, 0xFF000000, 0xFF0000FF, 0xFF000000 | 0xF8FC00}, 0xFFE1},
      {"555 stays in colour bits", 1, {0x00000000, 0xFF000000, 0xFFFFFFFF}, 0x7FE0},
      {"444 stays in colour bits", 2, {0x00000000, 0xFF000000}, 0x0FE0},
      {"32 clear black free", 3, {0xFFFFFFFF, 0x00000000}, 0x000000},
      {"32 black taken", 3, {0x00000000, 0xFF000000}, 0x000001},
      {"32 clear colour kept", 3, {0x00123456, 0xFF000000}, 0x123456},
      {"bgr32 converted", 4, {0x00123456, 0xFF000000}, 0x563412},
      {"bgr32 collision on converted value", 4, {0x00000000, 0xFF000000, 0xFF010000}, 0x000002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Format& f = kFormats[c.format];
    SurfaceDisplay d(f.bits, f.red, f.green, f.blue);
    ASSERT_TRUE(d.Open());
    Wexo::DDImage image(d.display.get());
    image.SetPixels(c.pixels.data(), static_cast<int>(c.pixels.size()), 1);
    ASSERT_TRUE(image.BuildSurface());
    EXPECT_EQ(ColorKeyOf(image), c.key);
    // Read back from the surface alone, clear pixels stay clear and no opaque pixel turns clear.
    image.FreeMemoryBits();
    const std::uint32_t* back = image.GetPixels();
    ASSERT_NE(back, nullptr);
    for (std::size_t i = 0; i < c.pixels.size(); ++i) {
      // A clear pixel reads back as plain 0 whatever colour it carried, so 0x00123456 also becomes
      // 0. Opaque black reads back as 0xFF000000 and so stays distinct from it.
      EXPECT_EQ(back[i] == 0, c.pixels[i] >> 24 == 0) << i;
    }
  }
}

TEST(DDImageSurface, RandomKeyedImagesKeepTheirClearAndOpaquePixels) {
  // The fixed seed gives the same pixels on each run, so a failure can be repeated.
  std::mt19937 random(1234);
  struct Case {
    const char* name;
    int format;
    bool topValues;
  };
  for (const Case& c : {Case{"565 random", 0, false}, Case{"565 all top values", 0, true},
                        Case{"rgb32 random", 3, false}, Case{"bgr32 random", 4, false}}) {
    SCOPED_TRACE(c.name);
    const Format& f = kFormats[c.format];
    SurfaceDisplay d(f.bits, f.red, f.green, f.blue);
    ASSERT_TRUE(d.Open());
    const int width = 64;
    const int height = 32;
    std::vector<std::uint32_t> pixels(width * height);
    for (std::uint32_t& p : pixels) {
      // About one pixel in four is clear, and the clear ones carry random colours too. These
      // differ from the key, so the image code has to write the key for them instead of converting
      // their colour.
      p = random() % 4 == 0 ? (random() & 0xFFFFFF) : (0xFF000000 | (random() & 0xFFFFFF));
    }
    pixels[0] = 0x00000000;
    pixels[1] = 0xFF000000;  // the first clear pixel's colour is taken
    if (c.topValues) {
      // Opaque pixels converting to each of the 32 highest 565 values.
      for (std::uint32_t v = 0; v < 32; ++v) pixels[2 + v] = 0xFFF8FC00 | v << 3;
    }
    Wexo::DDImage image(d.display.get());
    image.SetPixels(pixels.data(), width, height);
    ASSERT_TRUE(image.BuildSurface());
    if (c.topValues) {
      // With all 32 top values in use the search has to go on below 0xFFE0.
      EXPECT_LT(ColorKeyOf(image), 0xFFE0u);
    }
    std::vector<std::uint32_t> expected(pixels.size());
    {
      // The reference image sends the same pixels through the same display with its transparency
      // flags off. What it reads back is the plain rounding of the format, so the keyed image can
      // be compared without repeating the conversion here.
      Wexo::DDImage reference(d.display.get());
      reference.SetPixels(pixels.data(), width, height);
      reference.SetTransparencyFlags(false, false);
      ASSERT_TRUE(reference.BuildSurface());
      reference.FreeMemoryBits();
      const std::uint32_t* opaque = reference.GetPixels();
      ASSERT_NE(opaque, nullptr);
      // The values are copied out because the reference image, whose pixels these are, ends with
      // this block.
      expected.assign(opaque, opaque + pixels.size());
    }
    image.FreeMemoryBits();
    const std::uint32_t* back = image.GetPixels();
    ASSERT_NE(back, nullptr);
    // Mismatches are counted and reported once, which keeps a broken conversion from printing up
    // to 2048 failures.
    int wrong = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const std::uint32_t want = pixels[i] >> 24 == 0 ? 0u : expected[i];
      if (back[i] != want) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(DDImageSurface, WithEveryValueUsedNoKeyedSurfaceIsMade) {
  SurfaceDisplay d(16, 0xF800, 0x07E0, 0x001F);
  ASSERT_TRUE(d.Open());
  // One clear pixel and 65536 opaque ones need 65537 places; 256 by 257 gives 65792, and the rest
  // stay white.
  std::vector<std::uint32_t> pixels(256 * 257, 0xFFFFFFFF);
  pixels[0] = 0x00000000;
  for (std::uint32_t v = 0; v < 65536; ++v) {
    // Spreads the 16-bit value v over the top bits of each channel, so that converting to 565
    // gives v again. For v = 0xFFFF the pixel is 0xFFF8FCF8. Together the loop's pixels use up
    // each possible key.
    pixels[v + 1] = 0xFF000000 | (v >> 11) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3;
  }
  Wexo::DDImage image(d.display.get());
  image.SetPixels(pixels.data(), 256, 257);
  const int before = wt::LiveDirectDrawSurfaces();
  EXPECT_FALSE(image.BuildSurface());
  // Any key would make some opaque pixel vanish, so the image must do without a surface and keep
  // its memory pixels, checked below on the last value written, v = 65535.
  EXPECT_EQ(image.mSurface, nullptr);
  EXPECT_EQ(wt::LiveDirectDrawSurfaces(), before);
  ASSERT_NE(image.mBits, nullptr);
  EXPECT_EQ(image.mBits[65536], pixels[65536]);
}

TEST(DDImageSurface, ASurfaceOnlySpriteSurvivesRebuildsWithoutKeyColouredBoxes) {
  SurfaceDisplay d(16, 0xF800, 0x07E0, 0x001F);
  ASSERT_TRUE(d.Open());
  // Both clear pixels have a colour that an opaque pixel also uses, black and white, so neither
  // colour can serve as the key.
  const std::uint32_t pixels[4] = {0x00000000, 0xFF000000, 0xFFFFFFFF, 0x00FFFFFF};
  Wexo::DDImage image(d.display.get());
  image.SetPixels(pixels, 2, 2);
  ASSERT_TRUE(image.ApplyColorKey());
  image.ReleasePixels();  // with 3D off: onto the surface, memory dropped
  ASSERT_NE(image.mSurface, nullptr);
  EXPECT_EQ(image.mBits, nullptr);

  // Around a display re-initialisation the pixels come back to memory and go out again.
  image.DropDisplayCopies();
  EXPECT_EQ(image.mSurface, nullptr);
  // The surface held the only copy at this point, so the pixels have to be read back before it is
  // released.
  ASSERT_NE(image.mBits, nullptr);
  EXPECT_EQ(image.mBits[0], 0u);
  // This pixel went in as 0x00FFFFFF. The surface kept only the key for it, so its colour is lost
  // and it returns as 0.
  EXPECT_EQ(image.mBits[3], 0u);
  image.Regenerate();
  ASSERT_NE(image.mSurface, nullptr);
  // The rebuilt surface needs its key again; without it the clear pixels would be drawn as boxes
  // in the key colour.
  EXPECT_TRUE(image.mHasColorKey);
  image.FreeMemoryBits();
  const std::uint32_t* back = image.GetPixels();
  const std::uint32_t expected[4] = {0, 0xFF000000, 0xFFF8FCF8, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back[i], expected[i]) << i;
}

TEST(DDImageSurface, AnUnreadableSurfaceKeepsThePicture) {
  SurfaceDisplay d(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
  ASSERT_TRUE(d.Open());
  const std::uint32_t pixels[2] = {0xFF102030, 0xFF405060};
  Wexo::DDImage image(d.display.get());
  image.SetPixels(pixels, 2, 1);
  ASSERT_TRUE(image.BuildSurface());
  // From here the surface holds the only copy of the picture, so a step that released it without
  // having read it would lose the picture.
  image.FreeMemoryBits();
  {
    // The fault lasts until the end of this block. Each call inside either needs the pixels or
    // would give up the surface, and has to back out when they cannot be read.
    wt::FailDirectDrawCall lockFails(wt::DDCall::Lock, w32::DDERR_SURFACELOST);
    EXPECT_EQ(image.GetPixels(), nullptr);
    image.DropDisplayCopies();
    image.FreeDerivedData();
    image.SetPreferVideoMemory(true);
    EXPECT_FALSE(image.ConvertToPalette());
    EXPECT_NE(image.mSurface, nullptr);
    EXPECT_FALSE(image.LockSurface());
    // A refused lock must not be counted, or a later unlock would act on a lock that was not
    // taken.
    EXPECT_EQ(image.mLockCount, 0);
  }
  const std::uint32_t* back = image.GetPixels();
  ASSERT_NE(back, nullptr);
  // At 32 bits no colour bits are dropped, so the picture has to come back exactly.
  EXPECT_EQ(back[0], 0xFF102030u);
  EXPECT_EQ(back[1], 0xFF405060u);
}

// A surface-only image whose lock fails: drawn tinted it gives nothing to draw, and clearing
// it cannot go through; neither crashes nor loses its picture once the lock works again.
TEST(DDImageSurface, AnUnreadableSurfaceIsNeitherDrawnFromNorClearedBlindly) {
  SurfaceDisplay d(16, 0xF800, 0x07E0, 0x001F);
  ASSERT_TRUE(d.Open());
  const std::uint32_t pixels[4] = {0xFFFFFFFF, 0x00000000, 0xFF000000, 0xFFFFFFFF};
  Wexo::DDImage image(d.display.get());
  image.SetPixels(pixels, 2, 2);
  ASSERT_TRUE(image.BuildSurface());
  image.FreeMemoryBits();
  ASSERT_EQ(image.mBits, nullptr);
  // A canvas of another size, so only the sprite's surface refuses its lock.
  Wexo::DDImage canvas(d.display.get());
  const std::vector<std::uint32_t> black(5 * 3, 0xFF000000u);
  canvas.SetPixels(black.data(), 5, 3);
  ASSERT_TRUE(canvas.BuildSurface());
  canvas.FreeMemoryBits();
  {
    wt::FailDirectDrawCall lockFails(wt::DDCall::Lock, w32::DDERR_SURFACELOST,
                                     wt::FailDirectDrawCall::kEvery,
                                     wt::SurfaceMatch::ImageSurface(2, 2));
    for (int mode : {0, 1}) {
      // The tint and partial alpha call for the sprite's own pixels, and those cannot be read
      // while its lock is refused.
      canvas.Paint(&image, 1, 1, Wexo::Rect(0, 0, 2, 2), Wexo::Color(128, 128, 128, 200), mode);
      canvas.SoftPaintFlipped(&image, 1, 1, Wexo::Rect(0, 0, 2, 2), Wexo::Color(9, 9, 9, 99));
    }
    image.ClearRect(Wexo::Rect(0, 0, 2, 2));
    EXPECT_NE(image.mSurface, nullptr);
    EXPECT_EQ(image.mLockCount, 0);
    // Giving up on the source must also leave the canvas balanced; a count left above zero would
    // keep its surface locked.
    EXPECT_EQ(canvas.mLockCount, 0);
    // Shows that the refused lock was really tried. Without this the block would also pass if
    // drawing and clearing did nothing.
    EXPECT_GT(lockFails.Failures(), 0);
  }
  const std::uint32_t* canvasBack = canvas.GetPixels();
  ASSERT_NE(canvasBack, nullptr);
  // All 15 canvas pixels are still black, so no part of the unreadable sprite was drawn, not even
  // as garbage.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(canvasBack[i], 0xFF000000u) << i;
  const std::uint32_t* back = image.GetPixels();
  ASSERT_NE(back, nullptr);
  // The image holds its first picture in 565 rounding: the clearing had no effect, and the second
  // pixel is clear because it started so.
  const std::uint32_t expected[4] = {0xFFF8FCF8, 0, 0xFF000000, 0xFFF8FCF8};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back[i], expected[i]) << i;
}

// A surface that cannot be locked to be filled holds no picture: it is given back at once and
// the image stays in memory, ready for a later try.
TEST(DDImageSurface, ASurfaceThatCannotBeFilledIsNotKept) {
  SurfaceDisplay d(16, 0xF800, 0x07E0, 0x001F);
  ASSERT_TRUE(d.Open());
  const std::uint32_t pixels[2] = {0xFFFFFFFF, 0x00000000};
  Wexo::DDImage image(d.display.get());
  image.SetPixels(pixels, 2, 1);
  const int before = wt::LiveDirectDrawSurfaces();
  {
    // The match on a 2 by 1 surface limits the fault to this image's surface, which is created and
    // then refuses the lock needed to fill it.
    wt::FailDirectDrawCall lockFails(wt::DDCall::Lock, w32::DDERR_SURFACELOST,
                                     wt::FailDirectDrawCall::kEvery,
                                     wt::SurfaceMatch::ImageSurface(2, 1));
    EXPECT_FALSE(image.BuildSurface());
    EXPECT_GT(lockFails.Failures(), 0);
    EXPECT_EQ(image.mSurface, nullptr);
    EXPECT_EQ(image.mLockCount, 0);
    // The surface made for the attempt must be gone too, not merely forgotten by the image.
    EXPECT_EQ(wt::LiveDirectDrawSurfaces(), before);
    ASSERT_NE(image.mBits, nullptr);
    EXPECT_EQ(image.mBits[0], 0xFFFFFFFFu);
  }
  // The fault has ended, and the same call now works from the pixels that stayed in memory.
  ASSERT_TRUE(image.BuildSurface());
  image.FreeMemoryBits();
  EXPECT_EQ(image.GetPixels()[0], 0xFFF8FCF8u);
  EXPECT_EQ(image.GetPixels()[1], 0u);
}

TEST(DDImageSurface, LocksNestAndTheScreenImageIsNeverLocked) {
  SurfaceDisplay d(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
  ASSERT_TRUE(d.Open());
  const std::uint32_t pixels[1] = {0xFFFFFFFF};
  Wexo::DDImage image(d.display.get());
  image.SetPixels(pixels, 1, 1);
  // No BuildSurface call comes first: locking makes the surface on demand.
  EXPECT_TRUE(image.LockSurface());
  EXPECT_TRUE(image.LockSurface());
  EXPECT_TRUE(image.UnlockSurface());
  EXPECT_EQ(image.GetLockCount(), 1);
  // Two locks and one unlock leave a count of 1, and the real surface has to stay locked until the
  // count reaches zero.
  EXPECT_TRUE(SurfaceBusy(image));
  EXPECT_TRUE(image.UnlockSurface());
  EXPECT_FALSE(SurfaceBusy(image));
  // An unbalanced unlock changes nothing.
  EXPECT_TRUE(image.UnlockSurface());
  EXPECT_EQ(image.GetLockCount(), 0);

  w32::DDSURFACEDESC2 desc{};
  desc.dwSize = w32::DDSURFACEDESC2_SIZE;
  // The flags tell DirectDraw which fields of the description to read; a size without its flag
  // would be ignored.
  desc.dwFlags = w32::DDSD_CAPS | w32::DDSD_WIDTH | w32::DDSD_HEIGHT;
  desc.dwWidth = 8;
  desc.dwHeight = 4;
  desc.ddsCaps.dwCaps = w32::DDSCAPS_OFFSCREENPLAIN | w32::DDSCAPS_SYSTEMMEMORY;
  ASSERT_EQ(d.display->CreateSurface(&desc, &d.display->mDrawSurface), w32::DD_OK);
  Wexo::DDImage screen(d.display.get());
  // The image takes over a surface made elsewhere and reads its size, 8 by 4, from the surface
  // itself.
  ASSERT_EQ(screen.SetSurface(d.display->mDrawSurface), w32::DD_OK);
  EXPECT_EQ(screen.GetWidth(), 8);
  EXPECT_EQ(screen.GetHeight(), 4);
  EXPECT_TRUE(screen.mSurfaceSet);
  EXPECT_TRUE(screen.LockSurface());
  EXPECT_TRUE(screen.UnlockSurface());
  // The same image could be locked two lines earlier. Switching 3D on is what makes the lock on
  // the screen's surface refused.
  d.display->mIs3D = true;
  EXPECT_TRUE(Wexo::IsScreenSurfaceImage(&screen));
  EXPECT_FALSE(Wexo::IsScreenSurfaceImage(&image));
  EXPECT_FALSE(screen.LockSurface());
  // The refusal must come before the real surface is touched, so a lock from outside still
  // succeeds.
  EXPECT_FALSE(SurfaceBusy(screen));
  // An adopted surface is left alone by the display-change steps.
  screen.DropDisplayCopies();
  screen.ReleasePixels();
  EXPECT_EQ(screen.mSurface, d.display->mDrawSurface);
}

TEST(DDImageSurface, ImagesRegisterAndReleaseEverythingTheyHold) {
  SurfaceDisplay d(16, 0x7C00, 0x03E0, 0x001F);
  ASSERT_TRUE(d.Open());
  const int surfaces = wt::LiveDirectDrawSurfaces();
  {
    Wexo::DDImage image(d.display.get());
    EXPECT_EQ(d.app.registered, 1);
    EXPECT_EQ(d.display->mDDImageSet.count(&image), 1u);
    const std::uint32_t pixels[2] = {0xFFFFFFFF, 0x00000000};
    image.SetPixels(pixels, 2, 1);
    // The lock is left open on purpose: the image is destroyed while locked and must still release
    // its surface, as the last count shows.
    ASSERT_TRUE(image.LockSurface());
    EXPECT_EQ(wt::LiveDirectDrawSurfaces(), surfaces + 1);
    // Taking out an image that is not in the set leaves the set as it is.
    {
      Wexo::DDImage other(d.display.get());
      // The image is taken out twice by hand, and its destructor follows at the end of the block.
      // None of these may disturb the entry of the other image.
      d.display->UnregisterSurfaceImage(&other);
      ASSERT_EQ(d.display->mDDImageSet.size(), 1u);
      d.display->UnregisterSurfaceImage(&other);
      EXPECT_EQ(d.display->mDDImageSet.size(), 1u);
      EXPECT_EQ(d.display->mDDImageSet.count(&image), 1u);
    }
    EXPECT_EQ(d.display->mDDImageSet.size(), 1u);
  }
  EXPECT_EQ(d.app.registered, 0);
  EXPECT_TRUE(d.display->mDDImageSet.empty());
  EXPECT_EQ(wt::LiveDirectDrawSurfaces(), surfaces);
}

TEST(DDImageSurface, HostileSizesAndArgumentsMakeNoSurface) {
  SurfaceDisplay d(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
  ASSERT_TRUE(d.Open());
  Wexo::DDImage image(d.display.get());
  image.Create(-5, 10);
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_FALSE(image.BuildSurface());
  // 2^30 by 2^30 is 2^60 pixels, far beyond a 32-bit count. The image has to end up empty instead
  // of allocating a wrapped size.
  image.Create(1 << 30, 1 << 30);
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.SetSurface(nullptr), w32::DDERR_INVALIDPARAMS);
  // Without a DirectDraw object nothing is made.
  Wexo::DDInterface bare(&d.app);
  Wexo::DDImage loose(&bare);
  const std::uint32_t pixel = 0xFFFFFFFF;
  loose.SetPixels(&pixel, 1, 1);
  EXPECT_FALSE(loose.BuildSurface());
  EXPECT_FALSE(loose.HasSurface());
  EXPECT_EQ(loose.GetPixels()[0], pixel);
}

TEST(DDImageSurface, SurfacesNeedADisplayOf16Or32Bits) {
  SurfaceDisplay d(24, 0xFF0000, 0x00FF00, 0x0000FF);
  EXPECT_FALSE(d.Open());
  // The refusal happens at the primary surface, and no pointer to it may remain afterwards.
  EXPECT_EQ(d.primaryResult, w32::DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(d.display->mPrimarySurface, nullptr);
}

TEST(DDImageSurface, TheOlderInterfaceMakesTheSameSurfaces) {
  SurfaceDisplay d(16, 0xF800, 0x07E0, 0x001F);
  ASSERT_TRUE(d.Open(false));
  // With the older interface there is no mDD7, so surface creation has to take its other route and
  // still give the same key and rounding.
  EXPECT_EQ(d.display->mDD7, nullptr);
  Wexo::DDImage image(d.display.get());
  const std::uint32_t pixels[2] = {0xFFFFFFFF, 0x00000000};
  image.SetPixels(pixels, 2, 1);
  ASSERT_TRUE(image.BuildSurface());
  image.FreeMemoryBits();
  EXPECT_EQ(image.GetPixels()[0], 0xFFF8FCF8u);
  EXPECT_EQ(image.GetPixels()[1], 0u);
}

// System-font text on the screen image with 3D off goes through the surface's DC, which
// places it one row lower than the memory path does; the screen keeps its surface.
TEST(DDImageSurface, SystemFontTextOnTheScreenGoesThroughTheSurfaceDC) {
  SurfaceDisplay d(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
  // A full Init is used here because the test needs the display's own back buffer image.
  ASSERT_EQ(d.display->Init(d.window, true), Wexo::RESULT_OK);
  Wexo::DDImage* screen = d.display->GetBackBufferImage();
  ASSERT_NE(screen, nullptr);
  const int width = screen->GetWidth();
  const int height = screen->GetHeight();
  screen->FillRect(Wexo::Rect(0, 0, width, height), Wexo::Color::White, 0);
  Wexo::SysFont font(&d.app, "Arial", 12, 0);
  Wexo::Graphics g(screen);
  font.DrawString(&g, 4, 20, "Hxg", Wexo::Color(0, 0, 0, 255), g.mClipRect);
  EXPECT_EQ(screen->mSurface, d.display->mDrawSurface);
  EXPECT_EQ(screen->mLockCount, 0);

  // The first row with ink, read straight from the draw surface.
  int surfaceRow = -1;
  w32::DDSURFACEDESC desc{};
  desc.dwSize = w32::DDSURFACEDESC_SIZE;
  ASSERT_EQ(d.display->mDrawSurface->Lock(nullptr, &desc, w32::DDLOCK_WAIT, nullptr), w32::DD_OK);
  // An opaque white fill of a 32-bit surface stores 254s.
  const std::uint32_t background = *static_cast<const std::uint32_t*>(desc.lpSurface) & 0xFFFFFF;
  EXPECT_EQ(background, 0xFEFEFEu);
  for (int y = 0; y < height && surfaceRow < 0; ++y) {
    // Rows are lPitch bytes apart, which may be more than width times four, so the step is made on
    // a byte pointer.
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch);
    for (int x = 0; x < width; ++x) {
      if ((row[x] & 0xFFFFFF) != background) {
        surfaceRow = y;
        break;
      }
    }
  }
  d.display->mDrawSurface->Unlock(nullptr);

  Wexo::MemoryImage memory(&d.app);
  // The same text is drawn at the same place on a white memory image of the same size, so the two
  // first ink rows can be compared directly.
  const std::vector<std::uint32_t> white(static_cast<std::size_t>(width) * height, 0xFFFFFFFF);
  memory.SetPixels(white.data(), width, height);
  Wexo::Graphics mg(&memory);
  font.DrawString(&mg, 4, 20, "Hxg", Wexo::Color(0, 0, 0, 255), mg.mClipRect);
  int memoryRow = -1;
  const std::uint32_t* pixels = memory.GetPixels();
  for (int i = 0; i < width * height && memoryRow < 0; ++i) {
    if (pixels[i] != 0xFFFFFFFF) memoryRow = i / width;
  }
  // Makes sure that ink was found. If neither path drew anything, both rows would be -1 and the
  // comparison below would only report a confusing difference.
  ASSERT_GE(memoryRow, 0);
  EXPECT_EQ(surfaceRow, memoryRow + 1);
}

TEST(DDImageSurface, TextDrawsThroughTheSurfaceDC) {
  SurfaceDisplay d(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
  ASSERT_TRUE(d.Open());
  Wexo::DDImage image(d.display.get());
  std::vector<std::uint32_t> pixels(16 * 8, 0xFF000000);
  image.SetPixels(pixels.data(), 16, 8);
  // Asking for the surface is enough to have it built from the pixels just set.
  ASSERT_TRUE(image.HasSurface());
  w32::HDC dc = image.GetSurfaceDC();
  ASSERT_NE(dc, nullptr);
  // The surface is busy for pixel access while its DC is out.
  EXPECT_FALSE(image.LockSurface());
  image.ReleaseSurfaceDC(dc);
  EXPECT_TRUE(image.LockSurface());
  // The lock taken above is let go and taken back through the raw calls. A single UnlockSurface
  // afterwards must still be enough to free the surface.
  EXPECT_FALSE(image.UnlockRaw() == false);
  EXPECT_EQ(image.LockRaw(), w32::DD_OK);
  EXPECT_TRUE(image.UnlockSurface());
  EXPECT_FALSE(SurfaceBusy(image));
}

}  // namespace
