/*
 * Lets tests draw into their own pixel buffers, pin a face name to a font file and make
 * CreateDIBSection fail. The last two act for the lifetime of an object; pins on the same name
 * must end in reverse order, since each one restores what it found.
 */
#include "platform/testing/faults_gdi.h"

#include <utility>

#include "platform/src/gdi/Gdi.h"

namespace w32::testing {

HDC CreateTargetDC(void* bits, int width, int height, int pitch, TargetFormat format) {
  if (bits == nullptr || width < 1 || height < 1) return nullptr;
  gdi::PixelTarget target;
  target.bits = bits;
  target.width = width;
  target.height = height;
  target.pitch = pitch;
  target.format = format == TargetFormat::R5G6B5     ? gdi::PixelFormat::R5G6B5
                  : format == TargetFormat::X1R5G5B5 ? gdi::PixelFormat::X1R5G5B5
                                                     : gdi::PixelFormat::X8R8G8B8;
  return gdi::CreateTargetDC(target);
}

PinFontFace::PinFontFace(std::string face, std::string file) : face_(std::move(face)) {
  // Only fonts resolved from now on see the pin; existing ones keep their face.
  previous_ = gdi::ExchangePinnedFace(face_, file, had_);
}

PinFontFace::~PinFontFace() { gdi::RestorePinnedFace(face_, previous_, had_); }

FailCreateDIBSection::FailCreateDIBSection() {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  ++gdi::DibFailures();
}

FailCreateDIBSection::~FailCreateDIBSection() {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  --gdi::DibFailures();
}

}  // namespace w32::testing
