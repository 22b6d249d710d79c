/*
 * Fills both tables in one pass; lookups before it read zero.
 */
#include "graphics/Trig.h"

#include <cmath>

namespace Wexo {

float gCosTable[kTrigTableSize];
float gSinTable[kTrigTableSize];

void InitTrigTables() {
  for (int i = 0; i < kTrigTableSize; ++i) {
    // Computed in double, then narrowed once; i = 256 gives about 1.570795.
    const float angle = static_cast<float>(2.0 * i * 3.14159 / kTrigTableSize);
    gCosTable[i] = Cosf(angle);
    gSinTable[i] = Sinf(angle);
  }
}

}  // namespace Wexo
