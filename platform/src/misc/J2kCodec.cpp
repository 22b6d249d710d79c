// "j2k-codec.dll": a JPEG 2000 decoder over OpenJPEG with the nine exports the image loader
// looks up. A handle holds the whole stream in memory; the header is read when it is opened and
// the picture decoded on the first Decode.

#include "platform/src/misc/J2kCodec.h"

#include <openjpeg.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/j2k/j2k_codec.h"
#include "platform/w32/crt.h"

namespace w32::detail {
namespace {

// Streams above this size are refused before they are read whole.
constexpr std::size_t kMaxStreamSize = std::size_t{256} << 20;
constexpr std::uint8_t kCodestreamSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr std::uint8_t kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                            0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};

// Beyond the picture limits, a main header can make OpenJPEG build per-tile and per-component
// tables (gigabytes for a few hundred bytes) before any check of ours could run, so the size
// marker is read first and these are refused as well.
constexpr std::uint32_t kMaxComponents = 4;
constexpr std::int64_t kPixelsPerTile = 256;
// Quality layers a stream may announce. Up to 65535 are allowed, and decoding walks every layer
// of every code block, so a few hundred bytes could keep the decoder busy for seconds; pictures
// use a handful.
constexpr OPJ_UINT32 kMaxLayers = 256;
// What a whole codestream holds at the least: for every tile a tile part of its SOT segment and
// SOD marker, and for every packet one byte (an empty packet's header). A header declaring more
// than its stream could hold is damaged, and OpenJPEG would build every tile's and precinct's
// tables before finding that out.
constexpr std::int64_t kMinTileBytes = 14;
// The smallest code block, in samples (the format allows 4 x 4). Each one is a table of its own
// whether or not the stream has data for it; encoders use 32 x 32 or 64 x 64.
constexpr OPJ_UINT32 kMinCodeBlockSamplesLog2 = 10;
constexpr std::uint8_t kCodingStyleMarker = 0x52;
constexpr std::uint8_t kComponentCodingStyleMarker = 0x53;
constexpr std::uint8_t kStartOfTileMarker = 0x90;
constexpr std::uint8_t kStartOfDataMarker = 0x93;

std::atomic<long long> gVersionOverride{-1};
std::atomic<long long> gHeadersRead{0};
thread_local int tLastError = j2k::kErrorNone;

struct Decoder {
  std::vector<std::uint8_t> data;
  std::size_t position = 0;
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  bool decoded = false;
  int width = 0;
  int height = 0;
  int components = 0;

  ~Decoder() {
    if (image != nullptr) opj_image_destroy(image);
    if (codec != nullptr) opj_destroy_codec(codec);
    if (stream != nullptr) opj_stream_destroy(stream);
  }
};

// Handles given out and not yet closed, so a stale or foreign handle is refused.
struct Registry {
  std::mutex lock;
  std::set<Decoder*> open;
};

Registry& Handles() {
  static Registry registry;
  return registry;
}

bool IsOpen(Decoder* decoder) {
  Registry& registry = Handles();
  std::lock_guard guard(registry.lock);
  return registry.open.count(decoder) != 0;
}

int Fail(int code) {
  tLastError = code;
  return code;
}

void Quiet(const char*, void*) {}

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* decoder = static_cast<Decoder*>(user);
  const std::size_t left = decoder->data.size() - decoder->position;
  if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
  const std::size_t n = std::min<std::size_t>(count, left);
  std::memcpy(buffer, decoder->data.data() + decoder->position, n);
  decoder->position += n;
  return n;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user) {
  auto* decoder = static_cast<Decoder*>(user);
  const std::int64_t target =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(decoder->position) + count, 0,
                               static_cast<std::int64_t>(decoder->data.size()));
  const OPJ_OFF_T moved = target - static_cast<std::int64_t>(decoder->position);
  decoder->position = static_cast<std::size_t>(target);
  return moved;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T offset, void* user) {
  auto* decoder = static_cast<Decoder*>(user);
  if (offset < 0 || static_cast<std::uint64_t>(offset) > decoder->data.size()) return OPJ_FALSE;
  decoder->position = static_cast<std::size_t>(offset);
  return OPJ_TRUE;
}

