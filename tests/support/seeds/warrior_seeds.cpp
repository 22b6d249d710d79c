// Seeds of warrior_fuzz: 13 property bytes (kind, idle time, kind value, patrol ranges x and y,
// little-endian) followed by a preset file: the tests' presets, and the extremes a warrior must
// survive (no kind of its own, the widest patrols, non-finite and 10-digit values, long names).

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/game/IniWriter.h"
#include "tests/support/seeds/Seeds.h"

namespace {

// Packs 1 + 4 + 4 + 2 + 2 bytes: Properties(0, 100, 0, 200, 0) gives 00, 64 00 00 00, 00 00 00 00,
// C8 00, 00 00. The preset text follows with no separator, so a change of width or order here
// would shift everything behind it.
std::string Properties(std::uint8_t kind, std::uint32_t idle, std::uint32_t kindValue, std::int16_t patrolX,
                       std::int16_t patrolY) {
  // The count constructor keeps a kind of 0 as a real NUL byte.
  std::string out(1, static_cast<char>(kind));
  for (std::uint32_t v : {idle, kindValue}) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  for (std::int16_t v : {patrolX, patrolY}) {
    // Going through unsigned makes the split work on the two's-complement bits: -300 becomes
    // 0xFED4 and is stored as D4 FE.
    const auto u = static_cast<std::uint16_t>(v);
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

// Every animation on one image name, the way the tests' presets are laid out.
Wexo::testing::IniWriter Animated(const std::vector<std::string>& sections) {
  Wexo::testing::IniWriter ini;
  ini.Section("default").Key("frames", "1").Key("time", "100").Key("bbx", "-10").Key("bby", "-40")
      .Key("bbxs", "20").Key("bbys", "40");
  // The sections carry only a name; the writer is returned open, so callers can chain more
  // sections before they take Text().
  for (const std::string& s : sections) ini.Section(s).Key("name", "act.tga");
  return ini;
}

}  // namespace

WEXO_SEEDS(warrior) {
  const std::vector<std::string> all = {"idle0", "idle1", "move", "run", "attack_intro", "hit_prefix",
                                        "hit_start", "hit_process", "hit_postfix", "hit_delay", "attack_outro",
                                        "throw_in", "throw_out", "throw_delay", "sleep", "sleep_out"};
  sink.Add("patroller", Properties(0, 100, 0, 200, 0) +
                            Animated({"idle0", "move"})
                                .Section("param").Key("accel", "1").Key("max_velocity", "2").Key("damp", "1")
                                .Key("idle_damp", "0.5").Key("gravity", "1").Text());
  sink.Add("attacker", Properties(0, 0, 0, 0, 0) +
                           Animated(all)
                               .Section("param").Key("attack_dist", "30").Key("hit_dist", "30")
                               .Key("damage_power", "2").Key("damage_on_attack", "1").Key("attack_rotate", "360")
                               .Text());
  // The outro is the one attack animation present, with no intro or hit section before it.
  sink.Add("outro_only_attack", Properties(0, 0, 0, 0, 0) +
                                    Animated({"attack_outro"}).Section("param").Key("attack_dist", "500").Text());
  // The negative patrol range goes in as a signed value, and watch_dist (150) is shorter than
  // attack_dist (200).
  sink.Add("hedgehog_sleeper", Properties(6, 0, 0, -300, 0) +
                                   Animated({"idle0", "hit_start", "sleep", "sleep_out"})
                                       .Section("param").Key("attack_dist", "200").Key("watch_dist", "150")
                                       .Section("snd_run").Key("name", "HERO_MONSTER").Text());
  // throw_out comes without throw_in or throw_delay, and 255 is the largest value one byte holds.
  sink.Add("rapid_archer", Properties(3, 50, 0, 0, 0) +
                               Animated({"idle0", "throw_out"})
                                   .Section("param").Key("throw_id", "2").Key("throw_dist", "200")
                                   .Key("throw_rapid", "255").Text());
  // The input is the 13 property bytes alone, with an empty preset. Both 32-bit fields have all
  // bits set, and the ranges are the two ends of int16.
  sink.Add("no_kind", Properties(200, 0xFFFFFFFFu, 0xFFFFFFFFu, -32768, 32767));
  // 9999999999 does not fit 32 bits, even unsigned, while 1e38 is still a finite float.
  sink.Add("extremes", Properties(2, 0, 1, 32767, -32768) +
                           Animated({"idle0", "move", "run"})
                               .Section("param").Key("accel", "1e38").Key("max_velocity", "inf")
                               .Key("run_dist", "nan").Key("run_accel", "9999999999").Key("gravity", "-1e38")
                               .Key("hit_delay", "-2147483648").Key("attack_imp_time", "0")
                               .Section("sound").Key("stun", std::string(300, 's'))
                               .Section("drop_item").Key("min", "-1").Key("delta", "2147483647").Text());
  // The length 24 carries the text past its embedded NUL; without it the string would end after
  // "[param". The last line stops at a key with no equals sign.
  sink.Add("bytes", Properties(0, 1, 2, 3, 4) + std::string("[param\x00]\xff\r\n=\n[idle0]name", 24));
}
