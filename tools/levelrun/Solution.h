#pragma once
// A level's way through, as the runner plays it: steps keyed to where the hero is and what it
// does, not to clock times alone, so that a small change of timing does not break it. One step
// a line, done in order; "#" starts a comment, blank lines are skipped:
//
//   [at COND] press KEY MS      the key down, up again MS ms later (the next step starts at once)
//   [at COND] hold KEY          the key down until a release
//   [at COND] hold KEY until C  the key down, up again once C holds (the next step waits for it)
//   [at COND] release KEY
//   [at COND] wait MS | wait until C
//   expect STATE | expect knockouts N | expect avoided N | expect secrets N | budget MS
//
// KEY: left right up down jump slink walk. COND: "x N" or "x >= N", "x <= N", "y <= N",
// "y >= N" (the hero's position), "time N" (game time in ms), "jumped N" (N ms since the jump
// key last went down: a double jump's second press), "warrior N [WHAT]" (a warrior not
// knocked out ahead that will be at most N px ahead when the hero has run N px at its present
// speed, so that a jump lands on it wherever it walks; with the hero standing, N px ahead now;
// WHAT narrows it to one on the move turned "away" from the hero or "toward" it, or one
// "attacking"), "boulder N" (a boulder rolling at the hero, as a warrior), "press N" (a press at
// most N px ahead rising: the way under it opens), "trap N" (a trap at most N px ahead whose part
// has fallen, before it grows the next), "padangle A" (the hero rides a turning pad turned to
// within 5 degrees of A), "bird N" (a bird on its pass, not knocked out, at most N px ahead of
// the hero), "bomb" (a bird's bomb falling), "arrived" (the hero rides a lift that has come to
// the far end of its way), or a state of the hero; "not" before any of them for
// its opposite. States: ground, air, rope, ladder, swim, pad (thrown by a jump pad or riding a
// turning one), cannon, elevator, slink (creeping with the slink key), won. "expect" lines name
// what the run must show: a state the hero was seen in, the monsters knocked out, the warriors
// left behind awake (avoided), the secrets found; "budget" the game time the run may take. Any
// bytes are taken: a bad line is an error with its number.

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/levelrun/GroundCheck.h"
#include "tools/levelrun/Timeline.h"

