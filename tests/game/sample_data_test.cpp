// The generated sample data as the game reads it: every level of the world map loads with its
// hero and its exit gate, survives a long idle run, is won (a designed level through its
// solution, the others by walking right), and draws its kinds from pictures that exist.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/ToolkitWidgetManager.h"
#include "base/FileUtils.h"
#include "formats/ImageLib.h"
#include "game/app/GameApp.h"
#include "game/core/IniReader.h"
#include "game/core/ObjectTypes.h"
#include "game/core/TextureCache.h"
#include "game/enemies/cBombBird.h"
#include "game/enemies/cFishWarrior.h"
#include "game/enemies/cSpike.h"
#include "game/enemies/cTrap.h"
#include "game/enemies/cWarrior.h"
#include "game/objects/cCheckpointPreset.h"
#include "game/objects/cDynamicCoin.h"
#include "game/objects/cEntrance.h"
#include "game/objects/cEntranceFlag.h"
#include "game/objects/cJumpad.h"
#include "game/objects/cJumpadPreset.h"
#include "game/objects/cStair.h"
#include "game/objects/cStaticCoin.h"
#include "game/objects/cTutorial.h"
#include "game/objects/cTutorialPreset.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/LayoutRecords.h"
#include "game/screens/layout/sText.h"
#include "game/screens/level/cGame.h"
#include "game/screens/map/cMapPoint.h"
#include "game/world/cHero.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "resources/ResourceBinding.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/SampleLevelKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"
#include "tools/levelrun/GroundCheck.h"
#include "tools/levelrun/Solution.h"
#include "tools/samplegen/SectionKit.h"

namespace {

using wexo_sample_levels::kTrackLengths;
using wexo_sample_levels::LevelPath;
using wexo_sample_levels::SolutionOf;

// Fewer updates where every access is checked; the same paths run either way.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr int kLongRun = 1000;
#else
constexpr int kLongRun = 3000;
#endif

// Slot of the hero's Right key.
constexpr int kRight = 1;

// Every id a map places (bullets, moving coins, launched stones and the map hero only appear
// spawned).
constexpr int kPlacedTypes[] = {1,    10,   100,  200,  201,  202,  203,  204,  205,  206,  207,  208,  209,  210,
                                212,  213,  214,  1001, 1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108, 1109, 1110,
                                1111, 1112, 1113, 1115, 1116, 1117, 1119, 1120, 1121, 1122, 1124, 1126, 1127};
// The families whose members differ by kind, with their kind counts.
constexpr std::pair<const char*, int> kFamilies[] = {{"jump pad", 15}, {"trap", 8}, {"bird", 4}, {"fish", 5},
                                                     {"spike", 3},     {"warrior", 9}, {"coin", 19}};

class SampleLevels : public wexo_sample_levels::SampleLevelTest {
 protected:
  void NoteCoverage(Wexo::cGame& game) {
    const Wexo::LevelSettings& settings = game.mLevel->mSettings;
    if ((settings.Flags() & Wexo::LevelSettings::kWater) != 0) features.insert("water");
    if (settings.TimeLimit() != 0) features.insert("time limit");
    if (settings.MovingCoinCount() != 0) features.insert("moving coins");
    // Layers come in the map's layer list, not among its objects.
    for (Wexo::cLayer* layer : game.mLevel->mLayers) allTypes.insert(layer->TypeId());
    for (Wexo::cInstance* object : game.mLevel->mObjects) {
      allTypes.insert(object->TypeId());
      if (auto* coin = dynamic_cast<Wexo::cStaticCoin*>(object)) coinKinds.insert(coin->mKind);
      if (auto* warrior = dynamic_cast<Wexo::cWarrior*>(object)) warriorKinds.insert(warrior->mKind);
      if (auto* pad = dynamic_cast<Wexo::cJumpad*>(object)) kinds["jump pad"].insert(pad->mKind);
      if (auto* trap = dynamic_cast<Wexo::cTrap*>(object)) kinds["trap"].insert(trap->mKind);
      if (auto* bird = dynamic_cast<Wexo::cBombBird*>(object)) kinds["bird"].insert(bird->mKind);
      if (auto* fish = dynamic_cast<Wexo::cFishWarrior*>(object)) kinds["fish"].insert(fish->mKind);
      if (auto* spike = dynamic_cast<Wexo::cSpike*>(object)) kinds["spike"].insert(spike->mKind);
      // Ropes swing and ladders stand, each a chain of points in a folder.
      if (auto* point = dynamic_cast<Wexo::cStair*>(object); point != nullptr && point->mParent != nullptr) {
        if ((point->mFlags & Wexo::kRopeSwinging) != 0) features.insert("rope");
        if ((point->mFlags & Wexo::kRopeRigid) != 0) features.insert("ladder");
      }
      if (object->TypeId() == 212 && object->mParent != nullptr) features.insert("secret in a folder");
      if (object->TypeId() == Wexo::kTypeWayPoint && object->mParent != nullptr) features.insert("way-point chain");
    }
  }

  // Every kind placed in the level, and those that were awake (units) or streamed in with the
  // view (everything kept in cells) in one update at least.
  void NoteKinds(Wexo::cGame& game) {
    for (Wexo::cInstance* object : game.mLevel->mObjects) {
      placed.insert(object->TypeId());
      if (object->IsAwake() || (object->mState & Wexo::kStateDrawn) != 0) awake.insert(object->TypeId());
    }
  }

  // Every designed level opened in turn, in the order of play.
  void ForEachCourse(const std::function<void(int track, int level, Wexo::cGame& game)>& body) {
    for (int track = 0; track < 5; ++track) {
      for (int level = 0; level < kTrackLengths[track]; ++level) {
        if (SolutionOf(track, level) == nullptr) continue;
        std::unique_ptr<Wexo::cGame> game = Open(track, level);
        ASSERT_NE(game->mLevel, nullptr) << LevelPath(track, level);
        body(track, level, *game);
      }
    }
  }

