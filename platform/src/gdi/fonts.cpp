// Faces, their substitution and the size and glyph cache, over FreeType and fontconfig.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <tuple>

#include "platform/src/gdi/Gdi.h"
#include "platform/src/host/Text.h"

namespace w32::gdi {

// One font file at one pixel height and styling, with its metrics in pixels. The FT_Face is shared
// with other sizes of the same file, so size must be activated before the face is used to load a
// glyph. Glyphs are indexed by text byte and filled by Glyph on first use.
struct SizedFace {
  FT_Face face = nullptr;
  FT_Size size = nullptr;
  bool synthBold = false;
  bool synthItalic = false;
  int pixelHeight = 0;
  int ascent = 0;
  int descent = 0;
  int externalLeading = 0;
  int maxAdvance = 0;
  int underlineOffset = 0;  // below the baseline
  int underlineThickness = 1;
  GlyphBitmap glyphs[256];
};

namespace {

// Largest pixel height a font is rendered at; larger requests are bounded so one call cannot
// make an unbounded glyph cache.
constexpr int kMaxPixelHeight = 1024;
// Used when lfHeight is 0 and for the stock font.
constexpr int kDefaultPixelHeight = 16;

// File names of one family's four styles, without a folder; FindInFolders supplies that.
struct Family {
  const char* regular;
  const char* bold;
  const char* italic;
  const char* boldItalic;
};

constexpr Family kSans{"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                       "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"};
constexpr Family kMono{"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf",
                       "LiberationMono-Italic.ttf", "LiberationMono-BoldItalic.ttf"};
constexpr Family kSerif{"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf",
                        "LiberationSerif-Italic.ttf", "LiberationSerif-BoldItalic.ttf"};
constexpr Family kFallback{"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                           "DejaVuSans-BoldOblique.ttf"};

struct Substitute {
  const char* face;
  const Family* family;
};

// Names must be in upper case, because ResolveFace compares them with an upper-cased key.
constexpr Substitute kSubstitutes[] = {
    {"ARIAL", &kSans},        {"ARIAL UNICODE MS", &kSans}, {"TAHOMA", &kSans},
    {"MS SANS SERIF", &kSans}, {"COURIER NEW", &kMono},      {"TIMES NEW ROMAN", &kSerif},
};

// Where the packaged families install when no folder list is given.
constexpr const char* kDefaultFolders =
    "/usr/share/fonts/truetype/liberation2:/usr/share/fonts/truetype/dejavu";

// Changes ASCII letters only and ignores the locale, so the same name gives the same key
// everywhere; other bytes pass through.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Face name in upper case to font file. Read and changed under the GDI lock.
std::map<std::string, std::string>& PinnedFaces() {
  static auto* pins = new std::map<std::string, std::string>();
  return *pins;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const char* PinnedFolders() {
  const char* dirs = std::getenv("WEXO_FONT_DIR");
  // An empty variable counts as unset, so the default folders and fontconfig stay in use.
  return dirs != nullptr && dirs[0] != '\0' ? dirs : nullptr;
}

// Tries the colon-separated folders in order and returns the first hit, or an empty string. Empty
// entries are skipped: with "/a::/b/" it looks in /a and then /b.
std::string FindInFolders(const char* name) {
  const char* pinned = PinnedFolders();
  std::string_view list = pinned != nullptr ? pinned : kDefaultFolders;
  while (true) {
    const std::size_t colon = list.find(':');
    const std::string_view folder = list.substr(0, colon);
    if (!folder.empty()) {
      std::string path(folder);
      if (path.back() != '/') path += '/';
      path += name;
      if (FileExists(path)) return path;
    }
    if (colon == std::string_view::npos) return {};
    list.remove_prefix(colon + 1);
  }
}

// The family's file for the style, or its regular file with synthetic styling.
bool FromFamily(const Family& family, bool bold, bool italic, FaceChoice& out) {
  const char* wanted = bold ? (italic ? family.boldItalic : family.bold)
                            : (italic ? family.italic : family.regular);
  std::string file = FindInFolders(wanted);
  if (!file.empty()) {
    out = FaceChoice{file, false, false};
    return true;
  }
  // With no bold italic file, one real style plus one synthetic one is preferred: the bold file
  // slanted, then the italic file emboldened. The regular file with both effects comes last.
  if (bold && italic) {
    file = FindInFolders(family.bold);
    if (!file.empty()) {
      out = FaceChoice{file, false, true};
      return true;
    }
    file = FindInFolders(family.italic);
    if (!file.empty()) {
      out = FaceChoice{file, true, false};
      return true;
    }
  }
  file = FindInFolders(family.regular);
  if (file.empty()) return false;
  out = FaceChoice{file, bold, italic};
  return true;
}

// A face of the system's font configuration whose family is exactly the name.
bool FromFontconfig(const std::string& name, bool bold, bool italic, FaceChoice& out) {
  if (name.empty() || FcInit() == FcFalse) return false;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Fontconfig expects both substitutions to have been applied to a pattern before it is matched.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return false;
  bool found = false;
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  // FcFontMatch returns the nearest font even when the family is not installed, so the name is
  // compared, ignoring ASCII case. Without this check an unknown name would take an arbitrary face
  // and never reach the fallback family.
  if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
      FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
      Upper(reinterpret_cast<const char*>(family)) == Upper(name)) {
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // Styling is synthesised only where the matched file lacks it. The path is copied into the
    // result here, because the string belongs to the match, which is destroyed below.
    out = FaceChoice{reinterpret_cast<const char*>(file), bold && weight < FC_WEIGHT_DEMIBOLD,
                     italic && slant == FC_SLANT_ROMAN};
    found = true;
  }
  FcPatternDestroy(match);
  return found;
}

// Initialised once; a failure is remembered as null, and then no face can be opened.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

// Each file is opened once and kept for the life of the process.
FT_Face FaceForFile(const std::string& file) {
  static auto* faces = new std::map<std::string, FT_Face>();
  const auto it = faces->find(file);
  if (it != faces->end()) return it->second;
  FT_Face face = nullptr;
  // A failure is stored as null too, so a bad file is not opened again on later calls.
  if (Library() == nullptr || FT_New_Face(Library(), file.c_str(), 0, &face) != 0) face = nullptr;
  // Bitmap-only faces are refused because the metrics are scaled from font units per em.
  if (face != nullptr && !FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    face = nullptr;
  }
  (*faces)[file] = face;
  return face;
}

// Ascent and descent in font units, both positive downwards and upwards from the baseline.
// FreeType marks a missing OS/2 table with version 0xFFFF; then, or when both values are 0, the
// face's own pair is used, with its negative descender turned round.
void WinMetrics(FT_Face face, long& ascent, long& descent) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && (os2->usWinAscent | os2->usWinDescent) != 0) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
  } else {
    ascent = face->ascender;
    descent = -face->descender;
  }
}

// Font units to pixels, rounded to nearest: 1854 units at 16 pixels and 2048 units per em is
// 14.48, so 14.
int Scaled(long units, int pixels, long unitsPerEm) {
  return static_cast<int>(
      std::lrint(static_cast<double>(units) * pixels / static_cast<double>(unitsPerEm)));
}

// Code points of the 256 bytes; the code page's undefined bytes keep their own value, which no
// face maps, so they draw the missing-glyph box.
const char32_t* CodePoints() {
  static const auto* table = [] {
    auto* cps = new char32_t[256];
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      // Starts as the byte itself, so the entry is defined even if the conversion yields no code
      // point.
      char32_t cp = static_cast<char32_t>(b);
      host::ForEachCodePoint(host::Cp1252ToUtf8(std::string_view(&byte, 1)),
                             [&](char32_t c) { cp = c; });
      cps[b] = cp == 0xFFFD ? static_cast<char32_t>(b) : cp;
    }
    return cps;
  }();
  return table;
}

}  // namespace

