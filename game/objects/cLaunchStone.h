#pragma once
// A stone thrown by a warrior: it flies without the walls' sweep, ignores its thrower, passes
// through enemies but hits those it moves toward, and ends when it leaves the active area.

#include "game/objects/cRollingStone.h"

namespace Wexo {

class cLaunchStone : public cRollingStone {
 public:
  static constexpr std::int16_t kTypeId = kTypeLaunchStone;
  static constexpr std::uint16_t kCategory = 0x1000;
  static constexpr std::uint16_t kTouchMask = 0x1077;
  static constexpr std::uint16_t kSolidMask = 0x1073;
  static constexpr const char* kImage = "DATA\\DESIGN4\\stone1.tga";
  static constexpr std::uint16_t kKeepAliveTicks = 25;

  cLaunchStone();

  void Init() override;
  void Move() override;
  void OnTouch(cInstance* other) override;
  void Deactivate() override;
  void Forget(cInstance* other) override;
  // Only the position: the throw's state survives an activation.
  void Reset() override { cUnit::Reset(); }

  // Both boxes become the image's tile size times the ratio, centred on the position.
  void SetSizeRatio(FPoint ratio);

  // Not owned.
  cInstance* mThrower = nullptr;
  float mImageW = -1.0f;
  float mImageH = -1.0f;
};

}  // namespace Wexo
