// The native table and the alpha scan against a straightforward per-channel reference, for
// every alpha and channel value on each display format the display tests draw on, and the
// transparency flags wherever the odd pixel sits in the buffer.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/MemoryImage.h"
#include "graphics/NativeDisplay.h"

namespace Wexo {
namespace {

NativeDisplay MakeDisplay(int bits, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  auto count = [](std::uint32_t m) {
    int n = 0;
    for (; m != 0; m &= m - 1) ++n;
    return n;
  };
  auto lowest = [](std::uint32_t m) {
    int s = 0;
    while (m != 0 && (m & 1u) == 0) {
      m >>= 1;
      ++s;
    }
    return s;
  };
  NativeDisplay d;
  d.mRGBBits = bits;
  d.mRedMask = red;
  d.mGreenMask = green;
  d.mBlueMask = blue;
  d.mRedBits = count(red);
  d.mGreenBits = count(green);
  d.mBlueBits = count(blue);
  d.mRedShift = lowest(red);
  d.mGreenShift = lowest(green);
  d.mBlueShift = lowest(blue);
  return d;
}

// A shift by any count: past the word everything is gone, a negative count goes the other way.
std::uint64_t ShiftDown(std::uint64_t v, int s) {
  if (s >= 64 || s <= -64) return 0;
  return s >= 0 ? v >> s : v << -s;
}

// Each channel premultiplied by (alpha + 1) / 256, its top bits placed at the channel's
// shift and cut by its mask; the alpha byte stays.
std::uint32_t Reference(std::uint32_t argb, const NativeDisplay& d) {
  const std::uint64_t k = (argb >> 24) + 1;
  auto channel = [k](std::uint32_t c, int bits, int shift, std::uint32_t mask) {
    const std::uint64_t top = ShiftDown(c * k, 16 - bits);
    return static_cast<std::uint32_t>(ShiftDown(top, -shift) & 0xFFFFFFFFu) & mask;
  };
  return (argb & 0xFF000000u) |
         channel((argb >> 16) & 0xFFu, d.mRedBits, d.mRedShift, d.mRedMask) |
         channel((argb >> 8) & 0xFFu, d.mGreenBits, d.mGreenShift, d.mGreenMask) |
         channel(argb & 0xFFu, d.mBlueBits, d.mBlueShift, d.mBlueMask);
}

struct Format {
  std::string name;
  NativeDisplay display;
};

std::vector<Format> Formats() {
  NativeDisplay far = MakeDisplay(32, 0xFF0000, 0xFF00, 0xFF);
  far.mRedShift = 40;  // a display reporting a shift past the word
  far.mGreenBits = 20;  // and more bits than a product has
  return {
      {"565", MakeDisplay(16, 0xF800, 0x07E0, 0x001F)},
      {"555", MakeDisplay(16, 0x7C00, 0x03E0, 0x001F)},
      {"444", MakeDisplay(16, 0x0F00, 0x00F0, 0x000F)},
      {"888 RGB", MakeDisplay(32, 0xFF0000, 0xFF00, 0xFF)},
      {"888 BGR", MakeDisplay(32, 0xFF, 0xFF00, 0xFF0000)},
      {"888 RGB, masks wider than the bits", [] {
         NativeDisplay d = MakeDisplay(32, 0xFF0000, 0xFF00, 0xFF);
         d.mRedMask = 0xFFFF0000u;
         return d;
       }()},
      {"not set up", NativeDisplay{}},
      {"fields out of range", far},
  };
}

// Every alpha with every value in each channel (the channels differ, so a mix-up shows),
// and five more words so the count is not a multiple of any vector width.
std::vector<std::uint32_t> EveryAlphaAndValue() {
  std::vector<std::uint32_t> words;
  for (std::uint32_t a = 0; a < 256; ++a) {
    for (std::uint32_t v = 0; v < 256; ++v) {
      words.push_back(a << 24 | v << 16 | (255 - v) << 8 | ((v * 7 + a) & 0xFFu));
    }
  }
  words.push_back(0xFFFFFFFFu);
  words.push_back(0x01FF00FFu);
  words.push_back(0xFE00FF00u);
  words.push_back(0x80123456u);
  words.push_back(0x00FFFFFFu);
  return words;
}

TEST(NativePixels, EveryFormatMatchesThePerChannelFormula) {
  const std::vector<std::uint32_t> words = EveryAlphaAndValue();
  const int width = 7;
  const int height = static_cast<int>(words.size()) / width;
  ASSERT_EQ(static_cast<std::size_t>(width * height), words.size());
  for (Format& f : Formats()) {
    SCOPED_TRACE(f.name);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t w : words) expected.push_back(Reference(w, f.display));

    // Both ways to the table: after a separate scan, and with the scan in the same pass.
    for (bool together : {false, true}) {
      SCOPED_TRACE(together ? "scanned while converting" : "scanned first");
      MemoryImage image(nullptr);
      image.SetPixels(words.data(), width, height, false);
      const std::uint32_t* native = together ? image.ScanAndGetNativePixels(&f.display)
                                             : image.GetNativePixels(&f.display);
      ASSERT_NE(native, nullptr);
      int wrong = 0;
      for (std::size_t i = 0; i < words.size(); ++i) {
        if (native[i] != expected[i] && ++wrong <= 5) {
          ADD_FAILURE() << std::hex << "argb " << words[i] << ": " << native[i]
                        << ", expected " << expected[i];
        }
      }
      EXPECT_EQ(wrong, 0);
      EXPECT_TRUE(image.mHasClearPixels);
      EXPECT_TRUE(image.mHasPartialAlpha);
      EXPECT_FALSE(image.mBitsChanged);
    }

    // The palette form converts its 256 entries the same way.
    std::vector<std::uint32_t> colours;
    for (std::uint32_t i = 0; i < 256; ++i) colours.push_back(words[i * 257 % words.size()]);
    MemoryImage palette(nullptr);
    palette.SetPixels(colours.data(), 16, 16);
    ASSERT_TRUE(palette.ConvertToPalette());
    const std::uint32_t* table = palette.GetNativePixels(&f.display);
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(table[i], Reference(palette.mPalette[i], f.display)) << i;
    }
  }
}

