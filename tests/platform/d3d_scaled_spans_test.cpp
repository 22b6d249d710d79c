// Quads along the axes stretched or shrunk (a sky or a water body drawn from a small texture),
// at whole and fractional places, flat or shaded from top to bottom, and opaque textures under
// an alpha blend: the device draws their spans through paths of their own (the taps of a row
// read once, a one-axis filter, a plain write in place of the blend, the colour of a row taken
// once for the whole span, one texel for a whole span along rows of one colour, a copy of the
// texels where nothing changes them). Their pixels must equal those of the general span loop
// for every target format, blend, filter and address mode, at the sides of the clip rectangle
// and for odd widths.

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

using Canvas = wexo_test::PackedCanvas;

using wexo_test::Blend;
// The five blends of the fast spans, and one that only the general loop draws.
const Blend kBlends[] = {wexo_test::kFastBlends[0], wexo_test::kFastBlends[1],
                         wexo_test::kFastBlends[2], wexo_test::kFastBlends[3],
                         wexo_test::kFastBlends[4], {true, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO}};
const DWORD kAlphaOps[] = {D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTOP_DISABLE};
const DWORD kAddresses[] = {D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR};

constexpr int kW = 61;  // odd, so spans end on odd pixels
constexpr int kH = 23;

// Draws the strip once through the fast spans and once through the general loop onto the same
// background and compares.
void ExpectGeneralPixels(const PipelineState& s, const Vertex (&quad)[4], TargetFormat format,
                         std::mt19937& rng) {
  Canvas fast(kW, kH, format), general(kW, kH, format);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t bg = rng();
      WritePixel(fast.target, x, y, bg);
      WritePixel(general.target, x, y, bg);
    }
  }
  wexo_test::DrawBothWays(fast.target, general.target, s, D3DPT_TRIANGLESTRIP, quad, 4);
  ASSERT_EQ(fast.bytes, general.bytes);
}

// Texels of a texture whose every row is one colour (a gradient running down, a plain fill):
// spans along such rows filter to one colour. With `strays`, every other row has one texel of
// another colour, at its first, last or a middle column in turn, so that a span is of one
// colour only where neither of its two rows holds a stray among the texels it reaches.
std::vector<std::uint32_t> RowsOfOneColour(int width, int height, bool opaque, bool strays,
                                           std::mt19937& rng) {
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t colour = opaque ? rng() | 0xFF000000u : rng();
    for (int x = 0; x < width; ++x) texels[static_cast<std::size_t>(y) * width + x] = colour;
    if (strays && y % 2 == 1) {
      const int columns[] = {0, width - 1, width / 2};
      texels[static_cast<std::size_t>(y) * width + columns[(y / 2) % 3]] ^= 0x00010000u;
    }
  }
  return texels;
}

