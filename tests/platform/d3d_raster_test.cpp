// The software device's pixel rules, checked on the rasterizer directly: coverage, sampling,
// texture addressing, 8-bit products, the stage chain, specular, blending, target formats,
// lines, clipping and fills. Expected pixels are computed here from the rules.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/src/dx/soft3d/Soft3d.h"
#include "tests/support/platform/soft3d_canvas.h"

namespace {

using namespace w32;
using namespace w32::soft3d;
using wexo_test::Corner;

constexpr std::uint8_t kGuardByte = 0xA5;

// A target with two guard pixels on every side and a pitch wider than the rows.
struct Canvas {
  Canvas(int w, int h, TargetFormat f = TargetFormat::X8R8G8B8) {
    bpp = f == TargetFormat::X8R8G8B8 ? 4 : 2;
    pitch = (w + 4) * bpp + 8;
    bytes.assign(static_cast<std::size_t>(pitch) * (h + 4), kGuardByte);
    target.bits = bytes.data() + 2 * pitch + 2 * bpp;
    target.pitch = pitch;
    target.width = w;
    target.height = h;
    target.format = f;
    Fill(target, Rect{0, 0, w, h}, 0xFF000000u);
  }
  std::uint32_t At(int x, int y) const { return ReadPixel(target, x, y); }
  bool GuardsIntact() const {
    for (int y = 0; y < target.height + 4; ++y) {
      for (int x = 0; x < pitch; ++x) {
        bool inside = y >= 2 && y < target.height + 2 && x >= 2 * bpp &&
                      x < (target.width + 2) * bpp;
        if (!inside && bytes[static_cast<std::size_t>(y) * pitch + x] != kGuardByte) return false;
      }
    }
    return true;
  }
  int bpp;
  int pitch;
  std::vector<std::uint8_t> bytes;
  Target target;
};

// No texture, no blend, no culling, clip = the whole canvas.
PipelineState Plain(const Canvas& c) {
  PipelineState s;
  s.stages[0].colorOp = D3DTOP_MODULATE;
  s.stages[0].colorArg1 = D3DTA_TEXTURE;
  s.stages[0].colorArg2 = D3DTA_CURRENT;
  s.stages[0].alphaOp = D3DTOP_SELECTARG1;
  s.stages[0].alphaArg1 = D3DTA_TEXTURE;
  s.cullMode = D3DCULL_NONE;
  s.clip = Rect{0, 0, c.target.width, c.target.height};
  return s;
}

// A quad as the renderer sends it: strip order top-left, bottom-left, top-right, bottom-right.
void Quad(const Canvas& c, const PipelineState& s, float x0, float y0, float x1, float y1,
          std::uint32_t diffuse = 0xFFFFFFFFu, float u0 = 0, float v0 = 0, float u1 = 1,
          float v1 = 1) {
  Vertex q[4] = {Corner(x0, y0, diffuse, u0, v0), Corner(x0, y1, diffuse, u0, v1),
                 Corner(x1, y0, diffuse, u1, v0), Corner(x1, y1, diffuse, u1, v1)};
  DrawPrimitive(c.target, s, D3DPT_TRIANGLESTRIP, q, 4);
}

std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFFu; }

// Additive blending of 1 per covered pixel: the red channel counts how often each pixel is hit.
PipelineState Counting(const Canvas& c) {
  PipelineState s = Plain(c);
  s.blendEnable = true;
  s.srcBlend = D3DBLEND_ONE;
  s.destBlend = D3DBLEND_ONE;
  return s;
}

TEST(D3dRaster, MulIsTheRoundedProductForEveryByte) {
  for (std::uint32_t x = 0; x < 256; ++x) {
    for (std::uint32_t y = 0; y < 256; ++y) {
      ASSERT_EQ(Mul8(x, y), static_cast<std::uint32_t>(std::lrint(x * y / 255.0))) << x << " " << y;
    }
  }
}

TEST(D3dRaster, QuadCoversPixelCentresInsideOnce) {
  struct Case {
    float x0, y0, x1, y1;
    int px0, py0, px1, py1;  // covered pixels, half-open
  } cases[] = {
      {2.5f, 1.5f, 6.5f, 4.5f, 3, 2, 7, 5},    // edges between centres
      {-0.5f, -0.5f, 3.5f, 2.5f, 0, 0, 4, 3},  // the renderer's half-pixel placement
      {2.0f, 1.0f, 5.0f, 4.0f, 2, 1, 5, 4},    // edges on centres: top and left own them
      {1.2f, 1.7f, 1.4f, 2.9f, 0, 0, 0, 0},    // no centre inside
  };
  for (const Case& k : cases) {
    Canvas c(10, 8);
    Quad(c, Counting(c), k.x0, k.y0, k.x1, k.y1, 0xFF010101u);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 10; ++x) {
        bool in = x >= k.px0 && x < k.px1 && y >= k.py0 && y < k.py1;
        ASSERT_EQ(Rgb(c.At(x, y)), in ? 0x010101u : 0u) << x << "," << y << " case " << k.x0;
      }
    }
    EXPECT_TRUE(c.GuardsIntact());
  }
}

