#pragma once
// What the screens ask of the application they run in: the screen slots and the fade between
// them, the start-up loading bar, the music, the profile's display choices, and the few calls
// they make of the framework's application underneath. The game's application implements it and
// sets gScreenHost while it exists, so the screens reach up through this and never include the
// application's header.

#include <string>

namespace Wexo {

class CBaseMenu;
class CFade;
class Dialog;
class Widget;
class WidgetManager;

enum ScreenId {
  SCREEN_LOADING = 0,
  SCREEN_SPLASH = 1,
  SCREEN_MAIN_MENU = 2,
  SCREEN_STORY_INTRO = 3,
  SCREEN_STORY_RED = 4,
  SCREEN_STORY_YELLOW = 5,
  SCREEN_STORY_GREEN = 6,
  SCREEN_STORY_BLUE = 7,
  SCREEN_STORY_MAGENTA = 8,
  SCREEN_FINAL = 9,
  SCREEN_GAME_OVER = 10,
  SCREEN_WIN = 11,
  SCREEN_SHOP = 12,
  SCREEN_MAP = 13,
  SCREEN_LOAD_LEVEL = 14,
  SCREEN_GAME = 15,
  SCREEN_QUIT = 16,
  SCREEN_COUNT = 17
};

class ScreenHost {
 public:
  // ---- The framework underneath ---------------------------------------------------------------
  // The size of the screen the screens fill, in pixels.
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  // The toolkit's widget manager, which holds the screens and dialogs; null before it exists.
  virtual WidgetManager* Widgets() = 0;
  // A dialog shown under its id (in the widget tree, in front), the one shown under an id (null
  // for none), and taking it off the screen: it is freed once the frame is over.
  virtual void ShowDialog(int id, Dialog* dialog) = 0;
  virtual Dialog* ShownDialog(int id) const = 0;
  virtual void CloseDialog(int id) = 0;
  // Draws `screen` into the display's back buffer and presents it at once: for a screen that
  // holds the main loop inside its update. Nothing without a display.
  virtual void PresentNow(Widget& screen) = 0;
  // A message box with one OK button and a warning sign; returns once the player closed it. The
  // caller has told stderr of what it warns of: a box the desktop cannot show writes nothing.
  virtual void ShowWarning(const std::string& caption, const std::string& text) = 0;
  virtual void ApplySfxVolume(double volume) = 0;
  virtual void ApplyMusicVolume(double volume) = 0;
  // A sound effect of the game's table, played once; the pointer's shape (0: the arrow).
  virtual void PlayEffect(int id) = 0;
  virtual void ChoosePointer(int number) = 0;
  // Keys whose release was lost on its way (the keyboard holds them no more) are let go now, as
  // if the release had come: for a screen taking control back, which acts on what is held.
  virtual void ReleaseKeysLetGo() = 0;
  // The main loop's timing starts again from now, as at the start-up loading's hand-over: the
  // time gathered for updates, the passes towards the next frame and the draw throttle.
  virtual void RestartLoopRhythm() = 0;

  // ---- Screens --------------------------------------------------------------------------------
  virtual void FadeToScene(int from, int to) = 0;
  virtual void SwitchScene(int from, int to) = 0;
  // The screen of a slot; null for an empty slot or an id outside 0-16.
  virtual CBaseMenu* GetScene(int id) const = 0;
  // Puts a built screen in its slot, which then owns it; what the slot held is not freed.
  virtual void SetScene(int id, CBaseMenu* screen) = 0;
  // The fade every screen change goes through; null until the screens start.
  virtual CFade* SceneFade() const = 0;
  // The loading screen's side of the start-up bar: true, with the value, when the loading
  // thread asked for a redraw since the last call.
  virtual bool TakeLoadingBar(float& value) = 0;

  // ---- Music ----------------------------------------------------------------------------------
  virtual void SwitchMusicTrack(int track) = 0;
  virtual void PlayRandomTheme() = 0;
  virtual void StopMusic() = 0;

  // ---- The current profile's display choices --------------------------------------------------
  virtual bool FullScreenChosen() const = 0;
  virtual bool CustomCursorChosen() const = 0;
  // Records the choice, then switches the display to it.
  virtual void ChooseFullScreen(bool on) = 0;
  // Records the choice, then turns the game's own cursors on or off by it.
  virtual void ChooseCustomCursor(bool on) = 0;

 protected:
  ~ScreenHost() = default;
};

// The application the screens run in while it exists; null in tests that build screens alone.
extern ScreenHost* gScreenHost;

}  // namespace Wexo
