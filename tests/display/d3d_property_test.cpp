// Random painting and vertex-list calls of the 3D renderer into a render target whose pixels
// sit exactly between guard bytes: positions, matrices and vertex lists include values that are
// not finite, far off the target or beyond the int range, slivers and source rectangles outside
// the image. Nothing may be written outside the target, and the sanitizers must stay silent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "display/D3DClip.h"
#include "tests/display/d3d_rig.h"

namespace {

using d3d_rig::Rig;
using Wexo::Color;
using Wexo::Rect;
namespace D3D = w32::testing::D3D;

// A render target in memory with guard bytes before its first row, after its last, and after
// each row's pixels (the pitch reaches past them).
class GuardedTarget final : public w32::IDirectDrawSurface7 {
 public:
  // The constructor puts this many bytes before the first row and after the last, so a write that
  // misses the pixel area by less than that changes a byte GuardsIntact looks at instead of
  // leaving the buffer.
  static constexpr std::size_t kGuard = 256;
  // These bytes follow the pixels of each row inside the pitch. A 97-pixel row at 32 bits has 388
  // pixel bytes and a pitch of 400; an 83-pixel row at 16 bits has 166 and 178.
  static constexpr int kRowGuard = 12;
  static constexpr std::uint8_t kGuardByte = 0xA5;

  // A bits value of 32 gets the 8-8-8 masks; the other branch always sets 5-6-5 masks, so 16 is
  // the only other depth that fits them.
  GuardedTarget(int width, int height, int bits)
      : width_(width), height_(height), rowBytes_(width * (bits / 8)),
        pitch_(rowBytes_ + kRowGuard) {
    format_ = w32::DDPIXELFORMAT{};
    format_.dwSize = 32;
    format_.dwFlags = w32::DDPF_RGB;
    format_.dwRGBBitCount = static_cast<w32::DWORD>(bits);
    if (bits == 32) {
      format_.dwRBitMask = 0xFF0000;
      format_.dwGBitMask = 0xFF00;
      format_.dwBBitMask = 0xFF;
    } else {
      format_.dwRBitMask = 0xF800;
      format_.dwGBitMask = 0x07E0;
      format_.dwBBitMask = 0x001F;
    }
    // The whole buffer starts as guard bytes, and only the pixel bytes are then zeroed. For 97x61
    // at 32 bits that is 512 + 400 * 61 = 24912 bytes.
    memory_.assign(2 * kGuard + static_cast<std::size_t>(pitch_) * height, kGuardByte);
    for (int y = 0; y < height; ++y) std::fill_n(Row(y), rowBytes_, std::uint8_t{0});
  }

  // Checks the front block, the back block and the strip after each row. The pixel bytes are left
  // out, since drawing may change them.
  bool GuardsIntact() const {
    auto intact = [](const std::uint8_t* first, std::size_t n) {
      return std::all_of(first, first + n, [](std::uint8_t b) { return b == kGuardByte; });
    };
    if (!intact(memory_.data(), kGuard) ||
        !intact(memory_.data() + memory_.size() - kGuard, kGuard)) {
      return false;
    }
    for (int y = 0; y < height_; ++y) {
      if (!intact(Row(y) + rowBytes_, kRowGuard)) return false;
    }
    return true;
  }

  // The target's pixel bytes, row after row.
  std::vector<std::uint8_t> Pixels() const {
    std::vector<std::uint8_t> out;
    // Copies only the pixel bytes and skips each row's guard strip, so two results differ only
    // when a pixel changed.
    for (int y = 0; y < height_; ++y) out.insert(out.end(), Row(y), Row(y) + rowBytes_);
    return out;
  }

