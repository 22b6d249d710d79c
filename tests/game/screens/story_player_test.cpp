// The story player on scene files written here: which files and sections make scenes and
// tracks, the keys as they are read, the eases and the jitter, the hand-over between scenes,
// and what a frame hands to the image.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/core/GameRandom.h"
#include "game/core/TextureCache.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/story/StoryPlayer.h"
#include "graphics/Graphics.h"
#include "resources/ResourceBinding.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/IniWriter.h"
#include "tests/support/graphics/FixedFont.h"
#include "tests/support/graphics/RecordingImage.h"

namespace {

using Wexo::StoryPlayer;
using Wexo::StoryTrack;
using Wexo::testing::IniWriter;

constexpr float kEps = 1e-3f;

class Story : public ::testing::Test {
 protected:
  Story() : previousFont(Wexo::FONT_STORY) {
    Wexo::FONT_STORY = &font;
    Wexo::CreateTextureCache();
    // Four frames of 20 x 10 stacked.
    wexo_game_test::WriteTgaFile("strip.tga", 20, 40);
    Wexo::AddLayoutTextEntry({"hello", "hello there"});
  }
  ~Story() override { Wexo::FONT_STORY = previousFont; }

  static void Write(const std::string& name, const IniWriter& ini) {
    ini.Write("DATA/STORY/" + name);
  }
  // One scene of one actor moving x from 0 to 100 over 0-1000 ms.
  static IniWriter Mover(const std::string& type) {
    IniWriter ini;
    ini.Section("a").Key("start_time", "0").Key("finish_time", "1000").Key("(0)x", "0");
    ini.Key("(1)x", "100").Key("(0)scale", "1").Key("(1)scale", "1");
    if (!type.empty()) ini.Key("(0)type", type);
    return ini;
  }

  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;
  Wexo::testing::FixedFont font;
  Wexo::Font* previousFont;
};

TEST_F(Story, ScenesRunFromZeroToTheFirstMissingNumberAndSectionsSortIntoTracks) {
  IniWriter first;
  first.Section("main").Key("next_scene_time", "0");
  first.Section("camera").Key("finish_time", "100");
  first.Section("mainly").Key("finish_time", "5000");
  first.Section("b").Key("finish_time", "300");
  first.Section("camera2").Key("finish_time", "200");
  first.Section("a").Key("finish_time", "400");
  Write("x_0.ini", first);
  Write("x_1.ini", IniWriter());
  Write("x_3.ini", IniWriter());
  StoryPlayer story("DATA\\STORY\\x");
  ASSERT_EQ(story.scenes.size(), 2u);
  EXPECT_FALSE(story.finished);
  const Wexo::StoryScene& scene = *story.scenes[0];
  ASSERT_EQ(scene.cameras.size(), 2u);
  ASSERT_EQ(scene.actors.size(), 2u);
  EXPECT_EQ(scene.actors[0]->finish_time, 300u);
  EXPECT_EQ(scene.actors[1]->finish_time, 400u);
  // "main..." sections are skipped, so their times do not count.
  EXPECT_EQ(scene.duration, 400u);
  EXPECT_TRUE(scene.active);
  EXPECT_FALSE(story.scenes[1]->active);

  StoryPlayer none("DATA\\STORY\\missing");
  EXPECT_TRUE(none.finished);
  none.UpdateStory();
  none.SkipStoryScene();
  EXPECT_TRUE(none.scenes.empty());

  // A scene without tracks lasts 0 ms and hands over on its first tick.
  StoryPlayer empty("DATA\\STORY\\x");
  empty.scenes.erase(empty.scenes.begin());
  empty.scenes[0]->active = true;
  empty.UpdateStory();
  EXPECT_TRUE(empty.finished);
}

TEST_F(Story, TrackKeysReadAsTheFilesMeanThem) {
  IniWriter ini;
  ini.Section("plain").Key("(1)angle", "90").Key("(0)type", "impulse").Key("(1)type", "sin");
  ini.Section("pic").Key("image", "strip.tga").Key("max_frame", "0").Key("flip_x", "256");
  ini.Section("pic4").Key("image", "strip.tga").Key("max_frame", "4").Key("flip_x", "1");
  ini.Section("nopic").Key("image", "absent.tga").Key("max_frame", "4");
  ini.Section("text").Key("text", "hello").Key("font", "FONT_STORY").Key("text_sx", "50");
  ini.Key("text_align", "1.9");
  ini.Section("unknowntext").Key("text", "nokey").Key("font", "FONT_STORY").Key("text_sx", "5");
  ini.Section("badfont").Key("text", "hello").Key("font", "font_story");
  Write("k_0.ini", ini);
  StoryPlayer story("DATA\\STORY\\k");
  const auto& t = story.scenes.at(0)->actors;
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[0]->key0.scale, 0.0f);  // a missing scale is 0, not 1
  EXPECT_EQ(t[0]->key0.alpha, 0.0f);
  EXPECT_FLOAT_EQ(t[0]->key1.angle, 1.5707964f);
  EXPECT_EQ(t[0]->key0.type, Wexo::kStoryEaseImpulse);
  EXPECT_EQ(t[0]->key1.type, Wexo::kStoryEaseSin);
  EXPECT_EQ(t[0]->image, nullptr);
  EXPECT_EQ(t[1]->max_frame, 1);
  EXPECT_FALSE(t[1]->flip_x);  // only the low byte counts
  EXPECT_EQ(t[1]->frame_height, 40);
  EXPECT_EQ(t[2]->max_frame, 4);
  EXPECT_TRUE(t[2]->flip_x);
  EXPECT_EQ(t[2]->frame_width, 20);
  EXPECT_EQ(t[2]->frame_height, 10);
  // Frames are read only for a picture that loaded.
  EXPECT_EQ(t[3]->image, nullptr);
  EXPECT_EQ(t[3]->max_frame, 1);
  EXPECT_EQ(t[4]->text, "hello there");
  EXPECT_EQ(t[4]->font, &font);
  EXPECT_EQ(t[4]->text_sx, 50.0f);
  EXPECT_EQ(t[4]->text_align, 1);
  // An unknown text key skips the text keys; an unknown font leaves the text without one.
  EXPECT_TRUE(t[5]->text.empty());
  EXPECT_EQ(t[5]->text_sx, 0.0f);
  EXPECT_EQ(t[6]->font, nullptr);

