#pragma once
// An image laid over a screen rectangle through a grid of textured triangles whose vertices
// swing on sine curves about their resting place. Every update recomputes the resting grid
// for the rectangle and the texture scroll, moves the vertices of its kind and rebuilds the
// triangle list, cutting the one column and one row of cells where the scrolled texture
// repeats so that the image wraps seamlessly. Water surfaces in the levels and the caustic and
// wave sprites of the screens use it.

#include <cstdint>
#include <memory>

#include "graphics/Point.h"
#include "graphics/TriangleVertex.h"

namespace Wexo {

class Graphics;
class Image;
struct WaveKindRecord;

struct WaveMeshVertex {
  float mX = 0;
  float mY = 0;
  float mU = 0;
  float mV = 0;
  // All ones after every update; the triangles carry no vertex colour.
  std::uint32_t mColor = 0;
  // Milliseconds added to the mesh clock for this vertex's sine.
  std::int32_t mPhase = 0;
};

// How a mesh moves: which vertices swing, on which axis, how far and how slowly.
enum class WaveKind : std::uint8_t {
  kRipple,   // inner vertices up and down, 8 px over 2000 ms
  kSway,     // all but the top row and the side columns, sideways, 16 px over 1000 ms
  kWave,     // every vertex up and down, 8 px over 2000 ms
  kCaustic,  // inner vertices sideways, 20 px over 2000 ms
};

class WaveMesh {
 public:
  // Makes the grid anew: C x R cells over the rectangle, the image (not owned), the clock
  // cleared, then one update that draws every vertex's phase from gGameRandom row by row and
  // moves nothing. A mesh with no image, an image with a zero side or a rectangle of zero
  // width holds no triangles, though its phases are drawn all the same.
  void Build(WaveKind kind, int cellsX, int cellsY, Image* image, FPoint position, FPoint size,
             FPoint scroll);
  // One 10 ms step with the current rectangle and scroll (image pixels). A negative size
  // mirrors the mesh over the same rectangle; a height of 0 or below maps every v to 0.
  void Update(FPoint scroll, FPoint size, FPoint position) { Step(scroll, size, position, false); }
  // Keeps every swinging vertex inside the rectangle from the next update on: the triangles then
  // cover nothing outside it, also where the drawing ignores the clip (the 3D screen).
  void KeepInside(bool keep) { mKeepInside = keep; }
  // One textured-triangle call under the Graphics' current mode, tint and colour; nothing
  // without triangles.
  void Draw(Graphics& graphics) const;

  int CellsX() const { return mCellsX; }
  int CellsY() const { return mCellsY; }
  int TriangleCount() const { return mTriangleCount; }
  // The room for triangles: the worst case of one wrapped column and row, 2 (C + 1)(R + 1).
  int TriangleCapacity() const { return 2 * (mCellsX + 1) * (mCellsY + 1); }
  const TriangleVertex* Triangles() const { return mTriangles.get(); }
  // Row by row from the top, (C + 1) x (R + 1).
  const WaveMeshVertex& Vertex(int column, int row) const { return mGrid[row * (mCellsX + 1) + column]; }
  std::int32_t Clock() const { return mClock; }
  Image* GetImage() const { return mImage; }
  FPoint Scroll() const { return mScroll; }

 private:
  void Step(FPoint scroll, FPoint size, FPoint position, bool first);
  bool HasTexture() const;
  // Moves the vertices of the kind about their resting place for the clock.
  void Swing(const WaveKindRecord& kind);
  void FillTriangles();
  void AddQuad(const WaveMeshVertex& a, const WaveMeshVertex& b, const WaveMeshVertex& c,
               const WaveMeshVertex& d);

  WaveKind mKind = WaveKind::kRipple;
  std::int32_t mCellsX = 0;
  std::int32_t mCellsY = 0;
  std::int32_t mTriangleCount = 0;
  std::unique_ptr<TriangleVertex[]> mTriangles;
  std::unique_ptr<WaveMeshVertex[]> mGrid;
  std::int32_t mClock = 0;
  Image* mImage = nullptr;
  bool mKeepInside = false;
  FPoint mScroll;
  FPoint mPosition;
  FPoint mSize;
};

}  // namespace Wexo
