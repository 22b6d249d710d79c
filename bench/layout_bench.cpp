// Layout sections:
// - loading a 300-object section (8 properties each, its images already loaded) beside one plain
//   open, seek, read and close of the same bytes. The gap is what the record walk, the factory
//   and the property parser cost on top of the file read (aim: within 10x);
// - drawing a screen of 40 sprites, 20 texts, 10 buttons and 2 bars into an 800 x 600 image
//   beside the same Graphics calls made with precomputed arguments. The gap is what the objects
//   add on top of the drawing (aim: within 1.1x).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/LayoutSectionFixture.h"
#include "game/screens/layout/KeyNamedText.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/layout/sObjectBar.h"
#include "game/screens/layout/sSprite.h"
#include "game/screens/layout/sText.h"
#include "graphics/Graphics.h"
#include "graphics/ImageHost.h"
#include "graphics/MemoryImage.h"
#include "graphics/SysFont.h"
#include "platform/w32/crt.h"
#include "tools/makelayout/LayoutWriter.h"

namespace {

// The timed loop covers a load and the freeing of what it made, so the nodes of one round never
// pile up into the next.
void BM_LoadLayoutSection(benchmark::State& state) {
  // Called for its effect only. It stands ahead of the loop so that preparing the section is not
  // timed.
  wexo_bench::LayoutSectionFixture();
  Wexo::LayoutObjectList list;
  std::size_t nodes = 0;
  for (auto _ : state) {
    Wexo::LoadLayoutSection(wexo_bench::kLayoutSectionName, list);
    benchmark::DoNotOptimize(list.data());
    // Noted before the list is emptied, because the counters are filled in after the loop.
    nodes = list.size();
    Wexo::FreeObjectList(list);
    list.clear();
  }
  // The absolute cost of one node, which does not swing with the machine's file reads.
  state.counters["nodes"] = static_cast<double>(nodes);
  // The rate multiplies the nodes by the iterations and divides by the time, and the inversion
  // turns that into time per node: 300 nodes in a 600 us iteration show as 2 us.
  state.counters["per_node"] = benchmark::Counter(static_cast<double>(nodes),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadLayoutSection);

void BM_ReadSectionBytes(benchmark::State& state) {
  const wexo_bench::LayoutSectionFile& file = wexo_bench::LayoutSectionFixture();
  // Sized once outside the loop, so the timing holds file calls and no allocation.
  std::vector<std::uint8_t> bytes(file.size);
  for (auto _ : state) {
    std::FILE* f = plat::fopen(file.path.c_str(), "rb");
    if (f == nullptr) std::abort();
    std::fseek(f, static_cast<long>(file.offset), SEEK_SET);
    benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
  }
}
BENCHMARK(BM_ReadSectionBytes);

// Naming the bound keys in a text: a tip, and a text of many "{" closed once at its end (the
// cost per byte stays flat as the text grows).
void BM_NameBoundKeys(benchmark::State& state) {
  const auto& keys = Wexo::kNewPlayerKeys;
  // Argument 0 picks the tip. Any other argument n gives n opening braces and one closing brace,
  // so 4000 makes a text of 4001 bytes.
  const std::string text = state.range(0) == 0 ? std::string("Press {jump} to jump, hold {slink} to sneak")
                                               : std::string(static_cast<std::size_t>(state.range(0)), '{') + "}";
  for (auto _ : state) benchmark::DoNotOptimize(Wexo::NameBoundKeys(text, keys));
  // Reporting bytes makes the runs comparable: with linear cost the throughput stays level from
  // 4000 to 400000, while a rescan from each brace would cut it about a hundredfold.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_NameBoundKeys)->Arg(0)->Arg(4000)->Arg(400000);

// ---- Drawing a screen.

Wexo::DetachedImageHost gDrawHost;

// The pictures of the screen by path: a soft gradient (too many colours for the palette form),
// sized for its use.
Wexo::Image* LoadDrawImage(const std::string& path) {
  int width = 64;
  int height = 48;
  if (path == "button") {
    width = 240;  // three 80 x 40 state frames
    height = 40;
  } else if (path == "barback" || path == "barfill") {
    width = 200;
    height = 20;
  } else if (path == "knob") {
    width = 16;
    height = 24;
  }
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Each fifth diagonal is half transparent, so drawing has to blend and cannot only copy.
      std::uint32_t alpha = (x + y) % 5 == 0 ? 0x80u : 0xFFu;
      // The masks keep each value inside its own byte once the product passes 255. For x = 70, y =
      // 10 the alpha is 0x80 and the others are 280 & 255 = 24, 50 and 240, giving 0x801832F0.
      pixels[static_cast<std::size_t>(y) * width + x] =
          (alpha << 24) | (static_cast<std::uint32_t>(x * 4 & 255) << 16) |
          (static_cast<std::uint32_t>(y * 5 & 255) << 8) |
          static_cast<std::uint32_t>((x + y) * 3 & 255);
    }
  }
  auto* image = new Wexo::MemoryImage(&gDrawHost);
  image->SetPixels(pixels.data(), width, height);
  return image;
}

// The scene both drawing benchmarks share. The constructor writes a layout to a temporary file,
// loads it back through the normal loader and readies the objects for drawing. Texts and buttons
// are given the address of the font member, so a DrawScreen must stay where it was built.
struct DrawScreen {
  Wexo::SysFont font{"Arial", 10, false, false, false};
  Wexo::LayoutObjectList objects;
  Wexo::MemoryImage target{&gDrawHost};