  const struct {
    const char* word;
    int type;
  } kTypes[] = {{"impulse", 0}, {"sin", 2}, {"cos", 3}, {"tan", 4},
                {"Sin", 1},     {"linear", 1}, {"", 1}};
  int n = 0;
  for (const auto& c : kTypes) {
    // A new name per case: the INI reader keeps the last file it read.
    const std::string prefix = "ty" + std::to_string(n++);
    Write(prefix + "_0.ini", Mover(c.word));
    StoryPlayer typed("DATA\\STORY\\" + prefix);
    EXPECT_EQ(typed.scenes.at(0)->actors.at(0)->key0.type, c.type) << c.word;
  }
}

TEST_F(Story, EasesAtTheMiddleOfTheWindow) {
  Write("e_0.ini", Mover(""));
  StoryPlayer story("DATA\\STORY\\e");
  StoryTrack& track = *story.scenes.at(0)->actors.at(0);
  track.key1.frame = 5;
  const struct {
    int type;
    float x;
  } kCases[] = {{0, 0}, {1, 50}, {2, 70.7107f}, {3, 29.2893f}, {4, 50}, {7, 50}};
  for (const auto& c : kCases) {
    track.key0.type = c.type;
    const Wexo::StoryKeyframe s = Wexo::InterpolateStoryKeyframe(track, 500, Wexo::gGameRandom);
    EXPECT_NEAR(s.x, c.x, kEps) << c.type;
    if (c.type == 1) {
      EXPECT_EQ(s.frame, 2);  // 2.5 rounds to even
    }
  }
  // A window of one instant shows its first keyframe.
  track.key0.type = 1;
  track.start_time = track.finish_time = 400;
  const Wexo::StoryKeyframe s = Wexo::InterpolateStoryKeyframe(track, 400, Wexo::gGameRandom);
  EXPECT_TRUE(std::isfinite(s.x));
  EXPECT_EQ(s.x, 0.0f);
}

