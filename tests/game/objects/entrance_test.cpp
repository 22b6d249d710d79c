// The exit gate: its break-up grid, its flag, the sequence from the touch to the open gate, and
// its drawing.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/core/GameRandom.h"
#include "game/core/QuadDrawing.h"
#include "game/objects/PieceSet.h"
#include "game/objects/cEntrance.h"
#include "game/objects/cEntranceFlag.h"
#include "game/particles/EmitterSlots.h"
#include "game/particles/cParticleSystem.h"
#include "graphics/MemoryImage.h"
#include "tests/game/objects/ObjectsTestKit.h"

namespace Wexo {
namespace {

using wexo_objects_test::ObjectsTest;

// AddFace puts a made-up picture in the texture cache, LoadGate builds a level around a gate that
// uses it, and the tests then call OnTouch, Update and Draw by hand. The gate goes from state 0 at
// rest, through 1 while its flag rises and 2 while it breaks up, to 3 when it is open. AddFace has
// to come before LoadGate, since the gate names the picture as its image.
class Gate : public ObjectsTest {
 protected:
  // A face of the size whose pixels' alpha comes from the function, kept in the cache as "face.tga".
  void AddFace(int width, int height, const std::function<std::uint8_t(int, int)>& alpha) {
    auto* face = new MemoryImage();
    face->Create(width, height);
    std::uint32_t* pixels = face->GetPixels();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Alpha goes in the top byte over a plain grey; the function decides nothing but how
        // opaque each pixel is.
        pixels[y * width + x] = static_cast<std::uint32_t>(alpha(x, y)) << 24 | 0x808080u;
      }
    }
    face->mFilePath = "face.tga";
    auto* entry = new TextureCacheEntry();
    std::snprintf(entry->mName, sizeof entry->mName, "face.tga");
    entry->mImage = face;
    // Some tests load several levels after a single AddFace, so the entry is marked to stay in the
    // cache.
    entry->mPermanent = true;
    gTextureCache->mMain.Push(entry);
  }
  // A gate of 64 x 64 at (200, 100); in a folder with a flag unless told otherwise.
  // `protoFlags` go to the gate's and the flag's prototypes.
  void LoadGate(bool folder, bool flag, bool hero = true, std::uint16_t protoFlags = 0) {
    MapBuilder map;
    // The folder, when asked for, is added first and so is the level's object 0, which one test
    // uses as a toucher that is not the hero.
    MapObjectBuilder* group = folder ? &map.Object(map.Proto(kTypeFolder)) : nullptr;
    MapObjectBuilder& gate = map.Object(map.Proto(cEntrance::kTypeId).Image("face.tga").Flags(protoFlags))
                                 .Position(200, 100).Box(0, 0, 64, 64);
    if (group != nullptr) gate.Parent(*group);
    if (flag) {
      MapObjectBuilder& pole =
          map.Object(map.Proto(cEntranceFlag::kTypeId).Flags(protoFlags)).Position(180, 100).Box(0, 0, 16, 60);
      // With a flag but no folder the flag is in the level without being tied to the gate.
      if (group != nullptr) pole.Parent(*group);
    }
    if (hero) map.Object(map.Proto(kTypeHero)).Position(0, 0).Box(0, 0, 10, 10);
    Load(map);
    gate_ = Find<cEntrance>();
    flag_ = Find<cEntranceFlag>();
    ASSERT_NE(gate_, nullptr);
    // This call alone does not make the exit count as reached: IsExitReached stays false until the
    // gate gets to state 3.
    context.OnExitTouched(gate_);
  }
  // Emitters are told apart by comparing their first template with the table's entry, and ones
  // that have stopped are left out.
  int ActiveEmitters(cParticleSystem* system, int slot) {
    int count = 0;
    for (int i = 0; i < system->GetEmitterCount(); ++i) {
      const ParticleEmitter* e = system->GetEmitter(i);
      if (e->mActive && e->mTemplates[0] == EmitterTemplateTable[slot]) ++count;
    }
    return count;
  }

  wexo_world_test::RecordingScreen screen;
  cEntrance* gate_ = nullptr;
  cEntranceFlag* flag_ = nullptr;
};

// Even columns opaque in their top four cells; cell (5, 3) holds one pixel of alpha 200.
std::uint8_t Layout(int x, int y) {
  // A face of 64 pixels over 32 cells makes each cell 2 x 2 pixels, so pixel (6, 10) lies in
  // column 3, row 5.
  const int column = x / 2;
  const int row = y / 2;
  if (row < 4 && column % 2 == 0) return 255;
  return x == 6 && y == 10 ? 200 : 0;
}

TEST_F(Gate, AlphaMaskCountsCellsAndColumns) {
  AddFace(64, 64, Layout);
  LoadGate(false, false);
  EXPECT_EQ(gate_->CellAlpha(0, 0), 255);
  EXPECT_EQ(gate_->CellAlpha(4, 0), 0);
  EXPECT_EQ(gate_->CellAlpha(0, 1), 0);
  // A cell holds the average of its pixels: one pixel of 200 among four gives 50. The arguments
  // are row, then column.
  EXPECT_EQ(gate_->CellAlpha(5, 3), 50);
  EXPECT_EQ(gate_->ColumnCount(0), 4);
  EXPECT_EQ(gate_->ColumnCount(1), 0);
  EXPECT_EQ(gate_->ColumnCount(3), 1);
  // 16 even columns plus column 3 with its single cell.
  EXPECT_EQ(gate_->NonEmptyColumns(), 17);
}

