#pragma once
// The volume control of the system mixer's wave-out line (mixer 0, one channel, 0-65535), open
// while the object lives. Every failure is ignored: an unopened control reads 0 and writes
// nothing.

#include "platform/w32/winmm_mixer.h"

namespace Wexo {

class WaveOutVolume {
 public:
  WaveOutVolume();
  ~WaveOutVolume();
  WaveOutVolume(const WaveOutVolume&) = delete;
  WaveOutVolume& operator=(const WaveOutVolume&) = delete;

  w32::DWORD Get();
  void Set(w32::DWORD value);

 private:
  w32::HMIXER mixer = nullptr;
  w32::DWORD controlId = 0;
  bool ok = false;
};

}  // namespace Wexo
