#pragma once
// The GDI text subset: fonts, device contexts over pixel targets, 32-bit DIB sections, solid
// fills and narrow (Windows-1252) text output and measuring, rasterised with FreeType. Values
// come from the public documentation of these calls.
//
// Faces: the Windows faces the framework names map to fixed substitutes (Liberation Sans, Mono
// and Serif); any other face is looked up by family, and whatever is not found draws in DejaVu
// Sans. When WEXO_FONT_DIR (a ':'-separated folder list) is set, faces are taken only from
// files in those folders.
//
// Every call may come from any thread; the layer serialises them internally. A device context
// itself belongs to one thread at a time.

#include "platform/w32/types.h"
#include "platform/w32/user.h"

namespace w32 {

// Any GDI object; fonts, brushes and bitmaps convert to it.
using HGDIOBJ = void*;
struct HFONT__;
using HFONT = HFONT__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct DRAWTEXTPARAMS {
  UINT cbSize;
  int iTabLength;
  int iLeftMargin;
  int iRightMargin;
  UINT uiLengthDrawn;
};

// Record size the callers store in biSize.
constexpr DWORD kBitmapInfoHeaderSize = 40;

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FF_DONTCARE = 0;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Region results of the clip calls (0 is the error result).
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

// DrawTextExA formats.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// Device capabilities.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD BI_RGB = 0;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// number × numerator / denominator with a 64-bit product, rounded to the nearest integer with
// halves away from zero; -1 for a zero denominator or a result outside int.
int MulDiv(int number, int numerator, int denominator);

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                  LPCSTR faceName);
HFONT CreateFontIndirectA(const LOGFONTA* logFont);
// A font fills a LOGFONTA when size is at least its size; returns the bytes written, 0 on
// failure.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
// Stock objects and objects still selected into a DC are not deleted (FALSE for the latter).
BOOL DeleteObject(HGDIOBJ object);
// Selects a font or a bitmap (a DIB section, into a memory DC); returns the previous object of
// that kind, or null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetStockObject(int which);

// The DC of a window measures text and holds no pixels. GetDeviceCaps of it (of the screen's,
// GetDC(NULL), too) answers the desktop's size and bits per pixel.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// A memory DC without pixels until a DIB section is selected into it.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// 32 bits per pixel, BI_RGB only; the pixels start zeroed.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Returns the previous mode, 0 on failure. Text is drawn without a background in either mode.
int SetBkMode(HDC dc, int mode);
// Returns the previous colour, CLR_INVALID on failure.
COLORREF SetTextColor(HDC dc, COLORREF color);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// (x, y) is the top-left of the text cell; the baseline lies tmAscent lower.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
// A count of -1 takes the text up to its terminator. With DT_CALCRECT the rectangle's right and
// bottom are set from the text's size (lines break at '\n', the widest line counts) and nothing
// is drawn. Returns the text's height, 0 on failure.
int DrawTextExA(HDC dc, LPSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
int GetDeviceCaps(HDC dc, int index);

}  // namespace w32
