// The application's image set and shared images: one image per (path, variant), pruned only at
// the end of the update after the last release, '!' paths and unloadable files, copies of
// rectangles, and the walks over every live image.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "display/DDImage.h"
#include "graphics/ImageAnimation.h"
#include "graphics/MemoryImage.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using Wexo::Image;
using Wexo::MemoryImage;
using Wexo::PooledImageHandle;
using wexo_test::AppSandbox;
using wexo_test::TestApp;

// Counts the walks that reach it.
class WalkedImage : public MemoryImage {
 public:
  // The overrides replace the base behaviour with bare counters, so a walk can run over this image
  // without pixels, a display or any derived data behind it.
  void DropDisplayCopies() override { ++drops; }
  void Regenerate() override { ++regenerations; }
  void FreeDerivedData() override { ++frees; }
  int drops = 0;
  int regenerations = 0;
  int frees = 0;
};

// Pixels drawn through the drawing context may lose one step per channel in the blend; the
// levels of the fixture lie 16 apart, so a misplaced source still shows.
bool Near(std::uint32_t a, std::uint32_t b) {
  // Each byte is compared by itself, so a carry cannot hide a difference: 0xFF212020 is near
  // 0xFF202020, while 0xFF222020 is not, although only one channel is off by two.
  for (int shift = 0; shift < 32; shift += 8) {
    // Both sides become int before the subtraction. Left unsigned, a channel one step lower would
    // wrap to a huge value instead of giving -1.
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -1 || d > 1) return false;
  }
  return true;
}

class Images : public ::testing::Test {
 protected:
  // The application is made here and not in a member initialiser, so every test starts with an
  // empty image set of its own inside a sandbox that already exists.
  void SetUp() override { app = std::make_unique<TestApp>(); }
  void TearDown() override {
    app->loaderFinished = true;
    app.reset();
  }

  // A PNG of 4 x 2 opaque grey pixels, (x, y) of level y * 64 + x * 16 + tint.
  std::string PutPng(const std::string& name, std::uint8_t tint) {
    Wexo::testing::PngFixture picture;
    picture.width = 4;
    picture.height = 2;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) {
        // The highest level is 64 + 48 + tint, so a tint up to 143 fits the byte. With tint 0x20
        // the last pixel is 144, or 0x90.
        const auto v = static_cast<std::uint8_t>(y * 64 + x * 16 + tint);
        picture.rows.insert(picture.rows.end(), {v, v, v, 0xFF});
      }
    }
    const std::string path = sandbox.scratch.path() + "/" + name;
    const auto bytes = Wexo::testing::EncodePng(picture);
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before a test asks for the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  AppSandbox sandbox;
  std::unique_ptr<TestApp> app;
};

TEST_F(Images, OnePairSharesOneImageAndAnotherVariantGetsItsOwn) {
  const std::string path = PutPng("a.png", 0);
  bool isNew = false;
  PooledImageHandle first = app->AcquirePooledImage(path, "", isNew);
  EXPECT_TRUE(isNew);
  PooledImageHandle second = app->AcquirePooledImage(path, "", isNew);
  EXPECT_FALSE(isNew);
  PooledImageHandle other = app->AcquirePooledImage(path, "small", isNew);
  EXPECT_TRUE(isNew);

  ASSERT_NE(first.GetImage(), nullptr);
  EXPECT_EQ(first.GetImage(), second.GetImage());
  EXPECT_NE(other.GetImage(), first.GetImage());
  // The two handles for the empty variant count on one entry. The "small" variant has an entry of
  // its own, so its count stays at 1.
  EXPECT_EQ(app->FindPooledImage(path, "")->mRefCount, 2);
  EXPECT_EQ(app->FindPooledImage(path, "small")->mRefCount, 1);

  auto* image = dynamic_cast<Wexo::DDImage*>(first.GetImage());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->mFilePath, path);
  EXPECT_EQ(image->mWidth, 4);
  EXPECT_EQ(image->mHeight, 2);
  // Index 5 in a row of 4 pixels is x = 1, y = 1, so the level is 64 + 16 = 80, or 0x50 in each
  // colour channel.
  EXPECT_EQ(image->GetPixels()[5], 0xFF505050u);
}

TEST_F(Images, TheLastReleaseLeavesTheImageUntilTheEndOfTheNextUpdate) {
  const std::string path = PutPng("a.png", 0);
  bool isNew = false;
  PooledImageHandle first = app->AcquirePooledImage(path, "", isNew);
  // Copying a handle adds a reference without going through the application, so the entry outlives
  // the release of the first handle and the tick after it.
  PooledImageHandle second = first;
  PooledImageHandle kept = app->AcquirePooledImage(path, "kept", isNew);

  first.Release();
  app->TickOnce();
  ASSERT_NE(app->FindPooledImage(path, ""), nullptr);  // one handle left

  // The last reference goes here, yet the entry and its image stay until the tick. A request made
  // in between could still find them.
  second.Release();
  ASSERT_NE(app->FindPooledImage(path, ""), nullptr);
  EXPECT_NE(app->FindPooledImage(path, "")->mImage.load(), nullptr);
  app->TickOnce();
  EXPECT_EQ(app->FindPooledImage(path, ""), nullptr);
  // Entries still held are left alone.
  ASSERT_NE(app->FindPooledImage(path, "kept"), nullptr);
  EXPECT_NE(kept.GetImage(), nullptr);
}

