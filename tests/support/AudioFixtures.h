#pragma once
// Sound and music fixtures written by code: wave files (with any chunks), Sun AU files, a silent
// MPEG-1 Layer III stream, a 4-channel tracker module with distinct orders, and the Ogg tones
// the fixture tool writes into the build tree.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/ScratchFolder.h"
#include "tools/wavewriter/WaveWriter.h"

namespace audio_fixtures {

using Bytes = std::vector<std::uint8_t>;

// Little-endian (and, for AU, big-endian) byte assembly.
class ByteWriter {
 public:
  ByteWriter& Tag(std::string_view fourChars);
  ByteWriter& U8(std::uint8_t v);
  ByteWriter& U16(std::uint16_t v);
  ByteWriter& U32(std::uint32_t v);
  ByteWriter& U32BE(std::uint32_t v);
  ByteWriter& U64(std::uint64_t v);
  ByteWriter& Raw(const Bytes& bytes);
  ByteWriter& Text(std::string_view text);
  Bytes bytes;
};

// A plain PCM wave file (the sample data writer's).
using Wexo::MakeWave;

// 16-bit mono samples as little-endian bytes.
Bytes Pcm16(const std::vector<std::int16_t>& samples);

// A Sun AU file: ".snd", then offset, size, encoding, rate, channels (big-endian), padding up
// to the offset (at least 24) and the data.
Bytes MakeAu(std::uint32_t offset, std::uint32_t size, std::uint32_t encoding,
             std::uint32_t rate, std::uint32_t channels, const Bytes& data);

// `frames` MPEG-1 Layer III frames, 44100 Hz, 128 kbit/s, mono, all side information and main
// data zero: each decodes to 1152 silent samples.
Bytes MakeSilentMp3(int frames);

// A 4-channel "M.K." module with one looped square-wave sample and `orders` orders playing
// patterns 0 .. orders-1; each pattern plays one note of its own pitch on row 0.
Bytes MakeModule(int orders = 4);

// The Ogg tone NAME (tone_a, tone_b, music, intro, loop, odd_rate, bench_10s) written by the
// fixture tool into the build tree; empty when the tool did not run.
Bytes OggTone(std::string_view name);
std::filesystem::path OggTonePath(std::string_view name);

// The PCM that Tremor's own ov_read loop gives for an Ogg file (16-bit little-endian).
struct TremorPcm {
  int channels = 0;
  long rate = 0;
  Bytes pcm;
};
bool TremorDecode(const Bytes& ogg, TremorPcm& out);

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadFile(const std::filesystem::path& path);

using Wexo::testing::ScratchFolder;

}  // namespace audio_fixtures
