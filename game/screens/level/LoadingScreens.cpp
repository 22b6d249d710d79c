// The two loading screens: the first one at start-up and the one before every level.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/DebugOutput.h"
#include "base/FileUtils.h"
#include "base/PathUtils.h"
#include "game/screens/menus/ScreenHost.h"
#include "game/screens/menus/GameGlobals.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/layout/sObjectBar.h"
#include "game/screens/level/CLoadLevel.h"
#include "game/screens/level/CLoadingMenuGame.h"
#include "game/screens/level/cGame.h"
#include "game/screens/menus/LevelRequest.h"
#include "game/screens/menus/ScreenTable.h"
#include "graphics/Graphics.h"
#include "platform/w32/crt.h"
#include "platform/w32/user.h"
#include "widgets/WidgetManager.h"

namespace Wexo {

cGame* gCurrentGame = nullptr;

cGame* BuildGameScreen(const LevelRequest& request) {
  return new (std::nothrow) cGame("mnGame", request.lastLevelOfGame, request.lastLevelOfTrack,
                                  request.mapPath, request.bonusLevel);
}

namespace {

constexpr int kKeyEnter = 13;
constexpr int kKeySpace = 32;

bool IsGoKey(int key) { return key == kKeyEnter || key == kKeySpace; }

// A required layout element the section lacks is reported once and then skipped wherever the
// screen would use it.
template <typename T>
T* FindRequired(const char* screen, const char* name, const LayoutObjectList& objects) {
  T* found = dynamic_cast<T*>(FindObject(name, objects));
  if (found == nullptr) DebugPrint("%s: the layout lacks \"%s\"\r\n", screen, name);
  return found;
}

void SetVisibleIfPresent(const char* name, const LayoutObjectList& objects, bool visible) {
  if (sObject* object = FindObject(name, objects)) object->SetVisible(visible);
}

// A tip names a page of the tutorial folder; anything that could lead out of it names none.
bool IsPageName(const std::string& name) {
  return !name.empty() && name.find_first_of("\\/:") == std::string::npos &&
         name.find("..") == std::string::npos;
}

// Puts the level screen in its slot, sized like `owner`, into the widget tree.
void InstallGameScreen(CBaseMenu* game, const Widget& owner) {
  if (gScreenHost == nullptr || game == nullptr) return;
  game->Resize(0, 0, owner.mWidth, owner.mHeight);
  if (WidgetManager* manager = gScreenHost->Widgets()) manager->AddWidget(game);
}

// A level the map reader refused is not played: its screen is dropped unseen, the player is
// told which file is at fault, and `owner` fades to `back`. False when the level was taken.
bool TurnBackRefusedLevel(cGame* game, int owner, int back) {
  if (game == nullptr || !game->mLoadRefused) return false;
  const std::string& file = game->mRefusedFile;
  struct ::stat info {};
  std::string wrong = "is damaged";
  if (const char* kind = NonFileKind(file.c_str())) {
    wrong = std::string("is ") + kind + ", not a file";
  } else if (plat::stat(file.c_str(), &info) != 0) {
    wrong = "is missing";
  } else if (info.st_size == 0) {
    wrong = "is empty";
  }
  const std::string said = "The level could not be loaded: the file " + SlashedPath(file) + " " + wrong + ".";
  std::fprintf(stderr, "%s\n", said.c_str());
  std::fflush(stderr);
  const std::string text =
      said + "\r\nYou are taken back to " + (back == SCREEN_MAP ? "the world map." : "the main menu.");
  delete game;
  if (gScreenHost == nullptr) return true;
  gScreenHost->ShowWarning("Level", text);
  gScreenHost->FadeToScene(owner, back);
  return true;
}

// Keeps the built level screen where the application and the level code find it.
void StoreGameScreen(cGame* game) {
  gCurrentGame = game;
  if (gScreenHost != nullptr) gScreenHost->SetScene(SCREEN_GAME, game);
}

template <typename T>
CBaseMenu* MakeScreen(const ScreenArgs& args) {
  return new (std::nothrow) T(args.layout);
}

}  // namespace

// ---- CLoadingMenuGame ---------------------------------------------------------------------------

CLoadingMenuGame::CLoadingMenuGame(const std::string& sectionName) : CBaseMenu(sectionName) {
  mBar = FindRequired<sObjectBar>("mnLoading", "loadingBar", mObjects);
  mContinue = FindRequired<sObjButton>("mnLoading", "btnClickHere", mObjects);
  if (mContinue != nullptr) mContinue->SetVisible(false);
}

void CLoadingMenuGame::Update() {
  CBaseMenu::Update();
  float value = 0;
  if (gScreenHost != nullptr && gScreenHost->TakeLoadingBar(value) && mBar != nullptr) {
    mBar->mTarget = value;
    Invalidate();
  }
  if (gLoadingDone == 1) {
    if (mContinue != nullptr) mContinue->SetVisible(true);
    SetVisibleIfPresent("txtLoading", mObjects, false);
    gLoadingDone = 2;
  }
}

void CLoadingMenuGame::KeyUp(int key) {
  CBaseMenu::KeyUp(key);
  if (IsGoKey(key) && gLoadingDone == 2) StartPending();
}

void CLoadingMenuGame::OnClick(std::string name) {
  if (name == "btnClickHere") StartPending();
}

void CLoadingMenuGame::StartPending() {
  if (mStarted) return;
  mStarted = true;
  if (gScreenHost == nullptr) return;
  if (!gTestMapPath.empty()) {
    gLevelRequest = LevelRequest{};
    gLevelRequest.mapPath = gTestMapPath;
    cGame* game = BuildGameScreen(gLevelRequest);
    if (TurnBackRefusedLevel(game, SCREEN_LOADING, SCREEN_MAIN_MENU)) return;
    StoreGameScreen(game);
    InstallGameScreen(game, *this);
    gScreenHost->FadeToScene(SCREEN_LOADING, SCREEN_GAME);
    return;
  }
  gScreenHost->FadeToScene(SCREEN_LOADING, SCREEN_MAIN_MENU);
}

// ---- CLoadLevel ---------------------------------------------------------------------------------

CLoadLevel::CLoadLevel(const std::string& sectionName) : CBaseMenu(sectionName) {
  mBar = FindRequired<sObjectBar>("mnLoadLevel", "sprBar", mObjects);
  if (mBar != nullptr) mBar->mInteractive = false;
  SetVisibleIfPresent("btnClickHere", mObjects, false);
  const PlayerProfile* profile = CurrentProfile();
  const int track = profile != nullptr ? profile->track : 0;
  for (int i = 0; i < 5; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "sprLoading%d", i + 1);
    if (sObject* picture = FindRequired<sObject>("mnLoadLevel", name, mObjects)) picture->SetVisible(i == track);
  }
  LoadTutorialPlate(mPlate, "tips");
  if (IsPageName(gLevelRequest.tutorialName)) LoadTutorialImage(gLevelRequest.tutorialName.c_str(), mPage);
  gLoadProgressListener = this;
}

