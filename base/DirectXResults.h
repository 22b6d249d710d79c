#pragma once
// Names of DirectDraw, Direct3D and DirectSound result codes for error texts.

#include <string>

#include "platform/w32/types.h"

namespace Wexo {

// The name of a known failure code ("DDERR_SURFACELOST"); any other value, success included,
// as lower-case hexadecimal without prefix ("887601ff", "0").
std::string DirectXResultName(w32::HRESULT result);

}  // namespace Wexo
