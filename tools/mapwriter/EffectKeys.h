#pragma once
// Names for the map properties of the effect objects, the walking warriors and the objects that
// hold, throw and roll the hero (pads, rope points, rolling items), per type id, so
// that map descriptions and code name a water plane's depth or a warrior's patrol range instead
// of a tag number. The same tag can mean different things to different types (53 is the light's
// phase, the caustic's start phase and the warrior's first wait; 95 a 16-bit period for the
// waterfall and a 32-bit one for the caustic).

#include <cstdint>
#include <string_view>

#include "tools/mapwriter/MapBuilder.h"

namespace Wexo {

struct EffectKey {
  std::int16_t type;
  const char* name;
  std::int16_t tag;
  MapKind kind;
  // The kind as the description's prop=TAG:KIND:VALUE writes it.
  const char* kindName;
};

// The key of that name for the type; null when the type has none of that name.
const EffectKey* FindEffectKey(std::int16_t type, std::string_view name);

// The value of a key from a number: integers rounded to the nearest and checked against the
// kind's range, floats as they are. False when the number does not fit.
bool EffectKeyValue(const EffectKey& key, double number, MapValue& value);

}  // namespace Wexo