TEST(D3dRaster, JitteredMeshCoversEveryPixelExactlyOnce) {
  // A grid of jittered points cut into triangles with both diagonals, in both windings: the
  // shared edges must give each pixel centre to exactly one triangle.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> jitter(-0.45f, 0.45f);
  const int n = 6;
  float px[n + 1][n + 1], py[n + 1][n + 1];
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      bool border = i == 0 || j == 0 || i == n || j == n;
      px[j][i] = 2.0f + i * 5.0f + (border ? 0.25f : jitter(rng));
      py[j][i] = 2.0f + j * 5.0f + (border ? 0.25f : jitter(rng));
      // Some interior points land exactly on pixel centres, the tie case.
      if (!border && (i + j) % 3 == 0) {
        px[j][i] = std::round(px[j][i]);
        py[j][i] = std::round(py[j][i]);
      }
    }
  }
  Canvas c(40, 40);
  PipelineState s = Counting(c);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      Vertex a = Corner(px[j][i], py[j][i], 0xFF010101u), b = Corner(px[j][i + 1], py[j][i + 1], 0xFF010101u);
      Vertex d = Corner(px[j + 1][i], py[j + 1][i], 0xFF010101u);
      Vertex e = Corner(px[j + 1][i + 1], py[j + 1][i + 1], 0xFF010101u);
      if ((i + j) % 2 == 0) {
        DrawTriangle(c.target, s, a, b, e);
        DrawTriangle(c.target, s, a, d, e);  // the other winding
      } else {
        DrawTriangle(c.target, s, a, b, d);
        DrawTriangle(c.target, s, b, e, d);
      }
    }
  }
  // The mesh's outline is the rectangle 2.25 .. 32.25: centres 3..32.
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      bool in = x >= 3 && x <= 32 && y >= 3 && y <= 32;
      ASSERT_EQ(Rgb(c.At(x, y)), in ? 0x010101u : 0u) << x << "," << y;
    }
  }
}

TEST(D3dRaster, HalfAlphaStripBlendsOnceWithoutSeam) {
  for (TargetFormat f : {TargetFormat::X8R8G8B8, TargetFormat::R5G6B5, TargetFormat::X1R5G5B5}) {
    Canvas c(16, 16, f);
    PipelineState s = Plain(c);
    s.blendEnable = true;
    s.srcBlend = D3DBLEND_SRCALPHA;
    s.destBlend = D3DBLEND_INVSRCALPHA;
    Quad(c, s, -0.5f, -0.5f, 15.5f, 15.5f, 0x80FFFFFFu);
    // 255 x 128/255 = 128 over black; 16-bit targets keep the top bits, read back replicated.
    Canvas ref(1, 1, f);
    WritePixel(ref.target, 0, 0, 0xFF808080u);
    std::uint32_t want = ref.At(0, 0);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) ASSERT_EQ(c.At(x, y), want) << x << "," << y;
    }
    EXPECT_TRUE(c.GuardsIntact());
  }
}

TEST(D3dRaster, TargetsWriteByTruncationAndReadByReplication) {
  struct Case {
    TargetFormat f;
    std::uint32_t in, out;
  } cases[] = {
      {TargetFormat::X8R8G8B8, 0x12345678u, 0xFF345678u},
      {TargetFormat::R5G6B5, 0xFFFF8040u, 0xFFFF8242u},  // 31, 32, 8 -> 255, 130, 66
      {TargetFormat::X1R5G5B5, 0xFFFF8040u, 0xFFFF8442u},
      {TargetFormat::R5G6B5, 0xFF070307u, 0xFF000000u},
  };
  for (const Case& k : cases) {
    Canvas c(1, 1, k.f);
    WritePixel(c.target, 0, 0, k.in);
    EXPECT_EQ(c.At(0, 0), k.out);
  }
  Canvas c32(1, 1);
  WritePixel(c32.target, 0, 0, 0x00123456u);
  EXPECT_EQ(c32.target.bits[3], 0xFF);  // X8R8G8B8 is written with alpha 0xFF
  Canvas c555(1, 1, TargetFormat::X1R5G5B5);
  WritePixel(c555.target, 0, 0, 0xFFFFFFFFu);
  EXPECT_EQ(c555.target.bits[1] & 0x80, 0);
}

struct Tex {
  Tex(int w, int h) : w(w), h(h), texels(static_cast<std::size_t>(w) * h) {}
  Texture View() const { return Texture{texels.data(), w, h}; }
  int w, h;
  std::vector<std::uint32_t> texels;
};

TEST(D3dRaster, AlignedQuadReproducesTexelsUnderBothFilters) {
  Tex t(64, 64);
  std::mt19937 rng(3);
  for (auto& v : t.texels) v = rng() | 0xFF000000u;
  Texture view = t.View();
  for (DWORD filter : {DWORD{D3DTFG_POINT}, DWORD{D3DTFG_LINEAR}}) {
    for (TargetFormat f : {TargetFormat::X8R8G8B8, TargetFormat::R5G6B5, TargetFormat::X1R5G5B5}) {
      Canvas c(80, 80, f);
      PipelineState s = Plain(c);
      s.stages[0].texture = &view;
      s.stages[0].magFilter = filter;
      s.stages[0].minFilter = filter;
      s.stages[0].addressU = s.stages[0].addressV = D3DTADDRESS_CLAMP;
      Quad(c, s, 9.5f, 4.5f, 73.5f, 68.5f);
      // The quad takes the texel-aligned fast path; the general loops must agree with it.
      Canvas general(80, 80, f);
      UseGeneralSpansOnly(true);
      Quad(general, s, 9.5f, 4.5f, 73.5f, 68.5f);
      UseGeneralSpansOnly(false);
      ASSERT_EQ(c.bytes, general.bytes);
      Canvas ref(64, 64, f);
      for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
          WritePixel(ref.target, x, y, t.texels[y * 64 + x]);
          ASSERT_EQ(c.At(10 + x, 5 + y), ref.At(x, y)) << x << "," << y;
        }
      }
      EXPECT_EQ(Rgb(c.At(9, 5)), 0u);
      EXPECT_EQ(Rgb(c.At(74, 5)), 0u);
    }
  }
}

// Expected bilinear value of one channel between two texels with weight f/256 on the second.
std::uint32_t Lerp8(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  return (a * (256 - f) * 256 + b * f * 256 + 32768) >> 16;
}