  std::set<int> placed;
  std::set<int> awake;
  // Across all levels.
  std::set<int> allTypes;
  std::set<int> coinKinds;
  std::set<int> warriorKinds;
  // The kinds of the other families that have them, by family.
  std::map<std::string, std::set<int>> kinds;
  std::set<std::string> features;
  std::set<std::string> tutorialPages;
  // The money of levels 1-1, 1-2 and 1-3.
  std::vector<int> firstScores;
};

// Each track's levels on their own, so that the tracks run side by side.
class SampleLevelsOfATrack : public SampleLevels, public ::testing::WithParamInterface<int> {};

TEST_P(SampleLevelsOfATrack, EveryLevelRunsIdleAndIsWon) {
  const int track = GetParam();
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
    // What the broken face shows stands where the face stood, not in the ground below it.
    const auto* entrance = dynamic_cast<const Wexo::cEntrance*>(gate);
    for (const auto& [image, x, y] : {std::tuple{entrance->mGateImage, entrance->mGateX, entrance->mGateY},
                                      std::tuple{entrance->mCrystalImage, entrance->mCrystalX, entrance->mCrystalY}}) {
      ASSERT_NE(image, nullptr);
      EXPECT_TRUE(x >= 0 && y >= 0 && static_cast<float>(x + image->GetWidth()) <= gate->mBoxW &&
                  static_cast<float>(y + image->GetHeight()) <= gate->mBoxH)
          << image->GetWidth() << "x" << image->GetHeight() << " at " << x << "," << y << " in a box "
          << gate->mBoxW << "x" << gate->mBoxH;
    }

    // Every page a tutorial sign names has its text and its picture, and a sign beside the
    // hero's start shows it while the hero stands there (the others stand before what they
    // explain, further on).
    for (const Wexo::TutorialPage& page : game->mTutorial.pages) {
      EXPECT_FALSE(page.text.empty()) << "page " << page.name;
      EXPECT_NE(page.image, nullptr) << "page " << page.name;
    }
    bool signAtStart = false;
    for (Wexo::cInstance* object : game->mLevel->mObjects) {
      if (dynamic_cast<Wexo::cTutorial*>(object) != nullptr && std::fabs(object->mX - game->mHero->mX) < 200) {
        signAtStart = true;
      }
    }
    bool tutorialShown = false;
    for (int i = 0; i < kLongRun; ++i) {
      game->Update();
      NoteKinds(*game);
      tutorialShown = tutorialShown || game->IsTutorialShown();
    }
    EXPECT_EQ(game->mEndState, Wexo::END_PLAYING) << "idle";
    EXPECT_EQ(tutorialShown, signAtStart);

    // A designed level is played through its solution; the others are won by holding Right.
    const float startX = game->mHero->mX;
    std::unique_ptr<Wexo::SolutionPlayer> player = SolutionOf(track, level);
    int updates = kLongRun;
    if (player != nullptr) {
      updates = static_cast<int>(player->solution().budgetMs / 10);
    } else {
      game->SetHeroKey(kRight, true, game->mGameTime + 1);
    }
    int won = -1;
    Wexo::GroundWatch ground;
    for (int i = 0; i < updates && won < 0; ++i) {
      if (player != nullptr) player->Steer(*game);
      game->Update();
      ground.Check(*game, i);
      NoteKinds(*game);
      if (game->IsExitReached()) won = i;
    }
    EXPECT_GE(won, 0) << "the hero moved from " << startX << " to " << game->mHero->mX;
    if (ground.breach()) ADD_FAILURE() << ground.breach()->Text();
    EXPECT_GT(game->mScore, 0) << "coins on the way";
    if (track == 0 && level < 3) firstScores.push_back(game->mScore);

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
  for (const auto& box : sandbox.host.Boxes()) ADD_FAILURE() << box.textUtf8;
  if (track == 0) {
    // The first two results lead to the world map, the third to the shop's first visit.
    ASSERT_EQ(firstScores.size(), 3u);
    EXPECT_LT(firstScores[0] + firstScores[1], 3000);
    EXPECT_GE(firstScores[0] + firstScores[1] + firstScores[2], 3000);
  }
}

INSTANTIATE_TEST_SUITE_P(Tracks, SampleLevelsOfATrack, wexo_sample_levels::EachTrack(), wexo_sample_levels::TrackName);

// What the levels carry together, each opened: every id a map places, every kind of each
// family, every tutorial page, and the level features.
TEST_F(SampleLevels, TheLevelsTogetherPlaceEveryKindAndFeature) {
  for (int track = 0; track < static_cast<int>(std::size(kTrackLengths)); ++track) {
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      SCOPED_TRACE(LevelPath(track, level));
      std::unique_ptr<Wexo::cGame> game = Open(track, level);
      ASSERT_NE(game->mLevel, nullptr);
      NoteCoverage(*game);
      for (const Wexo::TutorialPage& page : game->mTutorial.pages) tutorialPages.insert(page.name);
    }
  }
  for (const auto& box : sandbox.host.Boxes()) ADD_FAILURE() << box.textUtf8;
  for (int type : kPlacedTypes) EXPECT_TRUE(allTypes.count(type) != 0) << "no level places kind " << type;
  for (int kind = 0; kind < 19; ++kind) EXPECT_TRUE(coinKinds.count(kind) != 0) << "coin kind " << kind;
  for (int kind = 0; kind < 9; ++kind) EXPECT_TRUE(warriorKinds.count(kind) != 0) << "warrior kind " << kind;
  for (const auto& [family, count] : kFamilies) {
    if (std::strcmp(family, "warrior") == 0 || std::strcmp(family, "coin") == 0) continue;
    for (int kind = 0; kind < count; ++kind) EXPECT_TRUE(kinds[family].count(kind) != 0) << family << " kind " << kind;
  }
  EXPECT_EQ(tutorialPages, (std::set<std::string>{"tu_run", "tu_climb", "tu_pad", "tu_lift", "tu_swim", "tu_slink",
                                                   "tu_press", "tu_roll", "tu_turn", "tu_air", "tu_fish", "tu_mine",
                                                   "tu_bird", "tu_warrior", "tu_double", "tu_sleeper", "tu_spikes",
                                                   "tu_trap", "tu_plates", "tu_bridge", "tu_cannon", "tu_thrower"}));
  for (const char* feature :
       {"water", "time limit", "moving coins", "secret in a folder", "way-point chain", "rope", "ladder"}) {
    EXPECT_TRUE(features.count(feature) != 0) << feature;
  }
}

// Where the hero first meets each placed kind: the first level in the order of play that is a
// course (a level with a way through; the walks' gallery above the hero does not count) and places
// it. One row a type id ("type") or a kind of a family; "" for a kind no course places yet.
struct FirstMeeting {
  const char* family;
  int kind;
  const char* level;
};
constexpr FirstMeeting kFirstMeetings[] = {
    {"type", 1, "map1-1"},
    {"type", 10, "map4-6"},
    {"type", 100, "map1-1"},
    {"type", 200, "map1-1"},
    {"type", 201, "map2-4"},
    {"type", 202, "map5-5"},
    {"type", 203, "map5-5"},
    {"type", 204, "map5-4"},
    {"type", 205, "map5-1"},
    {"type", 206, "map1-3"},
    {"type", 207, "map1-1"},
    {"type", 208, "map1-3"},
    {"type", 209, "map2-2"},
    {"type", 210, "map5-2"},
    {"type", 212, "map1-3"},
    {"type", 213, "map3-4"},
    {"type", 214, "map5-4"},
    {"type", 1001, "map1-1"},
    {"type", 1101, "map2-1"},
    {"type", 1102, "map2-2"},
    {"type", 1103, "map1-1"},
    {"type", 1104, "map1-1"},
    {"type", 1105, "map1-1"},
    {"type", 1106, "map1-1"},
    {"type", 1107, "map1-2"},
    {"type", 1108, "map2-1"},
    {"type", 1109, "map2-3"},
    {"type", 1110, "map3-2"},
    {"type", 1111, "map3-3"},
    {"type", 1112, "map3-3"},
    {"type", 1113, "map1-3"},
    {"type", 1115, "map2-5"},
    {"type", 1116, "map3-3"},
    {"type", 1117, "map1-3"},
    {"type", 1119, "map4-2"},
    {"type", 1120, "map4-1"},
    {"type", 1121, "map4-1"},
    {"type", 1122, "map4-4"},
    {"type", 1124, "map4-3"},
    {"type", 1126, "map1-1"},
    {"type", 1127, "map4-1"},
    {"jump pad", 0, "map2-2"},
    {"jump pad", 1, "map2-5"},
    {"jump pad", 2, "map3-4"},
    {"jump pad", 3, "map2-5"},
    {"jump pad", 4, "map2-2"},
    {"jump pad", 5, "map2-7"},
    {"jump pad", 6, "map2-8"},
    {"jump pad", 7, "map3-6"},
    {"jump pad", 8, "map2-2"},
    {"jump pad", 9, "map2-5"},
    {"jump pad", 10, "map3-6"},
    {"jump pad", 11, "map3-5"},
    {"jump pad", 12, "map2-8"},
    {"jump pad", 13, "map3-6"},
    {"jump pad", 14, "map3-4"},
    {"trap", 0, "map1-3"},
    {"trap", 1, "map3-1"},
    {"trap", 2, "map3-2"},
    {"trap", 3, "map3-3"},
    {"trap", 4, "map3-2"},
    {"trap", 5, "map3-5"},
    {"trap", 6, "map3-5"},
    {"trap", 7, "map3-7"},
    {"bird", 0, "map4-4"},
    {"bird", 1, "map4-4"},
    {"bird", 2, "map4-5"},
    {"bird", 3, "map4-6"},
    {"fish", 0, "map4-2"},
    {"fish", 1, "map4-2"},
    {"fish", 2, "map4-5"},
    {"fish", 3, "map4-2"},
    {"fish", 4, "map4-5"},
    {"spike", 0, "map1-5"},
    {"spike", 1, "map1-5"},
    {"spike", 2, "map1-3"},
    {"warrior", 0, "map5-1"},
    {"warrior", 1, "map1-2"},
    {"warrior", 2, "map5-1"},
    {"warrior", 3, "map5-2"},
    {"warrior", 4, "map1-5"},
    {"warrior", 5, "map5-2"},
    {"warrior", 6, "map5-1"},
    {"warrior", 7, "map1-5"},
    {"warrior", 8, "map5-1"},
    {"coin", 0, "map1-1"},
    {"coin", 1, "map1-1"},
    {"coin", 2, "map1-3"},
    {"coin", 3, "map1-7"},
    {"coin", 4, "map5-1"},
    {"coin", 5, "map5-1"},
    {"coin", 6, "map5-2"},
    {"coin", 7, "map5-2"},
    {"coin", 8, "map5-3"},
    {"coin", 9, "map5-3"},
    {"coin", 10, "map5-4"},
    {"coin", 11, "map5-4"},
    {"coin", 12, "map4-4"},
    {"coin", 13, "map4-3"},
    {"coin", 14, "map4-2"},
    {"coin", 15, "map4-2"},
    {"coin", 16, "map2-8"},
    {"coin", 17, "map5-7"},
    {"coin", 18, "map1-3"},
};

