#pragma once
// A checkpoint: an animated unit among the bonuses' collision category. Only its construction so
// far; its behaviour comes with the checkpoint's item.

#include "game/world/cActionUnit.h"

namespace Wexo {

class cCheckpoint : public cActionUnit {
 public:
  static constexpr std::uint16_t kCategory = 0x8;

  cCheckpoint() { mCategory = kCategory; }
};

}  // namespace Wexo
