#include "swtri/SoftwareTriangleStrip.h"

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "graphics/IntConvert.h"
#include "graphics/MemoryImage.h"
#include "graphics/SoftwareTriangles.h"
#include "swtri/TriangleRasterizers.h"

namespace Wexo {

// Installed by the application as the drawing layer's strip function.
static_assert(std::is_same_v<decltype(&DrawTriangleStripSoftware), TriangleStripFunction>);

namespace {

// A triangle gains at most one vertex per clip stage when convex; even a polygon bent by float
// rounding at most doubles its crossings per stage (3, 4, 6, 9, 13 vertices and at most 20 new
// points over the four stages), so 64 entries never run out.
constexpr int kClipCapacity = 64;

// The intersection points of one triangle's clipping.
struct ClipVertexPool {
  TriangleVertex vertices[kClipCapacity];
  int count = 0;
  // A colour channel of an intersection that no int can hold (only from a non-finite
  // parameter, whose position is then not finite either) spoils the triangle.
  bool spoiled = false;
};

struct Polygon {
  const TriangleVertex* vertices[kClipCapacity + 1];
  int count = 0;
};

float Axis(const TriangleVertex& v, bool vertical) { return vertical ? v.mX : v.mY; }

// The point where the edge from outside vertex a toward inside vertex b crosses the bound.
// Always computed from the outside vertex, so an edge two triangles share is cut at the same
// point in both.
const TriangleVertex* Intersect(const TriangleVertex& a, const TriangleVertex& b, float bound,
                                bool vertical, ClipVertexPool& pool) {
  if (pool.count >= kClipCapacity) {
    pool.spoiled = true;
    return &a;
  }
  const float t = (bound - Axis(a, vertical)) / (Axis(b, vertical) - Axis(a, vertical));
  TriangleVertex& out = pool.vertices[pool.count++];
  // The coordinate on the bound is recomputed by the same formula, not set to the bound.
  out.mX = (b.mX - a.mX) * t + a.mX;
  out.mY = (b.mY - a.mY) * t + a.mY;
  out.mU = (b.mU - a.mU) * t + a.mU;
  out.mV = (b.mV - a.mV) * t + a.mV;
  std::uint32_t colour = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const int ca = static_cast<int>((a.mColor >> shift) & 0xFF);
    const int cb = static_cast<int>((b.mColor >> shift) & 0xFF);
    const float value = static_cast<float>(ca) + static_cast<float>(cb - ca) * t;
    int byte = 0;
    if (!TruncToInt(value, byte)) pool.spoiled = true;
    colour |= (static_cast<std::uint32_t>(byte) & 0xFF) << shift;
  }
  out.mColor = colour;
  return &out;
}

// One clip stage: keeps what lies on the inside of the bound (a vertex on the bound is inside)
// and adds the crossings.
void ClipPolygonEdge(const Polygon& in, Polygon& out, float bound, bool vertical, bool keepBelow,
                     ClipVertexPool& pool) {
  auto outside = [&](const TriangleVertex& v) {
    const float c = Axis(v, vertical);
    return keepBelow ? c > bound : c < bound;
  };
  out.count = 0;
  for (int i = 0; i < in.count; ++i) {
    if (out.count + 2 > kClipCapacity) {
      pool.spoiled = true;
      break;
    }
    const TriangleVertex& current = *in.vertices[i];
    const TriangleVertex& next = *in.vertices[(i + 1) % in.count];
    const bool currentOut = outside(current);
    const bool nextOut = outside(next);
    if (!currentOut) {
      out.vertices[out.count++] = &current;
      if (nextOut) out.vertices[out.count++] = Intersect(next, current, bound, vertical, pool);
    } else if (!nextOut) {
      out.vertices[out.count++] = Intersect(current, next, bound, vertical, pool);
    }
  }
  out.vertices[out.count] = nullptr;
}

bool Finite(const TriangleVertex& v) { return std::isfinite(v.mX) && std::isfinite(v.mY); }

// 16.16 of a float, truncated toward zero; false when it does not fit.
bool ToFixed(float value, std::int32_t& out) {
  int result = 0;
  if (!TruncToInt(static_cast<double>(value * 65536.0f), result)) return false;
  out = result;
  return true;
}

}  // namespace

