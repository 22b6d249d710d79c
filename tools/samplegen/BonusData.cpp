// The bonus kinds and the exit gate of the sample data: "data/objects/bonus/bonus.ini" with its
// 19 kinds, "data/objects/entrance/entrance.ini", and the pictures both name, drawn here as
// simple shapes.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/samplegen/SampleFiles.h"
#include "tools/samplegen/SampleData.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using samplegen::Writer;

struct Argb {
  int r, g, b, a;
};

// A 32-bit TGA, top row first, from a colour per pixel; channels are limited to 0-255.
Bytes Picture(int width, int height, const std::function<Argb(int, int)>& pixel) {
  auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return samplegen::TgaPicture(width, height, [&](int x, int y) {
    const Argb c = pixel(x, y);
    return samplegen::Pixel{clamp(c.r), clamp(c.g), clamp(c.b), clamp(c.a)};
  });
}

// `frames` frames of size x size stacked downwards: a disc that narrows and widens as it turns.
Bytes SpinningDisc(int size, int frames, Argb colour) {
  return Picture(size, size * frames, [=](int x, int y) {
    const int frame = y / size;
    const double turn = std::cos(frame * 3.14159265 / frames);
    const double half = size / 2.0 - 1;
    const double dx = (x + 0.5 - size / 2.0) / std::max(std::fabs(turn) * half, 1.0);
    const double dy = (y % size + 0.5 - size / 2.0) / half;
    const double d = dx * dx + dy * dy;
    if (d > 1) return Argb{0, 0, 0, 0};
    const double light = 1.0 - 0.4 * dy;
    return Argb{static_cast<int>(colour.r * light), static_cast<int>(colour.g * light),
                static_cast<int>(colour.b * light), 255};
  });
}

// A soft white spot fading to nothing at the edge, with four faint rays.
Bytes Glow(int size) {
  return Picture(size, size, [=](int x, int y) {
    const double dx = (x + 0.5) / size * 2 - 1;
    const double dy = (y + 0.5) / size * 2 - 1;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double ray = std::max(0.0, 1 - std::fabs(dx) * 12) + std::max(0.0, 1 - std::fabs(dy) * 12);
    const double a = std::max(0.0, 1 - d) * (0.6 + 0.4 * ray);
    return Argb{255, 255, 255, static_cast<int>(a * 255)};
  });
}

struct KindLook {
  const char* section;
  int score;
  const char* sound;
  Argb colour;
  int size;
  int destroyTime;
};

std::string BonusIni() {
  static const KindLook kinds[] = {
      {"coin_small", 10, "COIN", {250, 210, 60, 255}, 16, 0},
      {"coin_big", 50, "COIN", {255, 190, 40, 255}, 24, 0},
      {"diamond1", 100, "DIAMOND", {90, 200, 255, 255}, 20, 0},
      {"diamond2", 200, "DIAMOND", {90, 255, 140, 255}, 20, 0},
      {"diamond3", 300, "DIAMOND", {255, 90, 120, 255}, 20, 0},
      {"diamond4", 500, "DIAMOND", {200, 110, 255, 255}, 20, 0},
      {"eye", 400, "TREASURE", {240, 240, 255, 255}, 24, 0},
      {"ring", 600, "TREASURE", {255, 220, 120, 255}, 24, 0},
      {"crown", 800, "TREASURE", {255, 200, 0, 255}, 28, 0},
      {"goblet", 1000, "TREASURE", {220, 180, 60, 255}, 28, 0},
      {"star1", 1500, "STAR", {255, 255, 140, 255}, 28, 0},
      {"star2", 2000, "STAR", {255, 250, 200, 255}, 28, 0},
      {"life", 0, "LIFE", {255, 60, 60, 255}, 28, 3000},
      {"armor", 0, "ARMOR", {160, 170, 190, 255}, 28, 3000},
      {"freeze", 0, "POWERUP", {120, 220, 255, 255}, 28, 0},
      {"sleep", 0, "POWERUP", {160, 120, 255, 255}, 28, 0},
      {"lava_boots", 0, "POWERUP", {255, 120, 30, 255}, 28, 0},
      {"ice_boots", 0, "POWERUP", {200, 240, 255, 255}, 28, 0},
      {"lucky_star", 5000, "LUCKY_STAR", {255, 240, 80, 255}, 32, 0},
  };
  std::string ini = "[default]\nframes=8\ntime=800\nreverse=0\n";
  for (const KindLook& k : kinds) {
    const int half = k.size / 2;
    ini += std::string("[") + k.section + "]\n";
    ini += "score=" + std::to_string(k.score) + "\n";
    ini += std::string("sound=") + k.sound + "\n";
    ini += std::string("name=data\\objects\\bonus\\") + k.section + ".tga\n";
    ini += "sprx=" + std::to_string(-half) + "\nspry=" + std::to_string(-half) + "\n";
    ini += "bbx=" + std::to_string(-half) + "\nbby=" + std::to_string(-half) + "\n";
    ini += "bbxs=" + std::to_string(k.size) + "\nbbys=" + std::to_string(k.size) + "\n";
    ini += "destroy_time=" + std::to_string(k.destroyTime) + "\n";
    ini += "glow0=data\\objects\\bonus\\glow.tga\nglow_rotate_period0=4000\n";
    ini += "glow_r0=" + std::to_string(k.colour.r) + "\nglow_g0=" + std::to_string(k.colour.g) +
           "\nglow_b0=" + std::to_string(k.colour.b) + "\nglow_a0=90\n";
    ini += "glow_delta_a0=-60\nglow_color_period0=1000\nglow_size0=" + std::to_string(k.size * 3) + "\n";
    ini += "glow1=data\\objects\\bonus\\glow.tga\nglow_rotate_period1=-6000\n";
    ini += "glow_r1=255\nglow_g1=255\nglow_b1=255\nglow_a1=60\nglow_delta_a1=-40\n";
    ini += "glow_color_period1=1500\nglow_size1=" + std::to_string(k.size * 2) + "\n";
  }
  return ini;
}

