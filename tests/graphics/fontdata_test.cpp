// Font descriptors: the commands with their exact error pop-ups, and widths files.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/FontData.h"
#include "formats/PakInterface.h"
#include "tests/support/graphics/FontFakes.h"
#include "tests/support/formats/PakFixtures.h"

namespace Wexo {
namespace {

using testing::operator""_ch;

using testing::FontTestHost;

// Test fixture for descriptor files. Read may run several times in one test, while mHost and its
// list of pop-ups live for the whole test, so tests that read again clear mPopups first.
class FontDataTest : public testing::ResourceFolderTest {
 protected:
  // Reads `text` as "fonts/f.txt" beside a 20 x 10 glyph image "fonts/g.png".
  FontData* Read(const std::string& text) {
    Put("fonts/f.txt", text);
    // The image must be known to the host before Load, because the commands that use it run during
    // Load.
    mHost.AddImage("fonts/g.png", testing::MakeGlyphStrip(&mHost, {10, 10}, 10,
                                                          {0xFFFF0000, 0xFF00FF00}));
    // A new object for each read, since a FontData refuses a second Load. The pointer returned
    // stays owned by mData and dangles after the next Read.
    mData = std::make_unique<FontData>();
    mData->Load(&mHost, "fonts/f.txt");
    return mData.get();
  }
  static std::string Popup(const std::string& message, int line, const std::string& command) {
    return "Font Descriptor Error in fonts/f.txt\r\n" + message + " on Line " +
           std::to_string(line) + ":\r\n\r\n" + command;
  }

