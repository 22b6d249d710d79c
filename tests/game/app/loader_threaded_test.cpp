// The start-up loading on a real thread: the bar the loading screen applies, the steps after
// the group in order, the hand-over on the main thread; a shutdown while loading, a missing
// sound shown at the hand-over, and the progress figure.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "display/DDInterface.h"
#include "game/core/IniReader.h"
#include "game/core/ProblemReport.h"
#include "game/core/TextureCache.h"
#include "game/particles/EmitterTemplate.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/screens/story/DialogueSet.h"
#include "game/world/SoundTable.h"
#include "graphics/MemoryImage.h"
#include "graphics/Trig.h"
#include "platform/w32/kernel.h"
#include "resources/ResourceBinding.h"
#include "resources/ResourceManager.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/IniWriter.h"
#include "tests/support/graphics/RecordingImage.h"
#include "tests/support/resources/FakeResourceApp.h"

namespace {

using Strings = std::vector<std::string>;
using wexo_game_test::RecordingScreen;
using wexo_game_test::RecordingServices;

class CountingGameApp : public Wexo::GameApp {
 public:
  using GameApp::GameApp;
  void OnLoaderFinished() override {
    ++handOvers;
    handOverThread = w32::GetCurrentThreadId();
    GameApp::OnLoaderFinished();
  }
  int handOvers = 0;
  w32::DWORD handOverThread = 0;
};

// Sound slots that can ask for a shutdown while a given file loads.
class ShutdownSounds : public Wexo::testing::FakeSoundManager {
 public:
  bool LoadSoundFile(int id, const std::string& fileName) override {
    while (hold) std::this_thread::yield();
    if (fileName == shutDownAt && app != nullptr) app->shutDown = true;
    return FakeSoundManager::LoadSoundFile(id, fileName);
  }
  std::string shutDownAt;
  Wexo::WexoAppBase* app = nullptr;
  // Keeps the loading thread in its first sound until the test lets it go.
  std::atomic<bool> hold{false};
};

class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    auto recording = std::make_unique<RecordingServices>();
    services = recording.get();
    services->cursor = &cursor;
    ASSERT_TRUE(wexo_game_test::WriteGameLayout());
    app = std::make_unique<CountingGameApp>(std::move(recording));
    app->music = music = new wexo_game_test::RecordingMusic();
    app->soundManager = sounds = new ShutdownSounds();
    sounds->app = app.get();
    app->display = new Wexo::DDInterface(app.get());
    app->mainThreadId = w32::GetCurrentThreadId();
    WriteManifest();
    ASSERT_TRUE(app->resourceManager->ParseManifestFile(sandbox.scratch.path() + "/data.xml"))
        << app->resourceManager->GetFailureText();
    app->StartScenes(Wexo::SCREEN_LOADING);
  }
  void TearDown() override {
    if (app != nullptr) app->JoinLoader();
  }

  // The texture cache's main-list entry of the name; null when there is none.
  static const Wexo::TextureCacheEntry* FindCached(const std::string& name) {
    if (Wexo::gTextureCache == nullptr) return nullptr;
    for (const Wexo::TextureCacheEntry* entry : Wexo::gTextureCache->mMain) {
      if (std::string(entry->mName, strnlen(entry->mName, Wexo::kTextureNameLength)) == name) {
        return entry;
      }
    }
    return nullptr;
  }

  // The "Game" group: all the game's named sounds, the first and every 40th followed by an
  // image.
  void WriteManifest() {
    Wexo::testing::PngFixture picture;
    picture.rows.assign(4, 0xFF);
    const auto png = Wexo::testing::EncodePng(picture);
    std::string xml = "<ResourceManifest>\n<Resources id=\"Game\">\n";
    for (int id = 8; id < Wexo::kResourceIdCount; ++id) {
      xml += std::string("<Sound id=\"") + Wexo::ResourceIdName(id) + "\" path=\"sounds/" +
             Wexo::ResourceIdName(id) + "\"/>\n";
      ++entries;
      if ((id - 8) % 40 == 0) {
        const std::string path = sandbox.scratch.path() + "/img" + std::to_string(id) + ".png";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        xml += "<Image id=\"IMAGE_" + std::to_string(id) + "\" path=\"" + path + "\"/>\n";
        ++entries;
      }
    }
    xml += "</Resources>\n</ResourceManifest>\n";
    std::ofstream(sandbox.scratch.path() + "/data.xml") << xml;
  }

  // Runs updates as the main loop does until the hand-over happened.
  void RunUntilHandOver() {
    for (long i = 0; i < 50000000 && !app->loadCompleted; ++i) {
      app->RunUpdate();
      auto* screen = static_cast<RecordingScreen*>(app->loadingScreen);
      if (screen != nullptr && !screen->bar.empty()) sounds->hold = false;
    }
    ASSERT_TRUE(app->loadCompleted);
    app->RunUpdate();
  }

  wexo_test::AppSandbox sandbox;
  // The current folder, holding the level world's data files.
  Wexo::testing::ScratchFolder folder{"wexo-loader"};
  wexo_game_test::GameGlobalsReset globals;
  Wexo::MemoryImage cursor;
  RecordingServices* services = nullptr;
  wexo_game_test::RecordingMusic* music = nullptr;
  ShutdownSounds* sounds = nullptr;
  std::unique_ptr<CountingGameApp> app;
  int entries = 0;
};

