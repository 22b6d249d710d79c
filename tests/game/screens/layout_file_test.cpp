// The layout file: sections into flat object lists, the image and text tables, image counting,
// and the limits that keep hostile bytes harmless.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "game/player/PlayerProfile.h"
#include "game/screens/layout/KeyNamedText.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/layout/sSprite.h"
#include "graphics/MemoryImage.h"
#include "platform/testing/faults_host.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/LayoutFixtures.h"

namespace {

using Wexo::LayoutObjectList;
using Wexo::LayoutWriter;
using Wexo::testing::FakeLayoutImages;
using Wexo::testing::LoadFixtureLayout;

class LayoutFileTest : public ::testing::Test {
 protected:
  ~LayoutFileTest() override { Wexo::FreeObjectList(list); }

  Wexo::testing::ScratchFolder folder{"layout"};
  w32::testing::NullHostSession host;
  FakeLayoutImages images;
  LayoutObjectList list;
};

std::vector<std::string> Names(const LayoutObjectList& list) {
  std::vector<std::string> names;
  for (const Wexo::sObject* object : list) names.push_back(object->mName);
  return names;
}

TEST_F(LayoutFileTest, SectionIsFlatWithParentsAndOwner) {
  LayoutWriter writer;
  auto& root = writer.AddSection("mnA").Node("root", 1, 0);
  root.Child("child1", 2, 0).Child("grand", 6, 9);
  root.Child("child2", 4, 0);
  auto& parlor = writer.AddSection("Parlor").Node("", 0, 0);
  parlor.Prop("_intXResolution", "800").Prop("_intYResolution", "600");
  parlor.Prop("_strNameGame", "Game").Prop("_strVersion", "1.2").Prop("_strCompany", "Co");
  parlor.Child("ignored", 3, 0);
  ASSERT_TRUE(LoadFixtureLayout(writer));

  ASSERT_TRUE(Wexo::LoadLayoutSection("mnA", list));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"root", "child1", "grand", "child2"}));
  EXPECT_EQ(list[0]->mParent, nullptr);
  EXPECT_EQ(list[1]->mParent, list[0]);
  EXPECT_EQ(list[2]->mParent, list[1]);
  EXPECT_EQ(list[3]->mParent, list[0]);
  for (auto* object : list) {
    EXPECT_EQ(object->mOwnerList, &list);
    EXPECT_EQ(object->mFocusedChild, nullptr);
    EXPECT_TRUE(object->mVisible);
  }

  LayoutObjectList parlorList;
  ASSERT_TRUE(Wexo::LoadLayoutSection("Parlor", parlorList));
  ASSERT_EQ(parlorList.size(), 1u);
  auto* main = dynamic_cast<Wexo::sMain*>(parlorList[0]);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->mXResolution, 800);
  EXPECT_EQ(main->mYResolution, 600);
  EXPECT_EQ(main->mGameName, "Game");
  EXPECT_EQ(main->mVersion, "1.2");
  EXPECT_EQ(main->mCompany, "Co");
  EXPECT_EQ(main->mName, "");
  Wexo::FreeObjectList(parlorList);
}

