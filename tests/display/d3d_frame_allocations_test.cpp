// A frame of the renderer's operations allocates nothing on the heap once its images have their
// textures: thousands of paints a frame must not each pay for memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/Color.h"
#include "graphics/TriangleVertex.h"
#include "tests/display/d3d_rig.h"
#include "tests/support/CountingNew.h"

namespace {

using d3d_rig::MakeImage;
using d3d_rig::Rig;
using Wexo::Color;
using Wexo::Rect;

// Runs one lambda, a mixed frame of plain, scaled and rotated paints, triangle lists, a fill and a
// line, twice on the same rig. The first run does the one-time work and leaves the reference
// pixels. The second runs between two reads of the allocation counter and must add nothing to it,
// yet draw the same picture. The images and the triangle vector are built beforehand, so that only
// the frame itself lies between the two reads.
TEST(D3dFrameAllocations, PaintsShapesAndTriangleListsAllocateNothing) {
  Rig rig;
  ASSERT_EQ(rig.result, Wexo::RESULT_OK);
  Wexo::D3DInterface& r = rig.renderer();
  // One piece, and a grid of two columns.
  auto sprite = MakeImage(rig, 32, 32, [](int x, int y) {
    return (static_cast<std::uint32_t>(x * 8) << 24) | static_cast<std::uint32_t>(y * 0x070503);
  });
  auto wide = MakeImage(rig, 300, 40, [](int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x * 0x010203 + y * 0x030100);
  });
  // Three vertices for each of 150 triangles; the paints below pass the triangle count, not the
  // vertex count.
  std::vector<Wexo::TriangleVertex> triangles(3 * 150);
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    // The column repeats every 17 vertices and the row every 3, so the triangles differ: vertices
    // 15, 16 and 17 get u 15/17, 16/17 and 0.
    const float f = static_cast<float>(i % 17);
    triangles[i] = Wexo::TriangleVertex{10 + 9 * f, 20 + 5 * static_cast<float>(i % 3),
                                        f / 17.0f, static_cast<float>(i % 3) / 2.0f, 0};
  }
  const Color tint(200, 180, 255, 160);
  const Rect clip(5, 5, 300, 220);

  auto frame = [&] {
    r.BeginScene();
    r.Paint(wide.get(), 3, 4, Rect(0, 0, 300, 40), Color(255, 255, 255, 255),
            Wexo::DRAWMODE_NORMAL);
    for (int i = 0; i < 40; ++i) {
      r.Paint(sprite.get(), 7.25f * static_cast<float>(i), 60.5f, Rect(0, 0, 32, 32), tint,
              i % 2 == 0 ? Wexo::DRAWMODE_NORMAL : Wexo::DRAWMODE_ADDITIVE);
    }
    r.Paint(wide.get(), 250, 100, Rect(200, 0, 100, 40), tint, Wexo::DRAWMODE_MULTIPLY);
    r.PaintScaled(sprite.get(), Rect(10, 120, 64, 48), Rect(0, 0, 32, 32), clip, tint,
                  Wexo::DRAWMODE_NORMAL, true);
    r.PaintRotated(wide.get(), 40, 150, clip, tint, Wexo::DRAWMODE_NORMAL, 150, 20,
                   Rect(0, 0, 300, 40), 0.3);
    r.PaintTriangles(sprite.get(), triangles.data(), 150, tint, Wexo::DRAWMODE_ADDITIVE, 1, 2);
    r.PaintTriangles(wide.get(), triangles.data(), 150, tint, Wexo::DRAWMODE_NORMAL, 0, 90);
    r.FillRect(Rect(100, 200, 40, 20), tint, Wexo::DRAWMODE_NORMAL);
    r.DrawLine(tint, Wexo::DRAWMODE_NORMAL, 1, 230, 300, 210);
    r.EndScene();
  };

  // The first frame makes the textures, their sampling copies and the device's vertex memory.
  frame();
  const std::vector<std::uint32_t> first = rig.Pixels();
  // Without enough nonzero pixels the comparison at the end could pass on two blank frames.
  ASSERT_GT(first.size() - static_cast<std::size_t>(std::count(first.begin(), first.end(), 0u)),
            20000u);
  // The blended paints need the same black start to give the same pixels. Clearing before the
  // counter is read keeps the clear's own work out of the count.
  rig.ClearTo(0);
  const long before = wexo_test::HeapAllocations();
  frame();
  EXPECT_EQ(wexo_test::HeapAllocations() - before, 0);
  EXPECT_EQ(rig.Pixels(), first) << "the counted frame drew the same pixels";
}

}  // namespace