// What an object is: ("type", id), and (family, kind) for a member of a family.
std::vector<std::pair<std::string, int>> KindsOf(Wexo::cInstance* object) {
  std::vector<std::pair<std::string, int>> kinds = {{"type", object->TypeId()}};
  if (auto* coin = dynamic_cast<Wexo::cStaticCoin*>(object)) kinds.emplace_back("coin", coin->mKind);
  if (auto* warrior = dynamic_cast<Wexo::cWarrior*>(object)) kinds.emplace_back("warrior", warrior->mKind);
  if (auto* pad = dynamic_cast<Wexo::cJumpad*>(object)) kinds.emplace_back("jump pad", pad->mKind);
  if (auto* trap = dynamic_cast<Wexo::cTrap*>(object)) kinds.emplace_back("trap", trap->mKind);
  if (auto* bird = dynamic_cast<Wexo::cBombBird*>(object)) kinds.emplace_back("bird", bird->mKind);
  if (auto* fish = dynamic_cast<Wexo::cFishWarrior*>(object)) kinds.emplace_back("fish", fish->mKind);
  if (auto* spike = dynamic_cast<Wexo::cSpike*>(object)) kinds.emplace_back("spike", spike->mKind);
  return kinds;
}

// The kinds a level places: ("type", id) for every object and layer, (family, kind) for the
// members of the families.
std::set<std::pair<std::string, int>> KindsPlaced(const Wexo::cGame& game) {
  std::set<std::pair<std::string, int>> placed;
  for (Wexo::cLayer* layer : game.mLevel->mLayers) placed.insert({"type", layer->TypeId()});
  for (Wexo::cInstance* object : game.mLevel->mObjects) {
    for (const auto& kind : KindsOf(object)) placed.insert(kind);
  }
  return placed;
}

std::string Row(const std::string& family, int kind, const std::string& level) {
  return "{\"" + family + "\", " + std::to_string(kind) + ", \"" + level + "\"},";
}

// Every level of a group of tracks (a bit for each track) played along its way (its solution, or
// Right held) with a frame drawn into the program's screen every few updates: the drawing of
// every kind, effect and layer the levels hold, run where the sanitizers watch it, and the level
// still won.
class SampleLevelsDrawn : public wexo_sample_levels::SampleLevelTest, public ::testing::WithParamInterface<int> {};

TEST_P(SampleLevelsDrawn, EveryLevelIsDrawnAlongItsWay) {
  // A frame every this many updates (eight seconds of play): a frame costs far more
  // than an update, most of all under the sanitizers.
  constexpr int kDrawEvery = 800;
  auto* manager = dynamic_cast<Wexo::ToolkitWidgetManager*>(app->widgetManager);
  ASSERT_NE(manager, nullptr);
  Wexo::Image* screen = manager->mManager.mScreenImage;
  ASSERT_NE(screen, nullptr);
  for (int track = 0; track < static_cast<int>(std::size(kTrackLengths)); ++track) {
    if ((GetParam() & (1 << track)) == 0) continue;
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      SCOPED_TRACE(LevelPath(track, level));
      std::unique_ptr<Wexo::cGame> game = Open(track, level);
      ASSERT_NE(game->mHero, nullptr);
      std::unique_ptr<Wexo::SolutionPlayer> player = SolutionOf(track, level);
      int updates = 6000;
      if (player != nullptr) {
        updates = static_cast<int>(player->solution().budgetMs / 10);
      } else {
        game->SetHeroKey(kRight, true, game->mGameTime + 1);
      }
      bool won = false;
      int frames = 0;
      for (int i = 0; i < updates && !won; ++i) {
        if (player != nullptr) player->Steer(*game);
        game->Update();
        won = game->IsExitReached();
        if (i % kDrawEvery == 0 || won) {
          Wexo::Graphics g(screen);
          game->Draw(&g);
          ++frames;
        }
      }
      EXPECT_TRUE(won) << "the hero stopped at " << game->mHero->mX;
      EXPECT_GE(frames, 2);
    }
  }
}

// The two groups take about as long; each is one test part. Together they hold every track.
constexpr int kDrawnGroups[] = {0b10011, 0b01100};
static_assert((kDrawnGroups[0] | kDrawnGroups[1]) == (1 << std::size(kTrackLengths)) - 1 &&
                  (kDrawnGroups[0] & kDrawnGroups[1]) == 0,
              "a track in no group is never drawn");
INSTANTIATE_TEST_SUITE_P(Tracks, SampleLevelsDrawn, ::testing::ValuesIn(kDrawnGroups));

TEST_F(SampleLevels, EveryKindIsFirstMetOnTheCourseTheTableNames) {
  // The first course of the order of play that places each kind.
  std::map<std::pair<std::string, int>, std::string> first;
  ForEachCourse([&](int track, int level, Wexo::cGame& game) {
    for (const auto& kind : KindsPlaced(game)) first.emplace(kind, wexo_sample_levels::MapName(track, level));
  });
  // One row for every placed id and every kind of each family, and no other.
  std::set<std::pair<std::string, int>> wanted;
  for (int type : kPlacedTypes) wanted.insert({"type", type});
  for (const auto& [family, count] : kFamilies) {
    for (int kind = 0; kind < count; ++kind) wanted.insert({family, kind});
  }
  std::set<std::pair<std::string, int>> rows;
  for (const FirstMeeting& row : kFirstMeetings) {
    EXPECT_TRUE(rows.insert({row.family, row.kind}).second) << "a second row " << Row(row.family, row.kind, row.level);
    EXPECT_TRUE(wanted.count({row.family, row.kind}) != 0) << "a row of no placed kind " << Row(row.family, row.kind, row.level);
  }
  for (const auto& [family, kind] : wanted) {
    if (rows.count({family, kind}) == 0) {
      const auto met = first.find({family, kind});
      ADD_FAILURE() << "no row; it should read " << Row(family, kind, met != first.end() ? met->second : "");
    }
  }
  for (const FirstMeeting& row : kFirstMeetings) {
    const auto met = first.find({row.family, row.kind});
    const std::string level = met != first.end() ? met->second : "";
    EXPECT_EQ(level, row.level) << "the row " << Row(row.family, row.kind, row.level) << " should read "
                                << Row(row.family, row.kind, level);
  }
  for (const auto& box : sandbox.host.Boxes()) ADD_FAILURE() << box.textUtf8;
}