CLoadLevel::~CLoadLevel() {
  if (gLoadProgressListener == this) gLoadProgressListener = nullptr;
}

void CLoadLevel::Update() {
  CBaseMenu::Update();
  Invalidate();
  if (mLoadState != LOAD_WAITING || !SceneFadeIsIdle()) return;
  mLoadState = LOAD_BUILDING;
  cGame* game = BuildGameScreen(gLevelRequest);
  // A test map has no world map to go back to.
  if (TurnBackRefusedLevel(game, SCREEN_LOAD_LEVEL, gTestMapPath.empty() ? SCREEN_MAP : SCREEN_MAIN_MENU)) {
    mLoadState = LOAD_LEAVING;
    return;
  }
  StoreGameScreen(game);
}

void CLoadLevel::OnLoadProgress(int percent) {
  if (mLoadState != LOAD_BUILDING) return;
  if (mBar != nullptr) {
    mBar->mTarget = static_cast<float>(percent) * 0.01f;
    mBar->Update(0);
  }
  if (percent == 100) {
    mLoadState = LOAD_DONE;
    SetVisibleIfPresent("txtLoading", mObjects, false);
    SetVisibleIfPresent("btnClickHere", mObjects, true);
  }
  // The main loop is blocked inside this update until the level is in, so the screen draws and
  // presents itself here.
  if (gScreenHost != nullptr) gScreenHost->PresentNow(*this);
}

void CLoadLevel::Draw(Graphics* g) {
  CBaseMenu::Draw(g);
  // A level without a tip shows its track's picture whole: an empty plate would only hide it.
  if (mPage.text.empty()) return;
  g->SetColor(Color(255, 255, 255, 255));
  g->SetTintImages(true);
  DrawTutorialPlate(mPlate, g, mPage);
  g->SetTintImages(false);
}

void CLoadLevel::KeyUp(int key) {
  CBaseMenu::KeyUp(key);
  if (IsGoKey(key)) StartGame();
}

void CLoadLevel::OnClick(std::string name) {
  if (name == "btnClickHere") StartGame();
}

void CLoadLevel::StartGame() {
  // The first start leaves the loaded state, so a second key or click finds nothing to start.
  if (mLoadState != LOAD_DONE) return;
  mLoadState = LOAD_LEAVING;
  if (gScreenHost == nullptr) return;
  InstallGameScreen(gScreenHost->GetScene(SCREEN_GAME), *this);
  gScreenHost->FadeToScene(SCREEN_LOAD_LEVEL, SCREEN_GAME);
}

void RegisterLoadingScreens() {
  RegisterScreenClass(SCREEN_LOADING, &MakeScreen<CLoadingMenuGame>);
  RegisterScreenClass(SCREEN_LOAD_LEVEL, &MakeScreen<CLoadLevel>);
}

}  // namespace Wexo
