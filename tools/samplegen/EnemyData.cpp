#include "tools/samplegen/SampleData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "tools/samplegen/Figures.h"
#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SampleFiles.h"

namespace samplegen {

namespace {

struct WarriorSample {
  // The folder and file stem under data/objects.
  const char* folder;
  const char* stem;
  BeastLook look;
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
// Looks: body, belly, dark; body half width and height, head radius, muzzle, legs; ears, tail,
// marks; upright, bow.
const WarriorSample kWarriors[] = {
    {"dog", "dog", {0xFFAA7838u, 0xFFE8C890u, 0xFF5A3A1Au, 10, 6, 5.5f, 5, 8, 1, 1, 0, false, false},
     false, true, true, 0, "DOG_STUN", "DOG_ATTACK", "", "DOG_SLEEP", "SMALL_MONSTER_STEP"},
    {"panda", "panda", {0xFFF0F0EAu, 0xFFFFFFFFu, 0xFF202024u, 13, 9, 7, 2, 6, 0, 0, 2, false, false},
     true, false, true, 0, "PANDA_STUN", "PANDA_ATTACK", "", "", "MEDIUM_MONSTER_STEP"},
    {"hiena", "hiena", {0xFFC0A060u, 0xFFE0D0A0u, 0xFF4A3A28u, 11, 5.5f, 5, 6, 9, 0, 0, 1, false, false},
     false, true, true, 0, "HIENNA_STUN", "HIENNA_ATTACK", "", "", "SMALL_MONSTER_STEP"},
    {"archer", "archer", {0xFFAA283Cu, 0xFFD8B888u, 0xFF5A1420u, 6, 8, 5.5f, 2, 7, 2, 0, 0, true, true},
     false, false, false, 2, "ARCHER_STUN", "", "ARCHER_FIRE", "", "SMALL_MONSTER_STEP"},
    {"hippo", "hippo", {0xFFC878AAu, 0xFFF0C8DCu, 0xFF5A2E48u, 16, 10, 8, 7, 5, 0, 0, 0, false, false},
     true, false, true, 0, "HIPPO_STUN", "HIPPO_ATTACK", "HIPPO_FIRE", "", "LARGE_MONSTER_STEP"},
    {"beaver", "beaver", {0xFF964628u, 0xFFE0B080u, 0xFF3A2410u, 7, 7, 5.5f, 3, 5, 0, 2, 0, true, false},
     false, false, false, 1, "BEAVER_STUN", "", "BEAVER_ATTACK", "", "SMALL_MONSTER_STEP"},
    {"hedgehog", "hedgehog", {0xFFD89A5Au, 0xFFF4E0C4u, 0xFF3A2E28u, 9, 6, 4.5f, 4, 4, 0, 0, 3, false, false},
     false, true, true, 0, "HEDGEHOG_STUN", "HEDGEHOG_ATTACK", "", "", "SMALL_MONSTER_STEP"},
    {"turtle", "turtle", {0xFFE0B050u, 0xFFF4E4B0u, 0xFF8A2A1Au, 12, 7, 4.5f, 3, 4, 2, 0, 4, false, false},
     true, false, true, 0, "TURTLE_STUN", "", "", "", "MEDIUM_MONSTER_STEP"},
    {"bars", "bars", {0xFFE0A830u, 0xFFF4E0B0u, 0xFF4A3010u, 13, 6, 5.5f, 4, 10, 0, 3, 1, false, false},
     false, true, true, 0, "BARS_STUN", "BARS_ATTACK", "", "", "LARGE_MONSTER_STEP"},
};

constexpr float kPi = 3.14159265f;

float Wave(float t) { return std::sin(2.0f * kPi * t); }

struct WarriorAnimation {
  const char* section;
  int frames;
  int milliseconds;
  // The pose of frame `i` of `frames`, t = i / frames.
  BeastPose (*pose)(const WarriorSample& w, float t, int i);
};

// Every animation a preset may name; a kind writes those its behaviours use.
const WarriorAnimation kAnimations[] = {
    {"idle0", 4, 800, [](const WarriorSample&, float t, int) {
       BeastPose p; p.lift = 0.5f * std::fabs(Wave(t)); p.tailWag = Wave(t); return p; }},
    {"idle1", 4, 1200, [](const WarriorSample&, float t, int i) {
       BeastPose p; p.lean = -1.5f * Wave(t); p.tailWag = -Wave(t); p.eyesClosed = i == 2; return p; }},
    {"move", 4, 400, [](const WarriorSample&, float t, int) {
       BeastPose p; p.stride = Wave(t); p.lift = 0.8f * std::fabs(Wave(t)); p.tailWag = Wave(t); return p; }},
    {"run", 4, 250, [](const WarriorSample&, float t, int) {
       BeastPose p; p.stride = 1.4f * Wave(t); p.lift = 2.5f * std::fabs(Wave(t)); p.lean = 2.0f;
       p.tailWag = -1.0f; return p; }},
    // The wind-up after a warrior has turned to the hero: it rears back with its mouth open before
    // the strike, and is not yet dangerous to land on, so that a hero already coming down on it
    // as it turns still knocks it out, and one on the ground sees the blow coming.
    {"hit_prefix", 4, 300, [](const WarriorSample&, float t, int) {
       BeastPose p; p.lean = -2.5f * (0.5f + 0.5f * t); p.mouthOpen = true; p.arm = 1.0f; p.stride = -0.3f;
       return p; }},
    {"hit_start", 4, 300, [](const WarriorSample& w, float t, int i) {
       BeastPose p;
       if (std::string(w.stem) == "hedgehog") { p.roll = 2.0f * kPi * t; return p; }
       p.mouthOpen = true; p.lean = 3.0f + 1.5f * Wave(t); p.stride = 0.8f * (i % 2 == 0 ? 1.0f : -1.0f);
       p.arm = -1.0f; return p; }},
    {"hit_postfix", 4, 200, [](const WarriorSample&, float t, int) {
       BeastPose p; p.lean = 3.0f * (1.0f - t); p.mouthOpen = t < 0.5f; return p; }},
    {"sleep", 4, 1600, [](const WarriorSample&, float t, int) {
       BeastPose p; p.lying = true; p.eyesClosed = true; p.lift = -0.5f * Wave(t); return p; }},
    // A waking warrior is no longer harmless to walk into: its eyes are open from the first
    // frame, and its head comes up as it rises, so that it never shows a frame of sleep.
    {"sleep_out", 4, 400, [](const WarriorSample&, float t, int) {
       BeastPose p; p.lying = t < 0.5f; p.lean = -2.0f * (0.5f + t); return p; }},
    {"throw_out", 4, 300, [](const WarriorSample&, float t, int) {
       BeastPose p; p.arm = 1.0f - 2.0f * t; p.lean = 2.0f * t; return p; }},
    {"throw_delay", 4, 400, [](const WarriorSample&, float t, int) {
       BeastPose p; p.arm = t; p.lean = -1.0f * t; return p; }},
};

bool Uses(const WarriorSample& w, const std::string& section) {
  if (section == "run") return w.runs;
  if (section.rfind("hit_", 0) == 0) return w.attacks;
  // Every kind can be put to sleep by the power-up; only the sleepers also sleep at home.
  if (section.rfind("sleep", 0) == 0) return true;
  if (section.rfind("throw_", 0) == 0) return w.throws != 0;
  return true;
}

// One animation's frames one above the other.
Picture Strip(const WarriorSample& w, const WarriorAnimation& a) {
  return StackedFrames(kBeastW, kBeastH, a.frames, [&](Picture& frame, int i) {
    const float t = static_cast<float>(i) / static_cast<float>(a.frames);
    // A row up, over the frame's clear bottom row, and placed a row lower.
    DrawBeast(frame, -1.0f, w.look, a.pose(w, t, i));
  });
}

// Where the figure stands in its frames, over every frame of the strips given: the columns and
// the top row it reaches.
struct FigureExtent {
  int first = kBeastW;
  int last = -1;
  int top = kBeastH;

