// The command line, numbered demo files, the options, volumes with counted mutes, localized
// strings and the clipboard.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/src/kernel/Process.h"
#include "platform/w32/kernel.h"
#include "base/FileUtils.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using wexo_test::AppSandbox;
using wexo_test::TestApp;
using Options = std::vector<std::pair<std::string, std::string>>;

// Feeds command lines to the application and checks each stage: the split into names and values,
// the skipping of the program path, and what options do to flags, demo file names and files on
// disk. OptionRecorder overrides the option hook, so parsing is seen without options taking
// effect; tests of the effects use TestApp itself. The fixture points the global data folder at a
// sandbox folder before a test and clears it and the process command line afterwards. The last
// tests share the fixture for mutes, strings and the clipboard.
class OptionRecorder : public TestApp {
 public:
  void ApplyCommandLineOption(const std::string& name, const std::string& value) override {
    options.emplace_back(name, value);
  }
  Options options;
};

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The slash at the end matters: Touch and Exists append bare file names to this string.
    folder_ = sandbox.dataHome + "/demos/";
    std::filesystem::create_directories(folder_);
    Wexo::SetDataFolder(folder_);
  }
  void TearDown() override {
    Wexo::gDataFolder.clear();
    w32::detail::SetCommandLine("");
  }
  void Touch(const std::string& name) { std::ofstream(folder_ + name) << "demo"; }
  bool Exists(const std::string& name) { return std::filesystem::exists(folder_ + name); }

  AppSandbox sandbox;
  std::string folder_;
};

