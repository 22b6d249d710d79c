// Loading manifest groups: the first failure stops a group, shared images and their options,
// alpha pictures and grids, sound slots, the three kinds of fonts, unloading and the look-ups.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/MemoryImage.h"
#include "graphics/SysFont.h"
#include "resources/ResourceManager.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/graphics/FontFakes.h"
#include "tests/support/graphics/RecordingImage.h"
#include "tests/support/resources/FakeResourceApp.h"
#include "tests/support/formats/PakFixtures.h"

namespace Wexo {
namespace {

using Res = ResourceManager;
using PixelFn = std::function<std::uint32_t(int x, int y)>;

// Base for the load tests: it writes pictures and a manifest to disk, then looks straight into the
// manager's maps, so a test can tell an entry that was not loaded from one that failed without
// recording a new failure.
class ResourceLoadTest : public testing::ResourceFolderTest {
 protected:
  // An RGBA PNG whose pixels (0xAARRGGBB) come from `pixel`.
  void PutPng(const std::string& path, int width, int height, const PixelFn& pixel) {
    testing::PngFixture fixture;
    fixture.width = width;
    fixture.height = height;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = pixel(x, y);
        // The fixture wants bytes in the order red, green, blue, alpha, so the top byte goes last:
        // 0xFF102030 becomes 10 20 30 FF.
        fixture.rows.push_back(static_cast<std::uint8_t>(p >> 16));
        fixture.rows.push_back(static_cast<std::uint8_t>(p >> 8));
        fixture.rows.push_back(static_cast<std::uint8_t>(p));
        fixture.rows.push_back(static_cast<std::uint8_t>(p >> 24));
      }
    }
    Put(path, testing::EncodePng(fixture));
  }
  void PutSolid(const std::string& path, int width, int height, std::uint32_t colour) {
    PutPng(path, width, height, [colour](int, int) { return colour; });
  }
  // Only parses; each test picks the groups to load and their order. The groups are passed as
  // whole Resources elements, so one manifest can hold several.
  bool Parse(const std::string& groups) {
    Put("data.xml", "<ResourceManifest>" + groups + "</ResourceManifest>");
    return manager_.ParseManifestFile("data.xml");
  }
  // Throws std::out_of_range for an id that is not in the manifest, so a mistyped id fails loudly.
  // An entry without an id attribute is found under its file name without the extension: "a.png"
  // as "a".
  Res::ImageRes* ImageEntry(const std::string& id) {
    return static_cast<Res::ImageRes*>(manager_.mImageMap.at(id));
  }
  Res::SoundRes* SoundEntry(const std::string& id) {
    return static_cast<Res::SoundRes*>(manager_.mSoundMap.at(id));
  }
  // Null means the entry is known but holds no image. Unlike RequireImage, this neither throws nor
  // records a failure.
  MemoryImage* Loaded(const std::string& id) {
    return dynamic_cast<MemoryImage*>(ImageEntry(id)->mImage.GetImage());
  }
  std::string RequireImageFailure(const std::string& id) {
    try {
      manager_.RequireImage(id);
    } catch (const ResourceManagerException& e) {
      return e.what();
    }
    // A plain return value rather than a test failure here, so the caller's comparison shows what
    // was expected.
    return "no exception";
  }
  std::string RequireSoundFailure(const std::string& id) {
    try {
      manager_.RequireSound(id);
    } catch (const ResourceManagerException& e) {
      return e.mText;
    }
    return "no exception";
  }

  // Serves the layer images of descriptor fonts; destroyed after the manager.
  testing::FontTestHost host_;
  testing::ScopedImageHost scopedHost_{&host_};
  testing::FakeResourceApp app_;
  // Holds a pointer to the application, which must therefore be declared above it and outlive it.
  ResourceManager manager_{&app_};
};