TEST_F(LayoutFileTest, SectionLookUpAndSizes) {
  LayoutWriter writer;
  writer.AddSection("mnA").Node("mnA", 1, 0).Prop("_intX", "5");
  writer.AddSection("dup").Node("first", 1, 0);
  writer.AddSection("dup").Node("second", 1, 0);
  Wexo::LayoutBytes built;
  ASSERT_TRUE(writer.Build(built));
  // The directory's size field of the first section: 36 + 4 + 5 + 1.
  std::size_t sizeField = built.index.directoryEntries[0] + 28;
  EXPECT_EQ(built.bytes[sizeField], 46);
  ASSERT_TRUE(LoadFixtureLayout(writer));

  ASSERT_TRUE(Wexo::LoadLayoutSection("mnA", list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_NE(dynamic_cast<Wexo::sMenu*>(list[0]), nullptr);
  EXPECT_EQ(list[0]->mX, 0);  // a plain container reads no rectangle

  EXPECT_FALSE(Wexo::LoadLayoutSection("mna", list));
  EXPECT_FALSE(Wexo::LoadLayoutSection("nothing", list));
  EXPECT_EQ(list.size(), 1u);
  ASSERT_TRUE(Wexo::LoadLayoutSection("dup", list));
  EXPECT_EQ(list.back()->mName, "first");
}

TEST_F(LayoutFileTest, MissingFileLeavesEverythingEmpty) {
  EXPECT_FALSE(Wexo::LoadLayoutFileFrom("absent.dtm"));
  EXPECT_FALSE(Wexo::LoadLayoutSection("Parlor", list));
  EXPECT_EQ(Wexo::GetLayoutImage("any"), nullptr);
  EXPECT_EQ(Wexo::GetLayoutText("any"), "");
  EXPECT_EQ(Wexo::GetLayoutImageCount(), 0);
  EXPECT_EQ(Wexo::GetLayoutTextCount(), 0);
  EXPECT_TRUE(host.Boxes().empty());
}

TEST_F(LayoutFileTest, ImageTableInheritsAndConverts) {
  LayoutWriter writer;
  writer.AddSection("s").Node("s", 1, 0);
  writer.AddImageEntry({{"key", "a"}});
  writer.AddImageEntry(
      {{"key", "b"}, {"path", "img.v2.png"}, {"preload", "0"}, {"column", "3"}, {"row", "2"}});
  writer.AddImageEntry({{"key", "c"}, {"path", "noext"}, {"preload", "00"}, {"column", "0"}});
  writer.AddImageEntry({{"key", "d"}, {"preload", ""}});
  images.Add("img.v2", 30, 20);
  images.Add("noext", 10, 10);
  ASSERT_TRUE(LoadFixtureLayout(writer));

  struct Row {
    int index;
    const char* key;
    const char* path;
    bool preload;
    int column;
    int row;
  };
  const Row rows[] = {
      {0, "a", "", false, 0, 0},
      {1, "b", "img.v2.png", false, 3, 2},
      {2, "c", "noext", true, 0, 2},  // row inherited from the entry before
      {3, "d", "noext", true, 0, 2},
  };
  ASSERT_EQ(Wexo::GetLayoutImageCount(), 4);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    Wexo::LayoutImageEntry entry;
    ASSERT_TRUE(Wexo::GetLayoutImageEntry(row.index, entry));
    EXPECT_EQ(entry.key, row.key);
    EXPECT_EQ(entry.path, row.path);
    EXPECT_EQ(entry.preload, row.preload);
    EXPECT_EQ(entry.column, row.column);
    EXPECT_EQ(entry.row, row.row);
  }
  Wexo::Image* b = Wexo::GetLayoutImage("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->mFilePath, "img.v2");
  EXPECT_EQ(b->GetColumns(), 3);
  EXPECT_EQ(b->GetRows(), 2);
  Wexo::Image* c = Wexo::GetLayoutImage("c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->mFilePath, "noext");
  EXPECT_EQ(c->GetColumns(), 1);  // 0 read, 1 set on the image
  Wexo::LayoutImageEntry entry;
  ASSERT_TRUE(Wexo::GetLayoutImageEntry(2, entry));
  EXPECT_EQ(entry.column, 0);
  EXPECT_TRUE(host.Boxes().empty());
}

// The application's own image loading, as the game runs it: files decoded into memory images,
// so the palette form is the real one.
class LayoutFileAppImages : public ::testing::Test {
 protected:
  LayoutFileAppImages() : previousLoader(Wexo::SetLayoutImageLoader(nullptr)) {}
  ~LayoutFileAppImages() override {
    // The images go while the application that made them is still there.
    Wexo::LoadLayoutFileFrom("");
    Wexo::SetLayoutImageLoader(previousLoader);
  }

  wexo_game_test::GameTestApp game;
  Wexo::LayoutImageLoader previousLoader;
};

TEST_F(LayoutFileAppImages, LoadedImagesTakeTheEntryTilesAndThePaletteForm) {
  // Two colours fit a palette; 400 do not.
  wexo_game_test::WriteTgaFile("two.tga", 6, 4, [](int i) {
    return i % 2 == 0 ? 0xFFFF0000u : 0xFF0000FFu;
  });
  wexo_game_test::WriteTgaFile("rich.tga", 20, 20, [](int i) {
    return 0xFF000000u | static_cast<std::uint32_t>(i);
  });
  LayoutWriter writer;
  writer.AddSection("s").Node("s", 1, 0);
  writer.AddImageEntry(
      {{"key", "two"}, {"path", "two.png"}, {"preload", "1"}, {"column", "3"}, {"row", "0"}});
  writer.AddImageEntry(
      {{"key", "rich"}, {"path", "rich.png"}, {"preload", "0"}, {"column", "0"}, {"row", "2"}});
  ASSERT_TRUE(LoadFixtureLayout(writer));
  Wexo::LoadPreloadImages();

  struct Row {
    const char* key;
    int width;
    int columns;
    int rows;
    bool palette;
    std::uint32_t secondPixel;
  };
  const Row rows[] = {
      {"two", 6, 3, 1, true, 0xFF0000FFu},     // preloaded; row 0 set as 1
      {"rich", 20, 1, 2, false, 0xFF000001u},  // loaded on demand; column 0 set as 1
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    auto* image = dynamic_cast<Wexo::MemoryImage*>(Wexo::GetLayoutImage(row.key));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), row.width);
    EXPECT_EQ(image->GetColumns(), row.columns);
    EXPECT_EQ(image->GetRows(), row.rows);
    EXPECT_EQ(image->mPalette != nullptr, row.palette);
    const std::uint32_t* pixels = image->GetPixels();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[1], row.secondPixel);  // the palette form keeps the colours
  }
}

