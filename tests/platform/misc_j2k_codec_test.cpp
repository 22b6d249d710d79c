// The JPEG 2000 library stand-in "j2k-codec.dll": its exports, the stream it reads, the
// pictures it decodes and the error codes it gives instead of failing hard.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/j2k/j2k_codec.h"
#include "platform/testing/faults.h"
#include "platform/w32/modules.h"
#include "tests/support/ImageFixtures.h"

namespace {

struct Library {
  Library() : module(w32::LoadLibraryA("j2k-codec.dll")) {
    EXPECT_NE(module, nullptr);
    Get(getVersion, "_J2K_getVersion@0");
    Get(openCustom, "_J2K_OpenCustom@8");
    Get(openFile, "_J2K_OpenFile@4");
    Get(close, "_J2K_Close@4");
    Get(getInfo, "_J2K_GetInfo@16");
    Get(resolution, "_J2K_GetResolutionDimensions@16");
    Get(decode, "_J2K_Decode@20");
    Get(lastError, "_J2K_getLastError@0");
    Get(errorText, "_J2K_getErrorStr@4");
  }
  ~Library() { w32::FreeLibrary(module); }
  template <class F>
  void Get(F& f, const char* name) {
    f = reinterpret_cast<F>(w32::GetProcAddress(module, name));
    EXPECT_NE(f, nullptr) << name;
  }
  w32::HMODULE module;
  j2k::J2kGetVersionFunction getVersion;
  j2k::J2kOpenCustomFunction openCustom;
  j2k::J2kOpenFileFunction openFile;
  j2k::J2kCloseFunction close;
  j2k::J2kGetInfoFunction getInfo;
  j2k::J2kGetResolutionDimensionsFunction resolution;
  j2k::J2kDecodeFunction decode;
  j2k::J2kGetLastErrorFunction lastError;
  j2k::J2kGetErrorStrFunction errorText;
};

// A stream over bytes in memory, read in small pieces to show the library reads it whole.
struct MemoryStream {
  std::vector<std::uint8_t> bytes;
  std::size_t position = 0;
  int seeks = 0;
  static int Seek(void* user, int offset) {
    auto* s = static_cast<MemoryStream*>(user);
    ++s->seeks;
    if (offset < 0 || static_cast<std::size_t>(offset) > s->bytes.size()) return -1;
    s->position = static_cast<std::size_t>(offset);
    return 0;
  }
  static int Read(void* buffer, int size, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    const std::size_t n = std::min<std::size_t>({static_cast<std::size_t>(size), 1000,
                                                 s->bytes.size() - s->position});
    std::memcpy(buffer, s->bytes.data() + s->position, n);
    s->position += n;
    return static_cast<int>(n);
  }
  static void Close(void*) {}
};

const j2k::J2kStreamCallbacks kCallbacks{MemoryStream::Seek, MemoryStream::Read,
                                         MemoryStream::Close};

std::vector<std::uint8_t> Planes(int width, int height, int components) {
  std::vector<std::uint8_t> planes;
  for (int c = 0; c < components; ++c) {
    for (int i = 0; i < width * height; ++i) planes.push_back(static_cast<std::uint8_t>(c * 50 + i * 3));
  }
  return planes;
}

TEST(J2kCodecTest, DecodesCodestreamsAndJp2FilesIntoWords) {
  Library lib;
  EXPECT_EQ(lib.getVersion(), 0x120000u);
  const int w = 37, h = 19;
  const std::vector<std::uint8_t> planes = Planes(w, h, 3);
  for (bool jp2 : {false, true}) {
    MemoryStream stream{Wexo::testing::EncodeJ2k(w, h, 3, planes, jp2)};
    stream.position = 5;  // the library seeks to the start itself
    j2k::J2kHandle handle = lib.openCustom(&stream, &kCallbacks);
    ASSERT_NE(handle, nullptr) << jp2;
    EXPECT_GE(stream.seeks, 1);
    EXPECT_EQ(stream.position, stream.bytes.size());
    int width = 0, height = 0, components = 0;
    EXPECT_EQ(lib.getInfo(handle, &width, &height, &components), 0);
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
    EXPECT_EQ(components, 3);
    for (auto [level, lw, lh] : {std::tuple{0, 37, 19}, {1, 19, 10}, {3, 5, 3}, {6, 1, 1}}) {
      EXPECT_EQ(lib.resolution(handle, level, &width, &height), 0);
      EXPECT_EQ(width, lw) << level;
      EXPECT_EQ(height, lh) << level;
    }
    // Rows at a pitch wider than the picture; the padding stays untouched.
    const int pitchWords = w + 3;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pitchWords) * h, 0xDEADBEEF);
    ASSERT_EQ(lib.decode(handle, out.data(), "bpp=4,rl=0", static_cast<int>(out.size() * 4),
                         pitchWords * 4),
              0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int i = y * w + x;
        const std::uint32_t expected = std::uint32_t{planes[i]} << 16 |
                                       std::uint32_t{planes[w * h + i]} << 8 | planes[2 * w * h + i];
        ASSERT_EQ(out[static_cast<std::size_t>(y) * pitchWords + x], expected) << x << "," << y;
      }
      EXPECT_EQ(out[static_cast<std::size_t>(y) * pitchWords + w], 0xDEADBEEFu);
    }
    lib.close(handle);
  }
}

