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

}  // namespace Wexo::testing
