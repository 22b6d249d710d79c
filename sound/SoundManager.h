#pragma once
// The sound effect interfaces: 256 numbered sound slots and up to 32 playing instances. Volumes
// are doubles 0-1 (factors multiply), pans DirectSound pan units (-10000 left .. 10000 right).

#include <string>

#include "platform/w32/types.h"

namespace w32 {
struct HWND__;
using HWND = HWND__*;
}  // namespace w32

namespace Wexo {

// One playback. The manager owns it: callers keep a borrowed pointer, stop using it after
// Dispose, and forget a one-shot once it plays.
class SoundInstance {
 public:
  virtual ~SoundInstance() = default;
  virtual void Dispose() = 0;
  virtual void SetSlotVolume(double volume) = 0;
  virtual void SetSlotPan(int pan) = 0;
  virtual void ShiftPitch(double semitones) = 0;
  virtual void SetVolume(double volume) = 0;
  virtual void SetPan(int pan) = 0;
  virtual bool Play(bool looping, bool autoRelease) = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() = 0;
  virtual bool IsDisposed() = 0;
  virtual double GetVolume() = 0;
};

class SoundManager {
 public:
  virtual ~SoundManager() = default;
  virtual bool HasDevice() = 0;
  virtual int FindOrLoadSound(const std::string& fileName) = 0;
  virtual bool LoadSoundFile(int id, const std::string& fileName) = 0;
  virtual void FreeSound(int id) = 0;
  virtual void SetMasterVolume(double volume) = 0;
  virtual bool SetSlotVolume(int id, double volume) = 0;
  virtual bool SetSlotPan(int id, int pan) = 0;
  virtual SoundInstance* NewPlayback(int id) = 0;
  virtual void FreeAllSounds() = 0;
  virtual void FreeAllPlaybacks() = 0;
  virtual double GetMixerVolume() = 0;
  virtual void SetMixerVolume(double volume) = 0;
  virtual void ReservedHook() = 0;
  virtual void SetFocusWindow(w32::HWND window, bool flag) = 0;
  virtual void StopAll() = 0;
  virtual int FirstFreeSlot() = 0;
  virtual int CountSounds() = 0;
};

}  // namespace Wexo