TEST_F(Gate, SmallFacesLeaveCellsWithoutPixelsEmpty) {
  AddFace(16, 16, [](int, int) { return std::uint8_t{255}; });
  LoadGate(false, false);
  // With 16 pixels spread over 32 cells, only every other cell receives one; here cell 0 gets none
  // and cell 1 does. That leaves 16 columns of 16 cells.
  EXPECT_EQ(gate_->CellAlpha(0, 0), 0);
  EXPECT_EQ(gate_->CellAlpha(1, 1), 255);
  EXPECT_EQ(gate_->ColumnCount(0), 0);
  EXPECT_EQ(gate_->ColumnCount(1), 16);
  EXPECT_EQ(gate_->NonEmptyColumns(), 16);
}

TEST_F(Gate, GridPointsFollowTheJitterAndStayInTheBox) {
  wexo_world_test::FakeTextures more;
  Image* image = more.Add("grid", 8, 8);
  struct Case {
    FPoint box;
  };
  // The second box has no width and a negative height, to show what happens to a side without
  // extent.
  for (FPoint box : {FPoint{40, 30}, FPoint{0, -5}}) {
    // Both generators start from the same state, so the test can replay the numbers that the build
    // draws.
    gGameRandom.mState = 99;
    GameRandom expected;
    expected.mState = 99;
    PieceSet set;
    set.Build(image, 4, 3, box, {100, 200});
    ASSERT_EQ(set.Count(), 12);
    // A grid of 4 x 3 pieces has 5 x 4 points, one more each way.
    for (int i = 0; i <= 3; ++i) {
      for (int j = 0; j <= 4; ++j) {
        // Each point takes its x number first, then its y number, row by row; another order would
        // pair the wrong numbers with the points.
        const float r1 = static_cast<float>(expected.NextSigned()) / 32768.0f;
        const float r2 = static_cast<float>(expected.NextSigned()) / 32768.0f;
        const float cw = box.mX / 4;
        const float ch = box.mY / 3;
        // A point moves by up to 0.3 of a cell and is then held inside the box. With a width of 40
        // a cell is 10 wide, so j = 2 and r1 = 0.5 give 20 + 1.5 = 21.5. For the height of -5 the
        // inner limit gives -5 or less and the outer one lifts it to 0.
        const float x = std::max(0.0f, std::min(j * cw + 0.3f * cw * r1, box.mX));
        const float y = std::max(0.0f, std::min(i * ch + 0.3f * ch * r2, box.mY));
        EXPECT_FLOAT_EQ(set.GridPoint(i, j).mX, x) << i << "," << j;
        EXPECT_FLOAT_EQ(set.GridPoint(i, j).mY, y) << i << "," << j;
        EXPECT_GE(set.GridPoint(i, j).mX, 0);
        EXPECT_GE(set.GridPoint(i, j).mY, 0);
      }
    }
    for (int k = 0; k < 4; ++k) {
      // Texture coordinates are points divided by the box's size, which on a side of 0 would be 0
      // / 0.
      EXPECT_FALSE(std::isnan(set.At(1, 1)->mCorners[k].mU));
      EXPECT_FALSE(std::isnan(set.At(1, 1)->mCorners[k].mV));
    }
  }
}

// Each piece, bit for bit, from the four grid points around it: its centre is their mean, its
// corners are taken from the centre, and their texture coordinates are the points over the box
// (0 on a side without extent). The build draws two numbers per grid point, no more; the pieces,
// cut when first asked for (here through a const set), draw none. Before any falls, an update
// counts none falling.
TEST_F(Gate, PiecesAreTheGridPointsAroundTheirCentre) {
  wexo_world_test::FakeTextures more;
  Image* image = more.Add("grid", 8, 8);
  const struct {
    int columns;
    int rows;
    FPoint box;
  } cases[] = {{1, 1, {64, 64}}, {7, 5, {97.3f, 61.9f}}, {32, 32, {128, 96}}, {3, 4, {0, -5}}, {5, 2, {1e-3f, 3e7f}}};
  // Comparing bits leaves no tolerance and even tells 0 from -0.
  auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    gGameRandom.mState = 777;
    PieceSet set;
    set.Build(image, c.columns, c.rows, c.box, {10, 20});
    GameRandom expected;
    expected.mState = 777;
    // 7 x 5 pieces, for example, have 8 x 6 points and so use 96 numbers.
    for (int k = 0; k < 2 * (c.columns + 1) * (c.rows + 1); ++k) expected.NextSigned();
    EXPECT_EQ(gGameRandom.mState, expected.mState);
    // Until the first update the count stands at the number of pieces, 35 for 7 x 5, though none
    // is falling; Update then counts anew.
    EXPECT_EQ(set.LiveFallingCount(), c.columns * c.rows);
    set.Update();
    EXPECT_EQ(set.LiveFallingCount(), 0);
    const PieceSet& built = set;
    for (int row = 0; row < c.rows; ++row) {
      for (int column = 0; column < c.columns; ++column) {
        // The points go round the piece from the top left: top right, bottom right, bottom left.
        // The corners have the same order, and the drawing test builds its triangles on it.
        const FPoint points[4] = {set.GridPoint(row, column), set.GridPoint(row, column + 1),
                                  set.GridPoint(row + 1, column + 1), set.GridPoint(row + 1, column)};
        FPoint sum{0, 0};
        // The points are added up in this order because float sums depend on it, and the centre
        // must match to the last bit.
        for (const FPoint& p : points) sum = {sum.mX + p.mX, sum.mY + p.mY};
        const FPoint centre{sum.mX / 4, sum.mY / 4};
        const Piece& piece = *built.At(row, column);
        ASSERT_EQ(bits(piece.mCentre.mX), bits(centre.mX)) << row << "," << column;
        ASSERT_EQ(bits(piece.mCentre.mY), bits(centre.mY)) << row << "," << column;
        for (int k = 0; k < 4; ++k) {
          const PieceCorner& corner = piece.mCorners[k];
          ASSERT_EQ(bits(corner.mX), bits(points[k].mX - centre.mX)) << row << "," << column << " " << k;
          ASSERT_EQ(bits(corner.mY), bits(points[k].mY - centre.mY)) << row << "," << column << " " << k;
          ASSERT_EQ(bits(corner.mU), bits(c.box.mX > 0 ? points[k].mX / c.box.mX : 0.0f)) << row << "," << column;
          ASSERT_EQ(bits(corner.mV), bits(c.box.mY > 0 ? points[k].mY / c.box.mY : 0.0f)) << row << "," << column;
          ASSERT_EQ(corner.mColor, 0xFFFFFFFFu);
        }
        EXPECT_EQ(piece.mSet, &set);
        EXPECT_EQ(piece.mFadeTimer, Piece::kFadeTime);
        EXPECT_TRUE(piece.mAlive);
        EXPECT_FALSE(piece.mFalling);
        // The const and the plain access must reach one and the same piece, not two cuts of it.
        EXPECT_EQ(set.At(row, column), &piece);
      }
    }
    // Cutting all the pieces has taken no further number from the program's generator.
    EXPECT_EQ(gGameRandom.mState, expected.mState);
  }
}

