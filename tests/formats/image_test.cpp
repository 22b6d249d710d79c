// Loading pictures of every format through the image library: the try order and the alpha
// file, each decoder's values and refusals, the writers, and the JPEG 2000 library.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/faults.h"
#include "formats/ImageLib.h"
#include "formats/PakInterface.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/formats/PakFixtures.h"

namespace Wexo {
namespace {

using testing::ImageBytes;
using Pixels = std::vector<std::uint32_t>;

// Checks what ImageLib makes of picture files that each test writes into a resource folder. Small
// encoders build the bytes, Put stores them, a decoder or LoadAnyImage reads them back, and Take
// turns the raw result into a Decoded that can be compared by value. Pixels are 32-bit words with
// alpha on top, then red, green and blue. The JPEG 2000 library is process-wide state, so the
// fixture gives each test a freshly loaded one and frees it afterwards.
struct Decoded {
  int width = 0;
  int height = 0;
  Pixels pixels;
  bool null = true;
};

// Takes ownership of the raw picture and copies its words out before the unique_ptr deletes it. A
// null picture gives size 0, no pixels and null set, so a comparison of pixels fails cleanly when
// a decode did.
Decoded Take(ImageLib::Image* raw) {
  std::unique_ptr<ImageLib::Image> image(raw);
  Decoded d;
  if (image == nullptr) return d;
  d.null = false;
  d.width = image->mWidth;
  d.height = image->mHeight;
  d.pixels.assign(image->mBits, image->mBits + static_cast<std::size_t>(d.width) * d.height);
  return d;
}

// A 24-bit TGA of one colour.
ImageBytes FlatTga(int width, int height, std::uint32_t rgb) {
  testing::TgaFixture fixture;
  fixture.width = width;
  fixture.height = height;
  for (int i = 0; i < width * height; ++i) {
    // TGA stores blue first, so 0x112233 is written as 33, 22, 11.
    fixture.pixels.push_back(static_cast<std::uint8_t>(rgb));
    fixture.pixels.push_back(static_cast<std::uint8_t>(rgb >> 8));
    fixture.pixels.push_back(static_cast<std::uint8_t>(rgb >> 16));
  }
  return testing::EncodeTga(fixture);
}

// Makes four bytes per pixel in the order red, green, blue, alpha, wrapping at 256. Seed 1 starts
// 1, 38, 75, 112, so alpha varies as well and swapped channels show up.
testing::PngFixture RgbaPng(int width, int height, std::uint8_t seed) {
  testing::PngFixture fixture;
  fixture.width = width;
  fixture.height = height;
  for (int i = 0; i < width * height * 4; ++i) {
    fixture.rows.push_back(static_cast<std::uint8_t>(seed + i * 37 + (i >> 3)));
  }
  return fixture;
}

// Gives the words a right decode must return for 8-bit RGBA rows. Bytes 1, 38, 75, 112 become
// 0x7001264B. The row data must be a multiple of four bytes long, because each step reads up to i
// + 3.
Pixels RgbaWords(const testing::PngFixture& fixture) {
  Pixels out;
  for (std::size_t i = 0; i < fixture.rows.size(); i += 4) {
    out.push_back(std::uint32_t{fixture.rows[i + 3]} << 24 | std::uint32_t{fixture.rows[i]} << 16 |
                  std::uint32_t{fixture.rows[i + 1]} << 8 | fixture.rows[i + 2]);
  }
  return out;
}

// Returns the samples plane by plane, not pixel by pixel: all of component 0, then all of
// component 1, and so on. Pixel 1 gets 7, 87 and 167 in three components. Larger values wrap at
// 256, which does no harm as expectations are built from the same bytes.
std::vector<std::uint8_t> J2kPlanes(int width, int height, int components) {
  std::vector<std::uint8_t> planes;
  for (int c = 0; c < components; ++c) {
    for (int i = 0; i < width * height; ++i) planes.push_back(static_cast<std::uint8_t>(c * 80 + i * 7));
  }
  return planes;
}

// Runs each test in the resource folder with the JPEG 2000 library newly loaded. A test that
// removes the library or breaks its exports therefore leaves nothing behind for the next one.
class ImageTest : public testing::ResourceFolderTest {
 protected:
  void SetUp() override {
    ResourceFolderTest::SetUp();
    ResetJ2k();
  }
  void TearDown() override {
    // The library is released before the base class takes its own set-up down, the reverse of the
    // order in SetUp.
    ImageLib::FreeJ2kCodec();
    ResourceFolderTest::TearDown();
  }
  // The old library goes first, then the remembered lookup, and only then is it loaded again. This
  // order leaves one reference to the module, which the last JPEG 2000 test counts, and clears a
  // failure remembered from an earlier decode.
  static void ResetJ2k() {
    ImageLib::FreeJ2kCodec();
    ImageLib::ResetJ2kCodecLookupForTesting();
    ImageLib::LoadJ2kCodec();
  }
};

TEST_F(ImageTest, FormatsAreTriedInTheFixedOrderByExtension) {
  // The three pictures are 1, 2 and 3 pixels wide, so the width alone tells which format was
  // loaded.
  const ImageBytes tga = FlatTga(1, 1, 0x112233);
  const ImageBytes png = testing::EncodePng(RgbaPng(2, 1, 1));
  const ImageBytes j2k = testing::EncodeJ2k(3, 1, 3, J2kPlanes(3, 1, 3), true);
  Put("x/y.png", png);
  // An extension that belongs to no format does not fall back to the PNG of the same base name;
  // leaving the extension out does.
  EXPECT_TRUE(Take(ImageLib::LoadAnyImage("x/y.z", false)).null);
  EXPECT_EQ(Take(ImageLib::LoadAnyImage("x/y.png", false)).width, 2);
  EXPECT_EQ(Take(ImageLib::LoadAnyImage("x/y", false)).width, 2);
  // Backslashes and capitals reach the same file as the plain spelling.
  EXPECT_EQ(Take(ImageLib::LoadAnyImage("X\\Y.PNG", false)).width, 2);
  Put("x/y.tga", tga);  // TGA comes first for every extension
  // No x/y.bmp exists; the base name with .tga is enough.
  EXPECT_EQ(Take(ImageLib::LoadAnyImage("x/y.bmp", false)).pixels, Pixels{0xFF112233});
  EXPECT_EQ(Take(ImageLib::LoadAnyImage("x/y.png", false)).pixels, Pixels{0xFF112233});
  Put("x/g.gif", testing::EncodePng(RgbaPng(2, 1, 1)));  // a PNG under a GIF name
  EXPECT_TRUE(Take(ImageLib::LoadAnyImage("x/g.gif", false)).null);

  // A dot only in a folder name leaves the extension empty: all six are tried.
  Put("dir.v2/img.jp2", j2k);
  EXPECT_EQ(Take(ImageLib::LoadAnyImage("dir.v2/img", false)).width, 3);
  // The stored file ends in .jp2, and a request for .j2k does not accept it although one decoder
  // reads both kinds.
  EXPECT_TRUE(Take(ImageLib::LoadAnyImage("dir.v2/img.j2k", false)).null);
  EXPECT_EQ(Take(ImageLib::LoadAnyImage("dir.v2/img.JP2", false)).width, 3);
}

TEST_F(ImageTest, AlphaFilesMergeOrStandAlone) {
  testing::PngFixture colour = RgbaPng(2, 2, 9);
  // The colour picture gets an alpha of 0x7F, which differs from the 0xC0 of the alpha file, so
  // the result shows which of the two was used.
  for (std::size_t i = 3; i < colour.rows.size(); i += 4) colour.rows[i] = 0x7F;
  Put("data/a.png", testing::EncodePng(colour));
  Put("data/_a.tga", FlatTga(2, 2, 0x0000C0));  // the alpha file's blue becomes alpha
  Decoded merged = Take(ImageLib::LoadAnyImage("data/a.png", true));
  Pixels expected = RgbaWords(colour);
  // The merge replaces the alpha byte and leaves the colour alone: a word 0x7Frrggbb becomes
  // 0xC0rrggbb.
  for (auto& p : expected) p = (p & 0x00FFFFFF) | 0xC0000000;
  EXPECT_EQ(merged.pixels, expected);
  // With the second argument false the alpha file is not consulted, even though it is there.
  EXPECT_EQ(Take(ImageLib::LoadAnyImage("data/a.png", false)).pixels, RgbaWords(colour));

  Put("b.png", testing::EncodePng(colour));
  // The underscore goes before the file name, not before the path: data/a pairs with data/_a, and
  // b without a folder pairs with _b.
  Put("_b.tga", FlatTga(2, 2, 0x000011));
  EXPECT_EQ(Take(ImageLib::LoadAnyImage("b.png", true)).pixels[0] >> 24, 0x11u);

  // Sizes differ: the colour picture keeps its own alpha.
  Put("c.tga", FlatTga(64, 32, 0x102030));
  Put("_c.tga", FlatTga(32, 32, 0x000001));
  Decoded kept = Take(ImageLib::LoadAnyImage("c.tga", true));
  // Stops the test here if the load failed, since the next line reads pixel 100.
  ASSERT_EQ(kept.width, 64);
  EXPECT_EQ(kept.pixels[100], 0xFF102030u);

  // Only the alpha file: the alpha-image colour with the file's blue as alpha.
  Put("_only.tga", FlatTga(1, 2, 0x00AB80));
  // This colour outlives the test, so it is put back to white right after the load. The file's
  // blue 0x80 becomes alpha over 0x00FF00, giving 0x8000FF00, while its green 0xAB is dropped.
  ImageLib::gAlphaImageColor = 0x00FF00;
  Decoded alone = Take(ImageLib::LoadAnyImage("only.png", true));
  ImageLib::gAlphaImageColor = 0xFFFFFF;
  EXPECT_EQ(alone.pixels, (Pixels{0x8000FF00, 0x8000FF00}));
  EXPECT_TRUE(Take(ImageLib::LoadAnyImage("none.png", true)).null);
}

TEST_F(ImageTest, PngVariantsComeOutAsWords) {
  testing::PngFixture palette;
  palette.width = 3;
  palette.colorType = 3;
  palette.paletteRgb = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  // Only two of the three palette entries have an alpha here. Entry 2 has none and comes out
  // opaque, and entry 0 keeps its colour 0A141E under alpha 0.
  palette.transparency = {0x00, 0x80};
  palette.rows = {0, 1, 2};
  Put("p.png", testing::EncodePng(palette));
  EXPECT_EQ(Take(ImageLib::DecodePng("p.png")).pixels,
            (Pixels{0x000A141E, 0x8028323C, 0xFF46505A}));

  testing::PngFixture grey;
  grey.width = 2;
  grey.colorType = 0;
  // One grey sample fills red, green and blue, and alpha becomes 0xFF.
  grey.rows = {0x40, 0xC1};
  Put("g.png", testing::EncodePng(grey));
  EXPECT_EQ(Take(ImageLib::DecodePng("g.png")).pixels, (Pixels{0xFF404040, 0xFFC1C1C1}));

  // 16-bit samples keep their high bytes.
  testing::PngFixture grey16;
  grey16.width = 2;
  grey16.colorType = 0;
  grey16.bitDepth = 16;
  grey16.rows = {0x12, 0x34, 0xAB, 0xCD};
  Put("g16.png", testing::EncodePng(grey16));
  EXPECT_EQ(Take(ImageLib::DecodePng("g16.png")).pixels, (Pixels{0xFF121212, 0xFFABABAB}));
  testing::PngFixture rgba16;
  rgba16.width = 1;
  rgba16.bitDepth = 16;
  // The low bytes are 0xFF to tell cutting from rounding: 0x11FF must give 0x11, where rounding
  // would give 0x12.
  rgba16.rows = {0x11, 0xFF, 0x22, 0xFF, 0x33, 0xFF, 0x44, 0xFF};
  Put("c16.png", testing::EncodePng(rgba16));
  EXPECT_EQ(Take(ImageLib::DecodePng("c16.png")).pixels, (Pixels{0x44112233}));

  // Adam7 gives the same picture as its non-interlaced twin.
  testing::PngFixture flat = RgbaPng(13, 11, 3);
  testing::PngFixture interlaced = flat;
  interlaced.interlaced = true;
  Put("flat.png", testing::EncodePng(flat));
  Put("adam7.png", testing::EncodePng(interlaced));
  EXPECT_EQ(Take(ImageLib::DecodePng("adam7.png")).pixels, RgbaWords(flat));
  EXPECT_EQ(Take(ImageLib::DecodePng("flat.png")).pixels, RgbaWords(flat));

  ImageBytes cut = testing::EncodePng(flat);
  // Half a PNG is refused as a whole; unlike a shortened JPEG, it gives no partial picture.
  cut.resize(cut.size() / 2);
  Put("cut.png", cut);
  EXPECT_TRUE(Take(ImageLib::DecodePng("cut.png")).null);
  Put("bad.png", std::string("not a png at all"));
  EXPECT_TRUE(Take(ImageLib::DecodePng("bad.png")).null);
}

// A PNG that is only a signature and an IHDR of the given size (no image data).
ImageBytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  // The eight signature bytes are followed by the chunk length 13, which counts the data of the
  // IHDR but not its name or checksum.
  ImageBytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
  ImageBytes chunk = {'I', 'H', 'D', 'R'};
  // PNG numbers are big-endian, so the highest byte is pushed first.
  for (std::uint32_t v : {width, height}) {
    for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<std::uint8_t>(v >> s));
  }
  // Bit depth 8 and colour type 6 (RGBA), then the standard compression and filter methods and no
  // interlacing.
  chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
  // The checksum covers the chunk's name and data but not its length. It has to be right, or the
  // header could be refused for damage and not for its size.
  const uLong crc = crc32(0, chunk.data(), static_cast<uInt>(chunk.size()));
  out.insert(out.end(), chunk.begin(), chunk.end());
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(crc >> s));
  return out;
}

