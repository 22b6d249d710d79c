#pragma once
// Writers of small image files for the decoder tests and the fuzz seeds: PNG, JPEG and JPEG 2000
// through their libraries' encoders, TGA and GIF by hand.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/imagewriter/TgaWriter.h"

namespace Wexo::testing {

using ImageBytes = std::vector<std::uint8_t>;

// PNG: `rows` holds the samples exactly as the file stores them (height rows of the packed row
// size for the colour type and depth; 16-bit samples big-endian).
struct PngFixture {
  int width = 1;
  int height = 1;
  int colorType = 6;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<std::uint8_t> rows;
  std::vector<std::uint8_t> paletteRgb;  // palette images: 3 bytes per entry
  std::vector<std::uint8_t> transparency;  // tRNS alphas of a palette image
};
ImageBytes EncodePng(const PngFixture& fixture);

// JPEG with 1 (grey), 3 (RGB) or 4 (CMYK) components; samples interleaved.
ImageBytes EncodeJpeg(int width, int height, int components, const std::vector<std::uint8_t>& samples,
                      int quality, bool progressive = false);
// The JPEG with its frame header declaring width x height; when `cut`, it ends after its first
// scan header, so that the decoder fills the whole declared picture from no data.
ImageBytes JpegResized(ImageBytes jpeg, int width, int height, bool cut);

// How a JPEG 2000 encoding is laid out: square tiles of tileSize (0: one tile), the resolutions
// of its transform, and square precincts of 2^precinctLog2 at every resolution (0: the largest).
struct J2kLayout {
  int tileSize = 0;
  int resolutions = 1;
  int precinctLog2 = 0;
};

// Lossless JPEG 2000 of 8-bit components (planar: all of component 0, then 1 ...), as a raw
// codestream or a JP2 file.
ImageBytes EncodeJ2k(int width, int height, int components, const std::vector<std::uint8_t>& planes,
                     bool jp2, const J2kLayout& layout = {});

// A JPEG 2000 codestream of headers (size, coding style, quantisation) and empty tile parts,
// claiming a picture of width x height 8-bit samples in tiles of tileWidth x tileHeight.
struct J2kHeaderFields {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t tileWidth = 1;
  std::uint32_t tileHeight = 1;
  int components = 1;
  // The coding style: transform levels, quality layers, code blocks of 2^n x 2^n samples and,
  // when not 0, precincts of 2^n x 2^n at every resolution (else the largest there are).
  int levels = 0;
  int layers = 1;
  int codeBlockLog2 = 6;
  int precinctLog2 = 0;
  // When not 0, component 0's own coding style (COC) with precincts of 2^n x 2^n.
  int firstComponentPrecinctLog2 = 0;
  // Every tile's part, each holding an empty packet for every packet it has (the precincts at
  // their largest), as a whole codestream does; else one empty tile part.
  bool everyTile = false;
  // The coding style once more in the first tile part's header.
  bool tileCodingStyle = false;
};
ImageBytes J2kHeaderOnly(const J2kHeaderFields& header);
// The two header bombs found by fuzzing: 262149 x 4 pixels in 52,430 tiles, and 65,535 tiles
// of 32 components (174 bytes). Reading either header makes OpenJPEG build tile tables of about
// a gigabyte or more.
ImageBytes J2kTileBomb();
ImageBytes J2kComponentBomb();
// A bomb found by fuzzing: 195 bytes declaring 1280 x 12100 pixels in 6,050 tiles of 1029 x 4,
// one of them present. Decoding it took seconds and 600 MB.
ImageBytes J2kThinTileBomb();
// A bomb found by fuzzing: 224 bytes in which fill bytes stand between the size marker and a
// coding style of 2 x 2 precincts, over half a million packets; decoding it took seconds.
ImageBytes J2kFillBytesBomb();
// `codestream` in a JP2 file: the signature and file type boxes, then the codestream box.
ImageBytes WrapJp2(const ImageBytes& codestream);

// TGA: the shared writer's header record and encoders.
using Wexo::EncodeTga;
using Wexo::RunLengthTgaPixels;
using Wexo::TgaFixture;

// GIF: one image whose LZW data encode `indices` (in stored row order).
struct GifFixture {
  bool gif87 = false;
  int width = 1;
  int height = 1;
  std::vector<std::uint8_t> globalPaletteRgb;  // empty: no global table (size rounded up)
  std::vector<std::uint8_t> localPaletteRgb;
  int transparentIndex = -1;  // a graphic control extension when >= 0
  bool interlaced = false;
  int minimumCodeSize = 2;
  bool clearCodes = true;  // leave out to let the table fill without a clear code
  std::vector<std::uint8_t> indices;
};
ImageBytes EncodeGif(const GifFixture& fixture);

}  // namespace Wexo::testing
