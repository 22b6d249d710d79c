/*
 * Works out, one pixel at a time, what blending a 32-bit source pixel with alpha onto a
 * destination pixel gives in a particular pixel format. The format's channel masks drive the
 * arithmetic: fields are cut out, blended and put back in place. RefBlit and RefBlitAdditive first
 * pass the source through NativeOf, which multiplies alpha in, while RefTransient takes the plain
 * channels and applies alpha itself. Rounding differs between the paths on purpose of exact
 * comparison, so their formulas are not interchangeable. WriteRaw fills a surface with given raw
 * pixels.
 */
#include "tests/support/display/BlitReference.h"

#include <algorithm>

namespace display_test {

namespace {

std::uint32_t ColourChannel(const Wexo::Color& c, int i) {
  return static_cast<std::uint32_t>(i == 0 ? c.GetRed() : i == 1 ? c.GetGreen() : c.GetBlue()) &
         0xFFu;
}

// Index 0, 1, 2 means red, green, blue, matching the order of f.mask: 0xFF123456 gives 0x12, 0x34,
// 0x56.
std::uint32_t ArgbChannel(std::uint32_t p, int i) { return (p >> (16 - 8 * i)) & 0xFFu; }

// The floor of v / 2^n for negative v too.
std::int64_t FloorShift(std::int64_t v, int n) {
  const std::int64_t d = std::int64_t{1} << n;
  // Integer division truncates toward zero, so negatives are rounded by magnitude: -5 with n = 1
  // gives -((5 + 1) / 2) = -3, where plain division gives -2.
  return v >= 0 ? v / d : -((-v + d - 1) / d);
}

}  // namespace

const std::vector<PixelFormat>& BlitFormats() {
  static const std::vector<PixelFormat> formats = {kFormat565, kFormat555, kFormat444, kFormat32,
                                                   kFormat32Bgr};
  return formats;
}

std::uint32_t FieldOf(std::uint32_t pixel, std::uint32_t mask) {
  return (pixel & mask) >> MaskShift(mask);
}
std::uint32_t FieldMax(std::uint32_t mask) { return mask >> MaskShift(mask); }

std::uint32_t NativeOf(const PixelFormat& f, std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  std::uint32_t out = a << 24;
  for (int i = 0; i < 3; ++i) {
    // Using a + 1 keeps an opaque channel exact, as c * 256 >> 8 is c. At alpha 128 a channel of
    // 255 becomes 255 * 129 >> 8 = 128, which is 16 in a 5-bit field.
    const std::uint32_t premultiplied = (ArgbChannel(argb, i) * (a + 1)) >> 8;
    out |= (premultiplied >> (8 - MaskWidth(f.mask[i]))) << MaskShift(f.mask[i]);
  }
  return out;
}

std::uint32_t RefBlit(const PixelFormat& f, const Wexo::Color& colour, std::uint32_t d,
                      std::uint32_t p) {
  const std::uint64_t a = p >> 24;
  if (a == 0) return d;
  const std::uint32_t s = NativeOf(f, p);
  // NativeOf leaves alpha in the top byte even for 16-bit formats; this mask removes it there.
  const std::uint64_t lowBits = f.bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  const bool spread = f.bits == 16 && (f.mask[1] == 0x07E0 || f.mask[1] == 0x03E0);
  if (colour.IsWhite()) {
    if (a == 255) return static_cast<std::uint32_t>(s & lowBits);
    // The source already carries its alpha, so only the destination is weighted. White at alpha
    // 128 over a full 5-bit field: 31 * 16 >> 5 = 15, plus 16, gives 31 again.
    const std::uint64_t weight = 256 - a;
    std::uint64_t out = f.bits == 32 ? a << 24 : 0;
    for (int i = 0; i < 3; ++i) {
      const std::uint64_t df = FieldOf(d, f.mask[i]), sf = FieldOf(s, f.mask[i]);
      const std::uint64_t kept = spread ? (df * (weight >> 3)) >> 5 : (df * weight) >> 8;
      out += (kept + sf) << MaskShift(f.mask[i]);
    }
    return static_cast<std::uint32_t>(out & lowBits);
  }
  const std::uint64_t A = static_cast<std::uint64_t>(colour.GetAlpha()) & 0xFF;
  std::uint64_t t[3];
  // The colour's own alpha scales its channels first: 200 at alpha 128 becomes 100.
  for (int i = 0; i < 3; ++i) t[i] = ColourChannel(colour, i) * A / 255;
  const bool grey = t[0] == t[1] && t[1] == t[2];
  const std::uint64_t weight = 256 - a * A / 255;
  // At full opacity the weight is still 256 - 255 = 1, so the destination term has to be left out
  // explicitly.
  const bool store = a == 255 && A == 255;
  std::uint64_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const std::uint64_t df = FieldOf(d, f.mask[i]), sf = FieldOf(s, f.mask[i]);
    std::uint64_t v = 0;
    if (spread && grey) {
      // Equal tint channels in 565 and 555 use 5-bit factors; unequal ones keep 8 bits, which can
      // round differently.
      const std::uint64_t t5 = t[i] >> 3;
      v = store ? (sf * t5) >> 5 : (sf * t5 + df * (weight >> 3)) >> 5;
    } else {
      v = store ? (sf * t[i]) >> 8 : (sf * t[i] + df * weight) >> 8;
    }
    // Masking confines an overflow to its own field, unlike the white path, whose additions can
    // carry into the next.
    out |= (v & FieldMax(f.mask[i])) << MaskShift(f.mask[i]);
  }
  return static_cast<std::uint32_t>(out);
}

