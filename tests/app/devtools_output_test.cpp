// The developer tools that leave something behind: numbered screenshots, the image dump with
// its index, thumbnails and pictures, the corner overlays on the screen, and the video
// statistics box.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/DevTools.h"
#include "display/DDImage.h"
#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "display/TextureGrid.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/testing/faults.h"
#include "platform/w32/crt_kernel.h"
#include "platform/w32/user.h"
#include "base/FileUtils.h"
#include "formats/ImageLib.h"
#include "base/StringUtils.h"
#include "tests/support/app/AppTestKit.h"

namespace {

namespace fs = std::filesystem;
using wexo_test::AppSandbox;
using wexo_test::TestApp;

// A missing file reads as an empty string, so comparing the result with a non-empty text also
// proves that the file exists. Binary mode keeps every byte, line ends included.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Points the data folder at a fresh folder of the sandbox for the test's length.
class DevToolsOutput : public ::testing::Test {
 protected:
  // The global folder is remembered first, because each test redirects it. The path ends in a
  // slash, since the tests append folder and file names to it directly.
  void SetUp() override {
    previousDataFolder_ = Wexo::gDataFolder;
    data = sandbox.scratch.path() + "/data/";
    fs::create_directories(data);
    Wexo::gDataFolder = data;
  }
  // Runs after a failed ASSERT too, so the redirected folder cannot leak into later tests.
  void TearDown() override { Wexo::gDataFolder = previousDataFolder_; }

  // An application with its window and display opened, drawing through the 3D renderer when
  // asked.
  std::unique_ptr<TestApp> OpenApp(bool hardware = false) {
    auto app = std::make_unique<TestApp>();
    app->commandLineGiven = true;
    app->registryKey = "WexoDevToolsTest";
    // The setting has to be stored before Init, and after the registry key is chosen, for start-up
    // to find it.
    if (hardware) app->StoreSettingBool("Is3D", true);
    app->Init();
    // Set again after Init, so that dumps and screenshots land in the fixture's folder whatever
    // start-up left in the global.
    Wexo::gDataFolder = data;
    return app;
  }

  AppSandbox sandbox;
  std::string data;

 private:
  std::string previousDataFolder_;
};

TEST(ScreenshotNames, TheNumberAfterTheImagePrefixInAnyCase) {
  struct Case {
    const char* name;
    int number;
  };
  // The digits must follow the prefix directly and end at the first other character, so
  // "Image12x.png" gives 12 while "image-4.png" gives -1. 2147483646 is the largest number
  // accepted: the one after it still fits an int, whereas the successor of 2147483647 would not.
  const std::vector<Case> cases = {
      {"image1.png", 1},          {"image7.png", 7},          {"IMAGE9.PNG", 9},
      {"Image12x.png", 12},       {"shot.png", -1},           {"image.png", -1},
      {"image-4.png", -1},        {"imagex3.png", -1},        {"img5.png", -1},
      {"image2147483646.png", 2147483646},                    {"image2147483647.png", -1},
      {"image99999999999999999999.png", -1},                  {"", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wexo::ScreenshotNumber(c.name), c.number) << c.name;
  }
}

TEST_F(DevToolsOutput, AScreenshotTakesTheNextNumberAndHoldsTheScreenPixels) {
  auto app = OpenApp();
  Wexo::DDImage* screen = app->display->GetBackBufferImage();
  ASSERT_NE(screen, nullptr);
  {
    Wexo::Graphics g(screen);
    g.SetColor(Wexo::Color(0x20, 0x40, 0x80));
    g.FillRect(0, 0, screen->mWidth, screen->mHeight);
    // The yellow rectangle starts at (5, 7), so the pixel at row 7, column 5 is its top left
    // corner and pixel 0 stays background. The checks at the end rely on both.
    g.SetColor(Wexo::Color(0xFF, 0xFF, 0x00));
    g.FillRect(5, 7, 30, 20);
  }
  const std::string folder = data + "_screenshots/";

  struct Case {
    std::vector<const char*> present;
    const char* expected;
  };
  // The cases build on each other, as files stay in the folder from one to the next. The first
  // must list no files, because its screenshot is what creates the folder. In the last,
  // image2147483647.png counts as unnumbered, so the highest number is still the 10 written just
  // before and 11 follows.
  const std::vector<Case> cases = {
      {{}, "image1.png"},
      {{"image7.png", "shot.png"}, "image8.png"},
      {{"IMAGE9.PNG"}, "image10.png"},
      {{"image2147483647.png"}, "image11.png"},
  };
  for (const Case& c : cases) {
    for (const char* name : c.present) std::ofstream(folder + name) << "x";
    // Any value but zero would do; it makes the reset checked below visible.
    app->updateAccumulator = 150;
    EXPECT_TRUE(app->HandleDebugKey(w32::VK_F11));
    SCOPED_TRACE(c.expected);
    ASSERT_TRUE(fs::exists(folder + c.expected));
    EXPECT_EQ(app->updateAccumulator, 0) << "the timing is re-synchronised";
  }
  EXPECT_EQ(ReadFile(folder + "IMAGE9.PNG"), "x") << "never overwritten through the resolver";

  // The file comes from the first case. It is compared with the back buffer as it stands after all
  // four, so this also shows that taking screenshots leaves the screen's colours alone.
  std::unique_ptr<ImageLib::Image> shot(ImageLib::DecodePng(folder + "image1.png"));
  ASSERT_NE(shot, nullptr);
  ASSERT_EQ(shot->mWidth, screen->mWidth);
  ASSERT_EQ(shot->mHeight, screen->mHeight);
  const std::uint32_t* expected = screen->GetPixels();
  ASSERT_NE(expected, nullptr);
  int differing = 0;
  for (int i = 0; i < shot->mWidth * shot->mHeight; ++i) {
    // The top byte is forced to FF on both sides, so only the colour bits can differ.
    differing += (shot->mBits[i] | 0xFF000000u) != (expected[i] | 0xFF000000u) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0);
  // The screen keeps the desktop's format, so the colours come back as that format holds them.
  const std::uint32_t yellow = shot->mBits[7 * shot->mWidth + 5];
  // The limits leave room for a 16-bit screen: a full channel kept in five bits may come back as
  // 0xF8, which passes, while a swapped or lost channel does not.
  EXPECT_GE(yellow >> 16 & 0xFF, 0xF0u);
  EXPECT_GE(yellow >> 8 & 0xFF, 0xF0u);
  EXPECT_LE(yellow & 0xFF, 0x10u);
  // The background differs from the rectangle, so the picture is not one flat colour.
  EXPECT_NE(shot->mBits[0], yellow);
  EXPECT_TRUE(sandbox.host.Boxes().empty());
}

TEST_F(DevToolsOutput, AScreenshotIntoAnUnusableFolderLeavesNothing) {
  auto app = OpenApp();
  // A file where the folder should be: the folder cannot be made, nothing can be written.
  std::ofstream(data + "_screenshots") << "not a folder";
  app->TakeScreenshot();
  EXPECT_EQ(ReadFile(data + "_screenshots"), "not a folder");
  std::vector<std::string> names;
  // Lists everything in the data folder, so a partial file written beside the blocked folder would
  // be noticed as well.
  for (const auto& entry : fs::directory_iterator(data)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"_screenshots"}) << "no stray or partial file";
  EXPECT_TRUE(sandbox.host.Boxes().empty());

