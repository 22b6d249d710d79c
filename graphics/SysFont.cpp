/*
 * Wraps one GDI font: construction creates the handle and caches ascent and height, which later
 * place text relative to its baseline. Drawing branches on the destination. An image with a live
 * surface gets GDI text straight on its DC; otherwise the text is rendered into two temporary
 * bitmaps, turned into ARGB pixels and drawn as an image through the Graphics object. Both
 * branches share the same shadow and bold passes. Window DCs are borrowed per call, and the font
 * is selected out again before each is released.
 */
#include "graphics/SysFont.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/Graphics.h"
#include "graphics/ImageHost.h"
#include "graphics/ImageSurface.h"
#include "graphics/IntConvert.h"
#include "graphics/MemoryImage.h"
#include "platform/dx/results.h"

namespace Wexo {

namespace {

w32::COLORREF TextColour(const Color& colour) {
  return w32::RGB(static_cast<w32::BYTE>(colour.mRed), static_cast<w32::BYTE>(colour.mGreen),
                  static_cast<w32::BYTE>(colour.mBlue));
}

}  // namespace

// The host pointer is stored before Create runs, because reading the metrics already asks it for
// the main window.
SysFont::SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline)
    : app(gImageHost) {
  Create(face, pointSize, 96, bold, italic, underline, w32::ANSI_CHARSET);
}

SysFont::SysFont(ImageHost* application, const std::string& face, int pointSize, int charSet)
    : app(application) {
  w32::HWND window = MainWindow();
  w32::HDC dc = w32::GetDC(window);
  const int dpi = w32::GetDeviceCaps(dc, w32::LOGPIXELSY);
  w32::ReleaseDC(window, dc);
  Create(face, pointSize, dpi, false, false, false, charSet);
}

// Each destructor deletes its own handle, so the copy builds a second GDI font from the
// description of the first. If that description cannot be read, the handle stays null. The metrics
// are not measured again here.
SysFont::SysFont(const SysFont& other) : Font(other), app(other.app) {
  w32::LOGFONTA logFont{};
  if (w32::GetObjectA(other.fontHandle, sizeof logFont, &logFont) != 0)
    fontHandle = w32::CreateFontIndirectA(&logFont);
}

SysFont::~SysFont() {
  if (fontHandle != nullptr) w32::DeleteObject(fontHandle);
}

Font* SysFont::Duplicate() { return new SysFont(*this); }

// May be null; GetDC then lends the DC of the whole screen, so measuring works without a window.
w32::HWND SysFont::MainWindow() const { return app != nullptr ? app->GetMainWindow() : nullptr; }

void SysFont::Create(const std::string& face, int pointSize, int dotsPerInch, bool bold,
                     bool italic, bool underline, int charSet) {
  // A point is 1/72 inch: 12 points at 96 dots per inch give 12 * 96 / 72 = 16 pixels. MulDiv
  // rounds to nearest, so 10 points give 13. The negative height below asks GDI to match the
  // character height rather than the cell height.
  const int pixels = w32::MulDiv(pointSize, dotsPerInch, 72);
  fontHandle = w32::CreateFontA(-pixels, 0, 0, 0, bold ? w32::FW_BOLD : w32::FW_NORMAL, italic,
                                underline, 0, static_cast<w32::DWORD>(charSet),
                                w32::OUT_TT_PRECIS, w32::CLIP_DEFAULT_PRECIS,
                                w32::ANTIALIASED_QUALITY, w32::DEFAULT_PITCH | w32::FF_DONTCARE,
                                face.c_str());
  ReadMetrics();
}

void SysFont::ReadMetrics() {
  w32::HWND window = MainWindow();
  w32::HDC dc = w32::GetDC(window);
  w32::HGDIOBJ old = w32::SelectObject(dc, fontHandle);
  w32::TEXTMETRICA metrics{};
  // On failure the earlier ascent and height stay as they were.
  if (w32::GetTextMetricsA(dc, &metrics)) {
    ascent = metrics.tmAscent;
    height = metrics.tmHeight;
  }
  if (old != nullptr) w32::SelectObject(dc, old);
  w32::ReleaseDC(window, dc);
}