std::uint32_t RefBlitAdditive(const PixelFormat& f, const Wexo::Color& colour, std::uint32_t d,
                              std::uint32_t p) {
  const std::uint32_t s = NativeOf(f, p);
  // Tested after conversion, so a source too faint to leave a bit in a field counts as nothing and
  // the destination returns whole, top byte included.
  if ((s & 0xFFFFFFu) == 0) return d;
  const bool tint = !colour.IsWhite();
  const std::uint32_t A = static_cast<std::uint32_t>(colour.GetAlpha()) & 0xFF;
  std::uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t m = f.mask[i];
    const std::uint32_t sf = FieldOf(s, m);
    const std::uint32_t add = tint ? (sf * (ColourChannel(colour, i) * A / 255)) >> 8 : sf;
    // Fields saturate instead of wrapping: 20 + 15 in a 5-bit field gives 31.
    out |= std::min(FieldOf(d, m) + add, FieldMax(m)) << MaskShift(m);
  }
  return out;
}

std::uint32_t RefTransient(const PixelFormat& f, bool rgbOrder, std::uint32_t d,
                           std::uint32_t p) {
  const std::int64_t a = p >> 24;
  const bool is565 = f.mask[1] == 0x07E0, is555 = f.mask[1] == 0x03E0;
  if (f.bits == 16 && rgbOrder && (is565 || is555)) {
    // Red, green and blue side by side with room between them, green in the upper half: the
    // difference of a lane may borrow from the lane above, as the packed form does.
    const int lane[3] = {is565 ? 11 : 10, 21, 0};
    std::int64_t v = 0, base = 0;
    for (int i = 0; i < 3; ++i) {
      const std::int64_t sf = ArgbChannel(p, i) >> (8 - MaskWidth(f.mask[i]));
      const std::int64_t df = FieldOf(d, f.mask[i]);
      // Alpha is cut to 5 bits, at most 31, so an opaque source does not quite replace the
      // destination: 0 toward 31 gives 31 * 31 >> 5 = 30.
      v += (sf - df) * (a >> 3) * (std::int64_t{1} << lane[i]);
      base += df << lane[i];
    }
    const std::uint64_t w = static_cast<std::uint64_t>(FloorShift(v, 5) + base);
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      out |= static_cast<std::uint32_t>((w >> lane[i]) & FieldMax(f.mask[i]))
             << MaskShift(f.mask[i]);
    }
    return out;
  }
  if (f.bits == 32 && rgbOrder) {
    // Red and blue share one product, green has its own.
    const std::int64_t dr = FieldOf(d, f.mask[0]), dg = FieldOf(d, f.mask[1]),
                       db = FieldOf(d, f.mask[2]);
    const std::int64_t pr = ArgbChannel(p, 0), pg = ArgbChannel(p, 1), pb = ArgbChannel(p, 2);
    // Signed differences are summed before one floor shift, and the destination is added back
    // afterwards. Opaque 255 over 0 yields 255 * 255 >> 8 = 254.
    const std::int64_t rb = (pr - dr) * a * 65536 + (pb - db) * a;
    const std::uint64_t w1 = static_cast<std::uint64_t>(FloorShift(rb, 8) + dr * 65536 + db);
    const std::uint64_t w2 =
        static_cast<std::uint64_t>(FloorShift((pg - dg) * a * 256, 8) + dg * 256);
    return static_cast<std::uint32_t>(((w1 >> 16) & 255) << 16 | ((w2 >> 8) & 255) << 8 |
                                      (w1 & 255));
  }
  std::uint64_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const std::uint64_t m = f.mask[i], pc = ArgbChannel(p, i);
    const std::uint64_t ua = static_cast<std::uint64_t>(a);
    // Masks stay unshifted here, which needs 64 bits. For 16-bit formats the mask is multiplied in
    // before the shift, keeping precision that the 32-bit form drops; `m >> 1` then rounds the
    // sum.
    const std::uint64_t colourTerm = f.bits == 16 ? (pc * ua * m) >> 8 : ((pc * ua) >> 8) * m;
    out += (((d & m) * (256 - ua) + colourTerm + (m >> 1)) >> 8) & m;
  }
  return static_cast<std::uint32_t>(out);
}

void WriteRaw(SurfaceTarget& target, const std::vector<std::uint32_t>& raw) {
  // The size is checked first, so a mismatch returns without locking, and a failed lock returns
  // without unlocking.
  if (raw.size() != static_cast<std::size_t>(target.width) * target.height ||
      !target.image->LockSurface()) {
    return;
  }
  const w32::DDSURFACEDESC& desc = target.image->mLockedSurfaceDesc;
  // A null surface pointer skips the writing but still reaches UnlockSurface, keeping the lock
  // paired.
  for (int y = 0; desc.lpSurface != nullptr && y < target.height; ++y) {
    // lPitch counts bytes and may exceed the visible row, so the offset is applied before casting
    // to the pixel type.
    auto* row = static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch;
    for (int x = 0; x < target.width; ++x) {
      const std::uint32_t v = raw[static_cast<std::size_t>(y * target.width + x)];
      if (target.format.bits == 16) {
        reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(v);
      } else {
        reinterpret_cast<std::uint32_t*>(row)[x] = v;
      }
    }
  }
  target.image->UnlockSurface();
}

}  // namespace display_test