TEST(D3dRaster, BilinearAndPointSamplingWithClampAndWrap) {
  // A 2 x 1 texture stretched over 4 pixels: s = (x + 0.5) / 2, taps around s - 0.5.
  Tex t(2, 1);
  t.texels = {0xFF000000u | 200u, 0xFF000000u | 40u};
  Texture view = t.View();
  struct Case {
    DWORD filter, address;
    std::uint32_t blue[4];
  } cases[] = {
      {D3DTFG_POINT, D3DTADDRESS_CLAMP, {200, 200, 40, 40}},
      {D3DTFG_LINEAR, D3DTADDRESS_CLAMP,
       {200, Lerp8(200, 40, 64), Lerp8(200, 40, 192), 40}},
      {D3DTFG_LINEAR, D3DTADDRESS_WRAP,
       {Lerp8(40, 200, 192), Lerp8(200, 40, 64), Lerp8(200, 40, 192), Lerp8(40, 200, 64)}},
  };
  for (const Case& k : cases) {
    Canvas c(4, 1);
    PipelineState s = Plain(c);
    s.stages[0].texture = &view;
    s.stages[0].magFilter = k.filter;
    s.stages[0].minFilter = k.filter;
    s.stages[0].addressU = s.stages[0].addressV = k.address;
    Quad(c, s, -0.5f, -0.5f, 3.5f, 0.5f);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(c.At(x, 0) & 0xFF, k.blue[x]) << x;
  }
}

TEST(D3dRaster, ClampHoldsTheEdgeWhereWrapRepeats) {
  // u from 0 to 2 over an 8-texel ramp: CLAMP shows the last texel on the right half, WRAP the
  // ramp again.
  Tex t(8, 1);
  for (int i = 0; i < 8; ++i) t.texels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 30);
  Texture view = t.View();
  for (DWORD address : {DWORD{D3DTADDRESS_CLAMP}, DWORD{D3DTADDRESS_WRAP}}) {
    Canvas c(16, 1);
    PipelineState s = Plain(c);
    s.stages[0].texture = &view;
    s.stages[0].addressU = s.stages[0].addressV = address;
    Quad(c, s, -0.5f, -0.5f, 15.5f, 0.5f, 0xFFFFFFFFu, 0, 0, 2, 1);
    for (int x = 0; x < 16; ++x) {
      int texel = address == D3DTADDRESS_CLAMP ? std::min(x, 7) : x % 8;
      EXPECT_EQ(c.At(x, 0) & 0xFF, static_cast<std::uint32_t>(texel * 30)) << x;
    }
  }
}

TEST(D3dRaster, NonFiniteTextureCoordinatesSampleTexelZero) {
  Tex t(4, 4);
  for (std::size_t i = 0; i < t.texels.size(); ++i) t.texels[i] = 0xFF000000u | (i * 10 + 5);
  Texture view = t.View();
  for (DWORD filter : {DWORD{D3DTFG_POINT}, DWORD{D3DTFG_LINEAR}}) {
    Canvas c(4, 4);
    PipelineState s = Plain(c);
    s.stages[0].texture = &view;
    s.stages[0].magFilter = filter;
    Vertex q[3] = {Corner(-1, -1, 0xFFFFFFFFu, NAN, 0), Corner(9, -1, 0xFFFFFFFFu, 1, INFINITY),
                   Corner(-1, 9, 0xFFFFFFFFu, 0, 1)};
    DrawPrimitive(c.target, s, D3DPT_TRIANGLELIST, q, 3);
    EXPECT_EQ(Rgb(c.At(1, 1)), 5u);
    EXPECT_EQ(Rgb(c.At(2, 0)), 5u);
  }
}

TEST(D3dRaster, ModulateUsesRoundedProducts) {
  struct Case {
    std::uint32_t texel, diffuse, out;
  } cases[] = {
      {0xFF123456u, 0xFFFFFFFFu, 0xFF123456u},  // white modulation changes nothing
      {0xFF808080u, 0xFF808080u, 0xFF404040u},  // 128 x 128 / 255 = 64.25
      {0xFFFE0101u, 0xFF80FFFFu, 0xFF7F0101u},  // 254 x 128 / 255 = 127.5: rounds to 127
      {0xFF010101u, 0xFF010101u, 0xFF000000u},
  };
  for (const Case& k : cases) {
    Tex t(1, 1);
    t.texels[0] = k.texel;
    Texture view = t.View();
    Canvas c(2, 2);
    PipelineState s = Plain(c);
    s.stages[0].texture = &view;
    Quad(c, s, -0.5f, -0.5f, 1.5f, 1.5f, k.diffuse);
    EXPECT_EQ(c.At(1, 1), k.out) << std::hex << k.texel;
  }
}