// Pictures as an encoder lays them out, in tiles, resolutions and precincts, are counted as
// whole and decode to their samples.
TEST(J2kCodecTest, TiledPicturesWithPrecinctsDecode) {
  Library lib;
  const int w = 150, h = 70;
  const std::vector<std::uint8_t> planes = Planes(w, h, 3);
  const Wexo::testing::J2kLayout layouts[] = {
      {.tileSize = 64, .resolutions = 4}, {.resolutions = 6, .precinctLog2 = 5},
      {.tileSize = 32, .resolutions = 3, .precinctLog2 = 4}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(::testing::Message() << "tiles " << layout.tileSize << ", resolutions "
                                      << layout.resolutions << ", precincts 2^" << layout.precinctLog2);
    MemoryStream stream{Wexo::testing::EncodeJ2k(w, h, 3, planes, false, layout)};
    j2k::J2kHandle handle = lib.openCustom(&stream, &kCallbacks);
    ASSERT_NE(handle, nullptr) << lib.lastError();
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
    ASSERT_EQ(lib.decode(handle, out.data(), "bpp=4,rl=0", w * h * 4, w * 4), 0);
    for (int i = 0; i < w * h; i += 97) {
      EXPECT_EQ(out[i], std::uint32_t{planes[i]} << 16 | std::uint32_t{planes[w * h + i]} << 8 |
                            planes[2 * w * h + i]) << i;
    }
    lib.close(handle);
  }
}

TEST(J2kCodecTest, GreyPicturesSpreadToAllThreeChannels) {
  Library lib;
  const std::vector<std::uint8_t> plane = Planes(4, 2, 1);
  MemoryStream stream{Wexo::testing::EncodeJ2k(4, 2, 1, plane, true)};
  j2k::J2kHandle handle = lib.openCustom(&stream, &kCallbacks);
  ASSERT_NE(handle, nullptr);
  std::uint32_t out[8] = {};
  ASSERT_EQ(lib.decode(handle, out, "bpp=4,rl=0", sizeof out, 16), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], plane[i] * 0x010101u) << i;
  lib.close(handle);
}

