// The texture cache on TGA files loaded through the application's image loader: one load per
// name, the 128-byte name, failed loads kept, the two purges over the level protocol, permanent
// and sticky entries, the second list, release, and the form a loaded image takes.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/core/TextureCache.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/GameTestApp.h"

namespace {

using Wexo::TextureCacheEntry;

using wexo_game_test::WriteTgaFile;

class Cache : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.tga", "b.tga", "shared.tga", "other.tga"}) WriteTgaFile(name, 4, 4);
  }
  // Whether the main list still holds an entry of the name.
  bool Holds(const char* name) {
    for (const auto& entry : cache.mMain) {
      if (std::string(entry->mName) == name) return true;
    }
    return false;
  }
  // One level load as the level play screen does it.
  void LoadLevel(std::vector<const char*> names) {
    ++Wexo::gLevelGeneration;
    cache.mGeneration = Wexo::gLevelGeneration;
    for (const char* name : names) cache.GetImage(name, false);
    cache.mGeneration = 0;
    cache.PurgeOtherGenerations();
  }

  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;
  Wexo::TextureCache cache;
};

TEST_F(Cache, OneLoadPerNameAndFailuresAreKept) {
  TextureCacheEntry* first = cache.GetImage("a.tga", false);
  ASSERT_NE(first->mImage, nullptr);
  std::filesystem::remove("a.tga");
  TextureCacheEntry* second = cache.GetImage("a.tga", false);
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->mImage, first->mImage);
  EXPECT_EQ(second->mUseCount, 2);
  EXPECT_EQ(cache.mMain.Count(), 1);

  // Names are compared over their first 128 bytes.
  const std::string stem(128, 'n');
  TextureCacheEntry* longName = cache.GetImage((stem + "first").c_str(), false);
  EXPECT_EQ(cache.GetImage((stem + "second").c_str(), false), longName);
  EXPECT_EQ(longName->mUseCount, 2);
  EXPECT_EQ(std::string(longName->mName, 128), stem);

  // A missing file stays missing once it was looked up, and null is the empty name.
  TextureCacheEntry* missing = cache.GetImage("late.tga", false);
  EXPECT_EQ(missing->mImage, nullptr);
  WriteTgaFile("late.tga", 2, 2);
  EXPECT_EQ(cache.GetImage("late.tga", false), missing);
  EXPECT_EQ(missing->mImage, nullptr);
  TextureCacheEntry* empty = cache.GetImage(nullptr, false);
  EXPECT_EQ(cache.GetImage("", false), empty);
  EXPECT_EQ(empty->mImage, nullptr);
}

TEST_F(Cache, LevelGenerationsAndPurges) {
  Wexo::Image* outside = cache.GetImage("other.tga", false)->mImage;
  cache.GetImage("sticky-off.tga", true);
  cache.mStickyPermanent = true;
  cache.GetImage2("b.tga");
  cache.mStickyPermanent = false;
  // Once permanent, always permanent.
  EXPECT_TRUE(cache.GetImage("sticky-off.tga", false)->mPermanent);

  LoadLevel({"a.tga", "shared.tga"});
  Wexo::Image* shared = cache.mMain[cache.mMain.Count() - 1]->mImage;
  ASSERT_NE(shared, nullptr);
  LoadLevel({"b.tga", "shared.tga"});
  EXPECT_FALSE(Holds("a.tga"));
  EXPECT_TRUE(Holds("b.tga"));
  ASSERT_TRUE(Holds("shared.tga"));
  EXPECT_EQ(cache.GetImage("shared.tga", false)->mImage, shared);
  // Looked up outside loading: generation 0 survives, until the temporary purge.
  EXPECT_TRUE(Holds("other.tga"));
  EXPECT_EQ(cache.GetImage("other.tga", false)->mImage, outside);

  cache.PurgeTemporary();
  EXPECT_FALSE(Holds("other.tga"));
  EXPECT_FALSE(Holds("shared.tga"));
  EXPECT_TRUE(Holds("sticky-off.tga"));
  ASSERT_EQ(cache.mSecond.Count(), 1);
  EXPECT_TRUE(cache.mSecond[0]->mPermanent);
  cache.PurgeOtherGenerations();
  EXPECT_TRUE(Holds("sticky-off.tga"));
  EXPECT_EQ(cache.mSecond.Count(), 1);
}

