// The layout file's image and text entries that follow from the rest of the data: the pictures
// the code looks up by key (drawn here and written as PNG files under "data/images/", named
// without extension in the table), and a name for every level of the world map.

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/makelayout/LayoutWriter.h"
#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SampleData.h"

namespace {

using samplegen::Picture;

// A soft round spot of the colour fading out to the edge.
Picture Spot(int size, std::uint32_t argb) {
  Picture picture(size, size);
  const float c = static_cast<float>(size) / 2.0f;
  for (int ring = 8; ring >= 1; --ring) {
    const float r = c * static_cast<float>(ring) / 8.0f;
    picture.FillCircle(c, c, r, samplegen::WithAlpha(argb, static_cast<std::uint32_t>(32 + (8 - ring) * 24)));
  }
  return picture;
}

// A ring: a bubble's rim with a bright fleck.
Picture Bubble(int size) {
  Picture picture(size, size);
  const float c = static_cast<float>(size) / 2.0f;
  picture.FillCircle(c, c, c - 1, 0x60A0D8F0u);
  picture.FillCircle(c, c, c - 3, 0x2080C0E0u);
  picture.FillCircle(c * 0.7f, c * 0.7f, c * 0.25f, 0xE0FFFFFFu);
  return picture;
}

// A chunk with five corners, turned by `turn`: rocks and splinters.
Picture Chunk(int size, std::uint32_t argb, int turn) {
  Picture picture(size, size);
  std::vector<samplegen::Point> points;
  const float c = static_cast<float>(size) / 2.0f;
  for (int i = 0; i < 5; ++i) {
    const float a = static_cast<float>(i) * 1.2566f + static_cast<float>(turn) * 0.4f;
    const float r = c * (0.6f + 0.3f * static_cast<float>((i + turn) % 3) / 2.0f);
    points.emplace_back(c + r * std::cos(a), c + r * std::sin(a));
  }
  picture.FillPolygon(points, argb);
  return picture;
}

// A five-pointed star.
Picture Star(int size, std::uint32_t argb) {
  Picture picture(size, size);
  std::vector<samplegen::Point> points;
  const float c = static_cast<float>(size) / 2.0f;
  for (int i = 0; i < 10; ++i) {
    const float a = static_cast<float>(i) * 0.6283f - 1.5708f;
    const float r = i % 2 == 0 ? c - 1 : c * 0.45f;
    points.emplace_back(c + r * std::cos(a), c + r * std::sin(a));
  }
  picture.FillPolygon(points, argb);
  return picture;
}

// A star inside a dark rim, so that it stands out of a pale sky as well as a dark one.
Picture OutlinedStar(int size, std::uint32_t argb) {
  Picture picture = Star(size, 0xFF101828u);
  Picture inner = Star(size - 6, argb);
  picture.Paste(inner, 3, 3);
  return picture;
}

// A plate with a border: the shop's state marks and small goods.
Picture Plate(int w, int h, std::uint32_t fill, std::uint32_t edge) {
  Picture picture(w, h, edge);
  picture.FillRect(3, 3, w - 6, h - 6, fill);
  return picture;
}

// The pointer's arrow. The display draws a cursor picture centred on the pointer, so the
// arrow's tip, where a click lands, is the picture's middle pixel: the arrow fills the lower
// right quarter of a square of `size`.
Picture Arrow(int size) {
  Picture picture(size, size);
  const float o = static_cast<float>(size / 2 - 1);
  picture.FillPolygon({{o + 1, o + 1}, {o + 1, o + 22}, {o + 7, o + 16}, {o + 12, o + 26}, {o + 16, o + 24},
                       {o + 11, o + 15}, {o + 19, o + 15}},
                      0xFF202020u);
  picture.FillPolygon({{o + 3, o + 5}, {o + 3, o + 18}, {o + 7, o + 14}, {o + 12, o + 23}, {o + 13, o + 22},
                       {o + 9, o + 13}, {o + 15, o + 13}},
                      0xFFF8F8F8u);
  return picture;
}

// The world map's arrow at an edge of the view, where the pointer scrolls the map: a wooden
// plank pointing right along the road, sharp at its tip, nothing like the pointer's arrow.
Picture RoadArrow(int w, int h) {
  Picture picture(w, h);
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  const float neck = fw * 0.55f;
  picture.FillPolygon({{0, fh * 0.28f}, {neck, fh * 0.28f}, {neck, 0}, {fw, fh / 2}, {neck, fh}, {neck, fh * 0.72f},
                       {0, fh * 0.72f}},
                      0xFF3A2410u);
  picture.FillPolygon({{2, fh * 0.36f}, {neck + 2, fh * 0.36f}, {neck + 2, fh * 0.14f}, {fw - 4, fh / 2},
                       {neck + 2, fh * 0.86f}, {neck + 2, fh * 0.64f}, {2, fh * 0.64f}},
                      0xFFD89A4Au);
  return picture;
}

// A tuft of grass: blades rising from the picture's bottom edge to pointed tips.
Picture GrassTuft(int w, int h) {
  Picture picture(w, h);
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  struct Blade {
    float root, tipX, tipY;
    std::uint32_t argb;
  };
  const Blade blades[] = {{0.35f, 0.05f, 0.30f, 0xFF3E7A30u},
                          {0.70f, 0.95f, 0.20f, 0xFF4A8E3Cu},
                          {0.50f, 0.55f, 0.00f, 0xFF62B050u}};
  for (const Blade& b : blades) {
    picture.FillPolygon({{b.root * fw - fw * 0.2f, fh}, {b.tipX * fw, b.tipY * fh}, {b.root * fw + fw * 0.2f, fh}},
                        b.argb);
  }
  return picture;
}

// A loading bar's trough and its fill, as large as the bar.
Picture LoadTrough(int w, int h) {
  Picture picture(w, h, 0xFF0C1220u);
  picture.FillRect(1, 1, w - 2, h - 2, 0xFF2A3448u);
  return picture;
}

Picture LoadFill(int w, int h) {
  Picture picture(w, h);
  picture.FillRect(1, 1, w - 2, h - 2, 0xFF60B0F0u);
  picture.FillRect(1, 1, w - 2, h / 3, 0xFFA0D8FFu);
  return picture;
}

Picture Ray(int w, int h) {
  Picture picture(w, h);
  for (int x = 0; x < w; ++x) {
    const float t = 1.0f - std::fabs(static_cast<float>(x) * 2.0f / static_cast<float>(w - 1) - 1.0f);
    picture.FillRect(x, 0, 1, h, samplegen::WithAlpha(0xFFFFF0C0u, static_cast<std::uint32_t>(t * 200)));
  }
  return picture;
}

// A screen's backdrop: the night sky of the menus, dark hills along the bottom and a few stars,
// so that every frame of a screen starts from a whole picture.
Picture Backdrop(std::uint32_t top, std::uint32_t bottom, std::uint32_t hills) {
  Picture picture(800, 600);
  picture.VerticalGradient(top, bottom);
  for (int i = 0; i < 40; ++i) {
    const float x = static_cast<float>((i * 173) % 800);
    const float y = static_cast<float>((i * 97) % 380);
    picture.FillCircle(x, y, 1.0f + static_cast<float>(i % 3) * 0.5f, samplegen::WithAlpha(0xFFFFFFE0u, 80 + (i % 4) * 40));
  }
  for (int i = 0; i < 5; ++i) {
    const float cx = 40.0f + 190.0f * static_cast<float>(i);
    picture.FillEllipse(cx, 560.0f + 20.0f * static_cast<float>(i % 2), 200.0f, 90.0f, hills);
  }
  return picture;
}

// A dialog's plate: a dark, slightly see-through body inside a light rim.
Picture Panel(int w, int h) {
  Picture picture(w, h);
  picture.FillRect(0, 0, w, h, 0xF0A0B4D0u);
  picture.FillRect(3, 3, w - 6, h - 6, 0xE81C2438u);
  return picture;
}

// A button's sheet: `columns` frames of w x h side by side, in the order the button takes them:
// normal, hover, pressed, with a disabled frame first in a four-column sheet (two columns:
// normal, then hover and pressed alike). Under the pointer the body and its rim light up, so a
// hovered button is told from its neighbours at a glance.
Picture ButtonSheet(int columns, int w, int h) {
  struct Look {
    std::uint32_t rim, fill;
  };
  const Look normal{0xFF7088B0u, 0xFF35507Au}, hover{0xFFE0ECFFu, 0xFF4A74A8u}, pressed{0xFFA0B4D0u, 0xFF283C5Cu},
      disabled{0xFF404040u, 0xFF5A5A5Au};
  const std::vector<Look> frames = columns == 4 ? std::vector<Look>{disabled, normal, hover, pressed}
                                                : std::vector<Look>{normal, hover, pressed};
  Picture picture(columns * w, h);
  for (int i = 0; i < columns; ++i) {
    const Look& look = frames[static_cast<std::size_t>(i) % frames.size()];
    picture.FillRect(i * w, 0, w, h, look.rim);
    picture.FillRect(i * w + 2, 2, w - 4, h - 4, look.fill);
  }
  return picture;
}

// A slider's pictures, as tall as its row so that a press anywhere on the row takes it: the
// trough, the fill shown up to the value, and the knob.
Picture BarTrough(int w, int h) {
  Picture picture(w, h);
  picture.FillRect(0, h / 2 - 6, w, 12, 0xFF101820u);
  picture.FillRect(2, h / 2 - 4, w - 4, 8, 0xFF2A3448u);
  return picture;
}

Picture BarFill(int w, int h) {
  Picture picture(w, h);
  picture.FillRect(2, h / 2 - 4, w - 4, 8, 0xFF60B0F0u);
  return picture;
}

// A check box's two frames, unchecked and checked, each as large as the node: the box at the
// left end and, checked, a tick in it.
Picture CheckSheet(int w, int h) {
  Picture picture(2 * w, h);
  const int side = h - 8;
  for (int i = 0; i < 2; ++i) {
    picture.FillRect(i * w + 4, 4, side, side, 0xFFA0B4D0u);
    picture.FillRect(i * w + 6, 6, side - 4, side - 4, 0xFF1C2438u);
  }
  const float left = static_cast<float>(w + 4);
  const float s = static_cast<float>(side);
  picture.Line(left + s * 0.22f, 4 + s * 0.52f, left + s * 0.42f, 4 + s * 0.74f, 3.0f, 0xFF70E070u);
  picture.Line(left + s * 0.42f, 4 + s * 0.74f, left + s * 0.8f, 4 + s * 0.26f, 3.0f, 0xFF70E070u);
  return picture;
}

// Cels of a growing ring for the animated sprite, side by side.
Picture PulseCels(int cels, int size) {
  Picture picture(cels * size, size);
  const float c = static_cast<float>(size) / 2.0f;
  for (int i = 0; i < cels; ++i) {
    const float r = c * static_cast<float>(i + 2) / static_cast<float>(cels + 1);
    picture.FillCircle(static_cast<float>(i * size) + c, c, r, 0xC0FFE080u);
  }
  return picture;
}

struct ImageEntry {
  std::string key;
  Picture picture;
  // Shown by several screens: loaded once at the start.
  bool preload;
  // Frames side by side: button sheets and animated cels.
  int columns;
};

std::vector<ImageEntry> ImageEntries() {
  std::vector<ImageEntry> entries;
  auto add = [&](const std::string& key, Picture picture, bool preload = false, int columns = 1) {
    entries.push_back({key, std::move(picture), preload, columns});
  };
  add("cursor", Arrow(64), true);
  // Screen backdrops and dialog plates, named by the layout's sections.
  add("back_menu", Backdrop(0xFF141C3Cu, 0xFF3A3060u, 0xFF101828u), true);
  add("back_night", Backdrop(0xFF04060Cu, 0xFF101830u, 0xFF080C14u));
  // The level-loading screen's picture of each world track (the player's current one shows).
  const std::uint32_t trackSkies[][3] = {{0xFF3C78C8u, 0xFFA8D8F0u, 0xFF3C8A3Cu},
                                         {0xFFC88A3Cu, 0xFFF0D8A0u, 0xFFB08040u},
                                         {0xFF6A8CB4u, 0xFFE0ECF8u, 0xFFD0DCE8u},
                                         {0xFF285A3Cu, 0xFF78A878u, 0xFF1E4628u},
                                         {0xFF140C2Cu, 0xFF503070u, 0xFF281838u}};
  for (int i = 0; i < 5; ++i) {
    add("loading" + std::to_string(i + 1), Backdrop(trackSkies[i][0], trackSkies[i][1], trackSkies[i][2]));
  }
  // Plates under the level-loading screen's texts: each track's picture is light somewhere, and
  // white letters stay readable on every one of them.
  add("load_plate_title", Panel(300, 52));
  add("load_plate", Panel(440, 124));
  add("load_tip_plate", Panel(490, 140));
  add("panel_small", Panel(440, 240), true);
  // The dialogs over the main menu and the players list: wide enough to hide the list's side
  // buttons wholly.
  add("panel_medium", Panel(480, 300), true);
  // The options and the dialogs over them: they cover the in-game menu's band and a level's
  // result below them, so no strip of either shows around them.
  add("panel_wide", Panel(600, 480), true);
  add("panel_tall", Panel(460, 420), true);
  add("panel_large", Panel(600, 420), true);
  // The in-game menu's band across the top of the view, under the display's counters: the level
  // around the hero shows through below it, and over a level's result it ends above the result.
  add("panel_band", Panel(600, 48), true);
  // The players dialog's box around its list.
  add("list_box", Plate(312, 212, 0xFF101624u, 0xFF7088A8u));
  // The name field's box, around the longest name and its caret.
  add("field_box", Plate(320, 42, 0xFF101624u, 0xFF7088A8u));
  add("bubble_big", Bubble(32));
  add("bubble_small", Bubble(12));
  add("bomb_dust", Spot(32, 0xFF8A7A6Au));
  add("bomb_spark", Spot(16, 0xFFFFD060u));
  add("bomb_cloud", Spot(64, 0xFF909090u));
  add("dark_bomb_spark", Spot(16, 0xFF603020u));
  const std::uint32_t stones[] = {0xFF7A7064u, 0xFF8A8070u, 0xFF6A6258u, 0xFF958A7Au, 0xFF5E5850u};
  for (int i = 0; i < 5; ++i) add("rocks" + std::to_string(i + 1), Chunk(16, stones[i], i));
  for (int i = 0; i < 3; ++i) add("wood" + std::to_string(i + 1), Chunk(16, 0xFF8A5A2Au, i + 2));
  add("ray", Ray(32, 128));
  add("firework_spark", Spot(16, 0xFFFFE0A0u));
  add("rocket_spark", Spot(16, 0xFFFF9040u));
  add("glow_spot", Spot(64, 0xFFFFFFE0u));
  add("fall_star", Star(24, 0xFFFFE060u));
  add("bonus_glow", Spot(64, 0xFFFFF0A0u));
  add("stats-star", Star(32, 0xFFFFD040u), true);
  add("shop_green", Plate(48, 48, 0xFF40A040u, 0xFF205020u), true);
  add("shop_red", Plate(48, 48, 0xFFC04040u, 0xFF602020u), true);
  add("shop_gray", Plate(48, 48, 0xFF909090u, 0xFF484848u), true);
  const char* goods[] = {"home", "land", "ship", "veran"};
  const std::uint32_t colours[] = {0xFFC08050u, 0xFF60A050u, 0xFF5080C0u, 0xFFB070C0u};
  for (int g = 0; g < 4; ++g) {
    for (int i = 1; i <= 5; ++i) {
      char key[32];
      std::snprintf(key, sizeof key, "small_%s%02d", goods[g], i);
      Picture picture = Plate(40, 40, colours[g], 0xFF303030u);
      picture.FillCircle(20, 20, 3.0f * static_cast<float>(i), 0xC0FFFFFFu);
      add(key, std::move(picture));
    }
  }
  // The plate under a level's tip (data/tutorial/tutorial.ini): text and picture with a margin.
  add("tip_plate", Plate(490, 140, 0xC8141C2Cu, 0xE0506880u));
  // The level screen's display, named in "data/game_menu.ini".
  add("hud_time_plate", Plate(160, 40, 0xC0203040u, 0xFF6080A0u));
  add("hud_item_plate", Plate(160, 40, 0xC0203040u, 0xFF6080A0u));
  add("hud_star_plate", Plate(100, 40, 0xC0302810u, 0xFFC0A040u));
  add("hud_bonus_plate", Plate(48, 48, 0xC0202020u, 0xFF808080u));
  add("hud_life", Spot(32, 0xFFE04040u));
  add("hud_scores", Spot(32, 0xFFF0C040u));
  add("hud_level", OutlinedStar(32, 0xFF80C0F0u));
  add("hud_hit", Star(24, 0xFFE06060u));
  add("hud_oxygen_bar", Plate(200, 12, 0xFF60C0F0u, 0xFF3080C0u));
  add("hud_oxygen_back", Plate(208, 20, 0xC0101820u, 0xFF405060u));
  // Button sheets: the main menu's four frames and three (normal, hover, pressed) for every
  // other button, one sheet per size so that rims stay even. Several live screens and dialogs
  // show them at once: loaded once.
  add("btn_sheet4", ButtonSheet(4, 160, 36), true, 4);
  const int buttonSizes[][2] = {{70, 30}, {90, 30}, {120, 30}, {120, 40}, {140, 36}, {160, 36}, {180, 30}, {200, 40}, {320, 36}};
  for (const auto& size : buttonSizes) {
    add("button_" + std::to_string(size[0]) + "x" + std::to_string(size[1]), ButtonSheet(3, size[0], size[1]), true, 3);
  }
  // The options' sliders and check boxes, sized as their nodes.
  add("bar_trough", BarTrough(200, 30));
  add("bar_fill", BarFill(200, 30));
  add("bar_knob", Plate(14, 26, 0xFFE0E8F0u, 0xFF506070u));
  add("check_box", CheckSheet(180, 30), false, 2);
  // The bars of both loading screens.
  add("load_trough", LoadTrough(400, 16));
  add("load_fill", LoadFill(400, 16));
  // The effect sprites of the main menu and the world map.
  add("fx_leaf", Chunk(24, 0xFF50A040u, 1));
  add("fx_cloud", Spot(64, 0xFFF0F4F8u));
  add("fx_grass", GrassTuft(16, 48));
  add("fx_eyes", Spot(16, 0xFFFFFF80u));
  add("fx_pulse", PulseCels(4, 32), false, 4);
  add("fx_water_mask", Plate(64, 32, 0xFFFFFFFFu, 0xFFC0C0C0u));
  add("fx_water_texture", Spot(32, 0xFF4080C0u));
  add("fx_caustic", Spot(64, 0xFF80C0FFu));
  add("fx_wave", Plate(64, 16, 0xFF3070B0u, 0xFF205080u));
  add("fx_fish", Chunk(20, 0xFFE08030u, 3));
  add("fx_fish_gloss", Spot(8, 0xFFFFFFFFu));
  add("fx_fish_shadow", Spot(20, 0xFF000000u));
  add("fx_arrow", RoadArrow(40, 28));
  return entries;
}

// Invented names of the tracks; a level is called by its track's name and its number.
const char* const kTrackNames[] = {"Meadow", "Brook", "Ridge", "Dunes", "Harbor"};

}  // namespace

