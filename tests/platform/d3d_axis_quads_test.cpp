// Sprites and particles reach the device as four-corner strips with sides along the axes. The
// device draws such a strip as one rectangle when both triangles shade alike, and unscaled
// point-sampled rows four pixels at a time. Both must give the pixels of the plain way: the two
// triangles one by one, and the general span loop.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/src/dx/soft3d/Soft3d.h"
#include "tests/support/platform/soft3d_canvas.h"

namespace {

using namespace w32;
using namespace w32::soft3d;
using wexo_test::Corner;

constexpr int kW = 40;
constexpr int kH = 28;

struct Canvas {
  explicit Canvas(TargetFormat f) {
    const int bpp = f == TargetFormat::X8R8G8B8 ? 4 : 2;
    // Rows padded past their pixels, so a write beyond a row's end shows.
    bytes.assign(static_cast<std::size_t>(kW * bpp + 12) * kH, 0x5A);
    target = Target{bytes.data(), kW * bpp + 12, kW, kH, f};
  }
  std::vector<std::uint8_t> bytes;
  Target target;
};

using wexo_test::Blend;
constexpr auto& kBlends = wexo_test::kFastBlends;

struct Textures {
  explicit Textures(std::mt19937& rng) : texels(16 * 8) {
    for (auto& t : texels) t = rng();
    for (std::size_t i = 0; i < texels.size(); i += 5) texels[i] |= 0xFF000000u;  // opaque
    for (std::size_t i = 3; i < texels.size(); i += 7) texels[i] &= 0x00FFFFFFu;  // clear
    texture = Texture{texels.data(), 16, 8};
  }
  std::vector<std::uint32_t> texels;
  Texture texture;
};

PipelineState RandomState(std::mt19937& rng, const Texture* texture, int round) {
  PipelineState s;
  Stage& st = s.stages[0];
  st.colorOp = round % 6 == 0 ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE;
  st.colorArg1 = D3DTA_TEXTURE;
  st.colorArg2 = D3DTA_DIFFUSE;
  st.alphaOp = round % 4 == 1 ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE;
  st.alphaArg1 = D3DTA_TEXTURE;
  st.alphaArg2 = D3DTA_DIFFUSE;
  const bool linear = rng() % 2 == 0;
  st.magFilter = linear ? D3DTFG_LINEAR : D3DTFG_POINT;
  st.minFilter = linear ? D3DTFN_LINEAR : D3DTFN_POINT;
  st.addressU = rng() % 2 == 0 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
  st.addressV = rng() % 2 == 0 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
  st.texture = round % 5 == 4 ? nullptr : texture;
  const Blend& blend = kBlends[rng() % 5];
  s.blendEnable = blend.enable;
  s.srcBlend = blend.src;
  s.destBlend = blend.dest;
  s.specularEnable = round % 9 == 0;
  const DWORD culls[] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
  s.cullMode = culls[rng() % 3];
  // Mostly the whole target; sometimes a viewport inside it.
  s.clip = round % 3 == 0 ? Rect{3, 2, kW - 5, kH - 3} : Rect{0, 0, kW, kH};
  return s;
}

void Background(std::mt19937& rng, Canvas& a, Canvas& b) {
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t c = rng();
      WritePixel(a.target, x, y, c);
      WritePixel(b.target, x, y, c);
    }
  }
}

// A coordinate on a grid of quarter pixels, so that corners fall on pixel centres, on the half
// positions between them and in between; some lie off the target.
float Coordinate(std::mt19937& rng, int extent) {
  return static_cast<float>(static_cast<int>(rng() % static_cast<unsigned>((extent + 12) * 4)) -
                            24) /
         4.0f;
}

TEST(D3dAxisQuads, RectanglesGiveTheTwoTrianglesPixels) {
  std::mt19937 rng(4711);
  Textures textures(rng);
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const TargetFormat format = static_cast<TargetFormat>(round % 3);
    Canvas whole(format), split(format);
    Background(rng, whole, split);
    const PipelineState s = RandomState(rng, &textures.texture, round);

    // Either corner may be the larger; the texture may be shown at any scale or mirrored, and
    // colours may differ from corner to corner.
    float x0 = Coordinate(rng, kW), x1 = Coordinate(rng, kW);
    float y0 = Coordinate(rng, kH), y1 = Coordinate(rng, kH);
    if (round % 2 == 0) {
      // Sprite-like: one texel per pixel from a texel boundary.
      x1 = x0 + static_cast<float>(1 + rng() % 16);
      y1 = y0 + static_cast<float>(1 + rng() % 8);
    }
    const float u0 = static_cast<float>(static_cast<int>(rng() % 8) - 4) / 16.0f;
    const float v0 = static_cast<float>(static_cast<int>(rng() % 4) - 2) / 8.0f;
    const float u1 = round % 2 == 0 ? u0 + (x1 - x0) / 16.0f
                                    : u0 + static_cast<float>(rng() % 40) / 16.0f - 1.0f;
    const float v1 = round % 2 == 0 ? v0 + (y1 - y0) / 8.0f
                                    : v0 + static_cast<float>(rng() % 20) / 8.0f - 1.0f;
    std::uint32_t colours[4];
    colours[0] = rng();
    for (int k = 1; k < 4; ++k) {
      colours[k] = round % 4 == 3 ? static_cast<std::uint32_t>(rng()) : colours[0];
    }
    Vertex quad[4] = {Corner(x0, y0, colours[0], u0, v0), Corner(x0, y1, colours[1], u0, v1),
                      Corner(x1, y0, colours[2], u1, v0), Corner(x1, y1, colours[3], u1, v1)};
    if (round % 9 == 0) {
      for (Vertex& v : quad) v.specular = 0x00402010u;
    }

    DrawQuadsAsTriangles(false);
    DrawPrimitive(whole.target, s, D3DPT_TRIANGLESTRIP, quad, 4);
    DrawQuadsAsTriangles(true);
    DrawPrimitive(split.target, s, D3DPT_TRIANGLESTRIP, quad, 4);
    DrawQuadsAsTriangles(false);
    ASSERT_EQ(whole.bytes, split.bytes) << x0 << "," << y0 << " - " << x1 << "," << y1;
  }
}

