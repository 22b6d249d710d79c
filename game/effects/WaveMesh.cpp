/*
 * Lays an image over a rectangle as a grid of textured cells and makes its vertices swing. Build
 * allocates the grid and the triangle room and runs the first Step, the one that draws the phases.
 * Each later Step resets the grid to rest, swings it, clamps it if asked and fills the triangle
 * list that Draw submits; the reset must come before the swing, which adds to the positions it
 * finds. A refused cell count or failed allocation leaves no grid, a mesh without texture leaves
 * no triangles, and Draw then does nothing.
 */
#include "game/effects/WaveMesh.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "game/core/Angles.h"
#include "game/core/GameRandom.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Trig.h"

namespace Wexo {

// How a kind moves: amplitude (px), phase range (ms), axis, and which vertices swing.
struct WaveKindRecord {
  float mAmplitude;
  // Also half the sine's period: a range of 2000 makes one full swing there and back last 4000 ms,
  // or 400 updates.
  float mPhaseRange;
  bool mAlongX;
  // Which vertices swing: inner ones, all but the top row and the sides, or all.
  enum Moved : std::uint8_t { kInner, kBelowTop, kAll } mMoved;
};

namespace {

// Largest grid side a mesh accepts; the owners use 5.
constexpr int kMaxCells = 256;

const WaveKindRecord& KindRecord(WaveKind kind) {
  static constexpr WaveKindRecord kRecords[] = {
      {8, 2000, false, WaveKindRecord::kInner},
      {16, 1000, true, WaveKindRecord::kBelowTop},
      {8, 2000, false, WaveKindRecord::kAll},
      {20, 2000, true, WaveKindRecord::kInner},
  };
  // Indexed by the enum's value, so the records must stay in the order of WaveKind.
  return kRecords[static_cast<int>(kind)];
}

// A scroll kept in [0, side).
float WrapScroll(float scroll, float side) {
  // fmod keeps the sign of the scroll: -10 over a side of 64 stays -10 and then becomes 54.
  float wrapped = std::fmod(scroll, side);
  if (wrapped < 0) wrapped += side;
  return wrapped;
}

// The grid fraction (at most 1) plus the scroll's share (below 1), reduced when it passes 1;
// exactly 1 stays. Below 2, t - 1 is exact and equals fmod(t, 1).
float TextureCoord(float fraction, float scroll) {
  // 0.8 with a scroll share of 0.3 gives 0.1. An exact 1 is kept so that the last column of an
  // unscrolled mesh stays at the image's far edge; a 0 there would look like a wrap to
  // FillTriangles.
  const float t = (fraction < 1 ? fraction : 1.0f) + scroll;
  return t > 1 ? t - 1 : t;
}

// 0 <= phase < the kind's range, from the next 15-bit draw.
std::int32_t DrawPhase(const WaveKindRecord& kind) {
  return (gGameRandom.Next() * static_cast<std::int32_t>(kind.mPhaseRange)) >> 15;
}

float Fraction(float value) { return value - std::floor(value); }

WaveMeshVertex Between(const WaveMeshVertex& a, const WaveMeshVertex& b, float t) {
  // Only the position is interpolated. u and v are still those of a, and callers replace them
  // through WithUV before a quad uses the point.
  WaveMeshVertex p = a;
  p.mX = a.mX + t * (b.mX - a.mX);
  p.mY = a.mY + t * (b.mY - a.mY);
  return p;
}

WaveMeshVertex WithUV(WaveMeshVertex p, float u, float v) {
  p.mU = u;
  p.mV = v;
  return p;
}

}  // namespace

void WaveMesh::Build(WaveKind kind, int cellsX, int cellsY, Image* image, FPoint position, FPoint size,
                     FPoint scroll) {
  mKind = kind;
  mImage = image;
  mClock = 0;
  mTriangleCount = 0;
  mTriangles.reset();
  mGrid.reset();
  const bool fits = cellsX >= 1 && cellsY >= 1 && cellsX <= kMaxCells && cellsY <= kMaxCells;
  mCellsX = fits ? cellsX : 0;
  mCellsY = fits ? cellsY : 0;
  if (fits) {
    // TriangleCapacity reads the cell counts, so they must be set first. Each triangle takes three
    // vertices.
    mTriangles.reset(new (std::nothrow) TriangleVertex[3 * TriangleCapacity()]);
    mGrid.reset(new (std::nothrow) WaveMeshVertex[(mCellsX + 1) * (mCellsY + 1)]);
  }
  // All or nothing: Step tests only mGrid, so a grid without triangle room must not survive.
  if (mTriangles == nullptr || mGrid == nullptr) {
    mTriangles.reset();
    mGrid.reset();
    mCellsX = mCellsY = 0;
  }
  Step(scroll, size, position, true);
}

bool WaveMesh::HasTexture() const {
  // All three are divisors in the steps that follow. A zero height may pass, because Step then
  // sets v to 0 without dividing.
  return mImage != nullptr && mImage->GetWidth() > 0 && mImage->GetHeight() > 0 && mSize.mX != 0;
}

void WaveMesh::Step(FPoint scroll, FPoint size, FPoint position, bool first) {
  mScroll = scroll;
  mPosition = position;
  mSize = size;
  // Added as unsigned, so the clock wraps instead of overflowing.
  mClock = static_cast<std::int32_t>(static_cast<std::uint32_t>(mClock) + 10u);
  if (mGrid == nullptr) return;
  const WaveKindRecord& kind = KindRecord(mKind);
  const int columns = mCellsX + 1;
  const int rows = mCellsY + 1;
  if (!HasTexture()) {
    // Nothing to show, but the phases still take their draws so that the shared random
    // stream stays where a textured mesh would leave it.
    if (first) {
      for (int k = 0; k < columns * rows; ++k) mGrid[k].mPhase = DrawPhase(kind);
    }
    mTriangleCount = 0;
    return;
  }
  const float width = static_cast<float>(mImage->GetWidth());
  const float height = static_cast<float>(mImage->GetHeight());
  mScroll.mX = WrapScroll(mScroll.mX, width);
  mScroll.mY = WrapScroll(mScroll.mY, height);
  // A negative size starts at the far edge and runs back: position 100 with size -50 puts the
  // first column at 150 and the last at 100.
  const float originX = size.mX < 0 ? position.mX - size.mX : position.mX;
  const float originY = size.mY < 0 ? position.mY - size.mY : position.mY;
  const float cellW = size.mX / static_cast<float>(mCellsX);
  const float cellH = size.mY / static_cast<float>(mCellsY);
  const float scrollU = mScroll.mX / width;
  const float scrollV = mScroll.mY / height;
  WaveMeshVertex* vertex = mGrid.get();
  for (int i = 0; i < rows; ++i) {
    const float y = static_cast<float>(i) * cellH;
    const float v = size.mY > 0 ? TextureCoord(y / size.mY, scrollV) : 0.0f;
    for (int j = 0; j < columns; ++j, ++vertex) {
      const float x = static_cast<float>(j) * cellW;
      vertex->mX = originX + x;
      vertex->mY = originY + y;
      // u depends on the column only: the top row computes it, the others copy it.
      vertex->mU = i == 0 ? TextureCoord(x / size.mX, scrollU) : mGrid[j].mU;
      vertex->mV = v;
      vertex->mColor = 0xFFFFFFFFu;
      if (first) vertex->mPhase = DrawPhase(kind);
    }
  }
  if (!first) Swing(kind);
  if (mKeepInside) {
    // In a mirrored mesh the far edge has the smaller coordinate, and clamp needs its lower bound
    // first.
    const float left = std::min(originX, originX + size.mX);
    const float right = std::max(originX, originX + size.mX);
    const float top = std::min(originY, originY + size.mY);
    const float bottom = std::max(originY, originY + size.mY);
    for (int k = 0; k < columns * rows; ++k) {
      mGrid[k].mX = std::clamp(mGrid[k].mX, left, right);
      mGrid[k].mY = std::clamp(mGrid[k].mY, top, bottom);
    }
  }
  FillTriangles();
}

void WaveMesh::Swing(const WaveKindRecord& kind) {
  // The moved block of the grid: inner vertices, all but the top row and the sides, or all.
  int firstRow = 1;
  // With a single row or column of cells the inner range is empty and nothing swings.
  int lastRow = mCellsY - 1;
  int firstColumn = 1;
  int lastColumn = mCellsX - 1;
  if (kind.mMoved == WaveKindRecord::kBelowTop) lastRow = mCellsY;
  if (kind.mMoved == WaveKindRecord::kAll) {
    firstRow = firstColumn = 0;
    lastRow = mCellsY;
    lastColumn = mCellsX;
  }
  const auto clock = static_cast<std::uint32_t>(mClock);
  for (int i = firstRow; i <= lastRow; ++i) {
    WaveMeshVertex* vertex = &mGrid[i * (mCellsX + 1) + firstColumn];
    for (int j = firstColumn; j <= lastColumn; ++j, ++vertex) {
      // Unsigned, so the sum wraps and the sine never gets a negative time.
      const std::uint32_t time = static_cast<std::uint32_t>(vertex->mPhase) + clock;
      // Phase 500 and clock 500 over a range of 2000 give sin(pi / 2), the full amplitude.
      const float swing = kind.mAmplitude * Sinf(static_cast<float>(time) * kPiF / kind.mPhaseRange);
      (kind.mAlongX ? vertex->mX : vertex->mY) += swing;
    }
  }
}

// The corners go round the quad in order; triangles a b c and c d a share the diagonal from a to
// c.
void WaveMesh::AddQuad(const WaveMeshVertex& a, const WaveMeshVertex& b, const WaveMeshVertex& c,
                       const WaveMeshVertex& d) {
  // The worst case fits by construction; the check keeps a rounding surprise from writing
  // past the array.
  if (mTriangleCount + 2 > TriangleCapacity()) return;
  TriangleVertex* out = &mTriangles[3 * mTriangleCount];
  for (const WaveMeshVertex* p : {&a, &b, &c, &c, &d, &a}) *out++ = {p->mX, p->mY, p->mU, p->mV, 0};
  mTriangleCount += 2;
}

void WaveMesh::FillTriangles() {
  const float width = static_cast<float>(mImage->GetWidth());
  const float height = static_cast<float>(mImage->GetHeight());
  // How far across a cell the image ends. With 5 cells, width 100 and scroll 30, 5 x 70 / 100 =
  // 3.5: the end lies halfway across cell 3, whose u runs from 0.9 to a wrapped 0.1.
  const float fu = Fraction(static_cast<float>(mCellsX) * (width - mScroll.mX) / width);
  const float fv = Fraction(static_cast<float>(mCellsY) * (height - mScroll.mY) / height);
  const int columns = mCellsX + 1;
  mTriangleCount = 0;
  for (int i = 0; i < mCellsY; ++i) {
    for (int j = 0; j < mCellsX; ++j) {
      const WaveMeshVertex& tl = mGrid[i * columns + j];
      const WaveMeshVertex& tr = mGrid[i * columns + j + 1];
      const WaveMeshVertex& bl = mGrid[(i + 1) * columns + j];
      const WaveMeshVertex& br = mGrid[(i + 1) * columns + j + 1];
      // u grows to the right except where TextureCoord took off 1, so a drop marks the cell to
      // cut.
      const bool wrapU = tr.mU < tl.mU;
      const bool wrapV = bl.mV < tl.mV;
      if (!wrapU && !wrapV) {
        AddQuad(tl, tr, br, bl);
      } else if (!wrapV) {
        // The cut points lie on the swung edges, so the seam moves with the mesh, and the bottom
        // cut of one cell meets the top cut of the cell below.
        const WaveMeshVertex st = Between(tl, tr, fu);
        const WaveMeshVertex sb = Between(bl, br, fu);
        // The left part runs up to u = 1 and the right part restarts at 0. One uncut quad would
        // run the image backwards from the high u to the low one.
        AddQuad(tl, WithUV(st, 1, tl.mV), WithUV(sb, 1, bl.mV), bl);
        AddQuad(WithUV(st, 0, tl.mV), tr, br, WithUV(sb, 0, bl.mV));
      } else if (!wrapU) {
        // The same cut across the height: the upper part ends at v = 1 and the lower one starts at
        // 0.
        const WaveMeshVertex sl = Between(tl, bl, fv);
        const WaveMeshVertex sr = Between(tr, br, fv);
        AddQuad(tl, tr, WithUV(sr, tr.mU, 1), WithUV(sl, tl.mU, 1));
        AddQuad(WithUV(sl, tl.mU, 0), WithUV(sr, tr.mU, 0), br, bl);
      } else {
        // Both seams cross here, leaving four quads around sc. A 5 x 5 mesh with both seams has 16
        // whole cells, 8 cut once and this one: 16 + 16 + 4 = 36 quads, exactly the 72 triangles
        // of TriangleCapacity.
        const WaveMeshVertex st = Between(tl, tr, fu);
        const WaveMeshVertex sb = Between(bl, br, fu);
        const WaveMeshVertex sl = Between(tl, bl, fv);
        const WaveMeshVertex sr = Between(tr, br, fv);
        const WaveMeshVertex sc = Between(sl, sr, fu);
        AddQuad(tl, WithUV(st, 1, tl.mV), WithUV(sc, 1, 1), WithUV(sl, tl.mU, 1));
        AddQuad(WithUV(st, 0, tl.mV), tr, WithUV(sr, tr.mU, 1), WithUV(sc, 0, 1));
        AddQuad(WithUV(sl, tl.mU, 0), WithUV(sc, 1, 0), WithUV(sb, 1, bl.mV), bl);
        AddQuad(WithUV(sc, 0, 0), WithUV(sr, tr.mU, 0), br, WithUV(sb, 0, bl.mV));
      }
    }
  }
}

void WaveMesh::Draw(Graphics& graphics) const {
  if (mTriangleCount > 0) graphics.DrawTexturedTriangles(mImage, mTriangles.get(), mTriangleCount);
}

}  // namespace Wexo
