// Seeded sequences of random calls with hostile arguments on surface images of every surface
// format (drawing operations, the software blitters, fills and lines, locks and pixel moves) and
// on the DirectDraw layer's surfaces: nothing crashes, nothing writes past a row (guard bytes
// after every row), locks balance and every surface is given back. The sanitizers watch the
// rest.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "platform/testing/faults.h"
#include "tests/support/display/BlitReference.h"
#include "tests/support/display/DisplayFixture.h"

namespace {

namespace wt = w32::testing;
using Wexo::Color;
using Wexo::DDImage;
using Wexo::Rect;

// The value put into row padding before a step and looked for after it; any other value there
// means that something wrote beyond the row's pixels.
constexpr std::uint8_t kGuard = 0xC3;
constexpr int kPad = 16;

// Supplies the random arguments of a sequence from one engine seeded once. Adding, removing or
// reordering a draw changes every value after it. Many calls draw several arguments in one
// expression, whose evaluation order C++ leaves open, so a seed is sure to replay only in the same
// build.
class Dice {
 public:
  explicit Dice(unsigned seed) : rng_(seed) {}
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Int(0, 99) < percent; }
  // Mostly small values near the images, sometimes the extremes.
  int Coord() {
    // Six draws in ten land in 0 to 40, around the 37 x 21 destination; the others give the two
    // int extremes, far values and places just before the origin.
    switch (Int(0, 9)) {
      case 0: return INT_MIN;
      case 1: return INT_MAX;
      case 2: return Int(-100000, 100000);
      case 3: return -Int(1, 40);
      default: return Int(0, 40);
    }
  }
  // Seven sizes in ten are usable, from 1 to 40. INT_MAX beside a positive coordinate gives a
  // rectangle whose far edge does not fit in an int, such as x 5 with that width.
  int Size() {
    switch (Int(0, 9)) {
      case 0: return INT_MAX;
      case 1: return -Int(0, 50);
      case 2: return 0;
      default: return Int(1, 40);
    }
  }
  // Besides the values that are not finite, 1e300 is finite but beyond the float range, and -3e9
  // fits a float but not an int. The ordinary values run from -4.00 to 40.00 in hundredths.
  double Real() {
    switch (Int(0, 11)) {
      case 0: return std::numeric_limits<double>::quiet_NaN();
      case 1: return std::numeric_limits<double>::infinity();
      case 2: return -std::numeric_limits<double>::infinity();
      case 3: return 1e300;
      case 4: return -3e9;
      default: return Int(-400, 4000) / 100.0;
    }
  }
  Rect AnyRect() { return Rect(Coord(), Coord(), Size(), Size()); }
  // The first, third and fourth components can fall outside 0 to 255. Plain white and a fourth
  // component of exactly 255 are made frequent so that ordinary colours are mixed with the odd
  // ones.
  Color AnyColour() {
    if (Chance(20)) return Color::White;
    return Color(Int(-300, 600), Int(0, 255), Int(-5, 260), Chance(50) ? 255 : Int(-10, 300));
  }
  // The in-bounds paints in RunSequence draw only modes 0 and 1; this range goes past them on both
  // sides.
  int Mode() { return Int(-1, 3); }

 private:
  std::mt19937 rng_;
};

// A float argument from a hostile double: beyond the float range it becomes an infinity
// rather than an undefined conversion.
float RealFloat(Dice& dice) {
  const double r = dice.Real();
  // NaN and the infinities skip this branch because the cast keeps them. 1e300 is turned into
  // positive infinity, while -3e9 is within range and is cast as it is.
  if (std::isfinite(r) && std::fabs(r) > std::numeric_limits<float>::max()) {
    const float inf = std::numeric_limits<float>::infinity();
    return r > 0 ? inf : -inf;
  }
  return static_cast<float>(r);
}

