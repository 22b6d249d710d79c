// Texture grids: piece sizes within the device's limits, the format chosen for an image, the
// converters both ways, the upload with its padding column and row, refills only on change,
// read-back of purged pixels, and the failures on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

#include "tests/display/d3d_rig.h"

namespace {

using d3d_rig::MakeImage;
using d3d_rig::Rig;
namespace wt = w32::testing;
namespace D3D = w32::testing::D3D;

// Sets the device limits for one test and puts the previous ones back.
struct Limits {
  // The member initializers below have already saved the old limits when this body runs, so
  // overwriting the globals here loses nothing. Inside the body, aspect means the parameter, not
  // the saved member.
  Limits(int minSide, int maxSide, int aspect) {
    Wexo::gMinTextureWidth = Wexo::gMinTextureHeight = minSide;
    Wexo::gMaxTextureWidth = Wexo::gMaxTextureHeight = maxSide;
    Wexo::gMaxTextureAspectRatio = aspect;
  }
  // Here aspect is the saved member. Objects of this type nest: an inner one puts back the outer
  // one's limits, so they have to end in the reverse order of their creation, as scopes ensure.
  ~Limits() {
    Wexo::gMinTextureWidth = minW;
    Wexo::gMinTextureHeight = minH;
    Wexo::gMaxTextureWidth = maxW;
    Wexo::gMaxTextureHeight = maxH;
    Wexo::gMaxTextureAspectRatio = aspect;
  }
  // These initializers read the globals before the constructor body changes them. Moving the reads
  // into the body after the assignments would save the test's own limits.
  int minW = Wexo::gMinTextureWidth, minH = Wexo::gMinTextureHeight;
  int maxW = Wexo::gMaxTextureWidth, maxH = Wexo::gMaxTextureHeight;
  int aspect = Wexo::gMaxTextureAspectRatio;
};

struct Size {
  int w, h;
  bool operator==(const Size&) const = default;
};
// Lets a failed EXPECT_EQ print a size as 128x64 instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Size& s) { return os << s.w << "x" << s.h; }

// Pieces are stored row by row, so column 3 of row 9 in a 4-column grid is index 39. Nothing
// checks the range here; callers first assert the grid's columns, rows and piece count.
Size PieceSize(const Wexo::TextureGrid& g, int column, int row) {
  const Wexo::TexturePiece& p = g.mPieces[static_cast<std::size_t>(row * g.mColumns + column)];
  return {p.mWidth, p.mHeight};
}

TEST(D3DTextureGrid, GoodSizesAndPieceLayouts) {
  Limits limits(1, 1024, 65536);
  int w = 1, h = 1;
  Wexo::GetBestTextureSize(w, h, false, 0);
  // Pairs of an image side and the texture side expected for it. A result below the side means
  // several pieces: 129 gives 128 and 600 gives 64, while 192 goes up to 256 and fits in one.
  const int good[][2] = {{0, 1},     {3, 4},     {65, 128},  {129, 128}, {192, 256},
                         {300, 256}, {400, 128}, {448, 512}, {480, 512}, {600, 64},
                         {640, 512}, {700, 128}, {800, 256}, {960, 1024}};
  for (const auto& g : good) EXPECT_EQ(Wexo::gGoodTextureSizes[g[0]], g[1]) << g[0];

  // interior is the size of the first piece; right, bottom and corner are those of the last
  // column, the last row and the piece where they meet. maxU and maxV measure the whole image in
  // interior pieces, so 640 over pieces of 512 gives 1.25.
  struct Case {
    const char* name;
    int width, height, maxSide, aspect;
    int columns, rows;
    Size interior, right, bottom, corner;
    float maxU, maxV;
  };
  // In 800x600, three columns of 256 leave 32 pixels and nine rows of 64 leave 24, which takes a
  // 32-high piece. In the last case a height of 10 would fit in 16, but a 128-wide texture at
  // aspect 2 must be at least 64 high.
  const Case cases[] = {
      {"640x480", 640, 480, 1024, 65536, 2, 1, {512, 512}, {128, 512}, {512, 512}, {128, 512},
       1.25f, 0.9375f},
      {"800x600", 800, 600, 1024, 65536, 4, 10, {256, 64}, {32, 64}, {256, 32}, {32, 32},
       3.125f, 9.375f},
      {"100x100", 100, 100, 1024, 65536, 1, 1, {128, 128}, {128, 128}, {128, 128}, {128, 128},
       100.f / 128, 100.f / 128},
      {"1500x40", 1500, 40, 1024, 65536, 2, 1, {1024, 64}, {512, 64}, {1024, 64}, {512, 64},
       1500.f / 1024, 40.f / 64},
      {"64x64 at limit 64", 64, 64, 64, 65536, 1, 1, {64, 64}, {64, 64}, {64, 64}, {64, 64}, 1.f,
       1.f},
      {"65x10 at aspect 2", 65, 10, 1024, 2, 1, 1, {128, 64}, {128, 64}, {128, 64}, {128, 64},
       65.f / 128, 10.f / 64},
  };
  // Declared before the images that point to it, so it outlives them.
  Wexo::DetachedImageHost host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lasts for one pass of the loop; the outer limits are back in force for the span checks after
    // it.
    Limits caseLimits(1, c.maxSide, c.aspect);
    Wexo::MemoryImage image(&host);
    image.Create(c.width, c.height);
    Wexo::TextureGrid grid;
    grid.LayoutPieces(&image);
    ASSERT_EQ(grid.mColumns, c.columns);
    ASSERT_EQ(grid.mRows, c.rows);
    // Must hold before PieceSize indexes the vector, hence an ASSERT that stops the test.
    ASSERT_EQ(grid.mPieces.size(), static_cast<std::size_t>(c.columns * c.rows));
    EXPECT_EQ(PieceSize(grid, 0, 0), c.interior);
    EXPECT_EQ(Size({grid.mPieceWidth, grid.mPieceHeight}), c.interior);
    // With a single column the last piece is also the first, which the interior and corner checks
    // already cover.
    if (c.columns > 1) {
      EXPECT_EQ(PieceSize(grid, c.columns - 1, 0), c.right);
    }
    if (c.rows > 1) {
      EXPECT_EQ(PieceSize(grid, 0, c.rows - 1), c.bottom);
    }
    EXPECT_EQ(PieceSize(grid, c.columns - 1, c.rows - 1), c.corner);
    // Exact float comparison works because the divisors are powers of two, so these quotients have
    // no rounding error.
    EXPECT_EQ(grid.mMaxU, c.maxU);
    EXPECT_EQ(grid.mMaxV, c.maxV);
  }

