#pragma once
// The program-wide values of the game put back as a fresh process has them, before and after a
// run, so that runs in one process start alike.

#include "game/screens/menus/GameGlobals.h"
#include "game/core/GameRandom.h"
#include "game/core/IniReader.h"
#include "game/core/QuadDrawing.h"
#include "game/core/TextureCache.h"
#include "game/world/LoadProgress.h"
#include "game/world/SoundTable.h"
#include "game/world/cContext.h"
#include "graphics/Graphics.h"

namespace Wexo::headless {

struct GameGlobalsReset {
  GameGlobalsReset() { Reset(); }
  ~GameGlobalsReset() { Reset(); }
  static void Reset() {
    Wexo::gGameRandom = Wexo::GameRandom();
    Wexo::gDrawRandom = Wexo::GameRandom();
    Wexo::gLoadingDone = 0;
    Wexo::gGamePaused = 0;
    Wexo::gSavedPause = 0;
    Wexo::gCurrentTrack = -1;
    Wexo::gPreviousTrack = -1;
    Wexo::gCursorImageIndex = 1;
    Wexo::gFadeLevel = 255;
    Wexo::gTestMapPath.clear();
    Wexo::gRunningLevel = nullptr;
    Wexo::gLevelGeneration = 0;
    Wexo::gLevelGraphics = nullptr;
    Wexo::gLevelDrawTransform = Wexo::LevelDrawTransform();
    // A level load reports only changes: a value left by an earlier run would add a frame.
    Wexo::LevelLoadProgress = 0;
    // Normally freed with the application's services; a run without them frees them here.
    Wexo::FreeSoundTable();
    Wexo::FreeTextureCache();
    Wexo::IniFreeCache();
  }
};

}  // namespace Wexo::headless