// Every vertex of the break-up batch, bit for bit as the draw transform puts each corner on the
// screen, with dead pieces left out and the alpha of each piece's fade.
TEST_F(Gate, PieceVerticesAreTheCornersThroughTheDrawTransform) {
  wexo_world_test::FakeTextures more;
  Image* image = more.Add("grid", 8, 8);
  struct Case {
    const char* name;
    FPoint box;
    FPoint origin;
    LevelDrawTransform transform;
  };
  const Case cases[] = {
      {"plain", {64, 64}, {200, 100}, {{0, 0}, {0, 0}, {800, 600}, {400, 300}}},
      {"odd numbers", {97.3f, 61.9f}, {-1234.56f, 789.012f}, {{3.25f, -7.5f}, {-1000.125f, 812.7f}, {640, 480}, {320.5f, 240.25f}}},
      {"far away", {33, 17}, {1.5e7f, -3.3e6f}, {{0, 0}, {1.49e7f, -3.2e6f}, {800, 600}, {400, 300}}},
      {"flat box", {0, -5}, {10, 10}, {{1, 2}, {3, 4}, {800, 600}, {400, 300}}},
  };
  // The draw transform is a global that other tests read too, so it is put back at the end.
  const LevelDrawTransform saved = gLevelDrawTransform;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gGameRandom.mState = 4242;
    PieceSet set;
    set.Build(image, 7, 5, c.box, c.origin);
    for (int row = 0; row < 5; ++row) {
      for (int column = 0; column < 7; ++column) {
        Piece* piece = set.At(row, column);
        // Spreads the timers over 1 to 250 so that neighbours differ: piece 0 gets 1, piece 1 gets
        // 38, piece 7 gets 259 % 250 + 1 = 10.
        piece->mFadeTimer = 1 + (row * 7 + column) * 37 % 250;
        // Pieces whose row and column sum to a multiple of 4 are dead: 2 + 1 + 2 + 2 + 2 = 9 of
        // the 35.
        piece->mAlive = (row + column) % 4 != 0;
      }
    }
    gLevelDrawTransform = c.transform;
    // Cleared first, so that the pointer checked below can come only from this Draw.
    screen.image.mLastTriangles = nullptr;
    set.Draw();
    ASSERT_NE(screen.image.mLastTriangles, nullptr);
    const TriangleVertex* drawn = screen.image.mLastTriangles;
    auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
    int vertex = 0;
    for (int k = 0; k < set.Count(); ++k) {
      const Piece& piece = *set.At(k / 7, k % 7);
      // A dead piece takes up no place in the batch, so the vertex index does not move on for it.
      if (!piece.mAlive) continue;
      const FPoint base{c.origin.mX + piece.mCentre.mX, c.origin.mY + piece.mCentre.mY};
      // The timer is scaled from 250 to 255 in whole numbers: 38 * 255 / 250 gives an alpha of 38,
      // and 250 gives 255.
      const std::uint32_t colour = static_cast<std::uint32_t>(piece.mFadeTimer * 255 / 250) << 24 | 0xFFFFFFu;
      // Two triangles share the diagonal from corner 0 to corner 2.
      for (int corner : {0, 1, 2, 2, 3, 0}) {
        const PieceCorner& pc = piece.mCorners[corner];
        // The corner is added to the centre's world position before the transform. Doing it in
        // another order would round differently, which shows far from the origin.
        const FPoint want = c.transform.ToScreen({base.mX + pc.mX, base.mY + pc.mY}, {1, 1});
        const TriangleVertex& got = drawn[vertex++];
        ASSERT_EQ(bits(got.mX), bits(want.mX)) << k << " " << corner;
        ASSERT_EQ(bits(got.mY), bits(want.mY)) << k << " " << corner;
        ASSERT_EQ(bits(got.mU), bits(pc.mU)) << k << " " << corner;
        ASSERT_EQ(bits(got.mV), bits(pc.mV)) << k << " " << corner;
        ASSERT_EQ(got.mColor, colour) << k << " " << corner;
      }
    }
    // 35 pieces less the 9 dead ones leave 26, with six vertices each.
    EXPECT_EQ(vertex, 6 * 26);
  }
  gLevelDrawTransform = saved;
}

