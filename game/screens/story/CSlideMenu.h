#pragma once
// The screen of one picture story between parts of the game: the opening story, or a diamond
// story after set levels of a track. When the story ends or is skipped it fades on to the
// screen that follows it (the shop once, when the player can afford it).

#include <memory>
#include <string>

#include "game/screens/menus/CBaseMenu.h"
#include "game/screens/story/StoryPlayer.h"

namespace Wexo {

class CSlideMenu : public CBaseMenu {
 public:
  // The story is read from "DATA\\STORY\\" + slideName.
  CSlideMenu(const std::string& layout, const std::string& slideName, int ownScreen,
             int nextScreen);
  // Frees the story and purges the texture cache's temporary images.
  ~CSlideMenu() override;

  void Update() override;
  void Draw(Graphics* g) override;
  void OnClick(std::string name) override;
  // Fades to the next screen, or to the shop on the first visit the player can afford.
  void GoNext();

  std::unique_ptr<StoryPlayer> mStory;
  bool mDone = false;
  int mNextScreen;
  int mOwnScreen;
};

// What the slide and final screens do alike with their story: on deletion free it and purge
// the cache's temporary pictures; draw it over black.
void FreeStoryScreen(std::unique_ptr<StoryPlayer>& story);
void DrawStoryScreen(Graphics* g, StoryPlayer& story);

// Registers the slide screens (ids 3-8), the final screen (9) and the win screen (11).
void RegisterStoryScreens();

}  // namespace Wexo