TEST(D3dRaster, StageChainCombinesTheSecondTexture) {
  // Stage 0 modulates texture 0 with diffuse; stage 1 combines texture 1, addressed through the
  // second coordinate set, as the renderer's combine modes 0, 2 and others set it.
  Tex t0(1, 1), t1(2, 1);
  t0.texels[0] = 0x80C06040u;
  t1.texels = {0xFF102030u, 0x40FF8000u};
  Texture v0 = t0.View(), v1 = t1.View();
  struct Case {
    DWORD colorOp, alphaOp;
    std::uint32_t pixel;  // at x 1, which samples texel 1 of texture 1
    std::uint32_t alpha;  // the alpha that reaches the blend
  } cases[] = {
      {D3DTOP_SELECTARG1, D3DTOP_MODULATE, 0xFF8000u, Mul8(0x80, 0x40)},
      {D3DTOP_MODULATE, D3DTOP_DISABLE, (Mul8(0xC0, 0xFF) << 16) | (Mul8(0x60, 0x80) << 8), 0x80},
      {D3DTOP_ADD, D3DTOP_DISABLE, 0xFFE040u, 0x80},
  };
  for (const Case& k : cases) {
    Canvas c(2, 1);
    PipelineState s = Plain(c);
    s.stages[0].texture = &v0;
    s.stages[0].alphaOp = D3DTOP_MODULATE;
    s.stages[0].alphaArg2 = D3DTA_DIFFUSE;
    s.stages[1].texture = &v1;
    s.stages[1].colorOp = k.colorOp;
    s.stages[1].alphaOp = k.alphaOp;
    s.stages[1].alphaArg1 = D3DTA_TEXTURE;
    s.stages[1].alphaArg2 = D3DTA_CURRENT;
    s.stages[1].texCoordIndex = 1;
    Vertex q[4] = {Corner(-0.5f, -0.5f), Corner(-0.5f, 0.5f), Corner(1.5f, -0.5f), Corner(1.5f, 0.5f)};
    // Set 0 stays at texel 0 of the 1x1 texture; set 1 runs across texture 1.
    q[0].uv[1][0] = 0;
    q[1].uv[1][0] = 0;
    q[2].uv[1][0] = 1;
    q[3].uv[1][0] = 1;
    DrawPrimitive(c.target, s, D3DPT_TRIANGLESTRIP, q, 4);
    EXPECT_EQ(Rgb(c.At(1, 0)), k.pixel) << k.colorOp;
    // The alpha shows through a SRCALPHA/ZERO blend on the blue channel of a white texel.
    Canvas a(2, 1);
    PipelineState sa = s;
    sa.blendEnable = true;
    sa.srcBlend = D3DBLEND_SRCALPHA;
    sa.destBlend = D3DBLEND_ZERO;
    sa.stages[1].colorOp = D3DTOP_SELECTARG2;  // keep colour, only the alpha op matters
    sa.stages[0].colorOp = D3DTOP_SELECTARG2;  // diffuse white
    sa.stages[0].colorArg2 = D3DTA_DIFFUSE;
    sa.clip = Rect{0, 0, 2, 1};
    DrawPrimitive(a.target, sa, D3DPT_TRIANGLESTRIP, q, 4);
    EXPECT_EQ(a.At(1, 0) & 0xFF, k.alpha) << k.colorOp;
  }
}

TEST(D3dRaster, StagesWithoutTextureOrDisabledPassCurrentOn) {
  Tex t(1, 1);
  t.texels[0] = 0xFF00FF00u;
  Texture view = t.View();
  struct Case {
    bool tex0;
    DWORD op1;
    bool tex1;
    std::uint32_t out;
  } cases[] = {
      {false, D3DTOP_DISABLE, false, 0x402010u},  // untextured: diffuse
      {true, D3DTOP_DISABLE, false, 0x002000u},   // texture x diffuse
      {true, D3DTOP_ADD, false, 0x002000u},       // stage 1 without texture passes CURRENT
      {false, D3DTOP_ADD, true, 0x40FF10u},       // stage 0 passes diffuse, stage 1 adds
  };
  for (const Case& k : cases) {
    Canvas c(2, 2);
    PipelineState s = Plain(c);
    s.stages[0].texture = k.tex0 ? &view : nullptr;
    s.stages[1].colorOp = k.op1;
    s.stages[1].texture = k.tex1 ? &view : nullptr;
    Quad(c, s, -0.5f, -0.5f, 1.5f, 1.5f, 0xFF402010u);
    EXPECT_EQ(Rgb(c.At(0, 0)), k.out);
  }
  // A DISABLE colour op on stage 0 ends the chain before any texture: the diffuse colour.
  Canvas c(2, 2);
  PipelineState s = Plain(c);
  s.stages[0].texture = &view;
  s.stages[0].colorOp = D3DTOP_DISABLE;
  s.stages[1].colorOp = D3DTOP_ADD;
  s.stages[1].texture = &view;
  Quad(c, s, -0.5f, -0.5f, 1.5f, 1.5f, 0xFF402010u);
  EXPECT_EQ(Rgb(c.At(0, 0)), 0x402010u);
}

TEST(D3dRaster, SpecularAddsAfterTheStagesAndSaturates) {
  for (bool enabled : {false, true}) {
    Canvas c(2, 2);
    PipelineState s = Plain(c);
    s.specularEnable = enabled;
    Vertex q[4] = {Corner(-0.5f, -0.5f, 0xFFF0800Au), Corner(-0.5f, 1.5f, 0xFFF0800Au),
                   Corner(1.5f, -0.5f, 0xFFF0800Au), Corner(1.5f, 1.5f, 0xFFF0800Au)};
    for (Vertex& v : q) v.specular = 0x00204005u;
    DrawPrimitive(c.target, s, D3DPT_TRIANGLESTRIP, q, 4);
    EXPECT_EQ(Rgb(c.At(1, 1)), enabled ? 0xFFC00Fu : 0xF0800Au);
  }
}

TEST(D3dRaster, BlendPairs) {
  const std::uint32_t src = 0x80C04020u;  // alpha 128
  const std::uint32_t dst = 0xFF6080A0u;
  auto ch = [](std::uint32_t c, int i) { return (c >> (16 - 8 * i)) & 0xFF; };  // r, g, b
  struct Case {
    DWORD sb, db;
    int kind;  // 0 alpha, 1 additive, 2 multiply, 3 double multiply, 4 one+one
  } cases[] = {
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0}, {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 1},
      {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 2},        {D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, 3},
      {D3DBLEND_ONE, D3DBLEND_ONE, 4},
  };
  for (const Case& k : cases) {
    Canvas c(2, 2);
    Fill(c.target, Rect{0, 0, 2, 2}, dst);
    PipelineState s = Plain(c);
    s.blendEnable = true;
    s.srcBlend = k.sb;
    s.destBlend = k.db;
    Quad(c, s, -0.5f, -0.5f, 1.5f, 1.5f, src);
    std::uint32_t want = 0;
    for (int i = 0; i < 3; ++i) {
      std::uint32_t sc = ch(src, i), dc = ch(dst, i), v = 0;
      switch (k.kind) {
        case 0: v = Mul8(sc, 128) + Mul8(dc, 127); break;
        case 1: v = Mul8(sc, 128) + dc; break;
        case 2: v = Mul8(dc, sc); break;
        case 3: v = Mul8(sc, dc) + Mul8(dc, sc); break;
        case 4: v = sc + dc; break;
      }
      want |= std::min<std::uint32_t>(v, 255) << (16 - 8 * i);
    }
    EXPECT_EQ(Rgb(c.At(1, 1)), want) << k.kind;
  }
}

