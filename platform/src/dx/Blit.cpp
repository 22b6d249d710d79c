// Blits between surfaces: copies, nearest-pixel and bilinear stretches, source colour keys.
// Every destination pixel is mapped to its source pixel and dropped when either lies outside
// its surface, so no rectangle, however wrong, reaches memory outside a surface.

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/src/dx/DDrawInternal.h"

namespace w32::dx {

namespace {

// Copies pixels from one surface to another of the same format, or within one. BltSurfaces checks
// the arguments and the state of the surfaces, takes the pixel locks, clips the destination to
// what can be written, and then runs one of three loops: a row copy, a nearest-pixel loop that
// also handles colour keys, or a bilinear stretch. The Mapping pair, one per axis, ties
// destination positions to source positions for the two stretching loops. Once the locks are
// released, the change is announced and the destination shown.
constexpr DWORD kAsync = 0x00000200;
constexpr DWORD kDoNotWait = 0x08000000;
constexpr DWORD kKnownFlags = DDBLT_WAIT | DDBLT_KEYSRC | DDBLT_DDFX | kAsync | kDoNotWait;

// Pixels are read through memcpy because a row need not be aligned for the integer type. The value
// is widened to 32 bits, so masks and keys work alike at each depth.
inline std::uint32_t Load(const std::uint8_t* p, int bytes) {
  switch (bytes) {
    case 1:
      return p[0];
    case 2: {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 3:
      return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
             static_cast<std::uint32_t>(p[2]) << 16;
    default: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

inline void Store(std::uint8_t* p, int bytes, std::uint32_t v) {
  switch (bytes) {
    case 1:
      p[0] = static_cast<std::uint8_t>(v);
      break;
    case 2: {
      const auto w = static_cast<std::uint16_t>(v);
      std::memcpy(p, &w, 2);
      break;
    }
    case 3:
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      p[2] = static_cast<std::uint8_t>(v >> 16);
      break;
    default:
      std::memcpy(p, &v, 4);
      break;
  }
}

// The extension marker keeps pedantic builds from warning about the 128-bit type.
__extension__ using Wide = __int128;

struct Span {
  std::int64_t from = 0;
  std::int64_t to = 0;  // exclusive
};

// The destination rows or columns that can be written: inside the rectangle, the surface and
// the backed part.
Span Writable(std::int64_t start, std::int64_t end, int size, int backStart, int backSize) {
  Span s;
  // With a rectangle of -5 to 700, a size of 640 and backing of 400 from 100, the span is 100 to
  // 500. Nothing in common gives from >= to, which the caller must test.
  s.from = std::max<std::int64_t>({start, 0, backStart});
  s.to = std::min<std::int64_t>({end, size, static_cast<std::int64_t>(backStart) + backSize});
  return s;
}

struct Mapping {
  std::int64_t destStart;
  std::int64_t destSize;
  std::int64_t srcStart;
  std::int64_t srcSize;
  // Nearest source index of a destination index.
  // Hostile rectangles reach 2^32 on each side: the products need more than 64 bits.
  std::int64_t Nearest(std::int64_t d) const {
    // destSize must not be 0; BltSurfaces returns before that can happen. Two source pixels over
    // four destination pixels give offsets 0, 0, 1, 1.
    return srcStart + static_cast<std::int64_t>(static_cast<Wide>(d - destStart) * srcSize / destSize);
  }
};

// One bilinear sample position: two source indices and the weight of the second, 0..65536.
struct Tap {
  std::int64_t a;
  std::int64_t b;
  std::uint32_t weight;
};

// Works in 16.16 fixed point; the 32768 taken off is half a pixel. For two source pixels over
// four, the positions are -16384, 16384, 49152 and 81920. The first is clamped to 0 and the last
// to 65536, so the edges repeat the border pixel, while the middle two blend with weights of a
// quarter and three quarters.
Tap BilinearTap(const Mapping& m, std::int64_t d, std::int64_t low, std::int64_t high) {
  // Pixel centres map onto pixel centres.
  const Wide exact =
      (static_cast<Wide>(2 * (d - m.destStart) + 1) * m.srcSize * 65536) / (2 * m.destSize) - 32768;
  const std::int64_t pos = static_cast<std::int64_t>(
      std::clamp<Wide>(exact, 0, static_cast<Wide>(m.srcSize - 1) * 65536));
  Tap t;
  t.a = std::clamp<std::int64_t>(m.srcStart + (pos >> 16), low, high);
  t.b = std::clamp<std::int64_t>(t.a + 1, low, high);
  t.weight = static_cast<std::uint32_t>(pos & 0xFFFF);
  return t;
}

struct Channel {
  DWORD mask;
  int shift;
};

struct Channels {
  Channel list[4];
  int count = 0;
};

// Blends each channel by itself so that no carry runs into its neighbour; bits outside the listed
// channels come out as 0. The difference is signed: from 200 to 100 at weight 16384 it is -25,
// giving 175.
std::uint32_t Mix(std::uint32_t p, std::uint32_t q, std::uint32_t weight,
                  const Channels& channels) {
  std::uint32_t out = 0;
  for (int i = 0; i < channels.count; ++i) {
    const Channel& c = channels.list[i];
    const std::int64_t a = (p & c.mask) >> c.shift;
    const std::int64_t b = (q & c.mask) >> c.shift;
    const std::int64_t v = a + (((b - a) * weight) >> 16);
    out |= (static_cast<std::uint32_t>(v) << c.shift) & c.mask;
  }
  return out;
}

// Empty rectangles pass here and later make the blit succeed without drawing; only inverted ones
// are refused.
bool ValidRect(const RECT& r) { return r.left <= r.right && r.top <= r.bottom; }

}  // namespace

HRESULT BltSurfaces(Surface* dest, RECT* destRect, Surface* src, RECT* srcRect, DWORD flags,
                    DDBLTFX* fx) {
  if (src == nullptr || (flags & ~kKnownFlags) != 0) return DDERR_INVALIDPARAMS;
  // The size is checked whenever a structure is passed, even if the flags do not ask for its
  // effects.
  if (fx != nullptr && fx->dwSize != DDBLTFX_SIZE) return DDERR_INVALIDPARAMS;
  if ((flags & DDBLT_DDFX) != 0) {
    if (fx == nullptr) return DDERR_INVALIDPARAMS;
    if ((fx->dwDDFX & ~DDBLTFX_ARITHSTRETCHY) != 0) return DDERR_UNSUPPORTED;
  }
  if (HRESULT hr = TakeBltFault(dest->caps_, dest->width_, dest->height_, src->caps_, src->width_,
                                src->height_);
      hr != DD_OK) {
    return hr;
  }
  if (dest->Lost() || src->Lost()) return DDERR_SURFACELOST;
  if (dest->IsPrimary() && testing::TakeLostPresent()) return DDERR_SURFACELOST;
  // Equal formats let the loops move pixels without conversion and use one byte count for both
  // sides.
  if (!(dest->format_ == src->format_)) return DDERR_INVALIDPIXELFORMAT;

  const RECT d = destRect != nullptr ? *destRect : RECT{0, 0, dest->width_, dest->height_};
  const RECT s = srcRect != nullptr ? *srcRect : RECT{0, 0, src->width_, src->height_};
  if (!ValidRect(d) || !ValidRect(s)) return DDERR_INVALIDRECT;
  // The edges are widened before subtracting, since a difference of two 32-bit values can overflow
  // 32 bits.
  const Mapping mx{d.left, static_cast<std::int64_t>(d.right) - d.left, s.left,
                   static_cast<std::int64_t>(s.right) - s.left};
  const Mapping my{d.top, static_cast<std::int64_t>(d.bottom) - d.top, s.top,
                   static_cast<std::int64_t>(s.bottom) - s.top};

  {
    std::unique_lock<std::mutex> destGuard(dest->pixels, std::defer_lock);
    std::unique_lock<std::mutex> srcGuard(src->pixels, std::defer_lock);
    // One surface has one mutex, which must not be locked twice by the same thread. For two
    // surfaces, std::lock avoids a deadlock with a blit going the opposite way.
    if (dest == src) {
      destGuard.lock();
    } else {
      std::lock(destGuard, srcGuard);
    }
    if (dest->Busy() || src->Busy()) return DDERR_SURFACEBUSY;
    const bool keyed = (flags & DDBLT_KEYSRC) != 0;
    if (keyed && !src->hasKey_) return DDERR_COLORKEYNOTSET;
    // Must come before any mapping, which divides by the destination size.
    if (mx.destSize == 0 || my.destSize == 0 || mx.srcSize == 0 || my.srcSize == 0) return DD_OK;

    // The backing is brought up to date before the views are taken, because they describe where it
    // lies and how large it is.
    dest->SyncBacking();
    if (dest != src) src->SyncBacking();
    const View dv = dest->ViewLocked();
    View sv = src->ViewLocked();
    // A blit within one surface reads a copy, so overlapping rectangles read what was there.
    std::vector<std::uint8_t> copy;
    if (dest == src) {
      // Only the base changes: the copy keeps the pitch and origin, so the view's addressing still
      // holds.
      copy.assign(sv.base, sv.base + static_cast<std::size_t>(sv.pitch) * sv.h);
      sv.base = copy.data();
    }
    const int bytes = dv.bytes;
    const DWORD colorBits = src->format_.ColorBits();
    // Key and pixel are both cut to the colour bits, so alpha or unused bits cannot spoil a match.
    // Only the low end of the key range is compared.
    const std::uint32_t key = src->key_.dwColorSpaceLowValue & colorBits;
    const bool stretch = mx.destSize != mx.srcSize || my.destSize != my.srcSize;
    // Palette indices are not colours and cannot be blended, and blending a keyed source would mix
    // the key colour into the edges. Other stretches that do not end on a primary or back buffer
    // use the nearest pixel.
    const bool bilinear = stretch && !keyed && !dest->format_.palette &&
                          (dest->caps_ & (DDSCAPS_PRIMARYSURFACE | DDSCAPS_BACKBUFFER)) != 0;

    const Span rows = Writable(d.top, d.bottom, dv.height, dv.y, dv.h);
    const Span cols = Writable(d.left, d.right, dv.width, dv.x, dv.w);
    if (rows.from >= rows.to || cols.from >= cols.to) return DD_OK;

    // A position inside the source surface but outside its backed part has no memory behind it and
    // reads as 0.
    auto read = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
      const int ix = static_cast<int>(x), iy = static_cast<int>(y);
      return sv.Backed(ix, iy) ? Load(sv.At(ix, iy), bytes) : 0u;
    };

    if (!stretch && !keyed) {
      // Plain copy: per row, the columns whose source lies in the source surface; what the
      // source does not back reads as black.
      const std::int64_t shift = static_cast<std::int64_t>(s.left) - d.left;
      // Source column is x + shift, so these bounds keep it within the source: left edges of 10 in
      // the source and 30 in the destination give a shift of -20 and a lowest column of 20.
      const std::int64_t x0 = std::max<std::int64_t>(cols.from, -shift);
      const std::int64_t x1 = std::min<std::int64_t>(cols.to, src->width_ - shift);
      for (std::int64_t y = rows.from; y < rows.to && x0 < x1; ++y) {
        const std::int64_t sy = y - d.top + s.top;
        if (sy < 0 || sy >= src->height_) continue;
        std::uint8_t* out = dv.At(static_cast<int>(x0), static_cast<int>(y));
        const bool rowBacked = sy >= sv.y && sy < static_cast<std::int64_t>(sv.y) + sv.h;
        // The row splits into zeros up to b0, copied pixels up to b1, and zeros up to x1. For
        // columns 0 to 100, no shift and backing of 50 from 20, that is 20, 50 and 30 pixels. An
        // unbacked row sets both limits to x1 and is zeroed whole.
        const std::int64_t b0 = rowBacked ? std::clamp<std::int64_t>(sv.x - shift, x0, x1) : x1;
        const std::int64_t b1 =
            rowBacked ? std::clamp<std::int64_t>(static_cast<std::int64_t>(sv.x) + sv.w - shift, b0, x1)
                      : x1;
        std::memset(out, 0, static_cast<std::size_t>(b0 - x0) * bytes);
        if (b1 > b0) {
          std::memcpy(out + (b0 - x0) * bytes,
                      sv.At(static_cast<int>(b0 + shift), static_cast<int>(sy)),
                      static_cast<std::size_t>(b1 - b0) * bytes);
        }
        std::memset(out + (b1 - x0) * bytes, 0, static_cast<std::size_t>(x1 - b1) * bytes);
      }
    } else if (!bilinear) {
      for (std::int64_t y = rows.from; y < rows.to; ++y) {
        const std::int64_t sy = my.Nearest(y);
        if (sy < 0 || sy >= src->height_) continue;
        std::uint8_t* out = dv.At(static_cast<int>(cols.from), static_cast<int>(y));
        // The output pointer advances in the loop header, so a skipped pixel keeps its old value
        // without putting later ones out of step.
        for (std::int64_t x = cols.from; x < cols.to; ++x, out += bytes) {
          const std::int64_t sx = mx.Nearest(x);
          if (sx < 0 || sx >= src->width_) continue;
          const std::uint32_t p = read(sx, sy);
          if (keyed && (p & colorBits) == key) continue;
          Store(out, bytes, p);
        }
      }
    } else {
      Channels channels;
      for (DWORD mask : {dest->format_.red, dest->format_.green, dest->format_.blue,
                         dest->format_.alpha}) {
        // An absent channel has a zero mask and is left out; a mask of 0xFF00 gives a shift of 8.
        if (mask != 0) channels.list[channels.count++] = Channel{mask, std::countr_zero(mask)};
      }
      // Inclusive limits of the source rectangle within the surface. Taps are clamped to them, so
      // blending never draws in pixels from beyond the rectangle.
      const std::int64_t xLow = std::max<std::int64_t>(s.left, 0);
      const std::int64_t xHigh = std::min<std::int64_t>(s.right, src->width_) - 1;
      const std::int64_t yLow = std::max<std::int64_t>(s.top, 0);
      const std::int64_t yHigh = std::min<std::int64_t>(s.bottom, src->height_) - 1;
      if (xLow > xHigh || yLow > yHigh) return DD_OK;
      // Column taps are the same for each row, so they are worked out once. An empty entry marks a
      // column whose nearest source lies outside the surface and which stays untouched.
      std::vector<std::optional<Tap>> taps(static_cast<std::size_t>(cols.to - cols.from));
      for (std::int64_t x = cols.from; x < cols.to; ++x) {
        const std::int64_t nearest = mx.Nearest(x);
        if (nearest < 0 || nearest >= src->width_) continue;
        taps[static_cast<std::size_t>(x - cols.from)] = BilinearTap(mx, x, xLow, xHigh);
      }
      for (std::int64_t y = rows.from; y < rows.to; ++y) {
        const std::int64_t nearest = my.Nearest(y);
        if (nearest < 0 || nearest >= src->height_) continue;
        const Tap ty = BilinearTap(my, y, yLow, yHigh);
        std::uint8_t* out = dv.At(static_cast<int>(cols.from), static_cast<int>(y));
        for (std::size_t i = 0; i < taps.size(); ++i, out += bytes) {
          if (!taps[i]) continue;
          const Tap& tx = *taps[i];
          // Blends across on the two source rows first, then down between the results.
          const std::uint32_t top = Mix(read(tx.a, ty.a), read(tx.b, ty.a), tx.weight, channels);
          const std::uint32_t bottom =
              Mix(read(tx.a, ty.b), read(tx.b, ty.b), tx.weight, channels);
          Store(out, bytes, Mix(top, bottom, ty.weight, channels));
        }
      }
    }
  }
  // Runs after the block has released the pixel locks, since Show must be called without them.
  NoteSurfaceChanged(dest);
  dest->Show();
  return DD_OK;
}

}  // namespace w32::dx
