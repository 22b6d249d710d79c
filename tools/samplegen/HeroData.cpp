#include "tools/samplegen/SampleData.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/FileUtils.h"
#include "tools/samplegen/Figures.h"
#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SectionKit.h"

namespace samplegen {

namespace {

constexpr int kFrame = 64;  // frames are square; the feet stand on the row over the bottom one
// The cat is drawn this many rows up in its frame and placed as much lower, over the frame's
// clear bottom row.
constexpr int kFootRow = 1;
// Half the width of the body's box, which stands about the position.
constexpr int kBodyFront = 11;
constexpr float kPi = 3.14159265f;

constexpr std::uint32_t kFur = 0xFFE58A3A;
constexpr std::uint32_t kFurDark = 0xFFB8601F;
constexpr std::uint32_t kFurLight = 0xFFFFF1DC;
constexpr std::uint32_t kEye = 0xFF1E1A18;
constexpr std::uint32_t kNose = 0xFFE07A8A;

struct Pose {
  float lean = 0.0f;      // radians, the whole cat around its hips; negative leans back
  float lift = 0.0f;      // px up
  float squash = 0.0f;    // 0 upright, 1 flat
  float stride = 0.0f;    // leg swing, -1..1 for the near pair
  bool tucked = false;    // legs drawn under the body
  bool armsUp = false;    // front paws reach up
  float armSwing = 0.0f;  // -1..1, alternates the raised paws
  float tail = 2.4f;      // radians from the +x axis, measured upward
  bool eyesClosed = false;
  bool kick = false;      // a hind leg thrown back
  std::uint32_t fur = kFur;
  float alpha = 1.0f;
  int stars = -1;         // 0 or more: stars of a knock circle the head, turned by this step
  bool creep = false;     // slinking: the head stretched forward and low, the ears laid back
};

struct Transform {
  float pivotX, pivotY, c, s, top;
  Point operator()(float x, float y) const {
    const float dx = x - pivotX;
    const float dy = y - pivotY;
    return {pivotX + dx * c - dy * s, top + pivotY + dx * s + dy * c};
  }
};

std::uint32_t Fade(std::uint32_t argb, float alpha) {
  return WithAlpha(argb, static_cast<std::uint32_t>(std::lround((argb >> 24) * alpha)));
}

// One frame of the cat, facing right, into rows [top, top + kFrame).
void DrawCat(Picture& picture, float top, const Pose& p) {
  const float lift = p.lift;
  const float squash = p.squash;
  const float hipY = 47.0f - lift + squash * 6.0f;
  const Transform at{32.0f, hipY, std::cos(p.lean), std::sin(p.lean), top};
  const std::uint32_t fur = Fade(p.fur, p.alpha);
  const std::uint32_t dark = Fade(kFurDark, p.alpha);
  const float foot = p.tucked ? hipY + 6.0f : 62.0f;

  auto leg = [&](float hipX, float swing, std::uint32_t colour) {
    const Point a = at(hipX, hipY);
    const Point b = at(hipX + swing * 7.0f, foot);
    picture.Line(a.first, a.second, b.first, b.second, 4.5f, colour);
  };
  // Far legs first, darker, then the tail, the body, the near legs and the head.
  leg(26.0f, -p.stride, dark);
  if (p.armsUp) {
    const Point a = at(40.0f, hipY - 6.0f);
    const Point b = at(44.0f - p.armSwing * 4.0f, 14.0f - lift);
    picture.Line(a.first, a.second, b.first, b.second, 4.5f, dark);
  } else {
    leg(40.0f, -p.stride, dark);
  }
  const Point tailRoot = at(19.0f, hipY - 4.0f);
  const Point tailMid = at(19.0f + 8.0f * std::cos(p.tail), hipY - 4.0f - 8.0f * std::sin(p.tail));
  const Point tailTip = at(19.0f + 8.0f * std::cos(p.tail) + 7.0f * std::cos(p.tail - 0.5f),
                           hipY - 4.0f - 8.0f * std::sin(p.tail) - 7.0f * std::sin(p.tail - 0.5f));
  picture.Line(tailRoot.first, tailRoot.second, tailMid.first, tailMid.second, 4.0f, fur);
  picture.Line(tailMid.first, tailMid.second, tailTip.first, tailTip.second, 3.5f, dark);

  const Point body = at(32.0f, hipY - 5.0f);
  picture.FillEllipse(body.first, body.second, 14.0f, 8.0f * (1.0f - 0.35f * squash), fur);
  for (int stripe = 0; stripe < 3; ++stripe) {
    const Point a = at(26.0f + stripe * 5.0f, hipY - 12.0f + squash * 2.0f);
    const Point b = at(25.0f + stripe * 5.0f, hipY - 7.0f);
    picture.Line(a.first, a.second, b.first, b.second, 1.6f, dark);
  }
  if (p.kick) {
    const Point a = at(24.0f, hipY);
    const Point b = at(8.0f, hipY + 4.0f);
    picture.Line(a.first, a.second, b.first, b.second, 4.5f, fur);
  } else {
    leg(24.0f, p.stride, fur);
  }
  if (p.armsUp) {
    const Point a = at(42.0f, hipY - 6.0f);
    const Point b = at(46.0f + p.armSwing * 4.0f, 13.0f - lift);
    picture.Line(a.first, a.second, b.first, b.second, 4.5f, fur);
  } else {
    leg(42.0f, p.stride, fur);
  }

  // Creeping, the head comes forward and down to the height of the back, under the box that
  // lets the slinking cat pass a low ceiling.
  const float headY = 33.0f - lift + squash * 9.0f + (p.creep ? 8.0f : 0.0f);
  const float headX = p.creep ? 49.0f : 45.0f;
  const Point head = at(headX, headY);
  if (p.creep) {
    picture.FillPolygon({at(headX - 8.0f, headY - 3.0f), at(headX - 13.0f, headY - 7.0f), at(headX - 3.0f, headY - 7.0f)},
                        dark);
    picture.FillPolygon({at(headX - 2.0f, headY - 6.0f), at(headX - 7.0f, headY - 10.0f), at(headX + 3.0f, headY - 8.0f)},
                        fur);
  } else {
    picture.FillPolygon({at(38.5f, headY - 4.0f), at(40.0f, headY - 13.0f), at(45.0f, headY - 6.0f)}, fur);
    picture.FillPolygon({at(45.5f, headY - 6.0f), at(50.0f, headY - 13.0f), at(52.0f, headY - 3.5f)}, fur);
  }
  picture.FillCircle(head.first, head.second, 8.5f, fur);
  const Point muzzle = at(headX + 5.0f, headY + 3.0f);
  picture.FillEllipse(muzzle.first, muzzle.second, 4.0f, 2.8f, Fade(kFurLight, p.alpha));
  const Point nose = at(headX + 8.0f, headY + 1.5f);
  picture.FillCircle(nose.first, nose.second, 1.2f, Fade(kNose, p.alpha));
  for (const float eyeX : {headX + 1.5f, headX + 5.5f}) {
    const Point eye = at(eyeX, headY - 1.5f);
    if (p.eyesClosed) {
      picture.Line(eye.first - 1.5f, eye.second, eye.first + 1.5f, eye.second, 1.0f,
                   Fade(kEye, p.alpha));
    } else {
      picture.FillEllipse(eye.first, eye.second, 1.3f, 1.8f, Fade(kEye, p.alpha));
    }
  }
  if (p.stars >= 0) {
    // Three small stars on a ring above the head.
    for (int k = 0; k < 3; ++k) {
      const float a = 2.0f * kPi * (static_cast<float>(k) / 3.0f + static_cast<float>(p.stars) / 12.0f);
      const Point c = at(45.0f + 11.0f * std::cos(a), headY - 13.0f + 3.0f * std::sin(a));
      for (int ray = 0; ray < 2; ++ray) {
        const float r = ray == 0 ? 0.0f : kPi / 2.0f;
        picture.Line(c.first - 2.8f * std::cos(r), c.second - 2.8f * std::sin(r), c.first + 2.8f * std::cos(r),
                     c.second + 2.8f * std::sin(r), 1.4f, 0xFFFFE040);
      }
    }
  }
}

struct Animation {
  const char* section;
  int frames;
  int milliseconds;
  std::function<Pose(float t, int frame)> pose;  // t = frame / frames
};

float Wave(float t) { return std::sin(2.0f * kPi * t); }

// The cat lowered towards lying down by `down` (0 standing, 1 lying on its folded legs), its
// flank rising and falling with `breath` (-1..1).
Pose Lying(float down, float breath) {
  Pose p;
  p.lift = -10.0f * down + 0.4f * breath;
  p.squash = 0.3f * down;
  p.tail = 2.3f + 1.0f * down + 0.08f * breath;
  p.eyesClosed = down > 0.6f;
  return p;
}

std::vector<Animation> Animations() {
  return {
      {"run", 8, 480, [](float t, int) {
         Pose p; p.stride = Wave(t); p.lift = 2.0f * std::fabs(Wave(t)); p.lean = 0.12f;
         p.tail = 2.9f; return p; }},
      {"stand", 4, 800, [](float t, int) {
         Pose p; p.lift = 0.6f * Wave(t); p.tail = 2.3f + 0.1f * Wave(t); return p; }},
      {"walk", 8, 800, [](float t, int) {
         Pose p; p.stride = 0.6f * Wave(t); p.lift = std::fabs(Wave(t)); p.tail = 2.5f; return p; }},
      {"crouch", 4, 600, [](float t, int) {
         Pose p; p.squash = 1.0f; p.creep = true; p.stride = 0.4f * Wave(t); p.tail = 3.1f; return p; }},
      {"brake", 2, 200, [](float, int i) {
         Pose p; p.lean = -0.22f; p.stride = i == 0 ? 0.5f : 0.3f; p.tail = 1.9f; return p; }},
      {"jump_up", 4, 400, [](float t, int) {
         Pose p; p.lean = -0.25f; p.lift = 2.0f; p.stride = -0.6f + t; p.tail = 3.4f; return p; }},
      // Coming down, the legs reach straight down within the body's box, so that the paws a player
      // sees land where the box does, on a warrior's back or beside it; stretched taller than the
      // cat standing, it still reads as a cat falling.
      {"jump_down", 4, 400, [](float t, int) {
         Pose p; p.lean = -0.04f; p.lift = 3.0f; p.stride = 0.15f - 0.1f * t; p.tail = 1.8f; return p; }},
      {"jump_double", 8, 400, [](float t, int) {
         Pose p; p.tucked = true; p.squash = 0.4f; p.lift = 6.0f; p.tail = 2.4f + Wave(t);
         return p; }},
      {"idle2", 8, 1600, [](float t, int i) {
         Pose p; p.tail = 2.2f + 0.5f * Wave(t); p.eyesClosed = i == 5; return p; }},
      // The long rest: the cat lies down on its folded legs and dozes, its body level and on the
      // ground and its tail laid behind it, so that it cannot be taken for a cat that leaps or
      // falls (on a lift riding down, a cat leaning back on spread legs looked like one).
      {"idle3", 6, 1200, [](float t, int) { return Lying(1.0f, Wave(t)); }},
      {"idle3_in", 4, 400, [](float t, int) { return Lying(t, 0.0f); }},
      {"swim", 6, 600, [](float t, int) {
         Pose p; p.lean = 0.25f; p.stride = Wave(t); p.tail = 3.1f; return p; }},
      {"swim_idle", 4, 800, [](float t, int) {
         Pose p; p.lift = 1.5f * Wave(t); p.stride = 0.3f * Wave(t); p.tail = 2.8f; return p; }},
      {"swim_idle_in", 3, 300, [](float t, int) {
         Pose p; p.lean = 0.25f * (1.0f - t); p.stride = 0.5f; p.tail = 3.0f; return p; }},
      {"tunnel", 6, 600, [](float t, int) {
         Pose p; p.squash = 0.8f; p.stride = 0.8f * Wave(t); p.tail = 3.1f; return p; }},
      {"tunnel_in", 4, 300, [](float t, int) {
         Pose p; p.squash = 0.8f * t; p.tail = 2.4f + 0.7f * t; return p; }},
      {"kick", 4, 300, [](float t, int) {
         Pose p; p.kick = t >= 0.25f && t < 0.75f; p.lean = 0.15f; p.tail = 2.0f; return p; }},
      {"damage", 4, 400, [](float, int i) {
         // Thrown back with a red flash and stars: a hit must read at a glance.
         Pose p; p.lean = -0.25f; p.lift = 3.0f; p.eyesClosed = true; p.tail = 1.5f; p.stars = i;
         if (i % 2 == 0) p.fur = 0xFFFF5A3C;
         return p; }},
      {"die", 8, 1000, [](float t, int) {
         Pose p; p.lean = -1.6f * t; p.eyesClosed = true; p.tail = 2.0f - t;
         p.alpha = t < 0.6f ? 1.0f : 1.0f - (t - 0.6f) * 2.0f; return p; }},
      {"win", 8, 1200, [](float t, int) {
         Pose p; p.armsUp = true; p.armSwing = Wave(t); p.lift = 4.0f * std::fabs(Wave(t));
         p.tail = 1.6f + 0.4f * Wave(t); return p; }},
      {"stair", 4, 600, [](float t, int) {
         Pose p; p.armsUp = true; p.armSwing = Wave(t); p.stride = 0.5f * Wave(t); p.lean = -0.1f;
         p.tail = 3.6f; return p; }},
      {"h_rope", 4, 600, [](float t, int) {
         Pose p; p.armsUp = true; p.armSwing = Wave(t); p.stride = 0.3f * Wave(t); p.tail = 3.8f;
         return p; }},
      {"v_rope", 4, 600, [](float t, int) {
         Pose p; p.armsUp = true; p.armSwing = 0.5f * Wave(t); p.lean = -0.3f; p.tail = 3.9f;
         return p; }},
      {"d_rope", 2, 300, [](float, int i) {
         Pose p; p.armsUp = true; p.armSwing = i == 0 ? 0.5f : -0.5f; p.lean = 0.3f; p.tail = 3.4f;
         return p; }},
  };
}

struct PeriodicSound {
  const char* section;
  const char* name;
  int period;
};

constexpr PeriodicSound kSounds[] = {
    {"snd_run", "HERO_RUN", 300},       {"snd_walk", "HERO_RUN", 450},
    {"snd_crouch", "HERO_RUN", 650},    {"snd_stair", "HERO_STAIR", 400},
    {"snd_rope", "HERO_ROPE", 450},     {"snd_swim", "HERO_SWIM", 700},
    {"snd_clime", "HERO_CLIME", 0},     {"snd_air_warning", "HERO_AIR_WARNING", 1000},
};

// A soft dark ellipse the level stretches under the cat.
Picture Shadow() {
  Picture picture(64, 16);
  for (int ring = 0; ring < 6; ++ring) {
    picture.FillEllipse(32.0f, 8.0f, 31.0f - ring * 4.0f, 7.5f - ring, 0x28000000);
  }
  return picture;
}

// The water attack's wave: bright rings fading outward.
Picture WaveRings() {
  Picture picture(64, 64);
  for (int ring = 0; ring < 4; ++ring) {
    const float r = 30.0f - ring * 7.0f;
    picture.FillEllipse(32.0f, 32.0f, r, r, WithAlpha(0xFFD8E8FF, 40u + ring * 30u));
    picture.FillEllipse(32.0f, 32.0f, r - 3.0f, r - 3.0f, 0x00000000);
  }
  return picture;
}

// The swimming cat floats with its position held between the water's fall-back line (90 px
// below the water's line, y 0) and its brake line (120): there its figure and box sit raised,
// so that its head shows at the line the levels draw (kDrawnWaterLine), and the box is low
// enough that the surface (position + box offset - 1.5 box heights above the line) is reached
// just below the brake line: a cat swimming up with the jump key held leaves the water as it
// comes into that band, not after crawling through it.
constexpr int kSwimRaise = 32;
constexpr int kSwimBoxHeight = 34;
constexpr float kBrakeLine = 120;
constexpr float kFallBackLine = 90;
constexpr int kSwimBoxTop = -40 - kSwimRaise;
static_assert(-kSwimBoxTop + 1.5f * kSwimBoxHeight > kBrakeLine &&
                  -kSwimBoxTop + 1.5f * kSwimBoxHeight < kBrakeLine + 5,
              "the surface is reached as the swimming cat comes into the braking band");
static_assert(kFallBackLine - 40 - kSwimRaise <= sections::kDrawnWaterLine, "the floating cat's head shows");

std::string SwimmingPlacement() {
  return "spry=" + std::to_string(-kFrame + kFootRow - kSwimRaise) + "\r\nbby=" + std::to_string(kSwimBoxTop) +
         "\r\nbbys=" + std::to_string(kSwimBoxHeight) + "\r\n";
}

}  // namespace

void DrawCatFigure(Picture& picture, float top, bool waving) {
  Pose p;
  p.armsUp = waving;
  p.armSwing = waving ? 0.6f : 0.0f;
  p.tail = 2.3f;
  DrawCat(picture, top, p);
}

bool WriteHeroData(const std::string& folder) {
  const std::string dir = folder + "/data/objects/hero/";
  Wexo::MakeDirectories(dir);
  std::string ini = "; The cat: its animations (frames stacked in each picture, 64 x 64 each, the\r\n"
                    "; feet on the row over the bottom one, the figure's middle over the body's) and the sounds it repeats\r\n"
                    "; while moving.\r\n";
  ini += "[default]\r\nframes=1\r\ntime=100\r\nbbx=" + std::to_string(-kBodyFront) + "\r\nbby=-40\r\nbbxs=" +
         std::to_string(2 * kBodyFront) + "\r\nbbys=40\r\n"
         "sprx=-32\r\nspry=" + std::to_string(-kFrame + kFootRow) + "\r\nflip_dx=0\r\nflip_dy=0\r\n";
  bool ok = true;
  for (const Animation& animation : Animations()) {
    const Picture strip = StackedFrames(kFrame, kFrame, animation.frames, [&](Picture& frame, int i) {
      DrawCat(frame, -kFootRow, animation.pose(static_cast<float>(i) / static_cast<float>(animation.frames), i));
    });
    const std::string file = std::string(animation.section) + ".tga";
    // The cat a player sees stands over the middle of its box, where its shadow lies, so that it
    // comes down where its box does: the figure's middle, nose to tail, is placed there, and the
    // head and tail reach past the narrower box on either side. The double jump's spin centres
    // the frame on the body whatever the offset.
    std::string placement;
    if (std::string(animation.section) != "jump_double") {
      int first = strip.Width();
      int last = -1;
      for (int y = 0; y < strip.Height(); ++y) {
        for (int x = 0; x < strip.Width(); ++x) {
          if ((strip.At(x, y) >> 24) < 128) continue;
          first = std::min(first, x);
          last = std::max(last, x);
        }
      }
      if (last >= first) placement = "sprx=" + std::to_string(-(first + last + 1) / 2) + "\r\n";
    }
    ok = WriteIfChanged(dir + file, strip.Tga()) && ok;
    ini += std::string("[") + animation.section + "]\r\nname=data\\objects\\hero\\" + file +
           "\r\nframes=" + std::to_string(animation.frames) +
           "\r\ntime=" + std::to_string(animation.milliseconds) + "\r\n" + placement;
    // Creeping, the cat is low enough to pass under a ceiling the standing cat meets.
    if (std::string(animation.section) == "crouch") ini += "bby=-26\r\nbbys=26\r\n";
    if (std::string(animation.section).starts_with("swim")) ini += SwimmingPlacement();
  }
  for (const PeriodicSound& sound : kSounds) {
    ini += std::string("[") + sound.section + "]\r\nname=" + sound.name +
           "\r\nperiod=" + std::to_string(sound.period) + "\r\noffset=0\r\n";
  }
  return WriteIfChanged(dir + "cat.ini", ini) && WriteIfChanged(dir + "shadow.tga", Shadow().Tga()) &&
         WriteIfChanged(dir + "wave.tga", WaveRings().Tga()) && ok;
}

}  // namespace samplegen
