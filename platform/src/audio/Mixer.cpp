/*
 * Mixes the listed voices into interleaved 16-bit stereo. Set-up calls change a voice under the
 * one mixer lock, and Play lists it. Render then works in blocks of up to 1024 frames, sending a
 * voice with a stream source to MixStream and any other to MixPcm. Both resample by linear
 * interpolation at a 32.32 fixed-point step, apply Q16 gains and add to a shared 32-bit
 * accumulator, which Render clamps and scales by the master gain. A voice that reports its end
 * leaves the list during that render.
 */
#include "platform/src/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::audio {

// For example, -600 gives 10^-0.3 * 65536 = 32846, about half amplitude.
std::int32_t AttenuationToGain(std::int32_t attenuation) {
  if (attenuation <= -10000) {
    return 0;
  }
  return static_cast<std::int32_t>(std::lrint(std::pow(10.0, attenuation / 2000.0) * 65536.0));
}

namespace {

std::int32_t LinearToQ16(double gain) {
  // The negated test also sends NaN to silence, which `gain <= 0.0` would let through.
  if (!(gain > 0.0)) {
    return 0;
  }
  // Above 4x a 32-voice sum of full-scale samples could leave 32 bits.
  return static_cast<std::int32_t>(std::lrint(std::min(gain, 4.0) * 65536.0));
}

template <int Bits>
inline std::int32_t Sample(const std::uint8_t* p) {
  if constexpr (Bits == 8) {
    // Unsigned 8-bit samples are centred on 128 and widened to the 16-bit scale: 0 becomes -32768
    // and 255 becomes 32512.
    return (std::int32_t{p[0]} - 128) * 256;
  } else {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  }
}

// The fraction has 15 bits because two 16-bit samples can differ by 65535, and 65535 * 32767 still
// fits a signed 32-bit product; a 16th bit would overflow.
inline std::int32_t Lerp(std::int32_t a, std::int32_t b, std::uint32_t frac15) {
  return a + (((b - a) * static_cast<std::int32_t>(frac15)) >> 15);
}

struct PcmRun {
  const std::uint8_t* bytes;
  std::uint64_t end;        // frames: one-shots end at the data's end, loops at loopEnd
  std::uint64_t loopStart;  // frames
  bool looping;
};

// Mixes until `frames` are written or a one-shot passes its end; returns frames written.
template <int Bits, int Channels>
std::size_t MixRun(const PcmRun& run, std::uint64_t& position, std::uint64_t step,
                   std::int32_t gainLeft, std::int32_t gainRight, std::int32_t* acc,
                   std::size_t frames) {
  constexpr std::size_t kFrameBytes = std::size_t{Channels} * (Bits / 8);
  const std::uint64_t loopLength = run.end - run.loopStart;
  for (std::size_t i = 0; i < frames; ++i) {
    std::uint64_t index = position >> 32;
    if (index >= run.end) {
      if (!run.looping || loopLength == 0) {
        return i;
      }
      // The modulo covers a position any distance past the end, such as one set by SetPosition.
      // With a loop of 100..300, index 305 becomes 100 + 205 % 200 = 105, and the fraction is
      // kept.
      index = run.loopStart + (index - run.loopStart) % loopLength;
      position = (index << 32) | (position & 0xFFFFFFFFu);
    }
    std::uint64_t next = index + 1;
    // The last frame blends into the loop's first frame so that the seam is interpolated too; a
    // one-shot holds its last frame instead of reading past the data.
    if (next >= run.end) {
      next = run.looping ? run.loopStart : index;
    }
    const std::uint32_t frac = static_cast<std::uint32_t>(position) >> 17;
    const std::uint8_t* a = run.bytes + index * kFrameBytes;
    const std::uint8_t* b = run.bytes + next * kFrameBytes;
    if constexpr (Channels == 1) {
      const std::int32_t s = Lerp(Sample<Bits>(a), Sample<Bits>(b), frac);
      acc[2 * i] += (s * gainLeft) >> 16;
      acc[2 * i + 1] += (s * gainRight) >> 16;
    } else {
      constexpr std::size_t kSide = Bits / 8;
      const std::int32_t l = Lerp(Sample<Bits>(a), Sample<Bits>(b), frac);
      const std::int32_t r = Lerp(Sample<Bits>(a + kSide), Sample<Bits>(b + kSide), frac);
      acc[2 * i] += (l * gainLeft) >> 16;
      acc[2 * i + 1] += (r * gainRight) >> 16;
    }
    // This may carry the position past the end. The wrap or stop then happens on the next pass,
    // which can be in the next block.
    position += step;
  }
  return frames;
}

// Source frames per output frame in 32.32: 44100 gives 1 << 32, and 22050 gives 1 << 31, half a
// frame.
std::uint64_t StepFor(std::uint32_t rate) {
  return (std::uint64_t{rate} << 32) / kOutputRate;
}

}  // namespace

