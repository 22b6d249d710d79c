// The first data the build writes beside the program carries the game through its start: the
// window from the application section, the splash screen on its section, and the start-up
// loading up to the hand-over with every font and sound bound, all without a message box; and a
// layout file damaged inside a section ends the start naming it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/screens/layout/LayoutRecords.h"
#include "game/screens/menus/ScreenTable.h"
#include "game/screens/menus/cIntroSplash.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/MemoryImage.h"
#include "platform/w32/kernel.h"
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

// The layout file damaged inside one section, as a disk or a copy damages it: a block of zeros
// over the level result dialog's records, two bytes of a value of the options dialog inverted.
// The start reads every section to its end, so it ends at once naming the file and the section,
// where it once went on and showed the dialog without its objects.
TEST(FirstData, DamageInsideASectionEndsTheStartNamingTheSection) {
  struct Case {
    const char* section;
    std::function<void(std::vector<std::uint8_t>&, std::size_t offset, std::size_t size)> damage;
  };
  const Case cases[] = {
      {"dlgLevelUp",
       [](std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size) {
         std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset + size / 4), 4000, 0);
       }},
      {"dlgOptions",
       [](std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size) {
         const std::string key = "_intWidth";
         const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(offset + size / 2);
         const auto at = std::search(begin, bytes.end(), key.begin(), key.end());
         ASSERT_NE(at, bytes.end());
         at[static_cast<std::ptrdiff_t>(key.size())] ^= 0xFF;
         at[static_cast<std::ptrdiff_t>(key.size()) + 1] ^= 0xFF;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    wexo_test::AppSandbox sandbox;
    Wexo::testing::ScratchFolder folder{"wexo-first-data"};
    wexo_game_test::GameGlobalsReset globals;
    std::filesystem::copy(WEXO_FIRST_DATA_DIR, "data", std::filesystem::copy_options::recursive);
    std::vector<std::uint8_t> bytes = Wexo::testing::ReadFileBytes("data/resources.dtm");
    Wexo::LayoutHeaderWords header;
    ASSERT_TRUE(Wexo::ParseLayoutHeader(bytes.data(), bytes.size(), header));
    ASSERT_LE(std::uint64_t{header.directoryOffset} + header.sectionCount * Wexo::kLayoutDirectoryEntrySize,
              bytes.size());
    const auto directory = Wexo::ParseLayoutDirectory(bytes.data() + header.directoryOffset,
                                                      header.sectionCount * Wexo::kLayoutDirectoryEntrySize);
    const auto entry = std::find_if(directory.begin(), directory.end(),
                                    [&](const Wexo::LayoutSectionEntry& e) { return e.name == c.section; });
    ASSERT_NE(entry, directory.end());
    c.damage(bytes, entry->offset, entry->size);
    Wexo::testing::WriteFileBytes("data/resources.dtm", bytes);

    ::testing::internal::CaptureStderr();
    try {
      FirstDataApp doomed;
      ADD_FAILURE() << "no exit";
    } catch (const w32::ProcessExit& exit) {
      EXPECT_EQ(exit.code, 1u);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(sandbox.host.Boxes().size(), 1u);
    const std::string told = sandbox.host.Boxes()[0].textUtf8;
    EXPECT_EQ(told.rfind("The layout file data/resources.dtm is damaged: its section \"" + std::string(c.section) + "\"", 0),
              0u)
        << told;
    EXPECT_NE(err.find(told + "\n"), std::string::npos) << err;
  }
}

// Runs the generator into `folder`; its printed lines (it prints only when it wrote something).
std::string RunGenerator(const std::filesystem::path& folder, int& status,
                         const std::string& description = WEXO_SAMPLE_LAYOUT) {
  const std::string command = std::string("'") + WEXO_SAMPLEGEN + "' '" + folder.string() + "' '" +
                              description + "' " + WEXO_SAMPLE_OGG_SOUNDS + " 2>&1";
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

// The generator never writes a layout file the game refuses at its start: a description that
// builds one stops it with the fault, before any file is written.
TEST(SampleGenerator, StopsAtALayoutTheGameWouldRefuse) {
  Wexo::testing::ScratchFolder scratch{"wexo-samplegen"};
  Wexo::testing::WriteFileBytes("bad.layout", std::string_view("section mnMenu\n  node mnMenu 1 0\n    node spr 3 0\n"
                                                               "      _intWidth = wide\n"));
  int status = 0;
  const std::string printed = RunGenerator("out", status, "bad.layout");
  EXPECT_NE(status, 0);
  EXPECT_NE(printed.find("samplegen: bad.layout: the layout file it builds is damaged: its section \"mnMenu\""),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("a value of _intWidth that is not a whole number"), std::string::npos) << printed;
  EXPECT_FALSE(std::filesystem::exists("out/data/resources.dtm"));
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