void DrawTriangleStripSoftware(const Rect& clip, const Color& colour,
                               const TriangleVertex* vertices, int count, MemoryImage* texture,
                               void* bits, int pitch, int format, bool bilinear,
                               bool vertexColours) {
  const float left = static_cast<float>(clip.mX);
  const float right = static_cast<float>(std::int64_t{clip.mX} + clip.mWidth);
  const float top = static_cast<float>(clip.mY);
  const float bottom = static_cast<float>(std::int64_t{clip.mY} + clip.mHeight);

  const bool modulate = colour != Color::White;
  if (texture != nullptr) texture->ScanAlphaUsage();
  const bool textured = texture != nullptr;
  const bool blend =
      textured && (texture->mHasPartialAlpha || texture->mHasClearPixels || bilinear);
  const RasterColor rasterColour{colour.mAlpha, colour.mRed, colour.mGreen, colour.mBlue};
  if (count < 3 || vertices == nullptr) return;
  // An empty rectangle holds no pixel.
  if (clip.mWidth <= 0 || clip.mHeight <= 0) return;

  const float texWidth = textured ? static_cast<float>(texture->GetWidth()) : 0.0f;
  const float texHeight = textured ? static_cast<float>(texture->GetHeight()) : 0.0f;

  ClipVertexPool pool;
  RasterVertex records[kClipCapacity];
  bool swapLastTwo = false;
  for (int i = 3; i <= count; ++i) {
    const TriangleVertex* a = &vertices[i - 3];
    const TriangleVertex* b = &vertices[i - 2];
    const TriangleVertex* c = &vertices[i - 1];
    if (swapLastTwo) std::swap(b, c);
    swapLastTwo = !swapLastTwo;
    // A NaN passes every inside test and would reach the fixed-point conversion.
    if (!Finite(*a) || !Finite(*b) || !Finite(*c)) continue;

    pool.count = 0;
    pool.spoiled = false;
    Polygon lists[2];
    lists[0].vertices[0] = a;
    lists[0].vertices[1] = b;
    lists[0].vertices[2] = c;
    lists[0].vertices[3] = nullptr;
    lists[0].count = 3;
    ClipPolygonEdge(lists[0], lists[1], left, true, false, pool);
    if (lists[1].count < 3) continue;
    ClipPolygonEdge(lists[1], lists[0], right, true, true, pool);
    if (lists[0].count < 3) continue;
    ClipPolygonEdge(lists[0], lists[1], top, false, false, pool);
    if (lists[1].count < 3) continue;
    ClipPolygonEdge(lists[1], lists[0], bottom, false, true, pool);
    const Polygon& polygon = lists[0];
    if (polygon.count < 3 || pool.spoiled) continue;

    bool convertible = true;
    for (int k = 0; k < polygon.count && convertible; ++k) {
      const TriangleVertex& v = *polygon.vertices[k];
      if (!Finite(v)) {
        convertible = false;
        break;
      }
      // A recomputed crossing can stray a rounding step past its bound; keeping every point
      // in the closed rectangle keeps every pixel inside it.
      const float x = std::fmin(std::fmax(v.mX, left), right);
      const float y = std::fmin(std::fmax(v.mY, top), bottom);
      RasterVertex& r = records[k];
      r = RasterVertex{};
      convertible = ToFixed(x, r.x) && ToFixed(y, r.y);
      if (textured) {
        convertible = convertible && ToFixed(v.mU * texWidth, r.u) && ToFixed(v.mV * texHeight, r.v);
      }
      if (vertexColours) {
        r.a = static_cast<std::int32_t>((v.mColor >> 24) << 16);
        r.r = static_cast<std::int32_t>(((v.mColor >> 16) & 0xFF) << 16);
        r.g = static_cast<std::int32_t>(((v.mColor >> 8) & 0xFF) << 16);
        r.b = static_cast<std::int32_t>((v.mColor & 0xFF) << 16);
      }
    }
    if (!convertible) continue;

    RasterTexture rasterTexture{};
    if (textured) {
      const int width = texture->GetWidth();
      const int height = texture->GetHeight();
      const std::uint32_t* texels = texture->GetPixels();
      int log2 = 0;
      while (log2 < 31 && (std::int64_t{2} << log2) <= width) ++log2;
      rasterTexture.texels = texels;
      rasterTexture.shift = 16 - log2;
      rasterTexture.uLimit = static_cast<std::int32_t>(static_cast<std::uint32_t>(width - 1) << 16);
      rasterTexture.vLimit = static_cast<std::int32_t>(static_cast<std::uint32_t>(height - 1) << 16);
      rasterTexture.width = width;
      rasterTexture.height = height;
      rasterTexture.count = texels != nullptr && width > 0 && height > 0
                                ? static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height)
                                : 0u;
    }

    const std::uint32_t rowPitch = static_cast<std::uint32_t>(pitch);
    // The clipped polygon is drawn as the fan (0, k - 1, k); record 0 stays in place.
    SelectTriangleRasterizer(textured, vertexColours, modulate, blend, records, bits, rowPitch,
                             &rasterTexture, &rasterColour, format, bilinear);
    for (int k = 3; k < polygon.count; ++k) {
      records[1] = records[k - 1];
      records[2] = records[k];
      SelectTriangleRasterizer(textured, vertexColours, modulate, blend, records, bits, rowPitch,
                               &rasterTexture, &rasterColour, format, bilinear);
    }
  }
}

}  // namespace Wexo