std::uint32_t ReadBig(const std::uint8_t* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
  return value;
}

std::int64_t CeilDivPow2(std::int64_t value, OPJ_UINT32 shift) {
  return (value + (std::int64_t{1} << shift) - 1) >> shift;
}

std::int64_t CeilDiv(std::int64_t value, std::int64_t divisor) {
  return (value + divisor - 1) / divisor;
}

// Where the codestream of a JP2 file starts: the contents of its first top-level codestream
// box, the box OpenJPEG decodes. Null when there is none.
const std::uint8_t* FindJp2Codestream(const std::vector<std::uint8_t>& data) {
  std::size_t at = 0;
  while (data.size() - at >= 8) {
    std::uint64_t length = ReadBig(&data[at], 4);
    const std::uint32_t type = ReadBig(&data[at + 4], 4);
    std::size_t header = 8;
    if (length == 1) {
      if (data.size() - at < 16) return nullptr;
      length = std::uint64_t{ReadBig(&data[at + 8], 4)} << 32 | ReadBig(&data[at + 12], 4);
      header = 16;
    } else if (length == 0) {
      length = data.size() - at;  // the last box runs to the end
    }
    if (type == 0x6A703263) return &data[at] + header;  // "jp2c"
    if (length < header || length > data.size() - at) return nullptr;
    at += static_cast<std::size_t>(length);
  }
  return nullptr;
}

// Checks the size marker that opens the codestream at `codestream` (ending at `end`) against
// the limits; the error code, or kErrorNone when OpenJPEG may read the header.
int CheckSizeMarker(const std::uint8_t* codestream, const std::uint8_t* end) {
  // SOC, SIZ, its length, capabilities, then eight 32-bit fields and the component count.
  constexpr std::size_t kSizBytes = 4 + 2 + 2 + 8 * 4 + 2;
  if (codestream == nullptr || end - codestream < static_cast<std::ptrdiff_t>(kSizBytes) ||
      std::memcmp(codestream, kCodestreamSignature, 4) != 0) {
    return j2k::kErrorBadData;
  }
  const std::uint8_t* field = codestream + 8;
  const std::int64_t right = ReadBig(field, 4), bottom = ReadBig(field + 4, 4);
  const std::int64_t left = ReadBig(field + 8, 4), top = ReadBig(field + 12, 4);
  const std::int64_t tileWidth = ReadBig(field + 16, 4), tileHeight = ReadBig(field + 20, 4);
  const std::int64_t tileLeft = ReadBig(field + 24, 4), tileTop = ReadBig(field + 28, 4);
  const std::uint32_t components = ReadBig(field + 32, 2);
  const std::int64_t width = right - left, height = bottom - top;
  if (width <= 0 || height <= 0 || tileWidth == 0 || tileHeight == 0 || tileLeft >= right ||
      tileTop >= bottom || components == 0) {
    return j2k::kErrorBadData;
  }
  if (width > j2k::kMaxImageSide || height > j2k::kMaxImageSide ||
      width * height > j2k::kMaxImagePixels) {
    return j2k::kErrorTooLarge;
  }
  const std::int64_t maxTiles = std::max<std::int64_t>(1, width * height / kPixelsPerTile);
  const std::int64_t across = CeilDiv(right - tileLeft, tileWidth);
  const std::int64_t down = CeilDiv(bottom - tileTop, tileHeight);
  if (components > kMaxComponents || across > maxTiles || down > maxTiles ||
      across * down > maxTiles) {
    return j2k::kErrorUnsupported;
  }
  if (across * down * kMinTileBytes > end - codestream) return j2k::kErrorBadData;
  return j2k::kErrorNone;
}

// The precincts of each component's resolutions, as log2 of their width and height, from the
// main header's coding style markers; and whether a tile part brings a coding style of its own,
// which would change the precincts and code blocks after they were counted. (OpenJPEG's
// codestream information gives the precincts of the first two resolutions only.)
struct CodingStyles {
  std::uint8_t precinctLog2[kMaxComponents][OPJ_J2K_MAXRLVLS][2];
  bool inTilePart = false;
  // Whether the walk followed the main header to its first tile part. OpenJPEG steps over
  // bytes it cannot read as a marker segment and may find a coding style beyond them, which
  // the count would then miss.
  bool mainHeaderWhole = false;
};

