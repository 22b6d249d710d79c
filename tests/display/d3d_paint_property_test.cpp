// Random painting into a target whose rows carry guard bytes past their last pixel: positions,
// matrices, clips and triangles mixing ordinary values with NaN, infinities, huge numbers and
// slivers, sources inside and outside the images. The guard bytes must never change, and the
// sanitizers must stay silent.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "tests/display/d3d_rig.h"

namespace {

using d3d_rig::MakeImage;
using d3d_rig::Rig;
namespace wt = w32::testing;

// Fills the padding behind each row of the draw surface with a known byte, makes 700 random steps
// on each of two target formats, then checks that the padding still holds. Guards does both the
// filling and the checking, Chooser turns one seeded generator into the arguments, and the test
// maps a random number to a paint method, a direct triangle draw or a change of an image. The
// padding exists only if the pitch override is in force while the rig opens, so the order of the
// test's first steps matters.
constexpr int kGuardBytes = 16;
constexpr std::uint8_t kGuard = 0xA5;

// Writes (or, with check, compares) the guard bytes after every row of the draw surface.
bool Guards(Rig& rig, int rowBytes, bool check) {
  // The paints leave a scene open; it is ended before the surface is locked for direct access.
  rig.renderer().EndScene();
  w32::DDSURFACEDESC2 desc{};
  desc.dwSize = w32::DDSURFACEDESC2_SIZE;
  if (rig.display->mDrawSurface->Lock(nullptr, &desc, w32::DDLOCK_WAIT, nullptr) != w32::DD_OK) {
    return false;
  }
  // A pitch without room for the guard fails here, before a byte is touched. A row of 100 pixels
  // at 32 bits takes 400 bytes, so its pitch must be at least 416.
  bool intact = desc.lPitch >= rowBytes + kGuardBytes;
  for (w32::DWORD y = 0; intact && y < desc.dwHeight; ++y) {
    std::uint8_t* guard = static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch + rowBytes;
    for (int i = 0; i < kGuardBytes; ++i) {
      if (!check) {
        guard[i] = kGuard;
      } else if (guard[i] != kGuard) {
        // The rest of this row is still compared, then the outer loop stops; the surface is
        // unlocked on this path too.
        intact = false;
      }
    }
  }
  rig.display->mDrawSurface->Unlock(nullptr);
  return intact;
}

// Makes the random choices of the test. One generator serves all the methods, so adding, dropping
// or reordering a pick changes what is drawn after it.
class Chooser {
 public:
  explicit Chooser(std::uint32_t seed) : rng_(seed) {}
  int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  // Mostly ordinary numbers, sometimes the ones that break conversions.
  float Coordinate(float low, float high) {
    static const float kOdd[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 1e30f,
                                 -1e30f,
                                 3e9f,
                                 -3e9f,
                                 std::numeric_limits<float>::denorm_min(),
                                 0.4999f,
                                 -0.5f};
    // One call in ten takes an entry of the table, each equally likely. The second range must
    // follow the table's size.
    if (Int(0, 9) == 0) return kOdd[Int(0, 9)];
    return std::uniform_real_distribution<float>(low, high)(rng_);
  }
  // One source in four is built from Extreme values. The others fit the image: at width 37 and x
  // 30 the source is at most 7 wide. For an image of width and height 0 the result is all zeros,
  // since std::max keeps the upper bound from falling below the lower, which the distribution does
  // not allow.
  Wexo::Rect Source(const Wexo::MemoryImage& image) {
    if (Int(0, 3) == 0) return {Extreme(), Extreme(), Extreme(), Extreme()};
    const int w = image.GetWidth(), h = image.GetHeight();
    const int x = Int(0, std::max(w - 1, 0)), y = Int(0, std::max(h - 1, 0));
    return {x, y, Int(0, w - x), Int(0, h - y)};
  }
  // A small number, or one at the ends of the int range.
  int Extreme() {
    static const int kEnds[] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                std::numeric_limits<int>::min() + 1, -1};
    return Int(0, 1) == 0 ? kEnds[Int(0, 3)] : Int(-5, 400);
  }
  Wexo::Rect Clip() {
    // The huge clip starts at or before zero, so x + 2147483647 and y plus the height still fit an
    // int.
    if (Int(0, 5) == 0) return {Int(-2147483647, 0), Int(-100, 0), 2147483647, Int(0, 2147483647)};
    return {Int(-20, 120), Int(-20, 90), Int(0, 150), Int(0, 100)};
  }
  Wexo::Matrix3x3 Matrix() {
    Wexo::Matrix3x3 m;
    for (auto& row : m.m) {
      for (float& v : row) v = Coordinate(-3, 3);
    }
    // Half the matrices get the last row 0, 0, 1 of an affine transform; the others keep random
    // values there, NaN and infinities among them.
    if (Int(0, 1) == 0) {
      m.m[2][0] = m.m[2][1] = 0;
      m.m[2][2] = 1;
    }
    return m;
  }
  Wexo::Color Colour() {
    return Wexo::Color(Int(0, 255), Int(0, 255), Int(0, 255), Int(0, 255));
  }

 private:
  std::mt19937 rng_;
};