TEST_F(ImageTest, OversizedHeadersAreRefusedBeforeAllocating) {
  // 20000 by 20000 pixels at four bytes each would take 1.6 GB.
  Put("big.png", PngHeaderOnly(20000, 20000));
  EXPECT_TRUE(Take(ImageLib::DecodePng("big.png")).null);
  // A single row of 16385 pixels needs only about 64 KB, so here it is the length of one side that
  // is out of range, not the total.
  Put("wide.png", PngHeaderOnly(16385, 1));
  EXPECT_TRUE(Take(ImageLib::DecodePng("wide.png")).null);

  Put("big.jpg", testing::JpegResized(testing::EncodeJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 9), 90),
                                       20000, 20000, false));
  EXPECT_TRUE(Take(ImageLib::DecodeJpeg("big.jpg")).null);

  testing::GifFixture gif;
  gif.width = gif.height = 20000;
  gif.globalPaletteRgb = {1, 2, 3, 4, 5, 6};
  // One index is all the data there is; the huge size stands only in the headers.
  gif.indices = {0};
  Put("big.gif", testing::EncodeGif(gif));
  EXPECT_TRUE(Take(ImageLib::DecodeGif("big.gif")).null);
}

TEST_F(ImageTest, JpegValuesAndRefusals) {
  // A flat 8 by 8 block has only its mean to store, and at quality 100 that survives exactly, so
  // no tolerance is needed.
  Put("grey.jpg", testing::EncodeJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 0x40), 100));
  Decoded grey = Take(ImageLib::DecodeJpeg("grey.jpg"));
  EXPECT_EQ(grey.pixels, Pixels(64, 0xFF404040));

  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < 16 * 8; ++i) rgb.insert(rgb.end(), {200, 100, 50});
  const ImageBytes colour = testing::EncodeJpeg(16, 8, 3, rgb, 95);
  Put("rgb.jpg", colour);
  Decoded decoded = Take(ImageLib::DecodeJpeg("rgb.jpg"));
  // A failed decode would give no pixels and the loop below would then check nothing, so the
  // count, 16 * 8, is required first.
  ASSERT_EQ(decoded.pixels.size(), 128u);
  for (std::uint32_t p : decoded.pixels) {
    EXPECT_EQ(p >> 24, 0xFFu);
    // The colour conversion and quantising of JPEG lose a little, hence the tolerance of 3.
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200, 3);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 50, 3);
  }
  // A truncated file decodes with the library's warning; an empty one and CMYK are refused.
  Put("cut.jpg", ImageBytes(colour.begin(), colour.end() - 12));
  // Only the width is checked, because the pixels after the cut depend on how the library fills
  // them.
  EXPECT_EQ(Take(ImageLib::DecodeJpeg("cut.jpg")).width, 16);
  Put("empty.jpg", ImageBytes{});
  EXPECT_TRUE(Take(ImageLib::DecodeJpeg("empty.jpg")).null);
  Put("cmyk.jpg", testing::EncodeJpeg(4, 4, 4, std::vector<std::uint8_t>(64, 7), 90));
  EXPECT_TRUE(Take(ImageLib::DecodeJpeg("cmyk.jpg")).null);
  Put("junk.jpg", std::string(5000, 'j'));
  EXPECT_TRUE(Take(ImageLib::DecodeJpeg("junk.jpg")).null);
  EXPECT_TRUE(Take(ImageLib::DecodeJpeg("missing.jpg")).null);
}

