// Triangle and line set-up, coverage and span shading of the software device.
//
// Coverage is decided on vertex positions in 24.8 fixed point with exact 64-bit edge functions.
// Attributes are planes computed in double once per triangle and then held as 64-bit integers
// with 24 fraction bits; a pixel's value is the plane at the pixel centre, reached by integer
// steps, so every path through here gives the same value for the same pixel.

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define WEXO_SOFT3D_AVX2 1
#endif

#include "platform/src/dx/soft3d/Soft3d.h"

namespace w32::soft3d {
namespace {

constexpr int kSubBits = 8;
constexpr std::int64_t kSubOne = std::int64_t{1} << kSubBits;
// Positions farther out than this are first cut in float, so the fixed-point products cannot
// overflow.
constexpr double kGuard = 1 << 20;
constexpr int kFracBits = 24;
constexpr double kFracOne = static_cast<double>(std::int64_t{1} << kFracBits);
constexpr std::int64_t kHalf = std::int64_t{1} << (kFracBits - 1);
// Plane values and steps are held within these, so stepping across any target cannot overflow.
constexpr double kValueLimit = static_cast<double>(std::int64_t{1} << 50);
constexpr double kStepLimit = static_cast<double>(std::int64_t{1} << 40);
// Texture coordinates in texels are limited to this before the plane set-up.
constexpr double kTexelLimit = static_cast<double>(1 << 22);
bool gGeneralOnly = false;

// Largest target side the clip allows.
constexpr int kMaxSide = 1 << 16;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// std::llrint in the default rounding mode (half to even). The library call is not inlined
// while errno handling is on, and the set-up of every small primitive rounds a dozen values.
inline std::int64_t RoundToInt64(double v) {
#if defined(__SSE2__) && defined(__x86_64__)
  return _mm_cvtsd_si64(_mm_set_sd(v));
#else
  return std::llrint(v);
#endif
}

std::int64_t ToFixed(double v, double limit) {
  if (!(v == v)) return 0;
  v *= kFracOne;
  v = std::clamp(v, -limit, limit);
  return RoundToInt64(v);
}

bool Finite(float v) { return std::isfinite(v); }

// A linear attribute over the screen: value at pixel (rx, ry) and its steps per pixel.
struct Plane {
  std::int64_t base = 0;
  std::int64_t dx = 0;
  std::int64_t dy = 0;
};

// The triangle whose attributes are interpolated, in double.
struct PlaneBasis {
  double x0, y0, e1x, e1y, e2x, e2y, det;
};

Plane MakePlane(const PlaneBasis& b, double a0, double a1, double a2, int rx, int ry) {
  Plane p;
  if (a0 == a1 && a0 == a2) {
    p.base = ToFixed(a0, kValueLimit);
    return p;
  }
  double d1 = a1 - a0;
  double d2 = a2 - a0;
  double gx = (d1 * b.e2y - d2 * b.e1y) / b.det;
  double gy = (d2 * b.e1x - d1 * b.e2x) / b.det;
  double v = a0 + gx * (rx - b.x0) + gy * (ry - b.y0);
  p.base = ToFixed(v, kValueLimit);
  p.dx = ToFixed(gx, kStepLimit);
  p.dy = ToFixed(gy, kStepLimit);
  return p;
}

int ColourOf(std::int64_t v) {
  std::int64_t c = (v + kHalf) >> kFracBits;
  return static_cast<int>(std::clamp<std::int64_t>(c, 0, 255));
}

int Address(std::int64_t i, int n, DWORD mode) {
  switch (mode) {
    case D3DTADDRESS_WRAP:
      if ((n & (n - 1)) == 0) return static_cast<int>(i & (n - 1));
      return static_cast<int>(((i % n) + n) % n);
    case D3DTADDRESS_MIRROR: {
      std::int64_t period = std::int64_t{2} * n;
      std::int64_t m = ((i % period) + period) % period;
      return static_cast<int>(m < n ? m : period - 1 - m);
    }
    default:  // CLAMP, and BORDER, which the device has no colour for
      return static_cast<int>(std::clamp<std::int64_t>(i, 0, n - 1));
  }
}

struct StageSetup {
  const Texture* texture = nullptr;
  bool linear = false;
  int coordSet = 0;
};

// Everything a span needs, fixed per primitive.
struct Setup;
using SpanFn = void (*)(const Target& t, const Setup& s, int y, int x0, int x1);

struct Setup {
  const PipelineState* state = nullptr;
  // A span loop specialised for this primitive, or null for the general one.
  SpanFn fast = nullptr;
  bool modulateColour = true;  // fast path: texture colour times diffuse, else the texture's
  int alphaSource = 0;         // fast path: 0 texture x diffuse, 1 texture, 2 diffuse
  StageSetup stages[kStages];
  int stageCount = 0;  // stages before the first DISABLE colour op
  Plane diffuse[4];    // b, g, r, a
  Plane specular[3];   // b, g, r
  Plane st[kStages][2];
  bool anyTexture = false;
  int rx = 0;
  int ry = 0;
};

struct Rgba {
  int c[4];  // b, g, r, a
};

// The four channels of a texel, one per 16-bit lane.
inline std::uint64_t Spread(std::uint32_t c) {
  std::uint64_t v = c;
  return (v & 0xFF) | ((v & 0xFF00) << 8) | ((v & 0xFF0000) << 16) | ((v & 0xFF000000u) << 24);
}

inline std::uint32_t Gather(std::uint64_t v) {
  return static_cast<std::uint32_t>((v & 0xFF) | ((v >> 8) & 0xFF00) | ((v >> 16) & 0xFF0000) |
                                    ((v >> 24) & 0xFF000000u));
}

constexpr std::uint64_t kLaneMask = 0x00FF00FF00FF00FFull;
constexpr std::uint64_t kLaneHalf = 0x0080008000800080ull;

// Bilinear weighting of four texels with 8-bit fractions: first along x, rounded, then along y,
// rounded. A zero fraction gives the first texel exactly.
inline std::uint32_t Bilinear(std::uint32_t c00, std::uint32_t c10, std::uint32_t c01,
                              std::uint32_t c11, std::uint32_t fx, std::uint32_t fy) {
  std::uint64_t top = ((Spread(c00) * (256 - fx) + Spread(c10) * fx + kLaneHalf) >> 8) & kLaneMask;
  std::uint64_t bottom =
      ((Spread(c01) * (256 - fx) + Spread(c11) * fx + kLaneHalf) >> 8) & kLaneMask;
  return Gather(((top * (256 - fy) + bottom * fy + kLaneHalf) >> 8) & kLaneMask);
}

inline std::uint32_t Sample(const Texture& t, DWORD addressU, DWORD addressV, bool linear,
                            std::int64_t s, std::int64_t u) {
  const std::uint32_t* texels = t.texels;
  if (!linear) {
    int x = Address(s >> kFracBits, t.width, addressU);
    int y = Address(u >> kFracBits, t.height, addressV);
    return texels[static_cast<std::size_t>(y) * t.width + x];
  }
  std::int64_t sx = s - kHalf;
  std::int64_t sy = u - kHalf;
  std::int64_t ix = sx >> kFracBits;
  std::int64_t iy = sy >> kFracBits;
  std::uint32_t fx = static_cast<std::uint32_t>((sx >> (kFracBits - 8)) & 0xFF);
  std::uint32_t fy = static_cast<std::uint32_t>((sy >> (kFracBits - 8)) & 0xFF);
  int x0 = Address(ix, t.width, addressU);
  int y0 = Address(iy, t.height, addressV);
  if (fx == 0 && fy == 0) return texels[static_cast<std::size_t>(y0) * t.width + x0];
  int x1 = Address(ix + 1, t.width, addressU);
  int y1 = Address(iy + 1, t.height, addressV);
  const std::uint32_t* r0 = texels + static_cast<std::size_t>(y0) * t.width;
  const std::uint32_t* r1 = texels + static_cast<std::size_t>(y1) * t.width;
  return Bilinear(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
}

Rgba Unpack(std::uint32_t argb) {
  return Rgba{{static_cast<int>(argb & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
               static_cast<int>((argb >> 16) & 0xFF), static_cast<int>(argb >> 24)}};
}

// One stage argument with its modifiers; `alpha` asks for the alpha channel only.
void Argument(DWORD arg, const Rgba& diffuse, const Rgba& current, const Rgba& texel,
              const Rgba& specular, const Rgba& factor, Rgba& out) {
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_CURRENT: out = current; break;
    case D3DTA_TEXTURE: out = texel; break;
    case D3DTA_TFACTOR: out = factor; break;
    case D3DTA_SPECULAR: out = specular; break;
    default: out = diffuse; break;
  }
  if (arg & D3DTA_ALPHAREPLICATE) out.c[0] = out.c[1] = out.c[2] = out.c[3];
  if (arg & D3DTA_COMPLEMENT) {
    for (int& v : out.c) v = 255 - v;
  }
}

// The result of one op on one channel, or -1 when the op is not one the device combines.
int Combine(DWORD op, int a, int b) {
  switch (op) {
    case D3DTOP_SELECTARG1: return a;
    case D3DTOP_SELECTARG2: return b;
    case D3DTOP_MODULATE: return static_cast<int>(Mul8(a, b));
    case D3DTOP_MODULATE2X: return std::min(255, 2 * static_cast<int>(Mul8(a, b)));
    case D3DTOP_MODULATE4X: return std::min(255, 4 * static_cast<int>(Mul8(a, b)));
    case D3DTOP_ADD: return std::min(255, a + b);
    default: return -1;
  }
}

bool KnownOp(DWORD op) { return Combine(op, 0, 0) >= 0; }

int Factor(DWORD factor, int channel, const Rgba& src, const int dst[3]) {
  switch (factor) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 255;
    case D3DBLEND_SRCCOLOR: return src.c[channel];
    case D3DBLEND_INVSRCCOLOR: return 255 - src.c[channel];
    case D3DBLEND_SRCALPHA: return src.c[3];
    case D3DBLEND_INVSRCALPHA: return 255 - src.c[3];
    case D3DBLEND_DESTALPHA: return 255;  // the targets have no alpha: it reads as opaque
    case D3DBLEND_INVDESTALPHA: return 0;
    case D3DBLEND_DESTCOLOR: return dst[channel];
    case D3DBLEND_INVDESTCOLOR: return 255 - dst[channel];
    default: return 255;
  }
}

template <TargetFormat F>
void ReadRgb(const std::uint8_t* p, int out[3]) {
  if constexpr (F == TargetFormat::X8R8G8B8) {
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
  } else {
    std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
    if constexpr (F == TargetFormat::R5G6B5) {
      std::uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
      out[0] = static_cast<int>((b << 3) | (b >> 2));
      out[1] = static_cast<int>((g << 2) | (g >> 4));
      out[2] = static_cast<int>((r << 3) | (r >> 2));
    } else {
      std::uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      out[0] = static_cast<int>((b << 3) | (b >> 2));
      out[1] = static_cast<int>((g << 3) | (g >> 2));
      out[2] = static_cast<int>((r << 3) | (r >> 2));
    }
  }
}

template <TargetFormat F>
void WriteRgb(std::uint8_t* p, const int c[3]) {
  if constexpr (F == TargetFormat::X8R8G8B8) {
    p[0] = static_cast<std::uint8_t>(c[0]);
    p[1] = static_cast<std::uint8_t>(c[1]);
    p[2] = static_cast<std::uint8_t>(c[2]);
    p[3] = 0xFF;
  } else {
    std::uint32_t b = static_cast<std::uint32_t>(c[0]), g = static_cast<std::uint32_t>(c[1]),
                  r = static_cast<std::uint32_t>(c[2]);
    std::uint32_t v;
    if constexpr (F == TargetFormat::R5G6B5) {
      v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    } else {
      v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    }
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
  }
}

template <TargetFormat F>
constexpr int BytesPerPixel() {
  return F == TargetFormat::X8R8G8B8 ? 4 : 2;
}

// Runs the stage chain, the specular add and the blend for one pixel.
template <TargetFormat F>
void ShadePixel(const Setup& s, const Rgba& diffuse, const Rgba& specular,
                const std::int64_t st[kStages][2], std::uint8_t* dst) {
  const PipelineState& state = *s.state;
  Rgba current = diffuse;
  Rgba factor = Unpack(state.textureFactor);
  for (int i = 0; i < s.stageCount; ++i) {
    const StageSetup& ss = s.stages[i];
    if (ss.texture == nullptr) continue;
    const Stage& stage = state.stages[i];
    Rgba texel = Unpack(Sample(*ss.texture, stage.addressU, stage.addressV, ss.linear,
                               st[ss.coordSet][0], st[ss.coordSet][1]));
    Rgba a1, a2, out;
    Argument(stage.colorArg1, diffuse, current, texel, specular, factor, a1);
    Argument(stage.colorArg2, diffuse, current, texel, specular, factor, a2);
    for (int c = 0; c < 3; ++c) out.c[c] = Combine(stage.colorOp, a1.c[c], a2.c[c]);
    if (stage.alphaOp == D3DTOP_DISABLE || !KnownOp(stage.alphaOp)) {
      out.c[3] = current.c[3];
    } else {
      Argument(stage.alphaArg1, diffuse, current, texel, specular, factor, a1);
      Argument(stage.alphaArg2, diffuse, current, texel, specular, factor, a2);
      out.c[3] = Combine(stage.alphaOp, a1.c[3], a2.c[3]);
    }
    current = out;
  }
  if (state.specularEnable) {
    for (int c = 0; c < 3; ++c) current.c[c] = std::min(255, current.c[c] + specular.c[c]);
  }
  int result[3] = {current.c[0], current.c[1], current.c[2]};
  if (state.blendEnable) {
    int d[3];
    ReadRgb<F>(dst, d);
    for (int c = 0; c < 3; ++c) {
      int fs = Factor(state.srcBlend, c, current, d);
      int fd = Factor(state.destBlend, c, current, d);
      result[c] = std::min<int>(255, static_cast<int>(Mul8(current.c[c], fs) + Mul8(d[c], fd)));
    }
  }
  WriteRgb<F>(dst, result);
}

template <TargetFormat F>
void ShadeSpanT(const Target& t, const Setup& s, int y, int x0, int x1) {
  std::int64_t ox = x0 - s.rx;
  std::int64_t oy = y - s.ry;
  std::int64_t dv[4], sv[3], st[kStages][2];
  for (int c = 0; c < 4; ++c) dv[c] = s.diffuse[c].base + s.diffuse[c].dx * ox + s.diffuse[c].dy * oy;
  for (int c = 0; c < 3; ++c) sv[c] = s.specular[c].base + s.specular[c].dx * ox + s.specular[c].dy * oy;
  for (int i = 0; i < kStages; ++i) {
    for (int k = 0; k < 2; ++k) st[i][k] = s.st[i][k].base + s.st[i][k].dx * ox + s.st[i][k].dy * oy;
  }
  std::uint8_t* dst = t.bits + static_cast<std::ptrdiff_t>(y) * t.pitch +
                      static_cast<std::ptrdiff_t>(x0) * BytesPerPixel<F>();
  for (int x = x0; x < x1; ++x) {
    Rgba diffuse{{ColourOf(dv[0]), ColourOf(dv[1]), ColourOf(dv[2]), ColourOf(dv[3])}};
    Rgba specular{{ColourOf(sv[0]), ColourOf(sv[1]), ColourOf(sv[2]), 0}};
    ShadePixel<F>(s, diffuse, specular, st, dst);
    dst += BytesPerPixel<F>();
    for (int c = 0; c < 4; ++c) dv[c] += s.diffuse[c].dx;
    for (int c = 0; c < 3; ++c) sv[c] += s.specular[c].dx;
    for (int i = 0; i < kStages; ++i) {
      for (int k = 0; k < 2; ++k) st[i][k] += s.st[i][k].dx;
    }
  }
}

void ShadeSpan(const Target& t, const Setup& s, int y, int x0, int x1) {
  if (x0 >= x1) return;
  if (s.fast != nullptr) {
    s.fast(t, s, y, x0, x1);
    return;
  }
  switch (t.format) {
    case TargetFormat::X8R8G8B8: ShadeSpanT<TargetFormat::X8R8G8B8>(t, s, y, x0, x1); break;
    case TargetFormat::R5G6B5: ShadeSpanT<TargetFormat::R5G6B5>(t, s, y, x0, x1); break;
    case TargetFormat::X1R5G5B5: ShadeSpanT<TargetFormat::X1R5G5B5>(t, s, y, x0, x1); break;
  }
}

// ---- Fast spans ------------------------------------------------------------------------------
// The pipelines the renderer draws nearly everything with: one texture (or none) modulated by
// the diffuse colour, no specular, and no blend, alpha blending, additive or one-plus-one. They
// compute exactly what the general loop computes, with the choices made once per primitive.

enum class SampleKind { None, Point, Linear };
// Modulate2: source factor the target's colour, target factor the source's: twice the product.
enum class BlendKind { None, Alpha, Add, OneOne, Modulate2 };

// x.y/255 rounded in each 16-bit lane, for lanes of 8-bit values and an 8-bit k.
inline std::uint64_t Mul8Lanes(std::uint64_t v, std::uint32_t k) {
  std::uint64_t t = v * k + kLaneHalf;
  return ((t + ((t >> 8) & kLaneMask)) >> 8) & kLaneMask;
}

template <TargetFormat F>
inline std::uint32_t ReadArgb(const std::uint8_t* p) {
  if constexpr (F == TargetFormat::X8R8G8B8) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else {
    int c[3];
    ReadRgb<F>(p, c);
    return static_cast<std::uint32_t>(c[0]) | (static_cast<std::uint32_t>(c[1]) << 8) |
           (static_cast<std::uint32_t>(c[2]) << 16);
  }
}

template <TargetFormat F>
inline void WriteArgb(std::uint8_t* p, std::uint32_t argb) {
  if constexpr (F == TargetFormat::X8R8G8B8) {
    argb |= 0xFF000000u;
    std::memcpy(p, &argb, 4);
  } else {
    int c[3] = {static_cast<int>(argb & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                static_cast<int>((argb >> 16) & 0xFF)};
    WriteRgb<F>(p, c);
  }
}

// A sample whose taps all lie inside the texture is read directly; the rest go through the
// address modes. Both give the same texel.
template <bool Linear>
inline std::uint32_t SampleFast(const Texture& tex, DWORD addressU, DWORD addressV,
                                std::int64_t s, std::int64_t t) {
  if constexpr (!Linear) {
    std::int64_t ix = s >> kFracBits, iy = t >> kFracBits;
    if (static_cast<std::uint64_t>(ix) < static_cast<std::uint64_t>(tex.width) &&
        static_cast<std::uint64_t>(iy) < static_cast<std::uint64_t>(tex.height)) {
      return tex.texels[static_cast<std::size_t>(iy) * tex.width + static_cast<std::size_t>(ix)];
    }
  } else {
    std::int64_t sx = s - kHalf, sy = t - kHalf;
    std::int64_t ix = sx >> kFracBits, iy = sy >> kFracBits;
    if (static_cast<std::uint64_t>(ix) < static_cast<std::uint64_t>(tex.width - 1) &&
        static_cast<std::uint64_t>(iy) < static_cast<std::uint64_t>(tex.height - 1)) {
      std::uint32_t fx = static_cast<std::uint32_t>((sx >> (kFracBits - 8)) & 0xFF);
      std::uint32_t fy = static_cast<std::uint32_t>((sy >> (kFracBits - 8)) & 0xFF);
      const std::uint32_t* r0 =
          tex.texels + static_cast<std::size_t>(iy) * tex.width + static_cast<std::size_t>(ix);
      if ((fx | fy) == 0) return r0[0];
      const std::uint32_t* r1 = r0 + tex.width;
      return Bilinear(r0[0], r0[1], r1[0], r1[1], fx, fy);
    }
  }
  return Sample(tex, addressU, addressV, Linear, s, t);
}

// Whether start, start + drift, ... start + (n - 1).drift all lie in one step of 2^shift. A span
// whose coordinate, less one texel per pixel, stays in one step reads texels i0, i0 + 1, ... at
// one fraction: it is drawn as an unscaled span, though its scale is not exactly one (a sprite
// whose float corners are not exactly its width apart).
inline bool Steady(std::int64_t start, std::int64_t drift, int n, int shift) {
  return (start >> shift) == ((start + drift * (n - 1)) >> shift);
}

// Texels ix0 .. ix0 + count - 1 of a texture row, through the address mode where they lie
// past its sides, into ext. Runs of texels that lie in the row in order (its inside, and each
// repeat of a wrapping row) are copied whole.
inline void ExtendRow(std::uint32_t* ext, const std::uint32_t* row, std::int64_t ix0, int count,
                      int width, DWORD addressU) {
  int k = 0;
  while (k < count) {
    const std::int64_t i = ix0 + k;
    const bool inside = i >= 0 && i < width;
    if (inside || addressU == D3DTADDRESS_WRAP) {
      const int at = inside ? static_cast<int>(i) : Address(i, width, addressU);
      const int run = std::min(width - at, count - k);
      std::memcpy(ext + k, row + at, static_cast<std::size_t>(run) * sizeof(std::uint32_t));
      k += run;
    } else {
      ext[k++] = row[Address(i, width, addressU)];
    }
  }
}

// Whether the `count` texels at ext are all one colour: a filter between any two of them, at
// any weights, gives that colour back ((a.(256 - f) + a.f + 128) >> 8 is a).
inline bool OneColour(const std::uint32_t* ext, int count) {
  const std::uint32_t c = ext[0];
  // The far end and the middle first: a row of a picture framed by a clear margin differs there
  // from its first texel, however long the margin.
  if (ext[count - 1] != c || ext[count / 2] != c) return false;
  for (int k = 1; k < count; ++k) {
    if (ext[k] != c) return false;
  }
  return true;
}

#if defined(__SSE2__)
// The same integer steps as the scalar code, four channels at a time in 16-bit lanes.
namespace lanes {

inline __m128i Load(std::uint32_t c) {
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c)), _mm_setzero_si128());
}

inline std::uint32_t Store(__m128i v) {
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}

inline __m128i Mul8(__m128i x, __m128i y) {
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// The blend of source lanes c over target lanes old, each pixel's alpha in all four of its
// lanes; sums past 255 are left for the pack to saturate. An alpha of 255 blends to the source
// itself: x.255/255 is x, and x.0/255 is 0.
template <BlendKind B>
inline __m128i Blend(__m128i c, __m128i old, __m128i alpha) {
  if constexpr (B == BlendKind::Alpha) {
    return _mm_add_epi16(Mul8(c, alpha), Mul8(old, _mm_sub_epi16(_mm_set1_epi16(255), alpha)));
  } else if constexpr (B == BlendKind::Add) {
    return _mm_add_epi16(Mul8(c, alpha), old);
  } else if constexpr (B == BlendKind::OneOne) {
    return _mm_add_epi16(c, old);
  } else {
    const __m128i product = Mul8(c, old);
    return _mm_add_epi16(product, product);
  }
}

// Texels r0[0], r0[1] over r1[0], r1[1], weighted as Bilinear() does.
inline __m128i Bilinear(const std::uint32_t* r0, const std::uint32_t* r1, std::uint32_t fx,
                        std::uint32_t fy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  short wl = static_cast<short>(256 - fx), wr = static_cast<short>(fx);
  __m128i wx = _mm_set_epi16(wr, wr, wr, wr, wl, wl, wl, wl);
  __m128i top = _mm_mullo_epi16(
      _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0)), zero), wx);
  __m128i bottom = _mm_mullo_epi16(
      _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1)), zero), wx);
  top = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(top, _mm_srli_si128(top, 8)), half), 8);
  bottom =
      _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(bottom, _mm_srli_si128(bottom, 8)), half), 8);
  __m128i v = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(256 - fy))),
                            _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(fy))));
  return _mm_srli_epi16(_mm_add_epi16(v, half), 8);
}