// Reads the precinct sizes of component `c` from a COD or COC segment: `at` at its transform
// levels, code block sizes, code block style and filter, then, when `custom`, a byte for each
// resolution; `end` at the segment's end. Without them a precinct is as large as can be.
void ReadPrecincts(const std::uint8_t* at, const std::uint8_t* end, bool custom,
                   CodingStyles& styles, std::uint32_t c) {
  if (end - at < 5) return;
  const std::uint32_t resolutions = std::min<std::uint32_t>(at[0] + 1u, OPJ_J2K_MAXRLVLS);
  for (std::uint32_t r = 0; r < resolutions; ++r) {
    const bool given = custom && end - (at + 5) > static_cast<std::ptrdiff_t>(r);
    styles.precinctLog2[c][r][0] = given ? at[5 + r] & 0x0F : 15;
    styles.precinctLog2[c][r][1] = given ? at[5 + r] >> 4 : 15;
  }
}

// Walks the markers of the main header and of every tile part header. A marker or tile part
// that cannot be followed ends the walk: in the main header the stream is refused for it
// (mainHeaderWhole), past it OpenJPEG refuses such a stream itself.
CodingStyles ReadCodingStyles(const std::uint8_t* codestream, const std::uint8_t* end,
                              std::uint32_t components) {
  CodingStyles styles;
  for (auto& component : styles.precinctLog2) {
    for (auto& resolution : component) resolution[0] = resolution[1] = 15;
  }
  bool componentStyled[kMaxComponents] = {};
  const std::uint8_t* at = codestream + 2;  // after SOC
  const std::uint8_t* tilePart = nullptr;   // the SOT of the tile part whose header this is
  while (end - at >= 4 && at[0] == 0xFF) {
    const std::uint8_t marker = at[1];
    const std::uint32_t length = ReadBig(at + 2, 2);
    if (marker == kStartOfDataMarker) {
      if (tilePart == nullptr) break;
      const std::uint32_t tilePartLength = ReadBig(tilePart + 6, 4);
      if (tilePartLength < kMinTileBytes || tilePartLength > end - tilePart) break;
      at = tilePart + tilePartLength;
      tilePart = nullptr;
      continue;
    }
    if (length < 2 || length > end - at - 2) break;
    const std::uint8_t* body = at + 4;
    const std::uint8_t* bodyEnd = at + 2 + length;
    if (marker == kStartOfTileMarker) {
      if (length < 10) break;
      tilePart = at;
      styles.mainHeaderWhole = true;
    } else if (marker == kCodingStyleMarker || marker == kComponentCodingStyleMarker) {
      if (tilePart != nullptr) {
        styles.inTilePart = true;
        return styles;
      }
      if (marker == kCodingStyleMarker && bodyEnd - body >= 5) {
        // Its style byte, then progression order, layers and component transform. A
        // component's own style wins over it whichever comes first.
        for (std::uint32_t c = 0; c < components && c < kMaxComponents; ++c) {
          if (!componentStyled[c]) ReadPrecincts(body + 5, bodyEnd, (body[0] & 1) != 0, styles, c);
        }
      } else if (marker == kComponentCodingStyleMarker && bodyEnd - body >= 2) {
        const std::uint32_t c = body[0];  // one byte below 257 components
        if (c < kMaxComponents) {
          componentStyled[c] = true;
          ReadPrecincts(body + 2, bodyEnd, (body[1] & 1) != 0, styles, c);
        }
      }
    }
    at = bodyEnd;
  }
  return styles;
}

