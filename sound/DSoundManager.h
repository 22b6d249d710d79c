#pragma once
// The DirectSound sound manager: slots of static buffers decoded once (SoundDecoding.cpp), and
// channels of playbacks, each on its own duplicate of a slot's buffer. Without a window or a
// device it keeps nothing and hands out silent playbacks, so callers work unchanged.

#include <cstdint>
#include <string>

#include "platform/dx/dsound.h"
#include "sound/SoundManager.h"

namespace Wexo {

class DSoundManager;

// The DirectSound attenuation (hundredths of a decibel, -10000 silent) of a 0-1 volume.
int VolumeToAttenuation(double volume);

class DSoundInstance : public SoundInstance {
 public:
  // With a source buffer (and a device), plays a duplicate of it; when making the duplicate
  // fails the instance has no buffer and DuplicateResult tells why.
  DSoundInstance(DSoundManager* manager, w32::IDirectSoundBuffer* source);
  ~DSoundInstance() override;

  void Dispose() override;
  void SetSlotVolume(double volume) override;
  void SetSlotPan(int pan) override;
  void ShiftPitch(double semitones) override;
  void SetVolume(double volume) override;
  void SetPan(int pan) override;
  bool Play(bool looping, bool autoRelease) override;
  void Stop() override;
  bool IsPlaying() override;
  bool IsDisposed() override;
  double GetVolume() override;

  // Stop, keeping the autoRelease flag as it was (StopAll).
  void StopKeepingRelease() {
    const bool keep = autoRelease;
    Stop();
    autoRelease = keep;
  }

  w32::HRESULT DuplicateResult() const { return duplicateResult; }
  bool HasBuffer() const { return buffer != nullptr; }

 private:
  void ApplyVolume();
  void ApplyPan();

  DSoundManager* manager;
  w32::IDirectSoundBuffer* sourceBuffer;
  w32::IDirectSoundBuffer* buffer = nullptr;
  bool autoRelease = false;
  bool started = false;
  bool released = false;
  int basePan = 0;
  double baseVolume = 1.0;
  int pan = 0;
  double volume = 1.0;
  std::uint32_t baseFrequency = 44100;
  w32::HRESULT duplicateResult = 0;
};

class DSoundManager : public SoundManager {
 public:
  static constexpr int kSlots = 256;
  static constexpr int kChannels = 32;

  DSoundManager(w32::HWND window, bool useFmod);
  ~DSoundManager() override;
  DSoundManager(const DSoundManager&) = delete;
  DSoundManager& operator=(const DSoundManager&) = delete;

  bool HasDevice() override;
  int FindOrLoadSound(const std::string& fileName) override;
  bool LoadSoundFile(int id, const std::string& fileName) override;
  void FreeSound(int id) override;
  void SetMasterVolume(double volume) override;
  bool SetSlotVolume(int id, double volume) override;
  bool SetSlotPan(int id, int pan) override;
  SoundInstance* NewPlayback(int id) override;
  void FreeAllSounds() override;
  void FreeAllPlaybacks() override;
  double GetMixerVolume() override;
  void SetMixerVolume(double volume) override;
  void ReservedHook() override;
  void SetFocusWindow(w32::HWND window, bool flag) override;
  void StopAll() override;
  int FirstFreeSlot() override;
  int CountSounds() override;

  // The decoders and the cache writer (SoundDecoding.cpp); each fills slot `id` from one file
  // and reports whether the whole sound was read. A failure leaves the slot empty.
  bool ReadWaveFile(int id, const std::string& path);
  bool DecodeMp3File(int id, const std::string& path);
  bool DecodeOggFile(int id, const std::string& path);
  bool ReadAuFile(int id, const std::string& path);
  bool WriteCacheWave(const std::string& cachePath, int id, const std::string& sourcePath);

  double MasterVolume() const { return masterVolume; }
  w32::IDirectSound* Device() const { return directSound; }
  w32::IDirectSoundBuffer* SlotBuffer(int id) const { return ValidId(id) ? buffers[id] : nullptr; }
  std::uint32_t DecodedSize(int id) const { return ValidId(id) ? decodedSizes[id] : 0; }

  static bool ValidId(int id) { return id >= 0 && id < kSlots; }

 private:
  int FindFreePlaybackSlot();
  void SweepReleasedPlaybacks();
  // Makes slot `id`'s static buffer for `bytes` bytes of PCM; false when DirectSound refuses.
  bool MakeSlotBuffer(int id, unsigned channels, std::uint32_t rate, unsigned bits,
                      std::uint64_t bytes);
  // Releases a half-made slot after a failed decode.
  void DropSlot(int id);

  w32::IDirectSoundBuffer* buffers[kSlots] = {};
  std::string sourceNames[kSlots];
  w32::IDirectSoundBuffer* primaryBuffer = nullptr;
  std::uint32_t decodedSizes[kSlots] = {};
  double baseVolumes[kSlots];
  int basePans[kSlots] = {};
  DSoundInstance* playbacks[kChannels] = {};
  double masterVolume = 1.0;
  std::uint32_t lastSweepTime = 0;
  w32::IDirectSound* directSound = nullptr;
  bool useFmod = false;
  w32::HMODULE dsoundModule = nullptr;
};

}  // namespace Wexo
