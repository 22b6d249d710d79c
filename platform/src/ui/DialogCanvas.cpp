/*
 * Draws into a 32-bit pixel buffer that starts as a copy of a background frame. Fill writes pixels
 * directly, Outline is built from Fill, and Text lets GDI draw through a temporary device context
 * laid over the same buffer. The rectangle helpers turn inverted results into empty ones, and the
 * clipping relies on that. DialogFont owns the font and a small device context for measuring, and
 * must outlive the Canvas that refers to it.
 */
#include "platform/src/ui/DialogCanvas.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/src/gdi/Gdi.h"

namespace w32::ui {

// Keeps right >= left and bottom >= top. Intersecting spans 0..10 and 20..30 therefore gives
// 20..20, which is empty, rather than a negative width.
RECT MakeRect(int left, int top, int right, int bottom) {
  return RECT{left, top, std::max(left, right), std::max(top, bottom)};
}

RECT Intersect(const RECT& a, const RECT& b) {
  return MakeRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
}

RECT Inset(const RECT& r, int by) {
  return MakeRect(r.left + by, r.top + by, r.right - by, r.bottom - by);
}

// Right and bottom edges are outside, so adjoining rectangles never both claim a point.
bool Contains(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

namespace {

gdi::PixelTarget Target(void* bits, int width, int height, int pitch) {
  gdi::PixelTarget target;
  target.bits = bits;
  target.width = width;
  target.height = height;
  target.pitch = pitch;
  target.format = gdi::PixelFormat::X8R8G8B8;
  return target;
}

// COLORREF keeps red in its low byte, the reverse of the frame's order, and has no alpha:
// 0xFF2A5699 becomes 0x0099562A.
COLORREF ToColorRef(std::uint32_t argb) {
  return RGB(static_cast<BYTE>(argb >> 16), static_cast<BYTE>(argb >> 8),
             static_cast<BYTE>(argb));
}

}  // namespace

DialogFont::DialogFont() {
  // One pixel is enough because this context only measures. It points at the member scratch_, so
  // the object must not move, and copying is disabled.
  dc_ = gdi::CreateTargetDC(Target(&scratch_, 1, 1, 4));
  if (!dc_) return;
  // A negative height asks for character height without internal leading. At 96 dots per inch, 8
  // points give 8 * 96 / 72, rounded to 11, so -11.
  const int height = -MulDiv(8, GetDeviceCaps(dc_, LOGPIXELSY), 72);
  font_ = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
  if (!font_) return;
  SelectObject(dc_, font_);
  TEXTMETRICA metrics{};
  // Without a face the metrics are 0; the defaults keep the box a usable size.
  if (GetTextMetricsA(dc_, &metrics)) {
    if (metrics.tmAveCharWidth > 0) aveWidth_ = metrics.tmAveCharWidth;
    if (metrics.tmHeight > 0) height_ = metrics.tmHeight;
  }
}

DialogFont::~DialogFont() {
  if (dc_) DeleteDC(dc_);  // first, so the font is no longer selected
  if (font_) DeleteObject(font_);
}

int DialogFont::TextWidth(std::string_view text) const {
  if (text.empty() || !Ok()) return 0;
  std::string copy(text);
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT measures without drawing, and DT_NOPREFIX counts an ampersand as an ordinary
  // character, matching what TextOutA draws.
  DrawTextExA(dc_, copy.data(), static_cast<int>(copy.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX, nullptr);
  return std::max(0, static_cast<int>(r.right - r.left));
}

// `background` must hold width * height pixels, row by row; the size isn't checked here.
Canvas::Canvas(int width, int height, std::vector<std::uint32_t> background,
               const DialogFont& font)
    : width_(width), height_(height), background_(std::move(background)), font_(font) {
  pixels_ = background_;
}

void Canvas::Restart() { pixels_ = background_; }

void Canvas::Fill(const RECT& r, std::uint32_t argb) {
  // Cutting to the frame first keeps the row writes inside the buffer, so callers may pass
  // rectangles that stick out.
  const RECT area = Intersect(r, MakeRect(0, 0, width_, height_));
  for (int y = area.top; y < area.bottom; ++y) {
    std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
    std::fill(row + area.left, row + area.right, argb);
  }
}

void Canvas::Outline(const RECT& r, std::uint32_t argb, int thickness) {
  // Rings grow inward, so the outline stays within `r`: thickness 2 on 0..10 draws the edges of
  // 0..10 and 1..9. It stops once a ring is empty.
  for (int i = 0; i < thickness; ++i) {
    const RECT ring = Inset(r, i);
    if (Width(ring) <= 0 || Height(ring) <= 0) return;
    Fill(MakeRect(ring.left, ring.top, ring.right, ring.top + 1), argb);
    Fill(MakeRect(ring.left, ring.bottom - 1, ring.right, ring.bottom), argb);
    Fill(MakeRect(ring.left, ring.top, ring.left + 1, ring.bottom), argb);
    Fill(MakeRect(ring.right - 1, ring.top, ring.right, ring.bottom), argb);
  }
}

void Canvas::Text(const RECT& clip, int x, int y, std::string_view text, std::uint32_t argb) {
  if (text.empty() || !font_.Ok()) return;
  const RECT area = Intersect(clip, MakeRect(0, 0, width_, height_));
  if (Width(area) <= 0 || Height(area) <= 0) return;
  // A DC over just the clip rectangle's pixels: the text cannot reach beyond it.
  std::uint32_t* origin =
      pixels_.data() + static_cast<std::size_t>(area.top) * width_ + area.left;
  // The pitch is the whole frame's row in bytes, not the clip's, so each text row lands on the
  // matching frame row.
  HDC dc = gdi::CreateTargetDC(Target(origin, Width(area), Height(area), width_ * 4));
  if (!dc) return;
  SelectObject(dc, font_.Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ToColorRef(argb));
  const std::string copy(text);
  // The context's origin is the clipped area's corner, so frame coordinates are shifted: x = 16
  // with area.left = 12 draws at 4. Text starting left of the area gets a negative position and is
  // cut.
  TextOutA(dc, x - area.left, y - area.top, copy.c_str(), static_cast<int>(copy.size()));
  DeleteDC(dc);
}

}  // namespace w32::ui