TEST(D3dRaster, CullingFollowsTheScreenWinding) {
  // (0,0) (4,0) (0,4) runs clockwise on a screen whose y grows downwards.
  struct Case {
    DWORD cull;
    bool cwDrawn, ccwDrawn;
  } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
  for (const Case& k : cases) {
    Canvas cw(4, 4), ccw(4, 4);
    PipelineState s = Plain(cw);
    s.cullMode = k.cull;
    DrawTriangle(cw.target, s, Corner(-1, -1), Corner(6, -1), Corner(-1, 6));
    DrawTriangle(ccw.target, s, Corner(-1, -1), Corner(-1, 6), Corner(6, -1));
    EXPECT_EQ(Rgb(cw.At(0, 0)) != 0, k.cwDrawn);
    EXPECT_EQ(Rgb(ccw.At(0, 0)) != 0, k.ccwDrawn);
  }
}

TEST(D3dRaster, LinesLightThePixelsWhoseDiamondTheyLeave) {
  struct Case {
    std::vector<Vertex> strip;
    std::vector<std::pair<int, int>> lit;
  } cases[] = {
      // The renderer's line: (0,0)-(10,0) and the closing step to (10.5, 0.5).
      {{Corner(0, 0), Corner(10, 0), Corner(10.5f, 0.5f)},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}}},
      {{Corner(10, 0), Corner(0, 0)}, {{10, 0}, {9, 0}, {8, 0}, {7, 0}, {6, 0}, {5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}}},
      {{Corner(2, 1), Corner(2, 4)}, {{2, 1}, {2, 2}, {2, 3}}},
      {{Corner(0, 0), Corner(3, 3)}, {{0, 0}, {1, 1}, {2, 2}}},
      {{Corner(0, 0), Corner(4, 1)}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
  };
  for (Case& k : cases) {
    Canvas c(12, 6);
    PipelineState s = Counting(c);
    for (Vertex& v : k.strip) v.diffuse = 0xFF010101u;
    DrawPrimitive(c.target, s, D3DPT_LINESTRIP, k.strip.data(), static_cast<int>(k.strip.size()));
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 12; ++x) {
        bool lit = false;
        for (auto [lx, ly] : k.lit) lit = lit || (lx == x && ly == y);
        ASSERT_EQ(Rgb(c.At(x, y)), lit ? 0x010101u : 0u) << x << "," << y;
      }
    }
  }
}

TEST(D3dRaster, LineColoursRunFromEndToEnd) {
  // Blue 0 at one end, 255 at the other, 25.5 per pixel; both directions, both major axes.
  struct Case {
    Vertex a, b;
    bool vertical;
  } cases[] = {
      {Corner(0, 0, 0xFF000000u), Corner(10, 0, 0xFF0000FFu), false},
      {Corner(10, 0, 0xFF0000FFu), Corner(0, 0, 0xFF000000u), false},
      {Corner(0, 0, 0xFF000000u), Corner(0, 10, 0xFF0000FFu), true},
  };
  for (const Case& k : cases) {
    Canvas c(12, 12);
    Vertex line[2] = {k.a, k.b};
    DrawPrimitive(c.target, Plain(c), D3DPT_LINESTRIP, line, 2);
    for (int i = 1; i < 10; ++i) {
      std::uint32_t want = static_cast<std::uint32_t>(std::floor(25.5 * i + 0.5));
      EXPECT_EQ(Rgb(k.vertical ? c.At(0, i) : c.At(i, 0)), want) << i;
    }
  }
}

TEST(D3dRaster, PrimitivesAreClippedToViewportAndTarget) {
  Canvas c(20, 10);
  PipelineState s = Plain(c);
  s.clip = Rect{2, 3, 400, 8};  // a viewport wider than the target
  // A triangle far beyond every edge, a huge one, and lines running out of the target.
  DrawTriangle(c.target, s, Corner(-30, -30, 0xFF0000FFu), Corner(60, -30, 0xFF00FF00u), Corner(-30, 60));
  DrawTriangle(c.target, s, Corner(-3e30f, -3e30f), Corner(3e30f, -1e30f), Corner(0, 3e30f));
  Vertex line[2] = {Corner(-1e9f, 5), Corner(1e9f, 5.2f)};
  DrawPrimitive(c.target, s, D3DPT_LINESTRIP, line, 2);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      bool in = x >= 2 && y >= 3 && y < 8;
      ASSERT_EQ(Rgb(c.At(x, y)) != 0, in) << x << "," << y;
    }
  }
  EXPECT_TRUE(c.GuardsIntact());
}

TEST(D3dRaster, NonFinitePositionsDropThePrimitive) {
  Canvas c(8, 8);
  PipelineState s = Plain(c);
  const float bad[] = {NAN, INFINITY, -INFINITY};
  for (float b : bad) {
    Vertex tri[3] = {Corner(b, 0), Corner(8, 0), Corner(0, 8)};
    DrawPrimitive(c.target, s, D3DPT_TRIANGLELIST, tri, 3);
    Vertex line[2] = {Corner(0, 1), Corner(7, b)};
    DrawPrimitive(c.target, s, D3DPT_LINESTRIP, line, 2);
  }
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) ASSERT_EQ(Rgb(c.At(x, y)), 0u);
  }
}

