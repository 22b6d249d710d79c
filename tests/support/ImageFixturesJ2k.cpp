// The JPEG 2000 writer of the image fixtures, apart from the others: it needs only OpenJPEG,
// which the platform tests link, not libpng or libjpeg.

#include <openjpeg.h>

#include <cstring>
#include <stdexcept>

#include "tests/support/ImageFixtures.h"

namespace Wexo::testing {
namespace {

// A file in memory that OpenJPEG writes through the callbacks below. The position is apart from
// the end because the encoder seeks back to fill in lengths it learns late.
struct J2kSink {
  ImageBytes bytes;
  std::size_t position = 0;
};

OPJ_SIZE_T J2kWrite(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* sink = static_cast<J2kSink*>(user);
  // Grows only by what passes the end, so a write after a seek back replaces bytes and keeps those
  // behind them.
  if (sink->position + count > sink->bytes.size()) sink->bytes.resize(sink->position + count);
  std::memcpy(sink->bytes.data() + sink->position, buffer, count);
  sink->position += count;
  return count;
}

OPJ_OFF_T J2kSkip(OPJ_OFF_T count, void* user) {
  auto* sink = static_cast<J2kSink*>(user);
  sink->position += static_cast<std::size_t>(count);
  // A skip past the end leaves a gap of zero bytes, as resize fills it, so the next write starts
  // inside the vector or at its end.
  if (sink->position > sink->bytes.size()) sink->bytes.resize(sink->position);
  return count;
}

OPJ_BOOL J2kSeek(OPJ_OFF_T offset, void* user) {
  auto* sink = static_cast<J2kSink*>(user);
  sink->position = static_cast<std::size_t>(offset);
  if (sink->position > sink->bytes.size()) sink->bytes.resize(sink->position);
  return OPJ_TRUE;
}

// Takes OpenJPEG's messages and drops them; a failure shows in the results of the encode calls.
void QuietJ2k(const char*, void*) {}

void PutBig(ImageBytes& out, std::uint32_t value, int bytes) {
  // Highest byte first, the order of JPEG 2000: 0x070101 in 3 bytes gives 07 01 01.
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// The transform levels, code block sizes and style, the reversible filter and, when not 0,
// precincts of 2^precinctLog2 at every resolution: the end of a COD or COC segment.
void PutComponentStyle(ImageBytes& out, const J2kHeaderFields& header, int precinctLog2) {
  // The format stores code block exponents less 2, so 6 (64 x 64) is written as 4, once for the
  // width and once for the height. The 0 is the block style and the 1 the reversible filter.
  for (int value : {header.levels, header.codeBlockLog2 - 2, header.codeBlockLog2 - 2, 0, 1}) {
    out.push_back(static_cast<std::uint8_t>(value));
  }
  if (precinctLog2 != 0) {
    // One byte for each resolution, which is one more than the levels, with the height's exponent
    // in the upper half and the width's in the lower: 1 gives 0x11.
    for (int r = 0; r <= header.levels; ++r) {
      out.push_back(static_cast<std::uint8_t>(precinctLog2 << 4 | precinctLog2));
    }
  }
}

// A coding style segment (COD) of the fields' values, no component transform; and component
// 0's own (COC) when the fields ask for one.
void PutCodingStyle(ImageBytes& out, const J2kHeaderFields& header) {
  const auto precinctBytes = [&](int log2) { return log2 != 0 ? header.levels + 1 : 0; };
  PutBig(out, 0xFF52, 2);
  // The length counts itself (2), the flags (1), order, layers and component transform (4) and the
  // style (5). Five levels with precincts add 6 bytes and make 18.
  PutBig(out, static_cast<std::uint32_t>(12 + precinctBytes(header.precinctLog2)), 2);
  // This bit tells a reader that precinct bytes follow, so it has to agree with the length above
  // and with what PutComponentStyle writes.
  out.push_back(header.precinctLog2 != 0 ? 1 : 0);
  out.push_back(0);  // layer-resolution-component-position order
  PutBig(out, static_cast<std::uint32_t>(header.layers), 2);
  out.push_back(0);
  PutComponentStyle(out, header, header.precinctLog2);
  if (header.firstComponentPrecinctLog2 != 0) {
    PutBig(out, 0xFF53, 2);
    const int precincts = precinctBytes(header.firstComponentPrecinctLog2);
    // Length (2), component index (1), flags (1) and style (5) make 9. The one-byte index is the
    // form for pictures of fewer than 257 components.
    PutBig(out, static_cast<std::uint32_t>(9 + precincts), 2);
    for (std::uint8_t byte : {0, 1}) out.push_back(byte);  // component 0, precincts given
    PutComponentStyle(out, header, header.firstComponentPrecinctLog2);
  }
}

}  // namespace

ImageBytes EncodeJ2k(int width, int height, int components, const std::vector<std::uint8_t>& planes,
                     bool jp2, const J2kLayout& layout) {
  std::vector<opj_image_cmptparm_t> parameters(static_cast<std::size_t>(components));
  for (auto& p : parameters) {
    std::memset(&p, 0, sizeof p);
    p.dx = p.dy = 1;
    p.w = static_cast<OPJ_UINT32>(width);
    p.h = static_cast<OPJ_UINT32>(height);
    p.prec = 8;
    p.sgnd = 0;
  }
  opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(components), parameters.data(),
                                        components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
  // The image was created from component sizes alone; the encoder takes the picture's extent from
  // these fields.
  image->x1 = static_cast<OPJ_UINT32>(width);
  image->y1 = static_cast<OPJ_UINT32>(height);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (int c = 0; c < components; ++c) {
    // Planes follow one another: sample i of component c is at c * count + i, so planes must hold
    // components * width * height bytes.
    for (std::size_t i = 0; i < count; ++i) image->comps[c].data[i] = planes[c * count + i];
  }
  opj_cparameters_t cp;
  opj_set_default_encoder_parameters(&cp);
  cp.tcp_numlayers = 1;
  cp.tcp_rates[0] = 0;  // lossless
  cp.cp_disto_alloc = 1;
  // Resolutions are one more than transform levels, so 1 means no transform at all.
  cp.numresolution = layout.resolutions;
  if (layout.tileSize != 0) {
    cp.tile_size_on = OPJ_TRUE;
    cp.cp_tdx = cp.cp_tdy = layout.tileSize;
  }
  if (layout.precinctLog2 != 0) {
    // This bit makes the encoder use the precinct sizes below, which are given in samples: an
    // exponent of 7 becomes 128.
    cp.csty |= 0x01;
    cp.res_spec = layout.resolutions;
    for (int r = 0; r < layout.resolutions; ++r) {
      cp.prcw_init[r] = cp.prch_init[r] = 1 << layout.precinctLog2;
    }
  }
  opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  // The handlers are set before the setup call so that its messages are dropped too.
  opj_set_info_handler(codec, QuietJ2k, nullptr);
  opj_set_warning_handler(codec, QuietJ2k, nullptr);
  opj_set_error_handler(codec, QuietJ2k, nullptr);
  opj_setup_encoder(codec, &cp, image);
  J2kSink sink;
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  // No free function is passed, because the sink is a local that outlives the stream.
  opj_stream_set_user_data(stream, &sink, nullptr);
  opj_stream_set_write_function(stream, J2kWrite);
  opj_stream_set_skip_function(stream, J2kSkip);
  opj_stream_set_seek_function(stream, J2kSeek);
  // The three calls must run in this order, and the first failure skips the rest.
  const bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                  opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  // Thrown only after the stream, codec and image are released, so a failed encode leaks none of
  // them.
  if (!ok) throw std::runtime_error("j2k encode failed");
  return sink.bytes;
}

// Writes the main header, then the tile parts, then the end marker. The values are not checked, so
// a header can claim far more than the few bytes behind it.
ImageBytes J2kHeaderOnly(const J2kHeaderFields& header) {
  ImageBytes out;
  PutBig(out, 0xFF4F, 2);  // start of codestream
  PutBig(out, 0xFF51, 2);  // size: full picture, no offsets
  // 38 bytes of fixed fields, this length included, and 3 for each component: three components
  // give 47.
  PutBig(out, static_cast<std::uint32_t>(38 + 3 * header.components), 2);
  PutBig(out, 0, 2);
  for (std::uint32_t field :
       {header.width, header.height, 0u, 0u, header.tileWidth, header.tileHeight, 0u, 0u}) {
    PutBig(out, field, 4);
  }
  PutBig(out, static_cast<std::uint32_t>(header.components), 2);
  for (int c = 0; c < header.components; ++c) PutBig(out, 0x070101, 3);  // 8-bit, unsampled
  PutCodingStyle(out, header);
  // Quantisation: none, two guard bits, every band.
  const int bands = 3 * header.levels + 1;
  PutBig(out, 0xFF5C, 2);
  PutBig(out, static_cast<std::uint32_t>(3 + bands), 2);
  // One byte more than there are bands: the first is the style byte, with two guard bits and no
  // quantisation, and the others hold exponent 8 in their upper five bits. Both happen to be 0x40.
  for (int i = 0; i <= bands; ++i) out.push_back(0x40);
  const auto count = [](std::uint32_t size, std::uint32_t tile) {
    // Rounds up, as a partial tile at the edge counts too. A tile size of 0 counts as one tile,
    // which avoids a division by zero.
    return tile == 0 ? 1 : (size + tile - 1) / tile;
  };
  const std::uint32_t tiles = header.everyTile ? count(header.width, header.tileWidth) *
                                                     count(header.height, header.tileHeight)
                                               : 1;
  // With one precinct per resolution, a tile has a packet for each component, resolution and
  // layer: 3 components, 2 levels and 1 layer make 9, each a single zero byte.
  const auto packets = static_cast<std::size_t>(
      header.everyTile ? header.components * (header.levels + 1) * header.layers : 0);
  for (std::uint32_t tile = 0; tile < tiles; ++tile) {
    const std::size_t start = out.size();
    PutBig(out, 0xFF90, 2);
    PutBig(out, 10, 2);
    PutBig(out, tile, 2);
    PutBig(out, 0, 4);  // the tile part's length, set below
    for (std::uint8_t byte : {0, 1}) out.push_back(byte);
    // Has to stand before the start-of-data marker that ends the tile part's header.
    if (header.tileCodingStyle && tile == 0) PutCodingStyle(out, header);
    PutBig(out, 0xFF93, 2);
    out.insert(out.end(), packets, 0);  // empty packets
    const auto length = static_cast<std::uint32_t>(out.size() - start);
    for (int i = 0; i < 4; ++i) {
      // The field is 6 bytes in, after the marker, the segment length and the tile index. It
      // counts from the marker to the end of the data, so an empty part has 14.
      out[start + 6 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    }
  }
  PutBig(out, 0xFFD9, 2);
  return out;
}

// The values are width, height, tile width, tile height and components. 262149 / 5 rounds up to
// 52,430 columns in a single row.
ImageBytes J2kTileBomb() { return J2kHeaderOnly({262149, 4, 5, 4, 4}); }

// Tiles of one pixel: 255 * 257 = 65,535.
ImageBytes J2kComponentBomb() { return J2kHeaderOnly({255, 257, 1, 1, 32}); }

ImageBytes J2kThinTileBomb() {
  // Tiles of 1029 x 4 give 2 columns and 3025 rows. The bytes are spelled out because the tile
  // present has coded data, while J2kHeaderOnly writes only empty packets.
  return {
      0xFF, 0x4F, 0xFF, 0x51, 0x00, 0x2F, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,
      0x2F, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x05,
      0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,
      0x07, 0x01, 0x01, 0x07, 0x01, 0x01, 0x07, 0x01, 0x01, 0xFF, 0x52, 0x00, 0x0C, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x00, 0x04, 0x04, 0x00, 0x01, 0xFF, 0x5C, 0x00, 0x04, 0x40,
      0x40, 0xFF, 0x64, 0x00, 0x25, 0x00, 0x01, 0x43, 0x72, 0x65, 0x61, 0x74, 0x65, 0x64,
      0x20, 0x62, 0x79, 0x20, 0x4F, 0x70, 0x65, 0x6E, 0x4A, 0x50, 0x45, 0x47, 0x20, 0x76,
      0x65, 0x72, 0x73, 0x69, 0x6F, 0x6E, 0x20, 0x32, 0x2E, 0x35, 0x2E, 0x30, 0xFF, 0x90,
      0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x53, 0x00, 0x01, 0xFF, 0x93, 0xDF, 0x80,
      0xA8, 0x12, 0x14, 0xC1, 0x62, 0xF7, 0x3B, 0x27, 0x19, 0x90, 0xC6, 0xEC, 0x90, 0x91,
      0x34, 0x39, 0x11, 0xD5, 0x4B, 0x03, 0x51, 0xDF, 0xCF, 0xB4, 0x50, 0x08, 0xD7, 0xE4,
      0x76, 0x42, 0x04, 0xD7, 0x5C, 0xEE, 0xB3, 0xE8, 0xED, 0xA1, 0xAB, 0xD5, 0xAC, 0x03,
      0x24, 0xD2, 0x99, 0xCF, 0xB4, 0x4C, 0x12, 0x87, 0x1D, 0x88, 0x32, 0x00, 0x00, 0x04,
      0x04, 0x00, 0x01, 0xFF, 0x8F, 0x34, 0x1D, 0x22, 0x6D, 0x5C, 0xA9, 0xFF, 0xD9,
  };
}

ImageBytes J2kFillBytesBomb() {
  // The size marker: 916 x 1024 pixels in one tile of 1024 x 3072, three components, the third
  // subsampled by 255.
  ImageBytes out = {
      0xFF, 0x4F, 0xFF, 0x51, 0x00, 0x2F, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04,
      0x00, 0x00, 0x00, 0x00, 0x6C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,
      0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x07, 0x01, 0x01,
      0x07, 0x01, 0x01, 0x07, 0xFF, 0xFF,
  };
  // Bytes that are no marker segment: OpenJPEG steps over them to the coding style.
  out.insert(out.end(), 114, 0xFF);
  // Two more such bytes, the coding style (precincts of 2 x 2 at every resolution),
  // quantisation, one tile part of 14 bytes and the end.
  const ImageBytes rest = {
      0x01, 0x01, 0xFF, 0x52, 0x00, 0x12, 0x01, 0x00, 0x00, 0x01, 0x00, 0x05, 0x04, 0x04, 0x00,
      0x01, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0xFF, 0x5C, 0x00, 0x13, 0x40, 0x40, 0x40, 0x40,
      0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0xFF, 0x90,
      0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x01, 0xFF, 0x93, 0xFF, 0xD9,
  };
  // 51 bytes, the 114 added ones and these 59 make up the 224.
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

ImageBytes WrapJp2(const ImageBytes& codestream) {
  ImageBytes out = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  // The file type box: its length of 20, the type, the brand, a version of 0 and one compatible
  // brand, five fields of 4 bytes.
  for (std::uint32_t value : {20u, 0x66747970u, 0x6A703220u, 0u, 0x6A703220u}) {  // "ftyp"
    PutBig(out, value, 4);
  }
  // A box length includes its own 8 bytes of length and type, so a codestream of 174 bytes gives
  // 182.
  PutBig(out, static_cast<std::uint32_t>(8 + codestream.size()), 4);
  PutBig(out, 0x6A703263u, 4);  // "jp2c"
  out.insert(out.end(), codestream.begin(), codestream.end());
  return out;
}

}  // namespace Wexo::testing
