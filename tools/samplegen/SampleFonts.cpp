#include "tools/samplegen/SampleFonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/FileUtils.h"
#include "resources/ResourceBinding.h"
#include "tools/imagewriter/TgaWriter.h"
#include "tools/samplegen/SampleFiles.h"

namespace samplegen {

namespace {

struct FontStyle {
  const char* id;
  const char* file;
  int pixels;
  bool outlined;  // a descriptor with an outline layer; else, unless edged, a strip and widths file
  // Letters that carry a thin dark edge of their own, in a descriptor of one layer: the general
  // font is drawn over skies and trees too (a level's "Press a key", the world map's names), not
  // only on plates. Its captions take the font's picture as it is, so the edge goes with every
  // letter.
  bool edged = false;
};

constexpr FontStyle kFonts[] = {
    {"FONT_GENERAL", "general", 16, false, true},     {"FONT_MESSAGE", "message", 24, true},
    {"FONT_STAGE", "stage", 30, true},          {"FONT_STAGE_NAME", "stage_name", 20, false},
    {"FONT_STAT_DARK", "stat_dark", 15, false}, {"FONT_STAT_LIGHT", "stat_light", 15, false},
    {"FONT_STORY", "story", 18, false},         {"FONT_TUTORIAL", "tutorial", 14, false},
};

// The code points of the Windows-1252 bytes 0x80-0x9F; 0 where the byte has no character.
constexpr unsigned kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

unsigned CodePoint(int byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  if (byte == 0x7F) return 0;
  return static_cast<unsigned>(byte);
}

struct Glyph {
  int byte = 0;
  int advance = 0;
  int left = 0;  // bitmap offset from the pen
  int top = 0;   // bitmap rows above the baseline
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> coverage;
};

struct Rendered {
  int ascent = 0;
  int descent = 0;
  int space = 0;
  std::vector<Glyph> glyphs;  // the bytes 33-255 that have a character with an advance
};

std::string FindFreeFont() {
  std::string path;
  if (!FcInit()) return path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Book"));
  if (pattern == nullptr) {
    FcFini();
    return path;
  }
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  // Only the free font itself: a substitute would make the data depend on what else is
  // installed.
  if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
      std::strcmp(reinterpret_cast<const char*>(family), "DejaVu Sans") == 0 &&
      FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    path = reinterpret_cast<const char*>(file);
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcFini();
  return path;
}

bool Render(FT_Face face, int pixels, Rendered& out) {
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) return false;
  out.ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  out.descent = static_cast<int>(-(face->size->metrics.descender >> 6));
  if (FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) != 0) return false;
  out.space = static_cast<int>(face->glyph->advance.x >> 6);
  for (int byte = 33; byte < 256; ++byte) {
    const unsigned code = CodePoint(byte);
    if (code == 0 || FT_Get_Char_Index(face, code) == 0) continue;
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    Glyph glyph;
    glyph.byte = byte;
    glyph.advance = static_cast<int>(slot->advance.x >> 6);
    if (glyph.advance <= 0) continue;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(slot->bitmap.width);
    glyph.rows = static_cast<int>(slot->bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
    for (int y = 0; y < glyph.rows; ++y) {
      const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
      std::copy(row, row + glyph.width, glyph.coverage.begin() + y * glyph.width);
    }
    out.glyphs.push_back(std::move(glyph));
  }
  return !out.glyphs.empty();
}

// Coverage (0-255) of a whole picture; written as white with that alpha.
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;

  Canvas(int w, int h) : width(w), height(h), alpha(static_cast<std::size_t>(w) * h) {}

