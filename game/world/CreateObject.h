#pragma once
// The level-object factory: a new, default-constructed object of the class of a type id.

#include <cstdint>

namespace Wexo {

class cInstance;

// Null when memory runs out. Unknown ids give a plain cDynamic.
cInstance* CreateObject(std::int16_t type);

}  // namespace Wexo
