// The data of the objects that hold, throw and roll the hero: the jump pads' preset files with
// their pictures and backs, the checkpoint's preset file and figure, the cannon's gun and stone,
// the warriors' thrown stone, and pictures for barrels, boulders, ropes and ladders.

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SampleData.h"
#include "tools/samplegen/SampleFiles.h"

namespace {

using samplegen::Bytes;
using samplegen::Pixel;
using Writer = std::function<bool(const std::string&, const Bytes&)>;

constexpr int kPadW = 64;
constexpr int kPadH = 16;
constexpr int kPadFrames = 4;
// The turning pad's back: its height and the row of the pad's middle in it.
constexpr int kTurnBackH = samplegen::kTurnBackAbove + samplegen::kTurnBackBelow;
constexpr int kTurnBackPad = samplegen::kTurnBackAbove;

struct PadSample {
  const char* file;
  Pixel colour;
  bool sphere;
  bool destroy;
  bool animate;
  // The kind the levels turn: a face and a throw of its own.
  bool turning = false;
};

// One file per name the pad kinds read; "explode.ini" serves four kinds.
const PadSample kPads[] = {
    {"island_ground", {90, 170, 60, 255}, false, false, true},
    {"lava_ground", {200, 80, 30, 255}, false, false, true},
    {"lava_air", {230, 120, 40, 255}, false, false, false},
    {"explode", {160, 60, 60, 255}, false, true, true},
    {"forest_ground", {60, 130, 50, 255}, false, false, true},
    {"forest_air", {90, 160, 90, 255}, false, false, false},
    {"ice_ground", {150, 200, 240, 255}, false, false, true},
    {"ice_air", {180, 220, 250, 255}, false, false, false},
    {"ice_sphere", {120, 180, 240, 255}, true, false, true},
    {"desert_ground", {210, 180, 110, 255}, false, false, true},
    {"desert_sphere", {220, 160, 80, 255}, true, false, true},
    {"desert_rotate", {200, 150, 70, 255}, false, false, true, true},
};

Pixel Shade(Pixel c, double light) {
  auto scale = [light](std::uint8_t v) {
    const double s = v * light;
    return static_cast<std::uint8_t>(s < 0 ? 0 : s > 255 ? 255 : s);
  };
  return {scale(c.red), scale(c.green), scale(c.blue), c.alpha};
}

// A flat spring pad: `frames` frames stacked downwards whose top sinks a little in each.
Bytes PadStrip(Pixel colour, int frames) {
  return samplegen::TgaPicture(kPadW, kPadH * frames, [=](int x, int y) {
    const int frame = y / kPadH;
    const int fy = y % kPadH;
    if (fy < frame) return Pixel{0, 0, 0, 0};
    return Shade(colour, fy < frame + 3 ? 1.2 : (x % 8 == 0 ? 0.6 : 0.9));
  });
}

// A disc of the size, lit from above; `frames` frames stacked downwards, each turned a little.
Bytes Disc(int size, int frames, Pixel colour) {
  return samplegen::TgaPicture(size, size * frames, [=](int x, int y) {
    const int frame = y / size;
    const double half = size / 2.0;
    const double dx = (x + 0.5 - half) / half;
    const double dy = (y % size + 0.5 - half) / half;
    if (dx * dx + dy * dy > 1) return Pixel{0, 0, 0, 0};
    const double angle = std::atan2(dy, dx) + frame * 0.5;
    return Shade(colour, 0.8 + 0.2 * std::cos(angle * 3) - 0.2 * dy);
  });
}

// The rolling boulder: red-brown sandstone with a black rim and a pale crack, so that it stands
// out from any backdrop, the grey rocks painted behind the cliffs' tracks among them.
Bytes BoulderPicture() {
  constexpr int kSize = 40;
  return samplegen::TgaPicture(kSize, kSize, [](int x, int y) {
    const double half = kSize / 2.0;
    const double dx = (x + 0.5 - half) / half;
    const double dy = (y + 0.5 - half) / half;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r > 1) return Pixel{0, 0, 0, 0};
    if (r > 0.84) return Pixel{24, 12, 6, 255};
    // A crack across the face, from upper left to lower right.
    if (std::fabs(dy - 0.6 * dx - 0.1) < 0.07 && r < 0.7) return Pixel{240, 200, 150, 255};
    return Shade({190, 86, 44, 255}, 1.05 - 0.35 * dy - 0.15 * dx);
  });
}

// A plain rectangle with a darker border.
Bytes Block(int width, int height, Pixel colour) {
  return samplegen::TgaPicture(width, height, [=](int x, int y) {
    const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
    return Shade(colour, edge ? 0.5 : 1.0);
  });
}

