// The game application: the window size, title and registry key from the layout file's
// application section and the exit when it or the file is unusable; the start-up with and without a
// profile (volumes, display mode, cursor flag, the order of the player files and the music),
// its resource failures and the first screen; the screen mode and "profile.dat" at the end, and
// the screens and dialogs going before the layout file.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/player/HighScores.h"
#include "game/player/PlayerProfile.h"
#include "game/player/RecordFile.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/menus/CBaseDialog.h"
#include "graphics/SoftwareTriangles.h"
#include "platform/src/host/Signals.h"
#include "platform/w32/kernel.h"
#include "platform/w32/user.h"
#include "resources/ResourceBinding.h"
#include "sound/BassMusicInterface.h"
#include "swtri/SoftwareTriangleStrip.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/LayoutFixtures.h"
#include "tests/support/game/PlayerFileFixtures.h"
#include "widgets/WidgetManager.h"

namespace {

using Wexo::testing::ProfileFields;
using Wexo::testing::ProfileFileBytes;
using Wexo::testing::WriteFileBytes;
using Strings = std::vector<std::string>;

constexpr const char* kParlorMessage =
    "The application section \"Parlor\" of data/resources.dtm is missing or invalid.";

// The manifest's "Loading" group: the eight fonts as system fonts, all or all but the last; with
// `cutPicture`, the last is an image font whose picture is not there.
std::string LoadingManifest(int fonts = Wexo::kResourceFontCount, bool cutPicture = false) {
  std::string xml = "<ResourceManifest><Resources id=\"Loading\">";
  for (int id = 0; id < fonts; ++id) {
    xml += std::string("<Font id=\"") + Wexo::ResourceIdName(id) +
           (cutPicture && id + 1 == fonts
                ? "\" path=\"data\\fonts\\general.txt\" image=\"data\\fonts\\general.tga\"/>"
                : "\" path=\"!sys:Liberation Sans\" size=\"10\"/>");
  }
  return xml + "</Resources></ResourceManifest>";
}

// Whether `text` holds `line` as a line of its own.
bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Logs the start-up's music and display calls with what the player files held at that time.
class StartApp : public Wexo::GameApp {
 public:
  explicit StartApp(bool testMusic) : GameApp(nullptr), testMusic_(testMusic) {
    commandLineGiven = true;
  }
  // The scratch folder stays current.
  bool ChangeDirHook(const std::string&) override { return true; }
  using GameApp::ChangeDisplayMode;
  void ChangeDisplayMode(bool windowedMode, bool is3D, bool force) override {
    log.push_back(std::string("display ") + (windowedMode ? "1" : "0") + (is3D ? "1" : "0") +
                  (force ? "1" : "0") + " cursor " + (customCursorSetting ? "1" : "0") +
                  " scores " + (Wexo::HighScoreAt(0)->score != 0 ? "read" : "unread"));
    GameApp::ChangeDisplayMode(windowedMode, is3D, force);
    if (terminateAtDisplayMode) std::raise(SIGTERM);
  }
  Wexo::MusicInterface* MakeMusicBackend(w32::HWND window) override {
    if (!testMusic_) return GameApp::MakeMusicBackend(window);
    return new LoggingMusic(&log);
  }

  Strings log;
  // A SIGTERM comes once the display mode is set (before the high scores are read and told of).
  bool terminateAtDisplayMode = false;

 private:
  class LoggingMusic : public wexo_game_test::RecordingMusic {
   public:
    explicit LoggingMusic(Strings* log) : log_(log) {}
    bool LoadSong(int id, const std::string& fileName) override {
      log_->push_back("music " + std::to_string(id) + " " + fileName + " records " +
                      std::to_string(Wexo::RecordCount()) + " profiles " +
                      std::to_string(Wexo::ProfileCount()));
      return RecordingMusic::LoadSong(id, fileName);
    }
    void FadeSongIn(int id, int offset, double speed, bool noLoop) override {
      log_->push_back("fade in " + std::to_string(id));
      RecordingMusic::FadeSongIn(id, offset, speed, noLoop);
    }

