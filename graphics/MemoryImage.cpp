#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/ImageHost.h"
#include "graphics/NativeDisplay.h"

namespace Wexo {

namespace {

std::uint32_t* NewWords(std::size_t count) { return new (std::nothrow) std::uint32_t[count]; }
std::uint8_t* NewBytes(std::size_t count) { return new (std::nothrow) std::uint8_t[count]; }

// Shifts that stay defined for any count a display might report.
std::uint32_t ShiftRight(std::uint32_t v, int s) {
  if (s <= -32 || s >= 32) return 0;
  return s >= 0 ? v >> s : v << -s;
}
std::uint32_t ShiftLeft(std::uint32_t v, int s) { return ShiftRight(v, -s); }

// Premultiplies one 8-bit channel by (alpha + 1) / 256 and keeps its top bits in the
// display's layout.
std::uint32_t ToNativeChannel(std::uint32_t c, std::uint32_t k, int bits, int shift,
                              std::uint32_t mask) {
  return ShiftLeft(ShiftRight(c * k, 16 - bits), shift) & mask;
}

std::uint32_t ToNative(std::uint32_t argb, const NativeDisplay& d) {
  const std::uint32_t k = (argb >> 24) + 1;
  return (argb & 0xFF000000u) |
         ToNativeChannel((argb >> 16) & 0xFF, k, d.mRedBits, d.mRedShift, d.mRedMask) |
         ToNativeChannel((argb >> 8) & 0xFF, k, d.mGreenBits, d.mGreenShift, d.mGreenMask) |
         ToNativeChannel(argb & 0xFF, k, d.mBlueBits, d.mBlueShift, d.mBlueMask);
}

// What an alpha scan has seen so far: some alpha 0, some alpha strictly between 0 and 255.
struct AlphaSeen {
  bool clear = false;
  bool partial = false;
};

inline void SeeAlpha(std::uint32_t argb, AlphaSeen& seen) {
  const std::uint32_t a = argb >> 24;
  seen.clear = seen.clear || a == 0;
  seen.partial = seen.partial || a - 1u < 254u;
}

#if defined(__SSE2__)
// Lane-wise alpha classes without a branch per word. Adding 1 to the alpha byte (the carry
// leaves the word) makes 0 and 255 into 1 and 0 and every partial alpha into 2 or more, so an
// or of the sums over a block has one of bits 25-31 set exactly when the block has a partial
// alpha.
struct AlphaLanes {
  __m128i clear = _mm_setzero_si128();
  __m128i sums = _mm_setzero_si128();

  void See(__m128i argb, __m128i alpha) {
    clear = _mm_or_si128(clear, _mm_cmpeq_epi32(alpha, _mm_setzero_si128()));
    sums = _mm_or_si128(sums, _mm_add_epi32(argb, _mm_set1_epi32(0x01000000)));
  }

  void Into(AlphaSeen& seen) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i high = _mm_and_si128(sums, _mm_set1_epi32(static_cast<int>(0xFE000000u)));
    seen.clear = seen.clear || _mm_movemask_epi8(_mm_cmpeq_epi32(clear, zero)) != 0xFFFF;
    seen.partial = seen.partial || _mm_movemask_epi8(_mm_cmpeq_epi32(high, zero)) != 0xFFFF;
  }
};
#endif

void ScanAlphaClasses(const std::uint32_t* words, std::size_t count, AlphaSeen& seen) {
  std::size_t i = 0;
#if defined(__SSE2__)
  AlphaLanes lanes;
  for (; i + 4 <= count; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i));
    lanes.See(p, _mm_srli_epi32(p, 24));
  }
  lanes.Into(seen);
#endif
  for (; i < count; ++i) SeeAlpha(words[i], seen);
}

