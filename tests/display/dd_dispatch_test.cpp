// Which route each drawing operation of a surface image takes: the renderer on the 3D screen,
// software into the surface, the memory pixels, or nothing, for the screen with 3D on, opaque
// images with 3D off and on, an image with partly clear pixels and a cursor area; the screen's
// DirectDraw shortcut; the software triangle paints' formats; the screen's coverage fill.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "graphics/DrawMode.h"
#include "platform/testing/faults.h"
#include "platform/testing/faults_d3d.h"
#include "tests/display/d3d_rig.h"
#include "tests/support/display/DisplayFixture.h"
#include "tests/support/display/SurfaceTarget.h"
#include "tests/support/graphics/CapturingTriangleStrip.h"

namespace {

namespace wt = w32::testing;
using display_test::SurfaceDisplay;
using Wexo::Color;
using Wexo::DDImage;
using Wexo::Rect;

// The outcomes Observe can tell apart. They are judged by effects, device calls, surface calls and
// pixel changes, and not by which function ran.
enum class Route { Nothing, Renderer, Blit, Surface, Memory };

// Gives failures a readable word. EXPECT_EQ on two such results compares addresses, which works
// because equal routes return the very same literal from the same case.
const char* Name(Route r) {
  switch (r) {
    case Route::Nothing: return "nothing";
    case Route::Renderer: return "renderer";
    case Route::Blit: return "blit";
    case Route::Surface: return "surface";
    case Route::Memory: return "memory";
  }
  // Reached just for a value outside the enumeration.
  return "?";
}

// The values index both kWhereNames and the routes of an Operation, so a new kind goes before
// kWhereCount and needs an entry in the same place in both.
enum Where { kScreen3D, kOpaque3DOff, kOpaque3DOn, kAlphaDest, kCursorArea, kWhereCount };
const char* const kWhereNames[] = {"3D screen", "opaque, 3D off", "opaque, 3D on",
                                   "partly clear", "cursor area, 3D on"};

constexpr int kW = 32;
constexpr int kH = 24;

// Makes pixels that differ by position and by seed. The product may run past 24 bits, but what
// spills into the top byte is merged with bits already set, so the alpha stays 255.
std::vector<std::uint32_t> Opaque(int w, int h, std::uint32_t seed) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < p.size(); ++i) {
    p[i] = 0xFF000000u | static_cast<std::uint32_t>((i + seed) * 0x3A1F27 + 0x204060);
  }
  return p;
}

