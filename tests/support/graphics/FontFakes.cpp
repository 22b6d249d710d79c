/*
 * Supplies the font tests with pooled images, paint targets and glyph strips. FontTestHost hands
 * out images from its presets or from the disk and keeps them in a pool. PixelCaptureImage stores
 * painted pixels, and SurfaceTestImage tracks lock state so that asking for a DC fails while the
 * surface is locked.
 */
#include "tests/support/graphics/FontFakes.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/dx/results.h"
#include "formats/ImageLib.h"

namespace Wexo::testing {

FontTestHost::~FontTestHost() {
  for (auto& entry : mPool) {
    delete entry.second->mImage;
    // The pool entry itself is destroyed later with mPool, and must not still point at the deleted
    // image.
    entry.second->mImage = nullptr;
  }
  for (auto& entry : mPreset) {
    bool pooled = false;
    for (auto& p : mPool) pooled = pooled || p.second->mImage == entry.second;
    if (!pooled) delete entry.second;
  }
}

std::string FontTestHost::Key(const std::string& path) {
  std::string key = path;
  for (char& c : key) {
    // Both slashes and both letter cases fold together, so "Fonts\A.PNG" becomes "fonts/a.png".
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF.
    c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return key;
}

void FontTestHost::AddImage(const std::string& path, MemoryImage* image) {
  // A new key starts with a null slot; a second image for the same path deletes the first.
  MemoryImage*& slot = mPreset[Key(path)];
  delete slot;
  slot = image;
}

PooledImageHandle FontTestHost::AcquirePooledImage(const std::string& path,
                                                   const std::string& variant, bool& isNew) {
  mAcquired.push_back(path);
  // The variant is part of the pool key and is not folded, so one path can have several entries.
  const std::string key = Key(path) + "|" + variant;
  auto& slot = mPool[key];
  // Read before the slot is filled, so it is true just for the first request of a path and
  // variant. If loading fails, the empty entry stays and later requests are not new.
  isNew = !slot;
  if (!slot) {
    slot = std::make_unique<PooledImage>();
    const auto preset = mPreset.find(Key(path));
    if (preset != mPreset.end()) {
      slot->mImage = preset->second;
      // Ownership moves to the pool. The preset is then used up, so another variant of the same
      // path goes to the disk.
      mPreset.erase(preset);
    } else if (ImageLib::Image* loaded = ImageLib::LoadAnyImage(path, false)) {
      auto* image = new MemoryImage(this);
      image->SetPixels(loaded->mBits, loaded->mWidth, loaded->mHeight);
      image->mFilePath = path;
      slot->mImage = image;
      delete loaded;
    }
  }
  PooledImageHandle handle;
  handle = slot.get();
  return handle;
}

Image* FontTestHost::DuplicateImage(Image* image) {
  ++mDuplicates;
  if (auto* memory = dynamic_cast<MemoryImage*>(image)) return new MemoryImage(*memory);
  return nullptr;
}

PixelCaptureImage::PixelCaptureImage(int width, int height, std::uint32_t fill)
    : mPixels(static_cast<std::size_t>(width) * height, fill) {
  mWidth = width;
  mHeight = height;
}

// Copies without blending, ignoring the colour and draw mode. Nothing is clipped, so the source
// rectangle must lie inside the source and its destination inside this image. The paint counter
// rises even when no pixel is copied.
void PixelCaptureImage::Paint(Image* src, int x, int y, const Rect& srcRect, const Color&, int) {
  ++mPaints;
  auto* memory = dynamic_cast<MemoryImage*>(src);
  if (memory == nullptr) return;
  const std::uint32_t* bits = memory->GetPixels();
  if (bits == nullptr) return;
  for (int row = 0; row < srcRect.mHeight; ++row) {
    for (int col = 0; col < srcRect.mWidth; ++col) {
      const std::uint32_t p =
          bits[static_cast<std::size_t>(srcRect.mY + row) * memory->mWidth + srcRect.mX + col];
      if ((p >> 24) != 0) mPixels[static_cast<std::size_t>(y + row) * mWidth + x + col] = p;
    }
  }
}

SurfaceTestImage::SurfaceTestImage(int width, int height, w32::testing::TargetFormat format)
    : mFormat(format) {
  mWidth = width;
  mHeight = height;
  const int bytes = format == w32::testing::TargetFormat::X8R8G8B8 ? 4 : 2;
  // Bytes of 0xFF make a fresh surface read as 0xFFFFFF in either format.
  mBuffer.assign(static_cast<std::size_t>(width) * height * bytes, 0xFF);
}

SurfaceTestImage::~SurfaceTestImage() = default;

std::uint32_t SurfaceTestImage::At(int x, int y) const {
  if (mFormat == w32::testing::TargetFormat::X8R8G8B8) {
    std::uint32_t p = 0;
    std::memcpy(&p, mBuffer.data() + (static_cast<std::size_t>(y) * mWidth + x) * 4, 4);
    return p & 0xFFFFFF;
  }
  std::uint16_t p = 0;
  std::memcpy(&p, mBuffer.data() + (static_cast<std::size_t>(y) * mWidth + x) * 2, 2);
  const std::uint32_t r = (p >> 11) & 0x1F;
  const std::uint32_t g = (p >> 5) & 0x3F;
  const std::uint32_t b = p & 0x1F;
  // The top bits are repeated in the low ones so that full scale stays full: red 31 becomes 255,
  // and red 16 becomes 132.
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

bool SurfaceTestImage::LockSurface() {
  mCalls.push_back("LockSurface");
  // Locks nest: the first sets the raw lock and the last unlock clears it.
  if (mLockCount++ == 0) mRawLocked = true;
  return true;
}

bool SurfaceTestImage::UnlockSurface() {
  mCalls.push_back("UnlockSurface");
  if (mLockCount == 0) return false;
  if (--mLockCount == 0) mRawLocked = false;
  return true;
}

bool SurfaceTestImage::UnlockRaw() {
  mCalls.push_back("UnlockRaw");
  // The lock count is left alone, so a caller can drop the raw lock for a while and take it back
  // with LockRaw.
  mRawLocked = false;
  return true;
}

w32::HRESULT SurfaceTestImage::LockRaw() {
  mCalls.push_back("LockRaw");
  const w32::HRESULT answer =
      mNextAnswer < mLockAnswers.size() ? mLockAnswers[mNextAnswer++] : w32::DD_OK;
  if (answer == w32::DD_OK) mRawLocked = true;
  return answer;
}

w32::HDC SurfaceTestImage::GetSurfaceDC() {
  mCalls.push_back("GetDC");
  // Noted before the checks below, so it is recorded even when no DC is given.
  if (mWatch != nullptr) mWatchedAtGetDC = *mWatch;
  if (mFailDC || mRawLocked) return nullptr;
  const int bytes = mFormat == w32::testing::TargetFormat::X8R8G8B8 ? 4 : 2;
  return w32::testing::CreateTargetDC(mBuffer.data(), mWidth, mHeight, mWidth * bytes, mFormat);
}

void SurfaceTestImage::ReleaseSurfaceDC(w32::HDC dc) {
  mCalls.push_back("ReleaseDC");
  w32::DeleteDC(dc);
}

MemoryImage* MakeGlyphStrip(ImageHost* host, const std::vector<int>& widths, int height,
                            const std::vector<std::uint32_t>& colours) {
  int total = 0;
  for (int w : widths) total += w;
  // At least one column is allocated, so an empty width list still has a buffer to point at while
  // the image gets width 0.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(std::max(total, 1)) * height, 0);
  int x = 0;
  // Widths 3 and 5 give a strip 8 wide, with the second block in columns 3 to 7. Colours repeat
  // when there are fewer of them than characters, so the list must not be empty if a block has
  // pixels.
  for (std::size_t i = 0; i < widths.size(); ++i) {
    for (int row = 0; row < height; ++row)
      for (int col = 0; col < widths[i]; ++col)
        pixels[static_cast<std::size_t>(row) * total + x + col] = colours[i % colours.size()];
    x += widths[i];
  }
  auto* image = new MemoryImage(host);
  image->SetPixels(pixels.data(), total, height);
  return image;
}

}  // namespace Wexo::testing