  DrawScreen() {
    const std::string path =
        (std::filesystem::temp_directory_path() / "layout_draw_bench.dtm").string();
    Wexo::LayoutWriter writer;
    auto& root = writer.AddSection("mnDraw").Node("mnDraw", 1, 0);
    for (int i = 0; i < 40; ++i) {
      auto& sprite = root.Child("spr" + std::to_string(i), 3, 0);
      // Ten to a row: sprite 23 lands at x = 3 * 78 = 234, y = 2 * 70 = 140. The step of 78 is
      // less than the width of 80, so neighbours overlap by two pixels and the drawing order
      // shows.
      sprite.Prop("_intX", std::to_string(i % 10 * 78)).Prop("_intY", std::to_string(i / 10 * 70));
      sprite.Prop("_intWidth", "80").Prop("_intHeight", "60").Prop("_keyImg", "sprite");
      // A quarter tinted, a quarter additive, the rest plain.
      if (i % 4 == 0) sprite.Prop("_colorItemSpr", "8421631").Prop("_intAlphaSpr", "200");
      if (i % 4 == 1) sprite.Prop("_strModeDraw", "ADD");
    }
    for (int i = 0; i < 20; ++i) {
      auto& text = root.Child("txt" + std::to_string(i), 4, 0);
      text.Prop("_intX", std::to_string(i % 4 * 200));
      // Four to a row below the sprites: text 7 lands at x = 600, y = 290 + 40 = 330. The last row
      // ends at 490, above the buttons.
      text.Prop("_intY", std::to_string(290 + i / 4 * 40));
      text.Prop("_intWidth", "190").Prop("_intHeight", "40").Prop("_keyText", "txtLine");
      text.Prop("_intAlign", std::to_string(i % 3)).Prop("_colorItem", "16777215");
    }
    for (int i = 0; i < 10; ++i) {
      auto& button = root.Child("btn" + std::to_string(i), 5, 2);
      button.Prop("_intX", std::to_string(i % 5 * 160));
      button.Prop("_intY", std::to_string(500 + i / 5 * 45));
      button.Prop("_intWidth", "80").Prop("_intHeight", "40").Prop("_keyImg", "button");
      button.Prop("_keyText", "txtButton").Prop("_colorItem", "65535");
    }
    for (int i = 0; i < 2; ++i) {
      auto& bar = root.Child("bar" + std::to_string(i), 3, 1);
      // The bars cover y 250 to 270, which is inside the last row of sprites (210 to 270), so they
      // have to be drawn after them.
      bar.Prop("_intX", std::to_string(100 + i * 300)).Prop("_intY", "250");
      bar.Prop("_intWidth", "200").Prop("_intHeight", "20").Prop("_keyImg", "barfill");
      bar.Prop("_keyImgBackBar", "barback").Prop("_keyImgCenterBar", "knob");
      bar.Prop("_strTypeBar", i == 0 ? "HOR_LEFT" : "HOR_RIGHT").Prop("_floatDelta", "1");
    }
    for (const char* key : {"sprite", "barback", "barfill", "knob"}) {
      writer.AddImageEntry({{"key", key}, {"path", std::string(key) + ".png"}, {"preload", "1"},
                            {"column", "1"}, {"row", "1"}});
    }
    writer.AddImageEntry({{"key", "button"}, {"path", "button.png"}, {"preload", "1"},
                          {"column", "3"}, {"row", "1"}});
    writer.AddTextEntry({{"key", "txtLine"}, {"text", "Sound volume, music volume and the "
                                                       "window size are kept between games."}});
    writer.AddTextEntry({{"key", "txtButton"}, {"text", "Options"}});
    // This replaces the tables of the load benchmarks, which run before.
    Wexo::SetLayoutImageLoader(&LoadDrawImage);
    // The file is loaded only if it was written. A failure aborts, since a benchmark of a partial
    // screen would give misleading figures.
    if (!writer.WriteFile(path) || !Wexo::LoadLayoutFileFrom(path)) std::abort();
    Wexo::LoadPreloadImages();
    // The 73 are the root node and its 40 sprites, 20 texts, 10 buttons and 2 bars.
    if (!Wexo::LoadLayoutSection("mnDraw", objects) || objects.size() != 73) std::abort();
    std::filesystem::remove(path);
    // Runs at normal exit. The screen itself is never deleted, so its objects are still there at
    // that point.
    std::atexit([] { Wexo::FreeLayoutFile(); });
    for (Wexo::sObject* object : objects) {
      object->SetListener(nullptr);  // a button takes its frames here
      if (auto* text = dynamic_cast<Wexo::sText*>(object)) text->SetFont(&font);
      if (auto* button = dynamic_cast<Wexo::sObjButton*>(object)) button->SetFont(&font);
      if (auto* bar = dynamic_cast<Wexo::sObjectBar*>(object)) {
        // The bars are set and updated once here and never in the timed loops, so each frame draws
        // them in the same state.
        bar->SetValue(0.5f);
        bar->Update(1);
      }
    }
    // Frame copies 800 * 600 pixels out of this image, so the two sizes must change together.
    target.Create(800, 600);
  }
};

// Built on the first call and kept until the process ends. Building it late matters, because the
// constructor replaces the layout tables that the load benchmarks use.
DrawScreen& Screen() {
  static DrawScreen* screen = new DrawScreen();
  return *screen;
}

// The screen and the Graphics are made before the loop. The target is not cleared between
// iterations, here or in the direct benchmark, so both measure drawing alone.
void BM_DrawLayoutObjects(benchmark::State& state) {
  DrawScreen& screen = Screen();
  Wexo::Graphics g(&screen.target);
  for (auto _ : state) {
    for (Wexo::sObject* object : screen.objects) object->Draw(&g);
  }
}
BENCHMARK(BM_DrawLayoutObjects);

// The calls the objects make, with their arguments worked out once.
struct SpriteCall {
  Wexo::Image* image;
  Wexo::Rect dest;
  Wexo::Rect src;
  Wexo::Color color;
  bool tinted;
  bool additive;
};
struct TextCall {
  // Points into the text object, so the call is good only while that object lives and keeps its
  // text.
  const std::string* text;
  Wexo::Rect rect;
  Wexo::Color color;
  int lineSpacing;
  int align;
};
struct ButtonCall {
  Wexo::Image* image;
  Wexo::Rect dest;
  Wexo::Rect frame;
  const std::string* caption;
  Wexo::Color color;
  int x;
  int y;
};
struct BarCall {
  Wexo::Image* back;
  Wexo::Image* fill;
  Wexo::Image* knob;
  int x;
  int y;
  // The place on the screen where the filled part goes, while fillRect is the part cut from the
  // fill picture.
  int fillX;
  int fillY;
  Wexo::Rect fillRect;
  int knobX;
  int knobY;
};

// Grouped by kind, in the order the constructor adds the objects. DrawDirect depends on that order
// where bars lie over sprites.
struct DirectCalls {
  std::vector<SpriteCall> sprites;
  std::vector<TextCall> texts;
  std::vector<ButtonCall> buttons;
  std::vector<BarCall> bars;
};

// Reads the finished state of each object and turns it into plain arguments, so that DrawDirect
// has no layout left to work out. Image pointers and strings are borrowed from the screen's
// objects.
DirectCalls WorkOutCalls(DrawScreen& screen) {
  DirectCalls calls;
  // The bars place their knobs while they draw.
  {
    Wexo::Graphics scratch(&screen.target);
    for (Wexo::sObject* object : screen.objects) object->Draw(&scratch);
  }
  for (Wexo::sObject* object : screen.objects) {
    // An object goes to the first branch that matches. Testing for bars ahead of sprites means a
    // bar can never be counted as a sprite, whatever the classes share.
    if (auto* bar = dynamic_cast<Wexo::sObjectBar*>(object)) {
      calls.bars.push_back({bar->mBackImage, bar->mImage, bar->mKnobImage, bar->mX, bar->mY,
                            bar->mX + bar->mFill.mX, bar->mY + bar->mFill.mY, bar->mFill,
                            bar->mKnob.mX, bar->mKnob.mY});
    } else if (auto* sprite = dynamic_cast<Wexo::sSprite*>(object)) {
      Wexo::Image* image = sprite->mImage;
      const Wexo::Color& c = sprite->mColor;
      // Full white at full alpha leaves a picture unchanged, so only a colour with some channel
      // other than 255 needs the tint calls.
      bool tinted = c.mRed != 255 || c.mGreen != 255 || c.mBlue != 255 || c.mAlpha != 255;
      calls.sprites.push_back(
          {image, Wexo::Rect(sprite->mX, sprite->mY, sprite->mWidth, sprite->mHeight),
           Wexo::Rect(0, 0, image->GetWidth(), image->GetHeight()), c, tinted,
           sprite->mDrawMode == "ADD"});
    } else if (auto* text = dynamic_cast<Wexo::sText*>(object)) {
      calls.texts.push_back({&text->mText,
                             Wexo::Rect(text->mX, text->mY, text->mWidth, text->mHeight),
                             text->mColor, text->mLineSpacing, text->mAlign});
    } else if (auto* button = dynamic_cast<Wexo::sObjButton*>(object)) {
      int ascent = screen.font.GetAscent();
      // Centres the caption: a button at 160, 80 wide, with a caption of 50 gives 160 + 15 = 175.
      // For a caption wider than the button the shift rounds down where a division would round
      // towards zero, which can move it by a pixel.
      int x = button->mX + ((button->mWidth - screen.font.StringWidth(button->mCaption)) >> 1);
      // The baseline for a vertically centred caption: with an ascent of 12 and a height of 40 it
      // is (12 + 40 - 2 - 1) >> 1 = 24 below the top of the button.
      int y = button->mY + ((ascent + button->mHeight - ascent / 6 - 1) >> 1);
      calls.buttons.push_back({button->mImage,
                               Wexo::Rect(button->mX, button->mY, button->mWidth, button->mHeight),
                               button->mFrames[Wexo::sObjButton::kNormal], &button->mCaption,
                               button->mCaptionColor, x, y});
    }
  }
  // The root node matches none of the branches, so 72 of the 73 objects become calls. Another
  // count would mean that the two sides draw different amounts.
  if (calls.sprites.size() != 40 || calls.texts.size() != 20 || calls.buttons.size() != 10 ||
      calls.bars.size() != 2) {
    std::abort();
  }
  return calls;
}

// Tint and draw mode are put back after each sprite that changed them, or the next picture would
// inherit them. Font and colour are set again for each text and button to keep the number of calls
// like that of the objects.
void DrawDirect(Wexo::Graphics& g, const DirectCalls& calls, Wexo::Font* font) {
  for (const SpriteCall& c : calls.sprites) {
    if (c.tinted) {
      g.SetTintImages(true);
      g.SetColor(c.color);
    }
    if (c.additive) g.SetDrawMode(1);
    g.DrawImage(c.image, c.dest, c.src);
    if (c.tinted) g.SetTintImages(false);
    if (c.additive) g.SetDrawMode(0);
  }
  for (const TextCall& c : calls.texts) {
    g.SetFont(font);
    g.SetColor(c.color);
    g.DrawFlowedText(*c.text, c.rect, c.lineSpacing, c.align);
  }
  for (const ButtonCall& c : calls.buttons) {
    g.DrawImage(c.image, c.dest, c.frame);
    g.SetFont(font);
    g.SetColor(c.color);
    g.DrawString(*c.caption, c.x, c.y);
  }
  for (const BarCall& c : calls.bars) {
    // Back, then fill, then knob, so that each lies on top of the one before.
    g.DrawImage(c.back, c.x, c.y);
    g.DrawImage(c.fill, c.fillX, c.fillY, c.fillRect);
    g.DrawImage(c.knob, c.knobX, c.knobY);
  }
}

// The pixels of one frame drawn by draw into the cleared target.
template <typename Draw>
std::vector<std::uint32_t> Frame(DrawScreen& screen, Draw draw) {
  // Blended pixels depend on what lies beneath, so without clearing the second frame would differ
  // from the first even for equal calls.
  screen.target.Clear();
  Wexo::Graphics g(&screen.target);
  draw(g);
  const std::uint32_t* bits = screen.target.mBits;
  // A copy, because the next frame is drawn into the same image.
  return std::vector<std::uint32_t>(bits, bits + 800 * 600);
}

// Works out the calls and checks them against the objects pixel by pixel before any timing starts.
void BM_DrawSameCallsDirect(benchmark::State& state) {
  DrawScreen& screen = Screen();
  const DirectCalls calls = WorkOutCalls(screen);
  // The comparison holds only while both sides draw the same frame.
  auto byObjects = Frame(screen, [&](Wexo::Graphics& g) {
    for (Wexo::sObject* object : screen.objects) object->Draw(&g);
  });
  auto direct = Frame(screen, [&](Wexo::Graphics& g) { DrawDirect(g, calls, &screen.font); });
  if (byObjects != direct) {
    state.SkipWithError("the direct calls draw another frame than the objects");
    // Leaves before the timed loop, so a mismatch is reported as an error and no time is given.
    return;
  }
  Wexo::Graphics g(&screen.target);
  for (auto _ : state) DrawDirect(g, calls, &screen.font);
}
BENCHMARK(BM_DrawSameCallsDirect);

}  // namespace

// Benchmarks run in the order they are registered, which puts the load benchmarks before the first
// call of Screen.
BENCHMARK_MAIN();
