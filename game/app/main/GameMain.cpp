// Program entry: one game application, initialised, run and deleted when its run returns.

#include "app/CrashReporter.h"
#include "game/app/GameApp.h"
#include "platform/w32/user.h"

namespace {

// The crash reporter watches the whole run: installed before anything else starts, and the
// previous handler put back when the program ends.
struct CrashHandlerScope {
  CrashHandlerScope() { Wexo::InstallCrashHandler(); }
  ~CrashHandlerScope() { Wexo::RemoveCrashHandler(); }
} gCrashHandlerScope;

w32::HINSTANCE gInstance = nullptr;
w32::HCURSOR gArrowCursor = nullptr;

}  // namespace

int WinMain(w32::HINSTANCE instance, w32::HINSTANCE, char*, int) {
  w32::UseDesktopHost();
  gInstance = instance;
  gArrowCursor = w32::LoadCursorA(nullptr, w32::IDC_ARROW);
  // The application reads its data as it is built; started from another folder it would find
  // none (and not even the name of the single-copy guard).
  Wexo::WexoAppBase::EnterProgramFolder();
  auto* app = new Wexo::GameApp();
  app->Init();
  app->Start();
  app->DestroyAndDelete(1);
  w32::DestroyCursor(gArrowCursor);
  return Wexo::WexoAppBase::RunExitCode();
}
