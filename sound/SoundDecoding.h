#pragma once
// Helpers of the sound decoders that callers and tests reach directly.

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

// One mu-law byte of an AU file as the decoder expands it (not the G.711 table).
std::int16_t ExpandMuLaw(std::uint8_t b);

// Tremor's open on a pack file handle, through the pack file functions.
int OggOpenCallbacks(PakFileHandle* file, void* decoderState);
int OggSeekCallback(void* file, std::int64_t offset, int origin);

}  // namespace Wexo