// Bilinear() for two pixels at once, pixel a in lanes 0-3 and b in lanes 4-7: the same
// products and roundings, with the left and right taps of both pixels side by side.
inline __m128i Bilinear2(const std::uint32_t* a0, const std::uint32_t* a1, const std::uint32_t* b0,
                         const std::uint32_t* b1, std::uint32_t fxa, std::uint32_t fya,
                         std::uint32_t fxb, std::uint32_t fyb) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  auto pair = [](std::uint32_t a, std::uint32_t b) {
    return _mm_set_epi16(static_cast<short>(b), static_cast<short>(b), static_cast<short>(b),
                         static_cast<short>(b), static_cast<short>(a), static_cast<short>(a),
                         static_cast<short>(a), static_cast<short>(a));
  };
  const __m128i wl = pair(256 - fxa, 256 - fxb);
  const __m128i wr = pair(fxa, fxb);
  // Left taps of a and b, then their right taps.
  const __m128i top = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a0)),
                                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b0)));
  const __m128i bottom =
      _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a1)),
                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b1)));
  auto across = [&](__m128i taps) {
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(taps, zero), wl),
                                _mm_mullo_epi16(_mm_unpackhi_epi8(taps, zero), wr));
    return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
  };
  __m128i v = _mm_add_epi16(_mm_mullo_epi16(across(top), pair(256 - fya, 256 - fyb)),
                            _mm_mullo_epi16(across(bottom), pair(fya, fyb)));
  return _mm_srli_epi16(_mm_add_epi16(v, half), 8);
}