// The game's own layout names its pictures without an extension, and the loader reads such a
// name as any kind of picture: a file there that does not load is told by what is wrong with it,
// in its one line on stderr (no line of an image library's own, none again for a box the desktop
// cannot show) and in its box.
TEST_F(LayoutFileAppImages, ADamagedPictureIsToldByWhatIsWrongWithItsFile) {
  Wexo::testing::PngFixture png;
  png.width = png.height = 4;
  png.rows.assign(4 * 4 * 4, 0x55);
  const std::vector<std::uint8_t> wholePng = Wexo::testing::EncodePng(png);
  const std::string words = "back_menu, as text\n";
  const std::vector<std::uint8_t> text(words.begin(), words.end());
  struct Case {
    const char* what;
    const char* file;
    std::vector<std::uint8_t> bytes;
    const char* fault;
  };
  const Case cases[] = {
      {"a PNG of text", "data/images/back.png", text, "not a picture"},
      {"a PNG cut in half", "data/images/back.png", {wholePng.begin(), wholePng.begin() + wholePng.size() / 2}, "cut short"},
      {"an empty PNG", "data/images/back.png", {}, "empty"},
      {"a JPEG of text", "data/images/back.jpg", text, "not a picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("data/images");
    Wexo::testing::WriteFileBytes(c.file, c.bytes);
    LayoutWriter writer;
    writer.AddSection("s").Node("s", 1, 0);
    writer.AddImageEntry({{"key", "back"}, {"path", "data\\images\\back"}});
    ASSERT_TRUE(LoadFixtureLayout(writer));
    {
      w32::testing::FailMessageBoxDisplay noDesktop;
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(Wexo::GetLayoutImage("back"), nullptr);
      EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                "The picture " + std::string(c.file) + " (back) could not be loaded: it is " + c.fault + "\n");
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Wexo::GetLayoutImage("back"), nullptr);
    ::testing::internal::GetCapturedStderr();
    const auto boxes = game.sandbox.host.Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().textUtf8, "Not Found Item!\n" + std::string(c.file) + " - " + c.fault);
  }
}

