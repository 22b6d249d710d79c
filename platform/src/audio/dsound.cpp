// DirectSound over the software mixer: a device object that makes buffers, primary buffers that
// only hold the cooperative format, and secondary buffers whose PCM data is shared between
// duplicates while volume, pan, frequency, position and status stay per buffer.

#include "platform/dx/dsound.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "platform/src/audio/AudioModules.h"
#include "platform/src/audio/AudioState.h"
#include "platform/src/audio/Mixer.h"
#include "platform/src/host/audio_device.h"

namespace w32 {
namespace {

using plat::audio::Mixer;
using plat::audio::PcmData;

// Turns DirectSound calls into operations on mixer voices. DirectSoundCreate hands out a device,
// whose cooperative level has to be set before CreateSoundBuffer will work. Each secondary buffer
// owns one voice and shares its sample bytes through a shared_ptr, so Lock exposes memory that
// duplicates play as well. Buffers hold a reference on their device, which therefore outlives them
// whatever order the caller releases things in. Fault switches are consulted along the way so that
// tests can force error results.
bool FormatSupported(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
         f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// A primary buffer has a null data pointer and an unused voice, so methods test the primary flag
// before touching either.
class SoundBuffer final : public IDirectSoundBuffer {
 public:
  // Primary buffer: holds the output format only.
  explicit SoundBuffer(class SoundDevice* owner);
  // Secondary buffer over fresh or shared data.
  SoundBuffer(class SoundDevice* owner, const WAVEFORMATEX& format,
              std::shared_ptr<PcmData> data);
  ~SoundBuffer();

  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    // The count is kept in a local because the member is gone after delete this.
    const ULONG left = --refs;
    if (left == 0) {
      delete this;
    }
    return left;
  }

  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
    if (primary) {
      if (play) *play = 0;
      if (write) *write = 0;
      return DS_OK;
    }
    // The mixer counts in frames and callers in bytes: frame 100 of 16-bit stereo is byte 400.
    // Play and write cursors are reported as equal.
    const DWORD pos =
        static_cast<DWORD>(Mixer::Instance().Position(voice) * data->FrameBytes());
    if (play) *play = pos;
    if (write) *write = pos;
    return DS_OK;
  }

  HRESULT GetFormat(WAVEFORMATEX* out, DWORD sizeAllocated, DWORD* sizeWritten) override {
    // The 16 bytes of PCM fields plus the 2-byte cbSize. With a null out, the call just reports
    // this size.
    constexpr DWORD kFormatSize = 18;
    if (!out) {
      if (!sizeWritten) return DSERR_INVALIDPARAM;
      *sizeWritten = kFormatSize;
      return DS_OK;
    }
    if (sizeAllocated < 16) {
      return DSERR_INVALIDPARAM;
    }
    const WORD extra = out->cbSize;
    *out = format;
    // A caller that gave room only for the PCM fields keeps its own trailing word.
    if (sizeAllocated < kFormatSize) out->cbSize = extra;
    // Reports 16 when the caller had no room for cbSize, else 18, even if more was allocated.
    if (sizeWritten) *sizeWritten = sizeAllocated < kFormatSize ? 16 : kFormatSize;
    return DS_OK;
  }

  HRESULT GetVolume(LONG* out) override {
    if (!out) return DSERR_INVALIDPARAM;
    *out = volume;
    return DS_OK;
  }
  HRESULT GetPan(LONG* out) override {
    if (!out) return DSERR_INVALIDPARAM;
    *out = pan;
    return DS_OK;
  }
  HRESULT GetFrequency(DWORD* out) override {
    if (!out) return DSERR_INVALIDPARAM;
    if (primary) return DSERR_CONTROLUNAVAIL;
    *out = frequency;
    return DS_OK;
  }