TEST(J2kCodecTest, FailuresGiveCodesAndTexts) {
  Library lib;
  MemoryStream junk{{'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}};
  EXPECT_EQ(lib.openCustom(&junk, &kCallbacks), nullptr);
  EXPECT_NE(lib.lastError(), 0);
  MemoryStream broken{{0xFF, 0x4F, 0xFF, 0x51, 0, 0}};
  EXPECT_EQ(lib.openCustom(&broken, &kCallbacks), nullptr);
  EXPECT_EQ(lib.lastError(), j2k::kErrorBadData);
  EXPECT_STRNE(lib.errorText(lib.lastError()), "");
  EXPECT_EQ(lib.openCustom(&junk, nullptr), nullptr);
  EXPECT_EQ(lib.openFile("no-such-file.j2k"), nullptr);
  EXPECT_EQ(lib.lastError(), j2k::kErrorStream);

  MemoryStream stream{Wexo::testing::EncodeJ2k(6, 4, 3, Planes(6, 4, 3), false)};
  j2k::J2kHandle handle = lib.openCustom(&stream, &kCallbacks);
  ASSERT_NE(handle, nullptr);
  std::vector<std::uint32_t> out(24);
  const int size = static_cast<int>(out.size() * 4);
  struct Case {
    const char* options;
    int size, pitch, code;
  } cases[] = {
      {"bpp=3,rl=0", size, 24, j2k::kErrorBadOptions},
      {nullptr, size, 24, j2k::kErrorBadOptions},
      {"bpp=4,rl=0", size, 20, j2k::kErrorBufferTooSmall},
      {"bpp=4,rl=0", size - 1, 24, j2k::kErrorBufferTooSmall},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lib.decode(handle, out.data(), c.options, c.size, c.pitch), c.code);
    EXPECT_EQ(lib.lastError(), c.code);
  }
  EXPECT_EQ(lib.decode(handle, nullptr, "bpp=4,rl=0", size, 24), j2k::kErrorBufferTooSmall);
  EXPECT_EQ(lib.decode(handle, out.data(), "bpp=4,rl=0", size, 24), 0);
  EXPECT_EQ(lib.decode(handle, out.data(), "bpp=4,rl=0", size, 24), 0);  // decoded once, kept
  lib.close(handle);
  // A closed or foreign handle is refused.
  int value = 0;
  EXPECT_EQ(lib.getInfo(handle, &value, &value, &value), j2k::kErrorBadHandle);
  EXPECT_EQ(lib.decode(&value, out.data(), "bpp=4,rl=0", size, 24), j2k::kErrorBadHandle);
  lib.close(&value);
}

// Opens each case's bytes and checks the error code, and whether OpenJPEG read the header: not
// for a refusal from the size marker, before any tile table is built, and once otherwise.
struct OpenCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
  int code;
  bool headerRead;
};

void ExpectOpens(Library& lib, const std::vector<OpenCase>& cases) {
  for (const OpenCase& c : cases) {
    const long long headersBefore = w32::testing::J2kHeadersRead();
    MemoryStream stream{c.bytes};
    j2k::J2kHandle handle = lib.openCustom(&stream, &kCallbacks);
    EXPECT_EQ(lib.lastError(), c.code) << c.what;
    EXPECT_EQ(w32::testing::J2kHeadersRead(), headersBefore + (c.headerRead ? 1 : 0)) << c.what;
    EXPECT_EQ(handle != nullptr, c.code == j2k::kErrorNone) << c.what;
    if (handle != nullptr) lib.close(handle);
  }
}

