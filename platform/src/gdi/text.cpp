// Fonts as GDI objects, text output and measuring.

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/src/gdi/Gdi.h"

namespace w32 {
namespace {

// A negative count asks for the length up to the terminator; any other count is taken as given, so
// the buffer must hold that many bytes. Null text counts as empty whatever the count says, so it
// is never read.
std::size_t TextLength(LPCSTR text, int count) {
  if (text == nullptr) return 0;
  if (count >= 0) return static_cast<std::size_t>(count);
  return std::strlen(text);
}

// Null when the context has no font selected. The sized face is looked up again on each call, with
// the GDI lock held by the caller.
gdi::SizedFace* FaceOf(gdi::DeviceContext& dc) {
  return dc.font != nullptr ? gdi::SizedFor(*dc.font) : nullptr;
}

// Draws one line with the top of its cell at y.
void DrawLine(gdi::DeviceContext& dc, int x, int y, const char* text, std::size_t count) {
  gdi::SizedFace* face = FaceOf(dc);
  if (face == nullptr) return;
  // Positions are summed in 64 bits, so a y or x near the int limits cannot overflow before the
  // range checks below.
  const long long baseline = static_cast<long long>(y) + gdi::FaceAscent(face);
  long long pen = x;
  for (std::size_t i = 0; i < count; ++i) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would ask
    // for the wrong glyph.
    const gdi::GlyphBitmap& glyph = gdi::Glyph(face, static_cast<unsigned char>(text[i]));
    const long long gx = pen + glyph.left;
    const long long gy = baseline - glyph.top;
    // A glyph whose position does not fit an int is skipped, but the pen still moves on, so the
    // glyphs after it keep their places.
    if (gx > INT32_MIN && gx < INT32_MAX && gy > INT32_MIN && gy < INT32_MAX)
      gdi::BlendCoverage(dc, static_cast<int>(gx), static_cast<int>(gy), glyph, dc.textColor);
    pen += glyph.advance;
  }
  // A non-null face implies a non-null font, so the font needs no check of its own. Text that did
  // not move the pen gets no underline.
  if (dc.font->logFont.lfUnderline != 0 && pen > x) {
    int offset = 0;
    int thickness = 0;
    gdi::UnderlineBar(face, offset, thickness);
    // Half the thickness is taken off to centre the bar on its offset: baseline 100, offset 3 and
    // thickness 2 give a bar from 102 to 104.
    const long long top = baseline + offset - thickness / 2;
    if (top > INT32_MIN && top + thickness < INT32_MAX && pen < INT32_MAX) {
      gdi::FillSolid(dc,
                     RECT{x, static_cast<LONG>(top), static_cast<LONG>(pen),
                          static_cast<LONG>(top + thickness)},
                     dc.textColor);
    }
  }
}

}  // namespace

HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
  if (logFont == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(gdi::Lock());
  auto* font = new (std::nothrow) gdi::FontObject();
  if (font == nullptr) return nullptr;
  font->logFont = *logFont;
  // The caller's name may fill the whole field without a terminator, so one is forced before the
  // string below reads it.
  font->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  const std::string name(font->logFont.lfFaceName);
  // Weights of 600 and up set the flag: FW_BOLD (700) does, FW_NORMAL (400) does not.
  font->face = gdi::ResolveFace(name, logFont->lfWeight >= 600, logFont->lfItalic != 0);
  font->pixelHeight = gdi::PixelHeightFor(font->logFont, font->face);
  gdi::AddObject(font);
  // The handle carries the address of the Object base; GetObjectA casts back to FontObject only
  // after checking the kind.
  return reinterpret_cast<HFONT>(static_cast<gdi::Object*>(font));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                  LPCSTR faceName) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Compared with zero rather than just narrowed: a DWORD such as 0x100 is true but would become 0
  // in a BYTE.
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName != nullptr) {
    // A face name longer than the field is cut, as the field holds.
    std::size_t n = 0;
    while (n < LF_FACESIZE - 1 && faceName[n] != '\0') ++n;
    // At most LF_FACESIZE - 1 bytes are copied into a zeroed field, so the name stays terminated.
    std::memcpy(lf.lfFaceName, faceName, n);
  }
  // CreateFontIndirectA takes the GDI lock itself; holding that mutex here as well would deadlock.
  return CreateFontIndirectA(&lf);
}