  // Without a display there is no screen to take.
  fs::remove(data + "_screenshots");
  // Never initialised, so it has no display. The blocking file is removed first; otherwise the
  // missing screenshot would prove nothing about the display.
  TestApp bare;
  bare.TakeScreenshot();
  EXPECT_FALSE(fs::exists(data + "_screenshots/image1.png"));
}

// Images of the application's image set, by size: 128 x 64 with columns of distinct colours,
// 64 x 32 in the palette form, 16 x 16, and one without pixels.
struct DumpImages {
  // The images register with the application in the order the members are declared. An object of
  // this type must be declared after its application, so that the images are destroyed first.
  explicit DumpImages(TestApp& app)
      : large(&app), palette(&app), small(&app), empty(&app) {
    std::vector<std::uint32_t> pixels(128 * 64);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 128; ++x) {
        // Odd columns carry a red ramp, even ones are blue: a thumbnail of the wrong columns
        // shows blue, one a column off shows another red.
        pixels[y * 128 + x] = x % 2 == 1 ? 0xFF000000u | static_cast<std::uint32_t>(2 * x) << 16
                                         : 0xFF0000FFu;
      }
    }
    large.SetPixels(pixels.data(), 128, 64);
    large.mFilePath = "images/large.png";
    // This call and the next account for the Volatile, Forced and HasAlpha cells of the first row.
    // All the pixels are opaque, so HasAlpha comes from the flag and not from the content.
    large.SetTransient(true);
    large.SetTransparencyFlags(false, true);

    // Few colours, so the image can take the palette form: 64 x 32 index bytes plus 256 palette
    // entries of 4 bytes make the 3,072 bytes in the index.
    std::vector<std::uint32_t> twoColours(64 * 32, 0xFF00FF00u);
    twoColours[0] = 0xFFFF0000u;
    palette.SetPixels(twoColours.data(), 64, 32);
    palette.ConvertToPalette();

    std::vector<std::uint32_t> grey(16 * 16, 0xFF808080u);
    small.SetPixels(grey.data(), 16, 16);
  }
  Wexo::MemoryImage large;
  Wexo::MemoryImage palette;
  Wexo::MemoryImage small;
  Wexo::MemoryImage empty;
};