// The padding after each row of a surface: set before a step, checked after it.
bool VisitGuards(w32::IDirectDrawSurface* surface, int bytesPerPixel, bool write) {
  w32::DDSURFACEDESC desc{};
  desc.dwSize = w32::DDSURFACEDESC_SIZE;
  // A surface that refuses the lock counts as intact, since its padding cannot be read and the
  // refusal says nothing about an overrun.
  if (surface->Lock(nullptr, &desc, w32::DDLOCK_WAIT, nullptr) != w32::DD_OK) return true;
  bool intact = true;
  // The padding runs from the end of the pixels to the pitch: 37 pixels of 4 bytes fill bytes 0 to
  // 147, so the visit starts at 148. One loop both sets and checks, which keeps the two passes on
  // the same bytes.
  const int used = static_cast<int>(desc.dwWidth) * bytesPerPixel;
  for (int y = 0; y < static_cast<int>(desc.dwHeight); ++y) {
    auto* row = static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch;
    for (int x = used; x < desc.lPitch; ++x) {
      if (write) {
        row[x] = kGuard;
      } else if (row[x] != kGuard) {
        intact = false;
      }
    }
  }
  surface->Unlock(nullptr);
  return intact;
}

// Random colours with the alpha chosen by kind: 0 is opaque, 1 makes about three pixels in ten
// fully clear and the rest opaque, and 2 gives any alpha from 0 to 255.
std::vector<std::uint32_t> Picture(Dice& dice, int w, int h, int kind) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * h);
  for (std::uint32_t& v : p) {
    const std::uint32_t colour = static_cast<std::uint32_t>(dice.Int(0, 0xFFFFFF));
    std::uint32_t alpha = 255;
    if (kind == 1) alpha = dice.Chance(30) ? 0 : 255;
    if (kind == 2) alpha = static_cast<std::uint32_t>(dice.Int(0, 255));
    v = alpha << 24 | colour;
  }
  return p;
}

// How the destination is prepared: kPlain and k3DOn build it from pixels, k3DOn then turns the
// display's 3D flag on, and kAdopted hands the image a surface created through the display. The
// value also enters the seed, so reordering the names changes the sequences.
enum Variant { kPlain, k3DOn, kAdopted };

