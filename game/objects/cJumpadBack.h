#pragma once
// The second picture of a jump pad (its rear part, often in another layer): it sits in the
// pad's folder, touches nothing, and is turned and bent by the pad every tick.

#include <cstdint>

#include "game/world/cDynamic.h"

namespace Wexo {

class cJumpadBack final : public cDynamic {
 public:
  static constexpr std::int16_t kTypeId = kTypeJumpadBack;

  cJumpadBack() { mCategory = 0; }

  void Draw() override;

  // Top-left, top-right, bottom-right, bottom-left; written by the pad.
  FPoint mOffsets[4];
};

}  // namespace Wexo