   private:
    Strings* log_;
  };
  bool testMusic_;
};

class Application : public ::testing::Test {
 protected:
  void TearDown() override {
    app.reset();
    Wexo::ClearHighScores();
  }
  // The layout with "Parlor", the manifest, two records and one high score.
  void WriteStartFiles(const std::string& manifest = LoadingManifest()) {
    ASSERT_TRUE(wexo_game_test::WriteGameLayout());
    WriteFileBytes("data/data.xml", manifest);
    WriteFileBytes("record.dat", std::vector<std::uint8_t>(64, 7));
    WriteFileBytes("highscore.dat", Wexo::testing::HighScoreFileBytes({{"Ann", 500}}));
  }
  // Init, expecting the process to end with the code; what it wrote on stderr.
  std::string InitExpectingExit(unsigned code) {
    ::testing::internal::CaptureStderr();
    try {
      app->Init();
      ADD_FAILURE() << "no exit";
    } catch (const w32::ProcessExit& exit) {
      EXPECT_EQ(exit.code, code);
    }
    return ::testing::internal::GetCapturedStderr();
  }
  std::string LastBox() {
    const auto boxes = sandbox.host.Boxes();
    return boxes.empty() ? std::string() : boxes.back().textUtf8;
  }

  wexo_test::AppSandbox sandbox;
  Wexo::testing::ScratchFolder folder{"wexo-app"};
  wexo_game_test::GameGlobalsReset globals;
  std::unique_ptr<StartApp> app;
};

TEST_F(Application, TheApplicationSectionSetsTheWindowTitleAndKey) {
  ASSERT_TRUE(wexo_game_test::WriteGameLayout());
  Wexo::SetTriangleStripFunction(nullptr);
  app = std::make_unique<StartApp>(true);
  EXPECT_EQ(app->width, 800);
  EXPECT_EQ(app->height, 600);
  EXPECT_EQ(app->title, "Name - 1.0");
  EXPECT_EQ(app->registryKey, "Name");
  EXPECT_EQ(app->productName, "Name");
  EXPECT_TRUE(app->autoDetect3D);
  EXPECT_EQ(Wexo::GetTriangleStripFunction(), &Wexo::DrawTriangleStripSoftware);
  EXPECT_TRUE(Wexo::gTestMapPath.empty());
  app.reset();

  // An empty name is taken as it is.
  ASSERT_TRUE(wexo_game_test::WriteGameLayout({.name = ""}));
  app = std::make_unique<StartApp>(true);
  EXPECT_EQ(app->title, " - 1.0");
  EXPECT_EQ(app->registryKey, "");
  app.reset();

  WriteFileBytes("test.map", std::string("x"));
  app = std::make_unique<StartApp>(true);
  EXPECT_EQ(Wexo::gTestMapPath, "test.map");
}

// A layout file that is missing, no file, or damaged in any section ends the start as an
// unusable application section does: one box, the same line on stderr, exit code 1.
TEST_F(Application, AnUnusableLayoutFileEndsTheProgram) {
  const auto writeParlor = [](const char* what, wexo_game_test::ParlorValues values) {
    Wexo::LayoutWriter writer;
    ASSERT_TRUE(wexo_game_test::WriteGameLayout(writer, values)) << what;
  };
  struct Case {
    const char* what;
    std::function<void()> lay;
    std::string told;
  };
  const Case cases[] = {
      {"no file", [] {}, "The layout file data/resources.dtm is missing."},
      {"a folder", [] { std::filesystem::create_directories("data/resources.dtm"); },
       "The layout file data/resources.dtm is a folder, not a file."},
      {"not an application root",
       [] {
         Wexo::LayoutWriter writer;
         writer.AddSection("Parlor").Node("", 1, 0);
         std::filesystem::create_directories("data");
         ASSERT_TRUE(writer.WriteFile("data\\resources.dtm"));
       },
       kParlorMessage},
      {"width 0", [&] { writeParlor("width 0", {.width = "0"}); }, kParlorMessage},
      {"height above 16384", [&] { writeParlor("height", {.height = "16385"}); }, kParlorMessage},
      {"malformed width", [&] { writeParlor("malformed", {.width = "wide"}); },
       "The layout file data/resources.dtm is damaged: its section \"Parlor\" (119 bytes from byte 36) holds a "
       "value of _intXResolution that is not a whole number at byte 72."},
      // A dialog's object whose node header was zeroed: the start names the dialog's section,
      // where the dialog would otherwise show without it.
      {"a dialog's section damaged",
       [] {
         Wexo::LayoutWriter writer;
         writer.AddSection("dlgLevelUp").Node("dlgLevelUp", 2, 0).Child("txtStars", 4, 0).Prop("_intX", "10");
         ASSERT_TRUE(wexo_game_test::WriteGameLayout(writer));
         std::vector<std::uint8_t> bytes = Wexo::testing::ReadFileBytes("data/resources.dtm");
         std::fill_n(bytes.begin() + 72, 36, 0);
         WriteFileBytes("data/resources.dtm", bytes);
       },
       "The layout file data/resources.dtm is damaged: its section \"dlgLevelUp\" (83 bytes from byte 36) holds "
       "a node of no kind the game builds (type 0) at byte 72."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("data");
    c.lay();
    const std::size_t before = sandbox.host.Boxes().size();
    ::testing::internal::CaptureStderr();
    try {
      StartApp doomed(true);
      ADD_FAILURE() << "no exit";
    } catch (const w32::ProcessExit& exit) {
      EXPECT_EQ(exit.code, 1u);
    }
    EXPECT_TRUE(HasLine(::testing::internal::GetCapturedStderr(), c.told));
    EXPECT_EQ(sandbox.host.Boxes().size(), before + 1);
    EXPECT_EQ(LastBox(), c.told);
    EXPECT_EQ(Wexo::gGameApp, nullptr);
    EXPECT_EQ(Wexo::gScreenHost, nullptr);
  }
}

TEST_F(Application, StartUpTakesTheCurrentProfileOrTheDefaults) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;  // empty: no "profile.dat"
    double music;
    double sfx;
    const char* display;
    bool cursor;
    const char* profiles;
    // A damaged file is told of in a box.
    bool told;
  };
  const ProfileFields player{.name = "P", .fullScreen = 0, .customCursor = 0, .musicVolume = 0.25f, .soundVolume = 0.75f};
  const Case cases[] = {
      {"no file", {}, 0.5, 0.7, "display 010", true, "0", false},
      {"one profile", ProfileFileBytes({.profiles = {player}, .currentName = "P"}), 0.25, 0.75, "display 110", false,
       "1", false},
      {"records of another size",
       ProfileFileBytes({.profiles = {ProfileFields{.name = "P", .fullScreen = 0}},
                         .currentName = "P", .recordSize = 1024, .count = 2}),
       0.5, 0.7, "display 010", true, "0", true},
      {"a record size one bit off", ProfileFileBytes({.profiles = {player}, .currentName = "P", .recordSize = 1768}),
       0.25, 0.75, "display 110", false, "1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteStartFiles();
    std::filesystem::remove("profile.dat");
    if (!c.file.empty()) WriteFileBytes("profile.dat", c.file);
    app = std::make_unique<StartApp>(true);
    const std::size_t boxes = sandbox.host.Boxes().size();
    app->Init();
    EXPECT_EQ(sandbox.host.Boxes().size(), boxes + (c.told ? 1 : 0));
    if (c.told) {
      EXPECT_NE(LastBox().find("profile.dat was damaged"), std::string::npos) << LastBox();
    }
    EXPECT_DOUBLE_EQ(app->GetMusicVolume(), c.music);
    EXPECT_DOUBLE_EQ(app->GetSfxVolume(), c.sfx);
    EXPECT_EQ(app->customCursorSetting, c.cursor);
    const std::string profiles = c.profiles;
    // Records and profiles before the menu music, the display mode before the high scores.
    EXPECT_EQ(app->log, (Strings{"music 0 data/music/menu.ogg records 2 profiles " + profiles,
                                 "fade in 0",
                                 std::string(c.display) + " cursor " + (c.cursor ? "1" : "0") +
                                     " scores unread"}));
    EXPECT_EQ(Wexo::HighScoreAt(0)->score, 500u);
    EXPECT_EQ(Wexo::gCurrentTrack, 0);
    app.reset();
    Wexo::ClearHighScores();
  }
}

TEST_F(Application, TheFirstScreenFadesInFromBlackAndTakesTheFocus) {
  for (const bool testMap : {false, true}) {
    SCOPED_TRACE(testMap ? "test map" : "splash");
    WriteStartFiles();
    if (testMap) WriteFileBytes("test.map", std::string("x"));
    // A picture keeps the splash standing; without one it fades on to the loading screen at once.
    std::filesystem::create_directories("DATA/SPLASH");
    WriteFileBytes("DATA/SPLASH/dev.jpg", Wexo::testing::EncodeJpeg(2, 2, 1, std::vector<std::uint8_t>(4, 9), 90));
    WriteFileBytes("DATA/SPLASH/param.ini", std::string("[main]\nshow_time=100000\nfade_time=100\n"));
    Wexo::gFadeLevel = 255;
    app = std::make_unique<StartApp>(false);
    app->Init();
    // The program's own music back end.
    EXPECT_NE(dynamic_cast<Wexo::BassMusicInterface*>(app->music), nullptr);
    const int first = testMap ? Wexo::SCREEN_LOADING : Wexo::SCREEN_SPLASH;
    ASSERT_NE(app->scenes[first], nullptr);
    EXPECT_EQ(app->scenes[1 - first], nullptr);
    EXPECT_EQ(app->fade->mState, Wexo::CFade::FADE_IN);
    EXPECT_EQ(Wexo::gFadeLevel, 255);
    Wexo::WidgetManager* manager = app->GetToolkitWidgetManager();
    for (int i = 0; i < 51; ++i) manager->UpdateAllWidgets();
    EXPECT_EQ(Wexo::gFadeLevel, 0);
    EXPECT_EQ(manager->mFocusWidget, app->scenes[first]);
    EXPECT_TRUE(sandbox.host.Boxes().empty());
    app.reset();
    std::filesystem::remove("test.map");
  }
}

TEST_F(Application, ResourceFailuresAtStartUpShowTheErrorAndExit) {
  // An unreadable manifest.
  WriteStartFiles();
  std::filesystem::remove("data/data.xml");
  app = std::make_unique<StartApp>(true);
  std::string err = InitExpectingExit(1);
  EXPECT_NE(LastBox(), "");
  EXPECT_TRUE(HasLine(err, LastBox())) << err;
  EXPECT_EQ(app->fade, nullptr);
  app.reset();

  // A "Loading" group whose fonts do not all bind.
  WriteStartFiles(LoadingManifest(Wexo::kResourceFontCount - 1));
  app = std::make_unique<StartApp>(true);
  const std::size_t before = sandbox.host.Boxes().size();
  err = InitExpectingExit(1);
  EXPECT_TRUE(app->quitRequested);
  EXPECT_EQ(sandbox.host.Boxes().size(), before + 1);
  EXPECT_NE(LastBox().find("FONT_"), std::string::npos) << LastBox();
  EXPECT_TRUE(HasLine(err, LastBox())) << err;
  EXPECT_EQ(app->fade, nullptr);
  app.reset();

  // A font whose picture is not there, not a file, cut short or no picture: the box says which.
  Wexo::testing::TgaFixture tga;
  tga.width = 8;
  tga.height = 8;
  tga.pixels.assign(8 * 8 * 3, 200);
  std::vector<std::uint8_t> cutTga = Wexo::testing::EncodeTga(tga);
  cutTga.resize(cutTga.size() / 2);
  struct Case {
    const char* what;
    std::function<void()> lay;
    const char* told;
  };
  const Case cases[] = {
      {"missing", [] {}, "it is missing"},
      {"a folder", [] { std::filesystem::create_directories("data/fonts/general.tga"); },
       "it is a folder, not a file"},
      {"cut short", [&] { WriteFileBytes("data/fonts/general.tga", cutTga); }, "it is cut short"},
      {"no picture", [] { WriteFileBytes("data/fonts/general.tga", std::string(64, 'x')); },
       "it is not a picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.reset();
    WriteStartFiles(LoadingManifest(Wexo::kResourceFontCount, true));
    std::filesystem::remove_all("data/fonts");
    std::filesystem::create_directories("data/fonts");
    c.lay();
    app = std::make_unique<StartApp>(true);
    err = InitExpectingExit(1);
    EXPECT_EQ(LastBox(), "Failed to load image: data/fonts/general.tga (" + std::string(c.told) + ")");
    EXPECT_TRUE(HasLine(err, LastBox())) << err;
  }
}

TEST_F(Application, TheEndStoresTheScreenModeAndWritesTheProfiles) {
  struct Case {
    bool fullScreenSetting;
    bool windowedChoice;
    bool windowed;
    std::uint8_t inFile;
    std::uint8_t stored;
  };
  // The byte is the mode the player last chose, whatever the setting and the file said; a full
  // screen that a small desktop or a window manager forced on a window is no choice.
  const Case cases[] = {{true, true, true, 1, 0},   {true, false, false, 0, 1}, {false, false, false, 0, 1},
                        {false, true, true, 1, 0},  {true, true, false, 1, 0}};
  constexpr std::size_t kFullScreenByte = 28 + 20;
  ASSERT_TRUE(wexo_game_test::WriteGameLayout());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fullScreenSetting) + std::to_string(c.windowedChoice) + std::to_string(c.windowed));
    WriteFileBytes("profile.dat",
                   ProfileFileBytes({.profiles = {ProfileFields{.name = "P", .fullScreen = c.inFile}},
                                     .currentName = "P"}));
    app = std::make_unique<StartApp>(true);
    ASSERT_TRUE(Wexo::LoadProfiles());
    app->fullScreenSetting = c.fullScreenSetting;
    app->windowedChoice = c.windowedChoice;
    app->windowed = c.windowed;
    app.reset();
    const auto bytes = Wexo::testing::ReadFileBytes("profile.dat");
    ASSERT_EQ(bytes.size(), 28u + 1760u);
    EXPECT_EQ(bytes[kFullScreenByte], c.stored);
    EXPECT_EQ(Wexo::ProfileCount(), 0);
  }

  // Without a profile the file still comes out: a header with count 0.
  std::filesystem::remove("profile.dat");
  app = std::make_unique<StartApp>(true);
  app->windowed = true;
  app.reset();
  const auto bytes = Wexo::testing::ReadFileBytes("profile.dat");
  ASSERT_EQ(bytes.size(), 28u);
  EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
}

