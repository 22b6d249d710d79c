/*
 * Sets up a game application in a scratch folder, optionally with a window and a 3D display. The
 * layout file has to be in the current folder before GameApp is constructed, because its
 * constructor reads it, so WriteGameLayout comes first. Tear-down runs the other way: application,
 * then window, then the sandbox and folder members.
 */
#include "tests/support/game/GameTestApp.h"

#include <filesystem>

#include "display/DDInterface.h"
#include "platform/w32/user.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/display/DisplayFixture.h"

namespace wexo_game_test {

bool WriteGameLayout(Wexo::LayoutWriter& writer, const ParlorValues& parlor) {
  auto& root = writer.AddSection("Parlor").Node("", 0, 0);
  root.Prop("_intXResolution", parlor.width).Prop("_intYResolution", parlor.height);
  root.Prop("_strNameGame", parlor.name).Prop("_strVersion", parlor.version);
  // Relative to the current folder, so a scratch folder must already be in place when this runs.
  std::filesystem::create_directories("data");
  return writer.WriteFile("data\\resources.dtm");
}

bool WriteGameLayout(const ParlorValues& parlor) {
  Wexo::LayoutWriter writer;
  return WriteGameLayout(writer, parlor);
}

// The folder member is initialised before this body runs, so the file lands in the scratch folder.
GameFolder::GameFolder() { WriteGameLayout(); }

GameTestApp::GameTestApp(const GameTestOptions& options) {
  WriteGameLayout();
  app = std::make_unique<Wexo::GameApp>();
  // The application and sounds_ point to the same recorder, so sounds() shows what the application
  // asked of it.
  app->soundManager = sounds_ = new wexo_test::RecordingSoundManager();
  // Without 3D, displayResult stays -1 and window_ stays null, which the destructor checks for.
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
  // Reset by hand so the application ends while its window and the scratch folder still exist; it
  // writes player files as it ends.
  app.reset();
  if (window_ != nullptr) w32::DestroyWindow(window_);
}

Wexo::DDImage* GameTestApp::screen() const {
  return app->display != nullptr ? app->display->GetBackBufferImage() : nullptr;
}

void WriteTgaFile(const std::string& path, int width, int height, std::uint32_t (*colour)(int)) {
  Wexo::testing::TgaFixture tga;
  tga.width = width;
  tga.height = height;
  tga.bitsPerPixel = 32;
  tga.descriptor = 0x28;  // 8 alpha bits, top row first
  for (int i = 0; i < width * height; ++i) {
    const std::uint32_t c = colour(i);
    // Writes the lowest byte first, giving the blue, green, red, alpha order of TGA: 0xFF336699
    // becomes 99 66 33 FF.
    for (int shift = 0; shift < 32; shift += 8) {
      tga.pixels.push_back(static_cast<std::uint8_t>(c >> shift));
    }
  }
  Wexo::testing::WriteFileBytes(path, Wexo::testing::EncodeTga(tga));
}

}  // namespace wexo_game_test