TEST_F(Images, BangPathsAndUnloadableFilesGiveEntriesWithoutReadingAnything) {
  // A file named like the '!' path exists: it must not be read.
  PutPng("!program", 0);
  bool isNew = false;
  PooledImageHandle program = app->AcquirePooledImage("!program", "", isNew);
  EXPECT_TRUE(isNew);
  auto* image = dynamic_cast<Wexo::DDImage*>(program.GetImage());
  ASSERT_NE(image, nullptr);
  // A '!' path still yields a real image object, only one of size 0 x 0. That sets it apart from
  // an unloadable file, whose handle gives null.
  EXPECT_EQ(image->mWidth, 0);
  EXPECT_EQ(image->mHeight, 0);

  const std::string missing = sandbox.scratch.path() + "/missing.png";
  {
    PooledImageHandle none = app->AcquirePooledImage(missing, "", isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(none.GetImage(), nullptr);
    // An entry without an image is pruned by the same rule as any other: the tick leaves it alone
    // while a handle holds it.
    app->TickOnce();
    ASSERT_NE(app->FindPooledImage(missing, ""), nullptr);
    // Asked again, the empty entry is handed out as it is.
    PooledImageHandle again = app->AcquirePooledImage(missing, "", isNew);
    // isNew tells only whether the entry was made by this call. A caller that has to know whether
    // the file loaded must look at GetImage().
    EXPECT_FALSE(isNew);
    EXPECT_EQ(again.GetImage(), nullptr);
  }
  // Both handles ended with the block above, so this tick is the first that finds the entry
  // without a holder.
  app->TickOnce();
  EXPECT_EQ(app->FindPooledImage(missing, ""), nullptr);
}

TEST_F(Images, DuplicatesCopyPixelsAndLayout) {
  const std::string path = PutPng("a.png", 0x20);
  // The caller owns what GetImage returns, unlike a shared image, which belongs to the pool and is
  // reached through handles.
  std::unique_ptr<Image> source(app->GetImage(path, true));
  ASSERT_NE(source, nullptr);
  source->mRows = 2;
  source->mColumns = 4;
  source->mAnimation = new Wexo::ImageAnimation();
  source->mAnimation->mType = 3;
  source->mAnimation->mFrameCount = 8;

  struct Case {
    Wexo::Rect rect;
    int width, height;
    std::uint32_t topLeft, bottomRight;
  };
  // With tint 0x20 the whole picture runs from 32 (0x20) to 64 + 48 + 32 = 144 (0x90). The second
  // rectangle starts at (1, 1), level 64 + 16 + 32 = 112 (0x70), and ends at (2, 1), level 128
  // (0x80).
  const Case cases[] = {
      {Wexo::Rect(0, 0, 4, 2), 4, 2, 0xFF202020u, 0xFF909090u},
      {Wexo::Rect(1, 1, 2, 1), 2, 1, 0xFF707070u, 0xFF808080u},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Image> copy(app->DuplicateImageRect(source.get(), c.rect));
    auto* memory = dynamic_cast<Wexo::DDImage*>(copy.get());
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(memory->mWidth, c.width);
    ASSERT_EQ(memory->mHeight, c.height);
    std::uint32_t* bits = memory->GetPixels();
    EXPECT_TRUE(Near(bits[0], c.topLeft)) << std::hex << bits[0];
    EXPECT_TRUE(Near(bits[c.width * c.height - 1], c.bottomRight))
        << std::hex << bits[c.width * c.height - 1];
    // Rows and columns are taken over unchanged even for a part of the picture: the 2 x 1 copy
    // still reports 2 rows and 4 columns.
    EXPECT_EQ(memory->mRows, 2);
    EXPECT_EQ(memory->mColumns, 4);
    ASSERT_NE(memory->mAnimation, nullptr);
    // The copy needs an animation object of its own, since source and copy are deleted
    // independently of each other.
    EXPECT_NE(memory->mAnimation, source->mAnimation);
    EXPECT_EQ(memory->mAnimation->mType, 3);
    EXPECT_EQ(memory->mAnimation->mFrameCount, 8);
  }
  std::unique_ptr<Image> whole(app->DuplicateImage(source.get()));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->mWidth, 4);
  EXPECT_EQ(app->DuplicateImage(nullptr), nullptr);
  EXPECT_EQ(app->GetImage(sandbox.scratch.path() + "/missing.png", true), nullptr);
}

TEST_F(Images, WalksReachEveryLiveImageAndNoDeletedOne) {
  // Counts are taken relative to this one, so images the application may hold by itself do not
  // matter.
  const std::size_t before = app->CountRegisteredImages();
  auto kept = std::make_unique<WalkedImage>();
  auto gone = std::make_unique<WalkedImage>();
  EXPECT_EQ(app->CountRegisteredImages(), before + 2);
  gone.reset();  // a walk reaching it would be a use after free
  EXPECT_EQ(app->CountRegisteredImages(), before + 1);

  app->ReleaseImageSurfaces();
  app->PurgeImageData();
  // The qualified name bypasses virtual dispatch, so the framework's own walk runs whatever
  // TestApp does with this method.
  app->WexoAppBase::RebuildImageSurfaces();
  // Three walks and three counters, each at exactly 1: no walk skipped the image, visited it twice
  // or called another walk's method.
  EXPECT_EQ(kept->drops, 1);
  EXPECT_EQ(kept->frees, 1);
  EXPECT_EQ(kept->regenerations, 1);
}

}  // namespace
