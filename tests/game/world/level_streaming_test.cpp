// The camera streams static objects in and out of the layers' draw lists through the cell
// grids; layers share grids by parallax; members stay grouped by image; the particles are
// drawn after the layer "player"; folder wakes do not duplicate list entries.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/PropertyTags.h"
#include "game/particles/EmitterTemplate.h"
#include "game/particles/cParticleSystem.h"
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
using testing::RecordingUnit;

// An object record at (x, y) with a 10 x 10 box.
std::vector<std::uint8_t> At(float x, float y) {
  return PropertyWriter().Coord(39, x).Coord(40, y).Coord(43, 10).Coord(44, 10).Bytes();
}

// Compares addresses, so two objects built from equal records still count as different ones. The
// walk leaves the list as it is, which lets a test ask between two camera moves.
bool Holds(const cLayer& layer, const cInstance* object) {
  for (cInstance* member : layer.mMembers) {
    if (member == object) return true;
  }
  return false;
}

// A level 2000 wide gives 2000 / 256 + 1 = 8 columns of 256, together 2048, so the grid reaches
// from -1024 to 1024 and overhangs the level a little on both sides. The entries of mCurrent are
// first column, first row, last column and last row, with both ends included.
TEST(Streaming, TheCameraShowsTheCellsAroundIt) {
  LevelBuilder builder;
  builder.Size(2000, 2000);
  builder.Layer("player", 1, 1, {});
  cLevel& level = builder.Build();
  level.SetCamera({0, 0});
  const CellGrid& grid = *level.mLayers[0]->mGrid;
  EXPECT_EQ(grid.mColumns, 8);
  EXPECT_EQ(grid.mHalfWidth, 1024);
  // x -400 and 400 lie in columns 2 and 5; y -300 and 300 in rows 2 and 5.
  EXPECT_EQ(grid.mCurrent[0], 2);
  // For x -400 the sum is (-400 + 1024) / 256 = 2.4, cut to 2; for y 300 it is (300 + 1024) / 256
  // = 5.2, cut to 5.
  EXPECT_EQ(grid.mCurrent[1], 2);
  EXPECT_EQ(grid.mCurrent[2], 5);
  EXPECT_EQ(grid.mCurrent[3], 5);
  // A view wholly outside the grid is held to the border cells: x 4600 to 5400 lies past the last
  // column and gives 7 at both ends, y -5300 to -4700 gives row 0 at both ends. The range before
  // the move is kept in mPrevious.
  level.SetCamera({5000, -5000});
  EXPECT_EQ(grid.mPrevious[0], 2);
  EXPECT_EQ(grid.mCurrent[0], 7);
  EXPECT_EQ(grid.mCurrent[2], 7);
  EXPECT_EQ(grid.mCurrent[1], 0);
  EXPECT_EQ(grid.mCurrent[3], 0);
}

// Four layers, but three different pairs: (0.5, 1) twice, (2, 2) and (1, 0.5). The last is the
// first one swapped and still needs its own grid, because the horizontal and the vertical factor
// must each agree.
TEST(Streaming, LayersShareAGridPerParallaxPair) {
  LevelBuilder builder;
  builder.Size(2000, 1000);
  builder.Layer("a", 0.5f, 1, {});
  builder.Layer("b", 0.5f, 1, {});
  builder.Layer("c", 2, 2, {});
  builder.Layer("d", 1, 0.5f, {});
  cLevel& level = builder.Build();
  EXPECT_EQ(level.mCellGrids.Count(), 3);
  EXPECT_EQ(level.mLayers[0]->mGrid, level.mLayers[1]->mGrid);
  const CellGrid& fast = *level.mLayers[2]->mGrid;
  // A parallax of 2 doubles the cells along with the level: 2000 x 2 = 4000 over cells of 512
  // gives 8 columns. At 0.5 the cells stay 256 wide and the grid shrinks instead: 2000 x 0.5 =
  // 1000 gives 4 columns.
  EXPECT_EQ(fast.mCellWidth, 512);
  EXPECT_EQ(fast.mCellHeight, 512);
  EXPECT_EQ(fast.mColumns, 4000 / 512 + 1);
  EXPECT_EQ(level.mLayers[0]->mGrid->mColumns, 1000 / 256 + 1);
}

