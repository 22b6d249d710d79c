// The software blits of a surface image: plain, tinted, blended, additive and mirrored copies
// of a memory image written straight into the image's locked 16- or 32-bit surface, and the
// DirectDraw copy between two surfaces that stands in for them where nothing needs blending.
//
// The source is read through its native table (premultiplied, already in the display's format)
// and walked by its run tables, so a run of clear pixels costs nothing and an opaque run is a
// plain copy; only translucent pixels and tints read the destination.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "display/SoftSurface.h"
#include "graphics/SourcePixels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Wexo {

namespace {

// The source's native values, one per pixel or one per palette entry through the index bytes.
struct NativeWords {
  const std::uint32_t* native;
  std::uint32_t operator()(std::size_t i) const { return native[i]; }
};

struct NativePalette {
  const std::uint32_t* native;
  const std::uint8_t* indices;
  std::uint32_t operator()(std::size_t i) const { return native[indices[i]]; }
};

// Calls body with the source's native values in the display's format; false, calling nothing,
// when they cannot be had.
template <typename Body>
bool WithNativePixels(MemoryImage& source, NativeDisplay* display, Body&& body) {
  // A palette without its index bytes cannot say which entry a pixel is.
  if (source.mPalette != nullptr && source.mPaletteIndices == nullptr) return false;
  const std::uint32_t* native = source.GetNativePixels(display);
  if (native == nullptr) return false;
  if (source.mPalette != nullptr) {
    body(NativePalette{native, source.mPaletteIndices});
  } else {
    body(NativeWords{native});
  }
  return true;
}

// Rectangle pixel (i, j) is source index first + j * pitch + i and lands on destination row
// y + j, column x + i (x + w - 1 - i mirrored).
struct BlitArea {
  int x, y, w, h;
  std::size_t first;
  std::size_t pitch;
};

BlitArea AreaOf(const Image& source, int x, int y, const Rect& srcRect) {
  const std::size_t pitch = static_cast<std::size_t>(source.GetWidth());
  return {x,
          y,
          srcRect.mWidth,
          srcRect.mHeight,
          static_cast<std::size_t>(srcRect.mY) * pitch + static_cast<std::size_t>(srcRect.mX),
          pitch};
}

// How a blit tints: the channel factors of a colour other than white, and the weight the
// destination keeps under a source pixel.
struct Tint {
  bool on = false;
  bool grey = false;
  std::uint32_t alpha = 255;
  std::uint32_t t[3] = {0, 0, 0};

  explicit Tint(const Color& c) : on(!c.IsWhite()) {
    if (!on) return;
    alpha = ColorAlpha(c);
    for (int i = 0; i < 3; ++i) t[i] = ColorChannel(c, i) * alpha / 255;
    grey = t[0] == t[1] && t[1] == t[2];
  }