// Not recursive: ExchangePinnedFace, RestorePinnedFace and CreateTargetDC take it themselves and
// must not be called with it held.
std::mutex& Lock() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

// Tries a pin, the substitute table, fontconfig and the fallback family, in that order. A pinned
// file is taken unchecked, with any styling synthetic. A substitute whose files are missing falls
// through to the later steps.
FaceChoice ResolveFace(const std::string& name, bool bold, bool italic) {
  const std::string key = Upper(name);
  FaceChoice choice;
  const auto pin = PinnedFaces().find(key);
  if (pin != PinnedFaces().end()) return FaceChoice{pin->second, bold, italic};
  for (const Substitute& sub : kSubstitutes) {
    if (key == sub.face && FromFamily(*sub.family, bold, italic, choice)) return choice;
  }
  // With a folder list set, the system's fonts are left out, so the choice depends on those
  // folders and the pins alone.
  if (PinnedFolders() == nullptr && FromFontconfig(name, bold, italic, choice)) return choice;
  if (FromFamily(kFallback, bold, italic, choice)) return choice;
  return FaceChoice{};
}

int PixelHeightFor(const LOGFONTA& logFont, const FaceChoice& face) {
  long h = kDefaultPixelHeight;
  if (logFont.lfHeight < 0) {
    h = -static_cast<long>(logFont.lfHeight);
  } else if (logFont.lfHeight > 0) {
    // A cell height: the em is the part of it the face's ascent and descent leave.
    h = logFont.lfHeight;
    FT_Face ft = face.file.empty() ? nullptr : FaceForFile(face.file);
    if (ft != nullptr) {
      long ascent = 0;
      long descent = 0;
      WinMetrics(ft, ascent, descent);
      if (ascent + descent > 0) {
        // A cell height of 20 with 2048 units per em and ascent plus descent of 2288 gives 20 *
        // 2048 / 2288 = 17.9, so 18 pixels.
        h = std::lrint(static_cast<double>(logFont.lfHeight) * ft->units_per_EM /
                       static_cast<double>(ascent + descent));
      }
    }
  }
  return static_cast<int>(std::clamp<long>(h, 1, kMaxPixelHeight));
}