bool AddSampleTables(Wexo::LayoutWriter& writer, const std::string& folder, const samplegen::Writer& write) {
  bool ok = true;
  for (const ImageEntry& entry : ImageEntries()) {
    const samplegen::Bytes png = entry.picture.Png();
    if (png.empty()) {
      std::fprintf(stderr, "samplegen: cannot encode the picture \"%s\"\n", entry.key.c_str());
      return false;
    }
    ok = write(folder + "/data/images/" + entry.key + ".png", png) && ok;
    writer.AddImageEntry({{"key", entry.key},
                          {"path", "data\\images\\" + entry.key},
                          {"preload", entry.preload ? "1" : "0"},
                          {"column", std::to_string(entry.columns)},
                          {"row", "1"}});
  }
  for (int track = 0; track < samplegen::kTrackCount; ++track) {
    for (int level = 0; level < samplegen::kTrackLengths[track]; ++level) {
      char key[16];
      std::snprintf(key, sizeof key, "map%d-%d", track + 1, level + 1);
      writer.AddTextEntry({{"key", key}, {"text", std::string(kTrackNames[track]) + " " + std::to_string(level + 1)}});
    }
  }
  for (const samplegen::TutorialPageText& page : samplegen::kTutorialPages) {
    writer.AddTextEntry({{"key", page.name}, {"text", page.text}});
  }
  return ok;
}