// A danger or a mechanic is explained where a player first meets it: in the level of its first
// meeting (kFirstMeetings), a tutorial sign showing its page stands before the first of its kind.
TEST_F(SampleLevels, ASignStandsBeforeEachDangerAndMechanicWhereItIsFirstMet) {
  const struct {
    const char* family;
    int kind;
    const char* page;
  } kExplained[] = {
      {"warrior", 1, "tu_sleeper"}, {"type", 1117, "tu_plates"},  {"type", 208, "tu_bridge"},
      {"trap", 0, "tu_trap"},       {"spike", 2, "tu_spikes"},    {"type", 1115, "tu_cannon"},
      {"warrior", 3, "tu_thrower"}, {"type", 1108, "tu_lift"},    {"type", 1102, "tu_pad"},
      {"type", 1109, "tu_climb"},   {"type", 201, "tu_swim"},     {"type", 1110, "tu_press"},
      {"type", 1111, "tu_roll"},    {"type", 1119, "tu_fish"},    {"type", 1124, "tu_mine"},
      {"type", 1122, "tu_bird"},    {"warrior", 0, "tu_warrior"},
  };
  for (const auto& row : kExplained) {
    std::string level;
    for (const FirstMeeting& meeting : kFirstMeetings) {
      if (meeting.family == std::string(row.family) && meeting.kind == row.kind) level = meeting.level;
    }
    ASSERT_FALSE(level.empty()) << row.family << " " << row.kind;
    std::unique_ptr<Wexo::cGame> game = Open(level[3] - '1', level[5] - '1');
    ASSERT_NE(game->mLevel, nullptr) << level;
    float first = 1e9f;
    float sign = 1e9f;
    for (Wexo::cInstance* object : game->mLevel->mObjects) {
      const auto kinds = KindsOf(object);
      if (std::find(kinds.begin(), kinds.end(), std::pair<std::string, int>(row.family, row.kind)) != kinds.end()) {
        first = std::min(first, object->mX);
      }
      if (auto* tutorial = dynamic_cast<Wexo::cTutorial*>(object);
          tutorial != nullptr && std::string(tutorial->TutorialMessageName()) == row.page) {
        sign = std::min(sign, object->mX);
      }
    }
    EXPECT_LT(sign, first) << level << ": the first " << row.family << " " << row.kind << " at x " << first
                           << " has no sign \"" << row.page << "\" before it";
  }
}

// A level started alone (a test run) whose way needs a key beyond running and jumping says which
// key: a sign of its page stands on the way to where the solution first holds it, within a
// view's width of it, so that it is read before the key is needed.
TEST_F(SampleLevels, ALevelsSignNamesTheKeyItsWayNeedsBeforeItIsNeeded) {
  constexpr int kSlinkKey = 6;
  constexpr float kViewWidth = 800;
  const struct {
    int track, level;
    int key;
    const char* page;
  } kTaught[] = {{3, 1, kSlinkKey, "tu_slink"}, {3, 8, kSlinkKey, "tu_slink"}};
  for (const auto& row : kTaught) {
    SCOPED_TRACE(wexo_sample_levels::MapName(row.track - 1, row.level - 1));
    std::unique_ptr<Wexo::SolutionPlayer> player = SolutionOf(row.track - 1, row.level - 1);
    ASSERT_NE(player, nullptr);
    float needed = 1e9f;
    for (const Wexo::SolutionStep& step : player->solution().steps) {
      if (step.action == Wexo::SolutionStep::kHold && step.key == row.key &&
          step.at.kind == Wexo::SolutionCondition::kXAtLeast) {
        needed = std::min(needed, step.at.value);
      }
    }
    ASSERT_LT(needed, 1e9f) << "the way never holds the key";
    std::unique_ptr<Wexo::cGame> game = Open(row.track - 1, row.level - 1);
    ASSERT_NE(game->mLevel, nullptr);
    float sign = -1e9f;
    for (Wexo::cInstance* object : game->mLevel->mObjects) {
      if (auto* tutorial = dynamic_cast<Wexo::cTutorial*>(object);
          tutorial != nullptr && std::string(tutorial->TutorialMessageName()) == row.page && object->mX < needed) {
        sign = std::max(sign, object->mX);
      }
    }
    EXPECT_LE(needed - sign, kViewWidth)
        << "the key is first held at x " << needed << ", the nearest sign \"" << row.page << "\" before it at x "
        << sign;
  }
}

// A water plane draws only the surface seen from aside: every pool needs the water's body under
// it too, or a player sees no water in play where the hero swims.
TEST_F(SampleLevels, EveryWaterPlaneHasTheWatersBodyUnderIt) {
  int planes = 0;
  ForEachCourse([&](int track, int level, Wexo::cGame& game) {
    std::vector<float> bodies;
    for (Wexo::cInstance* object : game.mLevel->mObjects) {
      if (object->TypeId() == Wexo::kTypeScenery && object->mProto != nullptr &&
          std::string(object->mProto->mImageName).ends_with("\\water.tga")) {
        bodies.push_back(object->mX);
      }
    }
    for (Wexo::cInstance* object : game.mLevel->mObjects) {
      if (object->TypeId() != Wexo::kTypeWaterPlane) continue;
      ++planes;
      Wexo::FPoint min;
      Wexo::FPoint max;
      object->PlainWorldBox(min, max);
      const bool covered = std::any_of(bodies.begin(), bodies.end(), [&](float x) { return x >= min.mX && x < max.mX; });
      EXPECT_TRUE(covered) << LevelPath(track, level) << ": the water plane at x " << min.mX << " has no water under it";
    }
  });
  EXPECT_GT(planes, 0);
}

// On a water level a hero falling into a pit swims there (the water lies below the line y 0
// everywhere): every pit below the line the levels draw shows the water, not a dark hole.
TEST_F(SampleLevels, EveryPitOfAWaterLevelShowsItsWater) {
  const auto named = [](const Wexo::cInstance* object, const char* image) {
    return object->TypeId() == Wexo::kTypeScenery && object->mProto != nullptr &&
           std::string(object->mProto->mImageName).ends_with(image);
  };
  int waterPits = 0;
  ForEachCourse([&](int track, int level, Wexo::cGame& game) {
    std::vector<std::pair<Wexo::FPoint, Wexo::FPoint>> bodies;
    for (Wexo::cInstance* object : game.mLevel->mObjects) {
      if (!named(object, "\\water.tga") && !named(object, "\\water_top.tga")) continue;
      Wexo::FPoint min;
      Wexo::FPoint max;
      object->PlainWorldBox(min, max);
      bodies.emplace_back(min, max);
    }
    const bool water = (game.mLevel->mSettings.Flags() & Wexo::LevelSettings::kWater) != 0;
    for (Wexo::cInstance* object : game.mLevel->mObjects) {
      if (!water || !named(object, "\\pit.tga")) continue;
      Wexo::FPoint min;
      Wexo::FPoint max;
      object->PlainWorldBox(min, max);
      const float line = samplegen::sections::kDrawnWaterLine;
      if (max.mY <= line) continue;
      ++waterPits;
      // The middle of the pit tile's part below the line.
      const float x = (min.mX + max.mX) / 2;
      const float y = (std::max(min.mY, line) + max.mY) / 2;
      const bool shown = std::any_of(bodies.begin(), bodies.end(), [&](const auto& b) {
        return x >= b.first.mX && x < b.second.mX && y >= b.first.mY && y < b.second.mY;
      });
      EXPECT_TRUE(shown) << LevelPath(track, level) << ": the pit at x " << x << " shows no water at y " << y;
    }
  });
  EXPECT_GT(waterPits, 0);
}

// A pad's back is drawn turned about its own position by the pad's angle: set apart from the
// pad, it stays below it whatever way the pad faces, and a turning pad shows its board on the
// wrong side, so that a player reads the throw the wrong way.
TEST_F(SampleLevels, EveryPadsBackTurnsAboutThePad) {
  int backs = 0;
  ForEachCourse([&](int track, int level, Wexo::cGame& game) {
    for (Wexo::cInstance* back : game.mLevel->mObjects) {
      if (back->TypeId() != Wexo::kTypeJumpadBack || back->mParent == nullptr) continue;
      for (Wexo::cInstance* pad : game.mLevel->mObjects) {
        if (pad->mParent != back->mParent || dynamic_cast<Wexo::cJumpad*>(pad) == nullptr) continue;
        ++backs;
        EXPECT_EQ(back->mX, pad->mX) << LevelPath(track, level) << ": the back of the pad at x " << pad->mX;
        EXPECT_EQ(back->mY, pad->mY) << LevelPath(track, level) << ": the back of the pad at x " << pad->mX;
      }
    }
  });
  EXPECT_GT(backs, 0);
}

