// The animated unit: replaying and restarting animations, switching tables, mirroring,
// scaling the drawing and collision boxes, and what it draws.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/cActionUnit.h"
#include "game/world/sAnimDesc.h"
#include "tests/game/world/WorldTestKit.h"

namespace Wexo {
namespace {

// Frames of 32 x 32 drawn from (-12, -32), a box (-10, -30) 20 x 30.
sAnimDesc Desc(Image* image, std::uint16_t frames, std::uint8_t reverse = 0) {
  sAnimDesc d;
  d.mFrames = frames;
  d.mTime = 40;
  d.mImage = image;
  d.mSprX = -12;
  d.mSprY = -32;
  d.mBbx = -10;
  d.mBby = -30;
  d.mBbxs = 20;
  d.mBbys = 30;
  d.mReverse = reverse;
  return d;
}

class Animated : public ::testing::Test {
 protected:
  void SetUp() override {
    strip.SetRows(4);
    longStrip.SetRows(8);
    table[0] = Desc(&strip, 4);
    table[1] = Desc(&strip, 4, 1);
    doubled[0] = Desc(&longStrip, 8);
    doubled[1] = Desc(&longStrip, 8, 1);
    unit.Setup(nullptr, &proto);
    unit.mX = 100;
    unit.mY = 50;
    unit.Init();
    unit.SetAnimationTable(table);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) unit.Update();
  }