// The common 8-8-8 display in red, green, blue order: each channel keeps its place, so red
// and blue are scaled in one product. Red times k stays below 2^16 above bit 16 and blue
// below 2^16 under it, so neither spills into the other.
inline std::uint32_t ToNativeRgb8(std::uint32_t argb) {
  const std::uint32_t k = (argb >> 24) + 1;
  return (argb & 0xFF000000u) | ((((argb & 0xFF00FFu) * k) >> 8) & 0xFF00FFu) |
         ((((argb & 0xFF00u) * k) >> 8) & 0xFF00u);
}

// The same four words at a time, the alpha scan riding along when kScan is set.
template <bool kScan>
void ToNativeRgb8Run(const std::uint32_t* from, std::uint32_t* to, std::size_t count,
                     AlphaSeen& seen) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // In 16-bit lanes: blue and red times k, whose high bytes are the results; green times k
  // (the word shifted down a byte puts green in a lane of its own), whose high byte is
  // already in green's place. c x k <= 255 x 256 fits a lane, so the lanes are the scalar
  // products exactly. The alpha byte is the source's own.
  const __m128i one = _mm_set1_epi32(1);
  const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
  const __m128i greenByte = _mm_set1_epi32(0x0000FF00);
  const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  AlphaLanes lanes;
  for (; i + 4 <= count; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    // Opaque words are their own native form (c x 256 >> 8 = c) and neither clear nor
    // partial: the usual case costs a compare.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, alphaByte), alphaByte)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), p);
      continue;
    }
    const __m128i alpha = _mm_srli_epi32(p, 24);
    const __m128i k = _mm_add_epi32(alpha, one);
    const __m128i kk = _mm_or_si128(k, _mm_slli_epi32(k, 16));
    const __m128i rb = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(p, lowBytes), kk), 8);
    const __m128i g = _mm_and_si128(_mm_mullo_epi16(_mm_srli_epi16(p, 8), kk), greenByte);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_or_si128(_mm_or_si128(rb, g), _mm_and_si128(p, alphaByte)));
    if constexpr (kScan) lanes.See(p, alpha);
  }
  if constexpr (kScan) lanes.Into(seen);
#endif
  for (; i < count; ++i) {
    to[i] = ToNativeRgb8(from[i]);
    if constexpr (kScan) SeeAlpha(from[i], seen);
  }
}

// One channel of a display whose bit count and shift keep both shifts within a word: the
// product goes down by 16 - bits and up by the shift, two plain shifts.
struct ChannelShifts {
  int down = 0;
  int up = 0;
  std::uint32_t mask = 0;

  std::uint32_t Of(std::uint32_t c, std::uint32_t k) const {
    return (((c * k) >> down) << up) & mask;
  }

  static bool Plan(int bits, int shift, std::uint32_t mask, ChannelShifts& channel) {
    if (bits < 0 || bits > 16 || shift < 0 || shift > 31) return false;
    channel = {16 - bits, shift, mask};
    return true;
  }
};

template <bool kScan>
void ToNativeShiftedRun(const std::uint32_t* from, std::uint32_t* to, std::size_t count,
                        const ChannelShifts (&channels)[3], AlphaSeen& seen) {
  const ChannelShifts r = channels[0], g = channels[1], b = channels[2];
  std::size_t i = 0;
#if defined(__SSE2__)
  // The products as in the 8-8-8 path, each then moved to a 32-bit lane of its own for the
  // channel's shifts, which are the same for every lane.
  const __m128i one = _mm_set1_epi32(1);
  const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
  const __m128i lowHalf = _mm_set1_epi32(0xFFFF);
  const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto place = [](__m128i product, const ChannelShifts& c) {
    const __m128i down = _mm_srl_epi32(product, _mm_cvtsi32_si128(c.down));
    return _mm_and_si128(_mm_sll_epi32(down, _mm_cvtsi32_si128(c.up)),
                         _mm_set1_epi32(static_cast<int>(c.mask)));
  };
  AlphaLanes lanes;
  for (; i + 4 <= count; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i alpha = _mm_srli_epi32(p, 24);
    const __m128i k = _mm_add_epi32(alpha, one);
    const __m128i kk = _mm_or_si128(k, _mm_slli_epi32(k, 16));
    const __m128i rb = _mm_mullo_epi16(_mm_and_si128(p, lowBytes), kk);
    const __m128i ga = _mm_mullo_epi16(_mm_srli_epi16(p, 8), kk);
    const __m128i out = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(p, alphaByte), place(_mm_srli_epi32(rb, 16), r)),
        _mm_or_si128(place(_mm_and_si128(ga, lowHalf), g),
                     place(_mm_and_si128(rb, lowHalf), b)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), out);
    if constexpr (kScan) lanes.See(p, alpha);
  }
  if constexpr (kScan) lanes.Into(seen);