// The horizontal step of Bilinear() alone for two pixels (a in lanes 0-3, b in 4-7), each
// from its texel and the one after it: what Bilinear() gives when the vertical fraction is 0.
inline __m128i Across2(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t fxa,
                       std::uint32_t fxb) {
  const __m128i zero = _mm_setzero_si128();
  auto pair = [](std::uint32_t x, std::uint32_t y) {
    return _mm_set_epi16(static_cast<short>(y), static_cast<short>(y), static_cast<short>(y),
                         static_cast<short>(y), static_cast<short>(x), static_cast<short>(x),
                         static_cast<short>(x), static_cast<short>(x));
  };
  const __m128i taps = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
  const __m128i sum =
      _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(taps, zero), pair(256 - fxa, 256 - fxb)),
                    _mm_mullo_epi16(_mm_unpackhi_epi8(taps, zero), pair(fxa, fxb)));
  return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

}  // namespace lanes

#if defined(WEXO_SOFT3D_AVX2)
bool gPortableLoopsOnly = false;

// Whether the processor runs the four-pixel row loop below; decided once, at the first span.
bool HasAvx2() {
  static const bool has = [] {
    if (gPortableLoopsOnly) return false;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

// Four pixels at a time of an unscaled row with fixed bilinear weights, from pixel i while
// pixel i + 3 still has both taps inside the row (i + 3 < last): the products, roundings,
// modulation and blend of the two-pixel loop, sixteen lanes wide. Returns the next pixel.
namespace wide {

#define WEXO_AVX2 __attribute__((target("avx2")))

// x.y/255 rounded in each 16-bit lane, as lanes::Mul8.
WEXO_AVX2 inline __m256i Mul8(__m256i x, __m256i y) {
  __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// lanes::Blend sixteen lanes wide.
template <BlendKind B>
WEXO_AVX2 inline __m256i Blend(__m256i c, __m256i old, __m256i alpha) {
  if constexpr (B == BlendKind::Alpha) {
    return _mm256_add_epi16(Mul8(c, alpha),
                            Mul8(old, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha)));
  } else if constexpr (B == BlendKind::Add) {
    return _mm256_add_epi16(Mul8(c, alpha), old);
  } else if constexpr (B == BlendKind::OneOne) {
    return _mm256_add_epi16(c, old);
  } else {
    const __m256i product = Mul8(c, old);
    return _mm256_add_epi16(product, product);
  }
}

// Four lanes of multipliers in both pixel slots of both halves.
WEXO_AVX2 inline __m256i Repeat(__m128i v) {
  const __m128i two = _mm_unpacklo_epi64(v, v);
  return _mm256_inserti128_si256(_mm256_castsi128_si256(two), two, 1);
}

// The horizontal step of four pixels whose left taps start at `taps`: left and right taps
// weighted by wl and wr, rounded.
WEXO_AVX2 inline __m256i Across(const std::uint32_t* taps, __m256i wl, __m256i wr) {
  __m256i left = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(taps)));
  __m256i right =
      _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(taps + 1)));
  __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(left, wl), _mm256_mullo_epi16(right, wr));
  return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

// Whether each of the four 64-bit lanes (one pixel each) holds `value`.
WEXO_AVX2 inline bool AllPixels(__m256i lanes, long long value) {
  const __m256i equal = _mm256_cmpeq_epi64(lanes, _mm256_set1_epi64x(value));
  return _mm256_movemask_pd(_mm256_castsi256_pd(equal)) == 0xF;
}

// Two pixels a and b side by side, each taking texels ext[i] and ext[i + 1] at its horizontal
// fraction: each one's two taps weighted in its 128-bit half, summed, rounded, and left in both
// 64-bit quarters of that half.
WEXO_AVX2 inline __m256i AcrossPair(const std::uint32_t* ext, std::size_t a, std::size_t b,
                                    std::uint64_t fa, std::uint64_t fb) {
  constexpr std::uint64_t kFour = 0x0001000100010001ull;
  const __m256i taps = _mm256_cvtepu8_epi16(
      _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ext + a)),
                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ext + b))));
  const __m256i weights = _mm256_set_epi64x(
      static_cast<long long>(fb * kFour), static_cast<long long>((256 - fb) * kFour),
      static_cast<long long>(fa * kFour), static_cast<long long>((256 - fa) * kFour));
  const __m256i products = _mm256_mullo_epi16(taps, weights);
  const __m256i sum = _mm256_add_epi16(products, _mm256_shuffle_epi32(products, 0x4E));
  return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

// Plane values with the rounding half put in, one per 64-bit lane, to colour channels: whole
// parts held to 0 .. 255 as ColourOf() holds them.
WEXO_AVX2 inline __m256i Channel(__m256i value) {
  // The largest value that stays within 255.
  const __m256i top = _mm256_set1_epi64x((std::int64_t{256} << kFracBits) - 1);
  __m256i v = _mm256_andnot_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), value), value);
  v = _mm256_blendv_epi8(v, top, _mm256_cmpgt_epi64(v, top));
  return _mm256_srli_epi64(v, kFracBits);
}

// Sixteen lanes to four packed pixels, saturated at 255.
WEXO_AVX2 inline __m128i Pack(__m256i v) {
  return _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

}  // namespace wide

inline std::uint32_t PackedPixel(__m128i packed, int k) {
  switch (k) {
    case 0: return static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
    case 1: return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4)));
    case 2: return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8)));
    default: return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 12)));
  }
}

template <TargetFormat F, BlendKind B>
WEXO_AVX2 inline __attribute__((always_inline)) void BlendQuad(std::uint8_t* dst, __m256i c);

// Modulates four filtered or sampled pixels (sixteen lanes, pixel k in lanes 4k .. 4k + 3) by
// the multipliers, blends them and writes them at dst.
template <TargetFormat F, BlendKind B>
WEXO_AVX2 inline __attribute__((always_inline)) void StoreQuad(std::uint8_t* dst, __m256i v,
                                                               __m256i mul4, __m256i add4,
                                                               __m256i keep4) {
  BlendQuad<F, B>(dst, _mm256_add_epi16(_mm256_and_si256(wide::Mul8(v, mul4), keep4), add4));
}

// Blends four finished pixels c (pixel k in lanes 4k .. 4k + 3) and writes them at dst.
template <TargetFormat F, BlendKind B>
WEXO_AVX2 inline __attribute__((always_inline)) void BlendQuad(std::uint8_t* dst, __m256i c) {
  constexpr int kBytes = BytesPerPixel<F>();
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  if constexpr (B == BlendKind::None) {
    const __m128i packed = wide::Pack(c);
    if constexpr (F == TargetFormat::X8R8G8B8) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(packed, opaque));
    } else {
      for (int k = 0; k < 4; ++k) WriteArgb<F>(dst + k * kBytes, PackedPixel(packed, k));
    }
  } else {
    // A source alpha of 0 leaves the pixel untouched under these two blends.
    constexpr bool kSkipClear = B == BlendKind::Alpha || B == BlendKind::Add;
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c, 0xFF), 0xFF);
    if constexpr (F == TargetFormat::X8R8G8B8) {
      // Each pixel's alpha alone in its 64 bits.
      const __m256i alphaWord = _mm256_srli_epi64(c, 48);
      if (kSkipClear && wide::AllPixels(alphaWord, 0)) return;
      // Four opaque pixels blend to the source itself: x.255/255 is x, and x.0/255 is 0.
      if (B == BlendKind::Alpha && wide::AllPixels(alphaWord, 255)) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(wide::Pack(c), opaque));
        return;
      }
      // Under these blends a clear pixel's colour comes out as the target's own, so the four
      // are stored whole, as the general loop stores every pixel.
      const __m256i old =
          _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst)));
      // packus saturates each sum at 255.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                       _mm_or_si128(wide::Pack(wide::Blend<B>(c, old, alpha)), opaque));
      return;
    }
    const int a[4] = {_mm256_extract_epi16(c, 3), _mm256_extract_epi16(c, 7),
                      _mm256_extract_epi16(c, 11), _mm256_extract_epi16(c, 15)};
    if (kSkipClear && (a[0] | a[1] | a[2] | a[3]) == 0) return;
    const __m128i oldBytes = _mm_set_epi32(static_cast<int>(ReadArgb<F>(dst + 3 * kBytes)),
                                           static_cast<int>(ReadArgb<F>(dst + 2 * kBytes)),
                                           static_cast<int>(ReadArgb<F>(dst + kBytes)),
                                           static_cast<int>(ReadArgb<F>(dst)));
    // packus saturates each sum at 255.
    const __m128i packed = wide::Pack(wide::Blend<B>(c, _mm256_cvtepu8_epi16(oldBytes), alpha));
    for (int k = 0; k < 4; ++k) {
      if (!kSkipClear || a[k] != 0) {
        WriteArgb<F>(dst + k * kBytes, PackedPixel(packed, k) & 0xFFFFFFu);
      }
    }
  }
}

// Four pixels at a time of a span whose diffuse colour changes along it, over texels already
// sampled into `texels`, from pixel 0 while i + 3 < n: pixel k's diffuse channels are the
// plane values dv + k.dx, rounded and held to 0 .. 255 as ColourOf() does; the texel is
// modulated by them as the pixel loop of FastSpan() does, blended and written. Returns the next
// pixel and leaves dv at its values.
template <TargetFormat F, BlendKind B>
WEXO_AVX2 int ShadedRowQuads(std::uint8_t* dst, const std::uint32_t* texels, int n,
                             std::int64_t dv[4], const Plane diffuse[4], bool modulate,
                             int alphaSource) {
  constexpr int kBytes = BytesPerPixel<F>();
  const __m256i zero = _mm256_setzero_si256();
  // Channel c of pixels 0 .. 3, one per 64-bit lane, with the rounding half put in.
  __m256i value[4], step[4];
  for (int c = 0; c < 4; ++c) {
    const std::int64_t v = dv[c] + kHalf, dx = diffuse[c].dx;
    value[c] = _mm256_set_epi64x(v + 3 * dx, v + 2 * dx, v + dx, v);
    step[c] = _mm256_set1_epi64x(4 * dx);
  }
  // Multipliers as FastSpan() takes them: 255 keeps a channel as it is; the diffuse alpha, when
  // it is the alpha taken, is put in after the product.
  const __m256i white = _mm256_set1_epi64x(0x00FF00FF00FFll);
  const __m256i alphaLane = _mm256_set1_epi64x(static_cast<long long>(0xFFull << 48));
  const __m256i keep = alphaSource == 2
                           ? _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll)
                           : _mm256_set1_epi64x(-1);
  int i = 0;
  for (; i + 3 < n; i += 4, dst += 4 * kBytes) {
    const __m256i colour =
        modulate ? _mm256_or_si256(
                       wide::Channel(value[0]),
                       _mm256_or_si256(_mm256_slli_epi64(wide::Channel(value[1]), 16),
                                       _mm256_slli_epi64(wide::Channel(value[2]), 32)))
                 : white;
    const __m256i alpha = _mm256_slli_epi64(wide::Channel(value[3]), 48);
    const __m256i mul = _mm256_or_si256(
        colour, alphaSource == 0 ? alpha : alphaSource == 1 ? alphaLane : zero);
    const __m256i add = alphaSource == 2 ? alpha : zero;
    for (int c = 0; c < 4; ++c) value[c] = _mm256_add_epi64(value[c], step[c]);
    const __m256i v =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i)));
    BlendQuad<F, B>(dst, _mm256_add_epi16(_mm256_and_si256(wide::Mul8(v, mul), keep), add));
  }
  for (int c = 0; c < 4; ++c) dv[c] += static_cast<std::int64_t>(i) * diffuse[c].dx;
  return i;
}

// Four pixels at a time of an unscaled row with fixed bilinear weights, from pixel i while
// pixel i + 3 still has both taps inside the row (i + 3 < last): the products, roundings,
// modulation and blend of the two-pixel loop, sixteen lanes wide. Returns the next pixel.
// Without Filtered, each pixel takes its own texel of row0 (a point sample), and pixel i + 3
// needs only its own texel inside the row.
template <TargetFormat F, BlendKind B, bool Filtered = true>
WEXO_AVX2 int FixedRowQuads(std::uint8_t* dst, const std::uint32_t* row0,
                            const std::uint32_t* row1, int i, int last, std::uint32_t fx,
                            std::uint32_t fy, __m128i mul, __m128i add, __m128i keep) {
  constexpr int kBytes = BytesPerPixel<F>();
  const __m256i half = _mm256_set1_epi16(128);
  const __m256i wl = _mm256_set1_epi16(static_cast<short>(256 - fx));
  const __m256i wr = _mm256_set1_epi16(static_cast<short>(fx));
  const __m256i wt = _mm256_set1_epi16(static_cast<short>(256 - fy));
  const __m256i wb = _mm256_set1_epi16(static_cast<short>(fy));
  if constexpr (!Filtered && B == BlendKind::None && F == TargetFormat::X8R8G8B8) {
    // Colour multipliers of 255 keep each channel as it is (x.255/255 is x), and a written
    // pixel's alpha is 255 whatever the texel's: the texels are copied.
    if (_mm_extract_epi16(mul, 0) == 255 && _mm_extract_epi16(mul, 1) == 255 &&
        _mm_extract_epi16(mul, 2) == 255) {
      const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
      for (; i + 3 < last; i += 4, dst += 4 * kBytes, row0 += 4) {
        const __m128i texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(texels, opaque));
      }
      return i;
    }
  }
  const __m256i mul4 = wide::Repeat(mul);
  const __m256i add4 = wide::Repeat(add);
  const __m256i keep4 = wide::Repeat(keep);
  for (; i + 3 < last; i += 4, dst += 4 * kBytes, row0 += 4, row1 += 4) {
    __m256i v;
    if constexpr (Filtered) {
      // With a vertical fraction of 0 the vertical step gives the horizontal one back.
      v = wide::Across(row0, wl, wr);
      if (fy != 0) {
        v = _mm256_add_epi16(_mm256_mullo_epi16(v, wt),
                             _mm256_mullo_epi16(wide::Across(row1, wl, wr), wb));
        v = _mm256_srli_epi16(_mm256_add_epi16(v, half), 8);
      }
    } else {
      v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row0)));
    }
    StoreQuad<F, B>(dst, v, mul4, add4, keep4);
  }
  return i;
}