  // The right piece of a 640-wide image cuts a span at its texture's edge.
  Wexo::MemoryImage image(&host);
  image.Create(640, 480);
  Wexo::TextureGrid grid;
  grid.LayoutPieces(&image);
  int spanW = 100, spanH = 10;
  float uL, vT, uR, vB;
  // The first piece is 512 wide, so x = 600 falls 88 texels into the 128-wide second piece. Only
  // 40 of the 100 requested remain there, and the span is cut to that; the height of 10 fits and
  // stays.
  grid.GetPieceCoords(600, 0, spanW, spanH, uL, vT, uR, vB);
  EXPECT_EQ(spanW, 40);
  EXPECT_EQ(spanH, 10);
  EXPECT_EQ(uL, 88.f / 128);
  EXPECT_EQ(uR, 1.0f);
  EXPECT_EQ(vB, 10.f / 512);
  // Points outside the grid give nothing rather than another piece.
  spanW = spanH = 5;
  // The spans are in-out arguments: a miss returns null and also zeroes the width, so a caller
  // stepping by it must check the result first.
  EXPECT_EQ(grid.GetPieceCoords(-1, 0, spanW, spanH, uL, vT, uR, vB), nullptr);
  EXPECT_EQ(spanW, 0);
}

TEST(D3DTextureGrid, ConvertersBothWays) {
  const std::uint32_t c = 0x80FF8040;  // alpha 128, red 255, green 128, blue 64
  // Each channel keeps its top four bits: 0x80, 0xFF, 0x80, 0x40 become 8, F, 8, 4.
  EXPECT_EQ(Wexo::ToA4R4G4B4(c), 0x8F84);
  const std::uint16_t r565 = Wexo::ToR5G6B5(c);
  // Red and blue keep five bits and green six: 255 >> 3 is 31, 128 >> 2 is 32 and 64 >> 3 is 8.
  EXPECT_EQ(r565 >> 11, 31);
  EXPECT_EQ((r565 >> 5) & 0x3F, 32);
  EXPECT_EQ(r565 & 0x1F, 8);
  // The alpha nibble reads back over the whole byte; colours keep their truncated steps.
  EXPECT_EQ(Wexo::FromA4R4G4B4(0x8F84), 0x88F08040u);
  // Full alpha must come back as 0xFF, or an opaque pixel would turn slightly transparent on
  // read-back. A full colour nibble comes back only as 0xF0.
  EXPECT_EQ(Wexo::FromA4R4G4B4(0xF000), 0xFF000000u);
  EXPECT_EQ(Wexo::FromA4R4G4B4(0x0FFF), 0x00F0F0F0u);
  // This format has no alpha bits, so the result is opaque whatever the source alpha was. Red 31
  // returns as 31 << 3, which is 0xF8.
  EXPECT_EQ(Wexo::FromR5G6B5(r565), 0xFFF88040u);
}