TEST_F(ResourceLoadTest, GroupStopsAtItsFirstFailure) {
  for (const char* name : {"a.png", "b.png", "d.png"}) PutSolid(name, 2, 2, 0xFF102030);
  // Images and sounds are mixed on purpose. Sound "s" loads and sound "t" does not, which shows
  // that entries load in manifest order and not one kind after the other.
  ASSERT_TRUE(Parse("<Resources id=\"G\"><Image path=\"a.png\"/><Sound path=\"s.wav\"/>"
                    "<Image path=\"missing.png\"/><Image path=\"d.png\"/><Sound path=\"t.wav\"/>"
                    "</Resources>"));
  EXPECT_FALSE(manager_.LoadGroup("G"));
  EXPECT_EQ(manager_.GetFailureText(), "Failed to load image: missing.png (it is missing)");
  EXPECT_NE(Loaded("a"), nullptr);
  EXPECT_EQ(SoundEntry("s")->mSoundId, 0);
  EXPECT_EQ(Loaded("missing"), nullptr);
  EXPECT_EQ(Loaded("d"), nullptr);
  // -1 marks a sound without a slot. Zero cannot serve for that, as it is the first valid slot,
  // taken by "s" above.
  EXPECT_EQ(SoundEntry("t")->mSoundId, -1);
  EXPECT_FALSE(manager_.IsGroupLoaded("G"));
  // After the failure the group answers false at once until it is begun again.
  EXPECT_FALSE(manager_.LoadNextEntry());
  EXPECT_EQ(Loaded("d"), nullptr);
  // The failed image leaves its empty pool entry, released with the last handle.
  ASSERT_NE(app_.PoolEntry("missing.png"), nullptr);
  EXPECT_EQ(app_.PoolEntry("missing.png")->mRefCount, 0);

  // Once the file exists, a second load takes only what is missing.
  PutSolid("missing.png", 2, 2, 0xFF000000);
  // The application prunes the empty entry.
  delete app_.PoolEntry("missing.png");
  // Pool entries are keyed by path and variant. The entry is deleted first because PoolEntry finds
  // it through this map.
  app_.mPool.erase({"missing.png", ""});
  // Forgets the first attempt, so that the list checked below holds only the files read by the
  // second load.
  app_.mFilesLoaded.clear();
  // The lower-case "g" finds the group "G": loading ignores the letter case of group names.
  EXPECT_TRUE(manager_.LoadGroup("g"));
  // "a.png" is absent because its entry still holds its image; loading goes on with the missing
  // file and then reaches "d.png".
  EXPECT_EQ(app_.mFilesLoaded, (std::vector<std::string>{"missing.png", "d.png"}));
  EXPECT_TRUE(manager_.IsGroupLoaded("G"));
  app_.mFilesLoaded.clear();
  // Loading a complete group again succeeds without reading a file.
  EXPECT_TRUE(manager_.LoadGroup("G"));
  EXPECT_TRUE(app_.mFilesLoaded.empty());
}

TEST_F(ResourceLoadTest, StepwiseLoadingAndCounts) {
  PutSolid("a.png", 1, 1, 0xFFFFFFFF);
  // Two elements whose names differ only in case: loading treats them as one group, while the
  // sound count below keeps them apart.
  ASSERT_TRUE(Parse("<Resources id=\"Game\"><Image path=\"a.png\"/><Image id=\"p\" path=\"!program\"/>"
                    "<Sound path=\"s.wav\"/></Resources>"
                    "<Resources id=\"GAME\"><Sound path=\"u.wav\"/></Resources>"));
  // The element holds two images, but the "!program" one is left out of the group's count.
  EXPECT_EQ(manager_.CountGroupEntries("Game", manager_.mImageMap), 1);
  EXPECT_EQ(manager_.CountGroupEntries("", manager_.mImageMap), 2);
  // Exact letter case: the "GAME" element's sound is not counted under "Game".
  EXPECT_EQ(manager_.CountGroupSounds("Game"), 1);
  // The picture "a" and the sounds "s" and "u" make 3: this count ignores letter case and also
  // leaves out the "!program" image.
  EXPECT_EQ(manager_.CountEntriesToLoad("game"), 3);
  EXPECT_EQ(manager_.CountEntriesToLoad("Other"), 0);

  manager_.BeginGroupLoad("game");
  int steps = 0;
  while (manager_.LoadNextEntry()) ++steps;
  // LoadNextEntry answers true once for each loaded entry and false both at the end and on a
  // failure, which is why HasFailed has to be asked afterwards.
  EXPECT_EQ(steps, 3);
  EXPECT_FALSE(manager_.HasFailed());
  EXPECT_EQ(manager_.CountEntriesToLoad("Game"), 0);

  // An unnamed group loads and is recorded; "!program" is never loaded, so requiring it fails.
  EXPECT_TRUE(manager_.LoadGroup("Nothing"));
  EXPECT_TRUE(manager_.IsGroupLoaded("NOTHING"));
  EXPECT_EQ(ImageEntry("p")->mImage.GetImage(), nullptr);
  EXPECT_EQ(RequireImageFailure("p"), "Image resource not found: p");
}