TEST_F(Gate, ReleasesGoTopDownWithTheirBurstsAndTheGateOpensAfterTheLastFade) {
  AddFace(64, 64, Layout);
  LoadGate(false, false);
  // Layout gives 16 columns of four cells and one single cell, 65 in all.
  const int opaque = 16 * 4 + 1;
  // Starts at -1 so that a release from row 0 already counts as further down.
  std::vector<int> lastRow(32, -1);
  cParticleSystem* level = context.mLevel->mParticles.get();
  for (int n = 0; n < opaque; ++n) {
    std::vector<std::uint8_t> before;
    // ReleasePiece does not say which cell it took, so the test compares the cells before and
    // after: the one that went from filled to 0 is the released one.
    for (int i = 0; i < 32 * 32; ++i) before.push_back(gate_->CellAlpha(i / 32, i % 32));
    const int liveBefore = level->GetLiveCount();
    gate_->ReleasePiece();
    int released = -1;
    for (int i = 0; i < 32 * 32; ++i) {
      if (before[i] != 0 && gate_->CellAlpha(i / 32, i % 32) == 0) released = i;
    }
    ASSERT_GE(released, 0) << n;
    const int row = released / 32;
    const int column = released % 32;
    // Within a column each release lies below the one before it.
    EXPECT_GT(row, lastRow[column]);
    lastRow[column] = row;
    EXPECT_TRUE(gate_->Pieces().At(row, column)->mFalling);
    // Rock, debris dust and dark spark in the level's system; the ray in the gate's own.
    EXPECT_EQ(level->GetLiveCount() - liveBefore, 3) << n;
    // New particles join at the tail. Of the three that were added the rock came first, so it is
    // two steps back from the end.
    const Particle* rock = level->GetLiveTail();
    for (int back = 0; back < 2 && rock != nullptr; ++back) rock = rock->mPrev;
    ASSERT_NE(rock, nullptr);
    // The speeds below apply to rocks alone, so the particle has to carry one of the five rock
    // templates first.
    const bool isRock = rock->mTemplate == EmitterTemplateTable[RockTemplates[0]] ||
                        rock->mTemplate == EmitterTemplateTable[RockTemplates[1]] ||
                        rock->mTemplate == EmitterTemplateTable[RockTemplates[2]] ||
                        rock->mTemplate == EmitterTemplateTable[RockTemplates[3]] ||
                        rock->mTemplate == EmitterTemplateTable[RockTemplates[4]];
    if (isRock) {
      // Rocks fly outwards, to the left from columns 0 to 15 and to the right from the others, and
      // upwards at about 7; each speed may vary by half a unit.
      EXPECT_NEAR(rock->mVX, column < 16 ? -2 : 2, 0.51);
      EXPECT_NEAR(rock->mVY, -7, 0.51);
    }
  }
  gate_->ReleasePiece();  // nothing left: harmless
  EXPECT_EQ(gate_->NonEmptyColumns(), 0);
  // Column 3 had its only cell in row 5.
  EXPECT_EQ(lastRow[3], 5);

  // A fresh gate of the same face breaks from the touch: five releases an update.
  LoadGate(false, false);
  gate_->OnTouch(context.mHero);
  // Without a flag to wait for, the touch leads straight to state 2.
  EXPECT_EQ(gate_->GateState(), 2);
  int lastRelease = 0;
  int opened = 0;
  for (int update = 1; update <= 200 && opened == 0; ++update) {
    // Read before the update: the last update that still found a filled column is the one that
    // released the last piece.
    const int before = gate_->NonEmptyColumns();
    gate_->Update();
    if (before != 0) lastRelease = update;
    if (gate_->GateState() == 3) opened = update;
    EXPECT_EQ(context.IsExitReached(), opened != 0);
  }
  // The number of updates rounded up: (65 + 4) / 5 = 13. The last pieces then need 25 more to
  // fade, so the gate opens on update 38.
  const int k = (opaque + 4) / 5;
  EXPECT_EQ(lastRelease, k);
  EXPECT_EQ(opened, k + 25);
}

TEST_F(Gate, ATransparentFaceOpensOnItsFirstBreakingUpdate) {
  // No cell is filled, so there is nothing to release and no fade to wait for.
  AddFace(64, 64, [](int, int) { return std::uint8_t{0}; });
  LoadGate(false, false);
  gate_->OnTouch(context.mHero);
  gate_->Update();
  EXPECT_EQ(gate_->GateState(), 3);
  EXPECT_TRUE(context.IsExitReached());
}

