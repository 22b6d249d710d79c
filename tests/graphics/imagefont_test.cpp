// Image fonts: layer selection by size and tags, scaled glyph images, metrics, widths with
// kerning, and drawing through the shared queue by draw order.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "tests/support/graphics/FontFakes.h"
#include "tests/support/graphics/RecordingImage.h"
#include "tests/support/formats/PakFixtures.h"

namespace Wexo {
namespace {

using testing::operator""_ch;

using testing::FontTestHost;
using testing::RecordingImage;

// One recorded paint call split into fields, so that tests can compare a source rectangle or a
// colour on its own.
struct Paint {
  std::string image;
  int x, y;
  Rect src;
  std::string colour;
  int mode;
};

// Reads each line as words split at blanks, so an image name must be a single word. The two
// bracket reads step over the marks around the source rectangle.
std::vector<Paint> Paints(const RecordingImage& dest) {
  std::vector<Paint> out;
  for (const std::string& line : dest.mCalls) {
    std::istringstream in(line);
    std::string name;
    Paint p{};
    char bracket = 0;
    in >> name;
    // Other recorded calls have different fields, so they are skipped before the rest of the line
    // is read.
    if (name != "Paint") continue;
    in >> p.image >> p.x >> p.y >> bracket >> p.src.mX >> p.src.mY >> p.src.mWidth >>
        p.src.mHeight >> bracket >> p.colour >> p.mode;
    out.push_back(p);
  }
  return out;
}

class ImageFontTest : public testing::ResourceFolderTest {
 protected:
  // Glyph image "fonts/g.png": a 4 x 8 block per character a, b, c (red, green, blue).
  std::unique_ptr<ImageFont> MakeFont(const std::string& descriptor) {
    Put("fonts/f.txt", descriptor);
    auto* strip = testing::MakeGlyphStrip(&mHost, {4, 4, 4}, 8,
                                          {0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
    strip->mFilePath = "glyphs";
    // Descriptors name the image as g.png; it is found here because the name is taken relative to
    // the descriptor's folder.
    mHost.AddImage("fonts/g.png", strip);
    return std::make_unique<ImageFont>(&mHost, "fonts/f.txt");
  }

  // Builds a layer whose advances (5, 6, 7) differ from the glyph width 4, so a mix-up of the two
  // shows in the results. The extra commands come last so that they can override these values, as
  // a second LayerSetAscent does.
  static std::string Layer(const std::string& name, const std::string& extra = "") {
    return "CreateLayer " + name + ";\nLayerSetImage " + name + " g.png;\n" +
           "LayerSetImageMap " + name + " ('a', 'b', 'c') ((0, 0, 4, 8), (4, 0, 4, 8), (8, 0, 4, 8));\n" +
           "LayerSetCharWidths " + name + " ('a', 'b', 'c') (5, 6, 7);\n" + "LayerSetAscent " + name +
           " 6;\n" + extra;
  }

  // MakeFont hands out this host's address. As a fixture member it outlives the fonts, which are
  // locals of the tests.
  FontTestHost mHost;
};

TEST_F(ImageFontTest, PointRangeAndTagsSelectLayers) {
  auto font = MakeFont("SetDefaultPointSize 12;\n" + Layer("Base") + Layer("Big", "LayerPointRange Big 14 -1;\n") +
                   Layer("Shiny", "LayerRequireTags Shiny (\"shiny\");\nLayerSetCharWidths Shiny ('a') (9);\n") +
                   Layer("Plain", "LayerExcludeTags Plain (\"Shiny\");\nLayerSetAscentPadding Plain 2;\n"));
  EXPECT_TRUE(mHost.mPopups.empty());
  // Prepare has to run first, because activeLayers is read directly and must reflect the latest
  // size and tags.
  auto selected = [&]() {
    font->Prepare();
    std::vector<const GlyphLayer*> layers;
    for (const auto& a : font->activeLayers) layers.push_back(a->layer);
    return layers;
  };
  FontData* data = font->fontData;
  // Layer names are stored in upper case, so lookups here use BASE for the layer created as Base.
  auto L = [&](const char* n) { return data->layerMap.at(n); };
  EXPECT_EQ(font->GetPointSize(), 12);
  EXPECT_EQ(font->GetNativePointSize(), 12);
  // At size 12 Big is below its minimum of 14 and Shiny lacks its tag, which leaves Base and
  // Plain.
  EXPECT_EQ(selected(), (std::vector<const GlyphLayer*>{L("BASE"), L("PLAIN")}));
  EXPECT_EQ(font->CharWidth('a'), 5);
  // The smallest padding among the selected layers wins: 0 from Base, not 2 from Plain.
  EXPECT_EQ(font->GetTopPadding(), 0);

  EXPECT_TRUE(font->AddTag("sHiNy"));
  // Tags ignore case, so this one is already present. AddTag and RemoveTag return true only when
  // they change the set.
  EXPECT_FALSE(font->AddTag("SHINY"));
  EXPECT_TRUE(font->HasTag("shiny"));
  EXPECT_EQ(selected(), (std::vector<const GlyphLayer*>{L("BASE"), L("SHINY")}));
  // The widest selected layer sets the advance: 9 from Shiny against 5 from Base.
  EXPECT_EQ(font->CharWidth('a'), 9);
  EXPECT_TRUE(font->RemoveTag("Shiny"));
  EXPECT_FALSE(font->RemoveTag("Shiny"));
  EXPECT_EQ(selected(), (std::vector<const GlyphLayer*>{L("BASE"), L("PLAIN")}));
  EXPECT_EQ(font->CharWidth('a'), 5);

  // A layer outside its range adds nothing to drawing, widths or metrics.
  RecordingImage dest(100, 50);
  Graphics g(&dest);
  font->DrawString(&g, 0, 10, "a", Color::White, Rect());
  // One paint each for Base and Plain. The empty clip rectangle does not suppress drawing.
  EXPECT_EQ(Paints(dest).size(), 2u);
  font->SetPointSize(14);
  // Big joins at exactly 14, so the lower bound is inclusive, and its upper bound of -1 excludes
  // nothing here.
  EXPECT_EQ(selected().size(), 3u);
}

TEST_F(ImageFontTest, MetricsCombineTheSelectedLayers) {
  auto font = MakeFont(Layer("A", "LayerSetAscentPadding A 3;\nLayerSetLineSpacingOffset A -2;\nLayerSetHeight A 9;\n") +
                   Layer("B", "LayerSetAscent B 7;\nLayerSetAscentPadding B 1;\nLayerSetLineSpacingOffset B 4;\n") +
                   Layer("C", "LayerSetAscentPadding C 5;\nLayerSetLineSpacingOffset C -9;\n"));
  font->Prepare();
  // Ascent, height and line spacing offset take the largest value of the layers, while top padding
  // takes the smallest. For the offsets -2, 4 and -9 that gives 4, and the line spacing is height
  // 9 + 4 = 13.
  EXPECT_EQ(font->GetAscent(), 7);
  EXPECT_EQ(font->GetHeight(), 9);  // B and C use their default height 8
  EXPECT_EQ(font->GetTopPadding(), 1);
  EXPECT_EQ(font->GetExtraLineSpacing(), 4);
  EXPECT_EQ(font->GetLineSpacing(), 13);
}

TEST_F(ImageFontTest, LayersAtAnotherPointSizeAreScaled) {
  auto font = MakeFont("SetDefaultPointSize 16;\n" +
                   Layer("L", "LayerSetPointSize L 16;\nLayerSetCharOffsets L ('a') ((2, 4));\n"
                              "LayerSetSpacing L 2;\n"));
  font->Prepare();
  ASSERT_EQ(font->activeLayers.size(), 1u);
  // At the native size the layer uses the original image directly, so there is no scaled copy to
  // own.
  EXPECT_FALSE(font->activeLayers[0]->ownsImage);
  // Spacing goes between characters, not after the last one.
  EXPECT_EQ(font->StringWidth("ab"), 5 + 2 + 6);

  struct Case {
    int size;
    Rect b;
    // Each advance and spacing is cut to an integer before summing: at 1.5 x, 5 becomes 7 (from
    // 7.5), 2 becomes 3 and 6 becomes 9, giving 19.
    int imageWidth, ascent, width;
  } cases[] = {
      {24, Rect(6, 0, 6, 12), 18, 9, 7 + 3 + 9},  // 1.5 x
      {8, Rect(2, 0, 2, 4), 6, 3, 2 + 1 + 3},     // halved
  };
  for (const Case& c : cases) {
    font->SetPointSize(c.size);
    font->Prepare();
    const ActiveFontLayer& active = *font->activeLayers[0];
    EXPECT_TRUE(active.ownsImage);
    ASSERT_NE(active.scaledImage, nullptr);
    EXPECT_EQ(active.glyphRects['b'_ch], c.b) << c.size;
    EXPECT_EQ(active.scaledImage->GetWidth(), c.imageWidth) << c.size;
    EXPECT_EQ(active.scaledImage->GetHeight(), c.b.mHeight) << c.size;
    EXPECT_EQ(font->GetAscent(), c.ascent) << c.size;
    EXPECT_EQ(font->StringWidth("ab"), c.width) << c.size;

    RecordingImage dest(200, 100);
    Graphics g(&dest);
    std::vector<Rect> rects;
    int width = 0;
    font->DrawTextLayered(&g, 10, 50, "ab", Color::White, Rect(), &rects, &width);
    EXPECT_EQ(width, c.width) << c.size;
    ASSERT_EQ(rects.size(), 2u);
    const double s = c.size / 16.0;
    // Offsets scale too: (2, 4) at s; the baseline less the scaled ascent and offset.
    EXPECT_EQ(rects[0], Rect(10 + static_cast<int>(2 * s), 50 - static_cast<int>((6 - 4) * s),
                             static_cast<int>(4 * s), static_cast<int>(8 * s)))
        << c.size;
  }
  font->SetPointSize(16);
  // Scale works on top of the point size: at the native 16, a scale of 2 alone doubles c's
  // rectangle (8, 0, 4, 8).
  font->SetScale(2.0);
  font->Prepare();
  EXPECT_EQ(font->activeLayers[0]->glyphRects['c'_ch], Rect(16, 0, 8, 16));
}

TEST_F(ImageFontTest, DrawOrderColoursAndModes) {
  // Fill keeps the default order and Outline sits one step below it, though it is created later.
  // The orders -200 and 300 in Extremes lie outside the bucket range and are held to its two ends.
  auto font = MakeFont(Layer("Fill", "LayerSetColorMult Fill (1, 0, 0, 1);\nLayerSetDrawMode Fill 1;\n") +
                   Layer("Outline", "LayerSetBaseOrder Outline -1;\nLayerSetColorAdd Outline (0, 0, 1, 0);\n"
                                    "LayerSetColorMult Outline (1, 0, 0, 1);\n") +
                   Layer("Extremes", "LayerSetCharOrders Extremes ('a', 'b') (-200, 300);\n"));
  RecordingImage dest(200, 100);
  Graphics g(&dest);
  // An unusual colour, so that a failure to restore it after drawing would be noticed.
  g.SetColor(Color(1, 2, 3, 4));
  g.SetDrawMode(0);
  std::vector<Rect> rects;
  font->DrawTextLayered(&g, 0, 20, "ab", Color::White, Rect(), &rects);
  const std::vector<Paint> paints = Paints(dest);
  // Three layers times two characters.
  ASSERT_EQ(paints.size(), 6u);
  // Bucket 0 (a of Extremes), then the outline layer for the whole string, then the fill
  // layer and Extremes' unordered... b of Extremes last (bucket 255).
  EXPECT_EQ(paints[0].src, Rect(0, 0, 4, 8));
  EXPECT_EQ(paints[0].colour, "ffffffff");
  EXPECT_EQ(paints[1].colour, "ffff00ff");  // outline: red plus blue = magenta
  EXPECT_EQ(paints[2].colour, "ffff00ff");
  // Glyphs that share an order keep their order in the text, so a comes before b.
  EXPECT_EQ(paints[1].src, Rect(0, 0, 4, 8));
  EXPECT_EQ(paints[2].src, Rect(4, 0, 4, 8));
  EXPECT_EQ(paints[3].colour, "ffff0000");  // fill: red, additive
  EXPECT_EQ(paints[3].mode, 1);
  EXPECT_EQ(paints[4].colour, "ffff0000");
  EXPECT_EQ(paints[5].src, Rect(4, 0, 4, 8));
  EXPECT_EQ(paints[5].colour, "ffffffff");
  // Mode 1 belongs to the Fill layer alone and must not leak into the glyph drawn after it.
  EXPECT_EQ(paints[5].mode, 0);
  // One rectangle is reported per layer and character, not one per character.
  EXPECT_EQ(rects.size(), 6u);
  // The Graphics' colour, mode and tinting come back.
  EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4));
  EXPECT_EQ(g.GetDrawMode(), 0);
  EXPECT_FALSE(g.GetTintImages());
}

TEST_F(ImageFontTest, GlyphColoursAreClampedBothWays) {
  auto font = MakeFont(Layer("L", "LayerSetColorMult L (2.0, -1, 1, 1);\nLayerSetColorAdd L (0, 0, -1, 0);\n"));
  RecordingImage dest(50, 50);
  Graphics g(&dest);
  font->DrawString(&g, 0, 10, "a", Color(200, 200, 200, 255), Rect());
  ASSERT_EQ(Paints(dest).size(), 1u);
  // Red is 200 * 2 = 400, held to 255. Green is 200 * -1, held to 0. Blue stays 200 after the
  // multiply, then the added -1, a full channel, takes it below 0.
  EXPECT_EQ(Paints(dest)[0].colour, "ffff0000");
}

TEST_F(ImageFontTest, WidthsMatchAndKerningCounts) {
  auto font = MakeFont(Layer("L", "LayerSetKerningPairs L ('ab', 'bc') (-2, 3);\nLayerSetSpacing L 1;\n"));
  RecordingImage dest(200, 50);
  Graphics g(&dest);
  // Drawing and measuring must agree also for an empty string and for a byte that the layer gives
  // no glyph.
  for (const std::string text : {"", "a", "abc", "cba", "aaaaab\xE9"}) {
    // Starts at a value no width should have, so a draw that leaves it unwritten is caught.
    int width = -1;
    font->DrawTextLayered(&g, 3, 10, text, Color::White, Rect(), nullptr, &width);
    EXPECT_EQ(width, font->StringWidth(text)) << text;
  }
  // Kerning and spacing are added to the second character of a pair: 5 + 5 + 11 = 21.
  EXPECT_EQ(font->StringWidth("abc"), 5 + (6 - 2 + 1) + (7 + 3 + 1));
  EXPECT_EQ(font->KernedCharWidth('b', 'a'), 6 - 2 + 1);
  // The plain width leaves out both kerning and spacing.
  EXPECT_EQ(font->CharWidth('b'), 6);
}

TEST_F(ImageFontTest, FullQueueStopsDrawingAndTheCursor) {
  auto font = MakeFont(Layer("One") + Layer("Two"));
  RecordingImage dest(10, 10);
  Graphics g(&dest);
  // Two layers queue two entries per character, so the 4096 places run out after 2048 characters.
  const std::string text(2049, 'a');  // 4098 glyph entries
  std::vector<Rect> rects;
  int width = 0;
  font->DrawTextLayered(&g, 0, 5, text, Color::White, Rect(), &rects, &width);
  EXPECT_EQ(rects.size(), 4096u);
  // The character that no longer fits does not move the cursor, whereas StringWidth uses no queue
  // and counts all 2049.
  EXPECT_EQ(width, 2048 * 5);
  EXPECT_EQ(font->StringWidth(text), 2049 * 5);
}

TEST_F(ImageFontTest, UnloadedFontMeasuresNothingAndDrawsNothing) {
  // The unknown command makes loading fail, even though a layer was created before it.
  auto font = MakeFont("CreateLayer L;\nBogus");
  EXPECT_FALSE(font->fontData->loaded);
  EXPECT_EQ(font->StringWidth("abc"), 0);
  EXPECT_EQ(font->GetHeight(), 0);
  RecordingImage dest(10, 10);
  Graphics g(&dest);
  // Set to a nonzero value to show that drawing writes 0 instead of leaving the variable alone.
  int width = 7;
  font->DrawTextLayered(&g, 0, 5, "abc", Color::White, Rect(), nullptr, &width);
  EXPECT_EQ(width, 0);
  EXPECT_TRUE(dest.mCalls.empty());
}

TEST_F(ImageFontTest, CopiesShareTheDataAndDefinitions) {
  auto font = MakeFont("Define Colours (1, 0.5, 'x y');\n" + Layer("L"));
  // Names are found whatever their case, and the quotes around 'x y' are dropped from the value.
  // An unknown name gives an empty string.
  EXPECT_EQ(font->GetDefinition("colours"), "(1, 0.5, x y)");
  EXPECT_EQ(font->GetDefinition("none"), "");
  font->SetPointSize(3);
  font->SetScale(1.5);
  std::unique_ptr<Font> copy(font->Duplicate());
  auto* image = static_cast<ImageFont*>(copy.get());
  // Duplicate adds a reference to the same FontData instead of loading the descriptor again.
  EXPECT_EQ(font->fontData->refCount, 2);
  EXPECT_EQ(image->GetPointSize(), 3);
  // Dropping the original before the copy is prepared shows that the copy builds its layers from
  // the shared data alone.
  font.reset();
  EXPECT_EQ(image->fontData->refCount, 1);
  image->Prepare();
  // The layer has no point size of its own, so size 3 does not shrink it and only the scale
  // counts: 5 * 1.5 = 7.5, cut to 7.
  EXPECT_EQ(image->StringWidth("a"), 7);
  const ActiveFontLayer* first = image->GetFirstActiveLayer();
  ASSERT_NE(first, nullptr);
  // The active layer reports the unscaled advance but a scaled source rectangle: (4, 0, 4, 8)
  // becomes (6, 0, 6, 12).
  EXPECT_EQ(first->GetCharWidth('a'), 5);
  EXPECT_EQ(first->GetSourceRect('b'), Rect(6, 0, 6, 12));
}

class WidthsFontTest : public testing::ResourceFolderTest {
 protected:
  FontTestHost mHost;
};

TEST_F(WidthsFontTest, CopyOutlivesTheOriginalAndItsImage) {
  Put("w.txt", "3 4\nA 2\nB 3\n");
  auto* strip = testing::MakeGlyphStrip(&mHost, {2, 3}, 4, {0xFFFFFFFF, 0xFF000000});
  // Held by a raw pointer because the test destroys it midway, while the copy is still in use.
  auto* original = new ImageFont(strip, "w.txt");
  std::unique_ptr<Font> copy(original->Duplicate());
  // The manifest entry deletes its font and its image.
  delete original;
  delete strip;
  RecordingImage dest(20, 20);
  Graphics g(&dest);
  copy->DrawString(&g, 0, 4, "ab A", Color::White, Rect());
  // Lower-case letters use the entries for A and B, and the blank advances by the 3 on the first
  // line of the file.
  EXPECT_EQ(copy->StringWidth("ab A"), 2 + 3 + 3 + 2);
  // The blank advances without a glyph to draw.
  const std::vector<Paint> paints = Paints(dest);
  ASSERT_EQ(paints.size(), 3u);
  // The glyph b starts after a's width of 2, both in the strip and on the destination.
  EXPECT_EQ(paints[1].src, Rect(2, 0, 3, 4));
  EXPECT_EQ(paints[1].x, 2);
  EXPECT_EQ(paints[1].y, 0);

  // Scaling a widths font makes its images for the glyph image's host.
  static_cast<ImageFont*>(copy.get())->SetScale(2);
  // Both widths double: 4 + 6.
  EXPECT_EQ(copy->StringWidth("ab"), 10);
  std::unique_ptr<Font> scaledCopy(copy->Duplicate());
  // The host made one image duplicate across both Duplicate calls and the scaling, so copying a
  // scaled font does not add one each time.
  EXPECT_EQ(mHost.mDuplicates, 1);
}

}  // namespace
}  // namespace Wexo
