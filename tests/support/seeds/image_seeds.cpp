// Seeds of the image decoders' fuzz targets (tga, png, jpeg, gif, j2k): small files from the
// fixture writers the image tests use, including the variants those tests single out.

#include "formats/ImageLib.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/seeds/Seeds.h"

namespace {

using Wexo::testing::ImageBytes;

// Byte i is i * step plus i / 4, kept to its low eight bits, so the values drift by one every four
// bytes and a row does not simply repeat. Ramp(6, 40) gives 0, 40, 80, 120, 161, 201. The same
// arguments give the same bytes, which keeps the seed files stable between runs.
std::vector<std::uint8_t> Ramp(std::size_t count, int step) {
  std::vector<std::uint8_t> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(i * step + (i >> 2));
  return out;
}

// The largest picture the decoders take, at both limits: the most work a few bytes declaring
// it can ask of them.
constexpr int kLargestWidth = ImageLib::kMaxImageSide;
// The division rounds down, so width times height stays within the pixel limit even when the limit
// is not a multiple of the width.
constexpr int kLargestHeight = static_cast<int>(ImageLib::kMaxImagePixels / kLargestWidth);
// One factor is widened to size_t before multiplying, so the product is not computed in int.
constexpr std::size_t kLargestPixels = std::size_t{kLargestWidth} * kLargestHeight;

}  // namespace

WEXO_SEEDS(tga) {
  Wexo::testing::TgaFixture raw;
  raw.width = 3;
  raw.height = 2;
  // 3 x 2 pixels of 3 bytes make the 18 bytes; the count has to follow the size and depth set
  // above.
  raw.pixels = Ramp(18, 11);
  sink.Add("raw24", Wexo::testing::EncodeTga(raw));
  // Starts from the raw picture to keep its size and depth. Type 10 is run-length true colour, and
  // the two id bytes lie between the header and the pixels, so a decoder that does not skip them
  // reads its pixels two bytes early.
  Wexo::testing::TgaFixture rle = raw;
  rle.imageType = 10;
  rle.id = {'i', 'd'};
  // 18 equal bytes are six equal pixels of 3 bytes, the simplest input for a run.
  rle.pixels = Wexo::testing::RunLengthTgaPixels(std::vector<std::uint8_t>(18, 7), 3);
  sink.Add("rle24_with_id", Wexo::testing::EncodeTga(rle));
  Wexo::testing::TgaFixture mapped;
  mapped.width = 2;
  mapped.bitsPerPixel = 8;
  mapped.imageType = 1;
  mapped.colorMapType = 1;
  mapped.mapFirst = 1;
  mapped.mapLength = 2;
  mapped.mapEntryBits = 24;
  mapped.colorMap = Ramp(6, 40);
  // The map holds entries 1 and 2 (first index 1, length 2, six bytes of colour). Pixel 1 is
  // therefore its first entry, while pixel 9 lies past its end.
  mapped.pixels = {1, 9};
  sink.Add("mapped8", Wexo::testing::EncodeTga(mapped));
  Wexo::testing::TgaFixture sixteen = raw;
  sixteen.bitsPerPixel = 16;
  // With the origin bit of the descriptor clear, the first stored row is the bottom one. The
  // pixels shrink to 12 bytes, 3 x 2 pixels of 2 bytes.
  sixteen.descriptor = 0;
  sixteen.pixels = Ramp(12, 29);
  sink.Add("bottom_up16", Wexo::testing::EncodeTga(sixteen));
}

WEXO_SEEDS(png) {
  Wexo::testing::PngFixture rgba;
  rgba.width = 5;
  rgba.height = 3;
  rgba.rows = Ramp(60, 13);
  sink.Add("rgba8", Wexo::testing::EncodePng(rgba));
  // Only the interlace setting changes, so both files hold the same 5 x 3 picture, 60 bytes of
  // RGBA, stored plainly and in Adam7 passes.
  rgba.interlaced = true;
  sink.Add("adam7", Wexo::testing::EncodePng(rgba));
  Wexo::testing::PngFixture palette;
  palette.width = 3;
  palette.colorType = 3;
  palette.paletteRgb = Ramp(9, 30);
  // Three palette colours but two alpha values: PNG treats entries past the end of the list as
  // opaque, so index 2 has alpha 255.
  palette.transparency = {0, 128};
  palette.rows = {0, 1, 2};
  sink.Add("palette_trns", Wexo::testing::EncodePng(palette));
  Wexo::testing::PngFixture grey16;
  grey16.width = 2;
  grey16.colorType = 0;
  grey16.bitDepth = 16;
  // PNG stores 16-bit samples high byte first, so these are the two grey samples 0x1234 and
  // 0xABCD.
  grey16.rows = {0x12, 0x34, 0xAB, 0xCD};
  sink.Add("grey16", Wexo::testing::EncodePng(grey16));
  Wexo::testing::PngFixture largest;
  largest.width = kLargestWidth;
  largest.height = kLargestHeight;
  largest.colorType = 0;
  // One byte per grey pixel, all alike: the kind of data deflate can pack tightly.
  largest.rows.assign(kLargestPixels, 0x55);
  sink.Add("largest_one_colour", Wexo::testing::EncodePng(largest));
}