Mixer& Mixer::Instance() {
  // Never destroyed: the device callback and owners destroyed at exit may still reach it.
  static Mixer* mixer = new Mixer;
  return *mixer;
}

// Detach waits for the mixer lock, so a voice must not be destroyed by code that already holds it,
// such as a Locked callback.
Voice::~Voice() { Mixer::Instance().Detach(*this); }

Mixer::Mixer() { voices.reserve(512); }

// Clearing the stream makes Render choose MixPcm. The playing state is untouched, so a voice that
// is already listed goes on with the new data from frame 0.
void Mixer::SetData(Voice& voice, std::shared_ptr<PcmData> data) {
  std::lock_guard<std::mutex> guard(lock);
  voice.data = std::move(data);
  voice.stream = nullptr;
  voice.position = 0;
}

void Mixer::SetStream(Voice& voice, StreamSource* source) {
  // Allocated before the lock is taken, so a render does not wait for it, and sized for stereo
  // whatever the source's channel count.
  auto ring = std::make_unique<std::int16_t[]>(Voice::kRingFrames * 2);
  std::lock_guard<std::mutex> guard(lock);
  voice.ring = std::move(ring);
  // Only the raw pointer is kept: the source must outlive its use by this voice.
  voice.stream = source;
  voice.data.reset();
  voice.position = 0;
  voice.ringCount = 0;
  voice.ringRead = 0;
  voice.streamEnded = false;
}

void Mixer::SetRate(Voice& voice, std::uint32_t rate) {
  std::lock_guard<std::mutex> guard(lock);
  voice.rate = std::clamp(rate, kMinRate, kMaxRate);
}

void Mixer::SetAttenuation(Voice& voice, std::int32_t attenuation, std::int32_t pan) {
  const std::int32_t base = AttenuationToGain(attenuation);
  // The pan lowers one side only, by |pan| hundredths of a decibel.
  const std::int32_t leftCut = pan > 0 ? AttenuationToGain(-pan) : 65536;
  const std::int32_t rightCut = pan < 0 ? AttenuationToGain(pan) : 65536;
  // The product needs 64 bits, since unity times unity is 1 << 32. With attenuation -600 and pan
  // 600, left is 32846 * 32846 >> 16 = 16462 and right stays 32846.
  const auto left = static_cast<std::int32_t>((std::int64_t{base} * leftCut) >> 16);
  const auto right = static_cast<std::int32_t>((std::int64_t{base} * rightCut) >> 16);
  std::lock_guard<std::mutex> guard(lock);
  voice.gainLeft = left;
  voice.gainRight = right;
}

void Mixer::SetLinearGain(Voice& voice, double left, double right) {
  const std::int32_t l = LinearToQ16(left);
  const std::int32_t r = LinearToQ16(right);
  std::lock_guard<std::mutex> guard(lock);
  voice.gainLeft = l;
  voice.gainRight = r;
}

// The region is stored unchecked; MixPcm tests it against the data on each block and loops the
// whole data if it does not fit.
void Mixer::SetLoopRegion(Voice& voice, std::size_t start, std::size_t end) {
  std::lock_guard<std::mutex> guard(lock);
  voice.loopStart = start;
  voice.loopEnd = end;
}