  HRESULT GetStatus(DWORD* out) override {
    if (!out) return DSERR_INVALIDPARAM;
    *out = 0;
    // Looping is reported only together with playing, so a stopped looping buffer reads as 0.
    if (!primary && Mixer::Instance().IsPlaying(voice)) {
      *out = DSBSTATUS_PLAYING;
      if (Mixer::Instance().IsLooping(voice)) *out |= DSBSTATUS_LOOPING;
    }
    return DS_OK;
  }

  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
               DWORD* bytes2, DWORD flags) override;

  HRESULT Play(DWORD, DWORD, DWORD flags) override {
    if (primary) return DS_OK;
    // Of the arguments, the looping flag alone has an effect. Playing a primary buffer succeeds
    // and does nothing.
    Mixer::Instance().Play(voice, (flags & DSBPLAY_LOOPING) != 0);
    return DS_OK;
  }

  HRESULT SetCurrentPosition(DWORD position) override {
    if (primary) return DSERR_INVALIDCALL;
    if (position > data->bytes.size()) return DSERR_INVALIDPARAM;
    // Rounded down to a whole frame, so playback cannot start between the bytes of a sample: with
    // 4-byte frames, byte 10 becomes frame 2.
    Mixer::Instance().SetPosition(voice, position / data->FrameBytes());
    return DS_OK;
  }

  HRESULT SetFormat(const WAVEFORMATEX* f) override;

  HRESULT SetVolume(LONG value) override {
    if (value < DSBVOLUME_MIN || value > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    volume = value;
    // Volume and pan go to the mixer together because one call sets both; SetPan does the same. A
    // primary buffer merely remembers the value for GetVolume.
    if (!primary) Mixer::Instance().SetAttenuation(voice, volume, pan);
    return DS_OK;
  }
  HRESULT SetPan(LONG value) override {
    if (value < DSBPAN_LEFT || value > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    pan = value;
    if (!primary) Mixer::Instance().SetAttenuation(voice, volume, pan);
    return DS_OK;
  }
  HRESULT SetFrequency(DWORD value) override {
    // Refused on a primary buffer, which has no playback rate of its own; GetFrequency answers the
    // same way.
    if (primary) return DSERR_CONTROLUNAVAIL;
    if (value < DSBFREQUENCY_MIN || value > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
    frequency = value;
    Mixer::Instance().SetRate(voice, frequency);
    return DS_OK;
  }

  HRESULT Stop() override {
    if (!primary) Mixer::Instance().Stop(voice);
    return DS_OK;
  }

  HRESULT Unlock(void* p1, DWORD n1, void* p2, DWORD n2) override {
    if (primary) return DSERR_INVALIDCALL;
    // Lock hands out pointers straight into the data, so nothing is copied back here. The call
    // only checks that both ranges lie inside the buffer.
    if (!Within(p1, n1) || !Within(p2, n2)) return DSERR_INVALIDPARAM;
    return DS_OK;
  }

  bool IsPrimary() const { return primary; }
  // The copy shares the sample bytes and starts with one reference of its own. Position and
  // playing state are not carried over.
  SoundBuffer* Duplicate() const {
    auto* copy = new SoundBuffer(device, format, data);
    copy->volume = volume;
    copy->pan = pan;
    copy->frequency = frequency;
    // The constructor has set full volume, centre pan and the format's own rate on the new voice,
    // so the source's current settings must be applied again.
    Mixer::Instance().SetAttenuation(copy->voice, volume, pan);
    Mixer::Instance().SetRate(copy->voice, frequency);
    return copy;
  }

 private:
  bool Within(void* p, DWORD n) const {
    // A null pointer passes with length 0, which is what Lock returns as second part when the
    // range does not wrap.
    if (!p) return n == 0;
    const auto* base = data->bytes.data();
    const auto* q = static_cast<const std::uint8_t*>(p);
    // The length is compared with the space left after q rather than added to q, so a huge value
    // cannot wrap around and pass.
    return q >= base && q <= base + data->bytes.size() &&
           n <= static_cast<std::size_t>(base + data->bytes.size() - q);
  }

  // Starts at 1 for the reference given to the creator.
  std::atomic<ULONG> refs{1};
  class SoundDevice* device;
  bool primary;
  WAVEFORMATEX format{};
  std::shared_ptr<PcmData> data;
  plat::audio::Voice voice;
  LONG volume = 0;
  LONG pan = 0;
  DWORD frequency = 0;
};

// Reference counted like its buffers. As each buffer adds a reference, the last Release may come
// from a buffer's destructor.
class SoundDevice final : public IDirectSound {
 public:
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    const ULONG left = --refs;
    if (left == 0) {
      delete this;
    }
    return left;
  }

  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out,
                            void* outer) override;
  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original,
                               IDirectSoundBuffer** duplicate) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD value) override {
    if (!window || value < DSSCL_NORMAL || value > DSSCL_WRITEPRIMARY) {
      return DSERR_INVALIDPARAM;
    }
    // The fault refuses priority and higher levels only; the normal level still succeeds, and a
    // refused call leaves the old level in place.
    if (value >= DSSCL_PRIORITY && plat::audio::AudioFaults().refusePriority) {
      return DSERR_ALLOCATED;
    }
    level = value;
    return DS_OK;
  }

  DWORD Level() const { return level.load(); }

 private:
  std::atomic<ULONG> refs{1};
  // Zero means that no level has been set yet, and CreateSoundBuffer refuses to work until one is.
  std::atomic<DWORD> level{0};
};