#endif
  for (; i < count; ++i) {
    const std::uint32_t argb = from[i];
    const std::uint32_t k = (argb >> 24) + 1;
    to[i] = (argb & 0xFF000000u) | r.Of((argb >> 16) & 0xFFu, k) |
            g.Of((argb >> 8) & 0xFFu, k) | b.Of(argb & 0xFFu, k);
    if constexpr (kScan) SeeAlpha(argb, seen);
  }
}

// The display's fields read once for a whole table: the 8-8-8 path, the shifted path, or for
// a display reporting counts outside a word the checked per-word conversion.
class NativeConverter {
 public:
  explicit NativeConverter(const NativeDisplay& d) : mDisplay(d) {
    mRgb8 = d.mRedBits == 8 && d.mGreenBits == 8 && d.mBlueBits == 8 && d.mRedShift == 16 &&
            d.mGreenShift == 8 && d.mBlueShift == 0 && d.mRedMask == 0xFF0000u &&
            d.mGreenMask == 0xFF00u && d.mBlueMask == 0xFFu;
    mShifted = ChannelShifts::Plan(d.mRedBits, d.mRedShift, d.mRedMask, mChannels[0]) &&
               ChannelShifts::Plan(d.mGreenBits, d.mGreenShift, d.mGreenMask, mChannels[1]) &&
               ChannelShifts::Plan(d.mBlueBits, d.mBlueShift, d.mBlueMask, mChannels[2]);
  }

  // With seen given, also scans the source's alpha in the same pass.
  void Run(const std::uint32_t* from, std::uint32_t* to, std::size_t count,
           AlphaSeen* seen = nullptr) const {
    AlphaSeen unused;
    if (mRgb8) {
      if (seen != nullptr) {
        ToNativeRgb8Run<true>(from, to, count, *seen);
      } else {
        ToNativeRgb8Run<false>(from, to, count, unused);
      }
    } else if (mShifted) {
      if (seen != nullptr) {
        ToNativeShiftedRun<true>(from, to, count, mChannels, *seen);
      } else {
        ToNativeShiftedRun<false>(from, to, count, mChannels, unused);
      }
    } else {
      for (std::size_t i = 0; i < count; ++i) to[i] = ToNative(from[i], mDisplay);
      if (seen != nullptr) ScanAlphaClasses(from, count, *seen);
    }
  }

 private:
  const NativeDisplay& mDisplay;
  ChannelShifts mChannels[3];
  bool mRgb8 = false;
  bool mShifted = false;
};

std::uint32_t FromNativeChannel(std::uint32_t n, std::uint32_t a, std::uint32_t mask, int bits,
                                int shift) {
  return ShiftRight(((((n & mask) * 256u) / (a + 1)) & mask) * 256u, shift + bits);
}

