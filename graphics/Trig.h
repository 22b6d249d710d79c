#pragma once
// Single-precision cosine and sine, the double result rounded once to float, so that every
// build turns an angle into the same matrix.

namespace Wexo {

float Cosf(float angle);
float Sinf(float angle);

}  // namespace Wexo
