// The stories of the sample data: the opening story, the five diamond stories and the final
// story as scene files under "data/story/", the dialogue characters "char.ini" with their
// portraits and the three epilogues. The scenes move a track's landscape behind the figures they
// speak of (the cat, the owl, the diamonds) and their texts; the texts are keys of the layout's
// text table (first_data.layout).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/samplegen/Figures.h"
#include "tools/samplegen/Landscapes.h"
#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SampleData.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using samplegen::Picture;
using samplegen::Writer;

constexpr int kPortrait = 160;  // the figures' pictures are square, 64 units at this scale
constexpr float kPortraitScale = kPortrait / 64.0f;
constexpr int kGem = 64;
constexpr int kViewW = 400;  // the backdrops, shown twice their size
constexpr int kViewH = 300;

struct Gem {
  const char* colour;
  std::uint32_t argb;
  int track;  // the landscape of the story that brings it back
};
constexpr Gem kGems[] = {{"red", 0xFFE03030u, 0},
                         {"yellow", 0xFFF0C828u, 1},
                         {"green", 0xFF30C050u, 2},
                         {"blue", 0xFF3878E8u, 3},
                         {"magenta", 0xFFD040C0u, 4}};

// A figure in a scene: its picture, frames, where its top left goes from and to, its size from
// and to, and the frame it reaches at the end (frames count on and wrap).
struct Actor {
  std::string name;
  std::string image;
  int frames;
  float x0, y0, x1, y1;
  float scale0, scale1;
  int lastFrame;
};

std::string ActorSection(const Actor& a, int ms, const char* ease, bool fadeIn) {
  auto f = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
  auto g = [](float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return std::string(text);
  };
  return "[" + a.name + "]\nimage=" + a.image + "\nmax_frame=" + std::to_string(a.frames) +
         "\nstart_time=0\nfinish_time=" + std::to_string(ms) + "\n(0)x=" + f(a.x0) + "\n(0)y=" + f(a.y0) +
         "\n(1)x=" + f(a.x1) + "\n(1)y=" + f(a.y1) + "\n(0)scale=" + g(a.scale0) + "\n(1)scale=" + g(a.scale1) +
         "\n(0)alpha=" + (fadeIn ? "0" : "255") + "\n(1)alpha=255\n(0)frame=0\n(1)frame=" + std::to_string(a.lastFrame) + "\n(0)type=" + ease +
         "\n";
}

std::string StoryPicture(const std::string& file) { return "data\\story\\" + file; }

// The whole scene, its caption with it, fades in from black this fast: the camera's alpha
// tints every picture and text of the scene, and the camera keeps its last state after its
// window, so a slower fade would leave the caption grey for most of the scene.
constexpr int kSceneFadeInMs = 600;

// One scene: the track's landscape drifting and zooming from `zoom0` to `zoom1` over `ms`, the
// figures, and one caption in the lower letterbox, handed over `overlap` ms before its end. A
// scene that fades in shows nothing at its start; the final story's first scene stands still at
// its start while the first epilogue is spoken over it, so it is seen from the start.
std::string Scene(int ms, int track, float zoom0, float zoom1, const char* angle1, const std::vector<Actor>& actors,
                  const std::string& textKey, int overlap, bool fadeIn = true) {
  const std::string end = std::to_string(ms);
  char zoom[64];
  std::snprintf(zoom, sizeof zoom, "\n(0)scale=%.2f\n(1)scale=%.2f", static_cast<double>(zoom0 * 2.0f),
                static_cast<double>(zoom1 * 2.0f));
  std::string ini = "[main]\nnext_scene_time=" + std::to_string(overlap) +
         "\n"
         "[camera]\nstart_time=0\nfinish_time=" + std::to_string(std::min(ms, kSceneFadeInMs)) +
         "\n(0)scale=1\n(1)scale=1\n(0)alpha=" + (fadeIn ? "0" : "255") + "\n(1)alpha=255\n(0)type=sin\n"
         "[backdrop]\nimage=" + StoryPicture("land" + std::to_string(track + 1) + ".tga") +
         "\nstart_time=0\nfinish_time=" + end +
         "\n(0)x=" + std::to_string(kViewW / 2) + "\n(0)y=" + std::to_string(kViewH / 2) + "\n(1)x=" +
         std::to_string(kViewW / 2 - 20) + "\n(1)y=" + std::to_string(kViewH / 2 - 10) + zoom +
         "\n(0)angle=0\n(1)angle=" + angle1 +
         "\n(0)alpha=255\n(1)alpha=255\n(0)type=tan\n(0)noise_x=1\n(0)nois_y=1\n";
  for (const Actor& actor : actors) ini += ActorSection(actor, ms, "sin", fadeIn);
  ini += "[caption]\nstart_time=0\nfinish_time=" + end +
         "\n(0)x=400\n(0)y=470\n(1)x=400\n(1)y=470\n(0)alpha=255\n(1)alpha=255\n(0)type=cos\n"
         "text=" + textKey +
         "\nfont=FONT_STORY\ntext_x=700\ntext_y=0\ntext_sx=700\ntext_sy=100\ntext_align=0\n";
  return ini;
}

// The cat standing (one frame) or waving (two), and the owl, as figures of a scene.
Actor Cat(float x0, float x1, float y, bool waving, int ms) {
  return {waving ? "cat_wave" : "cat", StoryPicture(waving ? "cat_wave.tga" : "cat.tga"), waving ? 2 : 1,
          x0, y, x1, y, 1.0f, 1.0f, waving ? ms / 250 : 0};
}
Actor Owl(float x, float y) { return {"owl", StoryPicture("owl.tga"), 1, x, y, x, y - 6.0f, 0.9f, 0.9f, 0}; }

