#pragma once
// A colour with alpha, 0-255 per channel, and its packed 0xAARRGGBB form.

#include <cstdint>

namespace Wexo {

class Color {
 public:
  int mRed = 0;
  int mGreen = 0;
  int mBlue = 0;
  int mAlpha = 255;

  // Opaque black.
  constexpr Color() = default;
  // A packed 0xAARRGGBB word. A top byte of 0 reads as opaque, so a plain 0xRRGGBB constant
  // means what it says; alpha 0 cannot be expressed this way.
  constexpr Color(int packed)  // NOLINT: packed words convert implicitly
      : mRed((static_cast<std::uint32_t>(packed) >> 16) & 0xFF),
        mGreen((static_cast<std::uint32_t>(packed) >> 8) & 0xFF),
        mBlue(static_cast<std::uint32_t>(packed) & 0xFF),
        mAlpha(static_cast<int>(static_cast<std::uint32_t>(packed) >> 24)) {
    if (mAlpha == 0) mAlpha = 255;
  }
  constexpr Color(int red, int green, int blue) : mRed(red), mGreen(green), mBlue(blue) {}
  constexpr Color(int red, int green, int blue, int alpha)
      : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha) {}

  // The same colour made fully opaque.
  static constexpr Color Opaque(const Color& c) { return Color(c.mRed, c.mGreen, c.mBlue, 255); }

  constexpr int GetRed() const { return mRed; }
  constexpr int GetGreen() const { return mGreen; }
  constexpr int GetBlue() const { return mBlue; }
  constexpr int GetAlpha() const { return mAlpha; }

  // Channels are shifted in unmasked, as the callers keep them in 0-255; the packing is done
  // on unsigned words so an alpha of 128 and up cannot overflow.
  constexpr int ToInt() const {
    return static_cast<int>((static_cast<std::uint32_t>(mAlpha) << 24) |
                            (static_cast<std::uint32_t>(mRed) << 16) |
                            (static_cast<std::uint32_t>(mGreen) << 8) |
                            static_cast<std::uint32_t>(mBlue));
  }

  constexpr bool IsWhite() const;

  constexpr bool operator==(const Color& other) const = default;

  // Handed to image operations to mean "no colour modulation".
  static const Color White;
};

inline constexpr Color Color::White{255, 255, 255, 255};

constexpr bool Color::IsWhite() const { return *this == White; }

}  // namespace Wexo