  w32::HRESULT QueryInterface(w32::REFIID, void**) override { return w32::E_NOINTERFACE; }
  // The count starts at 1 and reaching zero deletes nothing, because the test holds this object as
  // a local variable.
  w32::ULONG AddRef() override { return ++refs_; }
  w32::ULONG Release() override { return --refs_; }
  // The rectangle is ignored: the caller gets the address of the first pixel of the whole surface
  // and must step from row to row by lPitch.
  w32::HRESULT Lock(w32::RECT*, w32::DDSURFACEDESC2* desc, w32::DWORD, w32::HANDLE) override {
    if (desc == nullptr) return w32::DDERR_INVALIDPARAMS;
    GetSurfaceDesc(desc);
    // This has to follow GetSurfaceDesc, which resets the whole structure and would wipe the flag
    // and the pointer.
    desc->dwFlags |= w32::DDSD_LPSURFACE;
    desc->lpSurface = Row(0);
    return w32::DD_OK;
  }
  w32::HRESULT Lock(w32::RECT*, w32::DDSURFACEDESC*, w32::DWORD, w32::HANDLE) override {
    return w32::DDERR_UNSUPPORTED;
  }
  w32::HRESULT Unlock(w32::RECT*) override { return w32::DD_OK; }
  // Copies and flips are refused, so Lock is the one call here that gives a caller access to the
  // pixel memory.
  w32::HRESULT Blt(w32::RECT*, w32::IDirectDrawSurface7*, w32::RECT*, w32::DWORD,
                   w32::DDBLTFX*) override {
    return w32::DDERR_UNSUPPORTED;
  }
  w32::HRESULT Flip(w32::IDirectDrawSurface7*, w32::DWORD) override {
    return w32::DDERR_UNSUPPORTED;
  }
  w32::HRESULT GetSurfaceDesc(w32::DDSURFACEDESC2* desc) override {
    *desc = w32::DDSURFACEDESC2{};
    desc->dwSize = w32::DDSURFACEDESC2_SIZE;
    // The flags tell the caller which fields below hold values; a field added here needs its flag
    // too.
    desc->dwFlags = w32::DDSD_CAPS | w32::DDSD_WIDTH | w32::DDSD_HEIGHT | w32::DDSD_PITCH |
                    w32::DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<w32::DWORD>(width_);
    desc->dwHeight = static_cast<w32::DWORD>(height_);
    // The pitch includes the guard strip, so code that steps by width times pixel size would drift
    // into the wrong bytes from the second row on.
    desc->lPitch = pitch_;
    desc->ddpfPixelFormat = format_;
    // Direct3D 7 accepts a surface as a render target only if it carries the 3DDEVICE capability.
    desc->ddsCaps.dwCaps = w32::DDSCAPS_OFFSCREENPLAIN | w32::DDSCAPS_3DDEVICE;
    return w32::DD_OK;
  }
  w32::HRESULT GetSurfaceDesc(w32::DDSURFACEDESC*) override { return w32::DDERR_UNSUPPORTED; }
  w32::HRESULT GetPixelFormat(w32::DDPIXELFORMAT* format) override {
    *format = format_;
    return w32::DD_OK;
  }
  w32::HRESULT SetColorKey(w32::DWORD, w32::DDCOLORKEY*) override {
    return w32::DDERR_UNSUPPORTED;
  }
  w32::HRESULT GetColorKey(w32::DWORD, w32::DDCOLORKEY*) override {
    return w32::DDERR_UNSUPPORTED;
  }
  w32::HRESULT GetAttachedSurface(w32::DDSCAPS2*, w32::IDirectDrawSurface7**) override {
    return w32::DDERR_NOTFOUND;
  }
  w32::HRESULT GetAttachedSurface(w32::DDSCAPS*, w32::IDirectDrawSurface7**) override {
    return w32::DDERR_NOTFOUND;
  }
  w32::HRESULT SetClipper(w32::IDirectDrawClipper*) override { return w32::DDERR_UNSUPPORTED; }
  w32::HRESULT SetPalette(w32::IDirectDrawPalette*) override { return w32::DDERR_UNSUPPORTED; }
  w32::HRESULT GetPalette(w32::IDirectDrawPalette**) override {
    return w32::DDERR_NOPALETTEATTACHED;
  }
  w32::HRESULT GetDC(w32::HDC*) override { return w32::DDERR_UNSUPPORTED; }
  w32::HRESULT ReleaseDC(w32::HDC) override { return w32::DDERR_UNSUPPORTED; }
  w32::HRESULT IsLost() override { return w32::DD_OK; }
  w32::HRESULT Restore() override { return w32::DD_OK; }