TEST_F(Loader, TheBarRisesToOneAndTheHandOverRunsOnceOnTheMainThread) {
  RecordingScreen* screen = static_cast<RecordingScreen*>(app->loadingScreen);
  ASSERT_NE(screen, nullptr);
  // The pointer over the window: the display draws the game's own cursor once it is set.
  app->mouseInWindow = true;
  sounds->hold = true;
  app->LaunchLoader();
  RunUntilHandOver();

  ASSERT_FALSE(screen->bar.empty());
  EXPECT_EQ(screen->bar.front(), 0.5f);
  EXPECT_EQ(screen->bar.back(), 1.0f);
  for (std::size_t i = 1; i < screen->bar.size(); ++i) {
    EXPECT_LE(screen->bar[i - 1], screen->bar[i]);
    if (i + 1 < screen->bar.size()) {
      EXPECT_LE(screen->bar[i], 0.8f);
    }
  }
  EXPECT_EQ(app->loadedCount, entries);

  EXPECT_EQ(services->Calls(),
            (Strings{"CreateScreen 0 mnLoading", "LoadPreloadImages", "LoadSoundTable",
                     "CreateEmitterTemplates", "InitTrigTables", "CreateTextureCache",
                     "SetTextureCachePermanent 1", "GetTextureCacheImage DATA\\DESIGN0\\MAP00.TGA",
                     "GetTextureCacheImage DATA\\DESIGN0\\MAP01.TGA",
                     "GetTextureCacheImage DATA\\DESIGN0\\MAP02.TGA", "LoadDialogueCharacters",
                     "SetTextureCachePermanent 0", "GetLayoutImage cursor"}));
  const Wexo::TextureCacheEntry* map01 = FindCached("DATA\\DESIGN0\\MAP01.TGA");
  ASSERT_NE(map01, nullptr);
  EXPECT_TRUE(map01->mPermanent);
  EXPECT_EQ(music->Calls(),
            (Strings{"Load 1 data/music/theme1.ogg", "Load 2 data/music/theme2.ogg",
                     "Load 3 data/music/theme3.ogg", "Load 4 data/music/theme4.ogg",
                     "Load 5 data/music/theme5.ogg", "Load 6 data/music/bonus.ogg"}));

  EXPECT_EQ(app->handOvers, 1);
  EXPECT_EQ(app->handOverThread, w32::GetCurrentThreadId());
  EXPECT_FALSE(app->loaderRunning);
  EXPECT_EQ(Wexo::gLoadingDone, 1);
  EXPECT_EQ(Wexo::gCursorImageIndex, 0);
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(app->cursorImages[slot], &cursor);
  EXPECT_TRUE(app->customCursors);
  EXPECT_EQ(app->display->mCursorImage, &cursor);
  EXPECT_EQ(app->GetLoadProgress(), 1.0);
}

TEST_F(Loader, TheEmitterTemplatesAreBuiltOnTheLoadingThreadAndDeletedWithTheApplication) {
  Wexo::testing::NamedImage spark(8, 8, "spark");
  services->templateImage = &spark;
  app->LaunchLoader();
  RunUntilHandOver();

  // Read on the main thread once the loading thread has handed over.
  for (int slot = 0; slot < Wexo::kEmitterTemplateCount; ++slot) {
    const Wexo::EmitterTemplate* templ = Wexo::EmitterTemplateTable[slot];
    if (slot == 49 || slot == 50) {
      EXPECT_EQ(templ, nullptr) << slot;
      continue;
    }
    ASSERT_NE(templ, nullptr) << slot;
    EXPECT_TRUE(templ->mFlags & Wexo::kParticleLive) << slot;
    EXPECT_EQ(templ->mImage, &spark) << slot;
  }
  app.reset();
  for (const Wexo::EmitterTemplate* templ : Wexo::EmitterTemplateTable) EXPECT_EQ(templ, nullptr);
}

