// Construction, start-up, the run, shutdown and destruction of the application object.

#include "app/WexoAppBase.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/AppCursors.h"
#include "app/CrashReporter.h"
#include "app/DemoRecorder.h"
#include "app/DevTools.h"
#include "app/DialogRegistry.h"
#include "app/ToolkitWidgetManager.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "widgets/Dialog.h"
#include "platform/w32/kernel.h"
#include "platform/w32/modules.h"
#include "platform/w32/sync.h"
#include "platform/w32/winmm.h"
#include "base/AtomicFile.h"
#include "base/DebugOutput.h"
#include "base/FileUtils.h"
#include "formats/ImageLib.h"
#include "base/MersenneTwister.h"
#include "formats/PakInterface.h"
#include "base/PathUtils.h"
#include "base/StringUtils.h"
#include "sound/BassMusicInterface.h"
#include "sound/DSoundManager.h"
#include "sound/FModMusicInterface.h"
#include "sound/MusicInterface.h"

namespace Wexo {

// The application constructed last. DestroyFramework clears it only if it still points to the
// object being torn down.
WexoAppBase* gWexoApp = nullptr;

namespace {

// Outlives the application object: the program's entry point reads it after the deletion, which
// is when a recording is saved.
std::atomic<int> gRunExitCode{0};

std::string ProgramPath() {
  char path[4096] = {};
  w32::DWORD length = w32::GetModuleFileNameA(nullptr, path, sizeof(path));
  // A path that does not fit is cut off and reported with the full buffer size, so that length
  // counts as failure too.
  if (length == 0 || length >= sizeof(path)) return std::string();
  return std::string(path, length);
}

// Builds through the application, so an application's own kind of dialog is used.
class AppDialogRegistry : public DialogRegistry {
 public:
  explicit AppDialogRegistry(WexoAppBase& app) : DialogRegistry(app), app_(app) {}
  Dialog* BuildDialog(int id, bool modal, const std::string& header, const std::string& lines,
                      const std::string& footer, int buttonMode) override {
    return app_.BuildDialog(id, modal, header, lines, footer, buttonMode);
  }