// Four pixels at a time of a span along one pair of texture rows (see LaneSpan), from pixel i
// while i + 3 < n: pixel k samples at sx + k.step, its taps ext[(sx + k.step) >> 24 - lo] and
// the texel after it, both rows at the vertical fraction fy (row 1 unread when fy is 0). The
// products and roundings of Bilinear(). Returns the next pixel.
template <TargetFormat F, BlendKind B>
WEXO_AVX2 int ScaledRowQuads(std::uint8_t* dst, const std::uint32_t* ext0,
                             const std::uint32_t* ext1, std::int64_t lo, std::int64_t sx,
                             std::int64_t step, int i, int n, std::uint32_t fy, __m128i mul,
                             __m128i add, __m128i keep) {
  constexpr int kBytes = BytesPerPixel<F>();
  const __m256i half = _mm256_set1_epi16(128);
  const __m256i wt = _mm256_set1_epi16(static_cast<short>(256 - fy));
  const __m256i wb = _mm256_set1_epi16(static_cast<short>(fy));
  const __m256i mul4 = wide::Repeat(mul);
  const __m256i add4 = wide::Repeat(add);
  const __m256i keep4 = wide::Repeat(keep);
  auto tap = [&](std::int64_t v) { return static_cast<std::size_t>((v >> kFracBits) - lo); };
  auto fraction = [](std::int64_t v) {
    return static_cast<std::uint64_t>((v >> (kFracBits - 8)) & 0xFF);
  };
  for (; i + 3 < n; i += 4, dst += 4 * kBytes, sx += 4 * step) {
    const std::int64_t s1 = sx + step, s2 = s1 + step, s3 = s2 + step;
    const std::size_t t0 = tap(sx), t1 = tap(s1), t2 = tap(s2), t3 = tap(s3);
    const std::uint64_t f0 = fraction(sx), f1 = fraction(s1), f2 = fraction(s2), f3 = fraction(s3);
    __m256i even = wide::AcrossPair(ext0, t0, t2, f0, f2);
    __m256i odd = wide::AcrossPair(ext0, t1, t3, f1, f3);
    if (fy != 0) {
      even = _mm256_add_epi16(_mm256_mullo_epi16(even, wt),
                              _mm256_mullo_epi16(wide::AcrossPair(ext1, t0, t2, f0, f2), wb));
      odd = _mm256_add_epi16(_mm256_mullo_epi16(odd, wt),
                             _mm256_mullo_epi16(wide::AcrossPair(ext1, t1, t3, f1, f3), wb));
      even = _mm256_srli_epi16(_mm256_add_epi16(even, half), 8);
      odd = _mm256_srli_epi16(_mm256_add_epi16(odd, half), 8);
    }
    // Pixels 0 and 1 in the low half, 2 and 3 in the high one.
    StoreQuad<F, B>(dst, _mm256_unpacklo_epi64(even, odd), mul4, add4, keep4);
  }
  return i;
}

// Four pixels at a time of a span whose every pixel takes the same texel (lanes 0-3), from
// pixel i while i + 3 < n: the texel is modulated once, as StoreQuad() modulates it, and each
// four are blended and written. Returns the next pixel.
template <TargetFormat F, BlendKind B>
WEXO_AVX2 int FlatQuads(std::uint8_t* dst, __m128i texel, int i, int n, __m128i mul, __m128i add,
                        __m128i keep) {
  constexpr int kBytes = BytesPerPixel<F>();
  const __m256i c = wide::Repeat(_mm_add_epi16(_mm_and_si128(lanes::Mul8(texel, mul), keep), add));
  for (; i + 3 < n; i += 4, dst += 4 * kBytes) BlendQuad<F, B>(dst, c);
  return i;
}
#endif

// The textured, flat-coloured fast span on four lanes: sample, modulate by the multipliers
// `mul` (255 where a channel is taken as it is), put in `add` (the diffuse alpha when the
// alpha is the diffuse one), blend, write.
template <TargetFormat F, bool Linear, BlendKind B>
void LaneSpan(const Setup& s, std::uint8_t* dst, int n, std::int64_t sv, std::int64_t tv,
              __m128i mul, __m128i add, __m128i keep) {
  const StageSetup& ss = s.stages[0];
  const Stage& stage = s.state->stages[0];
  const Texture& tex = *ss.texture;
  const Plane& ps = s.st[ss.coordSet][0];
  const Plane& pt = s.st[ss.coordSet][1];
  constexpr int kBytes = BytesPerPixel<F>();

  // Modulates, blends and writes one texel (in lanes 0-3) at p.
  auto finishOne = [&](std::uint8_t* p, __m128i texel) {
    __m128i c = _mm_add_epi16(_mm_and_si128(lanes::Mul8(texel, mul), keep), add);
    if constexpr (B == BlendKind::None) {
      WriteArgb<F>(p, lanes::Store(c));
    } else {
      int a = _mm_extract_epi16(c, 3);
      if constexpr (B == BlendKind::Alpha || B == BlendKind::Add) {
        if (a == 0) return;
      }
      if constexpr (B == BlendKind::Alpha) {
        if (a != 255) {
          __m128i old = lanes::Load(ReadArgb<F>(p));
          c = _mm_add_epi16(lanes::Mul8(c, _mm_set1_epi16(static_cast<short>(a))),
                            lanes::Mul8(old, _mm_set1_epi16(static_cast<short>(255 - a))));
        }
        WriteArgb<F>(p, lanes::Store(c) & 0xFFFFFFu);
      } else {
        if constexpr (B == BlendKind::Add) {
          c = lanes::Mul8(c, _mm_set1_epi16(static_cast<short>(a)));
        }
        __m128i old = lanes::Load(ReadArgb<F>(p));
        if constexpr (B == BlendKind::Modulate2) old = c = lanes::Mul8(c, old);
        // packus saturates each sum at 255.
        WriteArgb<F>(p, lanes::Store(_mm_add_epi16(c, old)) & 0xFFFFFFu);
      }
    }
  };

  auto shadeOne = [&](std::uint8_t* p, std::int64_t su, std::int64_t tu) {
    __m128i texel;
    std::int64_t sx = Linear ? su - kHalf : su, sy = Linear ? tu - kHalf : tu;
    std::int64_t ix = sx >> kFracBits, iy = sy >> kFracBits;
    std::uint64_t limitX = static_cast<std::uint64_t>(tex.width - (Linear ? 1 : 0));
    std::uint64_t limitY = static_cast<std::uint64_t>(tex.height - (Linear ? 1 : 0));
    if (static_cast<std::uint64_t>(ix) < limitX && static_cast<std::uint64_t>(iy) < limitY) {
      const std::uint32_t* r0 =
          tex.texels + static_cast<std::size_t>(iy) * tex.width + static_cast<std::size_t>(ix);
      if constexpr (Linear) {
        std::uint32_t fx = static_cast<std::uint32_t>((sx >> (kFracBits - 8)) & 0xFF);
        std::uint32_t fy = static_cast<std::uint32_t>((sy >> (kFracBits - 8)) & 0xFF);
        texel = (fx | fy) == 0 ? lanes::Load(r0[0]) : lanes::Bilinear(r0, r0 + tex.width, fx, fy);
      } else {
        texel = lanes::Load(r0[0]);
      }
    } else {
      texel = lanes::Load(Sample(tex, stage.addressU, stage.addressV, Linear, su, tu));
    }
    finishOne(p, texel);
  };

  int i = 0;
  if constexpr (Linear) {
    // Pairs of pixels whose taps all lie inside the texture share the bilinear, modulation and
    // blend steps; pairs reaching an edge, and a last odd pixel, go one by one.
    const __m128i mul2 = _mm_unpacklo_epi64(mul, mul);
    const __m128i add2 = _mm_unpacklo_epi64(add, add);
    const __m128i keep2 = _mm_unpacklo_epi64(keep, keep);
    // Modulates, blends and writes two filtered texels (lanes 0-3 and 4-7) at p.
    auto finishPair = [&](std::uint8_t* p, __m128i c) {
      c = _mm_add_epi16(_mm_and_si128(lanes::Mul8(c, mul2), keep2), add2);
      if constexpr (B == BlendKind::None) {
        const __m128i packed = _mm_packus_epi16(c, c);
        WriteArgb<F>(p, static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed)));
        WriteArgb<F>(p + kBytes,
                     static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4))));
      } else {
        const int aa = _mm_extract_epi16(c, 3);
        const int ab = _mm_extract_epi16(c, 7);
        // A source alpha of 0 leaves the pixel untouched under these two blends.
        constexpr bool kSkipClear = B == BlendKind::Alpha || B == BlendKind::Add;
        if (kSkipClear && (aa | ab) == 0) return;
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
        const __m128i old = _mm_unpacklo_epi64(lanes::Load(ReadArgb<F>(p)),
                                               lanes::Load(ReadArgb<F>(p + kBytes)));
        const __m128i out = lanes::Blend<B>(c, old, alpha);
        // packus saturates each sum at 255.
        const __m128i packed = _mm_packus_epi16(out, out);
        const std::uint32_t pa = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
        const std::uint32_t pb =
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4)));
        if (!kSkipClear || aa != 0) WriteArgb<F>(p, pa & 0xFFFFFFu);
        if (!kSkipClear || ab != 0) WriteArgb<F>(p + kBytes, pb & 0xFFFFFFu);
      }
    };
    const std::uint64_t limitX = static_cast<std::uint64_t>(tex.width - 1);
    const std::uint64_t limitY = static_cast<std::uint64_t>(tex.height - 1);

    // An unscaled, unturned span (one texel per pixel along the row, the same texture rows
    // throughout) keeps its fractions: the weights are fixed, and inside the texture pixel
    // i + 1 reads the taps next to those of pixel i. Pixels whose taps reach past a side of the
    // texture take them through the address modes, as a sample does.
    constexpr std::int64_t kOne = std::int64_t{1} << kFracBits;
    if (n > 0 && Steady(sv - kHalf, ps.dx - kOne, n, kFracBits - 8) &&
        Steady(tv - kHalf, pt.dx, n, kFracBits - 8)) {
      const std::int64_t sy = tv - kHalf;
      const std::int64_t iy = sy >> kFracBits;
      const std::int64_t ix0 = (sv - kHalf) >> kFracBits;
      const std::uint32_t fx = static_cast<std::uint32_t>(((sv - kHalf) >> (kFracBits - 8)) & 0xFF);
      const std::uint32_t fy = static_cast<std::uint32_t>((sy >> (kFracBits - 8)) & 0xFF);
      auto row = [&](std::int64_t y) {
        return tex.texels +
               static_cast<std::size_t>(Address(y, tex.height, stage.addressV)) * tex.width;
      };
      const std::uint32_t* row0 = row(iy);
      const std::uint32_t* row1 = row(iy + 1);
      auto addressed = [&](int k) {
        const int x0 = Address(ix0 + k, tex.width, stage.addressU);
        const int x1 = Address(ix0 + k + 1, tex.width, stage.addressU);
        return lanes::Load(Bilinear(row0[x0], row0[x1], row1[x0], row1[x1], fx, fy));
      };
      // Pixels first .. last - 1 have both taps inside the rows tap0 and tap1, pixel i taking
      // tap0[tapX + i] and the texel after it.
      const std::uint32_t* tap0 = row0;
      const std::uint32_t* tap1 = row1;
      std::int64_t tapX = ix0;
      int first = static_cast<int>(std::clamp<std::int64_t>(-ix0, 0, n));
      int last = static_cast<int>(std::clamp<std::int64_t>(tex.width - 1 - ix0, first, n));
      // A span reaching past a side of the texture (a sprite at a fractional place has a pixel
      // at each end whose taps do; a wrapping texture repeated across the screen) takes its
      // taps through the address modes once, into rows of its own, and then runs as if wholly
      // inside.
      constexpr int kMaxRun = 1024;
      std::uint32_t ext0[kMaxRun + 1], ext1[kMaxRun + 1];
      if ((first > 0 || last < n) && n <= kMaxRun) {
        ExtendRow(ext0, row0, ix0, n + 1, tex.width, stage.addressU);
        ExtendRow(ext1, row1, ix0, n + 1, tex.width, stage.addressU);
        tap0 = ext0;
        tap1 = ext1;
        tapX = 0;
        first = 0;
        last = n;
      }
      for (; i < first; ++i, dst += kBytes) finishOne(dst, addressed(i));
      const __m128i zero = _mm_setzero_si128();
      const __m128i half = _mm_set1_epi16(128);
      const __m128i wl = _mm_set1_epi16(static_cast<short>(256 - fx));
      const __m128i wr = _mm_set1_epi16(static_cast<short>(fx));
      const __m128i wt = _mm_set1_epi16(static_cast<short>(256 - fy));
      const __m128i wb = _mm_set1_epi16(static_cast<short>(fy));
      auto across = [&](const std::uint32_t* taps) {
        // Left taps of the two pixels, then their right taps, which are one texel further.
        __m128i left =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(taps)), zero);
        __m128i right =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(taps + 1)), zero);
        __m128i sum = _mm_add_epi16(_mm_mullo_epi16(left, wl), _mm_mullo_epi16(right, wr));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
      };