TEST(Streaming, StaticObjectsComeAndGoWithTheirCellsAndAwakeUnitsStay) {
  std::vector<std::string> log;
  LevelBuilder builder;
  builder.Size(2000, 2000);
  const int scenery = builder.Proto(kTypeScenery);
  // The flag under tag 3 makes these objects units, which stand in the update list while they are
  // streamed in. They are filed into cells just as the scenery is.
  const int units = builder.Proto(kTypeScenery, PropertyWriter().FlagBit(3, 1, 1));
  const int rock = builder.Object(scenery, At(0, 0));
  const int late = builder.Object(scenery, At(20, 0));
  const int unit = builder.Object(units, At(0, 20), 0, [&log] { return new RecordingUnit("u", &log); });
  builder.Layer("player", 1, 1, {static_cast<std::uint16_t>(rock), static_cast<std::uint16_t>(late),
                                 static_cast<std::uint16_t>(unit)});
  cLevel& level = builder.Build();
  level.ActivateAll();
  // State 0 takes the alive bit away before the screen is set, so the cells coming into view pass
  // this object over although it is filed in them.
  builder.At(late)->mState = 0;
  level.SetScreen(800, 600, {0, 0});
  const cLayer& layer = *level.mLayers[0];
  EXPECT_TRUE(Holds(layer, builder.At(rock)));
  EXPECT_FALSE(Holds(layer, builder.At(late)));
  EXPECT_EQ(level.mUpdateList.Count(), 1);
  EXPECT_EQ(builder.At(rock)->mState & kStateDrawn, kStateDrawn);

  // Alive now, but its cells were in view already: only a new screen brings it in.
  builder.At(late)->mState = kStateAlive;
  // The same position gives the same range of cells, so none of them counts as entering and the
  // object is not looked at again. SetScreen goes through the cells in view afresh, even with
  // unchanged values.
  level.SetCamera({0, 0});
  EXPECT_FALSE(Holds(layer, builder.At(late)));
  level.SetScreen(800, 600, {0, 0});
  EXPECT_TRUE(Holds(layer, builder.At(late)));

  builder.At(unit)->mState |= kStateAwake;
  // The view now spans x 600 to 1400, which is columns 6 and 7, while the objects near x 0 lie
  // around column 4. The rock leaves the draw list and loses its drawn bit. The unit's cells go
  // out of view just the same, but its awake bit keeps it in both lists.
  level.SetCamera({1000, 0});
  EXPECT_FALSE(Holds(layer, builder.At(rock)));
  EXPECT_EQ(builder.At(rock)->mState & kStateDrawn, 0);
  EXPECT_TRUE(Holds(layer, builder.At(unit)));
  EXPECT_EQ(level.mUpdateList.Count(), 1);

  level.SetCamera({0, 0});
  EXPECT_TRUE(Holds(layer, builder.At(rock)));
  // Rock, late and unit. A count of 4 would mean that the unit, which had stayed in the list, was
  // entered again when its cells came back.
  EXPECT_EQ(layer.mMembers.Count(), 3);

  // Asleep, the unit goes with its cells, and out of the update list too.
  builder.At(unit)->mState &= static_cast<std::uint16_t>(~kStateAwake);
  level.SetCamera({1000, 0});
  EXPECT_EQ(layer.mMembers.Count(), 0);
  EXPECT_EQ(level.mUpdateList.Count(), 0);
}