 private:
  // Row 0 starts right after the front guard. With a pitch of 400, row 2 starts at byte 256 + 800
  // = 1056.
  std::uint8_t* Row(int y) {
    return memory_.data() + kGuard + static_cast<std::size_t>(y) * pitch_;
  }
  const std::uint8_t* Row(int y) const {
    return memory_.data() + kGuard + static_cast<std::size_t>(y) * pitch_;
  }

  // Members are initialised in this order, and the constructor computes pitch_ from rowBytes_, so
  // rowBytes_ has to stay ahead of it.
  int width_, height_, rowBytes_, pitch_;
  w32::DDPIXELFORMAT format_;
  std::vector<std::uint8_t> memory_;
  w32::ULONG refs_ = 1;
};

// Draws the numbers of one run from a fixed seed.
class Numbers {
 public:
  // The standard fixes the words std::mt19937 gives for a seed, but not the order in which call
  // arguments are evaluated. A seed therefore repeats a run of the same build, while another
  // compiler may hand the numbers out differently.
  explicit Numbers(std::uint32_t seed) : rng_(seed) {}

  // Returns 0 to n - 1. n must be positive, because zero would divide by zero.
  int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }
  // Moves from lo towards hi in steps of a hundred-thousandth of the range: between -0.25 and
  // 1.25, a remainder of 50000 gives 0.5.
  float Uniform(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(rng_() % 100000) / 100000.0f;
  }

  // A coordinate: mostly around the target, sometimes wild.
  float Coord(float extent) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Eight of the 24 outcomes are wild values, so about a third of all coordinates are.
    switch (Below(24)) {
      case 0: return std::numeric_limits<float>::quiet_NaN();
      case 1: return kInf;
      case 2: return -kInf;
      case 3: return OneIn(2) ? 1e30f : -1e30f;
      // Beyond the int range but still finite, so a test for finite values alone lets it through
      // to an integer conversion.
      case 4: return OneIn(2) ? 3e9f : -3e9f;
      // Fits an int but not 16 bits, and lies far outside either target.
      case 5: return OneIn(2) ? 70000.5f : -70000.5f;
      case 6: return std::numeric_limits<float>::max();
      case 7: return std::numeric_limits<float>::denorm_min();
      // For an extent of 97 this runs from -48.5 to 145.5, so about half the values fall between 0
      // and 97.
      default: return Uniform(-0.5f * extent, 1.5f * extent);
    }
  }
  // A texture coordinate, mostly within 0-1.
  float Tex() {
    switch (Below(16)) {
      case 0: return std::numeric_limits<float>::quiet_NaN();
      case 1: return std::numeric_limits<float>::infinity();
      case 2: return -3.5f;
      case 3: return 1e20f;
      default: return Uniform(-0.25f, 1.25f);
    }
  }
  int Int(int extent) {
    switch (Below(16)) {
      // The three extreme cases make plain int sums overflow: 1 << 30 added to itself already
      // exceeds the largest int.
      case 0: return std::numeric_limits<int>::max();
      case 1: return std::numeric_limits<int>::min();
      case 2: return OneIn(2) ? 1 << 30 : -(1 << 30);
      // With an extent of 105 the result lies between -52 and 158, so it can fall on either side
      // of the image.
      default: return Below(2 * extent + 1) - extent / 2;
    }
  }
  // A rectangle of an image: mostly inside it, sometimes empty, negative or past its edges.
  Rect Source(int width, int height) {
    // An image without pixels has to take this branch, as Below cannot be called with zero. The 8
    // added to each side keeps the extents positive here.
    if (width <= 0 || height <= 0 || OneIn(6)) {
      return Rect(Int(width + 8), Int(height + 8), Int(width + 8), Int(height + 8));
    }
    const int x = Below(width);
    const int y = Below(height);
    // The size is limited by what is left of the image: at x = 15 in a width of 20 it is 1 to 5,
    // so the right edge never passes 20.
    return Rect(x, y, 1 + Below(width - x), 1 + Below(height - y));
  }
  Rect Area(int extent) {
    if (OneIn(5)) return Rect(Int(extent), Int(extent), Int(extent), Int(extent));
    // An extent of 97 gives positions from -24 to 72 and sizes from 0 to 96, so areas may be empty
    // or hang over an edge.
    return Rect(Below(extent) - extent / 4, Below(extent) - extent / 4, Below(extent),
                Below(extent));
  }
  Color Colour() {
    return Color(Below(256), Below(256), Below(256), OneIn(3) ? 255 : Below(256));
  }
  int Mode() { return Below(6); }
  std::uint32_t Word() { return OneIn(3) ? 0u : static_cast<std::uint32_t>(rng_()); }

 private:
  std::mt19937 rng_;
};

