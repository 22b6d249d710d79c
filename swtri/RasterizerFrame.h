#pragma once
// The scan-conversion frame shared by every rasterizer member, and the per-pixel pieces the
// members are assembled from. Internal to swtri: the members are instantiated in
// TriangleRasterizers.cpp.
//
// Arithmetic: interpolants wrap as unsigned 32-bit words; the set-up quotients and products are
// 64-bit, formed on unsigned words so that a product too large for 64 bits wraps instead of
// being undefined, and only their low 32 bits are kept. Right shifts of signed values are
// arithmetic (C++20).

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "swtri/RasterRecords.h"
#include "swtri/TriangleRasterizers.h"

namespace Wexo::swtri_detail {

// (value + 0xFFFF) with the low 16 bits cleared, in wrapping arithmetic.
inline std::int32_t Ceil16(std::int32_t value) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(value) + 0xFFFFu) & 0xFFFF0000u);
}

inline std::int64_t WrapMul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// 2^48 / d rounded toward zero; d is never 0 where the frame calls it.
inline std::int64_t Reciprocal48(std::int64_t d) { return (std::int64_t{1} << 48) / d; }

// (a x b) >> shift in 64 bits, keeping the low 32 bits.
inline std::uint32_t MulShift(std::int64_t a, std::int64_t b, int shift) {
  return static_cast<std::uint32_t>(WrapMul(a, b) >> shift);
}

inline std::int32_t Signed(std::uint32_t value) { return static_cast<std::int32_t>(value); }

// The interpolated fields of one point, in wrapping 32-bit arithmetic.
struct Interp {
  std::uint32_t u = 0, v = 0, a = 0, r = 0, g = 0, b = 0;
};

// Channel products on 0x00RRGGBB words (channels 0..255; bits above 23 are ignored).
inline std::uint32_t ScaleRgb(std::uint32_t rgb, std::uint32_t w) {
  return ((((rgb & 0xFF00FFu) * w) >> 8) & 0xFF00FFu) | ((((rgb & 0xFF00u) * w) >> 8) & 0xFF00u);
}

inline std::uint32_t MulRgb(std::uint32_t rgb, std::uint32_t kr, std::uint32_t kg,
                            std::uint32_t kb) {
  return (((((rgb >> 16) & 0xFFu) * kr) >> 8) << 16) | (((((rgb >> 8) & 0xFFu) * kg) >> 8) << 8) |
         (((rgb & 0xFFu) * kb) >> 8);
}

inline std::uint32_t Channel(std::uint32_t fixed) { return (fixed >> 16) & 0xFFu; }

// ---- Destinations ----