TEST_F(ImageTest, GifValuesRowOrderAndDamagedData) {
  const std::vector<std::uint8_t> palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
  testing::GifFixture transparent;
  transparent.width = 4;
  transparent.globalPaletteRgb = palette;
  // A transparent pixel becomes the whole word 0: entry 1 is green, and its colour is dropped
  // along with its alpha.
  transparent.transparentIndex = 1;
  transparent.indices = {0, 1, 2, 1};
  Put("t.gif", testing::EncodeGif(transparent));
  EXPECT_EQ(Take(ImageLib::DecodeGif("t.gif")).pixels,
            (Pixels{0xFFFF0000, 0, 0xFF0000FF, 0}));

  // Interlaced, 3 rows, stored as rows 0, 2, 1; the data stop after two rows.
  testing::GifFixture interlaced;
  interlaced.width = 2;
  interlaced.height = 3;
  interlaced.interlaced = true;
  interlaced.globalPaletteRgb = palette;
  // Four indices fill two rows of two. The first pair goes to row 0 and the second to row 2, so
  // row 1, stored last, stays 0.
  interlaced.indices = {0, 0, 2, 2};
  Put("i.gif", testing::EncodeGif(interlaced));
  EXPECT_EQ(Take(ImageLib::DecodeGif("i.gif")).pixels,
            (Pixels{0xFFFF0000, 0xFFFF0000, 0, 0, 0xFF0000FF, 0xFF0000FF}));

  // Local table replaces the global one; indices beyond the table, or no table, give 0.
  testing::GifFixture local = transparent;
  local.transparentIndex = -1;
  local.localPaletteRgb = {1, 2, 3, 4, 5, 6};
  // The local table has two entries. Indices 2 and 3 give 0 although the global table, still
  // present, has colours for them, so the two tables are not mixed.
  local.indices = {1, 3, 0, 2};
  Put("l.gif", testing::EncodeGif(local));
  EXPECT_EQ(Take(ImageLib::DecodeGif("l.gif")).pixels, (Pixels{0xFF040506, 0, 0xFF010203, 0}));
  testing::GifFixture bare = local;
  bare.localPaletteRgb.clear();
  bare.globalPaletteRgb.clear();
  Put("b.gif", testing::EncodeGif(bare));
  EXPECT_EQ(Take(ImageLib::DecodeGif("b.gif")).pixels, Pixels(4, 0));

  // Without clear codes the table fills to 4096 entries; the next code ends the decoding.
  testing::GifFixture full;
  // Each code after the first adds a table entry, and 32000 irregular pixels compress badly enough
  // to fill the table before the picture ends.
  full.width = 4000;
  full.height = 8;
  full.globalPaletteRgb = palette;
  full.minimumCodeSize = 2;
  full.clearCodes = false;
  std::uint32_t seed = 1;
  for (int i = 0; i < full.width * full.height; ++i) {
    // The same sequence comes out on every run. The first step gives 1103527590, whose upper half
    // is 16838, and 16838 % 3 is 2, so the first pixel is blue.
    seed = seed * 1103515245u + 12345u;
    full.indices.push_back(static_cast<std::uint8_t>((seed >> 16) % 3));
  }
  Put("full.gif", testing::EncodeGif(full));
  Decoded stopped = Take(ImageLib::DecodeGif("full.gif"));
  ASSERT_FALSE(stopped.null);
  // Pixels after the stop keep the value 0, while the ones already decoded remain, so the picture
  // is partial and not refused.
  EXPECT_EQ(stopped.pixels.back(), 0u);
  EXPECT_NE(stopped.pixels.front(), 0u);
  full.clearCodes = true;
  Put("cleared.gif", testing::EncodeGif(full));
  Decoded whole = Take(ImageLib::DecodeGif("cleared.gif"));
  ASSERT_EQ(whole.pixels.size(), full.indices.size());
  const std::uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  // Steps of 997 do not divide the row length of 4000, so the samples fall on different columns
  // from row to row.
  for (std::size_t i = 0; i < full.indices.size(); i += 997) {
    EXPECT_EQ(whole.pixels[i], colours[full.indices[i]]) << i;
  }

  // Refusals: trailer before the image, bad signature, code size 12, empty descriptor.
  ImageBytes trailer = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0x80, 0, 0, 1, 2, 3, 4, 5, 6, ';'};
  Put("trailer.gif", trailer);
  EXPECT_TRUE(Take(ImageLib::DecodeGif("trailer.gif")).null);
  // The length is given because the text holds zero bytes, at the first of which a plain C string
  // would end.
  Put("sig.gif", std::string("GIF88a\x01\x00\x01\x00\x00\x00\x00,", 14));
  EXPECT_TRUE(Take(ImageLib::DecodeGif("sig.gif")).null);
  testing::GifFixture wideCodes = transparent;
  wideCodes.minimumCodeSize = 12;
  Put("w.gif", testing::EncodeGif(wideCodes));
  EXPECT_TRUE(Take(ImageLib::DecodeGif("w.gif")).null);
  testing::GifFixture zero = transparent;
  zero.height = 0;
  Put("z.gif", testing::EncodeGif(zero));
  EXPECT_TRUE(Take(ImageLib::DecodeGif("z.gif")).null);
  // A graphic control block too short to hold the transparency byte is ignored.
  ImageBytes shortControl = testing::EncodeGif(local);
  // The header and screen descriptor take 13 bytes and the four-entry global table 12, so the
  // block goes in at offset 25, just ahead of what follows the table.
  const std::size_t at = 13 + 6 * 0 + 3 * 4;  // after header and global table
  // The size byte says 2 where a full control block has 4. The transparency flag is set, but the
  // index it refers to is absent.
  shortControl.insert(shortControl.begin() + static_cast<long>(at), {0x21, 0xF9, 2, 1, 0, 0});
  Put("sc.gif", shortControl);
  EXPECT_EQ(Take(ImageLib::DecodeGif("sc.gif")).pixels[0], 0xFF040506u);
}

