#pragma once
// Single-precision cosine and sine, the double result rounded once to float, so that every
// build turns an angle into the same matrix; and the game's 1024-step tables of both.

#include <cmath>

namespace Wexo {

// Inline, so that a caller taking both of one angle gets them from one sincos call.
inline float Cosf(float angle) { return static_cast<float>(std::cos(static_cast<double>(angle))); }
inline float Sinf(float angle) { return static_cast<float>(std::sin(static_cast<double>(angle))); }

// One full turn in 1024 steps. Users index with an angle in those steps masked with
// kTrigTableMask.
constexpr int kTrigTableSize = 1024;
constexpr int kTrigTableMask = kTrigTableSize - 1;
// Entry i: the cosine and sine of (float)(2 i x 3.14159 / 1024); pi is deliberately 3.14159,
// not full precision. Filled once by InitTrigTables (the loading thread, before any level
// runs) and only read afterwards.
extern float gCosTable[kTrigTableSize];
extern float gSinTable[kTrigTableSize];
void InitTrigTables();

}  // namespace Wexo