TEST_F(DevToolsOutput, TheImageDumpWritesItsIndexPicturesAndThumbnails) {
  // Left without Init, so it has no display and its image set holds just the four images below.
  // The exact count and the full index text depend on that.
  TestApp app;
  // A link left in an old dump goes with it; what it points to stays.
  const std::string outside = sandbox.scratch.path() + "/keep.txt";
  std::ofstream(outside) << "keep";
  fs::create_directories(data + "_dump");
  // A clean-up that followed links would delete or empty the file outside the dump folder; the
  // checks after the dump tell the two apart.
  fs::create_symlink(outside, data + "_dump/link");
  std::ofstream(data + "_dump/img0009.png") << "old";

  DumpImages images(app);
  ASSERT_EQ(app.CountRegisteredImages(), 4u);
  ASSERT_EQ(images.palette.mBits, nullptr) << "the palette form stands in for the pixels";
  // F11 alone takes a screenshot: without a display there is none, and no file.
  EXPECT_TRUE(app.HandleDebugKey(w32::VK_F11));
  // Shift turns the same key from a screenshot into the image dump.
  app.shiftDown = true;
  EXPECT_TRUE(app.HandleDebugKey(w32::VK_F11));

  // The dump clears its old folder before writing: the link and the stale picture are gone, but
  // the link's target keeps its content.
  EXPECT_EQ(ReadFile(outside), "keep");
  EXPECT_FALSE(fs::is_symlink(data + "_dump/link"));
  EXPECT_FALSE(fs::exists(data + "_dump/img0009.png"));

  // The time is asked for again after the dump, so the comparison needs a clock whose text has not
  // changed in between. Rows run from the largest image to the smallest. The total is 128 x 64 x 4
  // = 32,768, plus 3,072, plus 16 x 16 x 4 = 1,024, plus 0, which gives 36,864; the mBits column
  // adds only the first and third, 33,792.
  const std::string expected =
      "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>" + w32::AscLocalTime() +
      "</B></FONT><BR>Total Image Allocation: 36,864 bytes<BR>"
      "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>"
      "<TR><TD><A HREF=img0000.png><IMG SRC=thumb0000.jpg WIDTH=64 HEIGHT=64></A></TD>"
      "<TD ALIGN=RIGHT>128 x 64<BR>32,768 bytes</TD><TD>mBits<BR>32,768</TD>"
      "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>Volatile</TD><TD>Forced</TD>"
      "<TD>HasAlpha</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
      "<TD>images/large.png</TD></TR>"
      "<TR><TD><A HREF=img0001.png><IMG SRC=thumb0001.jpg WIDTH=64 HEIGHT=64></A></TD>"
      "<TD ALIGN=RIGHT>64 x 32<BR>3,072 bytes</TD><TD>&nbsp;</TD><TD>Palletized<BR>3,072</TD>"
      "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD></TR>"
      "<TR><TD><A HREF=img0002.png><IMG SRC=thumb0002.jpg WIDTH=64 HEIGHT=64></A></TD>"
      "<TD ALIGN=RIGHT>16 x 16<BR>1,024 bytes</TD><TD>mBits<BR>1,024</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD></TR>"
      "<TR><TD><A HREF=img0003.png><IMG SRC=thumb0003.jpg WIDTH=64 HEIGHT=64></A></TD>"
      "<TD ALIGN=RIGHT>0 x 0<BR>0 bytes</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD></TR>"
      "<TR><TD>Totals</TD><TD ALIGN=RIGHT>36,864</TD><TD>33,792</TD><TD>3,072</TD><TD>0</TD>"
      "<TD>0</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>0</TD>"
      "<TD>0</TD><TD>0</TD><TD>&nbsp;</TD></TR>"
      "</TABLE></CENTER></BODY></HTML>";
  EXPECT_EQ(ReadFile(data + "_dump/imagelist.html"), expected);

  std::unique_ptr<ImageLib::Image> whole(ImageLib::DecodePng(data + "_dump/img0000.png"));
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(whole->mWidth, 128);
  ASSERT_EQ(whole->mHeight, 64);
  // PNG loses nothing, so the pixels must match exactly, alpha included. The JPEG thumbnails below
  // can only be compared within a tolerance.
  EXPECT_TRUE(std::equal(whole->mBits, whole->mBits + 128 * 64, images.large.mBits));

  std::unique_ptr<ImageLib::Image> thumb(ImageLib::DecodeJpeg(data + "_dump/thumb0000.jpg"));
  ASSERT_NE(thumb, nullptr);
  ASSERT_EQ(thumb->mWidth, 64);
  ASSERT_EQ(thumb->mHeight, 64);
  for (int c = 0; c < 64; ++c) {
    // Row 32 lies in the middle of the 64 x 64 thumbnail. The source rows are all alike, so any
    // row would show the same ramp.
    const std::uint32_t pixel = thumb->mBits[32 * 64 + c];
    const int red = static_cast<int>(pixel >> 16 & 0xFF);
    const int blue = static_cast<int>(pixel & 0xFF);
    // Source column 2c + 1 has red 2 x (2c + 1); the exact mapping is the table's below, this
    // shows that it reaches the file.
    EXPECT_NEAR(red, 4 * c + 2, 8) << "column " << c;
    // Even source columns are pure blue, 255, so sampling one, or averaging it with its neighbour,
    // would go far beyond this limit.
    EXPECT_LT(blue, 24) << "column " << c;
  }
  // The image had no mBits when it was dumped, so a thumbnail that decodes shows that its pixels
  // were obtained from the palette form.
  std::unique_ptr<ImageLib::Image> paletteThumb(ImageLib::DecodeJpeg(data + "_dump/thumb0001.jpg"));
  ASSERT_NE(paletteThumb, nullptr);
  EXPECT_TRUE(fs::exists(data + "_dump/img0002.png"));
  EXPECT_FALSE(fs::exists(data + "_dump/img0003.png")) << "an image without pixels has no files";
  EXPECT_FALSE(fs::exists(data + "_dump/thumb0003.jpg"));
  EXPECT_TRUE(sandbox.host.Boxes().empty());
}