SoundBuffer::SoundBuffer(SoundDevice* owner) : device(owner), primary(true) {
  // Stereo, 44100 Hz, 16 bits: 4 bytes per frame and 44100 * 4 = 176400 bytes per second.
  format = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  device->AddRef();
  ++plat::audio::LiveBufferCount();
}

SoundBuffer::SoundBuffer(SoundDevice* owner, const WAVEFORMATEX& f, std::shared_ptr<PcmData> d)
    : device(owner), primary(false), format(f), data(std::move(d)) {
  // Only the PCM fields count, so a cbSize from the caller is not handed back by GetFormat.
  format.cbSize = 0;
  frequency = format.nSamplesPerSec;
  auto& mixer = Mixer::Instance();
  mixer.SetData(voice, data);
  mixer.SetRate(voice, frequency);
  mixer.SetAttenuation(voice, 0, 0);
  device->AddRef();
  ++plat::audio::LiveBufferCount();
}

SoundBuffer::~SoundBuffer() {
  // The voice leaves the mixer before the members are destroyed. The bytes themselves live on
  // while a duplicate still shares them.
  if (!primary) Mixer::Instance().Detach(voice);
  device->Release();
  --plat::audio::LiveBufferCount();
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                          DWORD* bytes2, DWORD flags) {
  constexpr DWORD kEntireBuffer = 0x2;
  if (primary) return DSERR_INVALIDCALL;
  if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
  if (plat::audio::AudioFaults().failLock) return DSERR_INVALIDCALL;
  const std::size_t size = data->bytes.size();
  if (flags & kEntireBuffer) {
    // The flag overrides both arguments, so they may hold anything.
    offset = 0;
    bytes = static_cast<DWORD>(size);
  }
  if (bytes == 0 || bytes > size || offset >= size) return DSERR_INVALIDPARAM;
  // A range past the end wraps to the start. With 1000 bytes, offset 900 and length 300, the first
  // part is 100 bytes at 900 and the second 200 bytes at 0. The check above keeps size - offset
  // from going below zero.
  const std::size_t first = std::min<std::size_t>(bytes, size - offset);
  const std::size_t second = bytes - first;
  // A range that wraps needs somewhere to report its second part; one that does not may pass null
  // for both.
  if (second > 0 && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
  *part1 = data->bytes.data() + offset;
  *bytes1 = static_cast<DWORD>(first);
  if (part2) *part2 = second ? data->bytes.data() : nullptr;
  if (bytes2) *bytes2 = static_cast<DWORD>(second);
  return DS_OK;
}

HRESULT SoundBuffer::SetFormat(const WAVEFORMATEX* f) {
  if (!primary) return DSERR_INVALIDCALL;
  if (!f) return DSERR_INVALIDPARAM;
  // The format can be set only at priority level or above, and that is tested before the format
  // itself.
  if (device->Level() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  if (!FormatSupported(*f)) return DSERR_BADFORMAT;
  // The mixer's output stays 44100 Hz 16-bit stereo whatever is asked.
  return DS_OK;
}

HRESULT SoundDevice::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out,
                                       void* outer) {
  constexpr DWORD kDescSizeV8 = 36;
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  // The result was nulled first, so the failures from here on leave the caller with null instead
  // of an old pointer.
  if (outer) return DSERR_NOAGGREGATION;
  if (!desc || (desc->dwSize != DSBUFFERDESC1_SIZE && desc->dwSize != kDescSizeV8)) {
    return DSERR_INVALIDPARAM;
  }
  if (level == 0) return DSERR_PRIOLEVELNEEDED;
  auto& faults = plat::audio::AudioFaults();
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    // A primary buffer must come without size or format; a secondary one needs both.
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    if (faults.failPrimary) return DSERR_ALLOCATED;
    *out = new SoundBuffer(this);
    return DS_OK;
  }
  if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
  if (!FormatSupported(*desc->lpwfxFormat)) return DSERR_BADFORMAT;
  if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) {
    return DSERR_INVALIDPARAM;
  }
  if (faults.failCreateBuffer) return DSERR_OUTOFMEMORY;
  // A large requested size can exhaust memory, and the exception must not leave through the
  // interface, so it becomes an error code.
  try {
    auto data = std::make_shared<PcmData>();
    data->channels = desc->lpwfxFormat->nChannels;
    data->bits = desc->lpwfxFormat->wBitsPerSample;
    // New data is silence: 8-bit samples are unsigned around 0x80.
    data->bytes.assign(desc->dwBufferBytes, data->bits == 8 ? 0x80 : 0x00);
    *out = new SoundBuffer(this, *desc->lpwfxFormat, std::move(data));
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  return DS_OK;
}

