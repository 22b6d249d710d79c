// Blits between off-screen surfaces in every format, against a per-pixel reference: copies,
// rectangles clipped at each edge of both surfaces, stretches, source colour keys; and hostile
// calls driven at random, with the guard bytes of every row checked.

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>

#include "tests/platform/ddraw_fixture.h"

namespace {

using namespace ddraw_test;
using wt::NullHostSession;

// The destination is larger than the source both ways, so a rectangle of the source's size can lie
// inside it or hang over any one edge. Whole onto whole stretches by 1.6 across and 1.5 down.
constexpr int kDestW = 16, kDestH = 12, kSrcW = 10, kSrcH = 8;

// The expected destination: each pixel of the destination rectangle inside the destination
// takes source pixel (left + i * srcWidth / destWidth, ...) when that lies in the source, except
// where the key leaves it out.
std::vector<std::uint32_t> Reference(const FormatCase& f, RECT d, RECT s,
                                     std::optional<std::uint32_t> key) {
  // The last argument of Pattern keeps the two surfaces apart: 99 for the destination's
  // background, 7 for the source. The tests must fill their surfaces with the same numbers, as the
  // reference is worked out without reading either surface.
  std::vector<std::uint32_t> out(kDestW * kDestH);
  for (int y = 0; y < kDestH; ++y) {
    for (int x = 0; x < kDestW; ++x) out[y * kDestW + x] = Pattern(f, x, y, 99);
  }
  // These divide only inside the loops below. An empty rectangle gives a loop no turns, so a width
  // or height of zero never reaches a division.
  const long long dw = d.right - d.left, dh = d.bottom - d.top;
  const long long sw = s.right - s.left, sh = s.bottom - s.top;
  // The loop is clamped to the destination, but source positions are still counted from the
  // unclamped edge, so clipping does not shift the picture. With left at -3 and no stretch, column
  // 0 takes source column 3.
  for (long long y = std::max<long long>(d.top, 0); y < std::min<long long>(d.bottom, kDestH); ++y) {
    const long long sy = s.top + (y - d.top) * sh / dh;
    if (sy < 0 || sy >= kSrcH) continue;
    for (long long x = std::max<long long>(d.left, 0); x < std::min<long long>(d.right, kDestW);
         ++x) {
      const long long sx = s.left + (x - d.left) * sw / dw;
      // A source rectangle may start before the source. With left at -2 and no stretch, the first
      // two columns map to -2 and -1 and keep the background.
      if (sx < 0 || sx >= kSrcW) continue;
      const std::uint32_t p = Pattern(f, static_cast<int>(sx), static_cast<int>(sy), 7);
      // Only the colour bits decide the match, but a pixel that is kept is written whole, with its
      // other bits.
      if (key && (p & f.ColorBits()) == (*key & f.ColorBits())) continue;
      out[y * kDestW + x] = p;
    }
  }
  return out;
}

// Gives every test a DirectDraw object of its own. The session is declared first, so it exists
// before SetUp creates the object and is destroyed after the reference to it.
class DDrawBlit : public ::testing::Test {
 protected:
  void SetUp() override {
    dd_.reset(CreateDD());
    ASSERT_TRUE(dd_);
  }
  NullHostSession session_;
  Ref<IDirectDraw7> dd_;
};

TEST_F(DDrawBlit, CopiesClipsAndStretchesInEveryFormat) {
  // A rectangle left out is passed to Blt as a null pointer and stands for the whole surface.
  struct Case {
    const char* name;
    std::optional<RECT> dest;
    std::optional<RECT> src;
  };
  const Case cases[] = {
      {"copy", RECT{2, 3, 12, 11}, RECT{0, 0, 10, 8}},
      {"part of the source", RECT{5, 5, 9, 8}, RECT{3, 2, 7, 5}},
      {"past the destination's left", RECT{-3, 1, 7, 9}, std::nullopt},
      {"past the destination's right", RECT{10, 1, 20, 9}, std::nullopt},
      {"past the destination's top", RECT{1, -5, 11, 3}, std::nullopt},
      {"past the destination's bottom", RECT{1, 7, 11, 15}, std::nullopt},
      {"past the source's left and top", RECT{0, 0, 10, 8}, RECT{-2, -1, 8, 7}},
      {"past the source's right and bottom", RECT{0, 0, 10, 8}, RECT{4, 3, 14, 11}},
      {"wholly outside", RECT{-40, -40, -30, -32}, std::nullopt},
      {"stretch 2x", RECT{0, 0, 10, 8}, RECT{0, 0, 5, 4}},
      {"stretch 0.5x", RECT{1, 1, 6, 5}, RECT{0, 0, 10, 8}},
      {"stretch past both", RECT{-4, 6, 14, 20}, RECT{6, -3, 13, 5}},
      {"empty", RECT{3, 3, 3, 8}, std::nullopt},
  };
  for (const FormatCase& f : kFormats) {
    // Rows with and without extra bytes at their end: a blit that took the pitch to be the width
    // times the pixel size would go wrong with the padding. The pad is set before either surface
    // is created.
    for (int padding : {0, 64}) {
      wt::PadSurfacePitch pad(padding);
      Ref<IDirectDrawSurface7> src(CreateSurface(dd_.get(), f, kSrcW, kSrcH));
      ASSERT_TRUE(src);
      Fill(src.get(), f.Bytes(), [&](int x, int y) { return Pattern(f, x, y, 7); });
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(f.name) + " pad " + std::to_string(padding) + ": " + c.name);
        Ref<IDirectDrawSurface7> dest(CreateSurface(dd_.get(), f, kDestW, kDestH));
        ASSERT_TRUE(dest);
        Fill(dest.get(), f.Bytes(), [&](int x, int y) { return Pattern(f, x, y, 99); });
        // Blt takes pointers to rectangles that are not const, so it gets copies. Where a case has
        // no rectangle the copy is a filler, and the null pointer below is what counts.
        RECT d = c.dest ? *c.dest : RECT{0, 0, kSrcW, kSrcH};
        RECT s = c.src ? *c.src : RECT{0, 0, kSrcW, kSrcH};
        RECT* dp = c.dest ? &d : nullptr;
        RECT* sp = c.src ? &s : nullptr;
        ASSERT_EQ(dest->Blt(dp, src.get(), sp, DDBLT_WAIT, nullptr), DD_OK);
        bool guards = false;
        const std::vector<std::uint32_t> got = Read(dest.get(), f.Bytes(), &guards);
        EXPECT_TRUE(guards);
        const RECT rd = c.dest ? *c.dest : RECT{0, 0, kDestW, kDestH};
        const RECT rs = c.src ? *c.src : RECT{0, 0, kSrcW, kSrcH};
        // An empty destination rectangle must succeed and draw nothing, so the expected picture is
        // the bare background.
        if (rd.right == rd.left) {
          EXPECT_EQ(got, Reference(f, RECT{0, 0, 0, 0}, rs, std::nullopt));
        } else {
          EXPECT_EQ(got, Reference(f, rd, rs, std::nullopt));
        }
        // The source is shared by all the cases of a padding. Only its guard bytes are looked at
        // here, not its pixels.
        bool srcGuards = false;
        Read(src.get(), f.Bytes(), &srcGuards);
        EXPECT_TRUE(srcGuards);
      }
    }
  }
}

