#pragma once
// The next level to play: written by the world map and the main menu's new game, read by the
// loading screens when they build the level play screen.

#include <string>

namespace Wexo {

class cGame;

struct LevelRequest {
  std::string mapPath;
  // A map point's name holds up to 128 characters; the string keeps all of them.
  std::string tutorialName;
  bool bonusLevel = false;
  bool lastLevelOfTrack = false;
  bool lastLevelOfGame = false;
};

extern LevelRequest gLevelRequest;

// The level play screen built for play; null until a loading screen built one. Not owned: the
// application keeps it as screen 15.
extern cGame* gCurrentGame;

// The level play screen on "mnGame" for the request; the level loads before it returns. The
// one place where the loading screens build it.
cGame* BuildGameScreen(const LevelRequest& request);

// The scene fade has come to rest (also when the application has none): the loading screens
// and the world map act only then.
bool SceneFadeIsIdle();

}  // namespace Wexo
