// The stories of the sample data: the opening story, the five diamond stories and the final
// story as scene files under "data/story/", the dialogue characters "char.ini" and the three
// epilogues. The scenes move, turn and fade the splash backdrop behind their texts; the texts
// are keys of the layout's text table (first_data.layout).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/samplegen/SampleData.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using samplegen::Writer;

// One scene: the backdrop drifting and zooming from `zoom0` to `zoom1` over `ms`, with one
// caption in the lower letterbox, handed over `overlap` ms before its end.
std::string Scene(int ms, const char* zoom0, const char* zoom1, const char* angle1,
                  const std::string& textKey, int overlap) {
  const std::string end = std::to_string(ms);
  return "[main]\nnext_scene_time=" + std::to_string(overlap) +
         "\n"
         "[camera]\nstart_time=0\nfinish_time=" + end +
         "\n(0)scale=1\n(1)scale=1\n(0)alpha=0\n(1)alpha=255\n(0)type=sin\n"
         "[backdrop]\nimage=data\\splash.tga\nstart_time=0\nfinish_time=" + end +
         "\n(0)x=0\n(0)y=0\n(1)x=-40\n(1)y=-20\n(0)scale=" + zoom0 + "\n(1)scale=" + zoom1 +
         "\n(0)angle=0\n(1)angle=" + angle1 +
         "\n(0)alpha=255\n(1)alpha=255\n(0)type=tan\n(0)noise_x=1\n(0)nois_y=1\n"
         "[caption]\nstart_time=0\nfinish_time=" + end +
         "\n(0)x=400\n(0)y=470\n(1)x=400\n(1)y=470\n(0)alpha=0\n(1)alpha=255\n(0)type=cos\n"
         "text=" + textKey +
         "\nfont=FONT_STORY\ntext_x=700\ntext_y=0\ntext_sx=700\ntext_sy=100\ntext_align=0\n";
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

bool WriteStoryData(const std::string& folder, const Writer& write) {
  const std::string story = folder + "/data/story/";
  bool ok = true;
  auto put = [&](const std::string& name, const std::string& text) {
    ok = write(story + name, AsBytes(text)) && ok;
  };
  put("scene_0.ini", Scene(4000, "1.1", "1.3", "3", "story_scene0", 500));
  put("scene_1.ini", Scene(4000, "1.3", "1.1", "-3", "story_scene1", 0));
  for (const char* colour : {"red", "yellow", "green", "blue", "magenta"}) {
    put(std::string("diamond_") + colour + "_0.ini",
        Scene(4000, "1", "1.4", "5", std::string("story_diamond_") + colour, 0));
  }
  for (int n = 0; n < 3; ++n) {
    put("final_" + std::to_string(n) + ".ini",
        Scene(6000, "1.2", "1", n % 2 == 0 ? "4" : "-4", "story_final" + std::to_string(n), 0));
  }
  // Two speakers without pictures: their lines slide in from either side under the upper black
  // bar, above the hero, the coins and the ground of a level (the box's top is the speaker's place
  // plus text_y: 260 - 90 = 170), each box as wide as the view's free part so that a line stays
  // one line. A right-hand speaker's text box is laid out from the left edge of its balloon; with
  // no balloon picture that edge is the speaker's place itself, so the box is moved its own width
  // (and a gap) to the left.
  put("char.ini",
      "[main]\nfont=FONT_STORY\n[change]\ntime=400\n"
      "[char0]\nname=whisker\nalign=0\ntext_x=-40\ntext_y=-90\ntext_sx=580\ntext_sy=60\n"
      "intro_x=-200\nintro_y=260\nintro_alpha=0\nshow_x=120\nshow_y=260\nshow_alpha=255\n"
      "outro_x=-200\noutro_y=260\noutro_alpha=0\n"
      "[char1]\nname=owl\nalign=1\nballon_x=20\ntext_x=-580\ntext_y=-90\ntext_sx=580\ntext_sy=60\n"
      "intro_x=1000\nintro_y=260\nintro_alpha=0\nshow_x=680\nshow_y=260\nshow_alpha=255\n"
      "outro_x=1000\noutro_y=260\noutro_alpha=0\n");
  for (int n = 0; n < 3; ++n) {
    const std::string key = "story_epilog" + std::to_string(n) + "_";
    put("epilog" + std::to_string(n) + ".ini", "[0]\nchar=owl\ntext=" + key + "0\n[1]\nchar=whisker\ntext=" + key + "1\n");
  }
  // Level stories: a short exchange before the level starts.
  for (const char* level : {"1-1", "2-1", "3-5"}) {
    const std::string key = std::string("story_level") + level + "_";
    put(std::string("story") + level + ".ini", "[0]\nchar=owl\ntext=" + key + "0\n[1]\nchar=whisker\ntext=" + key + "1\n");
  }
  return ok;
}