TEST(D3dScaledSpans, StretchedAndShrunkQuadsGiveTheGeneralLoopsPixels) {
  std::mt19937 rng(2718);
  const int texW = 8, texH = 16;
  std::vector<std::uint32_t> soft(static_cast<std::size_t>(texW) * texH);
  for (auto& t : soft) t = rng();
  for (std::size_t i = 0; i < soft.size(); i += 5) soft[i] |= 0xFF000000u;
  for (std::size_t i = 3; i < soft.size(); i += 7) soft[i] &= 0x00FFFFFFu;
  std::vector<std::uint32_t> solid(soft);
  for (auto& t : solid) t |= 0xFF000000u;
  const std::vector<std::uint32_t> rows = RowsOfOneColour(texW, texH, true, false, rng);
  const std::vector<std::uint32_t> strays = RowsOfOneColour(texW, texH, false, true, rng);
  const Texture textures[] = {{soft.data(), texW, texH, false},
                              {solid.data(), texW, texH, true},
                              {rows.data(), texW, texH, true},
                              {strays.data(), texW, texH, false}};

  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const TargetFormat format = static_cast<TargetFormat>(round % 3);
    const Blend& blend = kBlends[(round / 3) % 6];
    const Texture& texture = textures[(round / 18) % 4];
    const bool linear = (round / 72) % 4 != 0;

    PipelineState s;
    Stage& st = s.stages[0];
    st.colorOp = round % 7 == 0 ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE;
    st.colorArg1 = D3DTA_TEXTURE;
    st.colorArg2 = D3DTA_DIFFUSE;
    st.alphaOp = kAlphaOps[(round / 120) % 3];
    st.alphaArg1 = round % 11 == 0 ? D3DTA_DIFFUSE : D3DTA_TEXTURE;
    st.alphaArg2 = D3DTA_DIFFUSE;
    st.magFilter = linear ? D3DTFG_LINEAR : D3DTFG_POINT;
    st.minFilter = linear ? D3DTFN_LINEAR : D3DTFN_POINT;
    st.addressU = kAddresses[rng() % 3];
    st.addressV = kAddresses[rng() % 3];
    st.texture = &texture;
    s.blendEnable = blend.enable;
    s.srcBlend = blend.src;
    s.destBlend = blend.dest;
    s.cullMode = D3DCULL_NONE;
    // The clip is the whole target or a part of it the quad reaches past.
    s.clip = round % 4 == 0 ? Rect{0, 0, kW, kH}
                            : Rect{static_cast<int>(rng() % 10), static_cast<int>(rng() % 5),
                                   kW - static_cast<int>(rng() % 10), kH - static_cast<int>(rng() % 5)};

    // Whole places and texel offsets now and then, fractional ones otherwise; a quad as wide as
    // the target or more, or a few pixels; coordinates stretched, shrunk or mirrored, starting
    // before the texture or ending past it.
    auto place = [&](int range, int offset) {
      const float whole = static_cast<float>(static_cast<int>(rng() % range) - offset);
      return rng() % 3 == 0 ? whole : whole + static_cast<float>(rng() % 256) / 256.0f;
    };
    const float x0 = place(30, 12);
    const float y0 = place(16, 5);
    const float x1 = x0 + static_cast<float>(1 + rng() % 80) + (rng() % 2 == 0 ? 0.0f : 0.5f);
    const float y1 = y0 + static_cast<float>(1 + rng() % 24);
    auto coordinate = [&](int texels) {
      const float whole = static_cast<float>(static_cast<int>(rng() % (3 * texels)) - texels);
      return (rng() % 3 == 0 ? whole : whole + static_cast<float>(rng() % 256) / 256.0f) / texels;
    };
    const float u0 = coordinate(texW);
    float u1 = coordinate(texW);
    if (u1 == u0) u1 += 0.5f;
    const float v0 = coordinate(texH);
    const float v1 = coordinate(texH);
    const std::uint32_t colour = round % 3 == 0   ? 0xFFFFFFFFu
                                 : round % 3 == 1 ? (0xFF000000u | static_cast<std::uint32_t>(rng()))
                                                  : static_cast<std::uint32_t>(rng());
    // Now and then a shade deepening from top to bottom (alpha and colour), flat along each row.
    const std::uint32_t below = round % 5 == 0 ? colour ^ 0x9F00FF40u : colour;
    const Vertex quad[4] = {Corner(x0, y0, colour, u0, v0), Corner(x0, y1, below, u0, v1),
                            Corner(x1, y0, colour, u1, v0), Corner(x1, y1, below, u1, v1)};
    ExpectGeneralPixels(s, quad, format, rng);
  }
}