  std::uint32_t Weight(std::uint32_t a) const { return on ? 256 - a * alpha / 255 : 256 - a; }
};

// What a run of the source asks of the walk.
enum RunKind { kSkipRun, kOpaqueRun, kPartialRun };

inline RunKind ByAlpha(std::uint32_t native) {
  const std::uint32_t a = native >> 24;
  return a == 255 ? kOpaqueRun : (a == 0 ? kSkipRun : kPartialRun);
}

// Additive runs: black adds nothing (every clear pixel is black natively).
inline RunKind ByColour(std::uint32_t native) {
  return (native & 0xFFFFFFu) != 0 ? kOpaqueRun : kSkipRun;
}

// Walks each row of the area run by run: classify(first native value of a run) decides, opaque
// and partial compute a destination pixel from (destination, native value). A run is at most
// what is left of the row, so a rectangle cut mid-run takes what remains of it.
template <typename P, bool kMirror, typename Src, typename Classify, typename Opaque,
          typename Partial>
void WalkRuns(const SoftSurface& s, const BlitArea& area, const Src& src,
              const std::uint8_t* runs, Classify classify, Opaque opaque, Partial partial) {
  for (int j = 0; j < area.h; ++j) {
    P* row = reinterpret_cast<P*>(s.At(area.x, area.y + j));
    std::size_t i = area.first + static_cast<std::size_t>(j) * area.pitch;
    int col = kMirror ? area.w - 1 : 0;
    int left = area.w;
    while (left > 0) {
      int n = runs[i];
      if (n > left) n = left;
      if (n < 1) n = 1;  // a run byte of 0 would stop the walk
      const RunKind kind = classify(src(i));
      if (kind == kOpaqueRun) {
        for (int k = 0; k < n; ++k) {
          P& d = row[kMirror ? col - k : col + k];
          d = static_cast<P>(opaque(std::uint32_t{d}, src(i + static_cast<std::size_t>(k))));
        }
      } else if (kind == kPartialRun) {
        for (int k = 0; k < n; ++k) {
          P& d = row[kMirror ? col - k : col + k];
          d = static_cast<P>(partial(std::uint32_t{d}, src(i + static_cast<std::size_t>(k))));
        }
      }
      i += static_cast<std::size_t>(n);
      col = kMirror ? col - n : col + n;
      left -= n;
    }
  }
}

// The untinted plain copy of opaque runs from a per-pixel table: whole runs at once.
template <typename P, bool kMirror, typename Src>
constexpr bool kCopiesRuns =
    !kMirror && std::is_same_v<P, std::uint32_t> && std::is_same_v<Src, NativeWords>;

// The untinted 32-bit blend of translucent pixels, (d x (256 - a)) >> 8 per colour byte plus
// the premultiplied source, four pixels at a time where the processor allows. Each byte's
// product fits 16 bits and each sum stays below 256, so this is the packed scalar form exactly.
inline std::uint32_t BlendPartial32(std::uint32_t d, std::uint32_t v) {
  const std::uint32_t f = 256 - (v >> 24);
  return ((((d & 0xFF00u) * f) >> 8) & 0xFF00u) + ((((d & 0xFF00FFu) * f) >> 8) & 0xFF00FFu) + v;
}

inline void BlendPartialRun32(std::uint32_t* d, const std::uint32_t* s, int n) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi32(256);
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  for (; k + 4 <= n; k += 4) {
    const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
    __m128i f = _mm_sub_epi32(full, _mm_srli_epi32(src, 24));
    f = _mm_or_si128(f, _mm_slli_epi32(f, 16));
    const __m128i lo = _mm_srli_epi16(
        _mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi32(f, f)), 8);
    const __m128i hi = _mm_srli_epi16(
        _mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi32(f, f)), 8);
    const __m128i kept = _mm_and_si128(_mm_packus_epi16(lo, hi), colour);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_add_epi32(kept, src));
  }
#endif
  for (; k < n; ++k) d[k] = BlendPartial32(d[k], s[k]);
}

inline void CopyRun32(std::uint32_t* d, const std::uint32_t* s, int n) {
  int k = 0;
#if defined(__SSE2__)
  for (; k + 4 <= n; k += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k)));
  }
#endif
  for (; k < n; ++k) d[k] = s[k];
}

template <typename P, bool kMirror, typename Src, typename Partial>
void WalkUntinted(const SoftSurface& s, const BlitArea& area, const Src& src,
                  const std::uint8_t* runs, Partial partial) {
  if constexpr (kCopiesRuns<P, kMirror, Src>) {
    (void)partial;  // the same formula, several pixels at a time
    for (int j = 0; j < area.h; ++j) {
      std::uint32_t* row = reinterpret_cast<std::uint32_t*>(s.At(area.x, area.y + j));
      const std::uint32_t* from =
          src.native + area.first + static_cast<std::size_t>(j) * area.pitch;
      const std::uint8_t* run = runs + (from - src.native);
      int col = 0;
      while (col < area.w) {
        int n = run[col];
        if (n > area.w - col) n = area.w - col;
        if (n < 1) n = 1;
        const std::uint32_t a = from[col] >> 24;
        if (a == 255) {
          CopyRun32(row + col, from + col, n);
        } else if (a != 0) {
          BlendPartialRun32(row + col, from + col, n);
        }
        col += n;
      }
    }
  } else {
    WalkRuns<P, kMirror>(s, area, src, runs, ByAlpha,
                         [](std::uint32_t, std::uint32_t v) { return v; }, partial);
  }
}