TEST_F(Loader, TheLevelWorldIsLoadedForTheRunAndFreedWithTheApplication) {
  for (const char* name : {"MAP00", "MAP01", "MAP02"}) {
    wexo_game_test::WriteTgaFile(std::string("data/design0/") + name + ".tga", 4, 4);
  }
  Wexo::testing::IniWriter()
      .Section("BUTTON").Key("vol", "0.5")
      .Section("clicks").Key("link0", "BUTTON")
      .Write("data/sound/sound.ini");
  app->LaunchLoader();
  RunUntilHandOver();

  // Read on the main thread once the loading thread has handed over.
  ASSERT_EQ(Wexo::gLoadingDone, 1);
  ASSERT_NE(Wexo::gTextureCache, nullptr);
  EXPECT_FALSE(Wexo::gTextureCache->mStickyPermanent);
  Wexo::gTextureCache->PurgeTemporary();
  for (const char* name :
       {"DATA\\DESIGN0\\MAP00.TGA", "DATA\\DESIGN0\\MAP01.TGA", "DATA\\DESIGN0\\MAP02.TGA"}) {
    const Wexo::TextureCacheEntry* entry = FindCached(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_TRUE(entry->mPermanent) << name;
    EXPECT_NE(entry->mImage, nullptr) << name;
  }
  EXPECT_NEAR(Wexo::gSinTable[256], 1.0f, 1e-6);
  EXPECT_EQ(Wexo::gCosTable[0], 1.0f);
  ASSERT_NE(Wexo::gSoundTable, nullptr);
  ASSERT_EQ(Wexo::gSoundTable->mEntries.size(), 2u);
  const Wexo::SoundEntry& button = *Wexo::gSoundTable->mEntries[0];
  EXPECT_EQ(button.mName, "BUTTON");
  EXPECT_EQ(button.mVol, 0.5f);
  EXPECT_EQ(button.mSoundId, Wexo::SOUND_BUTTON);
  ASSERT_EQ(Wexo::gSoundTable->mEntries[1]->mGroup.size(), 1u);
  EXPECT_EQ(Wexo::gSoundTable->mEntries[1]->mGroup[0], &button);

  // The application's end frees the INI reader's file, the table and the cache.
  app.reset();
  EXPECT_EQ(Wexo::gIniCache.length, 0);
  EXPECT_EQ(Wexo::gIniCache.data, nullptr);
  EXPECT_EQ(Wexo::gSoundTable, nullptr);
  EXPECT_EQ(Wexo::gTextureCache, nullptr);
}

TEST_F(Loader, TheDialogueCharactersLoadOnTheLoadingThreadAndStayForTheRun) {
  wexo_game_test::WriteTgaFile("data/story/face.tga", 4, 4);
  Wexo::testing::IniWriter()
      .Section("main").Key("baloon", "DATA\\STORY\\FACE.TGA")
      .Section("change").Key("time", "250")
      .Section("char0").Key("name", "owl").Key("image", "DATA\\STORY\\FACE.TGA")
      .Write("data/story/char.ini");
  app->LaunchLoader();
  RunUntilHandOver();

  // Read on the main thread once the loading thread has handed over.
  const Wexo::DialogueSet& set = Wexo::TheDialogueSet;
  ASSERT_EQ(set.characters.size(), 1u);
  EXPECT_EQ(set.change_time, 250u);
  ASSERT_NE(set.balloon, nullptr);
  EXPECT_EQ(set.characters[0].image, set.balloon);
  Wexo::gTextureCache->PurgeTemporary();
  const Wexo::TextureCacheEntry* entry = FindCached("DATA\\STORY\\FACE.TGA");
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->mPermanent);

  // The application's end releases the set before the cache that holds its pictures.
  app.reset();
  EXPECT_TRUE(Wexo::TheDialogueSet.characters.empty());
  EXPECT_EQ(Wexo::TheDialogueSet.balloon, nullptr);
}

