// Device contexts over pixel targets, GDI objects and their handles, DIB sections, fills and
// the coverage blend that text output uses.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_set>

#include "platform/src/gdi/Gdi.h"
#include "platform/testing/faults_display.h"
#include "platform/w32/user.h"

namespace w32 {
namespace gdi {
namespace {

// Handles are the records' addresses; every call checks them against these sets so a stale or
// foreign handle fails instead of being dereferenced.
std::unordered_set<const void*>& LiveDcs() {
  // The set lives on the heap and is not freed, so it can still be used while static objects are
  // destroyed at exit. The object set below is held the same way.
  static auto* set = new std::unordered_set<const void*>();
  return *set;
}

// The keys are Object base addresses, because that is what AddObject inserts. A handle has to be
// made from the same base pointer, which is why GetStockObject and CreateDIBSection cast to Object
// first.
std::unordered_set<const void*>& LiveObjects() {
  static auto* set = new std::unordered_set<const void*>();
  return *set;
}

// DIB sections larger than this are refused rather than allocated.
constexpr long long kMaxDibPixels = 1LL << 26;
constexpr int kMaxDibSide = 32767;

// Makes both brushes on the first call, under the caller's lock because AddObject changes the
// shared set. Registering them lets FillRect find them by handle, and the stock flag keeps
// DeleteObject from freeing them. Another index gives null.
BrushObject* StockBrush(int which) {
  static BrushObject* white = [] {
    auto* b = new BrushObject();
    b->stock = true;
    b->color = RGB(255, 255, 255);
    AddObject(b);
    return b;
  }();
  static BrushObject* black = [] {
    auto* b = new BrushObject();
    b->stock = true;
    b->color = RGB(0, 0, 0);
    AddObject(b);
    return b;
  }();
  if (which == WHITE_BRUSH) return white;
  if (which == BLACK_BRUSH) return black;
  return nullptr;
}

// The one-pixel stand-in a memory DC starts with.
BitmapObject* StockBitmap() {
  static BitmapObject* bitmap = [] {
    // The target keeps its defaults, null bits and format None, so fills and text on a memory DC
    // stop at their first check until a DIB section is selected.
    auto* b = new BitmapObject();
    b->stock = true;
    AddObject(b);
    return b;
  }();
  return bitmap;
}

RECT TargetBounds(const PixelTarget& target) {
  return RECT{0, 0, target.width, target.height};
}

// Right and bottom edges are exclusive. Rectangles that do not meet give an empty result, not an
// inverted one: 0..10 with 20..30 yields left 20 and right 10, and right is then raised to 20.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Works for both row orders, because bits is the top row: with a negative pitch, a larger y steps
// back through memory.
std::uint8_t* Row(const PixelTarget& target, int y) {
  return static_cast<std::uint8_t*>(target.bits) + static_cast<std::ptrdiff_t>(y) * target.pitch;
}

// Weighted mean of two 8-bit channels, rounded by the added 127. Text 200 over 100 at coverage 128
// gives (25600 + 12700 + 127) / 255 = 150; coverage 255 gives the text value exactly.
inline std::uint32_t Mix(std::uint32_t text, std::uint32_t dst, std::uint32_t c) {
  return (text * c + dst * (255 - c) + 127) / 255;
}

// Repeats the high bits in the low ones so the full range is reached: 31 becomes 248 | 7 = 255,
// and 16 becomes 128 | 4 = 132. Shifting back down returns the original value.
inline std::uint32_t Expand5(std::uint32_t v) { return (v << 3) | (v >> 2); }
inline std::uint32_t Expand6(std::uint32_t v) { return (v << 2) | (v >> 4); }

// Blends one pixel; c = 255 writes the colour itself.
void BlendPixel(const PixelTarget& target, std::uint8_t* row, int x, std::uint32_t r,
                std::uint32_t g, std::uint32_t b, std::uint32_t c) {
  switch (target.format) {
    case PixelFormat::X8R8G8B8: {
      auto* p = reinterpret_cast<std::uint32_t*>(row) + x;
      const std::uint32_t d = *p;
      // GDI leaves the top byte of the pixels it writes at 0.
      *p = (Mix(r, (d >> 16) & 0xFF, c) << 16) | (Mix(g, (d >> 8) & 0xFF, c) << 8) |
           Mix(b, d & 0xFF, c);
      break;
    }
    case PixelFormat::R5G6B5: {
      auto* p = reinterpret_cast<std::uint16_t*>(row) + x;
      const std::uint32_t d = *p;
      // Channels are mixed at 8 bits and cut back to 5, 6 and 5 by dropping low bits. Pure red at
      // full coverage gives 255 >> 3 = 31, stored as 0xF800.
      const std::uint32_t nr = Mix(r, Expand5((d >> 11) & 0x1F), c);
      const std::uint32_t ng = Mix(g, Expand6((d >> 5) & 0x3F), c);
      const std::uint32_t nb = Mix(b, Expand5(d & 0x1F), c);
      *p = static_cast<std::uint16_t>(((nr >> 3) << 11) | ((ng >> 2) << 5) | (nb >> 3));
      break;
    }
    case PixelFormat::X1R5G5B5: {
      auto* p = reinterpret_cast<std::uint16_t*>(row) + x;
      const std::uint32_t d = *p;
      // Green has five bits here, so red starts at bit 10; bit 15 is written as 0.
      const std::uint32_t nr = Mix(r, Expand5((d >> 10) & 0x1F), c);
      const std::uint32_t ng = Mix(g, Expand5((d >> 5) & 0x1F), c);
      const std::uint32_t nb = Mix(b, Expand5(d & 0x1F), c);
      *p = static_cast<std::uint16_t>(((nr >> 3) << 10) | ((ng >> 3) << 5) | (nb >> 3));
      break;
    }
    case PixelFormat::None:
      break;
  }
}

}  // namespace

// The pointer may be used only while the lock stays held, since another thread can delete the DC
// once it is released.
DeviceContext* FindDc(HDC dc) {
  return LiveDcs().count(dc) != 0 ? reinterpret_cast<DeviceContext*>(dc) : nullptr;
}

Object* FindObject(HGDIOBJ object) {
  return LiveObjects().count(object) != 0 ? reinterpret_cast<Object*>(object) : nullptr;
}

void AddDc(DeviceContext* dc) { LiveDcs().insert(dc); }
void RemoveDc(DeviceContext* dc) { LiveDcs().erase(dc); }
void AddObject(Object* object) { LiveObjects().insert(object); }
void RemoveObject(Object* object) { LiveObjects().erase(object); }

// Also resets the clip, so a rectangle set earlier with IntersectClipRect does not survive a
// change of bitmap.
void SetTarget(DeviceContext& dc, const PixelTarget& target) {
  dc.target = target;
  dc.clip = TargetBounds(target);
}

DeviceContext* NewDc(DcKind kind, const PixelTarget& target) {
  auto* dc = new (std::nothrow) DeviceContext();
  if (dc == nullptr) return nullptr;
  dc->kind = kind;
  SetTarget(*dc, target);
  dc->font = StockFont();
  // Each selection is counted, stock objects included, so that DestroyDc and SelectObject can
  // decrement without asking what kind of object they hold.
  dc->font->selections++;
  if (kind == DcKind::Memory) {
    dc->bitmap = StockBitmap();
    dc->bitmap->selections++;
  }
  return dc;
}

// Gives back the counts taken by NewDc and SelectObject; without that, DeleteObject would go on
// refusing a font or bitmap whose DC is gone.
void DestroyDc(DeviceContext* dc) {
  RemoveDc(dc);
  if (dc->font != nullptr) dc->font->selections--;
  if (dc->bitmap != nullptr) dc->bitmap->selections--;
  delete dc;
}

void BlendCoverage(DeviceContext& dc, int x, int y, const GlyphBitmap& glyph, COLORREF color) {
  if (dc.target.format == PixelFormat::None || dc.target.bits == nullptr) return;
  if (glyph.width <= 0 || glyph.rows <= 0) return;
  const RECT area = Intersect(dc.clip, TargetBounds(dc.target));
  // The limits are 64-bit so that a pen position near the int range cannot overflow when the glyph
  // size is added. A glyph 8 wide at x = -3 with the clip starting at 0 covers columns 0 to 4,
  // which show its own columns 3 to 7.
  const long long left = std::max<long long>(area.left, x);
  const long long top = std::max<long long>(area.top, y);
  const long long right = std::min<long long>(area.right, static_cast<long long>(x) + glyph.width);
  const long long bottom = std::min<long long>(area.bottom, static_cast<long long>(y) + glyph.rows);
  const std::uint32_t r = GetRValue(color);
  const std::uint32_t g = GetGValue(color);
  const std::uint32_t b = GetBValue(color);
  for (long long py = top; py < bottom; ++py) {
    std::uint8_t* row = Row(dc.target, static_cast<int>(py));
    const std::uint8_t* cover =
        glyph.coverage.data() + static_cast<std::size_t>(py - y) * glyph.width - x;
    for (long long px = left; px < right; ++px) {
      const std::uint32_t c = cover[px];
      if (c != 0) BlendPixel(dc.target, row, static_cast<int>(px), r, g, b, c);
    }
  }
}

// The rectangle's right column and bottom row are not painted. Full coverage makes BlendPixel drop
// the old value, so filling shares the pixel packing with text.
void FillSolid(DeviceContext& dc, const RECT& rect, COLORREF color) {
  if (dc.target.format == PixelFormat::None || dc.target.bits == nullptr) return;
  const RECT area = Intersect(Intersect(dc.clip, TargetBounds(dc.target)), rect);
  for (int py = area.top; py < area.bottom; ++py) {
    std::uint8_t* row = Row(dc.target, py);
    for (int px = area.left; px < area.right; ++px)
      BlendPixel(dc.target, row, px, GetRValue(color), GetGValue(color), GetBValue(color), 255);
  }
}

HDC CreateTargetDC(const PixelTarget& target) {
  if (target.bits == nullptr || target.width < 1 || target.height < 1 ||
      target.format == PixelFormat::None) {
    return nullptr;
  }
  // The mutex is not recursive, so code that already holds it has to use NewDc and AddDc instead
  // of calling this.
  std::lock_guard<std::mutex> hold(Lock());
  DeviceContext* dc = NewDc(DcKind::Target, target);
  if (dc == nullptr) return nullptr;
  AddDc(dc);
  return reinterpret_cast<HDC>(dc);
}

// A count, not a flag, so that overlapping requests for failure each have to end before sections
// can be made again. Read and changed under the lock.
int& DibFailures() {
  static int failures = 0;
  return failures;
}

}  // namespace gdi

using gdi::DeviceContext;

// Computes number * numerator / denominator with a 64-bit product, which two ints cannot overflow.
// A zero denominator or a quotient outside int gives -1, which is also a possible true result.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const long long product = static_cast<long long>(number) * numerator;
  long long d = denominator;
  long long n = product;
  if (d < 0) {
    d = -d;
    n = -n;
  }
  // Halves away from zero.
  const long long q = n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<int>(q);
}