TEST(D3DPaintProperty, RandomPaintsStayInsideTheTarget) {
  for (const d3d_rig::TargetFormat& format : {d3d_rig::kX8R8G8B8, d3d_rig::kR5G6B5}) {
    SCOPED_TRACE(format.name);
    constexpr int kWidth = 100, kHeight = 70;
    Rig rig(format, kWidth, kHeight, false);
    // The override must be alive while Open() creates the surfaces and is dropped right after. The
    // pitch test inside Guards confirms that it took effect.
    std::unique_ptr<wt::PadSurfacePitch> pad = std::make_unique<wt::PadSurfacePitch>(kGuardBytes);
    ASSERT_EQ(rig.Open(), Wexo::RESULT_OK);
    pad.reset();
    const int rowBytes = kWidth * format.bits / 8;
    ASSERT_TRUE(Guards(rig, rowBytes, false));

    std::vector<std::unique_ptr<Wexo::MemoryImage>> images;
    auto pattern = [](int x, int y) {
      // Bit 24 is set in each pixel, so alpha is never zero and no pixel of these images is fully
      // clear.
      return static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u) | 0x01000000u;
    };
    images.push_back(MakeImage(rig, 1, 1, pattern));
    images.push_back(MakeImage(rig, 37, 5, pattern));
    images.push_back(MakeImage(rig, 300, 20, pattern));
    images.push_back(MakeImage(rig, 70, 600, pattern));
    // Only two colours, one of them clear, so the conversion to a palette on the next line can
    // succeed.
    images.push_back(
        MakeImage(rig, 40, 40, [](int x, int y) { return (x + y) % 3 == 0 ? 0u : 0xFF00FF00u; }));
    ASSERT_TRUE(images.back()->ConvertToPalette());
    images.push_back(std::make_unique<Wexo::MemoryImage>(&rig.app));  // no pixels at all
    images[1]->mTextureFlags = Wexo::TEXFLAG_A4R4G4B4;

    Wexo::D3DInterface& r = rig.renderer();
    // Fixed seeds repeat a run with the same build. Call arguments are evaluated in an unspecified
    // order, so another compiler may draw other values from the same seed.
    Chooser pick(format.bits == 32 ? 1234u : 4321u);
    for (int step = 0; step < 700; ++step) {
      // The range covers the six images, the one without pixels included, and must grow with the
      // vector.
      Wexo::MemoryImage* image = images[static_cast<std::size_t>(pick.Int(0, 5))].get();
      const Wexo::Rect src = pick.Source(*image);
      const Wexo::Color colour = pick.Colour();
      const int mode = pick.Int(0, 5);
      switch (pick.Int(0, 7)) {
        case 0:
          r.Paint(image, pick.Coordinate(-150, 150), pick.Coordinate(-100, 100), src, colour, mode);
          break;
        case 1:
          r.PaintSubpixel(image, pick.Coordinate(-150, 150), pick.Coordinate(-100, 100), src,
                          pick.Clip(), colour, mode);
          break;
        case 2:
          r.PaintFlipped(image, pick.Coordinate(-150, 150), pick.Coordinate(-100, 100), src,
                         colour, mode);
          break;
        case 3: {
          const Wexo::Rect dest{pick.Int(-200, 200), pick.Int(-200, 200), pick.Int(-5, 400),
                                pick.Int(-5, 400)};
          r.PaintScaled(image, dest, src, pick.Clip(), colour, mode, pick.Int(0, 1) == 1);
          break;
        }
        case 4:
          r.PaintRotated(image, pick.Coordinate(-150, 150), pick.Coordinate(-100, 100), pick.Clip(),
                         colour, mode, pick.Coordinate(-50, 50), pick.Coordinate(-50, 50), src,
                         pick.Coordinate(-10, 10));
          break;
        case 5: {
          const Wexo::Rect clip = pick.Clip();
          r.PaintTransformed(image, pick.Int(0, 1) == 0 ? &clip : nullptr, colour, mode, src,
                             pick.Matrix(), pick.Coordinate(-150, 150), pick.Coordinate(-100, 100),
                             pick.Int(0, 1) == 1);
          break;
        }
        case 6: {
          // DrawTriangles is called on the grid itself, so the scene and the image's textures have
          // to be ready first; if either step fails, nothing is drawn.
          if (!r.BeginScene() || !r.PrepareImage(image)) break;
          // A negative count reaches DrawTriangles unchanged, with an empty vector behind it.
          const int count = pick.Int(-3, 230);
          std::vector<Wexo::TriangleVertex> tris(static_cast<std::size_t>(std::max(count, 0)) * 3);
          for (Wexo::TriangleVertex& v : tris) {
            v = {pick.Coordinate(-150, 250), pick.Coordinate(-100, 170), pick.Coordinate(-1, 2),
                 pick.Coordinate(-1, 2), pick.Int(0, 3) == 0 ? 0u : 0x80FFFFFFu};
          }
          image->mTextureGrid->DrawTriangles(r.mD3DDevice, tris.data(), count, 0xFFFFFFFF,
                                             pick.Coordinate(-5, 5), pick.Coordinate(-5, 5));
          break;
        }
        default:
          // A change between frames: refills, and the presentation ends the scene.
          if (image->GetWidth() > 0) {
            // Flips the colour bits of one pixel and leaves its alpha alone. The image has to be
            // told of the write, hence the call that follows. An image without pixels has no
            // element 0, which is why the width is tested first.
            image->GetPixels()[0] ^= 0x00FFFFFF;
            image->OnPixelsChanged();
          }
          r.EndScene();
          break;
      }
    }
    // Compared once per format, after all the steps, so a failure does not tell which step wrote
    // past a row.
    EXPECT_TRUE(Guards(rig, rowBytes, true));
  }
}

}  // namespace