// -1 means the image has no grid at all. A grid whose build failed still exists and reports 0,
// which the failure test relies on.
int FormatOf(Wexo::MemoryImage& image) {
  return image.mTextureGrid != nullptr ? image.mTextureGrid->mFormat : -1;
}

TEST(D3DTextureGrid, TheFormatFollowsTheImageAndTheDevice) {
  auto opaque = [](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x * 3 + y); };
  // One column with alpha below 255 is enough to rule out the opaque 16-bit format.
  auto partial = [](int x, int) { return x == 0 ? 0x80FFFFFFu : 0xFF102030u; };
  auto clear = [](int x, int) { return x == 0 ? 0u : 0xFF102030u; };
  struct Case {
    const char* name;
    std::function<std::uint32_t(int, int)> pixels;
    int flags;
    bool palette;
    int expected;
  };
  const Case cases[] = {
      {"opaque", opaque, 0, false, Wexo::TEXFMT_R5G6B5},
      {"opaque, a8r8g8b8 asked", opaque, Wexo::TEXFLAG_A8R8G8B8, false, Wexo::TEXFMT_A8R8G8B8},
      {"partial alpha", partial, 0, false, Wexo::TEXFMT_A8R8G8B8},
      {"a clear pixel", clear, 0, false, Wexo::TEXFMT_A8R8G8B8},
      {"a4r4g4b4 asked", partial, Wexo::TEXFLAG_A4R4G4B4, false, Wexo::TEXFMT_A4R4G4B4},
      {"palette form", partial, 0, true, Wexo::TEXFMT_PALETTE8},
      {"opaque palette form", opaque, 0, true, Wexo::TEXFMT_PALETTE8},
  };
  Rig rig;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = MakeImage(rig, 16, 8, c.pixels);
    // Flags and palette have to be set before PrepareImage, since that call picks the format.
    image->mTextureFlags = c.flags;
    if (c.palette) {
      ASSERT_TRUE(image->ConvertToPalette());
    }
    EXPECT_TRUE(rig.renderer().PrepareImage(image.get()));
    EXPECT_EQ(FormatOf(*image), c.expected);
    // The renderer keeps a record of images with textures, so the image is released before it goes
    // out of scope and the next case starts.
    rig.renderer().ReleaseImageTextures(image.get());
  }
  {
    SCOPED_TRACE("no a8r8g8b8 offered");
    Wexo::gSupportedTextureFormats = Wexo::TEXFMT_R5G6B5;
    auto image = MakeImage(rig, 16, 8, partial);
    EXPECT_TRUE(rig.renderer().PrepareImage(image.get()));
    // The image needs alpha, so it gets the 16-bit alpha format and not the listed R5G6B5, which
    // would drop it.
    EXPECT_EQ(FormatOf(*image), Wexo::TEXFMT_A4R4G4B4);
    rig.renderer().ReleaseImageTextures(image.get());
  }
}