std::uint32_t FromNative(std::uint32_t n, const NativeDisplay& d) {
  const std::uint32_t a = n >> 24;
  const std::uint32_t r = FromNativeChannel(n, a, d.mRedMask, d.mRedBits, d.mRedShift);
  const std::uint32_t g = FromNativeChannel(n, a, d.mGreenMask, d.mGreenBits, d.mGreenShift);
  const std::uint32_t b = FromNativeChannel(n, a, d.mBlueMask, d.mBlueBits, d.mBlueShift);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Alpha classes of the run table: clear, opaque, partial.
std::uint8_t AlphaClass(std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  return a == 0 ? 0 : (a == 255 ? 1 : 2);
}

// Each pixel gets the length of the rest of its run of equal classes within its row, itself
// included, capped at 255.
template <typename ClassOf>
void FillRuns(std::uint8_t* runs, int width, int height, ClassOf classOf) {
  for (int y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    int length = 0;
    std::uint8_t next = 0;
    for (int x = width - 1; x >= 0; --x) {
      const std::uint8_t cls = classOf(row + static_cast<std::size_t>(x));
      length = (x == width - 1 || cls != next) ? 1 : length + 1;
      next = cls;
      runs[row + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(std::min(length, 255));
    }
  }
}

template <typename T>
T* CopyArray(const T* src, std::size_t count) {
  if (src == nullptr) return nullptr;
  T* dst = new (std::nothrow) T[count > 0 ? count : 1];
  if (dst != nullptr && count > 0) std::memcpy(dst, src, count * sizeof(T));
  return dst;
}

}  // namespace

bool MemoryImage::IsValidSize(int width, int height) {
  return width >= 0 && height >= 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         static_cast<std::int64_t>(width) * height <= kMaxImagePixels;
}

MemoryImage::MemoryImage() : MemoryImage(gImageHost) {}

MemoryImage::MemoryImage(ImageHost* app) : mApp(app) {
  if (mApp != nullptr) mApp->RegisterImage(this);
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other),
      mChangeCount(other.mChangeCount),
      mTextureFlags(other.mTextureFlags),
      mAlphaFlagsForced(other.mAlphaFlagsForced),
      mHasClearPixels(other.mHasClearPixels),
      mHasPartialAlpha(other.mHasPartialAlpha),
      mTransient(other.mTransient),
      mPurgeBits(other.mPurgeBits),
      mWantPalette(other.mWantPalette),
      mBitsChanged(other.mBitsChanged),
      mApp(other.mApp) {
  const std::size_t count = PixelCount();
  if (other.mBits != nullptr) {
    mBits = CopyArray(other.mBits, count + 1);
  } else if (other.mPalette == nullptr) {
    // The other holds its pixels only in a derived form: build them there for the copy, then
    // leave the other as it was.
    MemoryImage& source = const_cast<MemoryImage&>(other);
    const std::uint32_t* bits = source.GetPixels();
    mBits = CopyArray(bits, count + 1);
    source.FreeBits();
  }
  mPalette = CopyArray(other.mPalette, 256);
  mPaletteIndices = CopyArray(other.mPaletteIndices, count);
  mNativePixels = CopyArray(other.mNativePixels, other.mPalette != nullptr ? 256 : count);
  mAlphaRuns = CopyArray(other.mAlphaRuns, count);
  mAdditiveRuns = CopyArray(other.mAdditiveRuns, count);
  if (mApp != nullptr) mApp->RegisterImage(this);
}

MemoryImage::~MemoryImage() {
  if (mApp != nullptr) mApp->UnregisterImage(this);
  FreeBits();
  FreeNativePixels();
  FreeRuns();
  delete[] mPaletteIndices;
  delete[] mPalette;
}

std::size_t MemoryImage::PixelCount() const {
  if (mWidth <= 0 || mHeight <= 0) return 0;
  return static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight);
}

void MemoryImage::FreeBits() {
  delete[] mBits;
  mBits = nullptr;
}

void MemoryImage::FreePaletteForm() {
  if (mPalette != nullptr) FreeNativePixels();
  delete[] mPaletteIndices;
  mPaletteIndices = nullptr;
  delete[] mPalette;
  mPalette = nullptr;
}

void MemoryImage::FreeNativePixels() {
  delete[] mNativePixels;
  mNativePixels = nullptr;
}

