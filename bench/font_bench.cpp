// Text drawing against the work underneath it, side by side:
// - an image font's string (queue, bucket sort, metrics) against the same glyph rectangles
//   drawn straight from precomputed positions;
// - a system font's memory path (two renderings, alpha recovery, one blit) against FreeType
//   rendering the same string once;
// - a flowed paragraph against the same characters drawn as one string.

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/ImageHost.h"
#include "graphics/MemoryImage.h"
#include "graphics/SysFont.h"
#include "platform/w32/crt.h"

namespace {

// Times text drawing into memory images at several levels, so that a font's own cost can be told
// from the cost of its blits. Setup() builds one image font on its first call, from a generated
// glyph strip and a generated description, and four benchmarks share it. The system font and
// FreeType benchmarks do not use it. Each benchmark prepares its text, font and destination before
// its timed loop, so the loop holds only the drawing.
const std::string kSentence = "The quick brown fox jumps over the lazy dog, twice. 0123456789 ok";
const std::string kCaption = "Options: Sound, Music, Fullscreen";  // 32 characters and one

// Hands out one glyph strip for every path.
class BenchHost : public Wexo::DetachedImageHost {
 public:
  Wexo::PooledImageHandle AcquirePooledImage(const std::string&, const std::string&,
                                             bool& isNew) override {
    // New is reported until the entry has an image, so the first request installs the strip and
    // later ones, whatever their path, get the same entry back.
    isNew = !entry.mImage;
    if (!entry.mImage) entry.mImage = strip;
    Wexo::PooledImageHandle handle;
    handle = &entry;
    return handle;
  }
  Wexo::MemoryImage* strip = nullptr;
  Wexo::PooledImage entry;
};

// Every character of the sentences: 8 x 12 glyphs side by side, with soft edges.
const std::string& Charset() {
  static const std::string chars =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,:!?";
  return chars;
}

// The host is declared before the font because the font is given its address: members are
// destroyed in reverse order, so the font goes first.
struct FontSetup {
  BenchHost host;
  std::unique_ptr<Wexo::ImageFont> font;

  FontSetup() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "wexo-font-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    const std::string& chars = Charset();
    const int width = static_cast<int>(chars.size()) * 8;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * 12);
    // The left column and top row of each 8 x 12 cell are half transparent, the rest opaque white.
    // That makes the blits blend as well as copy. Cell k starts at x = 8k, so 'c', the third
    // character, covers x 16 to 23.
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < width; ++x)
        pixels[static_cast<std::size_t>(y) * width + x] =
            (x % 8 == 0 || y == 0) ? 0x80FFFFFFu : 0xFFFFFFFFu;
    host.strip = new Wexo::MemoryImage(&host);
    host.strip->SetPixels(pixels.data(), width, 12);

    // Two parallel lists with one entry per character, in strip order: "a", "b" beside 8, 8. A
    // character added to Charset() needs no change here unless it is a double quote, which would
    // end its own string early.
    std::string list;
    std::string widths;
    for (char c : chars) {
      list += std::string(list.empty() ? "" : ", ") + "\"" + c + "\"";
      widths += std::string(widths.empty() ? "" : ", ") + "8";
    }
    // Two layers use the same image and spans: a black outline moved by (1, 1) and a white fill on
    // top, so each character costs two blits. No glyphs.png is written, as BenchHost answers the
    // request for it with the strip.
    const std::string text =
        "CreateHorzSpanRectList Spans (0, 0, 0, 12) (" + widths + ");\n"
        "CreateLayer Outline;\nLayerSetImage Outline glyphs.png;\n"
        "LayerSetImageMap Outline (" + list + ") Spans;\n"
        "LayerSetCharWidths Outline (" + list + ") (" + widths + ");\n"
        "LayerSetAscent Outline 10;\nLayerSetBaseOrder Outline -1;\n"
        "LayerSetOffset Outline (1, 1);\nLayerSetColorMult Outline (0, 0, 0, 1);\n"
        "CreateLayerFrom Fill Outline;\nLayerSetBaseOrder Fill 0;\nLayerSetOffset Fill (0, 0);\n"
        "LayerSetColorMult Fill (1, 1, 1, 1);\n";
    const std::string path = pattern + "/font.txt";
    std::FILE* file = plat::fopen(path.c_str(), "w");
    if (file == nullptr) std::abort();
    std::fwrite(text.data(), 1, text.size(), file);
    // Closing flushes the buffered text, so it has to come before the font is given the path.
    std::fclose(file);
    font = std::make_unique<Wexo::ImageFont>(&host, path);
    font->Prepare();
    // The folder is removed only after both construction and Prepare(), so the description is on
    // disk for either step.
    std::filesystem::remove_all(pattern);
  }
};

// Built once and deliberately never deleted, so no destructor runs at exit. Callers share this one
// font and must not leave it changed for the next benchmark.
FontSetup& Setup() {
  static FontSetup* setup = new FontSetup();
  return *setup;
}

void BM_ImageFontDrawString(benchmark::State& state) {
  FontSetup& s = Setup();
  Wexo::MemoryImage dest(&s.host);
  dest.Create(640, 480);
  Wexo::Graphics g(&dest);
  for (auto _ : state) s.font->DrawString(&g, 10, 200, kSentence, Wexo::Color::White, g.mClipRect);
}
BENCHMARK(BM_ImageFontDrawString);

