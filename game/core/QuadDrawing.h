#pragma once
// The textured quads every level object draws with: an image (one frame row, a source
// rectangle, or two images at once) on four screen corners, each corner with its own colour
// (multiplied with the texture) and additive colour (added to it). The quads go through
// gLevelGraphics as coloured triangles, which only the 3D renderer draws. Also the debug
// outlines, the packing of a colour word and the level's draw transform.

#include <cstdint>

#include "graphics/Point.h"

namespace Wexo {

class Image;

// One corner of a quad: screen position, colour word and additive colour word (0xAARRGGBB).
// Corners come in the order top-left, top-right, bottom-right, bottom-left of the unrotated,
// unmirrored picture; the flip flags mirror the texture only, never the corners.
struct QuadCorner {
  float mX = 0;
  float mY = 0;
  std::uint32_t mColor = 0;
  std::uint32_t mAdditive = 0;
};

// Where the level is drawn: set by the level before any layer draws, read by every object.
struct LevelDrawTransform {
  FPoint mScreenOffset;
  FPoint mCameraCenter;
  FPoint mScreenSize;
  FPoint mHalfScreenSize;

  // screen = offset + half screen + (world - parallax x camera centre), per axis.
  FPoint ToScreen(FPoint world, FPoint parallax) const {
    return {mScreenOffset.mX + mHalfScreenSize.mX + (world.mX - parallax.mX * mCameraCenter.mX),
            mScreenOffset.mY + mHalfScreenSize.mY + (world.mY - parallax.mY * mCameraCenter.mY)};
  }
};

extern LevelDrawTransform gLevelDrawTransform;

// Frame row `frame` of the image over its whole width. A frame at or beyond the row count
// samples below the image; callers keep frames below it.
void DrawFrameQuad(Image* image, bool flipX, bool flipY, bool additive, int frame,
                   const QuadCorner (&corners)[4]);
// The source rectangle left, top, right, bottom in image pixels.
void DrawImageRectQuad(Image* image, bool flipX, bool flipY, bool additive, float left,
                       float top, float right, float bottom, const QuadCorner (&corners)[4]);
// Frame 0 of the image, and over it the second image's texture rectangle (u2a, v2a) to
// (u2b, v2b), laid on the corners and mirrored like the first; combine is the renderer's mode.
void DrawFrameQuad2(Image* image, bool flipX, bool flipY, bool additive, Image* second,
                    float u2a, float v2a, float u2b, float v2b, int combine,
                    const QuadCorner (&corners)[4]);
// Frame 0, additive, of the w x h quad whose top-left is `offset` from the world point
// `origin`, turned by `degrees` about the origin (counter-clockwise on screen), through the
// level's draw transform with the given parallax; every corner gets the same two colours.
void DrawRotatedQuad(Image* image, FPoint offset, float w, float h, FPoint origin, float degrees,
                     FPoint parallax, std::uint32_t color, std::uint32_t additive);

void DrawDebugLine(std::uint32_t color, int x1, int y1, int x2, int y2);
void DrawDebugRect(std::uint32_t color, int x1, int y1, int x2, int y2);

// Each value above 255 becomes 255; a negative one keeps its lowest byte.
inline void PackColor(std::uint32_t& out, int r, int g, int b, int a) {
  auto byte = [](int value) { return static_cast<std::uint32_t>(value > 255 ? 255 : value) & 0xFFu; };
  out = (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

}  // namespace Wexo