TEST_F(Cache, SecondListAndRelease) {
  TextureCacheEntry* main = cache.GetImage("a.tga", false);
  TextureCacheEntry* second = cache.GetImage2("a.tga");
  ASSERT_NE(second->mImage, nullptr);
  EXPECT_NE(second, main);
  EXPECT_NE(second->mImage, main->mImage);
  EXPECT_EQ(cache.GetImage2("a.tga"), second);
  EXPECT_FALSE(second->mPermanent);

  cache.GetImage("missing.tga", false);
  Wexo::MemoryImage stranger;
  cache.Release(&stranger);
  cache.Release(nullptr);
  // The second list's image is not the main list's.
  cache.Release(second->mImage);
  EXPECT_EQ(cache.mMain.Count(), 2);
  EXPECT_EQ(cache.mSecond.Count(), 1);
  cache.Release(main->mImage);
  ASSERT_EQ(cache.mMain.Count(), 1);
  EXPECT_EQ(std::string(cache.mMain[0]->mName), "missing.tga");
}

// Scenery binds its images through hints kept in its prototype: a hint that holds gives the
// entry with a full look-up's effects; a changed name, the other list or a deleted entry falls
// back to the index.
TEST_F(Cache, HintedLookupsMatchPlainOnesAndNeverOutliveTheirEntry) {
  Wexo::TextureLookupHint hint;
  TextureCacheEntry* a = cache.GetImage("a.tga", false, hint);
  EXPECT_EQ(cache.GetImage("a.tga", false), a);
  cache.mGeneration = 7;
  EXPECT_EQ(cache.GetImage("a.tga", true, hint), a);
  EXPECT_EQ(a->mUseCount, 3);
  EXPECT_EQ(a->mGeneration, 7);
  EXPECT_TRUE(a->mPermanent);
  cache.mGeneration = 0;

  TextureCacheEntry* b = cache.GetImage("b.tga", false, hint);
  EXPECT_NE(b, a);
  EXPECT_EQ(std::string(b->mName), "b.tga");
  TextureCacheEntry* second = cache.GetImage2("b.tga", hint);
  ASSERT_EQ(cache.mSecond.Count(), 1);
  EXPECT_EQ(second, cache.mSecond[0]);
  EXPECT_EQ(b->mUseCount, 1);

  Wexo::TextureLookupHint kept;
  EXPECT_EQ(cache.GetImage("b.tga", false, kept), b);
  cache.Release(b->mImage);
  TextureCacheEntry* again = cache.GetImage("b.tga", false, kept);
  EXPECT_EQ(again->mUseCount, 1);
  EXPECT_EQ(cache.mMain.Count(), 2);
}

TEST_F(Cache, LoadedImagesAreTexturesOfOneRowInPaletteFormWhenTheyCan) {
  WriteTgaFile("many.tga", 17, 17,
               [](int i) { return 0xFF000000u | static_cast<std::uint32_t>(i); });
  struct Case {
    const char* name;
    bool palette;
  };
  for (const Case& c : {Case{"a.tga", true}, Case{"many.tga", false}}) {
    SCOPED_TRACE(c.name);
    Wexo::Image* image = Wexo::LoadCachedImage(c.name);
    ASSERT_NE(image, nullptr);
    auto* memory = dynamic_cast<Wexo::MemoryImage*>(image);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(image->GetRows(), 1);
    EXPECT_EQ(memory->mTextureFlags & 8, 8);
    EXPECT_EQ(memory->mPalette != nullptr, c.palette);
    delete image;
  }
  EXPECT_EQ(Wexo::LoadCachedImage(nullptr), nullptr);
  EXPECT_EQ(Wexo::LoadCachedImage("none.tga"), nullptr);
}

TEST(CacheWithoutApplication, LoadsNothing) {
  wexo_game_test::GameGlobalsReset globals;
  Wexo::testing::ScratchFolder folder;
  WriteTgaFile("a.tga", 2, 2);
  ASSERT_EQ(Wexo::gWexoApp, nullptr);
  EXPECT_EQ(Wexo::LoadCachedImage("a.tga"), nullptr);
}

}  // namespace
