// Unscaled, unturned textured quads at fractional positions (the sprites and particles of a
// frame): their spans keep the same bilinear fractions from pixel to pixel, and the device
// draws them with fixed weights. The pixels must equal those of the general span loop, for every
// target format and blend, with taps inside the texture, at its edges and past them.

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

TEST(D3dUnscaledSpans, FixedWeightSpansGiveTheGeneralLoopsPixels) {
  std::mt19937 rng(314);
  const int texW = 16, texH = 8;
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(texW) * texH);
  for (auto& t : texels) t = rng();
  for (std::size_t i = 0; i < texels.size(); i += 5) texels[i] |= 0xFF000000u;  // opaque
  for (std::size_t i = 3; i < texels.size(); i += 7) texels[i] &= 0x00FFFFFFu;  // clear
  const Texture texture{texels.data(), texW, texH};

  struct Blend {
    bool enable;
    DWORD src, dest;
  };
  const Blend blends[] = {{false, D3DBLEND_ONE, D3DBLEND_ZERO},
                          {true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                          {true, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                          {true, D3DBLEND_ONE, D3DBLEND_ONE}};
  const DWORD alphaOps[] = {D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTOP_DISABLE};
  const DWORD addresses[] = {D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP};

  for (int round = 0; round < 600; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const TargetFormat format = static_cast<TargetFormat>(round % 3);
    const Blend& blend = blends[(round / 3) % 4];
    Canvas fast(48, 24, format), general(48, 24, format);
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 48; ++x) {
        const std::uint32_t bg = rng();
        WritePixel(fast.target, x, y, bg);
        WritePixel(general.target, x, y, bg);
      }
    }

    PipelineState s;
    Stage& st = s.stages[0];
    st.colorOp = round % 5 == 0 ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE;
    st.colorArg1 = D3DTA_TEXTURE;
    st.colorArg2 = D3DTA_DIFFUSE;
    st.alphaOp = alphaOps[(round / 12) % 3];
    st.alphaArg1 = D3DTA_TEXTURE;
    st.alphaArg2 = D3DTA_DIFFUSE;
    st.magFilter = D3DTFG_LINEAR;
    st.minFilter = D3DTFN_LINEAR;
    st.addressU = addresses[(round / 36) % 2];
    st.addressV = addresses[(round / 72) % 2];
    st.texture = &texture;
    s.blendEnable = blend.enable;
    s.srcBlend = blend.src;
    s.destBlend = blend.dest;
    s.cullMode = D3DCULL_NONE;
    s.clip = Rect{0, 0, 48, 24};

    // One texel per pixel: the quad is as wide and high as the part of the texture it shows.
    // Its corners fall between pixel centres, it may start left of the target or run past its
    // right edge, and its coordinates may start before the texture or end past it.
    const float fx = static_cast<float>(1 + rng() % 255) / 256.0f;
    const float fy = static_cast<float>(rng() % 256) / 256.0f;
    const float x0 = static_cast<float>(static_cast<int>(rng() % 52) - 10) + fx;
    const float y0 = static_cast<float>(static_cast<int>(rng() % 20) - 4) + fy;
    const int texelsWide = 1 + static_cast<int>(rng() % 24);
    const int texelsHigh = 1 + static_cast<int>(rng() % 10);
    const float u0 = static_cast<float>(static_cast<int>(rng() % 8) - 4) / texW;
    const float v0 = static_cast<float>(static_cast<int>(rng() % 4) - 2) / texH;
    const float u1 = u0 + static_cast<float>(texelsWide) / texW;
    const float v1 = v0 + static_cast<float>(texelsHigh) / texH;
    const float x1 = x0 + static_cast<float>(texelsWide);
    const float y1 = y0 + static_cast<float>(texelsHigh);
    const std::uint32_t colour = round % 7 == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(rng());
    const Vertex quad[4] = {Corner(x0, y0, colour, u0, v0), Corner(x0, y1, colour, u0, v1),
                            Corner(x1, y0, colour, u1, v0), Corner(x1, y1, colour, u1, v1)};

    wexo_test::DrawBothWays(fast.target, general.target, s, D3DPT_TRIANGLESTRIP, quad, 4);
    ASSERT_EQ(fast.bytes, general.bytes);
  }
}

}  // namespace