// Section names of an INI file of the data, in file order.
std::vector<std::string> Sections(const std::string& file) {
  std::vector<char> buffer(Wexo::kIniSectionListSize);
  Wexo::IniGetSectionNames(file.c_str(), buffer.data());
  std::vector<std::string> names;
  for (const char* p = buffer.data(); *p != '\0'; p += std::strlen(p) + 1) names.emplace_back(p);
  return names;
}

std::string Value(const std::string& file, const std::string& section, const char* key) {
  char value[256] = {};
  Wexo::IniGetString(file.c_str(), section.c_str(), key, value, sizeof value);
  return value;
}

// Game over takes the money: the screen says so, and asks before the level loads again.
TEST_F(SampleLevels, TheGameOverScreenSaysWhatIsLostAndAsksToPlayAgain) {
  Wexo::LayoutObjectList list;
  ASSERT_TRUE(Wexo::LoadLayoutSection("mnGameOver", list));
  std::vector<std::string> texts;
  for (const char* name : {"txtLost", "txtAgain"}) {
    const auto* text = dynamic_cast<const Wexo::sText*>(Wexo::FindObject(name, list));
    EXPECT_NE(text, nullptr) << name;
    texts.push_back(text != nullptr ? text->mText : "");
  }
  Wexo::FreeObjectList(list);
  EXPECT_NE(texts[0].find("money is lost"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("again?"), std::string::npos) << texts[1];
}

// The names the code looks up, checked with the game's own readers on the generated data.
TEST_F(SampleLevels, EveryNameTheCodeLooksUpIsThere) {
  // Screens and dialogs with the elements the code finds by name.
  const std::map<std::string, std::vector<std::string>> sections = {
      {"mnSplash", {}},
      {"mnLoading", {"loadingBar", "btnClickHere", "txtLoading"}},
      {"mnMainMenu", {"btnStart", "btnOptions", "btnExit", "btnWelcome", "btnScore", "btnShop", "welcome_txt"}},
      {"mnMapMenu", {"txtLevel0", "txtLevel1", "txt_scores", "txt_stars", "txtTips", "sprTips", "shopGlow0",
                     "shopGlow1", "btnPlay", "btnMenu", "btnTrophy"}},
      {"mnLoadLevel", {"sprBar", "sprLoading1", "sprLoading5", "btnClickHere", "txtLoading"}},
      {"mnGame", {"btnMenu", "sprMenu", "btnSkip"}},
      {"mnGameOver", {"btnYes", "btnNo"}},
      {"mnSlide", {"btnSkip", "btnMenu"}},
      {"mnFinal", {"btnSkip"}},
      {"mnWin", {"firework", "sprAddPlane", "btnContinue"}},
      {"mnShop", {"txt_scores", "button_next", "button_menu", "spr_home01", "spr_veran05", "spr_icon_land",
                  "spr_btn_ship", "txt_veran_icon"}},
      {"dlgExit", {"btnYes", "btnNo"}},
      {"dlgOptions", {"barSound", "barMusic", "btnChkScreen", "btnChkCursor", "btnCredits", "btnControls", "btnOk"}},
      {"dlgScore", {"txtNum", "txtName", "txtScore", "btnOk", "btnClear"}},
      {"dlgName", {"editName", "btnYes"}},
      {"dlgDelete", {"btnYes", "btnNo"}},
      {"dlgDublicate", {"btnOk"}},
      {"dlgPlayer", {"listPlayers", "btnCreate", "btnDelete", "btnUp", "btnDown", "btnOk"}},
      {"dlgGame", {"btnMenu", "btnOptions", "btnOk"}},
      {"dlgLevelUp", {"txtScoresVal", "txtStarsVal", "txtMonstersVal", "txtSecretsVal", "txtTimeVal", "btnReplay",
                      "btnNextLevel", "btnMenu"}},
      {"dlgBonusComplete", {"txtScoresVal", "txtStarsVal", "txtMonstersVal", "txtSecretsVal", "txtTimeVal",
                            "btnReplay", "btnNextLevel", "btnMenu"}},
      {"dlgBuyLevel", {"txtDlg", "btnYes", "btnNo"}},
      {"dlgNotStar", {"btnOk"}},
      {"dlgCredits", {"btnOk"}},
      {"dlgShopTutorial", {"btnOk"}},
      {"dlgClearScore", {"btnYes", "btnNo"}},
      {"dlgControls", {"btnLeft", "btnRight", "btnUp", "btnDown", "btnJump", "btnSlink", "btnWalk", "btnOk"}},
      {"dlgKeyChange", {"txtKey", "btnYes", "btnNo"}},
  };
  for (const auto& [section, elements] : sections) {
    Wexo::LayoutObjectList list;
    EXPECT_TRUE(Wexo::LoadLayoutSection(section, list)) << section;
    for (const std::string& element : elements) {
      EXPECT_NE(Wexo::FindObject(element, list), nullptr) << section << " / " << element;
    }
    Wexo::FreeObjectList(list);
  }

  std::vector<std::string> images = {"cursor", "bubble_big", "bubble_small", "bomb_dust", "bomb_spark",
                                     "bomb_cloud", "dark_bomb_spark", "ray", "firework_spark", "rocket_spark",
                                     "glow_spot", "fall_star", "bonus_glow", "stats-star", "shop_green",
                                     "shop_red", "shop_gray"};
  for (int i = 1; i <= 5; ++i) images.push_back("rocks" + std::to_string(i));
  for (int i = 1; i <= 3; ++i) images.push_back("wood" + std::to_string(i));
  for (const char* good : {"home", "land", "ship", "veran"}) {
    for (int i = 1; i <= 5; ++i) images.push_back(std::string("small_") + good + "0" + std::to_string(i));
  }
  // And every picture the level screen's display names.
  const std::string hud = "DATA\\game_menu.ini";
  for (const auto& [section, key] : std::vector<std::pair<const char*, const char*>>{
           {"condition", "time_plate"}, {"condition", "item_plate"}, {"star", "plate"}, {"life", "icon_image"},
           {"scores", "icon_image"}, {"level", "icon_image"}, {"hit", "image"}, {"oxygen", "bar_image"},
           {"oxygen", "back_image"}, {"bonus", "plate_image"}}) {
    images.push_back(Value(hud, section, key));
  }
  for (const std::string& key : images) EXPECT_NE(Wexo::GetLayoutImage(key), nullptr) << "image \"" << key << "\"";

  std::vector<std::string> texts = {"stage", "level", "map_bonus_level", "map_bonus_cost1", "map_bonus_cost2",
                                    "map_click_for_play", "map_not_enought", "map_not_available",
                                    "txtBuyLevelMsg0", "txtBuyLevelMsg1", "txtCurrKey", "shop_complete",
                                    "lost_life", "try_again", "game_timeout", "game_item_gather0",
                                    "game_item_gather1", "game_over", "game_win", "level_up", "secret1",
                                    "secret2", "tu_jump"};
  for (int track = 0; track < 5; ++track) {
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      texts.push_back("map" + std::to_string(track + 1) + "-" + std::to_string(level + 1));
    }
  }
  // Story and dialogue lines name their texts by key.
  for (const char* story : {"scene_0", "scene_1", "diamond_red_0", "final_0", "final_2"}) {
    texts.push_back(Value(std::string("DATA\\STORY\\") + story + ".ini", "caption", "text"));
  }
  for (const char* dialogue : {"epilog0", "epilog2", "story1-1", "story2-1", "story3-5"}) {
    for (const char* line : {"0", "1"}) texts.push_back(Value(std::string("DATA\\STORY\\") + dialogue + ".ini", line, "text"));
  }
  for (const std::string& key : texts) {
    EXPECT_FALSE(key.empty());
    EXPECT_FALSE(Wexo::GetLayoutText(key).empty()) << "text " << key;
  }

  // INI files with the sections the code reads.
  std::map<std::string, std::vector<std::string>> inis = {
      {"DATA\\game_menu.ini", {"condition", "star", "life", "scores", "hit", "level", "oxygen", "bonus"}},
      {"DATA\\TUTORIAL\\tutorial.ini", {"main", "tips"}},
      {"DATA\\SPLASH\\param.ini", {"main", "back_color"}},
      {"DATA\\STORY\\char.ini", {"main", "change", "char0", "char1"}},
      {"data\\objects\\bonus\\bonus.ini",
       {"coin_small", "coin_big", "diamond1", "diamond4", "eye", "ring", "crown", "goblet", "star1", "star2",
        "life", "armor", "freeze", "sleep", "lava_boots", "ice_boots", "lucky_star"}},
      {"data\\objects\\MAP_POINT\\map_point.ini",
       {"enable", "star_enable", "disable", "star_disable", "empty_star", "full_star", "flag_stock", "flag"}},
      {"data\\objects\\MAP_HERO\\map_hero.ini", {"idle", "move"}},
      {"data\\objects\\entrance\\entrance.ini", {"eye_plate", "eye", "crystal", "gate", "flag"}},
      {Wexo::cCheckpointPreset::kIniPath, {"sleep", "wake_up", "idle1", "idle2", "idle3", "idle4", "idle5", "idle6"}},
      {Wexo::cTutorialPreset::kIniPath,
       {"idle", "speak0", "speak1", "speak2", "speak3", "speak4", "speak5", "direct_left", "direct_right",
        "direct_up", "snd_talk"}},
      {"DATA\\OBJECTS\\MINE\\mine.ini", {"idle"}},
      {"DATA\\OBJECTS\\TRAP\\trap.ini",
       {"acid", "forest_cone", "lava_cone", "lava_volcano", "icecle", "snow_volcano", "bullet", "kaktus"}},
  };
  // The files of the kinds with a file each, named by the code's own kind tables.
  for (const Wexo::JumpadKind& pad : Wexo::kJumpadKindTable) inis[pad.mIniPath] = {"idle", "options"};
  for (int kind = 0; kind < 4; ++kind) inis[Wexo::BirdIniPath(kind)] = {"fly_empty"};
  for (int kind = 0; kind < 5; ++kind) inis[Wexo::FishIniPath(kind)] = {"idle", "swim"};
  for (const auto& [file, wanted] : inis) {
    const std::vector<std::string> have = Sections(file);
    for (const std::string& section : wanted) {
      EXPECT_NE(std::find(have.begin(), have.end(), section), have.end()) << file << " [" << section << "]";
    }
  }
  for (const char* kind : {"dog", "panda", "hiena", "archer", "hippo", "beaver", "hedgehog", "turtle", "bars"}) {
    EXPECT_FALSE(Sections(std::string("data\\objects\\") + kind + "\\" + kind + ".ini").empty()) << kind;
  }
  for (const char* picture : {"DATA\\SPLASH\\dev.jpg", "DATA\\SPLASH\\splash00.jpg", "DATA\\SPLASH\\splash01.jpg",
                              "DATA\\TUTORIAL\\tu_jump.jpg", "DATA\\DESIGN0\\MAP00.TGA", "DATA\\DESIGN0\\MAP02.TGA"}) {
    std::unique_ptr<ImageLib::Image> image(ImageLib::LoadAnyImage(picture, false));
    EXPECT_NE(image, nullptr) << picture;
  }
  EXPECT_FALSE(std::filesystem::exists("data/splash/splash02.jpg"));

  // The sound table: a section is a bound sound or a group whose members stand before it, and
  // every name the object files play by is a section.
  const std::string table = "data\\sound\\sound.ini";
  std::set<std::string> seen;
  for (const std::string& section : Sections(table)) {
    const std::string first = Value(table, section, "link0");
    if (first.empty()) {
      EXPECT_GE(Wexo::GetResourceIdByName("SOUND_" + section), 0) << "sound " << section;
    }
    for (int i = 0;; ++i) {
      const std::string member = Value(table, section, ("link" + std::to_string(i)).c_str());
      if (member.empty()) break;
      EXPECT_TRUE(seen.count(member) != 0) << section << " plays " << member << " before it is listed";
    }
    seen.insert(section);
  }
  std::set<std::string> events;
  for (const std::string& kind : Sections("data\\objects\\bonus\\bonus.ini")) {
    events.insert(Value("data\\objects\\bonus\\bonus.ini", kind, "sound"));
  }
  for (const std::string& section : Sections("data\\objects\\hero\\cat.ini")) {
    if (section.rfind("snd_", 0) == 0) events.insert(Value("data\\objects\\hero\\cat.ini", section, "name"));
  }
  for (const char* kind : {"dog", "panda", "hiena", "archer", "hippo", "beaver", "hedgehog", "turtle", "bars"}) {
    const std::string file = std::string("data\\objects\\") + kind + "\\" + kind + ".ini";
    for (const char* key : {"stun", "attack", "fire", "sleep"}) events.insert(Value(file, "sound", key));
    for (const char* section : {"snd_step", "snd_run"}) events.insert(Value(file, section, "name"));
  }
  events.erase("");
  for (const std::string& event : events) EXPECT_TRUE(seen.count(event) != 0) << "sound event " << event;

  // The world map: one folder of points in the order of play, five tracks of 7, 8, 9, 8 and 7
  // points, bonus points with star costs; and both map versions among the levels.
  auto map = std::make_unique<Wexo::cLevel>(nullptr);
  map->Load("DATA\\MAPS\\map.map");
  int counts[5] = {};
  int bought = 0;
  int free = 0;
  const Wexo::cInstance* folder = nullptr;
  for (const Wexo::cInstance* object : map->mObjects) {
    const auto* point = dynamic_cast<const Wexo::cMapPoint*>(object);
    if (point == nullptr) continue;
    if (folder == nullptr) folder = point->mParent;
    EXPECT_EQ(point->mParent, folder);
    ASSERT_LT(point->mTrack, 5);
    EXPECT_EQ(point->mLevelNo, counts[point->mTrack]) << "in the order of play";
    ++counts[point->mTrack];
    if (point->mBonus != 0) ++(point->mStarCost != 0 ? bought : free);
  }
  EXPECT_NE(folder, nullptr);
  for (int track = 0; track < 5; ++track) EXPECT_EQ(counts[track], kTrackLengths[track]) << track;
  EXPECT_GE(bought, 1);
  EXPECT_GE(free, 1);
  std::set<int> versions;
  for (int track = 0; track < 5; ++track) {
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      std::unique_ptr<std::uint8_t[]> bytes;
      std::int32_t length = 0;
      ASSERT_TRUE(Wexo::ReadWholeFileBytes(("data/maps/map" + std::to_string(track + 1) + "-" +
                                            std::to_string(level + 1) + ".map").c_str(), bytes, length));
      ASSERT_GT(length, 8);
      versions.insert(bytes[8]);
      EXPECT_TRUE(std::filesystem::exists("data/maps/map" + std::to_string(track + 1) + "-" +
                                          std::to_string(level + 1) + ".wrf"));
    }
  }
  EXPECT_EQ(versions, (std::set<int>{3, 4}));
  for (const auto& box : sandbox.host.Boxes()) ADD_FAILURE() << box.textUtf8;
}