TEST(D3dAxisQuads, UnscaledPointRowsGiveTheGeneralLoopsPixels) {
  std::mt19937 rng(2718);
  Textures textures(rng);
  for (int round = 0; round < 1200; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const TargetFormat format = static_cast<TargetFormat>(round % 3);
    Canvas fast(format), general(format);
    Background(rng, fast, general);
    PipelineState s = RandomState(rng, &textures.texture, round);
    s.stages[0].texture = &textures.texture;
    s.stages[0].magFilter = D3DTFG_POINT;
    s.stages[0].minFilter = D3DTFN_POINT;
    s.cullMode = D3DCULL_NONE;
    s.specularEnable = false;

    // One texel per pixel at any sub-pixel place, the rows starting before the texture, inside
    // it or reaching past its right side; some rows lie above or below it.
    const float x0 = Coordinate(rng, kW);
    const float y0 = Coordinate(rng, kH);
    const int wide = 1 + static_cast<int>(rng() % 30);
    const int high = 1 + static_cast<int>(rng() % 12);
    const float u0 = static_cast<float>(static_cast<int>(rng() % 40) - 20) / 16.0f;
    const float v0 = static_cast<float>(static_cast<int>(rng() % 16) - 8) / 8.0f;
    const std::uint32_t colour = round % 5 == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(rng());
    const float x1 = x0 + static_cast<float>(wide), y1 = y0 + static_cast<float>(high);
    const float u1 = u0 + static_cast<float>(wide) / 16.0f;
    const float v1 = v0 + static_cast<float>(high) / 8.0f;
    const Vertex quad[4] = {Corner(x0, y0, colour, u0, v0), Corner(x0, y1, colour, u0, v1),
                            Corner(x1, y0, colour, u1, v0), Corner(x1, y1, colour, u1, v1)};

    wexo_test::DrawBothWays(fast.target, general.target, s, D3DPT_TRIANGLESTRIP, quad, 4);
    ASSERT_EQ(fast.bytes, general.bytes);
  }
}

// Sprites land at any float position: a corner and the corner a whole width from it are then
// not exactly that width apart, and the scale along a row is a hair off one texel per pixel.
// Where the fraction never moves along a row the device keeps its unscaled loops; either way
// the pixels are those of the general loop.
TEST(D3dAxisQuads, NearlyUnscaledRowsGiveTheGeneralLoopsPixels) {
  std::mt19937 rng(1618);
  Textures textures(rng);
  std::uniform_real_distribution<float> px(-20.0f, kW + 4.0f), py(-10.0f, kH + 4.0f);
  for (int round = 0; round < 1500; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const TargetFormat format = static_cast<TargetFormat>(round % 3);
    Canvas fast(format), general(format);
    Background(rng, fast, general);
    PipelineState s = RandomState(rng, &textures.texture, round);
    s.stages[0].texture = &textures.texture;
    s.cullMode = D3DCULL_NONE;
    s.specularEnable = false;
    s.clip = Rect{0, 0, kW, kH};
    const float x0 = px(rng), y0 = py(rng);
    const int wide = 1 + static_cast<int>(rng() % 40);
    const int high = 1 + static_cast<int>(rng() % 12);
    // Corners further off a whole width, as a scale a little off one gives: along some rows the
    // fraction then stays, along others it moves.
    const float nudges[] = {0.0f, 1.0f / 16384, -1.0f / 2048, 1.0f / 512};
    const float x1 = x0 + static_cast<float>(wide) + nudges[rng() % 4];
    const float y1 = y0 + static_cast<float>(high) + nudges[rng() % 4];
    const float u0 = static_cast<float>(static_cast<int>(rng() % 8) - 4) / 16.0f;
    const float v0 = static_cast<float>(static_cast<int>(rng() % 4) - 2) / 8.0f;
    const float u1 = u0 + static_cast<float>(wide) / 16.0f;
    const float v1 = v0 + static_cast<float>(high) / 8.0f;
    const std::uint32_t colour = static_cast<std::uint32_t>(rng());
    const Vertex quad[4] = {Corner(x0, y0, colour, u0, v0), Corner(x0, y1, colour, u0, v1),
                            Corner(x1, y0, colour, u1, v0), Corner(x1, y1, colour, u1, v1)};

    wexo_test::DrawBothWays(fast.target, general.target, s, D3DPT_TRIANGLESTRIP, quad, 4);
    ASSERT_EQ(fast.bytes, general.bytes);
  }
}

}  // namespace
