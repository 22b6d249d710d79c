// The first data the build writes beside the program carries the game through its start: the
// window from the application section, the splash screen on its section, and the start-up
// loading up to the hand-over with every font and sound bound, all without a message box.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/screens/menus/ScreenTable.h"
#include "game/screens/menus/cIntroSplash.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceBinding.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"

namespace {

class FirstDataApp : public Wexo::GameApp {
 public:
  FirstDataApp() { commandLineGiven = true; }
  // The scratch copy stays the working folder.
  bool ChangeDirHook(const std::string&) override { return true; }
};

TEST(FirstData, StartsOnTheSplashAndReachesTheHandOver) {
  wexo_test::AppSandbox sandbox;
  Wexo::testing::ScratchFolder folder{"wexo-first-data"};
  wexo_game_test::GameGlobalsReset globals;
  std::filesystem::copy(WEXO_FIRST_DATA_DIR, "data", std::filesystem::copy_options::recursive);

  auto app = std::make_unique<FirstDataApp>();
  EXPECT_EQ(app->width, 800);
  EXPECT_EQ(app->height, 600);
  app->Init();
  auto* splash = dynamic_cast<Wexo::cIntroSplash*>(app->scenes[Wexo::SCREEN_SPLASH]);
  ASSERT_NE(splash, nullptr);
  EXPECT_FALSE(splash->mObjects.empty()) << "built on its section";

  app->LaunchLoader();
  for (long i = 0; i < 100000000 && !app->loadCompleted; ++i) app->RunUpdate();
  ASSERT_TRUE(app->loadCompleted);
  app->RunUpdate();
  // The loading screen took the hand-over and offers to go on.
  EXPECT_EQ(Wexo::gLoadingDone, 2);
  EXPECT_NE(Wexo::FONT_GENERAL, nullptr);
  EXPECT_GT(*static_cast<int*>(
                Wexo::ResourceBindingTable[Wexo::GetResourceIdByName("SOUND_LETTER")]),
            0);

  // The eight fonts are image fonts rendered from the free font: every one measures and draws
  // text, and the two described by a descriptor draw a dark outline under their fill; the general
  // font, drawn over skies and trees too, has a dark edge in its one picture.
  for (int id = 0; id < Wexo::kResourceFontCount; ++id) {
    SCOPED_TRACE(Wexo::ResourceIdName(id));
    auto* font = dynamic_cast<Wexo::ImageFont*>(
        *static_cast<Wexo::Font**>(Wexo::ResourceBindingTable[id]));
    ASSERT_NE(font, nullptr);
    font->Prepare();
    const bool outlined = font == Wexo::FONT_MESSAGE || font == Wexo::FONT_STAGE;
    EXPECT_EQ(font->activeLayers.size(), outlined ? 2u : 1u);
    EXPECT_GT(font->GetAscent(), 8);
    const int width = font->StringWidth("Whisker Run 1,234");
    EXPECT_GT(width, font->StringWidth("Whisker"));

    Wexo::MemoryImage image;
    image.Create(width + 8, font->GetHeight() + 8);
    Wexo::Graphics g(&image);
    g.SetFont(font);
    g.SetColor(Wexo::Color(255, 255, 255, 255));
    g.DrawString("Whisker Run 1,234", 4, 4 + font->GetAscent());
    int white = 0;
    int dark = 0;
    const std::uint32_t* pixels = image.GetPixels();
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) {
      if ((pixels[i] >> 24) < 128) continue;
      const std::uint32_t red = pixels[i] >> 16 & 0xFF;
      const std::uint32_t green = pixels[i] >> 8 & 0xFF;
      const std::uint32_t blue = pixels[i] & 0xFF;
      const std::uint32_t low = std::min({red, green, blue});
      const std::uint32_t high = std::max({red, green, blue});
      if (low >= 200) ++white;
      if (high < 60) ++dark;
    }
    EXPECT_GT(white, 40);
    EXPECT_EQ(dark > 20, outlined || font == Wexo::FONT_GENERAL);
  }
  for (const auto& box : sandbox.host.Boxes()) ADD_FAILURE() << box.textUtf8;
  app.reset();
  EXPECT_TRUE(std::filesystem::exists("profile.dat"));
}