TEST(D3DTextureGrid, AFailedPaletteTurnsPaletteTexturesOffForTheRun) {
  Rig rig;
  ASSERT_NE(Wexo::gSupportedTextureFormats & Wexo::TEXFMT_PALETTE8, 0);
  auto image = MakeImage(rig, 16, 8, [](int x, int) { return x < 8 ? 0xFF0000FFu : 0x80FF0000u; });
  ASSERT_TRUE(image->ConvertToPalette());
  {
    // The failure is confined to this scope. PrepareImage must still succeed within the same call
    // by falling back to another format.
    wt::FailDirectDrawCall fail(wt::DDCall::CreatePalette, w32::DDERR_GENERIC);
    EXPECT_TRUE(rig.renderer().PrepareImage(image.get()));
  }
  EXPECT_EQ(FormatOf(*image), Wexo::TEXFMT_A8R8G8B8);
  // The support bit itself is cleared, so the setback affects later images too, not just this one.
  EXPECT_EQ(Wexo::gSupportedTextureFormats & Wexo::TEXFMT_PALETTE8, 0);
  EXPECT_EQ(Wexo::gD3DLastError, "") << "not a recorded failure";
  EXPECT_EQ(wt::LiveDirectDrawPalettes(), 0);
  // The image still draws, from its true-colour textures: blue, and red at alpha 128 over
  // black.
  rig.renderer().Paint(image.get(), 0, 0, Wexo::Rect(0, 0, 16, 8), Wexo::Color::White, 0);
  EXPECT_EQ(rig.Pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(rig.Pixel(7, 7), 0x0000FFu);
  // Red 255 at alpha 128 over black gives 128, or 0x80.
  EXPECT_EQ(rig.Pixel(8, 0), 0x800000u);
  EXPECT_EQ(rig.Pixel(15, 7), 0x800000u);
  // The first pixel right of the 16-wide image stays black.
  EXPECT_EQ(rig.Pixel(16, 0), 0u);
  EXPECT_EQ(Wexo::gD3DLastError, "");
}

// The texels of the image's only piece, as A8R8G8B8 words.
std::vector<std::uint32_t> Texels(Wexo::MemoryImage& image) {
  // Stays empty when the lock fails, which the caller notices by checking the size. The texture
  // must hold 32-bit texels, so the format has to be checked before calling this.
  std::vector<std::uint32_t> out;
  const Wexo::TexturePiece& piece = image.mTextureGrid->mPieces[0];
  w32::DDSURFACEDESC2 desc{};
  // DirectDraw needs the structure's size filled in before it accepts the descriptor.
  desc.dwSize = w32::DDSURFACEDESC2_SIZE;
  if (piece.mTexture->Lock(nullptr, &desc, w32::DDLOCK_WAIT | w32::DDLOCK_READONLY, nullptr) !=
      w32::DD_OK) {
    return out;
  }
  for (w32::DWORD y = 0; y < desc.dwHeight; ++y) {
    // lPitch is in bytes and may exceed the visible width, so rows are found by pitch / 4 words
    // and not by dwWidth.
    const auto* row = static_cast<const std::uint32_t*>(desc.lpSurface) + y * desc.lPitch / 4;
    out.insert(out.end(), row, row + desc.dwWidth);
  }
  piece.mTexture->Unlock(nullptr);
  return out;
}

TEST(D3DTextureGrid, OnePaddingColumnAndRowRepeatTheEdge) {
  Rig rig;
  // Each pixel encodes its own position, so a shifted or swapped texel shows up. The alpha of 0x80
  // leads to A8R8G8B8, which can be compared without conversion loss.
  auto pixel = [](int x, int y) {
    return 0x80000000u | static_cast<std::uint32_t>(x << 8 | y);
  };
  auto image = MakeImage(rig, 100, 90, pixel);
  ASSERT_TRUE(rig.renderer().PrepareImage(image.get()));
  ASSERT_EQ(FormatOf(*image), Wexo::TEXFMT_A8R8G8B8);
  const std::vector<std::uint32_t> texels = Texels(*image);
  ASSERT_EQ(texels.size(), 128u * 128u);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      std::uint32_t expected = 0;
      // Column 100 repeats column 99 and row 90 repeats row 89, so texel (100, 90) equals pixel
      // (99, 89), 0x80006359. Texels further out stay zero.
      if (x <= 100 && y <= 90) expected = pixel(std::min(x, 99), std::min(y, 89));
      ASSERT_EQ(texels[static_cast<std::size_t>(y * 128 + x)], expected) << x << "," << y;
    }
  }
}

int Count(const wt::DirectDrawCallLog& log, const std::string& call) {
  int n = 0;
  for (const wt::DDCallRecord& r : log.Calls()) n += r.call == call ? 1 : 0;
  return n;
}