// The five diamonds in an arc across the upper middle.
std::vector<Actor> Gems(float rise) {
  std::vector<Actor> gems;
  for (int i = 0; i < 5; ++i) {
    const float x = 400.0f - kGem / 2.0f + (static_cast<float>(i) - 2.0f) * 90.0f;
    const float y = 175.0f + std::fabs(static_cast<float>(i) - 2.0f) * 18.0f;
    gems.push_back({std::string("gem_") + kGems[i].colour, StoryPicture(std::string("gem_") + kGems[i].colour + ".tga"),
                    1, x, y + rise, x, y, 0.8f, 1.0f, 0});
  }
  return gems;
}

std::vector<Actor> Join(std::vector<Actor> a, const std::vector<Actor>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

bool WriteStoryPictures(const std::string& story, const Writer& write) {
  bool ok = true;
  Picture cat(kPortrait, kPortrait);
  cat.SetScale(kPortraitScale);
  samplegen::DrawCatFigure(cat, 0.0f, false);
  Picture wave(kPortrait, kPortrait * 2);
  wave.SetScale(kPortraitScale);
  samplegen::DrawCatFigure(wave, 0.0f, true);
  samplegen::DrawCatFigure(wave, 64.0f, false);
  Picture owl(kPortrait, kPortrait);
  owl.SetScale(kPortraitScale);
  samplegen::DrawOwl(owl, 0.0f, false, false);
  ok = write(story + "cat.tga", cat.Tga()) && write(story + "cat_wave.tga", wave.Tga()) &&
       write(story + "owl.tga", owl.Tga()) && ok;
  for (const Gem& gem : kGems) {
    Picture picture(kGem, kGem);
    samplegen::DrawGem(picture, kGem / 2.0f, kGem / 2.0f, kGem * 0.3f, gem.argb);
    ok = write(story + "gem_" + gem.colour + ".tga", picture.Tga()) && ok;
  }
  for (int track = 0; track < samplegen::kTrackCount; ++track) {
    ok = write(story + "land" + std::to_string(track + 1) + ".tga", samplegen::LandscapeView(track, kViewW, kViewH).Tga()) &&
         ok;
  }
  return ok;
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

bool WriteStoryData(const std::string& folder, const Writer& write) {
  const std::string story = folder + "/data/story/";
  bool ok = true;
  auto put = [&](const std::string& name, const std::string& text) {
    ok = write(story + name, AsBytes(text)) && ok;
  };
  ok = WriteStoryPictures(story, write) && ok;
  // The opening: the river cats' five diamonds, the cat and the owl beside them; then the night
  // they are gone and the cat sets out.
  put("scene_0.ini", Scene(4000, 0, 1.1f, 1.3f, "3", Join(Gems(-20.0f), {Cat(60, 70, 270, false, 4000), Owl(600, 250)}),
                           "story_scene0", 500));
  put("scene_1.ini", Scene(4000, 4, 1.3f, 1.1f, "-3", {Cat(40, 400, 270, false, 4000)}, "story_scene1", 0));
  for (const Gem& gem : kGems) {
    const Actor shine{"gem", StoryPicture(std::string("gem_") + gem.colour + ".tga"), 1, 368, 260, 368, 170, 1.0f, 2.0f, 0};
    put(std::string("diamond_") + gem.colour + "_0.ini",
        Scene(4000, gem.track, 1.0f, 1.4f, "5", {shine, Cat(120, 130, 270, true, 4000)},
              std::string("story_diamond_") + gem.colour, 0));
  }
  // The first final scene stands behind the first epilogue, whose speakers come in at either
  // side: its cat and owl keep to the middle.
  const std::vector<Actor> finals[3] = {Join(Gems(0.0f), {Cat(300, 310, 270, true, 6000), Owl(450, 250)}),
                                        Join(Gems(-30.0f), {Cat(320, 320, 270, false, 6000)}),
                                        {Cat(160, 200, 270, true, 6000), Owl(500, 250)}};
  for (int n = 0; n < 3; ++n) {
    put("final_" + std::to_string(n) + ".ini",
        Scene(6000, n == 0 ? 0 : 4, 1.2f, 1.0f, n % 2 == 0 ? "4" : "-4", finals[n], "story_final" + std::to_string(n), 0,
              n != 0));
  }
  // Two speakers with their portraits: their lines slide in from either side under the upper black
  // bar, above the hero, the coins and the ground of a level (the box's top is the speaker's place
  // plus text_y: 260 - 90 = 170), each box as wide as the view's free part so that a line stays
  // one line. A right-hand speaker's text box is laid out from the left edge of its balloon; with
  // no balloon picture that edge is the portrait's own left edge, so the box is moved its own width
  // (and a gap) to the left.
  put("char.ini",
      "[main]\nfont=FONT_STORY\n[change]\ntime=400\n"
      "[char0]\nname=whisker\nimage=data\\story\\cat.tga\nalign=0\ntext_x=-40\ntext_y=-90\ntext_sx=580\ntext_sy=60\n"
      "intro_x=-200\nintro_y=300\nintro_alpha=0\nshow_x=120\nshow_y=260\nshow_alpha=255\n"
      "outro_x=-200\noutro_y=300\noutro_alpha=0\n"
      "[char1]\nname=owl\nimage=data\\story\\owl.tga\nalign=1\nballon_x=20\ntext_x=-580\ntext_y=-90\ntext_sx=580\ntext_sy=60\n"
      "intro_x=1000\nintro_y=300\nintro_alpha=0\nshow_x=680\nshow_y=260\nshow_alpha=255\n"
      "outro_x=1000\noutro_y=300\noutro_alpha=0\n");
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
