#pragma once
// The virtual libraries of the audio layer, for the module table.

#include "platform/src/modules/ModuleTable.h"

namespace plat::audio {

w32::detail::ModuleDefinition DSoundModule();
// "bass.dll" in its newer interface, or in its older one (fewer exports, older BASS_Init and
// BASS_MusicLoad).
w32::detail::ModuleDefinition BassModule(bool olderInterface = false);
w32::detail::ModuleDefinition FmodModule();

}  // namespace plat::audio
