#include "game/app/GameApp.h"

#include <algorithm>

#include "app/DialogRegistry.h"
#include "base/DebugOutput.h"
#include "base/PathUtils.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "game/screens/menus/GameGlobals.h"
#include "game/app/LevelObjectClasses.h"
#include "game/app/ProgramServices.h"
#include "game/core/GameRandom.h"
#include "game/player/HighScores.h"
#include "game/player/PlayerProfile.h"
#include "game/player/RecordFile.h"
#include "game/screens/layout/LayoutCheck.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/menus/CDialogOptions.h"
#include "game/screens/menus/CFade.h"
#include "graphics/Graphics.h"
#include "graphics/ImageSurface.h"
#include "graphics/SoftwareTriangles.h"
#include "platform/w32/crt.h"
#include "platform/w32/user.h"
#include "resources/ResourceBinding.h"
#include "resources/ResourceManager.h"
#include "sound/MusicInterface.h"
#include "swtri/SoftwareTriangleStrip.h"
#include "swtri/TriangleRasterizers.h"
#include "widgets/WidgetManager.h"

namespace Wexo {

GameApp* gGameApp = nullptr;

namespace {

constexpr double kMusicFadeSpeed = 0.005;
constexpr int kMaxResolution = 16384;

const char* const kWorldMapPictures[] = {
    "DATA\\DESIGN0\\MAP00.TGA",
    "DATA\\DESIGN0\\MAP01.TGA",
    "DATA\\DESIGN0\\MAP02.TGA",
};

}  // namespace

GameApp::GameApp(std::unique_ptr<GameServices> services) : ownedServices_(std::move(services)) {
  if (ownedServices_ == nullptr) ownedServices_ = std::make_unique<ProgramServices>();
  this->services = ownedServices_.get();
  gGameApp = this;
  gScreenHost = this;
  // Before the loading thread exists, so that levels only ever see the finished factory.
  RegisterLevelObjectClasses();
  // The layout texts name the keys the current player has bound.
  SetBoundKeysSource(&GameProfileKeys);

  // The whole file is read to its end first: a damaged part of it would otherwise only show as
  // a screen or dialog that lost its objects, long after the start.
  LoadLayoutFile();
  const std::string layoutFile = SlashedPath(kLayoutFilePath);
  std::string unusable;
  const sMain* main = nullptr;
  if (const std::string fault = LayoutFileFault(kLayoutFilePath); !fault.empty()) {
    unusable = "The layout file " + layoutFile + " " + fault + ".";
  } else {
    LoadLayoutSection("Parlor", appSection);
    main = appSection.empty() ? nullptr : dynamic_cast<const sMain*>(appSection.front());
    if (main == nullptr || main->mXResolution < 1 || main->mXResolution > kMaxResolution ||
        main->mYResolution < 1 || main->mYResolution > kMaxResolution) {
      unusable = "The application section \"Parlor\" of " + layoutFile + " is missing or invalid.";
    }
  }
  if (!unusable.empty()) {
    // Without the window size and names the start-up cannot go on.
    FreeObjectList(appSection);
    appSection.clear();
    FreeLayoutFile();
    gGameApp = nullptr;
    gScreenHost = nullptr;
    ShowFatalError(unusable);
    ExitNow(1);
  }
  autoDetect3D = true;
  width = main->mXResolution;
  height = main->mYResolution;
  productName = main->mGameName;
  versionText = main->mVersion;
  title = productName + " - " + versionText;
  registryKey = productName;

  // Memory images hand their matrix and triangle paints to the software rasterizer.
  InitTriangleRasterizerTable();
  SetTriangleStripFunction(&DrawTriangleStripSoftware);

  if (std::FILE* probe = plat::fopen("test.map", "rb")) {
    std::fclose(probe);
    gTestMapPath = "test.map";
  }
}

GameApp::~GameApp() {
  DestroyGame();
  if (gGameApp == this) gGameApp = nullptr;
  if (gScreenHost == this) gScreenHost = nullptr;
}

void GameApp::DestroyAndDelete(int flags) {
  if ((flags & 1) != 0) {
    delete this;
    return;
  }
  DestroyGame();
  WexoAppBase::DestroyAndDelete(flags);
}

void GameApp::Init() {
  WexoAppBase::Init();
  gGameApp = this;
  gScreenHost = this;
  if (shutDown) return;

  LoadRecords();
  LoadProfiles();
  TellOfDamagedProfileFile();
  // A SIGTERM while the box was up ends the start here, the players read for the exit save.
  if (EndAskedDuringStart()) return;
  if (const PlayerProfile* profile = CurrentProfile()) {
    customCursorSetting = profile->customCursor != 0;
    fullScreenSetting = profile->fullScreen != 0;
    hardware3DSetting = true;
    SetMusicVolume(profile->musicVolume);
    SetSfxVolume(profile->soundVolume);
  } else {
    customCursorSetting = true;
    fullScreenSetting = true;
    hardware3DSetting = true;
    SetMusicVolume(0.5);
    SetSfxVolume(0.7);
  }
  PlayMenuMusic();
  ChooseDisplayMode(!fullScreenSetting, hardware3DSetting);
  LoadHighScores();
  TellOfDamagedHighScoreFile();
  if (EndAskedDuringStart()) return;

  // Ends the process when the manifest cannot be read.
  LoadResourceIndex("data/data.xml");
  if (!resourceManager->LoadGroup("Loading") || !BindLoadingResources(*resourceManager)) {
    quitRequested = true;
    ReportResourceFailure(true);
    return;
  }
  StartScenes(gTestMapPath.empty() ? SCREEN_SPLASH : SCREEN_LOADING);
}

void GameApp::DestroyGame() {
  if (gameDestroyed_) return;
  gameDestroyed_ = true;
  // The loading thread reports into this object until it ends.
  JoinLoader();

  // Live screens and dialogs hold layout images: they go before the layout file frees them.
  DeleteAllScenes();
  dialogs_.reset();
  for (auto& entry : deleteQueue_) delete entry.second;
  deleteQueue_.clear();
  FreeLayoutFile();

  services->DeleteEmitterTemplates();
  services->FreeSoundTable();
  services->DeleteDialogueSet();

  if (fade != nullptr) {
    if (WidgetManager* manager = GetToolkitWidgetManager()) manager->RemoveWidget(fade);
    delete fade;
    fade = nullptr;
  }

  // The mode the player last chose is the current profile's, also for a profile chosen during
  // the run: a windowed run never leaves a profile that starts the next run in full screen, nor
  // does a run that a small desktop or a window manager put in full screen.
  if (PlayerProfile* profile = CurrentProfile()) {
    fullScreenSetting = !windowedChoice;
    profile->fullScreen = fullScreenSetting ? 1 : 0;
  }

  services->FreeTextureCache();
  // A run on the test map leaves the player file as it found it, or absent.
  if (gTestMapPath.empty()) SaveProfiles();
  ClearProfiles();
  ClearRecords();
  services->FreeIniText();

  if (resourceManager != nullptr) resourceManager->UnloadGroup("");
  FreeObjectList(appSection);
  appSection.clear();
}

// ---- Start-up loading -------------------------------------------------------------------------

void GameApp::ReportLoadingBar(float value) {
  loadingBar = value;
  loadingRedraw = true;
}

bool GameApp::TakeLoadingBar(float& value) {
  if (!loadingRedraw.exchange(false)) return false;
  value = loadingBar;
  return true;
}

void GameApp::LoadResourcesInBackground() {
  services->LoadPreloadImages();
  ReportLoadingBar(0.5f);
  ReportLoadingBar(0.5f);

  // The bar counts what the loop below will load; it stays between 0.5 and 0.8 while the
  // group loads, and at 0.5 when there is nothing to count.
  const int total = resourceManager->CountEntriesToLoad("Game");
  resourceManager->BeginGroupLoad("Game");
  while (resourceManager->LoadNextEntry()) {
    ++loadedCount;
    if (shutDown) return;
    float value = 0.5f;
    if (total > 0) value = 0.5f + 0.3f * static_cast<float>(loadedCount) / static_cast<float>(total);
    ReportLoadingBar(std::clamp(value, 0.5f, 0.8f));
  }
  // The failure is shown at the hand-over, on the main thread.
  if (resourceManager->HasFailed() || !BindGameResources(*resourceManager)) {
    loaderFailed = true;
    return;
  }

  // A run ended while these load (a SIGTERM that closed the box of a damaged data file they
  // read, say) stops between them: the exit waits for this thread, and the run will use none.
  services->LoadSoundTable();
  if (shutDown) return;
  LoadMusicTracks();
  if (shutDown) return;
  services->CreateEmitterTemplates();
  services->InitTrigTables();
  services->CreateTextureCache();
  services->SetTextureCachePermanent(true);
  for (const char* name : kWorldMapPictures) {
    if (shutDown) break;
    services->GetTextureCacheImage(name, false);
  }
  if (!shutDown) services->LoadDialogueCharacters();
  services->SetTextureCachePermanent(false);
  if (shutDown) return;
  cursorPicture = services->GetLayoutImage("cursor");
  ReportLoadingBar(1.0f);
}

void GameApp::OnLoaderFinished() {
  if (loaderFailed) {
    ReportResourceFailure(false);
    SetRunExitCode(1);
    quitRequested = true;
    return;
  }
  if (quitRequested) return;
  SetGameCursorImage(0);
  SetOwnCursorsEnabled(customCursorSetting);
  gLoadingDone = 1;
}

void GameApp::SetGameCursorImage(int index) {
  if (index != 0 || gCursorImageIndex == index) return;
  for (int slot = 0; slot < 4; ++slot) cursorImages[slot] = cursorPicture;
  if (display != nullptr) display->SetCursorBitmap(cursorPicture);
  gCursorImageIndex = 0;
}

// ---- Screens ----------------------------------------------------------------------------------

CBaseMenu* GameApp::GetScene(int id) const {
  return id >= 0 && id < SCREEN_COUNT ? scenes[id] : nullptr;
}

void GameApp::SetScene(int id, CBaseMenu* screen) {
  if (id >= 0 && id < SCREEN_COUNT) scenes[id] = screen;
}

void GameApp::StartScenes(int firstScreen) {
  WidgetManager* manager = GetToolkitWidgetManager();
  if (fade == nullptr) {
    fade = new CFade();
    fade->Resize(0, 0, width, height);
    if (manager != nullptr) manager->AddWidget(fade);
  }
  fade->mState = CFade::FADE_IN;
  fade->mFrom = -1;
  fade->mTo = firstScreen;
  SwitchScene(-1, firstScreen);
}

void GameApp::FadeToScene(int from, int to) {
  if (fade == nullptr) return;
  fade->mFrom = from;
  fade->mTo = to;
  if (WidgetManager* manager = GetToolkitWidgetManager()) manager->BringToFront(fade);
  fade->mState = CFade::FADE_OUT;
}

void GameApp::SwitchScene(int from, int to) {
  WidgetManager* manager = GetToolkitWidgetManager();
  if (CBaseMenu* old = GetScene(from)) {
    if (manager != nullptr) manager->RemoveWidget(old);
    if (loadingScreen == old) loadingScreen = nullptr;
    delete old;
    scenes[from] = nullptr;
  }
  if (to == SCREEN_QUIT) {
    StopMusic();
    Shutdown();
    return;
  }
  if (to < 0 || to >= SCREEN_COUNT) return;

  if (scenes[to] == nullptr && to <= SCREEN_LOAD_LEVEL) {
    static const char* const kLayouts[] = {
        "mnLoading", "mnSplash", "mnMainMenu", "mnSlide",  "mnSlide",
        "mnSlide",   "mnSlide",  "mnSlide",    "mnSlide",  "mnFinal",
        "mnGameOver", "mnWin",   "mnShop",     "mnMapMenu", "mnLoadLevel"};
    static const char* const kSlideSets[] = {"scene",        "diamond_red",  "diamond_yellow",
                                             "diamond_green", "diamond_blue", "diamond_magenta"};
    ScreenArgs args;
    args.layout = kLayouts[to];
    if (to >= SCREEN_STORY_INTRO && to <= SCREEN_STORY_MAGENTA) {
      args.slideSet = kSlideSets[to - SCREEN_STORY_INTRO];
      args.ownId = to;
      args.nextId = to == SCREEN_STORY_INTRO ? SCREEN_LOAD_LEVEL : SCREEN_MAP;
    }
    if (to == SCREEN_SHOP) args.fromElsewhere = from != SCREEN_MAIN_MENU;
    scenes[to] = services->CreateScreen(to, args);
    if (to == SCREEN_LOADING) loadingScreen = scenes[to];
  }
  CBaseMenu* screen = scenes[to];
  if (screen == nullptr) {
    // The level play screen is put in its slot by the level-loading screens beforehand.
    DebugPrint("SwitchScene: no screen in slot %d\r\n", to);
    return;
  }
  screen->Resize(0, 0, width, height);
  if (manager != nullptr) {
    manager->AddWidget(screen);
    if (fade != nullptr) manager->BringToFront(fade);
  }
}

void GameApp::DeleteAllScenes() {
  WidgetManager* manager = GetToolkitWidgetManager();
  for (CBaseMenu*& screen : scenes) {
    if (screen == nullptr) continue;
    if (manager != nullptr) manager->RemoveWidget(screen);
    if (loadingScreen == screen) loadingScreen = nullptr;
    delete screen;
    screen = nullptr;
  }
}

void GameApp::AppLostFocus() {
  CBaseMenu* game = scenes[SCREEN_GAME];
  if (game == nullptr) return;
  game->SetMode(1);
  gSavedPause = gGamePaused;
  gGamePaused = 1;
}

void GameApp::AfterDisplayInitHook() {
  WexoAppBase::AfterDisplayInitHook();
  fullScreenSetting = !windowed;
  // The mode can change under open options (Alt+Enter, a maximised window): their box follows.
  if (auto* options = dynamic_cast<CDialogOptions*>(GetDialog(kOptionsDialogId))) options->ShowScreenMode();
}

void GameApp::AppGotFocus() {
  CBaseMenu* game = scenes[SCREEN_GAME];
  if (game == nullptr) return;
  game->SetMode(0);
  gGamePaused = gSavedPause;
}

// ---- Music ------------------------------------------------------------------------------------

void GameApp::PlayMenuMusic() {
  if (music == nullptr) return;
  music->LoadSong(0, "data/music/menu.ogg");
  music->FadeSongIn(0, 0, kMusicFadeSpeed, false);
  gCurrentTrack = 0;
}

void GameApp::LoadMusicTracks() {
  if (music == nullptr) return;
  static const char* const kTracks[] = {"data/music/theme1.ogg", "data/music/theme2.ogg",
                                        "data/music/theme3.ogg", "data/music/theme4.ogg",
                                        "data/music/theme5.ogg", "data/music/bonus.ogg"};
  for (int i = 0; i < 6; ++i) music->LoadSong(i + 1, kTracks[i]);
}

void GameApp::PlayRandomTheme() {
  const int old = gCurrentTrack;
  int next = 0;
  if (old >= 1 && old <= 5) {
    next = (old + gGameRandom.Next() * 3 / 32768) % 4 + 1;
  } else {
    next = gGameRandom.Next() * 4 / 32768 + 1;
  }
  if (music != nullptr) {
    if (old != -1) music->FadeSongOut(old, true, kMusicFadeSpeed);
    music->FadeSongIn(next, 0, kMusicFadeSpeed, false);
  }
  gPreviousTrack = old;
  gCurrentTrack = next;
}

void GameApp::SwitchMusicTrack(int track) {
  const int old = gCurrentTrack;
  if (track == old) return;
  if (music != nullptr) {
    if (old != -1) music->FadeSongOut(old, true, kMusicFadeSpeed);
    music->FadeSongIn(track, 0, kMusicFadeSpeed, false);
  }
  gPreviousTrack = old;
  gCurrentTrack = track;
}

void GameApp::ChooseFullScreen(bool on) {
  fullScreenSetting = on;
  ChooseDisplayMode(!on, hardware3DSetting);
}

void GameApp::PresentNow(Widget& screen) {
  if (display == nullptr) return;
  DDImage* image = display->GetBackBufferImage();
  if (image == nullptr) return;
  {
    ImageSurface* surface = image->GetImageSurface();
    const bool locked = surface != nullptr && surface->LockSurface();
    Graphics g(image);
    screen.Draw(&g);
    if (locked) surface->UnlockSurface();
  }
  PresentScreen(nullptr);
}

void GameApp::ShowWarning(const std::string& caption, const std::string& text) {
  ShowToldMessageBoxA(text, caption, w32::MB_OK | w32::MB_ICONWARNING);
}

void GameApp::ChooseCustomCursor(bool on) {
  customCursorSetting = on;
  SetOwnCursorsEnabled(on);
}

void GameApp::StopMusic() {
  gCurrentTrack = -1;
  if (music != nullptr) music->FadeAllSongsOut(true, kMusicFadeSpeed);
}

}  // namespace Wexo