TEST_F(ResourceLoadTest, SharedImagesTakeTheOptionsOfEachEntry) {
  // The left half is opaque blue and the right half fully transparent, so a changed alpha would
  // show on either side.
  PutPng("a.png", 4, 2, [](int x, int) { return x < 2 ? 0xFF0000FFu : 0x00000000u; });
  // The alpha value is read from the lowest byte, here 0x80; the picture's own alpha of 0xFF plays
  // no part.
  PutPng("alpha.png", 4, 2, [](int, int) { return 0xFF000080u; });
  ASSERT_TRUE(Parse(
      "<Resources id=\"G\"><Image path=\"a.png\" a4r4g4b4 rows=\"2\" />"
      "<Image id=\"again\" path=\"a.png\" alphaimage=\"alpha.png\" minsubdivide cols=\"2\" "
      "anim=\"loop\" framedelay=\"7\" />"
      "<Image id=\"variant\" path=\"a.png\" variant=\"v\" a8r8g8b8 nopal alphaimage=\"alpha.png\"/>"
      "</Resources>"));
  ASSERT_TRUE(manager_.LoadGroup("G")) << manager_.GetFailureText();
  MemoryImage* shared = Loaded("a");
  ASSERT_NE(shared, nullptr);
  // Two colours: converted to the palette form.
  EXPECT_NE(shared->mPalette, nullptr);
  EXPECT_EQ(Loaded("again"), shared);
  // Two entries, one pooled image: each entry holds its own handle, and each handle counts.
  EXPECT_EQ(app_.PoolEntry("a.png")->mRefCount, 2);
  // The second entry's alpha picture is not applied to the shared pixels; its other options
  // are, and flags only add up.
  EXPECT_EQ(shared->GetPixels()[0] >> 24, 0xFFu);
  EXPECT_EQ(shared->GetPixels()[3] >> 24, 0x00u);
  // One flag comes from each entry: the second adds its own without clearing the first's.
  EXPECT_EQ(shared->mTextureFlags, TEXTUREFLAG_A4R4G4B4 | TEXTUREFLAG_MIN_SUBDIVIDE);
  // The first entry asked for two rows. The second names none, and its default of 1 replaces that,
  // so rows and columns follow the entry loaded last.
  EXPECT_EQ(shared->mRows, 1);
  EXPECT_EQ(shared->mColumns, 2);
  ASSERT_NE(shared->mAnimation, nullptr);
  EXPECT_EQ(shared->mAnimation->mType, ANIMTYPE_LOOP);
  EXPECT_EQ(shared->mAnimation->mFrameDelay, 7);

  // Another variant is another image, which applies its alpha picture.
  MemoryImage* variant = Loaded("variant");
  ASSERT_NE(variant, nullptr);
  EXPECT_NE(variant, shared);
  // The flags gathered on the shared image do not reach the variant, though both come from the
  // same file.
  EXPECT_EQ(variant->mTextureFlags, TEXTUREFLAG_A8R8G8B8);
  // nopal keeps the pixels as they are, even with few enough colours for a palette.
  EXPECT_EQ(variant->mPalette, nullptr);
  // All eight pixels of the 4 by 2 image end at 0x80, including those that were fully transparent:
  // the alpha picture replaces the alpha and is not multiplied with it.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(variant->GetPixels()[i] >> 24, 0x80u) << i;
  EXPECT_EQ(variant->GetPixels()[0] & 0xFFFFFF, 0x0000FFu);

  // A copy of the handle for each requirement.
  {
    // The handle lives only to the end of this block, so the count rises to 3 here and is back at
    // 2 after it.
    PooledImageHandle required = manager_.RequireImage("a");
    EXPECT_EQ(required.GetImage(), shared);
    EXPECT_EQ(app_.PoolEntry("a.png")->mRefCount, 3);
  }
  EXPECT_EQ(app_.PoolEntry("a.png")->mRefCount, 2);
  manager_.UnloadGroup("G");
  // Unloading gives back both entries' handles but leaves the pool entry in place; removing it is
  // left to the prune requested from the host.
  EXPECT_EQ(app_.PoolEntry("a.png")->mRefCount, 0);
  EXPECT_GT(host_.mPruneRequests, 0);
}

