// The whole-file decoding behind the music library's sample loads on hostile bytes: a wave, Ogg
// or MP3 file (chosen by content) decoded into one buffer of whole frames.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/src/audio/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> file(data, data + size);
  plat::audio::DecodedSound sound;
  if (!plat::audio::DecodeSound(file, sound)) return 0;
  const plat::audio::PcmData& pcm = *sound.data;
  if (pcm.channels < 1 || pcm.channels > 2 || (pcm.bits != 8 && pcm.bits != 16) ||
      pcm.bytes.empty() || pcm.bytes.size() % pcm.FrameBytes() != 0 || sound.rate == 0) {
    std::abort();
  }
  return 0;
}
