/*
 * Cuts polygons against one limit at a time, in the Sutherland-Hodgman manner, blending position,
 * texture coordinates and colours where an edge crosses. ClipEdge handles one edge, ClipPolygon
 * runs it round the closed polygon, and the exported clip functions mostly just fix the vertex
 * type and the side. A pass appends to its output without emptying it, so code that chains passes
 * swaps two lists and sets the next target's count to 0 first. ClipAndDrawPolygon chains four
 * passes for a rectangle and sends what is left to the device.
 */
#include "display/D3DClip.h"

#include <cstdint>

#include "display/D3DInterface.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

// Each channel moves by its own rounded share of the difference. The sums are taken on
// unsigned words: with t in [0, 1] every channel stays within 0-255, and a wild t (from a
// non-finite coordinate, whose vertex the device drops anyway) only gives a wrong colour.
std::uint32_t LerpChannels(std::uint32_t a, std::uint32_t b, float t, int channels) {
  std::uint32_t result = 0;
  for (int i = 0; i < channels; ++i) {
    const int shift = 8 * i;
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    const float d = t * static_cast<float>(ca - cb);
    // With a = 0, b = 255 and t = 0.5, d is -127.5 and rounds to -128; added to 255 as an unsigned
    // word it wraps round to 127.
    const std::uint32_t channel =
        static_cast<std::uint32_t>(cb) + static_cast<std::uint32_t>(RoundHalfEven(d));
    result |= channel << shift;
  }
  return result;
}

std::uint32_t LerpDiffuse(std::uint32_t a, std::uint32_t b, float t) {
  if (a == b) return b;
  return LerpChannels(a, b, t, 4);
}

std::uint32_t LerpSpecular(std::uint32_t a, std::uint32_t b, float t) {
  if (a == b) return b;
  return LerpChannels(a, b, t, 3) | 0xFF000000u;
}

float Lerp(float a, float b, float t) { return b + t * (a - b); }

template <typename Vertex>
float Component(const Vertex& v, int component) {
  switch (component) {
    case CLIP_X: return v.mX;
    case CLIP_Y: return v.mY;
    case CLIP_Z: return v.mZ;
    case CLIP_TU: return v.mTu;
    case CLIP_TV: return v.mTv;
    default: return 0.0f;
  }
}

// NaN fails every comparison, so testing for "outside" leaves it inside on both sides.
bool OutsideMin(float value, float limit) { return value < limit; }
bool OutsideMax(float value, float limit) { return value >= limit; }

template <typename Vertex>
Vertex Interpolate(const Vertex& a, const Vertex& b, float t);

template <>
TLVertex Interpolate(const TLVertex& a, const TLVertex& b, float t) {
  TLVertex out;
  LerpTLVertex(a, b, out, t);
  return out;
}

template <>
TLVertex2 Interpolate(const TLVertex2& a, const TLVertex2& b, float t) {
  TLVertex2 out;
  LerpTLVertex2(a, b, out, t);
  return out;
}

template <bool kMin, typename Vertex>
void ClipEdge(VertexList<Vertex>& out, int component, const Vertex& s, const Vertex& e,
              float limit) {
  const float sc = Component(s, component);
  const float ec = Component(e, component);
  const bool sOut = kMin ? OutsideMin(sc, limit) : OutsideMax(sc, limit);
  const bool eOut = kMin ? OutsideMin(ec, limit) : OutsideMax(ec, limit);
  if (sOut && eOut) return;
  // One end in and one out means sc and ec differ, so the divisor is not zero. Limit 15 on an edge
  // from 10 to 30 gives t = 0.25, and since Interpolate counts from its second argument, e is
  // passed first: 10 + 0.25 * 20 = 15.
  if (sOut != eOut) {
    const float t = (limit - sc) / (ec - sc);
    // The crossing is appended without a test of its own, so a Max pass can leave points on the
    // limit itself. An edge that comes from outside and ends exactly on a Min limit gives two
    // equal points, the crossing and e.
    out.Append(Interpolate(e, s, t));
  }
  if (!eOut) out.Append(e);
}

// in and out must be two lists: Append may move a list's storage while s and e still refer into
// it.
template <bool kMin, typename Vertex>
void ClipPolygon(const VertexList<Vertex>& in, int component, float limit,
                 VertexList<Vertex>& out) {
  const int n = in.mCount;
  if (n < 2) return;
  // Each edge adds its end point, so starting with the closing edge keeps the order: a triangle
  // left whole comes out as 0, 1, 2.
  ClipEdge<kMin>(out, component, in[n - 1], in[0], limit);
  for (int i = 0; i + 1 < n; ++i) ClipEdge<kMin>(out, component, in[i], in[i + 1], limit);
}

// Four passes, an even number, bring the result back into list. A triangle gains at most one
// vertex a pass, so it ends with 7 at most, well inside the lists' inline room.
template <typename Vertex>
void ClipToUnitUV(VertexList<Vertex>& list) {
  VertexList<Vertex> other;
  ClipPolygon<true>(list, CLIP_TU, 0.0f, other);
  list.mCount = 0;
  ClipPolygon<true>(other, CLIP_TV, 0.0f, list);
  other.mCount = 0;
  ClipPolygon<false>(list, CLIP_TU, 1.0f, other);
  list.mCount = 0;
  ClipPolygon<false>(other, CLIP_TV, 1.0f, list);
}

}  // namespace

