// Seeds of hud_layout_fuzz and tutorial_plate_fuzz: the sample HUD and plate files as the
// tests and the sample data write them, with wild values and missing keys.

#include <string>

#include "tests/support/game/IniWriter.h"
#include "tests/support/seeds/Seeds.h"

// Adds a full file, one with extreme values and few sections, and an empty one, so the reader
// meets keys that are present, out of range and absent.
WEXO_SEEDS(hud_layout) {
  using Wexo::testing::IniWriter;
  IniWriter full;
  full.Section("condition").Key("text_x", "640").Key("text_y", "40").Key("text_font", "FONT_GENERAL");
  // The font key is "font" here and in "bonus", but "text_font" in "condition", "life" and
  // "scores".
  full.Section("star").Key("text_x", "780").Key("text_y", "585").Key("font", "FONT_GENERAL");
  full.Section("life").Key("text_x", "30").Key("text_y", "585").Key("text_font", "FONT_GENERAL");
  full.Section("scores").Key("text_x", "30").Key("text_y", "35").Key("text_font", "FONT_STAGE");
  full.Section("hit").Key("x", "200").Key("y", "560").Key("space", "4").Key("image", "heart");
  full.Section("oxygen").Key("bar_x", "300").Key("bar_y", "80").Key("bar_image", "bar");
  full.Section("bonus").Key("x", "20").Key("y", "80").Key("step", "48").Key("font", "FONT_GENERAL")
      .Key("icon_sx", "40").Key("icon_sy", "40");
  sink.Add("sample", full.Text());
  // Uses both ends of the 32-bit integer range, a step beyond it, a negative size, a 600-character
  // image name and a number in exponent form. Sections such as "star" and "oxygen" are left out,
  // so their values have to come from elsewhere.
  sink.Add("wild", IniWriter()
                       .Section("bonus")
                       .Key("x", "2147483647")
                       .Key("y", "-2147483648")
                       .Key("step", "99999999999")
                       .Key("icon_sx", "-5")
                       .Section("hit")
                       .Key("space", "-2147483648")
                       .Key("image", std::string(600, 'i'))
                       .Section("condition")
                       .Key("plate_x", "1e30")
                       .Key("text_font", "SOUND_LETTER")
                       .Text());
  // With no text at all, every key is missing.
  sink.Add("empty", std::string());
}

WEXO_SEEDS(tutorial_plate) {
  using Wexo::testing::IniWriter;
  // Shared by the first two seeds. "main" is ordinary, while "tips" sets just three keys, with the
  // lowest and highest 32-bit integers and a width of 0.
  const std::string plate = IniWriter()
                                .Section("main")
                                .Key("plate_x", "200")
                                .Key("plate_y", "40")
                                .Key("text_x", "20")
                                .Key("text_y", "20")
                                .Key("text_size_x", "360")
                                .Key("text_size_y", "80")
                                .Key("image_x", "400")
                                .Key("image_y", "60")
                                .Key("font", "FONT_TUTORIAL")
                                .Section("tips")
                                .Key("plate_x", "-2147483648")
                                .Key("text_size_x", "0")
                                .Key("text_size_y", "2147483647")
                                .Text();
  // A zero byte separates the plate file from the page names, one per line. It is built by count
  // because appending the literal "\0" would add nothing. tu_jump is listed twice on purpose to
  // cover a repeated page.
  sink.Add("sample", plate + std::string(1, '\0') + "tu_jump\ntu_run\ntu_jump\n");
  // Without the zero byte there is no page list.
  sink.Add("no_pages", plate);
  // Starts with the separator, so the plate file is empty. The names are 300 characters long,
  // empty, and three raw bytes without a line end.
  sink.Add("odd_names", std::string(1, '\0') + std::string(300, 'n') + "\n\n" + std::string("a\x01\xff", 3));
}