// The position is not reset, so a stopped voice resumes where it was. A stream that has ended
// stops again at once unless SetStream or Reposition has cleared its end flag.
void Mixer::Play(Voice& voice, bool looping) {
  std::lock_guard<std::mutex> guard(lock);
  voice.looping = looping;
  voice.playing = true;
  ListLocked(voice);
}

void Mixer::Stop(Voice& voice) {
  std::lock_guard<std::mutex> guard(lock);
  voice.playing = false;
  UnlistLocked(voice);
}

void Mixer::SetLooping(Voice& voice, bool looping) {
  std::lock_guard<std::mutex> guard(lock);
  voice.looping = looping;
}

void Mixer::SetPosition(Voice& voice, std::size_t frame) {
  std::lock_guard<std::mutex> guard(lock);
  voice.position = std::uint64_t{frame} << 32;
}

// MixStream keeps only the fraction in the position, so a stream voice reads as frame 0 once
// rendered.
std::size_t Mixer::Position(Voice& voice) {
  std::lock_guard<std::mutex> guard(lock);
  return static_cast<std::size_t>(voice.position >> 32);
}

bool Mixer::IsPlaying(Voice& voice) {
  std::lock_guard<std::mutex> guard(lock);
  return voice.playing;
}

bool Mixer::IsLooping(Voice& voice) {
  std::lock_guard<std::mutex> guard(lock);
  return voice.looping;
}

void Mixer::Detach(Voice& voice) {
  std::lock_guard<std::mutex> guard(lock);
  voice.playing = false;
  UnlistLocked(voice);
}

void Mixer::SetMasterGain(std::uint32_t gain) {
  std::lock_guard<std::mutex> guard(lock);
  masterGain = std::min<std::uint32_t>(gain, 65535);
}

std::uint32_t Mixer::MasterGain() {
  std::lock_guard<std::mutex> guard(lock);
  return masterGain;
}

void Mixer::Reset() {
  std::lock_guard<std::mutex> guard(lock);
  for (Voice* v : voices) {
    v->playing = false;
    v->listed = false;
  }
  voices.clear();
  masterGain = 65535;
}

void Mixer::ListLocked(Voice& voice) {
  // A voice listed twice would be mixed twice and advance twice per block.
  if (!voice.listed) {
    voices.push_back(&voice);
    voice.listed = true;
  }
}

void Mixer::UnlistLocked(Voice& voice) {
  if (!voice.listed) {
    return;
  }
  auto it = std::find(voices.begin(), voices.end(), &voice);
  if (it != voices.end()) {
    *it = voices.back();
    // Filling the gap with the last entry changes the list order, which does not matter to a sum.
    voices.pop_back();
  }
  voice.listed = false;
}

bool Mixer::MixPcm(Voice& voice, std::int32_t* acc, std::size_t frames) {
  const PcmData* data = voice.data.get();
  const std::size_t total = data ? data->Frames() : 0;
  if (total == 0) {
    voice.playing = false;
    voice.position = 0;
    return false;
  }
  PcmRun run{data->bytes.data(), total, 0, voice.looping};
  if (voice.looping && voice.loopEnd > voice.loopStart && voice.loopEnd <= total) {
    run.end = voice.loopEnd;
    run.loopStart = voice.loopStart;
  }
  const std::uint64_t step = StepFor(voice.rate);
  std::size_t done = 0;
  const std::int32_t gl = voice.gainLeft;
  const std::int32_t gr = voice.gainRight;
  if (data->bits == 8) {
    done = data->channels == 1
               ? MixRun<8, 1>(run, voice.position, step, gl, gr, acc, frames)
               : MixRun<8, 2>(run, voice.position, step, gl, gr, acc, frames);
  } else {
    done = data->channels == 1
               ? MixRun<16, 1>(run, voice.position, step, gl, gr, acc, frames)
               : MixRun<16, 2>(run, voice.position, step, gl, gr, acc, frames);
  }
  // A one-shot that ends exactly with the block still counts as playing, and stops in the next
  // one.
  if (done < frames) {
    // A one-shot that ran out stops with its position back at the start.
    voice.playing = false;
    voice.position = 0;
    return false;
  }
  return true;
}