void BM_GlyphBlitsDirect(benchmark::State& state) {
  FontSetup& s = Setup();
  Wexo::MemoryImage dest(&s.host);
  dest.Create(640, 480);
  Wexo::Graphics g(&dest);
  // The positions the font queues, in its drawing order: the outline layer, then the fill.
  std::vector<Wexo::Rect> rects;
  // This untimed draw records where each glyph lands, which leaves the loop below with blits
  // alone.
  s.font->DrawTextLayered(&g, 10, 200, kSentence, Wexo::Color::White, g.mClipRect, &rects);
  struct Blit {
    int x, y;
    Wexo::Rect src;
    Wexo::Color colour;
  };
  std::vector<Blit> blits;
  for (int layer = 0; layer < 2; ++layer) {
    const Wexo::ActiveFontLayer& active = *s.font->activeLayers[static_cast<std::size_t>(1 - layer)];
    for (std::size_t i = 0; i < kSentence.size(); ++i) {
      const auto c = static_cast<std::uint8_t>(kSentence[i]);
      // The rectangles come in pairs per character, indexed like activeLayers. For i = 3 the
      // outline pass reads rects[7] and the fill pass rects[6]. A third layer in the font would
      // break this indexing.
      const Wexo::Rect& r = rects[i * 2 + static_cast<std::size_t>(1 - layer)];
      blits.push_back({r.mX, r.mY, active.glyphRects[c],
                       layer == 0 ? Wexo::Color(0, 0, 0, 255) : Wexo::Color::White});
    }
  }
  // Without tinting, the colour set before each blit would not be applied to the strip.
  g.SetTintImages(true);
  for (auto _ : state) {
    for (const Blit& b : blits) {
      g.SetColor(b.colour);
      g.DrawImage(s.host.strip, b.x, b.y, b.src);
    }
  }
}
BENCHMARK(BM_GlyphBlitsDirect);

void BM_SysFontDrawMemory(benchmark::State& state) {
  BenchHost host;
  Wexo::SysFont font("Arial", 10, false, false, false);
  Wexo::MemoryImage dest(&host);
  dest.Create(640, 480);
  Wexo::Graphics g(&dest);
  g.SetFont(&font);
  const std::string caption = kCaption.substr(0, 32);
  for (auto _ : state) g.DrawString(caption, 20, 40);
}
BENCHMARK(BM_SysFontDrawMemory);

std::string LiberationSansFile() {
  FcInit();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Sans"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* name = nullptr;
  // The string still belongs to the match pattern, so it is copied before the pattern is
  // destroyed.
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch)
    file = reinterpret_cast<const char*>(name);
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  // Left initialised, the library keeps an allocation the leak check finds unreachable at exit;
  // the next FcInit loads the configuration again.
  FcFini();
  return file;
}

void BM_FreeTypeRenderOnce(benchmark::State& state) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 ||
      FT_New_Face(library, LiberationSansFile().c_str(), 0, &face) != 0) {
    state.SkipWithError("no face");
    return;
  }
  // 10 * 96 / 72 is 13.33, taken down to 13 whole pixels.
  FT_Set_Pixel_Sizes(face, 0, 13);  // 10 points at 96 dots per inch
  const std::string caption = kCaption.substr(0, 32);
  std::vector<std::uint8_t> grey(640 * 20);
  for (auto _ : state) {
    int pen = 0;
    for (char c : caption) {
      if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER) != 0) continue;
      const FT_Bitmap& bitmap = face->glyph->bitmap;
      // Rows and columns are clamped to the 640 x 20 buffer. Glyphs all start at row 0 rather than
      // on a common baseline, which is enough for timing.
      for (unsigned row = 0; row < bitmap.rows && row < 20; ++row)
        for (unsigned col = 0; col < bitmap.width && pen + col < 640; ++col)
          grey[row * 640 + pen + col] |= bitmap.buffer[row * bitmap.pitch + col];
      // The advance is in 1/64 pixel: 448 >> 6 moves the pen 7 pixels.
      pen += static_cast<int>(face->glyph->advance.x >> 6);
    }
    benchmark::DoNotOptimize(grey.data());
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeRenderOnce);

// The sentence and its space take 66 characters, so ten repeats give 660, cut to exactly 600.
std::string Paragraph() {
  std::string text;
  while (text.size() < 600) text += kSentence + " ";
  text.resize(600);
  return text;
}

void BM_DrawFlowedText(benchmark::State& state) {
  FontSetup& s = Setup();
  Wexo::MemoryImage dest(&s.host);
  dest.Create(640, 480);
  Wexo::Graphics g(&dest);
  g.SetFont(s.font.get());
  const std::string text = Paragraph();
  for (auto _ : state) benchmark::DoNotOptimize(g.DrawFlowedText(text, Wexo::Rect(10, 10, 300, 460), -1, -1));
}
BENCHMARK(BM_DrawFlowedText);

void BM_DrawStringSameGlyphs(benchmark::State& state) {
  FontSetup& s = Setup();
  // Wide enough that the one unwrapped line is drawn whole, as the wrapped lines are.
  Wexo::MemoryImage dest(&s.host);
  // 600 characters of 8 pixels take 4800, and starting at x = 10 they end near 4810, inside the
  // 5000.
  dest.Create(5000, 16);
  Wexo::Graphics g(&dest);
  g.SetFont(s.font.get());
  const std::string text = Paragraph();
  for (auto _ : state) g.DrawString(text, 10, 12);
}
BENCHMARK(BM_DrawStringSameGlyphs);

}  // namespace

BENCHMARK_MAIN();
