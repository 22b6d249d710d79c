#pragma once
// The float properties of the effect objects: a value read from a map that is not finite (NaN
// or an infinity, possible in binary form) is stored as the field's default, so that no later
// division, sine or comparison sees it.

#include <cmath>

#include "game/core/Properties.h"

namespace Wexo {

inline void TransferFiniteFloat(bool read, bool text, cStream& stream, float& value, float fallback) {
  TransferFloat(read, text, stream, value);
  if (read && !std::isfinite(value)) value = fallback;
}

}  // namespace Wexo
