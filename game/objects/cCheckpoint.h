#pragma once
// A checkpoint: an animated figure that sleeps until the hero first touches it, then wakes up,
// idles at random, and from then on is where the hero restarts after a lost life.

#include <cstdint>

#include "game/world/cActionUnit.h"

namespace Wexo {

class cCheckpointPreset;

class cCheckpoint : public cActionUnit {
 public:
  static constexpr std::int16_t kTypeId = kTypeCheckpoint;
  static constexpr std::uint16_t kCategory = 0x8;

  cCheckpoint() { mCategory = kCategory; }

  void Init() override;
  void Update() override;
  void OnTouch(cInstance* other) override;

  std::uint8_t mWoken = 0;
  // Owned by the context's preset list.
  cCheckpointPreset* mPreset = nullptr;
};

}  // namespace Wexo