HGDIOBJ GetStockObject(int which) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  return reinterpret_cast<HGDIOBJ>(static_cast<gdi::Object*>(gdi::StockBrush(which)));
}

BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  gdi::Object* o = gdi::FindObject(object);
  if (o == nullptr) return FALSE;
  // Stock objects are shared by all DCs, so deleting one reports success and leaves it alive.
  if (o->stock) return TRUE;
  // A DC keeps a plain pointer to what is selected into it; refusing here keeps that pointer from
  // dangling. The caller must select something else or delete the DC first.
  if (o->selections > 0) return FALSE;
  gdi::RemoveObject(o);
  delete o;
  return TRUE;
}

// Returns the object that was selected before, so the caller can put it back later. Null means a
// dead handle or a bitmap that this DC cannot take, and then nothing has changed.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  DeviceContext* d = gdi::FindDc(dc);
  gdi::Object* o = gdi::FindObject(object);
  if (d == nullptr || o == nullptr) return nullptr;
  if (o->kind == gdi::ObjectKind::Font) {
    gdi::Object* previous = d->font;
    d->font = static_cast<gdi::FontObject*>(o);
    // Selecting the font that is already current raises and then lowers the same count, which
    // leaves it as it was.
    d->font->selections++;
    if (previous != nullptr) previous->selections--;
    return reinterpret_cast<HGDIOBJ>(previous);
  }
  if (o->kind == gdi::ObjectKind::Bitmap) {
    auto* bitmap = static_cast<gdi::BitmapObject*>(o);
    if (d->kind != gdi::DcKind::Memory) return nullptr;
    // A bitmap lives in one DC at a time; the stock one may be in many.
    if (!bitmap->stock && bitmap->selections > 0 && bitmap != d->bitmap) return nullptr;
    gdi::Object* previous = d->bitmap;
    d->bitmap = bitmap;
    bitmap->selections++;
    if (previous != nullptr) previous->selections--;
    // Drawing now goes to the new bitmap's pixels, with the clip opened to its whole area.
    gdi::SetTarget(*d, bitmap->target);
    return reinterpret_cast<HGDIOBJ>(previous);
  }
  // Brushes are handed to FillRect directly; selecting one changes nothing here.
  return object;
}