TEST_F(ResourceLoadTest, SurfaceAndPaletteChoices) {
  // Every alpha here is either 0xFF or 0x00. The second picture has 0x80 in its right column, the
  // one difference that decides about the surface.
  PutPng("binary.png", 2, 2, [](int x, int) { return x == 0 ? 0xFFFFFFFFu : 0x00FFFFFFu; });
  PutPng("partial.png", 2, 2, [](int x, int) { return x == 0 ? 0xFFFFFFFFu : 0x80FFFFFFu; });
  // nopal keeps palettes out of this load, so only the surface choice is at work.
  ASSERT_TRUE(Parse("<Resources id=\"G\"><Image path=\"binary.png\" ddsurface nopal=\"\"/>"
                    "<Image path=\"partial.png\" ddsurface nopal=\"\"/></Resources>"));
  ASSERT_TRUE(manager_.LoadGroup("G")) << manager_.GetFailureText();
  MemoryImage* binary = Loaded("binary");
  MemoryImage* partial = Loaded("partial");
  EXPECT_EQ(app_.mWantSurface, (std::set<MemoryImage*>{binary}));
  // The image that goes to a surface also has its bits marked for purging; the partly transparent
  // one keeps them.
  EXPECT_TRUE(binary->mPurgeBits);
  EXPECT_FALSE(partial->mPurgeBits);

  // An image already on a surface is only marked for its palette.
  Res::ImageRes* res = ImageEntry("partial");
  // Undoes the entry's nopal by hand, so that loading it again takes the palette branch.
  res->mPalletize = true;
  app_.mOnSurface.insert(partial);
  // Lets go of the image so that the entry can be loaded again. The pool keeps the image at a
  // count of zero, so the pointer "partial" stays valid.
  res->mImage.Release();
  ASSERT_TRUE(manager_.LoadImageEntry(res));
  EXPECT_TRUE(partial->mWantPalette);
  // No conversion takes place during this load; only the wish for a palette is recorded.
  EXPECT_EQ(partial->mPalette, nullptr);
}

TEST_F(ResourceLoadTest, AlphaGridsFillEveryTile) {
  PutSolid("sheet.png", 128, 64, 0xFF336699);
  // The value differs along both axes and peaks at 31 + 4 * 31 = 155, so it fits the one byte that
  // becomes the alpha.
  PutPng("grid.png", 32, 32, [](int x, int y) { return static_cast<std::uint32_t>(x + 4 * y); });
  // The sheet's tiles are 128 / 4 by 64 / 2, that is 32 by 32, so this picture is two lines short
  // of a tile.
  PutSolid("short.png", 32, 30, 0xFF000000);
  PutSolid("wrongsize.png", 3, 3, 0xFF000000);
  // Each failing entry names its own variant. Without that it would share the sheet already
  // loaded, and a shared image does not get its alpha picture applied, so no size would be
  // checked.
  ASSERT_TRUE(Parse("<Resources id=\"G\"><Image path=\"sheet.png\" alphagrid=\"grid.png\" "
                    "cols=\"4\" rows=\"2\" nopal=\"\"/></Resources>"
                    "<Resources id=\"Short\"><Image id=\"s\" path=\"sheet.png\" variant=\"2\" "
                    "alphagrid=\"short.png\" cols=\"4\" rows=\"2\"/></Resources>"
                    "<Resources id=\"Alpha\"><Image id=\"w\" path=\"sheet.png\" variant=\"3\" "
                    "alphaimage=\"wrongsize.png\"/></Resources>"
                    "<Resources id=\"None\"><Image id=\"n\" path=\"sheet.png\" variant=\"4\" "
                    "alphaimage=\"absent.png\"/></Resources>"));
  ASSERT_TRUE(manager_.LoadGroup("G")) << manager_.GetFailureText();
  const std::uint32_t* bits = Loaded("sheet")->GetPixels();
  for (int tileY = 0; tileY < 2; ++tileY) {
    for (int tileX = 0; tileX < 4; ++tileX) {
      for (auto [x, y] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{5, 31}, std::pair{31, 31}}) {
        // For tile column 2, row 1 and the point (5, 31) the index is (32 + 31) * 128 + 64 + 5 =
        // 8133, and the alpha is 5 + 4 * 31 = 129, giving 0x81336699.
        const std::uint32_t pixel = bits[(tileY * 32 + y) * 128 + tileX * 32 + x];
        EXPECT_EQ(pixel, (static_cast<std::uint32_t>(x + 4 * y) << 24) | 0x336699u)
            << tileX << "," << tileY << " " << x << "," << y;
      }
    }
  }
  struct Case {
    const char* group;
    const char* failure;
  } cases[] = {
      {"Short", "GridAlphaImage size mismatch between sheet.png and short.png"},
      {"Alpha", "AlphaImage size mismatch between sheet.png and wrongsize.png"},
      {"None", "Failed to load image: absent.png (it is missing)"},
  };
  // Each load drops the failure text of the one before, so the groups can be tried one after
  // another on the same manager.
  for (const Case& c : cases) {
    EXPECT_FALSE(manager_.LoadGroup(c.group));
    EXPECT_EQ(manager_.GetFailureText(), c.failure);
  }
}