// The packets of the whole codestream: one for every layer of every precinct of every
// resolution of every component of every tile, counted as OpenJPEG lays them out. Stops
// counting past `limit`.
std::int64_t CountPackets(const opj_codestream_info_v2_t& info, const opj_image_t& image,
                          const CodingStyles& styles, std::int64_t limit) {
  std::int64_t packets = 0;
  for (OPJ_UINT32 q = 0; q < info.th; ++q) {
    const std::int64_t ty0 =
        std::max<std::int64_t>(info.ty0 + std::int64_t{q} * info.tdy, image.y0);
    const std::int64_t ty1 =
        std::min<std::int64_t>(info.ty0 + std::int64_t{q + 1} * info.tdy, image.y1);
    for (OPJ_UINT32 p = 0; p < info.tw; ++p) {
      const std::int64_t tx0 =
          std::max<std::int64_t>(info.tx0 + std::int64_t{p} * info.tdx, image.x0);
      const std::int64_t tx1 =
          std::min<std::int64_t>(info.tx0 + std::int64_t{p + 1} * info.tdx, image.x1);
      for (OPJ_UINT32 c = 0; c < image.numcomps && c < kMaxComponents; ++c) {
        const opj_image_comp_t& component = image.comps[c];
        const std::int64_t cx0 = CeilDiv(tx0, component.dx), cx1 = CeilDiv(tx1, component.dx);
        const std::int64_t cy0 = CeilDiv(ty0, component.dy), cy1 = CeilDiv(ty1, component.dy);
        const OPJ_UINT32 resolutions = std::min<OPJ_UINT32>(
            info.m_default_tile_info.tccp_info[c].numresolutions, OPJ_J2K_MAXRLVLS);
        for (OPJ_UINT32 r = 0; r < resolutions; ++r) {
          const OPJ_UINT32 levels = resolutions - 1 - r;
          const std::int64_t rx0 = CeilDivPow2(cx0, levels), rx1 = CeilDivPow2(cx1, levels);
          const std::int64_t ry0 = CeilDivPow2(cy0, levels), ry1 = CeilDivPow2(cy1, levels);
          if (rx0 >= rx1 || ry0 >= ry1) continue;
          const OPJ_UINT32 pw = styles.precinctLog2[c][r][0], ph = styles.precinctLog2[c][r][1];
          const std::int64_t across = CeilDivPow2(rx1, pw) - (rx0 >> pw);
          const std::int64_t down = CeilDivPow2(ry1, ph) - (ry0 >> ph);
          packets += across * down * info.m_default_tile_info.numlayers;
          if (packets > limit) return packets;
        }
      }
    }
  }
  return packets;
}

// Checks the coding style OpenJPEG read with the header against what the stream can hold and
// what pictures use; the error code, or kErrorNone.
int CheckCodingStyle(const opj_codestream_info_v2_t& info, const opj_image_t& image,
                     const std::uint8_t* codestream, const std::uint8_t* end) {
  if (info.m_default_tile_info.numlayers > kMaxLayers) return j2k::kErrorUnsupported;
  for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
    const opj_tccp_info_t& coding = info.m_default_tile_info.tccp_info[c];
    if (coding.cblkw + coding.cblkh < kMinCodeBlockSamplesLog2) return j2k::kErrorUnsupported;
  }
  const CodingStyles styles = ReadCodingStyles(codestream, end, image.numcomps);
  if (!styles.mainHeaderWhole) return j2k::kErrorBadData;
  if (styles.inTilePart) return j2k::kErrorUnsupported;
  const std::int64_t room = (end - codestream) - std::int64_t{info.tw} * info.th * kMinTileBytes;
  if (CountPackets(info, image, styles, room) > room) return j2k::kErrorBadData;
  return j2k::kErrorNone;
}

