/*
 * Turns named properties of map objects into typed map values. A caller looks up the type and name
 * with FindEffectKey, then passes the row it gets and a number to EffectKeyValue, which checks the
 * number against the row's kind and fills a MapValue. The row's tag is not part of that value, so
 * the caller has to store it alongside. The only state is a constant table, so neither call
 * changes what a later one returns.
 */
#include "tools/mapwriter/EffectKeys.h"

#include <cmath>
#include <limits>

namespace Wexo {

namespace {

// One row per pair of type and name. The same name can have another tag elsewhere: kind is 75 for
// type 1103, 70 for 1102 and 145 for 1107. The last two columns state the same kind twice and must
// be changed together. Row order does not matter while the pairs stay unique.
constexpr EffectKey kEffectKeys[] = {
    {201, "depth", 72, MapKind::kFloat, "float"},
    {202, "depth", 72, MapKind::kFloat, "float"},
    {204, "side", 79, MapKind::kU8, "u8"},
    {204, "sway_period_x", 80, MapKind::kS16, "s16"},
    {204, "sway_period_y", 81, MapKind::kS16, "s16"},
    {204, "sway_x", 82, MapKind::kFloat, "float"},
    {204, "sway_y", 83, MapKind::kFloat, "float"},
    {204, "bend_limit_x", 84, MapKind::kFloat, "float"},
    {204, "bend_limit_y", 85, MapKind::kFloat, "float"},
    {204, "push", 86, MapKind::kFloat, "float"},
    {204, "push_bias", 87, MapKind::kFloat, "float"},
    {204, "stiffness", 88, MapKind::kFloat, "float"},
    {204, "gain", 89, MapKind::kFloat, "float"},
    {204, "damping", 90, MapKind::kFloat, "float"},
    {205, "flow_angle", 92, MapKind::kFloat, "float"},
    {205, "repeat_x", 93, MapKind::kFloat, "float"},
    {205, "repeat_y", 94, MapKind::kFloat, "float"},
    {205, "period", 95, MapKind::kU16, "u16"},
    {205, "alpha", 96, MapKind::kU8, "u8"},
    {210, "phase", 53, MapKind::kU32, "u32"},
    {210, "pulse_red", 147, MapKind::kS32, "s32"},
    {210, "pulse_green", 148, MapKind::kS32, "s32"},
    {210, "pulse_blue", 149, MapKind::kS32, "s32"},
    {210, "pulse_alpha", 150, MapKind::kS32, "s32"},
    {210, "pulse_add_red", 151, MapKind::kS32, "s32"},
    {210, "pulse_add_green", 152, MapKind::kS32, "s32"},
    {210, "pulse_add_blue", 153, MapKind::kS32, "s32"},
    {210, "period", 155, MapKind::kU32, "u32"},
    {210, "dim", 156, MapKind::kU8, "u8"},
    {214, "off", 145, MapKind::kU8, "u8"},
    {1103, "kind", 75, MapKind::kU8, "u8"},
    {1103, "order", 157, MapKind::kU16, "u16"},
    {1118, "kind", 75, MapKind::kU8, "u8"},
    {1107, "kind_value", 53, MapKind::kU32, "u32"},
    {1107, "patrol_x", 54, MapKind::kS16, "s16"},
    {1107, "patrol_y", 55, MapKind::kS16, "s16"},
    {1107, "idle_time", 140, MapKind::kU32, "u32"},
    {1107, "kind", 145, MapKind::kU8, "u8"},
    {1127, "phase", 53, MapKind::kU32, "u32"},
    {1127, "amplitude", 54, MapKind::kU16, "u16"},
    {1127, "scale_x", 93, MapKind::kFloat, "float"},
    {1127, "scale_y", 94, MapKind::kFloat, "float"},
    {1127, "period", 95, MapKind::kU32, "u32"},
    {1102, "sphere_impulse_x", 67, MapKind::kS16, "s16"},
    {1102, "sphere_impulse_y", 68, MapKind::kS16, "s16"},
    {1102, "launch_ms", 69, MapKind::kU16, "u16"},
    {1102, "kind", 70, MapKind::kU8, "u8"},
    {1102, "impulse_x", 102, MapKind::kS16, "s16"},
    {1102, "impulse_y", 103, MapKind::kS16, "s16"},
    {1102, "turn_rate", 136, MapKind::kU16, "u16"},
    {1109, "link", 99, MapKind::kU32, "u32"},
    {1109, "rigid", 100, MapKind::kFlag, "flag"},
    {1109, "swinging", 101, MapKind::kFlag, "flag"},
    {1111, "kind", 145, MapKind::kU8, "u8"},
    {1111, "delay", 53, MapKind::kU32, "u32"},
    {1111, "push_x", 112, MapKind::kS16, "s16"},
    {1111, "push_y", 113, MapKind::kS16, "s16"},
    {1111, "push_ms", 114, MapKind::kU32, "u32"},
    {1112, "kind", 145, MapKind::kU8, "u8"},
    {1123, "kind", 145, MapKind::kU8, "u8"},
};

// The limits of integers up to 32 bits are exact as doubles. A NaN compares false and so does not
// fit.
template <typename T>
bool Fits(double number) {
  return number >= static_cast<double>(std::numeric_limits<T>::min()) &&
         number <= static_cast<double>(std::numeric_limits<T>::max());
}

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed.
const EffectKey* FindEffectKey(std::int16_t type, std::string_view name) {
  for (const EffectKey& key : kEffectKeys) {
    if (key.type == type && name == key.name) return &key;
  }
  return nullptr;
}

bool EffectKeyValue(const EffectKey& key, double number, MapValue& value) {
  if (key.kind == MapKind::kFloat) {
    // Checked before the cast, since converting a double beyond float's range is undefined.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) return false;
    value = MapValue::Real(MapKind::kFloat, static_cast<float>(number));
    return true;
  }
  // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  // Rounding comes before the range check, so 255.4 fits kU8 as 255, while 255.6 becomes 256 and
  // does not.
  const double rounded = std::nearbyint(number);
  bool fits = false;
  switch (key.kind) {
    case MapKind::kS32: fits = Fits<std::int32_t>(rounded); break;
    case MapKind::kS16: fits = Fits<std::int16_t>(rounded); break;
    case MapKind::kU8: fits = Fits<std::uint8_t>(rounded); break;
    case MapKind::kU32: fits = Fits<std::uint32_t>(rounded); break;
    case MapKind::kU16: fits = Fits<std::uint16_t>(rounded); break;
    case MapKind::kFlag: fits = rounded == 0 || rounded == 1; break;
    // Kinds without a case above are refused.
    default: break;
  }
  // On failure value is left as it was.
  if (!fits) return false;
  value = MapValue::Integer(key.kind, static_cast<std::int64_t>(rounded));
  return true;
}

}  // namespace Wexo