TEST(D3dScaledSpans, EveryBlendOnTheOtherPathsGivesTheGeneralLoopsPixels) {
  // Unscaled quads (the fixed-weight rows), turned ones (a sample per pixel) and untextured
  // ones, flat or with colours changing over the quad, with opaque and soft textures.
  std::mt19937 rng(161);
  const int texW = 16, texH = 8;
  std::vector<std::uint32_t> solid(static_cast<std::size_t>(texW) * texH);
  for (auto& t : solid) t = rng() | 0xFF000000u;
  std::vector<std::uint32_t> soft(solid);
  for (std::size_t i = 0; i < soft.size(); i += 3) soft[i] &= 0x7FFFFFFFu;
  const Texture textures[] = {{solid.data(), texW, texH, true}, {soft.data(), texW, texH, false}};
  // Every combination of blend, format, shape, alpha op, filter and texture, twice.
  for (int round = 0; round < 1296; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const Blend& blend = kBlends[round % 6];
    const TargetFormat format = static_cast<TargetFormat>((round / 6) % 3);
    const int shape = (round / 18) % 3;  // 0 unscaled, 1 turned, 2 untextured
    PipelineState s;
    Stage& st = s.stages[0];
    st.colorOp = shape == 2 ? D3DTOP_SELECTARG2 : D3DTOP_MODULATE;
    st.colorArg1 = D3DTA_TEXTURE;
    st.colorArg2 = D3DTA_DIFFUSE;
    st.alphaOp = kAlphaOps[(round / 54) % 3];
    st.alphaArg1 = D3DTA_TEXTURE;
    st.alphaArg2 = D3DTA_DIFFUSE;
    const bool linear = (round / 162) % 2 == 0;
    st.magFilter = linear ? D3DTFG_LINEAR : D3DTFG_POINT;
    st.minFilter = linear ? D3DTFN_LINEAR : D3DTFN_POINT;
    st.addressU = kAddresses[rng() % 3];
    st.addressV = kAddresses[rng() % 3];
    st.texture = shape == 2 ? nullptr : &textures[(round / 324) % 2];
    s.blendEnable = blend.enable;
    s.srcBlend = blend.src;
    s.destBlend = blend.dest;
    s.cullMode = D3DCULL_NONE;
    s.clip = round % 2 == 0 ? Rect{0, 0, kW, kH} : Rect{3, 2, kW - 4, kH - 1};
    auto place = [&](int range, int offset) {
      const float whole = static_cast<float>(static_cast<int>(rng() % range) - offset);
      return rng() % 3 == 0 ? whole : whole + static_cast<float>(rng() % 256) / 256.0f;
    };
    const float x0 = place(40, 8);
    const float y0 = place(16, 4);
    const float w = static_cast<float>(1 + rng() % 31);
    const float h = static_cast<float>(1 + rng() % 12);
    // White, tints that keep two channels whole and dim the third, an opaque colour, any: the
    // same quad in each.
    const std::uint32_t colours[] = {0xFFFFFFFFu, 0xFFFFFF7Fu, 0xFFFF7FFFu, 0xFF7FFFFFu,
                                     0xFF000000u | static_cast<std::uint32_t>(rng()),
                                     static_cast<std::uint32_t>(rng())};
    const float u0 = static_cast<float>(static_cast<int>(rng() % 8) - 4) / texW;
    const float turn = shape == 1 ? 0.25f / texH : 0.0f;
    for (const std::uint32_t c : colours) {
      SCOPED_TRACE(testing::Message() << "colour " << std::hex << c);
      // Colours changing down the quad, and now and then across it as well.
      const std::uint32_t c2 = round % 5 == 0 ? (c ^ 0x00FF00FFu) : c;
      const std::uint32_t across = round % 4 == 1 ? 0x6F0FF00Fu : 0u;
      const Vertex quad[4] = {Corner(x0, y0, c, u0, 0), Corner(x0, y0 + h, c2, u0, h / texH),
                              Corner(x0 + w, y0, c ^ across, u0 + w / texW, turn),
                              Corner(x0 + w, y0 + h, c2 ^ across, u0 + w / texW, h / texH + turn)};
      ExpectGeneralPixels(s, quad, format, rng);
    }
  }
}