// The run walk of the normal blits: the formula column follows the depth, the green mask and
// the tint.
template <bool kMirror, typename Src>
void RunWalk(const SoftSurface& s, const BlitArea& area, const Src& src,
             const std::uint8_t* runs, const Tint& tint) {
  const std::uint32_t m0 = s.masks[0], m1 = s.masks[1], m2 = s.masks[2];
  const std::uint32_t A = tint.alpha;
  const std::uint32_t t0 = tint.t[0], t1 = tint.t[1], t2 = tint.t[2];
  auto weight = [&tint](std::uint32_t v) { return tint.Weight(v >> 24); };
  // The mask column, 16- or 32-bit: each channel through its own mask.
  auto maskStore = [=](std::uint32_t, std::uint32_t v) {
    return ((((v & m0) * t0) >> 8) & m0) + ((((v & m1) * t1) >> 8) & m1) +
           ((((v & m2) * t2) >> 8) & m2);
  };
  auto maskBlend = [=](std::uint32_t d, std::uint32_t v) {
    const std::uint32_t f = weight(v);
    return ((((d & m0) * f + (v & m0) * t0) >> 8) & m0) +
           ((((d & m1) * f + (v & m1) * t1) >> 8) & m1) +
           ((((d & m2) * f + (v & m2) * t2) >> 8) & m2);
  };
  auto tinted = [&](auto rowType, auto store, auto blend) {
    using P = decltype(rowType);
    // A colour below full alpha lets the destination through opaque pixels too.
    if (A == 255) {
      WalkRuns<P, kMirror>(s, area, src, runs, ByAlpha, store, blend);
    } else {
      WalkRuns<P, kMirror>(s, area, src, runs, ByAlpha, blend, blend);
    }
  };

  if (s.Is16()) {
    const std::uint32_t K = s.SpreadMask();
    if (!tint.on) {
      if (K != 0) {
        WalkUntinted<std::uint16_t, kMirror>(
            s, area, src, runs, [K](std::uint32_t d, std::uint32_t v) {
              const std::uint32_t f = 256 - (v >> 24);
              return Fold(((Spread(d, K) * (f >> 3)) >> 5) & K) + v;
            });
      } else {
        WalkUntinted<std::uint16_t, kMirror>(
            s, area, src, runs, [=](std::uint32_t d, std::uint32_t v) {
              const std::uint32_t f = 256 - (v >> 24);
              return ((((d & m0) * f) >> 8) & m0) + ((((d & m1) * f) >> 8) & m1) +
                     ((((d & m2) * f) >> 8) & m2) + v;
            });
      }
    } else if (K != 0 && tint.grey) {
      // Five bits of the grey factor and of the destination weight: one multiply per pixel.
      const std::uint32_t t5 = t0 >> 3;
      tinted(
          std::uint16_t{},
          [=](std::uint32_t, std::uint32_t v) {
            return Fold(((Spread(v & 0xFFFFu, K) * t5) >> 5) & K);
          },
          [=](std::uint32_t d, std::uint32_t v) {
            const std::uint32_t f = weight(v);
            return Fold(((Spread(v & 0xFFFFu, K) * t5 + Spread(d, K) * (f >> 3)) >> 5) & K);
          });
    } else {
      tinted(std::uint16_t{}, maskStore, maskBlend);
    }
    return;
  }

  if (!tint.on) {
    WalkUntinted<std::uint32_t, kMirror>(s, area, src, runs, BlendPartial32);
  } else if (tint.grey) {
    const std::uint32_t t = t0;
    tinted(
        std::uint32_t{},
        [=](std::uint32_t, std::uint32_t v) {
          return ((((v & 0xFF00FFu) * t) >> 8) & 0xFF00FFu) +
                 ((((v & 0xFF00u) * t) >> 8) & 0xFF00u);
        },
        [=](std::uint32_t d, std::uint32_t v) {
          const std::uint32_t f = weight(v);
          return ((((d & 0xFF00FFu) * f + (v & 0xFF00FFu) * t) >> 8) & 0xFF00FFu) +
                 ((((d & 0xFF00u) * f + (v & 0xFF00u) * t) >> 8) & 0xFF00u);
        });
  } else {
    tinted(std::uint32_t{}, maskStore, maskBlend);
  }
}

