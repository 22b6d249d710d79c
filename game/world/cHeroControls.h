#pragma once
// The hero's input record: the screens write key slots with the game time, the hero reads
// them in its update. A plain second base of the hero, without virtual operations.

#include <cstdint>

namespace Wexo {

struct HeroKey {
  // Game time (ms) of the latest press or release.
  std::uint32_t mTime = 0;
  std::uint8_t mDown = 0;
};

class cHeroControls {
 public:
  // Left, right, up, down, jump, left mouse button, slink, right mouse button, walk.
  static constexpr int kKeySlots = 9;

  HeroKey mKeys[kKeySlots];
};

}  // namespace Wexo
