#pragma once
// Drawing for the developer dialogs: the dialog font with its dialog units, and a canvas over a
// copy of the owner's frame with fills, outlines and clipped text.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/w32/gdi.h"

namespace w32::ui {

RECT MakeRect(int left, int top, int right, int bottom);
RECT Intersect(const RECT& a, const RECT& b);
RECT Inset(const RECT& r, int by);
bool Contains(const RECT& r, int x, int y);
inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }

// "Tahoma" at 8 points through the layer's face substitution.
class DialogFont {
 public:
  DialogFont();
  ~DialogFont();
  DialogFont(const DialogFont&) = delete;
  DialogFont& operator=(const DialogFont&) = delete;

  bool Ok() const { return font_ != nullptr && dc_ != nullptr; }
  HFONT Handle() const { return font_; }
  int Height() const { return height_; }
  int TextWidth(std::string_view text) const;
  // Dialog units: a quarter of the average character width across, an eighth of the character
  // height down.
  int UnitsX(int units) const { return units * aveWidth_ / 4; }
  int UnitsY(int units) const { return units * height_ / 8; }

 private:
  std::uint32_t scratch_ = 0;
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  int aveWidth_ = 6;
  int height_ = 13;
};

class Canvas {
 public:
  Canvas(int width, int height, std::vector<std::uint32_t> background, const DialogFont& font);

  int FrameWidth() const { return width_; }
  int FrameHeight() const { return height_; }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }
  const std::vector<std::uint32_t>& Background() const { return background_; }
  const DialogFont& Font() const { return font_; }

  // Starts a new picture from the background.
  void Restart();
  void Fill(const RECT& r, std::uint32_t argb);
  void Outline(const RECT& r, std::uint32_t argb, int thickness = 1);
  // Text with its cell's top-left at (x, y), cut to `clip`.
  void Text(const RECT& clip, int x, int y, std::string_view text, std::uint32_t argb);

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> background_;
  std::vector<std::uint32_t> pixels_;
  const DialogFont& font_;
};

}  // namespace w32::ui
