// Reading the resource manifest: failure texts with line and file, first failure kept, entries
// and their options, defaults, groups in any letter case, and garbage numbers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/ImageAnimation.h"
#include "resources/ResourceManager.h"
#include "tests/support/resources/FakeResourceApp.h"
#include "tests/support/resources/ManifestFixtures.h"
#include "tests/support/formats/PakFixtures.h"

namespace Wexo {
namespace {

using Res = ResourceManager;

// Checks what ParseManifestFile makes of manifest text: the entries it puts into the manager's
// maps, or the failure text it leaves. A test writes a manifest into the test folder, parses it
// and then reads the maps, mostly through the lookups of the fixture, which turn an id into a
// typed entry. Entries and the first failure stay in a manager from one parse to the next, so
// tests that need a clean start build a manager of their own over the same folder. Options are
// judged on the stored entries alone; no image, sound or font is loaded here.
class ManifestTest : public testing::ResourceFolderTest {
 protected:
  // Rewrites the same file on each call, which is why the expected failure texts name
  // 'data/data.xml'. manager_ is not reset in between, so a second Parse in one test works on top
  // of what the first one defined.
  bool Parse(const std::string& text) {
    Put("data/data.xml", text);
    return manager_.ParseManifestFile("data/data.xml");
  }
  // Uses find and not operator[], so asking for an unknown id gives null and adds nothing to the
  // map. The cast is unchecked and relies on mImageMap holding image entries only.
  Res::ImageRes* Image(const std::string& id) {
    auto it = manager_.mImageMap.find(id);
    return it == manager_.mImageMap.end() ? nullptr : static_cast<Res::ImageRes*>(it->second);
  }
  // Looks in the sound map alone, so an image with the same id is not found by mistake.
  Res::SoundRes* Sound(const std::string& id) {
    auto it = manager_.mSoundMap.find(id);
    return it == manager_.mSoundMap.end() ? nullptr : static_cast<Res::SoundRes*>(it->second);
  }
  Res::FontRes* FontEntry(const std::string& id) {
    auto it = manager_.mFontMap.find(id);
    return it == manager_.mFontMap.end() ? nullptr : static_cast<Res::FontRes*>(it->second);
  }
  // Gives the ids in the order the group stores them. operator[] adds an empty group for a name
  // the map lacks, so an unknown group yields an empty list and also raises mResGroupMap.size().
  std::vector<std::string> GroupIds(const std::string& group) {
    std::vector<std::string> ids;
    for (const Res::BaseRes* res : manager_.mResGroupMap[group]) ids.push_back(res->mId);
    return ids;
  }

