#pragma once
// The tuning every enemy kind shares: how it hurts the hero and how it bounces a hero that
// knocks it out ([damage]), and the coins it drops ([drop_item]). Each enemy kind's preset
// extends it with its own sections.

#include <cstdint>

#include "game/core/PtrArray.h"
#include "game/world/cPreset.h"

namespace Wexo {

class cEnemyPreset : public cPreset {
 public:
  // Stores the name, then reads [damage] and [drop_item]; a missing key reads 0.
  void Read(const char* name, const char* iniPath) override;

  float mCollDamage = 1.0f;
  float mImpulseVel = 3.0f;
  std::int32_t mImpulseTime = 250;
  float mDamageVelX = 8.0f;
  float mDamageVelY = 8.0f;
  std::int32_t mDropMin = 0;
  std::int32_t mDropDelta = 0;
  // Degrees.
  std::int32_t mDropA0 = 0;
  std::int32_t mDropA1 = 0;
};

cEnemyPreset* GetEnemyPreset(const char* name, PtrArray<cPreset>& presets, const char* iniPath);

}  // namespace Wexo