TEST_F(CommandLine, ParserSplitsNamesAndValues) {
  struct Case {
    const char* text;
    Options expected;
  };
  // Quotes keep spaces and are dropped themselves, and a closing quote before a letter ends the
  // item: "-a b"c gives "-a b" and "c". A second equals sign is dropped, so -v=1=2 has the value
  // 12. Text without a name, such as =value, gives no option.
  const std::vector<Case> cases = {
      {"-play", {{"-play", ""}}},
      {"-recnum=3 -play", {{"-recnum", "3"}, {"-play", ""}}},
      {"-demofile=\"my demos/a.dmo\" -x", {{"-demofile", "my demos/a.dmo"}, {"-x", ""}}},
      {"\"-a b\"c", {{"-a b", ""}, {"c", ""}}},
      {"\"-demofile=a b\"", {{"-demofile", "a b"}}},
      {"-v=1=2", {{"-v", "12"}}},
      {"   -a    -b  ", {{"-a", ""}, {"-b", ""}}},
      {"=value \"\" =", {}},
      {"-open=\"unbalanced", {{"-open", "unbalanced"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OptionRecorder app;
    app.ParseCommandLine(c.text);
    EXPECT_EQ(app.options, c.expected);
  }
}

TEST_F(CommandLine, TheProgramPathIsSkipped) {
  struct Case {
    const char* line;
    Options expected;
  };
  // An unquoted path ends at the first space. A quoted one ends at its closing quote, so without
  // that quote -play is taken as part of the path and no option is left.
  const std::vector<Case> cases = {
      {"\"C:\\Program Files\\game.exe\" -play", {{"-play", ""}}},
      {"game.exe -record -x=1", {{"-record", ""}, {"-x", "1"}}},
      {"\"C:\\no closing quote -play", {}},
      {"game.exe", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    w32::detail::SetCommandLine(c.line);
    OptionRecorder app;
    app.ParseProcessCommandLine();
    EXPECT_EQ(app.options, c.expected);
    EXPECT_TRUE(app.commandLineGiven);
  }
}

TEST_F(CommandLine, AMegabyteOfQuotesParsesInOnePass) {
  // 1 << 20 is even, so the last quote closes its pair and the space before -last separates again.
  std::string text(1 << 20, '"');
  text += " -last";
  OptionRecorder app;
  app.ParseCommandLine(text);
  EXPECT_EQ(app.options, (Options{{"-last", ""}}));
}

TEST_F(CommandLine, OptionsSetTheirFlags) {
  TestApp app;
  app.ParseCommandLine("-record -screensaver -changedir=/srv/game");
  EXPECT_TRUE(app.recording);
  EXPECT_TRUE(app.screenSaverMode);
  EXPECT_EQ(app.programFolder, "/srv/game");
  // The same application goes on from the recording set above: -play has to switch it off.
  app.ParseCommandLine("-play -demofile=run.dmo");
  EXPECT_TRUE(app.playingDemo);
  EXPECT_FALSE(app.recording);
  EXPECT_EQ(app.demoFileName, folder_ + "run.dmo");
  // Paths from a drive or from the root are taken as given; only relative ones go to the data
  // folder.
  for (const std::string path : {"C:\\demos\\x.dmo", "/abs/x.dmo", "\\\\share\\x.dmo"}) {
    SCOPED_TRACE(path);
    app.ParseCommandLine("-demofile=" + path);
    EXPECT_EQ(app.demoFileName, path);
  }
  app.ParseCommandLine("-demofile=sub/x.dmo");
  EXPECT_EQ(app.demoFileName, folder_ + "sub/x.dmo");
}

TEST_F(CommandLine, AnUnknownOptionShowsItsNameAndEndsWithCodeTwo) {
  TestApp app;
  ::testing::internal::CaptureStderr();
  try {
    app.ParseCommandLine("-play -foo");
    // Reached only if ParseCommandLine returns; the exit arrives here as a thrown ProcessExit.
    ADD_FAILURE() << "no exit";
  } catch (const w32::ProcessExit& exit) {
    EXPECT_EQ(exit.code, 2u);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The first line is the program's own; the null host adds the box after it.
  EXPECT_EQ(err.substr(0, err.find('\n') + 1), "Invalid command line parameter: -foo\n");
  auto boxes = sandbox.host.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textUtf8, "Invalid command line parameter: -foo");
  EXPECT_EQ(boxes[0].captionUtf8, "FATAL ERROR");
}

TEST_F(CommandLine, NumberedRecordingDropsTheOldestAndTakesTheNextNumber) {
  for (const char* name : {"wexoapp1.dmo", "wexoapp2.dmo", "wexoapp3.dmo", "wexoappx.dmo",
                           "wexoapp99999999999.dmo"}) {
    Touch(name);
  }
  TestApp app;
  // With files 1 to 3 and a count of 3, file 1 goes to make room and the new number is 3 + 1 = 4.
  // The name ending in x has no number, and 99999999999 does not fit 32 bits; neither may raise
  // the highest number.
  app.ParseCommandLine("-recnum=3");
  EXPECT_EQ(app.demoFileName, folder_ + "wexoapp4.dmo");
  EXPECT_TRUE(app.recording);
  EXPECT_FALSE(Exists("wexoapp1.dmo"));
  EXPECT_TRUE(Exists("wexoapp2.dmo"));
  EXPECT_TRUE(Exists("wexoappx.dmo"));
}

TEST_F(CommandLine, NumberedRecordingKeepsFiveWhenTheCountIsUnusable) {
  for (const char* value : {"abc", "-2", "0", ""}) {
    SCOPED_TRACE(value);
    // Made anew for each value, so that a deletion in one round cannot hide in the next.
    for (int n = 1; n <= 4; ++n) Touch("wexoapp" + std::to_string(n) + ".dmo");
    TestApp app;
    app.ParseCommandLine(std::string("-recnum=") + value);
    EXPECT_TRUE(Exists("wexoapp1.dmo")) << "four files are fewer than five";
    EXPECT_EQ(app.demoFileName, folder_ + "wexoapp5.dmo");
    // A file 5 left here would make the next round choose 6.
    std::filesystem::remove(folder_ + "wexoapp5.dmo");
  }
}

TEST_F(CommandLine, NumberedPlaybackCountsBackFromTheNewest) {
  {
    TestApp app;
    app.ParseCommandLine("-playnum=1");
    EXPECT_EQ(app.demoFileName, folder_ + "wexoapp0.dmo");
    EXPECT_TRUE(app.playingDemo);
  }
  for (const char* name : {"wexoapp4.dmo", "wexoapp5.dmo", "wexoapp6.dmo"}) Touch(name);
  TestApp app;
  // Counting starts at the newest as 1: with 6 the newest, 2 means 6 - 2 + 1 = 5. With no files
  // the newest counts as 0, which gave wexoapp0.dmo above.
  app.ParseCommandLine("-playnum=2");
  EXPECT_EQ(app.demoFileName, folder_ + "wexoapp5.dmo");
  app.ParseCommandLine("-playnum=99999999999");
  EXPECT_TRUE(Exists("wexoapp4.dmo")) << "playback deletes nothing";
}

TEST_F(CommandLine, CrashOptionRaisesARealFault) {
  EXPECT_DEATH(
      {
        TestApp app;
        app.ParseCommandLine("-crash");
      },
      "");
}

TEST_F(CommandLine, MutesNestAndSilenceBothBackEnds) {
  TestApp app;
  app.music = app.MakeMusicBackend(nullptr);
  app.SetMusicVolume(0.6);
  app.SetSfxVolume(0.4);
  app.Mute(false);
  app.Mute(true);
  // Two mutes are open and this closes one, so both back ends must stay at 0.
  app.Unmute(false);
  EXPECT_TRUE(app.IsMuted());
  EXPECT_EQ(app.musicVolumes.back(), 0.0);
  EXPECT_EQ(app.sound().masterVolumes.back(), 0.0);
  app.Unmute(true);
  EXPECT_FALSE(app.IsMuted());
  EXPECT_EQ(app.musicVolumes.back(), 0.6);
  EXPECT_EQ(app.sound().masterVolumes.back(), 0.4);
  // One unmute too many. A count of -1 would cancel out the next mute.
  app.Unmute(false);
  EXPECT_EQ(app.muteCount, 0) << "never below 0";
  EXPECT_EQ(app.autoMuteCount, 0);
}

TEST_F(CommandLine, LocalizedStringsFallBackToTheirDefaults) {
  TestApp app;
  EXPECT_EQ(app.GetString("DIALOG_BUTTON_OK", "x"), "OK");
  EXPECT_EQ(app.GetString("NOT_THERE", "fallback"), "fallback");
  app.SetString("DIALOG_BUTTON_OK", L"Gut");
  EXPECT_EQ(app.GetString("DIALOG_BUTTON_OK", "x"), "Gut");
}

TEST_F(CommandLine, CopyToClipboardOffersTheTextUnlessPlayingOrRefused) {
  TestApp app;
  // The single byte E9 must come out as the two UTF-8 bytes C3 A9.
  app.CopyToClipboard("x \xE9");
  EXPECT_EQ(sandbox.host.ClipboardUtf8(), "x \xC3\xA9");
  app.playingDemo = true;
  app.CopyToClipboard("during playback");
  app.playingDemo = false;
  {
    // Opening the clipboard fails within this block, so the first text must still be there
    // afterwards.
    w32::testing::FailOpenClipboard refused;
    app.CopyToClipboard("refused");
  }
  EXPECT_EQ(sandbox.host.ClipboardUtf8(), "x \xC3\xA9");
}

}  // namespace