  // manager_ is given the address of app_. Members are built in the order of declaration and
  // destroyed in reverse, so app_ has to stand first to be there for the manager's whole life.
  testing::FakeResourceApp app_;
  ResourceManager manager_{&app_};
};

TEST_F(ManifestTest, FailureTextsCarryLineAndFile) {
  // Many of these manifests stop before their closing tags. That does not disturb the expected
  // text, because the failure under test comes first and an unclosed group is accepted anyway, as
  // EndingInsideAGroupIsAccepted shows.
  struct Case {
    const char* name;
    std::string manifest;
    std::string failure;
  } cases[] = {
      {"missing path", testing::ManifestFixture("missing_path_line12"),
       "No path specified. on Line 12 in File 'data/data.xml'"},
      {"empty path", "<ResourceManifest>\n<Resources id=\"G\">\n<Sound path=\"\"/>\n",
       "No path specified. on Line 3 in File 'data/data.xml'"},
      {"wrong root", "<?xml version=\"1.0\"?>\n<Manifest>\n</Manifest>",
       "Expecting ResourceManifest tag on Line 2 in File 'data/data.xml'"},
      {"no element at all", "<?xml version=\"1.0\"?>\n\n",
       "Expecting ResourceManifest tag on Line 3 in File 'data/data.xml'"},
      {"section in root", "<ResourceManifest>\n<Images id=\"a\"/>\n</ResourceManifest>",
       "Invalid Section 'Images' on Line 2 in File 'data/data.xml'"},
      {"section in group",
       "<ResourceManifest>\n<Resources id=\"G\">\n\n<Music path=\"m.ogg\"/>\n</Resources>",
       "Invalid Section 'Music' on Line 4 in File 'data/data.xml'"},
      {"text in root", "<ResourceManifest>\nhello\n<Resources id=\"G\"/>",
       "Element Not Expected 'hello' on Line 3 in File 'data/data.xml'"},
      {"text in group", "<ResourceManifest><Resources id=\"G\">x<Image path=\"a\"/>",
       "Element Not Expected 'x' on Line 1 in File 'data/data.xml'"},
      {"group without id", "<ResourceManifest>\n<Resources>\n</Resources>",
       "No id specified. on Line 2 in File 'data/data.xml'"},
      {"group with empty id", "<ResourceManifest><Resources id=\"\"></Resources>",
       "No id specified. on Line 1 in File 'data/data.xml'"},
      {"child element", "<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"a.png\">\n<Sub/>",
       "Unexpected element found. on Line 4 in File 'data/data.xml'"},
      {"text inside an entry",
       "<ResourceManifest><Resources id=\"G\"><Image path=\"a.png\">t</Image></Resources>",
       "Unexpected element found. on Line 1 in File 'data/data.xml'"},
      {"sys font without size",
       "<ResourceManifest><Resources id=\"G\">\n<Font path=\"!sys:Arial\"/>",
       "SysFont needs point size on Line 2 in File 'data/data.xml'"},
      {"sys font of size 0",
       "<ResourceManifest><Resources id=\"G\">\n\n<Font path=\"!sys:Arial\" size=\"0\"/>",
       "SysFont needs point size on Line 3 in File 'data/data.xml'"},
      {"unknown animation",
       "<ResourceManifest><Resources id=\"G\"><Image path=\"a.png\" anim=\"bounce\"/>",
       "Invalid animation type. on Line 1 in File 'data/data.xml'"},
      {"duplicate image id", testing::ManifestFixture("duplicate_image"),
       "Resource already defined. on Line 7 in File 'data/data.xml'"},
      {"reader failure", "<ResourceManifest>\n<Resources id=\"G\">\n</Other>",
       "End 'Other' Doesn't Match Start 'Resources' on Line 3 in File 'data/data.xml'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new app and manager for each row: the first failure text stays in a manager, so a shared
    // one would report the first row's text for all later rows.
    testing::FakeResourceApp app;
    ResourceManager manager(&app);
    Put("data/data.xml", c.manifest);
    EXPECT_FALSE(manager.ParseManifestFile("data/data.xml"));
    EXPECT_TRUE(manager.HasFailed());
    EXPECT_EQ(manager.GetFailureText(), c.failure);
    // The parser must be gone after a failed read as well, whichever of the failures ended it.
    EXPECT_EQ(manager.mXMLParser, nullptr);
  }
}

// The file fails before there is a line to speak of, so the text carries the name inside the
// message and has no "on Line" ending.
TEST_F(ManifestTest, UnopenableFileNamesItWithoutLine) {
  EXPECT_FALSE(manager_.ParseManifestFile("data/none.xml"));
  EXPECT_EQ(manager_.GetFailureText(), "Resource file not found: data/none.xml");
}

TEST_F(ManifestTest, FirstFailureStaysAndReadingStops) {
  // The duplicate stops the reading: the sound after it is never defined.
  EXPECT_FALSE(Parse(testing::ManifestFixture("duplicate_image")));
  EXPECT_EQ(Sound("after"), nullptr);
  // A failure does not clear the maps: what was defined before it can still be looked up.
  EXPECT_NE(Image("a"), nullptr);
  // RecordFailure returns false even when it drops the new text because an earlier one is stored.
  EXPECT_FALSE(manager_.RecordFailure("Second"));
  EXPECT_EQ(manager_.GetFailureText(), "Resource already defined. on Line 7 in File 'data/data.xml'");

  // A wrong root still reads its content as root content; a later failure keeps the first text.
  ResourceManager other(&app_);
  Put("data/other.xml",
      "<Root>\n<Resources id=\"G\"><Image path=\"b.png\"/></Resources>\n<Bad/>\n</Root>");
  EXPECT_FALSE(other.ParseManifestFile("data/other.xml"));
  EXPECT_EQ(other.GetFailureText(), "Expecting ResourceManifest tag on Line 1 in File 'data/other.xml'");
  // Shows that reading went on after the wrong root, unlike after a duplicate id.
  EXPECT_EQ(other.mImageMap.count("b"), 1u);
}

TEST_F(ManifestTest, PathsIdsAndDefaults) {
  ASSERT_TRUE(Parse(testing::ManifestFixture("defaults"))) << manager_.GetFailureText();
  // fromProgram is expected for the exact path "!program" only. "!other" also starts with an
  // exclamation mark but stays an ordinary path, without the flag.
  struct Case {
    const char* id;
    const char* path;
    const char* group;
    bool fromProgram;
  } images[] = {
      {"a", "data/images/a.png", "Game", false},
      {"named", "data/b.jpg", "Game", false},
      {"IMG_c", "gfx/c.png", "Game", false},
      {"IMG_shot", "!program", "Game", true},
      {"IMG_!other", "!other", "Game", false},
      {"IMG_d", "/d.png", "GAME", false},
  };
  for (const Case& c : images) {
    SCOPED_TRACE(c.id);
    Res::ImageRes* res = Image(c.id);
    // An ASSERT ends the whole test and not just this row, because the lines below go through the
    // pointer.
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->mPath, c.path);
    // The entry keeps the group name as the manifest spells it, so IMG_d says "GAME" although it
    // is stored in the same group as the "Game" entries.
    EXPECT_EQ(res->mResGroup, c.group);
    EXPECT_EQ(res->mFromProgram, c.fromProgram);
    EXPECT_EQ(res->mType, Res::ResType_Image);
  }
  // An image and a sound may share an id; the font's image path takes no prefix.
  ASSERT_NE(Sound("IMG_c"), nullptr);
  EXPECT_EQ(Sound("IMG_c")->mPath, "gfx/c.ogg");
  ASSERT_NE(FontEntry("IMG_f"), nullptr);
  EXPECT_EQ(FontEntry("IMG_f")->mImagePath, "fonts/f.png");
  // The font's own path does take the prefix, in contrast to its image path.
  EXPECT_EQ(FontEntry("IMG_f")->mPath, "gfx/f.txt");

  // "Game" and "GAME" are one group, in manifest order.
  EXPECT_EQ(GroupIds("game"), (std::vector<std::string>{"a", "named", "IMG_c", "IMG_shot",
                                                         "IMG_!other", "IMG_c", "IMG_f",
                                                         "IMG_d"}));
  // Counted after GroupIds has indexed the map with "game". If letter case mattered, the map would
  // now hold "Game", "GAME" and a newly added "game", three groups instead of one.
  EXPECT_EQ(manager_.mResGroupMap.size(), 1u);
}

// Runs through entries with no options, with every flag, with unusable numbers and with
// animations, then parses a second manifest that fails. The second parse comes last because it
// leaves manager_ in the failed state.
TEST_F(ManifestTest, ImageOptions) {
  ASSERT_TRUE(Parse(testing::ManifestFixture("image_options"))) << manager_.GetFailureText();
  Res::ImageRes* plain = Image("plain");
  ASSERT_NE(plain, nullptr);
  // Palletizing is the one flag that is on by default; the flags in the next check have to be
  // asked for.
  EXPECT_TRUE(plain->mPalletize);
  EXPECT_FALSE(plain->mA4R4G4B4 || plain->mA8R8G8B8 || plain->mDDSurface || plain->mPurgeBits ||
               plain->mMinimizeSubdivisions);
  EXPECT_EQ(plain->mRows, 1);
  EXPECT_EQ(plain->mCols, 1);
  EXPECT_EQ(plain->mAlphaColor, 0xFFFFFF);
  EXPECT_EQ(plain->mAnimInfo.mType, ANIMTYPE_NONE);
  EXPECT_TRUE(plain->mAlphaImage.empty());

  // Flags count by presence, whatever their value.
  Res::ImageRes* flags = Image("flags");
  ASSERT_NE(flags, nullptr);
  EXPECT_FALSE(flags->mPalletize);
  // Both pixel format flags can be set on one entry: reading the manifest stores them side by side
  // and does not choose between them.
  EXPECT_TRUE(flags->mA4R4G4B4 && flags->mA8R8G8B8 && flags->mDDSurface && flags->mPurgeBits &&
              flags->mMinimizeSubdivisions);
  EXPECT_EQ(flags->mAlphaImage, "gfx/flags_a.png");
  EXPECT_EQ(flags->mAlphaGridImage, "gfx/grid.png");
  EXPECT_EQ(flags->mVariant, "v2");
  EXPECT_EQ(flags->mAlphaColor, 0xFF00);

  // Garbage numbers: alpha colour kept, rows and columns below 1 taken as 1.
  Res::ImageRes* garbage = Image("garbage");
  ASSERT_NE(garbage, nullptr);
  EXPECT_EQ(garbage->mAlphaColor, 0xFFFFFF);
  EXPECT_EQ(garbage->mRows, 1);
  EXPECT_EQ(garbage->mCols, 1);
  Res::ImageRes* negative = Image("negative");
  ASSERT_NE(negative, nullptr);
  // Rows and columns are limited separately: the rows are raised to 1 while the 4 columns stay as
  // given.
  EXPECT_EQ(negative->mRows, 1);
  EXPECT_EQ(negative->mCols, 4);

  // "Loop" in capitals; the frame table is built over max(rows, columns) tiles.
  Res::ImageRes* loop = Image("loop");
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->mAnimInfo.mType, ANIMTYPE_LOOP);
  EXPECT_EQ(loop->mAnimInfo.mFrameDelay, 3);
  EXPECT_EQ(loop->mAnimInfo.mFrameCount, 4);
  // Frames without a delay of their own take mFrameDelay, here the two in the middle. The total is
  // the sum of the table: 10 + 3 + 3 + 20 = 36.
  EXPECT_EQ(loop->mAnimInfo.mPerFrameDelay, (std::vector<int>{10, 3, 3, 20}));
  EXPECT_EQ(loop->mAnimInfo.mTotalTime, 36);