TEST_F(LayoutFileTest, LookUpFailuresAndPreloadErrors) {
  LayoutWriter writer;
  writer.AddSection("s").Node("s", 1, 0);
  writer.AddImageEntry({{"key", "gone"}, {"path", "DATA\\gone.png"}, {"preload", "1"}});
  writer.AddImageEntry({{"key", std::string(400, 'k')}, {"path", "x.png"}, {"preload", "1"}});
  writer.AddImageEntry({{"key", "ok"}, {"path", "ok.png"}, {"preload", "1"}});
  writer.AddImageEntry({{"key", "splash"}, {"path", "DATA\\SPLASH.tga"}});
  writer.AddTextEntry({{"key", "t"}, {"text", "hello"}});
  images.Add("ok", 4, 4);
  ASSERT_TRUE(LoadFixtureLayout(writer));

  EXPECT_EQ(Wexo::GetLayoutImage("unknown"), nullptr);
  EXPECT_TRUE(host.Boxes().empty());
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Wexo::GetLayoutImage("gone"), nullptr);
  // A file that is there but holds no picture is named as the disk spells it, with what is wrong.
  Wexo::testing::WriteFileBytes("data/splash.tga", std::string());
  EXPECT_EQ(Wexo::GetLayoutImage("splash"), nullptr);
  const std::string said = ::testing::internal::GetCapturedStderr();
  for (const char* line : {"The picture DATA/gone.png (gone) could not be loaded: it is missing\n",
                           "The picture data/splash.tga (splash) could not be loaded: it is empty\n"}) {
    EXPECT_NE(said.find(line), std::string::npos) << said;
  }
  auto boxes = host.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(boxes[i].captionUtf8, "DATA/gone.png");
    EXPECT_EQ(boxes[i].textUtf8, "Not Found Item!\nDATA/gone.png - missing");
    EXPECT_EQ(boxes[i].owner, nullptr);
  }
  EXPECT_EQ(boxes[2].captionUtf8, "data/splash.tga");
  EXPECT_EQ(boxes[2].textUtf8, "Not Found Item!\ndata/splash.tga - empty");

  ::testing::internal::CaptureStderr();
  Wexo::LoadPreloadImages();
  ::testing::internal::GetCapturedStderr();
  boxes = host.Boxes();
  ASSERT_EQ(boxes.size(), 6u);
  EXPECT_EQ(boxes[3].captionUtf8, "Error");
  // The folder "data" is there now: a missing file's path takes its spelling as far as it goes.
  EXPECT_EQ(boxes[3].textUtf8, "gone - resource\n data/gone.png - missing");
  EXPECT_EQ(boxes[4].textUtf8.size(), 255u);
  EXPECT_EQ(boxes[5].textUtf8, "splash - resource\n data/splash.tga - empty");
  Wexo::LayoutImageEntry entry;
  ASSERT_TRUE(Wexo::GetLayoutImageEntry(2, entry));
  EXPECT_NE(entry.image, nullptr);  // went on after the failures

  EXPECT_EQ(Wexo::GetLayoutText("t"), "hello");
  EXPECT_EQ(Wexo::GetLayoutText("T"), "");
  Wexo::FreeLayoutFile();
  ASSERT_TRUE(Wexo::GetLayoutImageEntry(2, entry));
  EXPECT_EQ(entry.image, nullptr);
  EXPECT_EQ(Wexo::GetLayoutText("t"), "hello");
  EXPECT_FALSE(Wexo::LoadLayoutSection("s", list));
}

// A damaged layout file may name no file for a picture, or one of raw bytes: the layout file is
// what is at fault, and the message names it and shows the key readably.
TEST_F(LayoutFileTest, APictureTheLayoutNamesNoFileForIsToldAsTheLayoutFilesDamage) {
  LayoutWriter writer;
  writer.AddSection("s").Node("s", 1, 0);
  writer.AddImageEntry({{"key", "splash"}, {"path", ""}});
  writer.AddImageEntry({{"key", "bar\x01"}, {"path", std::string("\x02\x7F", 2)}});
  ASSERT_TRUE(LoadFixtureLayout(writer, "RESOURCES.DTM"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Wexo::GetLayoutImage("splash"), nullptr);
  EXPECT_EQ(Wexo::GetLayoutImage("bar\x01"), nullptr);
  const std::string said = ::testing::internal::GetCapturedStderr();
  for (const char* line : {"The picture (splash) could not be loaded: the layout file RESOURCES.DTM is damaged: it "
                           "names no file for it\n",
                           "The picture (bar\\x01) could not be loaded: the layout file RESOURCES.DTM is damaged: it "
                           "names no file for it\n"}) {
    EXPECT_NE(said.find(line), std::string::npos) << said;
  }
  const auto boxes = host.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].captionUtf8, "RESOURCES.DTM");
  EXPECT_EQ(boxes[0].textUtf8, "Not Found Item!\nsplash - the layout file RESOURCES.DTM is damaged");
  EXPECT_EQ(boxes[1].textUtf8, "Not Found Item!\nbar\\x01 - the layout file RESOURCES.DTM is damaged");
}