TEST(D3dRaster, CountsThatDoNotFitIgnoreTheRest) {
  struct Case {
    D3DPRIMITIVETYPE type;
    int count;
    int covered;  // pixels of the 4x4 canvas drawn
  } cases[] = {
      {D3DPT_TRIANGLELIST, 5, 6},  // one triangle; two vertices left over
      {D3DPT_TRIANGLESTRIP, 4, 16},
      {D3DPT_TRIANGLESTRIP, 2, 0},
      {D3DPT_TRIANGLEFAN, 0, 0},
  };
  Vertex q[5] = {Corner(-0.5f, -0.5f), Corner(-0.5f, 3.5f), Corner(3.5f, -0.5f), Corner(3.5f, 3.5f), Corner(9, 9)};
  for (const Case& k : cases) {
    Canvas c(4, 4);
    EXPECT_TRUE(DrawPrimitive(c.target, Plain(c), k.type, q, k.count));
    int n = 0;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) n += Rgb(c.At(x, y)) != 0;
    }
    EXPECT_EQ(n, k.covered) << k.type << " " << k.count;
  }
  Canvas c(4, 4);
  EXPECT_FALSE(DrawPrimitive(c.target, Plain(c), static_cast<D3DPRIMITIVETYPE>(9), q, 3));
  EXPECT_FALSE(DrawPrimitive(c.target, Plain(c), D3DPT_LINELIST, q, 4));
}

TEST(D3dRaster, FillConvertsAndStaysInside) {
  for (TargetFormat f : {TargetFormat::X8R8G8B8, TargetFormat::R5G6B5, TargetFormat::X1R5G5B5}) {
    Canvas c(6, 5, f);
    Fill(c.target, Rect{-3, 2, 100, 100}, 0x00FF8040u);
    Canvas ref(1, 1, f);
    WritePixel(ref.target, 0, 0, 0xFFFF8040u);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) ASSERT_EQ(c.At(x, y), y >= 2 ? ref.At(0, 0) : 0xFF000000u);
    }
    EXPECT_TRUE(c.GuardsIntact());
  }
}

DDPIXELFORMAT Format(DWORD flags, DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a) {
  return DDPIXELFORMAT{32, flags, 0, bits, r, g, b, a};
}

TEST(D3dRaster, TexturesExpandToSamplingCopies) {
  // alpha 128, red 255, green 128, blue 64 stored in each format.
  std::vector<std::uint32_t> out;
  const std::uint16_t a4r4g4b4 = 0x8F84;
  const std::uint16_t r5g6b5 = (31 << 11) | (32 << 5) | 8;
  struct Case {
    DDPIXELFORMAT format;
    std::vector<std::uint8_t> bytes;
    std::uint32_t want;
  } cases[] = {
      {Format(0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), {0x40, 0x80, 0xFF, 0x80}, 0x80FF8040u},
      {Format(0x41, 16, 0x0F00, 0x00F0, 0x000F, 0xF000),
       {static_cast<std::uint8_t>(a4r4g4b4), static_cast<std::uint8_t>(a4r4g4b4 >> 8)},
       0x88FF8844u},  // each nibble x 17
      {Format(0x40, 16, 0xF800, 0x07E0, 0x001F, 0),
       {static_cast<std::uint8_t>(r5g6b5), static_cast<std::uint8_t>(r5g6b5 >> 8)},
       0xFFFF8242u},  // bit replication, alpha 255
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(ExpandTexture(k.format, k.bytes.data(), 4, 1, 1, nullptr, out));
    EXPECT_EQ(out[0], k.want) << std::hex << k.want;
  }
  PALETTEENTRY palette[256] = {};
  palette[3] = PALETTEENTRY{0xFF, 0x80, 0x40, 0x80};
  std::uint8_t indices[2 * 8] = {3, 0};  // two rows with a pitch of 8
  indices[8] = 3;
  ASSERT_TRUE(ExpandTexture(Format(0x60, 8, 0, 0, 0, 0), indices, 8, 2, 2, palette, out));
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0x80FF8040u, 0u, 0x80FF8040u, 0u}));
  EXPECT_FALSE(ExpandTexture(Format(0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0), indices, 8, 1, 1,
                             nullptr, out));
}

}  // namespace