 private:
  WexoAppBase& app_;
};

}  // namespace

// Sets up what is needed before any window exists: system modules, default texts, and the widget,
// demo, dialog and resource objects. Windows, display and sound wait for Init.
WexoAppBase::WexoAppBase() {
  gRunExitCode.store(0);
  gWexoApp = this;
  gImageHost = this;

  // Must come before ReadFileVersion below, which looks its functions up in this module. Missing
  // DirectX modules are reported later, by Init.
  versionModule_ = w32::LoadLibraryA("version.dll");
  ddrawModule_ = w32::LoadLibraryA("ddraw.dll");
  dsoundModule_ = w32::LoadLibraryA("dsound.dll");
  // Kept for the idle check; the module stays in the process, so the address stays good.
  if (w32::HMODULE user = w32::LoadLibraryA("user32.dll")) {
    getLastInputInfo_ = w32::GetProcAddress(user, "GetLastInputInfo");
    w32::FreeLibrary(user);
  }
  ImageLib::LoadJ2kCodec();

  std::string program = ProgramPath();
  programFolder = PathDirectory(program);
  versionText = ReadFileVersion(program);

  startTick = w32::GetTickCount();
  KeepCrashReportReady(this);
  lastDrawTime = w32::timeGetTime();
  // Starting at the present moment lets the first frame be drawn without delay.
  nextDrawAllowed = lastDrawTime;

  strings_[std::string("DIALOG_BUTTON_OK")] = L"OK";
  strings_["DIALOG_BUTTON_CANCEL"] = L"CANCEL";
  strings_["UPDATE_CHECK_TITLE"] = L"Update Check";
  strings_["UPDATE_CHECK_BODY"] =
      L"Checking if there are any updates available for this product ...";
  strings_["UP_TO_DATE_TITLE"] = L"Up to Date";
  strings_["UP_TO_DATE_BODY"] = L"There are no updates available for this product at this time.";
  strings_["NEW_VERSION_TITLE"] = L"New Version";
  strings_["NEW_VERSION_BODY"] =
      L"There is an update available for this product.  Would you like to visit the web site to "
      L"download it?";
  demoFileName = demoBaseName + ".dmo";

  gAppLink = this;
  ownedWidgetManager_ = std::make_unique<ToolkitWidgetManager>(this);
  widgetManager = ownedWidgetManager_.get();
  ownedDemo_ = std::make_unique<DemoRecorder>(*this);
  demo = ownedDemo_.get();
  dialogs_ = std::make_unique<AppDialogRegistry>(*this);
  resourceManager = new ResourceManager(this);
  // Zero until Init stores the real id; until then Shutdown runs directly on whichever thread
  // calls it.
  mainThreadId = 0;

  if (w32::GetSystemMetrics(w32::SM_TABLETPC) != 0) {
    tabletPc = true;
    allowPageFlip = false;
  }
}

WexoAppBase::~WexoAppBase() { DestroyFramework(); }

int WexoAppBase::RunExitCode() { return gRunExitCode.load(); }

void WexoAppBase::SetRunExitCode(int code) { gRunExitCode.store(code); }

bool WexoAppBase::EnterProgramFolder() {
  const std::string folder = PathDirectory(ProgramPath());
  return !folder.empty() && w32::SetCurrentDirectoryA(folder.c_str()) != w32::FALSE;
}

void WexoAppBase::SaveRecordedDemo() {
  if (demo->WriteDemoFile(demoFileName)) return;
  // The recording is gone with the process: the user must hear of it, and a script must see
  // the run fail.
  const int error = errno;
  // An error number of 0 means the system gave no reason, so a plain phrase stands in for it.
  std::fprintf(stderr, "could not save the demo file %s: %s\n", SlashedPath(demoFileName).c_str(),
               error != 0 ? std::strerror(error) : "not written");
  std::fflush(stderr);
  SetRunExitCode(1);
}

// Tears everything down in order of dependence: the loop and loading thread stop first, then
// dialogs and widgets go, then images, display, sound and window. Changing the order risks a
// destructor reaching something already deleted.
void WexoAppBase::DestroyFramework() {
  // DestroyAndDelete may run this without deleting the object, and the destructor then calls it
  // again.
  if (destroyed_) return;
  destroyed_ = true;
  Shutdown();
  // A loading thread still running uses the display, the resource manager and the images
  // deleted below.
  JoinLoader();

  // Settles the stored 3D setting if it was changed in this run. If 3D is on but neither stored
  // nor recommended, the user decides; if it is off in that case, nothing is written; otherwise
  // the current state is stored.
  if (hardware3DChanged && display != nullptr) {
    bool stored = false;
    LoadSettingBool("Is3D", stored);
    bool settled = false;
    std::string caption = captionPrefix + " " +
                          GetString("HARDWARE_ACCEL_CONFIRMATION",
                                    "Hardware Acceleration Confirmation");
    if (!stored && !IsHardwareDrawingRecommended() && display->mIs3D) {
      int answer = ShowMessageBoxA(
          GetString("HARDWARE_ACCEL_SWITCHED_ON",
                    "Hardware Acceleration was switched on during this session.\r\nIf this "
                    "resulted in slower performance, it should be switched off.\r\nWould you "
                    "like to keep Hardware Acceleration switched on?"),
          caption, w32::MB_ICONQUESTION | w32::MB_YESNO);
      // Only a clear yes keeps 3D. In screen-saver mode ShowMessageBoxA returns IDOK, which counts
      // as no here.
      display->mIs3D = answer == w32::IDYES;
      if (display->mIs3D) StoreSettingBool("Is3D", true);
      settled = true;
    } else if (!stored && !IsHardwareDrawingRecommended()) {
      // Nothing to keep: 3D is off and was never recommended.
    } else {
      StoreSettingBool("Is3D", display->mIs3D);
    }
    // Skipped if the user was already asked above, so at most one question about 3D appears at
    // exit.
    if (!settled && gD3DRenderTargetFailed && !screenSaverMode) {
      int answer = ShowMessageBoxA(
          GetString("HARDWARE_ACCEL_NOT_WORKING",
                    "Hardware Acceleration may not have been working correctly during this "
                    "session.\r\nIf you noticed graphics problems, you may want to turn off "
                    "Hardware Acceleration.\r\nWould you like to keep Hardware Acceleration "
                    "switched on?"),
          caption, w32::MB_ICONQUESTION | w32::MB_YESNO);
      if (answer == w32::IDNO) StoreSettingBool("Is3D", false);
    }
  }

  // Dialogs and widgets go first, while everything their destructors may reach through the
  // application (the display, the sound, the images) still exists; the registered dialogs
  // leave the tree while the manager does.
  dialogs_.reset();
  // Widgets still queued belong to no step any more.
  for (auto& entry : deleteQueue_) delete entry.second;
  deleteQueue_.clear();
  if (invisibleWindow != nullptr) {
    // Cleared first, because DestroyWindow still sends messages to the window procedure, which
    // must not find this object any more.
    w32::SetWindowLongPtrA(invisibleWindow, w32::GWLP_USERDATA, 0);
    w32::DestroyWindow(invisibleWindow);
    invisibleWindow = nullptr;
  }
  ownedWidgetManager_.reset();
  widgetManager = nullptr;
  delete resourceManager;
  resourceManager = nullptr;
  // The pointer is taken out of the entry before the image is deleted, so its destructor can't
  // come across itself in the table.
  for (auto& entry : sharedImages_) delete entry.second.mImage.exchange(nullptr);
  sharedImages_.clear();
  devOverlays_.reset();
  delete display;
  display = nullptr;
  delete music;
  music = nullptr;
  delete soundManager;
  soundManager = nullptr;
  if (mainWindow != nullptr) {
    w32::SetWindowLongPtrA(mainWindow, w32::GWLP_USERDATA, 0);
    w32::DestroyWindow(mainWindow);
    mainWindow = nullptr;
  }

  JoinLoader();
  if (handCursor != nullptr) w32::DestroyCursor(handCursor);
  if (dragCursor != nullptr) w32::DestroyCursor(dragCursor);
  handCursor = dragCursor = nullptr;
  if (gWexoApp == this) gWexoApp = nullptr;

  // The recorder is not released by this method, so it is still there to write the file.
  if (recording) SaveRecordedDemo();
  if (mutex != nullptr) w32::CloseHandle(mutex);
  mutex = nullptr;
  if (ddrawModule_ != nullptr) w32::FreeLibrary(ddrawModule_);
  if (dsoundModule_ != nullptr) w32::FreeLibrary(dsoundModule_);
  if (versionModule_ != nullptr) w32::FreeLibrary(versionModule_);
  ddrawModule_ = dsoundModule_ = versionModule_ = nullptr;

  if (gImageHost == this) gImageHost = nullptr;
  if (gAppLink == this) gAppLink = nullptr;
}

// Null when SetWidgetManager has installed some other kind of manager, or after teardown.
WidgetManager* WexoAppBase::GetToolkitWidgetManager() {
  auto* toolkit = dynamic_cast<ToolkitWidgetManager*>(widgetManager);
  return toolkit != nullptr ? &toolkit->mManager : nullptr;
}

Dialog* WexoAppBase::BuildDialog(int id, bool modal, const std::string& header,
                                 const std::string& lines, const std::string& footer,
                                 int buttonMode) {
  return new Dialog(id, modal, header, lines, footer, buttonMode);
}

// The registry is gone once teardown has begun, and the result is then null, so callers must check
// it.
Dialog* WexoAppBase::ShowNewDialog(int id, bool modal, const std::string& header,
                                   const std::string& lines, const std::string& footer,
                                   int buttonMode) {
  return dialogs_ != nullptr
             ? dialogs_->ShowNewDialog(id, modal, header, lines, footer, buttonMode)
             : nullptr;
}

Dialog* WexoAppBase::GetDialog(int id) const {
  return dialogs_ != nullptr ? dialogs_->GetDialog(id) : nullptr;
}

void WexoAppBase::AddDialog(Dialog* dialog) {
  if (dialog != nullptr) AddDialog(dialog->mId, dialog);
}

// Ownership passes with the call: the dialog goes to the registry or is deleted at once, and the
// caller must not delete it.
void WexoAppBase::AddDialog(int id, Dialog* dialog) {
  if (dialog == nullptr) return;
  // After teardown nobody would ever delete it.
  if (dialogs_ == nullptr) {
    delete dialog;
    return;
  }
  dialogs_->AddDialog(id, dialog);
}

// Takes the dialog off the widget tree and deletes it, so the pointer is not to be used
// afterwards.
bool WexoAppBase::RemoveDialog(Dialog* dialog) {
  return dialog != nullptr && RemoveDialog(dialog->mId, true, true);
}

bool WexoAppBase::RemoveDialog(int id, bool removeWidget, bool deleteIt) {
  return dialogs_ != nullptr && dialogs_->RemoveDialog(id, removeWidget, deleteIt);
}

void WexoAppBase::RemoveDialog(int id) { RemoveDialog(id, true, true); }

int WexoAppBase::GetDialogCount() const {
  return dialogs_ != nullptr ? dialogs_->GetDialogCount() : 0;
}

// With bit 1 set the object itself is deleted; otherwise it is only torn down and its memory stays
// the caller's to free.
void WexoAppBase::DestroyAndDelete(int flags) {
  if ((flags & 1) != 0) {
    delete this;
  } else {
    DestroyFramework();
  }
}

// The previous manager is destroyed by the assignment, so the raw pointer must be renewed right
// after it. Pointers from GetToolkitWidgetManager become invalid.
void WexoAppBase::SetWidgetManager(std::unique_ptr<AppWidgetManager> manager) {
  ownedWidgetManager_ = std::move(manager);
  widgetManager = ownedWidgetManager_.get();
}

void WexoAppBase::SetDemoLink(std::unique_ptr<DemoLink> link) {
  ownedDemo_ = std::move(link);
  demo = ownedDemo_.get();
}

// ExitProcess does not return and runs none of this object's teardown, so the display settings are
// put back first.
void WexoAppBase::ExitNow(int code) {
  RestoreDisplaySettings();
  w32::ExitProcess(static_cast<w32::UINT>(code));
}

// Prepares the run in a fixed order: folders and command line, single-instance check, demo file,
// settings, windows, then sound. It may end the process itself through ExitNow, and does nothing
// after a shutdown.
void WexoAppBase::Init() {
  // From here on, Shutdown on any other thread only leaves a request for the main loop.
  mainThreadId = w32::GetCurrentThreadId();
  if (shutDown) return;

  if (ddrawModule_ == nullptr || dsoundModule_ == nullptr) {
    w32::MessageBoxA(nullptr,
                     GetString("APP_REQUIRES_DIRECTX",
                               "This application requires DirectX to run.  DirectX is part of "
                               "the system or can be installed from the system's own updates.")
                         .c_str(),
                     GetString("YOU_NEED_DIRECTX", "You need DirectX").c_str(),
                     w32::MB_ICONERROR);
    ExitNow(0);
  }

  // Settings are read after the command line (below), so a screen-saver run or a demo
  // playback is known before anything is read or written.
  PreInitHook();

  if (IsWindows6OrLater()) {
    FolderPathFunction folders = LoadFolderPathFunction("shell32.dll");
    // shfolder.dll is the fallback for systems whose shell32.dll lacks the function.
    if (folders.function == nullptr) folders = LoadFolderPathFunction("shfolder.dll");
    if (folders.function != nullptr) {
      char path[260] = {};
      if (folders.function(nullptr, w32::CSIDL_COMMON_APPDATA, nullptr, 0, path) == 0) {
        // An empty name (a program without a vendor folder) adds no separator of its own.
        std::string folder = StripTrailingSlash(path);
        // With no vendor and a product called Game, a base of C:\ProgramData becomes
        // C:\ProgramData\Game\.
        for (const std::string* name : {&vendorFolder, &productName}) {
          if (!name->empty()) folder += "\\" + *name;
        }
        SetDataFolder(folder + "\\");
      }
    }
    if (folders.module != nullptr) w32::FreeLibrary(folders.module);
  }
  // Has to follow the choice of the data folder, which a relative demo name is resolved against.
  if (IsRelativePath(demoFileName)) demoFileName = GetDataFolder() + demoFileName;

  if (!commandLineGiven) ParseProcessCommandLine();
  // Several copies of a screen saver may run side by side, so the check below must not end this
  // one.
  if (screenSaverMode) singleInstance = false;

  // main.pak is opened by a relative name next, so the current directory must be right by now.
  if (!ChangeDirHook(programFolder) && !programFolder.empty()) {
    w32::SetCurrentDirectoryA(programFolder.c_str());
  }

  MountPak("main.pak");

  // Every copy registers the same text and so gets the same message number, which lets a second
  // copy reach the first by broadcast.
  notifyMessage = w32::RegisterWindowMessageA(("Notify" + productName).c_str());
  mutex = w32::CreateMutexA(nullptr, w32::TRUE, (productName + "Mutex").c_str());
  // Has to be asked right after CreateMutexA, before another call replaces the error. The mutex
  // handle is valid even if the name already existed.
  if (w32::GetLastError() == w32::ERROR_ALREADY_EXISTS) OnSecondInstance();
  // What a save killed before its rename left in the folders this run writes demos into; a
  // crash report's whole one first, which keeps it.
  RemoveStaleCrashFiles();
  if (const std::string data = GetDataFolder(); !data.empty()) RemoveStaleTemporaryFilesIn(data);
  RemoveStaleTemporaryFiles(demoFileName);

  randomSeed = w32::GetTickCount();
  SeedGlobalRandom(randomSeed);

  if (playingDemo) {
    std::string error;
    // A demo that can't be read ends the run with code 1 instead of starting an ordinary game.
    if (!demo->ReadDemoFile(demoFileName, error)) {
      playingDemo = false;
      // A script that asked for the playback sees it fail, and why.
      const bool found = error.rfind("Demo file not found", 0) != 0;
      std::fprintf(stderr, "cannot play the demo file %s: %s\n", SlashedPath(demoFileName).c_str(),
                   found ? error.c_str() : "not found");
      std::fflush(stderr);
      ShowErrorBox(error, true);
      ExitNow(1);
    }
  }
  LoadRegistrySettings();

  std::srand(w32::GetTickCount());

  w32::HICON icon = w32::LoadIconA(nullptr, "IDI_MAIN_ICON");
  w32::WNDCLASSA windowClass = {};
  windowClass.style = w32::CS_DBLCLKS;
  windowClass.lpfnWndProc = &WindowProc;
  windowClass.hIcon = icon;
  windowClass.hCursor = w32::LoadCursorA(nullptr, w32::IDC_ARROW);
  windowClass.lpszClassName = "MainWindow";
  w32::RegisterClassA(&windowClass);
  windowClass.style = 0;
  windowClass.lpszClassName = "InvisWindow";
  w32::RegisterClassA(&windowClass);
  invisibleWindow = w32::CreateWindowExA(0, "InvisWindow", title.c_str(), 0, 0, 0, 0, 0, nullptr,
                                         nullptr, nullptr, nullptr);
  // Gives the window procedure its way back to this object; DestroyFramework resets it to 0.
  w32::SetWindowLongPtrA(invisibleWindow, w32::GWLP_USERDATA,
                         reinterpret_cast<w32::LONG_PTR>(this));

  handCursor = CreateHandCursor();
  dragCursor = CreateDragCursor();

  PreDisplayHook();
  widgetManager->SetDrawRects(Rect(0, 0, width, height), Rect(0, 0, width, height));

  if (windowed && !changeDesktopMode) {
    // A window as large as the free desktop area would not fit with its frame: 1024 by 768 on a
    // desktop 1024 wide goes to full screen.
    if (width >= w32::GetSystemMetrics(w32::SM_CXFULLSCREEN) ||
        height >= w32::GetSystemMetrics(w32::SM_CYFULLSCREEN)) {
      windowed = false;
      forcedFullScreen = true;
    }
  }
  if (changeDesktopMode && !ChangeDesktopMode()) {
    changeDesktopMode = false;
    windowed = false;
  }

  CreateMainWindow();

  if (playingDemo) demo->ReadDisplayRecord(windowed, refreshRate);

  // A manager installed earlier, for instance by a hook, is kept. Without sound the manager is
  // still created, but gets no window.
  if (soundManager == nullptr) {
    soundManager = new DSoundManager(noSound ? nullptr : mainWindow, useFmod);
  }
  SetSfxVolume(sfxVolume);
  music = MakeMusicBackend(invisibleWindow);
  // Repeated here because the music object to apply the volume to has only just been made.
  SetMusicVolume(musicVolume);

  if (screenSaverMode) SetCursor(11);

  PostInitHook();
  initialized = true;
}

// Returns only if several copies are allowed; otherwise the process ends here, after asking the
// first copy to come forward if the message could be registered.
void WexoAppBase::OnSecondInstance() {
  if (!singleInstance) return;
  // The start ends without a window: said where a terminal or a script can see it.
  if (notifyMessage != 0) {
    w32::PostMessageA(w32::HWND_BROADCAST, notifyMessage, 0, 0);
    std::fprintf(stderr, "%s is already running for this user; that copy was asked to come to "
                 "the front\n", productName.c_str());
  } else {
    std::fprintf(stderr, "%s is already running for this user\n", productName.c_str());
  }
  std::fflush(stderr);
  ExitNow(0);
}

// Runs the program from the first frame to the end of the main loop, and returns only after
// shutdown.
void WexoAppBase::Start() {
  if (shutDown) return;
  LaunchCursorWatcher();
  if (autoStartLoader) LaunchLoader();
  w32::ShowWindow(mainWindow, w32::SW_SHOW);
  w32::SetFocus(mainWindow);
  // Raises the timer resolution to 1 ms, without which the loop's short sleeps would be too
  // coarse. It must be matched by the timeEndPeriod below.
  w32::timeBeginPeriod(1);
  loopStartTime = w32::timeGetTime();
  lastTimerTick = loopStartTime;
  lastInputTime = loopStartTime;
  loopRunning = true;
  RunMainLoop();
  // Outside any step the depth is 0, so every widget still queued goes now.
  DeleteQueuedWidgets();
  loopRunning = false;
  JoinLoader();

  double seconds = static_cast<double>(w32::timeGetTime() - loopStartTime) / 1000.0;
  DebugPrint("Seconds       = %g\r\n", seconds);
  DebugPrint("Sleep Count   = %d\r\n", sleepCount);
  DebugPrint("Update Count  = %d\r\n", updateCount);
  DebugPrint("Draw Count    = %d\r\n", drawCount.load());
  DebugPrint("Draw Time     = %d\r\n", drawTimeTotal);
  DebugPrint("Screen Blt    = %d\r\n", lastPresentDuration);
  int busy = drawTimeTotal + lastPresentDuration;
  // Counts only the time spent drawing: 300 frames in 1500 ms give 200. The test avoids dividing
  // by zero when nothing was drawn.
  if (busy > 0) DebugPrint("Avg FPS       = %d\r\n", drawCount.load() * 1000 / busy);

  w32::timeEndPeriod(1);
  PostMainLoopHook();
  SaveRegistrySettings();
}

bool WexoAppBase::EndAskedDuringStart() {
  // The pump services the signals before anything else; asked for WM_ENDSESSION alone, it leaves
  // every other message in the queue for the main loop.
  w32::MSG message;
  // Peeking is enough to have the pump act, and PM_NOREMOVE leaves even WM_ENDSESSION in the
  // queue.
  w32::PeekMessageA(&message, nullptr, w32::WM_ENDSESSION, w32::WM_ENDSESSION, w32::PM_NOREMOVE);
  return shutDown;
}

// Ends the run, once, on the main thread. Other threads only set quitRequested, which
// RunTimingStep turns into a call from the right thread.
void WexoAppBase::Shutdown() {
  if (mainThreadId != 0 && w32::GetCurrentThreadId() != mainThreadId) {
    quitRequested = true;
    return;
  }
  if (shutDown) return;
  // Both flags are set before the hook, so a nested call returns at once. exitLoop stops the
  // current step loop and shutDown the main loop around it.
  exitLoop = true;
  shutDown = true;

  PreShutdownHook();
  if (playingDemo) {
    // The user's own volumes come back before the settings are saved below, so those of the
    // playback are not stored.
    SetMusicVolume(savedMusicVolume);
    SetSfxVolume(savedSfxVolume);
  }
  while (cursorThreadRunning) w32::Sleep(10);
  if (music != nullptr) music->StopAllSongs();
  if (!windowedActual && display != nullptr && display->HasDirectDraw()) {
    display->RestoreDisplayMode();
  }
  if (mainWindow != nullptr) w32::ShowWindow(mainWindow, w32::SW_HIDE);
  RestoreDisplaySettings();
  // If the settings were never loaded, saving would overwrite the stored ones with defaults.
  if (settingsLoaded) SaveRegistrySettings();
  ImageLib::FreeJ2kCodec();
}

// noSound takes precedence over useFmod. An object is returned in each case; the application owns
// it and deletes it in DestroyFramework.
MusicInterface* WexoAppBase::MakeMusicBackend(w32::HWND window) {
  if (noSound) return new MusicInterface();
  if (useFmod) return new FModMusicInterface();
  return new BassMusicInterface(window);
}

}  // namespace Wexo
