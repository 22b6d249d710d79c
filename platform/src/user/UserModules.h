#pragma once
// The modules of the window layer: "user32.dll", "ddraw.dll" (its exports come with the display)
// and "version.dll".

#include "platform/src/modules/ModuleTable.h"

namespace w32::detail {

ModuleDefinition User32Module();
ModuleDefinition DDrawModule();
ModuleDefinition VersionModule();

}  // namespace w32::detail