namespace Wexo {

class cContext;

struct SolutionCondition {
  enum Kind : std::uint8_t {
    kNone,
    kXAtLeast,
    kXAtMost,
    kYAtMost,
    kYAtLeast,
    kTime,
    // At least `value` ms since the player's jump key last went down.
    kJumped,
    // A warrior ahead, not knocked out, that will be at most `value` px ahead once the hero ran
    // that far.
    kWarriorAhead,
    // A boulder rolling at the hero, measured as a warrior ahead.
    kBoulderAhead,
    // A press at most `value` px ahead moving back up.
    kPressRising,
    // A trap at most `value` px ahead whose part has fallen, growing the next.
    kTrapRearming,
    // The hero rides a turning pad turned to within 5 degrees of `value`.
    kPadAngle,
    // A bird on its pass, not knocked out, at most `value` px ahead; a bird's bomb falling.
    kBirdAhead,
    kBomb,
    // The hero rides a lift that has come to the far end of its way and waits there.
    kArrived,
    // The states, in the order of their bits.
    kGround,
    kAir,
    kRope,
    kLadder,
    kSwim,
    kPad,
    kCannon,
    kElevator,
    kSlink,
    kWon,
  };
  // What a warrior ahead must be doing.
  enum Warrior : std::uint8_t { kAnyWarrior, kWarriorAway, kWarriorToward, kWarriorAttacking };
  Kind kind = kNone;
  bool negated = false;
  float value = 0;
  Warrior warrior = kAnyWarrior;
};

struct SolutionStep {
  enum Action : std::uint8_t { kWait, kPress, kHold, kRelease };
  int line = 0;
  SolutionCondition at;
  Action action = kWait;
  int key = -1;
  std::uint32_t ms = 0;
  // Hold: released once it holds; wait: waited for.
  SolutionCondition until;
};

struct Solution {
  std::vector<SolutionStep> steps;
  // Bits of the states (1 << kind) the hero must be seen in.
  std::uint32_t expectedStates = 0;
  int expectedKnockouts = 0;
  // Warriors the way passes without knocking them out.
  int expectedAvoided = 0;
  int expectedSecrets = 0;
  // 0: none.
  std::uint32_t budgetMs = 0;
};

bool ParseSolution(std::string_view text, Solution& solution, TimelineError& error);

// Whether the condition holds for the context's hero (false without a hero).
bool SolutionConditionHolds(const SolutionCondition& condition, const cContext& context);

// A player with a person's timing, drawn from a seed; the same seed plays the same on every
// machine. Each key goes down late by 0 to `ms` ms (a jump as much early or late); a timed
// press comes up anywhere from `ms` / 2 before the way's release to `ms` after its late press
// ends, never under 80 ms down (or the way's own shorter press). An early jump comes where the
// hero's present motion would meet the jump's condition that much later; a jump keyed to a state
// of the hero alone (standing, swimming) cannot be foreseen.
// A person reacts to what they wait for: a step keyed to a state or an event (a landing, a catch,
// a pad's angle, a boulder, a press, a trap, a warrior turning, a bird or bomb, the cannon, a
// lift's arrival) comes 150 to 300 ms after it held, not on its tick (a jump at a warrior is
// judged by its distance, as a place is); after a wait on one, no key moves until as long after
// it; the release of a hold kept until one, or of a key let go after a wait on one, comes as
// late and no later. A double jump's second press (a jump
// keyed to the time since another jump or to a height, right after it) comes 150 to 450 ms
// after the first went down, wherever the hero then is (PersonTiming.h). Once a level, from 0 to 3 s after a step drawn at random began, the
// player stops for 0.3 to 2 s at the first place where a person could stand still (StopPlace),
// between steps and not in the run-up of a step keyed to a place, and then goes on.
// 0 ms: the way's exact timing, with none of this. `timing` slows the player down as a whole:
// the slack (and with it how early, late, short and long the keys are) and the reactions are
// that many times as long; the second press's span is the hero's own and stays.
struct Sloppiness {
  std::uint64_t seed = 0;
  std::uint32_t ms = 0;
  float timing = 1;
};

// Where a sloppy player of the seed left the pointer on the 800 x 600 screen.
std::pair<int, int> SloppyPointer(std::uint64_t seed);

// Whether the hero is where a person could stand still: on firm ground (not a falling plate,
// a pad or anything under a press), in a tunnel, on a lift, or swimming with air to spare, with
// no danger within reach.
bool StopPlace(const cContext& context);

// What ended a run that was not won, in words: the life lost to what, a fall, the time.
std::string LossCause(const cContext& context);

// Plays a solution: Steer before each tick of the runner. Every call also checks that the
// hero's body is not inside the ground (GroundCheck.h); Unmet reports the first tick it was.
class SolutionPlayer {
 public:
  explicit SolutionPlayer(Solution solution, Sloppiness sloppiness = {})
      : mSolution(std::move(solution)), mSloppiness(sloppiness), mRandom(sloppiness.seed) {
    mSloppiness.ms = static_cast<std::uint32_t>(std::lround(static_cast<double>(sloppiness.ms) * sloppiness.timing));
    if (mSloppiness.ms != 0 && !mSolution.steps.empty()) {
      mStopStep = Draw(static_cast<std::uint32_t>(mSolution.steps.size() - 1));
      mStopDelay = Draw(3000);
      mStopMs = 300 + Draw(1700);
    }
  }

  // Where a key goes down or up: by default straight into the hero's control slot; a run
  // through the program's own input passes its key events instead.
  using KeySink = std::function<void(int slot, bool down)>;
  void Steer(cContext& context, const KeySink& keys = {});
  // Every step started and every press released.
  bool Finished() const { return mNext >= mSolution.steps.size() && mPresses.empty() && mDue.empty(); }
  // The line of the step it waits on; 0 when finished.
  int WaitingLine() const;
  // What the run has not shown of the expectations so far, one text each; also a jump keyed to
  // a place that was pressed and let go with the hero in the air (the way keys it where the
  // hero cannot act). A sloppy player is
  // not held to the way's knockouts (see Knockouts) and has twice its budget.
  std::vector<std::string> Unmet(const cContext& context) const;
  // The game time the run may take (0: any).
  std::uint32_t Budget() const;
  // The monsters knocked out so far of those the way expects, in words.
  std::string Knockouts(const cContext& context) const;
  std::uint32_t SeenStates() const { return mSeen; }
  const Solution& solution() const { return mSolution; }
  const std::optional<GroundBreach>& GroundBreachSeen() const { return mGround.breach(); }
  // The player's one stop, once made: where, when and for how long.
  struct Stop {
    float x = 0;
    float y = 0;
    std::uint32_t at = 0;
    std::uint32_t ms = 0;
  };
  const std::optional<Stop>& StopMade() const { return mStopMade; }