TEST_F(Gate, FlagGrowsAndSlidesUp) {
  AddFace(64, 64, Layout);
  LoadGate(true, true);
  ASSERT_NE(flag_, nullptr);
  // Never raised: only its own image, and the timer stands.
  for (int i = 0; i < 5; ++i) flag_->Update();
  // The timer runs only once the flag is raised, so the five updates leave it at 0.
  EXPECT_EQ(flag_->mTimer, 0u);
  flag_->Draw();
  EXPECT_TRUE(screen.Calls("PaintColoredTriangles").empty() ||
              screen.Calls("PaintColoredTriangles")[0].find("flag.tga") == std::string::npos);

  // Raises the flag directly, as the gate does on the hero's touch.
  flag_->mFlagState = 1;
  for (int update = 1; update <= 3; ++update) {
    flag_->Update();
    // The frame has no size for the first two updates and appears with the third.
    EXPECT_EQ(flag_->mFrameSize.mX > 0, update == 3) << update;
  }
  while (flag_->mTimer < 500) flag_->Update();
  EXPECT_LT(flag_->mPlayer.mScaleX, 1.0f);
  flag_->Update();  // the update where the timer reads 500
  EXPECT_FLOAT_EQ(flag_->mPlayer.mScaleX, 1.0f);
  flag_->Update();
  // The frame's size follows the scale one update later, when it has its full height of 12.
  EXPECT_FLOAT_EQ(flag_->mFrameSize.mY, 12);

  // The slide: the frame's top against the timer.
  auto top = [&](std::uint32_t timer) {
    // Sets the timer by hand and draws once; -1 stands for nothing drawn.
    flag_->mTimer = timer;
    screen.image.quads.clear();
    flag_->Draw();
    return screen.image.quads.empty() ? -1.0f : screen.image.quads[0][0].mY;
  };
  // The way the frame can travel on the pole: the flag's height less the frame's own 12.
  const float full = flag_->mBoundH - 12;
  const float rest = top(1000);
  // The slide is even over 1000: the whole way is left at 0, half of it at 500, and after 1000 the
  // flag stays up. Screen y grows downwards, so a lower flag has the larger value.
  EXPECT_FLOAT_EQ(top(0) - rest, full);
  EXPECT_FLOAT_EQ(top(500) - rest, full / 2);
  EXPECT_FLOAT_EQ(top(5000), rest);
}

TEST_F(Gate, TheSequenceFromTouchToOpen) {
  AddFace(64, 64, Layout);
  struct Dust {
    std::uint8_t profile;
    int slot;
  };
  // Profiles 0 and 7 share dust slot 41, while 2 and 3 have slots of their own.
  for (const Dust& dust : {Dust{0, 41}, Dust{7, 41}, Dust{2, 44}, Dust{3, 47}}) {
    SCOPED_TRACE(int{dust.profile});
    LoadGate(true, true);
    // Set after the level was loaded and still in time, as the dust starts only when the gate
    // begins to break.
    context.mProfileByte = dust.profile;
    // Pupils: a hero straight above the eyes' midpoint (world x 232, y 110).
    for (float above : {3.0f, 300.0f}) {
      // The hero's box is 10 wide, so 5 to the left puts his middle on the line between the eyes.
      context.mHero->SetPosition({232 - 5, 110 - above});
      gate_->Update();
      // Pupils move towards him by his distance, but by 5 at most: from their rest at y 10 they go
      // to 7 for 3 and to 5 for 300.
      const float moved = std::min(above, 5.0f);
      EXPECT_FLOAT_EQ(gate_->mPupil[0].mX, 20);
      EXPECT_FLOAT_EQ(gate_->mPupil[0].mY, 10 - moved);
      EXPECT_FLOAT_EQ(gate_->mPupil[1].mX, 44);
      EXPECT_FLOAT_EQ(gate_->mPupil[1].mY, 10 - moved);
    }
    gate_->OnTouch(context.mLevel->mObjects[0]);  // the folder is no hero
    EXPECT_EQ(gate_->GateState(), 0);
    gate_->OnTouch(context.mHero);
    EXPECT_EQ(gate_->GateState(), 1);
    EXPECT_EQ(flag_->mFlagState, 1u);
    // The gate has found the flag through the folder they share and raised it in the same call.
    EXPECT_EQ(gate_->mFlag, flag_);
    // The sparks belong to the gate's own particle system; the dust checked further down goes to
    // the level's.
    cParticleSystem* own = gate_->OwnParticles();
    EXPECT_EQ(ActiveEmitters(own, FireworkSparkTemplate), 1);
    EXPECT_EQ(ActiveEmitters(own, RocketSparkTemplate), 1);
    for (int i = 0; i < own->GetEmitterCount(); ++i) {
      const ParticleEmitter* e = own->GetEmitter(i);
      if (!e->mActive) continue;
      EXPECT_EQ(e->mDuration, -1);
      EXPECT_EQ(e->mRate, 50);
      EXPECT_EQ(e->mLife, 500);
      EXPECT_EQ(e->mLifeSpread, 250);
      EXPECT_EQ(e->mPositionArea.mKind, kAreaRectangle);
      // The area is that of the crystal picture: left edge 200 + 16 = 216, bottom edge 120 + 30 =
      // 150.
      EXPECT_FLOAT_EQ(e->mPositionArea.mP[0], 216);
      EXPECT_FLOAT_EQ(e->mPositionArea.mP[3], 150);
    }
    // A second touch while the flag is rising changes nothing.
    gate_->OnTouch(context.mHero);
    EXPECT_EQ(gate_->GateState(), 1);

    // The count carries on from one pass of the loop to the next, so the test looks at its
    // increase.
    const std::uint8_t shakes = context.mFollower.mShakeCount;
    cParticleSystem* level = context.mLevel->mParticles.get();
    int started = 0;
    for (int tick = 1; tick <= 100 && started == 0; ++tick) {
      // The flag goes first, so the gate sees the timer of the same tick. With the calls swapped
      // it would start one tick later.
      flag_->Update();
      gate_->Update();
      if (gate_->GateState() == 2) started = tick;
    }
    // The gate waits for the flag to be fully up, a timer of 1000, which takes 100 updates.
    EXPECT_EQ(started, 100);
    EXPECT_EQ(ActiveEmitters(level, dust.slot), 2);
    EXPECT_EQ(context.mFollower.mShakeCount, shakes + 1);
    EXPECT_EQ(context.mFollower.mShakeTicksLeft, 200);
    EXPECT_EQ(context.mFollower.mShakeDuration, 200);
    EXPECT_FLOAT_EQ(context.mFollower.mShakeAmplitude.mX, 2);
    for (int i = 0; i < level->GetEmitterCount(); ++i) {
      const ParticleEmitter* e = level->GetEmitter(i);
      if (!e->mActive || e->mTemplates[0] != EmitterTemplateTable[dust.slot]) continue;
      EXPECT_EQ(e->mDuration, 2000);
      // The dust runs for 2000 but starts 500 late.
      EXPECT_EQ(e->mStartDelay, 500);
      EXPECT_EQ(e->mRate, 100);
      // 164 is the gate's lower edge, 100 + 64.
      EXPECT_FLOAT_EQ(e->mPositionArea.mP[1], 164);
    }
    // While the pieces are still falling or fading the exit must not count as reached.
    while (gate_->GateState() == 2) {
      EXPECT_FALSE(context.IsExitReached());
      gate_->Update();
    }
    EXPECT_TRUE(context.IsExitReached());
  }
}

