#include "tools/levelrun/Solution.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "game/enemies/cBombBird.h"
#include "game/enemies/cEnemyUnit.h"
#include "game/enemies/cMine.h"
#include "game/enemies/cPressUnit.h"
#include "game/enemies/cTrap.h"
#include "game/enemies/cWarrior.h"
#include "game/objects/cBullet.h"
#include "game/objects/cElevator.h"
#include "game/objects/cFallSurface.h"
#include "game/objects/cJumpad.h"
#include "game/objects/cRollingStone.h"
#include "game/world/HeroViews.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "tools/levelrun/PersonTiming.h"

namespace Wexo {

namespace {

constexpr int kJumpSlot = 4;
// A plain jump pushes the hero for this many ticks; a pad's push lasts its own time. A second
// press after it runs out no longer doubles the jump.
constexpr std::uint32_t kJumpPushTicks = 50;
static_assert(person::kSecondPressToMs + 50 <= kJumpPushTicks * 10);
// How near a lift's middle is to the hero it carries.
constexpr float kLiftReach = 100;
// How near a pad is to the hero it throws.
constexpr float kPadReach = 80;
// Slower than this (px a tick) the hero stands.
constexpr float kStandingSpeed = 0.5f;
// The highest game time a line may name: an hour.
constexpr std::uint32_t kMaxMs = 3600000;

bool Integer(std::string_view word, std::int64_t& value) {
  const char* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

bool Ms(std::string_view word, std::uint32_t& value) {
  std::int64_t parsed = 0;
  if (!Integer(word, parsed) || parsed < 0 || parsed > kMaxMs) return false;
  value = static_cast<std::uint32_t>(parsed);
  return true;
}

// Positions within the map's coordinate limits.
bool Coordinate(std::string_view word, float& value) {
  std::int64_t parsed = 0;
  if (!Integer(word, parsed) || parsed < -16777216 || parsed > 16777216) return false;
  value = static_cast<float>(parsed);
  return true;
}

// Whether an object of the kind for which `wanted` holds stands at most `within` px ahead of the
// hero.
template <class Kind, class Wanted>
bool AnyAhead(const cContext& context, const cHero& hero, float within, Wanted wanted) {
  if (context.mLevel == nullptr) return false;
  for (const cInstance* object : context.mLevel->mObjects) {
    const auto* found = dynamic_cast<const Kind*>(object);
    if (found == nullptr || !wanted(*found)) continue;
    const float ahead = found->mX - hero.mX;
    if (ahead >= 0 && ahead <= within) return true;
  }
  return false;
}

int KeySlot(std::string_view word) {
  constexpr std::string_view kKeys[] = {"left", "right", "up", "down", "jump", "", "slink", "", "walk"};
  for (int i = 0; i < static_cast<int>(std::size(kKeys)); ++i) {
    if (!kKeys[i].empty() && word == kKeys[i]) return i;
  }
  return -1;
}

SolutionCondition::Kind StateKind(std::string_view word) {
  constexpr std::pair<std::string_view, SolutionCondition::Kind> kStates[] = {
      {"ground", SolutionCondition::kGround}, {"air", SolutionCondition::kAir},
      {"rope", SolutionCondition::kRope},     {"ladder", SolutionCondition::kLadder},
      {"swim", SolutionCondition::kSwim},     {"pad", SolutionCondition::kPad},
      {"cannon", SolutionCondition::kCannon}, {"elevator", SolutionCondition::kElevator},
      {"slink", SolutionCondition::kSlink},   {"won", SolutionCondition::kWon}};
  for (const auto& [name, kind] : kStates) {
    if (word == name) return kind;
  }
  return SolutionCondition::kNone;
}

// A condition from words[i...]; `i` moves past it. False when the words do not make one.
bool ParseCondition(const std::vector<std::string_view>& words, std::size_t& i, SolutionCondition& condition) {
  if (i >= words.size()) return false;
  condition = {};
  const std::string_view first = words[i];
  if (first == "x" || first == "y") {
    const bool isX = first == "x";
    ++i;
    if (i >= words.size()) return false;
    std::string_view op = ">=";
    if (words[i] == ">=" || words[i] == "<=") op = words[i++];
    if (i >= words.size() || !Coordinate(words[i], condition.value)) return false;
    ++i;
    if (isX) {
      condition.kind = op == ">=" ? SolutionCondition::kXAtLeast : SolutionCondition::kXAtMost;
    } else {
      condition.kind = op == ">=" ? SolutionCondition::kYAtLeast : SolutionCondition::kYAtMost;
    }
    return true;
  }
  if (first == "time" || first == "jumped") {
    std::uint32_t ms = 0;
    if (i + 1 >= words.size() || !Ms(words[i + 1], ms)) return false;
    condition.kind = first == "time" ? SolutionCondition::kTime : SolutionCondition::kJumped;
    condition.value = static_cast<float>(ms);
    i += 2;
    return true;
  }
  constexpr std::pair<std::string_view, SolutionCondition::Kind> kAhead[] = {
      {"warrior", SolutionCondition::kWarriorAhead},
      {"boulder", SolutionCondition::kBoulderAhead},
      {"press", SolutionCondition::kPressRising},
      {"trap", SolutionCondition::kTrapRearming}};
  for (const auto& [name, kind] : kAhead) {
    if (first != name) continue;
    if (i + 1 >= words.size() || !Coordinate(words[i + 1], condition.value) || condition.value < 0) return false;
    condition.kind = kind;
    i += 2;
    if (kind != SolutionCondition::kWarriorAhead) return true;
    constexpr std::pair<std::string_view, SolutionCondition::Warrior> kWhat[] = {
        {"away", SolutionCondition::kWarriorAway},
        {"toward", SolutionCondition::kWarriorToward},
        {"attacking", SolutionCondition::kWarriorAttacking}};
    for (const auto& [name, what] : kWhat) {
      if (i < words.size() && words[i] == name) {
        condition.warrior = what;
        ++i;
      }
    }
    return true;
  }
  if (first == "padangle") {
    std::int64_t angle = 0;
    if (i + 1 >= words.size() || !Integer(words[i + 1], angle) || angle < 0 || angle >= 360) return false;
    condition.kind = SolutionCondition::kPadAngle;
    condition.value = static_cast<float>(angle);
    i += 2;
    return true;
  }
  if (first == "not") {
    // Any condition but another "not".
    ++i;
    if (i >= words.size() || words[i] == "not" || !ParseCondition(words, i, condition)) return false;
    condition.negated = true;
    return true;
  }
  if (words[i] == "bird") {
    if (i + 1 >= words.size() || !Coordinate(words[i + 1], condition.value) || condition.value < 0) return false;
    condition.kind = SolutionCondition::kBirdAhead;
    i += 2;
    return true;
  }
  if (words[i] == "bomb" || words[i] == "arrived") {
    condition.kind = words[i] == "bomb" ? SolutionCondition::kBomb : SolutionCondition::kArrived;
    ++i;
    return true;
  }
  condition.kind = StateKind(words[i]);
  if (condition.kind == SolutionCondition::kNone) return false;
  ++i;
  return true;
}

// Whether the warrior does what the condition asks of it, the hero being on its left.
bool WarriorDoes(const cWarrior& warrior, SolutionCondition::Warrior what) {
  const std::int32_t state = warrior.mWarriorState;
  const bool moving = state == kWarriorWalking || state == kWarriorRunning;
  switch (what) {
    case SolutionCondition::kWarriorAway: return moving && warrior.mFacing == 1;
    case SolutionCondition::kWarriorToward: return moving && warrior.mFacing == -1;
    case SolutionCondition::kWarriorAttacking:
      return state >= kWarriorAttackIntroState && state <= kWarriorAttackOutroState;
    default: return true;
  }
}

// A turning pad carries the hero; a plain one has just thrown it: the hero's push is a fresh
// one of its own length, and a pad near the hero plays its throw. (A warrior knocked out throws
// the hero the same way, with no pad about.)
bool IsPadPush(const cHero& hero, const cContext& context) {
  if (hero.IsOnTurningJumpad()) return true;
  if (hero.mJumpState != 1 || hero.mPushTicks == 0 || hero.mPushTotal == kJumpPushTicks ||
      hero.mPushTicks + 2 < hero.mPushTotal || context.mLevel == nullptr) {
    return false;
  }
  for (const cInstance* object : context.mLevel->mObjects) {
    const auto* pad = dynamic_cast<const cJumpad*>(object);
    if (pad != nullptr && pad->mActive != 0 && std::fabs(pad->mX - hero.mX) < kPadReach &&
        std::fabs(pad->mY - hero.mY) < kPadReach) {
      return true;
    }
  }
  return false;
}

bool StateHolds(SolutionCondition::Kind kind, const cHero& hero, const cContext& context) {
  const RopePointView* rope = hero.IsOnStair() ? AsRopePoint(hero.mAttached) : nullptr;
  switch (kind) {
    case SolutionCondition::kGround:
      return hero.mAirTicks == 0 && hero.mLatched == 0 && hero.mSwimming == 0;
    case SolutionCondition::kAir:
      return hero.mAirTicks > 0 && hero.mLatched == 0 && hero.mSwimming == 0;
    case SolutionCondition::kRope:
      return rope != nullptr && (rope->RopeFlags() & kRopeRigid) == 0;
    case SolutionCondition::kLadder:
      return rope != nullptr && (rope->RopeFlags() & kRopeRigid) != 0;
    case SolutionCondition::kSwim:
      return hero.mSwimming != 0;
    case SolutionCondition::kPad:
      return IsPadPush(hero, context);
    case SolutionCondition::kCannon:
      return hero.IsInCannon();
    case SolutionCondition::kElevator:
      return hero.mOnElevator != 0;
    case SolutionCondition::kSlink:
      return hero.mSlinking != 0 && hero.mAirTicks == 0;
    case SolutionCondition::kWon:
      return hero.mWinState != 0 || context.IsExitReached();
    default:
      return false;
  }
}

const char* StateName(int kind) {
  constexpr const char* kNames[] = {"ground", "air", "rope", "ladder", "swim", "pad", "cannon", "elevator", "slink", "won"};
  const int index = kind - SolutionCondition::kGround;
  return index >= 0 && index < static_cast<int>(std::size(kNames)) ? kNames[index] : "?";
}


// Whether a step keyed to the condition waits on a state or an event, which a person sees
// happen and answers late, rather than on a place or a time, which they see coming.
bool IsEvent(const SolutionCondition& condition) {
  switch (condition.kind) {
    case SolutionCondition::kNone:
    case SolutionCondition::kXAtLeast:
    case SolutionCondition::kXAtMost:
    case SolutionCondition::kYAtMost:
    case SolutionCondition::kYAtLeast:
    case SolutionCondition::kTime:
    case SolutionCondition::kJumped:
      return false;
    default:
      return true;
  }
}

// How near (px, each way) a danger keeps a person from stopping, and a press or a falling plate
// from standing under or on it.
constexpr float kDangerReachX = 480;
constexpr float kDangerReachY = 300;
constexpr float kPlateReach = 150;
// A stop needs this much of a run before the way's next step keyed to a place, so that a jump
// there still has its run-up.
constexpr float kStopRunUp = 240;

// What an object is as a danger to the hero; null when it is none (or no longer one).
const char* DangerName(const cInstance* object) {
  if (const auto* warrior = dynamic_cast<const cWarrior*>(object)) {
    return warrior->mWarriorState == kWarriorKnockedOut ? nullptr : "a warrior";
  }
  if (const auto* bird = dynamic_cast<const cBombBird*>(object)) {
    return bird->mBirdState == kBirdKnockedOut ? nullptr : "a bird";
  }
  if (dynamic_cast<const cEnemyUnit*>(object) != nullptr) return "a monster";
  if (dynamic_cast<const cMine*>(object) != nullptr) return "a mine";
  if (dynamic_cast<const cPressUnit*>(object) != nullptr) return "a press";
  if (dynamic_cast<const cTrap*>(object) != nullptr) return "a trap";
  if (const auto* boulder = dynamic_cast<const cRollingStone*>(object)) {
    return boulder->IsAlive() ? "a boulder" : nullptr;
  }
  if (const auto* bullet = dynamic_cast<const cBullet*>(object)) {
    return bullet->IsAlive() ? (dynamic_cast<const cBombBird*>(bullet->mOwner) != nullptr ? "a bomb" : "a shot")
                             : nullptr;
  }
  return nullptr;
}

}  // namespace

std::pair<int, int> SloppyPointer(std::uint64_t seed) {
  std::uint64_t place = seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
  place ^= place >> 29;
  return {static_cast<int>(place % 800), static_cast<int>((place >> 20) % 600)};
}

bool StopPlace(const cContext& context) {
  const cHero* hero = context.mHero;
  if (hero == nullptr || hero->mDeathState != 0 || context.mLevel == nullptr) return false;
  const bool ground = StateHolds(SolutionCondition::kGround, *hero, context) && !IsPadPush(*hero, context) &&
                      std::fabs(hero->mVelocity.mY) < 1;
  const bool lift = hero->mOnElevator != 0;
  const bool water = hero->mSwimming != 0 && context.mOxygen > context.mOxygenMax / 2;
  if (!ground && !lift && !water) return false;
  for (const cInstance* object : context.mLevel->mObjects) {
    const float dx = std::fabs(object->mX - hero->mX);
    const float dy = std::fabs(object->mY - hero->mY);
    if (dynamic_cast<const cFallSurface*>(object) != nullptr) {
      if (dx <= kPlateReach && dy <= kPlateReach) return false;
      continue;
    }
    if (DangerName(object) != nullptr && dx <= kDangerReachX && dy <= kDangerReachY) return false;
  }
  return true;
}

std::string LossCause(const cContext& context) {
  const cHero* hero = context.mHero;
  if (hero == nullptr) return "no hero";
  if (hero->mDeathState == 3) return "out of time";
  // Lost below the level, the way a pit takes the hero.
  if (hero->mDeathState == 4) return "fell into a pit";
  if (hero->mDeathState == 0) return "no life lost";
  if (hero->mSwimming != 0 && context.mOxygen <= 0) return "drowned";
  if (hero->mPressObject != nullptr) return "crushed by a press";
  // The nearest danger took the life.
  const char* nearest = nullptr;
  float best = 160;
  if (context.mLevel != nullptr) {
    for (const cInstance* object : context.mLevel->mObjects) {
      const char* name = DangerName(object);
      const float distance = std::hypot(object->mX - hero->mX, object->mY - hero->mY);
      if (name != nullptr && distance < best) {
        best = distance;
        nearest = name;
      }
    }
  }
  return nearest != nullptr ? std::string("life lost to ") + nearest : "life lost, no danger near (spikes, a fall)";
}

namespace {
}  // namespace

bool ParseSolution(std::string_view text, Solution& solution, TimelineError& error) {
  solution = {};
  for (const ScriptLine& line : ScriptLines(text)) {
    const std::vector<std::string_view>& words = line.words;
    const int number = line.number;
    auto fail = [&](const char* message) {
      error.line = number;
      error.message = message;
      return false;
    };
    SolutionStep step;
    step.line = number;
    std::size_t i = 0;
    if (words[0] == "expect") {
      std::int64_t count = 0;
      if (words.size() == 2) {
        const SolutionCondition::Kind kind = StateKind(words[1]);
        if (kind == SolutionCondition::kNone) return fail("unknown state");
        solution.expectedStates |= 1u << kind;
      } else if (words.size() == 3 && (words[1] == "knockouts" || words[1] == "avoided" || words[1] == "secrets") &&
                 Integer(words[2], count) && count >= 0 && count <= 100000) {
        (words[1] == "knockouts" ? solution.expectedKnockouts
         : words[1] == "avoided" ? solution.expectedAvoided
                                 : solution.expectedSecrets) = static_cast<int>(count);
      } else {
        return fail("expected: expect STATE | expect knockouts N | expect avoided N | expect secrets N");
      }
    } else if (words[0] == "budget") {
      if (words.size() != 2 || !Ms(words[1], solution.budgetMs)) return fail("expected: budget MS");
    } else {
      if (words[0] == "at") {
        ++i;
        if (!ParseCondition(words, i, step.at)) return fail("bad condition after \"at\"");
      }
      if (i >= words.size()) return fail("missing action");
      const std::string_view action = words[i++];
      const bool keyed = action == "press" || action == "hold" || action == "release";
      if (keyed) {
        if (i >= words.size() || (step.key = KeySlot(words[i])) < 0) return fail("unknown key");
        ++i;
      }
      if (action == "press") {
        step.action = SolutionStep::kPress;
        if (i + 1 != words.size() || !Ms(words[i], step.ms)) return fail("expected: press KEY MS");
      } else if (action == "hold") {
        step.action = SolutionStep::kHold;
        if (i < words.size()) {
          if (words[i] != "until") return fail("expected: hold KEY [until COND]");
          ++i;
          if (!ParseCondition(words, i, step.until) || i != words.size()) return fail("bad condition after \"until\"");
        }
      } else if (action == "release") {
        step.action = SolutionStep::kRelease;
        if (i != words.size()) return fail("expected: release KEY");
      } else if (action == "wait") {
        step.action = SolutionStep::kWait;
        if (i < words.size() && words[i] == "until") {
          ++i;
          if (!ParseCondition(words, i, step.until) || i != words.size()) return fail("bad condition after \"until\"");
        } else if (i + 1 != words.size() || !Ms(words[i], step.ms)) {
          return fail("expected: wait MS | wait until COND");
        }
      } else {
        return fail("unknown action");
      }
      solution.steps.push_back(step);
    }
  }
  return true;
}

bool SolutionConditionHolds(const SolutionCondition& condition, const cContext& context) {
  const cHero* hero = context.mHero;
  if (condition.kind == SolutionCondition::kNone) return true;
  if (condition.kind == SolutionCondition::kTime) {
    return static_cast<float>(context.mGameTime) >= condition.value;
  }
  if (hero == nullptr) return false;
  bool holds = false;
  switch (condition.kind) {
    case SolutionCondition::kXAtLeast: holds = hero->mX >= condition.value; break;
    case SolutionCondition::kXAtMost: holds = hero->mX <= condition.value; break;
    case SolutionCondition::kYAtMost: holds = hero->mY <= condition.value; break;
    case SolutionCondition::kYAtLeast: holds = hero->mY >= condition.value; break;
    case SolutionCondition::kWarriorAhead:
    case SolutionCondition::kBoulderAhead:
      if (context.mLevel == nullptr) return false;
      for (const cInstance* object : context.mLevel->mObjects) {
        const cUnit* mover = nullptr;
        float velocity = 0;
        const bool warriors = condition.kind == SolutionCondition::kWarriorAhead;
        if (warriors) {
          const auto* warrior = dynamic_cast<const cWarrior*>(object);
          if (warrior == nullptr || warrior->mWarriorState == kWarriorKnockedOut ||
              !WarriorDoes(*warrior, condition.warrior)) {
            continue;
          }
          mover = warrior;
          velocity = warrior->mVelocity.mX;
          // One turned away or toward the hero walks the way it faces, though it may still be
          // slowing from its walk the other way.
          if (condition.warrior == SolutionCondition::kWarriorAway ||
              condition.warrior == SolutionCondition::kWarriorToward) {
            const float facing = static_cast<float>(warrior->mFacing);
            velocity = facing * std::max(0.0f, velocity * facing);
          }
        } else {
          const auto* boulder = dynamic_cast<const cRollingStone*>(object);
          if (boulder == nullptr || !boulder->IsAlive() || !boulder->IsRolling()) continue;
          mover = boulder;
          velocity = boulder->mVelocity.mX;
        }
        // Where it will be when the hero has run the distance at its present speed: one that
        // comes at the hero comes that much nearer. For a warrior, a standing hero runs nowhere:
        // where the warrior is now counts.
        const float ahead = mover->mX - hero->mX;
        const float speed = std::fabs(hero->mVelocity.mX);
        const float ticks = warriors && speed < kStandingSpeed ? 0 : condition.value / std::max(speed, 1.0f);
        const float then = ahead + velocity * ticks;
        if (ahead >= 0 && then <= condition.value) holds = true;
      }
      break;
    case SolutionCondition::kPressRising:
      holds = AnyAhead<cPressUnit>(context, *hero, condition.value,
                                   [](const cPressUnit& press) { return press.mPressState == kPressBack; });
      break;
    case SolutionCondition::kTrapRearming:
      holds = AnyAhead<cTrap>(context, *hero, condition.value, [](const cTrap& trap) {
        return trap.mPhase == kTrapRearmWait || trap.mPhase == kTrapGrowing;
      });
      break;
    case SolutionCondition::kPadAngle:
      if (hero->IsOnTurningJumpad() && hero->mAttached != nullptr) {
        const float off = std::fabs(std::remainder(hero->mAttached->mAngle - condition.value, 360.0f));
        holds = off <= 5;
      }
      break;
    case SolutionCondition::kBirdAhead:
      holds = AnyAhead<cBombBird>(context, *hero, condition.value, [](const cBombBird& bird) {
        return bird.mInPass && bird.mBirdState != kBirdKnockedOut;
      });
      break;
    case SolutionCondition::kBomb:
      if (context.mLevel == nullptr) return false;
      for (const cInstance* object : context.mLevel->mObjects) {
        const auto* bomb = dynamic_cast<const cBullet*>(object);
        if (bomb != nullptr && bomb->IsAlive() && dynamic_cast<const cBombBird*>(bomb->mOwner) != nullptr) holds = true;
      }
      break;
    case SolutionCondition::kArrived:
      if (hero->mOnElevator == 0 || context.mLevel == nullptr) break;
      for (const cInstance* object : context.mLevel->mObjects) {
        const auto* lift = dynamic_cast<const cElevator*>(object);
        if (lift != nullptr && lift->mState == cElevator::kWaitEnd && std::fabs(lift->mX - hero->mX) <= kLiftReach &&
            std::fabs(lift->mY - hero->mY) <= kLiftReach) {
          holds = true;
        }
      }
      break;
    default: holds = StateHolds(condition.kind, *hero, context); break;
  }
  return holds != condition.negated;
}

bool SolutionPlayer::Holds(const SolutionCondition& condition, const cContext& context) const {
  if (condition.kind != SolutionCondition::kJumped) return SolutionConditionHolds(condition, context);
  const bool holds = mJumpDownAt.has_value() && context.mGameTime >= *mJumpDownAt + static_cast<std::uint32_t>(condition.value);
  return holds != condition.negated;
}

void SolutionPlayer::SetKey(cContext& context, const KeySink& keys, int key, bool down, int line) {
  if (key == kJumpSlot && down) mJumpDownAt = context.mGameTime;
  // A jump held as the hero lands comes then, and one pressed just after running off an edge
  // still comes: only a press let go while the hero is still in the air comes to nothing.
  if (key == kJumpSlot) {
    const cHero* hero = context.mHero;
    if (down && line != 0 && hero != nullptr && hero->mAirborne != 0 &&
        StateHolds(SolutionCondition::kAir, *hero, context)) {
      char where[96];
      std::snprintf(where, sizeof where, "line %d: jump pressed in the air at x %.0f, y %.0f", line,
                    static_cast<double>(hero->mX), static_cast<double>(hero->mY));
      mAirPressPending = where;
    } else if (!down && !mAirPressPending.empty()) {
      if (mAirPress.empty()) mAirPress = mAirPressPending;
      mAirPressPending.clear();
    }
  }
  if (keys) {
    keys(key, down);
    return;
  }
  // A press stamped 0 never counts.
  context.SetHeroKey(key, down, context.mGameTime + 1);
}

std::uint32_t SolutionPlayer::Draw(std::uint32_t range) {
  // splitmix64: the same draws from a seed on every machine.
  mRandom += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = mRandom;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<std::uint32_t>(z % (static_cast<std::uint64_t>(range) + 1));
}

std::uint32_t SolutionPlayer::Reaction() {
  const std::uint32_t drawn = person::kReactionFromMs + Draw(person::kReactionToMs - person::kReactionFromMs);
  return static_cast<std::uint32_t>(std::lround(static_cast<double>(drawn) * mSloppiness.timing));
}

void SolutionPlayer::Request(cContext& context, const KeySink& keys, int key, bool down, std::uint32_t late,
                             bool drawn) {
  if (key >= 0 && key < kKeySlots) mWayHeld[key] = down;
  if (mSloppiness.ms == 0 || key < 0 || key >= kKeySlots) {
    SetKey(context, keys, key, down, down ? mPlaceJumpLine : 0);
    return;
  }
  // The shortest press a person makes.
  constexpr std::uint32_t kShortestMs = 80;
  constexpr std::uint32_t kTickMs = 10;
  const std::uint32_t now = context.mGameTime;
  const std::uint32_t t = mSloppiness.ms;
  if (down) {
    // A key pressed again comes up from the last press first: that press ends a tick before
    // this one starts (a double jump's first press is cut short), or this one waits for it.
    std::uint32_t at = now + late;
    for (KeyEvent& event : mDue) {
      if (event.key != key || event.down || event.at + kTickMs <= at) continue;
      event.at = std::max({mDownAt[key] + kTickMs, at >= kTickMs ? at - kTickMs : 0, now});
      mUpAt[key] = event.at;
    }
    at = std::max(at, mUpAt[key] + kTickMs);
    mWayDownAt[key] = now;
    mDownAt[key] = at;
    mLate[key] = late;
    mUpAt[key] = at + kTickMs;
    mDue.push_back({at, key, true, mPlaceJumpLine});
    return;
  }
  // `late` is how much later than now the way lets go (a timed press is asked for up to half
  // the slack before its end, so that it may come up early).
  const std::uint32_t wayUp = now + late;
  const std::uint32_t wayLength = wayUp - mWayDownAt[key];
  // A release that answers an event was already drawn as the reaction to it.
  const std::int64_t up =
      drawn ? static_cast<std::int64_t>(wayUp) + Draw(mLate[key] + t + t / 2) - t / 2 : static_cast<std::int64_t>(wayUp);
  const std::uint32_t shortest = std::max(std::min(wayLength, kShortestMs), kTickMs);
  // Not before now: a release cannot reach back into ticks already played.
  const std::uint32_t at = static_cast<std::uint32_t>(std::max<std::int64_t>({up, mDownAt[key] + shortest, now}));
  mUpAt[key] = at;
  mDue.push_back({at, key, false});
}

void SolutionPlayer::FlushDue(cContext& context, const KeySink& keys) {
  const std::uint32_t now = context.mGameTime;
  // In the order they were asked for, a key's own presses and releases keep theirs.
  for (std::size_t i = 0; i < mDue.size();) {
    if (mDue[i].at <= now) {
      SetKey(context, keys, mDue[i].key, mDue[i].down, mDue[i].line);
      mDue.erase(mDue.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

bool SolutionPlayer::JumpDue(const SolutionCondition& at, cContext& context) {
  if (Holds(at, context)) return true;
  cHero* hero = context.mHero;
  if (mJumpOffset >= 0 || hero == nullptr) return false;
  const float ticks = static_cast<float>(-mJumpOffset) / 10;
  const FPoint place{hero->mX, hero->mY};
  const std::uint32_t time = context.mGameTime;
  hero->mX += hero->mVelocity.mX * ticks;
  hero->mY += hero->mVelocity.mY * ticks;
  context.mGameTime += static_cast<std::uint32_t>(-mJumpOffset);
  const bool holds = Holds(at, context);
  hero->mX = place.mX;
  hero->mY = place.mY;
  context.mGameTime = time;
  return holds;
}

bool SolutionPlayer::Stopping(cContext& context, const KeySink& keys) {
  // The keys that carry the hero along; a stop lets them go.
  constexpr int kMoveKeys[] = {0, 1, 8};
  const cHero* hero = context.mHero;
  const std::uint32_t now = context.mGameTime;
  if (mStopped) {
    if (now < mStopEnd) return true;
    for (const int key : mStopKeys) {
      if (mWayHeld[key]) SetKey(context, keys, key, true);
    }
    mStopKeys.clear();
    mStopped = false;
    return false;
  }
  if (mSloppiness.ms == 0 || mStopMade || hero == nullptr || mNext < mStopStep) return false;
  if (!mStopFrom) mStopFrom = now + mStopDelay;
  // From the drawn time on, between two steps and with nothing of the last one under way, the
  // next one keyed to a place far enough ahead that its run-up is still to come.
  if (now < *mStopFrom || mNext >= mSolution.steps.size() ||
      mPhase != 0 || !mDue.empty() || !mPresses.empty() || now < mReadyAt || mTimedStep == mNext + 1) {
    return false;
  }
  const SolutionCondition& at = mSolution.steps[mNext].at;
  if (at.kind != SolutionCondition::kXAtLeast && at.kind != SolutionCondition::kXAtMost) return false;
  if (std::fabs(at.value - hero->mX) < kStopRunUp || !StopPlace(context)) return false;
  for (const int key : kMoveKeys) {
    if (!mWayHeld[key]) continue;
    SetKey(context, keys, key, false);
    mStopKeys.push_back(key);
  }
  mStopped = true;
  mStopEnd = now + mStopMs;
  mStopMade = Stop{hero->mX, hero->mY, now, mStopMs};
  return true;
}

void SolutionPlayer::Steer(cContext& context, const KeySink& keys) {
  mGround.Check(context, mSteers++);
  if (!mAirPressPending.empty() && context.mHero != nullptr && context.mHero->mAirborne == 0) mAirPressPending.clear();
  if (const cHero* hero = context.mHero) {
    for (int kind = SolutionCondition::kGround; kind <= SolutionCondition::kWon; ++kind) {
      if (StateHolds(static_cast<SolutionCondition::Kind>(kind), *hero, context)) mSeen |= 1u << kind;
    }
  }
  if (Stopping(context, keys)) return;
  const std::uint32_t now = context.mGameTime;
  const std::uint32_t t = mSloppiness.ms;
  const bool sloppy = t != 0;
  // A timed press is let go of from half the slack before the way's end on.
  for (std::size_t i = 0; i < mPresses.size();) {
    if (now + t / 2 >= mPresses[i].releaseAt) {
      Request(context, keys, mPresses[i].key, false, mPresses[i].releaseAt > now ? mPresses[i].releaseAt - now : 0);
      mPresses.erase(mPresses.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  // Steps that need no waiting run in the same tick.
  while (mNext < mSolution.steps.size()) {
    const SolutionStep& step = mSolution.steps[mNext];
    if (mPhase == 0) {
      const bool keyed = step.action != SolutionStep::kWait;
      const bool jump = sloppy && step.action == SolutionStep::kPress && step.key == kJumpSlot;
      // A double jump's second press: a jump keyed to the time since the first one or to the
      // height it reached.
      const bool secondJump = jump &&
                              (step.at.kind == SolutionCondition::kJumped || step.at.kind == SolutionCondition::kYAtMost) &&
                              mNext > 0 &&
                              mSolution.steps[mNext - 1].action == SolutionStep::kPress &&
                              mSolution.steps[mNext - 1].key == kJumpSlot;
      std::uint32_t late = 0;
      // A jump at a warrior is timed by its distance, which a person sees shrink as a place
      // coming, early or late; waiting for a warrior to turn is an event.
      const bool eventStep = IsEvent(step.at) && !(jump && step.at.kind == SolutionCondition::kWarriorAhead);
      if (sloppy && (secondJump || eventStep)) {
        // Timed from what was seen: the first press of a double jump, or the event.
        if (mTimedStep != mNext + 1) {
          if (secondJump) {
            mStepAt = mDownAt[kJumpSlot] + person::kSecondPressFromMs +
                      Draw(person::kSecondPressToMs - person::kSecondPressFromMs);
          } else if (Holds(step.at, context)) {
            mStepAt = now + Reaction();
          } else {
            break;
          }
          mTimedStep = mNext + 1;
        }
        if (now < mStepAt || (keyed && now < mReadyAt)) break;
      } else {
        if (jump && mJumpStep != mNext + 1) {
          mJumpStep = mNext + 1;
          mJumpOffset = static_cast<std::int32_t>(Draw(2 * t)) - static_cast<std::int32_t>(t);
        }
        if (!(jump ? JumpDue(step.at, context) : Holds(step.at, context))) break;
        // Not before the reaction to the event the player last waited for, and then at once.
        if (sloppy && keyed && now < mReadyAt) {
          mGatedStep = mNext + 1;
          break;
        }
        if (mGatedStep != mNext + 1) late = jump ? static_cast<std::uint32_t>(std::max(mJumpOffset, 0)) : Draw(t);
      }
      // A sloppy press that comes early, while the way still holds the key from its last press,
      // lets that one go first.
      if (sloppy && (step.action == SolutionStep::kPress || step.action == SolutionStep::kHold)) {
        for (std::size_t i = 0; i < mPresses.size();) {
          if (mPresses[i].key == step.key) {
            Request(context, keys, step.key, false, 0);
            mPresses.erase(mPresses.begin() + static_cast<std::ptrdiff_t>(i));
          } else {
            ++i;
          }
        }
      }
      switch (step.action) {
        case SolutionStep::kPress:
          mPlaceJumpLine = step.key == kJumpSlot && (step.at.kind == SolutionCondition::kXAtLeast ||
                                                     step.at.kind == SolutionCondition::kXAtMost)
                               ? step.line
                               : 0;
          Request(context, keys, step.key, true, late);
          mPlaceJumpLine = 0;
          mPresses.push_back({step.key, now + step.ms});
          ++mNext;
          continue;
        case SolutionStep::kRelease:
          Request(context, keys, step.key, false, 0, mGatedStep != mNext + 1);
          ++mNext;
          continue;
        case SolutionStep::kHold:
          Request(context, keys, step.key, true, late);
          if (step.until.kind == SolutionCondition::kNone) {
            ++mNext;
            continue;
          }
          break;
        case SolutionStep::kWait:
          mWaitEnd = now + step.ms;
          break;
      }
      mPhase = 1;
    }
    if (mHoldUpAt == 0) {
      const bool done = step.until.kind != SolutionCondition::kNone ? Holds(step.until, context)
                                                                    : now >= mWaitEnd;
      if (!done) break;
      const bool reacts = sloppy && IsEvent(step.until);
      if (reacts && step.action == SolutionStep::kHold) mHoldUpAt = now + Reaction();
      if (reacts && step.action == SolutionStep::kWait) mReadyAt = now + Reaction();
    }
    bool reacted = false;
    if (mHoldUpAt != 0) {
      if (now < mHoldUpAt) break;
      mHoldUpAt = 0;
      reacted = true;
    }
    if (step.action == SolutionStep::kHold) Request(context, keys, step.key, false, 0, !reacted);
    mPhase = 0;
    ++mNext;
  }
  FlushDue(context, keys);
}

std::uint32_t SolutionPlayer::Budget() const {
  return mSloppiness.ms != 0 ? mSolution.budgetMs * 2 : mSolution.budgetMs;
}

std::string SolutionPlayer::Knockouts(const cContext& context) const {
  return "knocked out " + std::to_string(context.mMonstersKnockedOut) + " of " +
         std::to_string(mSolution.expectedKnockouts);
}

int SolutionPlayer::WaitingLine() const {
  return mNext < mSolution.steps.size() ? mSolution.steps[mNext].line : 0;
}

std::vector<std::string> SolutionPlayer::Unmet(const cContext& context) const {
  std::vector<std::string> unmet;
  if (mGround.breach()) unmet.push_back(mGround.breach()->Text());
  if (!mAirPress.empty()) unmet.push_back(mAirPress);
  for (int kind = SolutionCondition::kGround; kind <= SolutionCondition::kWon; ++kind) {
    const std::uint32_t bit = 1u << kind;
    if ((mSolution.expectedStates & bit) != 0 && (mSeen & bit) == 0) {
      unmet.push_back(std::string("the hero was never seen: ") + StateName(kind));
    }
  }
  // A sloppy player's late or early jump may clear a warrior rather than land on it: its
  // knockouts are counted (Knockouts), not held to the way's.
  if (mSloppiness.ms == 0 && context.mMonstersKnockedOut < mSolution.expectedKnockouts) {
    unmet.push_back(Knockouts(context));
  }
  if (context.mSecretsFound < mSolution.expectedSecrets) {
    unmet.push_back("secrets found " + std::to_string(context.mSecretsFound) + " of " +
                    std::to_string(mSolution.expectedSecrets));
  }
  if (mSolution.budgetMs != 0 && context.mGameTime > Budget()) {
    unmet.push_back("took " + std::to_string(context.mGameTime) + " ms of a budget of " + std::to_string(Budget()));
  }
  return unmet;
}

}  // namespace Wexo