TEST(D3DTextureGrid, OnlyChangesReachTheTextures) {
  Rig rig;
  auto image = MakeImage(rig, 300, 40, [](int x, int y) { return 0xFF000000u | (x * y); });
  Wexo::D3DInterface& r = rig.renderer();
  ASSERT_TRUE(r.PrepareImage(image.get()));
  const std::size_t pieces = image->mTextureGrid->mPieces.size();
  ASSERT_GT(pieces, 1u);
  // Kept only to compare identity later: a refill must reuse the same surface.
  const w32::IDirectDrawSurface7* first = image->mTextureGrid->mPieces[0].mTexture;
  {
    SCOPED_TRACE("unchanged");
    wt::DirectDrawCallLog log;
    EXPECT_TRUE(r.PrepareImage(image.get()));
    EXPECT_EQ(Count(log, "CreateSurface"), 0);
    EXPECT_EQ(Count(log, "Lock"), 0);
  }
  {
    SCOPED_TRACE("one pixel changed");
    image->GetPixels()[5] = 0xFFFFFFFF;
    // Writing through GetPixels is followed by this call to mark the textures as out of date.
    image->OnPixelsChanged();
    wt::DirectDrawCallLog log;
    EXPECT_TRUE(r.PrepareImage(image.get()));
    EXPECT_EQ(Count(log, "CreateSurface"), 0);
    // A change is not tracked by area: one changed pixel refills every piece, with one lock each.
    EXPECT_EQ(Count(log, "Lock"), static_cast<int>(pieces));
    EXPECT_EQ(image->mTextureGrid->mPieces[0].mTexture, first);
  }
  {
    SCOPED_TRACE("flags changed");
    image->mTextureFlags = Wexo::TEXFLAG_MINSUBDIVIDE;
    wt::DirectDrawCallLog log;
    EXPECT_TRUE(r.PrepareImage(image.get()));
    // New flags alone, without OnPixelsChanged, rebuild the grid. The count is read after the call
    // because the new layout may have a different number of pieces.
    EXPECT_EQ(Count(log, "CreateSurface"), static_cast<int>(image->mTextureGrid->mPieces.size()));
  }
  EXPECT_EQ(r.mTexturedImages.count(image.get()), 1u);
}

TEST(D3DTextureGrid, APaletteRefillKeepsOnePalette) {
  Rig rig;
  auto image =
      MakeImage(rig, 300, 20, [](int x, int) { return x < 150 ? 0xFF0000FFu : 0x80FF0000u; });
  ASSERT_TRUE(image->ConvertToPalette());
  Wexo::D3DInterface& r = rig.renderer();
  const int palettesBefore = wt::LiveDirectDrawPalettes();
  ASSERT_TRUE(r.PrepareImage(image.get()));
  ASSERT_EQ(FormatOf(*image), Wexo::TEXFMT_PALETTE8);
  const int bytes = image->mTextureGrid->mTextureBytes;
  for (int i = 0; i < 3; ++i) {
    image->mPalette[0] = 0xFF00FF00u + static_cast<std::uint32_t>(i);
    image->OnPixelsChanged();
    ASSERT_TRUE(r.PrepareImage(image.get()));
    // A refill must replace or reuse the palette; keeping the old one as well would raise this
    // count on each pass.
    EXPECT_EQ(wt::LiveDirectDrawPalettes(), palettesBefore + 1);
    // The byte total must not grow when the same textures are filled again.
    EXPECT_EQ(image->mTextureGrid->mTextureBytes, bytes);
  }
  // The kept pieces draw with the new palette: it is what the read-back sees.
  image->mPurgeBits = false;
  // One word more than the pixels, like the image's own buffer, which carries a guard word after
  // the last pixel.
  std::vector<std::uint32_t> back(300 * 20 + 1);
  image->mTextureGrid->CopyToBits(back.data());
  // The last pass of the loop, i = 2, set entry 0 to 0xFF00FF02.
  EXPECT_EQ(back[0], 0xFF00FF02u);
  r.ReleaseImageTextures(image.get());
  EXPECT_EQ(wt::LiveDirectDrawPalettes(), palettesBefore);
}

