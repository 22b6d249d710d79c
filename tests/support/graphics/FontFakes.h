#pragma once
// Fakes for the font tests: an image host that serves pooled images and records pop-ups, an
// image that keeps the pixels painted onto it, an image over a GDI-drawable surface, and
// glyph strips drawn in code.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ImageSurface.h"
#include "graphics/MemoryImage.h"
#include "graphics/PooledImage.h"
#include "platform/testing/faults_gdi.h"
#include "tests/support/graphics/FakeImageHost.h"

namespace Wexo::testing {

// A character as the unsigned index of the fonts' 256-entry tables: 'a'_ch.
constexpr std::size_t operator""_ch(char c) { return static_cast<unsigned char>(c); }


class FontTestHost : public FakeImageHost {
 public:
  FontTestHost() = default;
  ~FontTestHost() override;
  FontTestHost(const FontTestHost&) = delete;
  FontTestHost& operator=(const FontTestHost&) = delete;

  // Answers.
  w32::HWND mMainWindow = nullptr;
  // Pooled images by path (separators and letter case folded); the host owns them. A path
  // without an entry here is loaded from the disk.
  void AddImage(const std::string& path, MemoryImage* image);

  // Records.
  std::vector<std::string> mPopups;
  std::vector<std::string> mAcquired;  // paths asked for
  int mEndScenes = 0;
  int mDuplicates = 0;

  w32::HWND GetMainWindow() override { return mMainWindow; }
  PooledImageHandle AcquirePooledImage(const std::string& path, const std::string& variant,
                                       bool& isNew) override;
  Image* DuplicateImage(Image* image) override;
  void ShowErrorPopupA(const std::string& text) override { mPopups.push_back(text); }
  void EndScene() override {
    mCalls.push_back("EndScene");
    ++mEndScenes;
  }

 private:
  static std::string Key(const std::string& path);
  std::map<std::string, std::unique_ptr<PooledImage>> mPool;
  std::map<std::string, MemoryImage*> mPreset;
};

// Keeps what is painted onto it: each source pixel with alpha above 0 replaces the pixel
// under it. Sources must be memory images.
class PixelCaptureImage : public Image {
 public:
  PixelCaptureImage(int width, int height, std::uint32_t fill);
  std::vector<std::uint32_t> mPixels;
  int mPaints = 0;
  std::uint32_t At(int x, int y) const { return mPixels[static_cast<std::size_t>(y) * mWidth + x]; }
  void Paint(Image* src, int x, int y, const Rect& srcRect, const Color& color,
             int drawMode) override;
};

// An image on a surface GDI can draw on, over a 32-bit or 565 buffer.
class SurfaceTestImage : public Image, public ImageSurface {
 public:
  SurfaceTestImage(int width, int height, w32::testing::TargetFormat format);
  ~SurfaceTestImage() override;

  std::vector<std::uint8_t> mBuffer;
  w32::testing::TargetFormat mFormat;
  int mLockCount = 0;
  bool mRawLocked = false;
  bool mFailDC = false;
  std::vector<w32::HRESULT> mLockAnswers;  // answered in order by LockRaw, then DD_OK
  std::vector<std::string> mCalls;         // "UnlockRaw", "LockRaw", "GetDC", "ReleaseDC", ...
  // When set, GetSurfaceDC notes the value it points to, to show what ran before it.
  const int* mWatch = nullptr;
  int mWatchedAtGetDC = -1;

  // The pixel at (x, y) as 0x00RRGGBB (565 expanded).
  std::uint32_t At(int x, int y) const;

  ImageSurface* GetImageSurface() override { return this; }
  bool HasSurface() override { return true; }
  int GetLockCount() const override { return mLockCount; }
  bool LockSurface() override;
  bool UnlockSurface() override;
  bool UnlockRaw() override;
  w32::HRESULT LockRaw() override;
  w32::HDC GetSurfaceDC() override;
  void ReleaseSurfaceDC(w32::HDC dc) override;
  void FreeMemoryBits() override { mCalls.push_back("FreeMemoryBits"); }

 private:
  std::size_t mNextAnswer = 0;
};

// A glyph strip: character i of `widths` gets a solid block of `colours[i]` (opaque), side by
// side from x = 0, `height` rows tall.
MemoryImage* MakeGlyphStrip(ImageHost* host, const std::vector<int>& widths, int height,
                            const std::vector<std::uint32_t>& colours);

}  // namespace Wexo::testing