 private:
  struct Press {
    int key;
    std::uint32_t releaseAt;
  };
  // A key the way sets: at once, or for a sloppy player when its timing says.
  struct KeyEvent {
    std::uint32_t at;
    int key;
    bool down;
    // The line of a jump keyed to a place, checked for footing as it goes down (0: none).
    int line = 0;
  };
  static constexpr int kKeySlots = 16;
  void SetKey(cContext& context, const KeySink& keys, int key, bool down, int line = 0);
  // The condition for this player: "jumped" counts from its own last jump press.
  bool Holds(const SolutionCondition& condition, const cContext& context) const;
  // A key the way sets, `late` ms from now; a release is drawn about that time unless it
  // answers an event, whose reaction was drawn already.
  void Request(cContext& context, const KeySink& keys, int key, bool down, std::uint32_t late, bool drawn = true);
  void FlushDue(cContext& context, const KeySink& keys);
  // 0 to `range` inclusive.
  std::uint32_t Draw(std::uint32_t range);
  // Whether a sloppy jump comes now: the step's condition holds, or (an early jump) it holds
  // for the hero carried as far along its motion as the drawn offset is early.
  bool JumpDue(const SolutionCondition& at, cContext& context);
  // A person's reaction (PersonTiming.h).
  std::uint32_t Reaction();
  // Starts or ends the player's one stop; true while it stands.
  bool Stopping(cContext& context, const KeySink& keys);

  Solution mSolution;
  Sloppiness mSloppiness;
  std::uint64_t mRandom;
  std::vector<KeyEvent> mDue;
  // For each slot, a sloppy player's present press: when the way pressed it, when the key went
  // (or goes) down, how late, and when it last goes up.
  std::uint32_t mWayDownAt[kKeySlots] = {};
  std::uint32_t mDownAt[kKeySlots] = {};
  std::uint32_t mLate[kKeySlots] = {};
  std::uint32_t mUpAt[kKeySlots] = {};
  // The jump step drawn for (its index + 1; 0: none) and its offset: > 0 late, < 0 early.
  std::size_t mJumpStep = 0;
  // When the jump key last went down (none yet: never).
  std::optional<std::uint32_t> mJumpDownAt;
  std::int32_t mJumpOffset = 0;
  GroundWatch mGround;
  int mSteers = 0;
  std::size_t mNext = 0;
  // 0: waiting for the step's "at"; 1: waiting for its "until" or its time.
  int mPhase = 0;
  std::uint32_t mWaitEnd = 0;
  std::vector<Press> mPresses;
  std::uint32_t mSeen = 0;
  // The step's own time to start, once its event was seen or its double-jump press drawn (for
  // the step mTimedStep - 1); a key after a wait on an event waits for mReadyAt as well.
  std::size_t mTimedStep = 0;
  std::uint32_t mStepAt = 0;
  std::uint32_t mReadyAt = 0;
  // The step (its index + 1) held back for mReadyAt: it comes with no slack of its own.
  std::size_t mGatedStep = 0;
  // The release of a hold kept until an event, once the event held (0: not yet).
  std::uint32_t mHoldUpAt = 0;
  // Which keys the way holds down now.
  bool mWayHeld[kKeySlots] = {};
  // The stop: from which step on and how long after it began (mStopFrom once known), how long,
  // the keys it let go and when it ends.
  std::size_t mStopStep = 0;
  std::uint32_t mStopDelay = 0;
  std::optional<std::uint32_t> mStopFrom;
  std::uint32_t mStopMs = 0;
  std::uint32_t mStopEnd = 0;
  bool mStopped = false;
  std::vector<int> mStopKeys;
  std::optional<Stop> mStopMade;
  // The line of the jump keyed to a place that is being asked for (0: none); such a jump that
  // went down with the hero in the air, until the hero lands or the key comes up; and the first
  // that came up again before the hero landed, of which no jump came.
  int mPlaceJumpLine = 0;
  std::string mAirPressPending;
  std::string mAirPress;
};

}  // namespace Wexo
