#pragma once
// The animations every checkpoint of a level shares: asleep, waking, and six idles.

#include "game/world/cPreset.h"
#include "game/world/sAnimDesc.h"

namespace Wexo {

class cCheckpointPreset : public cPreset {
 public:
  static constexpr int kAnimations = 8;
  static constexpr const char* kName = "o_checkpoint";
  static constexpr const char* kIniPath = "DATA\\OBJECTS\\CHECKPOINT\\checkpoint.ini";

  void Read(const char* name, const char* iniPath) override;

  // "sleep", "wake_up", "idle1" to "idle6".
  sAnimDesc mAnims[kAnimations];
};

}  // namespace Wexo