TEST_F(LayoutFileTest, ImagesAreCountedPerUser) {
  LayoutWriter writer;
  writer.AddSection("s").Node("s", 1, 0);
  writer.AddImageEntry({{"key", "a"}, {"path", "a.png"}, {"preload", "0"}});
  writer.AddImageEntry({{"key", "p"}, {"path", "p.png"}, {"preload", "1"}});
  images.Add("a", 2, 2);
  images.Add("p", 2, 2);
  ASSERT_TRUE(LoadFixtureLayout(writer));

  Wexo::Image* first = Wexo::GetLayoutImage("a");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Wexo::GetLayoutImage("a"), first);
  Wexo::ReleaseLayoutImage("a");
  Wexo::LayoutImageEntry entry;
  ASSERT_TRUE(Wexo::GetLayoutImageEntry(0, entry));
  EXPECT_EQ(entry.image, first);
  Wexo::ReleaseLayoutImage("a");
  ASSERT_TRUE(Wexo::GetLayoutImageEntry(0, entry));
  EXPECT_EQ(entry.image, nullptr);
  EXPECT_EQ(images.Loads(), 1);
  EXPECT_NE(Wexo::GetLayoutImage("a"), nullptr);
  EXPECT_EQ(images.Loads(), 2);
  Wexo::ReleaseLayoutImage("a");

  Wexo::LoadPreloadImages();
  Wexo::Image* preload = Wexo::GetLayoutImage("p");
  for (int i = 0; i < 5; ++i) Wexo::ReleaseLayoutImage("p");
  ASSERT_TRUE(Wexo::GetLayoutImageEntry(1, entry));
  EXPECT_EQ(entry.image, preload);
  Wexo::ReleaseLayoutImage("unknown");
}

TEST_F(LayoutFileTest, FreeObjectListReleasesSpriteAndButtonImages) {
  LayoutWriter writer;
  auto& root = writer.AddSection("s").Node("s", 1, 0);
  root.Child("spr", 3, 0).Prop("_keyImg", "a");
  root.Child("btn", 5, 2).Prop("_keyImg", "a");
  root.Child("bar", 3, 1).Prop("_keyImgBackBar", "a").Prop("_keyImgCenterBar", "a");
  writer.AddImageEntry({{"key", "a"}, {"path", "a.png"}, {"preload", "0"}});
  images.Add("a", 2, 2);
  ASSERT_TRUE(LoadFixtureLayout(writer));
  ASSERT_TRUE(Wexo::LoadLayoutSection("s", list));
  ASSERT_EQ(list.size(), 4u);
  Wexo::FreeObjectList(list);
  for (auto* object : list) EXPECT_EQ(object, nullptr);
  Wexo::LayoutImageEntry entry;
  ASSERT_TRUE(Wexo::GetLayoutImageEntry(0, entry));
  EXPECT_EQ(entry.image, nullptr);  // every user gave it back
  EXPECT_EQ(images.Loads(), 1);
  list.clear();
}