// The board under a pad, its top edge against the pad: a bright stripe along that edge and an
// arrow pointing at it mark the side the pad throws to, and turn with a turning pad.
Bytes PadBoard() {
  constexpr int kH = 24;
  samplegen::Picture board(kPadW, kH, 0xFF6E5A46u);
  board.FillRect(0, kH - 2, kPadW, 2, 0xFF372D23u);
  board.FillRect(0, 0, kPadW, 5, 0xFFF0C830u);
  const float mid = kPadW / 2.0f;
  board.FillPolygon({{mid, 6}, {mid + 12, 16}, {mid + 5, 16}, {mid + 5, 22}, {mid - 5, 22}, {mid - 5, 16}, {mid - 12, 16}},
                    0xFFF0C830u);
  return board.Tga();
}

// The turning pad's back, turned with it about the pad's middle (row kTurnBackPad): the board
// under the pad, whose arrow points through it at the throwing face, and beyond the face and
// the hero riding there a dotted line with an arrowhead, the way the pad throws. White with a
// dark rim, it reads on any sky and sweeps round like a clock's hand.
Bytes TurningPadBack() {
  constexpr int kW = 48;
  samplegen::Picture back(kW, kTurnBackH);
  const float mid = kW / 2.0f;
  constexpr int kPadRow = kTurnBackPad;
  const float pad = kPadRow;
  const auto outlined = [&](auto&& shape) {
    shape(0xFF202020u, 2.0f);
    shape(0xFFFFFFFFu, 0.0f);
  };
  for (int i = 0; i < 5; ++i) {
    const float y = 44.0f + 16.0f * static_cast<float>(i);
    outlined([&](std::uint32_t colour, float grow) { back.FillCircle(mid, y, 4.0f + grow, colour); });
  }
  outlined([&](std::uint32_t colour, float grow) {
    back.FillPolygon({{mid, 4 - grow}, {mid + 16 + grow, 32 + grow / 2}, {mid - 16 - grow, 32 + grow / 2}}, colour);
  });
  back.FillRect(4, kPadRow + 10, kW - 8, 20, 0xFF372D23u);
  back.FillRect(6, kPadRow + 12, kW - 12, 16, 0xFF6E5A46u);
  outlined([&](std::uint32_t colour, float grow) {
    back.FillPolygon({{mid, pad + 10 - grow}, {mid + 10 + grow, pad + 20}, {mid + 4 + grow, pad + 20},
                      {mid + 4 + grow, pad + 28 + grow}, {mid - 4 - grow, pad + 28 + grow}, {mid - 4 - grow, pad + 20},
                      {mid - 10 - grow, pad + 20}},
                     colour);
  });
  return back.Tga();
}

// The turning pad's face: a white band with red chevrons pointing out of it along its top,
// over the pad's colour; and its throw, the frames the pad plays as it throws the hero: a
// yellow flash over the face, fading.
Bytes TurningPadFace(Pixel colour, int frames, bool throwing) {
  return samplegen::TgaPicture(kPadW, kPadH * frames, [=](int x, int y) {
    const int frame = y / kPadH;
    const int fy = y % kPadH;
    if (throwing) {
      const int glow = 255 - 50 * frame;
      return fy < 8 ? Pixel{255, 240, static_cast<std::uint8_t>(glow * 3 / 5), 255} : Pixel{255, 200, 60, 255};
    }
    if (fy >= 8) return Shade(colour, x % 8 == 0 ? 0.6 : 0.9);
    const int chevron = std::abs(x % 16 - 8);
    return fy >= 1 + chevron / 2 && fy < 4 + chevron / 2 ? Pixel{220, 30, 30, 255} : Pixel{250, 250, 250, 255};
  });
}

