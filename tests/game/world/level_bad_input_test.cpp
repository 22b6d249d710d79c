// Levels from hostile data: parent cycles and deep folder chains, sizes and parallaxes out of
// range, positions and angles that are no numbers, member indexes naming no object, records
// that stop short.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/world/CellGrid.h"
#include "game/world/cFolder.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"
#include "tests/game/world/WorldTestKit.h"
#include "tests/support/game/LevelBuilder.h"
#include "tests/support/game/RecordingUnit.h"

namespace Wexo {
namespace {

using testing::LevelBuilder;
using Wexo::PropertyWriter;

// The levels are put together in memory with values that a map file could hold but a sensible one
// would not, then activated, updated and drawn. What is checked is how loading bends such values:
// links dropped, sizes held to a range, unknown indexes passed over, short records stopped.
// Several tests have no expectation after the walk or the drawing, because coming back from it is
// the result.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

int Depth(const cInstance* object) {
  int depth = 0;
  // The loop ends only if the parent links hold no cycle; with one, the test would hang here
  // instead of failing.
  for (const cInstance* p = object->mParent; p != nullptr; p = p->mParent) ++depth;
  return depth;
}

TEST(HostileLevels, ParentLinksNeverCloseACycle) {
  LevelBuilder builder;
  const int folders = builder.Proto(kTypeFolder);
  // Object numbers start at 1, and 0 means no parent. Object 1 names 2 and object 2 names 1: the
  // link read first stays, the one that would close the ring is dropped. Object 3 names itself and
  // ends up without a parent.
  const int a = builder.Object(folders, PropertyWriter(), 2);
  const int b = builder.Object(folders, PropertyWriter(), 1);
  const int self = builder.Object(folders, PropertyWriter(), 3);
  const int child = builder.Object(folders, PropertyWriter(), 2);
  cLevel& level = builder.Build();
  EXPECT_EQ(builder.At(a)->mParent, builder.At(b));
  EXPECT_EQ(builder.At(b)->mParent, nullptr);
  EXPECT_EQ(builder.At(self)->mParent, nullptr);
  EXPECT_EQ(builder.At(child)->mParent, builder.At(b));
  // Every walk over the links ends.
  level.ActivateAll();
  builder.At(b)->SetPosition({5, 5});
  builder.At(b)->IsInActiveArea();
  EXPECT_EQ(builder.At(a)->OutermostAncestor(), builder.At(b));
  level.SetScreen(800, 600, {0, 0});
  level.Update();
}

TEST(HostileLevels, FolderChainsStopAt64Levels) {
  LevelBuilder builder;
  const int folders = builder.Proto(kTypeFolder);
  // Object i + 1 in folder i, from the top down; then the same chain linked bottom up.
  for (int i = 0; i < 70; ++i) builder.Object(folders, PropertyWriter(), static_cast<std::int16_t>(i));
  // Objects 71 to 140 each name the next one, so a link is made while a chain already hangs below
  // the object. The limit has to count that chain too, not just the ancestors above.
  for (int i = 0; i < 70; ++i) builder.Object(folders, PropertyWriter(), static_cast<std::int16_t>(i == 69 ? 0 : 72 + i));
  builder.Build();
  int deepest = 0;
  for (int i = 1; i <= 140; ++i) deepest = std::max(deepest, Depth(builder.At(i)));
  EXPECT_EQ(deepest, 64);
  EXPECT_EQ(Depth(builder.At(65)), 64);
  // Object 65 sits at depth 64. Object 66 would be at 65, so its link is dropped and it starts a
  // new chain as a root.
  EXPECT_EQ(builder.At(66)->mParent, nullptr);
}

TEST(HostileLevels, SizesAndParallaxesAreHeldToTheGridsReach) {
  // Columns are width / 256 + 1, so 1000 gives 4, and 65280 gives the most there can be, 256. A
  // parallax of 64 widens the cells to 256 * 64 = 16384; 1000 is held to that, while NaN and
  // infinity count as 1.
  struct Case {
    std::int32_t width;
    std::int32_t height;
    float parallax;
    std::int32_t columns;
    std::int32_t cellWidth;
  } const cases[] = {
      {-5, -5, 1, 1, 256},
      {2000000000, 70000, 1, 256, 256},
      {65280, 100, 64, 256, 16384},
      {65280, 100, 1000, 256, 16384},
      {1000, 100, -3, 1, 256},
      {1000, 100, kNaN, 4, 256},
      {1000, 100, kInf, 4, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.parallax));
    // Declared before the builder so that it is destroyed after it: the units keep the log's
    // address.
    std::vector<std::string> log;
    LevelBuilder builder;
    builder.Size(c.width, c.height);
    const int scenery = builder.Proto(kTypeScenery);
    const int units = builder.Proto(kTypeScenery, PropertyWriter().FlagBit(3, 1, 1));
    std::vector<std::uint16_t> members;
    for (float x : {0.0f, kNaN, kInf, -kInf, 1e30f, -1e30f}) {
      members.push_back(static_cast<std::uint16_t>(
          builder.Object(scenery, PropertyWriter().Coord(39, x).Coord(40, x).Coord(43, 10).Coord(44, x).Coord(45, x))));
      members.push_back(static_cast<std::uint16_t>(builder.Object(
          units, PropertyWriter().Coord(39, x).Coord(45, x), 0, [&log] { return new testing::RecordingUnit("u", &log); })));
    }
    builder.Layer("player", c.parallax, c.parallax, members);
    cLevel& level = builder.Build();
    const CellGrid& grid = *level.mLayers[0]->mGrid;
    EXPECT_EQ(grid.mColumns, c.columns);
    EXPECT_EQ(grid.mCellWidth, c.cellWidth);
    EXPECT_LE(grid.mRows, 256);
    level.ActivateAll();
    wexo_world_test::RecordingScreen screen;
    // The plain camera comes again at the end, so that drawing is also tried after the bad
    // positions have passed through the level.
    for (FPoint camera : {FPoint{0, 0}, FPoint{kNaN, kNaN}, FPoint{1e30f, -1e30f}, FPoint{0, 0}}) {
      level.SetScreen(800, 600, camera);
      level.SetCamera(camera);
      level.Update();
      level.Draw(0, 0);
    }
  }
}

TEST(HostileLevels, MemberIndexesNamingNoObjectAreIgnored) {
  LevelBuilder builder;
  const int scenery = builder.Proto(kTypeScenery);
  const int only = builder.Object(scenery);
  // The one valid index comes last: passing over the others must not end the list.
  builder.Layer("player", 1, 1, {0, 2, 65535, static_cast<std::uint16_t>(only)});
  cLevel& level = builder.Build();
  EXPECT_EQ(builder.At(only)->mLayer, level.mLayers[0]);
}

TEST(HostileLevels, AShortLayerRecordStopsWhereItEnds) {
  cLevel level(nullptr);
  cProto proto(kTypeLayer);
  cLayer layer;
  layer.Setup(&level, &proto);
  std::vector<std::uint8_t> bytes(30, 0);
  for (char c : std::string("abc")) bytes.push_back(static_cast<std::uint8_t>(c));
  // No NUL: the name never ends.
  cStream open(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  layer.ReadFixed(open);
  EXPECT_TRUE(open.Failed());
  EXPECT_EQ(std::string(layer.mName), "");
  // A count of 3 with one index.
  bytes.push_back(0);
  // The count 3 and the single index 1 are 16-bit values, low byte first. The name is read before
  // them and is kept although the record then fails.
  bytes.insert(bytes.end(), {3, 0, 1, 0});
  cStream counted(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  layer.ReadFixed(counted);
  EXPECT_TRUE(counted.Failed());
  EXPECT_EQ(std::string(layer.mName), "abc");
}

}  // namespace
}  // namespace Wexo
