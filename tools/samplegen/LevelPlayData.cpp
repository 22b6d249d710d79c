// The level play screen's sample data: the heads-up display's positions and fonts in
// "data/game_menu.ini" and the tutorial plate of levels and of the level-loading screen in
// "data/tutorial/tutorial.ini" with the pages of the jump tip and of the tutorial signs. The
// display's pictures are keys of the layout's image table (TableData.cpp).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SampleData.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using samplegen::Writer;

const char kHudIni[] =
    "[condition]\n"
    "text_x = 640\ntext_y = 40\ntime_x = 640\ntime_y = 40\nitem_x = 640\nitem_y = 70\n"
    "text_font = FONT_GENERAL\n"
    "time_plate_x = 620\ntime_plate_y = 20\nitem_plate_x = 620\nitem_plate_y = 50\n"
    "plate_x = 620\nplate_y = 20\ntime_plate = hud_time_plate\nitem_plate = hud_item_plate\n"
    "[star]\n"
    "plate_x = 700\nplate_y = 560\nplate = hud_star_plate\nfont = FONT_GENERAL\ntext_x = 780\ntext_y = 585\n"
    "[life]\n"
    "icon_x = 20\nicon_y = 550\nicon_image = hud_life\ntext_x = 60\ntext_y = 585\ntext_font = FONT_GENERAL\n"
    "[scores]\n"
    "icon_x = 20\nicon_y = 10\nicon_image = hud_scores\ntext_x = 60\ntext_y = 35\ntext_font = FONT_STAGE\n"
    "[hit]\n"
    "x = 200\ny = 560\nspace = 4\nimage = hud_hit\n"
    "[level]\n"
    "icon_x = 360\nicon_y = 10\nicon_image = hud_level\ntext_x = 440\ntext_y = 35\ntext_font = FONT_GENERAL\n"
    "[oxygen]\n"
    "bar_x = 300\nbar_y = 80\nback_x = 296\nback_y = 76\nbar_image = hud_oxygen_bar\nback_image = hud_oxygen_back\n"
    "[bonus]\n"
    "x = 20\ny = 80\nstep = 48\nplate_x = 0\nplate_y = 0\nplate_image = hud_bonus_plate\nfont_x = 60\nfont_y = 30\n"
    "font = FONT_GENERAL\nicon_x = 0\nicon_y = 0\nicon_sx = 40\nicon_sy = 40\n";

// The page's picture is centred on image_x (160 wide, so from 320 on); the text keeps clear of it.
const char kTutorialIni[] =
    "[main]\n"
    "plate_x = 200\nplate_y = 40\ntext_x = 20\ntext_y = 20\ntext_size_x = 290\ntext_size_y = 80\n"
    "image_x = 400\nimage_y = 60\nfont = FONT_TUTORIAL\n"
    "[tips]\n"
    "plate_x = 200\nplate_y = 300\ntext_x = 20\ntext_y = 20\ntext_size_x = 290\ntext_size_y = 80\n"
    "image_x = 400\nimage_y = 60\nfont = FONT_TUTORIAL\n";

Bytes TextBytes(const char* text) { return Bytes(text, text + std::char_traits<char>::length(text)); }

// The page of a tip: a light sheet with a blue drawing of what the tip says.
samplegen::Picture TipPage(const std::string& name) {
  samplegen::Picture page(160, 120);
  page.VerticalGradient(0xFFE8E0C8u, 0xFFC8C0A8u);
  constexpr std::uint32_t kInk = 0xFF3050A0u;
  if (name == "tu_jump") {
    // The hero's path as an arc over a block.
    page.FillRect(60, 80, 40, 40, 0xFF6A4A2Au);
    for (int i = 0; i <= 12; ++i) {
      const float t = static_cast<float>(i) / 12.0f;
      page.FillCircle(20.0f + 120.0f * t, 100.0f - 80.0f * t * (1.0f - t) * 4.0f * 0.8f, 3, kInk);
    }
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
    // A pit between two banks, a lift over it with the hero on it and an arrow across.
    page.FillRect(0, 80, 30, 40, 0xFF6A4A2Au);
    page.FillRect(130, 80, 30, 40, 0xFF6A4A2Au);
    page.FillRect(36, 84, 44, 8, 0xFF808890u);
    page.FillCircle(58, 74, 8, kInk);
    page.FillPolygon({{40, 50}, {104, 50}, {104, 40}, {124, 56}, {104, 72}, {104, 62}, {40, 62}}, kInk);
  } else if (name == "tu_swim") {
    // A pool with air bubbles, the hero under water and an arrow up out of it.
    page.FillRect(0, 50, 160, 70, 0xFF4080C0u);
    page.FillRect(0, 46, 30, 74, 0xFF6A4A2Au);
    page.FillRect(130, 40, 30, 80, 0xFF6A4A2Au);
    page.FillCircle(70, 90, 8, kInk);
    for (int i = 0; i < 3; ++i) page.FillCircle(82.0f + 6.0f * i, 76.0f - 12.0f * i, 3, 0xFFE0F0FFu);
    page.FillPolygon({{96, 100}, {114, 52}, {104, 50}, {124, 28}, {130, 58}, {120, 56}, {104, 102}}, kInk);
  } else if (name == "tu_warrior") {
    // A warrior walking away to the right, the hero's jump coming down on its back from behind,
    // and stars of the knock over it.
    page.FillRect(0, 100, 160, 20, 0xFF6A4A2Au);
    page.FillEllipse(100, 86, 22, 12, 0xFFAA7838u);
    page.FillCircle(124, 78, 9, 0xFFAA7838u);
    page.FillPolygon({{118, 70}, {122, 60}, {127, 70}}, 0xFF5A3A1Au);
    page.FillCircle(127, 76, 2, 0xFF1E1A18u);
    for (int leg = 0; leg < 4; ++leg) page.FillRect(84.0f + 10.0f * leg, 94, 4, 8, 0xFF5A3A1Au);
    for (int i = 0; i <= 9; ++i) {
      const float t = static_cast<float>(i) / 9.0f;
      page.FillCircle(14.0f + 80.0f * t, 66.0f - 120.0f * t * (1.0f - t) * 0.9f + 6.0f * t, 3, kInk);
    }
    page.FillPolygon({{88, 58}, {100, 58}, {94, 70}}, kInk);
    for (int i = 0; i < 3; ++i) page.FillCircle(86.0f + 12.0f * i, 40.0f - 4.0f * (i % 2), 3, 0xFFF0C020u);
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