std::string Anim(const char* section, const std::string& image, int frames, int ms) {
  return std::string("[") + section + "]\nname=" + image + "\nframes=" + std::to_string(frames) +
         "\ntime=" + std::to_string(ms) + "\n";
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

bool WritePads(const std::string& root, const Writer& write) {
  bool ok = true;
  for (const PadSample& pad : kPads) {
    const std::string stem = std::string(pad.file);
    const std::string image = "data\\objects\\jumpad\\" + stem + ".tga";
    const std::string active = pad.turning ? "data\\objects\\jumpad\\" + stem + "_throw.tga" : image;
    std::string ini = "[default]\nsprx=-32\nspry=-16\nbbx=-32\nbby=-16\nbbxs=64\nbbys=16\n";
    ini += Anim("idle", image, kPadFrames, 800) + Anim("active", active, kPadFrames, 300);
    ini += "[offset]\nskew=0\nperiod=150\ndelta=4\n";
    ini += pad.sphere ? "[deform]\nperiod=200\ndelta=0.15\n[breath]\nperiod=1500\ndelta=0.03\n"
                      : "[deform]\nperiod=250\ndelta=0.3\n[breath]\nperiod=0\ndelta=0\n";
    ini += "[options]\ndestroy=" + std::string(pad.destroy ? "1" : "0") + "\nanimate=" + (pad.animate ? "1" : "0") +
           "\nsphere=" + (pad.sphere ? "1" : "0") + "\ntime=500\nsound=JUMPAD\n";
    ok = write(root + "data/objects/jumpad/" + stem + ".ini", Text(ini)) && ok;
    const Bytes picture = pad.sphere    ? Disc(kPadW, kPadFrames, pad.colour)
                          : pad.turning ? TurningPadFace(pad.colour, kPadFrames, false)
                                        : PadStrip(pad.colour, kPadFrames);
    ok = write(root + "data/objects/jumpad/" + stem + ".tga", picture) && ok;
    if (pad.turning) {
      ok = write(root + "data/objects/jumpad/" + stem + "_throw.tga", TurningPadFace(pad.colour, kPadFrames, true)) &&
           ok;
    }
  }
  return write(root + "data/objects/jumpad/back.tga", PadBoard()) &&
         write(root + "data/objects/jumpad/turn_back.tga", TurningPadBack()) && ok;
}

// The checkpoint's pole in frames of 32 x 48 stacked downwards: asleep its flag hangs furled and
// grey at the foot; waking, the flag climbs the pole; awake, it flies at the top in the wind
// under a lit lamp, so that a player sees at once which checkpoint was passed.
enum class FlagPose { kFurled, kRising, kFlying };

Bytes CheckpointStrip(FlagPose pose) {
  samplegen::Picture strip(32, 48 * 4);
  for (int frame = 0; frame < 4; ++frame) {
    const float top = 48.0f * static_cast<float>(frame);
    const float f = static_cast<float>(frame);
    strip.FillRect(14, static_cast<int>(top) + 6, 4, 40, 0xFF786450u);
    strip.FillRect(8, static_cast<int>(top) + 44, 16, 4, 0xFF5A4A3Au);
    if (pose == FlagPose::kFurled) {
      strip.FillRect(18, static_cast<int>(top) + 30, 5, 12, 0xFF8A8078u);
      strip.FillCircle(16, top + 5, 3, 0xFF606060u);
      continue;
    }
    const float flagTop = pose == FlagPose::kRising ? top + 30 - 7 * f : top + 7;
    const float wave = pose == FlagPose::kFlying ? 2.5f * std::sin(1.57f * f) : 0.0f;
    strip.FillPolygon({{18, flagTop}, {30, flagTop + wave}, {30, flagTop + 12 + wave}, {18, flagTop + 12}},
                      0xFFE03C3Cu);
    strip.FillPolygon({{18, flagTop + 4}, {30, flagTop + 4 + wave}, {30, flagTop + 7 + wave}, {18, flagTop + 7}},
                      0xFFF8E060u);
    if (pose == FlagPose::kFlying) {
      strip.FillCircle(16, top + 5, 5.0f + 0.8f * std::sin(1.57f * f), 0x60FFF0A0u);
      strip.FillCircle(16, top + 5, 3, 0xFFFFF4B0u);
    } else {
      strip.FillCircle(16, top + 5, 3, 0xFF606060u);
    }
  }
  return strip.Tga();
}

// The hero takes a checkpoint by touching its box (the animations' box). The figure is a pole
// 48 px high, but the box stands on the pole's foot as a column higher than a level's sky: a hero
// passing the post at any height a jump or a throw carries it (a double jump over the pit before
// it, a mine's blast some 900 px up) takes it, as a hero walking by does.
constexpr int kCheckpointReach = 1000;

bool WriteCheckpoint(const std::string& root, const Writer& write) {
  const std::string folder = "data\\objects\\checkpoint\\";
  std::string ini = "[default]\nsprx=-16\nspry=-48\nbbx=-16\nbby=" + std::to_string(-kCheckpointReach) +
                    "\nbbxs=32\nbbys=" + std::to_string(kCheckpointReach) + "\nframes=4\n";
  ini += Anim("sleep", folder + "checkpoint_sleep.tga", 4, 1600) + Anim("wake_up", folder + "checkpoint_rise.tga", 4, 600);
  static const char* const kIdles[] = {"idle1", "idle2", "idle3", "idle4", "idle5", "idle6"};
  int ms = 800;
  for (const char* idle : kIdles) {
    ini += Anim(idle, folder + "checkpoint.tga", 4, ms);
    ms += 200;
  }
  return write(root + "data/objects/checkpoint/checkpoint.ini", Text(ini)) &&
         write(root + "data/objects/checkpoint/checkpoint_sleep.tga", CheckpointStrip(FlagPose::kFurled)) &&
         write(root + "data/objects/checkpoint/checkpoint_rise.tga", CheckpointStrip(FlagPose::kRising)) &&
         write(root + "data/objects/checkpoint/checkpoint.tga", CheckpointStrip(FlagPose::kFlying));
}

// The cannon's barrel, turned about its left end's middle: a wide breech the hero climbs into,
// iron bands, and a muzzle ring at the right.
samplegen::Picture Gun() {
  samplegen::Picture gun(48, 20);
  gun.FillPolygon({{4, 1}, {44, 4}, {44, 16}, {4, 19}}, 0xFF3A3E46u);
  gun.FillPolygon({{6, 3}, {44, 6}, {44, 8}, {6, 6}}, 0xFF6A707Au);
  gun.FillRect(42, 2, 6, 16, 0xFF2A2D33u);
  gun.FillRect(43, 3, 2, 14, 0xFF5A606Au);
  for (const int x : {14, 28}) gun.FillRect(x, 2, 3, 16, 0xFF2A2D33u);
  gun.FillEllipse(5, 10, 5, 9, 0xFF2A2D33u);
  return gun;
}

// The carriage the barrel rests on: wooden cheeks over a spoked wheel; the barrel turns about
// (20, 12), where the cannon's position lies in its box.
samplegen::Picture CannonStand() {
  samplegen::Picture stand(40, 40);
  stand.FillPolygon({{4, 30}, {12, 8}, {28, 8}, {38, 30}}, 0xFF7A5230u);
  stand.FillPolygon({{12, 8}, {28, 8}, {27, 12}, {13, 12}}, 0xFF9A6A40u);
  stand.FillCircle(20, 12, 4, 0xFF2A2D33u);
  stand.FillCircle(20, 27, 12, 0xFF4A3020u);
  stand.FillCircle(20, 27, 9, 0xFF8A5E36u);
  for (int i = 0; i < 4; ++i) {
    const float a = 0.785f * static_cast<float>(i);
    stand.Line(20 - 9 * std::cos(a), 27 - 9 * std::sin(a), 20 + 9 * std::cos(a), 27 + 9 * std::sin(a), 2, 0xFF4A3020u);
  }
  stand.FillCircle(20, 27, 3, 0xFF2A2D33u);
  return stand;
}

// One rung's stretch of a ladder: two rails with a rung between, the picture repeated from the
// ladder's top to the ground. Dark edges keep it apart from earth and grass behind it.
samplegen::Picture LadderStretch() {
  samplegen::Picture stretch(24, 24);
  constexpr std::uint32_t kEdge = 0xFF3A2412u;
  constexpr std::uint32_t kWood = 0xFFA87444u;
  stretch.FillRect(3, 8, 18, 7, kEdge);
  stretch.FillRect(3, 10, 18, 3, 0xFFC08A54u);
  for (int x : {0, 18}) {
    stretch.FillRect(x, 0, 6, 24, kEdge);
    stretch.FillRect(x + 1, 0, 4, 24, kWood);
  }
  return stretch;
}

bool WriteThrownAndRolling(const std::string& root, const Writer& write) {
  const Pixel stone{130, 120, 110, 255};
  bool ok = write(root + "data/objects/other/gun.tga", Gun().Tga());
  ok = write(root + "data/objects/other/stone1.tga", Disc(16, 1, stone)) && ok;
  ok = write(root + "data/design4/stone1.tga", Disc(16, 1, stone)) && ok;
  ok = write(root + "data/objects/other/cannon_stand.tga", CannonStand().Tga()) && ok;
  ok = write(root + "data/objects/other/barrel.tga", Disc(32, 1, {150, 90, 40, 255})) && ok;
  ok = write(root + "data/objects/other/boulder.tga", BoulderPicture()) && ok;
  ok = write(root + "data/objects/other/rope.tga", Block(8, 32, {170, 140, 90, 255})) && ok;
  return write(root + "data/objects/other/ladder.tga", LadderStretch().Tga()) && ok;
}

}  // namespace

bool WriteHoldablesData(const std::string& folder, const Writer& write) {
  const std::string root = folder + "/";
  const bool pads = WritePads(root, write);
  const bool checkpoint = WriteCheckpoint(root, write);
  return WriteThrownAndRolling(root, write) && pads && checkpoint;
}