// Pixel i takes source pixel i * 8 / 4, that is 0, 2, 4 and 6, whose values are 0, 20, 40 and 60.
// Averaging neighbours or sampling at pixel centres would give other numbers.
TEST_F(DDrawBlit, HalfStretchTakesEveryOtherSourcePixel) {
  const FormatCase& f = kFormats[5];
  Ref<IDirectDrawSurface7> src(CreateSurface(dd_.get(), f, 8, 1));
  Ref<IDirectDrawSurface7> dest(CreateSurface(dd_.get(), f, 4, 1));
  Fill(src.get(), 4, [](int x, int) { return static_cast<std::uint32_t>(x * 10); });
  ASSERT_EQ(dest->Blt(nullptr, src.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(Read(dest.get(), 4), (std::vector<std::uint32_t>{0, 20, 40, 60}));
}

TEST_F(DDrawBlit, SourceKeyLeavesOutPixelsOfTheKeyColour) {
  // The format is an index into kFormats, so these cases depend on the order of that table.
  struct Case {
    int format;
    std::uint32_t key;          // the key set on the source
    std::uint32_t keyedPixel;   // a source pixel that must be left out
    std::uint32_t keptPixel;    // one that must be drawn
  };
  // Each kept pixel is close to its key, which shows that the match is exact. In the third case
  // 0xFF0F and the key 0x0F0F differ only in the top four bits, so the pixel is still left out.
  const Case cases[] = {
      {0, 0xF81F, 0xF81F, 0xF81E},
      {1, 0x7C1F, 0x7C1F, 0x7C1E},
      {2, 0x0F0F, 0xFF0F, 0x0F0E},            // the 4-4-4 format's top bits are not colour
      {5, 0x00123456, 0xFF123456, 0x00123457},  // the top byte is not colour
      {6, 0x00654321, 0x7F654321, 0x00654320},
      {4, 0x00000011, 0x11, 0x12},
  };
  for (const Case& c : cases) {
    const FormatCase& f = kFormats[c.format];
    for (bool stretch : {false, true}) {
      SCOPED_TRACE(std::string(f.name) + (stretch ? " stretched" : ""));
      Ref<IDirectDrawSurface7> src(CreateSurface(dd_.get(), f, kSrcW, kSrcH));
      Ref<IDirectDrawSurface7> dest(CreateSurface(dd_.get(), f, kDestW, kDestH));
      // Keyed, kept and pattern pixels run in diagonals, so each row and column mixes them. A
      // pattern pixel may happen to equal the key; the check below goes by value and allows for
      // that.
      auto source = [&](int x, int y) {
        if ((x + y) % 3 == 0) return c.keyedPixel;
        if ((x + y) % 3 == 1) return c.keptPixel;
        return Pattern(f, x, y, 7);
      };
      Fill(src.get(), f.Bytes(), source);
      Fill(dest.get(), f.Bytes(), [&](int x, int y) { return Pattern(f, x, y, 99); });
      RECT d = stretch ? RECT{0, 0, 16, 12} : RECT{3, 2, 13, 10};
      // Asking for the key before one is set must fail. Had this call drawn anything, it would
      // show later wherever the keyed blit leaves the background alone.
      EXPECT_EQ(dest->Blt(&d, src.get(), nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr),
                DDERR_COLORKEYNOTSET);
      DDCOLORKEY key{c.key, c.key};
      ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
      ASSERT_EQ(dest->Blt(&d, src.get(), nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
      const std::vector<std::uint32_t> got = Read(dest.get(), f.Bytes());
      const long long dw = d.right - d.left, dh = d.bottom - d.top;
      for (int y = 0; y < kDestH; ++y) {
        for (int x = 0; x < kDestW; ++x) {
          std::uint32_t expected = Pattern(f, x, y, 99);
          if (x >= d.left && x < d.right && y >= d.top && y < d.bottom) {
            // Stretched, column 15 takes source column 15 * 10 / 16 = 9, the last one, and row 11
            // takes row 11 * 8 / 12 = 7.
            const int sx = static_cast<int>((x - d.left) * kSrcW / dw);
            const int sy = static_cast<int>((y - d.top) * kSrcH / dh);
            const std::uint32_t p = source(sx, sy);
            if ((p & f.ColorBits()) != (c.key & f.ColorBits())) expected = p;
          }
          ASSERT_EQ(got[y * kDestW + x], expected) << x << "," << y;
        }
      }
    }
  }
}

// Surfaces a and c share a format and b has another, so the calls between a and c cannot fail for
// their formats.
TEST_F(DDrawBlit, RefusesWhatItCannotDo) {
  Ref<IDirectDrawSurface7> a(CreateSurface(dd_.get(), kFormats[0], 8, 8));
  Ref<IDirectDrawSurface7> b(CreateSurface(dd_.get(), kFormats[1], 8, 8));
  Ref<IDirectDrawSurface7> c(CreateSurface(dd_.get(), kFormats[0], 8, 8));
  EXPECT_EQ(a->Blt(nullptr, b.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(a->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPARAMS);
  // Right lies before left. Unlike an empty rectangle, which is accepted and draws nothing, this
  // is an error on either side.
  RECT backwards{5, 0, 2, 4};
  EXPECT_EQ(a->Blt(&backwards, c.get(), nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  EXPECT_EQ(a->Blt(nullptr, c.get(), &backwards, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  DDBLTFX fx{};
  // The size is checked even though no flag asks for the effects to be used.
  fx.dwSize = 99;
  EXPECT_EQ(a->Blt(nullptr, c.get(), nullptr, DDBLT_WAIT, &fx), DDERR_INVALIDPARAMS);
  fx.dwSize = DDBLTFX_SIZE;
  fx.dwDDFX = DDBLTFX_ARITHSTRETCHY;
  EXPECT_EQ(a->Blt(nullptr, c.get(), nullptr, DDBLT_WAIT | DDBLT_DDFX, &fx), DD_OK);
  fx.dwDDFX = 0x2;  // a mirror
  EXPECT_EQ(a->Blt(nullptr, c.get(), nullptr, DDBLT_WAIT | DDBLT_DDFX, &fx), DDERR_UNSUPPORTED);
  EXPECT_EQ(a->Blt(nullptr, c.get(), nullptr, 0x400 /* colour fill */, &fx), DDERR_INVALIDPARAMS);
}

// Columns 0 to 5 move to 2 to 7. A plain copy from left to right would read pixels it had already
// written and end as 1, 2, 1, 2, 1, 2, 1, 2.
TEST_F(DDrawBlit, OverlappingBlitWithinOneSurfaceReadsThePixelsBefore) {
  const FormatCase& f = kFormats[5];
  Ref<IDirectDrawSurface7> s(CreateSurface(dd_.get(), f, 8, 1));
  Fill(s.get(), 4, [](int x, int) { return static_cast<std::uint32_t>(x + 1); });
  RECT d{2, 0, 8, 1};
  RECT from{0, 0, 6, 1};
  ASSERT_EQ(s->Blt(&d, s.get(), &from, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(Read(s.get(), 4), (std::vector<std::uint32_t>{1, 2, 1, 2, 3, 4, 5, 6}));
}

// Results of the calls are ignored, since either success or refusal will do; what counts is that
// the guard bytes survive.
TEST_F(DDrawBlit, RandomHostileCallsNeverTouchMemoryOutsideASurface) {
  // The fixed seed makes a run repeatable with one standard library; another may turn the same
  // numbers into different picks.
  std::mt19937 random(20261214);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // Half the picks fall on or near the surfaces, so that many calls draw something. The extremes
  // make widths such as INT_MAX - INT_MIN, which do not fit in 32 bits.
  auto coordinate = [&]() -> LONG {
    switch (pick(0, 5)) {
      case 0:
        return INT_MIN;
      case 1:
        return INT_MAX;
      case 2:
        return pick(-100000, 100000);
      default:
        return pick(-6, 30);
    }
  };
  wt::PadSurfacePitch pad(8);
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(f.name);
    // A wide surface, a tall one and a single pixel, so that many rectangles which fit one surface
    // overrun another.
    Ref<IDirectDrawSurface7> surfaces[3] = {Ref<IDirectDrawSurface7>(CreateSurface(dd_.get(), f, 17, 9)),
                                            Ref<IDirectDrawSurface7>(CreateSurface(dd_.get(), f, 5, 23)),
                                            Ref<IDirectDrawSurface7>(CreateSurface(dd_.get(), f, 1, 1))};
    for (auto& s : surfaces) {
      ASSERT_TRUE(s);
      Fill(s.get(), f.Bytes(), [&](int x, int y) { return Pattern(f, x, y, 3); });
      // With a key set, keyed calls are not turned away for lack of one. On the 1 by 1 surface
      // this is just a value, as it has no pixel (1, 1).
      DDCOLORKEY key{Pattern(f, 1, 1, 3), Pattern(f, 1, 1, 3)};
      s->SetColorKey(DDCKEY_SRCBLT, &key);
    }
    for (int i = 0; i < 3000; ++i) {
      IDirectDrawSurface7* dest = surfaces[pick(0, 2)].get();
      IDirectDrawSurface7* src = surfaces[pick(0, 2)].get();
      RECT d{coordinate(), coordinate(), coordinate(), coordinate()};
      RECT s{coordinate(), coordinate(), coordinate(), coordinate()};
      // Half the rounds put the edges in order, so that enough calls get past the refusal of
      // backwards rectangles.
      if (pick(0, 1) == 0) {
        if (d.left > d.right) std::swap(d.left, d.right);
        if (d.top > d.bottom) std::swap(d.top, d.bottom);
        if (s.left > s.right) std::swap(s.left, s.right);
        if (s.top > s.bottom) std::swap(s.top, s.bottom);
      }
      const DWORD flags = (pick(0, 1) != 0 ? DDBLT_KEYSRC : 0) | DDBLT_WAIT;
      switch (pick(0, 4)) {
        case 0: {
          DDSURFACEDESC2 desc{};
          desc.dwSize = pick(0, 1) != 0 ? DDSURFACEDESC2_SIZE : 0;
          if (dest->Lock(pick(0, 1) != 0 ? &d : nullptr, &desc, DDLOCK_WAIT, nullptr) == DD_OK) {
            dest->Blt(&d, src, &s, flags, nullptr);  // busy
            dest->Unlock(nullptr);
          }
          break;
        }
        case 1:
          // An Unlock with no Lock before it in this round.
          dest->Unlock(nullptr);
          break;
        default:
          dest->Blt(pick(0, 3) != 0 ? &d : nullptr, src, pick(0, 3) != 0 ? &s : nullptr, flags,
                    nullptr);
          break;
      }
    }
    // The guards are read once after all the calls of a format, so a failure names the format but
    // not the call that caused it.
    for (auto& s : surfaces) {
      bool guards = false;
      Read(s.get(), f.Bytes(), &guards);
      EXPECT_TRUE(guards);
    }
  }
}

}  // namespace
