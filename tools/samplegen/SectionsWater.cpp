// The water sections of a course and what lives over and in the water: swims under cliffs with
// bubble sources, fish and sharks in pools, mines, bomb birds over the land. The level's water
// lies below the line (y 0); the ground runs above it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

#include "game/core/ObjectTypes.h"
#include "tools/mapwriter/LevelGenerator.h"
#include "tools/mapwriter/MapBuilder.h"
#include "tools/samplegen/LevelCourses.h"
#include "tools/samplegen/LevelSections.h"
#include "tools/samplegen/Figures.h"
#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SectionKit.h"

namespace samplegen {

namespace {

using Wexo::MapObjectBuilder;
using Wexo::MapProtoBuilder;
using namespace sections;

// A light pattern over the water (drawn by the 3D renderer).
constexpr std::int16_t kTypeWaterCaustic = 1127;
constexpr int kFishKinds = 5;
constexpr int kBirdKinds = 4;
// The swimming hero's speed with Right held (2 px a tick), and how far it drifts on while it
// changes its depth.
constexpr float kSwimSpeed = 200;
// The hero's feet when it floats at the surface lie between these; deeper, it swims under
// whatever keeps to the surface.
constexpr float kSurfaceFeet = 130;
constexpr float kDeepFeet = 300;
constexpr float kPoolDepth = 440;
constexpr float kPi = 3.14159265f;
// The swimming hero's box is 40 px high: it swims once its feet are this far below the line.
constexpr float kSwimFeet = 20;
// The box of a fish or a mine reaches this far left of its position.
constexpr float kFishHalfWidth = 24;
constexpr float kMineHalfWidth = 16;
// The way out of a fish pool leaves the water this far past the fish's start (its patrol
// behind), and that this far before the far bank.
constexpr float kFishClimbOut = 340;
constexpr float kFishFarRoom = 210;
// The light playing in the water: a web of light repeating every kLightRepeat px across and down,
// at strengths from the open water's to the faint light deep under a cliff, each with its
// picture. A piece fading from one strength to the next has a picture of its own (LightPicture).
constexpr int kLightRepeat = 128;
constexpr float kLightStrengths[] = {1.0f, 0.7f, 0.45f, 0.32f, 0.2f};
constexpr const char* kLightPictures[] = {"caustic.tga", "caustic_fading.tga", "caustic_faint.tga",
                                          "caustic_shade.tga", "caustic_dim.tga"};
constexpr int kLightSteps = static_cast<int>(std::size(kLightStrengths));
// The light's picture circles by up to this many texels (at least twice the amplitude the levels
// give the light): a fading piece keeps its first strength over this many columns at its left.
constexpr int kLightDrift = 24;

// The picture of a light piece one repeat wide, from strength `from` at its left to `to` at its
// right (indexes of kLightStrengths).
std::string LightPicture(int from, int to) {
  if (from == to) return kLightPictures[from];
  return "caustic_" + std::to_string(from) + "_to_" + std::to_string(to) + ".tga";
}


}  // namespace

// Behind the play, so that the hero, the fish and the mines show in front of it in full.
void Course::WaterBody(float x1, float x2, float top, float bottom) {
  MapProtoBuilder& surface = Scenery("water_top.tga");
  MapProtoBuilder& body = Scenery("water.tga");
  Wexo::MapLayerBuilder& layer = WaterLayer();
  // Water from the surface (top 0, where its physics starts) shows from the line the levels draw.
  for (float x = x1; x < x2; x += 128) {
    const float w = std::min(128.0f, x2 - x);
    const float from = std::max(top, kDrawnWaterLine + 16);
    if (top <= 0) map_.Object(surface).Position(x, kDrawnWaterLine).Box(0, 0, w, 16).Layer(layer);
    map_.Object(body).Position(x, from).Box(0, 0, w, bottom - from).Layer(layer);
  }
}

// A player jumping into the water from the bank does not see below the surface while in the
// air: what harms in the water begins beyond where the farthest jump at full run from the bank's
// edge comes into the water, with half a second of full run after.
float Course::ClearOfWaterEntry() const {
  return FarthestJumpOffReach(-y_ + kSwimFeet) + HeroReach::kOpenRunPx + kLandingRoom;
}

// Seen across a pool or a water pit, the space between the banks' level and the water is open:
// the landscape behind shows there through a shade that deepens down to the water, so that it
// reads as the hollow the water lies in. Earth there (or a pit's dark) reads as solid ground the
// hero falls through into the water and leaps up through into the sky.
void Course::PoolOpening(float x1, float x2, float top) {
  // The shade's colour at the banks' level and at the water: clear, then dark. A corner colour
  // of all zeros counts as none given (drawn untinted and whole), so the clear one keeps a trace
  // of colour.
  constexpr Wexo::MapRgba kAtBanks{1, 1, 1, 0};
  constexpr Wexo::MapRgba kAtWater{0, 0, 0, 80};
  // Down to the surface's strip, which is drawn over it.
  const float bottom = kDrawnWaterLine + 16;
  MapObjectBuilder& opening =
      map_.Object(Scenery("shade.tga")).Position(x1, top).Box(0, 0, x2 - x1, bottom - top).Layer(BackLayer());
  // Corners top-left, top-right, bottom-right, bottom-left.
  for (int corner = 0; corner < 4; ++corner) opening.Corner(corner, corner < 2 ? kAtBanks : kAtWater);
}

float Course::Basin(float width, float depth, float coverX1, float coverX2, float coverBottom) {
  if (y_ >= 0 && error_.empty()) error_ = "water needs ground above the water line";
  Ground(160);
  const float edge = x_;
  const float ground = y_;
  Check(x_ + width);
  PoolOpening(edge, edge + width, ground);
  // Where a cliff stands in the water, the water shows below it only.
  if (coverX2 > coverX1) {
    WaterBody(edge, edge + coverX1, 0, depth);
    WaterBody(edge + coverX1, edge + coverX2, coverBottom, depth);
    WaterBody(edge + coverX2, edge + width, 0, depth);
  } else {
    WaterBody(edge, edge + width, 0, depth);
  }
  y_ = depth;
  Ground(width);
  // Swimming is slower than running.
  waits_ += static_cast<std::uint32_t>(width / kSwimSpeed * 1000 - width / HeroReach::kRunSpeed * 1000);
  y_ = ground;
  x_ = edge;
  return edge;
}

MapProtoBuilder& Course::Caustic(const std::string& picture) {
  for (auto& [name, proto] : caustics_) {
    if (name == picture) return *proto;
  }
  MapProtoBuilder* proto = &map_.Proto(kTypeWaterCaustic).Flags(kWaterEffect).Image(std::string(kPictureFolder) + picture);
  caustics_.emplace_back(picture, proto);
  return *proto;
}

void Course::ClimbOut(float x) {
  Line("at x " + Number(x) + " hold jump until not swim");
  Line("wait until ground");
  Expect("swim");
}

void Course::Block(float x1, float y1, float x2, float y2, float drawnTo) {
  map_.Wall(x1, y2, x1, y1, 1);
  map_.Wall(x1, y1, x2, y1, 0x1 | 0x2);
  map_.Wall(x2, y1, x2, y2, 1);
  map_.Wall(x2, y2, x1, y2, 1);
  MapProtoBuilder& grass = Scenery("ground.tga");
  MapProtoBuilder& earth = Scenery("earth.tga");
  const float right = std::max(x2, drawnTo);
  for (float x = x1; x < right; x += 128) {
    const float w = std::min(128.0f, right - x);
    Place(grass, x, y1, w, 64);
    for (float y = y1 + 64; y < y2; y += 128) Place(earth, x, y, w, std::min(128.0f, y2 - y));
  }
}

// The cliff stands in the water from far above any jump down to `kRoof`; the hero falls into
// the open water before it, dives under it and comes up in the open water beyond. Under the
// cliff there is no surface to breathe at: the bubble sources on the floor give the air back.
void Course::Dive(float width, float bubbleEvery) {
  constexpr float kOpen = 320;
  constexpr float kRoof = 180;
  const float edge = Basin(width + 2 * kOpen, kPoolDepth, kOpen, kOpen + width, kRoof);
  const float cliff = edge + kOpen;
  const float end = cliff + width;
  const float far = end + kOpen;
  // Light plays over the open water, fading towards the cliff and faint under it. Its pieces
  // stand a repeat of its picture apart from the basin's edge and reach from the surface to the
  // floor, so that the pattern runs on from one into the next across and down (under the cliff
  // its earth, drawn over the light, hides them). Each fades from the strength at its left to the
  // one at its right, so that the light never steps: two repeats before the first piece edge under
  // the cliff it starts to fade, at that edge it has come down to the third strength, a repeat
  // further in to the fourth, and so on; the same from the cliff's far face.
  constexpr float kRepeat = kLightRepeat;
  const float firstUnder = std::ceil((cliff - edge) / kRepeat);
  const float lastUnder = std::floor((end - edge) / kRepeat);
  const auto strength = [&](float k) {
    const float in = std::min(2 + (k - firstUnder), 2 + (lastUnder - k));
    return static_cast<int>(std::clamp(in, 0.0f, static_cast<float>(kLightSteps - 1)));
  };
  for (float k = 0; edge + k * kRepeat < far; ++k) {
    const float x = edge + k * kRepeat;
    MapProtoBuilder& caustic = Caustic(LightPicture(strength(k), strength(k + 1)));
    Wexo::SetSampleEffectProps(map_.Object(caustic)
                                   .Position(x, kDrawnWaterLine)
                                   .Box(0, 0, std::min(kRepeat, far - x), kPoolDepth - kDrawnWaterLine)
                                   .Layer(LightLayer()),
                               kTypeWaterCaustic);
  }
  // The cave under the cliff shows its earth behind the water, not the landscape: lit at its
  // mouths and darker deeper in, as the light fades. Its tiles stand on the floor, the highest
  // reaching up behind the cliff.
  {
    constexpr float kTile = 128;
    // The earth's shade deep in the cave, and how far in from a mouth it is reached.
    constexpr float kDeep = 0.35f;
    constexpr float kFall = 2 * kTile;
    const auto shade = [&](float x) {
      const float in = std::clamp(std::min(x - cliff, end - x) / kFall, 0.0f, 1.0f);
      const auto grey = static_cast<std::uint8_t>(std::lround(255 * (1 - (1 - kDeep) * in)));
      return Wexo::MapRgba{grey, grey, grey, 255};
    };
    MapProtoBuilder& earth = Scenery("earth.tga");
    const float top = kPoolDepth - kTile * std::ceil((kPoolDepth - kRoof) / kTile);
    for (float x = cliff; x < end; x += kTile) {
      const float w = std::min(kTile, end - x);
      const Wexo::MapRgba left = shade(x);
      const Wexo::MapRgba right = shade(x + w);
      for (float y = top; y < kPoolDepth; y += kTile) {
        MapObjectBuilder& tile = map_.Object(earth).Position(x, y).Box(0, 0, w, kTile).Layer(BackLayer());
        // Corners top-left, top-right, bottom-right, bottom-left.
        tile.Corner(0, left).Corner(1, right).Corner(2, right).Corner(3, left);
      }
    }
    // Over the last repeat of open water before each mouth the landscape behind it darkens to
    // about the earth's light, so that the water darkens gradually as it goes in under the cliff
    // and the cliff's face cuts no hard edge down through it. A corner colour of all zeros counts
    // as none given: the clear one keeps a trace of colour.
    constexpr Wexo::MapRgba kClear{1, 1, 1, 0};
    constexpr Wexo::MapRgba kAtMouth{0, 0, 0, 136};
    MapProtoBuilder& dark = Scenery("shade.tga");
    const float from = kDrawnWaterLine + 16;
    const struct {
      float x;
      Wexo::MapRgba left, right;
    } shades[] = {{cliff - kTile, kClear, kAtMouth}, {end, kAtMouth, kClear}};
    for (const auto& shade : shades) {
      map_.Object(dark)
          .Position(shade.x, from)
          .Box(0, 0, kTile, kPoolDepth - from)
          .Layer(BackLayer())
          .Corner(0, shade.left)
          .Corner(1, shade.right)
          .Corner(2, shade.right)
          .Corner(3, shade.left);
    }
  }
  Block(cliff, y_ - HeroReach::kDoubleJumpTop - 120, end, kRoof);
  if (bubbleEvery > 0) {
    MapProtoBuilder& source = Proto(Wexo::kTypeBubbleSource).Flags(kMoving | Wexo::kProtoNoImage);
    MapProtoBuilder& vent = Scenery("vent.tga");
    for (float x = cliff + bubbleEvery / 2; x < end - 100; x += bubbleEvery) {
      // The source's box reaches from the floor up to the cliff: a hero swimming under the
      // cliff goes through it at any depth.
      Place(source, x - 24, kRoof + 8, 48, kPoolDepth - kRoof - 8);
      Place(vent, x - 32, kPoolDepth - 24, 64, 24);
    }
  }
  // Loose bubbles rise from the floor of the open water. Their body is drawn additively: its
  // black surround shows nothing.
  MapProtoBuilder& bubble = Proto(Wexo::kTypeBubble).Flags(kMoving | Wexo::kProtoAdditive);
  for (int i = 0; i < 2; ++i) Centred(bubble, edge + 90 + 120 * static_cast<float>(i), kPoolDepth - 40, 32, 32);
  Line("wait until swim");
  Line("hold down until y >= " + Number(kDeepFeet - 40));
  ClimbOut(end + 60);
  x_ = end + kOpen;
  Ground(240);
}

void Course::FishPool(int kind, float width) {
  Kind("fish", kind, kFishKinds);
  const float lead = std::max(width / 2 - 100, ClearOfWaterEntry() + kFishHalfWidth);
  width = std::max(width, lead + kFishClimbOut + kFishFarRoom);
  const float edge = Basin(width, kPoolDepth);
  const float x = edge + lead;
  // The flying kinds keep just above the water, where a swimmer's head is.
  const bool flies = kind == 2 || kind == 4;
  const float y = flies ? -40 : 90;
  MapObjectBuilder& fish = Centred(Proto(Wexo::kTypeFish).Flags(kMoving), x, y, 48, 48);
  Wexo::SetSampleFlyerProps(fish, Wexo::kTypeFish, kind);
  // The leaping fish jumps out of the water at every turn.
  if (kind == 3) fish.Effect("jump_height", -160);
  Comment("a fish of kind " + std::to_string(kind) + " patrols from x " + Number(x) + " at y " + Number(y));
  Line("wait until swim");
  Line("hold down until y >= " + Number(kDeepFeet));
  ClimbOut(x + kFishClimbOut);
  x_ = edge + width;
  Ground(240);
}

void Course::Mines(int columns) {
  constexpr float kSpacing = 560;
  // A jump from the bank enters the water some 280 px out, a double jump up to some 490: the
  // first column stands beyond both, so that a player jumping in lands in open water and has
  // a second to choose its lane, not on the column's top mine.
  const float lead = std::max(640.0f, ClearOfWaterEntry() + kMineHalfWidth);
  const float width = lead + kSpacing * static_cast<float>(columns);
  const float edge = Basin(width, kPoolDepth);
  MapProtoBuilder& mine = Proto(Wexo::kTypeMine).Flags(kMoving);
  Line("wait until swim");
  for (int i = 0; i < columns; ++i) {
    const float x = edge + lead + kSpacing * static_cast<float>(i);
    const bool low = i % 2 == 0;
    // Mines fill the column but for its lane (the hero's feet at the surface or deep down; the
    // swimming box sits well above the feet, so the deep lane is taken with the feet below the
    // middle of its gap).
    const float high[] = {230, 320, 410};
    const float deep[] = {50, 140, 220, 410};
    const float* ys = low ? deep : high;
    const int count = low ? 4 : 3;
    for (int m = 0; m < count; ++m) {
      Centred(mine, x, ys[m], 32, 32)
          .Effect("amplitude_x", 0)
          .Effect("amplitude_y", 8)
          .Effect("period_x", 0)
          .Effect("period_y", 900 + 100 * m)
          .Effect("phase", 300 * m);
    }
    const float from = i == 0 ? edge : x - kSpacing + 40;
    Line("at x >= " + Number(from) + (low ? " hold down until y >= " + Number(kDeepFeet + 50)
                                         : " hold up until y <= " + Number(kSurfaceFeet)));
  }
  ClimbOut(edge + width - 160);
  x_ = edge + width;
  Ground(240);
}

// A bird on passes leaves the view on one side, waits and comes in again from the other. The
// awning's roof stops a bomb; the bird keeps above a standing hero's head, not a jumping one's.
void Course::Bird(int kind) {
  Kind("bird", kind, kBirdKinds);
  Ground(200);
  const float awning = x_;
  constexpr float kAwningW = 220;
  const float roof = y_ - 110;
  map_.Wall(awning, roof, awning + kAwningW, roof, 0x1);
  map_.Wall(awning + kAwningW, roof + 20, awning, roof + 20, 0x1);
  Place(Scenery("awning.tga"), awning - 10, roof - 8, kAwningW + 20, 40);
  // Its roof rests on a post at each end.
  Post(awning, roof + 20);
  Post(awning + kAwningW, roof + 20);
  Ground(kAwningW);
  const float x = awning + 560;
  // The bird flies low enough to be seen whole from the ground (the view shows some 250 px over a
  // standing hero's feet): a bird above the view's top edge drops nothing.
  MapObjectBuilder& bird = Centred(Proto(Wexo::kTypeBombBird).Flags(kMoving), x, y_ - 180, 48, 48);
  Wexo::SetSampleFlyerProps(bird, Wexo::kTypeBombBird, kind, -1);
  bird.Effect("patrol_y", 30).Effect("wait", 6000);
  Comment("a bird of kind " + std::to_string(kind) + " flies its passes from x " + Number(x));
  Line("at x " + Number(awning + kAwningW / 2) + " release right");
  Line("wait until bird 400");
  Line("wait until not bird 400");
  Line("wait until not bomb");
  Line("hold right");
  waits_ += 3000;
  Ground(160);
  Gap(200);
  Ground(200);
}

bool WriteWaterPictures(const std::string& folder, const Writer& write) {
  // A dark rock mouth breathing bubbles.
  Picture vent(64, 24);
  vent.FillEllipse(32, 20, 31, 14, 0xFF4A4E58u);
  vent.FillEllipse(32, 12, 14, 6, 0xFF15181Eu);
  for (int i = 0; i < 3; ++i) vent.FillCircle(24.0f + 8.0f * static_cast<float>(i), 6.0f - 2.0f * i, 2.5f, 0xFFD8F0FFu);
  // A striped canvas roof on a wooden beam.
  Picture awning(240, 40);
  for (int i = 0; i < 12; ++i) {
    awning.FillRect(20 * i, 4, 20, 22, i % 2 == 0 ? 0xFFD03A30u : 0xFFF2EEE0u);
    awning.FillEllipse(20.0f * static_cast<float>(i) + 10, 26, 10, 6, i % 2 == 0 ? 0xFFD03A30u : 0xFFF2EEE0u);
  }
  awning.FillRect(0, 0, 240, 6, 0xFF6A4A2Au);
  // The water's body, seen through, and its surface with a bright rim and ripples.
  Picture water(16, 16, 0xB82A64C8u);
  Picture top(128, 16, 0xB82A64C8u);
  top.FillRect(0, 0, 128, 3, 0xC0D8F0FFu);
  for (int i = 0; i < 4; ++i) top.FillRect(8 + 32 * i, 7, 14, 2, 0x90B8E0FFu);
  // The water plane's surface seen from aside: opaque, its ripples repeating across and down so
  // that the mesh may scroll it.
  Picture plane(128, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) {
      const float u = 2 * kPi * static_cast<float>(x) / 128;
      const float v = 2 * kPi * static_cast<float>(y) / 64;
      const float wave = std::sin(3 * u + 2 * v) + 0.6f * std::sin(-5 * u + v + 1);
      const float light = std::clamp(0.85f + 0.12f * wave, 0.0f, 1.2f);
      plane.Blend(x, y, Shade(0xFF2A64C8u, light));
      if (wave > 1.2f) plane.Blend(x, y, 0xFFD8F0FFu, (wave - 1.2f) * 1.5f);
    }
  }
  // The caustic multiplies what lies under it by twice its grey: middle grey leaves it as it
  // is, the bright web of light brightens it. The pattern repeats across and down; the dimmer
  // ones (under a cliff) are the same web, fainter. A fading one is two repeats wide, of which a
  // piece shows one: its strength goes from the first to the second across that repeat, wherever
  // the light's circling starts it, and keeps the second beyond.
  const auto caustic = [](int from, int to) {
    const int width = from == to ? kLightRepeat : 2 * kLightRepeat;
    Picture light(width, kLightRepeat);
    for (int x = 0; x < width; ++x) {
      const float t = std::clamp(static_cast<float>(x - kLightDrift) / (kLightRepeat - kLightDrift), 0.0f, 1.0f);
      const float strength = kLightStrengths[from] + (kLightStrengths[to] - kLightStrengths[from]) * t;
      for (int y = 0; y < kLightRepeat; ++y) {
        const float u = 2 * kPi * static_cast<float>(x) / kLightRepeat;
        const float v = 2 * kPi * static_cast<float>(y) / kLightRepeat;
        const float field = std::sin(2 * u + v) + std::sin(-u + 2 * v + 1.3f) + std::sin(3 * u - 2 * v + 2.1f);
        const float web = std::max(0.0f, 1.0f - std::fabs(field) * 0.9f);
        const auto grey = static_cast<std::uint32_t>(std::lround(122 + 56 * strength * web * web));
        light.Blend(x, y, 0xFF000000u | grey << 16 | grey << 8 | grey);
      }
    }
    return light;
  };
  bool ok = write(folder + "/data/maps/pictures/vent.tga", vent.Tga()) &&
            write(folder + "/data/maps/pictures/awning.tga", awning.Tga()) &&
            write(folder + "/data/maps/pictures/water.tga", water.Tga()) &&
            write(folder + "/data/maps/pictures/water_top.tga", top.Tga()) &&
            write(folder + "/data/maps/pictures/water_plane.tga", plane.Tga());
  // Each strength, and the fading from each to the next, either way.
  for (int i = 0; i < kLightSteps && ok; ++i) {
    for (int j = std::max(0, i - 1); j <= std::min(kLightSteps - 1, i + 1) && ok; ++j) {
      ok = write(folder + "/data/maps/pictures/" + LightPicture(i, j), caustic(i, j).Tga());
    }
  }
  return ok;
}

}  // namespace samplegen