TEST_F(ResourceLoadTest, SoundsTakeSlotsAndTheirSettings) {
  ASSERT_TRUE(Parse("<Resources id=\"G\"><Sound path=\"plain.wav\"/>"
                    "<Sound path=\"set.wav\" volume=\"0.5\" pan=\"-2500\"/>"
                    "<Sound path=\"zero.wav\" volume=\"0\" pan=\"0\"/></Resources>"
                    "<Resources id=\"Bad\"><Sound path=\"missing.wav\"/></Resources>"));
  ASSERT_TRUE(manager_.LoadGroup("G"));
  // Settings are passed on only where they matter: "plain" makes no extra call, a volume of 0 is
  // still set, and a pan of 0 is not.
  EXPECT_EQ(app_.mSounds.mCalls,
            (std::vector<std::string>{"load 0 plain.wav", "load 1 set.wav", "volume 1 0.5",
                                      "pan 1 -2500", "load 2 zero.wav", "volume 2 0"}));
  EXPECT_EQ(manager_.RequireSound("set"), 1);

  app_.mSounds.mMissing.insert("missing.wav");
  EXPECT_FALSE(manager_.LoadGroup("Bad"));
  EXPECT_EQ(manager_.GetFailureText(), "Failed to load sound: missing.wav");
  // The failed sound used up no slot: 0 to 2 are taken and 3 is still free.
  EXPECT_EQ(app_.mSounds.FirstFreeSlot(), 3);
  EXPECT_EQ(SoundEntry("missing")->mSoundId, -1);
  // The look-up records its own text only when none is pending: the oldest uncleared one.
  EXPECT_EQ(RequireSoundFailure("missing"), "Failed to load sound: missing.wav");

  manager_.UnloadGroup("G");
  EXPECT_EQ(SoundEntry("plain")->mSoundId, -1);
  EXPECT_EQ(SoundEntry("set")->mSoundId, -1);
  EXPECT_EQ(app_.mSounds.mLoaded.size(), 0u);
  // Unloading does not clear the pending failure, so an unrelated look-up still reports the older
  // text.
  EXPECT_EQ(RequireSoundFailure("set"), "Failed to load sound: missing.wav");
  // Beginning any group, even one the manifest does not name, clears the pending text, and the
  // look-up can then record its own.
  manager_.BeginGroupLoad("Nothing");
  EXPECT_EQ(RequireSoundFailure("set"), "Sound resource not found: set");
}

// A sound named without its extension is told by the file that was there and could not be read,
// or, with none there, by the kinds looked for.
TEST_F(ResourceLoadTest, AFailedSoundIsToldByTheFileLookedFor) {
  struct Case {
    const char* path;
    const char* present;  // a file beside it, or null
    std::string told;
  };
  // "sounds.v2/hop" has a dot in its folder only and must still count as a name without an
  // extension. "sounds/hop.wav" has one, so it is told as written, without the list of kinds.
  const Case cases[] = {
      {"sounds/hop", "sounds/hop.ogg", "sounds/hop.ogg"},
      {"sounds/hop", "sounds/hop.au", "sounds/hop.au"},
      {"sounds/hop", nullptr, "sounds/hop (no .wav, .ogg or .au file of that name)"},
      {"sounds.v2/hop", nullptr, "sounds.v2/hop (no .wav, .ogg or .au file of that name)"},
      {"sounds/hop.wav", nullptr, "sounds/hop.wav"},
  };
  std::string groups;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // One group for each case, because a group stops at its first failure. The ids are numbered
    // since several cases use the same path.
    groups += "<Resources id=\"Bad" + std::to_string(i) + "\"><Sound id=\"hop" + std::to_string(i) +
              "\" path=\"" + cases[i].path + "\"/></Resources>";
    // The fake refuses the path as the manifest writes it, so the sound fails whether or not a
    // file is there; only the message depends on the file.
    app_.mSounds.mMissing.insert(cases[i].path);
  }
  ASSERT_TRUE(Parse(groups));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.told);
    // Clears the file of the case before, which would otherwise be found and named in this one.
    std::filesystem::remove_all("sounds");
    if (c.present != nullptr) Put(c.present, "damaged");
    EXPECT_FALSE(manager_.LoadGroup("Bad" + std::to_string(i)));
    EXPECT_EQ(manager_.GetFailureText(), "Failed to load sound: " + c.told);
  }
}

