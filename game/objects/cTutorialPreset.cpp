/*
 * Loads the animations and talk sound of the tutorial characters from an ini file into one preset
 * kept in a shared list.
 */
#include "game/objects/cTutorialPreset.h"

#include "game/world/cPreset.h"

namespace Wexo {

namespace {

// The order matters: cTutorial plays entry 0 as idle and picks its gestures from the rest.
constexpr const char* kSections[cTutorialPreset::kAnimations] = {
    "idle", "speak0", "speak1", "speak2", "speak3", "speak4", "speak5", "direct_left", "direct_right", "direct_up"};

}  // namespace

void cTutorialPreset::Read(const char* name, const char* iniPath) {
  cPreset::Read(name, iniPath);
  for (int k = 0; k < kAnimations; ++k) ReadAnimDesc(iniPath, kSections[k], mAnimations[k]);
  ReadPeriodicSound(mTalkSound, "snd_talk", iniPath);
}

cTutorialPreset* GetTutorialPreset(PtrArray<cPreset>& presets) {
  return FindOrAppendPreset<cTutorialPreset>(presets, cTutorialPreset::kName, cTutorialPreset::kIniPath);
}

}  // namespace Wexo