// The additive walk: each channel of a pixel that is not black is added through the
// saturation tables, scaled by the tint's factor when there is one.
template <bool kMirror, typename Src>
void AdditiveWalk(const SoftSurface& s, const BlitArea& area, const Src& src,
                  const std::uint8_t* runs, const Tint& tint, const SaturatedAdd& add) {
  auto op = [&](std::uint32_t d, std::uint32_t v) {
    std::uint32_t amount[3];
    for (int c = 0; c < 3; ++c) {
      amount[c] = tint.on ? (add.Field(v, c) * tint.t[c]) >> 8 : add.Field(v, c);
    }
    return add.Add(d, amount);
  };
  if (s.Is16()) {
    WalkRuns<std::uint16_t, kMirror>(s, area, src, runs, ByColour, op, op);
  } else {
    WalkRuns<std::uint32_t, kMirror>(s, area, src, runs, ByColour, op, op);
  }
}

// Every pixel of the area but clear ones (when the source has any) stored as it is.
template <typename P, typename Src>
void KeyedCopy(const SoftSurface& s, const BlitArea& area, const Src& src, bool skipClear) {
  for (int j = 0; j < area.h; ++j) {
    P* row = reinterpret_cast<P*>(s.At(area.x, area.y + j));
    const std::size_t first = area.first + static_cast<std::size_t>(j) * area.pitch;
    if constexpr (std::is_same_v<P, std::uint32_t> && std::is_same_v<Src, NativeWords>) {
      // Nothing to leave out: the native row is the surface row.
      if (!skipClear) {
        std::memcpy(row, src.native + first, static_cast<std::size_t>(area.w) * sizeof(P));
        continue;
      }
    }
    for (int i = 0; i < area.w; ++i) {
      const std::uint32_t v = src(first + static_cast<std::size_t>(i));
      if (skipClear && (v >> 24) == 0) continue;
      row[i] = static_cast<P>(v);
    }
  }
}

// Plain ARGB pixels blended straight in, without tables: the pixels of a transient source
// change too often to keep them.
template <typename Px>
void TransientBlend(const SoftSurface& s, const BlitArea& area, const Px& px) {
  const std::uint32_t m0 = s.masks[0], m1 = s.masks[1], m2 = s.masks[2];
  const std::uint32_t masks[3] = {m0, m1, m2};
  const std::uint32_t K = s.Is16() ? s.SpreadMask() : 0;
  // Each form: (destination, source ARGB) to the new destination pixel.
  auto each = [&](auto rowType, auto blend) {
    using P = decltype(rowType);
    for (int j = 0; j < area.h; ++j) {
      P* row = reinterpret_cast<P*>(s.At(area.x, area.y + j));
      const std::size_t first = area.first + static_cast<std::size_t>(j) * area.pitch;
      for (int i = 0; i < area.w; ++i) {
        const std::uint32_t p = px[first + static_cast<std::size_t>(i)];
        row[i] = static_cast<P>(blend(std::uint32_t{row[i]}, p));
      }
    }
  };
  if (s.Is16()) {
    if (gDisplayIsRGBOrder && K == 0x07E0F81Fu) {
      each(std::uint16_t{}, [](std::uint32_t d, std::uint32_t p) {
        const std::uint32_t c =
            ((p & 0xFC00u) << 11) + ((p >> 3) & 0x1Fu) + ((p >> 8) & 0xF800u);
        const std::uint32_t sd = Spread(d, 0x07E0F81Fu);
        return Fold(((((c - sd) * (p >> 27)) >> 5) + sd) & 0x07E0F81Fu);
      });
    } else if (gDisplayIsRGBOrder && K == 0x03E07C1Fu) {
      each(std::uint16_t{}, [](std::uint32_t d, std::uint32_t p) {
        const std::uint32_t c =
            ((p >> 3) & 0x1Fu) + ((p >> 9) & 0x7C00u) + ((p & 0xF800u) << 10);
        const std::uint32_t sd = Spread(d, 0x03E07C1Fu);
        return Fold(((((c - sd) * (p >> 27)) >> 5) + sd) & 0x03E07C1Fu);
      });
    } else {
      each(std::uint16_t{}, [&masks](std::uint32_t d, std::uint32_t p) {
        const std::uint32_t a = p >> 24;
        std::uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
          const std::uint32_t m = masks[c];
          const std::uint32_t v = (p >> (16 - 8 * c)) & 0xFFu;
          out += (((d & m) * (256 - a) + ((v * a * m) >> 8) + (m >> 1)) >> 8) & m;
        }
        return out;
      });
    }
    return;
  }
  if (gDisplayIsRGBOrder) {
    each(std::uint32_t{}, [](std::uint32_t d, std::uint32_t p) {
      const std::uint32_t a = p >> 24;
      const std::uint32_t rb = d & 0xFF00FFu, g = d & 0xFF00u;
      return ((((((p & 0xFF00FFu) - rb) * a) >> 8) + rb) & 0xFF00FFu) |
             ((((((p & 0xFF00u) - g) * a) >> 8) + g) & 0xFF00u);
    });
  } else {
    each(std::uint32_t{}, [&masks](std::uint32_t d, std::uint32_t p) {
      const std::uint32_t a = p >> 24;
      std::uint32_t out = 0;
      for (int c = 0; c < 3; ++c) {
        const std::uint32_t m = masks[c];
        const std::uint32_t v = (p >> (16 - 8 * c)) & 0xFFu;
        out += (((d & m) * (256 - a) + ((v * a) >> 8) * m + (m >> 1)) >> 8) & m;
      }
      return out;
    });
  }
}

}  // namespace