TEST(DumpThumbnail, EachPositionSamplesTheMiddleOfItsShare) {
  struct Case {
    int index;
    int size;
    int source;
  };
  // A thumbnail has 64 positions, and position i covers the source from i x size / 64 to (i + 1) x
  // size / 64; the middle is rounded down. Position 10 of 128 covers 20 to 22 and gives 21.
  // Position 4 of 16 covers 1 to 1.25 and gives 1. Sources smaller than 64 repeat pixels, and the
  // result stays below the size even for a size of 1.
  const std::vector<Case> cases = {
      {0, 128, 1}, {63, 128, 127}, {10, 128, 21}, {0, 64, 0}, {63, 64, 63},
      {0, 16, 0},  {3, 16, 0},     {4, 16, 1},    {63, 16, 15}, {0, 1, 0}, {63, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wexo::ThumbnailSource(c.index, c.size), c.source) << c.index << " of " << c.size;
  }
}

// A demo link that reports a recording of a given length.
class LengthDemo : public wexo_test::FakeDemo {
 public:
  int TotalUpdates() override { return total; }
  int total = 0;
};

TEST_F(DevToolsOutput, OverlaysMeasureAndShowTheirTexts) {
  auto app = OpenApp();
  Wexo::DevOverlayState& overlays = app->DevOverlays();

  SCOPED_TRACE("frame rate: 0 right after switching on, then frames per measured second");
  // The request makes the next draw start a new measurement. That draw itself is not counted as a
  // frame.
  app->fpsResetRequested = true;
  app->DrawFpsOverlay();
  EXPECT_EQ(overlays.cornerText, "FPS: 0");
  // 56 frames of 17 ms make 952 ms, just short of a second, so the text must not change yet.
  for (int frame = 1; frame < 57; ++frame) {
    sandbox.clock.Advance(17);
    app->DrawFpsOverlay();
  }
  EXPECT_EQ(overlays.cornerText, "FPS: 0") << "not a whole second yet";
  // The remaining 48 ms complete exactly 1000 ms. The 56 frames of the loop and this one give 57.
  sandbox.clock.Advance(1000 - 56 * 17);
  app->DrawFpsOverlay();
  EXPECT_EQ(overlays.cornerText, "FPS: 57");
  // At 50 ms a frame, the 20th frame completes a second and sets the text. The other 10 fill only
  // half of the next one, so the text stays at 20.
  for (int frame = 0; frame < 30; ++frame) {
    sandbox.clock.Advance(50);
    app->DrawFpsOverlay();
  }
  EXPECT_EQ(overlays.cornerText, "FPS: 20");

  SCOPED_TRACE("mouse position: where the widgets last saw the pointer");
  app->overlayShown = true;
  app->overlayKind = 1;
  app->widgets().MouseMove(123, -4);
  app->RefreshDevOverlays();
  EXPECT_EQ(overlays.cornerText, "123,-4");

  SCOPED_TRACE("demo time: what is left, refreshed after 1000 ms / speed");
  auto link = std::make_unique<LengthDemo>();
  // The application takes over the link below; the plain pointer lets the test set the length
  // afterwards and is valid only while the application keeps the link.
  LengthDemo* demo = link.get();
  app->SetDemoLink(std::move(link));
  // An update stands for 10 ms, so 10000 updates left read as 100 seconds, 1:40.
  demo->total = 10000;
  app->playingDemo = true;
  app->updateCount = 0;
  app->DrawDemoTimeOverlay();
  EXPECT_EQ(overlays.demoTimeText, "00:01:40");
  // Speed 2 halves the refresh interval to 500 ms. It does not shorten the time shown: the 9000
  // updates left still read as 90 seconds. After 499 ms the old text must stand although
  // updateCount has already moved.
  app->speed = 2;
  app->updateCount = 1000;
  sandbox.clock.Advance(499);
  app->DrawDemoTimeOverlay();
  EXPECT_EQ(overlays.demoTimeText, "00:01:40");
  sandbox.clock.Advance(1);
  app->DrawDemoTimeOverlay();
  EXPECT_EQ(overlays.demoTimeText, "00:01:30");
  // One update past the recording's end would leave -1; the text stops at zero instead of going
  // negative.
  app->updateCount = 10001;
  sandbox.clock.Advance(500);
  app->DrawDemoTimeOverlay();
  EXPECT_EQ(overlays.demoTimeText, "00:00:00") << "past the end";
  app->playingDemo = false;
}