// Hostile bytes: each corruption gives false or a shorter list, never an overrun.
TEST_F(LayoutFileTest, CorruptFieldsStopTheReadSafely) {
  LayoutWriter writer;
  auto& root = writer.AddSection("s").Node("root", 1, 0);
  root.Child("a", 3, 0).Prop("_intX", "1");
  root.Child("b", 3, 0).Prop("_intX", "2");
  root.Child("c", 3, 0).Prop("_intX", "3");
  writer.AddTextEntry({{"key", "t"}, {"text", "x"}});
  Wexo::LayoutBytes built;
  ASSERT_TRUE(writer.Build(built));
  const auto& ix = built.index;

  auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto put16 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  struct Row {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> corrupt;
    bool fileLoads;
    std::vector<std::string> names;
  };
  const std::vector<Row> rows = {
      {"intact", [](auto&) {}, true, {"root", "a", "b", "c"}},
      {"directory count past the end",
       [&](auto& b) { put32(b, ix.headerWords[4], 0x10000000u); }, false, {}},
      {"section size past the end",
       [&](auto& b) { put32(b, ix.directoryEntries[0] + 28, 0xFFFFFFF0u); }, true, {}},
      // b's property key claims 40000 bytes: b and everything after it are cut.
      {"property length past the section",
       [&](auto& b) { put16(b, ix.propertyRecords[1], 40000); }, true, {"root", "a"}},
      // The root claims a fourth child that is not there.
      {"child count past the section",
       [&](auto& b) { put16(b, ix.nodeHeaders[0] + 34, 4); }, true, {"root", "a", "b", "c"}},
      // a's type 0 below the root: skipped, the byte count intact.
      {"type 0 below the root", [&](auto& b) { put32(b, ix.nodeHeaders[1] + 24, 0); }, true,
       {"root", "b", "c"}},
      {"unknown type", [&](auto& b) { put32(b, ix.nodeHeaders[2] + 24, 7); }, true,
       {"root", "a", "c"}},
      {"name without NUL",
       [&](auto& b) { std::memset(&b[ix.nodeHeaders[1]], 'n', 24); }, true,
       {"root", std::string(24, 'n'), "b", "c"}},
      {"text table past the end",
       [&](auto& b) { put32(b, ix.headerWords[8], 0x7FFFFFFFu); }, false,
       {"root", "a", "b", "c"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<std::uint8_t> bytes = built.bytes;
    row.corrupt(bytes);
    Wexo::testing::WriteFileBytes("bad.dtm", bytes);
    EXPECT_EQ(Wexo::LoadLayoutFileFrom("bad.dtm"), row.fileLoads);
    LayoutObjectList loaded;
    Wexo::LoadLayoutSection("s", loaded);
    EXPECT_EQ(Names(loaded), row.names);
    Wexo::FreeObjectList(loaded);
  }
}

TEST_F(LayoutFileTest, DeepNestingStopsAtTheLimit) {
  LayoutWriter writer;
  Wexo::LayoutNodeBuilder* node = &writer.AddSection("deep").Node("n0", 1, 0);
  for (int i = 1; i <= 100; ++i) node = &node->Child("n" + std::to_string(i), 1, 0);
  node->Prop(std::string(3000, 'k'), std::string(5000, 'v'));
  ASSERT_TRUE(LoadFixtureLayout(writer));
  ASSERT_TRUE(Wexo::LoadLayoutSection("deep", list));
  EXPECT_EQ(list.size(), static_cast<std::size_t>(Wexo::kLayoutMaxDepth + 1));

  LayoutWriter longText;
  longText.AddSection("s").Node("s", 1, 0).Prop(std::string(3000, 'k'), std::string(5000, 'v'));
  longText.AddSection("next").Node("next", 1, 0);
  ASSERT_TRUE(LoadFixtureLayout(longText));
  LayoutObjectList cut;
  ASSERT_TRUE(Wexo::LoadLayoutSection("s", cut));
  ASSERT_EQ(cut.size(), 1u);
  ASSERT_EQ(cut[0]->mProperties.size(), 1u);
  EXPECT_EQ(cut[0]->mProperties[0].key.size(), 2047u);
  EXPECT_EQ(cut[0]->mProperties[0].value.size(), 2047u);
  Wexo::FreeObjectList(cut);
}

// A text that counts the reads of its bytes, whoever makes them.
class CountedText {
 public:
  explicit CountedText(std::string_view bytes) : bytes_(bytes) {}
  std::size_t size() const { return bytes_.size(); }
  char operator[](std::size_t at) const {
    ++reads_;
    return bytes_[at];
  }
  std::size_t reads() const { return reads_; }

 private:
  std::string_view bytes_;
  mutable std::size_t reads_ = 0;
};

// Only the last "{" before a "}" can open an action's name, so the naming scans each byte of a
// text once (a name's letters and the copy read it again: three reads at most): a text of many
// "{" without a name between them costs no more than its length, where a scan that starts again
// after each unmatched "{" reads the rest of the text for each of them.
TEST(KeyNamedTexts, EachByteIsReadOnce) {
  const std::int32_t keys[Wexo::kKeyActionWordCount] = {37, 39, 38, 40, 32, 17, 16};
  const std::string braces(20000, '{');
  std::string repeated;
  for (int i = 0; i < 6000; ++i) repeated += "{x}";
  std::string longWords;
  for (int i = 0; i < 2000; ++i) longWords += "{slinking";
  longWords += "}";
  const struct {
    const char* name;
    std::string text;
    std::string named;
  } cases[] = {
      {"unmatched, one close at the end", braces + "}", braces + "}"},
      {"unmatched, then a name", braces + "jump}", std::string(braces.size() - 1, '{') + "SPACE"},
      {"unmatched, never closed", braces, braces},
      {"unmatched, each followed by a long word", longWords, longWords},
      {"closed non-names", repeated, repeated},
      {"names among unmatched", "{{left}{}{walk}}{", "{LEFT{}SHIFT}{"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CountedText text(c.text);
    EXPECT_EQ(Wexo::NameBoundKeysIn(text, keys), c.named);
    EXPECT_LE(text.reads(), 3 * c.text.size());
    EXPECT_EQ(Wexo::NameBoundKeys(c.text, keys), c.named);
  }
}

// A text names an action's key between braces and reads the key bound now from the source the
// application sets: a rebinding shows in the next fetch. Without a source the texts name a new
// player's keys. Anything else between braces stays as written.
TEST_F(LayoutFileTest, TextsNameTheKeysBoundNow) {
  Wexo::ClearProfiles();
  struct Case {
    const char* text;
    const char* asDefault;
    const char* rebound;  // jump on J, slink on K, left on A
  };
  const Case cases[] = {
      {"Press {jump} to jump", "Press SPACE to jump", "Press J to jump"},
      {"Hold {slink}", "Hold CONTROL", "Hold K"},
      {"{left}{right}", "LEFTRIGHT", "ARIGHT"},
      {"{up} and {down}, {walk}", "UP and DOWN, SHIFT", "UP and DOWN, SHIFT"},
      {"{fly} {Jump} {jump", "{fly} {Jump} {jump", "{fly} {Jump} {jump"},
      {"{{jump}}", "{SPACE}", "{J}"},
      {"no key", "no key", "no key"},
  };
  LayoutWriter writer;
  writer.AddSection("s").Node("s", 1, 0);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    writer.AddTextEntry({{"key", "t" + std::to_string(i)}, {"text", cases[i].text}});
  }
  ASSERT_TRUE(LoadFixtureLayout(writer));
  Wexo::PlayerProfile& profile = Wexo::GameProfile();
  const struct {
    bool source;
    bool rebound;
  } steps[] = {{true, false}, {true, true}, {false, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.source ? "source" : "no source") + (step.rebound ? ", rebound" : ""));
    Wexo::SetBoundKeysSource(step.source ? &Wexo::GameProfileKeys : nullptr);
    if (step.rebound) {
      profile.keys[4] = 'J';
      profile.keys[5] = 'K';
      profile.keys[0] = 'A';
    }
    const bool named = step.source && step.rebound;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].text);
      EXPECT_EQ(Wexo::GetLayoutText("t" + std::to_string(i)), named ? cases[i].rebound : cases[i].asDefault);
    }
  }
  profile = Wexo::PlayerProfile{};
  // A new player's keys are the ones named without a source.
  EXPECT_TRUE(std::equal(std::begin(profile.keys), std::end(profile.keys), std::begin(Wexo::kNewPlayerKeys),
                         std::end(Wexo::kNewPlayerKeys)));
}

}  // namespace