// A destination of one kind on a display of its own, and the images drawn onto it.
struct Scene {
  // Builds either the 3D rig or a plain display, then the destination of the wanted kind, and last
  // the images to draw from.
  explicit Scene(Where where) {
    if (where == kScreen3D) {
      rig = std::make_unique<d3d_rig::Rig>(d3d_rig::kX8R8G8B8, kW, kH);
      EXPECT_EQ(rig->result, Wexo::RESULT_OK);
      display = rig->display.get();
      dest = std::make_unique<DDImage>(display);
      // The destination takes over the very surface the display draws to, which is what makes it
      // count as the screen.
      EXPECT_EQ(dest->SetSurface(display->mDrawSurface), w32::DD_OK);
      EXPECT_TRUE(dest->IsScreenSurface());
    } else {
      plain = std::make_unique<SurfaceDisplay>(32, 0xFF0000, 0xFF00, 0xFF);
      EXPECT_TRUE(plain->Open());
      display = plain->display.get();
      dest = std::make_unique<DDImage>(display);
      std::vector<std::uint32_t> pixels = Opaque(kW, kH, 0);
      // One partly clear pixel is enough to keep the whole image off a surface.
      if (where == kAlphaDest) pixels[5] = 0x80102030;
      if (where == kCursorArea) {
        // The cursor area is a surface made outside the image and handed to it, unlike the other
        // plain destinations, which begin with memory pixels.
        w32::DDSURFACEDESC2 desc{};
        desc.dwSize = w32::DDSURFACEDESC2_SIZE;
        desc.dwFlags = w32::DDSD_CAPS | w32::DDSD_WIDTH | w32::DDSD_HEIGHT;
        desc.dwWidth = kW;
        desc.dwHeight = kH;
        desc.ddsCaps.dwCaps = w32::DDSCAPS_OFFSCREENPLAIN;
        w32::IDirectDrawSurface* area = nullptr;
        EXPECT_EQ(display->CreateSurface(&desc, &area), w32::DD_OK);
        EXPECT_EQ(dest->SetSurface(area), w32::DD_OK);
        // Gives up the reference from CreateSurface; the image keeps the surface alive by its own.
        area->Release();
        // Gives the new surface a known content before anything is measured on it.
        dest->SoftFillRect(Rect(0, 0, kW, kH), Color(40, 80, 120));
        // The display holds a bare pointer to the image from here on, and the destructor has to
        // take it back.
        display->mNewCursorAreaImage = dest.get();
      } else {
        dest->SetPixels(pixels.data(), kW, kH);
        // The image with the partly clear pixel is left in memory, since building a surface for it
        // would fail.
        if (where != kAlphaDest) {
          EXPECT_TRUE(dest->BuildSurface());
        }
      }
      // Just the flag is switched: the display itself was opened plainly, so these two kinds show
      // what the flag changes for images that are not the screen.
      display->mIs3D = where == kOpaque3DOn || where == kCursorArea;
    }
    // Images register with the display's application, which takes their textures with them.
    Wexo::ImageHost* host =
        rig != nullptr ? static_cast<Wexo::ImageHost*>(&rig->app) : &plain->app;
    sprite = std::make_unique<Wexo::MemoryImage>(host);
    sprite->SetPixels(Opaque(8, 8, 7).data(), 8, 8);
    mask = std::make_unique<Wexo::MemoryImage>(host);
    mask->SetPixels(Opaque(8, 8, 3).data(), 8, 8);
    // A source that has a surface of its own, for the draws that can become a DirectDraw blit.
    surfaceSprite = std::make_unique<DDImage>(display);
    const std::vector<std::uint32_t> pixels = Opaque(8, 8, 11);
    surfaceSprite->SetPixels(pixels.data(), 8, 8);
    EXPECT_TRUE(surfaceSprite->BuildSurface());
  }
  // The display must not be left pointing at the cursor image, and the surface images have to go
  // while their display still exists.
  ~Scene() {
    if (display->mNewCursorAreaImage == dest.get()) display->mNewCursorAreaImage = nullptr;
    surfaceSprite.reset();
    dest.reset();
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // What the drawing call did, told by the calls it made and by the image's pixel changes.
  Route Observe(const std::function<void(DDImage&)>& draw) {
    // Noted before the draw, because the draw may take the image off its surface and the log is
    // searched by this pointer.
    const void* surface = dest->mSurface;
    const int changes = dest->mChangeCount;
    wt::D3D::CallLog device;
    wt::DirectDrawCallLog layer;
    draw(*dest);
    // The order of the checks is the order of precedence: a draw that reached the device is the
    // renderer's, whatever else it called.
    if (!device.Calls("DrawPrimitive").empty()) return Route::Renderer;
    // Comes before the surface checks, so a draw that touched the surface on its way to changing
    // the memory pixels still counts as Memory.
    if (dest->mChangeCount != changes) return Route::Memory;
    // The whole log is searched for a Blt first; a lock counts when there is none.
    for (const wt::DDCallRecord& r : layer.Calls()) {
      if (r.object == surface && r.call == "Blt") return Route::Blit;
    }
    for (const wt::DDCallRecord& r : layer.Calls()) {
      if (r.object == surface && r.call == "Lock") return Route::Surface;
    }
    return Route::Nothing;
  }

  // Declared ahead of the images: members are destroyed in reverse order, so the application and
  // display in here outlive the images registered with them.
  std::unique_ptr<d3d_rig::Rig> rig;
  std::unique_ptr<SurfaceDisplay> plain;
  // Borrowed from rig or plain, whichever was made.
  Wexo::DDInterface* display = nullptr;
  std::unique_ptr<DDImage> dest;
  std::unique_ptr<Wexo::MemoryImage> sprite;
  std::unique_ptr<Wexo::MemoryImage> mask;
  std::unique_ptr<DDImage> surfaceSprite;
};

// A named draw call and the route expected for each kind of destination, in the order of Where.
// The scene is passed along so that the call can reach the source images.
struct Operation {
  const char* name;
  std::function<void(Scene&, DDImage&)> draw;
  Route routes[kWhereCount];
};

// The table of routes is run in full, each operation on each kind of destination.
TEST(DDDispatch, EveryOperationTakesItsRoute) {
  using R = Route;
  // Neither white nor opaque, so no draw using it can pass for a plain copy.
  const Color tint(200, 100, 50, 180);
  const Rect clip(0, 0, kW, kH);
  const Wexo::Point points[] = {{1, 1}, {20, 2}, {10, 15}};
  // A span is row, first column, width: columns 1 to 10 of row 2, then columns 4 to 9 of row 3.
  const Wexo::Span spans[] = {{2, 1, 10}, {3, 4, 6}};
  // Forty entries for the block of 10 by 4 passed with its corner at (1, 2). The ten listed ones
  // belong to row 2; the rest are zero.
  const unsigned char coverage[40] = {255, 128, 64, 200, 10, 255, 255, 255, 90, 30};
  Wexo::TriangleVertex triangle[3];
  triangle[1].mX = 12;
  triangle[1].mU = 1;
  triangle[2].mY = 12;
  triangle[2].mV = 1;
  Wexo::QuadVertex quad[6];
  Wexo::QuadVertex2 quad2[6];
  // Gives two triangles with some area, (0, 0), (6, 3), (12, 0) and (0, 9), (6, 6), (12, 9), the
  // same for both vertex types.
  for (int i = 0; i < 6; ++i) {
    quad[i].mX = quad2[i].mX = static_cast<float>((i % 3) * 6);
    quad[i].mY = quad2[i].mY = static_cast<float>((i / 3) * 6 + (i % 2) * 3);
    quad[i].mColor = quad2[i].mColor = 0xFFFFFFFF;
  }
  Wexo::Matrix3x3 matrix;
  matrix.Rotate(0.3);
  matrix.Translate(10, 8);

  // Read a row across the kinds of destination: FillRect goes to the renderer on the 3D screen,
  // into the surface with 3D off, and into memory pixels for the other three. Paint differs from
  // it in the cursor area, where it goes into the surface.
  const Operation operations[] = {
      {"FillPoly",
       [&](Scene&, DDImage& d) {
         d.FillPoly(points, 3, clip, tint, Wexo::DRAWMODE_NORMAL, 0, 0, false);
       },
       {R::Renderer, R::Nothing, R::Nothing, R::Nothing, R::Nothing}},
      {"FillRect", [&](Scene&, DDImage& d) { d.FillRect(Rect(2, 3, 9, 5), tint, 0); },
       {R::Renderer, R::Surface, R::Memory, R::Memory, R::Memory}},
      {"FillRect additive", [&](Scene&, DDImage& d) { d.FillRect(Rect(2, 3, 9, 5), tint, 1); },
       {R::Renderer, R::Surface, R::Memory, R::Memory, R::Memory}},
      {"DrawRect", [&](Scene&, DDImage& d) { d.DrawRect(Rect(2, 3, 9, 5), tint, 0); },
       {R::Renderer, R::Surface, R::Memory, R::Memory, R::Memory}},
      {"ClearRect", [&](Scene&, DDImage& d) { d.ClearRect(Rect(2, 3, 9, 5)); },
       {R::Nothing, R::Memory, R::Memory, R::Memory, R::Surface}},
      {"DrawLine", [&](Scene&, DDImage& d) { d.DrawLine(1, 1, 20, 9, tint, 0); },
       {R::Renderer, R::Surface, R::Memory, R::Memory, R::Memory}},
      {"DrawLineSmooth", [&](Scene&, DDImage& d) { d.DrawLineSmooth(1, 1, 20, 9, tint, 0); },
       {R::Renderer, R::Surface, R::Memory, R::Memory, R::Memory}},
      {"FillSpans", [&](Scene&, DDImage& d) { d.FillSpans(spans, 2, tint, 0); },
       {R::Renderer, R::Surface, R::Memory, R::Memory, R::Memory}},
      {"FillCoverageSpans",
       [&](Scene&, DDImage& d) { d.FillCoverageSpans(spans, 2, tint, 0, coverage, 1, 2, 10, 4); },
       {R::Renderer, R::Surface, R::Memory, R::Memory, R::Memory}},
      {"Paint",
       [&](Scene& s, DDImage& d) { d.Paint(s.sprite.get(), 3, 4, Rect(0, 0, 8, 8), tint, 0); },
       {R::Renderer, R::Surface, R::Memory, R::Memory, R::Surface}},
      {"Paint additive",
       [&](Scene& s, DDImage& d) { d.Paint(s.sprite.get(), 3, 4, Rect(0, 0, 8, 8), tint, 1); },
       {R::Renderer, R::Surface, R::Memory, R::Memory, R::Surface}},
      {"Paint from a surface",
       [&](Scene& s, DDImage& d) {
         // White and mode 0 are needed here, because a tint or an additive mode would send the
         // screen's draw to the renderer.
         d.Paint(s.surfaceSprite.get(), 3, 4, Rect(0, 0, 8, 8), Color::White, 0);
       },
       {R::Blit, R::Blit, R::Memory, R::Memory, R::Blit}},
      {"PaintWithMatrix",
       [&](Scene& s, DDImage& d) {
         d.PaintWithMatrix(s.sprite.get(), 4, 4, matrix, clip, tint, 0, Rect(0, 0, 8, 8), true);
       },
       {R::Renderer, R::Surface, R::Surface, R::Nothing, R::Surface}},
      {"PaintTriangles",
       [&](Scene& s, DDImage& d) {
         d.PaintTriangles(s.sprite.get(), triangle, 1, clip, tint, 0, 2, 2, false);
       },
       {R::Renderer, R::Surface, R::Surface, R::Nothing, R::Surface}},
      {"PaintFlipped",
       [&](Scene& s, DDImage& d) {
         d.PaintFlipped(s.sprite.get(), 3, 4, Rect(0, 0, 8, 8), tint, 0);
       },
       {R::Renderer, R::Surface, R::Surface, R::Nothing, R::Surface}},
      {"PaintMasked",
       [&](Scene& s, DDImage& d) {
         d.PaintMasked(s.sprite.get(), 3, 4, 99, 99, Rect(0, 0, 8, 8), tint, 0, s.mask.get(), 0,
                       0, 1, 1, 0);
       },
       {R::Renderer, R::Nothing, R::Nothing, R::Nothing, R::Nothing}},
      {"PaintTexRect",
       [&](Scene& s, DDImage& d) {
         d.PaintTexRect(s.sprite.get(), 3, 4, 10, 6, tint, 0, false, 0, 0, 1, 1);
       },
       {R::Renderer, R::Nothing, R::Nothing, R::Nothing, R::Nothing}},
      {"PaintColoredTriangles",
       [&](Scene& s, DDImage& d) {
         d.PaintColoredTriangles(s.sprite.get(), quad, 2, clip, tint, 0, 1, 1, false);
       },
       {R::Renderer, R::Nothing, R::Nothing, R::Nothing, R::Nothing}},
      {"PaintColoredTrianglesMasked",
       [&](Scene& s, DDImage& d) {
         d.PaintColoredTrianglesMasked(s.sprite.get(), quad2, 2, clip, tint, 0, 1, 1, false,
                                       s.mask.get(), 0);
       },
       {R::Renderer, R::Nothing, R::Nothing, R::Nothing, R::Nothing}},
  };

  // Collects the strips of the triangle paints during the whole loop; their route is still told by
  // the lock on the surface.
  Wexo::testing::CapturingTriangleStrip strips;
  for (int where = 0; where < kWhereCount; ++where) {
    for (const Operation& op : operations) {
      SCOPED_TRACE(std::string(op.name) + " on " + kWhereNames[where]);
      // A new scene for each draw, because drawing changes the destination: after a surface route,
      // for example, its memory pixels are gone.
      Scene scene(static_cast<Where>(where));
      const Route route =
          scene.Observe([&](DDImage& d) { op.draw(scene, d); });
      EXPECT_EQ(Name(route), Name(op.routes[where]));
      if (route == Route::Surface || route == Route::Blit) {
        // The surface alone holds the picture now.
        EXPECT_EQ(scene.dest->mBits, nullptr);
        EXPECT_EQ(scene.dest->mLockCount, 0);
      }
      // This draw comes after the route and the state have been checked, so it cannot disturb
      // them. The return value tells the caller whether the polygon was drawn, which happens on
      // the 3D screen alone.
      if (where != kScreen3D) {
        EXPECT_FALSE(scene.dest->FillPoly(points, 3, clip, tint, 0, 0, 0, false));
      } else {
        EXPECT_TRUE(scene.dest->FillPoly(points, 3, clip, tint, 0, 0, 0, false));
      }
    }
  }
}

// On the screen a blit replaces the renderer when the source has a surface, the colour is white
// and the mode is normal; failing one of these, the renderer draws.
TEST(DDDispatch, TheScreenBlitsPlainCopiesOfSurfaceImagesAndLeavesTheRestToTheRenderer) {
  struct Case {
    const char* what;
    bool clear;    // the sprite has clear pixels
    bool partial;  // ... or partly clear ones (then it has no surface)
    Color colour;
    int mode;
    Route route;
  };
  const Case cases[] = {
      {"opaque", false, false, Color::White, 0, Route::Blit},
      {"with clear pixels", true, false, Color::White, 0, Route::Blit},
      {"tinted", false, false, Color(255, 255, 255, 254), 0, Route::Renderer},
      {"additive", false, false, Color::White, 1, Route::Renderer},
      {"partly clear", false, true, Color::White, 0, Route::Renderer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene(kScreen3D);
    std::vector<std::uint32_t> pixels = Opaque(8, 8, 5);
    if (c.clear) pixels[9] = 0;
    if (c.partial) pixels[9] = 0x7F123456;
    DDImage sprite(scene.display);
    sprite.SetPixels(pixels.data(), 8, 8);
    // The partly clear sprite gets no surface and is painted from its memory pixels.
    EXPECT_EQ(sprite.BuildSurface(), !c.partial);
    // Observe keeps its logs to itself, so this one records the same calls for the checks on
    // source and flags.
    wt::DirectDrawCallLog layer;
    EXPECT_EQ(Name(scene.Observe([&](DDImage& d) {
                d.Paint(&sprite, 5, 6, Rect(1, 2, 6, 4), c.colour, c.mode);
              })),
              Name(c.route));
    EXPECT_TRUE(sprite.mDrawn);
    for (const wt::DDCallRecord& r : layer.Calls()) {
      if (r.call != "Blt") continue;
      EXPECT_EQ(r.object, scene.display->mDrawSurface);
      EXPECT_EQ(r.source, sprite.mSurface);
      // The colour key is asked for exactly when the sprite has clear pixels; DDBLT_WAIT is there
      // either way.
      EXPECT_EQ(r.flags, w32::DDBLT_WAIT | (c.clear ? w32::DDBLT_KEYSRC : 0u));
    }
    if (c.route == Route::Blit) {
      // The rectangle lands at (5, 6), its own size, the key leaving the clear pixel out.
      const std::vector<std::uint32_t> after = scene.rig->Pixels();
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
          // The source rectangle begins at (1, 2): its first pixel is number 2 * 8 + 1 = 17 of the
          // sprite and lands at (5, 6), number 6 * 32 + 5 = 197 of the screen.
          const std::uint32_t p = pixels[static_cast<std::size_t>((y + 2) * 8 + x + 1)];
          if (p >> 24 == 0) continue;
          EXPECT_EQ(after[static_cast<std::size_t>((y + 6) * kW + x + 5)], p & 0xFFFFFF)
              << x << "," << y;
        }
      }
    }
  }
}