TEST_F(DevToolsOutput, OverlayPicturesSitInTheBottomRightCorner) {
  auto app = OpenApp();
  Wexo::DDImage* screen = app->display->GetBackBufferImage();
  ASSERT_NE(screen, nullptr);
  auto link = std::make_unique<LengthDemo>();
  // 500 updates of 10 ms make the 00:00:05 expected below.
  link->total = 500;
  app->SetDemoLink(std::move(link));
  app->playingDemo = true;
  app->loadCompleted = true;
  app->overlayShown = true;
  app->overlayKind = 0;
  app->fpsResetRequested = true;
  // Paints the whole screen white while the widgets render, so black pixels found afterwards
  // belong to the overlay pictures, which must therefore be drawn later than the widgets.
  app->widgets().onRender = [&] {
    Wexo::Graphics g(screen);
    g.SetColor(Wexo::Color(255, 255, 255));
    g.FillRect(0, 0, screen->mWidth, screen->mHeight);
  };
  ASSERT_TRUE(app->DrawDirtyWidgets());
  app->playingDemo = false;

  Wexo::DevOverlayState& overlays = app->DevOverlays();
  ASSERT_NE(overlays.cornerImage, nullptr);
  ASSERT_NE(overlays.demoTimeImage, nullptr);
  EXPECT_EQ(overlays.cornerText, "FPS: 0");
  EXPECT_EQ(overlays.demoTimeText, "00:00:05");
  const int w = app->width;
  const int h = app->height;
  const int cornerHeight = overlays.cornerImage->mHeight;
  const int demoHeight = overlays.demoTimeImage->mHeight;
  EXPECT_EQ(overlays.cornerImage->mWidth, 50);
  EXPECT_GT(cornerHeight, 4);

  const std::uint32_t* pixels = screen->GetPixels();
  ASSERT_NE(pixels, nullptr);
  // Ignores the top byte, which carries no colour. The coordinates are not checked, so they must
  // lie on the screen.
  auto black = [&](int x, int y) { return (pixels[y * screen->mWidth + x] & 0xFFFFFFu) == 0; };
  struct Probe {
    int x;
    int y;
    bool black;
  };
  // The frame-rate picture keeps 10 pixels from the right and bottom edges, and the demo time sits
  // above it with a gap of 5 rows. On a screen 640 wide, the 50-pixel picture covers columns 580
  // to 629.
  const int cornerTop = h - cornerHeight - 10;
  const int demoTop = cornerTop - demoHeight - 5;
  // Each black probe on an edge is paired with a white one just outside it, so a shift by a single
  // pixel fails. The last one lies in the gap between the two pictures.
  const std::vector<Probe> probes = {
      {w - 60, cornerTop, true},           {w - 11, h - 11, true},
      {w - 61, cornerTop, false},          {w - 10, h - 11, false},
      {w - 60, cornerTop - 1, false},      {w - 60, h - 10, false},
      {w - 60, demoTop, true},             {w - 11, demoTop + demoHeight - 1, true},
      {w - 60, demoTop - 1, false},        {w - 60, demoTop + demoHeight, false},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(black(p.x, p.y), p.black) << p.x << "," << p.y;
  }
  // The text itself: white pixels inside the black frame-rate picture.
  int white = 0;
  for (int y = cornerTop; y < h - 10; ++y) {
    for (int x = w - 60; x < w - 10; ++x) white += black(x, y) ? 0 : 1;
  }
  EXPECT_GT(white, 0);
}

TEST_F(DevToolsOutput, ShiftF8SwitchesTheRendererAndReportsTheMode) {
  auto app = OpenApp();
  ASSERT_FALSE(app->IsHardwareDrawing());
  // The second round starts from the state the first one left, so the two together show that the
  // key toggles in both directions.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    app->shiftDown = true;
    EXPECT_TRUE(app->HandleDebugKey(w32::VK_F8));
    app->shiftDown = false;
    EXPECT_EQ(app->IsHardwareDrawing(), on);
    const auto boxes = sandbox.host.Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().captionUtf8, "Mode Switch");
    EXPECT_EQ(boxes.back().textUtf8, on ? "3D-Mode: ON" : "3D-Mode: OFF");
  }
}

