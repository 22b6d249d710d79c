// The generated sample data as the game reads it: every level of the world map loads with its
// hero and its exit gate, survives a long idle run and a run with Right held, is won by walking
// right, and draws its kinds from pictures that exist.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/objects/cDynamicCoin.h"
#include "game/objects/cEntrance.h"
#include "game/objects/cEntranceFlag.h"
#include "game/screens/PlayerProfile.h"
#include "game/screens/cGame.h"
#include "game/world/ObjectTypes.h"
#include "game/world/TextureCache.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"

namespace {

// Fewer updates where every access is checked; the same paths run either way.
#if defined(__SANITIZE_ADDRESS__) || defined(WEXO_DEBUG_BUILD)
constexpr int kLongRun = 1000;
#else
constexpr int kLongRun = 3000;
#endif

constexpr int kTrackLengths[] = {7, 8, 9, 8, 7};
// Slot of the hero's Right key.
constexpr int kRight = 1;

class SampleApp : public Wexo::GameApp {
 public:
  SampleApp() { commandLineGiven = true; }
  bool ChangeDirHook(const std::string&) override { return true; }
};

std::string LevelPath(int track, int level) {
  char path[64];
  std::snprintf(path, sizeof path, "DATA\\MAPS\\map%d-%d.map", track + 1, level + 1);
  return path;
}

class SampleLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(WEXO_FIRST_DATA_DIR, "data", std::filesystem::copy_options::recursive);
    app = std::make_unique<SampleApp>();
    app->Init();
    app->LaunchLoader();
    for (long i = 0; i < 100000000 && !app->loadCompleted; ++i) app->RunUpdate();
    ASSERT_TRUE(app->loadCompleted);
    app->RunUpdate();
    Wexo::SetScratchProfileInUse(true);
  }
  void TearDown() override {
    Wexo::SetScratchProfileInUse(false);
    app.reset();
  }

  // The level screen on the level, as the loading screen makes it; its story skipped.
  std::unique_ptr<Wexo::cGame> Open(int track, int level) {
    Wexo::PlayerProfile& profile = Wexo::GameProfile();
    profile.track = track;
    profile.level = level;
    profile.lives = 3;
    auto game = std::make_unique<Wexo::cGame>("mnGame", false, false, LevelPath(track, level), false);
    game->Resize(0, 0, 800, 600);
    if (game->IsStoryPlaying()) game->OnClick("btnSkip");
    return game;
  }

  // Every kind placed in the level, and those that were awake (units) or streamed in with the
  // view (everything kept in cells) in one update at least.
  void NoteKinds(Wexo::cGame& game) {
    for (Wexo::cInstance* object : game.mLevel->mObjects) {
      placed.insert(object->TypeId());
      if (object->IsAwake() || (object->mState & Wexo::kStateDrawn) != 0) awake.insert(object->TypeId());
    }
  }

  wexo_test::AppSandbox sandbox;
  Wexo::testing::ScratchFolder folder{"wexo-sample-levels"};
  wexo_game_test::GameGlobalsReset globals;
  std::unique_ptr<SampleApp> app;
  std::set<int> placed;
  std::set<int> awake;
};

TEST_F(SampleLevels, EveryLevelRunsIdleAndIsWonByWalkingRight) {
  for (int track = 0; track < 5; ++track) {
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      SCOPED_TRACE(LevelPath(track, level));
      placed.clear();
      awake.clear();
      std::unique_ptr<Wexo::cGame> game = Open(track, level);
      ASSERT_NE(game->mLevel, nullptr);
      ASSERT_NE(game->mHero, nullptr);
      // The gate and its flag share a folder.
      const Wexo::cInstance* gate = nullptr;
      const Wexo::cInstance* flag = nullptr;
      for (Wexo::cInstance* object : game->mLevel->mObjects) {
        if (dynamic_cast<Wexo::cEntrance*>(object) != nullptr) gate = object;
        if (dynamic_cast<Wexo::cEntranceFlag*>(object) != nullptr) flag = object;
      }
      ASSERT_NE(gate, nullptr);
      ASSERT_NE(flag, nullptr);
      EXPECT_NE(gate->mParent, nullptr);
      EXPECT_EQ(gate->mParent, flag->mParent);

      for (int i = 0; i < kLongRun; ++i) {
        game->Update();
        NoteKinds(*game);
      }
      EXPECT_EQ(game->mEndState, Wexo::END_PLAYING) << "idle";

      const float startX = game->mHero->mX;
      game->SetHeroKey(kRight, true, game->mGameTime + 1);
      int won = -1;
      for (int i = 0; i < kLongRun && won < 0; ++i) {
        game->Update();
        NoteKinds(*game);
        if (game->IsExitReached()) won = i;
      }
      EXPECT_GE(won, 0) << "the hero moved from " << startX << " to " << game->mHero->mX;
      EXPECT_GT(game->mScore, 0) << "coins on the way";

      // The camera held and swept across the level: whatever comes into view wakes and finds
      // its pictures.
      game->mCameraHeld = 1;
      const float halfW = static_cast<float>(game->mLevel->mWidth) / 2;
      const float halfH = static_cast<float>(game->mLevel->mHeight) / 2;
      for (float y = -halfH; y <= halfH; y += 300) {
        for (float x = -halfW; x <= halfW; x += 200) {
          game->mLevel->SetCamera({x, y});
          game->Update();
          NoteKinds(*game);
        }
      }
      // With moving coins the static ones only mark the places where those appear.
      if (game->mLevel->mSettings.MovingCoinCount() != 0) {
        EXPECT_TRUE(awake.count(Wexo::cDynamicCoin::kTypeId) != 0) << "no moving coin appeared";
        placed.erase(Wexo::kTypeStaticCoin);
      }
      for (int type : placed) {
        if (type == Wexo::kTypeLayer || type == Wexo::kTypeFolder) continue;
        EXPECT_TRUE(awake.count(type) != 0) << "kind " << type << " never woke";
      }
      // An unnamed entry is a lookup of an animation section a preset leaves out on purpose.
      for (int i = 0; i < Wexo::gTextureCache->mMain.Count(); ++i) {
        const Wexo::TextureCacheEntry* entry = Wexo::gTextureCache->mMain[i];
        if (entry->mName[0] == '\0') continue;
        EXPECT_NE(entry->mImage, nullptr) << "picture \"" << entry->mName << "\"";
      }
    }
  }
  for (const auto& box : sandbox.host.Boxes()) ADD_FAILURE() << box.textUtf8;
}

}  // namespace