// Spans of hundreds of pixels whose colour runs across them, from transparent to opaque, over
// an opaque filtered texture: the device samples such spans a run at a time (one texel for the
// whole run where the rows are each one colour) and applies the colour four pixels at a time.
// Every colour and alpha op, blend and format, unscaled and stretched, starting at fractional
// places so that runs and spans end part-way through four.
TEST(D3dScaledSpans, ColoursAlongWideSpansGiveTheGeneralLoopsPixels) {
  std::mt19937 rng(4242);
  const int texW = 64, texH = 4;
  std::vector<std::uint32_t> solid(static_cast<std::size_t>(texW) * texH);
  for (auto& t : solid) t = rng() | 0xFF000000u;
  // A gradient down as well, whose spans sample one colour along their whole length.
  const std::vector<std::uint32_t> rows = RowsOfOneColour(texW, texH, true, false, rng);
  const Texture textures[] = {{solid.data(), texW, texH, true}, {rows.data(), texW, texH, true}};
  constexpr int kWide = 333;
  for (int round = 0; round < 360; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const Texture& texture = textures[round / 180];
    const Blend& blend = wexo_test::kFastBlends[round % 5];
    const TargetFormat format = static_cast<TargetFormat>((round / 5) % 3);
    const DWORD alphaOp = kAlphaOps[(round / 15) % 3];
    const bool modulate = (round / 45) % 2 == 0;
    const bool stretched = (round / 90) % 2 == 0;
    PipelineState s;
    Stage& st = s.stages[0];
    st.colorOp = modulate ? D3DTOP_MODULATE : D3DTOP_SELECTARG1;
    st.colorArg1 = D3DTA_TEXTURE;
    st.colorArg2 = D3DTA_DIFFUSE;
    st.alphaOp = alphaOp;
    st.alphaArg1 = D3DTA_TEXTURE;
    st.alphaArg2 = D3DTA_DIFFUSE;
    st.magFilter = D3DTFG_LINEAR;
    st.minFilter = D3DTFN_LINEAR;
    st.addressU = D3DTADDRESS_WRAP;
    st.addressV = D3DTADDRESS_CLAMP;
    st.texture = &texture;
    s.blendEnable = blend.enable;
    s.srcBlend = blend.src;
    s.destBlend = blend.dest;
    s.cullMode = D3DCULL_NONE;
    s.clip = Rect{0, 0, kWide, 3};
    Canvas fast(kWide, 3, format), general(kWide, 3, format);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < kWide; ++x) {
        const std::uint32_t bg = rng();
        WritePixel(fast.target, x, y, bg);
        WritePixel(general.target, x, y, bg);
      }
    }
    const float x0 = -2.0f + static_cast<float>(rng() % 256) / 256.0f;
    const float x1 = static_cast<float>(kWide - 1 - static_cast<int>(rng() % 8)) + 0.3f;
    // Each channel runs from one end of its range to the other, one way or the other.
    const std::uint32_t left = round % 2 == 0 ? 0x00FF00FFu : 0xFF00FF00u;
    const std::uint32_t right = ~left;
    const float texels = stretched ? (x1 - x0) * 0.7f : (x1 - x0);
    const float u0 = static_cast<float>(rng() % 64) / 64.0f / texW, u1 = u0 + texels / texW;
    const float v = 1.25f / texH;
    const Vertex quad[4] = {Corner(x0, 0.5f, left, u0, v), Corner(x0, 2.5f, left, u0, v),
                            Corner(x1, 0.5f, right, u1, v), Corner(x1, 2.5f, right, u1, v)};
    wexo_test::DrawBothWays(fast.target, general.target, s, D3DPT_TRIANGLESTRIP, quad, 4);
    ASSERT_EQ(fast.bytes, general.bytes);
  }
}

TEST(D3dScaledSpans, OpaqueMeansEveryAlphaIs255) {
  struct Case {
    std::vector<std::uint32_t> texels;
    bool opaque;
  };
  const Case cases[] = {
      {{}, true},
      {{0xFF000000u, 0xFFFFFFFFu, 0xFF123456u}, true},
      {{0xFF000000u, 0xFE000000u}, false},
      {{0xFFFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu}, false},
      {{0x00FFFFFFu}, false},
      // The high bits alone of one texel and of another make no opaque pair.
      {{0xF0FFFFFFu, 0x0FFFFFFFu}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Opaque(c.texels.data(), c.texels.size()), c.opaque);
  }
}

}  // namespace
