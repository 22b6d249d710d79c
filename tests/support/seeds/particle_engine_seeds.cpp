// Seeds of particle_engine_fuzz: the scripts of the engine's checks: emitter timing, the random
// order over every area kind, the particle tick with floor lines and wobble, the drawing paths
// with keyframes and own templates, and the explosions.

#include <vector>

#include "tests/support/game/ParticleScript.h"
#include "tests/support/seeds/Seeds.h"

namespace {

using Wexo::testing::ParticleScriptWriter;
namespace ops = Wexo::testing;

// Start of an array emitter: duration, point areas, rate, template, life, spread, delay.
ParticleScriptWriter& Start(ParticleScriptWriter& w, std::uint8_t emitter, std::int32_t duration,
                            std::int32_t positionKind, std::vector<float> position,
                            std::int32_t velocityKind, std::vector<float> velocity, float rate,
                            std::uint8_t templ, std::int32_t life, std::int32_t spread,
                            std::int32_t delay) {
  // The operands follow the op in parameter order, so swapping two of these calls changes the
  // script's bytes even when the values stay the same. The writer comes back by reference, so a
  // caller can chain further ops.
  w.Op(ops::kOpStart).U8(emitter).I32(duration).Area(positionKind, position);
  return w.Area(velocityKind, velocity).F32(rate).U8(templ).I32(life).I32(spread).I32(delay);
}

}  // namespace

WEXO_SEEDS(particle_engine) {
  {
    ParticleScriptWriter w;
    w.Op(ops::kOpInit).U8(4).U8(100);
    // Three emitters with the durations 0, 120 and -1 run in one script, the third with a delay of
    // 30. Its field 13 is set to -1 between the two update ops, so the first update runs with the
    // old value and the second with the new one.
    Start(w, 0, 0, 0, {0, 0}, 0, {0, 0}, 30, 0, 1000, 0, 0);
    Start(w, 1, 120, 0, {0, 0}, 0, {0, 0}, 30, 0, 1000, 0, 0);
    Start(w, 2, -1, 0, {0, 0}, 0, {0, 0}, 20, 0, 1000, 0, 30);
    w.Op(ops::kOpUpdate).U8(12).Op(ops::kOpEmitterField).U8(2).U8(13).F32(-1);
    w.Op(ops::kOpUpdate).U8(3);
    sink.Add("timing", w.Bytes());
  }
  {
    ParticleScriptWriter w;
    w.Op(ops::kOpInit).U8(8).U8(200);
    // The index is both the emitter number and the position area kind, with the same ten floats
    // each time, so the kinds can be compared on equal numbers. Templates go round by kind % 4:
    // kind 6 gets template 2, kind 9 template 1.
    for (std::uint8_t kind = 0; kind < 10; ++kind) {
      Start(w, kind, 0, kind, {0, 0, 100, 50, 10, 1, 0, 10, 30, 10}, 5,
            {0, -2, 0, 0, 1, 1, 0, 0, 2, 1}, 5, kind % 4, 400, 100, 0);
      w.Op(ops::kOpAddTemplate).U8(kind).U8(3);
      w.Op(ops::kOpEmitterField).U8(kind).U8(0).F32(10);
    }
    w.Op(ops::kOpEmitterField).U8(1).U8(7).F32(3).Op(ops::kOpEmitterField).U8(1).U8(8).F32(3);
    w.Op(ops::kOpUpdate).U8(5).Op(ops::kOpDraw);
    sink.Add("random_order", w.Bytes());
  }
  {
    ParticleScriptWriter w;
    w.Op(ops::kOpInit).U8(4).U8(50);
    w.Op(ops::kOpTemplateField).U8(3).U8(7).F32(100);
    w.Op(ops::kOpTemplateField).U8(2).U8(8).F32(500).Op(ops::kOpTemplateField).U8(2).U8(9).F32(0.05f);
    Start(w, 0, 0, 0, {0, 95}, 0, {1, 10}, 10, 3, 500, 0, 0);
    Start(w, 1, 0, 0, {0, 95}, 0, {1, -10}, 10, 2, 500, 0, 0);
    w.Op(ops::kOpUpdate).U8(31).Op(ops::kOpUpdate).U8(25);
    sink.Add("tick", w.Bytes());
  }
  {
    ParticleScriptWriter w;
    w.Op(ops::kOpInit).U8(4).U8(40);
    // At the start the four emitters differ only in number and template; the field changes below
    // name emitter 0 and template 1.
    for (std::uint8_t t = 0; t < 4; ++t) Start(w, t, 200, 0, {100, 50}, 0, {0, 0}, 100, t, 500, 0, 0);
    w.Op(ops::kOpEmitterField).U8(0).U8(12).F32(1);
    w.Op(ops::kOpTemplateField).U8(1).U8(1).F32(0).Op(ops::kOpTemplateField).U8(1).U8(10).F32(0);
    for (int i = 0; i < 6; ++i) w.Op(ops::kOpUpdate).U8(9).Op(ops::kOpDraw);
    sink.Add("drawing", w.Bytes());
  }
  {
    ParticleScriptWriter w;
    w.Op(ops::kOpInit).U8(15).U8(255);
    // The kind is written as 32 bits, so 260 goes out whole; cut to its low byte it would read as
    // 4.
    for (std::int32_t kind : {1, 2, 4, 5, 6, 7, 8, 9, 10, 3, 260}) {
      w.Op(ops::kOpExplosion).I32(kind).F32(100).F32(200).F32(-10).F32(-20).F32(20).F32(40);
      w.Op(ops::kOpUpdate).U8(4).Op(ops::kOpDraw);
    }
    // A second init in the same script, with smaller operands, comes after the earlier explosions.
    w.Op(ops::kOpInit).U8(3).U8(60);
    w.Op(ops::kOpExplosion).I32(4).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0);
    w.Op(ops::kOpUpdate).U8(20);
    sink.Add("explosions", w.Bytes());
  }
}