TEST_F(ResourceLoadTest, OutOfSoundSlots) {
  std::string sounds;
  // One sound more than the 256 slots: s0 to s255 load and s256 finds none free.
  for (int i = 0; i < 257; ++i) sounds += "<Sound path=\"s" + std::to_string(i) + ".wav\"/>";
  ASSERT_TRUE(Parse("<Resources id=\"G\">" + sounds + "</Resources>"));
  EXPECT_FALSE(manager_.LoadGroup("G"));
  EXPECT_EQ(manager_.GetFailureText(), "Out of free sound ids");
  EXPECT_EQ(app_.mSounds.CountSounds(), 256);
  EXPECT_EQ(SoundEntry("s256")->mSoundId, -1);
}

// Adds the files the font tests share: a descriptor with an optional layer, a broken descriptor,
// and a widths file with its picture strip.
class FontLoadTest : public ResourceLoadTest {
 protected:
  void SetUp() override {
    ResourceLoadTest::SetUp();
    // Three cells of 4 by 8 pixels, at x = 0, 4 and 8. Main takes the first two for 'a' and 'b',
    // and Shiny takes the third for its own 'a'.
    PutPng("fonts/g.png", 12, 8, [](int x, int) { return x < 4 ? 0xFFFF0000u : 0xFF00FF00u; });
    // The two layers give 'a' different widths, 5 in Main and 9 in Shiny, so the width alone tells
    // whether the tagged layer is in use.
    Put("fonts/f.txt",
        "CreateLayer Main;\nLayerSetImage Main g.png;\n"
        "LayerSetImageMap Main ('a', 'b') ((0, 0, 4, 8), (4, 0, 4, 8));\n"
        "LayerSetCharWidths Main ('a', 'b') (5, 6);\nLayerSetAscent Main 6;\n"
        "CreateLayer Shiny;\nLayerSetImage Shiny g.png;\nLayerRequireTags Shiny (\"SHINY\");\n"
        "LayerSetImageMap Shiny ('a') ((8, 0, 4, 8));\nLayerSetCharWidths Shiny ('a') (9);\n");
    Put("fonts/bad.txt", "Bogus 1;\n");
    // The widths of A and B, 2 and 3, add up to the strip's 5 pixels.
    Put("fonts/w.txt", "3 4\nA 2\nB 3\n");
    PutPng("fonts/strip.png", 5, 4, [](int, int) { return 0xFFFFFFFFu; });
  }
};

