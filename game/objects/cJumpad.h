#pragma once
// A jump pad: throws the hero who touches it (a sphere pad away from its centre), squashes,
// bobs and breathes its corners, and hands its angle and corners to the backs in its folder. A
// turning pad instead carries the hero, who calls Launch when he jumps off.

#include <cstdint>

#include "game/world/HeroViews.h"
#include "game/world/cUnit.h"
#include "game/world/sAnimState.h"

namespace Wexo {

class cJumpadPreset;
class cLevel;

class cJumpad : public cUnit, public TurningPadView {
 public:
  static constexpr std::int16_t kTypeId = kTypeJumpad;
  static constexpr std::uint16_t kTurningCategory = 0x8;
  static constexpr std::uint16_t kSolidCategory = 0x800;
  static constexpr std::uint16_t kDefaultLaunchMs = 300;

  cJumpad() = default;

  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // A kind without a preset leaves the pad inert: no category, nothing attached.
  void Init() override;
  void Draw() override;
  void Update() override;
  // Launches the hero when the pad does not turn and is not active.
  void OnTouch(cInstance* other) override;
  // The angle stays.
  void Reset() override;

  float TurnRate() const override { return mTurnRate; }
  void Launch(cInstance* hero) override;

  // The kind's shared preset, read on first use and appended to the context's list; null for
  // a kind without one or a level without a context.
  static cJumpadPreset* GetJumpadPreset(cLevel* level, std::uint8_t kind);

  std::int16_t mSphereImpulseX = 0;
  std::int16_t mSphereImpulseY = 0;
  std::int16_t mImpulseX = 0;
  std::int16_t mImpulseY = 0;
  std::uint16_t mLaunchMs = kDefaultLaunchMs;
  std::int32_t mActive = 0;
  sAnimState mPlayer;
  std::uint8_t mKind = 0;
  std::int32_t mSquashTimer = 0;
  std::uint16_t mTurnRate = 0;
  // Top-left, top-right, bottom-right, bottom-left.
  FPoint mOffsets[4];
  FPoint mDeformWeights;
  std::int32_t mBreathPhase = 0;
  // Not owned.
  cJumpadPreset* mPreset = nullptr;

 private:
  void PlayIdle();
  void SetActive();
  // The hero's push; false when he refuses it.
  bool PushHero(cInstance* hero, FPoint impulse, FPoint push);
  void ComputeOffsets();
  void CopyToBacks();
};

// (phase + step) mod period, the sign of the remainder following the sum's, as C++'s %; the
// period is not 0.
std::int32_t NextPhase(std::int32_t phase, std::int32_t step, std::int32_t period);

}  // namespace Wexo