// Headers past the limits, or with more tiles than the stream could hold, are refused from
// their size marker, before OpenJPEG reads them and builds its tile tables; headers within
// them reach it, the game's largest pictures among them.
TEST(J2kCodecTest, SizeMarkerPastTheLimitsIsRefusedBeforeTheHeaderIsRead) {
  using Wexo::testing::J2kHeaderOnly;
  using Wexo::testing::WrapJp2;
  constexpr std::uint32_t kSide = j2k::kMaxImageSide;
  constexpr auto kRowsAtBothLimits = static_cast<std::uint32_t>(j2k::kMaxImagePixels / kSide);
  Library lib;
  ExpectOpens(lib, {
      {"tile bomb", Wexo::testing::J2kTileBomb(), j2k::kErrorTooLarge, false},
      {"component bomb", Wexo::testing::J2kComponentBomb(), j2k::kErrorUnsupported, false},
      {"component bomb in JP2", WrapJp2(Wexo::testing::J2kComponentBomb()),
       j2k::kErrorUnsupported, false},
      {"thin tile bomb", Wexo::testing::J2kThinTileBomb(), j2k::kErrorTooLarge, false},
      {"side", J2kHeaderOnly({kSide + 1, 1, kSide + 1, 1, 1}), j2k::kErrorTooLarge, false},
      {"pixels", J2kHeaderOnly({kSide, kRowsAtBothLimits + 1, 1024, 1024, 1}),
       j2k::kErrorTooLarge, false},
      {"5 components", J2kHeaderOnly({16, 16, 16, 16, 5}), j2k::kErrorUnsupported, false},
      {"20 tiles of 64 x 64", J2kHeaderOnly({64, 64, 15, 16, 1}), j2k::kErrorUnsupported, false},
      {"2 tiles of 8 x 8", J2kHeaderOnly({8, 8, 4, 8, 1}), j2k::kErrorUnsupported, false},
      {"no tile width", J2kHeaderOnly({8, 8, 0, 8, 1}), j2k::kErrorBadData, false},
      {"JP2 without codestream", WrapJp2({}), j2k::kErrorBadData, false},
      {"256 tiles of 1024 x 4, one of them there", J2kHeaderOnly({1024, 1024, 1024, 4, 3}),
       j2k::kErrorBadData, false},
      {"the same in JP2", WrapJp2(J2kHeaderOnly({1024, 1024, 1024, 4, 3})), j2k::kErrorBadData,
       false},
      {"256 tiles of 1024 x 4, all there",
       J2kHeaderOnly({.width = 1024, .height = 1024, .tileWidth = 1024, .tileHeight = 4,
                      .components = 3, .everyTile = true}),
       j2k::kErrorNone, true},
      {"16 tiles of 64 x 64",
       J2kHeaderOnly({.width = 64, .height = 64, .tileWidth = 16, .tileHeight = 16,
                      .components = 4, .everyTile = true}),
       j2k::kErrorNone, true},
      {"1 tile of 8 x 8", J2kHeaderOnly({8, 8, 8, 8, 1}), j2k::kErrorNone, true},
      {"at both limits",
       J2kHeaderOnly({.width = kSide, .height = kRowsAtBothLimits, .tileWidth = 1024,
                      .tileHeight = 1024, .components = 3, .everyTile = true}),
       j2k::kErrorNone, true},
      {"a screen of 800 x 600", J2kHeaderOnly({800, 600, 800, 600, 3}), j2k::kErrorNone, true},
      {"a font row of 2668 x 24", J2kHeaderOnly({2668, 24, 2668, 24, 1}), j2k::kErrorNone, true},
  });
}

