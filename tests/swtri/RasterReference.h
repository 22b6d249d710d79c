/*
 * Computes the bytes a triangle member leaves in a destination buffer, one pixel at a time. Draw
 * copies and sorts the vertices, derives edge slopes and horizontal gradients, then walks the rows
 * above and below the middle vertex. Each covered pixel goes with its interpolated Fields to
 * ShadeTextured or ShadeFill, which choose a colour and weight and finish in StoreOpaque,
 * BlendInto or no write. Dest hides the pixel size from them. Coordinates and fields are 16.16
 * values held in 64 bits but wrapped to 32 as they step, so that overflow has a defined result.
 */
#pragma once
// An independent per-pixel model of the triangle rasterizer family, written from the rules
// the members follow: the set-up quotients and steps as they define the result, then plain
// per-channel arithmetic at each pixel (no packed channel products). Used by the tests to
// compare every member bit for bit.

#include <cstdint>
#include <cstring>
#include <utility>

#include "swtri/RasterRecords.h"

namespace Wexo::reference {

enum class Format { k8888, k888, k565, k555 };

inline Format FormatOfBlock(int block) {
  switch (block) {
    case 1:
      return Format::k888;
    case 2:
      return Format::k565;
    case 3:
      return Format::k555;
    default:
      return Format::k8888;
  }
}

// Keeps the low 32 bits and reads them as signed, so 0x80000000 becomes -0x80000000 and
// 0x100000005 becomes 5.
inline std::int64_t Wrap32(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// 64-bit product that wraps instead of overflowing.
inline std::int64_t Mul64(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// Rounds a 16.16 value up to a whole number: 0x8000 gives 0x10000, 0x10000 stays, and -0x8000
// gives 0. Used for both ends of rows and spans, which makes the start inclusive and the end
// exclusive.
inline std::int64_t CeilFixed(std::int64_t v) {
  return Wrap32((v + 0xFFFF) & ~std::int64_t{0xFFFF});
}

struct Channels {
  std::uint32_t a = 0, r = 0, g = 0, b = 0;
};

inline Channels Split(std::uint32_t word) {
  return {word >> 24, (word >> 16) & 255, (word >> 8) & 255, word & 255};
}

struct Sample {
  Channels colour;  // r, g, b used
  std::uint32_t alpha = 0;
};

// An index past the end reads as clear black, so the samplers can pass a wrapped index without a
// bounds check of their own.
inline std::uint32_t Texel(const RasterTexture& t, std::uint32_t index) {
  return index < t.count ? t.texels[index] : 0;
}

inline Sample PointSample(const RasterTexture& t, std::uint32_t u, std::uint32_t v) {
  const std::uint32_t column = u >> 16;
  const std::uint32_t row = v >> 16;
  // Column and row are not limited to the texture: with width 4, u = 4.0 and v = 0 give index 4,
  // the first texel of row 1. A negative coordinate becomes a large unsigned one and the index
  // wraps modulo 2^32.
  const std::uint32_t index = static_cast<std::uint32_t>(t.width) * row + column;
  const Channels c = Split(Texel(t, index));
  return {c, c.a};
}

inline Sample BilinearSample(const RasterTexture& t, std::uint32_t u, std::uint32_t v) {
  const std::int32_t us = static_cast<std::int32_t>(u);
  const std::int32_t vs = static_cast<std::int32_t>(v);
  // Floor of a 16.16 value, written as a division so that it shares nothing with the masks of
  // the members.
  auto floor16 = [](std::int32_t x) -> std::int64_t {
    std::int64_t q = std::int64_t{x} / 65536;
    if (std::int64_t{x} < q * 65536) --q;
    return q;
  };
  const std::int64_t cx = floor16(us);
  const std::int64_t cy = floor16(vs);
  const std::uint32_t w = static_cast<std::uint32_t>(t.width);
  // Neighbours are found by index alone. Column -1 lands on the last texel of the row before,
  // while row -1 wraps to a huge index that Texel reads as clear.
  const std::uint32_t base = static_cast<std::uint32_t>(
      static_cast<std::uint64_t>(cy) * w + static_cast<std::uint64_t>(cx));
  const std::uint32_t index[4] = {base, base + 1, base + w, base + w + 1};
  // Forcing the fraction odd keeps it in 1..65535, so no product of two factors exceeds 65535 *
  // 65535, which fits 32 bits. A fraction of 0x8000 becomes 0x8001, and with both at that value
  // the weights are 16383, 16383, 16383 and 16385.
  const std::uint32_t fx = ((static_cast<std::uint32_t>(us - cx * 65536)) & 0xFFFE) + 1;
  const std::uint32_t fy = ((static_cast<std::uint32_t>(vs - cy * 65536)) & 0xFFFE) + 1;
  const std::uint32_t weight[4] = {((65536 - fx) * (65536 - fy)) >> 16, (fx * (65536 - fy)) >> 16,
                                   ((65536 - fx) * fy) >> 16, (fx * fy) >> 16};
  Sample s;
  std::uint32_t sr = 0, sg = 0, sb = 0;
  for (int i = 0; i < 4; ++i) {
    const Channels c = Split(Texel(t, index[i]));
    const std::uint32_t k = (weight[i] * c.a) >> 16;
    s.alpha += k;
    sr += c.r * k;
    sg += c.g * k;
    sb += c.b * k;
  }
  s.colour.r = sr >> 8;
  s.colour.g = sg >> 8;
  s.colour.b = sb >> 8;
  return s;
}

// ---- Destination access, per channel ----

struct Dest {
  std::uint8_t* bits;
  std::uint32_t pitch;
  Format format;

  std::uint32_t Read(std::int64_t x, std::int64_t y) const {
    if (format == Format::k565 || format == Format::k555) {
      std::uint16_t p;
      // The pitch is rounded down to whole pixels, so 11 bytes step as 10 here. memcpy copes with
      // a buffer that is not aligned for the pixel type.
      std::memcpy(&p, bits + y * (pitch / 2) * 2 + x * 2, 2);
      return p;
    }
    std::uint32_t p;
    std::memcpy(&p, bits + y * (pitch / 4) * 4 + x * 4, 4);
    return p;
  }
  void Write(std::int64_t x, std::int64_t y, std::uint32_t value) const {
    if (format == Format::k565 || format == Format::k555) {
      const std::uint16_t p = static_cast<std::uint16_t>(value);
      std::memcpy(bits + y * (pitch / 2) * 2 + x * 2, &p, 2);
      return;
    }
    std::memcpy(bits + y * (pitch / 4) * 4 + x * 4, &value, 4);
  }
};

inline std::uint32_t Pack16(Format f, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  if (f == Format::k565) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
  return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
}

// Opaque write of a colour.
inline void StoreOpaque(const Dest& d, std::int64_t x, std::int64_t y, std::uint32_t r,
                        std::uint32_t g, std::uint32_t b) {
  if (d.format == Format::k565 || d.format == Format::k555) {
    d.Write(x, y, Pack16(d.format, r, g, b));
  } else {
    d.Write(x, y, 0xFF000000u | (r << 16) | (g << 8) | b);
  }
}

// Blend of a premultiplied source with weight k.
inline void BlendInto(const Dest& d, std::int64_t x, std::int64_t y, std::uint32_t k,
                      std::uint32_t pr, std::uint32_t pg, std::uint32_t pb) {
  const std::uint32_t old = d.Read(x, y);
  switch (d.format) {
    case Format::k565:
    case Format::k555: {
      const bool is565 = d.format == Format::k565;
      const std::uint32_t dr = is565 ? (old >> 11) & 31 : (old >> 10) & 31;
      const std::uint32_t dg = is565 ? (old >> 5) & 63 : (old >> 5) & 31;
      const std::uint32_t db = old & 31;
      const std::uint32_t f = 31 - (k >> 3);  // the same as (255 - k) >> 3
      // Even with f at its largest, 31, a full channel drops from 31 to 31 * 31 >> 5 = 30. The
      // sums stay inside their bit fields as long as pr, pg and pb are no larger than k; nothing
      // is masked here.
      const std::uint32_t r = (dr * f >> 5) + (pr >> 3);
      const std::uint32_t g = (dg * f >> 5) + (pg >> (is565 ? 2 : 3));
      const std::uint32_t b = (db * f >> 5) + (pb >> 3);
      d.Write(x, y, is565 ? (r << 11) | (g << 5) | b : (r << 10) | (g << 5) | b);
      return;
    }
    case Format::k888: {
      const Channels o = Split(old);
      const std::uint32_t r = pr + (o.r * (255 - k) >> 8);
      const std::uint32_t g = pg + (o.g * (255 - k) >> 8);
      const std::uint32_t b = pb + (o.b * (255 - k) >> 8);
      d.Write(x, y, 0xFF000000u | (r << 16) | (g << 8) | b);
      return;
    }
    case Format::k8888: {
      const Channels o = Split(old);
      const std::uint32_t e = 256 - k;
      // f is the resulting coverage in 1/256 steps, stored as f - 1. With a clear destination and
      // k = 128, e and f are both 128, so a premultiplied 100 divides back to 100 * 256 / 128 =
      // 200 and the alpha byte becomes 127.
      const std::uint32_t f = 256 - ((256 - o.a) * e >> 8);
      // Only k = 0 over alpha 0 gives zero; returning here prevents the divisions by it.
      if (f == 0) return;
      const std::uint32_t r = ((o.r * o.a >> 8) * e + pr * 256) / f % 256;
      const std::uint32_t g = ((o.g * o.a >> 8) * e + pg * 256) / f % 256;
      const std::uint32_t b = ((o.b * o.a >> 8) * e + pb * 256) / f % 256;
      d.Write(x, y, ((f - 1) << 24) | (r << 16) | (g << 8) | b);
      return;
    }
  }
}

// ---- One member ----

struct Member {
  Format format;
  // Bits: 16 textured, 8 blend, 4 vertex colours, 2 modulate, 1 bilinear.
  int index;  // 0..31 within the block
};

inline std::uint32_t IntPart(std::int64_t fixed) {
  return (static_cast<std::uint32_t>(fixed) >> 16) % 256;
}

// The pixel at (x, y) with the interpolated fields (already wrapped to 32 bits).
struct Fields {
  std::int64_t u = 0, v = 0, a = 0, r = 0, g = 0, b = 0;
};

inline void ShadeFill(const Member& m, const Dest& d, std::int64_t x, std::int64_t y,
                      const Fields& q) {
  const std::uint32_t a = static_cast<std::uint32_t>(q.a);
  const std::uint32_t r = IntPart(q.r), g = IntPart(q.g), b = IntPart(q.b);
  // The thresholds compare the raw field, not its whole part: exactly 240.0 still blends while
  // 0xF00001 is stored, and exactly 8.0 is skipped while 0x80001 blends with weight 8.
  if (a > 240u * 65536) {
    StoreOpaque(d, x, y, r, g, b);
    return;
  }
  if (a <= 8u * 65536) return;
  const std::uint32_t k = a / 65536;
  // In k8888 the channels keep different amounts of fraction. For 0x111168 at k = 240 red gives
  // 16; green, which loses its low 8 bits, gives 15; blue, using only the whole part 17, gives 15.
  if (m.format == Format::k8888) {
    const std::uint32_t rawR = static_cast<std::uint32_t>(q.r);
    const std::uint32_t rawG = static_cast<std::uint32_t>(q.g);
    const std::uint32_t rawB = static_cast<std::uint32_t>(q.b);
    BlendInto(d, x, y, k, (rawR * k) >> 24, ((rawG >> 8) * k) >> 16, ((rawB >> 16) * k) >> 8);
  } else {
    BlendInto(d, x, y, k, r * k >> 8, g * k >> 8, b * k >> 8);
  }
}

inline void ShadeTextured(const Member& m, const Dest& d, std::int64_t x, std::int64_t y,
                          const Fields& q, const RasterTexture& t, const RasterColor& c) {
  const bool blend = m.index & 8, vertex = m.index & 4, modulate = m.index & 2,
             bilinear = m.index & 1;
  // Draw has already scaled the vertex fields by the colour record; these members multiply by it
  // once more. With 255 in both, the first pass leaves 254.004 and the second (255 * 16646400) >>
  // 24 = 253.
  const bool twice = vertex && modulate &&
                     (m.format == Format::k565 || m.format == Format::k555 ||
                      (m.format == Format::k888 && blend));
  const Sample s = bilinear ? BilinearSample(t, static_cast<std::uint32_t>(q.u),
                                             static_cast<std::uint32_t>(q.v))
                            : PointSample(t, static_cast<std::uint32_t>(q.u),
                                          static_cast<std::uint32_t>(q.v));
  // Factor and its weight.
  bool hasFactor = vertex || modulate;
  std::uint32_t kr = 255, kg = 255, kb = 255, w = 255;
  if (vertex && twice) {
    kr = (static_cast<std::uint32_t>(c.r) * static_cast<std::uint32_t>(q.r)) >> 24;
    kg = (static_cast<std::uint32_t>(c.g) * static_cast<std::uint32_t>(q.g)) >> 24;
    kb = (static_cast<std::uint32_t>(c.b) * static_cast<std::uint32_t>(q.b)) >> 24;
    w = (static_cast<std::uint32_t>(c.a) * static_cast<std::uint32_t>(q.a)) >> 24;
  } else if (vertex) {
    kr = IntPart(q.r), kg = IntPart(q.g), kb = IntPart(q.b), w = IntPart(q.a);
  } else if (modulate) {
    kr = static_cast<std::uint32_t>(c.r), kg = static_cast<std::uint32_t>(c.g);
    kb = static_cast<std::uint32_t>(c.b), w = static_cast<std::uint32_t>(c.a);
  }
  if (!blend && !hasFactor) {
    StoreOpaque(d, x, y, s.colour.r, s.colour.g, s.colour.b);
    return;
  }
  std::uint32_t weight;
  if (blend) {
    if (s.alpha <= 8) return;
    weight = hasFactor ? w * s.alpha / 256 : s.alpha;
  } else {
    // Factor alpha 241 gives 240 and is stored; 240 gives 239 and blends.
    weight = w * 255 / 256;
  }
  std::uint32_t r = s.colour.r, g = s.colour.g, b = s.colour.b;
  if (hasFactor) {
    r = r * kr / 256, g = g * kg / 256, b = b * kb / 256;
  }
  // The bilinear colour already holds the sampled alpha and lacks only the factor's w. The point
  // sample holds neither, so it is multiplied by the combined weight unless it is stored opaque.
  if (bilinear) {
    if (hasFactor) r = r * w / 256, g = g * w / 256, b = b * w / 256;
    if (weight >= 240) {
      StoreOpaque(d, x, y, r, g, b);
    } else {
      BlendInto(d, x, y, weight, r, g, b);
    }
  } else if (weight >= 240) {
    StoreOpaque(d, x, y, r, g, b);
  } else {
    BlendInto(d, x, y, weight, r * weight / 256, g * weight / 256, b * weight / 256);
  }
}

// Draws one triangle as the member of the given format and index would. No span clamp: for
// triangles whose edge steps fit 32 bits the members must agree with this exactly.
inline void Draw(const Member& m, const RasterVertex* in, void* bits, std::uint32_t pitch,
                 const RasterTexture* texture, const RasterColor* colour) {
  const bool textured = m.index & 16, vertex = m.index & 4, modulate = m.index & 2;
  if (!textured && !vertex) return;
  RasterVertex rec[3];
  std::memcpy(rec, in, sizeof rec);
  if (vertex && modulate) {
    for (RasterVertex& r : rec) {
      r.a = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.a) *
                                      static_cast<std::uint32_t>(colour->a) >> 8);
      r.r = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.r) *
                                      static_cast<std::uint32_t>(colour->r) >> 8);
      r.g = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.g) *
                                      static_cast<std::uint32_t>(colour->g) >> 8);
      r.b = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.b) *
                                      static_cast<std::uint32_t>(colour->b) >> 8);
    }
  }
  int order[3] = {0, 1, 2};
  // Stable sort by y, three comparisons.
  auto y = [&](int i) { return rec[order[i]].y; };
  if (y(1) < y(0)) std::swap(order[0], order[1]);
  if (y(2) < y(1)) std::swap(order[1], order[2]);
  if (y(1) < y(0)) std::swap(order[0], order[1]);
  const RasterVertex& T = rec[order[0]];
  const RasterVertex& M = rec[order[1]];
  const RasterVertex& B = rec[order[2]];

  // Rows are sampled at whole y: a triangle from 0 to 4 covers rows 0 to 3, and one from 0.25 to
  // 0.75 has none. The early return also catches zero height, which would make inv divide by zero.
  const std::int64_t rowTop = CeilFixed(T.y), rowMid = CeilFixed(M.y), rowBot = CeilFixed(B.y);
  if (rowTop == rowBot) return;

  auto fieldsOf = [&](const RasterVertex& p) {
    return Fields{p.u, p.v, p.a, p.r, p.g, p.b};
  };
  auto each = [&](Fields& out, auto&& fn) {
    out.u = fn(&Fields::u);
    out.v = fn(&Fields::v);
    out.a = fn(&Fields::a);
    out.r = fn(&Fields::r);
    out.g = fn(&Fields::g);
    out.b = fn(&Fields::b);
  };
  const Fields ft = fieldsOf(T), fm = fieldsOf(M), fb = fieldsOf(B);

  // 2^48 over a 16.16 height, multiplied by a 16.16 difference and shifted by 32, is again 16.16:
  // a height of 4.0 gives 2^30, and a difference of -4.0 then gives a slope of -65536, that is
  // -1.0.
  const std::int64_t inv = (std::int64_t{1} << 48) / (std::int64_t{B.y} - T.y);
  const std::int64_t slopeX = Wrap32(Mul64(std::int64_t{B.x} - T.x, inv) >> 32);
  Fields slope;
  each(slope, [&](auto f) { return Wrap32(Mul64(fb.*f - ft.*f, inv) >> 32); });

  const std::int64_t dyMid = std::int64_t{M.y} - T.y;
  // Where the long edge passes the middle vertex's y. If it meets the vertex, the area is zero and
  // invRow would divide by zero; otherwise the comparison tells which side the long edge is on.
  const std::int64_t c = Wrap32(T.x + (Mul64(slopeX, dyMid) >> 16));
  if (c == M.x) return;
  const bool longLeft = c < M.x;
  const std::int64_t invRow = (std::int64_t{1} << 48) / (std::int64_t{M.x} - c);
  Fields grad;
  // One horizontal gradient serves the whole triangle: the middle vertex's value minus the long
  // edge's at the same height, over the distance between them.
  each(grad, [&](auto f) {
    return Wrap32(Mul64(fm.*f - ft.*f - (Mul64(slope.*f, dyMid) >> 16), invRow) >> 32);
  });

  const std::int64_t d0 = rowTop - T.y;
  std::int64_t longX = Wrap32(T.x + (Mul64(slopeX, d0) >> 16));
  Fields longF;
  each(longF, [&](auto f) { return Wrap32(ft.*f + (Mul64(slope.*f, d0) >> 16)); });

  Dest dest{static_cast<std::uint8_t*>(bits), pitch, m.format};
  // longX and longF are shared by both calls and carry on from one to the next, so the upper half
  // must run before the lower. Only the short edge is passed in afresh.
  auto rows = [&](std::int64_t from, std::int64_t to, std::int64_t shortX, std::int64_t shortStep) {
    for (std::int64_t row = from; row < to; row += 65536) {
      const std::int64_t xl = longLeft ? longX : shortX;
      const std::int64_t xr = longLeft ? shortX : longX;
      const std::int64_t first = CeilFixed(xl), end = CeilFixed(xr);
      Fields q;
      each(q, [&](auto f) { return Wrap32(longF.*f + (Mul64(grad.*f, first - longX) >> 16)); });
      if (m.index & 1) {
        // Half a texel is taken off so that a coordinate at a texel's centre, such as 0.5, gives
        // that texel nearly all the weight.
        q.u = Wrap32(q.u - 0x8000);
        q.v = Wrap32(q.v - 0x8000);
      }
      for (std::int64_t px = first; px < end; px += 65536) {
        if (textured) {
          ShadeTextured(m, dest, px >> 16, row >> 16, q, *texture, *colour);
        } else {
          ShadeFill(m, dest, px >> 16, row >> 16, q);
        }
        each(q, [&](auto f) { return Wrap32(q.*f + grad.*f); });
      }
      longX = Wrap32(longX + slopeX);
      each(longF, [&](auto f) { return Wrap32(longF.*f + slope.*f); });
      shortX = Wrap32(shortX + shortStep);
    }
  };
  // Skipping a half without rows also avoids dividing by a zero dyMid.
  if (rowMid != rowTop) {
    const std::int64_t s = Wrap32(Mul64(std::int64_t{M.x} - T.x,
                                        (std::int64_t{1} << 48) / dyMid) >> 32);
    rows(rowTop, rowMid, Wrap32(T.x + (Mul64(s, d0) >> 16)), s);
  }
  if (rowBot != rowMid) {
    const std::int64_t s = Wrap32(Mul64(std::int64_t{B.x} - M.x,
                                        (std::int64_t{1} << 48) / (std::int64_t{B.y} - M.y)) >>
                                  32);
    rows(rowMid, rowBot, Wrap32(M.x + (Mul64(s, rowMid - M.y) >> 16)), s);
  }
}

}  // namespace Wexo::reference
