#pragma once
// How the effect sprites of the screens read their own layout keys: the layout's C-style
// conversions made safe. A number that is not finite reads 0 and counts that size arrays are
// held to a range large enough for any screen, so no key can make a sprite divide by zero
// through infinity, overflow or ask for unbounded memory.

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/StringUtils.h"
#include "game/screens/layout/sObject.h"
#include "graphics/Point.h"

namespace Wexo {

inline int LayoutInt(const std::string& value) { return AtoiSaturated(value.c_str()); }

// Malformed text reads 0 as atof's does; "inf", "nan" and values beyond a float read 0.
inline float LayoutFloat(const std::string& value) {
  const double parsed = std::strtod(value.c_str(), nullptr);
  const float narrowed = static_cast<float>(std::isfinite(parsed) ? parsed : 0.0);
  return std::isfinite(narrowed) ? narrowed : 0.0f;
}

// Degrees in the layout, radians stored.
inline float LayoutDegrees(const std::string& value) {
  return static_cast<float>(static_cast<double>(LayoutFloat(value)) * 3.14159265358979323846 / 180.0);
}

inline int LayoutCount(const std::string& value, int most) {
  const int count = LayoutInt(value);
  return count < 0 ? 0 : (count > most ? most : count);
}

// The object's rectangle as the float corner and size the meshes take.
inline FPoint LayoutPosition(const sObject& o) { return FPoint{static_cast<float>(o.mX), static_cast<float>(o.mY)}; }
inline FPoint LayoutSize(const sObject& o) { return FPoint{static_cast<float>(o.mWidth), static_cast<float>(o.mHeight)}; }

}  // namespace Wexo
