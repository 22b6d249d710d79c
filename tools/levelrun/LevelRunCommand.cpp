/*
 * Turns the command's arguments into either a double-jump measurement or one run of a map, with
 * all text appended to the caller's two strings. A map run first settles its options, then checks
 * the map's magic, then reads the timeline and the solution, and only after that registers the
 * object classes and builds the runner. From there the solution's player, if there is one, sets
 * the keys before each tick and the runner plays it. Failures are gathered until the loop is over
 * and decide the status together, so the state line is written for a failed run too.
 */
#include "tools/levelrun/LevelRunCommand.h"

#include <cstdio>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include <unistd.h>

#include "base/FileUtils.h"
#include "game/app/LevelObjectClasses.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "platform/testing/faults.h"
#include "tools/levelrun/DoubleJump.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/levelrun/ScriptedBodies.h"
#include "tools/levelrun/Solution.h"

namespace Wexo {

namespace {

// Has to agree with the step by which LevelRunner::Tick moves the clock, since budgets in
// milliseconds are divided by it to get ticks.
constexpr int kTickMs = 10;
constexpr std::uint32_t kHourMs = 3600000;
constexpr const char* kUsage =
    "usage: levelrun MAP [--ticks N] [--input FILE] [--solution FILE] [--every K] [--seed S] [--context-seed S] "
    "[--no-drop] [--sloppy MS SEED] [--timing PERCENT] [--pointer X Y]\n"
    "       levelrun --double-jump [--step MS]\n";

// Takes a number only when the whole text is one in base ten: "12" passes, while "", "12x" and
// "1.5" are refused. On a refusal `value` keeps what it held, so a default set by the caller
// stays.
template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success; a leftover ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || errno == ERANGE) return false;
  // A number the field cannot hold is refused, not cut to fit.
  if constexpr (std::is_integral_v<T>) {
    // Without this, -1 given for an unsigned 32-bit field would arrive as 4294967295.
    if (!std::in_range<T>(parsed)) return false;
  }
  value = static_cast<T>(parsed);
  return true;
}

// The double jump's table, standing and running, on maps in the system's scratch folder; the
// step taken off from as far before its face as the sample courses' ways do.
constexpr float kStepTakeOff = 115;

int RunDoubleJump(const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::uint32_t stepMs = 20;
  if (args.size() == 3 && args[1] == "--step") {
    // A step of 0 would never advance and is refused with the unreadable ones; 1 to 1000 ms pass.
    if (!ParseNumber(args[2], stepMs) || stepMs == 0 || stepMs > 1000) {
      err += kUsage;
      return 1;
    }
  } else if (args.size() != 1) {
    err += kUsage;
    return 1;
  }
  // The maps and the wall caches their loads write go into a folder of the run's own, removed
  // whole at the end.
  std::error_code code;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(code);
  std::string folder = (temporary / "levelrun-double-jump-XXXXXX").string();
  // mkdtemp writes the name it made over the X's in place, so `folder` is the real path only after
  // this call. The error code is tested first, so no folder is made when the system's scratch
  // folder could not be found.
  if (code || mkdtemp(folder.data()) == nullptr) {
    err += "no scratch folder: " + (code ? code.message() : std::string(std::strerror(errno))) + "\n";
    return 2;
  }
  const std::string map = (std::filesystem::path(folder) / "double-jump.map").string();
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
  RegisterLevelObjectClasses();
  int status = 0;
  for (const bool running : {false, true}) {
    DoubleJumpCurve curve;
    std::string error;
    if (!MeasureDoubleJump(map, running, stepMs, 100, kStepTakeOff, curve, error)) {
      err += error + "\n";
      status = 2;
      // Leaves the loop instead of returning, so that the folder is still removed. A table already
      // measured for the standing jump stays in `out`.
      break;
    }
    out += DoubleJumpTable(curve);
    out += "window " + std::to_string(curve.WindowOpenMs()) + "-" + std::to_string(curve.WindowCloseMs()) +
           " ms, highest at " + std::to_string(curve.BestMs()) + " ms\n\n";
  }
  // With an error code passed in, a folder that cannot be removed throws nothing and leaves the
  // status as it was.
  std::filesystem::remove_all(folder, code);
  return status;
}

}  // namespace

