#pragma once
// A floating mine on a closed path (an ellipse, a line or a point): the hero, a fish or a bird
// touching it sets it off, and the blast hurts and pushes every hero, fish and bird near it.

#include <cstdint>

#include "game/world/cActionUnit.h"
#include "game/world/cPreset.h"
#include "game/world/sAnimDesc.h"

namespace Wexo {

// The one animation every mine of a level shares.
class cMinePreset : public cPreset {
 public:
  void Read(const char* name, const char* iniPath) override;
  sAnimDesc mIdle{};
};

class cContext;
// The level's shared mine preset; null without a context or memory.
cMinePreset* GetMinePreset(cContext* context);

class cMine : public cActionUnit {
 public:
  // Within this distance of the mine's centre the blast reaches (150 px, squared).
  static constexpr float kBlastRadiusSq = 22500.0f;
  // Nearer than this the push is as strong as at this distance.
  static constexpr float kNearestPush = 30.0f;

  // Tag 53 the phase, 54 and 55 the amplitudes, 158 and 159 the periods.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override;
  void Update() override;
  void Move() override;
  void OnTouch(cInstance* other) override;
  // The whole path widened by the local box.
  void GetWorldBox(FPoint& min, FPoint& max) const override;
  void Reset() override;

  FPoint PathPosition() const;
  // Hurts and pushes every awake hero, fish and bird within the radius.
  void Blast();

  std::int16_t mAmplitudeX = 0;
  std::int16_t mAmplitudeY = 0;
  std::int16_t mPeriodX = 0;
  std::int16_t mPeriodY = 0;
  std::uint32_t mPhase = 0;
  std::uint32_t mClock = 0;
  cMinePreset* mPreset = nullptr;
};

// The blast's push on a unit at `d` from the mine's centre (|d|^2 below the radius squared).
FPoint MinePush(FPoint d);

}  // namespace Wexo