// Fonts with the same file, height and styling share one cache entry and so its glyphs. Null means
// no face; a failure leaves the slot empty, and a later call tries again.
SizedFace* SizedFor(FontObject& font) {
  if (font.sized != nullptr || font.face.file.empty()) return font.sized;
  using Key = std::tuple<std::string, int, bool, bool>;
  static auto* cache = new std::map<Key, std::unique_ptr<SizedFace>>();
  const Key key{font.face.file, font.pixelHeight, font.face.synthBold, font.face.synthItalic};
  auto& slot = (*cache)[key];
  if (!slot) {
    FT_Face face = FaceForFile(font.face.file);
    if (face == nullptr) return nullptr;
    auto sized = std::make_unique<SizedFace>();
    if (FT_New_Size(face, &sized->size) != 0) return nullptr;
    // FT_Set_Pixel_Sizes changes the face's active size, so the new size has to be activated first
    // or another entry's size would be altered.
    FT_Activate_Size(sized->size);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font.pixelHeight)) != 0) {
      FT_Done_Size(sized->size);
      return nullptr;
    }
    sized->face = face;
    sized->synthBold = font.face.synthBold;
    sized->synthItalic = font.face.synthItalic;
    sized->pixelHeight = font.pixelHeight;
    const long upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    long winAscent = 0;
    long winDescent = 0;
    WinMetrics(face, winAscent, winDescent);
    sized->ascent = Scaled(winAscent, font.pixelHeight, upem);
    sized->descent = Scaled(winDescent, font.pixelHeight, upem);
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea != nullptr) {
      // The line gap less whatever the Windows ascent and descent already add over the hhea
      // height. With a gap of 67 and equal heights, 67 units remain, 1 pixel at 16 pixels and 2048
      // units per em. A negative result becomes 0.
      const long extra =
          hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
      sized->externalLeading = std::max(0, Scaled(extra, font.pixelHeight, upem));
    }
    sized->maxAdvance = Scaled(face->max_advance_width, font.pixelHeight, upem);
    sized->underlineOffset = Scaled(-face->underline_position, font.pixelHeight, upem);
    sized->underlineThickness =
        std::max(1, Scaled(face->underline_thickness, font.pixelHeight, upem));
    slot = std::move(sized);
  }
  // The cache owns the entry and never drops it, so this plain pointer stays valid for the font's
  // life.
  font.sized = slot.get();
  return font.sized;
}