TEST(D3DTextureGrid, PurgedPixelsAreReadBackFromTheTextures) {
  struct Case {
    const char* name;
    int flags;
    std::uint32_t pixel, readBack;
  };
  // Read-back returns what the texture format kept: alpha 0x80 becomes 0x88 through four bits, and
  // red 0xFF becomes 0xF8 through five.
  const Case cases[] = {
      {"a8r8g8b8", 0, 0x80FF8040u, 0x80FF8040u},
      {"a4r4g4b4 keeps its alpha", Wexo::TEXFLAG_A4R4G4B4, 0x80FF8040u, 0x88F08040u},
      {"r5g6b5", 0, 0xFFFF8040u, 0xFFF88040u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    auto image = MakeImage(rig, 70, 30, [&](int, int) { return c.pixel; });
    image->mTextureFlags = c.flags;
    image->mPurgeBits = true;
    ASSERT_TRUE(rig.renderer().PrepareImage(image.get()));
    EXPECT_EQ(image->mBits, nullptr) << "the textures stand in for the pixels";
    // With mBits gone, GetPixels has to rebuild the array from the textures.
    const std::uint32_t* bits = image->GetPixels();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], c.readBack);
    EXPECT_EQ(bits[70 * 30 - 1], c.readBack);
    // The rebuilt buffer must end with its guard word again, just past the last pixel.
    EXPECT_EQ(bits[70 * 30], Wexo::kPixelGuardWord);
  }
}

