#include "graphics/Trig.h"

#include <cmath>

namespace Wexo {

float Cosf(float angle) { return static_cast<float>(std::cos(static_cast<double>(angle))); }

float Sinf(float angle) { return static_cast<float>(std::sin(static_cast<double>(angle))); }

}  // namespace Wexo