bool WriteBonusPictures(const std::string& folder, const Writer& write) {
  static const struct {
    const char* section;
    Argb colour;
    int size;
  } pictures[] = {
      {"coin_small", {250, 210, 60, 255}, 16}, {"coin_big", {255, 190, 40, 255}, 24},
      {"diamond1", {90, 200, 255, 255}, 20},   {"diamond2", {90, 255, 140, 255}, 20},
      {"diamond3", {255, 90, 120, 255}, 20},   {"diamond4", {200, 110, 255, 255}, 20},
      {"eye", {240, 240, 255, 255}, 24},       {"ring", {255, 220, 120, 255}, 24},
      {"crown", {255, 200, 0, 255}, 28},       {"goblet", {220, 180, 60, 255}, 28},
      {"star1", {255, 255, 140, 255}, 28},     {"star2", {255, 250, 200, 255}, 28},
      {"life", {255, 60, 60, 255}, 28},        {"armor", {160, 170, 190, 255}, 28},
      {"freeze", {120, 220, 255, 255}, 28},    {"sleep", {160, 120, 255, 255}, 28},
      {"lava_boots", {255, 120, 30, 255}, 28}, {"ice_boots", {200, 240, 255, 255}, 28},
      {"lucky_star", {255, 240, 80, 255}, 32},
  };
  const std::string bonus = folder + "/data/objects/bonus/";
  bool ok = write(bonus + "glow.tga", Glow(64));
  for (const auto& p : pictures) {
    ok = write(bonus + p.section + ".tga", SpinningDisc(p.size, 8, p.colour)) && ok;
  }
  return ok;
}

// The closed gate is its face alone (a door in the arch): the eye plate and the eyes name no
// picture, since a band and two lights on it read as a machine and not as a way out.
const char kEntranceIni[] =
    "[eye_plate]\nx=0\ny=0\n"
    "[eye]\nradius=4\nx0=20\ny0=32\nx1=44\ny1=32\n"
    "[crystal]\nx=16\ny=14\nimage=data\\objects\\entrance\\crystal.tga\n"
    "[gate]\nx=0\ny=0\nimage=data\\objects\\entrance\\gate.tga\nblink=data\\objects\\entrance\\blink.tga\n"
    "[flag]\nname=data\\objects\\entrance\\flag.tga\nframes=4\ntime=400\nsprx=0\nspry=0\n"
    "bbx=0\nbby=0\nbbxs=32\nbbys=24\n";