bool DDImage::BeginSoftBlit(const Image& source, int x, int y, const Rect& srcRect,
                            SoftSurface& s) {
  // The dispatch hands over rectangles inside both images; anything else draws nothing.
  const bool empty = srcRect.mWidth <= 0 || srcRect.mHeight <= 0;
  if (!empty && !SourceRectInside(source, srcRect)) return false;
  if (!BeginSoftDraw(true)) return false;
  if (!empty && s.Open(mLockedSurfaceDesc) &&
      s.ContainsRect(x, y, srcRect.mWidth, srcRect.mHeight)) {
    return true;
  }
  UnlockSurface();
  return false;
}

void DDImage::SoftPaint(Image* src, int x, int y, const Rect& srcRect, const Color& color) {
  if (src == nullptr) return;
  src->mDrawn = true;
  auto* source = dynamic_cast<MemoryImage*>(src);
  if (source == nullptr) return;
  auto* surfaceSource = dynamic_cast<DDImage*>(src);
  const bool sourceOnSurface = surfaceSource != nullptr && surfaceSource->mSurface != nullptr;
  source->ScanAlphaUsage();
  const bool white = color.IsWhite();
  if (source->mTransient && !sourceOnSurface && !mNoSoftwareDraw && white) {
    SoftBlitTransient(*source, x, y, srcRect);
    return;
  }
  if (!source->mHasPartialAlpha && white && sourceOnSurface &&
      (mPreferVideoMemory || !surfaceSource->mPreferVideoMemory)) {
    BlitSurfaces(*surfaceSource, x, y, srcRect, source->mHasClearPixels);
    return;
  }
  if (mNoSoftwareDraw) return;
  if (!source->mHasPartialAlpha && white) {
    SoftBlitKeyed(*source, x, y, srcRect);
    return;
  }
  SoftBlitRuns(*source, x, y, srcRect, color, false);
}

void DDImage::SoftPaintFlipped(Image* src, int x, int y, const Rect& srcRect,
                               const Color& color) {
  if (src == nullptr) return;
  src->mDrawn = true;
  auto* source = dynamic_cast<MemoryImage*>(src);
  if (source == nullptr || mNoSoftwareDraw) return;
  SoftBlitRuns(*source, x, y, srcRect, color, true);
}

void DDImage::SoftPaintAdditive(Image* src, int x, int y, const Rect& srcRect,
                                const Color& color) {
  SoftBlitAdditive(src, x, y, srcRect, color, false);
}

void DDImage::SoftPaintFlippedAdditive(Image* src, int x, int y, const Rect& srcRect,
                                       const Color& color) {
  SoftBlitAdditive(src, x, y, srcRect, color, true);
}

void DDImage::SoftBlitRuns(MemoryImage& source, int x, int y, const Rect& srcRect,
                           const Color& color, bool mirror) {
  SoftSurface s;
  if (!BeginSoftBlit(source, x, y, srcRect, s)) return;
  const BlitArea area = AreaOf(source, x, y, srcRect);
  const Tint tint(color);
  WithNativePixels(source, mDDInterface, [&](const auto& native) {
    const std::uint8_t* runs = source.GetAlphaRuns();
    if (runs == nullptr) return;
    if (mirror) {
      RunWalk<true>(s, area, native, runs, tint);
    } else {
      RunWalk<false>(s, area, native, runs, tint);
    }
  });
  UnlockSurface();
}