// Reads the header of the stream in `decoder->data`; the decoder is deleted on failure.
j2k::J2kHandle OpenDecoder(Decoder* decoder) {
  const std::vector<std::uint8_t>& data = decoder->data;
  OPJ_CODEC_FORMAT format;
  const std::uint8_t* codestream = nullptr;
  if (data.size() >= 4 && std::memcmp(data.data(), kCodestreamSignature, 4) == 0) {
    format = OPJ_CODEC_J2K;
    codestream = data.data();
  } else if (data.size() >= 12 && std::memcmp(data.data(), kJp2Signature, 12) == 0) {
    format = OPJ_CODEC_JP2;
    codestream = FindJp2Codestream(data);
  } else {
    delete decoder;
    Fail(j2k::kErrorUnsupported);
    return nullptr;
  }
  if (const int refusal = CheckSizeMarker(codestream, data.data() + data.size());
      refusal != j2k::kErrorNone) {
    delete decoder;
    Fail(refusal);
    return nullptr;
  }
  gHeadersRead.fetch_add(1, std::memory_order_relaxed);
  decoder->codec = opj_create_decompress(format);
  decoder->stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  if (decoder->codec == nullptr || decoder->stream == nullptr) {
    delete decoder;
    Fail(j2k::kErrorOutOfMemory);
    return nullptr;
  }
  opj_set_info_handler(decoder->codec, Quiet, nullptr);
  opj_set_warning_handler(decoder->codec, Quiet, nullptr);
  opj_set_error_handler(decoder->codec, Quiet, nullptr);
  opj_stream_set_user_data(decoder->stream, decoder, nullptr);
  opj_stream_set_user_data_length(decoder->stream, data.size());
  opj_stream_set_read_function(decoder->stream, StreamRead);
  opj_stream_set_skip_function(decoder->stream, StreamSkip);
  opj_stream_set_seek_function(decoder->stream, StreamSeek);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(decoder->codec, &parameters) ||
      !opj_read_header(decoder->stream, decoder->codec, &decoder->image) ||
      decoder->image == nullptr || decoder->image->numcomps == 0) {
    delete decoder;
    Fail(j2k::kErrorBadData);
    return nullptr;
  }
  opj_codestream_info_v2_t* info = opj_get_cstr_info(decoder->codec);
  const int codingRefusal =
      info == nullptr || info->m_default_tile_info.tccp_info == nullptr
          ? j2k::kErrorUnsupported
          : CheckCodingStyle(*info, *decoder->image, codestream, data.data() + data.size());
  opj_destroy_cstr_info(&info);
  if (codingRefusal != j2k::kErrorNone) {
    delete decoder;
    Fail(codingRefusal);
    return nullptr;
  }
  const opj_image_t* image = decoder->image;
  const std::int64_t width = std::int64_t{image->x1} - image->x0;
  const std::int64_t height = std::int64_t{image->y1} - image->y0;
  if (width <= 0 || height <= 0 || width > j2k::kMaxImageSide || height > j2k::kMaxImageSide ||
      width * height > j2k::kMaxImagePixels) {
    delete decoder;
    Fail(j2k::kErrorTooLarge);
    return nullptr;
  }
  decoder->width = static_cast<int>(width);
  decoder->height = static_cast<int>(height);
  decoder->components = static_cast<int>(image->numcomps);
  // Only the first three components are ever shown; the others are not decoded at all.
  if (image->numcomps > 3) {
    const OPJ_UINT32 firstThree[3] = {0, 1, 2};
    if (!opj_set_decoded_components(decoder->codec, 3, firstThree, OPJ_FALSE)) {
      delete decoder;
      Fail(j2k::kErrorUnsupported);
      return nullptr;
    }
  }
  {
    Registry& registry = Handles();
    std::lock_guard guard(registry.lock);
    registry.open.insert(decoder);
  }
  tLastError = j2k::kErrorNone;
  return decoder;
}

unsigned GetVersion() {
  const long long overridden = gVersionOverride.load();
  return overridden >= 0 ? static_cast<unsigned>(overridden) : j2k::kVersion;
}

j2k::J2kHandle OpenCustom(void* user, const j2k::J2kStreamCallbacks* callbacks) {
  if (callbacks == nullptr || callbacks->seek == nullptr || callbacks->read == nullptr) {
    Fail(j2k::kErrorBadArgument);
    return nullptr;
  }
  if (callbacks->seek(user, 0) != 0) {
    Fail(j2k::kErrorStream);
    return nullptr;
  }
  auto* decoder = new Decoder();
  std::vector<std::uint8_t>& data = decoder->data;
  constexpr int kChunk = 65536;
  for (;;) {
    if (data.size() + kChunk > kMaxStreamSize) {
      delete decoder;
      Fail(j2k::kErrorTooLarge);
      return nullptr;
    }
    const std::size_t had = data.size();
    data.resize(had + kChunk);
    // A stream may deliver less than asked before its end; only nothing read ends it.
    const int got = callbacks->read(data.data() + had, kChunk, user);
    data.resize(had + static_cast<std::size_t>(std::clamp(got, 0, kChunk)));
    if (got <= 0) break;
  }
  return OpenDecoder(decoder);
}