  // The glyph's bitmap with its pen at (x, baseline), cut to the cell [cellX, cellX + cellW).
  void Put(const Glyph& g, int x, int baseline, int cellX, int cellW, int cellY, int cellH) {
    for (int y = 0; y < g.rows; ++y) {
      const int ty = baseline - g.top + y;
      if (ty < cellY || ty >= cellY + cellH) continue;
      for (int i = 0; i < g.width; ++i) {
        const int tx = x + g.left + i;
        if (tx < cellX || tx >= cellX + cellW) continue;
        alpha[static_cast<std::size_t>(ty) * width + tx] = g.coverage[y * g.width + i];
      }
    }
  }

  Canvas Dilated(int radius) const {
    Canvas out(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        std::uint8_t best = 0;
        for (int dy = -radius; dy <= radius; ++dy) {
          for (int dx = -radius; dx <= radius; ++dx) {
            if (dx * dx + dy * dy > radius * radius + radius) continue;
            const int sx = x + dx;
            const int sy = y + dy;
            if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
            best = std::max(best, alpha[static_cast<std::size_t>(sy) * width + sx]);
          }
        }
        out.alpha[static_cast<std::size_t>(y) * width + x] = best;
      }
    }
    return out;
  }

  Bytes Tga() const {
    std::vector<std::uint32_t> argb(alpha.size());
    for (std::size_t i = 0; i < alpha.size(); ++i) {
      argb[i] = alpha[i] == 0 ? 0u : (static_cast<std::uint32_t>(alpha[i]) << 24) | 0xFFFFFFu;
    }
    return Wexo::EncodeTga32(width, height, argb);
  }

  Bytes EdgedTga(const Canvas& edge) const {
    return Wexo::EncodeTga32(width, height, EdgedPixels(edge));
  }

  // White letters over a dark edge (`edge`, the letters dilated): the edge shows where the
  // letters leave it uncovered.
  std::vector<std::uint32_t> EdgedPixels(const Canvas& edge) const {
    std::vector<std::uint32_t> argb(alpha.size());
    for (std::size_t i = 0; i < alpha.size(); ++i) {
      const double fill = alpha[i] / 255.0;
      // Doubled, so that the faint rim of a letter's smoothed side is dark enough to read by.
      const double under = std::min(1.0, edge.alpha[i] / 127.5) * (1.0 - fill);
      const double cover = fill + under;
      if (cover <= 0.0) continue;
      const auto channel = [&](double dark) {
        return static_cast<std::uint32_t>(std::lround((fill * 255.0 + under * dark) / cover));
      };
      argb[i] = static_cast<std::uint32_t>(std::lround(cover * 255.0)) << 24 | channel(8) << 16 |
                channel(8) << 8 | channel(12);
    }
    return argb;
  }
};

// The letters side by side, each in a cell of its advance and of the font's full height.
Canvas Strip(const Rendered& r) {
  int width = 0;
  for (const Glyph& g : r.glyphs) width += g.advance;
  const int height = r.ascent + r.descent;
  Canvas canvas(width, height);
  int x = 0;
  for (const Glyph& g : r.glyphs) {
    canvas.Put(g, x, r.ascent, x, g.advance, 0, height);
    x += g.advance;
  }
  return canvas;
}

bool WriteStrip(const std::string& base, const Rendered& r) {
  std::string widths = std::to_string(r.space) + " " + std::to_string(r.ascent) + "\n";
  for (const Glyph& g : r.glyphs) {
    widths += static_cast<char>(g.byte);
    widths += ' ';
    widths += std::to_string(g.advance);
    widths += '\n';
  }
  return WriteIfChanged(base + ".tga", Strip(r).Tga()) && WriteIfChanged(base + ".txt", widths);
}

// One character as a quoted word of the descriptor language.
std::string CharWord(int byte) {
  if (byte == '"') return "'\"'";
  if (byte == '\\') return "\"\\\\\"";
  return std::string("\"") + static_cast<char>(byte) + "\"";
}

struct Cell {
  int x, y, width, height;
};