// A picture of `frames` stacked frames and the rows of each; null when the picture does not load
// or its height is no whole number of rows.
struct StackedPicture {
  std::unique_ptr<ImageLib::Image> image;
  int rows = 0;
  // Whether the picture's row `y` shows anything.
  bool Shows(int y) const {
    const std::uint32_t* row = image->mBits + static_cast<std::ptrdiff_t>(y) * image->mWidth;
    return std::any_of(row, row + image->mWidth, [](std::uint32_t argb) { return (argb >> 24) != 0; });
  }
};

StackedPicture LoadStacked(const std::string& picture, int frames) {
  StackedPicture out;
  out.image.reset(ImageLib::LoadAnyImage(picture, false));
  if (out.image == nullptr || frames <= 0 || out.image->mHeight % frames != 0) {
    out.image.reset();
    return out;
  }
  out.rows = out.image->mHeight / frames;
  return out;
}

// How many frames of the picture, cut into `frames` rows, show nothing at all; -1 when the
// picture does not load or its height is no whole number of rows.
int EmptyFrames(const std::string& picture, int frames) {
  const StackedPicture stacked = LoadStacked(picture, frames);
  if (stacked.image == nullptr) return -1;
  int empty = 0;
  for (int frame = 0; frame < frames; ++frame) {
    bool shows = false;
    for (int y = frame * stacked.rows; y < (frame + 1) * stacked.rows && !shows; ++y) shows = stacked.Shows(y);
    if (!shows) ++empty;
  }
  return empty;
}