TLVertex& LerpTLVertex(const TLVertex& a, const TLVertex& b, TLVertex& out, float t) {
  // out may be b but not a: this assignment would overwrite a before it is read.
  out = b;
  out.mX = Lerp(a.mX, b.mX, t);
  out.mY = Lerp(a.mY, b.mY, t);
  out.mTu = Lerp(a.mTu, b.mTu, t);
  out.mTv = Lerp(a.mTv, b.mTv, t);
  out.mDiffuse = LerpDiffuse(a.mDiffuse, b.mDiffuse, t);
  out.mSpecular = LerpSpecular(a.mSpecular, b.mSpecular, t);
  return out;
}

TLVertex2& LerpTLVertex2(const TLVertex2& a, const TLVertex2& b, TLVertex2& out, float t) {
  out = b;
  out.mX = Lerp(a.mX, b.mX, t);
  out.mY = Lerp(a.mY, b.mY, t);
  out.mTu = Lerp(a.mTu, b.mTu, t);
  out.mTv = Lerp(a.mTv, b.mTv, t);
  // The second pair is blended too, so it stays in step with the first although no pass compares
  // it with a limit.
  out.mTu2 = Lerp(a.mTu2, b.mTu2, t);
  out.mTv2 = Lerp(a.mTv2, b.mTv2, t);
  out.mDiffuse = LerpDiffuse(a.mDiffuse, b.mDiffuse, t);
  out.mSpecular = LerpSpecular(a.mSpecular, b.mSpecular, t);
  return out;
}

void ClipEdgeMin(TLVertexList& out, int component, const TLVertex& s, const TLVertex& e,
                 float limit) {
  ClipEdge<true>(out, component, s, e, limit);
}

void ClipEdgeMax(TLVertexList& out, int component, const TLVertex& s, const TLVertex& e,
                 float limit) {
  ClipEdge<false>(out, component, s, e, limit);
}

void ClipEdgeMin2(TLVertexList2& out, int component, const TLVertex2& s, const TLVertex2& e,
                  float limit) {
  ClipEdge<true>(out, component, s, e, limit);
}

void ClipEdgeMax2(TLVertexList2& out, int component, const TLVertex2& s, const TLVertex2& e,
                  float limit) {
  ClipEdge<false>(out, component, s, e, limit);
}

void ClipPolygonMin(const TLVertexList& in, int component, float limit, TLVertexList& out) {
  ClipPolygon<true>(in, component, limit, out);
}

void ClipPolygonMax(const TLVertexList& in, int component, float limit, TLVertexList& out) {
  ClipPolygon<false>(in, component, limit, out);
}

void ClipPolygonMin2(const TLVertexList2& in, int component, float limit, TLVertexList2& out) {
  ClipPolygon<true>(in, component, limit, out);
}

void ClipPolygonMax2(const TLVertexList2& in, int component, float limit, TLVertexList2& out) {
  ClipPolygon<false>(in, component, limit, out);
}

void ClipPolygonToUnitUV(TLVertexList& list) { ClipToUnitUV(list); }

void ClipPolygonToUnitUV2(TLVertexList2& list) { ClipToUnitUV(list); }

void ClipAndDrawPolygon(const Rect& clipRect, const TLVertexList& list,
                        w32::IDirect3DDevice7* device) {
  TLVertexList a;
  TLVertexList b;
  a.Reserve(list.mCount);
  for (int i = 0; i < list.mCount; ++i) a.Append(list[i]);

  // Edges are summed in 64 bits: a rectangle near the int range must not overflow.
  const float left = static_cast<float>(clipRect.mX);
  const float top = static_cast<float>(clipRect.mY);
  const float right =
      static_cast<float>(static_cast<std::int64_t>(clipRect.mX) + clipRect.mWidth);
  const float bottom =
      static_cast<float>(static_cast<std::int64_t>(clipRect.mY) + clipRect.mHeight);

  // A width of 20 at x = 10 keeps 10 to 30. The passes alternate between a and b, each target
  // emptied before it is filled again, and end in a.
  ClipPolygonMin(a, CLIP_X, left, b);
  a.mCount = 0;
  ClipPolygonMin(b, CLIP_Y, top, a);
  b.mCount = 0;
  ClipPolygonMax(a, CLIP_X, right, b);
  a.mCount = 0;
  ClipPolygonMax(b, CLIP_Y, bottom, a);

  // A polygon wholly outside the rectangle arrives here empty.
  if (a.mCount < 3 || device == nullptr) return;
  D3DInterface::CheckResult(
      "DrawPrimitive (Tri) 2",
      device->DrawPrimitive(w32::D3DPT_TRIANGLEFAN, kFvfTLVertex, a.mData,
                            static_cast<w32::DWORD>(a.mCount), 0));
}

}  // namespace Wexo
