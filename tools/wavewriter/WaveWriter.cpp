/*
 * Builds PCM wave data in memory: a 44-byte header followed by the samples. MakeToneWave
 * synthesizes 16-bit samples and hands them to MakeWave, which writes the header fields in file
 * order and appends the data. No state is kept between calls.
 */
#include "tools/wavewriter/WaveWriter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace Wexo {

namespace {

void PutTag(std::vector<std::uint8_t>& out, std::string_view tag) {
  out.insert(out.end(), tag.begin(), tag.end());
}

// Low byte first, as RIFF requires: 44100 (0xAC44) in two bytes becomes 0x44, 0xAC.
void PutLittle(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> MakeWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                   const std::vector<std::uint8_t>& pcm, std::uint16_t blockAlign,
                                   std::uint32_t bytesPerSecond) {
  if (blockAlign == 0) blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
  // Follows the alignment step because it multiplies its result: 16-bit stereo at 44100 gives 4,
  // then 176400.
  if (bytesPerSecond == 0) bytesPerSecond = blockAlign * rate;
  std::vector<std::uint8_t> out;
  out.reserve(pcm.size() + 44);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field, so 44 - 8 = 36 header bytes count.
  PutLittle(out, static_cast<std::uint32_t>(pcm.size() + 36), 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutLittle(out, 16, 4);
  PutLittle(out, 1, 2);
  PutLittle(out, channels, 2);
  PutLittle(out, rate, 4);
  PutLittle(out, bytesPerSecond, 4);
  PutLittle(out, blockAlign, 2);
  PutLittle(out, bits, 2);
  PutTag(out, "data");
  PutLittle(out, static_cast<std::uint32_t>(pcm.size()), 4);
  out.insert(out.end(), pcm.begin(), pcm.end());
  return out;
}

std::vector<std::uint8_t> MakeToneWave(std::uint32_t rate, int milliseconds, double frequency,
                                       double amplitude) {
  // The product is taken in 64 bits: 44100 * 60000 would not fit an int.
  const int samples = static_cast<int>(static_cast<std::int64_t>(rate) * milliseconds / 1000);
  // At least 1, so the envelope never divides by zero on very short tones.
  const int ramp = std::max(1, samples / 10);
  std::vector<std::uint8_t> pcm;
  pcm.reserve(static_cast<std::size_t>(samples) * 2);
  for (int i = 0; i < samples; ++i) {
    // With 100 samples the ramp is 10: sample 5 gets 0.5, samples 0 and 99 get 0.
    const double envelope = std::min({1.0, double(i) / ramp, double(samples - 1 - i) / ramp});
    const double value = amplitude * envelope *
                         std::sin(2.0 * std::numbers::pi * frequency * i / static_cast<double>(rate));
    const auto sample = static_cast<std::int16_t>(std::lrint(value * 32767.0));
    PutLittle(pcm, static_cast<std::uint16_t>(sample), 2);
  }
  return MakeWave(1, rate, 16, pcm);
}

}  // namespace Wexo