  // Declared before mData so that it is destroyed after the font that was loaded through it.
  FontTestHost mHost;
  std::unique_ptr<FontData> mData;
};

TEST_F(FontDataTest, CommandErrorsShowTheirExactPopups) {
  const std::string layer = "CreateLayer L;\n";
  struct Case {
    std::string body;  // after the layer line, starting on line 2
    // Compared as whole strings and in order, spelling included.
    std::vector<std::string> popups;
  } cases[] = {
      {"Define Big 12;\nSetDefaultPointSize Big", {Popup("Invalid Paramater Type", 3, "SetDefaultPointSize Big")}},
      {"LayerSetDrawMode L 2", {Popup("Invalid Paramater Type", 2, "LayerSetDrawMode L 2")}},
      {"LayerSetDrawMode L -1", {Popup("Invalid Paramater Type", 2, "LayerSetDrawMode L -1")}},
      {"LayerSetColorMult L (1, 0, 0)", {Popup("Invalid Paramater Type", 2, "LayerSetColorMult L (1, 0, 0)")}},
      {"Define w q;LayerSetColorAdd L (1, w, 0, 1)", {Popup("Invalid Paramater Type", 2, "LayerSetColorAdd L (1, w, 0, 1)")}},
      {"LayerSetImageMap L (\"a\") ((0, 0, 1, 1))", {Popup("Layer image not set", 2, "LayerSetImageMap L (\"a\") ((0, 0, 1, 1))")}},
      {"Frobnicate L", {Popup("Unknown Command", 2, "Frobnicate L")}},
      {"LayerSetHeight L", {Popup("Invalid Number of Parameters", 2, "LayerSetHeight L")}},
      {"LayerSetHeight (L) 3", {Popup("Invalid Paramater Type", 2, "LayerSetHeight (L) 3")}},
      // An undefined layer shows two pop-ups for one command.
      {"LayerSetHeight M 3", {Popup("Undefined Layer", 2, "LayerSetHeight M 3"), Popup("Invalid Paramater Type", 2, "LayerSetHeight M 3")}},
      {"LayerSetCharWidths L (\"a\", \"b\") (1)", {Popup("List Size Mismatch", 2, "LayerSetCharWidths L (\"a\", \"b\") (1)")}},
      {"LayerSetCharWidths M (\"a\", \"b\") (1)", {Popup("Undefined Layer", 2, "LayerSetCharWidths M (\"a\", \"b\") (1)"), Popup("Invalid Paramater Type", 2, "LayerSetCharWidths M (\"a\", \"b\") (1)")}},
      {"Define 5x (1)", {Popup("Invalid Paramater Type", 2, "Define 5x (1)")}},
      {"Define A (1);\nDefine A (A, 2)", {Popup("Unable to Dereference \"A\"", 3, "Define A (A, 2)")}},
      {"SetCharMap (\"a\", \"b\") (\"c\")", {Popup("List Size Mismatch", 2, "SetCharMap (\"a\", \"b\") (\"c\")")}},
      {"SetCharMap (\"a\", \"bb\") (\"c\", \"d\")", {Popup("Invalid Paramater Type", 2, "SetCharMap (\"a\", \"bb\") (\"c\", \"d\")")}},
      {"LayerSetOffset L (1, 2, 3)", {Popup("Invalid Paramater Type", 2, "LayerSetOffset L (1, 2, 3)")}},
      {"LayerSetImage L \"missing.png\"", {Popup("Failed to Load Image", 2, "LayerSetImage L \"missing.png\"")}},
      {"CreateHorzSpanRectList S (0, 0, 0) (1)", {Popup("Invalid Paramater Type", 2, "CreateHorzSpanRectList S (0, 0, 0) (1)")}},
      {"CreateHorzSpanRectList S (2147483640, 0, 0, 1) (10, 5)", {Popup("Invalid Paramater Type", 2, "CreateHorzSpanRectList S (2147483640, 0, 0, 1) (10, 5)")}},
      {"(x) y", {Popup("Missing Command", 2, "(x) y")}},
      {"LayerSetHeight L\n (3", {Popup("Unterminated List", 2, "LayerSetHeight L\n(3")}},
  };
  for (const Case& c : cases) {
    mHost.mPopups.clear();
    // The added command is a probe: had reading gone on after the error, layer L would end with
    // height 99.
    FontData* data = Read(layer + c.body + ";\nLayerSetHeight L 99;");
    EXPECT_EQ(mHost.mPopups, c.popups) << c.body;
    EXPECT_FALSE(data->loaded) << c.body;
    // The failing command stopped the file.
    EXPECT_NE(data->layers.at(0)->height, 99) << c.body;
  }
}

// Runs one long descriptor that mixes the case of commands and names, then looks at the stored
// results. Later lines build on earlier ones, so their order matters: Tags is defined before it is
// used, and Copy is made only after main has its tags and kerning.
TEST_F(FontDataTest, CommandsTakeEffectInAnyLetterCase) {
  FontData* data = Read(
      "createlayer main;\n"
      "LAYERSETHEIGHT Main 7;\n"
      "Define Tags (\"big\", \"Shiny\");\n"
      "LayerRequireTags MAIN Tags;\n"
      "LayerExcludeTags main ('small');\n"
      "LayerSetColorMult main (1, 0.5, 0, 1);\n"
      "LayerSetColorAdd main 0x00FF0000;\n"
      "CreateLayer Bright;\n"
      "LayerSetColorMult Bright (2.0, -1, 0, 1);\n"
      "SetDefaultPointSize 0x10;\n"
      "CreateHorzSpanRectList Spans (0, 0, 0, 20) (5, 7);\n"
      "LayerSetKerningPairs main (\"ab\", \"a \") (200, -3);\n"
      "SetCharMap (\" \", 'x') (\"'\", 'y');\n"
      "LayerSetDrawMode main 1;\n"
      "LayerPointRange main 8 -1;\n"
      "LayerSetOffset main (3, -4);\n"
      "CreateLayerFrom Copy main;\n"
      "LayerSetBaseOrder Copy -1;\n"
      "LayerSetCharOrders copy ('a', 'b') (5, -5)");
  EXPECT_EQ(mHost.mPopups, std::vector<std::string>{});
  ASSERT_TRUE(data->loaded);
  ASSERT_EQ(data->layers.size(), 3u);
  // Layers are kept under upper-case names, so "main", "Main" and "MAIN" reach the same one.
  const GlyphLayer& main = *data->layerMap.at("MAIN");
  EXPECT_EQ(main.height, 7);
  // The tags come through the defined list Tags and are stored in upper case too.
  EXPECT_EQ(main.requiredTags, (std::vector<std::string>{"BIG", "SHINY"}));
  EXPECT_EQ(main.excludedTags, std::vector<std::string>{"SMALL"});
  // Fractions are scaled by 255 and truncated: 0.5 * 255 = 127.5 gives 127.
  EXPECT_EQ(main.colourMult, Color(255, 127, 0, 255));
  // The colour was given as one number whose alpha bits are zero, yet the layer gets alpha 255.
  EXPECT_EQ(main.colourAdd, Color(255, 0, 0, 255));
  // Parsed colours are not clamped.
  EXPECT_EQ(data->layerMap.at("BRIGHT")->colourMult, Color(510, -255, 0, 255));
  EXPECT_EQ(data->defaultPointSize, 16);
  ASSERT_NE(data->FindDefinition("spans"), nullptr);
  // Each width starts where the one before ended: widths 5 and 7 from x = 0 give x = 0 and x = 5,
  // with the shared height 20.
  EXPECT_EQ(DescParser::ElementToSourceText(*data->FindDefinition("spans")),
            "((0, 0, 5, 20), (5, 0, 7, 20))");
  // Kerning wraps into a signed byte: 200 - 256 = -56. The -3 below fits and stays as it is.
  EXPECT_EQ(main.glyphs['a'_ch].kerningOffsets['b'_ch], -56);
  EXPECT_EQ(main.glyphs['a'_ch].kerningOffsets[' '_ch], -3);
  EXPECT_EQ(data->charMap[' '_ch], '\'');
  EXPECT_EQ(data->charMap['x'_ch], 'y');
  // Characters not named by SetCharMap map to themselves.
  EXPECT_EQ(data->charMap['z'_ch], 'z');
  EXPECT_EQ(main.drawMode, 1);
  EXPECT_EQ(main.minPointSize, 8);
  EXPECT_EQ(main.maxPointSize, -1);
  EXPECT_EQ(main.offsetX, 3);
  EXPECT_EQ(main.offsetY, -4);
  // CreateLayerFrom carries over the tags and the kerning set on main up to that point.
  const GlyphLayer& copy = *data->layerMap.at("COPY");
  EXPECT_EQ(copy.requiredTags, main.requiredTags);
  EXPECT_EQ(copy.glyphs['a'_ch].kerningOffsets['b'_ch], -56);
  EXPECT_EQ(copy.baseOrder, -1);
  EXPECT_EQ(copy.glyphs['a'_ch].order, 5);
  EXPECT_EQ(copy.glyphs['b'_ch].order, -5);
  // The orders were set on the copy after it was made, and main keeps 0, so the two layers have
  // separate glyph data.
  EXPECT_EQ(main.glyphs['a'_ch].order, 0);
}

// A bad character name costs only its own entry, while a rectangle outside the image ends the
// command at that entry. Both halves also follow what the command does to the layer's default
// height.
TEST_F(FontDataTest, ImageMapChecksBoundsAndSetsDefaultHeight) {
  FontData* data = Read(
      "CreateLayer L;\n"
      "LayerSetImage L \"g.png\";\n"
      "LayerSetCharOffsets L ('a', 'b') ((0, 3), (1, 30));\n"
      "LayerSetImageMap L ('a', 'b', 'cc', 'd') ((0, 0, 10, 10), (10, 0, 10, 5), (0, 0, 1, 1), (0, 0, 1, 1));\n"
      "LayerSetCharOffsets L ('c') ((0, 50));\n"
      "LayerSetImageMap L ('c') ((0, 0, 2, 2))");
  // "cc" is skipped and reported, the other entries of that command took effect.
  ASSERT_EQ(mHost.mPopups.size(), 1u);
  // Looks only for the message and line, leaving out how the long command is quoted back.
  EXPECT_NE(mHost.mPopups[0].find("\r\nInvalid Paramater Type on Line 4:\r\n"), std::string::npos);
  const GlyphLayer& layer = *data->layerMap.at("L");
  EXPECT_EQ(layer.glyphs['b'_ch].imageRect, Rect(10, 0, 10, 5));
  EXPECT_EQ(layer.glyphs['d'_ch].imageRect, Rect(0, 0, 1, 1));
  // b's offset was set before the map: 5 + 30.
  EXPECT_EQ(layer.defaultHeight, 35);
  ASSERT_EQ(mHost.mAcquired.size(), 1u);
  EXPECT_EQ(mHost.mAcquired[0], "fonts/g.png");

  // Each rectangle breaks one rule of the 20 x 10 image: 11 + 10 is past the right edge, 1 + 10
  // past the bottom, then a negative x and a negative width.
  for (const char* rect : {"(11, 0, 10, 10)", "(0, 1, 10, 10)", "(-1, 0, 1, 1)", "(5, 5, -1, 2)"}) {
    mHost.mPopups.clear();
    const std::string command =
        std::string("LayerSetImageMap L ('x', 'y') ((1, 1, 2, 2), ") + rect + ")";
    // The image name is written without quotes here and is accepted all the same.
    FontData* bounded = Read("CreateLayer L;\nLayerSetImage L g.png;\n" + command);
    EXPECT_EQ(mHost.mPopups,
              std::vector<std::string>{Popup("Image rectangle out of bounds", 3, command)});
    const GlyphLayer& l = *bounded->layerMap.at("L");
    // The entry before the bad one has already been applied when the command fails.
    EXPECT_EQ(l.glyphs['x'_ch].imageRect, Rect(1, 1, 2, 2)) << rect;
    // The default height would be 2 from the valid entry, but the failed command does not get as
    // far as setting it.
    EXPECT_EQ(l.defaultHeight, 0) << rect;
  }
}

// The second CreateLayer still appends a layer to the list, but the name goes on meaning the first
// one. The last command therefore turns height 4 into 5 on layers[0] and leaves layers[1] at 0.
TEST_F(FontDataTest, DuplicateLayerNameShowsAPopupAndReadingGoesOn) {
  FontData* data = Read("CreateLayer L;\nLayerSetHeight L 4;\ncreatelayer l;\nLayerSetHeight L 5");
  EXPECT_EQ(mHost.mPopups,
            std::vector<std::string>{Popup("Layer Already Exists", 3, "createlayer l")});
  EXPECT_TRUE(data->loaded);
  ASSERT_EQ(data->layers.size(), 2u);
  EXPECT_EQ(data->layers[0]->height, 5);
  EXPECT_EQ(data->layers[1]->height, 0);
}

// Guards against short files that would grow without bound. Each definition holds the previous one
// twice, so d0 has 2 numbers and d20 would have 2 to the power 21, over two million.
TEST_F(FontDataTest, ListLimitsFailTheCommand) {
  std::string body = "Define d0 (1, 1);\n";
  for (int i = 1; i <= 20; ++i)
    body += "Define d" + std::to_string(i) + " (d" + std::to_string(i - 1) + ", d" +
            std::to_string(i - 1) + ");\n";
  Read(body);
  // One pop-up only: the first definition over the limit stops the file, so the later ones are not
  // tried.
  ASSERT_EQ(mHost.mPopups.size(), 1u);
  EXPECT_NE(mHost.mPopups[0].find("List Too Large on Line"), std::string::npos);

  mHost.mPopups.clear();
  Read("Define deep " + std::string(70, '(') + std::string(70, ')'));
  ASSERT_EQ(mHost.mPopups.size(), 1u);
  EXPECT_NE(mHost.mPopups[0].find("List Too Deep on Line 1"), std::string::npos);
}

// The return value of Load and the loaded flag say different things. A missing file returns true
// without a pop-up but leaves loaded false, so a caller has to look at the flag.
TEST_F(FontDataTest, LoadingTwiceOrWithoutAFile) {
  FontData* data = Read("CreateLayer L");
  EXPECT_TRUE(data->loaded);
  EXPECT_FALSE(data->Load(&mHost, "fonts/f.txt"));
  FontData missing;
  EXPECT_TRUE(missing.Load(&mHost, "fonts/none.txt"));
  EXPECT_FALSE(missing.loaded);
  EXPECT_TRUE(mHost.mPopups.empty());
}

// Here the host serves to make glyph images; loading a widths file takes the image directly and no
// host.
class WidthsFileTest : public testing::ResourceFolderTest {
 protected:
  FontTestHost mHost;
};

TEST_F(WidthsFileTest, GlyphsLieSideBySide) {
  // The header holds the width of the space and the ascent. The last glyph is a single byte above
  // 127, which must index the glyph table as 0xC9 and not as a negative number.
  Put("w.txt", "8 12\nA 5\nB 7\n\xC9 3\n");
  std::unique_ptr<MemoryImage> image(
      testing::MakeGlyphStrip(&mHost, {5, 7, 3}, 16, {0xFFFFFFFF}));
  FontData data;
  ASSERT_TRUE(data.LoadFromWidthsFile(image.get(), "w.txt"));
  EXPECT_TRUE(data.loaded);
  // A widths file gives one layer, under the empty name.
  const GlyphLayer& layer = *data.layerMap.at("");
  EXPECT_EQ(layer.glyphs['A'_ch].imageRect, Rect(0, 0, 5, 16));
  EXPECT_EQ(layer.glyphs['B'_ch].imageRect, Rect(5, 0, 7, 16));
  // Its x is the sum of the widths before it, 5 + 7 = 12. The height of each rectangle is that of
  // the image.
  EXPECT_EQ(layer.glyphs[0xC9].imageRect, Rect(12, 0, 3, 16));
  EXPECT_EQ(layer.glyphs['B'_ch].width, 7);
  EXPECT_EQ(layer.glyphs[' '_ch].width, 8);
  EXPECT_EQ(layer.ascent, 12);
  EXPECT_EQ(layer.defaultHeight, 16);
  // A lower-case letter borrows its capital when the file lists the capital: a maps to A, while c,
  // with no C in the file, stays c.
  EXPECT_EQ(data.charMap['a'_ch], 'A');
  EXPECT_EQ(data.charMap['c'_ch], 'c');
  EXPECT_EQ(data.charMap['A'_ch], 'A');
  // No host took part in the load, so none is recorded.
  EXPECT_EQ(data.app, nullptr);
  // The layer holds its own copy of the image.
  EXPECT_NE(layer.image.GetImage(), image.get());
  EXPECT_EQ(layer.image.GetImage()->GetWidth(), 15);
  EXPECT_FALSE(data.LoadFromWidthsFile(image.get(), "w.txt"));
}

TEST_F(WidthsFileTest, BadFilesReturnFalse) {
  std::unique_ptr<MemoryImage> image(testing::MakeGlyphStrip(&mHost, {4}, 4, {0xFFFFFFFF}));
  FontData missing;
  EXPECT_FALSE(missing.LoadFromWidthsFile(image.get(), "absent.txt"));
  EXPECT_FALSE(missing.loaded);
  // What is no list of widths gives no font that would draw nothing.
  const std::pair<const char*, std::string> damaged[] = {
      {"neg.txt", "4 4\nA 3\nB -2\n"},
      {"random.txt", std::string("\x9c\x01Zq\xff\x00 7 \x83 e\x12\x80", 15)},
      {"no header.txt", "A 3\nB 2\n"},
      {"no width.txt", "4 4\nA 3\nB x\n"},
      {"no glyph.txt", "4 4\n"},
      {"empty.txt", ""},
  };
  // The name doubles as file name and trace label, so a failure tells which damaged file was
  // accepted.
  for (const auto& [name, text] : damaged) {
    SCOPED_TRACE(name);
    Put(name, text);
    FontData data;
    EXPECT_FALSE(data.LoadFromWidthsFile(image.get(), name));
    EXPECT_FALSE(data.loaded);
  }
  // Widths past the image are kept; the glyphs just lie outside it.
  Put("wide.txt", "4 4\nA 2147483647\nB 2147483647\nC 1\n");
  FontData wide;
  EXPECT_TRUE(wide.LoadFromWidthsFile(image.get(), "wide.txt"));
  // A and B together would put C at 4294967294, past the range of int. The position stops at the
  // largest int instead of wrapping to a negative one.
  EXPECT_EQ(wide.layers[0]->glyphs['C'_ch].imageRect.mX, 2147483647);
}

// Both files exist only inside the pack, so the failed widths load shows that the pack was not
// consulted, and the descriptor load shows that the pack does work.
TEST_F(WidthsFileTest, DescriptorsComeFromThePackWidthsFilesOnlyFromTheDisk) {
  Put("x.pak", testing::Scrambled(testing::PlainPak(
                   {testing::PakItem("w.txt", "4 4\nA 3\n"),
                    testing::PakItem("d.txt", "CreateLayer Packed")})));
  PakInterface pak;
  ASSERT_TRUE(pak.MountPak("x.pak"));
  // Makes the mounted pack the one that file reads see. It is declared after pak and so is undone
  // before pak is destroyed.
  ScopedPakPublication published(&pak);
  std::unique_ptr<MemoryImage> image(testing::MakeGlyphStrip(&mHost, {4}, 4, {0xFFFFFFFF}));
  FontData widths;
  EXPECT_FALSE(widths.LoadFromWidthsFile(image.get(), "w.txt"));
  FontData descriptor;
  descriptor.Load(&mHost, "d.txt");
  EXPECT_TRUE(descriptor.loaded);
  EXPECT_EQ(descriptor.layerMap.count("PACKED"), 1u);
}

}  // namespace
}  // namespace Wexo