TEST(D3DTextureGrid, PurgedPixelsStayWhenTheTexturesCannotHoldThem) {
  struct Case {
    const char* name;
    wt::DDCall call;
    bool usable;  // what PrepareImage answers
    std::string error;
  };
  const Case cases[] = {
      {"a piece that cannot be made", wt::DDCall::CreateSurface, false, ""},
      {"a piece that cannot be locked", wt::DDCall::Lock, true, "Lock Texture: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    auto pixel = [](int x, int y) { return 0x80000000u | static_cast<std::uint32_t>(x * 256 + y); };
    auto image = MakeImage(rig, 300, 20, pixel);
    image->mPurgeBits = true;
    {
      wt::FailDirectDrawCall fail(c.call, w32::DDERR_GENERIC, 1, wt::SurfaceMatch::Texture(), 1);
      // The two failures differ: a missing piece makes the image unusable, while a failed lock
      // still answers true and leaves a recorded error.
      EXPECT_EQ(rig.renderer().PrepareImage(image.get()), c.usable);
    }
    EXPECT_EQ(Wexo::gD3DLastError.substr(0, c.error.size()), c.error);
    ASSERT_NE(image->mBits, nullptr) << "the only whole copy of the pixels";
    const std::uint32_t* bits = image->GetPixels();
    // The first pixel, the end of the first row and the very last pixel together span the full
    // width of the image, not just its first piece.
    EXPECT_EQ(bits[0], pixel(0, 0));
    EXPECT_EQ(bits[299], pixel(299, 0));
    EXPECT_EQ(bits[300 * 20 - 1], pixel(299, 19));
    Wexo::gD3DLastError.clear();
  }
}

TEST(D3DTextureGrid, FailuresOnTheWay) {
  Rig rig;
  Wexo::D3DInterface& r = rig.renderer();
  {
    SCOPED_TRACE("a texture that cannot be locked");
    auto image = MakeImage(rig, 8, 8, [](int, int) { return 0x80808080u; });
    wt::FailDirectDrawCall fail(wt::DDCall::Lock, w32::DDERR_SURFACEBUSY,
                                wt::FailDirectDrawCall::kEvery, wt::SurfaceMatch::Texture());
    r.PrepareImage(image.get());
    // rfind with position 0 tests only the start of the string, so the text after the prefix may
    // vary.
    EXPECT_EQ(Wexo::gD3DLastError.rfind("Lock Texture: ", 0), 0u) << Wexo::gD3DLastError;
    Wexo::gD3DLastError.clear();
    // Nor can it be read back: the caller zeroes the pixels.
    image->mBits[0] = 1;
    // Every texture lock still fails in this scope. The copy must report false and leave the
    // buffer alone, which the marker value 1 shows.
    EXPECT_FALSE(r.CopyTexturesToBits(image.get()));
    EXPECT_EQ(image->mBits[0], 1u);
    EXPECT_EQ(Wexo::gD3DLastError.rfind("Lock Texture: ", 0), 0u) << Wexo::gD3DLastError;
    Wexo::gD3DLastError.clear();
  }
  {
    SCOPED_TRACE("stale textures");
    auto image = MakeImage(rig, 8, 8, [](int, int) { return 0x80808080u; });
    ASSERT_TRUE(r.PrepareImage(image.get()));
    image->OnPixelsChanged();
    wt::DirectDrawCallLog log;
    // The pixels are newer than the textures, so copying back would overwrite them with old data.
    // The refusal comes before any lock.
    EXPECT_FALSE(r.CopyTexturesToBits(image.get()));
    EXPECT_EQ(Count(log, "Lock"), 0);
  }
  {
    SCOPED_TRACE("a piece that cannot be made");
    auto image = MakeImage(rig, 300, 20, [](int, int) { return 0x80808080u; });
    {
      wt::FailDirectDrawCall fail(wt::DDCall::CreateSurface, w32::DDERR_OUTOFVIDEOMEMORY, 1,
                                  wt::SurfaceMatch::Texture(), 1);
      EXPECT_FALSE(r.PrepareImage(image.get()));
    }
    // 0 and not -1: the grid object survives the failed build but has no format.
    EXPECT_EQ(FormatOf(*image), 0);
    EXPECT_FALSE(r.CopyTexturesToBits(image.get()));
    // The next use builds the grid again from nothing.
    wt::DirectDrawCallLog log;
    EXPECT_TRUE(r.PrepareImage(image.get()));
    // As many creations as pieces shows that none was kept from the failed attempt.
    EXPECT_EQ(Count(log, "CreateSurface"), static_cast<int>(image->mTextureGrid->mPieces.size()));
  }
  {
    SCOPED_TRACE("an empty image");
    Wexo::MemoryImage image(&rig.app);
    EXPECT_FALSE(r.PrepareImage(&image));
    // An image without pixels still gets a grid object, just one with no pieces, and releasing it
    // must work as well.
    EXPECT_TRUE(image.mTextureGrid->mPieces.empty());
    r.ReleaseImageTextures(&image);
  }
}

TEST(D3DTextureGrid, CleanupLeavesNoTextureBehind) {
  Rig rig;
  // Counts are compared with this baseline because the rig may hold surfaces of its own.
  const int surfaces = wt::LiveDirectDrawSurfaces();
  const int palettes = wt::LiveDirectDrawPalettes();
  auto a = MakeImage(rig, 600, 100, [](int x, int) { return 0xFF000000u | x; });
  auto b = MakeImage(rig, 20, 20, [](int x, int) { return x < 10 ? 0xFF0000FFu : 0x8000FF00u; });
  ASSERT_TRUE(b->ConvertToPalette());
  Wexo::D3DInterface& r = rig.renderer();
  ASSERT_TRUE(r.PrepareImage(a.get()));
  ASSERT_TRUE(r.PrepareImage(b.get()));
  // Saved now because Cleanup later removes the grid it is read from.
  const int bPieces = static_cast<int>(b->mTextureGrid->mPieces.size());
  EXPECT_EQ(wt::LiveDirectDrawSurfaces(),
            surfaces + static_cast<int>(a->mTextureGrid->mPieces.size()) + bPieces);
  EXPECT_EQ(r.mTexturedImages.size(), 2u);
  r.ReleaseImageTextures(a.get());
  EXPECT_EQ(a->mTextureGrid, nullptr);
  EXPECT_EQ(r.mTexturedImages.size(), 1u);
  EXPECT_EQ(wt::LiveDirectDrawSurfaces(), surfaces + bPieces);
  // One image is already released and one still has textures; Cleanup must release the second and
  // forget it, along with the device.
  r.Cleanup();
  EXPECT_EQ(b->mTextureGrid, nullptr);
  EXPECT_TRUE(r.mTexturedImages.empty());
  EXPECT_EQ(wt::LiveDirectDrawSurfaces(), surfaces) << "every texture released";
  EXPECT_EQ(wt::LiveDirectDrawPalettes(), palettes);
  EXPECT_EQ(D3D::LiveDevices(), 0);
  EXPECT_EQ(D3D::LiveDirect3D(), 0);
  rig.Close();
  // At most the baseline, since closing the rig may also free surfaces that were counted in it.
  EXPECT_LE(wt::LiveDirectDrawSurfaces(), surfaces);
}

}  // namespace