const GlyphBitmap& Glyph(SizedFace* face, unsigned char byte) {
  static const GlyphBitmap kEmpty{};
  if (face == nullptr) return kEmpty;
  GlyphBitmap& glyph = face->glyphs[byte];
  if (glyph.ready) return glyph;
  // Set before loading, so a glyph that fails is kept as it stands and not tried again.
  glyph.ready = true;
  // Other sizes of the same file share the face, and the last one used may still be active.
  FT_Activate_Size(face->size);
  if (FT_Load_Char(face->face, CodePoints()[byte], FT_LOAD_DEFAULT) != 0) return glyph;
  FT_GlyphSlot slot = face->face->glyph;
  if (face->synthItalic) FT_GlyphSlot_Oblique(slot);
  if (face->synthBold) FT_GlyphSlot_Embolden(slot);
  // Rounds 26.6 fixed point to whole pixels: 600 becomes 632 >> 6 = 9. Read after emboldening,
  // which can widen the advance, and before rendering, so a glyph without a picture still moves
  // the pen.
  glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // A space ends here, with its advance set and no coverage.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) return glyph;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = static_cast<int>(bitmap.rows);
  glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
  // Copied row by row because FreeType's pitch may include padding or be negative, while
  // BlendCoverage expects rows exactly width bytes apart.
  for (int row = 0; row < glyph.rows; ++row) {
    std::memcpy(glyph.coverage.data() + static_cast<std::size_t>(row) * glyph.width,
                bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch,
                static_cast<std::size_t>(glyph.width));
  }
  return glyph;
}

// Sums the advances of count bytes, with no need for a terminator. The total is capped at
// 0x3FFFFFFF, which leaves callers room to add to it within an int.
int TextWidth(SizedFace* face, const char* text, std::size_t count) {
  long width = 0;
  for (std::size_t i = 0; i < count; ++i) {
    width += Glyph(face, static_cast<unsigned char>(text[i])).advance;
    if (width > 0x3FFFFFFF) break;
  }
  return static_cast<int>(std::min<long>(width, 0x3FFFFFFF));
}

int FaceAscent(SizedFace* face) { return face != nullptr ? face->ascent : 0; }
int FaceHeight(SizedFace* face) { return face != nullptr ? face->ascent + face->descent : 0; }

void UnderlineBar(SizedFace* face, int& offsetBelowBaseline, int& thickness) {
  offsetBelowBaseline = face != nullptr ? face->underlineOffset : 0;
  // A real face has a bar of at least 1 pixel; 0 occurs only without a face.
  thickness = face != nullptr ? face->underlineThickness : 0;
}

void FaceMetrics(SizedFace* face, TEXTMETRICA& tm) {
  std::memset(&tm, 0, sizeof tm);
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  if (face == nullptr) return;
  tm.tmAscent = face->ascent;
  tm.tmDescent = face->descent;
  tm.tmHeight = face->ascent + face->descent;
  // What the cell has beyond the em: an ascent of 14 and a descent of 3 at 16 pixels leave 1.
  tm.tmInternalLeading = tm.tmHeight - face->pixelHeight;
  tm.tmExternalLeading = face->externalLeading;
  tm.tmAveCharWidth = Glyph(face, 'x').advance;
  tm.tmMaxCharWidth = face->maxAdvance;
}

FontObject* StockFont() {
  static FontObject* font = [] {
    auto* f = new FontObject();
    f->stock = true;
    f->logFont.lfHeight = -kDefaultPixelHeight;
    f->logFont.lfWeight = FW_NORMAL;
    // The empty name matches no substitute and is refused by fontconfig, so without a pin for it
    // this gives the fallback family.
    f->face = ResolveFace("", false, false);
    f->pixelHeight = kDefaultPixelHeight;
    AddObject(f);
    return f;
  }();
  return font;
}

std::string ExchangePinnedFace(const std::string& face, const std::string& file, bool& had) {
  std::lock_guard<std::mutex> hold(Lock());
  auto& pins = PinnedFaces();
  const std::string key = Upper(face);
  const auto it = pins.find(key);
  // Reported separately because an empty file is a valid pin, one that makes the face measure 0,
  // and must not be confused with no pin.
  had = it != pins.end();
  std::string previous = had ? it->second : std::string();
  pins[key] = file;
  return previous;
}

void RestorePinnedFace(const std::string& face, const std::string& file, bool had) {
  std::lock_guard<std::mutex> hold(Lock());
  if (had) {
    PinnedFaces()[Upper(face)] = file;
  } else {
    PinnedFaces().erase(Upper(face));
  }
}

}  // namespace w32::gdi
