// Seeds of flyer_swimmer_preset_fuzz: preset files read both as a bird's and as a fish's: the
// tests' presets, and the extremes (non-finite and huge values, over-long names, stray bytes).

#include <string>
#include <vector>

#include "tests/support/game/IniWriter.h"
#include "tests/support/seeds/Seeds.h"

namespace {

// Only "default" carries the frame count, time and box; the named sections hold nothing but an
// image name. The writer itself is returned, not its text, so callers can add further sections
// before calling Text().
Wexo::testing::IniWriter Animated(const std::vector<std::string>& sections) {
  Wexo::testing::IniWriter ini;
  ini.Section("default").Key("frames", "1").Key("time", "100").Key("bbx", "-10").Key("bby", "-20")
      .Key("bbxs", "20").Key("bbys", "40");
  for (const std::string& s : sections) ini.Section(s).Key("name", "act.tga");
  return ini;
}

}  // namespace

WEXO_SEEDS(flyer_swimmer_preset) {
  // Holds fly_ sections as well as swimming ones, so both readings find animations of their own.
  sink.Add("bomber_and_swimmer",
           Animated({"fly_empty", "fly_bomb", "idle", "swim", "turn", "attack"})
               .Section("param").Key("start_velocity", "4").Key("start_accel", "0.5").Key("idle_damp", "0.5")
               .Key("bomb", "act.tga").Key("move_damp_x", "0.9").Key("delay_damp_x", "0.8").Key("velocity_x", "0.3")
               .Key("velocity_y", "0.2").Key("max_velocity_x", "2").Key("max_velocity_y", "2").Key("boost_x", "0.5")
               .Key("max_boost_x", "3").Key("damp_y", "1").Key("attack_dist", "40").Text());
  // 70000 and 257 do not fit 16 and 8 bits: cut down to those widths they would become 4464 and 1.
  sink.Add("leaper",
           Animated({"idle", "swim", "sleep"})
               .Section("param").Key("impulse_jump_y", "30").Key("start_jump", "-0.3").Key("finish_jump", "-0.5")
               .Key("jump_damp_x", "1").Key("jump_damp_y", "1").Key("can_jump_rotate", "1")
               .Key("can_jump_attack", "1").Key("delta_jump_attack", "70000").Key("terrain_expl", "257").Text());
  // 1e38 is still a finite float, but ten times as much is not, so arithmetic on it can reach
  // infinity. 9999999999 is beyond 32 bits.
  sink.Add("extremes",
           Animated({"fly_bomb", "swim"})
               .Section("param").Key("start_velocity", "inf").Key("start_accel", "nan").Key("idle_damp", "1e38")
               .Key("max_velocity_x", "0").Key("velocity_y", "-1e38").Key("damp_y", "9999999999")
               .Key("bomb", std::string(300, 'b'))
               .Section("sound").Key("stun", std::string(300, 's')).Key("fly", std::string(40, 'f')).Text());
  // The length is explicit because the zero byte after "[param" would otherwise end the string
  // there. It must follow changes to the text and never exceed the literal's size.
  sink.Add("bytes", std::string("[param\x00]\xff\r\n=\n[swim]name", 24));
}
