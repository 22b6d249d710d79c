/*
 * Draws shapes onto a row-by-row buffer of 0xAARRGGBB pixels and turns the result into image file
 * bytes. Ellipses, polygons and lines each supply an inside test to one sampler, which turns it
 * into a coverage for each pixel and hands that to the blend step. Rectangles and pasted pictures
 * blend directly at full coverage, while the gradient overwrites what was there. Drawing order
 * matters, since later shapes lie over earlier ones, and the scale in force when a shape is drawn
 * is the one it gets.
 */
#include "tools/samplegen/Painter.h"

#include <algorithm>
#include <cmath>

#include "formats/ImageLib.h"
#include "tools/imagewriter/TgaWriter.h"

namespace samplegen {

Picture::Picture(int width, int height, std::uint32_t fill)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

// Colours are stored without alpha multiplied in, so each channel is weighted by its alpha and
// divided by the resulting one. Half-clear red 0x80FF0000 over opaque blue 0xFF0000FF gives outA
// 1, red 128 and blue 127: 0xFF80007F.
void Picture::Blend(int x, int y, std::uint32_t argb, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0.0f) return;
  std::uint32_t& dst = pixels_[static_cast<std::size_t>(y) * width_ + x];
  const float a = static_cast<float>(argb >> 24) / 255.0f * std::min(coverage, 1.0f);
  const float da = static_cast<float>(dst >> 24) / 255.0f;
  const float outA = a + da * (1.0f - a);
  // Both source and destination are fully clear here, and the division by outA below would be by
  // zero.
  if (outA <= 0.0f) return;
  auto channel = [&](int shift) {
    const float s = static_cast<float>((argb >> shift) & 0xFF);
    const float d = static_cast<float>((dst >> shift) & 0xFF);
    return static_cast<std::uint32_t>(std::lround((s * a + d * da * (1.0f - a)) / outA));
  };
  // The new value is built completely before it is stored, because channel() still reads the old
  // dst.
  dst = static_cast<std::uint32_t>(std::lround(outA * 255.0f)) << 24 | channel(16) << 16 |
        channel(8) << 8 | channel(0);
}

void Picture::FillRect(int x, int y, int w, int h, std::uint32_t argb) {
  for (int j = std::max(0, y); j < std::min(height_, y + h); ++j) {
    for (int i = std::max(0, x); i < std::min(width_, x + w); ++i) Blend(i, j, argb);
  }
}

void Picture::VerticalGradient(std::uint32_t top, std::uint32_t bottom) {
  for (int y = 0; y < height_; ++y) {
    // A picture one row high takes the top colour, which also avoids dividing by zero.
    const float t = height_ > 1 ? static_cast<float>(y) / static_cast<float>(height_ - 1) : 0.0f;
    std::uint32_t c = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const float a = static_cast<float>((top >> shift) & 0xFF);
      const float b = static_cast<float>((bottom >> shift) & 0xFF);
      // Alpha is interpolated like the colours. With 5 rows, row 1 has t = 0.25, so a channel
      // going from 0 to 200 becomes 50.
      c |= static_cast<std::uint32_t>(std::lround(a + (b - a) * t)) << shift;
    }
    std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_, width_, c);
  }
}

// The box, in picture pixels, only limits the work and must enclose the shape; `inside` decides
// the edge. Samples sit at 0.125, 0.375, 0.625 and 0.875 of a pixel both ways, so 8 hits of 16
// blend at coverage 0.5.
template <typename Inside>
void Picture::FillSampled(float left, float top, float right, float bottom, std::uint32_t argb,
                          Inside inside) {
  const int x0 = std::max(0, static_cast<int>(std::floor(left)));
  const int y0 = std::max(0, static_cast<int>(std::floor(top)));
  const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(right)));
  const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(bottom)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          if (inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f,
                     static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f)) {
            ++hits;
          }
        }
      }
      if (hits > 0) Blend(x, y, argb, static_cast<float>(hits) / 16.0f);
    }
  }
}

