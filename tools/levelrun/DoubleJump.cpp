#include "tools/levelrun/DoubleJump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "game/core/ObjectTypes.h"
#include "game/world/cHero.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/mapwriter/MapBuilder.h"

namespace Wexo {

namespace {

constexpr int kRightSlot = 1;
constexpr int kJumpSlot = 4;
constexpr std::uint32_t kTickMs = 10;
// The hero takes keys once it has appeared (1.5 s); running, it is up to speed well before the
// jump.
constexpr std::uint32_t kRunFromMs = 1600;
constexpr std::uint32_t kFirstPressMs = 2500;
// How long each press is held (a jump rises as high either way), and how long a jump may last.
constexpr std::uint32_t kPressMs = 200;
constexpr std::uint32_t kLongestJumpMs = 4000;
// The floor the hero stands on.
constexpr float kFloorY = 100;

// The floor, and with `stepHeight` > 0 a step up from x `face` on.
bool WriteMap(const std::string& path, float face, float stepHeight, std::string& error) {
  MapBuilder map;
  map.Size(20000, 4000);
  MapProtoBuilder& hero = map.Proto(kTypeHero).Flags(kProtoUnit | kProtoUncelled | kProtoCollides);
  map.Object(hero).Position(-8000, kFloorY).Box(-11, -40, 22, 40);
  if (stepHeight > 0) {
    map.Wall(-9500, kFloorY, face, kFloorY, 0x01);
    map.Wall(face, kFloorY, face, kFloorY - stepHeight, 0x01);
    map.Wall(face, kFloorY - stepHeight, 9500, kFloorY - stepHeight, 0x01);
  } else {
    map.Wall(-9500, kFloorY, 9500, kFloorY, 0x01);
  }
  if (map.Write(path)) return true;
  error = "cannot write " + path + ": " + map.Error();
  return false;
}

// One jump, the second press `pressMs` after the first (0: none). On a map with a step of
// `stepHeight`, `sample.height` tells whether the hero came down on its top (the height) or not (0).
bool Play(const std::string& mapPath, bool running, std::uint32_t pressMs, float stepHeight,
          DoubleJumpSample& sample, std::string& error) {
  LevelRunner runner;
  runner.Load(mapPath);
  cContext& context = runner.context();
  if (context.mHero == nullptr) {
    error = "no hero on the flat map";
    return false;
  }
  std::vector<TimelineEvent> events;
  auto key = [&](std::uint32_t at, int slot, bool down) {
    TimelineEvent event;
    event.time = at;
    event.kind = TimelineEvent::kKey;
    event.a = slot;
    event.down = down;
    events.push_back(event);
  };
  key(running ? kRunFromMs : kFirstPressMs, kRightSlot, true);
  key(kFirstPressMs, kJumpSlot, true);
  if (pressMs == 0) {
    key(kFirstPressMs + kPressMs, kJumpSlot, false);
  } else {
    // The first press comes up before the second goes down: held as long as it can be.
    const std::uint32_t firstUp = std::max(kTickMs, std::min(kPressMs, pressMs - std::min(pressMs, kTickMs)));
    key(kFirstPressMs + firstUp, kJumpSlot, false);
    key(kFirstPressMs + pressMs, kJumpSlot, true);
    key(kFirstPressMs + pressMs + kPressMs, kJumpSlot, false);
  }
  std::sort(events.begin(), events.end(),
            [](const TimelineEvent& a, const TimelineEvent& b) { return a.time < b.time; });
  runner.SetTimeline(std::move(events));
  const cHero& hero = *context.mHero;
  while (context.mGameTime < kFirstPressMs) {
    runner.Tick();
    if (context.mGameTime > kFirstPressMs + kLongestJumpMs) break;
  }
  const float startX = hero.mX;
  const float startY = hero.mY;
  float top = startY;
  bool left = false;
  sample = {};
  sample.pressMs = pressMs;
  while (context.mGameTime < kFirstPressMs + kLongestJumpMs) {
    runner.Tick();
    top = std::min(top, hero.mY);
    if (hero.mDoubleJumped != 0) sample.doubled = true;
    if (hero.mY < startY - 1) left = true;
    if (stepHeight > 0) {
      // Come down again: on the step's top, or back on the floor below it.
      if (left && hero.mVelocity.mY >= 0 && std::fabs(hero.mY - (startY - stepHeight)) < 0.5f &&
          hero.mAirborne == 0) {
        sample.height = stepHeight;
        return true;
      }
      if (left && hero.mY >= startY - 0.01f) {
        sample.height = 0;
        return true;
      }
      continue;
    }
    if (left && hero.mY >= startY - 0.01f) {
      sample.height = startY - top;
      sample.width = hero.mX - startX;
      sample.pressX = startX;
      return true;
    }
  }
  error = "the hero did not come down within " + std::to_string(kLongestJumpMs) + " ms";
  return false;
}

template <class Value>
float Least(const DoubleJumpCurve& curve, std::uint32_t fromMs, std::uint32_t toMs, Value value) {
  bool any = false;
  float least = 0;
  for (const DoubleJumpSample& sample : curve.samples) {
    if (sample.pressMs < fromMs || sample.pressMs > toMs) continue;
    least = any ? std::min(least, value(sample)) : value(sample);
    any = true;
  }
  return any ? least : value(curve.single);
}

// The highest step the hero comes down on, to a pixel, the second press `pressMs` after the
// first (0: none), taking off `takeOff` px before the step's face.
// `low` is known to be reached, `high` not.
bool StepTop(const std::string& mapPath, bool running, std::uint32_t pressMs, float startX, float takeOff,
             float low, float high, float& stepTop, std::string& error) {
  // Whole pixels at both ends, so that each probe lies strictly between them and the search
  // ends: with a fractional top, floor((low + high) / 2) could come back to `low` for good.
  low = std::floor(low);
  high = std::ceil(high);
  while (high - low > 1) {
    const float height = std::floor((low + high) / 2);
    DoubleJumpSample landed;
    if (!WriteMap(mapPath, startX + takeOff, height, error) ||
        !Play(mapPath, running, pressMs, height, landed, error)) {
      return false;
    }
    (landed.height > 0 ? low : high) = height;
  }
  stepTop = low;
  return true;
}

}  // namespace

std::uint32_t DoubleJumpCurve::WindowOpenMs() const {
  for (const DoubleJumpSample& sample : samples) {
    if (sample.doubled) return sample.pressMs;
  }
  return 0;
}

std::uint32_t DoubleJumpCurve::WindowCloseMs() const {
  std::uint32_t close = 0;
  for (const DoubleJumpSample& sample : samples) {
    if (sample.doubled) close = sample.pressMs;
  }
  return close;
}

std::uint32_t DoubleJumpCurve::BestMs() const {
  const DoubleJumpSample* best = nullptr;
  for (const DoubleJumpSample& sample : samples) {
    if (sample.doubled && (best == nullptr || sample.height > best->height)) best = &sample;
  }
  return best == nullptr ? 0 : best->pressMs;
}

float DoubleJumpCurve::LowestHeight(std::uint32_t fromMs, std::uint32_t toMs) const {
  return Least(*this, fromMs, toMs, [](const DoubleJumpSample& s) { return s.height; });
}

float DoubleJumpCurve::ShortestWidth(std::uint32_t fromMs, std::uint32_t toMs) const {
  return Least(*this, fromMs, toMs, [](const DoubleJumpSample& s) { return s.width; });
}

float DoubleJumpCurve::LowestStepTop(std::uint32_t fromMs, std::uint32_t toMs) const {
  return Least(*this, fromMs, toMs, [](const DoubleJumpSample& s) { return s.stepTop; });
}

bool MeasureDoubleJump(const std::string& scratchMap, bool running, std::uint32_t stepMs, std::uint32_t pastMs,
                       float stepTakeOff, DoubleJumpCurve& curve, std::string& error) {
  curve = {};
  curve.running = running;
  if (stepMs == 0) {
    error = "a step of 0 ms";
    return false;
  }
  if (!WriteMap(scratchMap, 0, 0, error)) return false;
  if (!Play(scratchMap, running, 0, 0, curve.single, error)) return false;
  // On past the last press that counted, until `pastMs` went by without one (or the jump is
  // long over).
  std::uint32_t last = 0;
  for (std::uint32_t press = stepMs; press <= kLongestJumpMs; press += stepMs) {
    DoubleJumpSample sample;
    if (!Play(scratchMap, running, press, 0, sample, error)) return false;
    curve.samples.push_back(sample);
    if (sample.doubled) last = press;
    if (last != 0 && press >= last + pastMs) break;
  }
  if (stepTakeOff <= 0) return true;
  // Where the hero takes off: the floor is the same up to the step.
  const float startX = curve.single.pressX;
  // Above the hero's box, and below the top of the jump; a press that does nothing reaches as
  // high as none, one that doubles the jump at least as high.
  if (!StepTop(scratchMap, running, 0, startX, stepTakeOff, 41, curve.single.height + 20, curve.single.stepTop,
               error)) {
    return false;
  }
  for (DoubleJumpSample& sample : curve.samples) {
    sample.stepTop = curve.single.stepTop;
    if (sample.doubled && !StepTop(scratchMap, running, sample.pressMs, startX, stepTakeOff, curve.single.stepTop,
                                   sample.height + 20, sample.stepTop, error)) {
      return false;
    }
  }
  return true;
}

std::string DoubleJumpTable(const DoubleJumpCurve& curve) {
  std::string text = curve.running ? "running" : "standing";
  char line[96];
  std::snprintf(line, sizeof line, "\nsingle: height %.0f width %.0f step %.0f\npress ms  height  width  step\n",
                static_cast<double>(curve.single.height), static_cast<double>(curve.single.width),
                static_cast<double>(curve.single.stepTop));
  text += line;
  for (const DoubleJumpSample& s : curve.samples) {
    std::snprintf(line, sizeof line, "%8u  %6.0f  %5.0f  %4.0f%s\n", s.pressMs, static_cast<double>(s.height),
                  static_cast<double>(s.width), static_cast<double>(s.stepTop), s.doubled ? "" : "  (single)");
    text += line;
  }
  return text;
}

}  // namespace Wexo