// The spans belong to the caller and must read the same after the fill, including the empty one.
TEST(DDDispatch, TheScreensCoverageFillLeavesTheCallersSpansAsTheyWere) {
  Scene scene(kScreen3D);
  // With a black screen any pixel that is not zero was drawn by the fill.
  scene.rig->ClearTo(0);
  // Columns 6 to 10 of row 4, columns 3 and 4 of row 5, and an empty span in row 7.
  const Wexo::Span spans[] = {{4, 6, 5}, {5, 3, 2}, {7, 9, 0}};
  const std::vector<Wexo::Span> copy(std::begin(spans), std::end(spans));
  // Full coverage over every span, so the spans alone decide what is filled.
  std::vector<unsigned char> coverage(20 * 10, 255);
  scene.dest->FillCoverageSpans(spans, 3, Color(255, 255, 255), 0, coverage.data(), 0, 0, 20,
                                10);
  for (std::size_t i = 0; i < copy.size(); ++i) {
    EXPECT_EQ(spans[i].mX, copy[i].mX);
    EXPECT_EQ(spans[i].mY, copy[i].mY);
    EXPECT_EQ(spans[i].mWidth, copy[i].mWidth);
  }
  const std::vector<std::uint32_t> after = scene.rig->Pixels();
  EXPECT_NE(after[4 * kW + 6], 0u);
  EXPECT_NE(after[5 * kW + 4], 0u);
  // Column 5 is the first one past the span of row 5 and the last one before the span of row 4, so
  // both ends are checked.
  EXPECT_EQ(after[5 * kW + 5], 0u);
  EXPECT_EQ(after[4 * kW + 5], 0u);
}