int SysFont::StringWidth(const std::string& text) {
  w32::HWND window = MainWindow();
  w32::HDC dc = w32::GetDC(window);
  w32::HGDIOBJ old = w32::SelectObject(dc, fontHandle);
  w32::RECT rect{0, 0, 0, 0};
  std::string copy = text;
  // DT_CALCRECT draws nothing and just grows the rectangle; as its left edge is 0, the right edge
  // is the width. DT_NOPREFIX measures an ampersand as the character TextOutA will print.
  w32::DrawTextExA(dc, copy.data(), static_cast<int>(copy.size()), &rect,
                   w32::DT_NOPREFIX | w32::DT_CALCRECT, nullptr);
  if (old != nullptr) w32::SelectObject(dc, old);
  w32::ReleaseDC(window, dc);
  return rect.right;
}

// The shadow goes first so that the coloured text covers it. With both flags set, the four passes
// land at (x+1, y+1), (x+2, y+1), (x, y) and (x+1, y).
void SysFont::TextPasses(w32::HDC dc, int x, int y, const std::string& text,
                         const Color& colour) {
  const int length = static_cast<int>(std::min<std::size_t>(text.size(), 0x7FFFFFFF));
  if (drawShadow) {
    w32::SetTextColor(dc, w32::RGB(0, 0, 0));
    w32::TextOutA(dc, x + 1, y + 1, text.data(), length);
    if (simulateBold) w32::TextOutA(dc, x + 2, y + 1, text.data(), length);
  }
  w32::SetTextColor(dc, TextColour(colour));
  w32::TextOutA(dc, x, y, text.data(), length);
  if (simulateBold) w32::TextOutA(dc, x + 1, y, text.data(), length);
}

void SysFont::DrawString(Graphics* g, int x, int y, const std::string& text,
                         const Color& colour, const Rect& clip) {
  ImageSurface* surface = g->mDestImage->GetImageSurface();
  if (surface != nullptr && surface->HasSurface()) {
    DrawOnSurface(g, x, y, text, colour, clip);
  } else {
    DrawInMemory(g, x, y, text, colour);
  }
}

void SysFont::DrawOnSurface(Graphics* g, int x, int y, const std::string& text,
                            const Color& colour, const Rect& clip) {
  Image* dest = g->mDestImage;
  ImageSurface* surface = dest->GetImageSurface();
  // DirectDraw refuses a DC for a locked surface, so a caller's lock is lifted here and taken
  // again at the end.
  const bool wasLocked = surface->GetLockCount() > 0;
  if (wasLocked) surface->UnlockRaw();
  // GDI output on the screen must land after the 3D drawing queued so far.
  if (app != nullptr && app->IsScreenSurfaceImage(dest)) app->EndScene();

  if (w32::HDC dc = surface->GetSurfaceDC()) {
    w32::HGDIOBJ old = w32::SelectObject(dc, fontHandle);
    w32::SetBkMode(dc, w32::TRANSPARENT);
    const long long right = static_cast<long long>(clip.mX) + clip.mWidth;
    const long long bottom = static_cast<long long>(clip.mY) + clip.mHeight;
    // GDI leaves out the right and bottom edge of the region, so x + width and y + height fit
    // directly; the sums are 64-bit to avoid overflow.
    w32::IntersectClipRect(dc, clip.mX, clip.mY, static_cast<int>(std::min<long long>(right, INT32_MAX)),
                           static_cast<int>(std::min<long long>(bottom, INT32_MAX)));
    int px = 0;
    int py = 0;
    // y is the baseline while TextOutA takes the top of the cell: y 100 with ascent 13 and no
    // translation gives 88. The upper limits leave room for the 2 pixels right and 1 down that the
    // passes may add; text outside the range is not drawn.
    if (TruncToInt(static_cast<double>(x) + g->mTransX, px) &&
        TruncToInt(static_cast<double>(y) - ascent + 1 + g->mTransY, py) && px < INT32_MAX - 2 &&
        py < INT32_MAX - 1) {
      TextPasses(dc, px, py, text, colour);
    }
    if (old != nullptr) w32::SelectObject(dc, old);
    surface->ReleaseSurfaceDC(dc);
    surface->FreeMemoryBits();
  }

  if (wasLocked) {
    // Only a busy device is waited for; a lost surface must not hang the main thread.
    while (surface->LockRaw() == w32::DDERR_WASSTILLDRAWING) {
    }
  }
}