TEST_F(ImageTest, WritersRoundTripAndLeaveNothingOnFailure) {
  ImageLib::Image image;
  image.mWidth = 5;
  image.mHeight = 3;
  image.mBits = new std::uint32_t[15];
  // Alpha runs from 0 to 238 in steps of 17, and the colour part stays below 0x01000000 even at i
  // = 14, so it never carries into alpha. Pixel 1 is 0x11102030. Colour under alpha 0 or part
  // alpha must survive the PNG unchanged.
  for (int i = 0; i < 15; ++i) image.mBits[i] = 0x01000000u * static_cast<std::uint32_t>(i * 17) + 0x00102030u * static_cast<std::uint32_t>(i);
  ASSERT_TRUE(ImageLib::WritePngFile("out.png", &image));
  EXPECT_EQ(Take(ImageLib::DecodePng("out.png")).pixels, Pixels(image.mBits, image.mBits + 15));

  // JPEG has no alpha: the colour must be written as it stands, not darkened by the alpha of 0,
  // and is read back opaque.
  for (int i = 0; i < 15; ++i) image.mBits[i] = 0x00608040;  // fully transparent
  ASSERT_TRUE(ImageLib::WriteJpegFile("out.jpg", &image));
  for (std::uint32_t p : Take(ImageLib::DecodeJpeg("out.jpg")).pixels) {
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x60, 2);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x80, 2);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x40, 2);
  }

  ImageLib::Image empty;  // width 0: the libraries report an error after the file was made
  EXPECT_FALSE(ImageLib::WritePngFile("e.png", &empty));
  EXPECT_FALSE(ImageLib::WriteJpegFile("e.jpg", &empty));
  // Here the file cannot even be created, as the folder does not exist; the next call has no
  // picture at all.
  EXPECT_FALSE(ImageLib::WritePngFile("no/folder/x.png", &image));
  EXPECT_FALSE(ImageLib::WriteJpegFile("x.jpg", nullptr));
  std::vector<std::string> names;
  // Listing the folder shows that the failed writes left no e.png, e.jpg or x.jpg behind.
  for (auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is not specified, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"out.jpg", "out.png"}));
}

