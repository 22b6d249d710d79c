#pragma once
// The game application as the game's tests run it: the null host, the manual clock, exits
// thrown, a scratch folder as the current folder (data files are written relative to it), a
// recording sound manager, and on request a windowed display with 3D whose screen image draws
// through the renderer.

#include <cstdint>
#include <memory>
#include <string>

#include "display/DDImage.h"
#include "game/app/GameApp.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"
#include "tools/makelayout/LayoutWriter.h"

namespace wexo_game_test {

// The application section "Parlor" as the layout writer puts it: the root of a type-0 section.
struct ParlorValues {
  std::string width = "800";
  std::string height = "600";
  std::string name = "Name";
  std::string version = "1.0";
};

// Adds "Parlor" to the writer's sections and writes "data\\resources.dtm" into the current
// folder, where the game application's constructor reads it; false when it was not written.
bool WriteGameLayout(Wexo::LayoutWriter& writer, const ParlorValues& parlor = {});
bool WriteGameLayout(const ParlorValues& parlor = {});

// A scratch current folder holding the layout file the application's constructor needs; the
// player files the application writes at its end land here too.
struct GameFolder {
  GameFolder();
  Wexo::testing::ScratchFolder folder{"wexo-game"};
};

struct GameTestOptions {
  bool with3D = false;
  int width = 320;
  int height = 240;
};

class GameTestApp {
 public:
  explicit GameTestApp(const GameTestOptions& options = {});
  ~GameTestApp();
  GameTestApp(const GameTestApp&) = delete;
  GameTestApp& operator=(const GameTestApp&) = delete;

  wexo_test::RecordingSoundManager& sounds() { return *sounds_; }
  // With 3D: the display's screen image on its draw surface; null without.
  Wexo::DDImage* screen() const;

  wexo_test::AppSandbox sandbox;
  Wexo::testing::ScratchFolder folder{"wexo-game"};
  std::unique_ptr<Wexo::GameApp> app;
  // The display result of the 3D set-up (RESULT_OK when it opened); -1 without 3D.
  int displayResult = -1;

 private:
  w32::HWND window_ = nullptr;
  wexo_test::RecordingSoundManager* sounds_ = nullptr;
};

// A 32-bit TGA file of width x height whose pixel i (row by row from the top) is colour(i),
// 0xAARRGGBB; folders are created.
void WriteTgaFile(const std::string& path, int width, int height,
                  std::uint32_t (*colour)(int) = [](int) { return 0xFF336699u; });

}  // namespace wexo_game_test
