// The polygon clipper of the 3D renderer: edge rule, polygon passes, colour interpolation, the
// vertex lists' growth, and the clip-and-draw of a polygon against a rectangle.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "display/D3DClip.h"
#include "display/D3DInterface.h"
#include "platform/dx/results.h"
#include "tests/support/CountingNew.h"

namespace {

using namespace Wexo;

// Drives the clipper with hand-made polygons and compares the vertices that come out. V, Fill and
// Points turn x, y pairs into vertex lists and back, so that expected shapes can be written as
// plain coordinates. Single passes are checked first, then the blend of two vertices, the cut to
// the unit square of texture coordinates, the growth of the lists, and last the draw, where
// FanDevice takes the place of the 3D device and records each fan it receives. Passes append to
// their output, so a list that is reused needs mCount set to 0 in between.
TLVertex V(float x, float y, float tu = 0, float tv = 0, std::uint32_t diffuse = 0xFFFFFFFF,
           std::uint32_t specular = 0) {
  return TLVertex{x, y, 0.0f, 1.0f, diffuse, specular, tu, tv};
}

using XY = std::pair<float, float>;

void Fill(TLVertexList& list, const std::vector<XY>& points) {
  list.mCount = 0;
  for (auto [x, y] : points) list.Append(V(x, y));
}

std::vector<XY> Points(const TLVertexList& list) {
  std::vector<XY> out;
  for (int i = 0; i < list.mCount; ++i) out.emplace_back(list[i].mX, list[i].mY);
  return out;
}

// Each value picks a function and a component: the min passes keep value >= limit, the max passes
// keep value < limit.
enum class Pass { kMinX, kMaxX, kMinY, kMaxY };

struct PassCase {
  const char* name;
  std::vector<XY> in;
  Pass pass;
  float limit;
  std::vector<XY> out;
};

TEST(D3DClip, PolygonPassesFollowTheEdgeRule) {
  const std::vector<XY> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // Edges are taken from the closing one, last vertex to first. An edge whose ends lie on
  // different sides adds its crossing, and then its end vertex is added if it is inside. For y < 4
  // on the square, the edge (0, 10) to (0, 0) gives (0, 4) and (0, 0), the next gives (10, 0), and
  // the one to (10, 10) gives (10, 4). The order of the results counts. A lone vertex gives
  // nothing, even inside the limit.
  const PassCase cases[] = {
      {"square cut at x < 5", square, Pass::kMaxX, 5, {{0, 0}, {5, 0}, {5, 10}, {0, 10}}},
      // The closing edge lies wholly outside, so the first edge's crossing leads.
      {"square cut at x >= 5", square, Pass::kMinX, 5, {{5, 0}, {10, 0}, {10, 10}, {5, 10}}},
      // Here the closing edge enters, so its crossing comes first.
      {"square cut at y < 4", square, Pass::kMaxY, 4, {{0, 4}, {0, 0}, {10, 0}, {10, 4}}},
      {"square cut at y >= 4", square, Pass::kMinY, 4, {{0, 4}, {10, 4}, {10, 10}, {0, 10}}},
      {"empty polygon", {}, Pass::kMinX, 0, {}},
      {"one vertex", {{3, 3}}, Pass::kMaxX, 100, {}},
      {"two vertices as a closed pair", {{0, 0}, {10, 0}}, Pass::kMaxX, 5,
       {{5, 0}, {0, 0}, {5, 0}}},
      {"wholly inside keeps order", {{1, 2}, {3, 4}, {0, 5}}, Pass::kMaxY, 6,
       {{1, 2}, {3, 4}, {0, 5}}},
      {"wholly outside", {{1, 2}, {3, 4}, {0, 5}}, Pass::kMinX, 10, {}},
      {"vertex on a min limit passes once", {{5, 5}, {10, 0}, {10, 10}}, Pass::kMinX, 5,
       {{5, 5}, {10, 0}, {10, 10}}},
      {"vertex on a max limit becomes two crossings", {{0, 0}, {10, 5}, {0, 10}}, Pass::kMaxX,
       10, {{0, 0}, {10, 5}, {10, 5}, {0, 10}}},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    TLVertexList in;
    Fill(in, c.in);
    TLVertexList out;
    out.Append(V(-1, -1));  // the pass appends: what was there stays
    switch (c.pass) {
      case Pass::kMinX: ClipPolygonMin(in, CLIP_X, c.limit, out); break;
      case Pass::kMaxX: ClipPolygonMax(in, CLIP_X, c.limit, out); break;
      case Pass::kMinY: ClipPolygonMin(in, CLIP_Y, c.limit, out); break;
      case Pass::kMaxY: ClipPolygonMax(in, CLIP_Y, c.limit, out); break;
    }
    std::vector<XY> expected = {{-1, -1}};
    expected.insert(expected.end(), c.out.begin(), c.out.end());
    EXPECT_EQ(Points(out), expected);
    EXPECT_EQ(Points(in), c.in);  // the input is not changed
  }
}

TEST(D3DClip, ComponentsSelectTheComparedValue) {
  // Vertex A is highest in y and tu, B in x and tv, C lies between; z is 0 everywhere.
  TLVertexList in;
  in.Append(TLVertex{0, 10, 0.0f, 1, 0, 0, 0.9f, 0.1f});  // A
  in.Append(TLVertex{10, 0, 0.0f, 1, 0, 0, 0.1f, 0.9f});  // B
  in.Append(TLVertex{5, 5, 0.0f, 1, 0, 0, 0.5f, 0.5f});   // C
  struct Case {
    int component;
    float limit;
    int count;
    int kept;  // the input vertex that survives as output vertex 1, or -1
  };
  // For x at 7.5 only B is inside: the edge from A adds a crossing, then B, and the edge to C adds
  // another, hence count 3 with B as output vertex 1. Component 7 matches no field and compares as
  // 0, so limit 0 keeps the three vertices and 0.5 keeps none.
  const Case cases[] = {
      {CLIP_X, 7.5f, 3, 1},  {CLIP_Y, 7.5f, 3, 0},  {CLIP_TU, 0.7f, 3, 0},
      {CLIP_TV, 0.7f, 3, 1}, {CLIP_X, 20, 0, -1},   {CLIP_Z, 0, 3, -1},
      {CLIP_Z, 1, 0, -1},    {7, 0, 3, -1},         {7, 0.5f, 0, -1},
      {-1, 0.5f, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "component " << c.component << " limit " << c.limit);
    TLVertexList out;
    ClipPolygonMin(in, c.component, c.limit, out);
    ASSERT_EQ(out.mCount, c.count);
    if (c.kept >= 0) {
      EXPECT_EQ(out[1].mX, in[c.kept].mX);
      EXPECT_EQ(out[1].mY, in[c.kept].mY);
    }
  }
}

TEST(D3DClip, ValuesThatDoNotCompareCountAsInside) {
  // Ordered comparisons with NaN are false, so the passes have to ask whether a vertex is outside.
  // Asking whether it is inside would drop it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TLVertexList in;
  in.Append(V(nan, 0));
  in.Append(V(1, 0));
  in.Append(V(2, 1));
  TLVertexList out;
  ClipPolygonMin(in, CLIP_X, 0, out);
  EXPECT_EQ(out.mCount, 3);
  out.mCount = 0;
  ClipPolygonMax(in, CLIP_X, 10, out);
  EXPECT_EQ(out.mCount, 3);
}

TEST(D3DClip, InterpolationRoundsColoursHalfToEven) {
  struct Case {
    const char* name;
    std::uint32_t aDiffuse, bDiffuse, aSpecular, bSpecular;
    float t;
    std::uint32_t diffuse, specular;
  };
  // Diffuse blends its four channels, alpha included. Specular blends three and gets alpha 0xFF,
  // unless both words are equal, in which case the word is kept whole. For 0x40302010 at 0.25 the
  // channels are 64, 48, 32 and 16, and a quarter of each gives 0x100C0804.
  const Case cases[] = {
      // Red 0 -> 255 at 0.5: 127.5 goes to the even 128; 1 -> 4: 1 + round(1.5) = 3.
      {"red 0 to 255", 0xFFFF0000, 0xFF000000, 0, 0, 0.5f, 0xFF800000, 0},
      {"blue 1 to 4", 0x00000004, 0x00000001, 0, 0, 0.5f, 0x00000003, 0},
      {"green 0 to 1 at a half", 0x00000100, 0x00000000, 0, 0, 0.5f, 0x00000000, 0},
      {"each channel on its own", 0x40302010, 0x00000000, 0, 0, 0.25f, 0x100C0804, 0},
      {"falling channel", 0x000000FF, 0x00000000, 0, 0, 0.75f, 0x000000BF, 0},
      {"equal words kept with their alpha", 0x12345678, 0x12345678, 0x00ABCDEF, 0x00ABCDEF,
       0.3f, 0x12345678, 0x00ABCDEF},
      {"unequal specular gets alpha 0xFF", 0, 0, 0x00000010, 0x00000000, 0.5f, 0,
       0xFF000008},
      {"specular alpha is not interpolated", 0, 0, 0x80FFFFFF, 0x00FFFFFF, 1.0f, 0,
       0xFFFFFFFF},
      {"t 0 is the start", 0xFFFFFFFF, 0x01020304, 0, 0, 0.0f, 0x01020304, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // b is the start and a the end: t = 0 gives b, and at t = 0.25 x is 10 * 0.25 = 2.5.
    TLVertex a = V(10, 20, 1, 1, c.aDiffuse, c.aSpecular);
    TLVertex b = V(0, 0, 0, 0, c.bDiffuse, c.bSpecular);
    // These differ from the 0 and 1 that V sets in b, so a result that took z or rhw from a would
    // fail.
    a.mZ = 0.75f;
    a.mRhw = 0.5f;
    TLVertex out{};
    TLVertex& r = LerpTLVertex(a, b, out, c.t);
    EXPECT_EQ(&r, &out);
    EXPECT_EQ(out.mDiffuse, c.diffuse);
    EXPECT_EQ(out.mSpecular, c.specular);
    EXPECT_FLOAT_EQ(out.mX, 10 * c.t);
    EXPECT_FLOAT_EQ(out.mY, 20 * c.t);
    EXPECT_FLOAT_EQ(out.mTu, c.t);
    EXPECT_EQ(out.mZ, 0.0f);  // z and rhw are the start's
    EXPECT_EQ(out.mRhw, 1.0f);

    TLVertex2 a2{10, 20, 0.75f, 0.5f, c.aDiffuse, c.aSpecular, 1, 1, 4, 8};
    TLVertex2 b2{0, 0, 0, 1, c.bDiffuse, c.bSpecular, 0, 0, 2, 0};
    TLVertex2 out2{};
    LerpTLVertex2(a2, b2, out2, c.t);
    EXPECT_EQ(out2.mDiffuse, c.diffuse);
    EXPECT_EQ(out2.mSpecular, c.specular);
    EXPECT_FLOAT_EQ(out2.mTu2, 2 + 2 * c.t);
    EXPECT_FLOAT_EQ(out2.mTv2, 8 * c.t);
    EXPECT_EQ(out2.mRhw, 1.0f);
  }
}

TEST(D3DClip, CrossingPointsKeepEqualDiffuseWords) {
  TLVertexList in;
  in.Append(V(0, 0, 0, 0, 0x80123456, 0x00000000));
  in.Append(V(10, 0, 0, 0, 0x80123456, 0x00000040));
  in.Append(V(10, 10, 0, 0, 0x80123456, 0x00000040));
  TLVertexList out;
  // Only vertex 0 is inside x < 5, and both crossings lie halfway along their edges. Their
  // specular is half of 0x40, which is 0x20, with alpha 0xFF, while the vertex itself keeps its
  // word 0.
  ClipPolygonMax(in, CLIP_X, 5, out);
  ASSERT_EQ(out.mCount, 3);
  // (5, 5) comes from the closing edge, (5, 0) from the first.
  for (int i = 0; i < out.mCount; ++i) EXPECT_EQ(out[i].mDiffuse, 0x80123456u);
  EXPECT_EQ(out[0].mSpecular, 0xFF000020u);
  EXPECT_EQ(out[1].mSpecular, 0x00000000u);
  EXPECT_EQ(out[2].mSpecular, 0xFF000020u);
}

TEST(D3DClip, UnitSquareOfTextureCoordinates) {
  // A triangle over two pieces: tu from -0.5 to 1.5. What is left lies within [0, 1) x [0, 1).
  TLVertexList list;
  list.Append(V(0, 0, -0.5f, 0.25f));
  list.Append(V(100, 0, 1.5f, 0.25f));
  list.Append(V(50, 50, 0.5f, 0.75f));
  ClipPolygonToUnitUV(list);
  ASSERT_GE(list.mCount, 3);
  for (int i = 0; i < list.mCount; ++i) {
    EXPECT_GE(list[i].mTu, 0.0f);
    EXPECT_LE(list[i].mTu, 1.0f);
    // x follows tu along the cut edges: x = 50 * (tu + 0.5).
    EXPECT_NEAR(list[i].mX, 50 * (list[i].mTu + 0.5f), 1e-3f);
  }

  // The two-texture form cuts on the first pair and carries the second pair along.
  TLVertexList2 list2;
  list2.Append(TLVertex2{0, 0, 0, 1, 0, 0, -1.0f, 0.5f, 0, 10});
  list2.Append(TLVertex2{10, 0, 0, 1, 0, 0, 1.0f, 0.5f, 1, 10});
  list2.Append(TLVertex2{10, 10, 0, 1, 0, 0, 1.0f, 0.9f, 1, 20});
  ClipPolygonToUnitUV2(list2);
  ASSERT_GE(list2.mCount, 3);
  for (int i = 0; i < list2.mCount; ++i) {
    EXPECT_GE(list2[i].mTu, 0.0f);
    EXPECT_LE(list2[i].mTu, 1.0f);  // crossing points lie on the limit
    EXPECT_NEAR(list2[i].mTu2, list2[i].mX / 10, 1e-5f);
  }

  // A polygon of one vertex or wholly outside leaves the list empty.
  TLVertexList one;
  one.Append(V(0, 0, 0.5f, 0.5f));
  ClipPolygonToUnitUV(one);
  EXPECT_EQ(one.mCount, 0);
  TLVertexList outside;
  // A tu of exactly 1 is outside, since the upper limit is excluded.
  outside.Append(V(0, 0, 1.0f, 0));
  outside.Append(V(1, 0, 2.0f, 0));
  outside.Append(V(1, 1, 2.0f, 1));
  ClipPolygonToUnitUV(outside);
  EXPECT_EQ(outside.mCount, 0);
}

TEST(D3DClip, ListsDoubleTheirRoomPastOneHundred) {
  TLVertexList list;
  EXPECT_EQ(list.mCapacity, 100);
  EXPECT_EQ(list.mData, list.mInline);
  // The first 100 vertices fit the array inside the list; the next one moves them to a block of
  // 200, and the loop below shows that the old ones went along.
  for (int i = 0; i < 150; ++i) list.Append(V(static_cast<float>(i), 0));
  EXPECT_EQ(list.mCapacity, 200);
  EXPECT_NE(list.mData, list.mInline);
  for (int i = 0; i < 150; ++i) ASSERT_EQ(list[i].mX, static_cast<float>(i));
  list.mCount = 0;  // emptied, the room stays
  EXPECT_EQ(list.mCapacity, 200);
  list.Reserve(50);
  EXPECT_EQ(list.mCapacity, 200);

  // A 150-gon (a circle) cut in half is appended whole into a list that has to grow.
  TLVertexList circle;
  for (int i = 0; i < 150; ++i) {
    const double a = 2 * 3.14159265358979 * i / 150;
    circle.Append(V(static_cast<float>(100 * std::cos(a)), static_cast<float>(100 * std::sin(a))));
  }
  TLVertexList half;
  // The limit of 1000 lies beyond the radius of 100, so no vertex is cut off and all 150 come out.
  // Since 150 is more than 100 but not more than 200, one doubling is enough.
  ClipPolygonMax(circle, CLIP_X, 1000, half);
  EXPECT_EQ(half.mCapacity, 200);
  ASSERT_EQ(half.mCount, 150);
  // The closing edge comes first: vertex 0 first, then 1 ...
  for (int i = 0; i < 150; ++i) ASSERT_EQ(half[i].mX, circle[i].mX);
}

// A device that keeps the fans it is given.
class FanDevice final : public w32::IDirect3DDevice7 {
 public:
  w32::HRESULT QueryInterface(w32::REFIID, void**) override { return w32::E_NOINTERFACE; }
  w32::ULONG AddRef() override { return 1; }
  w32::ULONG Release() override { return 1; }
  w32::HRESULT GetCaps(w32::D3DDEVICEDESC7*) override { return w32::DD_OK; }
  w32::HRESULT EnumTextureFormats(w32::LPD3DENUMPIXELFORMATSCALLBACK, void*) override {
    return w32::DD_OK;
  }
  w32::HRESULT BeginScene() override { return w32::DD_OK; }
  w32::HRESULT EndScene() override { return w32::DD_OK; }
  w32::HRESULT SetRenderTarget(w32::IDirectDrawSurface7*, w32::DWORD) override {
    return w32::DD_OK;
  }
  w32::HRESULT GetRenderTarget(w32::IDirectDrawSurface7**) override { return w32::DD_OK; }
  w32::HRESULT Clear(w32::DWORD, w32::D3DRECT*, w32::DWORD, w32::D3DCOLOR, w32::D3DVALUE,
                     w32::DWORD) override {
    return w32::DD_OK;
  }
  w32::HRESULT SetViewport(w32::D3DVIEWPORT7*) override { return w32::DD_OK; }
  w32::HRESULT GetViewport(w32::D3DVIEWPORT7*) override { return w32::DD_OK; }
  w32::HRESULT SetRenderState(w32::D3DRENDERSTATETYPE, w32::DWORD) override { return w32::DD_OK; }
  w32::HRESULT GetRenderState(w32::D3DRENDERSTATETYPE, w32::DWORD*) override { return w32::DD_OK; }
  w32::HRESULT SetTextureStageState(w32::DWORD, w32::D3DTEXTURESTAGESTATETYPE,
                                    w32::DWORD) override {
    return w32::DD_OK;
  }
  w32::HRESULT GetTextureStageState(w32::DWORD, w32::D3DTEXTURESTAGESTATETYPE,
                                    w32::DWORD*) override {
    return w32::DD_OK;
  }
  w32::HRESULT SetTexture(w32::DWORD, w32::IDirectDrawSurface7*) override { return w32::DD_OK; }
  // Copies the positions, because the vertices belong to the caller, and then answers with result,
  // so a test can make the draw fail.
  w32::HRESULT DrawPrimitive(w32::D3DPRIMITIVETYPE type, w32::DWORD fvf, void* vertices,
                             w32::DWORD count, w32::DWORD flags) override {
    EXPECT_EQ(type, w32::D3DPT_TRIANGLEFAN);
    EXPECT_EQ(fvf, 0x1C4u);
    EXPECT_EQ(flags, 0u);
    const auto* v = static_cast<const TLVertex*>(vertices);
    fans.emplace_back();
    for (w32::DWORD i = 0; i < count; ++i) fans.back().emplace_back(v[i].mX, v[i].mY);
    return result;
  }

  std::vector<std::vector<XY>> fans;
  w32::HRESULT result = w32::DD_OK;
};

TEST(D3DClip, ClipAndDrawKeepsTheHalfOpenRectangle) {
  struct Case {
    const char* name;
    std::vector<XY> polygon;
    std::vector<std::vector<XY>> fans;
  };
  const Rect clip(10, 20, 30, 40);  // 10 <= x < 40, 20 <= y < 60
  // In the four-sided case the order of the wanted vertices shows that x is cut before y. The x
  // passes leave (10, 0), (40, 0), (40, 70), (10, 70); y >= 20 turns this into (10, 20), (40, 20),
  // (40, 70), (10, 70); y < 60 then starts with the closing edge's crossing (10, 60). Cutting y
  // first would start the fan at (40, 60). Two vertices inside the rectangle draw nothing, since a
  // fan needs three.
  const Case cases[] = {
      {"inside", {{15, 25}, {35, 25}, {35, 55}}, {{{15, 25}, {35, 25}, {35, 55}}}},
      {"left and top edges are inside", {{10, 20}, {30, 20}, {10, 50}},
       {{{10, 20}, {30, 20}, {10, 50}}}},
      {"cut on all four sides", {{0, 0}, {50, 0}, {50, 70}, {0, 70}},
       {{{10, 60}, {10, 20}, {40, 20}, {40, 60}}}},
      {"wholly outside", {{50, 0}, {60, 0}, {60, 10}}, {}},
      {"two vertices", {{15, 25}, {35, 25}}, {}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FanDevice device;
    TLVertexList list;
    Fill(list, c.polygon);
    ClipAndDrawPolygon(clip, list, &device);
    EXPECT_EQ(device.fans, c.fans);
    // The caller's list stays as it was, unlike with ClipPolygonToUnitUV, which changes the list
    // it is given.
    EXPECT_EQ(Points(list), c.polygon);
  }
}

TEST(D3DClip, ClipAndDrawRecordsAFailedDraw) {
  FanDevice device;
  device.result = w32::D3DERR_INVALIDVERTEXFORMAT;
  TLVertexList list;
  Fill(list, {{0, 0}, {5, 0}, {0, 5}});
  // The error text is global, so an older message could satisfy the check; clearing it again at
  // the end keeps it from later tests.
  gD3DLastError.clear();
  ClipAndDrawPolygon(Rect(0, 0, 10, 10), list, &device);
  EXPECT_EQ(gD3DLastError, "DrawPrimitive (Tri) 2: D3DERR_INVALIDVERTEXFORMAT");
  gD3DLastError.clear();
}

TEST(D3DClip, ClippingAllocatesNothingUpToOneHundredVertices) {
  TLVertexList polygon;
  TLVertexList2 polygon2;
  // Texture coordinates run from -0.5 to 1.5, so the unit square cuts this circle on four sides. A
  // cut through a convex polygon adds at most one vertex net, so 60 grows to 64 at most and stays
  // within the room of 100.
  for (int i = 0; i < 60; ++i) {
    const double a = 2 * 3.14159265358979 * i / 60;
    const float x = static_cast<float>(std::cos(a));
    const float y = static_cast<float>(std::sin(a));
    polygon.Append(V(50 + 40 * x, 50 + 40 * y, 0.5f + x, 0.5f + y));
    polygon2.Append(TLVertex2{50 + 40 * x, 50 + 40 * y, 0, 1, 0, 0, 0.5f + x, 0.5f + y, x, y});
  }
  TLVertexList big;
  // x runs from 0 to 99, so the pass at x >= 0 keeps all 100 vertices, which just fill the
  // output's own array.
  for (int i = 0; i < 100; ++i) big.Append(V(static_cast<float>(i), static_cast<float>(i % 7)));

  FanDevice device;
  device.fans.reserve(4);
  device.fans.emplace_back().reserve(200);  // the fake's own record, made before counting
  device.fans.clear();

  const long before = wexo_test::HeapAllocations();
  TLVertexList out;
  ClipPolygonMin(big, CLIP_X, 0, out);
  ClipPolygonToUnitUV(polygon);
  ClipPolygonToUnitUV2(polygon2);
  TLVertexList ring;
  // Sixty steps of 0.1 cover nearly a full turn, and the ring reaches from about 10 to 90, past
  // the rectangle's 20 to 80 on each side.
  for (int i = 0; i < 60; ++i) {
    ring.Append(V(50 + 40 * std::cos(i * 0.1f), 50 + 40 * std::sin(i * 0.1f)));
  }
  ClipAndDrawPolygon(Rect(20, 20, 60, 60), ring, nullptr);
  // The count is read before the expectations, because allocations of their own could be included
  // otherwise.
  const long after = wexo_test::HeapAllocations();
  EXPECT_EQ(after, before);
  EXPECT_EQ(out.mCount, 100);
  EXPECT_GE(polygon.mCount, 3);
  EXPECT_GE(polygon2.mCount, 3);
}

}  // namespace
