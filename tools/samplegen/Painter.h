#pragma once
// A small painter for the sample pictures: shapes with smooth edges on a 32-bit picture, blended
// over what lies there, and the picture as a TGA file.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/samplegen/SampleFiles.h"

namespace ImageLib {
class Image;
}

namespace samplegen {

using Point = std::pair<float, float>;

// 0xAARRGGBB with the alpha replaced.
constexpr std::uint32_t WithAlpha(std::uint32_t argb, std::uint32_t alpha) {
  return (argb & 0xFFFFFFu) | (alpha << 24);
}

class Picture {
 public:
  Picture(int width, int height, std::uint32_t fill = 0);

  int Width() const { return width_; }
  // Ellipses, polygons and lines drawn after this take their coordinates and sizes times `scale`
  // (1 at first; rectangles keep theirs), so one drawing routine serves a small sprite and a
  // large portrait alike.
  void SetScale(float scale) { scale_ = scale; }
  int Height() const { return height_; }
  std::uint32_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

  // `argb` over the pixel, its alpha scaled by `coverage` (0-1); outside the picture nothing.
  void Blend(int x, int y, std::uint32_t argb, float coverage = 1.0f);
  void FillRect(int x, int y, int w, int h, std::uint32_t argb);
  void VerticalGradient(std::uint32_t top, std::uint32_t bottom);
  void FillEllipse(float cx, float cy, float rx, float ry, std::uint32_t argb);
  void FillCircle(float cx, float cy, float r, std::uint32_t argb) { FillEllipse(cx, cy, r, r, argb); }
  // Any simple or self-crossing polygon, even-odd filled.
  void FillPolygon(const std::vector<Point>& points, std::uint32_t argb);
  // A segment of the given thickness with round ends.
  void Line(float x0, float y0, float x1, float y1, float thickness, std::uint32_t argb);
  // Another picture's pixels blended in at (x, y).
  void Paste(const Picture& source, int x, int y);

  Bytes Tga() const;
  // Through the program's own image writers, so the files are what the loader expects.
  Bytes Png() const;
  Bytes Jpeg() const;

 private:
  Bytes Encoded(bool (*writeFile)(const std::string&, ImageLib::Image*)) const;
  // Fills by 4 x 4 samples per pixel inside the box, where `inside` says which samples count.
  template <typename Inside>
  void FillSampled(float left, float top, float right, float bottom, std::uint32_t argb,
                   Inside inside);

  int width_;
  int height_;
  float scale_ = 1.0f;
  std::vector<std::uint32_t> pixels_;
};

// An animation's frames stacked downwards, each drawn by `draw(frame, i)` on a picture of its own
// `width` x `height` - 1: a stroke reaching past its frame's edge is cut off there, never showing
// in the next frame, and each frame's bottom row stays clear. A draw at a fraction of a pixel
// reads a row beyond its frame: a figure's paws on the bottom row of one frame showed as two
// dashes over the head of the next. A figure that stands on its frame's bottom is drawn a row up
// and placed a row lower.
template <typename Draw>
Picture StackedFrames(int width, int height, int frames, Draw draw) {
  Picture strip(width, height * frames);
  for (int i = 0; i < frames; ++i) {
    Picture frame(width, height - 1);
    draw(frame, i);
    strip.Paste(frame, 0, i * height);
  }
  return strip;
}

}  // namespace samplegen
