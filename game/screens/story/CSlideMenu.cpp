/*
 * Plays one picture story as a screen and then fades to another. Each update ticks the StoryPlayer
 * unless the game is paused; when the story finishes or btnSkip is clicked, GoNext picks the
 * target, and mDone keeps a second call from following. The registration at the end gives the
 * screen table a maker function for each id, one of them shared by the slide screens.
 */
#include "game/screens/story/CSlideMenu.h"

#include "game/screens/menus/ScreenHost.h"
#include "game/screens/menus/GameGlobals.h"
#include "game/core/TextureCache.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/menus/CDialogGameMenu.h"
#include "game/screens/menus/ScreenTable.h"
#include "game/screens/story/CFinalMenu.h"
#include "game/screens/story/CWinMenu.h"
#include "graphics/Color.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"

namespace Wexo {

namespace {

constexpr std::uint32_t kShopMoney = 3000;

void FadeTo(int from, int to) {
  if (gScreenHost != nullptr) gScreenHost->FadeToScene(from, to);
}

}  // namespace

// The story's pictures are temporary cache entries: the screen that leaves drops them.
void FreeStoryScreen(std::unique_ptr<StoryPlayer>& story) {
  // The tracks hold plain pointers to cached pictures, so the story must be gone before the purge
  // drops those pictures.
  if (story != nullptr) story->FreeStory();
  story.reset();
  if (gTextureCache != nullptr) gTextureCache->PurgeTemporary();
}

void DrawStoryScreen(Graphics* g, StoryPlayer& story) {
  g->SetDrawMode(DRAWMODE_NORMAL);
  g->SetTintImages(true);
  g->SetColor(Color(0, 0, 0, 255));
  g->FillRect(0, 0, 800, 600);
  story.DrawStory(g);
  g->SetTintImages(false);
}

CSlideMenu::CSlideMenu(const std::string& layout, const std::string& slideName, int ownScreen,
                       int nextScreen)
    : CBaseMenu(layout),
      mStory(std::make_unique<StoryPlayer>("DATA\\STORY\\" + slideName)),
      mNextScreen(nextScreen),
      mOwnScreen(ownScreen) {}

CSlideMenu::~CSlideMenu() { FreeStoryScreen(mStory); }

void CSlideMenu::Update() {
  CBaseMenu::Update();
  if (gGamePaused != 0) return;
  mStory->UpdateStory();
  if (!mDone && mStory->finished) {
    GoNext();
    mDone = true;
  }
}

void CSlideMenu::Draw(Graphics* g) {
  // The layout's objects come after the story, so its buttons lie on top of the pictures.
  DrawStoryScreen(g, *mStory);
  CBaseMenu::Draw(g);
}

void CSlideMenu::OnClick(std::string name) {
  if (name == "btnSkip") {
    // Once on the way out, a second skip would fade again and undo the shop visit.
    if (mDone) return;
    GoNext();
    mDone = true;
  } else if (name == "btnMenu") {
    OpenGameMenu(this, mOwnScreen);
  }
}

void CSlideMenu::GoNext() {
  int target = mNextScreen;
  PlayerProfile* profile = CurrentProfile();
  if (mNextScreen == SCREEN_MAP && profile != nullptr) {
    // shopIntro steps 0, 1, 2. With 2999 money the fade goes to the map and it stays 0; with 3000
    // it goes to the shop and becomes 1; the next story that leads to the map makes it 2, and the
    // shop is not forced again.
    if (profile->shopIntro == 0) {
      if (profile->money >= kShopMoney) {
        target = SCREEN_SHOP;
        profile->shopIntro = 1;
      }
    } else if (profile->shopIntro == 1) {
      profile->shopIntro = 2;
    }
  }
  FadeTo(mOwnScreen, target);
  mDone = true;
}

void RegisterStoryScreens() {
  const ScreenMaker slide = [](const ScreenArgs& args) -> CBaseMenu* {
    return new CSlideMenu(args.layout, args.slideSet, args.ownId, args.nextId);
  };
  for (int id = SCREEN_STORY_INTRO; id <= SCREEN_STORY_MAGENTA; ++id) {
    RegisterScreenClass(id, slide);
  }
  RegisterScreenClass(SCREEN_FINAL,
                      [](const ScreenArgs& args) -> CBaseMenu* { return new CFinalMenu(args.layout); });
  RegisterScreenClass(SCREEN_WIN,
                      [](const ScreenArgs& args) -> CBaseMenu* { return new CWinMenu(args.layout); });
}

}  // namespace Wexo
