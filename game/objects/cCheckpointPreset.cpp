/*
 * Fills the animation table from the ini file; the order of the section names fixes the indexes by
 * which cCheckpoint plays them.
 */
#include "game/objects/cCheckpointPreset.h"

namespace Wexo {

void cCheckpointPreset::Read(const char* name, const char* iniPath) {
  cPreset::Read(name, iniPath);
  static constexpr const char* kSections[kAnimations] = {"sleep", "wake_up", "idle1", "idle2",
                                                         "idle3", "idle4",   "idle5", "idle6"};
  for (int k = 0; k < kAnimations; ++k) ReadAnimDesc(iniPath, kSections[k], mAnims[k]);
}

}  // namespace Wexo