WEXO_SEEDS(jpeg) {
  sink.Add("grey", Wexo::testing::EncodeJpeg(8, 8, 1, Ramp(64, 3), 90));
  ImageBytes colour = Wexo::testing::EncodeJpeg(16, 8, 3, Ramp(384, 5), 80);
  sink.Add("rgb", colour);
  // Cuts the end marker and the bytes before it. The resize works in place, so it has to come
  // after the whole file was added.
  colour.resize(colour.size() - 12);
  sink.Add("truncated", colour);
  sink.Add("cmyk", Wexo::testing::EncodeJpeg(4, 4, 4, Ramp(64, 9), 90));
  for (const bool progressive : {false, true}) {
    // Only a 16 x 16 picture (768 bytes of RGB) is encoded, and the largest size is applied to the
    // finished file. The progressive form matters separately, because a decoder has to keep the
    // coefficients of the entire picture between its scans.
    const ImageBytes small = Wexo::testing::EncodeJpeg(16, 16, 3, Ramp(768, 5), 80, progressive);
    sink.Add(progressive ? "largest_progressive_headers" : "largest_headers",
             Wexo::testing::JpegResized(small, kLargestWidth, kLargestHeight, true));
  }
}

WEXO_SEEDS(gif) {
  Wexo::testing::GifFixture gif;
  gif.width = 4;
  gif.height = 3;
  gif.globalPaletteRgb = Ramp(12, 60);
  gif.transparentIndex = 1;
  gif.indices = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1, 1};
  sink.Add("transparent", Wexo::testing::EncodeGif(gif));
  // Reuses the first picture's indices and global palette. The local palette has just two colours,
  // so the indices 2 and 3 point past its end, and -1 switches transparency off.
  gif.interlaced = true;
  gif.transparentIndex = -1;
  gif.localPaletteRgb = Ramp(6, 90);
  sink.Add("interlaced_local", Wexo::testing::EncodeGif(gif));
  Wexo::testing::GifFixture full;
  full.width = 600;
  full.height = 8;
  full.globalPaletteRgb = Ramp(12, 60);
  // Without clear codes the LZW table is not reset on the way, so it keeps growing over the 4800
  // pixels.
  full.clearCodes = false;
  std::uint32_t seed = 1;
  for (int i = 0; i < full.width * full.height; ++i) {
    // A fixed start value gives the same file on each run, and unsigned arithmetic makes the
    // overflow well defined. The upper bits are used because the low bits of such a generator
    // repeat quickly. The first step gives 1103527590, whose upper half is 16838, so the first
    // index is 2.
    seed = seed * 1103515245u + 12345u;
    full.indices.push_back(static_cast<std::uint8_t>((seed >> 16) % 3));
  }
  sink.Add("no_clear_codes", Wexo::testing::EncodeGif(full));
  Wexo::testing::GifFixture largest;
  largest.width = kLargestWidth;
  largest.height = kLargestHeight;
  largest.globalPaletteRgb = Ramp(12, 60);
  largest.indices.assign(kLargestPixels, 1);
  sink.Add("largest_one_colour", Wexo::testing::EncodeGif(largest));
}

WEXO_SEEDS(j2k) {
  // 5 x 4 pixels of 3 components make 60 samples. The next seed wraps the same samples in the JP2
  // container, so the two differ in the boxes around the codestream.
  sink.Add("rgb_codestream", Wexo::testing::EncodeJ2k(5, 4, 3, Ramp(60, 7), false));
  sink.Add("rgb_jp2", Wexo::testing::EncodeJ2k(5, 4, 3, Ramp(60, 7), true));
  sink.Add("grey_jp2", Wexo::testing::EncodeJ2k(4, 4, 1, Ramp(16, 9), true));
  // Headers past the limits or past what their stream holds, which must be refused before
  // their tile and precinct tables are built.
  sink.Add("tile_bomb", Wexo::testing::J2kTileBomb());
  sink.Add("component_bomb", Wexo::testing::J2kComponentBomb());
  sink.Add("thin_tile_bomb", Wexo::testing::J2kThinTileBomb());
  sink.Add("fill_bytes_bomb", Wexo::testing::J2kFillBytesBomb());
  // With precincts 2^1 = 2 samples a side, the full resolution of this single tile alone has 512 x
  // 512 = 262144 precincts per component, though the file is little more than a header.
  sink.Add("precinct_bomb", Wexo::testing::J2kHeaderOnly({.width = 1024, .height = 1024, .tileWidth = 1024,
                                                          .tileHeight = 1024, .components = 3, .levels = 5,
                                                          .precinctLog2 = 1}));
}
