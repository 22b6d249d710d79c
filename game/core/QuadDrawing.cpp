#include "game/core/QuadDrawing.h"

#include <array>
#include <cstddef>
#include <utility>

#include "graphics/Color.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/TriangleVertex.h"
#include "graphics/Trig.h"

namespace Wexo {

LevelDrawTransform gLevelDrawTransform;

namespace {

struct TexRect {
  float mLeft;
  float mTop;
  float mRight;
  float mBottom;
};

// The corners of the two triangles, by flip x + 2 x flip y. Each keeps the quad's diagonal
// from c0 to c2, except flip y alone, whose diagonal runs from c1 to c3.
constexpr std::uint8_t kCornerOrder[4][6] = {
    {0, 1, 2, 2, 3, 0}, {1, 0, 2, 3, 2, 0}, {3, 2, 1, 1, 0, 3}, {2, 3, 0, 0, 1, 2}};

// The texture coordinates of corner k: c0 top-left, c1 top-right, c2 bottom-right, c3
// bottom-left, each side swapped by its flag.
void CornerUV(const TexRect& rect, bool flipX, bool flipY, int corner, float& u, float& v) {
  const bool right = corner == 1 || corner == 2;
  const bool bottom = corner >= 2;
  u = right != flipX ? rect.mRight : rect.mLeft;
  v = bottom != flipY ? rect.mBottom : rect.mTop;
}

// The state every quad sets on the level Graphics; false when there is none.
bool BeginQuad(Image* image, bool additive) {
  Graphics* g = gLevelGraphics;
  if (g == nullptr || image == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
    return false;
  }
  g->SetTintImages(false);
  g->SetDrawMode(additive ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL);
  return true;
}

const std::uint8_t* CornerOrder(bool flipX, bool flipY) {
  return kCornerOrder[(flipX ? 1 : 0) + (flipY ? 2 : 0)];
}

// The vertex of corner `kCorner` in flip case `kFlips` (flip x + 2 x flip y), built from its
// fields in place: a vertex array declared first would be cleared before being written, and a
// vertex copied whole right after its fields were stored one by one waits for those stores.
template <int kFlips, int kCorner, typename Vertex>
Vertex CornerVertex(const TexRect& rect, const QuadCorner (&corners)[4]) {
  const QuadCorner& c = corners[kCorner];
  float u = 0;
  float v = 0;
  CornerUV(rect, (kFlips & 1) != 0, (kFlips & 2) != 0, kCorner, u, v);
  return {c.mX, c.mY, u, v, c.mColor, c.mAdditive};
}

// The six vertices of one flip case, its corner order and texture sides known when compiled.
template <int kFlips, typename Vertex, std::size_t... kSlots>
std::array<Vertex, 6> VerticesOf(const TexRect& rect, const QuadCorner (&corners)[4],
                                 std::index_sequence<kSlots...>) {
  return {CornerVertex<kFlips, kCornerOrder[kFlips][kSlots], Vertex>(rect, corners)...};
}

template <typename Vertex>
std::array<Vertex, 6> QuadVertices(const TexRect& rect, bool flipX, bool flipY,
                                   const QuadCorner (&corners)[4]) {
  const auto slots = std::make_index_sequence<6>();
  switch ((flipX ? 1 : 0) + (flipY ? 2 : 0)) {
    case 0:
      return VerticesOf<0, Vertex>(rect, corners, slots);
    case 1:
      return VerticesOf<1, Vertex>(rect, corners, slots);
    case 2:
      return VerticesOf<2, Vertex>(rect, corners, slots);
    default:
      return VerticesOf<3, Vertex>(rect, corners, slots);
  }
}

void DrawRectQuad(Image* image, bool flipX, bool flipY, bool additive, const TexRect& rect,
                  const QuadCorner (&corners)[4]) {
  if (!BeginQuad(image, additive)) return;
  const std::array<QuadVertex, 6> vertices = QuadVertices<QuadVertex>(rect, flipX, flipY, corners);
  Graphics::DrawQuadTexColored(image, vertices.data());
}

// v of the top of frame row `frame`, and the height of one row, in texture units.
void FrameRows(const Image& image, int frame, float& top, float& rowHeight) {
  // Most images are one row. Frame 0 of those spans the whole height: the divisions below give
  // exactly 0 and 1 for it (callers see to a height above 0). Other frames of a one-row image
  // still need no integer division.
  if (image.GetRows() == 1 && frame == 0) {
    top = 0.0f;
    rowHeight = 1.0f;
    return;
  }
  const float height = static_cast<float>(image.GetHeight());
  const int tileHeight = image.GetRows() == 1 ? image.GetHeight() : image.GetTileHeight();
  rowHeight = static_cast<float>(tileHeight) / height;
  top = static_cast<float>(frame) * static_cast<float>(tileHeight) / height;
}

// The cosine and sine of every whole degree from -359 to 359, computed as for any other angle:
// glows turn by whole degrees, and a lookup costs far less than the two functions.
struct WholeDegreeTurns {
  static constexpr int kLimit = 360;
  float mCos[2 * kLimit - 1];
  float mSin[2 * kLimit - 1];
};

const WholeDegreeTurns& Turns() {
  static const WholeDegreeTurns turns = [] {
    WholeDegreeTurns t{};
    for (int d = 1 - WholeDegreeTurns::kLimit; d < WholeDegreeTurns::kLimit; ++d) {
      const float radians = static_cast<float>(d) * 3.1415927f / 180.0f;
      t.mCos[d + WholeDegreeTurns::kLimit - 1] = Cosf(radians);
      t.mSin[d + WholeDegreeTurns::kLimit - 1] = Sinf(radians);
    }
    return t;
  }();
  return turns;
}

void CosSinDegrees(float degrees, float& c, float& s) {
  if (degrees > -WholeDegreeTurns::kLimit && degrees < WholeDegreeTurns::kLimit) {
    const int whole = static_cast<int>(degrees);
    if (static_cast<float>(whole) == degrees) {
      const WholeDegreeTurns& turns = Turns();
      c = turns.mCos[whole + WholeDegreeTurns::kLimit - 1];
      s = turns.mSin[whole + WholeDegreeTurns::kLimit - 1];
      return;
    }
  }
  const float radians = degrees * 3.1415927f / 180.0f;
  c = Cosf(radians);
  s = Sinf(radians);
}

}  // namespace

void DrawFrameQuad(Image* image, bool flipX, bool flipY, bool additive, int frame,
                   const QuadCorner (&corners)[4]) {
  if (image == nullptr || image->GetHeight() <= 0) return;
  float top = 0;
  float rowHeight = 0;
  FrameRows(*image, frame, top, rowHeight);
  DrawRectQuad(image, flipX, flipY, additive, {0.0f, top, 1.0f, top + rowHeight}, corners);
}

void DrawImageRectQuad(Image* image, bool flipX, bool flipY, bool additive, float left,
                       float top, float right, float bottom, const QuadCorner (&corners)[4]) {
  if (image == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0) return;
  const float width = static_cast<float>(image->GetWidth());
  const float height = static_cast<float>(image->GetHeight());
  DrawRectQuad(image, flipX, flipY, additive,
               {left / width, top / height, right / width, bottom / height}, corners);
}

void DrawFrameQuad2(Image* image, bool flipX, bool flipY, bool additive, Image* second,
                    float u2a, float v2a, float u2b, float v2b, int combine,
                    const QuadCorner (&corners)[4]) {
  if (!BeginQuad(image, additive)) return;
  float top = 0;
  float rowHeight = 0;
  FrameRows(*image, 0, top, rowHeight);
  std::array<QuadVertex2, 6> vertices =
      QuadVertices<QuadVertex2>({0.0f, top, 1.0f, top + rowHeight}, flipX, flipY, corners);
  const TexRect secondRect{u2a, v2a, u2b, v2b};
  const std::uint8_t* order = CornerOrder(flipX, flipY);
  for (int i = 0; i < 6; ++i) {
    CornerUV(secondRect, flipX, flipY, order[i], vertices[i].mSU, vertices[i].mSV);
  }
  Graphics::DrawQuadTexColoredMasked(image, vertices.data(), second, combine);
}

void DrawRotatedQuad(Image* image, FPoint offset, float w, float h, FPoint origin, float degrees,
                     FPoint parallax, std::uint32_t color, std::uint32_t additive) {
  if (image == nullptr) return;
  const FPoint local[4] = {
      offset, {offset.mX + w, offset.mY}, {offset.mX + w, offset.mY + h}, {offset.mX, offset.mY + h}};
  FPoint world[4];
  if (degrees != 0.0f) {
    float c = 1.0f;
    float s = 0.0f;
    CosSinDegrees(degrees, c, s);
    for (int k = 0; k < 4; ++k) {
      world[k] = {origin.mX + local[k].mX * c + local[k].mY * s, origin.mY - local[k].mX * s + local[k].mY * c};
    }
  } else {
    for (int k = 0; k < 4; ++k) world[k] = {origin.mX + local[k].mX, origin.mY + local[k].mY};
  }
  // A local copy: the corner stores could alias the global, which would reload it every corner.
  const LevelDrawTransform transform = gLevelDrawTransform;
  QuadCorner corners[4];
  for (int k = 0; k < 4; ++k) {
    const FPoint screen = transform.ToScreen(world[k], parallax);
    corners[k] = {screen.mX, screen.mY, color, additive};
  }
  DrawFrameQuad(image, false, false, true, 0, corners);
}

void DrawDebugLine(std::uint32_t color, int x1, int y1, int x2, int y2) {
  Graphics* g = gLevelGraphics;
  if (g == nullptr) return;
  g->SetTintImages(true);
  g->SetColor(Color(static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                    static_cast<int>(color & 0xFF), static_cast<int>(color >> 24)));
  g->SetDrawMode(DRAWMODE_NORMAL);
  g->DrawLine(x1, y1, x2, y2);
}

void DrawDebugRect(std::uint32_t color, int x1, int y1, int x2, int y2) {
  DrawDebugLine(color, x1, y1, x2, y1);
  DrawDebugLine(color, x2, y1, x2, y2);
  DrawDebugLine(color, x2, y2, x1, y2);
  DrawDebugLine(color, x1, y2, x1, y1);
}

}  // namespace Wexo
