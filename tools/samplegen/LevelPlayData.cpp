// The level play screen's sample data: the heads-up display's positions and fonts in
// "data/game_menu.ini" and the tutorial plate of levels and of the level-loading screen in
// "data/tutorial/tutorial.ini" with the pages of the jump tip and of the tutorial signs. The
// display's pictures are keys of the layout's image table (TableData.cpp).

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SampleData.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using samplegen::Writer;

// The air meter stands in the display's bottom row, between the hearts (five at most, ending at
// x 340) and the star plate: mid-screen it hid the hero's head at the surface and what swims
// there. The level's number is drawn outlined beside an outlined star: the display stands on
// every track's sky, pale ones included. The clock and the item count stand between the level's
// number and the screen's "Menu" button, which is drawn over the display.
const char kHudIni[] =
    "[condition]\n"
    "text_x = 540\ntext_y = 30\ntime_x = 540\ntime_y = 30\nitem_x = 540\nitem_y = 74\n"
    "text_font = FONT_GENERAL\n"
    "time_plate_x = 520\ntime_plate_y = 4\nitem_plate_x = 520\nitem_plate_y = 48\n"
    "plate_x = 520\nplate_y = 4\ntime_plate = hud_time_plate\nitem_plate = hud_item_plate\n"
    "[star]\n"
    "plate_x = 700\nplate_y = 560\nplate = hud_star_plate\nfont = FONT_GENERAL\ntext_x = 780\ntext_y = 585\n"
    "[life]\n"
    "icon_x = 20\nicon_y = 550\nicon_image = hud_life\ntext_x = 60\ntext_y = 585\ntext_font = FONT_GENERAL\n"
    "[scores]\n"
    "icon_x = 20\nicon_y = 10\nicon_image = hud_scores\ntext_x = 60\ntext_y = 35\ntext_font = FONT_STAGE\n"
    "[hit]\n"
    "x = 200\ny = 560\nspace = 4\nimage = hud_hit\n"
    "[level]\n"
    "icon_x = 360\nicon_y = 10\nicon_image = hud_level\ntext_x = 440\ntext_y = 35\ntext_font = FONT_MESSAGE\n"
    "[oxygen]\n"
    "bar_x = 444\nbar_y = 570\nback_x = 440\nback_y = 566\nbar_image = hud_oxygen_bar\nback_image = hud_oxygen_back\n"
    "[bonus]\n"
    "x = 20\ny = 80\nstep = 48\nplate_x = 0\nplate_y = 0\nplate_image = hud_bonus_plate\nfont_x = 60\nfont_y = 30\n"
    "font = FONT_GENERAL\nicon_x = 0\nicon_y = 0\nicon_sx = 40\nicon_sy = 40\n";

// The page's picture (160 x 120) is centred on image_x and image_y: in the plate's right corner,
// 10 px from its top, bottom and side, as in a frame (the plates are 490 x 140); the text keeps
// clear of it. In a level the tip lies on a dark plate of its own (below the level's star, above
// the air meter), so that its white text reads over any sky, a pale sun included; on the
// level-loading screen too, as each track's picture is light somewhere.
const char kTutorialIni[] =
    "[main]\n"
    "plate_x = 200\nplate_y = 44\nplate_image = tip_plate\ntext_x = 20\ntext_y = 30\n"
    "text_size_x = 290\ntext_size_y = 80\nimage_x = 400\nimage_y = 70\nfont = FONT_TUTORIAL\n"
    "[tips]\n"
    "plate_x = 155\nplate_y = 300\nplate_image = load_tip_plate\ntext_x = 20\ntext_y = 30\ntext_size_x = 290\ntext_size_y = 80\n"
    "image_x = 400\nimage_y = 70\nfont = FONT_TUTORIAL\n";

Bytes TextBytes(const char* text) { return Bytes(text, text + std::char_traits<char>::length(text)); }

constexpr std::uint32_t kInk = 0xFF3050A0u;

// A dotted path from (x, y) to (x + dx, y + dy), bowed up by `bulge` / 4 at its middle: a jump.
void Arc(samplegen::Picture& page, float x, float y, float dx, float dy, float bulge, int dots, float r) {
  for (int i = 0; i <= dots; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(dots);
    page.FillCircle(x + dx * t, y + dy * t - bulge * t * (1.0f - t), r, kInk);
  }
}