// The image is borrowed and must outlive the list. The sizes are those the test made it with, and
// 0 by 0 marks the image without pixels.
struct Picture {
  Wexo::MemoryImage* image;
  int width;
  int height;
};

// Picks two images, a source and a clip rectangle, then makes one of 15 kinds of call with equal
// chance. What is drawn up front uses random numbers even in cases that ignore it.
void RandomCall(Numbers& n, Wexo::D3DInterface& r, const std::vector<Picture>& pictures,
                float extent) {
  const int count = static_cast<int>(pictures.size());
  const Picture& p = pictures[static_cast<std::size_t>(n.Below(count))];
  // May be the same picture as p, so the calls with two images also run with one image in both
  // places.
  const Picture& q = pictures[static_cast<std::size_t>(n.Below(count))];
  const int e = static_cast<int>(extent);
  const Rect src = n.Source(p.width, p.height);
  const Rect clip = n.Area(e);
  auto coord = [&] { return n.Coord(extent); };
  switch (n.Below(15)) {
    case 0:
      r.Paint(p.image, coord(), coord(), src, n.Colour(), n.Mode());
      break;
    case 1:
      r.PaintSubpixel(p.image, coord(), coord(), src, clip, n.Colour(), n.Mode());
      break;
    case 2:
      r.PaintFlipped(p.image, coord(), coord(), src, n.Colour(), n.Mode());
      break;
    case 3:
      r.PaintScaled(p.image, n.Area(e), src, clip, n.Colour(), n.Mode(), n.OneIn(2));
      break;
    case 4:
      r.PaintRotated(p.image, coord(), coord(), clip, n.Colour(), n.Mode(), coord(), coord(), src,
                     n.OneIn(8) ? std::nan("") : n.Uniform(-10, 10));
      break;
    case 5: {
      Wexo::Matrix3x3 m;
      // Half the matrices get arbitrary entries in every row, not just those of a plain rotation
      // or shift. The others are built from ordinary steps, so that many of them have a chance of
      // drawing something.
      if (n.OneIn(2)) {
        for (auto& row : m.m) {
          for (float& v : row) v = n.OneIn(3) ? coord() : n.Uniform(-3, 3);
        }
      } else {
        m.Rotate(n.Uniform(-7, 7));
        // A zero factor flattens the image to a line, and a negative one mirrors it.
        m.Scale(n.Uniform(-4, 4), n.OneIn(10) ? 0.0f : n.Uniform(-4, 4));
        m.Translate(coord(), coord());
      }
      r.PaintTransformed(p.image, n.OneIn(3) ? nullptr : &clip, n.Colour(), n.Mode(), src, m,
                         coord(), coord(), n.OneIn(2));
      break;
    }
    case 6:
      r.DrawLine(n.Colour(), n.Mode(), coord(), coord(), coord(), coord());
      break;
    case 7:
      r.FillRect(n.Area(e), n.Colour(), n.Mode());
      break;
    case 8: {
      // Between 0 and 11 points, so lists too short to enclose an area are included.
      std::vector<Wexo::Point> points(static_cast<std::size_t>(n.Below(12)));
      for (Wexo::Point& pt : points) pt = {n.Int(e), n.Int(e)};
      r.FillPoly(n.Colour(), points.data(), static_cast<int>(points.size()),
                 n.OneIn(2) ? &clip : nullptr, n.Mode(), n.Int(e), n.Int(e));
      break;
    }
    case 9: {
      // One list in ten is long, 250 triangles or 750 vertices; the rest have 0 to 7 triangles.
      const int count = n.OneIn(10) ? 250 : n.Below(8);
      std::vector<Wexo::TriangleVertex> v(static_cast<std::size_t>(3 * count));
      for (auto& t : v) t = {coord(), coord(), n.Tex(), n.Tex(), n.Word()};
      // A sliver: the third corner almost on the line of the first two.
      if (count > 0) {
        // Near 100 a float can hold this small step, which leaves a very thin triangle. At 70000.5
        // neighbouring floats are about 0.008 apart, so the step is lost and both corners
        // coincide.
        v[2].mX = v[1].mX + 1e-4f;
        v[2].mY = v[1].mY;
      }
      // The count is sometimes negated while the vector keeps its positive size. A count of zero
      // passes the data pointer of an empty vector, which may be null.
      r.PaintTriangles(p.image, v.data(), n.OneIn(20) ? -count : count, n.Colour(), n.Mode(),
                       coord(), coord());
      break;
    }
    case 10:
      // The last two texture values are scaled by four, so the usual ones run from -1 to about 5,
      // well past a single image.
      r.DrawQuadRect(p.image, coord(), coord(), coord(), coord(), n.Colour(), n.Mode(), n.Tex(),
                     n.Tex(), 4 * n.Tex(), 4 * n.Tex());
      break;
    case 11:
      r.DrawQuadEx(p.image, q.image, coord(), coord(), src, n.Colour(), n.Mode(), n.Tex(),
                   n.Tex(), n.Tex(), n.Tex(), n.Below(4));
      break;
    case 12: {
      const int count = n.OneIn(10) ? 250 : n.Below(8);
      std::vector<Wexo::QuadVertex> v(static_cast<std::size_t>(3 * count));
      for (auto& t : v) t = {coord(), coord(), n.Tex(), n.Tex(), n.Word(), n.Word()};
      r.DrawVertexQuad(p.image, v.data(), count, n.Colour(), n.Mode(), coord(), coord());
      break;
    }
    case 13: {
      const int count = n.OneIn(10) ? 250 : n.Below(8);
      std::vector<Wexo::QuadVertex2> v(static_cast<std::size_t>(3 * count));
      for (auto& t : v) {
        t = {coord(), coord(), n.Tex(), n.Tex(), n.Word(), n.Word(), n.Tex(), n.Tex()};
      }
      r.DrawVertexQuad2(p.image, q.image, v.data(), count, n.Colour(), n.Mode(), coord(), coord(),
                        n.Below(4));
      break;
    }
    case 14: {
      // A changed pixel refills the image's textures at its next use; a frame ends.
      std::uint32_t* bits = p.image->GetPixels();
      // The image without pixels is skipped, since its zero area cannot be passed to Below.
      if (bits != nullptr && p.width > 0) {
        bits[n.Below(p.width * p.height)] = static_cast<std::uint32_t>(n.Word());
        p.image->OnPixelsChanged();
      }
      r.EndScene();
      break;
    }
  }
}

