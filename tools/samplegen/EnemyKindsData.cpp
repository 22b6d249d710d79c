#include "tools/samplegen/EnemyKindsData.h"

#include <cstdint>
#include <string>

#include "base/FileUtils.h"
#include "tools/samplegen/SampleFiles.h"

namespace samplegen {

namespace {

constexpr int kCel = 32;

// `frames` cels one above the other: an oval body with a tail on its left (every picture faces
// left) whose tail beats up and down from cel to cel.
Bytes Flyer(Pixel colour, int frames) {
  return TgaPicture(kCel, kCel * frames, [colour](int x, int y) {
    const int frame = y / kCel;
    const int cy = y % kCel;
    const int dx = x - 18;
    const int dy = cy - 16;
    if (dx * dx * 4 + dy * dy * 9 < 12 * 12 * 4) return colour;
    const int tail = frame % 2 == 0 ? 12 : 20;
    if (x < 8 && cy >= tail - 3 && cy <= tail) {
      return Pixel{static_cast<std::uint8_t>(colour.red / 2), static_cast<std::uint8_t>(colour.green / 2),
                   static_cast<std::uint8_t>(colour.blue / 2), 255};
    }
    return Pixel{0, 0, 0, 0};
  });
}

// A dark ball with a light glint: the bomb and the mine.
Bytes Ball(int size, Pixel colour) {
  return TgaPicture(size, size, [size, colour](int x, int y) {
    const int r = size / 2;
    const int dx = x - r;
    const int dy = y - r;
    if (dx * dx + dy * dy >= r * r) return Pixel{0, 0, 0, 0};
    if (dx < 0 && dy < 0 && dx * dx + dy * dy < r * r / 9) return Pixel{230, 230, 230, 255};
    return colour;
  });
}

std::string Anim(const char* section, const std::string& image, int frames, int ms) {
  return std::string("[") + section + "]\nname=" + image + "\nframes=" + std::to_string(frames) +
         "\ntime=" + std::to_string(ms) + "\n";
}

constexpr const char* kCommon =
    "[default]\nsprx=-16\nspry=-16\nbbx=-12\nbby=-10\nbbxs=24\nbbys=20\n"
    "[damage]\ncoll_damage=1\nimpulse_vel=6\nimpulse_time=250\ndamage_vel_x=6\ndamage_vel_y=5\n"
    "[drop_item]\nmin=1\ndelta=2\na0=200\na1=340\n";

struct Sample {
  const char* folder;
  const char* stem;
  Pixel colour;
};

bool WritePreset(const std::string& folder, const Sample& s, const std::string& body) {
  const std::string dir = folder + "/data/objects/" + s.folder + "/";
  Wexo::MakeDirectories(dir);
  return WriteIfChanged(dir + s.stem + ".ini", std::string(kCommon) + body) &&
         WriteIfChanged(dir + s.stem + ".tga", Flyer(s.colour, 2));
}

std::string Image(const Sample& s) { return std::string("data\\objects\\") + s.folder + "\\" + s.stem + ".tga"; }

bool WriteBirds(const std::string& folder) {
  const Sample birds[] = {{"ride_bomb", "ride_bomb", {200, 60, 50, 255}},
                          {"ride_bomb", "ride_bird", {80, 120, 220, 255}},
                          {"fish", "ride_fish", {240, 160, 40, 255}},
                          {"shark", "ride_shark", {120, 130, 150, 255}}};
  bool ok = true;
  for (const Sample& s : birds) {
    const std::string image = Image(s);
    std::string body = Anim("fly_empty", image, 2, 300);
    const bool bombs = std::string(s.stem) == "ride_bomb";
    if (bombs) body += Anim("fly_bomb", image, 2, 300);
    body += "[param]\nstart_velocity=3\nstart_accel=0.2\nidle_damp=0.8\n";
    if (bombs) body += "bomb=data\\objects\\ride_bomb\\bomb.tga\n";
    ok = WritePreset(folder, s, body) && ok;
  }
  return WriteIfChanged(folder + "/data/objects/ride_bomb/bomb.tga", Ball(12, {40, 40, 40, 255})) && ok;
}

bool WriteFish(const std::string& folder) {
  const Sample fish[] = {{"fish", "fish", {250, 140, 30, 255}},
                         {"shark", "shark", {110, 120, 140, 255}},
                         {"fly_bird", "fly_bird", {70, 170, 90, 255}},
                         {"fish", "jump_fish", {230, 80, 160, 255}},
                         {"fly_bird", "kamikaze", {180, 40, 40, 255}}};
  bool ok = true;
  for (const Sample& s : fish) {
    const std::string image = Image(s);
    std::string body = Anim("idle", image, 2, 600) + Anim("swim", image, 2, 300) + Anim("attack", image, 2, 200);
    body +=
        "[param]\nmove_damp_x=0.9\ndelay_damp_x=0.8\nvelocity_x=0.2\nvelocity_y=0.1\nmax_velocity_x=1.5\n"
        "max_velocity_y=1.5\nboost_x=0.4\nmax_boost_x=3\ndamp_y=0.95\nattack_dist=40\n";
    const std::string stem = s.stem;
    if (stem == "jump_fish") {
      body += "impulse_jump_y=9\nstart_jump=-0.05\nfinish_jump=-0.4\njump_damp_x=0.98\njump_damp_y=0.98\n"
              "can_jump_rotate=1\ndamage_on_jump=1\n";
    }
    if (stem == "kamikaze") body += "terrain_expl=1\ndamage_on_contact=1\n";
    if (stem == "shark") body += "damage_on_contact=1\n";
    ok = WritePreset(folder, s, body) && ok;
  }
  return ok;
}

bool WriteMineAndTraps(const std::string& folder) {
  const std::string mine = folder + "/data/objects/mine/";
  const std::string trap = folder + "/data/objects/trap/";
  Wexo::MakeDirectories(mine);
  Wexo::MakeDirectories(trap);
  std::string traps;
  for (const char* section : {"acid", "forest_cone", "lava_cone", "lava_volcano", "icecle", "snow_volcano", "bullet",
                              "kaktus"}) {
    traps += std::string("[") + section + "]\nshake=TRAP_SHAKE\ncharge=TRAP_CHARGE\nfall=TRAP_FALL\n"
             "land=TRAP_LAND\nstart=TRAP_START\n";
  }
  return WriteIfChanged(mine + "mine.ini", "[idle]\nname=data\\objects\\mine\\mine.tga\nframes=1\ntime=1000\n"
                                           "sprx=-16\nspry=-16\nbbx=-14\nbby=-14\nbbxs=28\nbbys=28\n") &&
         WriteIfChanged(mine + "mine.tga", Ball(32, {90, 30, 30, 255})) && WriteIfChanged(trap + "trap.ini", traps);
}

}  // namespace

bool WriteEnemyKindsData(const std::string& folder) {
  const bool birds = WriteBirds(folder);
  const bool fish = WriteFish(folder);
  return WriteMineAndTraps(folder) && birds && fish;
}

}  // namespace samplegen