// Runs the generator into `folder`; its printed lines (it prints only when it wrote something).
std::string RunGenerator(const std::filesystem::path& folder, int& status) {
  const std::string command = std::string("'") + WEXO_SAMPLEGEN + "' '" + folder.string() + "' '" +
                              WEXO_SAMPLE_LAYOUT + "' " + WEXO_SAMPLE_OGG_SOUNDS + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  status = pclose(pipe);
  return output;
}

// Every file under `root` with its bytes, by path relative to `root`.
std::map<std::string, std::vector<std::uint8_t>> TreeOf(const std::filesystem::path& root) {
  std::map<std::string, std::vector<std::uint8_t>> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    tree[std::filesystem::relative(entry.path(), root).generic_string()] =
        Wexo::testing::ReadFileBytes(entry.path());
  }
  return tree;
}

TEST(SampleGenerator, RunsAreRepeatableAndKeepThePlayersFiles) {
  Wexo::testing::ScratchFolder scratch{"wexo-samplegen"};
  int status = 0;
  RunGenerator("one", status);
  ASSERT_EQ(status, 0);
  RunGenerator("two", status);
  ASSERT_EQ(status, 0);
  const auto one = TreeOf("one");
  EXPECT_EQ(one, TreeOf("two"));
  EXPECT_GT(one.size(), 150u);
  for (const char* absent : {"data/vhw.dat", "data/vhwb.dat", "vhw.dat", "vhwb.dat", "test.map",
                             "data/test.map"}) {
    EXPECT_EQ(one.count(absent), 0u) << absent;
  }

  // A second run into the same folder writes nothing and leaves the player's files alone; a
  // file an earlier run owned and this one does not make is deleted, nothing outside the list.
  Wexo::testing::WriteFileBytes("one/profile.dat", std::string_view("player bytes"));
  Wexo::testing::WriteFileBytes("one/data/retired.txt", std::string_view("old"));
  Wexo::testing::WriteFileBytes("outside.txt", std::string_view("keep"));
  const std::string list = Wexo::testing::ReadFileText("one/data/samplegen_files.txt");
  Wexo::testing::WriteFileBytes("one/data/samplegen_files.txt",
                                list + "data/retired.txt\n../outside.txt\n");
  const std::string printed = RunGenerator("one", status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(printed.empty());
  EXPECT_FALSE(std::filesystem::exists("one/data/retired.txt"));
  EXPECT_TRUE(std::filesystem::exists("outside.txt"));
  EXPECT_EQ(Wexo::testing::ReadFileText("one/profile.dat"), "player bytes");
  EXPECT_EQ(Wexo::testing::ReadFileText("one/data/samplegen_files.txt"), list);
  EXPECT_EQ(RunGenerator("one", status), "");
  EXPECT_EQ(status, 0);
}

// Nothing of the data set is committed: the tree holds text only (binary fixtures are made by
// code at build or test time).
TEST(SampleGenerator, NoBinaryFileIsCommitted) {
  const std::string command = std::string("git -C '") + WEXO_SOURCE_DIR + "' ls-files 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> files;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string name = buffer;
    if (!name.empty() && name.back() == '\n') name.pop_back();
    files.push_back(name);
  }
  pclose(pipe);
  if (files.empty()) GTEST_SKIP() << "the source folder is not a git checkout";
  for (const std::string& name : files) {
    const auto bytes = Wexo::testing::ReadFileBytes(std::filesystem::path(WEXO_SOURCE_DIR) / name);
    const auto head = bytes.begin() + static_cast<long>(std::min<std::size_t>(bytes.size(), 8000));
    EXPECT_EQ(std::find(bytes.begin(), head, 0), head) << name << " is a binary file";
  }
}

}  // namespace