// The frames of a picture of `frames` stacked frames whose top row holds a piece apart from the
// figure (an empty row between them): a stroke of the frame above reaching into it.
int FramesWithAStrayTop(const std::string& picture, int frames) {
  const StackedPicture stacked = LoadStacked(picture, frames);
  if (stacked.image == nullptr) return -1;
  const int rows = stacked.rows;
  auto shows = [&](int y) { return stacked.Shows(y); };
  int stray = 0;
  for (int frame = 0; frame < frames; ++frame) {
    const int top = frame * rows;
    if (!shows(top)) continue;
    int y = top + 1;
    while (y < top + rows && shows(y)) ++y;
    while (y < top + rows && !shows(y)) ++y;
    if (y < top + rows) ++stray;
  }
  return stray;
}

// The frames of a picture of `frames` stacked frames whose bottom row shows something: a draw at
// a fraction of a pixel reads a row beyond its frame, so it shows over the next frame's top.
int FramesShowingOnTheirBottomRow(const std::string& picture, int frames) {
  const StackedPicture stacked = LoadStacked(picture, frames);
  if (stacked.image == nullptr) return -1;
  int showing = 0;
  for (int frame = 0; frame < frames; ++frame) {
    if (stacked.Shows((frame + 1) * stacked.rows - 1)) ++showing;
  }
  return showing;
}

// The pixels of a picture, to tell figures apart.
std::vector<std::uint32_t> Pixels(const std::string& picture) {
  std::unique_ptr<ImageLib::Image> image(ImageLib::LoadAnyImage(picture, false));
  if (image == nullptr) return {};
  return std::vector<std::uint32_t>(image->mBits, image->mBits + static_cast<std::ptrdiff_t>(image->mWidth) * image->mHeight);
}

// Every animation the presets name is a picture whose frames each show something and nothing of
// their neighbours, every behaviour a warrior's parameters give it has its animation, each kind
// has a figure of its own, and every speaker of a conversation and every figure of a story scene
// has its picture.
TEST_F(SampleLevels, EveryAnimationAndFigureTheDataNamesIsDrawn) {
  const char* const warriors[] = {"dog", "panda", "hiena", "archer", "hippo", "beaver", "hedgehog", "turtle", "bars"};
  std::vector<std::string> presets = {"data\\objects\\hero\\cat.ini", "DATA\\OBJECTS\\MINE\\mine.ini"};
  for (const char* kind : warriors) presets.push_back(std::string("data\\objects\\") + kind + "\\" + kind + ".ini");
  for (int kind = 0; kind < 4; ++kind) presets.emplace_back(Wexo::BirdIniPath(kind));
  for (int kind = 0; kind < 5; ++kind) presets.emplace_back(Wexo::FishIniPath(kind));
  std::set<std::vector<std::uint32_t>> looks;
  int walkers = 0;
  for (const std::string& file : presets) {
    const std::vector<std::string> sections = Sections(file);
    EXPECT_FALSE(sections.empty()) << file;
    std::string walk;
    for (const std::string& section : sections) {
      const std::string picture = Value(file, section, "name");
      if (picture.empty() || section.rfind("snd_", 0) == 0) continue;
      const int frames = std::atoi(Value(file, section, "frames").c_str());
      EXPECT_EQ(EmptyFrames(picture, frames), 0) << file << " [" << section << "] " << picture << " x " << frames;
      // Nothing of one frame shows at the top of the next, a stray dash over the figure's head,
      // drawn there or read by a filtered draw over the frame's bottom row.
      EXPECT_EQ(FramesWithAStrayTop(picture, frames), 0) << file << " [" << section << "] " << picture;
      if (frames > 1) {
        EXPECT_EQ(FramesShowingOnTheirBottomRow(picture, frames), 0) << file << " [" << section << "] " << picture;
      }
      if (section == "move" || section == "fly_empty" || section == "swim") walk = picture;
    }
    if (!walk.empty()) {
      looks.insert(Pixels(walk));
      ++walkers;
    }
    const bool warrior = std::any_of(std::begin(warriors), std::end(warriors), [&](const char* kind) {
      return file.find(std::string("\\") + kind + ".ini") != std::string::npos;
    });
    if (!warrior) continue;
    // A behaviour without its animation would leave the warrior invisible while it acts.
    const std::pair<const char*, const char*> uses[] = {
        {"run_dist", "run"}, {"attack_dist", "hit_start"}, {"watch_dist", "sleep"}, {"throw_id", "throw_out"}};
    for (const auto& [parameter, section] : uses) {
      if (Value(file, "param", parameter).empty()) continue;
      EXPECT_NE(std::find(sections.begin(), sections.end(), section), sections.end()) << file << " " << parameter;
    }
  }
  EXPECT_EQ(static_cast<int>(looks.size()), walkers) << "two kinds share a figure";
  EXPECT_GE(walkers, 18);

  const std::string characters = "DATA\\STORY\\char.ini";
  std::set<std::string> speakers;
  for (const std::string& section : Sections(characters)) {
    if (section.rfind("char", 0) != 0) continue;
    speakers.insert(Value(characters, section, "name"));
    EXPECT_EQ(EmptyFrames(Value(characters, section, "image"), 1), 0) << section;
  }
  int scenes = 0;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("data/story")) {
    const std::string name = entry.path().filename().string();
    const std::string file = "DATA\\STORY\\" + name;
    if (name.rfind("story", 0) == 0 || name.rfind("epilog", 0) == 0) {
      for (const std::string& line : Sections(file)) {
        EXPECT_TRUE(speakers.count(Value(file, line, "char")) != 0) << name << " [" << line << "]";
      }
    } else if (name.find('_') != std::string::npos && entry.path().extension() == ".ini") {
      ++scenes;
      int figures = 0;
      for (const std::string& track : Sections(file)) {
        const std::string picture = Value(file, track, "image");
        if (picture.empty()) continue;
        const int frames = std::max(1, std::atoi(Value(file, track, "max_frame").c_str()));
        EXPECT_EQ(EmptyFrames(picture, frames), 0) << name << " [" << track << "] " << picture;
        if (track != "backdrop") ++figures;
      }
      EXPECT_GT(figures, 0) << name << " shows nobody";
    }
  }
  EXPECT_GE(scenes, 10);
}