  Res::ImageRes* mapped = Image("mapped");
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(mapped->mAnimInfo.mType, ANIMTYPE_ONCE);
  EXPECT_EQ(mapped->mAnimInfo.mFrameMap, (std::vector<int>{2, 0, 1}));
  // The frame count agrees with the length of the frame map, three entries.
  EXPECT_EQ(mapped->mAnimInfo.mFrameCount, 3);

  // A later option failure leaves the entry in its map and group.
  EXPECT_FALSE(Parse("<ResourceManifest><Resources id=\"More\">"
                     "<Image path=\"x.png\" anim=\"bounce\"/><Image path=\"y.png\"/>"));
  ASSERT_NE(Image("x"), nullptr);
  // The entry x was stored before its animation type was refused. Reading stopped there, so y.png
  // was not reached and is absent from the group.
  EXPECT_EQ(GroupIds("More"), (std::vector<std::string>{"x"}));
}

// mHardwareDrawing decides which attribute sets mPurgeBits: nobits3d when it is on, nobits2d when
// it is off. Image c carries all three attributes and purges in both modes.
TEST_F(ManifestTest, NoBitsFollowsTheDrawingMode) {
  // b3d, b2d and both are the expected mPurgeBits of images a, b and c. With hardware drawing on,
  // a purges and b does not; with it off the two swap.
  struct Case {
    bool hardware;
    bool b3d;
    bool b2d;
    bool both;
  } cases[] = {{true, true, false, true}, {false, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hardware);
    testing::FakeResourceApp app;
    // Has to be set before the manifest is read, since mPurgeBits is settled during the read and
    // not looked up later.
    app.mHardwareDrawing = c.hardware;
    ResourceManager manager(&app);
    // The attributes are written with the value "0", with an empty value and with no value at all.
    // All three forms count as present, so nobits3d="0" still switches purging on in hardware
    // mode.
    Put("data/data.xml",
        "<ResourceManifest><Resources id=\"G\"><Image path=\"a\" nobits3d=\"0\"/>"
        "<Image path=\"b\" nobits2d=\"\"/><Image path=\"c\" nobits nobits2d nobits3d />"
        "</Resources></ResourceManifest>");
    ASSERT_TRUE(manager.ParseManifestFile("data/data.xml")) << manager.GetFailureText();
    // operator[] on a missing id would add a null pointer and the access would go through it, so
    // these lines depend on the ASSERT above.
    EXPECT_EQ(static_cast<Res::ImageRes*>(manager.mImageMap["a"])->mPurgeBits, c.b3d);
    EXPECT_EQ(static_cast<Res::ImageRes*>(manager.mImageMap["b"])->mPurgeBits, c.b2d);
    EXPECT_EQ(static_cast<Res::ImageRes*>(manager.mImageMap["c"])->mPurgeBits, c.both);
  }
}

TEST_F(ManifestTest, SoundAndFontOptions) {
  ASSERT_TRUE(Parse(testing::ManifestFixture("sounds_fonts"))) << manager_.GetFailureText();
  // A volume of -1.0 and a panning of 0 are the values an entry has when the manifest gives none.
  // Garbage falls back to the same two, while numbers among spaces are still read.
  struct SoundCase {
    const char* id;
    double volume;
    int pan;
  } sounds[] = {
      {"plain", -1.0, 0}, {"loud", 0.5, -2500}, {"garbage", -1.0, 0}, {"spaced", 0.25, 30},
  };
  for (const SoundCase& c : sounds) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(Sound(c.id), nullptr);
    // Exact comparison works here because -1.0, 0.5 and 0.25 have exact binary forms.
    EXPECT_EQ(Sound(c.id)->mVolume, c.volume);
    EXPECT_EQ(Sound(c.id)->mPanning, c.pan);
    // Reading the manifest assigns no sound id, so it is still -1 in each row.
    EXPECT_EQ(Sound(c.id)->mSoundId, -1);
  }
  Res::FontRes* sys = FontEntry("sys");
  ASSERT_NE(sys, nullptr);
  EXPECT_TRUE(sys->mSysFont);
  EXPECT_EQ(sys->mSize, 12);
  EXPECT_TRUE(sys->mBold && sys->mShadow);
  EXPECT_FALSE(sys->mItalic || sys->mUnderline);
  Res::FontRes* tagged = FontEntry("tagged");
  ASSERT_NE(tagged, nullptr);
  EXPECT_FALSE(tagged->mSysFont);
  // The tags are stored as one string with the comma and the space left in; parsing does not split
  // them.
  EXPECT_EQ(tagged->mTags, "a,b c");
  // A reference to another font is kept as written and not resolved during the read.
  EXPECT_EQ(FontEntry("copy")->mPath, "!ref:tagged");
}

// The text ends with both the group and the root still open, and this counts as a success. The ids
// a and s come from the file names without folder and extension.
TEST_F(ManifestTest, EndingInsideAGroupIsAccepted) {
  EXPECT_TRUE(Parse("<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"a.png\"/>\n"
                    "<Sound path=\"s.wav\"/>\n"));
  EXPECT_FALSE(manager_.HasFailed());
  EXPECT_EQ(GroupIds("G"), (std::vector<std::string>{"a", "s"}));

  // Elements after the root's end tag are root content too.
  ResourceManager after(&app_);
  Put("data/after.xml", "<ResourceManifest></ResourceManifest><Resources id=\"H\">"
                        "<Image path=\"late.png\"/></Resources>");
  EXPECT_TRUE(after.ParseManifestFile("data/after.xml"));
  // The root's end tag does not stop the reading: the group behind it is read and its image
  // defined.
  EXPECT_EQ(after.mImageMap.count("late"), 1u);
}

}  // namespace
}  // namespace Wexo