// Answers for fonts only; other or unknown objects give 0. A null buffer asks for the size needed,
// and a buffer too small for a whole LOGFONTA is left untouched.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  gdi::Object* o = gdi::FindObject(object);
  if (o == nullptr || o->kind != gdi::ObjectKind::Font) return 0;
  constexpr int kSize = static_cast<int>(sizeof(LOGFONTA));
  if (buffer == nullptr) return kSize;
  if (size < kSize) return 0;
  std::memcpy(buffer, &static_cast<gdi::FontObject*>(o)->logFont, sizeof(LOGFONTA));
  return kSize;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  gdi::DeviceContext* d = gdi::FindDc(dc);
  // Null text is accepted only with a count of 0; a negative count would have to read it.
  if (d == nullptr || (text == nullptr && count != 0)) return FALSE;
  DrawLine(*d, x, y, text, TextLength(text, count));
  return TRUE;
}

// Splits the text at '\n' and draws or measures line by line, returning the total height.
// "ab\r\ncd" at a line height of 16 makes two lines of two characters and returns 32. Empty text
// still counts as one line, and so does the empty rest after a final newline.
int DrawTextExA(HDC dc, LPSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS*) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  gdi::DeviceContext* d = gdi::FindDc(dc);
  if (d == nullptr || rect == nullptr) return 0;
  gdi::SizedFace* face = FaceOf(*d);
  const std::size_t length = TextLength(text, count);
  const int lineHeight = gdi::FaceHeight(face);
  long long widest = 0;
  long long lines = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t end = start;
    while (end < length && text[end] != '\n') ++end;
    // A line may end in "\r\n"; the carriage return is part of the break.
    std::size_t visible = end;
    if (visible > start && text[visible - 1] == '\r') --visible;
    widest = std::max<long long>(widest, gdi::TextWidth(face, text + start, visible - start));
    if ((format & DT_CALCRECT) == 0) {
      const long long top = rect->top + lines * lineHeight;
      if (top < INT32_MAX) DrawLine(*d, rect->left, static_cast<int>(top), text + start,
                                    visible - start);
    }
    ++lines;
    if (end >= length) break;
    start = end + 1;
  }
  // The cap keeps the returned height within int however many lines there are.
  const long long height = std::min<long long>(lines * lineHeight, INT32_MAX / 2);
  if ((format & DT_CALCRECT) != 0) {
    // Left and top are the origin and stay as given; only right and bottom are fitted to the text.
    rect->right = static_cast<LONG>(std::min<long long>(rect->left + widest, INT32_MAX));
    rect->bottom = static_cast<LONG>(std::min<long long>(rect->top + height, INT32_MAX));
  }
  return static_cast<int>(height);
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  gdi::DeviceContext* d = gdi::FindDc(dc);
  if (d == nullptr || metrics == nullptr) return FALSE;
  gdi::FaceMetrics(FaceOf(*d), *metrics);
  // Overwrites what the face reported with what the font was created with, so a caller reads back
  // the weight it asked for, even if the face found has another.
  if (d->font != nullptr) {
    metrics->tmWeight = d->font->logFont.lfWeight;
    metrics->tmItalic = d->font->logFont.lfItalic;
    metrics->tmUnderlined = d->font->logFont.lfUnderline;
    metrics->tmStruckOut = d->font->logFont.lfStrikeOut;
    metrics->tmCharSet = d->font->logFont.lfCharSet;
  }
  return TRUE;
}

}  // namespace w32