void Picture::FillEllipse(float cx, float cy, float rx, float ry, std::uint32_t argb) {
  cx *= scale_;
  cy *= scale_;
  rx *= scale_;
  ry *= scale_;
  // The inside test divides by both radii.
  if (rx <= 0.0f || ry <= 0.0f) return;
  FillSampled(cx - rx, cy - ry, cx + rx, cy + ry, argb, [&](float x, float y) {
    const float dx = (x - cx) / rx;
    const float dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
  });
}

void Picture::FillPolygon(const std::vector<Point>& points, std::uint32_t argb) {
  if (points.size() < 3) return;
  if (scale_ != 1.0f) {
    std::vector<Point> scaled = points;
    for (Point& p : scaled) p = {p.first * scale_, p.second * scale_};
    const float keep = scale_;
    // The points are already scaled, so the nested call must run at scale 1; otherwise it would
    // scale them again without end.
    scale_ = 1.0f;
    FillPolygon(scaled, argb);
    scale_ = keep;
    return;
  }
  float left = points[0].first, right = left, top = points[0].second, bottom = top;
  for (const Point& p : points) {
    left = std::min(left, p.first);
    right = std::max(right, p.first);
    top = std::min(top, p.second);
    bottom = std::max(bottom, p.second);
  }
  FillSampled(left, top, right, bottom, argb, [&](float x, float y) {
    bool in = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const Point& a = points[i];
      const Point& b = points[j];
      // Counting one end of an edge but not the other keeps a shared corner from toggling twice on
      // a crossing. Level edges fail this test, so the division never meets equal heights.
      if ((a.second > y) != (b.second > y) &&
          x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first) {
        in = !in;
      }
    }
    return in;
  });
}

void Picture::Line(float x0, float y0, float x1, float y1, float thickness, std::uint32_t argb) {
  x0 *= scale_;
  y0 *= scale_;
  x1 *= scale_;
  y1 *= scale_;
  thickness *= scale_;
  const float r = thickness / 2.0f;
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  const float length2 = dx * dx + dy * dy;
  FillSampled(std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r,
              std::max(y0, y1) + r, argb, [&](float x, float y) {
                // Finds the nearest point on the segment; clamping t rounds the ends, and a zero
                // length draws a dot. From (0,0) to (10,0) at thickness 4, sample (11,1) clamps t
                // from 1.1 to 1 and lies inside, as 2 <= 4.
                float t = length2 > 0.0f ? ((x - x0) * dx + (y - y0) * dy) / length2 : 0.0f;
                t = std::clamp(t, 0.0f, 1.0f);
                const float ex = x - (x0 + t * dx);
                const float ey = y - (y0 + t * dy);
                return ex * ex + ey * ey <= r * r;
              });
}

void Picture::Paste(const Picture& source, int x, int y) {
  for (int j = 0; j < source.height_; ++j) {
    // Blend drops what falls outside this picture, so x and y may be negative.
    for (int i = 0; i < source.width_; ++i) Blend(x + i, y + j, source.At(i, j));
  }
}

Bytes Picture::Tga() const { return Wexo::EncodeTga32(width_, height_, pixels_); }

// The picture through one of the program's image file writers.
Bytes Picture::Encoded(bool (*writeFile)(const std::string&, ImageLib::Image*)) const {
  return EncodeThroughFile([&](const std::string& path) {
    ImageLib::Image image;
    image.mWidth = width_;
    image.mHeight = height_;
    // The writer takes a non-const image, so it gets a copy of the pixels and this picture stays
    // unchanged.
    image.mBits = new std::uint32_t[pixels_.size()];
    std::copy(pixels_.begin(), pixels_.end(), image.mBits);
    return writeFile(path, &image);
  });
}

Bytes Picture::Png() const { return Encoded(&ImageLib::WritePngFile); }

Bytes Picture::Jpeg() const { return Encoded(&ImageLib::WriteJpegFile); }

}  // namespace samplegen
