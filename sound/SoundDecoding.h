#pragma once
// Helpers of the sound decoders that callers and tests reach directly.

#include <array>
#include <cstdint>
#include <string>

#include "platform/w32/types.h"
#include "formats/PakInterface.h"

namespace Wexo {

// The byte every cached wave file's PCM data is XOR-ed with when written.
constexpr std::uint8_t kCacheScrambleByte = 0xA7;

// The last-write time of a sound source: the file's on the disk, else the pack entry's own time.
// False with time 0 when neither exists.
bool GetSourceFileTime(const std::string& path, w32::FILETIME* time);

// Stores `value` little-endian in the `width` bytes at `at`.
void PutLittleEndian(std::uint8_t* at, std::uint32_t value, int width);

// The first 36 bytes of a PCM wave file as the caches write it: "RIFF", the RIFF size counted as
// `dataBytes` + 36, "WAVE" and the 16-byte "fmt " chunk.
std::array<std::uint8_t, 36> PcmWaveHeader(std::uint32_t channels, std::uint32_t rate,
                                           std::uint32_t bits, std::uint32_t dataBytes);

// One mu-law byte of an AU file as the decoder expands it (not the G.711 table).
std::int16_t ExpandMuLaw(std::uint8_t b);

// Tremor's open on a pack file handle, through the pack file functions.
int OggOpenCallbacks(PakFileHandle* file, void* decoderState);
int OggSeekCallback(void* file, std::int64_t offset, int origin);

}  // namespace Wexo
