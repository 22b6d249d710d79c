/*
 * Synthesizes a short WAV for each sound id and writes the ini table that describes those sounds.
 * The words in a sound's name choose its shape, and its id sets the pitch, the noise seed and, for
 * tones, the length. Nothing depends on time or on shared state, so the same ids and names give
 * the same samples on every run. The table first gives each sound a section of its own, then adds
 * group sections that link to those by name.
 */
#include "tools/samplegen/SampleSounds.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/FileUtils.h"
#include "resources/ResourceBinding.h"
#include "tools/samplegen/SampleFiles.h"
#include "tools/wavewriter/WaveWriter.h"

namespace samplegen {

namespace {

constexpr std::uint32_t kRate = 22050;

enum class Shape { kTone, kRising, kFalling, kClick, kNoise };

bool Has(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// What a sound sounds like follows what its name says happens.
Shape ShapeOf(const std::string& name) {
  // The first list with a match wins, so the order of the four loops matters: a name holding both
  // FALL and START becomes noise, not a rising sweep. The match is on any substring, so a short
  // word such as RUN also matches inside a longer one.
  for (const char* part : {"EXPLOS", "DESTROY", "BREAK", "LAND", "FALL", "SPLASH", "DROP"}) {
    if (Has(name, part)) return Shape::kNoise;
  }
  for (const char* part : {"STEP", "BUTTON", "LETTER", "KICK", "RUN", "CLIME", "STAIR", "ROPE"}) {
    if (Has(name, part)) return Shape::kClick;
  }
  for (const char* part : {"STUN", "DAMAGE", "DEATH", "FINISH", "STOP", "BACK", "SLEEP"}) {
    if (Has(name, part)) return Shape::kFalling;
  }
  for (const char* part : {"JUMP", "START", "FLY", "ATTACK", "FIRE", "CHARGE", "MOVE", "SWIM"}) {
    if (Has(name, part)) return Shape::kRising;
  }
  return Shape::kTone;
}

// 16-bit mono samples, little-endian; every sound under 300 ms, with a fade at both ends.
Bytes Synthesize(Shape shape, int index) {
  // Semitone steps over two octaves, repeating every 24 ids: index 0 gives 220 Hz, 12 gives 440
  // Hz, 24 is back at 220 Hz.
  const double base = 220.0 * std::pow(2.0, (index % 24) / 12.0);
  int milliseconds = 160;
  switch (shape) {
    case Shape::kClick: milliseconds = 40; break;
    case Shape::kNoise: milliseconds = 260; break;
    case Shape::kRising:
    case Shape::kFalling: milliseconds = 200; break;
    case Shape::kTone: milliseconds = 150 + (index % 5) * 20; break;
  }
  const int count = static_cast<int>(kRate) * milliseconds / 1000;
  // 110 samples, about 5 ms.
  const int fade = static_cast<int>(kRate) / 200;
  const double pi = std::acos(-1.0);
  // Seeding with the index gives each sound its own noise, yet the same noise on every run. The
  // unsigned arithmetic wraps by design.
  std::uint32_t noise = 0x9E3779B9u ^ static_cast<std::uint32_t>(index);
  double phase = 0.0;
  double smooth = 0.0;
  Bytes pcm;
  pcm.reserve(static_cast<std::size_t>(count) * 2);
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / count;
    noise = noise * 1664525u + 1013904223u;
    // The top 24 bits, scaled to the range from -1 up to just below 1.
    const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
    double value = 0.0;
    switch (shape) {
      case Shape::kTone:
        phase += 2.0 * pi * base / kRate;
        value = 0.6 * std::sin(phase) + 0.2 * std::sin(2.0 * phase);
        break;
      case Shape::kRising:
      case Shape::kFalling: {
        const double sweep = shape == Shape::kRising ? 1.0 + t : 2.0 - t;
        // The phase is summed step by step because the frequency changes with each sample: rising
        // goes from base to twice base, falling the other way, with no jump in the wave.
        phase += 2.0 * pi * base * sweep / kRate;
        value = 0.7 * std::sin(phase) * (1.0 - 0.5 * t);
        break;
      }
      case Shape::kClick:
        phase += 2.0 * pi * base * 2.0 / kRate;
        value = (0.5 * white + 0.5 * std::sin(phase)) * std::exp(-8.0 * t);
        break;
      case Shape::kNoise:
        // A one-pole low-pass filter: the factor is 0.05, 0.125, 0.2 or 0.275 by index, and a
        // smaller one sounds duller.
        smooth += (white - smooth) * (0.05 + 0.3 * (index % 4) / 4.0);
        value = 1.6 * smooth * std::exp(-4.0 * t);
        break;
    }
    // Zero at the first and last sample, so the sound neither starts nor ends with a click.
    const double edge = std::min(1.0, std::min(i, count - 1 - i) / static_cast<double>(fade));
    // The loudest shape stays within 1.6, and 1.6 * 0.5 is 0.8 of full scale, so the cast cannot
    // overflow.
    const auto sample = static_cast<std::int16_t>(std::lround(value * edge * 0.5 * 32767.0));
    pcm.push_back(static_cast<std::uint8_t>(sample & 0xFF));
    pcm.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
  }
  return Wexo::MakeWave(1, kRate, 16, pcm);
}

// Events played under a name of their own, each picking one of its members at random.
struct Group {
  const char* name;
  std::vector<const char*> members;
};

const Group kGroups[] = {
    {"HERO_JUMP", {"HERO_JUMP0", "HERO_JUMP1", "HERO_JUMP2"}},
    {"HERO_DAMAGE", {"HERO_DAMAGE0", "HERO_DAMAGE1"}},
    {"HERO_RUN", {"HERO_RUN0", "HERO_RUN1", "HERO_RUN2"}},
    {"HERO_ROPE", {"HERO_ROPE0", "HERO_ROPE1", "HERO_ROPE2"}},
    {"HERO_STAIR", {"HERO_STAIR0", "HERO_STAIR1", "HERO_STAIR2"}},
    {"HERO_SWIM", {"HERO_SWIM0", "HERO_SWIM1", "HERO_SWIM2"}},
    {"HERO_CLIME", {"HERO_CLIME0", "HERO_CLIME1", "HERO_CLIME2"}},
    {"SECRET", {"FOUND_SECRET"}},
    {"BOMB_EXPLOSON_1", {"EXPLOSION0", "EXPLOSION1", "EXPLOSION2"}},
    {"TUTORIAL_SPEECH",
     {"TUTORIAL_SPEECH1", "TUTORIAL_SPEECH2", "TUTORIAL_SPEECH3", "TUTORIAL_SPEECH4"}},
    // The names bonus.ini gives its kinds.
    {"COIN", {"BONUS_COIN_SMALL", "BONUS_COIN_BIG"}},
    {"DIAMOND", {"BONUS_DIAMOND"}},
    {"TREASURE", {"BONUS_STUFF"}},
    {"STAR", {"BONUS_STAR"}},
    {"LUCKY_STAR", {"BONUS_STAR"}},
    {"LIFE", {"BONUS_LIFE"}},
    {"ARMOR", {"BONUS_ARMOR"}},
    {"POWERUP", {"BONUS_FREEZE", "BONUS_SLEEP", "BONUS_LAVA_BOOTS", "BONUS_ICE_BOOTS"}},
};

std::string SoundTable() {
  std::string ini;
  for (int id = Wexo::kResourceFontCount; id < Wexo::kResourceIdCount; ++id) {
    // Sections go without the prefix: "SOUND_BOX" becomes [BOX]. The group members above are
    // spelled the same way, so that their links meet these sections.
    const std::string name = Wexo::ResourceIdName(id) + std::strlen("SOUND_");
    ini += "[" + name + "]\n";
    // Interface and hero sounds play at the listener; level sounds fade over their range.
    const bool near = Has(name, "BUTTON") || Has(name, "LETTER") || Has(name, "SPLASH") ||
                      Has(name, "HERO_") || Has(name, "BONUS_") || Has(name, "TUTORIAL_");
    ini += near ? "vol=0.8\n" : "vol=0.9\nmin_vol=0.1\nrad_vol=600\npan=0.6\nrad_pan=400\ny_param=0.3\n";
  }
  for (const Group& group : kGroups) {
    ini += std::string("[") + group.name + "]\n";
    for (std::size_t i = 0; i < group.members.size(); ++i) {
      ini += "link" + std::to_string(i) + "=" + group.members[i] + "\n";
    }
  }
  return ini;
}

}  // namespace

std::string SoundFileName(const char* resourceName) {
  std::string name = resourceName;
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

bool WriteSampleSounds(const std::string& folder, const std::set<std::string>& oggNames,
                       std::string& manifest) {
  Wexo::MakeDirectories(folder + "/data/sounds/");
  Wexo::MakeDirectories(folder + "/data/sound/");
  bool ok = true;
  for (int id = Wexo::kResourceFontCount; id < Wexo::kResourceIdCount; ++id) {
    const char* name = Wexo::ResourceIdName(id);
    const std::string file = SoundFileName(name);
    // Added before the Ogg check, since sounds supplied as Ogg need their entry too; the path has
    // no extension and so fits either format.
    manifest += std::string("    <Sound id=\"") + name + "\" path=\"data/sounds/" + file + "\"/>\n";
    if (oggNames.count(file) != 0) continue;
    // The write stands before "&& ok" so that it still runs after an earlier failure, while the
    // failure is kept for the result.
    ok = WriteIfChanged(folder + "/data/sounds/" + file + ".wav",
                        Synthesize(ShapeOf(name), id)) && ok;
  }
  return WriteIfChanged(folder + "/data/sound/sound.ini", SoundTable()) && ok;
}

}  // namespace samplegen
