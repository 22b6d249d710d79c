/*
 * Fills the tuning shared by the enemy kinds from an INI file and hands the lookup of such a
 * preset in a list to FindOrAppendPreset.
 */
#include "game/enemies/cEnemyPreset.h"

namespace Wexo {

void cEnemyPreset::Read(const char* name, const char* iniPath) {
  cPreset::Read(name, iniPath);
  // Each read overwrites the member's initial value, so a missing impulse_vel ends as 0 and not as
  // 3.
  mCollDamage = ReadPresetFloat(iniPath, "damage", "coll_damage");
  mImpulseVel = ReadPresetFloat(iniPath, "damage", "impulse_vel");
  mImpulseTime = ReadPresetTruncated(iniPath, "damage", "impulse_time");
  mDamageVelX = ReadPresetFloat(iniPath, "damage", "damage_vel_x");
  mDamageVelY = ReadPresetFloat(iniPath, "damage", "damage_vel_y");
  mDropMin = ReadPresetInt(iniPath, "drop_item", "min");
  mDropDelta = ReadPresetInt(iniPath, "drop_item", "delta");
  mDropA0 = ReadPresetInt(iniPath, "drop_item", "a0");
  mDropA1 = ReadPresetInt(iniPath, "drop_item", "a1");
}

cEnemyPreset* GetEnemyPreset(const char* name, PtrArray<cPreset>& presets, const char* iniPath) {
  return FindOrAppendPreset<cEnemyPreset>(presets, name, iniPath);
}

}  // namespace Wexo
