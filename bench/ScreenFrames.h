#pragma once
// Whole frames of the game's real screens drawn through the display's software 3D device, as
// the loop draws them before it presents: the main menu, or a designed course with the hero
// running it by the way the build wrote for it. The program runs headless on a copy of the
// generated sample data (tools/samplerun); presentation is left out, and the update between two
// frames is a call of its own, so a count can leave it out.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "app/AppWidgets.h"
#include "game/screens/level/cGame.h"
#include "tools/levelrun/Solution.h"
#include "tools/samplerun/SampleRunner.h"

namespace wexo_bench {

class ScreenFrames {
 public:
  static constexpr const char* kPlayer = "Frames";

  // The main menu of a returning player, settled.
  bool StartMenu() {
    run_.emplace(WEXO_FIRST_DATA_DIR, [] { Wexo::headless::MakeProfileOnLevel(kPlayer, 0, 0); });
    if (!StartToLoadingScreen()) return false;
    if (!run_->WaitForScreen(Wexo::SCREEN_MAIN_MENU)) return Fail("no main menu");
    run_->RunUntil([&] { return run_->app->GetDialogCount() == 0; });
    run_->RunUpdates(100);
    return true;
  }

  // Course track-level ("1-3" is track 0, level 2), its story over, `updates` updates run along
  // its way.
  bool StartCourse(int track, int level, int updates) {
    const std::string name = std::to_string(track + 1) + "-" + std::to_string(level + 1);
    std::ifstream file(std::filesystem::path(WEXO_SAMPLE_SOLUTIONS_DIR) / ("map" + name + ".solution"),
                       std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Wexo::Solution solution;
    Wexo::TimelineError error;
    if (!file || !Wexo::ParseSolution(text, solution, error)) return Fail("no way through " + name);
    run_.emplace(WEXO_FIRST_DATA_DIR,
                 [track, level] { Wexo::headless::MakeProfileOnLevel(kPlayer, track, level); });
    if (!StartToLoadingScreen()) return false;
    game_ = run_->PlayFromMainMenu();
    if (game_ == nullptr) return Fail("no level screen for " + name + ": " + run_->failure);
    run_->RunUntil([&] { return game_->mStoryDone; }, 2000);
    way_.emplace(std::move(solution));
    run_->app->beforeUpdate = [this] {
      if (run_->app->GetScene(Wexo::SCREEN_GAME) == game_) way_->Steer(*game_);
    };
    run_->RunUpdates(updates);
    return true;
  }

  // One update of the loop (steered along the way on a course), the clock moved as a step does.
  void Update() {
    run_->sandbox.clock.Advance(Wexo::headless::SampleRunner::kStepMilliseconds);
    run_->app->TickOnce();
  }

  // Every screen and dialog drawn whole into the back buffer, as the loop draws a frame.
  void Draw() {
    Wexo::AppWidgetManager& widgets = *run_->app->widgetManager;
    widgets.InvalidateAll();
    run_->app->rendering = true;
    widgets.RenderDirtyWidgets();
    run_->app->rendering = false;
  }

  // Whether the course is still on screen with its hero short of the gate.
  bool OnCourse() const {
    return game_ != nullptr && run_->app->GetScene(Wexo::SCREEN_GAME) == game_ && !game_->IsExitReached();
  }

  void Stop() {
    if (run_) run_->app->beforeUpdate = nullptr;
    run_.reset();
    way_.reset();
    game_ = nullptr;
  }

 private:
  bool StartToLoadingScreen() {
    if (!run_->Start() || !run_->RunUntilHandOver()) return Fail("the program did not start");
    if (!run_->ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere")) return Fail("no loading screen");
    return true;
  }

  bool Fail(const std::string& why) {
    std::fprintf(stderr, "screen frames: %s\n", why.c_str());
    return false;
  }

  std::optional<Wexo::headless::SampleRunner> run_;
  std::optional<Wexo::SolutionPlayer> way_;
  Wexo::cGame* game_ = nullptr;
};

}  // namespace wexo_bench