// A damaged file of any kind is refused (or, a JPEG cut short, decoded as far as it goes) with no
// line of a library's own on stderr and without ending the process: what is wrong is the
// caller's to tell, in its words.
TEST_F(ImageTest, DamagedFilesAndFailedWritesSayNothingOnStderr) {
  const ImageBytes tga = FlatTga(4, 4, 0x336699);
  const ImageBytes png = testing::EncodePng(RgbaPng(4, 4, 3));
  const ImageBytes jpeg = testing::EncodeJpeg(16, 16, 1, std::vector<std::uint8_t>(256, 0x40), 90);
  testing::GifFixture gifFixture;
  gifFixture.width = gifFixture.height = 2;
  gifFixture.globalPaletteRgb = {1, 2, 3, 4, 5, 6};
  gifFixture.indices = {0, 1, 1, 0};
  const ImageBytes gif = testing::EncodeGif(gifFixture);
  const ImageBytes j2k = testing::EncodeJ2k(5, 4, 3, J2kPlanes(5, 4, 3), false);
  const ImageBytes jp2 = testing::EncodeJ2k(5, 4, 3, J2kPlanes(5, 4, 3), true);
  const std::string words = "Not a picture, only words.\n";
  const ImageBytes text(words.begin(), words.end());
  // Points at the pictures above and does not copy them, so they must outlive the table.
  struct Kind {
    const char* extension;
    const ImageBytes* whole;
  };
  const Kind kinds[] = {{".tga", &tga}, {".png", &png}, {".jpg", &jpeg}, {".gif", &gif}, {".j2k", &j2k}, {".jp2", &jp2}};
  struct Damage {
    const char* what;
    // A plain function pointer is enough because none of the lambdas captures anything; both
    // inputs are passed to each of them, used or not.
    ImageBytes (*make)(const ImageBytes& whole, const ImageBytes& text);
  };
  const Damage damages[] = {
      {"text", [](const ImageBytes&, const ImageBytes& prose) { return prose; }},
      {"cut in half", [](const ImageBytes& whole, const ImageBytes&) { return ImageBytes(whole.begin(), whole.begin() + whole.size() / 2); }},
      {"cut by its last bytes", [](const ImageBytes& whole, const ImageBytes&) { return ImageBytes(whole.begin(), whole.end() - 3); }},
      {"empty", [](const ImageBytes&, const ImageBytes&) { return ImageBytes(); }},
      {"its middle scrambled",
       [](const ImageBytes& whole, const ImageBytes&) {
         ImageBytes bytes = whole;
         // Flips bits in the middle third only. The length and the first third stay as they were,
         // so the fault is met after the start of the file has been read.
         for (std::size_t i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i) bytes[i] ^= 0x5A;
         return bytes;
       }},
  };
  for (const Kind& kind : kinds) {
    for (const Damage& damage : damages) {
      // Names the format and the damage in a failure message, which would otherwise look alike for
      // all 30 combinations.
      SCOPED_TRACE(std::string(kind.extension) + ", " + damage.what);
      const std::string name = std::string("damaged") + kind.extension;
      Put(name, damage.make(*kind.whole, text));
      ::testing::internal::CaptureStderr();
      // The result is not checked, since some damaged files still decode; Take is there to free
      // whatever comes back.
      Take(ImageLib::LoadAnyImage(name, true));
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
      // A kind tried earlier would otherwise be found first for the next kind's name.
      std::filesystem::remove(name);
    }
  }

  // The writers' libraries refuse a picture without pixels after the file was begun.
  ImageLib::Image empty;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ImageLib::WritePngFile("e.png", &empty));
  EXPECT_FALSE(ImageLib::WriteJpegFile("e.jpg", &empty));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(ImageTest, JpegTwoThousandThroughTheLibrary) {
  const int w = 5, h = 4;
  const std::vector<std::uint8_t> planes = J2kPlanes(w, h, 3);
  Pixels expected;
  for (int i = 0; i < w * h; ++i) {
    // Gathers one pixel from the three planes, which lie w * h = 20 bytes apart. Pixel 1 takes
    // bytes 1, 21 and 41, that is 7, 87 and 167, and becomes 0xFF0757A7.
    expected.push_back(0xFF000000u | std::uint32_t{planes[i]} << 16 |
                       std::uint32_t{planes[w * h + i]} << 8 | planes[2 * w * h + i]);
  }
  Put("c.j2k", testing::EncodeJ2k(w, h, 3, planes, false));
  Put("c.jp2", testing::EncodeJ2k(w, h, 3, planes, true));
  const std::vector<std::uint8_t> greyPlane = J2kPlanes(w, h, 1);
  Put("g.jp2", testing::EncodeJ2k(w, h, 1, greyPlane, true));
  EXPECT_EQ(Take(ImageLib::DecodeJ2k("c.j2k")).pixels, expected);
  EXPECT_EQ(Take(ImageLib::DecodeJ2k("c.jp2")).pixels, expected);
  EXPECT_EQ(Take(ImageLib::DecodeJ2k("g.jp2")).pixels[1], 0xFF070707u);
  // Begins with the two markers that open a JPEG 2000 codestream, so the damage shows only after
  // them.
  Put("junk.j2k", std::string("\xFF\x4F\xFF\x51junk", 8));
  EXPECT_TRUE(Take(ImageLib::DecodeJ2k("junk.j2k")).null);

  // From a pack as well.
  Put("j.pak", testing::Scrambled(testing::PlainPak(
                   {testing::PakItem("img\\p.j2k", testing::EncodeJ2k(w, h, 3, planes, false))})));
  {
    // The publication is declared after the pack and so ends before it, and both are gone before
    // the tests below read loose files.
    PakInterface pak;
    ASSERT_TRUE(pak.MountPak("j.pak"));
    ScopedPakPublication published(&pak);
    // The entry was stored as img\p.j2k, so case and slash direction do not matter inside a pack
    // either.
    EXPECT_EQ(Take(ImageLib::DecodeJ2k("IMG/P.J2K")).pixels, expected);
  }

  // Without the library the decoder fails and loading goes on to the other formats.
  {
    ImageLib::FreeJ2kCodec();
    // The module stays hidden until the end of this block, which is why ResetJ2k comes after the
    // closing brace.
    w32::testing::RemoveModule removed("j2k-codec.dll");
    ImageLib::LoadJ2kCodec();
    EXPECT_TRUE(Take(ImageLib::DecodeJ2k("c.j2k")).null);
    Put("both.jp2", testing::EncodeJ2k(w, h, 3, planes, true));
    Put("both.gif", testing::EncodeGif(testing::GifFixture{}));
    // The GIF beside it is not taken, because the name asks for .jp2.
    EXPECT_TRUE(Take(ImageLib::LoadAnyImage("both.jp2", false)).null);
  }
  ResetJ2k();
  EXPECT_FALSE(Take(ImageLib::DecodeJ2k("c.j2k")).null);

  // A missing export or an old version: the first decode frees the library, later ones fail.
  for (int variant = 0; variant < 2; ++variant) {
    ResetJ2k();
    // One reference at the start makes the drop to 0 below attributable to the failed decode.
    EXPECT_EQ(w32::testing::ModuleReferenceCount("j2k-codec.dll"), 1);
    {
      // At most one of the two is filled per round. Both end with the inner block, which restores
      // the export or the version.
      std::unique_ptr<w32::testing::RemoveExport> noExport;
      std::unique_ptr<w32::testing::OverrideJ2kVersion> oldVersion;
      if (variant == 0) {
        noExport = std::make_unique<w32::testing::RemoveExport>("j2k-codec.dll", "_J2K_Decode@20");
      } else {
        oldVersion = std::make_unique<w32::testing::OverrideJ2kVersion>(0x110000);
      }
      EXPECT_TRUE(Take(ImageLib::DecodeJ2k("c.j2k")).null) << variant;
      EXPECT_EQ(w32::testing::ModuleReferenceCount("j2k-codec.dll"), 0) << variant;
    }
    // The library is whole again at this point, yet decoding still fails: the failure is
    // remembered until ResetJ2k clears it.
    EXPECT_TRUE(Take(ImageLib::DecodeJ2k("c.j2k")).null) << variant;
  }
}

}  // namespace
}  // namespace Wexo