TEST(DDDispatch, HostileSourceRectanglesDrawNothing) {
  // The sprites are 8 by 8. Rect(6, 0, 4, 4) would end at column 10, and the last one overflows an
  // int when its size is added to its corner.
  const Rect hostile[] = {Rect(-1, 0, 4, 4), Rect(6, 0, 4, 4), Rect(0, 0, 0x7FFFFFFF, 1),
                          Rect(0, 0, -3, 2), Rect(0x7FFFFFFF, 0x7FFFFFFF, 1, 1)};
  for (int where = 0; where < kWhereCount; ++where) {
    for (const Rect& r : hostile) {
      SCOPED_TRACE(std::string(kWhereNames[where]) + " " + std::to_string(r.mX) + "," +
                   std::to_string(r.mWidth));
      Scene scene(static_cast<Where>(where));
      // An empty vector stands for a destination without memory pixels and skips the comparison at
      // the end.
      const std::vector<std::uint32_t> pixels(scene.dest->mBits != nullptr
                                                  ? std::vector<std::uint32_t>(
                                                        scene.dest->mBits,
                                                        scene.dest->mBits + kW * kH)
                                                  : std::vector<std::uint32_t>{});
      const std::vector<std::uint32_t> screen =
          scene.rig != nullptr ? scene.rig->Pixels() : std::vector<std::uint32_t>{};
      for (int mode : {0, 1}) {
        for (const Color& c : {Color::White, Color(1, 2, 3, 4)}) {
          scene.dest->Paint(scene.sprite.get(), 2, 2, r, c, mode);
          scene.dest->Paint(scene.surfaceSprite.get(), 2, 2, r, c, mode);
          scene.dest->PaintFlipped(scene.sprite.get(), 2, 2, r, c, mode);
          // A destination past the surface's edge is no blit's; the renderer clips its own.
          if (where != kScreen3D) {
            // Columns 30 to 33 on a destination 32 wide: the source rectangle is fine and the
            // target position is not.
            scene.dest->Paint(scene.sprite.get(), kW - 2, 0, Rect(0, 0, 4, 4), c, mode);
          }
        }
      }
      if (scene.rig != nullptr) {
        EXPECT_EQ(scene.rig->Pixels(), screen);
      } else if (!pixels.empty()) {
        // Asks through GetPixels, not mBits, so pixels that had moved to the surface would be
        // compared as well.
        const std::uint32_t* now = scene.dest->GetPixels();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(std::vector<std::uint32_t>(now, now + kW * kH), pixels);
      }
      EXPECT_EQ(scene.dest->mLockCount, 0);
    }
  }
}