TEST(NativePixels, TransparencyFlagsWhereverTheOddPixelSits) {
  // 2051 words: past two blocks of the scan, with a tail shorter than a vector.
  constexpr int kWidth = 2051;
  const NativeDisplay display = MakeDisplay(32, 0xFF0000, 0xFF00, 0xFF);
  const NativeDisplay display565 = MakeDisplay(16, 0xF800, 0x07E0, 0x001F);
  struct Odd {
    int at;
    std::uint32_t argb;
  };
  struct Case {
    const char* name;
    std::vector<Odd> odd;
    bool clear, partial;
  };
  const Case cases[] = {
      {"all opaque", {}, false, false},
      {"clear first", {{0, 0x00123456}}, true, false},
      {"clear in the second block", {{1027, 0x00FFFFFF}}, true, false},
      {"clear last, in the tail", {{kWidth - 1, 0x00000000}}, true, false},
      {"alpha 1 in the middle", {{700, 0x01FFFFFF}}, false, true},
      {"alpha 254 last", {{kWidth - 1, 0xFE000000}}, false, true},
      {"alpha 254 in the third block", {{2048, 0xFEFFFFFF}}, false, true},
      {"both, far apart", {{3, 0x80FFFFFF}, {2050, 0x00FFFFFF}}, true, true},
      {"both in one vector", {{1024, 0x00000000}, {1025, 0x7F000000}}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> words(kWidth, 0xFF808080u);
    for (const Odd& o : c.odd) words[static_cast<std::size_t>(o.at)] = o.argb;
    for (const NativeDisplay* d : {&display, &display565}) {
      MemoryImage scanned(nullptr);
      scanned.SetPixels(words.data(), kWidth, 1);
      EXPECT_EQ(scanned.mHasClearPixels, c.clear);
      EXPECT_EQ(scanned.mHasPartialAlpha, c.partial);

      MemoryImage together(nullptr);
      together.SetPixels(words.data(), kWidth, 1, false);
      ASSERT_NE(together.ScanAndGetNativePixels(const_cast<NativeDisplay*>(d)), nullptr);
      EXPECT_EQ(together.mHasClearPixels, c.clear);
      EXPECT_EQ(together.mHasPartialAlpha, c.partial);
      EXPECT_FALSE(together.mBitsChanged);
    }
  }
}

TEST(NativePixels, ScanningWhileConvertingKeepsTheScanRules) {
  NativeDisplay display = MakeDisplay(32, 0xFF0000, 0xFF00, 0xFF);
  const std::uint32_t words[3] = {0xFF000000u, 0x00000000u, 0x80FFFFFFu};

  // No display: no table and no scan.
  MemoryImage noDisplay(nullptr);
  noDisplay.SetPixels(words, 3, 1, false);
  EXPECT_EQ(noDisplay.ScanAndGetNativePixels(nullptr), nullptr);
  EXPECT_TRUE(noDisplay.mBitsChanged);

  // Forced flags are kept.
  MemoryImage forced(nullptr);
  forced.SetPixels(words, 3, 1, false);
  forced.SetTransparencyFlags(false, false);
  ASSERT_NE(forced.ScanAndGetNativePixels(&display), nullptr);
  EXPECT_FALSE(forced.mHasClearPixels);
  EXPECT_FALSE(forced.mHasPartialAlpha);

  // An existing table is handed back as it is.
  MemoryImage built(nullptr);
  built.SetPixels(words, 3, 1);
  const std::uint32_t* table = built.GetNativePixels(&display);
  EXPECT_EQ(built.ScanAndGetNativePixels(&display), table);

  // The palette form scans its entries and indexes its table through them.
  MemoryImage palette(nullptr);
  palette.SetPixels(words, 3, 1);
  ASSERT_TRUE(palette.ConvertToPalette());
  palette.mBitsChanged = true;
  const std::uint32_t* entries = palette.ScanAndGetNativePixels(&display);
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(entries[palette.mPaletteIndices[2]], 0x80808080u);
  EXPECT_TRUE(palette.mHasClearPixels);
  EXPECT_TRUE(palette.mHasPartialAlpha);

  // A buffer of no pixels leaves both flags down.
  MemoryImage empty(nullptr);
  empty.Create(0, 0);
  empty.GetPixels();
  EXPECT_NE(empty.ScanAndGetNativePixels(&display), nullptr);
  EXPECT_FALSE(empty.mHasClearPixels);
  EXPECT_FALSE(empty.mHasPartialAlpha);
}

}  // namespace
}  // namespace Wexo