TEST_F(Loader, AShutdownStopsAfterTheEntryInProgress) {
  sounds->shutDownAt = std::string("sounds/") + Wexo::ResourceIdName(10);
  app->LaunchLoader();
  app->JoinLoader();
  EXPECT_TRUE(app->loaderFinished);
  // Sound 8, its image, sounds 9 and 10.
  EXPECT_EQ(app->loadedCount, 4);
  EXPECT_EQ(services->Calls(), (Strings{"CreateScreen 0 mnLoading", "LoadPreloadImages"}));
  EXPECT_TRUE(music->Calls().empty());
}

// A run ended while the box of a damaged sound table is up (a SIGTERM closes it) loads nothing
// more: the exit waits for the loading thread.
TEST_F(Loader, AShutdownWhileTheSoundTableIsToldLoadsNothingAfterIt) {
  class EndingTeller : public Wexo::ProblemTeller {
   public:
    explicit EndingTeller(Wexo::WexoAppBase& app) : app_(app), previous_(Wexo::SetProblemTeller(this)) {}
    ~EndingTeller() override { Wexo::SetProblemTeller(previous_); }
    void Tell(const Wexo::Problem& problem) override {
      if (problem.kind == Wexo::ProblemKind::kDamagedDataFile) app_.shutDown = true;
    }

   private:
    Wexo::WexoAppBase& app_;
    Wexo::ProblemTeller* previous_;
  } teller(*app);
  wexo_game_test::WriteTgaFile("data/design0/MAP00.tga", 4, 4);
  Wexo::testing::WriteFileBytes("data/sound/sound.ini", std::string("\x01\x02 no settings\n"));
  ::testing::internal::CaptureStderr();
  app->LaunchLoader();
  app->JoinLoader();
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(app->loaderFinished);
  const Strings calls = services->Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "LoadSoundTable");
  EXPECT_TRUE(music->Calls().empty());
}

TEST_F(Loader, AMissingSoundIsShownAtTheHandOverAndEndsTheRun) {
  const std::string missing = std::string("sounds/") + Wexo::ResourceIdName(50);
  sounds->mMissing.insert(missing);
  app->LaunchLoader();
  ::testing::internal::CaptureStderr();
  RunUntilHandOver();
  const std::string err = ::testing::internal::GetCapturedStderr();

  const auto boxes = sandbox.host.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Named without its extension in the manifest: the message says which files were looked for.
  const std::string told = "Failed to load sound: " + missing + " (no .wav, .ogg or .au file of that name)";
  EXPECT_EQ(boxes[0].textUtf8, told);
  // The run ends through the ordinary shut-down, but as a failed one, the text also on stderr
  // as a line of its own (the host's box line comes besides).
  EXPECT_NE(("\n" + err).find("\n" + told + "\n"), std::string::npos)
      << err;
  EXPECT_EQ(Wexo::WexoAppBase::RunExitCode(), 1);
  EXPECT_EQ(boxes[0].threadId, w32::GetCurrentThreadId());
  EXPECT_TRUE(app->quitRequested);
  EXPECT_EQ(Wexo::gLoadingDone, 0);
  EXPECT_EQ(Wexo::gCursorImageIndex, 1);
  EXPECT_EQ(app->cursorImages[0], nullptr);
  EXPECT_EQ(app->display->mCursorImage, nullptr);
  EXPECT_EQ(services->Calls(), (Strings{"CreateScreen 0 mnLoading", "LoadPreloadImages"}));
}

TEST_F(Loader, ProgressFollowsTheCountsUntilTheHandOver) {
  struct Case {
    bool started;
    int total, loaded;
    bool completed;
    double expected;
  };
  const Case cases[] = {
      {false, 4, 2, false, 0.0}, {true, 0, 2, false, 0.0}, {true, 4, 2, false, 0.5},
      {true, 4, 6, false, 1.0},  {true, 4, 0, true, 1.0},
  };
  for (const Case& c : cases) {
    app->loaderStarted = c.started;
    app->loadTotal = c.total;
    app->loadedCount = c.loaded;
    app->loadCompleted = c.completed;
    EXPECT_EQ(app->GetLoadProgress(), c.expected);
  }
  app->loaderStarted = false;

  // Without the automatic start nothing loads and no hand-over comes.
  app->loadCompleted = false;
  app->loadedCount = 0;
  app->autoStartLoader = false;
  for (int i = 0; i < 5; ++i) app->RunUpdate();
  EXPECT_EQ(app->handOvers, 0);
  EXPECT_EQ(app->GetLoadProgress(), 0.0);
}

}  // namespace