// The page of a tip: a light sheet with a blue drawing of what the tip says.
samplegen::Picture TipPage(const std::string& name) {
  samplegen::Picture page(160, 120);
  page.VerticalGradient(0xFFE8E0C8u, 0xFFC8C0A8u);
  if (name == "tu_jump") {
    // The hero's path as an arc over a block.
    page.FillRect(60, 80, 40, 40, 0xFF6A4A2Au);
    Arc(page, 20, 100, 120, 0, 256, 12, 3);
  } else if (name == "tu_run") {
    // An arrow to the right towards a gate.
    page.FillPolygon({{20, 54}, {100, 54}, {100, 40}, {124, 60}, {100, 80}, {100, 66}, {20, 66}}, kInk);
    page.FillRect(130, 30, 20, 60, 0xFF6A4A2Au);
  } else if (name == "tu_climb") {
    // A ladder with a dot at its middle rung.
    page.FillRect(60, 10, 6, 100, 0xFF6A4A2Au);
    page.FillRect(94, 10, 6, 100, 0xFF6A4A2Au);
    for (int y = 20; y < 110; y += 18) page.FillRect(60, y, 40, 4, 0xFF6A4A2Au);
    page.FillCircle(80, 60, 8, kInk);
  } else if (name == "tu_lift") {
    // A pit between two banks, an arrow across it, and the lift with the hero on it stopped level
    // with the far bank, where it started faint by the near one.
    page.FillRect(0, 80, 30, 40, 0xFF6A4A2Au);
    page.FillRect(130, 80, 30, 40, 0xFF6A4A2Au);
    page.FillRect(32, 88, 44, 8, 0xFFC4C8D0u);
    page.FillRect(84, 80, 44, 8, 0xFF808890u);
    page.FillCircle(106, 70, 8, kInk);
    page.FillPolygon({{40, 36}, {104, 36}, {104, 26}, {124, 42}, {104, 58}, {104, 48}, {40, 48}}, kInk);
  } else if (name == "tu_swim") {
    // A pool with air bubbles, the hero under water and an arrow up out of it.
    page.FillRect(0, 50, 160, 70, 0xFF4080C0u);
    page.FillRect(0, 46, 30, 74, 0xFF6A4A2Au);
    page.FillRect(130, 40, 30, 80, 0xFF6A4A2Au);
    page.FillCircle(70, 90, 8, kInk);
    for (int i = 0; i < 3; ++i) page.FillCircle(82.0f + 6.0f * i, 76.0f - 12.0f * i, 3, 0xFFE0F0FFu);
    page.FillPolygon({{96, 100}, {114, 52}, {104, 50}, {124, 28}, {130, 58}, {120, 56}, {104, 102}}, kInk);
  } else if (name == "tu_slink") {
    // A low tunnel of earth with the hero creeping under it and an arrow through it.
    page.FillRect(0, 96, 160, 24, 0xFF6A4A2Au);
    page.FillRect(40, 20, 120, 56, 0xFF6A4A2Au);
    page.FillEllipse(24, 88, 14, 8, kInk);
    page.FillPolygon({{50, 82}, {120, 82}, {120, 76}, {136, 86}, {120, 94}, {120, 88}, {50, 88}}, kInk);
  } else if (name == "tu_press") {
    // A heavy press high over the way, a clock and the hero waiting before it.
    page.FillRect(0, 100, 160, 20, 0xFF6A4A2Au);
    page.FillRect(84, 0, 8, 20, 0xFF505058u);
    page.FillRect(64, 20, 48, 34, 0xFF707880u);
    for (int x = 66; x < 112; x += 8) {
      const float left = static_cast<float>(x);
      page.FillPolygon({{left, 54}, {left + 8, 54}, {left + 4, 62}}, 0xFF505058u);
    }
    page.FillCircle(30, 90, 8, kInk);
    page.FillCircle(30, 40, 14, 0xFFF0F0F0u);
    page.FillRect(29, 28, 3, 13, kInk);
    page.FillRect(29, 39, 10, 3, kInk);
  } else if (name == "tu_roll") {
    // A boulder rolling at the hero, who jumps it.
    page.FillRect(0, 100, 160, 20, 0xFF6A4A2Au);
    // The boulder as the levels draw it: red-brown in a black rim.
    page.FillCircle(110, 84, 16, 0xFF180C06u);
    page.FillCircle(110, 84, 13, 0xFFBE562Cu);
    page.FillPolygon({{156, 70}, {140, 70}, {140, 64}, {128, 74}, {140, 84}, {140, 78}, {156, 78}}, 0xFF505058u);
    page.FillCircle(50, 50, 8, kInk);
    Arc(page, 20, 96, 80, 0, 160, 8, 2);
  } else if (name == "tu_turn") {
    // A turning pad with the way it turns, and the hero thrown up and ahead off it.
    page.FillRect(0, 100, 40, 20, 0xFF6A4A2Au);
    page.FillRect(120, 100, 40, 20, 0xFF6A4A2Au);
    page.FillPolygon({{58, 78}, {90, 60}, {96, 70}, {64, 88}}, 0xFFC89650u);
    for (int i = 0; i < 10; ++i) {
      const float a = 0.6f * static_cast<float>(i);
      page.FillCircle(77.0f + 30.0f * std::cos(a), 74.0f + 30.0f * std::sin(a), 2, 0xFF505058u);
    }
    // Its dotted line out of the face, the way it throws.
    for (int i = 0; i < 4; ++i) page.FillCircle(98.0f + 8.0f * i, 50.0f - 10.0f * i, 3, kInk);
    page.FillPolygon({{124, 24}, {138, 6}, {136, 28}}, kInk);
  } else if (name == "tu_air") {
    // A cliff standing in the water, the hero under it in a column of bubbles.
    page.FillRect(0, 40, 160, 80, 0xFF4080C0u);
    page.FillRect(40, 0, 80, 74, 0xFF6A4A2Au);
    page.FillRect(40, 0, 80, 8, 0xFF48A040u);
    page.FillCircle(70, 100, 8, kInk);
    for (int i = 0; i < 5; ++i) page.FillCircle(86.0f + 3.0f * (i % 2), 112.0f - 8.0f * i, 3, 0xFFE0F0FFu);
  } else if (name == "tu_fish") {
    // A shark near the surface with its teeth, the hero's way under it.
    page.FillRect(0, 30, 160, 90, 0xFF4080C0u);
    page.FillEllipse(80, 52, 30, 12, 0xFF6E7890u);
    page.FillPolygon({{44, 52}, {30, 40}, {30, 64}}, 0xFF6E7890u);
    page.FillPolygon({{80, 40}, {92, 24}, {94, 42}}, 0xFF6E7890u);
    for (int i = 0; i < 4; ++i) page.FillPolygon({{96.0f + 5 * i, 56}, {99.0f + 5 * i, 62}, {102.0f + 5 * i, 56}}, 0xFFFFFFFFu);
    page.FillCircle(40, 100, 7, kInk);
    page.FillPolygon({{52, 96}, {120, 96}, {120, 88}, {136, 100}, {120, 112}, {120, 104}, {52, 104}}, kInk);
  } else if (name == "tu_mine") {
    // Mines in a column with a free lane between them, the way through it.
    page.FillRect(0, 20, 160, 100, 0xFF4080C0u);
    for (const float y : {36.0f, 60.0f, 108.0f}) {
      page.FillCircle(80, y, 10, 0xFF2A2A30u);
      page.FillCircle(80, y, 3, 0xFFE03020u);
    }
    page.FillPolygon({{10, 80}, {130, 80}, {130, 72}, {150, 84}, {130, 96}, {130, 88}, {10, 88}}, kInk);
  } else if (name == "tu_bird") {
    // A bird with a bomb over a striped roof, the hero under the roof.
    page.FillEllipse(80, 26, 16, 7, 0xFF4A3C5Cu);
    page.FillPolygon({{72, 24}, {54, 8}, {84, 22}}, 0xFF4A3C5Cu);
    page.FillPolygon({{88, 24}, {106, 8}, {76, 22}}, 0xFF4A3C5Cu);
    page.FillPolygon({{96, 24}, {104, 26}, {96, 28}}, 0xFFF0A020u);
    page.FillCircle(80, 50, 7, 0xFF202020u);
    page.FillRect(40, 70, 80, 10, 0xFFD03A30u);
    page.FillRect(0, 112, 160, 8, 0xFF6A4A2Au);
    page.FillCircle(80, 100, 8, kInk);
  } else if (name == "tu_warrior") {
    // A warrior walking away to the right, the hero's jump coming down on its back from behind,
    // and stars of the knock over it.
    page.FillRect(0, 100, 160, 20, 0xFF6A4A2Au);
    page.FillEllipse(100, 86, 22, 12, 0xFFAA7838u);
    page.FillCircle(124, 78, 9, 0xFFAA7838u);
    page.FillPolygon({{118, 70}, {122, 60}, {127, 70}}, 0xFF5A3A1Au);
    page.FillCircle(127, 76, 2, 0xFF1E1A18u);
    for (int leg = 0; leg < 4; ++leg) page.FillRect(84.0f + 10.0f * leg, 94, 4, 8, 0xFF5A3A1Au);
    Arc(page, 14, 66, 80, 6, 108, 9, 3);
    page.FillPolygon({{88, 58}, {100, 58}, {94, 70}}, kInk);
    for (int i = 0; i < 3; ++i) page.FillCircle(86.0f + 12.0f * i, 40.0f - 4.0f * (i % 2), 3, 0xFFF0C020u);
  } else if (name == "tu_double") {
    // Over a wide pit: the first jump's arc, pale past the second press, which comes on its
    // way up (the star) and starts the second, higher arc that reaches the far bank.
    page.FillRect(0, 100, 30, 20, 0xFF6A4A2Au);
    page.FillRect(130, 100, 30, 20, 0xFF6A4A2Au);
    for (int i = 3; i <= 10; ++i) {
      const float t = static_cast<float>(i) / 10;
      page.FillCircle(20 + 80 * t, 96 - 160 * t * (1 - t), 2, 0xFFA8B0C8u);
    }
    Arc(page, 20, 96, 24, -33.6f, 14.4f, 3, 3);
    Arc(page, 44, 62.4f, 100, 33.6f, 220, 10, 3);
    page.FillCircle(44, 62.4f, 7, 0xFFF0C020u);
  } else if (name == "tu_sleeper") {
    // A warrior lying asleep with its Zs, the hero's jump coming down on it.
    page.FillRect(0, 100, 160, 20, 0xFF6A4A2Au);
    page.FillEllipse(110, 92, 26, 9, 0xFFAA7838u);
    page.FillCircle(134, 90, 8, 0xFFAA7838u);
    page.FillRect(130, 89, 8, 2, 0xFF1E1A18u);
    for (int i = 0; i < 3; ++i) {
      const float x = 132.0f + 8.0f * i;
      const float y = 70.0f - 12.0f * i;
      page.FillPolygon({{x, y}, {x + 6, y}, {x, y + 6}, {x + 6, y + 6}, {x + 6, y + 5}, {x + 1, y + 5}, {x + 6, y + 1},
                        {x, y + 1}},
                       kInk);
    }
    Arc(page, 14, 90, 90, -10, 130, 9, 3);
  } else if (name == "tu_spikes" || name == "tu_trap") {
    // The hazard on the ground and the hero's jump over it.
    page.FillRect(0, 100, 160, 20, 0xFF6A4A2Au);
    if (name == "tu_spikes") {
      for (int i = 0; i < 5; ++i) {
        const float x = 60.0f + 8.0f * i;
        page.FillPolygon({{x, 100}, {x + 4, 80}, {x + 8, 100}}, 0xFFC8D0D8u);
      }
    } else {
      page.FillPolygon({{62, 100}, {70, 72}, {78, 100}}, 0xFF402838u);
      page.FillPolygon({{74, 100}, {82, 66}, {90, 100}}, 0xFF402838u);
      page.FillPolygon({{86, 100}, {94, 76}, {102, 100}}, 0xFF402838u);
      page.FillCircle(82, 84, 3, 0xFFE03020u);
    }
    Arc(page, 16, 92, 130, 0, 200, 10, 3);
  } else if (name == "tu_plates") {
    // Plates over a pit, the one behind the hero falling, and the hops from plate to plate.
    page.FillRect(0, 90, 20, 30, 0xFF6A4A2Au);
    page.FillRect(140, 90, 20, 30, 0xFF6A4A2Au);
    // The plates are the levels' cracked red ones.
    for (const auto& [x, y] : {std::pair{30, 104}, std::pair{66, 90}, std::pair{104, 90}}) {
      page.FillRect(x, y, 28, 6, 0xFFCE7860u);
      page.FillRect(x + 13, y, 2, 6, 0xFF461E18u);
    }
    page.FillPolygon({{44, 112}, {40, 118}, {48, 118}}, 0xFF505058u);
    Arc(page, 80, 84, 38, 0, 100, 6, 2.5f);
    page.FillCircle(80, 80, 7, kInk);
  } else if (name == "tu_bridge") {
    // A bridge of pieces over a pit, cracking behind the running hero.
    page.FillRect(0, 90, 24, 30, 0xFF6A4A2Au);
    page.FillRect(136, 90, 24, 30, 0xFF6A4A2Au);
    for (int i = 0; i < 4; ++i) page.FillRect(26 + 28 * i, 90, 26, 10, 0xFF48A040u);
    page.FillPolygon({{30, 100}, {36, 112}, {44, 104}, {50, 116}}, 0xFF303030u);
    page.FillCircle(96, 80, 8, kInk);
    page.FillPolygon({{108, 76}, {124, 76}, {124, 70}, {136, 80}, {124, 90}, {124, 84}, {108, 84}}, kInk);
  } else if (name == "tu_cannon") {
    // A cannon on its wheels with the hero's head in its breech, a stone flying off.
    page.FillRect(0, 104, 160, 16, 0xFF6A4A2Au);
    page.Line(50, 84, 100, 54, 16, 0xFF3A3E46u);
    page.FillCircle(46, 92, 14, 0xFF7A5230u);
    page.FillCircle(46, 92, 5, 0xFF3A2818u);
    page.FillCircle(54, 74, 7, kInk);
    page.FillCircle(128, 34, 6, 0xFF8A8A80u);
    for (int i = 0; i < 3; ++i) page.FillCircle(108.0f + 6.0f * i, 48.0f - 4.0f * i, 2, 0xFFB0B0A8u);
  } else if (name == "tu_thrower") {
    // An archer on a ledge, its arrow flying flat over the hero's jump from below.
    page.FillRect(0, 100, 160, 20, 0xFF6A4A2Au);
    page.FillRect(90, 60, 70, 60, 0xFF6A4A2Au);
    page.FillEllipse(122, 46, 8, 14, 0xFF7A6A48u);
    page.FillCircle(122, 28, 7, 0xFF7A6A48u);
    page.Line(20, 40, 100, 40, 1.5f, 0xFF505058u);
    page.FillPolygon({{20, 40}, {28, 36}, {28, 44}}, 0xFF505058u);
    Arc(page, 40, 96, 80, -40, 160, 8, 2.5f);
  } else {
    // A pad with an arrow up.
    page.FillRect(50, 96, 60, 12, 0xFF40A040u);
    page.FillPolygon({{74, 90}, {74, 40}, {60, 40}, {80, 14}, {100, 40}, {86, 40}, {86, 90}}, kInk);
  }
  return page;
}

}  // namespace

// Writes the files through `write` (whole files, only when changed).
bool WriteLevelPlayData(const std::string& folder, const Writer& write) {
  std::vector<std::string> pages = {"tu_jump"};
  for (const samplegen::TutorialPageText& page : samplegen::kTutorialPages) pages.emplace_back(page.name);
  bool ok = true;
  for (const std::string& name : pages) {
    const samplegen::Bytes jpeg = TipPage(name).Jpeg();
    ok = !jpeg.empty() && write(folder + "/data/tutorial/" + name + ".jpg", jpeg) && ok;
  }
  return ok && write(folder + "/data/game_menu.ini", TextBytes(kHudIni)) &&
         write(folder + "/data/tutorial/tutorial.ini", TextBytes(kTutorialIni));
}