// Runs 600 random operations on one destination image. Each step guards the padding of its
// surface, makes the calls of one operation and checks the padding again. Most return values are
// ignored, because a refusal is a fair answer to such arguments; what counts is the padding, the
// lock count and getting to the end.
void RunSequence(const display_test::PixelFormat& f, Variant variant, unsigned seed) {
  Dice dice(seed);
  // This must come before the display and the images, because a surface's pitch is settled when it
  // is created.
  wt::PadSurfacePitch pad(kPad);
  display_test::SurfaceDisplay d(f.bits, f.mask[0], f.mask[1], f.mask[2]);
  ASSERT_TRUE(d.Open());
  Wexo::DDInterface& display = *d.display;
  const int bytes = f.bits / 8;

  auto dest = std::make_unique<DDImage>(&display);
  w32::IDirectDrawSurface* adopted = nullptr;
  if (variant == kAdopted) {
    w32::DDSURFACEDESC2 desc{};
    desc.dwSize = w32::DDSURFACEDESC2_SIZE;
    desc.dwFlags = w32::DDSD_CAPS | w32::DDSD_WIDTH | w32::DDSD_HEIGHT;
    desc.dwWidth = 37;
    desc.dwHeight = 21;
    desc.ddsCaps.dwCaps = w32::DDSCAPS_OFFSCREENPLAIN;
    // The reference from the creation stays with this function, which gives it back at the end,
    // after the image is gone.
    ASSERT_EQ(display.CreateSurface(&desc, &adopted), w32::DD_OK);
    ASSERT_EQ(dest->SetSurface(adopted), w32::DD_OK);
  } else {
    const std::vector<std::uint32_t> p = Picture(dice, 37, 21, 0);
    dest->SetPixels(p.data(), 37, 21);
    dest->BuildSurface();
  }
  // Set only after the destination is ready, so that k3DOn affects the calls that follow and not
  // the preparation above.
  display.mIs3D = variant == k3DOn;

  // Sources of every kind.
  std::vector<std::unique_ptr<Wexo::MemoryImage>> sources;
  for (int kind = 0; kind < 3; ++kind) {
    auto m = std::make_unique<Wexo::MemoryImage>(&d.app);
    const std::vector<std::uint32_t> p = Picture(dice, 19, 11, kind);
    m->SetPixels(p.data(), 19, 11);
    sources.push_back(std::move(m));
  }
  // The sources differ in more than alpha: the one with clear pixels is converted to a palette and
  // the one with graded alpha is marked transient.
  sources[1]->ConvertToPalette();
  sources[2]->SetTransient(true);
  auto surfaceSprite = std::make_unique<DDImage>(&display);
  {
    const std::vector<std::uint32_t> p = Picture(dice, 13, 9, 1);
    surfaceSprite->SetPixels(p.data(), 13, 9);
    surfaceSprite->BuildSurface();
  }
  // A bare Image has a size but is neither a memory image nor a surface image, so the drawing
  // calls also meet a source of a type they have to tell apart.
  Wexo::Image notMemory;
  notMemory.mWidth = notMemory.mHeight = 8;
  // Can return null or the destination itself. In the latter case an image is painted onto itself,
  // so source and target share one surface and one lock count.
  auto source = [&]() -> Wexo::Image* {
    switch (dice.Int(0, 6)) {
      case 0: return nullptr;
      case 1: return &notMemory;
      case 2: return surfaceSprite.get();
      case 3: return dest.get();
      default: return sources[static_cast<std::size_t>(dice.Int(0, 2))].get();
    }
  };
  // The 64 x 32 size is repeated in the FillCoverageSpans call, and the two must agree, since the
  // callee receives only a pointer.
  std::vector<unsigned char> coverage(64 * 32);
  for (unsigned char& c : coverage) c = static_cast<unsigned char>(dice.Int(0, 255));

  // Locks that case 12 obtained and case 13 has not yet undone. It is kept apart from the image's
  // own mLockCount, which is what the sequence checks.
  int outerLocks = 0;
  for (int step = 0; step < 600; ++step) {
    // The guards are visited only while the image holds no lock, because a surface that is already
    // locked refuses a second lock.
    w32::IDirectDrawSurface* surface = dest->mLockCount == 0 ? dest->mSurface : nullptr;
    // Held through the step, so that a surface the image lets go of cannot come back as a new
    // one at the same address with padding never guarded.
    if (surface != nullptr) {
      surface->AddRef();
      VisitGuards(surface, bytes, true);
    }
    // Cases 0 to 21 are written out and 22 reaches the default, so a new case also needs a higher
    // upper bound.
    const int op = dice.Int(0, 22);
    SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
    switch (op) {
      case 0:
        dest->Paint(source(), dice.Coord(), dice.Coord(), dice.AnyRect(), dice.AnyColour(),
                    dice.Mode());
        break;
      case 1:
        dest->PaintFlipped(source(), dice.Coord(), dice.Coord(), dice.AnyRect(),
                           dice.AnyColour(), dice.Mode());
        break;
      case 2: {
        // Inside both images, as the drawing context passes them.
        const int w = dice.Int(1, 13), h = dice.Int(1, 9);
        const Rect r(dice.Int(0, 19 - w), dice.Int(0, 11 - h), w, h);
        const int x = dice.Int(0, 37 - w), y = dice.Int(0, 21 - h);
        Wexo::Image* s = dice.Chance(70)
                             ? sources[static_cast<std::size_t>(dice.Int(0, 2))].get()
                             : surfaceSprite.get();
        dest->Paint(s, x, y, r, dice.AnyColour(), dice.Int(0, 1));
        break;
      }
      case 3:
        switch (dice.Int(0, 3)) {
          case 0:
            dest->SoftPaint(source(), dice.Coord(), dice.Coord(), dice.AnyRect(),
                            dice.AnyColour());
            break;
          case 1:
            dest->SoftPaintAdditive(source(), dice.Coord(), dice.Coord(), dice.AnyRect(),
                                    dice.AnyColour());
            break;
          case 2:
            dest->SoftPaintFlipped(source(), dice.Coord(), dice.Coord(), dice.AnyRect(),
                                   dice.AnyColour());
            break;
          default:
            dest->SoftPaintFlippedAdditive(source(), dice.Coord(), dice.Coord(), dice.AnyRect(),
                                           dice.AnyColour());
        }
        break;
      case 4:
        dest->FillRect(dice.AnyRect(), dice.AnyColour(), dice.Mode());
        break;
      case 5:
        if (dice.Chance(50)) {
          dest->SoftFillRect(dice.AnyRect(), dice.AnyColour());
        } else {
          dest->SoftFillRectAdditive(dice.AnyRect(), dice.AnyColour());
        }
        break;
      case 6:
        if (dice.Chance(50)) {
          dest->DrawLine(dice.Real(), dice.Real(), dice.Real(), dice.Real(), dice.AnyColour(),
                         dice.Mode());
        } else {
          dest->DrawLineSmooth(dice.Real(), dice.Real(), dice.Real(), dice.Real(),
                               dice.AnyColour(), dice.Mode());
        }
        break;
      case 7:
        switch (dice.Int(0, 2)) {
          case 0:
            dest->SoftDrawLine(dice.Real(), dice.Real(), dice.Real(), dice.Real(),
                               dice.AnyColour());
            break;
          case 1:
            dest->SoftDrawLineAdditive(dice.Real(), dice.Real(), dice.Real(), dice.Real(),
                                       dice.AnyColour());
            break;
          default:
            dest->SoftDrawLineSmooth(dice.Real(), dice.Real(), dice.Real(), dice.Real(),
                                     dice.AnyColour());
        }
        break;
      case 8:
        dest->ClearRect(dice.AnyRect());
        break;
      case 9: {
        std::vector<Wexo::Span> spans(static_cast<std::size_t>(dice.Int(0, 6)));
        for (Wexo::Span& s : spans) s = {dice.Coord(), dice.Coord(), dice.Size()};
        // The coverage rows the caller says it has.
        dest->FillCoverageSpans(spans.data(), static_cast<int>(spans.size()), dice.AnyColour(),
                                dice.Mode(), coverage.data(), dice.Int(-5, 10), dice.Int(-5, 10),
                                64, 32);
        break;
      }
      case 10: {
        Wexo::Matrix3x3 m;
        m.Rotate(dice.Real());
        m.Translate(static_cast<float>(dice.Real()), static_cast<float>(dice.Real()));
        dest->PaintWithMatrix(source(), static_cast<float>(dice.Real()),
                              static_cast<float>(dice.Real()), m, dice.AnyRect(),
                              dice.AnyColour(), dice.Mode(), dice.AnyRect(), dice.Chance(50));
        break;
      }
      case 11: {
        // Six vertices make two triangles, the highest count drawn below, so the array covers
        // every count that is passed.
        Wexo::TriangleVertex v[6];
        for (Wexo::TriangleVertex& t : v) {
          t.mX = static_cast<float>(dice.Real());
          t.mY = static_cast<float>(dice.Real());
          t.mU = static_cast<float>(dice.Int(-2, 3));
          t.mV = static_cast<float>(dice.Int(-2, 3));
        }
        dest->PaintTriangles(source(), v, dice.Int(-1, 2), dice.AnyRect(), dice.AnyColour(),
                             dice.Mode(), static_cast<float>(dice.Real()),
                             static_cast<float>(dice.Real()), dice.Chance(50));
        break;
      }
      case 12:
        // A refused lock is not counted, so that the unlocks in case 13 pair with locks that were
        // really obtained.
        if (dest->LockSurface()) ++outerLocks;
        break;
      case 13:
        // With no lock outstanding here, an unlock is still made one time in five; such a surplus
        // call must not take the image's count below zero.
        if (outerLocks > 0 || dice.Chance(20)) {
          dest->UnlockSurface();
          if (outerLocks > 0) --outerLocks;
        }
        break;
      case 14:
        // Upkeep calls between the drawing, so that later steps find the image with its pixels,
        // surface and derived data in differing states.
        switch (dice.Int(0, 9)) {
          case 0: dest->GetPixels(); break;
          case 1: dest->DropDisplayCopies(); break;
          case 2: dest->Regenerate(); break;
          case 3: dest->ReleasePixels(); break;
          case 4: dest->BuildSurface(); break;
          case 5: dest->FreeMemoryBits(); break;
          case 6: dest->SetPreferVideoMemory(dice.Chance(50)); break;
          case 7: dest->ConvertToPalette(); break;
          case 8: dest->FreeDerivedData(); break;
          default: dest->ScanAlphaUsage();
        }
        break;
      case 15:
        // The size is not changed while a lock from case 12 is outstanding. Create may receive
        // INT_MAX or a negative size, and SetPixels then supplies a picture of at most 40 x 24.
        if (outerLocks == 0 && dice.Chance(30)) {
          // A new size, hostile at times, then a picture again.
          dest->Create(dice.Size(), dice.Size());
          const int w = dice.Int(1, 40), h = dice.Int(1, 24);
          const std::vector<std::uint32_t> p = Picture(dice, w, h, dice.Int(0, 1));
          dest->SetPixels(p.data(), w, h);
        }
        break;
      case 16: {
        // The layer's own calls on the image's surface, balanced.
        w32::IDirectDrawSurface* s = dest->mSurface;
        if (s == nullptr) break;
        w32::DDSURFACEDESC desc{};
        // DirectDraw reads dwSize to learn which structure it was given, so three calls in ten
        // pass a random size that the surface may refuse.
        desc.dwSize = dice.Chance(70) ? w32::DDSURFACEDESC_SIZE
                                      : static_cast<w32::DWORD>(dice.Int(0, 200));
        if (s->Lock(nullptr, dice.Chance(90) ? &desc : nullptr, w32::DDLOCK_WAIT, nullptr) ==
            w32::DD_OK) {
          // A surface that is locked must report itself busy to a second lock. The refused call
          // adds nothing, so the single Unlock below balances the pair.
          EXPECT_EQ(s->Lock(nullptr, &desc, w32::DDLOCK_WAIT, nullptr), w32::DDERR_SURFACEBUSY);
          s->Unlock(nullptr);
        }
        w32::HDC dc = nullptr;
        // The same rule for device contexts: only one can be out at a time, so the second request
        // has to fail and only dc is released.
        if (s->GetDC(&dc) == w32::DD_OK) {
          w32::HDC second = nullptr;
          EXPECT_NE(s->GetDC(&second), w32::DD_OK);
          s->ReleaseDC(dc);
        }
        s->SetColorKey(w32::DDCKEY_SRCBLT, nullptr);
        break;
      }
      case 17: {
        w32::IDirectDrawSurface* to = dest->mSurface;
        // Half of the blits use the surface as its own source. The rectangles are four unrelated
        // coordinates, so a right edge can lie left of the left edge, as in 30 to 5.
        w32::IDirectDrawSurface* from = dice.Chance(50) ? surfaceSprite->mSurface : to;
        if (to == nullptr) break;
        w32::RECT a{dice.Coord(), dice.Coord(), dice.Coord(), dice.Coord()};
        w32::RECT b{dice.Coord(), dice.Coord(), dice.Coord(), dice.Coord()};
        w32::DDBLTFX fx{};
        fx.dwSize = w32::DDBLTFX_SIZE;
        to->Blt(dice.Chance(80) ? &a : nullptr, dice.Chance(90) ? from : nullptr,
                dice.Chance(80) ? &b : nullptr,
                w32::DDBLT_WAIT | (dice.Chance(50) ? w32::DDBLT_KEYSRC : 0u), &fx);
        break;
      }
      case 18:
        dest->PaintMasked(source(), 1, 2, 3, 4, dice.AnyRect(), dice.AnyColour(), dice.Mode(),
                          source(), 0, 0, 1, 1, dice.Int(-1, 3));
        dest->PaintTexRect(source(), 1, 2, 3, 4, dice.AnyColour(), dice.Mode(), false, 0, 0, 1,
                           1);
        break;
      case 19:
        // The point and triangle arrays are null even when the count drawn is positive, so the
        // calls have to cope with the pointer and not rely on the count.
        dest->FillPoly(nullptr, dice.Int(-1, 5), dice.AnyRect(), dice.AnyColour(), dice.Mode(),
                       dice.Coord(), dice.Coord(), false);
        dest->PaintColoredTriangles(source(), nullptr, dice.Int(-1, 3), dice.AnyRect(),
                                    dice.AnyColour(), dice.Mode(), 0, 0, false);
        break;
      case 20:
        // The sources change under the blits: tables dropped and rebuilt.
        sources[static_cast<std::size_t>(dice.Int(0, 2))]->OnPixelsChanged();
        if (dice.Chance(30)) surfaceSprite->FreeMemoryBits();
        break;
      case 21: {
        // Stretched, mirrored, turned and fractionally placed paints, half of them from a
        // rectangle inside the source as the drawing context passes it.
        Wexo::Image* s = source();
        Rect from = dice.AnyRect();
        // Checked before drawing the rectangle, because an empty source would give Int an upper
        // bound below its lower one, which the distribution does not allow. s is picked once so
        // that the rectangle belongs to the image that is painted.
        if (s != nullptr && s->mWidth > 0 && s->mHeight > 0 && dice.Chance(50)) {
          const int w = dice.Int(1, s->mWidth), h = dice.Int(1, s->mHeight);
          from = Rect(dice.Int(0, s->mWidth - w), dice.Int(0, s->mHeight - h), w, h);
        }
        switch (dice.Int(0, 3)) {
          case 0:
            dest->PaintScaled(s, dice.AnyRect(), from, dice.AnyRect(), dice.AnyColour(),
                              dice.Mode(), dice.Chance(50));
            break;
          case 1:
            dest->PaintScaledFlipped(s, dice.AnyRect(), from, dice.AnyRect(), dice.AnyColour(),
                                     dice.Mode(), dice.Chance(50));
            break;
          case 2:
            dest->PaintRotated(s, RealFloat(dice), RealFloat(dice), from, dice.AnyRect(),
                               dice.AnyColour(), dice.Mode(), dice.Real(), RealFloat(dice),
                               RealFloat(dice));
            break;
          default:
            dest->PaintSubpixel(s, RealFloat(dice), RealFloat(dice), from, dice.AnyRect(),
                                dice.AnyColour(), dice.Mode());
        }
        break;
      }
      default:
        dest->DrawRect(dice.AnyRect(), dice.AnyColour(), dice.Mode());
        dest->FillSpans(nullptr, 0, dice.AnyColour(), dice.Mode());
    }
    if (surface != nullptr) {
      // The check is skipped when the image has moved to another surface or is now locked. The
      // reference is given back before the assertion, because a fatal failure returns at once and
      // would leave the surface alive.
      const bool intact =
          surface != dest->mSurface || dest->mLockCount != 0 || VisitGuards(surface, bytes, false);
      surface->Release();
      ASSERT_TRUE(intact) << "a row's guard bytes were written";
    }
    ASSERT_GE(dest->mLockCount, 0);
  }
  while (dest->mLockCount > 0) dest->UnlockSurface();
  // The images go before the display they were built on, which is destroyed when the function
  // returns; the adopted surface's last reference is dropped after the image that used it.
  dest.reset();
  surfaceSprite.reset();
  if (adopted != nullptr) adopted->Release();
  sources.clear();
}