#if defined(WEXO_SOFT3D_AVX2)
      if (last - i >= 4 && HasAvx2()) {
        const int next = FixedRowQuads<F, B>(dst, tap0 + (tapX + i), tap1 + (tapX + i), i, last,
                                             fx, fy, mul, add, keep);
        dst += static_cast<std::ptrdiff_t>(next - i) * kBytes;
        i = next;
      }
#endif
      for (; i + 1 < last; i += 2, dst += 2 * kBytes) {
        const std::size_t x = static_cast<std::size_t>(tapX + i);
        __m128i v = _mm_add_epi16(_mm_mullo_epi16(across(tap0 + x), wt),
                                  _mm_mullo_epi16(across(tap1 + x), wb));
        finishPair(dst, _mm_srli_epi16(_mm_add_epi16(v, half), 8));
      }
      for (; i < n; ++i, dst += kBytes) finishOne(dst, addressed(i));
      return;
    }

    // A span along which the texture row stays (a quad stretched or shrunk along the axes)
    // reads both taps of every pixel from the same two rows at one vertical fraction: the taps
    // it can reach are read once, through the address modes, and each pixel filters from them.
    // With a vertical fraction of 0 the vertical step leaves the horizontal one as it is.
    constexpr int kMaxScaledRun = 1024;
    if (n > 0 && pt.dx == 0) {
      const std::int64_t sFirst = sv - kHalf;
      const std::int64_t sLast = sFirst + ps.dx * (n - 1);
      const std::int64_t lo = std::min(sFirst, sLast) >> kFracBits;
      const std::int64_t hi = std::max(sFirst, sLast) >> kFracBits;
      if (hi - lo + 2 <= kMaxScaledRun) {
        const std::int64_t sy = tv - kHalf;
        const std::int64_t iy = sy >> kFracBits;
        const std::uint32_t fy = static_cast<std::uint32_t>((sy >> (kFracBits - 8)) & 0xFF);
        const int count = static_cast<int>(hi - lo + 2);
        std::uint32_t ext0[kMaxScaledRun], ext1[kMaxScaledRun];
        ExtendRow(ext0, tex.texels + static_cast<std::size_t>(Address(iy, tex.height, stage.addressV)) * tex.width,
                  lo, count, tex.width, stage.addressU);
        if (fy != 0) {
          ExtendRow(ext1,
                    tex.texels + static_cast<std::size_t>(Address(iy + 1, tex.height, stage.addressV)) * tex.width,
                    lo, count, tex.width, stage.addressU);
        }
        // Rows of one colour where the span reads them (a gradient running down, a plain
        // fill) filter to one texel for every pixel: the span is that texel, blended.
        if (OneColour(ext0, count) && (fy == 0 || OneColour(ext1, count))) {
          const __m128i texel = lanes::Load(
              fy == 0 ? ext0[0] : Bilinear(ext0[0], ext0[0], ext1[0], ext1[0], 0, fy));
#if defined(WEXO_SOFT3D_AVX2)
          if (n >= 4 && HasAvx2()) {
            const int next = FlatQuads<F, B>(dst, texel, i, n, mul, add, keep);
            dst += static_cast<std::ptrdiff_t>(next - i) * kBytes;
            i = next;
          }
#endif
          for (; i < n; ++i, dst += kBytes) finishOne(dst, texel);
          return;
        }
        auto tap = [&](std::int64_t sx) { return static_cast<std::size_t>((sx >> kFracBits) - lo); };
        auto fraction = [](std::int64_t v) {
          return static_cast<std::uint32_t>((v >> (kFracBits - 8)) & 0xFF);
        };
        std::int64_t sx = sFirst;
#if defined(WEXO_SOFT3D_AVX2)
        if (n >= 4 && HasAvx2()) {
          const int next = ScaledRowQuads<F, B>(dst, ext0, ext1, lo, sx, ps.dx, i, n, fy, mul, add, keep);
          dst += static_cast<std::ptrdiff_t>(next - i) * kBytes;
          sx += static_cast<std::int64_t>(next - i) * ps.dx;
          i = next;
        }
#endif
        for (; i + 1 < n; i += 2, dst += 2 * kBytes, sx += 2 * ps.dx) {
          const std::int64_t sxb = sx + ps.dx;
          const std::size_t a = tap(sx), b = tap(sxb);
          finishPair(dst, fy == 0 ? lanes::Across2(ext0 + a, ext0 + b, fraction(sx), fraction(sxb))
                                  : lanes::Bilinear2(ext0 + a, ext1 + a, ext0 + b, ext1 + b,
                                                     fraction(sx), fy, fraction(sxb), fy));
        }
        if (i < n) {
          const std::size_t a = tap(sx);
          finishOne(dst, fy == 0 ? lanes::Load(Bilinear(ext0[a], ext0[a + 1], 0, 0, fraction(sx), 0))
                                 : lanes::Bilinear(ext0 + a, ext1 + a, fraction(sx), fy));
        }
        return;
      }
    }

    for (; i + 1 < n; i += 2, dst += 2 * kBytes, sv += 2 * ps.dx, tv += 2 * pt.dx) {
      const std::int64_t sxa = sv - kHalf, sya = tv - kHalf;
      const std::int64_t sxb = sxa + ps.dx, syb = sya + pt.dx;
      const std::int64_t ixa = sxa >> kFracBits, iya = sya >> kFracBits;
      const std::int64_t ixb = sxb >> kFracBits, iyb = syb >> kFracBits;
      if (!(static_cast<std::uint64_t>(ixa) < limitX && static_cast<std::uint64_t>(iya) < limitY &&
            static_cast<std::uint64_t>(ixb) < limitX && static_cast<std::uint64_t>(iyb) < limitY)) {
        shadeOne(dst, sv, tv);
        shadeOne(dst + kBytes, sv + ps.dx, tv + pt.dx);
        continue;
      }
      const std::uint32_t* a0 =
          tex.texels + static_cast<std::size_t>(iya) * tex.width + static_cast<std::size_t>(ixa);
      const std::uint32_t* b0 =
          tex.texels + static_cast<std::size_t>(iyb) * tex.width + static_cast<std::size_t>(ixb);
      auto fraction = [](std::int64_t v) {
        return static_cast<std::uint32_t>((v >> (kFracBits - 8)) & 0xFF);
      };
      finishPair(dst, lanes::Bilinear2(a0, a0 + tex.width, b0, b0 + tex.width, fraction(sxa),
                                       fraction(sya), fraction(sxb), fraction(syb)));
    }
  }
#if defined(WEXO_SOFT3D_AVX2)
  if constexpr (!Linear) {
    // An unscaled, unturned point-sampled span reads texels ix0, ix0 + 1, ... of one texture
    // row: the four-pixel row loop of the filtered spans, with each pixel's own texel in place
    // of the filtered one.
    constexpr std::int64_t kOne = std::int64_t{1} << kFracBits;
    const std::int64_t iy = tv >> kFracBits;
    if (n >= 4 && static_cast<std::uint64_t>(iy) < static_cast<std::uint64_t>(tex.height) &&
        Steady(sv, ps.dx - kOne, n, kFracBits) && Steady(tv, pt.dx, n, kFracBits) &&
        HasAvx2()) {
      const std::int64_t ix0 = sv >> kFracBits;
      // Pixels first .. last - 1 read their texel inside the row.
      const int first = static_cast<int>(std::clamp<std::int64_t>(-ix0, 0, n));
      const int last = static_cast<int>(std::clamp<std::int64_t>(tex.width - ix0, first, n));
      for (; i < first; ++i, dst += kBytes, sv += ps.dx, tv += pt.dx) shadeOne(dst, sv, tv);
      if (last - i >= 4) {
        const std::uint32_t* row = tex.texels + static_cast<std::size_t>(iy) * tex.width +
                                   static_cast<std::size_t>(ix0 + i);
        const int next =
            FixedRowQuads<F, B, false>(dst, row, row, i, last, 0, 0, mul, add, keep);
        dst += static_cast<std::ptrdiff_t>(next - i) * kBytes;
        sv += static_cast<std::int64_t>(next - i) * ps.dx;
        tv += static_cast<std::int64_t>(next - i) * pt.dx;
        i = next;
      }
    }
  }
#endif
  for (; i < n; ++i, dst += kBytes, sv += ps.dx, tv += pt.dx) shadeOne(dst, sv, tv);
}
#endif

