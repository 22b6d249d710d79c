/*
 * Computes expected blit results one pixel at a time in integer arithmetic. ReferencePaint walks a
 * rectangle and hands each pixel pair to ReferencePaintPixel, which picks a formula from the mode,
 * the tint and the destination's opacity, and uses ReferenceBlend where the destination's alpha
 * takes part. The truncating shifts and divisions are part of the result, so regrouping them
 * changes pixels.
 */
#include "tests/support/graphics/ReferenceBlend.h"

#include <algorithm>

namespace Wexo::testing {

namespace {

int A(std::uint32_t p) { return static_cast<int>(p >> 24); }
int R(std::uint32_t p) { return static_cast<int>((p >> 16) & 255); }
int G(std::uint32_t p) { return static_cast<int>((p >> 8) & 255); }
int B(std::uint32_t p) { return static_cast<int>(p & 255); }
// Parts must lie in 0 to 255; Argb does not mask them, so a larger one would spill into its
// neighbour.
std::uint32_t Pack(int a, int r, int g, int b) {
  return Argb(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(r),
              static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(b));
}

}  // namespace

std::unique_ptr<MemoryImage> MakeImage(int width, int height, const Pixels& pixels, bool commit) {
  auto image = std::make_unique<MemoryImage>(nullptr);
  // Only a pointer and the size are passed, so pixels must hold at least width * height entries.
  image->SetPixels(pixels.data(), width, height, commit);
  return image;
}

std::unique_ptr<MemoryImage> MakeFilled(int width, int height, std::uint32_t pixel,
                                        bool commit) {
  return MakeImage(width, height,
                   Pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), pixel),
                   commit);
}

Pixels PixelsOf(MemoryImage& image) {
  const std::uint32_t* bits = image.GetPixels();
  return Pixels(bits, bits + static_cast<std::size_t>(image.mWidth) * static_cast<std::size_t>(image.mHeight));
}

std::uint32_t ReferenceBlend(std::uint32_t d, int r, int g, int b, int w) {
  const int da = A(d);
  // With d's alpha 0 and w 100, a is 100 and f is 255, so a red of 255 over 0 gives 65025 >> 8 =
  // 254.
  const int a = da + (255 - da) * w / 255;
  // Reached only when d's alpha and w are both 0; it also keeps the division below from dividing
  // by zero.
  if (a == 0) return d;
  const int f = w * 255 / a;
  return Pack(a, (r * f + R(d) * (256 - f)) >> 8, (g * f + G(d) * (256 - f)) >> 8,
              (b * f + B(d) * (256 - f)) >> 8);
}

std::uint32_t ReferencePaintPixel(std::uint32_t d, std::uint32_t s, const Color& color, int mode,
                                  bool opaqueDest, bool weighted) {
  const bool white = color == Color::White;
  const int sa = A(s);
  if (mode == 1) {
    int k[3] = {R(s), G(s), B(s)};
    const int channel[3] = {color.mRed, color.mGreen, color.mBlue};
    for (int c = 0; c < 3; ++c) {
      // White skips this step because a factor of 255 with a shift by 8 would darken: 200 * 255 >>
      // 8 is 199.
      if (!white) k[c] = k[c] * (color.mAlpha * channel[c] / 255) >> 8;
      if (weighted) k[c] = k[c] * sa >> 8;
    }
    return Pack(A(d), std::min(R(d) + k[0], 255), std::min(G(d) + k[1], 255),
                std::min(B(d) + k[2], 255));
  }
  if (mode != 0) return d;
  if (white && opaqueDest) {
    if (sa == 255) return s;
    if (sa == 0) return d;
    // Each product is truncated on its own: 255 over 255 at alpha 128 gives 127 + 127 = 254, not
    // 255.
    auto mix = [sa](int sc, int dc) { return ((sc * sa) >> 8) + ((dc * (256 - sa)) >> 8); };
    return Pack(255, mix(R(s), R(d)), mix(G(s), G(d)), mix(B(s), B(d)));
  }
  if (white) return sa == 0 ? d : ReferenceBlend(d, R(s), G(s), B(s), sa);
  const int w = color.mAlpha * sa / 255;
  if (w == 0) return d;
  return ReferenceBlend(d, R(s) * color.mRed >> 8, G(s) * color.mGreen >> 8,
                        B(s) * color.mBlue >> 8, w);
}

// Changes dest in place and does no clipping. The rectangle must fit both images, as an x past the
// row's end would land in the next row.
void ReferencePaint(Pixels& dest, int destWidth, const Pixels& src, int srcWidth, int x, int y,
                    const Rect& srcRect, const Color& color, int mode, bool opaqueDest,
                    bool weighted) {
  for (int j = 0; j < srcRect.mHeight; ++j) {
    for (int i = 0; i < srcRect.mWidth; ++i) {
      std::uint32_t& d = dest[static_cast<std::size_t>((y + j) * destWidth + x + i)];
      const std::uint32_t s = src[static_cast<std::size_t>((srcRect.mY + j) * srcWidth + srcRect.mX + i)];
      d = ReferencePaintPixel(d, s, color, mode, opaqueDest, weighted);
    }
  }
}

}  // namespace Wexo::testing
