#include "tests/support/game/GameTestApp.h"

#include "display/DDInterface.h"
#include "platform/w32/user.h"
#include "tests/support/display/DisplayFixture.h"

namespace wexo_game_test {

GameTestApp::GameTestApp(const GameTestOptions& options) {
  app = std::make_unique<Wexo::GameApp>();
  app->soundManager = sounds_ = new wexo_test::RecordingSoundManager();
  if (!options.with3D) return;
  w32::WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &w32::DefWindowProcA;
  windowClass.lpszClassName = "GameTest";
  w32::RegisterClassA(&windowClass);
  window_ = w32::CreateWindowExA(0, "GameTest", "game", w32::WS_POPUP | w32::WS_VISIBLE, 0, 0,
                                 options.width, options.height, nullptr, nullptr, nullptr,
                                 nullptr);
  app->width = options.width;
  app->height = options.height;
  app->display = new Wexo::DDInterface(app.get());
  displayResult =
      display_test::OpenWindowed3D(*app->display, window_, options.width, options.height);
  if (displayResult == Wexo::RESULT_OK) app->display->SetVideoMemoryScreen(false);
}

GameTestApp::~GameTestApp() {
  app.reset();
  if (window_ != nullptr) w32::DestroyWindow(window_);
}

Wexo::DDImage* GameTestApp::screen() const {
  return app->display != nullptr ? app->display->GetBackBufferImage() : nullptr;
}

}  // namespace wexo_game_test