// A termination asked for during the start-up (SIGTERM while the box of a damaged player file is
// up, or that of the high scores) ends the start once those files are read: nothing more is
// loaded, no screen comes, and the exit save writes the players read.
TEST_F(Application, ATerminationDuringTheStartUpEndsItOnceThePlayerFilesAreRead) {
  struct Case {
    const char* what;
    bool atDisplayMode;  // else before the start
    Strings log;         // what the start did before it ended
  };
  const Case cases[] = {
      {"before the player file's box", false, {}},
      {"before the high scores' box", true,
       {"music 0 data/music/menu.ogg records 2 profiles 1", "fade in 0", "display 010 cursor 1 scores unread"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteStartFiles();
    const ProfileFields player{.name = "P"};
    WriteFileBytes("profile.dat", ProfileFileBytes({.profiles = {player}, .currentName = "P", .recordSize = 1768}));
    app = std::make_unique<StartApp>(true);
    app->terminateAtDisplayMode = c.atDisplayMode;
    // The first pump takes the signals in.
    w32::MSG message;
    while (w32::PeekMessageA(&message, nullptr, 0, 0, w32::PM_REMOVE)) w32::DispatchMessageA(&message);
    if (!c.atDisplayMode) std::raise(SIGTERM);
    app->Init();
    EXPECT_TRUE(app->shutDown);
    EXPECT_EQ(app->log, c.log);
    EXPECT_EQ(app->GetScene(Wexo::SCREEN_SPLASH), nullptr);
    app.reset();
    w32::host::ForgetTerminationForTests();
    ASSERT_TRUE(Wexo::LoadProfiles());
    EXPECT_EQ(Wexo::ProfileCount(), 1);
    Wexo::ClearProfiles();
    Wexo::ClearHighScores();
  }
}

// A run on the test map writes no player file at its end: none where there was none, and the
// one there is left byte for byte (the window mode of the run would have changed it).
TEST_F(Application, ARunOnTheTestMapLeavesThePlayerFileAlone) {
  ASSERT_TRUE(wexo_game_test::WriteGameLayout());
  WriteFileBytes("test.map", std::string("x"));
  for (bool present : {false, true}) {
    SCOPED_TRACE(present ? "a player file" : "no player file");
    const auto before = ProfileFileBytes(
        {.profiles = {ProfileFields{.name = "P", .fullScreen = 1}}, .currentName = "P"});
    if (present) WriteFileBytes("profile.dat", before);
    app = std::make_unique<StartApp>(true);
    ASSERT_EQ(Wexo::gTestMapPath, "test.map");
    if (present) {
      ASSERT_TRUE(Wexo::LoadProfiles());
    }
    app->windowedChoice = true;
    app->windowed = true;
    app.reset();
    ASSERT_EQ(std::filesystem::exists("profile.dat"), present);
    if (present) {
      EXPECT_EQ(Wexo::testing::ReadFileBytes("profile.dat"), before);
    }
  }
}

// Whether the layout image of the key still existed when it was built and when it was deleted.
bool LayoutImageAlive(const std::string& key) {
  for (int i = 0; i < Wexo::GetLayoutImageCount(); ++i) {
    Wexo::LayoutImageEntry entry;
    if (Wexo::GetLayoutImageEntry(i, entry) && entry.key == key) return entry.image != nullptr;
  }
  return false;
}

std::vector<bool> gImageAliveAtDelete;

class ProbeScreen : public Wexo::PlaceholderScreen {
 public:
  using PlaceholderScreen::PlaceholderScreen;
  ~ProbeScreen() override { gImageAliveAtDelete.push_back(LayoutImageAlive("pic")); }
};

class ProbeDialog : public Wexo::CBaseDialog {
 public:
  using CBaseDialog::CBaseDialog;
  ~ProbeDialog() override { gImageAliveAtDelete.push_back(LayoutImageAlive("pic")); }
};

TEST_F(Application, ScreensAndDialogsGoBeforeTheLayoutFile) {
  Wexo::testing::FakeLayoutImages images;
  images.Add("pic", 8, 8);
  Wexo::LayoutWriter writer;
  writer.AddImageEntry({{"key", "pic"}, {"path", "pic.png"}, {"preload", "0"}});
  writer.AddSection("mnSplash").Child("sprite", 3, 0).Prop("_keyImg", "pic").Prop("_intWidth", "8")
      .Prop("_intHeight", "8");
  writer.AddSection("dlgExit").Child("sprite", 3, 0).Prop("_keyImg", "pic");
  ASSERT_TRUE(wexo_game_test::WriteGameLayout(writer));
  gImageAliveAtDelete.clear();

  app = std::make_unique<StartApp>(true);
  // After the application's constructor, which registers the game's own screen classes.
  Wexo::RegisterScreenClass(Wexo::SCREEN_SPLASH, [](const Wexo::ScreenArgs& args) -> Wexo::CBaseMenu* {
    return new ProbeScreen(Wexo::SCREEN_SPLASH, args);
  });
  app->StartScenes(Wexo::SCREEN_SPLASH);
  (new ProbeDialog("dlgExit", 100, app->scenes[Wexo::SCREEN_SPLASH]))->Show();
  {
    Wexo::MemoryImage target;
    target.Create(800, 600);
    Wexo::Graphics g(&target);
    app->scenes[Wexo::SCREEN_SPLASH]->Draw(&g);
  }
  ASSERT_TRUE(LayoutImageAlive("pic"));
  app.reset();
  Wexo::RegisterScreenClass(Wexo::SCREEN_SPLASH, nullptr);
  EXPECT_EQ(gImageAliveAtDelete, (std::vector<bool>{true, true}));
}

}  // namespace