  void Take(const Picture& strip) {
    for (int y = 0; y < strip.Height(); ++y) {
      for (int x = 0; x < strip.Width(); ++x) {
        if ((strip.At(x, y) >> 24) < 128) continue;
        first = std::min(first, x);
        last = std::max(last, x);
        top = std::min(top, y % kBeastH);
      }
    }
  }
};

// The frame's place about the position: centred over it, its clear bottom row just below the
// ground the warrior stands on.
constexpr int kSprX = -kBeastW / 2;
constexpr int kSprY = 1 - kBeastH;

std::string Section(const std::string& name, const std::string& image, int frames, int ms) {
  return "[" + name + "]\nname=" + image + "\nframes=" + std::to_string(frames) + "\ntime=" + std::to_string(ms) + "\n";
}

bool WriteWarrior(const std::string& folder, const WarriorSample& w) {
  const std::string dir = std::string("data/objects/") + w.folder + "/";
  Wexo::MakeDirectories(folder + "/" + dir);
  bool ok = true;
  std::string anims;
  // The box is the figure a player sees standing and walking: a hero whose paws come down on its
  // back lands on the box, one that walks into its head or tail meets it, and it turns where its
  // nose or tail reaches a wall. Its bottom edge is the ground under the figure's feet.
  FigureExtent standing;
  for (const WarriorAnimation& a : kAnimations) {
    if (!Uses(w, a.section)) continue;
    const std::string file = std::string(w.stem) + "_" + a.section + ".tga";
    anims += Section(a.section, std::string("data\\objects\\") + w.folder + "\\" + file, a.frames, a.milliseconds);
    const Picture strip = Strip(w, a);
    const std::string section = a.section;
    if (section == "idle0" || section == "idle1" || section == "move") standing.Take(strip);
    ok = WriteIfChanged(folder + "/" + dir + file, strip.Tga()) && ok;
  }
  const int bottom = kBeastH - 1;
  std::string ini = "[default]\nsprx=" + std::to_string(kSprX) + "\nspry=" + std::to_string(kSprY) +
                    "\nbbx=" + std::to_string(kSprX + standing.first) + "\nbby=" + std::to_string(standing.top - bottom) +
                    "\nbbxs=" + std::to_string(standing.last + 1 - standing.first) +
                    "\nbbys=" + std::to_string(bottom - standing.top) + "\nframes=4\ntime=400\n" + kEnemyDamageSection +
                    "[drop_item]\nmin=1\ndelta=3\na0=200\na1=340\n";
  std::string params = "[param]\naccel=0.3\nmax_velocity=1.5\ndamp=0.9\nidle_damp=0.5\ngravity=0.5\n";
  // A runner gives chase at 2 px a tick, slower than the hero runs (3), and only while the hero
  // is within 180 px of it (1.2 x run_dist): a hero that runs back after a blow is out of its
  // reach within some 400 px, where an equal pace would keep it at the hero's heels to the next
  // face and strike there again and again.
  if (w.runs) params += "run_dist=150\nrun_accel=0.5\nmax_run_velocity=2\nrun_damp=0.9\n";
  if (w.attacks) params += "attack_dist=30\nattack_delta=10\nhit_dist=40\ndamage_power=1\ndamage_on_attack=1\n";
  if (std::string(w.stem) == "hedgehog") params += "attack_rotate=720\nattack_accel=0.6\nmax_attack_velocity=3\nattack_damp=0.9\n";
  if (w.sleeps) params += "watch_dist=120\n";
  if (w.throws != 0) params += "throw_id=" + std::to_string(w.throws) + "\nthrow_dist=300\nthrow_delay=1500\n";
  ini += anims + params;
  ini += std::string("[sound]\nstun=") + w.stun + "\nattack=" + w.attack + "\nfire=" + w.fire +
         "\nsleep=" + w.sleep + "\n";
  ini += std::string("[snd_step]\nname=") + w.step + "\nperiod=400\noffset=0\n";
  if (w.runs) ini += std::string("[snd_run]\nname=") + w.step + "\nperiod=250\noffset=0\n";
  return WriteIfChanged(folder + "/" + dir + w.stem + ".ini", ini) && ok;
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