// The gate's stone arch, 64 x 64: brick courses round an opening 36 wide with a round top,
// which `opening` fills (the open gate leaves it clear, the closed one holds a door).
Bytes Arch(const std::function<Argb(int, int)>& opening) {
  return Picture(64, 64, [&](int x, int y) {
    const int dx = x - 32;
    const int dy = y - 26;
    if (x >= 14 && x < 50 && (y >= 26 || dx * dx + dy * dy < 18 * 18)) return opening(x, y);
    const bool joint = y % 16 == 0 || (x + (y / 16) * 8) % 16 == 0;
    return joint ? Argb{110, 96, 70, 255} : Argb{160, 140, 100, 255};
  });
}

bool WriteEntrance(const std::string& folder, const Writer& write) {
  const std::string gate = folder + "/data/objects/entrance/";
  bool ok = write(gate + "entrance.ini", Bytes(kEntranceIni, kEntranceIni + sizeof kEntranceIni - 1));
  ok = write(gate + "crystal.tga", Picture(32, 48, [](int x, int y) {
         const bool inside = std::abs(x - 16) * 3 < (y < 24 ? y : 48 - y) * 2;
         return inside ? Argb{120, 220, 255, 220} : Argb{0, 0, 0, 0};
       })) && ok;
  // The open gate: the arch whose clear opening shows the crystal.
  ok = write(gate + "gate.tga", Arch([](int, int) { return Argb{0, 0, 0, 0}; })) && ok;
  // The closed gate, the face that breaks away: the arch with a wooden door of upright planks,
  // two iron bands and a ring. It has no clear pixel, so the whole face breaks.
  ok = write(folder + "/data/maps/pictures/gate_face.tga", Arch([](int x, int y) {
         if (y == 36 || y == 37 || y == 54 || y == 55) return Argb{60, 60, 66, 255};
         const int ring = (x - 42) * (x - 42) + (y - 44) * (y - 44);
         if (ring >= 4 && ring <= 9) return Argb{200, 170, 60, 255};
         if ((x - 14) % 9 == 0) return Argb{70, 40, 20, 255};
         return Argb{140, 84, 40, 255};
       })) && ok;
  // The pole the flag is raised on when the hero reaches the gate: 64 wide, the pole in its
  // middle from a gold knob down to the ground, and a red pennant at its top that the waving
  // flag covers once raised: the goal reads from afar before the hero comes.
  ok = write(folder + "/data/maps/pictures/gate_pole.tga", Picture(64, samplegen::kGatePoleHeight, [](int x, int y) {
         const int knob = (x - 32) * (x - 32) + (y - 5) * (y - 5);
         if (knob <= 25) return Argb{240, 200, 60, 255};
         if (x >= 30 && x < 34 && y > 5) return Argb{90, 70, 50, 255};
         if (x >= 34 && std::abs(2 * y - 22) < 11 - (x - 34) / 2) return Argb{220, 40, 40, 255};
         return Argb{0, 0, 0, 0};
       })) && ok;
  // The glint is added to the gate through a window half the picture's size that slides along
  // the diagonal from the far corner to the near one, and stays at the near one between
  // glints: a stripe across the diagonal in the far quarter only, so that it sweeps the gate
  // once and leaves nothing behind.
  ok = write(gate + "blink.tga", Picture(128, 128, [](int x, int y) {
         const int d = std::abs(x + y - 192);
         const bool far = x >= 68 && x < 124 && y >= 68 && y < 124;
         const int a = far && d < 12 ? 255 - d * 20 : 0;
         return Argb{a, a, a, 255};
       })) && ok;
  ok = write(gate + "flag.tga", Picture(32, 96, [](int x, int y) {
         const int frame = y / 24;
         const int wave = static_cast<int>(2 * std::sin((x + frame * 8) * 0.4));
         const int row = y % 24 - wave;
         return row >= 2 && row < 20 ? Argb{220, 40, 40, 255} : Argb{0, 0, 0, 0};
       })) && ok;
  return ok;
}

}  // namespace

// Writes the bonus and gate data through `write` (whole files, only when changed).
bool WriteBonusData(const std::string& folder, const Writer& write) {
  const std::string ini = BonusIni();
  return write(folder + "/data/objects/bonus/bonus.ini", Bytes(ini.begin(), ini.end())) &&
         WriteBonusPictures(folder, write) && WriteEntrance(folder, write);
}