// A new member goes to the group with the same first and second image, at the place its id gives
// it there. A pair not yet in the list opens a group at the end, so the groups stand in the order
// in which their pairs first came, not in the order of their ids.
TEST(Streaming, MembersAreGroupedByImagePairInIdOrder) {
  wexo_game_test::GameGlobalsReset globals;
  wexo_world_test::FakeTextures textures;
  Image* a = textures.Add("a", 4, 4);
  Image* b = textures.Add("b", 4, 4);
  cLevel level(nullptr);
  cLayer layer;
  struct Member {
    int id;
    Image* first;
    Image* second;
  } const members[] = {{3, a, nullptr}, {2, b, nullptr}, {1, a, nullptr}, {4, a, b}, {5, b, nullptr}, {0, a, b}};
  // This vector owns the objects; the level is handed plain pointers to them.
  std::vector<std::unique_ptr<cDynamic>> objects;
  for (const Member& m : members) {
    auto object = std::make_unique<cDynamic>();
    object->Setup(&level, nullptr);
    // Images, id and layer have to be in place before AddObject, because that call picks the
    // object's position in the layer's list from them.
    object->mOwnProto.mImage = m.first;
    object->mOwnProto.mImage2 = m.second;
    object->mId = m.id;
    object->mLayer = &layer;
    level.AddObject(object.get());
    objects.push_back(std::move(object));
  }
  std::vector<int> ids;
  for (cInstance* member : layer.mMembers) ids.push_back(member->mId);
  // The list grows as 3; 3 2; 1 3 2; 1 3 2 4; 1 3 2 5 4; 1 3 2 5 0 4. The pair (a, b) is a group
  // apart from a alone, which is why 0 does not move in front of 1.
  EXPECT_EQ(ids, (std::vector<int>{1, 3, 2, 5, 0, 4}));
}

// The image names of the recorded drawing calls, in order.
std::vector<std::string> DrawnImages(const wexo_world_test::RecordingScreen& screen) {
  std::vector<std::string> names;
  for (const std::string& call : screen.image.mCalls) {
    // The first word of a recorded call is the operation, the second the image. The reading cuts
    // at blanks, so an image name with a blank in it would come out shortened.
    std::istringstream words(call);
    std::string operation;
    std::string image;
    words >> operation >> image;
    names.push_back(image);
  }
  return names;
}

// Each of the three layers draws one image, so the place of "spark" among the recorded names tells
// after which layer the particles came.
TEST(Streaming, ParticlesAreDrawnRightAfterTheLayerNamedPlayer) {
  wexo_game_test::GameGlobalsReset globals;
  wexo_world_test::FakeTextures textures;
  testing::NamedImage spark(4, 4, "spark");
  EmitterTemplate sparkTemplate;
  sparkTemplate.Init(&spark, 0, 0, kParticleLive, 1, 1, 1);
  // The second round spells the name with a capital P. Case counts in the comparison, so that
  // level has no layer to draw the particles after, and the spark is missing from its calls.
  for (const char* playerName : {"player", "Player"}) {
    SCOPED_TRACE(playerName);
    LevelBuilder builder;
    std::vector<std::uint16_t> members;
    for (const char* image : {"back", "middle", "front"}) {
      textures.Add(image, 4, 4);
      // Every object gets its own prototype, with the image name under tag 12, so a name in the
      // recorded calls stands for exactly one layer.
      members.push_back(static_cast<std::uint16_t>(
          builder.Object(builder.Proto(kTypeScenery, PropertyWriter().String(12, image)), At(0, 0))));
    }
    builder.Layer("back", 1, 1, {members[0]});
    builder.Layer(playerName, 1, 1, {members[1]});
    builder.Layer("front", 1, 1, {members[2]});
    cLevel& level = builder.Build();
    level.ActivateAll();
    level.SetScreen(640, 480, {0, 0});
    // No emitter takes part: the test takes a free particle and fills in the live flag, the
    // template that carries the image and the life itself. No tick runs before the draw, so these
    // values are still there when Draw comes.
    Particle* particle = level.mParticles->TakeFreeParticle();
    particle->mFlags = kParticleLive;
    particle->mTemplate = &sparkTemplate;
    particle->mLife = 100;
    // Made after the level is set up and right before the draw, so that the list holds the calls
    // of this one Draw.
    wexo_world_test::RecordingScreen screen;
    level.Draw(0, 0);
    const bool player = std::string(playerName) == "player";
    EXPECT_EQ(DrawnImages(screen), player ? (std::vector<std::string>{"back", "middle", "spark", "front"})
                                          : (std::vector<std::string>{"back", "middle", "front"}));
  }
}