struct Target8888 {
  using Pixel = std::uint32_t;
  static void Store(Pixel* p, std::uint32_t rgb) { *p = 0xFF000000u | rgb; }
  // The over rule for a destination with its own alpha; p* are the premultiplied source
  // channels. F is 0 only for k = 0 over alpha 0, where nothing is drawn.
  static void Blend8888(Pixel* p, std::uint32_t k, std::uint32_t pr, std::uint32_t pg,
                        std::uint32_t pb) {
    const std::uint32_t d = *p;
    const std::uint32_t da = d >> 24;
    const std::uint32_t e = 256u - k;
    const std::uint32_t f = 256u - (((256u - da) * e) >> 8);
    if (f == 0) return;
    const std::uint32_t r = (((((d >> 16) & 0xFFu) * da) >> 8) * e + pr * 256u) / f;
    const std::uint32_t g = (((((d >> 8) & 0xFFu) * da) >> 8) * e + pg * 256u) / f;
    const std::uint32_t b = ((((d & 0xFFu) * da) >> 8) * e + pb * 256u) / f;
    *p = ((f - 1u) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
  }
  static void Blend(Pixel* p, std::uint32_t k, std::uint32_t src) {
    Blend8888(p, k, (src >> 16) & 0xFFu, (src >> 8) & 0xFFu, src & 0xFFu);
  }
};

struct Target888 {
  using Pixel = std::uint32_t;
  static void Store(Pixel* p, std::uint32_t rgb) { *p = 0xFF000000u | rgb; }
  static void Blend(Pixel* p, std::uint32_t k, std::uint32_t src) {
    *p = 0xFF000000u | (src + ScaleRgb(*p, 255u - k));
  }
};

template <std::uint32_t kRedBlueMask, std::uint32_t kGreenMask>
struct Target16 {
  using Pixel = std::uint16_t;
  static std::uint32_t Pack(std::uint32_t rgb) {
    if constexpr (kGreenMask == 0x07E0u) {
      return ((rgb >> 8) & 0xF800u) | ((rgb >> 5) & 0x07E0u) | ((rgb >> 3) & 0x001Fu);
    } else {
      return ((rgb >> 9) & 0x7C00u) | ((rgb >> 6) & 0x03E0u) | ((rgb >> 3) & 0x001Fu);
    }
  }
  static void Store(Pixel* p, std::uint32_t rgb) { *p = static_cast<Pixel>(Pack(rgb)); }
  // The destination weighted by (255 - k) >> 3 in 32nds, plus the packed source.
  static void Blend(Pixel* p, std::uint32_t k, std::uint32_t src) {
    const std::uint32_t d = *p;
    const std::uint32_t f = (255u - k) >> 3;
    const std::uint32_t scaled = ((((d & kRedBlueMask) * f) >> 5) & kRedBlueMask) |
                                 ((((d & kGreenMask) * f) >> 5) & kGreenMask);
    *p = static_cast<Pixel>(scaled + Pack(src));
  }
};

using Target565 = Target16<0xF81Fu, 0x07E0u>;
using Target555 = Target16<0x7C1Fu, 0x03E0u>;

// ---- Texture sampling ----

struct TextureView {
  const std::uint32_t* texels = nullptr;
  std::uint32_t width = 0;
  std::uint32_t count = 0;
};

// The texel under (u, v), 0 outside the texture. Only the count bounds the read: a u past the
// row end reads on into the next row.
inline std::uint32_t SamplePoint(const TextureView& t, std::uint32_t u, std::uint32_t v) {
  const std::uint32_t index = t.width * (v >> 16) + (u >> 16);
  return index < t.count ? t.texels[index] : 0u;
}

// Four texels around (u, v), u and v already lowered by half a texel, each weighted by its
// own alpha: the colour comes back premultiplied, the coverage (at most 254) in alpha.
inline std::uint32_t SampleBilinear(const TextureView& t, std::uint32_t u, std::uint32_t v,
                                    std::uint32_t& alpha) {
  const std::uint32_t column = static_cast<std::uint32_t>(SoftwareFloor16(Signed(u)) >> 16);
  const std::uint32_t row = static_cast<std::uint32_t>(SoftwareFloor16(Signed(v)) >> 16);
  const std::uint32_t i00 = t.width * row + column;
  const std::uint32_t i10 = i00 + 1u;
  const std::uint32_t i01 = i00 + t.width;
  const std::uint32_t i11 = i01 + 1u;
  const std::uint32_t t00 = i00 < t.count ? t.texels[i00] : 0u;
  const std::uint32_t t10 = i10 < t.count ? t.texels[i10] : 0u;
  const std::uint32_t t01 = i01 < t.count ? t.texels[i01] : 0u;
  const std::uint32_t t11 = i11 < t.count ? t.texels[i11] : 0u;
  // Odd fractions keep the four weights from summing to a full 0x10000.
  const std::uint32_t fx = (u & 0xFFFEu) + 1u;
  const std::uint32_t fy = (v & 0xFFFEu) + 1u;
  const std::uint32_t w00 = ((0x10000u - fx) * (0x10000u - fy)) >> 16;
  const std::uint32_t w10 = (fx * (0x10000u - fy)) >> 16;
  const std::uint32_t w01 = ((0x10000u - fx) * fy) >> 16;
  const std::uint32_t w11 = (fx * fy) >> 16;
  const std::uint32_t k00 = (w00 * (t00 >> 24)) >> 16;
  const std::uint32_t k10 = (w10 * (t10 >> 24)) >> 16;
  const std::uint32_t k01 = (w01 * (t01 >> 24)) >> 16;
  const std::uint32_t k11 = (w11 * (t11 >> 24)) >> 16;
  alpha = k00 + k10 + k01 + k11;
  const std::uint32_t rb = (t00 & 0xFF00FFu) * k00 + (t10 & 0xFF00FFu) * k10 +
                           (t01 & 0xFF00FFu) * k01 + (t11 & 0xFF00FFu) * k11;
  const std::uint32_t g = (t00 & 0xFF00u) * k00 + (t10 & 0xFF00u) * k10 +
                          (t01 & 0xFF00u) * k01 + (t11 & 0xFF00u) * k11;
  return ((rb >> 8) & 0xFF00FFu) | ((g >> 8) & 0xFF00u);
}

// ---- Shaders: what a member does at one pixel ----

// Where the colour factor of a textured member comes from.
enum class Factor {
  None,
  Color,             // the colour record, weight its alpha
  Vertex,            // the interpolated vertex colour, weight its alpha
  VertexColorOnce,   // the vertex colours folded with the colour record, used as Vertex
  VertexColorTwice,  // the folded vertex colours times the colour record again at each pixel
};

template <class TargetT, bool kBilinearT, bool kBlendT, Factor kFactorT>
struct TexturedShader {
  using Target = TargetT;
  using Pixel = typename Target::Pixel;
  static constexpr bool kTextured = true;
  static constexpr bool kBilinear = kBilinearT;
  static constexpr bool kVertexColors = kFactorT != Factor::None && kFactorT != Factor::Color;
  static constexpr bool kScaleRecords =
      kFactorT == Factor::VertexColorOnce || kFactorT == Factor::VertexColorTwice;

