#pragma once
// Whether another process still runs, for the sweeps of temporary files left by killed runs.

namespace plat {

// Whether a process with this id runs now (one of another user counts as running): temporary
// files that carry their writer's process id are removed once that process has gone.
bool ProcessRunning(unsigned long pid);

}  // namespace plat
