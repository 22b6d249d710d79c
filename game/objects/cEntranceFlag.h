#pragma once
// The flag on the level's exit gate. The gate raises it at the hero's touch; it then plays its
// animation, grows to full size in 500 ms and slides up its box in 1000 ms. The gate breaks once
// the flag's timer reaches 1000 ms.

#include <cstdint>

#include "game/world/cUnit.h"
#include "game/world/sAnimDesc.h"
#include "game/world/sAnimState.h"

namespace Wexo {

class cEntranceFlag : public cUnit {
 public:
  static constexpr std::int16_t kTypeId = kTypeGateFlag;
  static constexpr std::uint32_t kGrowTime = 500;
  static constexpr std::uint32_t kSlideTime = 1000;

  cEntranceFlag();

  void Init() override;
  void Draw() override;
  void Update() override;

  sAnimDesc mAnimation;
  sAnimState mPlayer;
  // Milliseconds since the flag was raised.
  std::uint32_t mTimer = 0;
  // 0 lowered, 1 raised.
  std::uint32_t mFlagState = 0;
  FPoint mFrameOffset;
  FPoint mFrameSize;

 private:
  // The raised flag's current frame, or its first tile repeated when the prototype is tiled.
  void DrawFlag() const;
};

}  // namespace Wexo