// Each call makes a new DC that has to be given back through ReleaseDC. Its target is empty, so it
// serves for measuring text and asking capabilities; drawing into it has no effect.
HDC GetDC(HWND) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  DeviceContext* d = gdi::NewDc(gdi::DcKind::Window, gdi::PixelTarget{});
  if (d == nullptr) return nullptr;
  gdi::AddDc(d);
  return reinterpret_cast<HDC>(d);
}

int ReleaseDC(HWND, HDC dc) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  DeviceContext* d = gdi::FindDc(dc);
  // Window DCs end here and the other kinds in DeleteDC; each function refuses the other's
  // handles.
  if (d == nullptr || d->kind != gdi::DcKind::Window) return 0;
  gdi::DestroyDc(d);
  return 1;
}

HDC CreateCompatibleDC(HDC) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  DeviceContext* d = gdi::NewDc(gdi::DcKind::Memory, gdi::PixelTarget{});
  if (d == nullptr) return nullptr;
  gdi::AddDc(d);
  return reinterpret_cast<HDC>(d);
}

BOOL DeleteDC(HDC dc) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  DeviceContext* d = gdi::FindDc(dc);
  if (d == nullptr || d->kind == gdi::DcKind::Window) return FALSE;
  gdi::DestroyDc(d);
  return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
  // Cleared before the checks, so the caller sees null on every failing path.
  if (bits != nullptr) *bits = nullptr;
  std::lock_guard<std::mutex> hold(gdi::Lock());
  if (gdi::DibFailures() > 0 || info == nullptr || usage != DIB_RGB_COLORS ||
      section != nullptr) {
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biPlanes != 1) return nullptr;
  const long long width = h.biWidth;
  // The sign of the height only tells the row order. It is widened before negation because the
  // lowest 32-bit value has no positive counterpart.
  const long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
  // Both limits are needed: 32767 x 32767 passes the side check but exceeds the pixel limit, while
  // 8192 x 8192 meets that limit exactly and is accepted.
  if (width < 1 || height < 1 || width > gdi::kMaxDibSide || height > gdi::kMaxDibSide ||
      width * height > gdi::kMaxDibPixels) {
    return nullptr;
  }
  auto* bitmap = new (std::nothrow) gdi::BitmapObject();
  if (bitmap == nullptr) return nullptr;
  const auto count = static_cast<std::size_t>(width * height);
  // The trailing parentheses zero the pixels, so a new section starts out black.
  bitmap->pixels = new (std::nothrow) std::uint32_t[count]();
  if (bitmap->pixels == nullptr) {
    delete bitmap;
    return nullptr;
  }
  bitmap->target.width = static_cast<int>(width);
  bitmap->target.height = static_cast<int>(height);
  bitmap->target.format = gdi::PixelFormat::X8R8G8B8;
  const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(width) * 4;
  // A negative height stores the top row first. Otherwise the bottom row comes first: for 4 x 3,
  // the top row starts at pixel 8 with a pitch of -16 bytes, and row 2 lands on pixel 0.
  if (h.biHeight < 0) {
    bitmap->target.bits = bitmap->pixels;
    bitmap->target.pitch = rowBytes;
  } else {
    bitmap->target.bits = bitmap->pixels + (height - 1) * width;
    bitmap->target.pitch = -rowBytes;
  }
  gdi::AddObject(bitmap);
  // The caller gets the start of the memory, which for a bottom-up section is the bottom row and
  // not target.bits.
  if (bits != nullptr) *bits = bitmap->pixels;
  return reinterpret_cast<HBITMAP>(static_cast<gdi::Object*>(bitmap));
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  DeviceContext* d = gdi::FindDc(dc);
  gdi::Object* o = gdi::FindObject(reinterpret_cast<HGDIOBJ>(brush));
  if (d == nullptr || rect == nullptr || o == nullptr || o->kind != gdi::ObjectKind::Brush)
    return 0;
  gdi::FillSolid(*d, *rect, static_cast<gdi::BrushObject*>(o)->color);
  return 1;
}