j2k::J2kHandle OpenFile(const char* fileName) {
  std::FILE* file = fileName != nullptr ? plat::fopen(fileName, "rb") : nullptr;
  if (file == nullptr) {
    Fail(j2k::kErrorStream);
    return nullptr;
  }
  auto* decoder = new Decoder();
  std::uint8_t chunk[65536];
  std::size_t got;
  bool tooLarge = false;
  while (!tooLarge && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    decoder->data.insert(decoder->data.end(), chunk, chunk + got);
    tooLarge = decoder->data.size() > kMaxStreamSize;
  }
  std::fclose(file);
  if (tooLarge) {
    delete decoder;
    Fail(j2k::kErrorTooLarge);
    return nullptr;
  }
  return OpenDecoder(decoder);
}

void Close(j2k::J2kHandle handle) {
  auto* decoder = static_cast<Decoder*>(handle);
  {
    Registry& registry = Handles();
    std::lock_guard guard(registry.lock);
    if (registry.open.erase(decoder) == 0) return;
  }
  delete decoder;
}

int GetInfo(j2k::J2kHandle handle, int* width, int* height, int* components) {
  auto* decoder = static_cast<Decoder*>(handle);
  if (!IsOpen(decoder)) return Fail(j2k::kErrorBadHandle);
  if (width != nullptr) *width = decoder->width;
  if (height != nullptr) *height = decoder->height;
  if (components != nullptr) *components = decoder->components;
  return j2k::kErrorNone;
}

int GetResolutionDimensions(j2k::J2kHandle handle, int level, int* width, int* height) {
  auto* decoder = static_cast<Decoder*>(handle);
  if (!IsOpen(decoder)) return Fail(j2k::kErrorBadHandle);
  if (level < 0 || level > 31) return Fail(j2k::kErrorBadArgument);
  const auto shift = static_cast<OPJ_UINT32>(level);
  if (width != nullptr) *width = static_cast<int>(CeilDivPow2(decoder->width, shift));
  if (height != nullptr) *height = static_cast<int>(CeilDivPow2(decoder->height, shift));
  return j2k::kErrorNone;
}

// A sample brought to 8 bits: signed samples offset to unsigned, other precisions shifted.
std::uint32_t To8Bits(OPJ_INT32 sample, const opj_image_comp_t& component) {
  std::int64_t v = sample;
  const int precision = static_cast<int>(component.prec);
  if (component.sgnd) v += std::int64_t{1} << (precision - 1);
  if (precision > 8) {
    v >>= precision - 8;
  } else if (precision < 8) {
    v <<= 8 - precision;
  }
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 255));
}

