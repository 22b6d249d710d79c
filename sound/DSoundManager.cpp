/*
 * Plays sound effects through DirectSound. A slot holds a sound's source buffer, and NewPlayback
 * puts a duplicate of it into a free channel, so one sound can play several times at once. The
 * loudness heard is the product of the playback's, the slot's and the master volume, turned into
 * an attenuation. The manager owns the playbacks and deletes the disposed ones while it looks for
 * a free channel, so callers must not keep using a playback after it is disposed.
 */
#include "sound/DSoundManager.h"

#include <cmath>

#include "platform/w32/kernel.h"
#include "platform/w32/modules.h"
#include "base/DebugOutput.h"
#include "base/DirectXResults.h"
#include "sound/FmodInstance.h"
#include "sound/Truncate.h"
#include "sound/WaveOutVolume.h"

namespace Wexo {

using namespace w32;

// Maps loudness on a logarithmic curve: 1.0 gives 0, 0.5 gives about -605, and 0 gives -2333,
// which the cutoff below turns into silence.
int VolumeToAttenuation(double volume) {
  // A negative, NaN or infinite product has no logarithm: it is silence.
  if (!std::isfinite(volume) || volume < 0.0) return DSBVOLUME_MIN;
  const double a = (std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0;
  // Far above 1.0 the value only needs to stay out of the buffer's range, which rejects it.
  const int truncated = TruncateToInt(a);
  // Volumes below about 0.043 fall under the cutoff and become fully silent.
  return truncated < -2000 ? DSBVOLUME_MIN : truncated;
}

// ---- DSoundInstance ------------------------------------------------------------------------

DSoundInstance::DSoundInstance(DSoundManager* owner, IDirectSoundBuffer* source)
    : manager(owner), sourceBuffer(source) {
  // Without a source or device the instance stays silent: it has no buffer, and its methods still
  // accept calls.
  if (source && owner->Device()) {
    duplicateResult = owner->Device()->DuplicateSoundBuffer(source, &buffer);
    if (duplicateResult != DS_OK) {
      buffer = nullptr;
      return;
    }
    DWORD frequency = 0;
    // The slot's own rate is the base for ShiftPitch; if it cannot be read, 44100 stays in use.
    if (buffer->GetFrequency(&frequency) == DS_OK) baseFrequency = frequency;
  }
  ApplyVolume();
}

DSoundInstance::~DSoundInstance() {
  if (buffer) buffer->Release();
}

// Only marks the playback as finished; the manager deletes it when it next checks the channel.
void DSoundInstance::Dispose() {
  Stop();
  released = true;
}

void DSoundInstance::SetSlotVolume(double v) {
  baseVolume = v;
  ApplyVolume();
}

void DSoundInstance::SetSlotPan(int p) {
  basePan = p;
  ApplyPan();
}

void DSoundInstance::ShiftPitch(double semitones) {
  if (!buffer) return;
  // A count that is not a number keeps the slot's own pitch.
  if (!std::isfinite(semitones)) semitones = 0.0;
  // The constant is the twelfth root of 2, so 12 semitones double the rate: 22050 becomes about
  // 44100. Each shift starts from baseFrequency, so repeated calls do not add up.
  double f = std::pow(1.0594630943592953, semitones) * baseFrequency;
  // Keeps the rate within 100 to 100000: 44100 raised by 24 semitones would be 176400 and ends at
  // 100000.
  if (f < 100.0) f = 100.0;
  if (f > 100000.0) f = 100000.0;
  buffer->SetFrequency(static_cast<DWORD>(f));
}

void DSoundInstance::SetVolume(double v) {
  volume = v;
  ApplyVolume();
}

void DSoundInstance::SetPan(int p) {
  pan = p;
  ApplyPan();
}

bool DSoundInstance::Play(bool looping, bool release) {
  // Rewinds the sound and clears autoRelease, so the new flag must be set after this call.
  Stop();
  started = true;
  autoRelease = release;
  // The flags are already set here, so a silent playback with autoRelease counts as finished at
  // once and its channel is freed.
  if (!buffer) return false;
  return buffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0) == DS_OK;
}

void DSoundInstance::Stop() {
  if (!buffer) return;
  buffer->Stop();
  buffer->SetCurrentPosition(0);
  // A playback stopped by hand is no longer released by itself, so its owner can play it again or
  // dispose of it.
  autoRelease = false;
}

bool DSoundInstance::IsPlaying() {
  if (!started || !buffer) return false;
  DWORD status = 0;
  if (buffer->GetStatus(&status) != DS_OK) return false;
  return (status & DSBSTATUS_PLAYING) != 0;
}

// Not a plain query: an autoRelease playback that has started and run out is disposed of here.
bool DSoundInstance::IsDisposed() {
  if (!released && autoRelease && started && !IsPlaying()) Dispose();
  return released;
}

double DSoundInstance::GetVolume() { return volume; }

void DSoundInstance::ApplyVolume() {
  if (!buffer) return;
  buffer->SetVolume(VolumeToAttenuation(volume * baseVolume * manager->MasterVolume()));
}

void DSoundInstance::ApplyPan() {
  if (!buffer) return;
  // Not clamped: a sum past either end is refused by the buffer, which keeps its pan.
  const long long sum = static_cast<long long>(pan) + basePan;
  if (sum < -2147483647LL || sum > 2147483647LL) return;
  buffer->SetPan(static_cast<LONG>(sum));
}

// ---- DSoundManager -------------------------------------------------------------------------

DSoundManager::DSoundManager(HWND window, bool fmod) : useFmod(fmod) {
  // The array has no initializer in the class, so each slot gets full volume here.
  for (double& v : baseVolumes) v = 1.0;
  if (!window) return;
  dsoundModule = LoadLibraryA("dsound.dll");
  auto create = dsoundModule ? reinterpret_cast<LPDIRECTSOUNDCREATE>(
                                   GetProcAddress(dsoundModule, "DirectSoundCreate"))
                             : nullptr;
  if (!create || create(nullptr, &directSound, nullptr) != DS_OK) {
    directSound = nullptr;
    return;
  }
  if (useFmod) {
    FMOD_INSTANCE* f = nullptr;
    try {
      f = AcquireFmodInstance();
    } catch (...) {
      // A missing library ends the process; in tests the exit hook leaves by an exception,
      // which must not leak the device.
      directSound->Release();
      directSound = nullptr;
      FreeLibrary(dsoundModule);
      dsoundModule = nullptr;
      throw;
    }
    f->FSOUND_SetHWND(window);
    // FMOD takes its window and buffer size before FSOUND_Init, so these calls come first.
    f->FSOUND_SetBufferSize(200);
    f->FSOUND_Init(44100, 64, 2);
  }
  // Setting the primary buffer's format needs the priority level. If it is refused, the manager
  // works at the normal level and leaves the format alone.
  if (directSound->SetCooperativeLevel(window, DSSCL_PRIORITY) != DS_OK) {
    directSound->SetCooperativeLevel(window, DSSCL_NORMAL);
    return;
  }
  DSBUFFERDESC desc{DSBUFFERDESC1_SIZE, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
  if (directSound->CreateSoundBuffer(&desc, &primaryBuffer, nullptr) != DS_OK) {
    primaryBuffer = nullptr;
    return;
  }
  // 16-bit stereo at 44100 Hz: 2 channels of 2 bytes make 4 bytes a frame, and 44100 * 4 = 176400
  // bytes a second.
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  primaryBuffer->SetFormat(&format);
}

// Buffers go before the device that made them, and the DLL goes last because its code runs in
// every Release.
DSoundManager::~DSoundManager() {
  FreeAllPlaybacks();
  FreeAllSounds();
  if (primaryBuffer) primaryBuffer->Release();
  if (directSound) {
    if (useFmod && FmodInstance()) FmodInstance()->FSOUND_Close();
    directSound->Release();
    // FMOD is acquired only after the device exists, so without a device there is no reference to
    // give back.
    if (useFmod) ReleaseFmodInstance();
  }
  if (dsoundModule) FreeLibrary(dsoundModule);
}

bool DSoundManager::HasDevice() { return directSound != nullptr; }

int DSoundManager::FindOrLoadSound(const std::string& fileName) {
  for (int id = 0; id < kSlots; ++id) {
    if (sourceNames[id] == fileName) return id;
  }
  // New sounds take empty slots from the top down. If the load fails, the result is -1 and no
  // other slot is tried.
  for (int id = kSlots - 1; id >= 0; --id) {
    if (!buffers[id]) return LoadSoundFile(id, fileName) ? id : -1;
  }
  return -1;
}

// Playbacks already made hold their own duplicates and are not stopped. Clearing the name keeps
// FindOrLoadSound from matching the emptied slot.
void DSoundManager::FreeSound(int id) {
  if (!ValidId(id)) return;
  if (buffers[id]) {
    buffers[id]->Release();
    buffers[id] = nullptr;
    sourceNames[id].clear();
  }
}

void DSoundManager::SetMasterVolume(double v) {
  masterVolume = v;
  for (DSoundInstance* p : playbacks) {
    // Setting the same volume again makes each playback recompute its product with the new master
    // volume.
    if (p) p->SetVolume(p->GetVolume());
  }
}

// Applies to playbacks made later; those already in a channel keep the volume they were given.
bool DSoundManager::SetSlotVolume(int id, double v) {
  if (!ValidId(id)) return false;
  baseVolumes[id] = v;
  return true;
}

bool DSoundManager::SetSlotPan(int id, int p) {
  if (!ValidId(id)) return false;
  basePans[id] = p;
  return true;
}

void DSoundManager::SweepReleasedPlaybacks() {
  for (DSoundInstance*& p : playbacks) {
    if (p && p->IsDisposed()) {
      delete p;
      p = nullptr;
    }
  }
}

int DSoundManager::FindFreePlaybackSlot() {
  const DWORD now = GetTickCount();
  // Sweeps at most about once a second. The unsigned difference stays right when the tick count
  // wraps: from 0xFFFFFF00 to 0x400 is 1280 ms.
  if (static_cast<DWORD>(now - lastSweepTime) > 1000) {
    SweepReleasedPlaybacks();
    lastSweepTime = now;
  }
  for (int i = 0; i < kChannels; ++i) {
    if (!playbacks[i]) return i;
    // Also catches a playback that ended since the last sweep, so its channel can be used at once.
    if (playbacks[i]->IsDisposed()) {
      delete playbacks[i];
      playbacks[i] = nullptr;
      return i;
    }
  }
  return -1;
}

namespace {

// The names the duplicate failures are reported by.
std::string DuplicateFailureName(HRESULT result) {
  switch (result) {
    case E_INVALIDARG: return "DSERR_INVALIDPARAM";
    case E_OUTOFMEMORY: return "DSERR_OUTOFMEMORY";
    case DSERR_ALLOCATED: return "DSERR_ALLOCATED";
    case DSERR_INVALIDCALL: return "DSERR_INVALIDCALL";
    case DSERR_UNINITIALIZED: return "DSERR_UNINITIALIZED";
    default: return DirectXResultName(result);
  }
}

}  // namespace

// Returns null for a bad id, when all channels are busy, or when the device exists but the slot is
// empty. The manager keeps ownership of the result.
SoundInstance* DSoundManager::NewPlayback(int id) {
  if (!ValidId(id)) return nullptr;
  const int channel = FindFreePlaybackSlot();
  if (channel < 0) return nullptr;
  DSoundInstance* instance = nullptr;
  if (directSound) {
    if (!buffers[id]) return nullptr;
    instance = new DSoundInstance(this, buffers[id]);
    if (!instance->HasBuffer()) {
      // A playback that cannot get its buffer is dropped; the game goes on without the sound.
      DebugPrint("DuplicateSoundBuffer failed: %s\n",
                 DuplicateFailureName(instance->DuplicateResult()).c_str());
      delete instance;
      return nullptr;
    }
  } else {
    instance = new DSoundInstance(this, nullptr);
  }
  playbacks[channel] = instance;
  // The slot's pan and volume are copied in now, so later slot changes do not reach this playback.
  instance->SetSlotPan(basePans[id]);
  instance->SetSlotVolume(baseVolumes[id]);
  return instance;
}

void DSoundManager::FreeAllSounds() {
  for (IDirectSoundBuffer*& b : buffers) {
    if (b) {
      b->Release();
      b = nullptr;
    }
  }
}

void DSoundManager::FreeAllPlaybacks() {
  for (DSoundInstance*& p : playbacks) {
    delete p;
    p = nullptr;
  }
}

double DSoundManager::GetMixerVolume() { return WaveOutVolume().Get() / 65535.0; }

void DSoundManager::SetMixerVolume(double v) {
  // Out-of-range volumes end at the nearest limit; a NaN is silence.
  const double scaled = v * 65535.0;
  // 0.5 becomes 32767. A NaN fails both comparisons and falls through to 0.
  const DWORD value = scaled >= 65535.0 ? 65535u : scaled > 0.0 ? static_cast<DWORD>(scaled) : 0u;
  WaveOutVolume().Set(value);
}

void DSoundManager::ReservedHook() {}

void DSoundManager::SetFocusWindow(HWND window, bool) {
  if (directSound) directSound->SetCooperativeLevel(window, DSSCL_NORMAL);
}

void DSoundManager::StopAll() {
  for (DSoundInstance* p : playbacks) {
    if (!p) continue;
    // A plain Stop would clear autoRelease, and those playbacks would then hold their channels
    // until disposed of by hand.
    p->StopKeepingRelease();
  }
}

// Searches from slot 0 upwards, the opposite way to FindOrLoadSound, and returns -1 when every
// slot is taken.
int DSoundManager::FirstFreeSlot() {
  for (int id = 0; id < kSlots; ++id) {
    if (!buffers[id]) return id;
  }
  return -1;
}

int DSoundManager::CountSounds() {
  int n = 0;
  for (IDirectSoundBuffer* b : buffers) n += b != nullptr;
  return n;
}

}  // namespace Wexo
