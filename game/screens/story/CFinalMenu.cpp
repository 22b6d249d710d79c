/*
 * Plays the closing story in turns: in phases 0 and 2 the story is paused until the dialogue ends,
 * in 1 and 3 it runs for a fixed number of updates. The dialogue sits in the shared
 * TheDialogueSet, which each script start clears and refills. A finished story or the skip button
 * fades to the win screen.
 */
#include "game/screens/story/CFinalMenu.h"

#include "game/screens/menus/ScreenHost.h"
#include "game/screens/story/CSlideMenu.h"
#include "game/screens/story/DialogueSet.h"
#include "graphics/Graphics.h"

namespace Wexo {

namespace {

constexpr std::int32_t kSecondSceneUpdates = 200;
constexpr std::int32_t kLaterSceneUpdates = 300;

void StartEpilogue(const char* script) {
  TheDialogueSet.ClearDialogueLines();
  TheDialogueSet.LoadDialogueScript(script);
  TheDialogueSet.StartDialogue(false, false);
}

}  // namespace

CFinalMenu::CFinalMenu(const std::string& layout)
    : CBaseMenu(layout), mStory(std::make_unique<StoryPlayer>("DATA\\STORY\\final")) {
  StartEpilogue("DATA\\STORY\\epilog0.ini");
  mStory->paused = true;
}

CFinalMenu::~CFinalMenu() { FreeStoryScreen(mStory); }

void CFinalMenu::Update() {
  CBaseMenu::Update();
  // The final story runs on while the game is paused, unlike the slides.
  mStory->UpdateStory();
  TheDialogueSet.UpdateDialogue();
  // Tested before the phases, so the story's end closes the screen in whichever phase it falls.
  if (!mDone && mStory->finished) {
    if (gScreenHost != nullptr) gScreenHost->FadeToScene(SCREEN_FINAL, SCREEN_WIN);
    mDone = true;
    return;
  }
  switch (mPhase) {
    case 0:
    case 2:
      if (TheDialogueSet.IsDialogueFinished()) {
        mStory->SkipStoryScene();
        mStory->paused = false;
        // Phase 0 leads to 200 updates of story, phase 2 to 300.
        mCountdown = mPhase == 0 ? kSecondSceneUpdates : kLaterSceneUpdates;
        mPhase = mPhase == 0 ? 1 : 3;
      }
      break;
    case 1:
    case 3:
      if (mCountdown > 0) --mCountdown;
      if (mCountdown <= 0) {
        mStory->paused = true;
        StartEpilogue(mPhase == 1 ? "DATA\\STORY\\epilog1.ini" : "DATA\\STORY\\epilog2.ini");
        // Phase 3 returns here too, so 2 and 3 alternate, with epilog2 each time, until the story
        // finishes.
        mPhase = 2;
      }
      break;
    default:
      break;
  }
}

void CFinalMenu::Draw(Graphics* g) {
  DrawStoryScreen(g, *mStory);
  TheDialogueSet.DrawDialogue(g);
  CBaseMenu::Draw(g);
}

void CFinalMenu::KeyUp(int key) {
  CBaseMenu::KeyUp(key);
  TheDialogueSet.NextDialogueLine();
}

void CFinalMenu::OnMouseUp(int, int, int) { TheDialogueSet.NextDialogueLine(); }

void CFinalMenu::OnClick(std::string name) {
  if (name != "btnSkip") return;
  if (gScreenHost != nullptr) gScreenHost->FadeToScene(SCREEN_FINAL, SCREEN_WIN);
  // Keeps Update from asking for a second fade if the story finishes during this one.
  mDone = true;
}

}  // namespace Wexo
