#include "tools/mapwriter/EffectKeys.h"

#include <cmath>
#include <limits>

namespace Wexo {

namespace {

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
    {206, "kind", 145, MapKind::kU8, "u8"},
    {1110, "travel_x", 104, MapKind::kS16, "s16"},
    {1110, "travel_y", 105, MapKind::kS16, "s16"},
    {1110, "down_time", 106, MapKind::kU16, "u16"},
    {1110, "back_time", 107, MapKind::kU16, "u16"},
    {1110, "hold_time", 108, MapKind::kU16, "u16"},
    {1110, "wait_time", 109, MapKind::kU16, "u16"},
    {1110, "start_offset", 110, MapKind::kU16, "u16"},
    {1110, "start_state", 111, MapKind::kU8, "u8"},
    {1113, "accel_x", 112, MapKind::kS16, "s16"},
    {1113, "accel_y", 113, MapKind::kS16, "s16"},
    {1113, "spin", 115, MapKind::kU8, "u8"},
    {1113, "bounce", 116, MapKind::kU8, "u8"},
    {1113, "max_speed", 117, MapKind::kS16, "s16"},
    {1113, "trigger_time", 119, MapKind::kS32, "s32"},
    {1113, "rearm_delay", 120, MapKind::kS32, "s32"},
    {1113, "grow_time", 121, MapKind::kS32, "s32"},
    {1113, "fuse", 122, MapKind::kS32, "s32"},
    {1113, "shake_time", 123, MapKind::kS32, "s32"},
    {1113, "launch_x", 124, MapKind::kS16, "s16"},
    {1113, "launch_y", 125, MapKind::kS16, "s16"},
    {1113, "shake_x", 126, MapKind::kS16, "s16"},
    {1113, "shake_y", 127, MapKind::kS16, "s16"},
    {1113, "trigger_range_x", 128, MapKind::kS16, "s16"},
    {1113, "trigger_range_y", 129, MapKind::kS16, "s16"},
    {1113, "keep_part", 130, MapKind::kU8, "u8"},
    {1113, "burst_count", 131, MapKind::kU16, "u16"},
    {1113, "pause_time", 132, MapKind::kU32, "u32"},
    {1113, "random_x", 133, MapKind::kS16, "s16"},
    {1113, "random_y", 134, MapKind::kS16, "s16"},
    {1113, "kickable", 135, MapKind::kU8, "u8"},
    {1113, "kind", 145, MapKind::kU8, "u8"},
    {1119, "kind_value", 53, MapKind::kU32, "u32"},
    {1119, "patrol_x", 54, MapKind::kS16, "s16"},
    {1119, "patrol_y", 55, MapKind::kS16, "s16"},
    {1119, "kind", 139, MapKind::kU8, "u8"},
    {1119, "wait", 140, MapKind::kU16, "u16"},
    {1119, "period", 141, MapKind::kU16, "u16"},
    {1122, "kind_value", 53, MapKind::kU32, "u32"},
    {1122, "patrol_x", 54, MapKind::kS16, "s16"},
    {1122, "patrol_y", 55, MapKind::kS16, "s16"},
    {1122, "kind", 139, MapKind::kU8, "u8"},
    {1122, "wait", 140, MapKind::kU16, "u16"},
    {1122, "period", 141, MapKind::kU16, "u16"},
    {1119, "boost_reach", 142, MapKind::kU16, "u16"},
    {1119, "jump_power", 67, MapKind::kU16, "u16"},
    {1119, "jump_height", 146, MapKind::kS16, "s16"},
    {1124, "phase", 53, MapKind::kU32, "u32"},
    {1124, "amplitude_x", 54, MapKind::kS16, "s16"},
    {1124, "amplitude_y", 55, MapKind::kS16, "s16"},
    {1124, "period_x", 158, MapKind::kS16, "s16"},
    {1124, "period_y", 159, MapKind::kS16, "s16"},
    {213, "speed_x", 124, MapKind::kFloat, "float"},
    {213, "speed_y", 125, MapKind::kFloat, "float"},
    {213, "sway_period_x", 165, MapKind::kS32, "s32"},
    {213, "sway_period_y", 166, MapKind::kS32, "s32"},
    {213, "sway_x", 167, MapKind::kFloat, "float"},
    {213, "sway_y", 168, MapKind::kFloat, "float"},
    {1101, "first_wait", 53, MapKind::kU32, "u32"},
    {1101, "offset_x", 54, MapKind::kS16, "s16"},
    {1101, "offset_y", 55, MapKind::kS16, "s16"},
    {1101, "trip_time", 56, MapKind::kS32, "s32"},
    {1101, "wait_for_hero", 57, MapKind::kU8, "u8"},
    {1101, "sag_depth", 58, MapKind::kS16, "s16"},
    {1101, "sag_time", 59, MapKind::kS32, "s32"},
    {1101, "easing", 60, MapKind::kS16, "s16"},
    {1101, "end_wait", 61, MapKind::kS32, "s32"},
    {1101, "grow_x", 62, MapKind::kS16, "s16"},
    {1101, "grow_y", 63, MapKind::kS16, "s16"},
    {1101, "fade", 64, MapKind::kU8, "u8"},
    {1101, "use_path", 65, MapKind::kU8, "u8"},
    {1101, "mirror", 66, MapKind::kU8, "u8"},
    {1116, "byte", 145, MapKind::kU8, "u8"},
    {1117, "shake_x", 126, MapKind::kS16, "s16"},
    {1117, "shake_y", 127, MapKind::kS16, "s16"},
    {1117, "fall_delay", 137, MapKind::kU32, "u32"},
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

template <typename T>
bool Fits(double number) {
  return number >= static_cast<double>(std::numeric_limits<T>::min()) &&
         number <= static_cast<double>(std::numeric_limits<T>::max());
}

}  // namespace

const EffectKey* FindEffectKey(std::int16_t type, std::string_view name) {
  for (const EffectKey& key : kEffectKeys) {
    if (key.type == type && name == key.name) return &key;
  }
  return nullptr;
}

bool EffectKeyValue(const EffectKey& key, double number, MapValue& value) {
  if (key.kind == MapKind::kFloat) {
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) return false;
    value = MapValue::Real(MapKind::kFloat, static_cast<float>(number));
    return true;
  }
  const double rounded = std::nearbyint(number);
  bool fits = false;
  switch (key.kind) {
    case MapKind::kS32: fits = Fits<std::int32_t>(rounded); break;
    case MapKind::kS16: fits = Fits<std::int16_t>(rounded); break;
    case MapKind::kU8: fits = Fits<std::uint8_t>(rounded); break;
    case MapKind::kU32: fits = Fits<std::uint32_t>(rounded); break;
    case MapKind::kU16: fits = Fits<std::uint16_t>(rounded); break;
    case MapKind::kFlag: fits = rounded == 0 || rounded == 1; break;
    default: break;
  }
  if (!fits) return false;
  value = MapValue::Integer(key.kind, static_cast<std::int64_t>(rounded));
  return true;
}

}  // namespace Wexo