  wexo_game_test::GameGlobalsReset globals;
  testing::NamedImage strip{32, 128, "strip"};
  testing::NamedImage longStrip{32, 256, "long"};
  sAnimDesc table[2];
  sAnimDesc doubled[2];
  cProto proto;
  cActionUnit unit;
};

TEST_F(Animated, InitSetsTheStartAndPlainColours) {
  EXPECT_EQ(unit.mStart.mX, 100);
  EXPECT_EQ(unit.mStart.mY, 50);
  EXPECT_EQ(unit.mCornerColor[2], 0xFFFFFFFFu);
  EXPECT_EQ(unit.mAdditiveColor[2], 0u);
  EXPECT_TRUE(unit.mBoxFollowsScale);
}

TEST_F(Animated, AnUnforcedReplayRunsOnAndAForcedOneRestarts) {
  unit.PlayAnimation(0, true, false, false);
  // 4 frames over 40 ticks: 4096 / 40 = 102 a tick.
  Steps(3);
  EXPECT_EQ(unit.mPlayer.mPosition, 306);
  unit.PlayAnimation(0, true, false, false);
  EXPECT_EQ(unit.mPlayer.mPosition, 306);
  unit.PlayAnimation(0, true, false, true);
  EXPECT_EQ(unit.mPlayer.mPosition, 0);
  // Another loop flag is another animation.
  Steps(2);
  unit.PlayAnimation(0, false, false, false);
  EXPECT_EQ(unit.mPlayer.mPosition, 0);
}

TEST_F(Animated, ADescriptorThatPlaysBackwardRestartsOnEveryCall) {
  unit.PlayAnimation(1, true, false, false);
  EXPECT_EQ(unit.mPlayer.mPosition, 4095);
  Steps(2);
  EXPECT_EQ(unit.mPlayer.mPosition, 4095 - 204);
  unit.PlayAnimation(1, true, false, false);
  EXPECT_EQ(unit.mPlayer.mPosition, 4095);
  // Asked backward itself, it runs on.
  Steps(1);
  unit.PlayAnimation(1, true, true, false);
  EXPECT_EQ(unit.mPlayer.mPosition, 4095 - 102);
}

TEST_F(Animated, ATableOfDoubleFramesDoublesTheFrame) {
  unit.PlayAnimation(0, true, false, false);
  Steps(11);  // 1122: frame 1
  EXPECT_EQ(unit.mPlayer.Frame(), 1);
  unit.SetAnimationTable(doubled);
  EXPECT_EQ(unit.mPlayer.mPosition, 2244);
  EXPECT_EQ(unit.mPlayer.Frame(), 2);
  EXPECT_EQ(unit.mBoxH, 32);
  // The same table again changes nothing.
  unit.mPlayer.mPosition = 7;
  unit.SetAnimationTable(doubled);
  EXPECT_EQ(unit.mPlayer.mPosition, 7);
}

TEST_F(Animated, MirroringFollowsThePrototypeFlag) {
  unit.PlayAnimation(0, true, false, false);
  EXPECT_EQ(unit.mBoxX, -12);
  unit.SetFlipX(true);
  EXPECT_EQ(unit.ProtoFlags() & kProtoFlipX, kProtoFlipX);
  EXPECT_EQ(unit.mPlayer.mFlags & kAnimMirrorX, kAnimMirrorX);
  // Mirrored about the box: -10 - ((-12 + 32) - (-10 + 20)).
  EXPECT_EQ(unit.mBoxX, -20);
  // Already mirrored: nothing happens, not even a refresh.
  unit.mBoxX = 999;
  unit.SetFlipX(true);
  EXPECT_EQ(unit.mBoxX, 999);
  unit.SetFlipX(false);
  EXPECT_EQ(unit.mBoxX, -12);
  EXPECT_EQ(unit.mPlayer.mFlags & kAnimMirrorX, 0);
  // A flipped prototype mirrors every animation started.
  unit.mOwnProto.mFlags |= kProtoFlipX | kProtoFlipY;
  unit.PlayAnimation(0, true, false, true);
  EXPECT_EQ(unit.mPlayer.mFlags & (kAnimMirrorX | kAnimMirrorY), kAnimMirrorX | kAnimMirrorY);
}

TEST_F(Animated, ScalingDoublesTheDrawingBoxAndTheCollisionBoxOnlyWhenItFollows) {
  unit.PlayAnimation(0, true, false, false);
  unit.SetScale(2);
  EXPECT_EQ(unit.mBoxX, -24);
  EXPECT_EQ(unit.mBoxY, -64);
  EXPECT_EQ(unit.mBoxW, 64);
  EXPECT_EQ(unit.mBoxH, 64);
  EXPECT_EQ(unit.mBoundX, -20);
  EXPECT_EQ(unit.mBoundW, 40);
  EXPECT_EQ(unit.mBoundH, 60);
  unit.mBoxFollowsScale = false;
  unit.SetScaleY(3);
  EXPECT_EQ(unit.mBoxH, 96);
  EXPECT_EQ(unit.mBoundY, -30);
  EXPECT_EQ(unit.mBoundW, 20);
  EXPECT_EQ(unit.mBoundH, 30);
}

TEST_F(Animated, DrawingShowsThePlayersFrameOrTheFirstWhenTiled) {
  wexo_world_test::RecordingScreen screen;
  gLevelDrawTransform = {{0, 0}, {0, 0}, {640, 480}, {320, 240}};
  cActionUnit fresh;
  fresh.Setup(nullptr, &proto);
  fresh.mBoxW = fresh.mBoxH = 10;
  fresh.Draw();
  EXPECT_TRUE(screen.image.quads.empty());  // no descriptor yet
  unit.PlayAnimation(0, true, false, false);
  unit.mAngle = 90;
  Steps(21);  // 2142: frame 2
  unit.Draw();
  ASSERT_EQ(screen.image.quads.size(), 1u);
  // Never turned: the box at the position.
  EXPECT_EQ(screen.image.quads[0][0].mX, 320 + 100 - 12);
  EXPECT_EQ(screen.image.quads[0][0].mY, 240 + 50 - 32);
  EXPECT_EQ(screen.image.quads[0][0].mV, 0.5f);
  unit.mOwnProto.mFlags |= kProtoTiled;
  unit.Draw();
  // The box (88, 18) 32 x 32 crosses both tile edges: four quads, all inside the first frame.
  ASSERT_EQ(screen.image.quads.size(), 5u);
  for (std::size_t i = 1; i < 5; ++i) {
    for (const QuadVertex& v : screen.image.quads[i]) EXPECT_LE(v.mV, 0.25f);
  }
}

}  // namespace
}  // namespace Wexo