HRESULT SoundDevice::DuplicateSoundBuffer(IDirectSoundBuffer* original,
                                          IDirectSoundBuffer** duplicate) {
  if (!original || !duplicate) return DSERR_INVALIDPARAM;
  *duplicate = nullptr;
  const HRESULT fault = plat::audio::AudioFaults().failDuplicate;
  // The fault holds the result code itself, with 0 meaning that it is off.
  if (fault != 0) return fault;
  // The cast is unchecked and relies on the buffer having been made by a SoundDevice.
  auto* source = static_cast<SoundBuffer*>(original);
  if (source->IsPrimary()) return DSERR_INVALIDCALL;
  try {
    *duplicate = source->Duplicate();
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  return DS_OK;
}

}  // namespace

HRESULT DirectSoundCreate(const void* device, IDirectSound** ds, void* outer) {
  if (!ds) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  // Only the default device, given as null, can be opened.
  if (device) return DSERR_NODRIVER;
  if (plat::audio::AudioFaults().failCreate || !plat::host::EnsureAudioOutput()) {
    return DSERR_NODRIVER;
  }
  *ds = new SoundDevice();
  return DS_OK;
}

}  // namespace w32

namespace plat::audio {

w32::detail::ModuleDefinition DSoundModule() {
  w32::detail::ModuleDefinition m;
  m.name = "dsound.dll";
  m.exports = {{"DirectSoundCreate", reinterpret_cast<w32::FARPROC>(&w32::DirectSoundCreate)}};
  return m;
}

}  // namespace plat::audio