TEST_F(Gate, WithoutFolderOrFlagItBreaksAtOnceQuietly) {
  AddFace(64, 64, Layout);
  for (bool folder : {false, true}) {
    // The two passes are a flag without a folder and a folder without a flag. In either case the
    // gate has no flag to wait for.
    LoadGate(folder, !folder);
    const std::uint8_t shakes = context.mFollower.mShakeCount;
    gate_->OnTouch(context.mHero);
    EXPECT_EQ(gate_->GateState(), 2);
    EXPECT_EQ(gate_->mFlag, nullptr);
    EXPECT_EQ(gate_->OwnParticles()->GetLiveCount(), 0);
    EXPECT_EQ(ActiveEmitters(gate_->OwnParticles(), FireworkSparkTemplate), 0);
    // Going straight to state 2 also leaves out the sparks and the shake that belong to the raised
    // flag.
    EXPECT_EQ(context.mFollower.mShakeCount, shakes);
  }
}

TEST_F(Gate, DrawingByState) {
  AddFace(64, 64, Layout);
  LoadGate(false, false);
  gate_->Draw();
  std::vector<std::string> calls = screen.Calls("PaintColoredTriangles");
  // The calls come from back to front: the face, both eyes, then the plate that covers them.
  ASSERT_EQ(calls.size(), 4u);
  const char* order[] = {"face.tga", "eye.tga", "eye.tga", "eye_plate.tga"};
  for (int i = 0; i < 4; ++i) EXPECT_NE(calls[i].find(order[i]), std::string::npos) << calls[i];
  // The eye's top-left is the pupil minus half its 5 x 7 size, truncated: (20 - 2, 10 - 3).
  const std::vector<QuadVertex>& eye = screen.image.quads[1];
  const std::vector<QuadVertex>& face = screen.image.quads[0];
  EXPECT_FLOAT_EQ(eye[0].mX - face[0].mX, 18);
  EXPECT_FLOAT_EQ(eye[0].mY - face[0].mY, 7);
  // Only the halves are truncated: a pupil at (20.75, 10.5) puts the eye at (18.75, 7.5).
  gate_->mPupil[0] = {20.75f, 10.5f};
  // Calls and quads are kept in separate lists; both are emptied so that their indices match
  // again.
  screen.image.mCalls.clear();
  screen.image.quads.clear();
  gate_->Draw();
  ASSERT_EQ(screen.image.quads.size(), 4u);
  EXPECT_FLOAT_EQ(screen.image.quads[1][0].mX - screen.image.quads[0][0].mX, 18.75f);
  EXPECT_FLOAT_EQ(screen.image.quads[1][0].mY - screen.image.quads[0][0].mY, 7.5f);
  gate_->mPupil[0] = {20, 10};

  gate_->OnTouch(context.mHero);
  // Three updates release 15 pieces, too few and too early for any to have faded out.
  for (int i = 0; i < 3; ++i) gate_->Update();
  screen.image.mCalls.clear();
  gate_->Draw();
  calls = screen.Calls("PaintColoredTriangles");
  ASSERT_GE(calls.size(), 2u);
  // What lies behind the face, the crystal and the gate picture, is drawn first now, and the
  // pieces go over it.
  EXPECT_NE(calls[0].find("crystal.tga"), std::string::npos);
  EXPECT_NE(calls[1].find("gate.tga"), std::string::npos);
  const std::vector<std::string> triangles = screen.Calls("PaintTriangles");
  ASSERT_EQ(triangles.size(), 1u);
  // All pieces go out in a single batch: 32 x 32 of them with two triangles each make 2048.
  EXPECT_NE(triangles[0].find("face.tga " + std::to_string(2 * 32 * 32)), std::string::npos) << triangles[0];

  while (gate_->GateState() != 3) gate_->Update();
  struct Pulse {
    std::int32_t openTime;
    std::uint32_t grey;
  };
  // The values fit 16 + 16 * sin(pi * t / 1000), cut to whole numbers: 250 gives 16 + 11.3 = 27,
  // and 1250 gives 16 - 11.3 = 4.
  for (const Pulse& p : {Pulse{0, 16}, Pulse{250, 27}, Pulse{1250, 4}}) {
    gate_->mOpenTime = p.openTime;
    screen.image.quads.clear();
    gate_->Draw();
    ASSERT_FALSE(screen.image.quads.empty());
    // Multiplying by 0x010101 puts the same value in red, green and blue, and the alpha byte stays
    // 0.
    EXPECT_EQ(screen.image.quads[0][0].mSpecular, p.grey * 0x010101u) << p.openTime;
  }
  // The glint, from the first update in the open state: blink image added with combine mode 1.
  EXPECT_FALSE(gate_->mBlinking);
  gate_->Update();
  ASSERT_TRUE(gate_->mBlinking);
  gate_->Update();
  screen.image.mCalls.clear();
  gate_->Draw();
  const std::vector<std::string> masked = screen.Calls("PaintColoredTrianglesMasked");
  ASSERT_EQ(masked.size(), 1u);
  // The trailing 1 in the recorded text is the combine mode.
  EXPECT_NE(masked[0].find("blink.tga 1"), std::string::npos) << masked[0];
}

