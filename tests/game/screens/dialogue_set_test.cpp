// The dialogue set on a character file and scripts written here: which characters load and
// what missing keys give, the line timing and the state sequence, moving on and skipping, and
// what each state draws where.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/TextureCache.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/story/DialogueSet.h"
#include "graphics/Graphics.h"
#include "resources/ResourceBinding.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/IniWriter.h"
#include "tests/support/graphics/FixedFont.h"
#include "tests/support/graphics/RecordingImage.h"

namespace {

using Wexo::DialogueSet;
using Wexo::testing::IniWriter;

class Dialogue : public ::testing::Test {
 protected:
  Dialogue() : previousFont(Wexo::FONT_STORY) {
    Wexo::FONT_STORY = &font;
    Wexo::CreateTextureCache();
    wexo_game_test::WriteTgaFile("DATA/STORY/hero.tga", 40, 60);
    wexo_game_test::WriteTgaFile("DATA/STORY/baloon.tga", 30, 20);
    Wexo::AddLayoutTextEntry({"five", "one two three four five"});
    Wexo::AddLayoutTextEntry({"two", "a\nb c"});
    IniWriter chars;
    chars.Section("main").Key("baloon", "DATA\\STORY\\baloon.tga").Key("font", "FONT_STORY");
    chars.Section("change").Key("time", "200");
    chars.Section("char0").Key("name", "Hero").Key("image", "DATA\\STORY\\hero.tga");
    chars.Key("ballon_x", "5").Key("ballon_y", "7").Key("text_x", "3").Key("text_y", "4");
    chars.Key("text_sx", "120").Key("text_sy", "30").Key("align", "1");
    chars.Key("intro_x", "-100").Key("intro_y", "300").Key("intro_alpha", "0");
    chars.Key("show_x", "200").Key("show_y", "300").Key("show_alpha", "255");
    chars.Key("outro_x", "900").Key("outro_y", "300").Key("outro_alpha", "0");
    chars.Section("char1").Key("name", "Left").Key("show_x", "500").Key("show_y", "200");
    chars.Key("show_alpha", "255").Key("text_sx", "100").Key("text_sy", "30");
    chars.Section("char2").Key("name", "Quiet");
    chars.Section("char3").Key("image", "DATA\\STORY\\hero.tga");
    chars.Section("char4").Key("name", "Never");
    chars.Write("DATA/STORY/char.ini");
    set.LoadDialogueCharacters();
  }
  ~Dialogue() override { Wexo::FONT_STORY = previousFont; }

  // Lines of (speaker, text key), written as a script of a new name.
  std::string Script(const std::vector<std::pair<std::string, std::string>>& lines) {
    IniWriter ini;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ini.Section(std::to_string(i)).Key("char", lines[i].first).Key("text", lines[i].second);
    }
    const std::string name = "DATA/STORY/script" + std::to_string(scripts++) + ".ini";
    ini.Write(name);
    return name;
  }
  // The states passed until the dialogue reports its end, each once per run.
  std::vector<int> Run(int maxTicks = 10000) {
    std::vector<int> states{set.state};
    for (int i = 0; i < maxTicks && !set.UpdateDialogue(); ++i) {
      if (set.state != states.back()) states.push_back(set.state);
    }
    return states;
  }

  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;
  Wexo::testing::FixedFont font;
  Wexo::Font* previousFont;
  DialogueSet set;
  int scripts = 0;
};

