#pragma once
// The developer keys: statistics, the 3D switch, slow motion and single stepping. The
// application's `HandleDebugKey` is defined with them.

namespace Wexo {

// The system sound played when changed tunable constants were read again.
inline constexpr const char* kReloadSoundFile = "c:\\windows\\media\\Windows XP Menu Command.wav";

}  // namespace Wexo
