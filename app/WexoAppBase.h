#pragma once
// The application object: owns the window, the display, the widget manager, sound and music,
// the settings, and runs the fixed-step main loop. One per process, reachable as gWexoApp.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/AppWidgets.h"
#include "app/DemoLink.h"
#include "display/DisplayAppLink.h"
#include "graphics/PooledImage.h"
#include "graphics/Rect.h"
#include "platform/w32/user.h"
#include "base/CriticalSection.h"
#include "base/ReducedFraction.h"
#include "resources/ResourceManager.h"
#include "widgets/AppLink.h"

namespace Wexo {

class DDInterface;
struct DevOverlayState;
class Dialog;
class DialogRegistry;
class Image;
class WidgetManager;
class MemoryImage;
class MusicInterface;
class SoundManager;

// Process-wide: the display is lost until a repair succeeds (with the last attempt's time),
// and the windowed idle check wants the desktop's screen saver to take over.
extern bool gDisplayLost;
extern std::uint32_t gDisplayLostAttempt;
extern bool gIdleSuspended;

class WexoAppBase : public ButtonListener,
                    public DialogListener,
                    public DisplayAppLink,
                    public AppLink,
                    public ResourceAppLink {
 public:
  WexoAppBase();
  ~WexoAppBase() override;
  WexoAppBase(const WexoAppBase&) = delete;
  WexoAppBase& operator=(const WexoAppBase&) = delete;

  // The code the process ends with after an ordinary shut-down: 0 unless the run failed at
  // something it had to do (resources that would not load, a recording that was not saved).
  // It outlives the application, for the program's entry point; a new application starts at 0.
  static int RunExitCode();
  static void SetRunExitCode(int code);
  // Makes the program file's folder the working folder, where its data and player files are.
  // The program's entry calls it before it builds the application, whose construction already
  // reads the data (the window size and the product name, which names the single-copy guard),
  // so that a start from any other folder reads the same data and meets the same guard. False
  // when the folder is unknown or cannot be entered.
  static bool EnterProgramFolder();

  // ---- Virtual operations, in their order ----------------------------------------------------
  virtual bool RunTimingStep(bool allowSleep);
  virtual void TickOnce();
  virtual bool RunUpdate();
  virtual void TickFraction(double fraction);
  virtual void CreateMainWindow();
  virtual void ApplyCursor();
  virtual void RebuildImageSurfaces();
  virtual void ReleaseImageSurfaces();
  virtual void PurgeImageData();
  virtual void OnLoaderFinished() {}
  virtual void DestroyAndDelete(int flags);
  virtual MusicInterface* MakeMusicBackend(w32::HWND window);
  virtual void PostInitHook() {}
  virtual void PreShutdownHook() {}
  virtual void PostMainLoopHook() {}
  virtual void LoadResourcesInBackground() {}
  virtual void SaveRegistrySettings();
  virtual void LoadRegistrySettings();
  virtual void PreDisplayHook() {}
  virtual void BeginSystemDialog();
  virtual void EndSystemDialog();
  // What ending a system dialog restores: the timing, the key states, the held buttons and the
  // capture. Main thread only; a dialog of another thread leaves it to the next loop step.
  void FinishSystemDialog();
  // The calling thread runs the loop (any thread before the loop's thread is known).
  bool OnMainThread() const;
  virtual int ShowMessageBoxW(const std::wstring& text, const std::wstring& caption,
                              unsigned type);
  virtual int ShowMessageBoxA(const std::string& text, const std::string& caption,
                              unsigned type);
  // As ShowMessageBoxA, for a box whose news the caller has already written to stderr: where the
  // desktop cannot show it, stderr gets nothing more.
  int ShowToldMessageBoxA(const std::string& text, const std::string& caption, unsigned type);
  virtual void ShowErrorPopupW(const std::wstring& text);
  void ShowErrorPopupA(const std::string& text) override;
  // The error pop-up; `toldOnStderr` as for ShowToldMessageBoxA.
  void ShowErrorBox(const std::string& text, bool toldOnStderr);
  // An error that ends the run: the pop-up, and the same text as one line on stderr, which a
  // script or a terminal without a desktop reads in place of the box (once: a box the desktop
  // cannot show does not write it again).
  void ShowFatalError(const std::string& text);
  virtual void AppendScreenSaverLog(const std::string& text);
  virtual void DeferDeleteWidget(Widget* widget);
  virtual void OnOpenLinkFailed(const std::string& url);
  virtual void OnOpenLinkDone(const std::string& url);
  virtual bool OpenLink(const std::string& url, bool shutDownAfter);
  virtual std::string ReadFileVersion(const std::string& path);
  virtual void HideAndSilence();
  // The application section of a crash report.
  virtual std::string GetCrashReportInfo();
  virtual void AddCrashFormFields(std::map<std::string, std::string>&) {}
  virtual void Shutdown();
  // Takes a termination asked for while the start-up ran (SIGTERM while one of its boxes was up)
  // as the main loop would, which shuts the application down; true when it did. Lets a start-up
  // end at once instead of loading what the run will never use.
  bool EndAskedDuringStart();
  virtual void ParseProcessCommandLine();
  virtual void ParseCommandLine(const std::string& text);
  virtual void ApplyCommandLineOption(const std::string& name, const std::string& value);
  virtual void OnNotifyMessage(w32::WPARAM wParam, w32::LPARAM lParam);
  virtual void OnSecondInstance();
  virtual void Start();
  virtual void Init();
  virtual void BeforeDisplayInitHook() {}
  virtual void AfterDisplayInitHook() {}
  virtual bool ChangeDirHook(const std::string&) { return false; }
  virtual void PlaySoundEffect(int id, int pan);
  virtual void PlaySoundEffect(int id);
  virtual double GetMixerVolume();
  virtual double GetMusicVolume() { return musicVolume; }
  virtual double GetSfxVolume() { return sfxVolume; }
  virtual bool IsMuted() { return muteCount > 0; }
  virtual void SetMixerVolume(double volume);
  virtual void SetMusicVolume(double volume);
  virtual void SetSfxVolume(double volume);
  virtual void Mute(bool automatic);
  virtual void Unmute(bool automatic);
  virtual double GetLoadProgress();
  Image* GetImage(const std::string& path, bool commit) override;
  virtual void ChangeDisplayMode(bool windowedMode, bool is3D, bool force);
  virtual void ChangeDisplayMode(bool windowedMode);
  virtual void ChangeDisplayMode();
  // The mode the player chose (a key, an options box, a saved setting), kept as the choice.
  void ChooseDisplayMode(bool windowedMode, bool is3D);
  // Posts a mouse move where the pointer stands over the window, after the picture moved under it.
  void PostPointerMove();
  virtual void SetVideoMemoryScreen(bool on);
  virtual void ModalOpenedHook() {}
  virtual void ModalClosedHook() {}
  virtual void AppGotFocus() {}
  virtual void AppLostFocus() {}
  virtual bool SwallowsAltKey(int character);
  // The developer keys; true when the key was consumed.
  virtual bool HandleDebugKey(int key);
  virtual bool KeyDownHook(int, bool, bool) { return false; }
  virtual void CloseRequestHook() {}
  virtual void ReservedHook() {}
  virtual std::string GetExtraCrashInfo() { return std::string(); }
  virtual bool ReservedQuery(int, int) { return false; }
  virtual bool DrawDirtyWidgets();
  virtual void PresentScreen(const Rect* rect);
  virtual void PreInitHook() {}
  virtual void RunMainLoop();
  bool AppStep(bool& updated) override;
  virtual bool RunUntilUpdated();
  virtual bool IsEnabled() { return !disabled; }

  // ---- DialogListener ------------------------------------------------------------------------
  void OnDialogButtonPressed(int dialogId, int buttonId) override;
  void OnDialogButtonReleased(int dialogId, int buttonId) override;

  // ---- Framework dialogs, by id ---------------------------------------------------------------
  // A new dialog with these arguments; an application overrides it to build its own kind.
  virtual Dialog* BuildDialog(int id, bool modal, const std::string& header,
                              const std::string& lines, const std::string& footer,
                              int buttonMode);
  // Replaces any dialog open under the id by a new one from `BuildDialog`.
  Dialog* ShowNewDialog(int id, bool modal, const std::string& header, const std::string& lines,
                        const std::string& footer, int buttonMode);
  Dialog* GetDialog(int id) const;
  // The application owns an added dialog until it is removed.
  void AddDialog(Dialog* dialog);
  void AddDialog(int id, Dialog* dialog);
  bool RemoveDialog(Dialog* dialog);
  // False when no dialog has the id.
  bool RemoveDialog(int id, bool removeWidget, bool deleteIt);
  int GetDialogCount() const;

  // ---- What the widget toolkit needs (AppLink) ------------------------------------------------
  void RemoveDialog(int id) override;
  DialogListener* GetDialogListener() override { return this; }
  // The toolkit's manager under the application's calls, or null when another one was set.
  WidgetManager* GetToolkitWidgetManager();

  // ---- What the display and the images need (DisplayAppLink) ---------------------------------
  void RegisterImage(MemoryImage* image) override;
  void UnregisterImage(MemoryImage* image) override;
  void ReleaseImageTextures(MemoryImage* image) override;
  bool IsHardwareDrawing() override;
  NativeDisplay* GetNativeDisplay() override;
  bool CopyTexturesToBits(MemoryImage* image) override;
  void EndScene() override;
  void RequestPooledImagePrune() override;
  bool IsScreenSurfaceImage(const Image* image) override;
  w32::HWND GetMainWindow() override { return mainWindow; }
  int DisplayWidth() override { return width; }
  int DisplayHeight() override { return height; }
  int DisplayColorDepth() override { return colorDepth; }
  ReducedFraction DisplayAspect() override { return aspect; }
  int MinVideoMemoryMb() override { return minVideoMemoryMb; }
  int RecommendedVideoMemoryMb() override { return recommendedVideoMemoryMb; }
  bool AllowPageFlip() override { return allowPageFlip; }
  bool SystemDialogShown() override { return systemDialogShown; }
  bool WaitForVSync() override { return waitForVSync; }
  bool Hardware3DFromSettings() override { return hardware3DFromSettings; }
  bool AutoDetect3D() override { return autoDetect3D; }
  bool PlayingDemo() override { return playingDemo; }
  std::string RegistryKey() override { return registryKey; }
  void SetVSyncBroken(bool broken) override { vsyncBroken = broken; }
  bool StoreSettingString(const std::string& name, const std::string& text) override;
  // The window as it stands on the screen: a replayed minimise record sets `minimized` alone and
  // must not stop the drawing of a window that is still shown.
  bool IsMinimized() override { return iconic; }
  void RecordOrReplayString(std::string& text) override;
  void RecordOrReplayBool(bool& flag) override;

  // ---- Images (the image set and the shared images) -----------------------------------------
  PooledImageHandle AcquirePooledImage(const std::string& path, const std::string& variant,
                                       bool& isNew) override;
  Image* DuplicateImage(Image* image) override;
  // A new display image holding the rectangle of the image, with its rows, columns and
  // animation; the caller owns it.
  Image* DuplicateImageRect(Image* image, const Rect& rect);
  // The image set's size and the shared entry of (path, variant) or null, for inspection.
  std::size_t CountRegisteredImages();
  PooledImage* FindPooledImage(const std::string& path, const std::string& variant);

  // ---- What the resource manager needs (ResourceAppLink) -------------------------------------
  SoundManager* GetSoundManager() override { return soundManager; }
  bool HasDisplaySurface(MemoryImage* image) override;
  void SetWantsDisplaySurface(MemoryImage* image) override;
  // Parses the manifest; a failure is shown and ends the program.
  void LoadResourceIndex(const std::string& path);
  // Shows the resource manager's first failure text as a fatal error; with exit set, then ends
  // the program with code 1.
  void ReportResourceFailure(bool exit);

  // ---- Lifecycle -----------------------------------------------------------------------------
  [[noreturn]] void ExitNow(int code);

  // ---- Main loop -----------------------------------------------------------------------------
  void DeleteQueuedWidgets();
  // Releases shared images nobody holds any more.
  void PrunePooledImages();
  void AccumulateUpdateTime();
  // Restarts the timing: nothing gathered, the reference time now.
  void ResyncTiming();
  // At the loading's hand-over, where a demo's playback meets its recording: the timing, the
  // passes towards the next frame and the draw throttle start again, so the time either run
  // spent beside the loading thread (a playback waits there for the recorded hand-over, and
  // gathers time it would catch up in a burst) shapes neither the updates nor the frames after.
  void RestartLoopRhythm();

  // ---- Loading -------------------------------------------------------------------------------
  void LaunchLoader();
  // Starts the cursor thread once.
  void LaunchCursorWatcher();
  enum CursorPass { CURSOR_STILL, CURSOR_MOVED, CURSOR_PENDING };
  // One pass of the cursor thread: the pointer compared with where the cursor is, then moved
  // at once or left for the next frame.
  CursorPass RunCursorPass();
  void JoinLoader();

  // ---- Developer tools -----------------------------------------------------------------------
  // The screen to the next numbered PNG file in "_screenshots" under the data folder.
  void TakeScreenshot();
  // Every image of the image set to "_dump" under the data folder, with an HTML index.
  void DumpImages();
  // Refresh the overlay pictures: the frame rate (counting one frame per call), the mouse
  // position, the demo time left.
  void DrawFpsOverlay();
  void DrawMousePositionOverlay(int x, int y);
  void DrawDemoTimeOverlay();
  // The overlays of the current state, before a frame is rendered, and their pictures onto
  // the screen after it.
  void RefreshDevOverlays();
  void PaintDevOverlays();
  // The "Video Stats" box.
  void ShowVideoStats();
  DevOverlayState& DevOverlays();

  // ---- Window, display, cursors --------------------------------------------------------------
  int InitDisplay();
  void SetHardwareDrawing(bool on, bool reinit);
  bool IsHardwareDrawingSupported();
  bool IsHardwareDrawingRecommended();
  void SetCursor(int number) override;
  void SetOwnCursorsEnabled(bool on);
  void RestoreDisplaySettings();
  void ApplyDemoDisplayInfo();
  bool ChangeDesktopMode();

  // ---- Window procedure and the deferred queue -----------------------------------------------
  w32::LRESULT ProcessWindowMessage(w32::HWND window, w32::UINT message, w32::WPARAM wParam,
                          w32::LPARAM lParam);
  bool HandleQueuedMessage();
  void UpdateFocus();
  void ClearKeyStates();
  // Keys the messages hold whose press came from the desktop but whose release was lost on its
  // way (the keyboard holds them no more) are released to the widgets now, as their release
  // would have been, and so recorded into a demo being made; a demo playing back says itself
  // what is held.
  void ReleaseKeysLetGo();

  // ---- Command line, strings, clipboard ------------------------------------------------------
  // A path is relative unless it starts from the root ('/' or '\\', a share included) or
  // with a drive ("C:", or a third character '\\').
  static bool IsRelativePath(const std::string& path);
  int FindNumberedDemoFile(const std::string& base, int count, bool deleteOldest);
  std::string GetString(const std::string& id, const std::string& defaultText);
  void SetString(const std::string& id, const std::wstring& text);
  void CopyToClipboard(const std::string& text);

  // ---- Settings ------------------------------------------------------------------------------
  bool StoreSetting(const std::string& name, std::uint32_t type, const std::uint8_t* data,
                    std::uint32_t size);
  bool StoreSettingInt(const std::string& name, int value);
  bool StoreSettingBool(const std::string& name, bool flag);
  bool LoadSetting(const std::string& name, std::uint32_t& type, std::uint8_t* data,
                   std::uint32_t& size);
  bool LoadSettingInt(const std::string& name, int& value);
  bool LoadSettingBool(const std::string& name, bool& flag);
  void EraseSetting(const std::string& name);
  // A store the registry could not write: its file and the reason go to stderr, once a run.
  void ReportUnsavedSettings();
  // Saves the recording at the end of the run; a failure is said on stderr and fails the run.
  void SaveRecordedDemo();

  // ---- Collaborators that tests and the widget toolkit replace -------------------------------
  void SetWidgetManager(std::unique_ptr<AppWidgetManager> manager);
  void SetDemoLink(std::unique_ptr<DemoLink> link);

  // ---- Fields: application ------------------------------------------------------------------
  std::string captionPrefix;
  std::string vendorFolder;
  std::string productName = "Product";
  std::string title = "WexoApp";
  std::string registryKey;
  std::string programFolder;
  std::string versionText;
  std::uint32_t randomSeed = 0;
  std::uint32_t startTick = 0;
  int preferredX = -1;
  int preferredY = -1;
  int width = 640;
  int height = 480;
  int colorDepth = 32;
  double musicVolume = 0.85;
  double sfxVolume = 0.85;
  double savedMusicVolume = 0;
  double savedSfxVolume = 0;
  bool noSound = false;
  bool useFmod = false;
  bool commandLineGiven = false;
  w32::HANDLE mutex = nullptr;
  bool singleInstance = true;
  std::uint32_t notifyMessage = 0;
  std::uint32_t mainThreadId = 0;
  std::atomic<bool> shutDown{false};
  bool exitLoop = false;
  std::atomic<bool> quitRequested{false};
  bool loopRunning = false;
  bool windowed = true;
  // The mode the player asked for, which the settings keep. A mode forced on the run (a window
  // that does not fit the desktop, a depth a window cannot use, a window manager's maximise) is
  // no choice: the next run on a larger desktop opens as the player chose.
  bool windowedChoice = true;
  bool windowedActual = true;
  bool changeDesktopMode = false;
  bool forcedFullScreen = false;
  bool desktopDepthUnusable = false;
  bool initialized = false;
  w32::HWND mainWindow = nullptr;
  w32::HWND invisibleWindow = nullptr;
  bool allowPageFlip = true;
  bool tabletPc = false;
  // Also set and cleared by boxes of other threads.
  std::atomic<bool> systemDialogShown{false};
  DDInterface* display = nullptr;
  bool videoMemoryScreen = false;
  MusicInterface* music = nullptr;
  bool settingsLoaded = false;
  SoundManager* soundManager = nullptr;
  ResourceManager* resourceManager = nullptr;
  w32::HCURSOR handCursor = nullptr;
  w32::HCURSOR dragCursor = nullptr;
  int frameTime = 10;
  double speed = 1.0;
  int refreshRate = 100;
  ReducedFraction aspect{3, 4};
  bool autoDetect3D = false;
  bool hardware3DChanged = false;
  bool waitForVSync = false;
  bool vsyncBroken = false;
  bool debugKeysEnabled = false;
  bool autoStartLoader = true;
  bool activeApp = true;
  bool minimized = false;
  bool customCursors = false;
  std::string demoBaseName = "wexoapp";
  std::string demoFileName;
  bool recording = false;
  bool playingDemo = false;
  bool screenSaverMode = false;
  int minVideoMemoryMb = 6;
  int recommendedVideoMemoryMb = 14;
  bool lastRunEndedCleanly = true;
  int muteCount = 0;
  int autoMuteCount = 0;

  // ---- Fields: main loop --------------------------------------------------------------------
  int stepState = 0;
  int stepDepth = 0;
  int updateCount = 0;
  int dirtyUpdateCount = 0;
  // Read by the cursor thread, as is nextDrawAllowed.
  std::atomic<int> drawCount{0};
  int sleepCount = 0;
  int presentCount = 0;
  int drawTimeTotal = 0;
  int lastPresentDuration = 0;
  double updateAccumulator = 0;
  std::uint32_t lastAccumulateTime = 0;
  int passCount = 0;
  bool updatedSinceDraw = true;
  std::uint32_t lastDrawTime = 0;
  std::atomic<std::uint32_t> nextDrawAllowed{0};
  bool forceRedraw = false;
  bool rendering = false;
  bool paused = false;
  int jumpTargetUpdate = 0;
  bool fastForward = false;
  bool fastForwardRedraw = false;
  bool mutedForJump = false;
  int debugStepMode = 0;
  std::uint32_t loopStartTime = 0;
  // Developer overlays: shown, kind (0 frame rate, 1 mouse position), and a request to restart
  // the frame-rate measurement at the next drawing.
  bool overlayShown = false;
  int overlayKind = 0;
  bool fpsResetRequested = false;

  // ---- Fields: loading ----------------------------------------------------------------------
  std::atomic<bool> loaderStarted{false};
  std::atomic<bool> loaderFinished{false};
  bool loadCompleted = false;
  std::atomic<bool> loaderRunning{false};
  std::atomic<bool> cursorThreadRunning{false};
  int loadTotal = 0;
  std::atomic<int> loadedCount{0};
  // The pointer position of the cursor thread's last pass.
  int cursorPassX = 0;
  int cursorPassY = 0;

  // ---- Fields: window and cursors -----------------------------------------------------------
  bool hardware3DFromSettings = false;
  Rect drawRect;
  int cursorNumber = 0;
  Image* cursorImages[13] = {};
  bool hidden = false;
  bool mouseInWindow = false;
  bool systemCursorShown = true;
  bool unmuteOnRestore = true;
  bool linkOpening = false;
  std::string linkUrl;
  bool linkShutdownAfter = false;
  std::uint32_t linkOpenTime = 0;

  // ---- Fields: window procedure -------------------------------------------------------------
  bool ctrlDown = false;
  bool altDown = false;
  bool shiftDown = false;
  // The Enter of the last Alt+Enter is still down: its repeats, characters and release are the
  // mode switch's, not the widgets'.
  bool modeSwitchKeyHeld = false;
  bool iconic = false;
  bool disabled = false;
  bool hasFocus = true;
  std::uint32_t lastTimerTick = 0;
  std::uint32_t linkGraceStart = 0;
  std::uint32_t lastInputTime = 0;
  bool closedByUser = false;
  int lastDemoMouseX = 0;
  int lastDemoMouseY = 0;
  bool allowMonitorPowerOff = true;
  std::uint32_t monitorPowerRequestTick = 0;

  AppWidgetManager* widgetManager = nullptr;
  DemoLink* demo = nullptr;

 protected:
  // Widgets queued for deletion with the step depth that queued them.
  std::list<std::pair<int, Widget*>> deleteQueue_;
  std::list<w32::MSG> messageQueue_;
  std::map<std::string, std::wstring> strings_;
  std::set<MemoryImage*> images_;
  std::map<std::pair<std::string, std::string>, PooledImage> sharedImages_;
  // Set when a shared image lost its last handle; the next update prunes.
  std::atomic<bool> pruneShared_{false};
  CriticalSection critSect_;
  std::unique_ptr<AppWidgetManager> ownedWidgetManager_;
  std::unique_ptr<DemoLink> ownedDemo_;
  std::unique_ptr<DialogRegistry> dialogs_;
  // Made at first use; its pictures live on the display and go before it.
  std::unique_ptr<DevOverlayState> devOverlays_;
  w32::HMODULE versionModule_ = nullptr;
  w32::HMODULE ddrawModule_ = nullptr;
  w32::HMODULE dsoundModule_ = nullptr;
  w32::FARPROC getLastInputInfo_ = nullptr;
  std::uint32_t jumpFrameTick_ = 0;
  bool jumpFrameTickTaken_ = false;
  std::uint32_t lastIdleCheck_ = 0;
  // A system dialog of another thread ended; the next loop step finishes it.
  std::atomic<bool> systemDialogEnded_{false};

 private:
  // The display's lock, or the application's own while there is no display.
  w32::CRITICAL_SECTION* ImageLock();
  int ShowNarrowBox(const std::string& text, const std::string& caption, unsigned type, bool toldOnStderr);
  void DestroyFramework();
  bool destroyed_ = false;
  std::atomic<bool> unsavedSettingsReported_{false};
};

// The window procedure of both window classes; the application is the window's user data.
w32::LRESULT WindowProc(w32::HWND window, w32::UINT message, w32::WPARAM wParam,
                        w32::LPARAM lParam);

// The one application object while it exists.
extern WexoAppBase* gWexoApp;

}  // namespace Wexo
