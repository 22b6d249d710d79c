// The game's named fonts and sounds: ids and names, and binding them from loaded groups in byte
// order of the names, stopping at the first missing one.

#include <gtest/gtest.h>

#include <string>

#include "resources/ResourceBinding.h"
#include "resources/ResourceManager.h"
#include "tests/support/graphics/FakeImageHost.h"
#include "tests/support/resources/FakeResourceApp.h"
#include "tests/support/formats/PakFixtures.h"

namespace Wexo {
namespace {

// Look-up is by exact bytes: other letter case or a trailing space counts as unknown. An unknown
// name gives 143, one past the last real id, 142.
TEST(ResourceBindingTest, NamesAndIds) {
  struct Case {
    const char* name;
    int id;
  } cases[] = {
      {"FONT_GENERAL", 0},           {"FONT_STORY", 7},     {"SOUND_BUTTON", 8},
      {"SOUND_TUTORIAL_SPEECH4", 142}, {"font_general", 143}, {"", 143},
      {"SOUND_BUTTON ", 143},
  };
  for (const Case& c : cases) EXPECT_EQ(GetResourceIdByName(c.name), c.id) << c.name;
  // Names and ids must map back and forth without loss. Ids 0 to 7 are fonts and those from 8 on
  // are sounds, so a new font shifts every sound id.
  for (int id = 0; id < kResourceIdCount; ++id) {
    EXPECT_EQ(GetResourceIdByName(ResourceIdName(id)), id);
    // Both prefixes are five characters long, so one compare length serves for both; the
    // underscore after SOUND is not looked at.
    EXPECT_EQ(std::string(ResourceIdName(id)).compare(0, 5, id < 8 ? "FONT_" : "SOUND"), 0);
  }
  EXPECT_STREQ(ResourceIdName(143), "");
  EXPECT_STREQ(ResourceIdName(-1), "");
  // The table holds the addresses of the global variables, not their values. That is why the tests
  // below cast an entry to Font** or int* and read through it.
  EXPECT_EQ(ResourceBindingTable[0], static_cast<void*>(&FONT_GENERAL));
  EXPECT_EQ(ResourceBindingTable[142], static_cast<void*>(&SOUND_TUTORIAL_SPEECH4));
}

class BindingTest : public testing::ResourceFolderTest {
 protected:
  // Writes one group "G" around the entries, then parses and loads it. False can mean either step
  // failed, so callers print the failure text.
  bool Parse(const std::string& entries) {
    Put("data.xml", "<ResourceManifest><Resources id=\"G\">" + entries +
                        "</Resources></ResourceManifest>");
    return manager_.ParseManifestFile("data.xml") && manager_.LoadGroup("G");
  }

