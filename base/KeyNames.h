#pragma once
// Display names of Windows virtual-key codes, for the key-binding screens.

#include <string>

namespace Wexo {

// Codes 48-90 give their character, 179-224 the character of the code minus 128 (186 gives
// ':'), others the name of the virtual-key constant without its prefix ("NUMPAD0", "F24");
// a code with none of these gives "UNKNOWN".
std::string VirtualKeyName(int code);

}  // namespace Wexo
