#pragma once
// An image that keeps the paints handed to it, each with every argument, in their order, so that
// a benchmark can hand the very same paints to a screen image straight, without the code that
// worked them out: fills, blits, sub-pixel, scaled, turned and matrix paints and coloured
// triangles. Without `keepBlits` the fills, blits, sub-pixel and scaled paints are dropped.
// A blit's source that lives only for the paint (a system font's text) is kept as a copy, made
// on the screen's host so that its textures go with it, when KeepCopiesOf names it.

#include <functional>
#include <memory>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Image.h"
#include "graphics/Matrix3x3.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"
#include "graphics/TriangleVertex.h"

namespace wexo_bench {

class PaintCapture : public Wexo::Image {
 public:
  PaintCapture(int width, int height, bool keepBlits = true) : mKeepBlits(keepBlits) {
    mWidth = width;
    mHeight = height;
  }

  // `temporary` tells the sources to copy; the copies are made on `host` and must go before it.
  void KeepCopiesOf(std::function<bool(const Image*)> temporary, Wexo::ImageHost* host) {
    mTemporary = std::move(temporary);
    mHost = host;
  }

  using Rect = Wexo::Rect;
  using Color = Wexo::Color;

  void FillRect(const Rect& rect, const Color& color, int drawMode) override {
    if (!mKeepBlits) return;
    mPaints.emplace_back([=](Image& dest) { dest.FillRect(rect, color, drawMode); });
  }
  void Paint(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override {
    if (!mKeepBlits) return;
    if (auto* memory = dynamic_cast<Wexo::MemoryImage*>(src); memory != nullptr && mTemporary && mTemporary(src)) {
      auto copy = std::make_unique<Wexo::MemoryImage>(mHost);
      copy->SetPixels(memory->GetPixels(), memory->GetWidth(), memory->GetHeight());
      src = copy.get();
      mCopies.push_back(std::move(copy));
    }
    mPaints.emplace_back([=](Image& dest) { dest.Paint(src, x, y, srcRect, color, drawMode); });
  }
  void PaintSubpixel(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                     int drawMode) override {
    if (!mKeepBlits) return;
    mPaints.emplace_back([=](Image& dest) { dest.PaintSubpixel(src, x, y, srcRect, clip, color, drawMode); });
  }
  void PaintRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode, double angle, float centerX, float centerY) override {
    mPaints.emplace_back([=](Image& dest) {
      dest.PaintRotated(src, x, y, srcRect, clip, color, drawMode, angle, centerX, centerY);
    });
  }
  void PaintScaled(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip, const Color& color,
                   int drawMode, bool fastStretch) override {
    if (!mKeepBlits) return;
    mPaints.emplace_back(
        [=](Image& dest) { dest.PaintScaled(src, destRect, srcRect, clip, color, drawMode, fastStretch); });
  }
  void PaintWithMatrix(Image* src, float x, float y, const Wexo::Matrix3x3& matrix, const Rect& clip,
                       const Color& color, int drawMode, const Rect& srcRect, bool linearBlend) override {
    mPaints.emplace_back([=](Image& dest) {
      dest.PaintWithMatrix(src, x, y, matrix, clip, color, drawMode, srcRect, linearBlend);
    });
  }
  void PaintColoredTriangles(Image* src, const Wexo::QuadVertex* vertices, int triangleCount, const Rect& clip,
                             const Color& color, int drawMode, float tx, float ty, bool linearBlend) override {
    std::vector<Wexo::QuadVertex> kept(vertices, vertices + 3 * triangleCount);
    mPaints.emplace_back([=, kept = std::move(kept)](Image& dest) {
      dest.PaintColoredTriangles(src, kept.data(), triangleCount, clip, color, drawMode, tx, ty, linearBlend);
    });
  }

  void Replay(Image& dest) const {
    for (const auto& paint : mPaints) paint(dest);
  }
  std::size_t Count() const { return mPaints.size(); }

 private:
  bool mKeepBlits;
  std::function<bool(const Image*)> mTemporary;
  Wexo::ImageHost* mHost = nullptr;
  std::vector<std::unique_ptr<Wexo::MemoryImage>> mCopies;
  std::vector<std::function<void(Image&)>> mPaints;
};

}  // namespace wexo_bench