void MemoryImage::FreeRuns() {
  delete[] mAlphaRuns;
  mAlphaRuns = nullptr;
  delete[] mAdditiveRuns;
  mAdditiveRuns = nullptr;
}

std::uint32_t* MemoryImage::GetPixels() {
  if (mBits != nullptr) return mBits;
  const std::size_t count = PixelCount();
  mBits = NewWords(count + 1);
  if (mBits == nullptr) return nullptr;

  NativeDisplay* display = mApp != nullptr ? mApp->GetNativeDisplay() : nullptr;
  if (mPalette != nullptr && mPaletteIndices != nullptr) {
    for (std::size_t i = 0; i < count; ++i) mBits[i] = mPalette[mPaletteIndices[i]];
    FreePaletteForm();
  } else if (mNativePixels != nullptr && display != nullptr) {
    for (std::size_t i = 0; i < count; ++i) mBits[i] = FromNative(mNativePixels[i], *display);
  } else if (mTextureGrid == nullptr || mApp == nullptr || !mApp->CopyTexturesToBits(this)) {
    std::fill(mBits, mBits + count, 0u);
  }
  mBits[count] = kPixelGuardWord;
  return mBits;
}

std::uint32_t* MemoryImage::GetNativePixels(NativeDisplay* display) {
  if (display == nullptr) return nullptr;
  if (mNativePixels != nullptr) return mNativePixels;
  ScanAlphaUsage();
  if (mPalette != nullptr) {
    mNativePixels = NewWords(256);
    if (mNativePixels == nullptr) return nullptr;
    NativeConverter(*display).Run(mPalette, mNativePixels, 256);
    return mNativePixels;
  }
  const std::uint32_t* bits = GetPixels();
  if (bits == nullptr) return nullptr;
  const std::size_t count = PixelCount();
  mNativePixels = NewWords(count > 0 ? count : 1);
  if (mNativePixels == nullptr) return nullptr;
  NativeConverter(*display).Run(bits, mNativePixels, count);
  return mNativePixels;
}

std::uint32_t* MemoryImage::ScanAndGetNativePixels(NativeDisplay* display) {
  if (display == nullptr) return nullptr;
  if (mNativePixels != nullptr || !mBitsChanged || mAlphaFlagsForced || mBits == nullptr ||
      mPalette != nullptr) {
    MemoryImage::ScanAlphaUsage();
    return MemoryImage::GetNativePixels(display);
  }
  const std::size_t count = PixelCount();
  std::uint32_t* native = NewWords(count > 0 ? count : 1);
  if (native == nullptr) {
    MemoryImage::ScanAlphaUsage();
    return nullptr;
  }
  AlphaSeen seen;
  NativeConverter(*display).Run(mBits, native, count, &seen);
  mHasClearPixels = seen.clear;
  mHasPartialAlpha = seen.partial;
  mBitsChanged = false;
  mNativePixels = native;
  return mNativePixels;
}

std::uint8_t* MemoryImage::GetAlphaRuns() {
  if (mAlphaRuns != nullptr) return mAlphaRuns;
  ScanAlphaUsage();
  const std::size_t count = PixelCount();
  const std::uint32_t* bits = nullptr;
  if (mPaletteIndices == nullptr && mNativePixels == nullptr) {
    bits = GetPixels();
    if (bits == nullptr) return nullptr;
  }
  mAlphaRuns = NewBytes(count > 0 ? count : 1);
  if (mAlphaRuns == nullptr) return nullptr;
  if (mPalette != nullptr && mPaletteIndices != nullptr) {
    FillRuns(mAlphaRuns, mWidth, mHeight,
             [this](std::size_t i) { return AlphaClass(mPalette[mPaletteIndices[i]]); });
  } else if (mNativePixels != nullptr) {
    FillRuns(mAlphaRuns, mWidth, mHeight,
             [this](std::size_t i) { return AlphaClass(mNativePixels[i]); });
  } else {
    FillRuns(mAlphaRuns, mWidth, mHeight, [bits](std::size_t i) { return AlphaClass(bits[i]); });
  }
  return mAlphaRuns;
}

