// The animation player and its descriptor: the four play modes with their wraps, ends and loop
// counts, the step from frames, time and speed, switching descriptors, the mirrored and scaled
// frame geometry, and descriptors read from INI sections with their "default" section.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/core/TextureCache.h"
#include "game/world/sAnimDesc.h"
#include "game/world/sAnimState.h"
#include "graphics/Image.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/IniWriter.h"

namespace Wexo {
namespace {

// An image of `frames` rows, 40 x 50 each.
struct FramedImage : Image {
  // The height is frames times 50 and the row count equals the frames, so dividing height by rows
  // gives 50 whatever count is passed. The geometry test relies on this for its 40 x 50 frame
  // size.
  explicit FramedImage(int frames) {
    mWidth = 40;
    mHeight = 50 * frames;
    mRows = frames;
  }
};

// Sets only the image and the timing; a test that needs offsets, boxes or the reverse flag assigns
// them on the returned copy. The time is in ticks here, not in the milliseconds an INI file holds.
sAnimDesc Desc(Image* image, std::uint16_t frames, std::uint16_t time) {
  sAnimDesc desc;
  desc.mImage = image;
  desc.mFrames = frames;
  desc.mTime = time;
  return desc;
}

// Each case runs one player through its list of ticks without a reset in between, so positions and
// loop counts carry over from one entry to the next. A position counts 1024 units per frame, which
// makes four frames 4096 units long with 4095 as the last valid position.
TEST(AnimState, PlayModesStepsAndEnds) {
  FramedImage image(4);
  struct Tick {
    int runs;  // steps taken; the last one's answer is checked
    bool result;
    std::int32_t position;
    // The total since the start, not the wraps within this entry.
    std::int32_t loops;
  };
  struct Case {
    const char* what;
    std::uint16_t frames;
    std::uint16_t time;
    float speed;
    bool loop;
    bool reverse;
    // Either this flag or the reverse argument of Play is enough to start at the last position and
    // count down.
    std::uint8_t descReverse;
    std::int32_t stepOverride;  // 0: the step the timing gives
    std::int32_t start;
    // The length divided by time times speed, with the fraction dropped: 4096 / 400 = 10.24 gives
    // 10, and at speed 2, 4096 / 800 = 5.12 gives 5. A product that is zero, negative or not
    // finite gives a step of 0.
    std::int32_t step;
    std::vector<Tick> ticks;
  };
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // Looping carries the overshoot into the next pass: with a step of 1000, forward goes 4000,
  // 5000, and 5000 - 4096 leaves 904; backward goes 95, -905, and -905 + 4096 leaves 3191. Playing
  // once clamps to 4095 or 0 instead, and each further step at the end still answers true and adds
  // to the loop count.
  const Case cases[] = {
      // 4 frames over 4000 ms: 400 ticks a pass, frame 1 from the 103rd tick.
      {"forward loop, time 400", 4, 400, 1, true, false, 0, 0, 0, 10,
       {{102, false, 1020, 0}, {1, false, 1030, 0}, {306, false, 4090, 0}, {1, true, 4, 1}}},
      {"backward start at frame 0", 4, 400, 1, true, true, 0, 0, 4095, 10,
       {{1, false, 4085, 0}, {409, true, 4091, 1}}},
      {"the descriptor's reverse flag plays backward", 4, 400, 1, false, false, 1, 0, 4095, 10,
       {{1, false, 4085, 0}}},
      {"speed 2 plays half as fast", 4, 400, 2, true, false, 0, 0, 0, 5, {{2, false, 10, 0}}},
      {"time 0 stands still", 4, 0, 1, true, false, 0, 0, 0, 0, {{5, false, 0, 0}}},
      {"speed x time rounding to 0", 4, 400, 0.001f, true, false, 0, 0, 0, 0, {{1, false, 0, 0}}},
      {"speed not finite", 4, 400, kNaN, true, false, 0, 0, 0, 0, {{1, false, 0, 0}}},
      {"speed below 0", 4, 400, -1, true, false, 0, 0, 0, 0, {{1, false, 0, 0}}},
      {"0 frames wrap every tick", 0, 400, 1, true, false, 0, 0, 0, 0,
       {{1, true, 0, 1}, {1, true, 0, 2}}},
      {"forward once holds its end", 4, 400, 1, false, false, 0, 1000, 0, 1000,
       {{1, false, 1000, 0}, {3, false, 4000, 0}, {1, true, 4095, 1}, {1, true, 4095, 2}}},
      {"forward loop wraps", 4, 400, 1, true, false, 0, 1000, 0, 1000,
       {{4, false, 4000, 0}, {1, true, 904, 1}}},
      {"backward once holds position 0", 4, 400, 1, false, true, 0, 1000, 4095, 1000,
       {{4, false, 95, 0}, {1, true, 0, 1}, {1, true, 0, 2}}},
      {"backward loop wraps", 4, 400, 1, true, true, 0, 1000, 4095, 1000,
       {{4, false, 95, 0}, {1, true, 3191, 1}}},
      // 65,535 frames: the length is far beyond 16 bits and the step still fits.
      {"most frames", 65535, 1, 1, true, true, 0, 0, 67107839, 67107840, {{1, true, 67107839, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sAnimDesc desc = Desc(&image, c.frames, c.time);
    desc.mReverse = c.descReverse;
    sAnimState player;
    player.mSpeed = c.speed;
    player.SetDesc(&desc, true);
    player.Play(0, c.loop, c.reverse);
    // The 16-bit frame count is promoted to int before the multiplication, so 65,535 frames give
    // 67,107,840 here without wrapping.
    EXPECT_EQ(player.mLength, c.frames * 1024);
    // Replaced only after SetDesc and Play have run, so neither can overwrite it. The large step
    // reaches the ends in a few ticks.
    if (c.stepOverride != 0) player.mStep = c.stepOverride;
    EXPECT_EQ(player.mStep, c.step);
    EXPECT_EQ(player.mPosition, c.start);
    int ticks = 0;
    for (const Tick& tick : c.ticks) {
      bool result = false;
      // The answers of the earlier runs are dropped, so an entry whose wrap matters has to end
      // exactly on that step.
      for (int i = 0; i < tick.runs; ++i) result = player.Step();
      ticks += tick.runs;
      SCOPED_TRACE("after tick " + std::to_string(ticks));
      EXPECT_EQ(result, tick.result);
      EXPECT_EQ(player.mPosition, tick.position);
      EXPECT_EQ(player.mLoopCount, tick.loops);
      // The previous count shows whether the latest step wrapped or ended.
      EXPECT_EQ(player.mPreviousLoopCount != player.mLoopCount, tick.result);
    }
  }
}

// Step checks that there is a descriptor with an image and that the player was started; StepLoop,
// StepOnce and StepReverseLoop need just the descriptor. The parts share one player, so each
// builds on the state left by the one before.
TEST(AnimState, NothingToPlay) {
  FramedImage image(4);
  sAnimDesc desc = Desc(&image, 4, 400);
  sAnimState player;
  // No descriptor: Play does nothing and every step answers true without change.
  player.Play(1, true, false);
  EXPECT_EQ(player.mFlags, 0);
  EXPECT_TRUE(player.Step());
  EXPECT_TRUE(player.StepLoop());
  EXPECT_TRUE(player.StepOnce());
  EXPECT_TRUE(player.StepReverseLoop());
  EXPECT_EQ(player.mPosition, 0);
  // Attached but not started, or without an image: Step answers true and changes nothing,
  // while the single-mode steps still run.
  player.SetDesc(&desc, false);
  EXPECT_TRUE(player.Step());
  EXPECT_EQ(player.mPosition, 0);
  // The playing flag is still unset, yet the position moves by the step of 10 that SetDesc alone
  // has already made available.
  EXPECT_FALSE(player.StepLoop());
  EXPECT_EQ(player.mPosition, 10);
  // The player keeps a pointer to the descriptor, so it sees this change without another SetDesc.
  // The descriptor must therefore outlive the player's use of it.
  desc.mImage = nullptr;
  // Play still sets its flags and moves the position from 10 back to 0 without an image; it is
  // Step that refuses to advance.
  player.Play(0, true, false);
  EXPECT_EQ(player.mFlags, kAnimPlaying | kAnimLoop);
  EXPECT_TRUE(player.Step());
  EXPECT_EQ(player.mPosition, 0);
  // Play clears the mirror flags.
  desc.mImage = &image;
  player.mFlags |= kAnimMirrorX | kAnimMirrorY;
  // Starting at frame 2 gives 2 * 1024 = 2048. The loop flag from the previous Play goes too,
  // because the flags are replaced rather than added to.
  player.Play(2, false, false);
  EXPECT_EQ(player.mFlags, kAnimPlaying);
  EXPECT_EQ(player.mPosition, 2048);
}

// The new position is the old one times the new length over the old length, rounded down: 2048 *
// 8192 / 4096 = 4096. When either side has no length to scale by, or a reset is asked for, the
// position stays as it is and both loop counts are cleared.
TEST(AnimState, SwitchingDescriptorsKeepsTheRelativePlace) {
  FramedImage image(8);
  sAnimDesc four = Desc(&image, 4, 400);
  sAnimDesc eight = Desc(&image, 8, 400);
  sAnimDesc none = Desc(&image, 0, 400);
  sAnimDesc most = Desc(&image, 65535, 400);
  // From the last position of 60,000 frames, 61,439,999 * 67,107,840 is far beyond 32 bits.
  // Dividing by 61,440,000 gives about 67,107,838.9, hence the expected 67,107,838.
  sAnimDesc many = Desc(&image, 60000, 400);
  struct Case {
    const char* what;
    const sAnimDesc* from;
    std::int32_t position;
    const sAnimDesc* to;
    bool reset;
    std::int32_t after;
    bool countsCleared;
  };
  const Case cases[] = {
      {"4 to 8 frames", &four, 2048, &eight, false, 4096, false},
      {"with reset", &four, 2048, &eight, true, 2048, true},
      {"from 0 frames", &none, 2048, &eight, false, 2048, true},
      {"to none", &four, 2048, nullptr, false, 2048, true},
      {"60,000 to 65,535 frames, in 64 bits", &many, 60000 * 1024 - 1, &most, false, 67107838, false},
      {"back down", &most, 65535 * 1024 - 1, &four, false, 4095, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sAnimState player;
    player.SetDesc(c.from, true);
    player.mPosition = c.position;
    // Two different values, neither of them 0, so that a cleared count, a kept count and a swapped
    // pair can all be told apart.
    player.mLoopCount = 3;
    player.mPreviousLoopCount = 2;
    player.SetDesc(c.to, c.reset);
    EXPECT_EQ(player.mDesc, c.to);
    EXPECT_EQ(player.mPosition, c.after);
    EXPECT_EQ(player.mLoopCount, c.countsCleared ? 0 : 3);
    EXPECT_EQ(player.mPreviousLoopCount, c.countsCleared ? 0 : 2);
    if (c.to != nullptr) {
      EXPECT_EQ(player.mLength, c.to->mFrames * 1024);
    }
  }
}

// Mirroring reflects the image about the collision box, which itself stays put. Vertically, the
// image spans -50 to 0 and the box -40 to 0, so the new offset is -40 - (0 - 0) = -40, and a
// correction of -2 makes it -42. Scaling comes last and multiplies the correction as well: (-20 +
// 3) * 2 = -34.
TEST(AnimState, FrameGeometryMirroredAndScaled) {
  FramedImage image(2);  // frames 40 x 50
  sAnimDesc desc = Desc(&image, 2, 100);
  desc.mSprX = -20;
  desc.mSprY = -50;
  desc.mBbx = -10;
  desc.mBby = -40;
  desc.mBbxs = 20;
  desc.mBbys = 40;
  struct Case {
    const char* what;
    std::uint8_t mirror;
    // Each correction counts only when its own axis is mirrored, which is why the plain case
    // passes 3 and 5 and still expects the unchanged offset.
    std::int16_t flipDx, flipDy;
    float scale;
    // False leaves the collision box at the descriptor's size while the image offset and size
    // still scale.
    bool scaleBox;
    FPoint offset, size, boxOffset, boxSize;
  };
  const Case cases[] = {
      {"plain", 0, 3, 5, 1, true, {-20, -50}, {40, 50}, {-10, -40}, {20, 40}},
      {"mirrored about the box", kAnimMirrorX, 0, 0, 1, true, {-20, -50}, {40, 50}, {-10, -40}, {20, 40}},
      {"mirrored with a correction", kAnimMirrorX, 3, 0, 1, true, {-17, -50}, {40, 50}, {-10, -40}, {20, 40}},
      {"vertically", kAnimMirrorY, 3, -2, 1, true, {-20, -42}, {40, 50}, {-10, -40}, {20, 40}},
      {"scaled after mirroring", kAnimMirrorX, 3, 0, 2, true, {-34, -100}, {80, 100}, {-20, -80}, {40, 80}},
      {"box unscaled", 0, 0, 0, 2, false, {-40, -100}, {80, 100}, {-10, -40}, {20, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    desc.mFlipDx = c.flipDx;
    desc.mFlipDy = c.flipDy;
    sAnimState player;
    player.SetDesc(&desc, true);
    player.Play(0, true, false);
    // Added after Play, which would otherwise clear the mirror flags.
    player.mFlags |= c.mirror;
    player.mScaleX = c.scale;
    player.mScaleY = c.scale;
    FPoint offset, size, boxOffset, boxSize;
    player.GetFrameGeometry(offset, size, boxOffset, boxSize, c.scaleBox);
    for (auto [got, want] : {std::pair{offset, c.offset}, std::pair{size, c.size},
                             std::pair{boxOffset, c.boxOffset}, std::pair{boxSize, c.boxSize}}) {
      EXPECT_EQ(got.mX, want.mX);
      EXPECT_EQ(got.mY, want.mY);
    }
  }
  // Without an image nothing is written.
  desc.mImage = nullptr;
  sAnimState player;
  player.SetDesc(&desc, true);
  // Distinct starting values, so any write to a checked field would show.
  FPoint offset{1, 2}, size{3, 4}, boxOffset{5, 6}, boxSize{7, 8};
  player.GetFrameGeometry(offset, size, boxOffset, boxSize, true);
  EXPECT_EQ(offset.mX, 1);
  EXPECT_EQ(boxSize.mY, 8);
}

class AnimDescFile : public ::testing::Test {
 protected:
  void SetUp() override {
    wexo_game_test::WriteTgaFile("walk.tga", 40, 200);
    CreateTextureCache();
  }
  // Declared before the game so that it is constructed first and destroyed last.
  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;
};

// A key absent from a section is taken from "default", and a section that does not exist takes all
// its numbers from there. Times are divided by 10 and truncated toward zero, so 4009 becomes 400
// ticks.
TEST_F(AnimDescFile, SectionsWithTheirDefaults) {
  testing::IniWriter()
      .Section("default")
      .Key("frames", "2").Key("time", "1000").Key("bbx", "-1").Key("bby", "-2").Key("bbxs", "3")
      .Key("bbys", "4").Key("sprx", "-5").Key("spry", "-6").Key("flip_dx", "7").Key("flip_dy", "8")
      .Key("reverse", "1")
      .Section("walk")
      .Key("name", "walk.tga").Key("frames", "4").Key("time", "4009").Key("bbx", "-10")
      .Key("bby", "-20").Key("bbxs", "20").Key("bbys", "40").Key("sprx", "-20").Key("spry", "-50")
      .Key("flip_dx", "3").Key("flip_dy", "-3").Key("reverse", "0")
      .Section("only")
      .Key("name", "walk.tga")
      .Section("odd")
      .Key("name", "none.tga").Key("frames", "65535").Key("time", "-25").Key("bbx", "")
      .Write("anim.ini");
  struct Case {
    const char* section;
    bool image;
    // Rows of the one cached image that "walk" and "only" share. The last two cases load no image,
    // so the 2 set by "only" remains; the order of the cases matters.
    int rowsAfter;
    std::uint16_t frames, time;
    std::int16_t bbx, bby, bbxs, bbys, sprx, spry, flipDx, flipDy;
    std::uint8_t reverse;
  };
  const Case cases[] = {
      {"walk", true, 4, 4, 400, -10, -20, 20, 40, -20, -50, 3, -3, 0},
      // Every number from "default"; the last descriptor read sets the shared image's rows.
      {"only", true, 2, 2, 100, -1, -2, 3, 4, -5, -6, 7, 8, 1},
      // A missing image; -25 ms truncates to -2 ticks, kept in 16 bits.
      {"odd", false, 2, 65535, 65534, -1, -2, 3, 4, -5, -6, 7, 8, 1},
      {"absent", false, 2, 2, 100, -1, -2, 3, 4, -5, -6, 7, 8, 1},
  };
  // Kept across the cases so the shared image can still be checked when a section yields none. The
  // first case must find its image, or the assertion below stops the test.
  Image* walk = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    // A leftover image in the descriptor, which shows that a failed lookup sets the pointer to
    // null instead of leaving the old one.
    FramedImage stale(1);
    sAnimDesc desc;
    desc.mImage = &stale;
    ReadAnimDesc("anim.ini", c.section, desc);
    EXPECT_EQ(desc.mImage != nullptr, c.image);
    if (c.image) walk = desc.mImage;
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetRows(), c.rowsAfter);
    EXPECT_EQ(desc.mFrames, c.frames);
    EXPECT_EQ(desc.mTime, c.time);
    EXPECT_EQ(desc.mBbx, c.bbx);
    EXPECT_EQ(desc.mBby, c.bby);
    EXPECT_EQ(desc.mBbxs, c.bbxs);
    EXPECT_EQ(desc.mBbys, c.bbys);
    EXPECT_EQ(desc.mSprX, c.sprx);
    EXPECT_EQ(desc.mSprY, c.spry);
    EXPECT_EQ(desc.mFlipDx, c.flipDx);
    EXPECT_EQ(desc.mFlipDy, c.flipDy);
    EXPECT_EQ(desc.mReverse, c.reverse);
  }
  // Read from "time" 4000: 400 ticks, 10 a step, frame 1 from the 103rd tick.
  sAnimDesc desc;
  ReadAnimDesc("anim.ini", "walk", desc);
  sAnimState player;
  player.SetDesc(&desc, true);
  player.Play(0, true, false);
  for (int i = 0; i < 102; ++i) player.Step();
  EXPECT_EQ(player.Frame(), 0);
  player.Step();
  EXPECT_EQ(player.Frame(), 1);
}

}  // namespace
}  // namespace Wexo
