#pragma once
// The software mixer under every audio API of the platform layer. Voices play shared PCM blocks
// (sound buffers, music samples) or pull from a stream source (music streams and modules); the
// mixer renders them into 44100 Hz 16-bit stereo. One lock guards the voice list and every voice
// field; a render takes it once per block and allocates nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::audio {

constexpr std::uint32_t kOutputRate = 44100;
constexpr std::uint32_t kMinRate = 100;
constexpr std::uint32_t kMaxRate = 100000;

// Sample data shared by a buffer and its duplicates. Its bytes are written by the owner through
// a lock of the buffer; the mixer only reads them.
struct PcmData {
  std::vector<std::uint8_t> bytes;
  std::uint16_t channels = 1;  // 1 or 2
  std::uint16_t bits = 16;     // 8 (unsigned) or 16 (signed little-endian)

  std::size_t FrameBytes() const { return std::size_t{channels} * (bits / 8u); }
  std::size_t Frames() const { return bytes.size() / FrameBytes(); }
};

// A source of decoded 16-bit frames pulled by the mixer during a render. Fill writes up to
// `frames` frames (interleaved by `Channels`) into `out` and returns how many it wrote; 0 ends
// the stream. It runs under the mixer lock, so it must not call back into the mixer.
class StreamSource {
 public:
  virtual ~StreamSource() = default;
  virtual std::uint16_t Channels() const = 0;
  virtual std::size_t Fill(std::int16_t* out, std::size_t frames) = 0;
};

class Mixer;

// One playing or idle voice. Owned by its API object; the mixer only lists playing voices.
class Voice {
 public:
  Voice() = default;
  // A voice is never left in the playing list once its owner is gone.
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

 private:
  friend class Mixer;
  std::shared_ptr<PcmData> data;
  StreamSource* stream = nullptr;
  std::uint32_t rate = kOutputRate;
  std::int32_t gainLeft = 65536;  // Q16
  std::int32_t gainRight = 65536;
  bool playing = false;
  bool looping = false;
  std::size_t loopStart = 0;  // frames; loopEnd 0 = the end of the data
  std::size_t loopEnd = 0;
  std::uint64_t position = 0;  // frames, 32.32 fixed point
  // Stream ring: decoded frames waiting to be resampled.
  static constexpr std::size_t kRingFrames = 2048;
  std::unique_ptr<std::int16_t[]> ring;  // kRingFrames stereo frames, made by SetStream
  std::size_t ringCount = 0;  // frames held
  std::size_t ringRead = 0;   // index of the frame at the integer position
  bool streamEnded = false;
  bool listed = false;
};

class Mixer {
 public:
  static Mixer& Instance();

  Mixer();

  // Voice set-up; each takes the lock.
  void SetData(Voice& voice, std::shared_ptr<PcmData> data);
  void SetStream(Voice& voice, StreamSource* source);
  void SetRate(Voice& voice, std::uint32_t rate);
  // DirectSound units: attenuation in hundredths of a decibel (0 .. -10000, -10000 silent) and
  // pan -10000..10000, a positive pan attenuating the left side by pan / 100 dB.
  void SetAttenuation(Voice& voice, std::int32_t attenuation, std::int32_t pan);
  // Linear amplitudes, 1.0 = unity.
  void SetLinearGain(Voice& voice, double left, double right);
  void SetLoopRegion(Voice& voice, std::size_t start, std::size_t end);
  void Play(Voice& voice, bool looping);
  void Stop(Voice& voice);  // position kept
  void SetLooping(Voice& voice, bool looping);
  void SetPosition(Voice& voice, std::size_t frame);
  std::size_t Position(Voice& voice);
  bool IsPlaying(Voice& voice);
  bool IsLooping(Voice& voice);
  // Runs `fn` under the lock, then drops what the stream voice had decoded ahead, so that the
  // next render pulls from the source's new position (seeks, loop changes).
  template <class F>
  void Reposition(Voice& voice, F&& fn) {
    std::lock_guard<std::mutex> guard(lock);
    fn();
    voice.ringCount = 0;
    voice.ringRead = 0;
    voice.position = 0;
    voice.streamEnded = false;
  }
  // Removes the voice from the playing list; the owner calls it before destroying a voice.
  void Detach(Voice& voice);

  // Application gain on the whole mix, 0..65535 (65535 = unity).
  void SetMasterGain(std::uint32_t gain);
  std::uint32_t MasterGain();

  // Renders `frames` stereo frames into `out` (interleaved left, right).
  void Render(std::int16_t* out, std::size_t frames);

  // Stops and unlists every voice (tests and shutdown).
  void Reset();

  // Runs `fn` under the mixer lock (owners that change shared data another render may read).
  template <class F>
  void Locked(F&& fn) {
    std::lock_guard<std::mutex> guard(lock);
    fn();
  }

 private:
  void ListLocked(Voice& voice);
  void UnlistLocked(Voice& voice);
  // Mixes one voice into the 32-bit accumulator; returns false when the voice has ended.
  bool MixPcm(Voice& voice, std::int32_t* acc, std::size_t frames);
  bool MixStream(Voice& voice, std::int32_t* acc, std::size_t frames);

  std::mutex lock;
  std::vector<Voice*> voices;  // playing voices
  std::uint32_t masterGain = 65535;
  static constexpr std::size_t kBlockFrames = 1024;
  std::int32_t accumulator[kBlockFrames * 2] = {};
};

// 10^(attenuation / 2000) in Q16; -10000 and below give exactly 0.
std::int32_t AttenuationToGain(std::int32_t attenuation);

}  // namespace plat::audio