// The quads drawn of one image: screen top-left and source top-left in pixels of the image.
struct Piece {
  // From here on Piece means this struct in the tests, not the break-up piece of PieceSet, which
  // it hides.
  float x, y, u, v;
};
// Call i is matched with quad i, so a caller has to empty both lists together before the Draw it
// wants to look at. Texture coordinates are turned back into pixels by the image's size, which
// makes tile offsets easy to read.
std::vector<Piece> PiecesOf(const wexo_world_test::RecordingScreen& screen, const std::string& image, int width,
                            int height) {
  std::vector<Piece> out;
  const std::vector<std::string> calls = screen.Calls("PaintColoredTriangles");
  for (std::size_t i = 0; i < calls.size() && i < screen.image.quads.size(); ++i) {
    if (calls[i].find(image) == std::string::npos) continue;
    const QuadVertex& corner = screen.image.quads[i][0];
    out.push_back({corner.mX, corner.mY, corner.mU * static_cast<float>(width), corner.mV * static_cast<float>(height)});
  }
  return out;
}

// A tiled gate repeats each of its images over the image's own rectangle, cut where the world
// crosses a tile's edge. The gate's box starts at (200, 100).
TEST_F(Gate, ATiledGateRepeatsEachImageOverItsRectangle) {
  AddFace(64, 64, Layout);
  LoadGate(true, true, true, kProtoTiled);
  // Where world (0, 0) lands on the screen. Taking it away from a quad's position gives world
  // coordinates, because the scale is 1.
  const FPoint origin = gLevelDrawTransform.ToScreen({0, 0}, {1, 1});
  struct Expect {
    const char* image;
    int width, height;
    // World top-left of the image's rectangle, its quads, the first quad's source top-left.
    float x, y;
    // A rectangle that is cut once each way gives 4 quads, one cut in a single direction gives 2.
    std::size_t quads;
    float u, v;
  };
  auto check = [&](const Expect& e) {
    SCOPED_TRACE(e.image);
    const std::vector<Piece> pieces = PiecesOf(screen, e.image, e.width, e.height);
    ASSERT_EQ(pieces.size(), e.quads);
    EXPECT_FLOAT_EQ(pieces[0].x - origin.mX, e.x);
    EXPECT_FLOAT_EQ(pieces[0].y - origin.mY, e.y);
    EXPECT_FLOAT_EQ(pieces[0].u, e.u);
    EXPECT_FLOAT_EQ(pieces[0].v, e.v);
  };
  gate_->Draw();
  // Eye 0 at (220, 110) - (2, 3); eye 1 at (244, 110) - (2, 3).
  for (const Expect& e : {Expect{"eye_plate.tga", 44, 12, 210, 104, 4, 34, 8}, Expect{"eye.tga", 5, 7, 218, 107, 8, 3, 2}}) {
    check(e);
  }
  const std::vector<Piece> eyes = PiecesOf(screen, "eye.tga", 5, 7);
  // The second eye's quads start at index 4, and 242 % 5 = 2.
  EXPECT_FLOAT_EQ(eyes[4].x - origin.mX, 242);
  EXPECT_FLOAT_EQ(eyes[4].u, 2);

  gate_->OnTouch(context.mHero);
  ASSERT_EQ(gate_->GateState(), 1);
  // Puts the flag at the top at once, so that the next update of the gate starts the break-up.
  flag_->mTimer = 1000;
  gate_->Update();
  ASSERT_EQ(gate_->GateState(), 2);
  screen.image.mCalls.clear();
  screen.image.quads.clear();
  gate_->Draw();
  // The crystal is cut in x alone, as 216 % 20 = 16 but 120 % 30 = 0, so it has two quads. The
  // gate picture has 208 % 48 = 16 and 130 % 34 = 28, and so four.
  for (const Expect& e : {Expect{"crystal.tga", 20, 30, 216, 120, 2, 16, 0}, Expect{"gate.tga", 48, 34, 208, 130, 4, 16, 28}}) {
    check(e);
  }

  // Open: the crystal's pieces carry its pulse as their additive colour.
  while (gate_->GateState() != 3) gate_->Update();
  gate_->mOpenTime = 250;
  screen.image.mCalls.clear();
  screen.image.quads.clear();
  gate_->Draw();
  check({"crystal.tga", 20, 30, 216, 120, 2, 16, 0});
  // The crystal is drawn first, so its two pieces are quads 0 and 1; both must have the same pulse
  // of 27, or the cut would show.
  for (int i = 0; i < 2; ++i) {
    for (const QuadVertex& vertex : screen.image.quads[i]) EXPECT_EQ(vertex.mSpecular, 27 * 0x010101u);
  }
}