TEST_F(Dialogue, CharactersLoadUpToTheFirstWithoutAName) {
  ASSERT_EQ(set.characters.size(), 3u);
  const Wexo::DialogueCharacter& hero = set.characters[0];
  EXPECT_EQ(hero.name, "Hero");
  ASSERT_NE(hero.image, nullptr);
  EXPECT_EQ(hero.align, 1);
  EXPECT_EQ(hero.intro.x, -100.0f);
  EXPECT_EQ(hero.outro.alpha, 0);
  // Missing state keys read 0, the alpha included.
  EXPECT_EQ(set.characters[2].show.alpha, 0);
  EXPECT_EQ(set.characters[2].intro.x, 0.0f);
  EXPECT_EQ(set.characters[2].image, nullptr);
  ASSERT_NE(set.balloon, nullptr);
  EXPECT_EQ(set.font, &font);
  EXPECT_EQ(set.change_time, 200u);
  // The pictures stay loaded when a screen purges the story pictures.
  Wexo::gTextureCache->PurgeTemporary();
  EXPECT_EQ(Wexo::gTextureCache->GetImage("DATA\\STORY\\hero.tga", false)->mImage, hero.image);

  IniWriter other;
  other.Section("main").Key("font", "NO_SUCH_FONT");
  other.Write("DATA/STORY/char.ini");
  Wexo::IniFreeCache();
  set.LoadDialogueCharacters();
  EXPECT_TRUE(set.characters.empty());
  EXPECT_EQ(set.font, nullptr);
  EXPECT_EQ(set.balloon, nullptr);
}

TEST_F(Dialogue, LinesLastFourHundredMillisecondsAWord) {
  set.LoadDialogueScript(Script({{"Hero", "five"}, {"Hero", "missing"}, {"Hero", "two"}}));
  ASSERT_EQ(set.DialogueLineCount(), 3);
  EXPECT_EQ(set.lines[0].display_time, 2000u);
  EXPECT_EQ(set.lines[1].display_time, 0u);
  EXPECT_EQ(set.lines[2].display_time, 800u);  // a newline does not part words
  set.StartDialogue(false, false);
  while (set.state != Wexo::kDialogueLine) set.UpdateDialogue();
  int ticks = 0;
  while (set.state == Wexo::kDialogueLine) {
    set.UpdateDialogue();
    ++ticks;
  }
  EXPECT_EQ(ticks, 201);
  while (set.state != Wexo::kDialogueLine) set.UpdateDialogue();
  set.UpdateDialogue();  // a line of no words goes at its first tick
  EXPECT_EQ(set.state, Wexo::kDialogueChange);
  EXPECT_EQ(set.current, 2u);
}

TEST_F(Dialogue, StatesRunThroughIntroLinesChangesAndOutro) {
  const std::string script = Script({{"Hero", "two"}, {"Left", "two"}, {"Hero", "two"}});
  set.LoadDialogueScript(script);
  set.StartDialogue(true, true);
  EXPECT_EQ(Run(), (std::vector<int>{1, 3, 2, 3, 2, 3, 2, 3, 4, 5}));
  EXPECT_TRUE(set.IsDialogueFinished());

  set.LoadDialogueScript(script);
  set.StartDialogue(true, true);
  for (int i = 0; i < 99; ++i) set.UpdateDialogue();
  EXPECT_EQ(set.state, Wexo::kDialogueIntro);
  set.UpdateDialogue();
  EXPECT_EQ(set.state, Wexo::kDialogueChange);  // after 1000 ms

  set.LoadDialogueScript(script);
  set.StartDialogue(false, false);
  EXPECT_EQ(Run(), (std::vector<int>{3, 2, 3, 2, 3, 2, 3, 5}));

  // A script without lines is finished at once and draws nothing.
  set.LoadDialogueScript(Script({}));
  set.StartDialogue(true, true);
  EXPECT_TRUE(set.IsDialogueFinished());
  EXPECT_TRUE(set.UpdateDialogue());
  Wexo::testing::RecordingImage image(800, 600);
  Wexo::Graphics g(&image);
  set.DrawDialogue(&g);
  EXPECT_TRUE(image.mCalls.empty());
}

