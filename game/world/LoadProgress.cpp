/*
 * Stores each changed load value before calling the listener, so a redraw inside the call sees it.
 */
#include "game/world/LoadProgress.h"

namespace Wexo {

int LevelLoadProgress = 0;
LoadProgressListener* gLoadProgressListener = nullptr;

void ReportLoadProgress(int value) {
  if (value == LevelLoadProgress) return;
  LevelLoadProgress = value;
  if (gLoadProgressListener != nullptr) gLoadProgressListener->OnLoadProgress(value);
}

}  // namespace Wexo