TEST_F(DevToolsOutput, VideoStatsDescribeTheDisplayAndTheImages) {
  auto app = OpenApp();
  // The tester's two texts decide the wording under test, so one is supplied when the display has
  // none.
  if (app->display->mD3DTester == nullptr) app->display->mD3DTester = new Wexo::D3DTester();
  Wexo::D3DTester& tester = *app->display->mD3DTester;
  Wexo::MemoryImage extra(app.get());

  struct Case {
    const char* failure;
    const char* warning;
    bool failVideoMemory;
    const char* support;
    const char* memory;
  };
  // A failure reason gives Unsupported, a warning alone gives Supported, and neither gives
  // Recommended. The last case also makes the memory query fail, which must show as 0/0 rather
  // than stop the box from appearing.
  const std::vector<Case> cases = {
      {"no renderer", "", false, "Unsupported", "65,536/262,144"},
      {"", "slow card", false, "Supported", "65,536/262,144"},
      {"", "", true, "Recommended", "0/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.support);
    tester.mFailureReason = c.failure;
    tester.mWarning = c.warning;
    const std::size_t boxes = sandbox.host.Boxes().size();
    // Counted now instead of written as a number, since the application may hold images of its own
    // besides the extra one.
    const int images = static_cast<int>(app->CountRegisteredImages());
    app->updateAccumulator = 150;
    {
      // A pointer, because the failure is wanted in one case only but has to last through the key
      // press. It ends with this block, so later calls are not affected.
      std::unique_ptr<w32::testing::FailDirectDrawCall> failing;
      if (c.failVideoMemory) {
        failing = std::make_unique<w32::testing::FailDirectDrawCall>(
            w32::testing::DDCall::GetAvailableVidMem, w32::DDERR_GENERIC);
      }
      EXPECT_TRUE(app->HandleDebugKey(w32::VK_F8));
    }
    const auto shown = sandbox.host.Boxes();
    // Exactly one box more than before: a failed memory query must not raise a message of its own.
    ASSERT_EQ(shown.size(), boxes + 1);
    EXPECT_EQ(shown.back().captionUtf8, "Video Stats");
    EXPECT_EQ(shown.back().type, 0u);
    // Nothing is drawn through the 3D renderer here, so the texture lines are all zero, yet every
    // format is still listed.
    EXPECT_EQ(shown.back().textUtf8,
              std::string("3D-Mode is Off (3D is ") + c.support + " on this system)\r\n\r\n" +
                  "Num Images: " + std::to_string(images) + "\r\n" +
                  "Num Sounds: 0\r\n"
                  "Video Memory: " + c.memory + " KB\r\n"
                  "Texture Memory: 0 KB\r\n"
                  "A8R8G8B8: 0 - 0 KB\r\n"
                  "A4R4G4B4: 0 - 0 KB\r\n"
                  "R5G6B5: 0 - 0 KB\r\n"
                  "Palette8: 0 - 0 KB\r\n");
    EXPECT_EQ(app->updateAccumulator, 0);
  }
}

// Images of a 3D display, each with the texture grid its content and hints give it on a device
// offering all four formats: an opaque one (R5G6B5), a translucent one (A8R8G8B8), a
// translucent one asking for 16 bits (A4R4G4B4), one whose pixels were dropped for its
// textures, one in the palette form (Palette8), and one never drawn (no textures).
struct TexturedImages {
  TexturedImages(TestApp& app, Wexo::D3DInterface& renderer)
      : opaque(&app), translucent(&app), fourBit(&app), purged(&app), palette(&app),
        plain(&app) {
    Fill(opaque, 100, 100, 0xFF336699u);
    Fill(translucent, 100, 100, 0x80FFFFFFu);
    Fill(fourBit, 60, 60, 0x80204060u);
    // Hints such as this one and mPurgeBits must be set before PrepareImage, which chooses the
    // format and drops the pixels.
    fourBit.mTextureFlags = Wexo::TEXFLAG_A4R4G4B4;
    Fill(purged, 40, 20, 0x80000000u);
    // Gives each pixel its own value, its index, so pixels read back from the textures can be told
    // apart by position.
    for (int i = 0; i < 40 * 20; ++i) purged.mBits[i] |= static_cast<std::uint32_t>(i);
    purged.mPurgeBits = true;
    Fill(palette, 64, 32, 0xFF00FF00u);
    palette.mBits[0] = 0xFFFF0000u;
    palette.ConvertToPalette();
    Fill(plain, 16, 16, 0xFF808080u);
    // The plain image is left out on purpose and stays without textures. The check is an EXPECT
    // because ASSERT returns from its function, which a constructor does not allow.
    for (Wexo::MemoryImage* image : {&opaque, &translucent, &fourBit, &purged, &palette}) {
      EXPECT_TRUE(renderer.PrepareImage(image));
    }
  }
  static void Fill(Wexo::MemoryImage& image, int width, int height, std::uint32_t colour) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, colour);
    image.SetPixels(pixels.data(), width, height);
  }
  Wexo::MemoryImage opaque;
  Wexo::MemoryImage translucent;
  Wexo::MemoryImage fourBit;
  Wexo::MemoryImage purged;
  Wexo::MemoryImage palette;
  Wexo::MemoryImage plain;
};

