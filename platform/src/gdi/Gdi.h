#pragma once
// Shared state of the GDI text layer: the object and DC records, the face and glyph cache and
// the one lock that every call (and so every FreeType call) runs under.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/w32/gdi.h"

namespace w32::gdi {

// The pixel formats a DC can draw into.
enum class PixelFormat { None, X8R8G8B8, R5G6B5, X1R5G5B5 };

struct PixelTarget {
  void* bits = nullptr;     // top row
  std::ptrdiff_t pitch = 0;  // bytes from one row to the next; negative for bottom-up rows
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::None;
};

// One rendered character of a sized face, in 8-bit coverage.
struct GlyphBitmap {
  bool ready = false;
  int advance = 0;
  int left = 0;  // from the pen position to the first column
  int top = 0;   // from the baseline up to the first row
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> coverage;  // rows x width
};

struct SizedFace;  // opaque outside fonts.cpp

// The face a font was resolved to at creation; the sized face is made on first use.
struct FaceChoice {
  std::string file;  // empty when no face could be found: measures 0, draws nothing
  bool synthBold = false;
  bool synthItalic = false;
};

enum class ObjectKind { Font, Brush, Bitmap };

struct Object {
  explicit Object(ObjectKind k) : kind(k) {}
  virtual ~Object() = default;
  ObjectKind kind;
  bool stock = false;
  int selections = 0;  // DCs this object is selected into
};

struct FontObject : Object {
  FontObject() : Object(ObjectKind::Font) {}
  LOGFONTA logFont{};
  FaceChoice face;
  int pixelHeight = 0;
  SizedFace* sized = nullptr;  // resolved lazily
};

struct BrushObject : Object {
  BrushObject() : Object(ObjectKind::Brush) {}
  COLORREF color = 0;
};

struct BitmapObject : Object {
  BitmapObject() : Object(ObjectKind::Bitmap) {}
  ~BitmapObject() override { delete[] pixels; }
  std::uint32_t* pixels = nullptr;  // null for the stock bitmap
  PixelTarget target;
};

enum class DcKind { Window, Memory, Target };

struct DeviceContext {
  DcKind kind = DcKind::Window;
  PixelTarget target;
  RECT clip{};  // in target pixels; starts as the whole target
  FontObject* font = nullptr;
  BitmapObject* bitmap = nullptr;  // memory DCs
  COLORREF textColor = 0;
  int bkMode = OPAQUE;
};

// Held by every public call.
std::mutex& Lock();

// A DC drawing into a caller's pixels (a surface's locked memory, a test's buffer); free it with
// DeleteDC. Null for a null buffer, a size below 1 or the format None. Takes the lock.
HDC CreateTargetDC(const PixelTarget& target);

// Validated look-ups of handles (under the lock); null for a handle that is not live.
DeviceContext* FindDc(HDC dc);
Object* FindObject(HGDIOBJ object);
void AddDc(DeviceContext* dc);
void RemoveDc(DeviceContext* dc);
void AddObject(Object* object);
void RemoveObject(Object* object);
// A new DC over `target` with the stock font selected; the caller adds it.
DeviceContext* NewDc(DcKind kind, const PixelTarget& target);
void SetTarget(DeviceContext& dc, const PixelTarget& target);
void DestroyDc(DeviceContext* dc);

// Fonts (fonts.cpp), under the lock.
FontObject* StockFont();
FaceChoice ResolveFace(const std::string& name, bool bold, bool italic);
// Pixel height of a font: -lfHeight for a character height, a positive cell height scaled to
// the face's em, and a default for 0; bounded.
int PixelHeightFor(const LOGFONTA& logFont, const FaceChoice& face);
SizedFace* SizedFor(FontObject& font);
// Null sized faces give zero metrics and empty glyphs.
void FaceMetrics(SizedFace* face, TEXTMETRICA& metrics);
int FaceAscent(SizedFace* face);
int FaceHeight(SizedFace* face);
void UnderlineBar(SizedFace* face, int& offsetBelowBaseline, int& thickness);
const GlyphBitmap& Glyph(SizedFace* face, unsigned char byte);
int TextWidth(SizedFace* face, const char* text, std::size_t count);

// Pixel writes (dc.cpp), clipped to the target and the DC's clip rectangle.
void BlendCoverage(DeviceContext& dc, int x, int y, const GlyphBitmap& glyph, COLORREF color);
void FillSolid(DeviceContext& dc, const RECT& rect, COLORREF color);

// Test controls.
std::string ExchangePinnedFace(const std::string& face, const std::string& file, bool& had);
void RestorePinnedFace(const std::string& face, const std::string& file, bool had);
int& DibFailures();

}  // namespace w32::gdi
