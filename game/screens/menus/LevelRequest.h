#pragma once
// The next level to play: written by the world map and the main menu's new game, read by the
// loading screens when they build the level play screen.

#include <string>

namespace Wexo {

struct LevelRequest {
  std::string mapPath;
  // A map point's name holds up to 128 characters; the string keeps all of them.
  std::string tutorialName;
  bool bonusLevel = false;
  bool lastLevelOfTrack = false;
  bool lastLevelOfGame = false;
};

extern LevelRequest gLevelRequest;

// The scene fade has come to rest (also when the application has none): the loading screens
// and the world map act only then.
bool SceneFadeIsIdle();

}  // namespace Wexo