TEST(Streaming, FolderWakesKeepOneListEntryPerChild) {
  std::vector<std::string> log;
  LevelBuilder builder;
  builder.Size(4000, 2000);
  const int folders = builder.Proto(kTypeFolder);
  // Tags 3 and 2 together make uncelled units, which are in the draw list without regard to the
  // camera. The scenery prototype below has neither flag, so its object has to come in through its
  // cells or through a wake.
  const int units = builder.Proto(kTypeScenery, PropertyWriter().FlagBit(3, 1, 1).FlagBit(2, 1, 1));
  const int scenery = builder.Proto(kTypeScenery);
  const int folder = builder.Object(folders);
  const auto parent = static_cast<std::int16_t>(folder);
  const int a = builder.Object(units, At(0, 0), parent, [&log] { return new RecordingUnit("a", &log); });
  const int b = builder.Object(units, At(10, 0), parent, [&log] { return new RecordingUnit("b", &log); });
  // Far from the camera: not in the draw list until a wake brings it.
  const int far = builder.Object(scenery, At(1800, 0), parent);
  builder.Layer("player", 1, 1,
                {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(far)});
  cLevel& level = builder.Build();
  level.ActivateAll();
  level.SetScreen(800, 600, {0, 0});
  const cLayer& layer = *level.mLayers[0];
  // The two units. The grid has 4000 / 256 + 1 = 16 columns and the view covers 6 to 9, while x
  // 1800 lies in column (1800 + 2048) / 256 = 15.
  ASSERT_EQ(layer.mMembers.Count(), 2);
  log.clear();
  // The first wake brings the far object into the draw list and activates both units. The second
  // finds them awake, so it adds no entry and calls no Activate again. The far object is not a
  // unit, which is why the update list stays at 2.
  for (int wake = 0; wake < 2; ++wake) builder.At(folder)->Activate();
  EXPECT_EQ(layer.mMembers.Count(), 3);
  EXPECT_EQ(level.mUpdateList.Count(), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"a Activate", "b Activate"}));
  EXPECT_TRUE(builder.At(far)->IsAwake());
}

// The cells of a box as the grid first computed them: floor and ceiling in double, then a
// double division. The grid now does it in integers; every edge must land in the same cell.
int ReferenceCell(double v, const CellGrid& grid, bool column) {
  const int half = column ? grid.mHalfWidth : grid.mHalfHeight;
  const int size = column ? grid.mCellWidth : grid.mCellHeight;
  const int count = column ? grid.mColumns : grid.mRows;
  // Written as a negated comparison so that NaN, for which every comparison is false, goes to cell
  // 0 together with the values left of the grid. With v < -half it would fall through to the last
  // cell.
  if (!(v >= -half)) return 0;
  // The sum is at least 0 here, so the cast, which cuts towards zero, gives the floor of the
  // quotient.
  if (v < half) return static_cast<int>((std::floor(v) + half) / size);
  return count - 1;
}