// The rasterizer gets the address, pitch and format code of the locked surface, so all three have
// to agree with the surface itself.
TEST(DDDispatch, TrianglePaintsHandTheLockedSurfaceToTheRasterizerIn565555And32Bits) {
  struct Case {
    display_test::PixelFormat format;
    int code;  // 0: nothing drawn
  };
  // The 444 format has no code for the rasterizer and must produce neither strips nor changed
  // pixels.
  const Case cases[] = {{display_test::kFormat32, Wexo::kPixelFormatRGB888},
                        {display_test::kFormat565, Wexo::kPixelFormatRGB565},
                        {display_test::kFormat555, Wexo::kPixelFormatRGB555},
                        {display_test::kFormat444, 0}};
  Wexo::TriangleVertex triangle[3];
  triangle[1].mX = 9;
  triangle[2].mY = 9;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.name);
    display_test::SurfaceTarget t(c.format, 12, 10);
    auto sprite = display_test::MakeMemoryImage(4, 4, Opaque(4, 4, 1));
    Wexo::testing::CapturingTriangleStrip strips;
    Wexo::Matrix3x3 matrix;
    // This clip reaches past the surface on the left and right, from -5 to 95 on a width of 12, so
    // it has to be cut down before it is handed on.
    t.image->PaintWithMatrix(sprite.get(), 2, 2, matrix, Rect(-5, 1, 100, 5), Color::White, 0,
                             Rect(0, 0, 4, 4), false);
    t.image->PaintTriangles(sprite.get(), triangle, 1, Rect(0, 0, 12, 10), Color::White, 0, 0,
                            0, false);
    EXPECT_EQ(t.image->mLockCount, 0);
    // Holds for the 444 format too: the source is marked drawn even though nothing is painted.
    EXPECT_TRUE(sprite->mDrawn);
    if (c.code == 0) {
      EXPECT_TRUE(strips.mStrips.empty());
      EXPECT_EQ(t.Raw(), t.before);
      continue;
    }
    ASSERT_FALSE(strips.mStrips.empty());
    // Locks once more to learn the address and pitch that the strips are compared with. The
    // description is copied while the lock is held.
    ASSERT_TRUE(t.image->LockSurface());
    const w32::DDSURFACEDESC desc = t.image->mLockedSurfaceDesc;
    t.image->UnlockSurface();
    for (const Wexo::testing::CapturedStrip& strip : strips.mStrips) {
      EXPECT_EQ(strip.mBits, desc.lpSurface);
      EXPECT_EQ(strip.mPitch, desc.lPitch);
      EXPECT_EQ(strip.mFormat, c.code);
      // The clip is kept on the surface.
      EXPECT_GE(strip.mClip.mX, 0);
      EXPECT_LE(strip.mClip.mX + strip.mClip.mWidth, 12);
    }
    EXPECT_EQ(t.image->mBits, nullptr);
  }
}