std::uint8_t* MemoryImage::GetAdditiveRuns(NativeDisplay* display) {
  if (display == nullptr) return nullptr;
  if (mAdditiveRuns != nullptr) return mAdditiveRuns;
  const std::uint32_t* native = GetNativePixels(display);
  if (native == nullptr) return nullptr;
  const std::size_t count = PixelCount();
  mAdditiveRuns = NewBytes(count > 0 ? count : 1);
  if (mAdditiveRuns == nullptr) return nullptr;
  // Black adds nothing, so runs of it can be skipped; every clear pixel is black natively.
  if (mPalette != nullptr && mPaletteIndices != nullptr) {
    const std::uint8_t* indices = mPaletteIndices;
    FillRuns(mAdditiveRuns, mWidth, mHeight, [native, indices](std::size_t i) {
      return static_cast<std::uint8_t>((native[indices[i]] & 0xFFFFFFu) != 0);
    });
  } else {
    FillRuns(mAdditiveRuns, mWidth, mHeight, [native](std::size_t i) {
      return static_cast<std::uint8_t>((native[i] & 0xFFFFFFu) != 0);
    });
  }
  return mAdditiveRuns;
}

void MemoryImage::ReleasePixels() {
  mPurgeBits = true;
  const bool hardware = mApp != nullptr && mApp->IsHardwareDrawing();
  if (hardware) {
    // The textures stand in for the pixels; without them the buffer is the only copy.
    if (mTextureGrid != nullptr) {
      FreeBits();
      FreePaletteForm();
    }
    return;
  }
  if (mBits == nullptr && mPaletteIndices == nullptr) return;
  // Without a display there is no native copy to stand in, so the buffer stays. The palette
  // form stays too: in software drawing the native table is indexed through it.
  NativeDisplay* display = mApp != nullptr ? mApp->GetNativeDisplay() : nullptr;
  if (display != nullptr && GetNativePixels(display) != nullptr) FreeBits();
}

void MemoryImage::FreeSoftwareTables() {
  if (mBits == nullptr && mPaletteIndices == nullptr) GetPixels();
  FreeNativePixels();
  FreeRuns();
}

void MemoryImage::FreeTextureData() {
  if (mApp != nullptr) mApp->ReleaseImageTextures(this);
}

void MemoryImage::FreeDerivedData() {
  FreeSoftwareTables();
  FreeTextureData();
}

void MemoryImage::Regenerate() {
  if (mWantPalette) ConvertToPalette();
  if (mPurgeBits) ReleasePixels();
}

void MemoryImage::OnPixelsChanged() {
  mChangeCount = static_cast<int>(static_cast<unsigned>(mChangeCount) + 1u);
  mBitsChanged = true;
  FreeNativePixels();
  FreeRuns();
}

void MemoryImage::ScanAlphaUsage() {
  if (!mBitsChanged || mAlphaFlagsForced) return;
  mHasPartialAlpha = false;
  if (mBits != nullptr || mPalette != nullptr) {
    AlphaSeen seen;
    if (mBits != nullptr) {
      ScanAlphaClasses(mBits, PixelCount(), seen);
    } else {
      ScanAlphaClasses(mPalette, 256, seen);
    }
    mHasClearPixels = seen.clear;
    mHasPartialAlpha = seen.partial;
  } else {
    mHasClearPixels = true;
  }
  mBitsChanged = false;
}

void MemoryImage::DropDisplayCopies() {
  if (mBits == nullptr && mPaletteIndices == nullptr) GetPixels();
  FreeNativePixels();
  delete[] mAdditiveRuns;
  mAdditiveRuns = nullptr;
}

void MemoryImage::Clear() {
  std::uint32_t* bits = GetPixels();
  if (bits != nullptr) std::fill(bits, bits + PixelCount(), 0u);
  OnPixelsChanged();
}