TEST_F(Dialogue, NextAndSkipMoveOnAtOnce) {
  set.LoadDialogueScript(
      Script({{"Hero", "two"}, {"Left", "two"}, {"Hero", "two"}, {"Left", "five"}}));
  set.StartDialogue(true, true);
  set.UpdateDialogue();
  set.NextDialogueLine();  // during the intro: straight to the change towards line 1
  EXPECT_EQ(set.state, Wexo::kDialogueChange);
  EXPECT_EQ(set.current, 1u);
  EXPECT_EQ(set.previous_line, 0u);
  EXPECT_EQ(set.current_character, 1);
  set.NextDialogueLine();
  set.NextDialogueLine();
  EXPECT_EQ(set.current, 3u);
  set.SkipDialogue();  // during line 3: its speaker leaves with its text
  EXPECT_EQ(set.current, 4u);
  EXPECT_EQ(set.previous_line, 3u);
  EXPECT_EQ(set.previous_character, 1);
  EXPECT_EQ(set.current_character, -1);
  EXPECT_EQ(Run(), (std::vector<int>{3, 4, 5}));
  set.NextDialogueLine();
  set.SkipDialogue();
  EXPECT_EQ(set.state, Wexo::kDialogueFinished);
}

TEST_F(Dialogue, DrawingFollowsTheStateAndTheAlignTable) {
  set.LoadDialogueScript(Script({{"Hero", "two"}, {"Hero", "two"}, {"Left", "two"}}));
  set.StartDialogue(true, true);
  Wexo::testing::RecordingImage image(800, 600);
  Wexo::Graphics g(&image);
  for (int i = 0; i < 50; ++i) set.UpdateDialogue();
  set.DrawDialogue(&g);
  EXPECT_EQ(image.mCalls,
            (std::vector<std::string>{"FillRect [0 0 800 75] ff000000 0",
                                      "FillRect [0 525 800 75] ff000000 0"}));

  // Line 0 standing: the picture centred on show (width on both axes), the text on the left of
  // the balloon, right-justified: 200 - 20 - 5 - 30 + 3 = 148, 300 - 10 + 7 + 4 = 301.
  while (set.state != Wexo::kDialogueLine) set.UpdateDialogue();
  image.mCalls.clear();
  font.mDrawn.clear();
  set.DrawDialogue(&g);
  ASSERT_GE(image.mCalls.size(), 3u);
  EXPECT_EQ(image.mCalls[2].rfind("PaintSubpixel DATA", 0), 0u) << image.mCalls[2];
  EXPECT_NE(image.mCalls[2].find(" 180 280 [0 0 40 60]"), std::string::npos) << image.mCalls[2];
  ASSERT_FALSE(font.mDrawn.empty());
  const int rightEdge = 148 + 120;
  EXPECT_EQ(font.mDrawn[0].mX + static_cast<int>(font.mDrawn[0].mText.size()) * 6, rightEdge);

  // A change between two lines of one character draws it twice: out, then in.
  set.NextDialogueLine();
  set.UpdateDialogue();
  image.mCalls.clear();
  set.DrawDialogue(&g);
  int pictures = 0;
  for (const std::string& call : image.mCalls) pictures += call.rfind("PaintSubpixel", 0) == 0;
  EXPECT_EQ(pictures, 2);

  // Left-justified beside a character without a picture: 500 + 0 + 0 + 0 = 500.
  while (set.current != 2u || set.state != Wexo::kDialogueLine) set.UpdateDialogue();
  font.mDrawn.clear();
  set.DrawDialogue(&g);
  ASSERT_FALSE(font.mDrawn.empty());
  EXPECT_EQ(font.mDrawn[0].mX, 500);
}

TEST_F(Dialogue, UnknownSpeakersAndInstantChangesRunWithoutDrawingThem) {
  set.change_time = 0;
  set.LoadDialogueScript(Script({{"Nobody", "five"}, {"Hero", "two"}}));
  set.StartDialogue(false, true);
  EXPECT_EQ(set.current_character, -1);
  Wexo::testing::RecordingImage image(800, 600);
  Wexo::Graphics g(&image);
  std::vector<int> states{set.state};
  for (int i = 0; i < 2000 && !set.UpdateDialogue(); ++i) {
    set.DrawDialogue(&g);
    if (set.state != states.back()) states.push_back(set.state);
  }
  EXPECT_EQ(states, (std::vector<int>{3, 2, 3, 2, 3, 4, 5}));
  // Nothing of the unknown speaker's line was drawn.
  for (const auto& drawn : font.mDrawn) EXPECT_EQ(drawn.mText.find("one"), std::string::npos);
}

}  // namespace
