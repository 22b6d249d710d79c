#pragma once
// PCM wave files built from code.

#include <cstdint>
#include <vector>

namespace Wexo {

// "RIFF", "WAVE", a 16-byte "fmt " chunk and "data". The block alignment and bytes per second
// are written as given, or computed from the other fields when 0, so tests can write wrong ones.
std::vector<std::uint8_t> MakeWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                   const std::vector<std::uint8_t>& pcm,
                                   std::uint16_t blockAlign = 0, std::uint32_t bytesPerSecond = 0);

// A mono 16-bit sine tone with a short fade at both ends, so it starts and stops without a click.
std::vector<std::uint8_t> MakeToneWave(std::uint32_t rate, int milliseconds, double frequency,
                                       double amplitude);

}  // namespace Wexo
