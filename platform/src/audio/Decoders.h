#pragma once
// Decoders of the music library stand-ins: whole-file decoding into PCM (samples) and stream
// sources that decode while the mixer renders (streams and tracker modules). Every file is read
// into memory through the path resolver first; all readers take hostile bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/src/audio/Mixer.h"

namespace plat::audio {

// Reads a whole file by name through the path resolver; false when it cannot be read.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& out);

struct DecodedSound {
  std::shared_ptr<PcmData> data;
  std::uint32_t rate = 0;
};

enum class SoundKind { Wave, Ogg, Mp3 };

// Wave files: PCM (format tag 1), 8 or 16 bits, 1 or 2 channels, chunks padded to even sizes.
bool DecodeWave(const std::vector<std::uint8_t>& file, DecodedSound& out);
// Ogg Vorbis through Tremor (16-bit output), 1 or 2 channels.
bool DecodeOgg(const std::vector<std::uint8_t>& file, DecodedSound& out);
// MPEG audio through libmpg123, 16-bit output, 1 or 2 channels.
bool DecodeMp3(const std::vector<std::uint8_t>& file, DecodedSound& out);
// By content: "RIFF" wave, "OggS" Ogg, anything else MPEG audio.
bool DecodeSound(const std::vector<std::uint8_t>& file, DecodedSound& out);

// A stream the mixer pulls from. Looping and seeking are set under the mixer lock.
class MusicStream : public StreamSource {
 public:
  virtual std::uint32_t Rate() const = 0;
  // Seeks to a frame of the decoded sound (streams) or to an order (modules).
  virtual bool SeekFrame(std::uint64_t frame) = 0;
  virtual bool SeekOrder(int order) { (void)order; return false; }
  virtual std::size_t FrameBytes() const { return std::size_t{Channels()} * 2; }
  bool loop = false;
};

// A stream over a wave, Ogg or MP3 file held in memory; null when it cannot be decoded.
std::unique_ptr<MusicStream> OpenSoundStream(std::vector<std::uint8_t> file, SoundKind kind);
// A tracker module rendered by libxmp at the mixer's rate; null when libxmp rejects it.
std::unique_ptr<MusicStream> OpenModuleStream(const std::vector<std::uint8_t>& file);
// The order a module stream is playing; -1 for a stream that is not a module.
int ModuleOrderOf(MusicStream& stream);

}  // namespace plat::audio