TEST_F(Story, CameraJitterStepsTheGameGeneratorAndDrawingOnlyItsOwn) {
  IniWriter ini;
  ini.Section("camera").Key("start_time", "0").Key("finish_time", "1000");
  ini.Key("(0)noise_x", "100").Key("(0)nois_y", "100").Key("(1)noise_x", "100");
  ini.Key("(1)nois_y", "100").Key("(0)scale", "1").Key("(1)scale", "1");
  ini.Section("a").Key("image", "strip.tga").Key("finish_time", "1000").Key("(0)noise_x", "5");
  Write("n_0.ini", ini);
  StoryPlayer story("DATA\\STORY\\n");
  Wexo::gGameRandom.mState = 125423;
  story.UpdateStory();
  const Wexo::StoryKeyframe& camera = story.scenes[0]->camera;
  EXPECT_NEAR(camera.x, 50.0519f, kEps);  // draw 16401
  EXPECT_NEAR(camera.y, -9.7504f, kEps);  // draw -3195
  Wexo::GameRandom expected;
  expected.mState = 125423;
  expected.Next();
  expected.Next();
  EXPECT_EQ(Wexo::gGameRandom.mState, expected.mState);

  Wexo::testing::RecordingImage image(800, 600);
  Wexo::Graphics g(&image);
  const std::uint32_t drawSeed = Wexo::gDrawRandom.mState;
  story.DrawStory(&g);
  EXPECT_EQ(Wexo::gGameRandom.mState, expected.mState);
  // Two draws for the picture and two for its text pass.
  Wexo::GameRandom draws;
  draws.mState = drawSeed;
  for (int i = 0; i < 4; ++i) draws.Next();
  EXPECT_EQ(Wexo::gDrawRandom.mState, draws.mState);
}

TEST_F(Story, ScenesHandOverByTimeOrSkipAndKeepPlayingUnderTheNext) {
  IniWriter a;
  a.Section("main").Key("next_scene_time", "500");
  a.Section("a").Key("finish_time", "2000");
  Write("h_0.ini", a);
  IniWriter b;
  b.Section("main").Key("next_scene_time", "3000");
  b.Section("b").Key("finish_time", "2000");
  Write("h_1.ini", b);
  Write("h_2.ini", IniWriter());
  StoryPlayer story("DATA\\STORY\\h");
  int ticks = 0;
  while (!story.scenes[1]->active && ticks < 1000) {
    story.UpdateStory();
    ++ticks;
  }
  EXPECT_EQ(ticks, 150);
  EXPECT_EQ(story.scenes[0]->elapsed, 1500u);
  EXPECT_TRUE(story.scenes[0]->done);
  EXPECT_EQ(story.current, 1u);

  // Paused: nothing advances.
  story.paused = true;
  story.UpdateStory();
  EXPECT_EQ(story.scenes[0]->elapsed, 1500u);
  EXPECT_EQ(story.scenes[1]->elapsed, 0u);
  story.paused = false;

  // next_scene_time above the duration: never by time.
  for (int i = 0; i < 1000; ++i) story.UpdateStory();
  EXPECT_EQ(story.current, 1u);
  EXPECT_GT(story.scenes[0]->elapsed, 2000u);  // the handed-over scene kept ticking
  story.SkipStoryScene();
  EXPECT_TRUE(story.scenes[1]->done);
  EXPECT_TRUE(story.scenes[1]->active);
  EXPECT_TRUE(story.scenes[2]->active);
  EXPECT_FALSE(story.finished);
  story.UpdateStory();  // the empty last scene hands over at once
  EXPECT_TRUE(story.finished);
}