namespace {

// A random pipeline of the kinds the renderer and the hardware test set, fast and otherwise.
PipelineState RandomState(std::mt19937& rng, const Canvas& c, const Texture* t0,
                          const Texture* t1) {
  auto pick = [&](std::initializer_list<DWORD> values) {
    return *(values.begin() + std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(rng));
  };
  PipelineState s = Plain(c);
  s.cullMode = pick({D3DCULL_NONE, D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW});
  s.blendEnable = pick({0, 1, 1, 1}) != 0;
  s.srcBlend = pick({D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO});
  s.destBlend = pick({D3DBLEND_INVSRCALPHA, D3DBLEND_ONE, D3DBLEND_SRCCOLOR});
  s.specularEnable = pick({0, 1}) != 0;
  Stage& st0 = s.stages[0];
  st0.texture = pick({0, 1, 1}) ? t0 : nullptr;
  st0.colorOp = pick({D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTOP_ADD});
  st0.colorArg2 = pick({D3DTA_DIFFUSE, D3DTA_CURRENT});
  st0.alphaOp = pick({D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTOP_DISABLE, D3DTOP_SELECTARG2});
  st0.alphaArg2 = pick({D3DTA_DIFFUSE, D3DTA_CURRENT});
  st0.magFilter = pick({D3DTFG_POINT, D3DTFG_LINEAR});
  st0.minFilter = pick({D3DTFN_POINT, D3DTFN_LINEAR});
  st0.addressU = pick({D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR});
  st0.addressV = pick({D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP});
  Stage& st1 = s.stages[1];
  st1.colorOp = pick({D3DTOP_DISABLE, D3DTOP_ADD, D3DTOP_MODULATE});
  st1.texture = pick({0, 1}) ? t1 : nullptr;
  st1.texCoordIndex = pick({0, 1});
  st1.alphaOp = pick({D3DTOP_DISABLE, D3DTOP_MODULATE});
  return s;
}

Vertex RandomVertex(std::mt19937& rng, bool wild) {
  std::uniform_real_distribution<float> pos(-20.0f, 60.0f), uv(-0.5f, 1.5f);
  std::uniform_int_distribution<int> kind(0, 15);
  Vertex v = Corner(pos(rng), pos(rng), rng(), uv(rng), uv(rng));
  v.specular = kind(rng) < 8 ? 0u : static_cast<std::uint32_t>(rng());
  v.uv[1][0] = uv(rng);
  v.uv[1][1] = uv(rng);
  if (wild) {
    const float odd[] = {NAN, INFINITY, -INFINITY, 3e38f, -3e38f, 1e7f, -1e7f, 1e-30f};
    switch (kind(rng)) {
      case 0: v.x = odd[rng() % 8]; break;
      case 1: v.y = odd[rng() % 8]; break;
      case 2: v.uv[0][0] = odd[rng() % 8]; break;
      case 3: v.uv[1][1] = odd[rng() % 8]; break;
      default: break;
    }
  }
  return v;
}

TEST(D3dRaster, FastSpansGiveTheGeneralLoopsPixels) {
  std::mt19937 rng(99);
  Tex t0(16, 8), t1(4, 4);
  for (auto& v : t0.texels) v = rng();
  for (auto& v : t1.texels) v = rng();
  for (std::size_t i = 0; i < t0.texels.size(); i += 5) t0.texels[i] |= 0xFF000000u;  // opaque
  for (std::size_t i = 3; i < t0.texels.size(); i += 7) t0.texels[i] &= 0x00FFFFFFu;  // clear
  Texture v0 = t0.View(), v1 = t1.View();
  for (int round = 0; round < 400; ++round) {
    TargetFormat f = static_cast<TargetFormat>(round % 3);
    Canvas fast(40, 30, f), general(40, 30, f);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        std::uint32_t bg = rng();
        WritePixel(fast.target, x, y, bg);
        WritePixel(general.target, x, y, bg);
      }
    }
    PipelineState s = RandomState(rng, fast, &v0, &v1);
    std::vector<Vertex> verts;
    if (round % 4 == 0) {
      // A texel-aligned quad, the case whose bilinear taps collapse.
      float x0 = static_cast<float>(rng() % 20) - 0.5f, y0 = static_cast<float>(rng() % 20) - 0.5f;
      std::uint32_t colour = rng();
      verts = {Corner(x0, y0, colour, 0, 0), Corner(x0, y0 + 8, colour, 0, 1), Corner(x0 + 16, y0, colour, 1, 0),
               Corner(x0 + 16, y0 + 8, colour, 1, 1)};
    } else {
      bool flat = round % 3 == 0;
      std::uint32_t colour = rng();
      for (int k = 0; k < 6; ++k) {
        verts.push_back(RandomVertex(rng, false));
        if (flat) verts.back().diffuse = colour;
      }
    }
    D3DPRIMITIVETYPE type = round % 4 == 0 ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLELIST;
    wexo_test::DrawBothWays(fast.target, general.target, s, type, verts.data(),
                            static_cast<int>(verts.size()));
    ASSERT_EQ(fast.bytes, general.bytes) << "round " << round;
  }
}

// Only an alpha of 255 lets an alpha blend write the source as it is: a flat diffuse alpha of
// 254, alone or times an opaque texture's, still lets 1/255 of the target through.
TEST(D3dRaster, DiffuseAlphaBelowFullStillBlends) {
  Tex t(4, 4);
  for (auto& v : t.texels) v = 0xFF000000u;
  Texture view = t.View();
  view.opaque = true;
  struct Case {
    std::uint32_t alpha;
    bool textured;
    std::uint32_t expected;  // black over white
  };
  const Case cases[] = {{254, false, 0x010101u}, {254, true, 0x010101u}, {255, false, 0u}, {255, true, 0u},
                        {1, false, 0xFEFEFEu}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.alpha) + (k.textured ? " textured" : " plain"));
    Canvas fast(12, 6), general(12, 6);
    Fill(fast.target, Rect{0, 0, 12, 6}, 0xFFFFFFFFu);
    Fill(general.target, Rect{0, 0, 12, 6}, 0xFFFFFFFFu);
    PipelineState s = Plain(fast);
    s.blendEnable = true;
    s.srcBlend = D3DBLEND_SRCALPHA;
    s.destBlend = D3DBLEND_INVSRCALPHA;
    if (k.textured) {
      s.stages[0].texture = &view;
      s.stages[0].alphaOp = D3DTOP_MODULATE;
      s.stages[0].alphaArg2 = D3DTA_DIFFUSE;
    } else {
      s.stages[0].colorOp = D3DTOP_SELECTARG1;
      s.stages[0].colorArg1 = D3DTA_DIFFUSE;
      s.stages[0].alphaOp = D3DTOP_SELECTARG1;
      s.stages[0].alphaArg1 = D3DTA_DIFFUSE;
    }
    const std::uint32_t diffuse = k.alpha << 24;
    const Vertex q[4] = {Corner(1.5f, 0.5f, diffuse, 0, 0), Corner(1.5f, 4.5f, diffuse, 0, 1),
                         Corner(9.5f, 0.5f, diffuse, 1, 0), Corner(9.5f, 4.5f, diffuse, 1, 1)};
    wexo_test::DrawBothWays(fast.target, general.target, s, D3DPT_TRIANGLESTRIP, q, 4);
    EXPECT_EQ(Rgb(fast.At(5, 2)), k.expected);
    EXPECT_EQ(Rgb(general.At(5, 2)), k.expected);
    EXPECT_EQ(fast.bytes, general.bytes);
  }
}