void DDImage::SoftBlitAdditive(Image* src, int x, int y, const Rect& srcRect,
                               const Color& color, bool mirror) {
  if (src == nullptr) return;
  src->mDrawn = true;
  auto* source = dynamic_cast<MemoryImage*>(src);
  if (source == nullptr || mNoSoftwareDraw) return;
  SoftSurface s;
  if (!BeginSoftBlit(*source, x, y, srcRect, s)) return;
  const BlitArea area = AreaOf(*source, x, y, srcRect);
  const Tint tint(color);
  const SaturatedAdd add(s, *mDDInterface);
  WithNativePixels(*source, mDDInterface, [&](const auto& native) {
    const std::uint8_t* runs = source->GetAdditiveRuns(mDDInterface);
    if (runs == nullptr) return;
    if (mirror) {
      AdditiveWalk<true>(s, area, native, runs, tint, add);
    } else {
      AdditiveWalk<false>(s, area, native, runs, tint, add);
    }
  });
  UnlockSurface();
}

void DDImage::SoftBlitKeyed(MemoryImage& source, int x, int y, const Rect& srcRect) {
  SoftSurface s;
  if (!BeginSoftBlit(source, x, y, srcRect, s)) return;
  const BlitArea area = AreaOf(source, x, y, srcRect);
  const bool skipClear = source.mHasClearPixels;
  WithNativePixels(source, mDDInterface, [&](const auto& native) {
    if (s.Is16()) {
      KeyedCopy<std::uint16_t>(s, area, native, skipClear);
    } else {
      KeyedCopy<std::uint32_t>(s, area, native, skipClear);
    }
  });
  UnlockSurface();
}

void DDImage::SoftBlitTransient(MemoryImage& source, int x, int y, const Rect& srcRect) {
  SoftSurface s;
  if (!BeginSoftBlit(source, x, y, srcRect, s)) return;
  const BlitArea area = AreaOf(source, x, y, srcRect);
  WithSourcePixels(source, [&](const auto& px) { TransientBlend(s, area, px); });
  UnlockSurface();
}

void DDImage::BlitSurfaces(DDImage& source, int x, int y, const Rect& srcRect, bool keyed) {
  if (!SourceRectInside(source, srcRect) ||
      !SourceRectInside(*this, Rect(x, y, srcRect.mWidth, srcRect.mHeight))) {
    return;
  }
  // Without a surface of its own the image has nowhere for the copy to land.
  w32::IDirectDrawSurface* to = GetSurface();
  if (to == nullptr) return;
  w32::IDirectDrawSurface* from = source.GetSurface();
  if (from == nullptr) return;
  w32::RECT destRect{x, y, x + srcRect.mWidth, y + srcRect.mHeight};
  w32::RECT sourceRect{srcRect.mX, srcRect.mY, srcRect.mX + srcRect.mWidth,
                       srcRect.mY + srcRect.mHeight};
  mSoftDrew = true;
  BltKeepingLock(to, destRect, from, sourceRect,
                 w32::DDBLT_WAIT | (keyed ? w32::DDBLT_KEYSRC : w32::DWORD{0}));
}

bool DDImage::BltKeepingLock(w32::IDirectDrawSurface* to, w32::RECT dest,
                             w32::IDirectDrawSurface* from, w32::RECT source, w32::DWORD flags) {
  w32::DDBLTFX fx{};
  fx.dwSize = w32::DDBLTFX_SIZE;
  // A surface the caller holds locked cannot be blitted to: it is given up for the copy and
  // taken again, the count untouched. A lock already lost holds no surface to give up.
  const bool held = mLockCount > 0;
  if (held && mLockedSurfaceDesc.lpSurface != nullptr) to->Unlock(nullptr);
  to->Blt(&dest, from, &source, flags, &fx);
  // A lock that did not come back leaves no pixels to draw on: the rest of the burst draws
  // nothing and the last unlock has nothing to give up.
  return !held || LockRaw() == w32::DD_OK;
}

}  // namespace Wexo
