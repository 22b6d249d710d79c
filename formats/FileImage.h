#pragma once
// The abstract reader of an image file format: every operation answers -1 (or nothing) until a
// reader for a format overrides it.

#include <cstddef>
#include <cstdint>

class cFileImage {
 public:
  virtual ~cFileImage() = default;
  virtual int LoadFromFile(const char*) { return -1; }
  virtual int AttachBuffer(std::uint8_t*, std::size_t) { return -1; }
  virtual int FreeData() { return -1; }
  virtual int ReservedConvert(int, int, int, int, int) { return -1; }
  virtual int MakeColorKeyMask(int, int, int, int, void*, int, int, int, int, int, int, int, int,
                               int) {
    return -1;
  }
  virtual int ExtractAlpha(int, int, int, int, void*, int, int, int, int, int, int, int, int,
                           int) {
    return -1;
  }
  virtual int ConvertToRGBA(int, int, int, int, void*, int, int, int, int, int, int, int, int,
                            int, int, int, int, int, int, int) {
    return -1;
  }
  virtual void DitherToBits(int, int, int) {}
  virtual bool IsTransparentPalette() { return false; }
};