int SetBkMode(HDC dc, int mode) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  DeviceContext* d = gdi::FindDc(dc);
  if (d == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int previous = d->bkMode;
  d->bkMode = mode;
  return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  DeviceContext* d = gdi::FindDc(dc);
  if (d == nullptr) return CLR_INVALID;
  const COLORREF previous = d->textColor;
  // Dropping the top byte means a stored colour can never equal CLR_INVALID, so that return value
  // always signals a bad DC.
  d->textColor = color & 0x00FFFFFF;
  return previous;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  DeviceContext* d = gdi::FindDc(dc);
  if (d == nullptr) return 0;
  // The clip can only shrink here: 0..100 cut with 50..200 leaves 50..100. Selecting a bitmap is
  // what opens it again.
  d->clip = gdi::Intersect(d->clip, RECT{left, top, right, bottom});
  return d->clip.right > d->clip.left && d->clip.bottom > d->clip.top ? SIMPLEREGION
                                                                        : NULLREGION;
}

int GetDeviceCaps(HDC dc, int index) {
  bool window = false;
  {
    std::lock_guard<std::mutex> hold(gdi::Lock());
    DeviceContext* d = gdi::FindDc(dc);
    if (d == nullptr) return 0;
    window = d->kind == gdi::DcKind::Window;
  }
  // A window's DC stands for the screen. The desktop is asked outside the GDI lock, so that no
  // lock of the window layer is ever taken under it.
  if (window) {
    switch (index) {
      case HORZRES:
        return GetSystemMetrics(SM_CXSCREEN);
      case VERTRES:
        return GetSystemMetrics(SM_CYSCREEN);
      case BITSPIXEL:
        return testing::DesktopBitsPerPixel();
      default:
        break;
    }
  }
  std::lock_guard<std::mutex> hold(gdi::Lock());
  // Looked up again because the lock was released in between and the DC may have been deleted
  // meanwhile.
  DeviceContext* d = gdi::FindDc(dc);
  if (d == nullptr) return 0;
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    case BITSPIXEL:
      // A target without a format, such as a memory DC with the stock bitmap, reports 32.
      return d->target.format == gdi::PixelFormat::R5G6B5 ||
                     d->target.format == gdi::PixelFormat::X1R5G5B5
                 ? 16
                 : 32;
    default:
      return 0;
  }
}

}  // namespace w32
