#pragma once
// The application's own two cursors, built from 32 x 32 monochrome masks.

#include "platform/w32/user.h"

namespace Wexo {

// A pointing hand, hot spot (11, 4).
w32::HCURSOR CreateHandCursor();
// A four-way arrow for dragging, hot spot (15, 10).
w32::HCURSOR CreateDragCursor();

}  // namespace Wexo