  TextureView tex;
  std::uint32_t cr, cg, cb, ca;

  TexturedShader(const RasterTexture* texture, const RasterColor* colour)
      : tex{texture->texels, static_cast<std::uint32_t>(texture->width), texture->count},
        cr(static_cast<std::uint32_t>(colour->r)),
        cg(static_cast<std::uint32_t>(colour->g)),
        cb(static_cast<std::uint32_t>(colour->b)),
        ca(static_cast<std::uint32_t>(colour->a)) {}

  void Shade(Pixel* p, const Interp& q) const {
    std::uint32_t rgb;
    std::uint32_t coverage;
    if constexpr (kBilinear) {
      rgb = SampleBilinear(tex, q.u, q.v, coverage);
    } else {
      rgb = SamplePoint(tex, q.u, q.v);
      coverage = rgb >> 24;
    }
    if constexpr (kFactorT == Factor::None && !kBlendT) {
      Target::Store(p, rgb);
      return;
    } else {
      if constexpr (kBlendT) {
        if (coverage <= 8) return;
      }
      std::uint32_t kr = 0, kg = 0, kb = 0, w = 255;
      if constexpr (kFactorT == Factor::Color) {
        kr = cr, kg = cg, kb = cb, w = ca;
      } else if constexpr (kFactorT == Factor::Vertex || kFactorT == Factor::VertexColorOnce) {
        kr = Channel(q.r), kg = Channel(q.g), kb = Channel(q.b), w = Channel(q.a);
      } else if constexpr (kFactorT == Factor::VertexColorTwice) {
        kr = (cr * q.r) >> 24, kg = (cg * q.g) >> 24, kb = (cb * q.b) >> 24;
        w = (ca * q.a) >> 24;
      }
      std::uint32_t weight;
      if constexpr (kBlendT) {
        weight = kFactorT == Factor::None ? coverage : (w * coverage) >> 8;
      } else {
        weight = (w * 255u) >> 8;
      }
      const std::uint32_t colour = kFactorT == Factor::None ? rgb : MulRgb(rgb, kr, kg, kb);
      if constexpr (kBilinear) {
        // The sample already carries its coverage; only the factor's alpha is applied.
        const std::uint32_t premultiplied =
            kFactorT == Factor::None ? colour : ScaleRgb(colour, w);
        if (weight >= 240) {
          Target::Store(p, premultiplied);
        } else {
          Target::Blend(p, weight, premultiplied);
        }
      } else {
        if (weight >= 240) {
          Target::Store(p, colour);
        } else {
          Target::Blend(p, weight, ScaleRgb(colour, weight));
        }
      }
    }
  }
};

// Untextured vertex-colour fill: the interpolated 8.16 alpha decides between an opaque write
// (above 240.0), a blend (above 8.0) and nothing.
template <class TargetT, bool kScaledT>
struct FillShader {
  using Target = TargetT;
  using Pixel = typename Target::Pixel;
  static constexpr bool kTextured = false;
  static constexpr bool kBilinear = false;
  static constexpr bool kVertexColors = true;
  static constexpr bool kScaleRecords = kScaledT;

  FillShader(const RasterTexture*, const RasterColor*) {}