TEST(Streaming, CellRangesMatchTheFloorAndCeilingFormulaAtEveryBoundary) {
  struct GridCase {
    std::int32_t width, height;
    float parallaxX, parallaxY;
  };
  // The cases take in an empty level, a vertical parallax of 0, sizes that are no multiple of a
  // cell, fractional factors and the large product 65280 x 64.
  const GridCase grids[] = {{2000, 2000, 1, 1},     {16384, 2048, 0.5f, 0.8f}, {16384, 2048, 1.2f, 1},
                            {65280, 65280, 64, 64}, {0, 0, 1, 1},              {1000, 501, 3.7f, 0},
                            {999999, 7, 1, 2.5f},   {65280, 65280, 63.99f, 41.3f}};
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // A fixed seed, so that each run tries the same values and a failure can be repeated.
  std::mt19937 random(7);
  for (const GridCase& c : grids) {
    CellGrid grid(nullptr, c.width, c.height, c.parallaxX, c.parallaxY);
    // The cell sizes' dividers against plain division over every offset into the grid.
    for (std::int32_t n = 0; n < grid.mTotalWidth; ++n) {
      ASSERT_EQ(grid.mColumnEdges.Divide(n), n / grid.mCellWidth) << "offset " << n << " size " << grid.mCellWidth;
    }
    for (std::int32_t n = 0; n < grid.mTotalHeight; ++n) {
      ASSERT_EQ(grid.mRowEdges.Divide(n), n / grid.mCellHeight) << "offset " << n << " size " << grid.mCellHeight;
    }
    // Values that a plain cast to a 32-bit integer cannot take, or that could upset a rounding
    // done in integers: 2147483648 is one past the largest int32, -2147483904 the next float below
    // the smallest.
    std::vector<float> values = {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf, 1e30f, -1e30f, 0.0f, -0.0f,
                                 0.3f, -0.3f, 2147483648.0f, -2147483904.0f};
    // The edges of columns and rows go into one list, and each value is later used for both axes,
    // so a value that is an edge on one axis may lie inside a cell on the other.
    for (const bool column : {true, false}) {
      const int half = column ? grid.mHalfWidth : grid.mHalfHeight;
      const int size = column ? grid.mCellWidth : grid.mCellHeight;
      const int count = column ? grid.mColumns : grid.mRows;
      // Runs from one cell before the grid to one past its end. For 8 columns of 256 the edges go
      // from -1280 to 1280, so the limits at -1024 and 1024 are passed on both sides.
      for (int k = -1; k <= count + 1; ++k) {
        const float edge = static_cast<float>(k * size - half);
        for (const float d : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) values.push_back(edge + d);
        // The nearest floats beside an edge are where floor and ceiling part. Just above 255 the
        // floor is 255 but the ceiling is already 256, the first unit of the next cell; just below
        // 257 the floor is still 256.
        values.push_back(std::nextafter(edge, -kInf));
        values.push_back(std::nextafter(edge, kInf));
        values.push_back(std::nextafter(edge - 1, kInf));
        values.push_back(std::nextafter(edge + 1, -kInf));
      }
      // One and a half times the half size, so about a third of these values fall outside the grid
      // and must end in a border cell.
      std::uniform_real_distribution<float> spread(-1.5f * static_cast<float>(half), 1.5f * static_cast<float>(half));
      for (int i = 0; i < 2000; ++i) values.push_back(spread(random));
    }
    for (const float v : values) {
      cInstance object;
      object.mLocalMin = {v, v};
      object.mLocalMax = {v, v};
      CellRange range = {};
      grid.ComputeRange(object, range);
      // The reference starts from the box the object itself reports, so any rounding in
      // GetWorldBox is the same on both sides and the test compares the cell formula alone.
      FPoint min;
      FPoint max;
      object.GetWorldBox(min, max);
      SCOPED_TRACE(::testing::Message() << "grid " << c.width << "x" << c.height << " value " << v);
      // The low edge is rounded down and the high edge up, so even a point can span two cells:
      // 255.5 in 8 columns of 256 gives (255 + 1024) / 256 = 4 and (256 + 1024) / 256 = 5. The
      // cast to a byte means that cell numbers above 255 are compared by their low eight bits.
      EXPECT_EQ(range[0], static_cast<std::uint8_t>(ReferenceCell(std::floor(double{min.mX}), grid, true)));
      EXPECT_EQ(range[1], static_cast<std::uint8_t>(ReferenceCell(std::floor(double{min.mY}), grid, false)));
      EXPECT_EQ(range[2], static_cast<std::uint8_t>(ReferenceCell(std::ceil(double{max.mX}), grid, true)));
      EXPECT_EQ(range[3], static_cast<std::uint8_t>(ReferenceCell(std::ceil(double{max.mY}), grid, false)));
    }
  }
}


// A class with a world box of its own (moved right and grown down), so a grid that took the
// plain box of a pooled object for it would file it in the wrong cells.
class ShiftedBox : public cInstance {
 public:
  // A box from (0, 0) to (10, 10) becomes (300, 0) to (310, 510). On cells 256 wide the shift of
  // 300 moves an edge by at least one column unless the border holds it, so a wrong box shows in
  // the stored range.
  void GetWorldBox(FPoint& min, FPoint& max) const override {
    cInstance::GetWorldBox(min, max);
    min.mX += 300;
    max.mX += 300;
    max.mY += 500;
  }
};