// A descriptor's first layer, Main, on the picture `image`: the blank, then every glyph with its
// cell of the picture and its advance; the layer's offset places a cell relative to the pen.
std::string MainLayer(const std::string& comment, const std::string& image, int pixels,
                      const Rendered& r, const std::vector<Cell>& cells, int offsetX,
                      int offsetY) {
  std::string chars = CharWord(' ');
  std::string rects = "(0, 0, 0, 0)";
  std::string widths = std::to_string(r.space);
  for (std::size_t i = 0; i < r.glyphs.size(); ++i) {
    const Cell& c = cells[i];
    chars += ", " + CharWord(r.glyphs[i].byte);
    rects += ", (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " +
             std::to_string(c.width) + ", " + std::to_string(c.height) + ")";
    widths += ", " + std::to_string(r.glyphs[i].advance);
  }
  std::string text = "# " + comment + "\n";
  text += "SetDefaultPointSize " + std::to_string(pixels) + ";\n";
  text += "Define Chars (" + chars + ");\n";
  text += "Define Rects (" + rects + ");\n";
  text += "Define Widths (" + widths + ");\n";
  text += "CreateLayer Main;\n";
  text += "LayerSetImage Main \"" + image + "\";\n";
  text += "LayerSetImageMap Main Chars Rects;\n";
  text += "LayerSetCharWidths Main Chars Widths;\n";
  text += "LayerSetOffset Main (" + std::to_string(offsetX) + ", " + std::to_string(offsetY) +
          ");\n";
  text += "LayerSetAscent Main " + std::to_string(r.ascent) + ";\n";
  text += "LayerSetHeight Main " + std::to_string(r.ascent + r.descent) + ";\n";
  return text;
}

// White letters over a dark edge of their own, one layer. A letter is its cell of the strip,
// edge included (each letter's edge grows within that cell only, so no neighbour reaches into
// it), and the picture keeps a clear column at either side of every cell, inside the letter's
// rectangle. A filtered draw reads up to a texel beyond the rectangle it draws: with the cells
// side by side, a caption's letter enlarged 16 times would take the next letter's edge as a dark
// bar along its side. The layer's offset of -1 keeps every letter where it stands in a strip.
bool WriteEdgedDescriptor(const std::string& base, const std::string& name, int pixels,
                          const Rendered& r) {
  const Canvas strip = Strip(r);
  const int height = strip.height;
  Canvas edge(strip.width, height);
  int x = 0;
  for (const Glyph& g : r.glyphs) {
    Canvas cell(g.advance, height);
    cell.Put(g, 0, r.ascent, 0, g.advance, 0, height);
    const Canvas grown = cell.Dilated(1);
    for (int y = 0; y < height; ++y) {
      std::copy_n(grown.alpha.begin() + static_cast<std::ptrdiff_t>(y) * g.advance, g.advance,
                  edge.alpha.begin() + static_cast<std::ptrdiff_t>(y) * strip.width + x);
    }
    x += g.advance;
  }
  const std::vector<std::uint32_t> letters = strip.EdgedPixels(edge);
  const int width = strip.width + 2 * static_cast<int>(r.glyphs.size());
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * height, 0u);
  std::vector<Cell> cells;
  int from = 0;
  int to = 0;
  for (const Glyph& g : r.glyphs) {
    for (int y = 0; y < height; ++y) {
      std::copy_n(letters.begin() + static_cast<std::ptrdiff_t>(y) * strip.width + from,
                  g.advance, picture.begin() + static_cast<std::ptrdiff_t>(y) * width + to + 1);
    }
    cells.push_back({to, 0, g.advance + 2, height});
    from += g.advance;
    to += g.advance + 2;
  }
  const std::string text =
      MainLayer(name + ": white letters over a dark edge, each between two clear columns.", name,
                pixels, r, cells, -1, 0);
  return WriteIfChanged(base + ".tga", Wexo::EncodeTga32(width, height, picture)) &&
         WriteIfChanged(base + ".txt", text);
}

