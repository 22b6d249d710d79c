// Seeds of jumpad_checkpoint_fuzz: pads of a plain, a sphere, a turning and an inert kind with
// preset files like the tests' (and one of zero and negative periods), and checkpoint files with
// and without sections.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/seeds/Seeds.h"

namespace {

std::string PadPreset(const std::string& options, const std::string& breath) {
  return "[default]\nframes=2\ntime=200\n[idle]\nname=pad.tga\ntime=100\n[active]\nname=pad.tga\n"
         "[offset]\nskew=1\nperiod=120\ndelta=6\n[deform]\nperiod=200\ndelta=0.25\n[breath]\n" +
         breath + "[options]\n" + options;
}

// Case byte 0, then kind, impulse, sphere impulse, launch duration, turn rate, flips, the file.
std::vector<std::uint8_t> PadInput(std::uint8_t kind, std::int16_t impulseY, std::uint16_t turnRate,
                                   std::uint8_t flips, const std::string& preset) {
  auto word = [](std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  };
  std::vector<std::uint8_t> out = {0, kind};
  word(out, 300);
  word(out, impulseY);
  word(out, 100);
  word(out, -1000);
  word(out, 300);
  word(out, turnRate);
  out.push_back(flips);
  out.insert(out.end(), preset.begin(), preset.end());
  return out;
}

}  // namespace

WEXO_SEEDS(jumpad_checkpoint) {
  const std::string plain = PadPreset("animate=1\ntime=300\nsound=PAD\n", "period=400\ndelta=0.05\n");
  sink.Add("plain_pad", PadInput(0, -800, 0, 0, plain));
  sink.Add("destroying_pad", PadInput(3, -800, 0, 1, PadPreset("destroy=1\ntime=50\n", "period=0\n")));
  sink.Add("sphere_pad", PadInput(10, -800, 0, 0, PadPreset("sphere=1\ntime=300\n", "period=400\ndelta=0.05\n")));
  sink.Add("turning_pad", PadInput(14, -900, 150, 2, plain));
  sink.Add("negative_periods", PadInput(0, -32768, 65535, 3, PadPreset("time=-300\n", "period=-7\ndelta=-1e30\n")));
  sink.Add("inert_pad", PadInput(255, -800, 0, 0, plain));
  std::string checkpoint = "[default]\nframes=2\ntime=100\n";
  for (const char* section : {"sleep", "wake_up", "idle1", "idle2", "idle3", "idle4", "idle5", "idle6"}) {
    checkpoint += std::string("[") + section + "]\nname=cp.tga\n";
  }
  sink.Add("checkpoint", "\x01" + checkpoint);
  sink.Add("checkpoint_reverse", "\x01" + checkpoint + "[idle3]\nreverse=1\ntime=0\n");
  sink.Add("checkpoint_empty", std::string("\x01"));
}
