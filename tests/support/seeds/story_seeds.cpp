// Seeds of story_scene_fuzz and dialogue_fuzz: scene files with every key and every ease word,
// a camera and an actor, wild numbers, an empty file; character files and scripts with known and
// unknown speakers, no lines, and a change time of 0.

#include <string>

#include "tests/support/game/IniWriter.h"
#include "tests/support/seeds/Seeds.h"

// Both story seeds are text built by IniWriter, and the empty string stands in front of them as
// the input with no sections at all.
WEXO_SEEDS(story_scene) {
  using Wexo::testing::IniWriter;
  sink.Add("empty", std::string());
  IniWriter all;
  all.Section("main").Key("next_scene_time", "500");
  all.Section("camera").Key("start_time", "0").Key("finish_time", "3000");
  all.Key("(0)scale", "1").Key("(1)scale", "2").Key("(0)noise_x", "10").Key("(1)nois_y", "10");
  // Six sections come out, actor_impulse to actor_Sin, with the word used both in the section name
  // and as (0)type. "Sin" differs from "sin" by case alone.
  for (const char* type : {"impulse", "linear", "sin", "cos", "tan", "Sin"}) {
    all.Section(std::string("actor_") + type).Key("image", "strip.tga").Key("max_frame", "2");
    all.Key("flip_x", "1").Key("start_time", "100").Key("finish_time", "2000");
    all.Key("c_x", "3").Key("c_y", "-3").Key("(0)x", "10").Key("(1)x", "150").Key("(0)y", "20");
    all.Key("(1)y", "90").Key("(0)scale", "0.5").Key("(1)scale", "1.5").Key("(0)angle", "0");
    all.Key("(1)angle", "270").Key("(0)alpha", "0").Key("(1)alpha", "255").Key("(0)frame", "0");
    // The (1)frame value 7 is larger than the section's own max_frame of 2.
    all.Key("(1)frame", "7").Key("(0)type", type).Key("text", "any").Key("font", "FONT_STORY");
    all.Key("text_x", "40").Key("text_y", "10").Key("text_sx", "80").Key("text_sy", "30");
    all.Key("text_align", "1");
  }
  sink.Add("every_key", all.Text());
  // Section a starts and finishes at 5, a span of zero length, and its frame is the smallest
  // 32-bit integer. The 1e38 values still fit a float, whose limit is about 3.4e38. Section b
  // finishes at -1 and gives no start_time.
  sink.Add("wild", IniWriter()
                       .Section("main")
                       .Key("next_scene_time", "-2147483648")
                       .Section("a")
                       .Key("image", "strip.tga")
                       .Key("max_frame", "-5")
                       .Key("start_time", "5")
                       .Key("finish_time", "5")
                       .Key("(0)frame", "-2147483648")
                       .Key("(0)scale", "1e38")
                       .Key("(0)alpha", "-1e38")
                       .Key("(0)type", "impulse")
                       .Section("b")
                       .Key("image", "strip.tga")
                       .Key("max_frame", "1000")
                       .Key("finish_time", "-1")
                       .Text());
}

WEXO_SEEDS(dialogue) {
  using Wexo::testing::IniWriter;
  // char1 leaves out the image, align and show_ keys that char0 sets.
  const std::string chars = IniWriter()
                                .Section("main")
                                .Key("baloon", "data\\story\\face.tga")
                                .Key("font", "FONT_STORY")
                                .Section("change")
                                .Key("time", "300")
                                .Section("char0")
                                .Key("name", "a")
                                .Key("image", "data\\story\\face.tga")
                                .Key("align", "1")
                                .Key("show_x", "80")
                                .Key("show_y", "60")
                                .Key("show_alpha", "255")
                                .Section("char1")
                                .Key("name", "b")
                                .Key("intro_alpha", "999999")
                                .Text();
  // The first two speakers match names in chars; "nobody" matches neither.
  const std::string script = IniWriter()
                                 .Section("0").Key("char", "a").Key("text", "x")
                                 .Section("1").Key("char", "b").Key("text", "y")
                                 .Section("2").Key("char", "nobody").Key("text", "z")
                                 .Text();
  // An input is a flag byte, the character file, a NUL and the script. The separator is built by
  // count, because a "\0" literal would append as an empty C string and add nothing.
  sink.Add("both_flags", std::string("\x03") + chars + std::string(1, '\0') + script);
  // Without the length 1 the constructor would stop at the NUL, and the first character of chars
  // would land in the flag position.
  sink.Add("no_flags_clicks", std::string("\x00", 1) + chars + std::string(1, '\0') + script + "NNNS");
  // The input ends at the separator, leaving zero bytes of script.
  sink.Add("no_lines", std::string("\x01") + chars + std::string(1, '\0'));
  // This character file has no char sections, so it defines none of the script's three speakers.
  sink.Add("instant_change", std::string("\x02") + "[change]\ntime=0\n" + std::string(1, '\0') + script);
}