template <TargetFormat F, SampleKind K, BlendKind B, bool Interpolated>
void FastSpan(const Target& t, const Setup& s, int y, int x0, int x1) {
  std::int64_t ox = x0 - s.rx;
  std::int64_t oy = y - s.ry;
  std::int64_t dv[4];
  std::uint32_t d[4];
  for (int c = 0; c < 4; ++c) {
    dv[c] = s.diffuse[c].base + s.diffuse[c].dx * ox + s.diffuse[c].dy * oy;
    d[c] = static_cast<std::uint32_t>(ColourOf(dv[c]));
  }
  const StageSetup& ss = s.stages[0];
  const Stage& stage = s.state->stages[0];
  const Plane& ps = s.st[ss.coordSet][0];
  const Plane& pt = s.st[ss.coordSet][1];
  std::int64_t sv = ps.base + ps.dx * ox + ps.dy * oy;
  std::int64_t tv = pt.base + pt.dx * ox + pt.dy * oy;
  const bool modulate = s.modulateColour;
  const int alphaSource = s.alphaSource;
  constexpr bool kLinear = K == SampleKind::Linear;
  std::uint8_t* dst = t.bits + static_cast<std::ptrdiff_t>(y) * t.pitch +
                      static_cast<std::ptrdiff_t>(x0) * BytesPerPixel<F>();
#if defined(__SSE2__)
  if constexpr (K != SampleKind::None && !Interpolated) {
    auto m = [&](bool take, std::uint32_t v) { return static_cast<short>(take ? v : 255u); };
    short alphaMul = static_cast<short>(alphaSource == 0 ? d[3] : alphaSource == 1 ? 255u : 0u);
    __m128i mul = _mm_set_epi16(0, 0, 0, 0, alphaMul, m(modulate, d[2]), m(modulate, d[1]),
                                m(modulate, d[0]));
    __m128i add = _mm_set_epi16(0, 0, 0, 0, static_cast<short>(alphaSource == 2 ? d[3] : 0u), 0,
                                0, 0);
    __m128i keep = _mm_set_epi16(0, 0, 0, 0, alphaSource == 2 ? 0 : -1, -1, -1, -1);
    LaneSpan<F, kLinear, B>(s, dst, x1 - x0, sv, tv, mul, add, keep);
    return;
  }
#endif
  // A colour changing along the span is applied pixel by pixel; over an opaque texture the
  // filtered texels are first sampled a run at a time through the lane spans, unmodulated into
  // a row of their own (whose writes set alpha 255, which every texel of an opaque texture has),
  // and the colour is applied to them four pixels at a time where the processor allows.
  // A point sample is one read, cheaper taken in place.
  constexpr int kRun = 128;
  [[maybe_unused]] std::uint32_t sampled[kRun];
  bool presampled = false;
#if defined(__SSE2__)
  if constexpr (K == SampleKind::Linear && Interpolated) presampled = ss.texture->opaque;
#endif
  for (int x = x0; x < x1;) {
    const int runEnd = presampled ? std::min(x1, x + kRun) : x1;
    [[maybe_unused]] const int runStart = x;
#if defined(__SSE2__)
    if constexpr (K == SampleKind::Linear && Interpolated) {
      if (presampled) {
        const __m128i whole = _mm_set_epi16(0, 0, 0, 0, 255, 255, 255, 255);
        const __m128i keepAll = _mm_set_epi16(0, 0, 0, 0, -1, -1, -1, -1);
        LaneSpan<TargetFormat::X8R8G8B8, kLinear, BlendKind::None>(
            s, reinterpret_cast<std::uint8_t*>(sampled), runEnd - x, sv, tv, whole,
            _mm_setzero_si128(), keepAll);
#if defined(WEXO_SOFT3D_AVX2)
        if (runEnd - x >= 4 && HasAvx2()) {
          const int done = ShadedRowQuads<F, B>(dst, sampled, runEnd - x, dv, s.diffuse,
                                                modulate, alphaSource);
          x += done;
          dst += static_cast<std::ptrdiff_t>(done) * BytesPerPixel<F>();
          sv += static_cast<std::int64_t>(done) * ps.dx;
          tv += static_cast<std::int64_t>(done) * pt.dx;
        }
#endif
      }
    }
#endif
    for (; x < runEnd; ++x, dst += BytesPerPixel<F>()) {
      if constexpr (Interpolated) {
        for (int c = 0; c < 4; ++c) {
          d[c] = static_cast<std::uint32_t>(ColourOf(dv[c]));
          dv[c] += s.diffuse[c].dx;
        }
      }
      std::uint32_t colour;  // 0x00RRGGBB
      std::uint32_t a;
      if constexpr (K == SampleKind::None) {
        colour = d[0] | (d[1] << 8) | (d[2] << 16);
        a = d[3];
      } else {
        std::uint32_t texel =
            presampled ? sampled[x - runStart]
                       : SampleFast<kLinear>(*ss.texture, stage.addressU, stage.addressV, sv, tv);
        sv += ps.dx;
        tv += pt.dx;
        if (modulate) {
          colour = Mul8(texel & 0xFF, d[0]) | (Mul8((texel >> 8) & 0xFF, d[1]) << 8) |
                   (Mul8((texel >> 16) & 0xFF, d[2]) << 16);
        } else {
          colour = texel & 0xFFFFFFu;
        }
        a = alphaSource == 0 ? Mul8(texel >> 24, d[3]) : alphaSource == 1 ? texel >> 24 : d[3];
      }
      if constexpr (B == BlendKind::None) {
        WriteArgb<F>(dst, colour);
      } else if constexpr (B == BlendKind::Alpha) {
        if (a == 0) continue;
        if (a != 255) {
          std::uint64_t mixed =
              Mul8Lanes(Spread(colour), a) + Mul8Lanes(Spread(ReadArgb<F>(dst) & 0xFFFFFFu), 255 - a);
          colour = Gather(mixed);  // the two parts never sum past 255
        }
        WriteArgb<F>(dst, colour);
      } else {
        if constexpr (B == BlendKind::Add) {
          if (a == 0) continue;
        }
        const std::uint64_t old = Spread(ReadArgb<F>(dst) & 0xFFFFFFu);
        std::uint64_t sum;
        if constexpr (B == BlendKind::Modulate2) {
          std::uint64_t product = 0;
          for (int shift = 0; shift < 48; shift += 16) {
            product |= std::uint64_t{Mul8(static_cast<std::uint32_t>((Spread(colour) >> shift) & 0xFF),
                                          static_cast<std::uint32_t>((old >> shift) & 0xFF))}
                       << shift;
          }
          sum = product + product;
        } else {
          sum = (B == BlendKind::Add ? Mul8Lanes(Spread(colour), a) : Spread(colour)) + old;
        }
        // Lanes above 255 saturate.
        std::uint64_t over = (sum >> 8) & 0x0001000100010001ull;
        sum |= over * 0xFF;
        WriteArgb<F>(dst, Gather(sum & kLaneMask));
      }
    }
  }
}

template <TargetFormat F, SampleKind K, BlendKind B>
SpanFn PickInterpolation(bool interpolated) {
  return interpolated ? &FastSpan<F, K, B, true> : &FastSpan<F, K, B, false>;
}

template <TargetFormat F, SampleKind K>
SpanFn PickBlend(BlendKind b, bool interpolated) {
  switch (b) {
    case BlendKind::None: return PickInterpolation<F, K, BlendKind::None>(interpolated);
    case BlendKind::Alpha: return PickInterpolation<F, K, BlendKind::Alpha>(interpolated);
    case BlendKind::Add: return PickInterpolation<F, K, BlendKind::Add>(interpolated);
    case BlendKind::OneOne: return PickInterpolation<F, K, BlendKind::OneOne>(interpolated);
    case BlendKind::Modulate2: return PickInterpolation<F, K, BlendKind::Modulate2>(interpolated);
  }
  return nullptr;
}

template <TargetFormat F>
SpanFn PickSample(SampleKind k, BlendKind b, bool interpolated) {
  switch (k) {
    case SampleKind::None: return PickBlend<F, SampleKind::None>(b, interpolated);
    case SampleKind::Point: return PickBlend<F, SampleKind::Point>(b, interpolated);
    case SampleKind::Linear: return PickBlend<F, SampleKind::Linear>(b, interpolated);
  }
  return nullptr;
}

SpanFn PickFast(TargetFormat f, SampleKind k, BlendKind b, bool interpolated) {
  switch (f) {
    case TargetFormat::X8R8G8B8: return PickSample<TargetFormat::X8R8G8B8>(k, b, interpolated);
    case TargetFormat::R5G6B5: return PickSample<TargetFormat::R5G6B5>(k, b, interpolated);
    case TargetFormat::X1R5G5B5: return PickSample<TargetFormat::X1R5G5B5>(k, b, interpolated);
  }
  return nullptr;
}

bool IsConstant(const Plane& p) { return p.dx == 0 && p.dy == 0; }

// Whether arguments a and b are the texture and the diffuse colour (CURRENT is the diffuse
// colour at stage 0), plainly.
bool TextureAndDiffuse(DWORD a, DWORD b) {
  auto diffuse = [](DWORD v) { return v == D3DTA_DIFFUSE || v == D3DTA_CURRENT; };
  return (a == D3DTA_TEXTURE && diffuse(b)) || (b == D3DTA_TEXTURE && diffuse(a));
}

// Picks a fast span for a primitive whose set-up is complete, or leaves the general one.
void ChooseFast(const Target& t, Setup& s) {
  s.fast = nullptr;
  const PipelineState& state = *s.state;
  if (s.stageCount == 0) return;
  if (s.stageCount > 1 && s.stages[1].texture != nullptr) return;
  if (state.specularEnable) {
    for (const Plane& p : s.specular) {
      if (p.base != 0 || !IsConstant(p)) return;
    }
  }
  BlendKind blend;
  if (!state.blendEnable) {
    blend = BlendKind::None;
  } else if (state.srcBlend == D3DBLEND_SRCALPHA && state.destBlend == D3DBLEND_INVSRCALPHA) {
    blend = BlendKind::Alpha;
  } else if (state.srcBlend == D3DBLEND_SRCALPHA && state.destBlend == D3DBLEND_ONE) {
    blend = BlendKind::Add;
  } else if (state.srcBlend == D3DBLEND_ONE && state.destBlend == D3DBLEND_ONE) {
    blend = BlendKind::OneOne;
  } else if (state.srcBlend == D3DBLEND_DESTCOLOR && state.destBlend == D3DBLEND_SRCCOLOR) {
    blend = BlendKind::Modulate2;
  } else {
    return;
  }
  SampleKind sample = SampleKind::None;
  const StageSetup& ss = s.stages[0];
  if (ss.texture != nullptr) {
    const Stage& stage = state.stages[0];
    if (stage.colorOp == D3DTOP_MODULATE && TextureAndDiffuse(stage.colorArg1, stage.colorArg2)) {
      s.modulateColour = true;
    } else if (stage.colorOp == D3DTOP_SELECTARG1 && stage.colorArg1 == D3DTA_TEXTURE) {
      s.modulateColour = false;
    } else {
      return;
    }
    auto diffuse = [](DWORD v) { return v == D3DTA_DIFFUSE || v == D3DTA_CURRENT; };
    if (stage.alphaOp == D3DTOP_MODULATE && TextureAndDiffuse(stage.alphaArg1, stage.alphaArg2)) {
      s.alphaSource = 0;
    } else if (stage.alphaOp == D3DTOP_SELECTARG1 && stage.alphaArg1 == D3DTA_TEXTURE) {
      s.alphaSource = 1;
    } else if (stage.alphaOp == D3DTOP_DISABLE ||
               (stage.alphaOp == D3DTOP_SELECTARG1 && diffuse(stage.alphaArg1)) ||
               (stage.alphaOp == D3DTOP_SELECTARG2 && diffuse(stage.alphaArg2))) {
      s.alphaSource = 2;
    } else {
      return;
    }
    sample = ss.linear ? SampleKind::Linear : SampleKind::Point;
    // Every centre on a texel centre: the four taps collapse to the one a point sample takes.
    const Plane& ps = s.st[ss.coordSet][0];
    const Plane& pt = s.st[ss.coordSet][1];
    constexpr std::int64_t kWhole = (std::int64_t{1} << kFracBits) - 1;
    if (sample == SampleKind::Linear && ((ps.base - kHalf) & kWhole) == 0 &&
        ((pt.base - kHalf) & kWhole) == 0 && (ps.dx & kWhole) == 0 && (ps.dy & kWhole) == 0 &&
        (pt.dx & kWhole) == 0 && (pt.dy & kWhole) == 0) {
      sample = SampleKind::Point;
    }
  }
  // A span starts from the diffuse colour of its own row, so only a colour that changes along
  // the row needs the per-pixel loop; one that changes from row to row alone (a shade deepening
  // downwards) is flat along each span.
  bool interpolated = false;
  for (const Plane& p : s.diffuse) interpolated = interpolated || p.dx != 0;
  // A source alpha of 255 on every pixel blends to the source itself (x.255/255 is x, and
  // x.0/255 is 0): the span writes without reading the target. Filtering opaque texels keeps
  // their alpha at 255, as the weights sum to one.
  if (blend == BlendKind::Alpha) {
    const bool opaqueDiffuse = IsConstant(s.diffuse[3]) && ColourOf(s.diffuse[3].base) == 255;
    const bool opaqueTexture = ss.texture != nullptr && ss.texture->opaque;
    const bool opaque = sample == SampleKind::None ? opaqueDiffuse
                        : s.alphaSource == 0       ? opaqueTexture && opaqueDiffuse
                        : s.alphaSource == 1       ? opaqueTexture
                                                   : opaqueDiffuse;
    if (opaque) blend = BlendKind::None;
  }
  s.fast = PickFast(t.format, sample, blend, interpolated);
}

Rect ClipOf(const Target& t, const PipelineState& state) {
  Rect r = state.clip;
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min({r.x1, t.width, kMaxSide});
  r.y1 = std::min({r.y1, t.height, kMaxSide});
  return r;
}

void FillStages(const PipelineState& state, Setup& s) {
  s.state = &state;
  s.stageCount = 0;
  for (int i = 0; i < kStages; ++i) {
    const Stage& stage = state.stages[i];
    if (stage.colorOp == D3DTOP_DISABLE || !KnownOp(stage.colorOp)) break;
    s.stageCount = i + 1;
    StageSetup& ss = s.stages[i];
    const Texture* tex = stage.texture;
    ss.texture = (tex != nullptr && tex->texels != nullptr && tex->width > 0 && tex->height > 0)
                     ? tex
                     : nullptr;
    // A vertex carries at most two coordinate sets.
    ss.coordSet = stage.texCoordIndex >= kStages ? 0 : static_cast<int>(stage.texCoordIndex);
    if (ss.texture != nullptr) s.anyTexture = true;
  }
}

// The polygon of positions left after cutting a far-reaching triangle to a band around the clip.
struct Poly {
  double x[9];
  double y[9];
  int n = 0;
};

void ClipPoly(Poly& p, int axis, double limit, bool keepAbove) {
  Poly out;
  for (int i = 0; i < p.n; ++i) {
    int j = (i + 1) % p.n;
    double si = axis == 0 ? p.x[i] : p.y[i];
    double sj = axis == 0 ? p.x[j] : p.y[j];
    bool ini = keepAbove ? si >= limit : si <= limit;
    bool inj = keepAbove ? sj >= limit : sj <= limit;
    if (ini) {
      out.x[out.n] = p.x[i];
      out.y[out.n] = p.y[i];
      ++out.n;
    }
    if (ini != inj) {
      double t = (limit - si) / (sj - si);
      out.x[out.n] = p.x[i] + t * (p.x[j] - p.x[i]);
      out.y[out.n] = p.y[i] + t * (p.y[j] - p.y[i]);
      if (axis == 0) out.x[out.n] = limit;
      else out.y[out.n] = limit;
      ++out.n;
    }
  }
  p = out;
}

