/*
 * Follows a MemoryImage through the forms its pixels can take: ARGB words in mBits, a palette with
 * indices, a copy in the display's format, or textures. SetPixels and Create start afresh,
 * ConvertToPalette and ReleasePixels give the buffer up, and GetPixels rebuilds it from whichever
 * form is left. Run tables and native pixels are cached until the pixels change. The later tests
 * cover registration with the host and the reference counts and ownership of PooledImageHandle.
 * FakeImageHost decides which display and drawing mode an image sees and counts the calls it
 * receives.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/MemoryImage.h"
#include "graphics/NativeDisplay.h"
#include "graphics/PooledImage.h"
#include "tests/support/graphics/FakeImageHost.h"
#include "tests/support/graphics/RecordingImage.h"

namespace Wexo {
namespace {

using testing::FakeImageHost;
using testing::NamedImage;
using testing::ScopedImageHost;

constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kRed = 0xFFFF0000u;

// Each mask is the channel's bit count moved up by its shift: 0xFF << 16 is 0xFF0000 for red. The
// three kinds of field must agree, as the conversions depend on them together.
NativeDisplay Display888() {
  NativeDisplay d;
  d.mRGBBits = 32;
  d.mRedMask = 0xFF0000;
  d.mGreenMask = 0xFF00;
  d.mBlueMask = 0xFF;
  d.mRedBits = d.mGreenBits = d.mBlueBits = 8;
  d.mRedShift = 16;
  d.mGreenShift = 8;
  d.mBlueShift = 0;
  return d;
}

// Green has one bit more than red and blue: 0x3F << 5 is 0x07E0, while red is 0x1F << 11 = 0xF800.
NativeDisplay Display565() {
  NativeDisplay d;
  d.mRGBBits = 16;
  d.mRedMask = 0xF800;
  d.mGreenMask = 0x07E0;
  d.mBlueMask = 0x001F;
  d.mRedBits = 5;
  d.mGreenBits = 6;
  d.mBlueBits = 5;
  d.mRedShift = 11;
  d.mGreenShift = 5;
  d.mBlueShift = 0;
  return d;
}

// Stands for the renderer's texture pieces; the fake host never looks inside.
TextureGrid* FakeTextures() {
  // Static, so the address stays valid for as long as an image holds it; what counts is that it is
  // not null.
  static int dummy;
  return reinterpret_cast<TextureGrid*>(&dummy);
}

class MemoryImageTest : public ::testing::Test {
 protected:
  FakeImageHost mHost;
  NativeDisplay mDisplay = Display888();
  // Declared after mHost, so it is set up once the host exists and is gone before the host is
  // destroyed. Images a test makes without naming a host get this one.
  ScopedImageHost mScoped{&mHost};

  // GetPixels turns the image back into plain ARGB and drops a palette, so calling this changes
  // the image. Checks on mPalette or on a null mBits have to come first.
  static std::vector<std::uint32_t> Pixels(MemoryImage& image) {
    const std::uint32_t* bits = image.GetPixels();
    return std::vector<std::uint32_t>(bits, bits + image.mWidth * image.mHeight);
  }
};

TEST_F(MemoryImageTest, PaletteFormHoldsUpTo256Colours) {
  for (int colours : {256, 257}) {
    SCOPED_TRACE(colours);
    std::vector<std::uint32_t> pixels;
    // The largest product, 256 * 977 = 250112, stays below the alpha byte, so every entry is
    // opaque and no two are equal.
    for (int i = 0; i < colours; ++i) pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 977));
    // A repeated colour makes the image 257 or 258 pixels long while the colour count stays at 256
    // or 257, which shows that the limit is on distinct colours and not on pixels.
    pixels.push_back(pixels[3]);
    MemoryImage image;
    image.SetPixels(pixels.data(), static_cast<int>(pixels.size()), 1);
    const bool fits = colours <= 256;
    EXPECT_EQ(image.ConvertToPalette(), fits);
    EXPECT_EQ(image.mWantPalette, fits);
    EXPECT_EQ(image.mPalette != nullptr, fits);
    EXPECT_EQ(image.mBits == nullptr, fits);
    // Holds for 257 colours too: a refused conversion must leave the pixels as they were.
    EXPECT_EQ(Pixels(image), pixels);
  }
}

TEST_F(MemoryImageTest, PaletteFollowsFirstAppearanceAndGetPixelsLeavesIt) {
  const std::uint32_t pixels[3] = {kBlue, kRed, kBlue};
  MemoryImage image;
  image.SetPixels(pixels, 3, 1);
  ASSERT_TRUE(image.ConvertToPalette());
  EXPECT_TRUE(image.ConvertToPalette());  // already in the form
  EXPECT_EQ(image.mPalette[0], kBlue);
  EXPECT_EQ(image.mPalette[1], kRed);
  EXPECT_EQ(image.mPaletteIndices[0], 0);
  EXPECT_EQ(image.mPaletteIndices[1], 1);
  EXPECT_EQ(image.mPaletteIndices[2], 0);

  EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(pixels, pixels + 3));
  // The buffer has one word more than the image has pixels, and the guard sits there: index 3 for
  // three pixels. Rebuilding from the palette has to write it again.
  EXPECT_EQ(image.mBits[3], kPixelGuardWord);
  EXPECT_EQ(image.mPalette, nullptr);
  EXPECT_EQ(image.mPaletteIndices, nullptr);
}

TEST_F(MemoryImageTest, AlphaRunsCountToTheEndOfEachRun) {
  // Each entry is the number of pixels from that one to the end of its run, itself included.
  // Pixels fall into three classes by alpha alone: 0, 255 and anything between.
  auto runsOf = [](MemoryImage& image) {
    const std::uint8_t* runs = image.GetAlphaRuns();
    return std::vector<int>(runs, runs + image.mWidth * image.mHeight);
  };
  const std::uint32_t row[6] = {0x00000000, 0x00FFFFFF, 0xFF000000, 0xFF123456, 0xFFFFFFFF,
                                0x80000000};
  MemoryImage image;
  image.SetPixels(row, 6, 1);
  EXPECT_EQ(runsOf(image), (std::vector<int>{2, 1, 3, 2, 1, 1}));

  // Runs stop at the end of each row.
  image.SetPixels(row, 3, 2);
  // The second and third pixels of the input now end one row and the fourth begins the next, so
  // the opaque run of 3 splits into 1 and then 2, 1.
  EXPECT_EQ(runsOf(image), (std::vector<int>{2, 1, 1, 2, 1, 1}));

  // The same classes from the palette form and from the native copy alone.
  image.SetPixels(row, 6, 1);
  ASSERT_TRUE(image.ConvertToPalette());
  EXPECT_EQ(runsOf(image), (std::vector<int>{2, 1, 3, 2, 1, 1}));
  mHost.mDisplay = &mDisplay;
  image.SetPixels(row, 6, 1);
  // With a display set, this makes the native copy and lets mBits go. The copy keeps the alpha
  // byte, so the runs can be read from it without rebuilding the buffer.
  image.ReleasePixels();
  ASSERT_EQ(image.mBits, nullptr);
  EXPECT_EQ(runsOf(image), (std::vector<int>{2, 1, 3, 2, 1, 1}));
  EXPECT_EQ(image.mBits, nullptr);

  std::vector<std::uint32_t> opaque(300, 0xFF808080u);
  image.SetPixels(opaque.data(), 300, 1);
  // An entry is one byte, so longer counts are held at 255. Pixels 0 to 45 have 300 down to 255
  // pixels left, which gives 46 entries of 255, and the other 254 count down to 1.
  std::vector<int> expected(46, 255);
  for (int v = 254; v >= 1; --v) expected.push_back(v);
  EXPECT_EQ(runsOf(image), expected);
}

TEST_F(MemoryImageTest, AdditiveRunsSplitBlackFromColour) {
  mHost.mDisplay = &mDisplay;
  // The classes here are black and not black after premultiplying, whatever the alpha: 0xFF010000
  // and 0x80FFFFFF form one run although their alpha differs.
  const std::uint32_t row[5] = {0x00FFFFFF, 0xFF000000, 0xFF010000, 0x80FFFFFF, 0xFF000000};
  MemoryImage image;
  image.SetPixels(row, 5, 1);
  // A null display gives no table even though the host has one; the argument is not replaced by
  // the host's display.
  EXPECT_EQ(image.GetAdditiveRuns(nullptr), nullptr);
  EXPECT_EQ(image.GetNativePixels(nullptr), nullptr);
  const std::uint8_t* runs = image.GetAdditiveRuns(&mDisplay);
  // Alpha 0 premultiplies to black; 0x010000 at full alpha keeps its red bit.
  EXPECT_EQ(std::vector<int>(runs, runs + 5), (std::vector<int>{2, 1, 2, 1, 1}));
  ASSERT_TRUE(image.ConvertToPalette());
  runs = image.GetAdditiveRuns(&mDisplay);
  EXPECT_EQ(std::vector<int>(runs, runs + 5), (std::vector<int>{2, 1, 2, 1, 1}));
}

TEST_F(MemoryImageTest, TablesAreBuiltOnceUntilThePixelsChange) {
  const std::uint32_t pixels[4] = {kBlue, kRed, 0, 0x80FFFFFF};
  MemoryImage image;
  image.SetPixels(pixels, 2, 2);
  // The pointers belong to the image and stay the same on repeated calls, but a pixel change frees
  // the tables, so a caller must not keep them across one.
  std::uint8_t* runs = image.GetAlphaRuns();
  std::uint32_t* native = image.GetNativePixels(&mDisplay);
  std::uint8_t* additive = image.GetAdditiveRuns(&mDisplay);
  EXPECT_EQ(image.GetAlphaRuns(), runs);
  EXPECT_EQ(image.GetNativePixels(&mDisplay), native);
  EXPECT_EQ(image.GetAdditiveRuns(&mDisplay), additive);

  const int changes = image.mChangeCount;
  // Code that writes into the pixels directly has to call this, or the cached tables would go on
  // describing the old contents.
  image.OnPixelsChanged();
  EXPECT_EQ(image.mChangeCount, changes + 1);
  EXPECT_TRUE(image.mBitsChanged);
  EXPECT_EQ(image.mAlphaRuns, nullptr);
  EXPECT_EQ(image.mNativePixels, nullptr);
  EXPECT_EQ(image.mAdditiveRuns, nullptr);
}

TEST_F(MemoryImageTest, TransparencyScan) {
  const std::uint32_t onlyClear[3] = {0xFF102030, 0x00000000, 0xFFFFFFFF};
  MemoryImage image;
  image.SetPixels(onlyClear, 3, 1);
  EXPECT_TRUE(image.mHasClearPixels);
  EXPECT_FALSE(image.mHasPartialAlpha);
  // SetPixels commits by default, and that includes the scan, so the flags are already up to date
  // here.
  EXPECT_FALSE(image.mBitsChanged);

  const std::uint32_t partial[2] = {0xFF000000, 0x7F000000};
  image.SetPixels(partial, 2, 1, false);  // no commit: the scan waits
  EXPECT_TRUE(image.mBitsChanged);
  image.ScanAlphaUsage();
  EXPECT_FALSE(image.mHasClearPixels);
  EXPECT_TRUE(image.mHasPartialAlpha);

  // Flags set this way are forced: the clear pixel in onlyClear would otherwise raise
  // mHasClearPixels again, both in SetPixels and in the explicit scan.
  image.SetTransparencyFlags(false, false);
  image.SetPixels(onlyClear, 3, 1);
  image.ScanAlphaUsage();
  EXPECT_FALSE(image.mHasClearPixels);
  EXPECT_FALSE(image.mHasPartialAlpha);

  MemoryImage empty;
  empty.mBitsChanged = true;
  empty.ScanAlphaUsage();
  EXPECT_TRUE(empty.mHasClearPixels);  // no pixel data at all
  EXPECT_FALSE(empty.mHasPartialAlpha);
}

TEST_F(MemoryImageTest, CreateGivesZeroedPixelsAndTheGuardWord) {
  MemoryImage image;
  image.Create(10, 10);
  // Create assumes both kinds of transparency until a scan looks at the pixels. Zeroed pixels are
  // clear but not partial, so the scan then lowers one flag.
  EXPECT_TRUE(image.mHasClearPixels);
  EXPECT_TRUE(image.mHasPartialAlpha);
  EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(100, 0));
  EXPECT_EQ(image.mBits[100], kPixelGuardWord);
  EXPECT_TRUE(image.mHasPartialAlpha);  // until the next scan
  image.ScanAlphaUsage();
  EXPECT_TRUE(image.mHasClearPixels);
  EXPECT_FALSE(image.mHasPartialAlpha);

  image.mBits[5] = 0xFFFFFFFF;
  image.Clear();
  EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(100, 0));
}

TEST_F(MemoryImageTest, SizesOutsideTheLimitsLeaveAnEmptyImage) {
  struct Case {
    int width, height;
    bool valid;
  };
  // Zero is a valid side and 16384 is the longest. The area is limited as well: 16384 * 64 =
  // 1048576 passes and 16384 * 65 = 1064960 does not. INT32_MIN squared is 2^62, which would wrap
  // to 0 in 32 bits and look small.
  const Case cases[] = {{0, 0, true},        {1, 0, true},        {16384, 64, true},
                        {-1, 5, false},      {5, -1, false},      {16385, 1, false},
                        {1, 16385, false},   {16384, 65, false},  {INT32_MIN, INT32_MIN, false}};
  const std::uint32_t pixel = kBlue;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    EXPECT_EQ(MemoryImage::IsValidSize(c.width, c.height), c.valid);
    // Valid sizes stop here, because SetPixels would read up to 1048576 words from the single one
    // in pixel.
    if (c.valid) continue;
    MemoryImage image;
    image.SetPixels(&pixel, 1, 1);
    image.Create(c.width, c.height);
    EXPECT_EQ(image.mWidth, 0);
    EXPECT_EQ(image.mHeight, 0);
    // The image gets contents again so that the refusal by SetPixels is seen to empty it, not just
    // to leave it empty.
    image.SetPixels(&pixel, 1, 1);
    image.SetPixels(&pixel, c.width, c.height);
    EXPECT_EQ(image.mWidth, 0);
    EXPECT_EQ(image.mHeight, 0);
    EXPECT_EQ(image.mBits, nullptr);
    // Even an empty image hands out a real buffer. With no pixels, the guard is its word 0.
    const std::uint32_t* bits = image.GetPixels();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], kPixelGuardWord);
  }
}

TEST_F(MemoryImageTest, SetPixelsEdgeCases) {
  const std::uint32_t pixels[4] = {1, 2, 3, 4};
  MemoryImage image;
  image.SetPixels(pixels, 4, 1);
  const int changes = image.mChangeCount;
  image.SetPixels(image.mBits, 4, 1);  // its own buffer: nothing
  EXPECT_EQ(image.mChangeCount, changes);

  // Words taken from inside the image's own buffer, at a new size and at the same size.
  image.SetPixels(image.mBits + 2, 2, 1);
  // The source words lie in the buffer being replaced, so they have to be copied before it is
  // freed.
  EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{3, 4}));
  EXPECT_EQ(image.mBits[2], kPixelGuardWord);
  image.SetPixels(pixels, 2, 1);
  // The buffer is {1, 2, guard} and the copy starts at its second word, so the old guard is taken
  // over as an ordinary pixel. The word count is still 2.
  image.SetPixels(image.mBits + 1, 1, 2);
  EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{2, kPixelGuardWord}));

  // No words for a non-empty size changes nothing.
  image.SetPixels(pixels, 2, 2);
  image.SetPixels(nullptr, 2, 2);
  EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{1, 2, 3, 4}));

  // Same size over the palette form.
  ASSERT_TRUE(image.ConvertToPalette());
  const std::uint32_t other[4] = {9, 9, 9, 9};
  image.SetPixels(other, 2, 2);
  EXPECT_EQ(image.mPalette, nullptr);
  EXPECT_EQ(Pixels(image), (std::vector<std::uint32_t>{9, 9, 9, 9}));
}

TEST_F(MemoryImageTest, CreateDropsThePaletteFormOfTheOldSize) {
  const std::uint32_t pixels[4] = {kBlue, kRed, kBlue, kRed};
  MemoryImage image;
  image.SetPixels(pixels, 2, 2);
  ASSERT_TRUE(image.ConvertToPalette());
  // The old palette form has 4 indices and the new size needs 64; if it were kept, rebuilding the
  // pixels would read past the end of the indices.
  image.Create(8, 8);
  EXPECT_EQ(image.mPalette, nullptr);
  EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(64, 0));
}

TEST_F(MemoryImageTest, NativeFormatRoundTrips) {
  struct Case {
    const char* name;
    NativeDisplay display;
    std::uint32_t argb;
    std::uint32_t native;
    std::uint32_t back;
  };
  // Channels are multiplied by (alpha + 1) / 256 and cut to the display's bits. With alpha 0x80,
  // red 200 becomes 200 * 129 / 256 = 100, and coming back gives 100 * 256 / 129 = 198. In 5-6-5,
  // 25800 >> 11 = 12, which returns as 23 << 3 = 184. Opaque 200 and 100 survive 5-6-5 because
  // their dropped low bits are zero. At alpha 0 the colour is lost.
  const Case cases[] = {
      {"8-8-8 half alpha", Display888(), 0x80C86400u, 0x80643200u, 0x80C66300u},
      {"5-6-5 opaque", Display565(), 0xFFC86400u, 0xFF00CB20u, 0xFFC86400u},
      {"5-6-5 half alpha", Display565(), 0x80C86400u, 0x80006180u, 0x80B85C00u},
      {"clear", Display888(), 0x00FFFFFFu, 0x00000000u, 0x00000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NativeDisplay display = c.display;
    mHost.mDisplay = &display;
    MemoryImage image;
    image.SetPixels(&c.argb, 1, 1);
    image.ReleasePixels();
    EXPECT_TRUE(image.mPurgeBits);
    EXPECT_EQ(image.mBits, nullptr);
    ASSERT_NE(image.mNativePixels, nullptr);
    EXPECT_EQ(image.mNativePixels[0], c.native);
    // mBits is gone by now, so the value comes from the native copy, including its rounding.
    EXPECT_EQ(image.GetPixels()[0], c.back);
    EXPECT_EQ(image.mBits[1], kPixelGuardWord);
    EXPECT_NE(image.mNativePixels, nullptr);  // the native copy stays
  }
}

TEST_F(MemoryImageTest, ReleasePixelsKeepsTheOnlyCopy) {
  const std::uint32_t pixels[2] = {kBlue, kRed};

  // No display: nothing can stand in for the buffer.
  MemoryImage noDisplay;
  noDisplay.SetPixels(pixels, 2, 1);
  noDisplay.ReleasePixels();
  // The request is remembered even when the buffer has to stay, so mPurgeBits does not mean that
  // mBits is null.
  EXPECT_TRUE(noDisplay.mPurgeBits);
  EXPECT_NE(noDisplay.mBits, nullptr);
  MemoryImage noHost(nullptr);
  noHost.SetPixels(pixels, 2, 1);
  noHost.ReleasePixels();
  EXPECT_NE(noHost.mBits, nullptr);

  // Hardware drawing: the buffer goes only once textures exist.
  mHost.mHardwareDrawing = true;
  MemoryImage image;
  image.SetPixels(pixels, 2, 1);
  image.ReleasePixels();
  EXPECT_NE(image.mBits, nullptr);
  ASSERT_TRUE(image.ConvertToPalette());
  // Brings mBits back from the palette, so that the release below starts with the ARGB buffer in
  // place and has to leave neither form behind.
  image.GetPixels();
  image.mTextureGrid = FakeTextures();
  image.ReleasePixels();
  EXPECT_EQ(image.mBits, nullptr);
  EXPECT_EQ(image.mPalette, nullptr);

  // Rebuilt from the textures when the renderer can copy them back, else zeroed.
  mHost.mCopyTexturesResult = true;
  // A colour that was never in the image proves that the pixels came from the textures and not
  // from a copy left behind.
  mHost.mCopyTexturesFill = 0xFF123456u;
  EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(2, 0xFF123456u));
  EXPECT_EQ(mHost.Count("CopyTextures"), 1);
  image.ReleasePixels();
  mHost.mCopyTexturesResult = false;
  EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(2, 0u));
  EXPECT_EQ(image.mBits[2], kPixelGuardWord);
  // The host is asked again the second time; the zeros are what remains when it declines.
  EXPECT_EQ(mHost.Count("CopyTextures"), 2);
}

TEST_F(MemoryImageTest, SoftwareDrawingKeepsThePaletteTheNativeTableNeeds) {
  mHost.mDisplay = &mDisplay;
  const std::uint32_t pixels[3] = {kBlue, kRed, kBlue};
  MemoryImage image;
  image.SetPixels(pixels, 3, 1);
  ASSERT_TRUE(image.ConvertToPalette());
  image.mTextureGrid = FakeTextures();
  image.ReleasePixels();
  // Built from a palette, the native table has one word per palette entry, so it can't be read
  // without the indices. That is why the palette stays here but goes when only the textures are
  // drawn.
  ASSERT_NE(image.mPalette, nullptr);
  EXPECT_EQ(image.mNativePixels[1], 0xFFFF0000u);
  EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(pixels, pixels + 3));
}

TEST_F(MemoryImageTest, CopiesTakeEveryForm) {
  mHost.mDisplay = &mDisplay;
  const std::uint32_t pixels[3] = {kBlue, kRed, 0x00000000};
  MemoryImage palette;
  palette.SetPixels(pixels, 3, 1);
  palette.mTextureFlags = TEXTUREFLAG_A8R8G8B8;
  palette.SetTransient(true);
  palette.mDrawn = true;
  palette.mTextureGrid = FakeTextures();
  ASSERT_TRUE(palette.ConvertToPalette());
  // Called after the conversion, so this table holds palette entries and the copy needs the
  // palette along with it.
  palette.GetNativePixels(&mDisplay);
  palette.GetAlphaRuns();

  MemoryImage copy(palette);
  EXPECT_EQ(copy.mBits, nullptr);
  ASSERT_NE(copy.mPalette, nullptr);
  // The copy has arrays of its own, so either image can change or be destroyed without touching
  // the other.
  EXPECT_NE(copy.mPalette, palette.mPalette);
  EXPECT_EQ(copy.mPalette[1], kRed);
  EXPECT_EQ(copy.mPaletteIndices[2], 2);
  ASSERT_NE(copy.mNativePixels, nullptr);
  EXPECT_EQ(copy.mNativePixels[1], palette.mNativePixels[1]);
  EXPECT_EQ(copy.mAlphaRuns[0], 2);
  // Textures stay with the source, and mDrawn starts again as false, while the flags, the wish for
  // a palette and the change count carry over.
  EXPECT_EQ(copy.mTextureGrid, nullptr);
  EXPECT_EQ(copy.mTextureFlags, TEXTUREFLAG_A8R8G8B8);
  EXPECT_TRUE(copy.mTransient);
  EXPECT_TRUE(copy.mWantPalette);
  EXPECT_EQ(copy.mChangeCount, palette.mChangeCount);
  EXPECT_FALSE(copy.mDrawn);
  EXPECT_EQ(Pixels(copy), std::vector<std::uint32_t>(pixels, pixels + 3));

  // A source held only as its native copy lends its pixels and keeps its form.
  MemoryImage native;
  native.SetPixels(pixels, 3, 1);
  native.ReleasePixels();
  ASSERT_EQ(native.mBits, nullptr);
  MemoryImage fromNative(native);
  EXPECT_EQ(native.mBits, nullptr);
  ASSERT_NE(fromNative.mBits, nullptr);
  // An exact match is possible because opaque colours lose nothing in 8-8-8: 255 * 256 / 256 is
  // 255.
  EXPECT_EQ(fromNative.mBits[1], kRed);
  EXPECT_EQ(fromNative.mBits[3], kPixelGuardWord);
  palette.mTextureGrid = nullptr;
}

TEST_F(MemoryImageTest, MaintenanceCalls) {
  mHost.mDisplay = &mDisplay;
  const std::uint32_t pixels[2] = {kBlue, kRed};
  MemoryImage image;
  image.SetPixels(pixels, 2, 1);
  image.ReleasePixels();
  image.GetAlphaRuns();

  image.DropDisplayCopies();  // pixels back, native and additive gone, alpha runs stay
  // After ReleasePixels the native copy was the only one, so the pixels must be rebuilt before it
  // is dropped. Alpha runs don't depend on the display format and can stay.
  EXPECT_NE(image.mBits, nullptr);
  EXPECT_EQ(image.mNativePixels, nullptr);
  EXPECT_NE(image.mAlphaRuns, nullptr);

  image.ReleasePixels();
  // Goes further than DropDisplayCopies: the alpha runs go as well and the host is asked to
  // release the textures. The pixels are again rebuilt first.
  image.FreeDerivedData();
  EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(pixels, pixels + 2));
  EXPECT_EQ(image.mNativePixels, nullptr);
  EXPECT_EQ(image.mAlphaRuns, nullptr);
  EXPECT_EQ(mHost.Count("ReleaseTextures"), 1);

  // Set by hand, since ConvertToPalette was not called on this image; Regenerate goes by this
  // flag.
  image.mWantPalette = true;
  image.Regenerate();  // palette again, then the purge
  EXPECT_NE(image.mPalette, nullptr);
  EXPECT_EQ(image.mBits, nullptr);
  EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(pixels, pixels + 2));
}

TEST(MemoryImageRegistrationTest, ImagesRegisterForTheirLifetime) {
  FakeImageHost host;
  {
    ScopedImageHost scoped(&host);
    MemoryImage a;
    // The copy constructor must register too, or the destructor would unregister an image the host
    // never knew.
    MemoryImage b(a);
    MemoryImage* c = new MemoryImage(&host);
    EXPECT_EQ(host.mLiveImages.size(), 3u);
    EXPECT_EQ(b.mApp, &host);
    c->mTextureGrid = FakeTextures();
    delete c;
    EXPECT_EQ(host.mLiveImages.size(), 2u);
  }
  // Checked outside the inner block, after a, b and the scoped host are gone but while the host
  // itself still exists.
  EXPECT_TRUE(host.mLiveImages.empty());
  EXPECT_EQ(host.Count("Register"), 3);
  EXPECT_EQ(host.Count("Unregister"), 3);

  MemoryImage unhosted;  // no host: registers nowhere, and nothing asks one
  EXPECT_EQ(unhosted.mApp, nullptr);
  unhosted.FreeTextureData();
  EXPECT_EQ(unhosted.GetNativePixels(nullptr), nullptr);
}

TEST(PooledImageTest, HandlesCountSharedEntries) {
  FakeImageHost host;
  ScopedImageHost scoped(&host);
  NamedImage shared(4, 4, "S");
  PooledImage entry;
  entry.mImage = &shared;

  {
    PooledImageHandle first;
    // Assigning an entry adds a reference, and copying the handle adds another.
    first = &entry;
    EXPECT_EQ(entry.mRefCount, 1);
    PooledImageHandle second(first);
    EXPECT_EQ(entry.mRefCount, 2);
    EXPECT_EQ(second.GetImage(), &shared);
    EXPECT_EQ(static_cast<Image*>(second), &shared);
    EXPECT_EQ(second.GetPooledImage(), &shared);
    PooledImageHandle& alias = first;
    first = alias;  // self-assignment keeps the count
    EXPECT_EQ(entry.mRefCount, 2);
    EXPECT_EQ(host.mPruneRequests, 0);
  }
  // The last release leaves the image alone and only asks for a prune.
  EXPECT_EQ(entry.mRefCount, 0);
  // Two handles went away but just one request was made: it is sent when the count reaches 0, not
  // at each release.
  EXPECT_EQ(host.mPruneRequests, 1);
  EXPECT_EQ(entry.mImage, &shared);

  PooledImageHandle empty;
  EXPECT_EQ(empty.GetImage(), nullptr);
  EXPECT_EQ(empty.GetPooledImage(), nullptr);
}

TEST(PooledImageTest, OnlyTheOwningHandleDeletesItsUnsharedImage) {
  FakeImageHost host;
  ScopedImageHost scoped(&host);
  PooledImage entry;
  NamedImage shared(4, 4, "S");
  entry.mImage = &shared;

  PooledImageHandle owner(new NamedImage(2, 2, "U"), true);
  PooledImageHandle& self = owner;
  owner = self;  // takes only the shared entry: the owned image goes
  EXPECT_EQ(owner.GetImage(), nullptr);

  owner = new NamedImage(2, 2, "U");
  owner.SetOwnsUnshared(true);
  owner.mPooledImage = nullptr;
  {
    // Copy construction passes on the pointer without ownership, so such a copy is valid only as
    // long as the owner keeps the image.
    PooledImageHandle copy(owner);
    EXPECT_EQ(copy.GetImage(), owner.GetImage());
    EXPECT_FALSE(copy.mOwnsUnshared);
  }  // the copy does not delete it
  EXPECT_EQ(owner.GetImage()->mFilePath, "U");

  PooledImageHandle sharer;
  sharer = &entry;
  PooledImageHandle taker;
  taker = owner;  // an unshared image is not taken over by assignment
  EXPECT_EQ(taker.GetImage(), nullptr);
  // A shared entry is taken over by assignment and counted: one reference for sharer and one for
  // taker.
  taker = sharer;
  EXPECT_EQ(taker.GetImage(), &shared);
  EXPECT_EQ(entry.mRefCount, 2);

  // Releasing the old image before looking at the new pointer would delete the very image being
  // assigned.
  owner = owner.GetImage();  // the image it holds stays alive and owned
  EXPECT_EQ(owner.GetImage()->mFilePath, "U");
  EXPECT_TRUE(owner.mOwnsUnshared);

  owner.Release();  // deletes its image and gives up ownership
  EXPECT_FALSE(owner.mOwnsUnshared);
  NamedImage local(1, 1, "L");
  // local is on the stack, so ownership left over from before would make the next Release delete
  // it. It also dies before owner does, so it has to be let go here.
  owner = &local;  // never deleted: the handle no longer owns
  owner.Release();
  EXPECT_EQ(local.mFilePath, "L");
}

}  // namespace
}  // namespace Wexo