void MemoryImage::SetPixels(const std::uint32_t* bits, int width, int height, bool commit) {
  if (bits != nullptr && bits == mBits) return;
  if (!IsValidSize(width, height)) {
    Create(0, 0);
    FreeBits();
    return;
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (bits == nullptr && count > 0) return;
  FreePaletteForm();
  if (mBits == nullptr || width != mWidth || height != mHeight) {
    // A new buffer is filled before the old one goes, so words taken from inside the old
    // buffer stay readable.
    std::uint32_t* fresh = NewWords(count + 1);
    if (fresh == nullptr) {
      Create(0, 0);
      FreeBits();
      return;
    }
    if (count > 0) std::memcpy(fresh, bits, count * sizeof(std::uint32_t));
    FreeBits();
    mBits = fresh;
    mWidth = width;
    mHeight = height;
  } else if (count > 0) {
    std::memmove(mBits, bits, count * sizeof(std::uint32_t));
  }
  mBits[count] = kPixelGuardWord;
  OnPixelsChanged();
  if (commit) ScanAlphaUsage();
}

void MemoryImage::Create(int width, int height) {
  if (!IsValidSize(width, height)) width = height = 0;
  FreeBits();
  // The palette form describes the old size; left in place it would be read as the new one.
  FreePaletteForm();
  mWidth = width;
  mHeight = height;
  mHasClearPixels = true;
  mHasPartialAlpha = true;
  OnPixelsChanged();
}

void MemoryImage::SetTransparencyFlags(bool hasClearPixels, bool hasPartialAlpha) {
  mAlphaFlagsForced = true;
  mHasClearPixels = hasClearPixels;
  mHasPartialAlpha = hasPartialAlpha;
}

void MemoryImage::SetTransient(bool transient) { mTransient = transient; }

bool MemoryImage::ConvertToPalette() {
  ScanAlphaUsage();
  if (mPalette != nullptr) return true;
  const std::uint32_t* bits = GetPixels();
  if (bits == nullptr) return false;
  const std::size_t count = PixelCount();
  std::uint8_t* indices = NewBytes(count > 0 ? count : 1);
  std::uint32_t* palette = new (std::nothrow) std::uint32_t[256]();
  if (indices != nullptr && palette != nullptr &&
      BuildExactPalette(bits, indices, mWidth, mHeight, palette)) {
    FreeBits();
    FreeNativePixels();
    mPaletteIndices = indices;
    mPalette = palette;
    mWantPalette = true;
    return true;
  }
  delete[] indices;
  delete[] palette;
  mWantPalette = false;
  return false;
}

bool MemoryImage::BuildExactPalette(const std::uint32_t* pixels, std::uint8_t* indices,
                                    int width, int height, std::uint32_t* palette) {
  if (width <= 0 || height <= 0) return true;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Distinct colours sorted by value, each with its palette index.
  std::uint32_t sorted[256];
  std::uint8_t sortedIndex[256];
  int known = 1;
  sorted[0] = pixels[0];
  sortedIndex[0] = 0;
  palette[0] = pixels[0];
  indices[0] = 0;
  for (std::size_t i = 1; i < count; ++i) {
    const std::uint32_t colour = pixels[i];
    int lo = 0;
    int hi = known;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (sorted[mid] < colour)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo < known && sorted[lo] == colour) {
      indices[i] = sortedIndex[lo];
      continue;
    }
    if (known == 256) return false;
    std::memmove(sorted + lo + 1, sorted + lo, static_cast<std::size_t>(known - lo) * sizeof(sorted[0]));
    std::memmove(sortedIndex + lo + 1, sortedIndex + lo, static_cast<std::size_t>(known - lo));
    sorted[lo] = colour;
    sortedIndex[lo] = static_cast<std::uint8_t>(known);
    palette[known] = colour;
    indices[i] = static_cast<std::uint8_t>(known);
    ++known;
  }
  return true;
}

}  // namespace Wexo