// Every format runs three variants with ten seeds each. RunSequence tears down its own display and
// images, so the number of live surfaces must be the same at the end as before the first run.
TEST(DDRandomCalls, HostileCallSequencesNeverCrashOrWritePastARow) {
  std::vector<display_test::PixelFormat> formats = display_test::BlitFormats();
  // A 16-bit layout with red in the low five bits and blue in the top five, so code that assumes
  // red is on top shows up.
  formats.push_back({"565bgr", 16, {0x001F, 0x07E0, 0xF800}});
  const int surfacesBefore = wt::LiveDirectDrawSurfaces();
  for (const display_test::PixelFormat& f : formats) {
    for (Variant variant : {kPlain, k3DOn, kAdopted}) {
      for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(std::string(f.name) + " variant " + std::to_string(variant) + " seed " +
                     std::to_string(seed));
        // The seed and the variant both enter the number: seed 1 with kAdopted gives 7919 + 2 =
        // 7921. The format does not, so every format starts from the same numbers.
        RunSequence(f, variant, seed * 7919u + static_cast<unsigned>(variant));
        // A fatal assertion leaves only RunSequence, so the loops have to be ended here as well.
        if (HasFatalFailure()) return;
      }
    }
  }
  EXPECT_EQ(wt::LiveDirectDrawSurfaces(), surfacesBefore);
}

}  // namespace