TEST_F(Story, AFrameDrawsPicturesThenBarsThenTextsPlacedAsTheCameraSays) {
  IniWriter ini;
  ini.Section("camera").Key("start_time", "0").Key("finish_time", "1000");
  ini.Key("(0)scale", "2").Key("(1)scale", "2").Key("(0)alpha", "128").Key("(1)alpha", "128");
  ini.Section("a").Key("image", "strip.tga").Key("max_frame", "4").Key("finish_time", "1000");
  ini.Key("(0)x", "290").Key("(1)x", "290").Key("(0)y", "195").Key("(1)y", "195");
  ini.Key("(0)scale", "1").Key("(1)scale", "1").Key("(0)alpha", "255").Key("(1)alpha", "255");
  ini.Key("(0)frame", "6").Key("(1)frame", "6").Key("flip_x", "1");
  ini.Key("c_x", "3").Key("c_y", "4").Key("(0)angle", "90").Key("(1)angle", "90");
  ini.Key("text", "hello").Key("font", "FONT_STORY").Key("text_x", "20").Key("text_y", "10");
  ini.Key("text_sx", "300").Key("text_sy", "40").Key("text_align", "-1");
  Write("d_0.ini", ini);
  StoryPlayer story("DATA\\STORY\\d");
  Wexo::testing::RecordingImage image(800, 600);
  Wexo::Graphics g(&image);
  story.DrawStory(&g);
  // The picture, the two bars, then the glyph cells the test font fills.
  ASSERT_GT(image.mCalls.size(), 3u);
  // Centre: (290 - 400 - 0 + 10) x 2 + 400 = 200, (195 - 300 + 5) x 2 + 300 = 100; alpha
  // round(128 x 255 / 255); frame 6 mod 4 = 2 of the strip.
  EXPECT_NE(image.mCalls[0].find(" 200 100 "), std::string::npos) << image.mCalls[0];
  EXPECT_NE(image.mCalls[0].find("80ffffff 0 [0 20 20 10]"), std::string::npos)
      << image.mCalls[0];
  Wexo::Matrix3x3 matrix;
  matrix.Translate(-3, -4);
  matrix.Rotate(1.5707964f);
  matrix.Translate(3, 4);
  matrix.Scale(-2, 2);
  EXPECT_EQ(image.mLastMatrix, matrix);
  EXPECT_EQ(image.mCalls[1], "FillRect [0 0 800 150] ff000000 0");
  EXPECT_EQ(image.mCalls[2], "FillRect [0 450 800 150] ff000000 0");
  ASSERT_EQ(font.mDrawn.size(), 1u);
  const Wexo::testing::DrawnString text = font.mDrawn[0];
  EXPECT_EQ(text.mX, 280);  // 290 - 20 / 2
  EXPECT_EQ(text.mColor.mAlpha, 128);

  // The camera moves and zooms the pictures, never the texts.
  story.scenes[0]->cameras.clear();
  story.scenes[0]->camera.x = 50;
  story.scenes[0]->camera.scale = 1;
  font.mDrawn.clear();
  story.DrawStory(&g);
  ASSERT_EQ(font.mDrawn.size(), 1u);
  EXPECT_EQ(font.mDrawn[0].mX, text.mX);
  EXPECT_EQ(font.mDrawn[0].mY, text.mY);
}

TEST_F(Story, WildValuesSkipTheDrawInsteadOfOverflowing) {
  IniWriter ini;
  ini.Section("a").Key("image", "strip.tga").Key("max_frame", "50").Key("finish_time", "-1");
  ini.Key("(0)scale", "1").Key("(0)alpha", "1e38").Key("(0)frame", "-3");
  ini.Key("text", "hello").Key("font", "FONT_STORY").Key("text_x", "1e30");
  ini.Key("text_align", "nan");
  ini.Section("b").Key("image", "strip.tga").Key("(0)frame", "1e20").Key("(1)frame", "-1e20");
  ini.Key("finish_time", "10").Key("(0)alpha", "255");
  Write("w_0.ini", ini);
  StoryPlayer story("DATA\\STORY\\w");
  const auto& tracks = story.scenes.at(0)->actors;
  EXPECT_EQ(tracks[0]->frame_height, 0);  // more frames than rows
  EXPECT_EQ(tracks[0]->text_align, 0);
  Wexo::testing::RecordingImage image(200, 150);
  Wexo::Graphics g(&image);
  for (int i = 0; i < 5; ++i) {
    story.UpdateStory();
    story.DrawStory(&g);
  }
  EXPECT_TRUE(font.mDrawn.empty());
  // A huge negative window (finish -1) keeps the scene going without an end.
  EXPECT_FALSE(story.finished);
}

}  // namespace