TEST_F(FontLoadTest, DescriptorWidthsAndReferenceFonts) {
  ASSERT_TRUE(Parse(
      "<Resources id=\"Early\"><Font id=\"early\" path=\"!ref:main\"/></Resources>"
      "<Resources id=\"Main\"><Font id=\"main\" path=\"fonts/f.txt\"/>"
      "<Font id=\"shiny\" path=\"fonts/f.txt\" tags=\"one,\tshiny \r\nTWO\"/>"
      "<Font id=\"widths\" path=\"fonts/w.txt\" image=\"fonts/strip.png\"/></Resources>"
      "<Resources id=\"Copies\"><Font id=\"copy\" path=\"!ref:main\"/>"
      "<Font id=\"wcopy\" path=\"!ref:widths\"/></Resources>"
      "<Resources id=\"Broken\"><Font id=\"bad\" path=\"fonts/bad.txt\"/></Resources>"
      "<Resources id=\"Absent\"><Font id=\"absent\" path=\"fonts/none.txt\"/></Resources>"
      "<Resources id=\"NoImage\"><Font id=\"noimage\" path=\"fonts/w.txt\" image=\"x.png\"/>"
      "</Resources>"));
  // "main" is in the manifest but its group is not loaded yet. A reference needs a loaded font and
  // does not load the one it names, so groups must be loaded in that order.
  EXPECT_FALSE(manager_.LoadGroup("Early"));
  EXPECT_EQ(manager_.GetFailureText(), "Ref font not found: main");

  ASSERT_TRUE(manager_.LoadGroup("Main")) << manager_.GetFailureText();
  auto* main = dynamic_cast<ImageFont*>(manager_.RequireFont("main"));
  auto* shiny = dynamic_cast<ImageFont*>(manager_.RequireFont("shiny"));
  ASSERT_NE(main, nullptr);
  ASSERT_NE(shiny, nullptr);
  EXPECT_EQ(main->CharWidth('a'), 5);
  // Tags split at commas, spaces, tabs and line breaks; the prepared layers follow them.
  EXPECT_EQ(shiny->tags, (std::vector<std::string>{"ONE", "SHINY", "TWO"}));
  // Both fonts read the same descriptor, yet "main" keeps 5 for this letter: tags belong to one
  // font and do not leak into another.
  EXPECT_EQ(shiny->CharWidth('a'), 9);
  auto* widths = manager_.RequireFont("widths");
  EXPECT_EQ(widths->StringWidth("AB"), 5);
  EXPECT_NE(static_cast<Res::FontRes*>(manager_.mFontMap.at("widths"))->mImage, nullptr);

  ASSERT_TRUE(manager_.LoadGroup("Copies")) << manager_.GetFailureText();
  Font* copy = manager_.FindFont("copy");
  ASSERT_NE(copy, nullptr);
  // A reference gives a font object of its own with the same measures, not a second pointer to the
  // original.
  EXPECT_NE(copy, main);
  EXPECT_EQ(copy->CharWidth('a'), 5);

  // The widths font's copy still draws once the original and its image are gone.
  manager_.UnloadGroup("Main");
  EXPECT_EQ(manager_.FindFont("main"), nullptr);
  EXPECT_EQ(manager_.FindFont("widths"), nullptr);
  testing::RecordingImage dest(20, 20);
  Graphics g(&dest);
  Font* wcopy = manager_.RequireFont("wcopy");
  // No pixel is checked. The draw itself is the test, as it reads a picture whose first owner has
  // just been unloaded.
  wcopy->DrawString(&g, 0, 4, "AB", Color::White, Rect());
  EXPECT_EQ(wcopy->StringWidth("AB"), 5);

  struct Case {
    const char* group;
    const char* failure;
  } cases[] = {
      {"Broken", "Failed to load font: fonts/bad.txt"},
      {"Absent", "Failed to load font: fonts/none.txt"},
      {"NoImage", "Failed to load image: x.png (it is missing)"},
  };
  // A widths font whose picture fails is reported as an image failure, while a bad or absent
  // descriptor is reported as a font failure.
  for (const Case& c : cases) {
    EXPECT_FALSE(manager_.LoadGroup(c.group));
    EXPECT_EQ(manager_.GetFailureText(), c.failure);
  }
  // A font that failed halfway must not be handed out by a later look-up.
  EXPECT_EQ(manager_.FindFont("bad"), nullptr);

  // An unknown id is null without a failure; a known one that is not loaded throws.
  manager_.BeginGroupLoad("Nothing");
  EXPECT_EQ(manager_.FindFont("unknown"), nullptr);
  EXPECT_FALSE(manager_.HasFailed());
  EXPECT_THROW(manager_.RequireFont("main"), ResourceManagerException);
  EXPECT_EQ(manager_.GetFailureText(), "Font resource not found: main");
}