struct Edge {
  std::int64_t x0, y0, dx, dy, tie;
};

// floor(r / d) for a value r that grows by `step` from row to row, kept as a quotient and a
// remainder 0 <= rem < d (d > 0), so that each row costs additions instead of a division.
struct FloorStep {
  std::int64_t quo = 0, rem = 0, d = 1, stepQuo = 0, stepRem = 0;
  void Start(std::int64_t r, std::int64_t divisor, std::int64_t step) {
    d = divisor;
    quo = FloorDiv(r, d);
    rem = r - quo * d;
    stepQuo = FloorDiv(step, d);
    stepRem = step - stepQuo * d;
  }
  void Next() {
    quo += stepQuo;
    rem += stepRem;
    if (rem >= d) {
      rem -= d;
      ++quo;
    }
  }
};

// Covers the pixels of one triangle in 24.8 positions with the top-left rule.
void CoverTriangle(const Target& t, const Setup& s, const Rect& clip, std::int64_t X[3],
                   std::int64_t Y[3]) {
  std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area == 0) return;
  if (area < 0) {
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
  }
  Edge e[3];
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3;
    e[i].x0 = X[i];
    e[i].y0 = Y[i];
    e[i].dx = X[j] - X[i];
    e[i].dy = Y[j] - Y[i];
    // Top edges (flat, interior below) and left edges own the centres on them.
    bool owns = e[i].dy < 0 || (e[i].dy == 0 && e[i].dx > 0);
    e[i].tie = owns ? 0 : 1;
  }
  std::int64_t ymin = std::min({Y[0], Y[1], Y[2]});
  std::int64_t ymax = std::max({Y[0], Y[1], Y[2]});
  std::int64_t row0 = std::max<std::int64_t>(CeilDiv(ymin, kSubOne), clip.y0);
  std::int64_t row1 = std::min<std::int64_t>(FloorDiv(ymax, kSubOne), clip.y1 - 1);
  if (row0 > row1) return;
  // At pixel row py an edge's value is r = (py.kSubOne - y0).dx + x0.dy - tie: a right edge
  // (dy > 0) limits the span to x <= floor(r / (kSubOne.dy)), a left edge (dy < 0) to
  // x >= ceil(-r / (kSubOne.-dy)) = -floor(r / (kSubOne.-dy)), and a flat edge with r < 0
  // leaves nothing. r grows by kSubOne.dx per row.
  FloorStep bound[3];
  std::int64_t flat[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const Edge& ed = e[i];
    std::int64_t r = (row0 * kSubOne - ed.y0) * ed.dx + ed.x0 * ed.dy - ed.tie;
    if (ed.dy != 0) {
      bound[i].Start(r, kSubOne * (ed.dy > 0 ? ed.dy : -ed.dy), kSubOne * ed.dx);
    } else {
      flat[i] = r;
    }
  }
  for (std::int64_t py = row0; py <= row1; ++py) {
    std::int64_t lo = clip.x0;
    std::int64_t hi = clip.x1 - 1;
    for (int i = 0; i < 3; ++i) {
      const Edge& ed = e[i];
      if (ed.dy > 0) {
        hi = std::min(hi, bound[i].quo);
        bound[i].Next();
      } else if (ed.dy < 0) {
        lo = std::max(lo, -bound[i].quo);
        bound[i].Next();
      } else {
        if (flat[i] < 0) hi = lo - 1;
        flat[i] += kSubOne * ed.dx;
      }
    }
    if (lo <= hi) ShadeSpan(t, s, static_cast<int>(py), static_cast<int>(lo), static_cast<int>(hi + 1));
  }
}

std::int64_t SubPixel(double v) { return RoundToInt64(v * static_cast<double>(kSubOne)); }

void SetupAttributes(const Setup& base, const Vertex* v[3], const PlaneBasis& b, Setup& s) {
  (void)base;
  for (int c = 0; c < 4; ++c) {
    int shift = 8 * c;
    s.diffuse[c] = MakePlane(b, (v[0]->diffuse >> shift) & 0xFF, (v[1]->diffuse >> shift) & 0xFF,
                             (v[2]->diffuse >> shift) & 0xFF, s.rx, s.ry);
  }
  if (s.state->specularEnable) {
    for (int c = 0; c < 3; ++c) {
      int shift = 8 * c;
      s.specular[c] =
          MakePlane(b, (v[0]->specular >> shift) & 0xFF, (v[1]->specular >> shift) & 0xFF,
                    (v[2]->specular >> shift) & 0xFF, s.rx, s.ry);
    }
  }
  for (int i = 0; i < s.stageCount; ++i) {
    StageSetup& ss = s.stages[i];
    if (ss.texture == nullptr) continue;
    int set = ss.coordSet;
    double w = ss.texture->width;
    double h = ss.texture->height;
    bool finite = true;
    double sv[3], tv[3];
    for (int k = 0; k < 3; ++k) {
      float u = v[k]->uv[set][0];
      float vv = v[k]->uv[set][1];
      if (!Finite(u) || !Finite(vv)) finite = false;
      sv[k] = std::clamp(static_cast<double>(u) * w, -kTexelLimit, kTexelLimit);
      tv[k] = std::clamp(static_cast<double>(vv) * h, -kTexelLimit, kTexelLimit);
    }
    if (!finite) {
      // The centre of texel 0, so that either filter returns texel 0.
      s.st[set][0] = Plane{kHalf, 0, 0};
      s.st[set][1] = Plane{kHalf, 0, 0};
      ss.linear = false;
      continue;
    }
    s.st[set][0] = MakePlane(b, sv[0], sv[1], sv[2], s.rx, s.ry);
    s.st[set][1] = MakePlane(b, tv[0], tv[1], tv[2], s.rx, s.ry);
    double gsx = (s.st[set][0].dx) / kFracOne, gsy = s.st[set][0].dy / kFracOne;
    double gtx = (s.st[set][1].dx) / kFracOne, gty = s.st[set][1].dy / kFracOne;
    double rho = std::max(gsx * gsx + gtx * gtx, gsy * gsy + gty * gty);
    const Stage& stage = s.state->stages[i];
    ss.linear = rho > 1.0 ? stage.minFilter == D3DTFN_LINEAR : stage.magFilter == D3DTFG_LINEAR;
  }
}

}  // namespace

void UseGeneralSpansOnly(bool on) { gGeneralOnly = on; }

int VertexStride(DWORD fvf) {
  switch (fvf) {
    case D3DFVF_TLVERTEX: return 32;
    case D3DFVF_TLVERTEX2: return 40;
    case D3DFVF_TLVERTEXMASK: return 36;
    default: return 0;
  }
}

Vertex ReadVertex(DWORD fvf, const void* vertices, int index) {
  const std::uint8_t* p = static_cast<const std::uint8_t*>(vertices) +
                          static_cast<std::size_t>(index) * VertexStride(fvf);
  Vertex v;
  std::memcpy(&v.x, p + 0, 4);
  std::memcpy(&v.y, p + 4, 4);
  std::memcpy(&v.diffuse, p + 16, 4);
  if (fvf == D3DFVF_TLVERTEXMASK) {
    std::memcpy(&v.uv[0][0], p + 20, 4);
    std::memcpy(&v.uv[0][1], p + 24, 4);
    std::memcpy(&v.uv[1][0], p + 28, 4);
    std::memcpy(&v.uv[1][1], p + 32, 4);
    return v;
  }
  std::memcpy(&v.specular, p + 20, 4);
  std::memcpy(&v.uv[0][0], p + 24, 4);
  std::memcpy(&v.uv[0][1], p + 28, 4);
  if (fvf == D3DFVF_TLVERTEX2) {
    std::memcpy(&v.uv[1][0], p + 32, 4);
    std::memcpy(&v.uv[1][1], p + 36, 4);
  }
  return v;
}

namespace {

// A triangle ready to be covered: its shading set-up and its corners in 24.8 positions (more
// than three when a far-reaching triangle was cut to a band around the clip).
struct PreparedTriangle {
  Setup s;
  std::int64_t X[9], Y[9];
  int n = 0;
  bool cut = false;
};

// False when the triangle draws nothing: off every pixel, degenerate, culled or not finite.
bool PrepareTriangle(const Target& target, const PipelineState& state, const Rect& clip,
                     const Vertex& a, const Vertex& b, const Vertex& c, PreparedTriangle& out) {
  const Vertex* v[3] = {&a, &b, &c};
  for (const Vertex* p : v) {
    if (!Finite(p->x) || !Finite(p->y)) return false;
  }
  PlaneBasis basis{a.x, a.y, static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y,
                   static_cast<double>(c.x) - a.x, static_cast<double>(c.y) - a.y, 0};
  basis.det = basis.e1x * basis.e2y - basis.e2x * basis.e1y;
  if (basis.det == 0 || !std::isfinite(basis.det)) return false;
  // Positive area is clockwise on the screen (y grows downwards).
  if (state.cullMode == D3DCULL_CW && basis.det > 0) return false;
  if (state.cullMode == D3DCULL_CCW && basis.det < 0) return false;

  Poly poly;
  for (int i = 0; i < 3; ++i) {
    poly.x[i] = v[i]->x;
    poly.y[i] = v[i]->y;
  }
  poly.n = 3;
  bool far = false;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(poly.x[i]) > kGuard || std::fabs(poly.y[i]) > kGuard) far = true;
  }
  if (far) {
    ClipPoly(poly, 0, clip.x0 - 1.0, true);
    ClipPoly(poly, 0, clip.x1 + 1.0, false);
    ClipPoly(poly, 1, clip.y0 - 1.0, true);
    ClipPoly(poly, 1, clip.y1 + 1.0, false);
    if (poly.n < 3) return false;
  }
  out.cut = far;
  double minx = poly.x[0], miny = poly.y[0];
  for (int i = 1; i < poly.n; ++i) {
    minx = std::min(minx, poly.x[i]);
    miny = std::min(miny, poly.y[i]);
  }
  Setup& s = out.s;
  FillStages(state, s);
  s.rx = static_cast<int>(std::clamp(std::floor(minx), static_cast<double>(clip.x0),
                                     static_cast<double>(clip.x1)));
  s.ry = static_cast<int>(std::clamp(std::floor(miny), static_cast<double>(clip.y0),
                                     static_cast<double>(clip.y1)));
  SetupAttributes(s, v, basis, s);
  if (!gGeneralOnly) ChooseFast(target, s);

  out.n = poly.n;
  for (int i = 0; i < poly.n; ++i) {
    out.X[i] = SubPixel(poly.x[i]);
    out.Y[i] = SubPixel(poly.y[i]);
  }
  return true;
}

bool SamePlane(const Plane& a, const Plane& b) {
  return a.base == b.base && a.dx == b.dx && a.dy == b.dy;
}

// Whether two set-ups give every pixel the same value.
bool SameShading(const Setup& a, const Setup& b) {
  if (a.fast != b.fast || a.modulateColour != b.modulateColour ||
      a.alphaSource != b.alphaSource || a.stageCount != b.stageCount || a.rx != b.rx ||
      a.ry != b.ry) {
    return false;
  }
  for (int i = 0; i < a.stageCount; ++i) {
    const StageSetup& x = a.stages[i];
    const StageSetup& y = b.stages[i];
    if (x.texture != y.texture || x.linear != y.linear || x.coordSet != y.coordSet) return false;
  }
  for (int c = 0; c < 4; ++c) {
    if (!SamePlane(a.diffuse[c], b.diffuse[c])) return false;
  }
  for (int c = 0; c < 3; ++c) {
    if (!SamePlane(a.specular[c], b.specular[c])) return false;
  }
  for (int i = 0; i < kStages; ++i) {
    for (int k = 0; k < 2; ++k) {
      if (!SamePlane(a.st[i][k], b.st[i][k])) return false;
    }
  }
  return true;
}

bool gQuadsAsTriangles = false;

// The two triangles of a strip v0 v1 v2 v3 whose sides are parallel to the axes, drawn as one
// rectangle when their shading is the same: the pixels the triangles share the diagonal of are
// each owned by one of them, so together they own the centres inside the rectangle, left and top
// sides included, right and bottom sides not. False when the triangles must be drawn one by one.
bool DrawAxisQuad(const Target& target, const PipelineState& state, const Vertex* v) {
  if (gQuadsAsTriangles || gGeneralOnly) return false;
  if (!(v[0].x == v[1].x && v[2].x == v[3].x && v[0].y == v[2].y && v[1].y == v[3].y)) {
    return false;
  }
  const Rect clip = ClipOf(target, state);
  if (clip.Empty() || target.bits == nullptr) return false;
  PreparedTriangle first, second;
  if (!PrepareTriangle(target, state, clip, v[0], v[1], v[2], first) || first.cut) return false;
  if (!PrepareTriangle(target, state, clip, v[2], v[1], v[3], second) || second.cut) return false;
  if (!SameShading(first.s, second.s)) return false;
  const std::int64_t x0 = std::min(first.X[0], first.X[2]);
  const std::int64_t x1 = std::max(first.X[0], first.X[2]);
  const std::int64_t y0 = std::min(first.Y[0], first.Y[1]);
  const std::int64_t y1 = std::max(first.Y[0], first.Y[1]);
  const std::int64_t row0 = std::max<std::int64_t>(CeilDiv(y0, kSubOne), clip.y0);
  const std::int64_t row1 = std::min<std::int64_t>(CeilDiv(y1, kSubOne), clip.y1);
  const std::int64_t col0 = std::max<std::int64_t>(CeilDiv(x0, kSubOne), clip.x0);
  const std::int64_t col1 = std::min<std::int64_t>(CeilDiv(x1, kSubOne), clip.x1);
  if (col0 >= col1) return true;
  for (std::int64_t py = row0; py < row1; ++py) {
    ShadeSpan(target, first.s, static_cast<int>(py), static_cast<int>(col0),
              static_cast<int>(col1));
  }
  return true;
}

}  // namespace