int Decode(j2k::J2kHandle handle, void* buffer, const char* options, int bufferSize, int pitch) {
  auto* decoder = static_cast<Decoder*>(handle);
  if (!IsOpen(decoder)) return Fail(j2k::kErrorBadHandle);
  if (options == nullptr || std::strcmp(options, "bpp=4,rl=0") != 0) {
    return Fail(j2k::kErrorBadOptions);
  }
  const std::int64_t rowBytes = std::int64_t{decoder->width} * 4;
  if (buffer == nullptr || pitch < rowBytes ||
      bufferSize < std::int64_t{pitch} * (decoder->height - 1) + rowBytes) {
    return Fail(j2k::kErrorBufferTooSmall);
  }
  if (!decoder->decoded) {
    if (!opj_decode(decoder->codec, decoder->stream, decoder->image) ||
        !opj_end_decompress(decoder->codec, decoder->stream)) {
      return Fail(j2k::kErrorBadData);
    }
    decoder->decoded = true;
  }
  const opj_image_t* image = decoder->image;
  const OPJ_COLOR_SPACE space = image->color_space;
  if (space != OPJ_CLRSPC_UNKNOWN && space != OPJ_CLRSPC_UNSPECIFIED &&
      space != OPJ_CLRSPC_SRGB && space != OPJ_CLRSPC_GRAY) {
    return Fail(j2k::kErrorUnsupported);
  }
  const bool grey = image->numcomps < 3 || space == OPJ_CLRSPC_GRAY;
  const int used = grey ? 1 : 3;
  for (int c = 0; c < used; ++c) {
    const opj_image_comp_t& component = image->comps[c];
    if (component.dx != 1 || component.dy != 1 ||
        component.w != static_cast<OPJ_UINT32>(decoder->width) ||
        component.h != static_cast<OPJ_UINT32>(decoder->height) || component.data == nullptr ||
        component.prec < 1 || component.prec > 31) {
      return Fail(j2k::kErrorUnsupported);
    }
  }
  const std::size_t width = static_cast<std::size_t>(decoder->width);
  for (int y = 0; y < decoder->height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(buffer) +
                                                 static_cast<std::size_t>(y) * pitch);
    const std::size_t base = static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t r = To8Bits(image->comps[0].data[base + x], image->comps[0]);
      if (grey) {
        row[x] = r << 16 | r << 8 | r;
      } else {
        const std::uint32_t g = To8Bits(image->comps[1].data[base + x], image->comps[1]);
        const std::uint32_t b = To8Bits(image->comps[2].data[base + x], image->comps[2]);
        row[x] = r << 16 | g << 8 | b;
      }
    }
  }
  tLastError = j2k::kErrorNone;
  return j2k::kErrorNone;
}

int GetLastError() { return tLastError; }

const char* GetErrorStr(int code) {
  switch (code) {
    case j2k::kErrorNone: return "No error";
    case j2k::kErrorBadHandle: return "Invalid handle";
    case j2k::kErrorBadArgument: return "Invalid argument";
    case j2k::kErrorBadOptions: return "Unsupported decoding options";
    case j2k::kErrorStream: return "Cannot read the stream";
    case j2k::kErrorBadData: return "Invalid or corrupt JPEG 2000 data";
    case j2k::kErrorTooLarge: return "Image too large";
    case j2k::kErrorUnsupported: return "Unsupported image layout or colour space";
    case j2k::kErrorBufferTooSmall: return "Output buffer or pitch too small";
    case j2k::kErrorOutOfMemory: return "Out of memory";
    default: return "Unknown error";
  }
}

template <class F>
ModuleExport Export(const char* name, F function) {
  return ModuleExport{name, reinterpret_cast<FARPROC>(function)};
}

}  // namespace

long long ExchangeJ2kVersionOverride(long long value) { return gVersionOverride.exchange(value); }

long long J2kHeadersRead() { return gHeadersRead.load(); }

ModuleDefinition J2kCodecModule() {
  return ModuleDefinition{
      "j2k-codec.dll",
      {Export("_J2K_getVersion@0", static_cast<j2k::J2kGetVersionFunction>(GetVersion)),
       Export("_J2K_OpenCustom@8", static_cast<j2k::J2kOpenCustomFunction>(OpenCustom)),
       Export("_J2K_OpenFile@4", static_cast<j2k::J2kOpenFileFunction>(OpenFile)),
       Export("_J2K_Close@4", static_cast<j2k::J2kCloseFunction>(Close)),
       Export("_J2K_GetInfo@16", static_cast<j2k::J2kGetInfoFunction>(GetInfo)),
       Export("_J2K_GetResolutionDimensions@16",
              static_cast<j2k::J2kGetResolutionDimensionsFunction>(GetResolutionDimensions)),
       Export("_J2K_Decode@20", static_cast<j2k::J2kDecodeFunction>(Decode)),
       Export("_J2K_getLastError@0", static_cast<j2k::J2kGetLastErrorFunction>(GetLastError)),
       Export("_J2K_getErrorStr@4", static_cast<j2k::J2kGetErrorStrFunction>(GetErrorStr))}};
}

}  // namespace w32::detail