// A prototype of the type with the flags of the tags set.
int FlaggedProto(LevelBuilder& builder, std::int16_t type, std::initializer_list<std::int16_t> tags) {
  PropertyWriter properties;
  for (const std::int16_t tag : tags) properties.FlagBit(tag, 1, 1);
  return builder.Proto(type, properties);
}

// Random levels of every kind of object the preparation tells apart, on layers of three
// parallax pairs and on none, against the plain rule: in map order, an uncelled object joins
// its list, any other object but a folder on a layer is filed into every cell of the range its
// own GetWorldBox gives.
TEST(Streaming, PreparedGridsAndListsFollowEachObjectsOwnBoxInMapOrder) {
  // The expected cells and lists are rebuilt from the finished level by a plain loop and compared
  // with what the level prepared, the order of entries included where the level keeps map order.
  std::vector<std::string> log;
  std::mt19937 random(11);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    LevelBuilder builder;
    builder.Size(3000, 1500);
    using namespace ProtoTag;
    const int scenery = builder.Proto(kTypeScenery);
    const int uncelledScenery = FlaggedProto(builder, kTypeScenery, {kUncelled});
    const int units = FlaggedProto(builder, kTypeScenery, {kUnit, kUncelled});
    const int celledUnits = FlaggedProto(builder, kTypeScenery, {kUnit});
    const int scripts = FlaggedProto(builder, kTypeScenery, {kUnit, kUncelled, kScript});
    const int lights = FlaggedProto(builder, kTypeOmni, {kUncelled, kLight2});
    const int folders = builder.Proto(kTypeFolder);
    const int uncelledFolders = FlaggedProto(builder, kTypeFolder, {kUncelled});
    // Positions reach past the 3000 x 1500 level, so border cells are filled too, and some sizes
    // come out negative. About one object in twenty gets NaN as its x.
    std::uniform_real_distribution<float> x(-2500, 2500);
    std::uniform_real_distribution<float> y(-1200, 1200);
    std::uniform_real_distribution<float> size(-20, 900);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::uint16_t> members[4];
    for (int i = 0; i < 400; ++i) {
      PropertyWriter properties;
      const bool odd = random() % 20 == 0;
      properties.Coord(InstanceTag::kX, odd ? kNaN : x(random)).Coord(InstanceTag::kY, y(random));
      properties.Coord(InstanceTag::kBoxX, -10).Coord(InstanceTag::kBoxY, -10);
      properties.Coord(InstanceTag::kBoxW, size(random)).Coord(InstanceTag::kBoxH, size(random) / 2);
      if (random() % 4 == 0) properties.Float(InstanceTag::kAngle, 30);
      auto unit = [&log] { return new testing::RecordingUnit("u", &log); };
      int index = 0;
      // Values 0 to 5 fall to the default, so about 6 / 14 of the 400 objects are plain scenery,
      // and each special kind gets about 1 / 14.
      switch (random() % 14) {
        case 6: index = builder.Object(uncelledScenery, properties); break;
        case 7: index = builder.Object(scenery, properties, 0, [] { return new ShiftedBox(); }); break;
        case 8: index = builder.Object(units, properties, 0, unit); break;
        case 9: index = builder.Object(celledUnits, properties, 0, unit); break;
        case 10: index = builder.Object(scripts, properties, 0, unit); break;
        case 11: index = builder.Object(lights, properties); break;
        case 12: index = builder.Object(folders, properties); break;
        case 13: index = builder.Object(uncelledFolders, properties); break;
        default: index = builder.Object(scenery, properties); break;
      }
      // A draw of 4 leaves the object on no layer, so it has no grid and is filed nowhere.
      const auto layer = static_cast<std::size_t>(random() % 5);
      if (layer < 4) members[layer].push_back(static_cast<std::uint16_t>(index));
    }
    builder.Layer("a", 1, 1, members[0]);
    builder.Layer("player", 1, 1, members[1]);
    builder.Layer("far", 0.5f, 0.8f, members[2]);
    builder.Layer("near", 2.5f, 1, members[3]);
    const cLevel& level = builder.Build();
    ASSERT_EQ(level.mObjects.Count(), 400);
    // "a" and "player" share the pair (1, 1); "far" and "near" add one grid each.
    ASSERT_EQ(level.mCellGrids.Count(), 3);

    std::map<const CellGrid*, std::vector<std::vector<cInstance*>>> cells;
    for (const CellGrid* grid : level.mCellGrids) cells[grid].resize(static_cast<std::size_t>(grid->mCellCount));
    std::vector<cInstance*> updates, scriptList, lightList;
    std::map<const cLayer*, int> listedMembers;
    int pooled = 0;
    // The order of this loop is the order the cells and lists are compared in, so entries must be
    // appended as they come, without sorting.
    for (cInstance* object : level.mObjects) {
      pooled += level.IsPooledScenery(object) ? 1 : 0;
      const std::uint16_t flags = object->ProtoFlags();
      const CellGrid* grid = object->mLayer != nullptr ? object->mLayer->mGrid : nullptr;
      if (grid != nullptr && object->TypeId() != kTypeFolder) {
        CellRange range = {};
        grid->ComputeRange(*object, range);
        // The range is stored for uncelled objects as well, although they are not filed into
        // cells; folders are left out.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(object->mCellRange[k], range[k]) << "object " << object->mId;
        if ((flags & kProtoUncelled) == 0) {
          // Both ends belong to the range. If a range runs backwards, its first cell past its
          // last, the loops file the object nowhere.
          for (int row = range[1]; row <= range[3]; ++row) {
            for (int column = range[0]; column <= range[2]; ++column) {
              cells[grid][static_cast<std::size_t>(row * grid->mColumns + column)].push_back(object);
            }
          }
        }
      }
      if ((flags & kProtoUncelled) == 0) continue;
      // Counts uncelled folders too: a folder is kept out of the cells but not out of its layer's
      // list.
      if (object->mLayer != nullptr) ++listedMembers[object->mLayer];
      if ((flags & kProtoUnit) != 0) {
        ((flags & kProtoScript) != 0 ? scriptList : updates).push_back(object);
      } else if (object->TypeId() == kTypeOmni && (flags & kProtoLight2) != 0) {
        lightList.push_back(object);
      }
    }
    // Makes sure that enough objects came from the scenery pool for the comparison to cover them;
    // with few or none the checks below would say little about it.
    EXPECT_GT(pooled, 100);
    for (const CellGrid* grid : level.mCellGrids) {
      for (int row = 0; row < grid->mRows; ++row) {
        for (int column = 0; column < grid->mColumns; ++column) {
          // A cell is a slice of one array shared by the whole grid: mCount entries from mStart
          // on.
          const CellGrid::Cell& cell = grid->CellAt(column, row);
          const std::vector<cInstance*> held(grid->mEntries.get() + cell.mStart,
                                             grid->mEntries.get() + cell.mStart + cell.mCount);
          EXPECT_EQ(held, cells[grid][static_cast<std::size_t>(row * grid->mColumns + column)])
              << "cell " << column << "," << row << " of the grid of parallax " << grid->mParallaxX;
          // Each slice is filled exactly, with no spare room after preparation.
          EXPECT_EQ(cell.mCount, cell.mCapacity);
        }
      }
    }
    auto listed = [](const PtrArray<cInstance>& list) { return std::vector<cInstance*>(list.begin(), list.end()); };
    EXPECT_EQ(listed(level.mUpdateList), updates);
    EXPECT_EQ(listed(level.mScripts), scriptList);
    EXPECT_EQ(listed(level.mLights), lightList);
    // No camera has been set, so the layers hold just their uncelled objects. The count alone is
    // compared, since the members are grouped by image and do not keep map order. A layer without
    // an entry in the map reads as 0.
    for (const cLayer* layer : level.mLayers) EXPECT_EQ(layer->mMembers.Count(), listedMembers[layer]);
  }
}

}  // namespace
}  // namespace Wexo
