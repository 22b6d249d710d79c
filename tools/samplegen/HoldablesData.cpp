// The data of the objects that hold, throw and roll the hero: the jump pads' preset files with
// their pictures and backs, the checkpoint's preset file and figure, the cannon's gun and stone,
// the warriors' thrown stone, and pictures for barrels, boulders, ropes and ladders.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/samplegen/SampleFiles.h"

namespace {

using samplegen::Bytes;
using samplegen::Pixel;
using Writer = std::function<bool(const std::string&, const Bytes&)>;

constexpr int kPadW = 64;
constexpr int kPadH = 16;
constexpr int kPadFrames = 4;

struct PadSample {
  const char* file;
  Pixel colour;
  bool sphere;
  bool destroy;
  bool animate;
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
    {"desert_rotate", {200, 150, 70, 255}, false, false, true},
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

// A plain rectangle with a darker border.
Bytes Block(int width, int height, Pixel colour) {
  return samplegen::TgaPicture(width, height, [=](int x, int y) {
    const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
    return Shade(colour, edge ? 0.5 : 1.0);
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
    std::string ini = "[default]\nsprx=-32\nspry=-16\nbbx=-32\nbby=-16\nbbxs=64\nbbys=16\n";
    ini += Anim("idle", image, kPadFrames, 800) + Anim("active", image, kPadFrames, 300);
    ini += "[offset]\nskew=0\nperiod=150\ndelta=4\n";
    ini += pad.sphere ? "[deform]\nperiod=200\ndelta=0.15\n[breath]\nperiod=1500\ndelta=0.03\n"
                      : "[deform]\nperiod=250\ndelta=0.3\n[breath]\nperiod=0\ndelta=0\n";
    ini += "[options]\ndestroy=" + std::string(pad.destroy ? "1" : "0") + "\nanimate=" + (pad.animate ? "1" : "0") +
           "\nsphere=" + (pad.sphere ? "1" : "0") + "\ntime=500\nsound=JUMPAD\n";
    ok = write(root + "data/objects/jumpad/" + stem + ".ini", Text(ini)) && ok;
    const Bytes picture = pad.sphere ? Disc(kPadW, kPadFrames, pad.colour) : PadStrip(pad.colour, kPadFrames);
    ok = write(root + "data/objects/jumpad/" + stem + ".tga", picture) && ok;
  }
  return write(root + "data/objects/jumpad/back.tga", Block(kPadW, 24, {110, 90, 70, 255})) && ok;
}

bool WriteCheckpoint(const std::string& root, const Writer& write) {
  const std::string image = "data\\objects\\checkpoint\\checkpoint.tga";
  std::string ini = "[default]\nsprx=-16\nspry=-48\nbbx=-16\nbby=-48\nbbxs=32\nbbys=48\nframes=4\n";
  ini += Anim("sleep", image, 4, 1600) + Anim("wake_up", image, 4, 600);
  static const char* const kIdles[] = {"idle1", "idle2", "idle3", "idle4", "idle5", "idle6"};
  int ms = 800;
  for (const char* idle : kIdles) {
    ini += Anim(idle, image, 4, ms);
    ms += 200;
  }
  const Bytes figure = samplegen::TgaPicture(32, 48 * 4, [](int x, int y) {
    const int frame = y / 48;
    const int fy = y % 48;
    const bool pole = x >= 14 && x < 18 && fy >= 8;
    const bool flag = fy >= 8 + frame * 2 && fy < 20 + frame * 2 && x >= 18 && x < 30;
    if (pole) return Pixel{120, 100, 80, 255};
    if (flag) return Pixel{220, 60, 60, 255};
    return Pixel{0, 0, 0, 0};
  });
  return write(root + "data/objects/checkpoint/checkpoint.ini", Text(ini)) &&
         write(root + "data/objects/checkpoint/checkpoint.tga", figure);
}

bool WriteThrownAndRolling(const std::string& root, const Writer& write) {
  const Pixel stone{130, 120, 110, 255};
  bool ok = write(root + "data/objects/other/gun.tga", Block(48, 20, {70, 70, 80, 255}));
  ok = write(root + "data/objects/other/stone1.tga", Disc(16, 1, stone)) && ok;
  ok = write(root + "data/design4/stone1.tga", Disc(16, 1, stone)) && ok;
  ok = write(root + "data/objects/other/cannon_stand.tga", Block(40, 24, {90, 60, 40, 255})) && ok;
  ok = write(root + "data/objects/other/barrel.tga", Disc(32, 1, {150, 90, 40, 255})) && ok;
  ok = write(root + "data/objects/other/boulder.tga", Disc(40, 1, stone)) && ok;
  ok = write(root + "data/objects/other/rope.tga", Block(8, 32, {170, 140, 90, 255})) && ok;
  return write(root + "data/objects/other/ladder.tga", Block(32, 10, {140, 100, 60, 255})) && ok;
}

}  // namespace

bool WriteHoldablesData(const std::string& folder, const Writer& write) {
  const std::string root = folder + "/";
  const bool pads = WritePads(root, write);
  const bool checkpoint = WriteCheckpoint(root, write);
  return WriteThrownAndRolling(root, write) && pads && checkpoint;
}