// The cat a player sees comes down where its box does: the middle of each animation's figure,
// head to tail, stands over the middle of the box (where its shadow lies), facing either way; a
// figure placed by its nose, with the tail reaching back, showed the cat landing some 10 px
// short of where its box met a warrior. (The double jump's spin centres its frame on the body
// whatever the offset.)
TEST_F(SampleLevels, TheCatsFigureStandsOverItsBox) {
  const std::string file = "data\\objects\\hero\\cat.ini";
  auto number = [&](const std::string& section, const char* key) {
    const std::string own = Value(file, section, key);
    return std::atoi((own.empty() ? Value(file, "default", key) : own).c_str());
  };
  int checked = 0;
  for (const std::string& section : Sections(file)) {
    const std::string picture = Value(file, section, "name");
    if (picture.empty() || section.rfind("snd_", 0) == 0 || section == "jump_double") continue;
    std::unique_ptr<ImageLib::Image> image(ImageLib::LoadAnyImage(picture, false));
    ASSERT_NE(image, nullptr) << picture;
    // The figure's columns over every frame.
    int first = image->mWidth;
    int last = -1;
    for (int y = 0; y < image->mHeight; ++y) {
      for (int x = 0; x < image->mWidth; ++x) {
        if ((image->mBits[static_cast<std::ptrdiff_t>(y) * image->mWidth + x] >> 24) < 128) continue;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    ASSERT_GE(last, first) << section;
    const int sprx = number(section, "sprx");
    const int bbx = number(section, "bbx");
    const int front = bbx + number(section, "bbxs");
    const float boxMiddle = (bbx + front) / 2.0f;
    // Mirrored, the frame turns about the body (the animation player's rule).
    const int mirrored = bbx - ((sprx + image->mWidth) - front) + number(section, "flip_dx");
    const struct {
      const char* facing;
      float middle;  // of the drawn figure, from the position
    } sides[] = {{"right", sprx + (first + last + 1) / 2.0f},
                 {"left", mirrored + image->mWidth - (first + last + 1) / 2.0f}};
    for (const auto& side : sides) {
      EXPECT_NEAR(side.middle, boxMiddle, 4.0f) << "[" << section << "] facing " << side.facing;
    }
    ++checked;
  }
  EXPECT_GE(checked, 20);
}

// A waking warrior hurts a hero that walks into it, a sleeping one does not: no frame of a kind's
// waking shows a frame of its sleep, so a player sees at once that it woke.
TEST_F(SampleLevels, AWakingWarriorNeverLooksAsleep) {
  int checked = 0;
  for (int kind = 0; kind < Wexo::kWarriorKindCount; ++kind) {
    const std::string file = Wexo::WarriorIniPath(kind);
    auto frames = [&](const char* section) {
      std::vector<std::vector<std::uint32_t>> out;
      std::unique_ptr<ImageLib::Image> image(ImageLib::LoadAnyImage(Value(file, section, "name"), false));
      const int count = std::atoi(Value(file, section, "frames").c_str());
      if (image == nullptr || count <= 0) return out;
      const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(image->mWidth) * (image->mHeight / count);
      for (int i = 0; i < count; ++i) out.emplace_back(image->mBits + i * size, image->mBits + (i + 1) * size);
      return out;
    };
    const auto sleep = frames("sleep");
    const auto waking = frames("sleep_out");
    ASSERT_FALSE(sleep.empty()) << file;
    ASSERT_FALSE(waking.empty()) << file;
    for (std::size_t i = 0; i < waking.size(); ++i) {
      for (std::size_t j = 0; j < sleep.size(); ++j) {
        EXPECT_NE(waking[i], sleep[j]) << file << ": waking frame " << i << " is sleep frame " << j;
      }
    }
    ++checked;
  }
  EXPECT_EQ(checked, Wexo::kWarriorKindCount);
}

// The generated layout file, walked as the game's reader walks it: every node of every section
// with the section it belongs to, and the image table's columns by key.
struct LayoutWalk : Wexo::LayoutNodeVisitor {
  struct Node {
    std::string section;
    Wexo::LayoutNodeHeader header;
    std::vector<Wexo::LayoutProperty> properties;
    std::string Value(const std::string& key) const {
      for (const Wexo::LayoutProperty& p : properties) {
        if (p.key == key) return p.value;
      }
      return {};
    }
    bool Has(const std::string& key) const {
      return std::any_of(properties.begin(), properties.end(), [&](const auto& p) { return p.key == key; });
    }
  };
  bool OnNode(Wexo::LayoutNodeHeader& header, std::vector<Wexo::LayoutProperty>& properties, int) override {
    nodes.push_back({section, header, properties});
    return true;
  }
  std::string section;
  std::vector<Node> nodes;
  std::map<std::string, int> imageColumns;
};

// Every kind of the layout factory's own table is made from some node of the generated layout
// (so a kind added to the factory fails here until the data shows it), each node carries the
// keys its kind has no default for, every image a node names is in the image table, and the
// buttons use sheets of each width they read: 2, 3 and 4 frames in a row.
TEST(SampleLayout, EveryFactoryKindAndEveryButtonSheetWidthAppears) {
  const std::vector<std::uint8_t> bytes =
      Wexo::testing::ReadFileBytes(std::filesystem::path(WEXO_FIRST_DATA_DIR) / "resources.dtm");
  Wexo::LayoutHeaderWords header;
  ASSERT_TRUE(Wexo::ParseLayoutHeader(bytes.data(), bytes.size(), header));
  auto inside = [&](std::uint64_t offset, std::uint64_t size) { return offset + size <= bytes.size(); };
  const std::uint64_t directorySize = std::uint64_t{header.sectionCount} * Wexo::kLayoutDirectoryEntrySize;
  ASSERT_TRUE(inside(header.directoryOffset, directorySize));
  ASSERT_TRUE(inside(header.imageTableOffset, header.imageTableSize));
  LayoutWalk walk;
  for (const Wexo::LayoutSectionEntry& section :
       Wexo::ParseLayoutDirectory(bytes.data() + header.directoryOffset, directorySize)) {
    ASSERT_TRUE(inside(section.offset, section.size)) << section.name;
    walk.section = section.name;
    Wexo::LayoutRecordReader reader(bytes.data() + section.offset, section.size);
    EXPECT_TRUE(Wexo::WalkLayoutNode(reader, &walk)) << section.name;
  }
  Wexo::WalkLayoutTable(bytes.data() + header.imageTableOffset, header.imageTableSize,
                        [&](const std::vector<Wexo::LayoutProperty>& entry) {
                          std::string key;
                          int columns = 0;
                          for (const Wexo::LayoutProperty& p : entry) {
                            if (p.key == "key") key = p.value;
                            if (p.key == "column") columns = std::atoi(p.value.c_str());
                          }
                          walk.imageColumns[key] = columns;
                        });
  ASSERT_GT(walk.nodes.size(), 100u);

  // Keys without a default, by type and subtype.
  const std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<const char*>> required = {
      {{3, 1}, {"_floatDelta", "_strTypeBar"}},
      {{3, 3}, {"_floatVelocity"}},
      {{3, 4}, {"_keyImgMask", "_keyImgTexture", "_intVelocity", "_floatAngle"}},
      {{3, 5}, {"_intPosType", "_strOwnerName"}},
      {{3, 10}, {"_intSide", "_floatNoiseX", "_floatNoiseY", "_intNoisePeriodX", "_intNoisePeriodY"}},
      {{3, 11}, {"_intHideBaseDelay", "_intHideNoiseDelay", "_intShowBaseDelay", "_intShowNoiseDelay"}},
      {{3, 12}, {"_keyImgShadow"}},
      {{6, 1}, {"_strFontName"}},
      {{6, 2}, {"_strFontName"}},
  };
  const auto kinds = Wexo::LayoutKinds();
  std::vector<int> seen(kinds.size(), 0);
  std::set<int> sheetColumns;
  for (const LayoutWalk::Node& node : walk.nodes) {
    const std::string where = node.section + " / " + node.header.name;
    // A section's type-0 root is the application description, no factory kind.
    if (node.header.type == 0) continue;
    const int row = Wexo::FindLayoutKind(node.header.type, node.header.subtype);
    ASSERT_GE(row, 0) << where << " makes no object";
    ++seen[static_cast<std::size_t>(row)];
    const auto keys = required.find({node.header.type, node.header.subtype});
    if (keys != required.end()) {
      for (const char* key : keys->second) EXPECT_TRUE(node.Has(key)) << where << " lacks " << key;
    }
    for (const Wexo::LayoutProperty& p : node.properties) {
      if (p.key.rfind("_keyImg", 0) == 0) {
        EXPECT_TRUE(walk.imageColumns.count(p.value) != 0) << where << ": no image \"" << p.value << "\"";
      }
    }
    if (node.header.type == 5 && node.Has("_keyImg")) sheetColumns.insert(walk.imageColumns[node.Value("_keyImg")]);
    // An emitter finds its particle system by name in its own section.
    if (node.header.type == 3 && node.header.subtype == 5) {
      const bool owner = std::any_of(walk.nodes.begin(), walk.nodes.end(), [&](const LayoutWalk::Node& other) {
        return other.section == node.section && other.header.name == node.Value("_strOwnerName") &&
               other.header.type == 3 && other.header.subtype == 6;
      });
      EXPECT_TRUE(owner) << where << " has no particle system \"" << node.Value("_strOwnerName") << "\"";
    }
  }
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_GT(seen[i], 0) << "no node of the kind \"" << kinds[i].name << "\" (type " << kinds[i].type
                          << ", subtype " << kinds[i].subtype << ")";
  }
  for (const int columns : {2, 3, 4}) {
    EXPECT_TRUE(sheetColumns.count(columns) != 0) << "no button with a sheet of " << columns << " frames";
  }
}

}  // namespace
