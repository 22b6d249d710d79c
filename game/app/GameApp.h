#pragma once
// The game's application object: the screens in their slots, the scene fade, the music
// playlist, and the start-up loading on its own thread with the hand-over after it.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/WexoAppBase.h"
#include "game/app/GameServices.h"
#include "game/app/ProblemBoxes.h"
#include "game/screens/menus/CBaseMenu.h"
#include "game/screens/menus/ScreenHost.h"

namespace Wexo {

class CFade;
class Image;
struct sObject;

class GameApp : public WexoAppBase, public ScreenHost {
 public:
  // Reads the window size, title and registry key from the layout file's application section
  // in the start folder (a missing or invalid one ends the process with exit code 1), installs
  // the software rasterizer and looks for "test.map". Null services: ProgramServices.
  explicit GameApp(std::unique_ptr<GameServices> services = nullptr);
  ~GameApp() override;

  // The framework's start-up, then the player files, the profile's volumes and screen mode, the
  // menu music, the high scores, the resource manifest with its "Loading" group, and the first
  // screen fading in from black.
  void Init() override;
  // Bit 0: free the object as well; otherwise only the game's and the framework's teardown.
  void DestroyAndDelete(int flags) override;

  // ---- Start-up loading -----------------------------------------------------------------------
  void LoadResourcesInBackground() override;
  void OnLoaderFinished() override;
  void SetGameCursorImage(int index);
  // The loading screen's side of the bar: true, with the value, when the loading thread asked
  // for a redraw since the last call. The loading thread never touches the screen itself.
  bool TakeLoadingBar(float& value) override;

  // ---- Screens --------------------------------------------------------------------------------
  // Makes the fade widget (fading in over full black) and switches to the first screen.
  void StartScenes(int firstScreen);
  void FadeToScene(int from, int to) override;
  void SwitchScene(int from, int to) override;
  void DeleteAllScenes();
  // The screen of a slot; null for an empty slot or an id outside 0-16.
  CBaseMenu* GetScene(int id) const override;
  void SetScene(int id, CBaseMenu* screen) override;
  CFade* SceneFade() const override { return fade; }
  void AppGotFocus() override;
  void AppLostFocus() override;
  // Every mode switch (the options, Alt+Enter, a maximised window, a fallback) leaves the
  // full-screen flag on the mode the game now runs in, which the options' box shows.
  void AfterDisplayInitHook() override;

  // ---- Music ----------------------------------------------------------------------------------
  void PlayMenuMusic();
  void LoadMusicTracks();
  void PlayRandomTheme() override;
  void SwitchMusicTrack(int track) override;
  void StopMusic() override;

  // ---- What the screens ask of the application -------------------------------------------------
  int ScreenWidth() const override { return width; }
  int ScreenHeight() const override { return height; }
  WidgetManager* Widgets() override { return GetToolkitWidgetManager(); }
  void ShowDialog(int id, Dialog* dialog) override { AddDialog(id, dialog); }
  Dialog* ShownDialog(int id) const override { return GetDialog(id); }
  void CloseDialog(int id) override { RemoveDialog(id, true, true); }
  void PresentNow(Widget& screen) override;
  void ShowWarning(const std::string& caption, const std::string& text) override;
  void ApplySfxVolume(double volume) override { SetSfxVolume(volume); }
  void ApplyMusicVolume(double volume) override { SetMusicVolume(volume); }
  void PlayEffect(int id) override { PlaySoundEffect(id); }
  void ChoosePointer(int number) override { SetCursor(number); }
  void ReleaseKeysLetGo() override { WexoAppBase::ReleaseKeysLetGo(); }
  void RestartLoopRhythm() override { WexoAppBase::RestartLoopRhythm(); }
  bool FullScreenChosen() const override { return fullScreenSetting; }
  bool CustomCursorChosen() const override { return customCursorSetting; }
  void ChooseFullScreen(bool on) override;
  void ChooseCustomCursor(bool on) override;

  // The layout file's application section; its first object is the sMain read above.
  std::vector<sObject*> appSection;
  // The current profile's screen mode and cursor choice (3D is always asked for).
  bool fullScreenSetting = true;
  bool hardware3DSetting = true;

  CBaseMenu* scenes[SCREEN_COUNT] = {};
  // The first loading screen while it exists; not owned (slot 0 owns it).
  CBaseMenu* loadingScreen = nullptr;
  CFade* fade = nullptr;
  GameServices* services = nullptr;
  bool customCursorSetting = true;
  // Cursor picture 0: the layout image "cursor" fetched by the loading thread.
  Image* cursorPicture = nullptr;

  // Written by the loading thread, read on the main thread.
  std::atomic<float> loadingBar{0.0f};
  std::atomic<bool> loadingRedraw{false};
  std::atomic<bool> loaderFailed{false};

 private:
  void ReportLoadingBar(float value);
  // Runs once, from the destructor or DestroyAndDelete, while the framework part still exists.
  void DestroyGame();
  bool gameDestroyed_ = false;

  std::unique_ptr<GameServices> ownedServices_;
  // What the player files and the program's data report reaches the player as boxes.
  ProblemBoxes problemBoxes_;
};

// The one game application while it exists.
extern GameApp* gGameApp;

}  // namespace Wexo