// Over black a channel shows b = c * a / 255, and over white w = b + 255 - a, so a = b - w + 255
// and c = b * 255 / a. Grey 0xBF on white and 0x40 on black give a = 64 - 191 + 255 = 128 and c =
// 127, hence 0x807F7F7F.
unsigned SysFont::RecoverAlpha(unsigned onWhite, unsigned onBlack) {
  const std::uint32_t w = onWhite & 0xFFFFFF;
  const std::uint32_t b = onBlack & 0xFFFFFF;
  // Two shortcuts for the common pixels, agreeing with the loop: equal renderings are fully
  // opaque, and pure white against pure black is untouched background.
  if (w == b) return 0xFF000000u | w;
  if (w == 0xFFFFFF && (w & b) == 0) return 0;
  std::uint32_t alpha = 255;
  std::uint32_t pixel = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const int wc = static_cast<int>((w >> shift) & 0xFF);
    const int bc = static_cast<int>((b >> shift) & 0xFF);
    const int a = bc - wc + 255;
    // A channel with no coverage would divide by zero; the cap keeps rounding in the renderings
    // from spilling into the next channel.
    const int value = a > 0 ? std::min(255, bc * 255 / a) : 0;
    // Anti-aliasing may cover the channels differently; the pixel takes the smallest of the three
    // alphas.
    alpha = std::min<std::uint32_t>(alpha, static_cast<std::uint32_t>(std::clamp(a, 0, 255)));
    pixel |= static_cast<std::uint32_t>(value) << shift;
  }
  return (alpha << 24) | pixel;
}

void SysFont::DrawInMemory(Graphics* g, int x, int y, const std::string& text,
                           const Color& colour) {
  if (g->mDestImage == GetEmptyImage()) return;
  const int w = StringWidth(text);
  const int h = height;
  if (w <= 0 || h <= 0 || !MemoryImage::IsValidSize(w, h)) return;

  w32::HDC dc = w32::CreateCompatibleDC(nullptr);
  if (dc == nullptr) return;
  w32::BITMAPINFO info{};
  info.bmiHeader.biSize = w32::kBitmapInfoHeaderSize;
  info.bmiHeader.biWidth = w;
  // A negative height stores the top row first. With 32-bit pixels the rows carry no padding, so
  // the bits can be walked as one run of w * h words.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = w32::BI_RGB;
  void* whiteBits = nullptr;
  void* blackBits = nullptr;
  w32::HBITMAP onWhite =
      w32::CreateDIBSection(dc, &info, w32::DIB_RGB_COLORS, &whiteBits, nullptr, 0);
  w32::HBITMAP onBlack =
      w32::CreateDIBSection(dc, &info, w32::DIB_RGB_COLORS, &blackBits, nullptr, 0);
  if (onWhite != nullptr && onBlack != nullptr) {
    w32::HGDIOBJ oldBitmap = nullptr;
    w32::HGDIOBJ oldFont = w32::SelectObject(dc, fontHandle);
    const w32::RECT all{0, 0, w, h};
    for (int pass = 0; pass < 2; ++pass) {
      w32::HGDIOBJ previous = w32::SelectObject(dc, pass == 0 ? onWhite : onBlack);
      // The second pass gets back the white bitmap, so the DC's original one must be kept from the
      // first.
      if (pass == 0) oldBitmap = previous;
      w32::FillRect(dc, &all,
                    static_cast<w32::HBRUSH>(
                        w32::GetStockObject(pass == 0 ? w32::WHITE_BRUSH : w32::BLACK_BRUSH)));
      w32::SetBkMode(dc, w32::TRANSPARENT);
      TextPasses(dc, 0, 0, text, colour);
    }
    // GDI cannot delete a bitmap that is still selected into a DC, so the original returns before
    // the clean-up below.
    if (oldBitmap != nullptr) w32::SelectObject(dc, oldBitmap);
    if (oldFont != nullptr) w32::SelectObject(dc, oldFont);

    const auto* white = static_cast<const std::uint32_t*>(whiteBits);
    const auto* black = static_cast<const std::uint32_t*>(blackBits);
    const std::size_t count = static_cast<std::size_t>(w) * h;
    std::vector<std::uint32_t> pixels(count);
    for (std::size_t i = 0; i < count; ++i) pixels[i] = RecoverAlpha(white[i], black[i]);
    MemoryImage image(app);
    image.SetPixels(pixels.data(), w, h);
    // The text was rendered at the bitmap's origin; its position enters here, with the ascent
    // lifting the top above the baseline. The difference is taken in 64 bits and held at the
    // lowest int.
    g->DrawImage(&image, x, static_cast<int>(std::max<long long>(
                               static_cast<long long>(y) - ascent, INT32_MIN)));
  }
  if (onWhite != nullptr) w32::DeleteObject(onWhite);
  if (onBlack != nullptr) w32::DeleteObject(onBlack);
  w32::DeleteDC(dc);
}

}  // namespace Wexo
