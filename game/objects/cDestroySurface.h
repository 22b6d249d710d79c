#pragma once
// A breaking piece of a platform. The pieces of one surface sit in one folder: a hard strike on
// any of them is handed to the whole group, the crack grows on all alike, and after the third
// strike the group vanishes and the collision edges of its solid pieces are switched off.

#include <cstdint>

#include "game/world/cDynamic.h"

namespace Wexo {

class cDestroySurface : public cDynamic {
 public:
  static constexpr std::int16_t kTypeId = kTypeBreakingSurface;
  static constexpr std::int32_t kStrikes = 3;
  // Milliseconds of crack growth of a complete crack.
  static constexpr std::int32_t kCrackFull = 500;
  static constexpr int kCrackCells = 9;

  cDestroySurface() { mCategory = 0; }

  void Init() override;
  void Draw() override;
  void Update() override;
  // A shared strike goes to the topmost folder, which hands it to every piece once (share
  // clear). Always false: the strike is never reported as taken.
  bool Hit(float amount, cInstance* source, FPoint push, int share) override;

  // The cell of the crack strip that the progress shows.
  int CrackCell() const;

  std::int32_t mHitsLeft = 0;
  std::int32_t mCrackTarget = 0;
  std::int32_t mCrackProgress = 0;
  // Shared, owned by the texture cache.
  Image* mCrackImage = nullptr;
};

}  // namespace Wexo