// With textures of at most 64 by 64, a 150x70 image needs at least three pieces across and two
// down. The limits not set here keep their defaults.
D3D::CapsValues SmallTextures() {
  D3D::CapsValues caps;
  caps.maxWidth = 64;
  caps.maxHeight = 64;
  return caps;
}

// Runs the same kind of random load on a 32-bit and a 16-bit target, with the renderer's draw
// surface swapped for the guarded one. Guard bytes are checked after each batch, and changed
// pixels are counted to show that drawing really took place.
TEST(D3DRendererProperty, RandomCallsStayInsideTheTarget) {
  struct Case {
    const d3d_rig::TargetFormat& format;
    int width, height;
    std::uint32_t seed;
  };
  const Case cases[] = {
      {d3d_rig::kX8R8G8B8, 97, 61, 1},
      {d3d_rig::kR5G6B5, 83, 47, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.name);
    // Small pieces, so that images of a few dozen pixels already span several textures.
    D3D::Caps caps(SmallTextures());
    // Declared ahead of the rig, so it is destroyed after it and outlives the renderer that draws
    // into it.
    GuardedTarget target(c.width, c.height, c.format.bits);
    // The window (and so the viewport) is larger than the target.
    Rig rig(c.format, c.width + 40, c.height + 30);
    ASSERT_EQ(rig.result, Wexo::RESULT_OK);
    Wexo::D3DInterface& r = rig.renderer();
    w32::IDirectDrawSurface7* drawSurface = r.mDrawSurface;
    // Ends any open scene before the swap, because the render target is set when a scene begins;
    // the next drawing call then picks up the new surface.
    r.EndScene();
    r.mDrawSurface = &target;

    // Holds the images through pointers, so the addresses stored in pictures stay valid when this
    // vector grows.
    std::vector<std::unique_ptr<Wexo::MemoryImage>> owned;
    std::vector<Picture> pictures;
    struct Shape {
      int width, height, flags;
      bool palette;
      std::uint32_t (*pixel)(int, int);
    };
    const Shape shapes[] = {
        {20, 12, 0, false, [](int x, int y) { return 0xFF000000u | ((x * 0x010203u) ^ (y << 8)); }},
        {150, 70, 0, false,
         [](int x, int y) { return static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u); }},
        {70, 130, Wexo::TEXFLAG_A4R4G4B4, false,
         [](int x, int y) { return static_cast<std::uint32_t>((x + y) * 0x01010101u); }},
        {33, 65, 0, true,
         [](int x, int y) { return (x + 2 * y) % 3 == 0 ? 0x80FF0000u : 0xFF00FF00u; }},
        {1, 1, Wexo::TEXFLAG_A8R8G8B8, false, [](int, int) { return 0x7F102030u; }},
    };
    for (const Shape& s : shapes) {
      owned.push_back(d3d_rig::MakeImage(rig, s.width, s.height, s.pixel));
      Wexo::MemoryImage* image = owned.back().get();
      // Flags and palette are set before the first drawing call, so the textures are made from the
      // final settings.
      image->mTextureFlags = s.flags;
      if (s.palette) image->ConvertToPalette();
      pictures.push_back({image, s.width, s.height});
    }
    // Never given any pixels, so each kind of call that takes an image can also meet one with
    // nothing to draw.
    auto empty = std::make_unique<Wexo::MemoryImage>(&rig.app);
    pictures.push_back({empty.get(), 0, 0});

    Numbers numbers(c.seed);
    const float extent = static_cast<float>(std::max(c.width, c.height));
    // The calls must reach the target, or the run would prove nothing: most batches change it.
    std::vector<std::uint8_t> last = target.Pixels();
    int changedBatches = 0;
    constexpr int kBatches = 80;
    // 80 batches of 50 make 4000 calls per target. Checking after each batch narrows a damaged
    // guard down to 50 calls.
    for (int batch = 0; batch < kBatches; ++batch) {
      for (int i = 0; i < 50; ++i) RandomCall(numbers, r, pictures, extent);
      r.EndScene();
      ASSERT_TRUE(target.GuardsIntact()) << "after batch " << batch;
      std::vector<std::uint8_t> now = target.Pixels();
      if (now != last) ++changedBatches;
      last = std::move(now);
    }
    EXPECT_GT(changedBatches, kBatches / 2);

    // The textures are released while the renderer and its device still exist, and before the
    // images themselves go away.
    for (auto& image : owned) r.ReleaseImageTextures(image.get());
    r.ReleaseImageTextures(empty.get());
    // Puts the renderer's own surface back before the rig is torn down, so that clean-up does not
    // work on the local target.
    r.mDrawSurface = drawSurface;
  }
}

}  // namespace