// Spans of many hundred pixels through the fast paths, and past the lengths their stack rows
// hold (1024 pixels of an unscaled span reaching past the texture's sides, 1024 texels under a
// stretched or shrunk one), where they fall back to per-pixel addressing or the general pair
// loop: the pixels must be the general loop's.
TEST(D3dRaster, WideSpansGiveTheGeneralLoopsPixels) {
  std::mt19937 rng(17);
  Tex narrow(64, 4), wide(2048, 4);
  for (auto& v : narrow.texels) v = rng();
  for (auto& v : wide.texels) v = rng();
  const Texture narrowView = narrow.View(), wideView = wide.View();
  struct Case {
    const char* what;
    const Texture* texture;
    DWORD filter;
    DWORD address;
    float x0, x1;  // the quad's sides in pixels
    float u0, u1;  // its texture coordinates there
  };
  // A texel is 1/64 of u on the narrow texture and 1/2048 on the wide one.
  constexpr float kN = 1.0f / 64, kW = 1.0f / 2048;
  const Case cases[] = {
      {"unscaled, 300 px inside the texture", &wideView, D3DTFG_LINEAR, D3DTADDRESS_CLAMP, 3.5f, 303.5f,
       100.25f * kW, 400.25f * kW},
      {"unscaled, 1000 px wrapping", &narrowView, D3DTFG_LINEAR, D3DTADDRESS_WRAP, 2.5f, 1002.5f, 0.3f * kN,
       1000.3f * kN},
      {"unscaled, 1100 px wrapping", &narrowView, D3DTFG_LINEAR, D3DTADDRESS_WRAP, 2.5f, 1102.5f, -0.7f * kN,
       1099.3f * kN},
      {"unscaled, 1100 px clamped", &wideView, D3DTFG_LINEAR, D3DTADDRESS_CLAMP, 2.5f, 1102.5f, -3.6f * kW,
       1096.4f * kW},
      {"unscaled point, 1100 px wrapping", &narrowView, D3DTFG_POINT, D3DTADDRESS_WRAP, 1.5f, 1101.5f,
       -5.0f * kN, 1095.0f * kN},
      {"stretched, 700 texels over 1000 px", &wideView, D3DTFG_LINEAR, D3DTADDRESS_CLAMP, 0.5f, 1000.5f,
       10.0f * kW, 710.0f * kW},
      {"shrunk, 1500 texels over 600 px", &wideView, D3DTFG_LINEAR, D3DTADDRESS_CLAMP, 0.5f, 600.5f,
       20.0f * kW, 1520.0f * kW},
      {"stretched, wrapping 1400 texels over 1100 px", &narrowView, D3DTFG_LINEAR, D3DTADDRESS_WRAP, 0.5f,
       1100.5f, 0, 1400.0f * kN},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (const wexo_test::Blend& blend : {wexo_test::kFastBlends[0], wexo_test::kFastBlends[1]}) {
      Canvas fast(1110, 3), general(1110, 3);
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 1110; ++x) {
          const std::uint32_t bg = rng();
          WritePixel(fast.target, x, y, bg);
          WritePixel(general.target, x, y, bg);
        }
      }
      PipelineState s = Plain(fast);
      s.blendEnable = blend.enable;
      s.srcBlend = blend.src;
      s.destBlend = blend.dest;
      s.stages[0].texture = k.texture;
      s.stages[0].magFilter = s.stages[0].minFilter = k.filter;
      s.stages[0].addressU = k.address;
      s.stages[0].addressV = D3DTADDRESS_CLAMP;
      // One row of the texture's, at a quarter texel down for the bilinear taps of two rows.
      const float v = 1.25f / 4;
      const std::uint32_t colour = 0xFFE0C0A0u;
      const Vertex q[4] = {Corner(k.x0, 0.5f, colour, k.u0, v), Corner(k.x0, 2.5f, colour, k.u0, v),
                           Corner(k.x1, 0.5f, colour, k.u1, v), Corner(k.x1, 2.5f, colour, k.u1, v)};
      wexo_test::DrawBothWays(fast.target, general.target, s, D3DPT_TRIANGLESTRIP, q, 4);
      ASSERT_EQ(fast.bytes, general.bytes) << "blend " << blend.enable;
    }
  }
}

TEST(D3dRaster, RandomPrimitivesNeverWriteOutsideTheTarget) {
  // Exactly sized targets with guard bytes; wild positions and texture coordinates, slivers,
  // counts that do not fit; the sanitizers watch the rest.
  std::mt19937 rng(5);
  Tex t0(8, 8), t1(2, 2);
  for (auto& v : t0.texels) v = rng();
  Texture v0 = t0.View(), v1 = t1.View();
  const D3DPRIMITIVETYPE types[] = {D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN,
                                    D3DPT_LINESTRIP};
  for (int round = 0; round < 300; ++round) {
    Canvas c(1 + static_cast<int>(rng() % 37), 1 + static_cast<int>(rng() % 23),
             static_cast<TargetFormat>(round % 3));
    PipelineState s = RandomState(rng, c, &v0, &v1);
    if (round % 5 == 0) s.clip = Rect{-5, -5, 1 << 20, 1 << 20};  // a viewport past the target
    std::vector<Vertex> verts;
    int n = static_cast<int>(rng() % 9);
    for (int k = 0; k < n; ++k) verts.push_back(RandomVertex(rng, true));
    if (round % 7 == 0 && n >= 3) {
      verts[2].x = verts[0].x + 1e-4f;  // a sliver
      verts[2].y = verts[0].y + 1e4f;
    }
    DrawPrimitive(c.target, s, types[rng() % 4], verts.data(), n);
    ASSERT_TRUE(c.GuardsIntact()) << "round " << round;
  }
}

}  // namespace
