#pragma once
// Test controls of the GDI text layer: a DC over the test's own pixels, a face pinned to one
// font file, and failing DIB sections.

#include <string>

#include "platform/w32/gdi.h"

namespace w32::testing {

enum class TargetFormat { X8R8G8B8, R5G6B5, X1R5G5B5 };

// A DC drawing into `bits` (rows `pitch` bytes apart, top row first); free it with DeleteDC.
// Null for a null buffer or a size below 1.
HDC CreateTargetDC(void* bits, int width, int height, int pitch, TargetFormat format);

// Fonts created while the object lives take `face` (any letter case) from `file`, ahead of the
// substitution list and the folder list.
class PinFontFace {
 public:
  PinFontFace(std::string face, std::string file);
  ~PinFontFace();
  PinFontFace(const PinFontFace&) = delete;
  PinFontFace& operator=(const PinFontFace&) = delete;

 private:
  std::string face_;
  std::string previous_;
  bool had_ = false;
};

// CreateDIBSection fails while the object lives.
class FailCreateDIBSection {
 public:
  FailCreateDIBSection();
  ~FailCreateDIBSection();
  FailCreateDIBSection(const FailCreateDIBSection&) = delete;
  FailCreateDIBSection& operator=(const FailCreateDIBSection&) = delete;
};

}  // namespace w32::testing