// The text from `first` to the end of the box.
std::string From(const std::string& text, const std::string& first) {
  // An absent text gives an empty string, which fails the comparison instead of throwing from
  // substr.
  const std::size_t at = text.find(first);
  return at == std::string::npos ? "" : text.substr(at);
}

TEST_F(DevToolsOutput, TextureFiguresComeFromTheRenderersGrids) {
  auto app = OpenApp(true);
  ASSERT_TRUE(app->IsHardwareDrawing());
  ASSERT_NE(app->display->mD3DInterface, nullptr);
  Wexo::D3DInterface& renderer = *app->display->mD3DInterface;
  // Start-up draws nothing through the renderer, so the figures below are these images' own.
  ASSERT_TRUE(renderer.mTexturedImages.empty());
  TexturedImages images(*app, renderer);
  ASSERT_EQ(images.purged.mBits, nullptr) << "the textures stand in for the dropped pixels";
  ASSERT_EQ(images.palette.mBits, nullptr);

  SCOPED_TRACE("video statistics: all textures, then images and KB per format");
  // Must come before shiftDown is set, because F8 with shift switches the renderer instead of
  // showing the statistics.
  EXPECT_TRUE(app->HandleDebugKey(w32::VK_F8));
  ASSERT_FALSE(sandbox.host.Boxes().empty());
  const std::string stats = sandbox.host.Boxes().back().textUtf8;
  // rfind with position 0 can only match at the start, so this tests the beginning of the text.
  // The rest of that line depends on the display and is left open.
  EXPECT_EQ(stats.rfind("3D-Mode is On (", 0), 0u) << stats;
  // 128 x 128 x 2 + 128 x 128 x 4 + 64 x 64 x 2 + 64 x 32 x 4 + (64 x 32 + 1024) bytes.
  EXPECT_EQ(From(stats, "Texture Memory"),
            "Texture Memory: 115 KB\r\n"
            "A8R8G8B8: 2 - 72 KB\r\n"
            "A4R4G4B4: 1 - 8 KB\r\n"
            "R5G6B5: 1 - 32 KB\r\n"
            "Palette8: 1 - 3 KB\r\n");

  SCOPED_TRACE("image dump: the texture cell and its total, sizes counting the textures");
  app->shiftDown = true;
  EXPECT_TRUE(app->HandleDebugKey(w32::VK_F11));
  const std::string html = ReadFile(data + "_dump/imagelist.html");
  // Each row from its size cell on; the other images of the set come before or between them.
  const std::vector<std::string> rows = {
      "<TD ALIGN=RIGHT>100 x 100<BR>105,536 bytes</TD><TD>mBits<BR>40,000</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD><TD>Texture<BR>A8R8G8B8<BR>65,536</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
      "<TD>HasAlpha</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD></TR>",
      "<TD ALIGN=RIGHT>100 x 100<BR>72,768 bytes</TD><TD>mBits<BR>40,000</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD><TD>Texture<BR>R5G6B5<BR>32,768</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD></TR>",
      "<TD ALIGN=RIGHT>60 x 60<BR>22,592 bytes</TD><TD>mBits<BR>14,400</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD><TD>Texture<BR>A4R4G4B4<BR>8,192</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
      "<TD>HasAlpha</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD></TR>",
      "<TD ALIGN=RIGHT>40 x 20<BR>8,192 bytes</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
      "<TD>Texture<BR>A8R8G8B8<BR>8,192</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>HasAlpha</TD>"
      "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD></TR>",
      "<TD ALIGN=RIGHT>64 x 32<BR>6,144 bytes</TD><TD>&nbsp;</TD><TD>Palletized<BR>3,072</TD>"
      "<TD>&nbsp;</TD><TD>Texture<BR>Palette8<BR>3,072</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD></TR>",
      "<TD ALIGN=RIGHT>16 x 16<BR>1,024 bytes</TD><TD>mBits<BR>1,024</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
      "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD></TR>",
  };
  std::size_t previous = 0;
  for (const std::string& row : rows) {
    const std::size_t at = html.find(row);
    ASSERT_NE(at, std::string::npos) << row << "\nin\n" << html;
    EXPECT_GT(at, previous) << "largest first: " << row;
    previous = at;
  }
  // The texture column's total, the fourth of the sizes.
  EXPECT_NE(html.find("<TD>Totals</TD>"), std::string::npos);
  const std::string totals = From(html, "<TD>Totals</TD>");
  std::vector<std::string> cells;
  // Only plain cells match, so the right-aligned grand total is skipped. Cell 0 is the word
  // Totals, cells 1 to 3 are the sizes before the textures, and cell 4 is the texture total.
  for (std::size_t at = totals.find("<TD>"); at != std::string::npos;
       at = totals.find("<TD>", at + 1)) {
    cells.push_back(totals.substr(at + 4, totals.find("</TD>", at) - at - 4));
  }
  ASSERT_GE(cells.size(), 5u);
  EXPECT_EQ(cells[4], "117,760");

  SCOPED_TRACE("the dump leaves every image in the form it had");
  // The dump needs the pixels of these images to write their pictures, yet must not leave them
  // behind, or the images would take more memory after a dump than before.
  EXPECT_EQ(images.purged.mBits, nullptr);
  EXPECT_EQ(images.palette.mBits, nullptr);
  EXPECT_NE(images.palette.mPalette, nullptr);
  // Preparing again finds nothing changed, so the figures stay.
  EXPECT_TRUE(renderer.PrepareImage(&images.palette));
  EXPECT_EQ(Wexo::TextureUseOf(images.palette).format, Wexo::TEXFMT_PALETTE8);
  // The dropped pixels reach the dump's picture from the textures.
  const std::size_t purgedRow = html.find(rows[3]);
  // The link stands before the size cell in its row, so the nearest one backwards belongs to the
  // purged image. Skipping the 8 characters of "<A HREF=" leaves a name of 11, such as
  // img0003.png.
  const std::size_t link = html.rfind("<A HREF=img", purgedRow);
  ASSERT_NE(link, std::string::npos);
  const std::string pictureName = html.substr(link + 8, 11);
  std::unique_ptr<ImageLib::Image> picture(ImageLib::DecodePng(data + "_dump/" + pictureName));
  ASSERT_NE(picture, nullptr) << pictureName;
  ASSERT_EQ(picture->mWidth, 40);
  ASSERT_EQ(picture->mHeight, 20);
  EXPECT_EQ(picture->mBits[0], 0x80000000u);
  // The last pixel carries index 799, so the first and last together show that the whole 40 x 20
  // area came back in place, without the padding of the larger texture.
  EXPECT_EQ(picture->mBits[40 * 20 - 1], 0x80000000u | (40 * 20 - 1));
}

