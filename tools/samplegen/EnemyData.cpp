#include "tools/samplegen/SampleData.h"

#include <cstdint>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "tools/samplegen/SampleFiles.h"

namespace samplegen {

namespace {

constexpr int kFrameW = 32;
constexpr int kFrameH = 32;

struct WarriorSample {
  // The folder and file stem under data/objects.
  const char* folder;
  const char* stem;
  Pixel colour;
  // Sections of the preset besides the walk: which of the optional behaviours this kind has.
  bool sleeps;
  bool runs;
  bool attacks;
  // 0 none, 1 stone, 2 arrow.
  int throws;
  // The kind's sounds by their bound names ("" for none): stunned, attacking, throwing, falling
  // asleep, and the step played while it walks.
  const char* stun;
  const char* attack;
  const char* fire;
  const char* sleep;
  const char* step;
};

// One sample per kind, in kind order; a hedgehog spins as it attacks.
const WarriorSample kWarriors[] = {
    {"dog", "dog", {170, 120, 60, 255}, false, true, true, 0,
     "DOG_STUN", "DOG_ATTACK", "", "DOG_SLEEP", "SMALL_MONSTER_STEP"},
    {"panda", "panda", {230, 230, 230, 255}, true, false, true, 0,
     "PANDA_STUN", "PANDA_ATTACK", "", "", "MEDIUM_MONSTER_STEP"},
    {"hiena", "hiena", {180, 150, 90, 255}, false, true, true, 0,
     "HIENNA_STUN", "HIENNA_ATTACK", "", "", "SMALL_MONSTER_STEP"},
    {"archer", "archer", {60, 140, 60, 255}, false, false, false, 2,
     "ARCHER_STUN", "", "ARCHER_FIRE", "", "SMALL_MONSTER_STEP"},
    {"hippo", "hippo", {120, 110, 160, 255}, true, false, true, 0,
     "HIPPO_STUN", "HIPPO_ATTACK", "HIPPO_FIRE", "", "LARGE_MONSTER_STEP"},
    {"beaver", "beaver", {120, 70, 30, 255}, false, false, false, 1,
     "BEAVER_STUN", "", "BEAVER_ATTACK", "", "SMALL_MONSTER_STEP"},
    {"hedgehog", "hedgehog", {90, 80, 70, 255}, false, true, true, 0,
     "HEDGEHOG_STUN", "HEDGEHOG_ATTACK", "", "", "SMALL_MONSTER_STEP"},
    {"turtle", "turtle", {40, 150, 110, 255}, true, false, true, 0,
     "TURTLE_STUN", "", "", "", "MEDIUM_MONSTER_STEP"},
    {"bars", "bars", {220, 170, 40, 255}, false, true, true, 0,
     "BARS_STUN", "BARS_ATTACK", "", "", "LARGE_MONSTER_STEP"},
};

// A strip of `frames` frames one above the other: a body with a darker outline that bobs by a
// pixel from frame to frame, so that an animation shows it plays.
Bytes Strip(Pixel colour, int frames) {
  return TgaPicture(kFrameW, kFrameH * frames, [colour](int x, int y) {
    const int frame = y / kFrameH;
    const int fy = y % kFrameH - frame % 2;
    const bool inside = x >= 4 && x < kFrameW - 4 && fy >= 8 && fy < kFrameH;
    if (!inside) return Pixel{0, 0, 0, 0};
    const bool edge = x == 4 || x == kFrameW - 5 || fy == 8 || fy == kFrameH - 1;
    return edge ? Pixel{static_cast<std::uint8_t>(colour.red / 2), static_cast<std::uint8_t>(colour.green / 2),
                        static_cast<std::uint8_t>(colour.blue / 2), 255}
                : colour;
  });
}

std::string Section(const std::string& name, const std::string& image, int frames, int ms) {
  return "[" + name + "]\nname=" + image + "\nframes=" + std::to_string(frames) + "\ntime=" + std::to_string(ms) + "\n";
}

bool WriteWarrior(const std::string& folder, const WarriorSample& w) {
  const std::string dir = std::string("data/objects/") + w.folder + "/";
  const std::string image = std::string("data\\objects\\") + w.folder + "\\" + w.stem + ".tga";
  Wexo::MakeDirectories(folder + "/" + dir);
  std::string ini =
      "[default]\nsprx=-16\nspry=-32\nbbx=-10\nbby=-24\nbbxs=20\nbbys=24\nframes=4\ntime=400\n"
      "[damage]\ncoll_damage=1\nimpulse_vel=6\nimpulse_time=250\ndamage_vel_x=6\ndamage_vel_y=5\n"
      "[drop_item]\nmin=1\ndelta=3\na0=200\na1=340\n";
  ini += Section("idle0", image, 4, 800) + Section("idle1", image, 4, 1200) + Section("move", image, 4, 400);
  ini += "[param]\naccel=0.3\nmax_velocity=1.5\ndamp=0.9\nidle_damp=0.5\ngravity=0.5\n";
  if (w.runs) ini += "run_dist=200\nrun_accel=0.5\nmax_run_velocity=3\nrun_damp=0.9\n";
  if (w.attacks) ini += "attack_dist=30\nattack_delta=10\nhit_dist=40\ndamage_power=1\ndamage_on_attack=1\n";
  if (std::string(w.stem) == "hedgehog") ini += "attack_rotate=720\nattack_accel=0.6\nmax_attack_velocity=3\nattack_damp=0.9\n";
  if (w.sleeps) ini += "watch_dist=120\n";
  if (w.throws != 0) ini += "throw_id=" + std::to_string(w.throws) + "\nthrow_dist=300\nthrow_delay=1500\n";
  if (w.runs) ini += Section("run", image, 4, 250);
  if (w.attacks) ini += Section("hit_start", image, 4, 300) + Section("hit_postfix", image, 4, 200);
  if (w.sleeps) ini += Section("sleep", image, 4, 1600) + Section("sleep_out", image, 4, 400);
  if (w.throws != 0) ini += Section("throw_out", image, 4, 300) + Section("throw_delay", image, 4, 400);
  ini += std::string("[sound]\nstun=") + w.stun + "\nattack=" + w.attack + "\nfire=" + w.fire +
         "\nsleep=" + w.sleep + "\n";
  ini += std::string("[snd_step]\nname=") + w.step + "\nperiod=400\noffset=0\n";
  if (w.runs) ini += std::string("[snd_run]\nname=") + w.step + "\nperiod=250\noffset=0\n";
  return WriteIfChanged(folder + "/" + dir + w.stem + ".ini", ini) &&
         WriteIfChanged(folder + "/" + dir + w.stem + ".tga", Strip(w.colour, 4));
}

// The arrow: a shaft with a head on the left, as every thrown image faces left.
Bytes Arrow() {
  return TgaPicture(16, 4, [](int x, int y) {
    const bool head = x < 4 && (y == 1 || y == 2 || (x >= 1 && x < 3));
    const bool shaft = x >= 2 && (y == 1 || y == 2);
    return head ? Pixel{200, 200, 210, 255} : (shaft ? Pixel{140, 90, 40, 255} : Pixel{0, 0, 0, 0});
  });
}

}  // namespace

bool WriteEnemyData(const std::string& folder) {
  bool ok = true;
  for (const WarriorSample& w : kWarriors) ok = WriteWarrior(folder, w) && ok;
  Wexo::MakeDirectories(folder + "/data/objects/other/");
  return WriteIfChanged(folder + "/data/objects/other/arrow.tga", Arrow()) && ok;
}

}  // namespace samplegen