bool Mixer::MixStream(Voice& voice, std::int32_t* acc, std::size_t frames) {
  StreamSource* source = voice.stream;
  const std::size_t channels = source->Channels() == 2 ? 2 : 1;
  const std::uint64_t step = StepFor(voice.rate);
  for (std::size_t i = 0; i < frames; ++i) {
    // Interpolation needs the current frame and the one after it, so a refill starts when fewer
    // than two are unread.
    if (voice.ringCount - voice.ringRead < 2 && !voice.streamEnded) {
      // Move the unread frames to the front and refill the rest; no allocation.
      const std::size_t keep = voice.ringCount - voice.ringRead;
      std::memmove(voice.ring.get(), voice.ring.get() + voice.ringRead * channels,
                   keep * channels * sizeof(std::int16_t));
      voice.ringRead = 0;
      voice.ringCount = keep;
      // Fill may return short counts, so it is called until half the ring is held or it returns 0.
      while (voice.ringCount < Voice::kRingFrames / 2) {
        const std::size_t got = source->Fill(voice.ring.get() + voice.ringCount * channels,
                                             Voice::kRingFrames - voice.ringCount);
        if (got == 0) {
          voice.streamEnded = true;
          break;
        }
        voice.ringCount += std::min(got, Voice::kRingFrames - voice.ringCount);
      }
    }
    const std::size_t left = voice.ringCount - voice.ringRead;
    if (left == 0) {
      voice.playing = false;
      return false;
    }
    const std::int16_t* a = voice.ring.get() + voice.ringRead * channels;
    // A single frame is left only after the stream has ended; it is then blended with itself.
    const std::int16_t* b = left >= 2 ? a + channels : a;
    const std::uint32_t frac = static_cast<std::uint32_t>(voice.position) >> 17;
    if (channels == 1) {
      const std::int32_t s = Lerp(a[0], b[0], frac);
      acc[2 * i] += (s * voice.gainLeft) >> 16;
      acc[2 * i + 1] += (s * voice.gainRight) >> 16;
    } else {
      acc[2 * i] += (Lerp(a[0], b[0], frac) * voice.gainLeft) >> 16;
      acc[2 * i + 1] += (Lerp(a[1], b[1], frac) * voice.gainRight) >> 16;
    }
    voice.position += step;
    // The whole part moves the read index and the fraction stays: at step 1.5, a fraction of 0.5
    // becomes 2.0, so two frames are consumed and 0 remains.
    const std::size_t advance = static_cast<std::size_t>(voice.position >> 32);
    voice.position &= 0xFFFFFFFFu;
    // The cap keeps the unsigned difference ringCount - ringRead from wrapping below zero.
    voice.ringRead = std::min(voice.ringRead + advance, voice.ringCount);
  }
  return true;
}

void Mixer::Render(std::int16_t* out, std::size_t frames) {
  // Held for the whole call, across all its blocks, because the voices and the accumulator are
  // shared.
  std::lock_guard<std::mutex> guard(lock);
  while (frames > 0) {
    const std::size_t block = std::min(frames, kBlockFrames);
    std::fill(accumulator, accumulator + block * 2, 0);
    for (std::size_t v = 0; v < voices.size();) {
      Voice& voice = *voices[v];
      const bool keep =
          voice.stream ? MixStream(voice, accumulator, block) : MixPcm(voice, accumulator, block);
      if (keep) {
        ++v;
      } else {
        // The voice is removed here without UnlistLocked, so the flag must be cleared or a later
        // Play would not list it. The index stays put because the last voice now fills this slot
        // and still has to be mixed.
        voice.listed = false;
        voices[v] = voices.back();
        voices.pop_back();
      }
    }
    const std::int64_t gain = masterGain;
    for (std::size_t i = 0; i < block * 2; ++i) {
      // Clamping comes before the master gain, so a lower master gain does not bring back clipped
      // peaks.
      const std::int32_t s = std::clamp<std::int32_t>(accumulator[i], -32768, 32767);
      out[i] = static_cast<std::int16_t>(gain == 65535 ? s : (s * gain) / 65535);
    }
    out += block * 2;
    frames -= block;
  }
}

}  // namespace plat::audio
