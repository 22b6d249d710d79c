#pragma once
// The shared look and talk sound of the tutorial characters of a level, read once per level.

#include "game/world/SoundTable.h"
#include "game/world/cPreset.h"
#include "game/world/sAnimDesc.h"

namespace Wexo {

class cTutorialPreset : public cPreset {
 public:
  static constexpr int kAnimations = 10;
  static constexpr const char* kName = "o_tutorial";
  static constexpr const char* kIniPath = "DATA\\OBJECTS\\TUTORIAL\\tutorial.ini";

  // The name, the ten animation sections in table order and the talk sound "snd_talk".
  void Read(const char* name, const char* iniPath) override;

  sAnimDesc mAnimations[kAnimations];
  PeriodicSound mTalkSound;
};

// The preset of the list, read from its file and appended on first use.
cTutorialPreset* GetTutorialPreset(PtrArray<cPreset>& presets);

}  // namespace Wexo
