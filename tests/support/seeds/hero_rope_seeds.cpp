// Seeds of hero_rope_fuzz: the chains, pads and cannons the holding tests use (a swinging rope
// caught while falling, a ladder climbed from the ground, a taut rope hung in the middle, a
// sloped one slid down, a rope of length 0 and one stored right to left), each with the
// timeline that drives the hero on it.

#include <vector>

#include "fuzz/HeroRopeInput.h"
#include "tests/support/seeds/Seeds.h"

namespace {

using wexo_fuzz::HeroRopeInput;

HeroRopeInput Input(std::vector<Wexo::FPoint> points, std::uint16_t flags, Wexo::FPoint hero, const char* timeline) {
  HeroRopeInput input;
  input.points = std::move(points);
  input.ropeFlags = flags;
  input.levelFlags = 0x01;
  input.pad = {-400, -100};
  input.turnRate = 100;
  input.padAngle = 30;
  input.cannon = {400, -100};
  input.hero = hero;
  input.timeline = timeline;
  return input;
}

}  // namespace

WEXO_SEEDS(hero_rope) {
  using wexo_fuzz::EncodeHeroRopeInput;
  constexpr const char* kPump = "0 key 1 down\n300 key 1 up\n600 key 1 down\n900 key 1 up\n1500 key 4 down\n";
  sink.Add("swinging_rope", EncodeHeroRopeInput(Input({{0, -400}, {0, -350}, {0, -300}, {0, -250}}, 2, {0, -500}, kPump)));
  sink.Add("ladder", EncodeHeroRopeInput(Input({{0, -300}, {0, -200}, {0, -100}, {0, 0}, {0, 100}}, 3, {0, 100},
                                               "0 key 3 down\n200 key 3 up\n200 key 2 down\n1000 key 1 down\n")));
  sink.Add("taut_rope", EncodeHeroRopeInput(Input({{-100, -100}, {-50, -100}, {0, -100}, {50, -100}, {100, -100}}, 0,
                                                  {0, -300}, "2000 key 3 down\n")));
  sink.Add("sloped_rope", EncodeHeroRopeInput(Input({{-100, -300}, {0, -250}, {100, -200}}, 0, {-80, -400},
                                                    "500 key 0 down\n900 key 6 down\n")));
  sink.Add("rigid_rope", EncodeHeroRopeInput(Input({{-100, -100}, {0, -100}, {100, -100}}, 1, {0, -300},
                                                   "0 key 1 down\n1000 key 2 down\n")));
  HeroRopeInput held = Input({{0, -400}, {0, -350}, {0, -300}, {0, -250}, {0, -200}}, 2, {60, 50}, "");
  held.heldPoints = 0x0A;
  sink.Add("held_swinging", EncodeHeroRopeInput(held));
  held.ropeFlags = 0;
  sink.Add("held_taut", EncodeHeroRopeInput(held));
  sink.Add("zero_length", EncodeHeroRopeInput(Input({{0, -200}, {0, -200}}, 2, {0, -400}, "")));
  sink.Add("right_to_left", EncodeHeroRopeInput(Input({{100, -200}, {0, -200}, {-100, -200}}, 0, {0, -400}, "")));
  HeroRopeInput pad = Input({{800, -300}, {800, -200}}, 2, {-400, -300}, "100 key 4 down\n200 key 4 up\n");
  sink.Add("turning_pad", EncodeHeroRopeInput(pad));
  HeroRopeInput cannon = Input({{800, -300}, {800, -200}}, 2, {400, -300},
                               "0 key 1 down\n300 key 2 down\n500 key 6 down\n1200 key 4 down\n");
  sink.Add("cannon", EncodeHeroRopeInput(cannon));
  HeroRopeInput water = Input({{0, -400}, {0, -300}}, 2, {0, 50}, "0 key 6 down\n100 key 6 up\n200 key 1 down\n");
  water.levelFlags = 0x03;
  sink.Add("water", EncodeHeroRopeInput(water));
}