// A tiled flag repeats the first tile of its animation (16 x 12 of the two-frame 16 x 24
// image) over the frame's rectangle, whatever the frame.
TEST_F(Gate, ATiledFlagRepeatsItsFirstTile) {
  AddFace(64, 64, Layout);
  LoadGate(true, true, true, kProtoTiled);
  flag_->mFlagState = 1;
  while (flag_->mTimer <= 520) flag_->Update();
  // Past 520 the growth is finished and the frame has its full height.
  ASSERT_FLOAT_EQ(flag_->mFrameSize.mY, 12);
  // At 1000 the slide is over as well, so the frame rests at the top of the pole.
  flag_->mTimer = 1000;
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    // One frame of the animation takes 1024 steps of the position, so this picks frame 0 and then
    // frame 1.
    flag_->mPlayer.mPosition = frame * 1024;
    screen.image.mCalls.clear();
    screen.image.quads.clear();
    flag_->Draw();
    // The frame's rectangle runs from (180, 100) to (196, 112): 180 is 4 into a tile, 100 is 4.
    const std::vector<Piece> pieces = PiecesOf(screen, "flag.tga", 16, 24);
    // 180 % 16 = 4 and 100 % 12 = 4, so the rectangle is cut once each way.
    ASSERT_EQ(pieces.size(), 4u);
    const FPoint origin = gLevelDrawTransform.ToScreen({0, 0}, {1, 1});
    EXPECT_FLOAT_EQ(pieces[0].x - origin.mX, 180);
    EXPECT_FLOAT_EQ(pieces[0].y - origin.mY, 100);
    EXPECT_FLOAT_EQ(pieces[0].u, 4);
    EXPECT_FLOAT_EQ(pieces[0].v, 4);
    // The last quad lies past both cuts and starts again at the tile's own corner.
    EXPECT_FLOAT_EQ(pieces[3].u, 0);
    EXPECT_FLOAT_EQ(pieces[3].v, 0);
    for (const std::vector<QuadVertex>& quad : screen.image.quads) {
      // The first tile is the upper half of the image. Frame 1 would lie in the lower half, with v
      // above 0.5.
      for (const QuadVertex& vertex : quad) EXPECT_LE(vertex.mV, 0.5f);
    }
  }
}

TEST_F(Gate, GlintTimingAndThePauseAfterIt) {
  // An empty face opens the gate on the first update, which leaves the test with nothing but the
  // glint.
  AddFace(64, 64, [](int, int) { return std::uint8_t{0}; });
  LoadGate(false, false);
  gate_->OnTouch(context.mHero);
  gate_->Update();
  ASSERT_EQ(gate_->GateState(), 3);
  int blinkingTicks = 0;
  for (int tick = 1; tick <= 300; ++tick) {
    // Stops with the first glint, so that the values read below are those right after it.
    if (!gate_->mBlinking && blinkingTicks > 0) break;
    // The pause is drawn when the glint ends, so the generator is set just before that update to
    // make the draw repeatable.
    if (gate_->mBlinkTime == 2000) gGameRandom.mState = 125423;
    gate_->Update();
    if (gate_->mBlinking) ++blinkingTicks;
  }
  // Steps of 10 from 0 up to and including 2000 are 201; the step to 2010 ends the glint.
  EXPECT_EQ(blinkingTicks, 201);
  EXPECT_FLOAT_EQ(gate_->mBlinkTime, 2010);
  EXPECT_EQ(gate_->mBlinkPause, 250u);
}

TEST_F(Gate, MissingImagesDoNotStopTheExit) {
  AddFace(64, 64, Layout);
  for (const char* section : {"eye_plate", "eye", "crystal", "gate"}) {
    SCOPED_TRACE(section);
    // Each pass starts from the full settings again, so just one section is absent at a time.
    testing::IniWriter ini = testing::EntranceIniFixture();
    std::string text = ini.Text();
    const std::string header = std::string("[") + section + "]";
    // Only the header is renamed, and the lines below it stay under the new name. The brackets
    // matter: [eye] does not match inside [eye_plate].
    text.replace(text.find(header), header.size(), "[removed]");
    testing::IniWriter().Raw(text).Write("data/objects/entrance/entrance.ini");
    // Without this the next load could still use the settings read before the file was rewritten.
    IniFreeCache();
    LoadGate(true, true);
    gate_->OnTouch(context.mHero);
    // A full run needs about 138 updates, 100 for the flag and 38 for the break-up, so 400 leaves
    // room, and a gate that never opens fails the check instead of hanging. Drawing on each tick
    // takes the absent picture through the states on the way.
    for (int tick = 0; tick < 400 && !context.IsExitReached(); ++tick) {
      flag_->Update();
      gate_->Update();
      gate_->Draw();
      flag_->Draw();
    }
    EXPECT_TRUE(context.IsExitReached());
  }
}

}  // namespace
}  // namespace Wexo