void DrawQuadsAsTriangles(bool on) { gQuadsAsTriangles = on; }

#if defined(WEXO_SOFT3D_AVX2)
bool FourPixelLoops() { return HasAvx2(); }

void UsePortableLoopsOnly() { gPortableLoopsOnly = true; }
#else
bool FourPixelLoops() { return false; }
void UsePortableLoopsOnly() {}
#endif

void DrawTriangle(const Target& target, const PipelineState& state, const Vertex& a,
                  const Vertex& b, const Vertex& c) {
  Rect clip = ClipOf(target, state);
  if (clip.Empty() || target.bits == nullptr) return;
  PreparedTriangle t;
  if (!PrepareTriangle(target, state, clip, a, b, c, t)) return;
  for (int i = 1; i + 1 < t.n; ++i) {
    std::int64_t tx[3] = {t.X[0], t.X[i], t.X[i + 1]};
    std::int64_t ty[3] = {t.Y[0], t.Y[i], t.Y[i + 1]};
    CoverTriangle(target, t.s, clip, tx, ty);
  }
}

void DrawLine(const Target& target, const PipelineState& state, const Vertex& a,
              const Vertex& b) {
  Rect clip = ClipOf(target, state);
  if (clip.Empty() || target.bits == nullptr) return;
  if (!Finite(a.x) || !Finite(a.y) || !Finite(b.x) || !Finite(b.y)) return;
  PipelineState plain = state;
  for (Stage& st : plain.stages) st.texture = nullptr;
  Setup s;
  FillStages(plain, s);
  double xs = a.x, ys = a.y, xe = b.x, ye = b.y;
  double dx = xe - xs, dy = ye - ys;
  if (dx == 0 && dy == 0) return;
  bool xMajor = std::fabs(dx) >= std::fabs(dy);
  // Major axis: a pixel is lit when the segment leaves its diamond, i.e. reaches the diamond's
  // far corner along the major axis; the end pixel is not lit.
  double ms = xMajor ? xs : ys, me = xMajor ? xe : ye;
  double ns = xMajor ? ys : xs, dn = xMajor ? dy : dx, dm = xMajor ? dx : dy;
  double first, last;
  if (dm > 0) {
    first = std::floor(ms - 0.5) + 1;
    last = std::floor(me - 0.5);
  } else {
    first = std::ceil(me + 0.5);
    last = std::ceil(ms + 0.5) - 1;
  }
  double lo = xMajor ? clip.x0 : clip.y0, hi = (xMajor ? clip.x1 : clip.y1) - 1;
  first = std::max(first, lo);
  last = std::min(last, hi);
  if (first > last) return;
  // The minor-axis position and the colours are stepped per pixel in fixed point. A start that
  // far off the target stays off it for every pixel of the clipped run.
  constexpr double kLineOne = 4294967296.0;
  double slope = dn / dm;
  double n0 = std::clamp(ns + (first - ms) * slope, -kGuard, kGuard);
  std::int64_t n = RoundToInt64(n0 * kLineOne);
  std::int64_t nStep = RoundToInt64(slope * kLineOne);
  double t0 = (first - ms) / dm;
  std::int64_t colour[7], step[7], lowest[7], highest[7];
  for (int c = 0; c < 7; ++c) {
    std::uint32_t wa = c < 4 ? a.diffuse : a.specular, wb = c < 4 ? b.diffuse : b.specular;
    int shift = 8 * (c < 4 ? c : c - 4);
    double ca = (wa >> shift) & 0xFF, cb = (wb >> shift) & 0xFF;
    colour[c] = ToFixed(ca + t0 * (cb - ca), kValueLimit);
    step[c] = ToFixed((cb - ca) / dm, kStepLimit);
    lowest[c] = ToFixed(std::min(ca, cb), kValueLimit);
    highest[c] = ToFixed(std::max(ca, cb), kValueLimit);
  }
  int m0 = static_cast<int>(first), m1 = static_cast<int>(last);
  for (int m = m0; m <= m1; ++m) {
    std::int64_t i = m - m0;
    std::int64_t minor = (n + nStep * i + (std::int64_t{1} << 31)) >> 32;
    int px = xMajor ? m : static_cast<int>(std::clamp<std::int64_t>(minor, -1, kMaxSide));
    int py = xMajor ? static_cast<int>(std::clamp<std::int64_t>(minor, -1, kMaxSide)) : m;
    if (px < clip.x0 || px >= clip.x1 || py < clip.y0 || py >= clip.y1) continue;
    for (int c = 0; c < 7; ++c) {
      std::int64_t v = std::clamp(colour[c] + step[c] * i, lowest[c], highest[c]);
      if (c < 4) s.diffuse[c] = Plane{v, 0, 0};
      else s.specular[c - 4] = Plane{v, 0, 0};
    }
    s.rx = px;
    s.ry = py;
    ShadeSpan(target, s, py, px, px + 1);
  }
}

bool DrawPrimitive(const Target& target, const PipelineState& state, D3DPRIMITIVETYPE type,
                   const Vertex* v, int count) {
  switch (type) {
    case D3DPT_TRIANGLELIST:
      for (int i = 0; i + 2 < count; i += 3) DrawTriangle(target, state, v[i], v[i + 1], v[i + 2]);
      return true;
    case D3DPT_TRIANGLESTRIP:
      // Most strips are the four corners of a sprite or a particle.
      if (count == 4 && DrawAxisQuad(target, state, v)) return true;
      // Odd triangles swap their first two vertices so the whole strip keeps one winding.
      for (int i = 0; i + 2 < count; ++i) {
        if (i % 2 == 0) DrawTriangle(target, state, v[i], v[i + 1], v[i + 2]);
        else DrawTriangle(target, state, v[i + 1], v[i], v[i + 2]);
      }
      return true;
    case D3DPT_TRIANGLEFAN:
      for (int i = 1; i + 1 < count; ++i) DrawTriangle(target, state, v[0], v[i], v[i + 1]);
      return true;
    case D3DPT_LINESTRIP:
      for (int i = 0; i + 1 < count; ++i) DrawLine(target, state, v[i], v[i + 1]);
      return true;
    default:
      return false;
  }
}

std::uint32_t ReadPixel(const Target& t, int x, int y) {
  const std::uint8_t* p = t.bits + static_cast<std::ptrdiff_t>(y) * t.pitch;
  int c[3] = {0, 0, 0};
  switch (t.format) {
    case TargetFormat::X8R8G8B8: ReadRgb<TargetFormat::X8R8G8B8>(p + 4 * x, c); break;
    case TargetFormat::R5G6B5: ReadRgb<TargetFormat::R5G6B5>(p + 2 * x, c); break;
    case TargetFormat::X1R5G5B5: ReadRgb<TargetFormat::X1R5G5B5>(p + 2 * x, c); break;
  }
  return 0xFF000000u | (static_cast<std::uint32_t>(c[2]) << 16) |
         (static_cast<std::uint32_t>(c[1]) << 8) | static_cast<std::uint32_t>(c[0]);
}

void WritePixel(const Target& t, int x, int y, std::uint32_t argb) {
  std::uint8_t* p = t.bits + static_cast<std::ptrdiff_t>(y) * t.pitch;
  int c[3] = {static_cast<int>(argb & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
              static_cast<int>((argb >> 16) & 0xFF)};
  switch (t.format) {
    case TargetFormat::X8R8G8B8: WriteRgb<TargetFormat::X8R8G8B8>(p + 4 * x, c); break;
    case TargetFormat::R5G6B5: WriteRgb<TargetFormat::R5G6B5>(p + 2 * x, c); break;
    case TargetFormat::X1R5G5B5: WriteRgb<TargetFormat::X1R5G5B5>(p + 2 * x, c); break;
  }
}

void Fill(const Target& t, Rect r, std::uint32_t argb) {
  if (t.bits == nullptr) return;
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, t.width);
  r.y1 = std::min(r.y1, t.height);
  if (r.Empty()) return;
  // One pixel converted, then copied along the rows.
  WritePixel(t, r.x0, r.y0, argb);
  int bpp = t.format == TargetFormat::X8R8G8B8 ? 4 : 2;
  std::uint8_t pixel[4];
  std::memcpy(pixel, t.bits + static_cast<std::ptrdiff_t>(r.y0) * t.pitch + r.x0 * bpp, bpp);
  for (int y = r.y0; y < r.y1; ++y) {
    std::uint8_t* p = t.bits + static_cast<std::ptrdiff_t>(y) * t.pitch + r.x0 * bpp;
    for (int x = r.x0; x < r.x1; ++x, p += bpp) std::memcpy(p, pixel, bpp);
  }
}

namespace {

struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};

Channel ChannelOf(std::uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (mask == 0) return c;
  while (((mask >> c.shift) & 1u) == 0) ++c.shift;
  while (c.shift + c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1u) != 0) ++c.bits;
  return c;
}

// The channel widened to 8 bits by repeating its bits.
std::uint32_t Widen(std::uint32_t pixel, const Channel& c, std::uint32_t absent) {
  if (c.bits == 0) return absent;
  std::uint32_t v = (pixel & c.mask) >> c.shift;
  if (c.bits >= 8) return v >> (c.bits - 8);
  std::uint32_t out = 0;
  int filled = 0;
  while (filled < 8) {
    int shift = 8 - filled - c.bits;
    out |= shift >= 0 ? v << shift : v >> -shift;
    filled += c.bits;
  }
  return out & 0xFF;
}

}  // namespace

bool Opaque(const std::uint32_t* texels, std::size_t count) {
  std::uint32_t all = 0xFF000000u;
  for (std::size_t i = 0; i < count; ++i) all &= texels[i];
  return all == 0xFF000000u;
}

bool ExpandTexture(const DDPIXELFORMAT& format, const std::uint8_t* bits, int pitch, int width,
                   int height, const PALETTEENTRY* palette, std::vector<std::uint32_t>& out) {
  if (width <= 0 || height <= 0 || bits == nullptr) return false;
  out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (format.dwFlags & DDPF_PALETTEINDEXED8) {
    if (format.dwRGBBitCount != 8) return false;
    std::uint32_t lut[256];
    for (int i = 0; i < 256; ++i) {
      lut[i] = palette == nullptr
                   ? 0u
                   : (static_cast<std::uint32_t>(palette[i].peFlags) << 24) |
                         (static_cast<std::uint32_t>(palette[i].peRed) << 16) |
                         (static_cast<std::uint32_t>(palette[i].peGreen) << 8) |
                         palette[i].peBlue;
    }
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(y) * pitch;
      std::uint32_t* dst = out.data() + static_cast<std::size_t>(y) * width;
      for (int x = 0; x < width; ++x) dst[x] = lut[row[x]];
    }
    return true;
  }
  if (!(format.dwFlags & DDPF_RGB)) return false;
  int bytes = static_cast<int>(format.dwRGBBitCount / 8);
  if (bytes != 2 && bytes != 4) return false;
  bool alpha = (format.dwFlags & DDPF_ALPHAPIXELS) != 0;
  Channel r = ChannelOf(format.dwRBitMask), g = ChannelOf(format.dwGBitMask),
          b = ChannelOf(format.dwBBitMask), a = ChannelOf(alpha ? format.dwRGBAlphaBitMask : 0);
  bool plain8888 = bytes == 4 && format.dwRBitMask == 0xFF0000u &&
                   format.dwGBitMask == 0xFF00u && format.dwBBitMask == 0xFFu;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(y) * pitch;
    std::uint32_t* dst = out.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = 0;
      std::memcpy(&p, row + x * bytes, bytes);
      if (plain8888) {
        dst[x] = a.bits != 0 ? p : (p | 0xFF000000u);
        continue;
      }
      dst[x] = (Widen(p, a, 0xFF) << 24) | (Widen(p, r, 0) << 16) | (Widen(p, g, 0) << 8) |
               Widen(p, b, 0);
    }
  }
  return true;
}

}  // namespace w32::soft3d