// A font picture that does not load is told by what is wrong with its file, as its name gives it
// or, named without an extension, as the first file of a kind the image library reads: the
// picture of a widths font, and the layer picture a font description names.
TEST_F(FontLoadTest, AFailedPictureIsToldByWhatIsWrongWithItsFile) {
  // Takes the bytes by value, so the whole encodings stay intact for the other cases.
  const auto cut = [](testing::ImageBytes bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
  };
  testing::TgaFixture tga;
  tga.width = 4;
  tga.height = 4;
  tga.pixels.assign(4 * 4 * 3, 0x80);
  const testing::ImageBytes rawTga = testing::EncodeTga(tga);
  const testing::ImageBytes packedTga = EncodeTga32(4, 4, std::vector<std::uint32_t>(16, 0xFF336699u));
  testing::PngFixture png;
  png.width = 2;
  png.height = 2;
  png.rows.assign(2 * 2 * 4, 0x55);
  const testing::ImageBytes wholePng = testing::EncodePng(png);
  testing::ImageBytes scrambledPng = wholePng;
  // The PNG signature takes 8 bytes and the IHDR chunk 25, so the next chunk starts at 33 and its
  // data at 41. Flipping data bytes leaves the chunk's length alone, so the file counts as damaged
  // and not as cut short.
  for (std::size_t i = 41; i < 49; ++i) scrambledPng[i] ^= 0xFF;  // inside the pixel data
  const testing::ImageBytes jpeg = testing::EncodeJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 9), 90);
  struct Case {
    const char* name;  // the picture's name in the manifest
    const char* file;  // the file written, null for none, "/" for a folder
    testing::ImageBytes bytes;
    std::string told;
  };
  // The cut lengths pick different places: 12 bytes off the end of a PNG removes just its closing
  // IEND chunk, 10 bytes of a TGA end inside its 18-byte header, and 30 bytes of a PNG end inside
  // IHDR. The 40 bytes of text are longer than a TGA header, so they are judged by content and not
  // by length.
  const Case cases[] = {
      {"pics/gone.tga", nullptr, {}, "pics/gone.tga (it is missing)"},
      {"pics/dir.tga", "/", {}, "pics/dir.tga (it is a folder, not a file)"},
      {"pics/empty.tga", "pics/empty.tga", {}, "pics/empty.tga (it is empty)"},
      {"pics/raw.tga", "pics/raw.tga", cut(rawTga, rawTga.size() - 5), "pics/raw.tga (it is cut short)"},
      {"pics/packed.tga", "pics/packed.tga", cut(packedTga, packedTga.size() - 2), "pics/packed.tga (it is cut short)"},
      {"pics/head.tga", "pics/head.tga", cut(rawTga, 10), "pics/head.tga (it is cut short)"},
      {"pics/cut.png", "pics/cut.png", cut(wholePng, wholePng.size() - 12), "pics/cut.png (it is cut short)"},
      {"pics/cut.jpg", "pics/cut.jpg", cut(jpeg, jpeg.size() / 2), "pics/cut.jpg (it is cut short)"},
      {"pics/text.png", "pics/text.png", {'h', 'e', 'l', 'l', 'o'}, "pics/text.png (it is not a picture)"},
      {"pics/text.tga", "pics/text.tga", testing::ImageBytes(40, 'x'), "pics/text.tga (it is not a picture)"},
      {"pics/scrambled.png", "pics/scrambled.png", scrambledPng, "pics/scrambled.png (it is a damaged picture)"},
      {"pics/bare", "pics/bare.png", cut(wholePng, 30), "pics/bare.png (it is cut short)"},
      {"pics/nothing", nullptr, {}, "pics/nothing (no .tga, .jpg, .png, .gif, .j2k or .jp2 file of that name)"},
  };
  std::string groups;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    // Each case gets two groups, G for the widths font and D for the descriptor font, so that both
    // ways to a picture must tell the same reason.
    groups += "<Resources id=\"G" + n + "\"><Font id=\"f" + n + "\" path=\"fonts/w.txt\" image=\"" +
              cases[i].name + "\"/></Resources>";
    groups += "<Resources id=\"D" + n + "\"><Font id=\"d" + n + "\" path=\"pics/d" + n + ".txt\"/></Resources>";
    const std::string name = cases[i].name;
    // The descriptor lies in "pics" itself and names its picture from there, so the folder is cut
    // off: "pics/raw.tga" becomes "raw.tga". The message still gives the path with the folder.
    Put("pics/d" + n + ".txt", "CreateLayer Main;\nLayerSetImage Main \"" + name.substr(name.find('/') + 1) +
                                   "\";\nLayerSetCharWidths Main ('a') (5);\n");
  }
  ASSERT_TRUE(Parse(groups));
  // A folder with a picture's name: it exists but cannot be read as a file.
  std::filesystem::create_directories("pics/dir.tga");
  for (const Case& c : cases) {
    if (c.file != nullptr && std::string(c.file) != "/") Put(c.file, c.bytes);
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_FALSE(manager_.LoadGroup("G" + std::to_string(i)));
    EXPECT_EQ(manager_.GetFailureText(), "Failed to load image: " + cases[i].told);
    EXPECT_FALSE(manager_.LoadGroup("D" + std::to_string(i)));
    // The text names both the descriptor and the picture, since the descriptor itself was read and
    // the fault lies in the file it points to.
    EXPECT_EQ(manager_.GetFailureText(),
              "Failed to load font: pics/d" + std::to_string(i) + ".txt, whose picture failed to load: " + cases[i].told);
  }
}

TEST_F(FontLoadTest, SystemFontsTakeTheirFlags) {
  ASSERT_TRUE(Parse("<Resources id=\"G\"><Font id=\"sys\" path=\"!sys:Liberation Sans\" "
                    "size=\"12\" bold shadow tags=\"ignored\"/></Resources>"));
  ASSERT_TRUE(manager_.LoadGroup("G")) << manager_.GetFailureText();
  auto* font = dynamic_cast<SysFont*>(manager_.RequireFont("sys"));
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->drawShadow);
  // The bold flag does not end up as simulated bold here, whereas the shadow flag is carried over
  // to the font.
  EXPECT_FALSE(font->simulateBold);
  EXPECT_GT(font->GetHeight(), 0);
}

}  // namespace
}  // namespace Wexo