int RunLevelRun(const std::vector<std::string>& args, std::string& out, std::string& err) {
  if (args.empty()) {
    err += kUsage;
    return 1;
  }
  if (args[0] == "--double-jump") return RunDoubleJump(args, out, err);
  const std::string& map = args[0];
  // Without --ticks a timeline runs 100 ticks and a solution until the level is over or its
  // budget (or, without one, an hour of play) has run out.
  int ticks = -1;
  int every = 0;
  std::string input;
  std::string solutionPath;
  LevelRunOptions options;
  Sloppiness sloppiness;
  bool pointerGiven = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // An option that stands last without its value matches none of the branches below and ends in
    // the usage text. The options with two values test for both themselves and step over them by
    // hand.
    const bool hasValue = i + 1 < args.size();
    bool ok = true;
    if (arg == "--ticks" && hasValue) {
      // Negative counts are refused because -1 stands for "not given" further down.
      ok = ParseNumber(args[++i], ticks) && ticks >= 0;
    } else if (arg == "--every" && hasValue) {
      ok = ParseNumber(args[++i], every) && every >= 0;
    } else if (arg == "--input" && hasValue) {
      input = args[++i];
    } else if (arg == "--solution" && hasValue) {
      solutionPath = args[++i];
    } else if (arg == "--seed" && hasValue) {
      ok = ParseNumber(args[++i], options.seed);
    } else if (arg == "--context-seed" && hasValue) {
      ok = ParseNumber(args[++i], options.contextSeed);
    } else if (arg == "--sloppy" && i + 2 < args.size()) {
      ok = ParseNumber(args[i + 1], sloppiness.ms) && ParseNumber(args[i + 2], sloppiness.seed);
      i += 2;
    } else if (arg == "--timing" && hasValue) {
      // A sloppy player slowed down as a whole, 100 % being its own timing.
      int percent = 0;
      ok = ParseNumber(args[++i], percent) && percent >= 10 && percent <= 1000;
      // 150 becomes a factor of 1.5.
      sloppiness.timing = static_cast<float>(percent) / 100;
    } else if (arg == "--pointer" && i + 2 < args.size()) {
      ok = ParseNumber(args[i + 1], options.pointer.mX) && ParseNumber(args[i + 2], options.pointer.mY);
      pointerGiven = true;
      i += 2;
    } else if (arg == "--no-drop") {
      options.noDrop = true;
    } else {
      ok = false;
    }
    if (!ok) {
      err += kUsage;
      return 1;
    }
  }

  // A sloppy player leaves the pointer where its seed says, as in the test that plays them.
  if (sloppiness.ms != 0 && !pointerGiven) {
    const auto [x, y] = SloppyPointer(sloppiness.seed);
    options.pointer.mX = x;
    options.pointer.mY = y;
  }
  // Declared ahead of the runner, so both outlive the level that plays on them.
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
  int status = 0;
  // Tested before the timeline and the solution are read, so a bad map gives status 2 even where
  // those files are bad too.
  if (!IsMapFile(map)) {
    err += "cannot read map: " + map + "\n";
    return 2;
  }
  std::vector<TimelineEvent> timeline;
  if (!input.empty()) {
    std::unique_ptr<std::uint8_t[]> data;
    std::int32_t length = 0;
    if (!ReadWholeFileBytes(input.c_str(), data, length)) {
      err += "cannot read timeline: " + input + "\n";
      return 1;
    }
    TimelineError error;
    // The view only borrows the bytes of `data`, which are freed at the end of this block; the
    // parse has to be done by then.
    const std::string_view text(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length));
    if (!ParseTimeline(text, timeline, error)) {
      err += input + ":" + std::to_string(error.line) + ": " + error.message + "\n";
      return 1;
    }
  }
  std::unique_ptr<SolutionPlayer> player;
  if (!solutionPath.empty()) {
    std::unique_ptr<std::uint8_t[]> data;
    std::int32_t length = 0;
    if (!ReadWholeFileBytes(solutionPath.c_str(), data, length)) {
      err += "cannot read solution: " + solutionPath + "\n";
      return 1;
    }
    Solution solution;
    TimelineError error;
    const std::string_view text(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length));
    if (!ParseSolution(text, solution, error)) {
      err += solutionPath + ":" + std::to_string(error.line) + ": " + error.message + "\n";
      return 1;
    }
    player = std::make_unique<SolutionPlayer>(std::move(solution), sloppiness);
  }

  RegisterLevelObjectClasses();
  // A solution plays against the real warriors; other runs use the stand-ins.
  if (player == nullptr) RegisterScriptedBodies();
  {
    LevelRunner runner(options);
    // A map the program refuses would play as an empty level: it is no map to run.
    if (std::string refused; !runner.Load(map, &refused)) {
      // The level may have no reason to give, in which case the message ends with the name: the
      // one the load reported, or else the map's own path.
      const char* why = runner.context().mLevel->Refusal();
      err += "cannot read map: " + (refused.empty() ? map : refused) + (why != nullptr ? std::string(" ") + why : "") + "\n";
      return 2;
    }
    runner.SetTimeline(std::move(timeline));
    // An explicit --ticks plays all its ticks, even past the end of the level; only a solution
    // without it stops early.
    const bool untilOver = ticks < 0 && player != nullptr;
    if (ticks < 0) {
      const std::uint32_t budget = player != nullptr ? player->Budget() : 0;
      // A budget of 45000 ms gives 4500 ticks, and the hour that stands in for a budget of 0 gives
      // 360000.
      ticks = player == nullptr ? 100 : static_cast<int>((budget != 0 ? budget : kHourMs) / kTickMs);
    }
    const int lives = runner.context().mLives;
    bool lifeLost = false;
    int tick = 1;
    for (; tick <= ticks; ++tick) {
      if (player != nullptr) player->Steer(runner.context());
      runner.Tick();
      const cContext& context = runner.context();
      // Once set this stays set, so a restart after the death cannot turn the run back into a won
      // one. The death state is looked at besides the lives, so a hero already dying counts before
      // the number of lives has dropped.
      lifeLost = lifeLost || context.mLives < lives || (context.mHero != nullptr && context.mHero->mDeathState != 0);
      // The last tick is left to the report after the loop, or it would be written twice: 100
      // ticks with --every 50 give two lines, at 50 and at 100. Leaving by `break` also keeps
      // `tick` at the last tick played.
      const bool last = tick == ticks || (untilOver && runner.context().IsLevelOver());
      if (every > 0 && tick % every == 0 && !last) out += runner.Report() + "\n";
      if (last) break;
    }
    out += runner.Report() + "\n";
    std::string failures;
    if (runner.groundBreach()) failures += runner.groundBreach()->Text() + "\n";
    if (player != nullptr) {
      const cContext& context = runner.context();
      if (const auto& stop = player->StopMade()) {
        out += "stopped " + std::to_string(stop->ms) + " ms at x " + std::to_string(static_cast<int>(stop->x)) +
               " y " + std::to_string(static_cast<int>(stop->y)) + ", time " + std::to_string(stop->at) + " ms\n";
      }
      // Reaching the exit is not enough: a run that lost a life on the way does not count as won.
      const bool won = !lifeLost && context.IsExitReached();
      if (sloppiness.ms != 0 && player->solution().expectedKnockouts > 0) out += player->Knockouts(context) + "\n";
      // Only sloppy runs get this line. With --ticks 0 the loop is never entered and `tick` is
      // still 1, which the minimum below brings back to 0.
      if (sloppiness.ms != 0 && !won && context.mHero != nullptr) {
        // Where and why the run was lost, to find the place in the way.
        failures += "lost at x " + std::to_string(static_cast<int>(context.mHero->mX)) + ", tick " +
                    std::to_string(std::min(tick, ticks)) + ", line " + std::to_string(player->WaitingLine()) + ": " +
                    (lifeLost ? LossCause(context) : "out of ticks") + "\n";
      }
      if (!player->Finished()) failures += "the solution waits at line " + std::to_string(player->WaitingLine()) + "\n";
      for (const std::string& unmet : player->Unmet(runner.context())) {
        // The runner checks the ground itself, after every tick.
        if (!player->GroundBreachSeen() || unmet != player->GroundBreachSeen()->Text()) failures += unmet + "\n";
      }
    }
    err += failures;
    // Any single line in `failures` is enough for status 3.
    if (!failures.empty()) status = 3;
  }
  if (player == nullptr) RestoreScriptedBodies();
  return status;
}

}  // namespace Wexo