  void Shade(Pixel* p, const Interp& q) const {
    if (q.a > 0x00F00000u) {
      Target::Store(p, (Channel(q.r) << 16) | (Channel(q.g) << 8) | Channel(q.b));
    } else if (q.a > 0x00080000u) {
      const std::uint32_t k = q.a >> 16;
      if constexpr (std::is_same_v<Target, Target8888>) {
        // Each channel keeps a different number of fraction bits into the product.
        Target::Blend8888(p, k, (q.r * k) >> 24, ((q.g >> 8) * k) >> 16,
                          ((q.b >> 16) * k) >> 8);
      } else {
        const std::uint32_t rgb = (Channel(q.r) << 16) | (Channel(q.g) << 8) | Channel(q.b);
        Target::Blend(p, k, ScaleRgb(rgb, k));
      }
    }
  }
};

// ---- The frame ----

template <class Shader>
inline void Advance(Interp& q, const Interp& step) {
  if constexpr (Shader::kTextured) {
    q.u += step.u;
    q.v += step.v;
  }
  if constexpr (Shader::kVertexColors) {
    q.a += step.a;
    q.r += step.r;
    q.g += step.g;
    q.b += step.b;
  }
}

// Applies fn(member pointer) to every field the shader interpolates.
template <class Shader, class Fn>
inline void ForEachField(Fn&& fn) {
  if constexpr (Shader::kTextured) {
    fn(&Interp::u, &RasterVertex::u);
    fn(&Interp::v, &RasterVertex::v);
  }
  if constexpr (Shader::kVertexColors) {
    fn(&Interp::a, &RasterVertex::a);
    fn(&Interp::r, &RasterVertex::r);
    fn(&Interp::g, &RasterVertex::g);
    fn(&Interp::b, &RasterVertex::b);
  }
}

template <class Shader>
void RasterizeTriangle(const RasterVertex* records, void* bits, std::uint32_t pitch,
                       const RasterTexture* texture, const RasterColor* colour) {
  using Pixel = typename Shader::Pixel;

  // Members that combine vertex colours with the colour record scale copies, so that every
  // triangle of a fan sees the caller's records unchanged.
  RasterVertex scaled[3];
  const RasterVertex* rec = records;
  if constexpr (Shader::kScaleRecords) {
    const std::uint32_t ca = static_cast<std::uint32_t>(colour->a);
    const std::uint32_t cr = static_cast<std::uint32_t>(colour->r);
    const std::uint32_t cg = static_cast<std::uint32_t>(colour->g);
    const std::uint32_t cb = static_cast<std::uint32_t>(colour->b);
    for (int i = 0; i < 3; ++i) {
      scaled[i] = records[i];
      scaled[i].a = Signed((static_cast<std::uint32_t>(records[i].a) * ca) >> 8);
      scaled[i].r = Signed((static_cast<std::uint32_t>(records[i].r) * cr) >> 8);
      scaled[i].g = Signed((static_cast<std::uint32_t>(records[i].g) * cg) >> 8);
      scaled[i].b = Signed((static_cast<std::uint32_t>(records[i].b) * cb) >> 8);
    }
    rec = scaled;
  }

  // Stable sort by y: equal y keep the order 0, 1, 2.
  const RasterVertex* top = &rec[0];
  const RasterVertex* mid = &rec[1];
  const RasterVertex* bot = &rec[2];
  if (mid->y < top->y) std::swap(top, mid);
  if (bot->y < mid->y) std::swap(mid, bot);
  if (mid->y < top->y) std::swap(top, mid);

  const std::int32_t topCeil = Ceil16(top->y);
  const std::int32_t midCeil = Ceil16(mid->y);
  const std::int32_t botCeil = Ceil16(bot->y);
  if (topCeil == botCeil) return;

  // Long edge, top to bottom: one step per row for x and every field.
  const std::int64_t longRecip = Reciprocal48(std::int64_t{bot->y} - top->y);
  const std::uint32_t longStepX = MulShift(std::int64_t{bot->x} - top->x, longRecip, 32);
  Interp longStep;
  ForEachField<Shader>([&](auto field, auto rf) {
    longStep.*field = MulShift(std::int64_t{bot->*rf} - top->*rf, longRecip, 32);
  });

  // Where the long edge crosses the middle vertex's row decides which side it is on.
  const std::int64_t midDy = std::int64_t{mid->y} - top->y;
  const std::int32_t crossX =
      Signed(static_cast<std::uint32_t>(top->x) + MulShift(Signed(longStepX), midDy, 16));
  if (crossX == mid->x) return;
  const bool longIsLeft = crossX < mid->x;

  // Per-pixel gradients, constant over the triangle.
  const std::int64_t rowRecip = Reciprocal48(std::int64_t{mid->x} - crossX);
  Interp grad;
  ForEachField<Shader>([&](auto field, auto rf) {
    const std::int64_t across = std::int64_t{mid->*rf} - top->*rf -
                                (WrapMul(Signed(longStep.*field), midDy) >> 16);
    grad.*field = MulShift(across, rowRecip, 32);
  });

  // Step onto the first row's sample line.
  const std::int64_t preStep = std::int64_t{topCeil} - top->y;
  std::uint32_t longX =
      static_cast<std::uint32_t>(top->x) + MulShift(Signed(longStepX), preStep, 16);
  Interp longQ;
  ForEachField<Shader>([&](auto field, auto rf) {
    longQ.*field =
        static_cast<std::uint32_t>(top->*rf) + MulShift(Signed(longStep.*field), preStep, 16);
  });

  // A span never leaves the triangle's bounding columns. Edge steps that fit 32 bits drift
  // less than a pixel and are never cut; only a sliver whose steps overflow is.
  const std::int32_t minX = std::min({rec[0].x, rec[1].x, rec[2].x});
  const std::int32_t maxX = std::max({rec[0].x, rec[1].x, rec[2].x});
  const std::int32_t firstColumn = minX >> 16;
  const std::int32_t endColumn =
      static_cast<std::int32_t>((std::int64_t{maxX} + 0xFFFF) >> 16);

  constexpr std::uint32_t kPixelBytes = sizeof(Pixel);
  const std::uint32_t rowBytes = pitch & ~(kPixelBytes - 1u);
  const Shader shader(texture, colour);

  auto drawRows = [&](std::int32_t rowBegin, std::int32_t rowEnd, std::uint32_t shortX,
                      std::uint32_t shortStep) {
    for (std::int32_t y = rowBegin; y < rowEnd; ++y) {
      const std::int32_t xl = Signed(longIsLeft ? longX : shortX);
      const std::int32_t xr = Signed(longIsLeft ? shortX : longX);
      const std::int32_t x0 = std::max(Ceil16(xl) >> 16, firstColumn);
      const std::int32_t x1 = std::min(Ceil16(xr) >> 16, endColumn);
      if (x1 > x0) {
        Interp q;
        const std::int64_t offset = std::int64_t{x0} * 65536 - Signed(longX);
        ForEachField<Shader>([&](auto field, auto) {
          q.*field = longQ.*field + MulShift(Signed(grad.*field), offset, 16);
        });
        if constexpr (Shader::kBilinear) {
          q.u -= 0x8000u;
          q.v -= 0x8000u;
        }
        Pixel* p = reinterpret_cast<Pixel*>(static_cast<std::uint8_t*>(bits) +
                                            static_cast<std::int64_t>(y) * rowBytes) +
                   x0;
        for (std::int32_t n = x1 - x0; n > 0; --n, ++p) {
          shader.Shade(p, q);
          Advance<Shader>(q, grad);
        }
      }
      longX += longStepX;
      Advance<Shader>(longQ, longStep);
      shortX += shortStep;
    }
  };

  if (midCeil != topCeil) {
    const std::int64_t recip = Reciprocal48(midDy);
    const std::uint32_t step = MulShift(std::int64_t{mid->x} - top->x, recip, 32);
    const std::uint32_t startX =
        static_cast<std::uint32_t>(top->x) + MulShift(Signed(step), preStep, 16);
    drawRows(topCeil >> 16, midCeil >> 16, startX, step);
  }
  if (botCeil != midCeil) {
    const std::int64_t recip = Reciprocal48(std::int64_t{bot->y} - mid->y);
    const std::uint32_t step = MulShift(std::int64_t{bot->x} - mid->x, recip, 32);
    const std::uint32_t startX = static_cast<std::uint32_t>(mid->x) +
                                 MulShift(Signed(step), std::int64_t{midCeil} - mid->y, 16);
    drawRows(midCeil >> 16, botCeil >> 16, startX, step);
  }
}

}  // namespace Wexo::swtri_detail
