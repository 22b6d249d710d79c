#include "tools/samplegen/EnemyKindsData.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "tools/samplegen/Figures.h"
#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SampleData.h"
#include "tools/samplegen/SampleFiles.h"

namespace samplegen {

namespace {

constexpr float kPi = 3.14159265f;

// One animation's frames one above the other, each drawn by `draw(picture, top, t, i)`.
template <typename Draw>
Bytes Strip(int frames, int size, Draw draw) {
  return StackedFrames(kFlyerW * size, kFlyerH * size, frames, [&](Picture& frame, int i) {
           frame.SetScale(static_cast<float>(size));
           draw(frame, 0.0f, static_cast<float>(i) / static_cast<float>(frames), i);
         })
      .Tga();
}

float Wave(float t) { return std::sin(2.0f * kPi * t); }

std::string Anim(const char* section, const std::string& image, int frames, int ms) {
  return std::string("[") + section + "]\nname=" + image + "\nframes=" + std::to_string(frames) +
         "\ntime=" + std::to_string(ms) + "\n";
}

// The sprite's place and the box, at the size (times the common figure's).
std::string Frame(int size) {
  auto n = [size](int v) { return std::to_string(v * size); };
  return "[default]\nsprx=" + n(-20) + "\nspry=" + n(-16) + "\nbbx=" + n(-12) + "\nbby=" + n(-10) + "\nbbxs=" + n(24) +
         "\nbbys=" + n(20) + "\n";
}

constexpr const char* kDropItems = "[drop_item]\nmin=1\ndelta=2\na0=200\na1=340\n";

// A flyer or swimmer kind: its folder and stem under data/objects, and its look (a bird when
// `bird` is set, else a swimmer).
struct Sample {
  const char* folder;
  const char* stem;
  bool bird;
  BirdLook birdLook;
  SwimmerLook swimLook;
  // Drawn this many times the common figure's size (the shark is twice a fish's).
  int size = 1;
};

// One animation of a kind: its section, its frames and time, and the pose of each frame.
struct FlyerAnimation {
  const char* section;
  int frames;
  int milliseconds;
  FlyerPose (*pose)(float t, int i);
};

std::string Image(const Sample& s, const char* section) {
  return std::string("data\\objects\\") + s.folder + "\\" + s.stem + "_" + section + ".tga";
}

// Writes the preset: the common part, each animation's section and picture, then `params`.
bool WritePreset(const std::string& folder, const Sample& s, const std::vector<FlyerAnimation>& animations,
                 const std::string& params) {
  const std::string dir = folder + "/data/objects/" + s.folder + "/";
  Wexo::MakeDirectories(dir);
  std::string ini = Frame(s.size) + kEnemyDamageSection + kDropItems;
  bool ok = true;
  for (const FlyerAnimation& a : animations) {
    ini += Anim(a.section, Image(s, a.section), a.frames, a.milliseconds);
    const Bytes picture = Strip(a.frames, s.size, [&](Picture& p, float top, float t, int i) {
      if (s.bird) {
        DrawBird(p, top, s.birdLook, a.pose(t, i));
      } else {
        DrawSwimmer(p, top, s.swimLook, a.pose(t, i));
      }
    });
    ok = WriteIfChanged(dir + s.stem + "_" + a.section + ".tga", picture) && ok;
  }
  return WriteIfChanged(dir + s.stem + ".ini", ini + params) && ok;
}

constexpr BirdLook kNoBird{};
constexpr SwimmerLook kNoSwimmer{};

FlyerPose Flap(float t, int) { FlyerPose p; p.beat = Wave(t); return p; }
FlyerPose FlapWithBomb(float t, int) { FlyerPose p; p.beat = Wave(t); p.bomb = true; return p; }
FlyerPose Drift(float t, int) { FlyerPose p; p.beat = 0.4f * Wave(t); return p; }
FlyerPose Lunge(float t, int) { FlyerPose p; p.beat = Wave(2.0f * t); p.mouthOpen = true; p.dive = 0.35f; return p; }
FlyerPose Doze(float t, int) { FlyerPose p; p.beat = 0.15f * Wave(t); p.eyesClosed = true; return p; }

bool WriteBirds(const std::string& folder) {
  // The riders that cross the sky: two birds, a fish and a shark, the last two on spread wing
  // fins, so that none of them reads as the swimmer of the pools.
  const Sample birds[] = {
      {"ride_bomb", "ride_bomb", true, {0xFF4A3C5Cu, 0xFF2A2036u, 0xFFF0A020u, true, false}, kNoSwimmer},
      {"ride_bomb", "ride_bird", true, {0xFF4878D8u, 0xFF2A4A98u, 0xFFF0C040u, false, false}, kNoSwimmer},
      {"fish", "ride_fish", false, kNoBird, {0xFFF0A028u, 0xFFFCE0A0u, 0xFFD06018u, 11, 7, 0, false, true}},
      {"shark", "ride_shark", false, kNoBird, {0xFF78869Au, 0xFFE8ECF0u, 0xFF56647Au, 14, 6, 1, true, true}}};
  bool ok = true;
  for (const Sample& s : birds) {
    const bool bombs = std::string(s.stem) == "ride_bomb";
    std::vector<FlyerAnimation> animations = {{"fly_empty", 4, 300, &Flap}};
    if (bombs) animations.push_back({"fly_bomb", 4, 300, &FlapWithBomb});
    std::string params = "[param]\nstart_velocity=3\nstart_accel=0.2\nidle_damp=0.8\n";
    if (bombs) params += "bomb=data\\objects\\ride_bomb\\bomb.tga\n";
    ok = WritePreset(folder, s, animations, params) && ok;
  }
  Picture bomb(16, 16);
  DrawBomb(bomb, 7.0f, 9.0f, 5.5f, true);
  return WriteIfChanged(folder + "/data/objects/ride_bomb/bomb.tga", bomb.Tga()) && ok;
}

bool WriteFish(const std::string& folder) {
  const Sample fish[] = {
      {"fish", "fish", false, kNoBird, {0xFFF58C1Eu, 0xFFFCE8B0u, 0xFFE05A10u, 10, 7, 0, false}},
      // Pale grey, that it stands out from the dark of the water; the kamikaze bright red with pale
      // wings, that it stands out from the dark of the sky and the woods.
      {"shark", "shark", false, kNoBird, {0xFFC4CCD8u, 0xFFF4F6F8u, 0xFF8C98ACu, 14, 6.5f, 1, true}, 2},
      {"fly_bird", "fly_bird", true, {0xFF46AA5Au, 0xFF2A7038u, 0xFFE8A020u, true, false}, kNoSwimmer},
      {"fish", "jump_fish", false, kNoBird, {0xFFE650A0u, 0xFFF8C8E0u, 0xFF9A2868u, 11, 6, 2, true}},
      {"fly_bird", "kamikaze", true, {0xFFD01818u, 0xFFFFFFFFu, 0xFFF0C020u, false, true}, kNoSwimmer}};
  bool ok = true;
  for (const Sample& s : fish) {
    const std::vector<FlyerAnimation> animations = {
        {"idle", 4, 600, &Drift}, {"swim", 4, 300, &Flap}, {"attack", 4, 200, &Lunge}, {"sleep", 4, 1600, &Doze}};
    std::string params =
        "[param]\nmove_damp_x=0.9\ndelay_damp_x=0.8\nvelocity_x=0.2\nvelocity_y=0.1\nmax_velocity_x=1.5\n"
        "max_velocity_y=1.5\nboost_x=0.4\nmax_boost_x=3\ndamp_y=0.95\nattack_dist=40\n";
    const std::string stem = s.stem;
    if (stem == "jump_fish") {
      params += "impulse_jump_y=9\nstart_jump=-0.05\nfinish_jump=-0.4\njump_damp_x=0.98\njump_damp_y=0.98\n"
                "can_jump_rotate=1\ndamage_on_jump=1\n";
    }
    if (stem == "kamikaze") params += "terrain_expl=1\ndamage_on_contact=1\n";
    if (stem == "shark") params += "damage_on_contact=1\n";
    ok = WritePreset(folder, s, animations, params) && ok;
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
  // The mine's warning light blinks: two frames, on and off. Its spikes' tips stay off the
  // frames' top and bottom rows, which a filtered draw reads into the neighbouring frame.
  const Picture picture =
      StackedFrames(32, 32, 2, [](Picture& frame, int i) { DrawMine(frame, 16.0f, 16.0f, 13.0f, i == 0); });
  return WriteIfChanged(mine + "mine.ini", "[idle]\nname=data\\objects\\mine\\mine.tga\nframes=2\ntime=800\n"
                                           "sprx=-16\nspry=-16\nbbx=-14\nbby=-14\nbbxs=28\nbbys=28\n") &&
         WriteIfChanged(mine + "mine.tga", picture.Tga()) && WriteIfChanged(trap + "trap.ini", traps);
}

}  // namespace

bool WriteEnemyKindsData(const std::string& folder) {
  const bool birds = WriteBirds(folder);
  const bool fish = WriteFish(folder);
  return WriteMineAndTraps(folder) && birds && fish;
}

}  // namespace samplegen