// The coding style read with the header is held against the stream: every packet of every
// precinct, layer, resolution, component and tile takes a byte of it at the least, code blocks
// are no smaller than pictures use, and no tile part brings a coding style of its own (one with
// 2 x 2 precincts kept the decoder busy for seconds building their tables).
TEST(J2kCodecTest, CodingStylesTheStreamCannotHoldAreRefusedWithTheHeader) {
  using Wexo::testing::J2kHeaderFields;
  using Wexo::testing::J2kHeaderOnly;
  const J2kHeaderFields picture{.width = 1024, .height = 1024, .tileWidth = 1024,
                                .tileHeight = 1024, .components = 3, .levels = 5};
  const auto with = [&](auto change) {
    J2kHeaderFields fields = picture;
    change(fields);
    return J2kHeaderOnly(fields);
  };
  // Bytes that are no marker segment between the size marker and the coding style: OpenJPEG
  // steps over them to the coding style, which the count must not miss.
  const auto afterFill = [](std::vector<std::uint8_t> bytes) {
    const std::size_t sizEnd = 4 + (std::size_t{bytes[4]} << 8 | bytes[5]);
    const std::uint8_t fill[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x01};
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(sizEnd), std::begin(fill), std::end(fill));
    return bytes;
  };
  Library lib;
  ExpectOpens(lib, {
      {"whole", with([](J2kHeaderFields& f) { f.everyTile = true; }), j2k::kErrorNone, true},
      {"precincts of 2 x 2 behind bytes that are no marker",
       afterFill(with([](J2kHeaderFields& f) { f.precinctLog2 = 1; })), j2k::kErrorBadData, true},
      {"fuzzed: fill bytes before a coding style of 2 x 2 precincts",
       Wexo::testing::J2kFillBytesBomb(), j2k::kErrorBadData, true},
      {"precincts of 4096 x 4096, one a resolution",
       with([](J2kHeaderFields& f) { f.precinctLog2 = 12; f.everyTile = true; }),
       j2k::kErrorNone, true},
      {"precincts of 2 x 2",
       with([](J2kHeaderFields& f) { f.precinctLog2 = 1; }), j2k::kErrorBadData, true},
      {"component 0's own precincts of 2 x 2",
       with([](J2kHeaderFields& f) { f.firstComponentPrecinctLog2 = 1; }), j2k::kErrorBadData,
       true},
      {"grey, its own precincts of 4096 x 4096 over the default of 2 x 2",
       with([](J2kHeaderFields& f) {
         f.components = 1;
         f.precinctLog2 = 1;
         f.firstComponentPrecinctLog2 = 12;
         f.everyTile = true;
       }),
       j2k::kErrorNone, true},
      {"precincts of 128 x 128, 256 layers",
       with([](J2kHeaderFields& f) { f.precinctLog2 = 7; f.layers = 256; }),
       j2k::kErrorBadData, true},
      {"code blocks of 32 x 32",
       with([](J2kHeaderFields& f) { f.codeBlockLog2 = 5; f.everyTile = true; }),
       j2k::kErrorNone, true},
      {"code blocks of 16 x 16",
       with([](J2kHeaderFields& f) { f.codeBlockLog2 = 4; f.everyTile = true; }),
       j2k::kErrorUnsupported, true},
      {"code blocks of 4 x 4",
       with([](J2kHeaderFields& f) { f.codeBlockLog2 = 2; f.everyTile = true; }),
       j2k::kErrorUnsupported, true},
      {"a coding style in a tile part",
       with([](J2kHeaderFields& f) { f.tileCodingStyle = true; f.everyTile = true; }),
       j2k::kErrorUnsupported, true},
  });
}

// The layer count of the coding style marker is read with the header: a stream announcing more
// layers than pictures use is refused before any packet is decoded (decoding walks every layer
// of every code block, so 65535 of them kept the decoder busy for seconds). Every packet is
// there, so only the count refuses.
TEST(J2kCodecTest, StreamsAnnouncingTooManyQualityLayersAreRefused) {
  Library lib;
  const auto layers = [](int count) {
    return Wexo::testing::J2kHeaderOnly({.width = 6, .height = 4, .tileWidth = 6,
                                         .tileHeight = 4, .components = 3, .layers = count,
                                         .everyTile = true});
  };
  ExpectOpens(lib, {
      {"1 layer", layers(1), j2k::kErrorNone, true},
      {"256 layers", layers(256), j2k::kErrorNone, true},
      {"257 layers", layers(257), j2k::kErrorUnsupported, true},
      {"65535 layers", layers(65535), j2k::kErrorUnsupported, true},
  });
  // And in a stream with data, as an encoder writes it.
  const std::vector<std::uint8_t> encoded = Wexo::testing::EncodeJ2k(6, 4, 3, Planes(6, 4, 3), false);
  std::size_t cod = 0;
  while (cod + 8 < encoded.size() && !(encoded[cod] == 0xFF && encoded[cod + 1] == 0x52)) ++cod;
  ASSERT_LT(cod + 8, encoded.size());
  std::vector<std::uint8_t> many = encoded;
  many[cod + 6] = 0xFF;
  many[cod + 7] = 0xFF;
  ExpectOpens(lib, {{"encoded", encoded, j2k::kErrorNone, true},
                    {"encoded, 65535 layers", many, j2k::kErrorUnsupported, true}});
}

TEST(J2kCodecTest, VersionCanBeOverriddenForTests) {
  Library lib;
  {
    w32::testing::OverrideJ2kVersion old(0x110000);
    EXPECT_EQ(lib.getVersion(), 0x110000u);
  }
  EXPECT_EQ(lib.getVersion(), 0x120000u);
}

}  // namespace