bool WriteDescriptor(const std::string& base, const std::string& name, int pixels,
                     const Rendered& r) {
  const int pad = pixels >= 28 ? 2 : 1;
  const int cellH = r.ascent + r.descent + 2 * pad;
  constexpr int kRowWidth = 1024;
  // Cells row by row, so the pictures stay narrow.
  std::vector<std::pair<int, int>> origin;
  int x = 0;
  int y = 0;
  for (const Glyph& g : r.glyphs) {
    const int cellW = g.advance + 2 * pad;
    if (x + cellW > kRowWidth) {
      x = 0;
      y += cellH;
    }
    origin.emplace_back(x, y);
    x += cellW;
  }
  Canvas fill(kRowWidth, y + cellH);
  std::vector<Cell> cells;
  for (std::size_t i = 0; i < r.glyphs.size(); ++i) {
    const Glyph& g = r.glyphs[i];
    const int cellW = g.advance + 2 * pad;
    fill.Put(g, origin[i].first + pad, origin[i].second + pad + r.ascent, origin[i].first, cellW,
             origin[i].second, cellH);
    cells.push_back({origin[i].first, origin[i].second, cellW, cellH});
  }
  std::string text = MainLayer(name + ": a fill layer over a dark outline layer.", name + "_fill",
                               pixels, r, cells, -pad, -pad);
  text += "CreateLayerFrom Outline Main;\n";
  text += "LayerSetImage Outline \"" + name + "_outline\";\n";
  text += "LayerSetColorMult Outline (0, 0, 0, 1);\n";
  text += "LayerSetBaseOrder Outline -1;\n";
  // The fill carries an edge of its own too: a level's big messages are captions, which draw a
  // font's first layer only, over skies and trees.
  return WriteIfChanged(base + "_fill.tga", fill.EdgedTga(fill.Dilated(1))) &&
         WriteIfChanged(base + "_outline.tga", fill.Dilated(pad).Tga()) &&
         WriteIfChanged(base + ".txt", text);
}

}  // namespace

bool WriteSampleFonts(const std::string& folder, std::string& manifest) {
  const std::string fontFile = FindFreeFont();
  if (fontFile.empty()) {
    std::fputs("samplegen: the font \"DejaVu Sans\" is not installed (fonts-dejavu-core)\n",
               stderr);
    return false;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    std::fputs("samplegen: the font engine did not start\n", stderr);
    return false;
  }
  FT_Face face = nullptr;
  bool ok = FT_New_Face(library, fontFile.c_str(), 0, &face) == 0;
  if (!ok) std::fprintf(stderr, "samplegen: cannot read the font %s\n", fontFile.c_str());
  Wexo::MakeDirectories(folder + "/data/fonts/");
  for (int id = 0; ok && id < Wexo::kResourceFontCount; ++id) {
    const char* name = Wexo::ResourceIdName(id);
    const FontStyle* style = nullptr;
    for (const FontStyle& s : kFonts) {
      if (std::strcmp(s.id, name) == 0) style = &s;
    }
    Rendered rendered;
    if (style == nullptr || !Render(face, style->pixels, rendered)) {
      std::fprintf(stderr, "samplegen: cannot render %s\n", name);
      ok = false;
      break;
    }
    const std::string relative = std::string("data/fonts/") + style->file;
    if (style->outlined || style->edged) {
      ok = style->outlined
               ? WriteDescriptor(folder + "/" + relative, style->file, style->pixels, rendered)
               : WriteEdgedDescriptor(folder + "/" + relative, style->file, style->pixels,
                                      rendered);
      manifest += std::string("    <Font id=\"") + name + "\" path=\"" + relative + ".txt\"/>\n";
    } else {
      ok = WriteStrip(folder + "/" + relative, rendered);
      manifest += std::string("    <Font id=\"") + name + "\" path=\"" + relative +
                  ".txt\" image=\"" + relative + ".tga\"/>\n";
    }
  }
  if (face != nullptr) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return ok;
}

}  // namespace samplegen
