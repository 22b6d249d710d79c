#pragma once
// Reader of TGA files, read whole from the disk (never from a pack). Converts the picture into a
// caller's buffer of any layout given by bytes per pixel, pitch and channel bit counts and
// shifts. Besides raw pictures it reads run-length pictures (image types 9, 10, 11), an image id
// field and colour maps of any first index and length.

#include <cstddef>
#include <cstdint>

#include "formats/FileImage.h"

class cTGAImage : public cFileImage {
 public:
  // A new reader when the lower-cased name contains ".tga", otherwise null.
  static cTGAImage* CreateForFile(const char* name);

  cTGAImage() = default;
  ~cTGAImage() override;
  cTGAImage(const cTGAImage&) = delete;
  cTGAImage& operator=(const cTGAImage&) = delete;

  // 0 on success; 1 when the file cannot be read or does not hold the picture its header
  // describes.
  int LoadFromFile(const char* name) override;
  // Takes over `bytes` (a malloc block). 0 when the bytes hold a picture the reader can walk;
  // 1 (the bytes then freed) when they are shorter than the header, colour map and pixel data
  // need, the colour map of an 8-bit picture is not 24-bit, or the picture is over the size
  // limit.
  int AttachBuffer(std::uint8_t* bytes, std::size_t size) override;
  int FreeData() override;

  // The rectangle operations: source x, y, width, height (top-down rows); destination buffer,
  // x, y, width, height (negative: the source's); one unused argument; destination bytes per
  // pixel and pitch; then the destination channel description.
  int MakeColorKeyMask(int srcX, int srcY, int srcWidth, int srcHeight, void* dest, int destX,
                       int destY, int destWidth, int destHeight, int unused, int destBytesPerPixel,
                       int destPitch, int bits, int shift) override;
  int ExtractAlpha(int srcX, int srcY, int srcWidth, int srcHeight, void* dest, int destX,
                   int destY, int destWidth, int destHeight, int unused, int destBytesPerPixel,
                   int destPitch, int bits, int shift) override;
  int ConvertToRGBA(int srcX, int srcY, int srcWidth, int srcHeight, void* dest, int destX,
                    int destY, int destWidth, int destHeight, int unused, int destBytesPerPixel,
                    int destPitch, int redBits, int greenBits, int blueBits, int alphaBits,
                    int redShift, int greenShift, int blueShift, int alphaShift) override;
  void DitherToBits(int firstBits, int secondBits, int thirdBits) override;
  bool IsTransparentPalette() override;

  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  int GetBitsPerPixel() const { return mBitsPerPixel; }
  std::uint8_t GetDescriptor() const { return mDescriptor; }

 private:
  int BytesPerPixel() const { return (mBitsPerPixel + 7) / 8; }
  bool HasPixels() const { return mPixels != nullptr; }

  std::uint8_t* mFileBytes = nullptr;
  std::uint8_t* mDecodedPixels = nullptr;  // run-length pictures, decoded into the raw layout
  std::uint8_t* mPixels = nullptr;         // into mFileBytes or mDecodedPixels
  std::uint8_t mHeader[12] = {};
  std::uint8_t mDescriptor = 0;
  int mWidth = 0;
  int mHeight = 0;
  int mBitsPerPixel = 0;
  bool mHasColorMap = false;
  std::uint8_t mPalette[256 * 3] = {};  // blue, green, red; the colour map from its first index
};

// Entry i holds i, i, i: the palette of an 8-bit picture without colour map.
extern const std::uint8_t TgaGreyPalette[256 * 3];