TEST_F(DevToolsOutput, AGridWhoseBuildFailedCountsTheTexturesItHolds) {
  auto app = OpenApp(true);
  ASSERT_NE(app->display->mD3DInterface, nullptr);
  Wexo::D3DInterface& renderer = *app->display->mD3DInterface;
  Wexo::MemoryImage image(app.get());
  // Wide enough to need more than one texture piece, so that the build can fail halfway.
  TexturedImages::Fill(image, 600, 20, 0x80FFFFFFu);
  {
    // The second piece cannot be made: the grid keeps the first and has no format.
    w32::testing::FailDirectDrawCall failing(w32::testing::DDCall::CreateSurface,
                                             w32::DDERR_OUTOFVIDEOMEMORY, 1,
                                             w32::testing::SurfaceMatch::Texture(), 1);
    EXPECT_FALSE(renderer.PrepareImage(&image));
    EXPECT_EQ(failing.Failures(), 1);
  }
  const Wexo::TextureUse use = Wexo::TextureUseOf(image);
  // Format 0 with bytes above zero is the state under test: the build failed, but the piece
  // already made still takes up memory.
  ASSERT_EQ(use.format, 0);
  ASSERT_GT(use.bytes, 0);

  EXPECT_TRUE(app->HandleDebugKey(w32::VK_F8));
  ASSERT_FALSE(sandbox.host.Boxes().empty());
  // The kept piece counts in the overall figure but under no format, so here the lines per format
  // do not add up to the total.
  EXPECT_EQ(From(sandbox.host.Boxes().back().textUtf8, "Texture Memory"),
            "Texture Memory: " + std::to_string(use.bytes / 1024) + " KB\r\n"
            "A8R8G8B8: 0 - 0 KB\r\n"
            "A4R4G4B4: 0 - 0 KB\r\n"
            "R5G6B5: 0 - 0 KB\r\n"
            "Palette8: 0 - 0 KB\r\n");

  app->shiftDown = true;
  EXPECT_TRUE(app->HandleDebugKey(w32::VK_F11));
  const std::string bytes = Wexo::FormatThousands(use.bytes);
  // The dump's texture cell keeps its shape, with an empty format name between the two breaks and
  // the bytes after it.
  EXPECT_NE(ReadFile(data + "_dump/imagelist.html")
                .find("<TD>&nbsp;</TD><TD>Texture<BR><BR>" + bytes + "</TD>"),
            std::string::npos);
}

}  // namespace