  testing::FakeImageHost host_;
  testing::ScopedImageHost scopedHost_{&host_};
  testing::FakeResourceApp app_;
  // Declared last so that it is destroyed first, while the application and the image host still
  // exist.
  ResourceManager manager_{&app_};
};

// The bound variables are globals that outlive any manager, so the null check at the start holds
// only while nothing earlier in the process has bound a font.
TEST_F(BindingTest, FontsBindInByteOrderOfTheirNames) {
  // Nothing is bound before the first binding.
  for (int id = 0; id < kResourceFontCount; ++id)
    EXPECT_EQ(*static_cast<Font**>(ResourceBindingTable[id]), nullptr) << ResourceIdName(id);

  // "FONT_STAT_DARK" missing: the fonts before it in byte order are bound, the rest not.
  std::string fonts;
  for (int id = 0; id < kResourceFontCount; ++id) {
    if (id != GetResourceIdByName("FONT_STAT_DARK"))
      fonts += std::string("<Font id=\"") + ResourceIdName(id) +
               "\" path=\"!sys:Liberation Sans\" size=\"10\"/>";
  }
  ASSERT_TRUE(Parse(fonts)) << manager_.GetFailureText();
  // Binding does not throw for a missing font: it returns false and leaves the reason in the
  // manager.
  EXPECT_FALSE(BindLoadingResources(manager_));
  EXPECT_EQ(manager_.GetFailureText(), "Font resource not found: FONT_STAT_DARK");
  // 'G' sorts before 'T', so both STAGE names come before FONT_STAT_DARK.
  for (const char* name : {"FONT_GENERAL", "FONT_MESSAGE", "FONT_STAGE", "FONT_STAGE_NAME"})
    EXPECT_EQ(*static_cast<Font**>(ResourceBindingTable[GetResourceIdByName(name)]),
              manager_.FindFont(name)) << name;
  // Without this, the loop above would also pass if the variable and FindFont were both null.
  EXPECT_NE(FONT_GENERAL, nullptr);
  for (const char* name : {"FONT_STAT_DARK", "FONT_STAT_LIGHT", "FONT_STORY", "FONT_TUTORIAL"})
    EXPECT_EQ(*static_cast<Font**>(ResourceBindingTable[GetResourceIdByName(name)]), nullptr)
        << name;

  // Binding from a second manager must start over and replace the four pointers taken from the
  // first one.
  ResourceManager full(&app_);
  Put("full.xml", "<ResourceManifest><Resources id=\"G\">" + fonts +
                      "<Font id=\"FONT_STAT_DARK\" path=\"!sys:Liberation Sans\" size=\"9\"/>"
                      "</Resources></ResourceManifest>");
  ASSERT_TRUE(full.ParseManifestFile("full.xml") && full.LoadGroup("G"));
  EXPECT_TRUE(BindLoadingResources(full));
  EXPECT_EQ(FONT_STAT_DARK, full.FindFont("FONT_STAT_DARK"));
  EXPECT_EQ(FONT_TUTORIAL, full.FindFont("FONT_TUTORIAL"));
}

TEST_F(BindingTest, SoundsStopAtTheFirstMissingOne) {
  // A first sound takes slot 0, so that every bound name holds an id above 0.
  std::string sounds = "<Sound id=\"first\" path=\"first.wav\"/>";
  for (int id = kResourceFontCount; id < kResourceIdCount; ++id) {
    if (std::string(ResourceIdName(id)) != "SOUND_BOX")
      sounds += std::string("<Sound id=\"") + ResourceIdName(id) + "\" path=\"s.wav\"/>";
  }
  ASSERT_TRUE(Parse(sounds)) << manager_.GetFailureText();
  // The manifest holds no fonts, so this binding must not depend on them.
  EXPECT_FALSE(BindGameResources(manager_));
  EXPECT_EQ(manager_.GetFailureText(), "Sound resource not found: SOUND_BOX");
  int bound = 0;
  for (int id = kResourceFontCount; id < kResourceIdCount; ++id) {
    const std::string name = ResourceIdName(id);
    const int value = *static_cast<int*>(ResourceBindingTable[id]);
    // Byte order: "SOUND_BOMBER_ATTACK" comes before "SOUND_BOMB_FALL".
    if (name < "SOUND_BOX") {
      // The variable receives the sound's slot number, the same one RequireSound returns.
      EXPECT_EQ(value, manager_.RequireSound(name)) << name;
      EXPECT_GT(value, 0) << name;
      ++bound;
    } else {
      EXPECT_EQ(value, 0) << name;
    }
  }
  // Keeps the loop from passing with nothing bound: exactly 27 sound names sort before SOUND_BOX.
  EXPECT_EQ(bound, 27);
  // In bytes, 'E' (0x45) sorts before '_' (0x5F) and 'M' before 'X', so both BOMB names fall ahead
  // of SOUND_BOX and are bound.
  EXPECT_NE(SOUND_BOMB_FALL, 0);
  EXPECT_NE(SOUND_BOMBER_ATTACK, 0);
  EXPECT_EQ(SOUND_BUTTON, 0);

  testing::FakeResourceApp fullApp;
  ResourceManager full(&fullApp);
  // SOUND_BOX now stands last in the manifest; the order of the entries there does not matter to
  // binding.
  Put("full.xml", "<ResourceManifest><Resources id=\"G\">" + sounds +
                      "<Sound id=\"SOUND_BOX\" path=\"box.wav\"/></Resources></ResourceManifest>");
  ASSERT_TRUE(full.ParseManifestFile("full.xml") && full.LoadGroup("G"));
  EXPECT_TRUE(BindGameResources(full));
  EXPECT_EQ(SOUND_BOX, full.RequireSound("SOUND_BOX"));
  EXPECT_EQ(SOUND_BUTTON, full.RequireSound("SOUND_BUTTON"));
}

}  // namespace
}  // namespace Wexo