// A surface handed to the image must stay the image's surface when a part of it is cleared.
TEST(DDDispatch, ClearingAHandedInSurfaceZeroesItAndKeepsIt) {
  {
    Scene scene(kCursorArea);
    w32::IDirectDrawSurface* surface = scene.dest->mSurface;
    // Read before the clearing, as the value expected in the pixels outside the rectangle.
    const std::uint32_t filled = scene.dest->GetPixels()[0];
    scene.dest->ClearRect(Rect(-4, 2, 10, 3));
    EXPECT_EQ(scene.dest->mSurface, surface);
    // Fetched again after the clearing, since a pointer from before need not show the new content.
    const std::uint32_t* pixels = scene.dest->GetPixels();
    ASSERT_NE(pixels, nullptr);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        // The rectangle covers columns -4 to 5 and rows 2 to 4, and the part left of the image is
        // cut off, which leaves six columns.
        const bool cleared = x < 6 && y >= 2 && y < 5;
        // Zeroed pixels read back as opaque black, because the surface stores no alpha and reading
        // fills it in.
        EXPECT_EQ(pixels[y * kW + x], cleared ? 0xFF000000u : filled) << x << "," << y;
      }
  }
  }
  // The 3D screen cannot be cleared this way; it keeps its surface too.
  Scene screen(kScreen3D);
  screen.dest->ClearRect(Rect(0, 0, kW, kH));
  EXPECT_EQ(screen.dest->mSurface, screen.display->mDrawSurface);
}

}  // namespace
