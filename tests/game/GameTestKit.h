#pragma once
// Shared by the game application's tests: services that record what the shell asks of the game
// parts (and run the real ones where they exist), screens that remember what built them, and
// music that records its calls.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "game/app/GameApp.h"
#include "game/screens/menus/GameGlobals.h"
#include "game/app/ProgramServices.h"
#include "game/core/GameRandom.h"
#include "game/core/IniReader.h"
#include "game/core/QuadDrawing.h"
#include "game/core/TextureCache.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/screens/menus/CFade.h"
#include "game/world/LoadProgress.h"
#include "game/world/SoundTable.h"
#include "game/world/cContext.h"
#include "graphics/Graphics.h"
#include "sound/MusicInterface.h"
#include "tests/support/game/GameTestApp.h"
#include "tools/samplerun/GameGlobalsReset.h"

namespace wexo_game_test {

// A screen that records its modes and, for the loading screen, the bar values it applies.
class RecordingScreen : public Wexo::PlaceholderScreen {
 public:
  using PlaceholderScreen::PlaceholderScreen;
  ~RecordingScreen() override {
    if (deleted != nullptr) *deleted = true;
  }
  void SetMode(int mode) override {
    PlaceholderScreen::SetMode(mode);
    modes.push_back(mode);
  }
  // What the loading screen does each update with the loading thread's reports.
  void Update() override {
    PlaceholderScreen::Update();
    float value = 0;
    if (Wexo::gGameApp != nullptr && Wexo::gGameApp->TakeLoadingBar(value)) bar.push_back(value);
  }

  std::vector<int> modes;
  std::vector<float> bar;
  bool* deleted = nullptr;
};

class RecordingServices : public Wexo::ProgramServices {
 public:
  void LoadPreloadImages() override { Record("LoadPreloadImages"); }
  Wexo::Image* GetLayoutImage(const std::string& key) override {
    Record("GetLayoutImage " + key);
    return key == "cursor" ? cursor : nullptr;
  }
  void LoadSoundTable() override {
    Record("LoadSoundTable");
    ProgramServices::LoadSoundTable();
  }
  void InitTrigTables() override {
    Record("InitTrigTables");
    ProgramServices::InitTrigTables();
  }
  void CreateTextureCache() override {
    Record("CreateTextureCache");
    ProgramServices::CreateTextureCache();
  }
  void SetTextureCachePermanent(bool on) override {
    Record(std::string("SetTextureCachePermanent ") + (on ? "1" : "0"));
    ProgramServices::SetTextureCachePermanent(on);
  }
  Wexo::Image* GetTextureCacheImage(const std::string& name, bool permanent) override {
    Record("GetTextureCacheImage " + name);
    return ProgramServices::GetTextureCacheImage(name, permanent);
  }
  // The real table, with every key answered by templateImage; the keys are not recorded.
  void CreateEmitterTemplates() override {
    Record("CreateEmitterTemplates");
    Wexo::CreateEmitterTemplates([this](const std::string&) { return templateImage; });
  }
  void LoadDialogueCharacters() override {
    Record("LoadDialogueCharacters");
    ProgramServices::LoadDialogueCharacters();
  }
  Wexo::CBaseMenu* CreateScreen(int id, const Wexo::ScreenArgs& args) override {
    Record("CreateScreen " + std::to_string(id) + " " + args.layout);
    auto* screen = new RecordingScreen(id, args);
    built.push_back(screen);
    return screen;
  }

  std::vector<std::string> Calls() {
    std::lock_guard guard(lock_);
    return calls_;
  }

  Wexo::Image* cursor = nullptr;
  Wexo::Image* templateImage = nullptr;
  std::vector<RecordingScreen*> built;  // may be deleted since

 private:
  void Record(const std::string& call) {
    std::lock_guard guard(lock_);
    calls_.push_back(call);
  }
  std::mutex lock_;
  std::vector<std::string> calls_;
};

class RecordingMusic : public Wexo::MusicInterface {
 public:
  bool LoadSong(int id, const std::string& fileName) override {
    Record("Load " + std::to_string(id) + " " + fileName);
    return true;
  }
  void FadeSongIn(int id, int offset, double speed, bool noLoop) override {
    Record("FadeIn " + std::to_string(id) + " " + std::to_string(offset) + (noLoop ? " once" : " loop"));
    speeds.push_back(speed);
  }
  void FadeSongOut(int id, bool stop, double speed) override {
    Record("FadeOut " + std::to_string(id) + (stop ? " stop" : ""));
    speeds.push_back(speed);
  }
  void FadeAllSongsOut(bool stop, double speed) override {
    Record(std::string("FadeAllOut") + (stop ? " stop" : ""));
    speeds.push_back(speed);
  }

  std::vector<std::string> Calls() {
    std::lock_guard guard(lock_);
    return calls_;
  }
  std::vector<double> speeds;

 private:
  void Record(const std::string& call) {
    std::lock_guard guard(lock_);
    calls_.push_back(call);
  }
  std::mutex lock_;
  std::vector<std::string> calls_;
};

using GameGlobalsReset = Wexo::headless::GameGlobalsReset;

// A game application with 3D whose screen is cleared to black, for what the device itself draws.
class DeviceScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(game.displayResult, Wexo::RESULT_OK);
    ASSERT_NE(game.screen(), nullptr);
    display().mD3DInterface->mD3DDevice->Clear(0, nullptr, w32::D3DCLEAR_TARGET, 0xFF000000u,
                                               1.0f, 0);
  }

  Wexo::DDInterface& display() { return *game.app->display; }

  GameGlobalsReset globals;
  GameTestApp game{{.with3D = true}};
};

}  // namespace wexo_game_test
