// The JPEG 2000 writer of the image fixtures, apart from the others: it needs only OpenJPEG,
// which the platform tests link, not libpng or libjpeg.

#include <openjpeg.h>

#include <cstring>
#include <stdexcept>

#include "tests/support/ImageFixtures.h"

namespace Wexo::testing {
namespace {

struct J2kSink {
  ImageBytes bytes;
  std::size_t position = 0;
};

OPJ_SIZE_T J2kWrite(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* sink = static_cast<J2kSink*>(user);
  if (sink->position + count > sink->bytes.size()) sink->bytes.resize(sink->position + count);
  std::memcpy(sink->bytes.data() + sink->position, buffer, count);
  sink->position += count;
  return count;
}

OPJ_OFF_T J2kSkip(OPJ_OFF_T count, void* user) {
  auto* sink = static_cast<J2kSink*>(user);
  sink->position += static_cast<std::size_t>(count);
  if (sink->position > sink->bytes.size()) sink->bytes.resize(sink->position);
  return count;
}

OPJ_BOOL J2kSeek(OPJ_OFF_T offset, void* user) {
  auto* sink = static_cast<J2kSink*>(user);
  sink->position = static_cast<std::size_t>(offset);
  if (sink->position > sink->bytes.size()) sink->bytes.resize(sink->position);
  return OPJ_TRUE;
}

void QuietJ2k(const char*, void*) {}

void PutBig(ImageBytes& out, std::uint32_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

}  // namespace

ImageBytes EncodeJ2k(int width, int height, int components, const std::vector<std::uint8_t>& planes,
                     bool jp2) {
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
  image->x1 = static_cast<OPJ_UINT32>(width);
  image->y1 = static_cast<OPJ_UINT32>(height);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (int c = 0; c < components; ++c) {
    for (std::size_t i = 0; i < count; ++i) image->comps[c].data[i] = planes[c * count + i];
  }
  opj_cparameters_t cp;
  opj_set_default_encoder_parameters(&cp);
  cp.tcp_numlayers = 1;
  cp.tcp_rates[0] = 0;  // lossless
  cp.cp_disto_alloc = 1;
  cp.numresolution = 1;
  opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_set_info_handler(codec, QuietJ2k, nullptr);
  opj_set_warning_handler(codec, QuietJ2k, nullptr);
  opj_set_error_handler(codec, QuietJ2k, nullptr);
  opj_setup_encoder(codec, &cp, image);
  J2kSink sink;
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  opj_stream_set_user_data(stream, &sink, nullptr);
  opj_stream_set_write_function(stream, J2kWrite);
  opj_stream_set_skip_function(stream, J2kSkip);
  opj_stream_set_seek_function(stream, J2kSeek);
  const bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                  opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  if (!ok) throw std::runtime_error("j2k encode failed");
  return sink.bytes;
}

ImageBytes J2kHeaderOnly(const J2kHeaderFields& header) {
  ImageBytes out;
  PutBig(out, 0xFF4F, 2);  // start of codestream
  PutBig(out, 0xFF51, 2);  // size: full picture, no offsets
  PutBig(out, static_cast<std::uint32_t>(38 + 3 * header.components), 2);
  PutBig(out, 0, 2);
  for (std::uint32_t field :
       {header.width, header.height, 0u, 0u, header.tileWidth, header.tileHeight, 0u, 0u}) {
    PutBig(out, field, 4);
  }
  PutBig(out, static_cast<std::uint32_t>(header.components), 2);
  for (int c = 0; c < header.components; ++c) PutBig(out, 0x070101, 3);  // 8-bit, unsampled
  // Coding style: one layer, no transform levels, 64 x 64 code blocks, reversible filter.
  for (std::uint32_t value : {0xFF52u, 12u}) PutBig(out, value, 2);
  for (std::uint8_t byte : {0, 0, 0, 1, 0, 0, 4, 4, 0, 1}) out.push_back(byte);
  // Quantisation: none, two guard bits, one band.
  for (std::uint32_t value : {0xFF5Cu, 4u}) PutBig(out, value, 2);
  for (std::uint8_t byte : {0x40, 0x40}) out.push_back(byte);
  // An empty tile part running to the end marker.
  for (std::uint32_t value : {0xFF90u, 10u, 0u}) PutBig(out, value, 2);
  PutBig(out, 0, 4);
  for (std::uint8_t byte : {0, 1}) out.push_back(byte);
  for (std::uint32_t value : {0xFF93u, 0xFFD9u}) PutBig(out, value, 2);
  return out;
}

ImageBytes J2kTileBomb() { return J2kHeaderOnly({262149, 4, 5, 4, 4}); }

ImageBytes J2kComponentBomb() { return J2kHeaderOnly({255, 257, 1, 1, 32}); }

ImageBytes WrapJp2(const ImageBytes& codestream) {
  ImageBytes out = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  for (std::uint32_t value : {20u, 0x66747970u, 0x6A703220u, 0u, 0x6A703220u}) {  // "ftyp"
    PutBig(out, value, 4);
  }
  PutBig(out, static_cast<std::uint32_t>(8 + codestream.size()), 4);
  PutBig(out, 0x6A703263u, 4);  // "jp2c"
  out.insert(out.end(), codestream.begin(), codestream.end());
  return out;
}

}  // namespace Wexo::testing
