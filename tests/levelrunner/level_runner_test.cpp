// The headless level runner: its timeline reader, the command's exit codes, runs that repeat
// bit for bit in and out of process, and the scripted hero with the camera following it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/app/LevelObjectClasses.h"
#include "game/enemies/cWarrior.h"
#include "game/screens/level/TutorialPlate.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "platform/testing/faults.h"
#include "tests/support/CountingNew.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/LevelBuilder.h"
#include "game/screens/level/TutorialPlate.h"
#include "tools/levelrun/DoubleJump.h"
#include "tools/levelrun/GeneratedLevelRun.h"
#include "tools/levelrun/GroundCheck.h"
#include "tools/levelrun/LevelRunCommand.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/levelrun/ScriptedBodies.h"
#include "tools/levelrun/Solution.h"
#include "tools/mapwriter/LevelGenerator.h"
#include "tools/mapwriter/MapBuilder.h"

namespace Wexo {
namespace {

TEST(Timeline, LinesAndErrors) {
  std::vector<TimelineEvent> events;
  TimelineError error;
  ASSERT_TRUE(ParseTimeline("# start\n0 key 1 down\r\n\n  250\tpointer 10 -20 # aim\n990 mouse -1 3 4\n1000 key 1 up",
                            events, error));
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, TimelineEvent::kKey);
  EXPECT_EQ(events[0].a, 1);
  EXPECT_TRUE(events[0].down);
  EXPECT_EQ(events[1].kind, TimelineEvent::kPointer);
  EXPECT_EQ(events[1].time, 250u);
  EXPECT_EQ(events[1].y, -20);
  EXPECT_EQ(events[2].kind, TimelineEvent::kMouse);
  EXPECT_EQ(events[2].a, -1);
  EXPECT_FALSE(events[3].down);

  struct Bad {
    const char* text;
    int line;
  };
  const Bad bad[] = {
      {"x key 1 down", 1},       {"0 key 1 sideways", 1}, {"0\n", 1},
      {"0 key 1 down\n5 jump", 2}, {"-5 key 1 down", 1},  {"0 pointer 1", 1},
      {"0 mouse 1 2 3 4", 1},    {"0 key 99999999999 up", 1}, {"1 key 1 up\n\n\x01\xff", 3},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    error = {};
    EXPECT_FALSE(ParseTimeline(b.text, events, error));
    EXPECT_EQ(error.line, b.line);
    EXPECT_FALSE(error.message.empty());
  }
  EXPECT_TRUE(ParseTimeline("", events, error));
  EXPECT_TRUE(events.empty());
}

TEST(Solution, LinesAndErrors) {
  Solution solution;
  TimelineError error;
  ASSERT_TRUE(ParseSolution("budget 60000\nexpect rope\nexpect knockouts 2\n# the way\nhold right\r\n\n"
                            "at x 1200 press jump 250\nhold right until x <= -40\nat not ground release left\n"
                            "wait until warrior 250\nwait 300\nat y <= -100 hold up until ladder\nwait until time 90\n"
                            "at not bird 400 hold right until bomb\nwait until not bomb\n"
                            "expect avoided 3\nwait until warrior 360 away\nat warrior 237 toward press jump 200\n"
                            "wait until warrior 40 attacking",
                            solution, error))
      << error.line << ": " << error.message;
  EXPECT_EQ(solution.budgetMs, 60000u);
  EXPECT_EQ(solution.expectedStates, 1u << SolutionCondition::kRope);
  EXPECT_EQ(solution.expectedKnockouts, 2);
  ASSERT_EQ(solution.steps.size(), 13u);
  const SolutionStep& press = solution.steps[1];
  EXPECT_EQ(press.line, 7);
  EXPECT_EQ(press.action, SolutionStep::kPress);
  EXPECT_EQ(press.key, 4);
  EXPECT_EQ(press.ms, 250u);
  EXPECT_EQ(press.at.kind, SolutionCondition::kXAtLeast);
  EXPECT_EQ(press.at.value, 1200);
  EXPECT_EQ(solution.steps[2].until.kind, SolutionCondition::kXAtMost);
  EXPECT_EQ(solution.steps[2].until.value, -40);
  EXPECT_TRUE(solution.steps[3].at.negated);
  EXPECT_EQ(solution.steps[3].at.kind, SolutionCondition::kGround);
  EXPECT_EQ(solution.steps[4].until.kind, SolutionCondition::kWarriorAhead);
  EXPECT_EQ(solution.steps[5].ms, 300u);
  EXPECT_EQ(solution.steps[6].until.kind, SolutionCondition::kLadder);
  EXPECT_EQ(solution.steps[6].at.kind, SolutionCondition::kYAtMost);
  EXPECT_EQ(solution.steps[7].until.kind, SolutionCondition::kTime);
  EXPECT_EQ(solution.steps[8].at.kind, SolutionCondition::kBirdAhead);
  EXPECT_TRUE(solution.steps[8].at.negated);
  EXPECT_EQ(solution.steps[8].at.value, 400);
  EXPECT_EQ(solution.steps[8].until.kind, SolutionCondition::kBomb);
  EXPECT_FALSE(solution.steps[8].until.negated);
  EXPECT_EQ(solution.steps[9].until.kind, SolutionCondition::kBomb);
  EXPECT_TRUE(solution.steps[9].until.negated);
  EXPECT_EQ(solution.expectedAvoided, 3);
  EXPECT_EQ(solution.steps[4].until.warrior, SolutionCondition::kAnyWarrior);
  const SolutionCondition::Warrior what[] = {SolutionCondition::kWarriorAway, SolutionCondition::kWarriorToward,
                                             SolutionCondition::kWarriorAttacking};
  const float distance[] = {360, 237, 40};
  for (int i = 0; i < 3; ++i) {
    const SolutionStep& step = solution.steps[10 + static_cast<std::size_t>(i)];
    const SolutionCondition& condition = step.action == SolutionStep::kPress ? step.at : step.until;
    EXPECT_EQ(condition.kind, SolutionCondition::kWarriorAhead) << i;
    EXPECT_EQ(condition.warrior, what[i]) << i;
    EXPECT_EQ(condition.value, distance[i]) << i;
  }

  struct Bad {
    const char* text;
    int line;
  };
  const Bad bad[] = {
      {"jump", 1},
      {"hold right\npress jump", 2},
      {"press jump -5", 1},
      {"press jump 5000000", 1},
      {"press jump 10 20", 1},
      {"press kick 10", 1},
      {"hold right until", 1},
      {"hold right until swimming", 1},
      {"hold right while x 5", 1},
      {"at x press jump 10", 1},
      {"at x 99999999999 press jump 10", 1},
      {"at not", 1},
      {"at ground", 1},
      {"wait", 1},
      {"wait until x 1 2", 1},
      {"release right now", 1},
      {"expect flying", 1},
      {"expect knockouts -1", 1},
      {"budget", 1},
      {"wait until warrior -5", 1},
      {"wait until boulder", 1},
      {"at press -1 hold right", 1},
      {"wait until padangle 360", 1},
      {"wait until padangle -10", 1},
      {"wait until padangle x", 1},
      {"wait until not not ground", 1},
      {"wait until trap x", 1},
      {"wait until bird", 1},
      {"wait until bird -1", 1},
      {"wait until not bird x", 1},
      {"wait until bomb 5", 1},
      {"wait until warrior 50 sideways", 1},
      {"at warrior away press jump 10", 1},
      {"expect avoided -1", 1},
      {"expect avoided", 1},
      {"at jumped press jump 200", 1},
      {"at jumped -5 press jump 200", 1},
      {"wait until arrived 3", 1},
      {"hold right\n\n\x01\xff", 3},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    error = {};
    EXPECT_FALSE(ParseSolution(b.text, solution, error));
    EXPECT_EQ(error.line, b.line);
    EXPECT_FALSE(error.message.empty());
  }
  EXPECT_TRUE(ParseSolution("", solution, error));
  EXPECT_TRUE(solution.steps.empty());
}

// The conditions on what lies ahead: boulders, presses and the turning pad's angle.
TEST(Solution, ConditionsOnObjectsAhead) {
  Solution solution;
  TimelineError error;
  ASSERT_TRUE(ParseSolution("at boulder 250 press jump 200\nat press 300 hold right\nwait until padangle 330\n"
                            "wait until not padangle 0\nat not x >= 5 release right\nwait until trap 200",
                            solution, error))
      << error.line << ": " << error.message;
  ASSERT_EQ(solution.steps.size(), 6u);
  EXPECT_EQ(solution.steps[0].at.kind, SolutionCondition::kBoulderAhead);
  EXPECT_EQ(solution.steps[0].at.value, 250);
  EXPECT_EQ(solution.steps[1].at.kind, SolutionCondition::kPressRising);
  EXPECT_EQ(solution.steps[1].at.value, 300);
  EXPECT_EQ(solution.steps[2].until.kind, SolutionCondition::kPadAngle);
  EXPECT_EQ(solution.steps[2].until.value, 330);
  EXPECT_TRUE(solution.steps[3].until.negated);
  EXPECT_EQ(solution.steps[3].until.value, 0);
  EXPECT_TRUE(solution.steps[4].at.negated);
  EXPECT_EQ(solution.steps[4].at.kind, SolutionCondition::kXAtLeast);
  EXPECT_EQ(solution.steps[5].until.kind, SolutionCondition::kTrapRearming);
  EXPECT_EQ(solution.steps[5].until.value, 200);
}

class Runner : public ::testing::Test {
 protected:
  // "wall.map": a floor at y 100 and on it, at x 600, a wall 100 px high and 100 wide; the hero
  // stands at x 0.
  static void WriteWallMap() {
    MapBuilder map;
    map.Size(20000, 4000);
    MapProtoBuilder& hero = map.Proto(kTypeHero).Flags(kProtoUnit | kProtoUncelled | kProtoCollides);
    map.Object(hero).Position(0, 100).Box(-11, -40, 22, 40);
    map.Wall(-5000, 100, 5000, 100, 0x01);
    map.Wall(600, 100, 600, 0, 0x01);
    map.Wall(600, 0, 700, 0, 0x01);
    map.Wall(700, 0, 700, 100, 0x01);
    ASSERT_TRUE(map.Write("wall.map")) << map.Error();
  }

  testing::ScratchFolder folder{"wexo-levelrun"};
};

// The wall map written, on the null host with a manual clock, the level's classes registered.
class WallRunner : public Runner {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WriteWallMap());
    RegisterLevelObjectClasses();
  }
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
};

TEST_F(Runner, CommandExitCodes) {
  std::string out;
  std::string err;
  EXPECT_EQ(RunLevelRun({"missing.map"}, out, err), 2);
  EXPECT_EQ(err, "cannot read map: missing.map\n");
  MapBuilder map;
  ASSERT_TRUE(map.Write("empty.map"));
  testing::WriteFileBytes("notamap.map", std::string("MAP_V2.0 and more"));
  err.clear();
  EXPECT_EQ(RunLevelRun({"notamap.map"}, out, err), 2);
  // A map whose header is right but whose settings the reader refuses plays no empty level.
  std::vector<std::uint8_t> damaged = map.Bytes();
  std::uint32_t state = 7;
  for (std::size_t i = 8; i < 72; ++i) {
    state = state * 1664525u + 1013904223u;
    damaged[i] = static_cast<std::uint8_t>(state >> 24);
  }
  testing::WriteFileBytes("damaged.map", damaged);
  err.clear();
  out.clear();
  EXPECT_EQ(RunLevelRun({"damaged.map"}, out, err), 2);
  EXPECT_EQ(err, "cannot read map: damaged.map is damaged or cut short\n");
  EXPECT_EQ(out, "");
  // A level whose walls are missing, zeros, away from the hero's start or below the level's
  // bottom (y 2000) would let the hero fall out: no level to run, and the message says what is
  // wrong with the walls.
  ASSERT_NO_FATAL_FAILURE(WriteWallMap());
  const std::vector<std::uint8_t> walls = testing::ReadFileBytes("wall.wrf");
  const std::vector<std::uint8_t> movedDown = testing::WallsMovedDown("wall.map", 1950);
  ASSERT_FALSE(movedDown.empty());
  struct Cache {
    const char* what;
    std::optional<std::vector<std::uint8_t>> bytes;
    const char* said;
  };
  const Cache caches[] = {
      {"missing", std::nullopt, "wall.wrf is missing"},
      {"4 KiB of zeros", std::vector<std::uint8_t>(4096, 0), "wall.wrf is damaged"},
      {"5 zero bytes: no walls", std::vector<std::uint8_t>(5, 0), "wall.wrf holds no wall of any length"},
      {"records zeroed: walls of no length", SegmentGrid::EncodeWrf(std::vector<WallSegment>(4, WallSegment{})),
       "wall.wrf holds no wall of any length"},
      {"only the wall furthest right", SegmentGrid::EncodeWrf(std::vector<WallSegment>{{700, 0, 700, 100, 0, 1}}),
       "wall.wrf holds no wall under the hero's start"},
      {"every wall moved 1950 px down", movedDown, "wall.wrf holds walls under the hero's start only below the level"},
  };
  for (const Cache& cache : caches) {
    SCOPED_TRACE(cache.what);
    std::filesystem::remove("wall.wrf");
    if (cache.bytes) testing::WriteFileBytes("wall.wrf", *cache.bytes);
    err.clear();
    out.clear();
    EXPECT_EQ(RunLevelRun({"wall.map", "--ticks", "5"}, out, err), 2);
    EXPECT_EQ(err, std::string("cannot read map: ") + cache.said + "\n");
    EXPECT_EQ(out, "");
  }
  testing::WriteFileBytes("wall.wrf", walls);
  testing::WriteFileBytes("bad.txt", std::string("0 key 1 down\n# fine\n10 key one down\n"));
  err.clear();
  EXPECT_EQ(RunLevelRun({"empty.map", "--input", "bad.txt"}, out, err), 1);
  EXPECT_EQ(err.rfind("bad.txt:3: ", 0), 0u) << err;
  err.clear();
  EXPECT_EQ(RunLevelRun({"empty.map", "--ticks", "x"}, out, err), 1);
  // A number past what its field holds is refused, not wrapped into range (2^32 + 5, 2^32 + 1000),
  // and so is an option the command does not have (it draws nothing it could keep).
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"empty.map", "--draw"},
           {"empty.map", "--ticks", "4294967301"}, {"empty.map", "--ticks", "99999999999999999999"},
           {"--double-jump", "--step", "0"}, {"--double-jump", "--step", "x"}, {"--double-jump", "--step"},
           {"--double-jump", "--step", "4294968296"}, {"--double-jump", "more"}}) {
    err.clear();
    EXPECT_EQ(RunLevelRun(args, out, err), 1) << args.back();
    EXPECT_EQ(err.rfind("usage: ", 0), 0u) << args.back();
  }
  out.clear();
  EXPECT_EQ(RunLevelRun({"empty.map", "--ticks", "5", "--every", "2"}, out, err), 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
  EXPECT_NE(out.find("\"hero\":null"), std::string::npos);
}

// The map check reads the magic alone, and the game's own read of the map is bounded: a map
// grown by 1 GiB is refused (exit 2) without being read.
TEST_F(Runner, AMapGrownPastAnyMapIsRefusedUnread) {
  ASSERT_NO_FATAL_FAILURE(WriteWallMap());
  // Sparse: the zeros take no disk.
  std::filesystem::resize_file("wall.map", std::filesystem::file_size("wall.map") + (std::uintmax_t{1} << 30));
  std::string out;
  std::string err;
  const long long before = wexo_test::HeapBytes();
  EXPECT_EQ(RunLevelRun({"wall.map", "--ticks", "5"}, out, err), 2);
  EXPECT_LT(wexo_test::HeapBytes() - before, 64 << 20);
  EXPECT_EQ(err, "cannot read map: wall.map is longer than any map\n");
  EXPECT_EQ(out, "");
}

// The double jump's table is played on scratch maps in the system's temporary folder; the run
// takes every file it wrote there away again (the maps and the wall caches their loads write).
TEST_F(Runner, DoubleJumpLeavesNoScratchFileBehind) {
  const std::filesystem::path temporary = std::filesystem::absolute("temporary");
  std::filesystem::create_directory(temporary);
  const char* previous = std::getenv("TMPDIR");
  const std::optional<std::string> kept = previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
  setenv("TMPDIR", temporary.c_str(), 1);
  std::string out;
  std::string err;
  const int status = RunLevelRun({"--double-jump", "--step", "1000"}, out, err);
  if (kept) {
    setenv("TMPDIR", kept->c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(status, 0) << err;
  EXPECT_NE(out.find("window "), std::string::npos) << out;
  for (const auto& left : std::filesystem::recursive_directory_iterator(temporary)) {
    ADD_FAILURE() << "left behind: " << left.path().lexically_relative(temporary);
  }
}

std::string RunProcess(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST_F(Runner, RunsRepeatInAndOutOfProcess) {
  std::string error;
  ASSERT_TRUE(WriteGeneratedLevel("gen.map", 11, 600, 30, &error)) << error;
  testing::WriteFileBytes("input.txt", std::string("0 key 1 down\n400 pointer 300 200\n700 key 1 up\n"));
  const std::vector<std::string> args = {"gen.map", "--ticks", "150", "--every", "50", "--input", "input.txt",
                                         "--seed", "99", "--context-seed", "7"};
  std::string first;
  std::string second;
  std::string err;
  ASSERT_EQ(RunLevelRun(args, first, err), 0) << err;
  ASSERT_EQ(RunLevelRun(args, second, err), 0) << err;
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 3);
#ifdef WEXO_LEVELRUN
  std::string command = WEXO_LEVELRUN;
  for (const std::string& arg : args) command += " " + arg;
  EXPECT_EQ(RunProcess(command), first);
  EXPECT_EQ(RunProcess(command), first);
#endif
}

TEST_F(Runner, HeroRunsAndTheCameraTrails) {
  MapBuilder map;
  map.Size(20000, 4000);
  MapProtoBuilder& hero = map.Proto(kTypeHero).Flags(kProtoUnit | kProtoUncelled | kProtoCollides);
  MapProtoBuilder& body = map.Proto(1107).Flags(kProtoUnit | kProtoUncelled | kProtoCollides);
  map.Object(hero).Position(0, 0).Box(-20, -40, 40, 80);
  map.Object(body).Position(1050, 60).Box(-10, -20, 20, 40);
  map.Wall(-5000, 100, 5000, 100, 0x01);
  map.Wall(1000, 100, 1000, -200, 0x01);
  map.Wall(1120, -200, 1120, 100, 0x01);
  ASSERT_TRUE(map.Write("run.map")) << map.Error();
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
  RegisterLevelObjectClasses();
  RegisterScriptedBodies();
  {
    LevelRunner runner;
    runner.Load("run.map");
    std::vector<TimelineEvent> events;
    TimelineError error;
    // A pointer left by an earlier run would steer the hero.
    gStoredPointerPosition = {0, 0};
    // The hero takes no keys while it appears (151 updates, the first the one the level gets as
    // it loads, as on the level screen); then it runs for 250 ticks.
    ASSERT_TRUE(ParseTimeline("10 key 1 down\n4020 key 1 up\n", events, error));
    runner.SetTimeline(events);
    cContext& context = runner.context();
    ASSERT_NE(context.mHero, nullptr);
    auto* walker = dynamic_cast<ScriptedBody*>(context.mLevel->mObjects[1]);
    ASSERT_NE(walker, nullptr);
    walker->mWalkSpeed = 2;
    for (int tick = 1; tick <= 252; ++tick) runner.Tick();
    EXPECT_NEAR(context.HeroCentre().mX - context.mFollower.mBase.mX, 61, 1);
    for (int tick = 253; tick <= 600; ++tick) {
      runner.Tick();
      ASSERT_GE(walker->mX - 10, 1000 - 0.01f) << tick;
      ASSERT_LE(walker->mX + 10, 1120 + 0.01f) << tick;
    }
    // 252 running ticks: 1, 1.9, 2.71, then 3 each.
    EXPECT_NEAR(context.mHero->mX, 752.61f, 0.01f);
    EXPECT_NEAR(context.mHero->mY + 40, 100, 0.01f);
  }
  RestoreScriptedBodies();
}

// A solution keyed to the hero's place: it runs, jumps the wall where it stands, and is held on
// the far side; the states it passed through are seen, and what it never did is reported.
TEST_F(WallRunner, SolutionJumpsAWallWhereTheHeroIs) {
  Solution solution;
  TimelineError error;
  ASSERT_TRUE(ParseSolution("budget 20000\nexpect air\nexpect rope\nexpect knockouts 1\nhold right\n"
                            "at x 480 press jump 200\nwait until air\nwait until ground\nhold right until x 900\n",
                            solution, error));
  SolutionPlayer player(solution);
  LevelRunner runner;
  runner.Load("wall.map");
  gStoredPointerPosition = {0, 0};
  cContext& context = runner.context();
  ASSERT_NE(context.mHero, nullptr);
  for (int tick = 0; tick < 1500 && !player.Finished(); ++tick) {
    player.Steer(context);
    runner.Tick();
  }
  EXPECT_TRUE(player.Finished()) << "waits at line " << player.WaitingLine() << ", hero at " << context.mHero->mX;
  EXPECT_GE(context.mHero->mX, 900);
  EXPECT_LE(context.mHero->mX, 940) << "Right was let go at x 900";
  EXPECT_NEAR(context.mHero->mY, 100, 0.5f);
  EXPECT_EQ(player.Unmet(context), (std::vector<std::string>{"the hero was never seen: rope", "knocked out 0 of 1"}));
}

// The warrior condition on a hero and a warrior set as the table says: how far ahead it will be
// once the hero ran the distance (with the hero standing, where it is now), and what it does. A
// warrior just turned away, still sliding back from its walk towards the hero, counts as walking
// away: jumped at early, the hero would come down before it.
TEST_F(Runner, WarriorConditionReadsWhereTheWarriorWillBeAndWhatItDoes) {
  MapBuilder map;
  map.Size(8000, 2000);
  MapProtoBuilder& hero = map.Proto(kTypeHero).Flags(kProtoUnit | kProtoUncelled | kProtoCollides);
  map.Object(hero).Position(0, 100).Box(-11, -40, 22, 40);
  MapProtoBuilder& warrior = map.Proto(kTypeWarrior).Flags(kProtoUnit | kProtoUncelled | kProtoCollides);
  map.Object(warrior).Position(300, 100).Box(-10, -40, 20, 40).Effect("kind", 0).Effect("patrol_x", 40);
  map.Wall(-4000, 100, 4000, 100, 0x01);
  ASSERT_TRUE(map.Write("warrior.map")) << map.Error();
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
  RegisterLevelObjectClasses();
  LevelRunner runner;
  runner.Load("warrior.map");
  cContext& context = runner.context();
  ASSERT_NE(context.mHero, nullptr);
  cWarrior* found = nullptr;
  for (cInstance* object : context.mLevel->mObjects) {
    if (auto* w = dynamic_cast<cWarrior*>(object)) found = w;
  }
  ASSERT_NE(found, nullptr);
  cWarrior& w = *found;

  struct Case {
    const char* condition;
    float heroSpeed;
    float ahead;
    float speed;
    int facing;
    std::int32_t state;
    bool holds;
  };
  const Case cases[] = {
      // Running at 3 px a tick, the hero runs 250 px in 83 ticks; the warrior comes 125 nearer.
      {"warrior 250", 3, 300, -1.5f, -1, kWarriorWalking, true},
      {"warrior 250", 3, 300, 1.5f, 1, kWarriorWalking, false},
      {"warrior 250", 3, -20, 0, -1, kWarriorWalking, false},
      // Standing, the hero goes nowhere: 300 px is 300 px.
      {"warrior 250", 0, 300, -1.5f, -1, kWarriorWalking, false},
      {"warrior 350", 0, 300, 1.5f, 1, kWarriorWalking, true},
      {"warrior 250 toward", 3, 300, -1.5f, -1, kWarriorWalking, true},
      {"warrior 250 away", 3, 300, -1.5f, -1, kWarriorWalking, false},
      {"warrior 250 away", 3, 100, 1.5f, 1, kWarriorRunning, true},
      {"warrior 250 away", 3, 100, 1.5f, 1, kWarriorIdling, false},
      // Turned away but still sliding towards the hero: it will not come nearer.
      {"warrior 250 away", 3, 260, -0.5f, 1, kWarriorWalking, false},
      {"warrior 40 attacking", 3, 30, 0, -1, kWarriorHitStartState, true},
      {"warrior 40 attacking", 3, 30, 0, -1, kWarriorWalking, false},
      {"warrior 250", 3, 100, 0, -1, kWarriorKnockedOut, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + " ahead " + std::to_string(c.ahead));
    Solution solution;
    TimelineError error;
    ASSERT_TRUE(ParseSolution(std::string("wait until ") + c.condition, solution, error)) << error.message;
    context.mHero->mVelocity.mX = c.heroSpeed;
    w.mX = context.mHero->mX + c.ahead;
    w.mVelocity.mX = c.speed;
    w.mFacing = c.facing;
    w.mWarriorState = c.state;
    EXPECT_EQ(SolutionConditionHolds(solution.steps[0].until, context), c.holds);
  }
}

// Given a key sink, the player's keys go there and nowhere else: a sink that keeps them leaves
// the hero standing; one that hands them to the hero's slots plays the way as before, each key
// down and up once, in the way's order.
TEST_F(WallRunner, SolutionKeysGoToTheSinkInstead) {
  Solution solution;
  TimelineError error;
  ASSERT_TRUE(ParseSolution("hold right\nat x 480 press jump 200\nwait until air\nwait until ground\n"
                            "hold right until x 900\n",
                            solution, error));
  for (const bool forward : {false, true}) {
    SCOPED_TRACE(forward ? "handed on" : "kept");
    SolutionPlayer player(solution);
    LevelRunner runner;
    runner.Load("wall.map");
    gStoredPointerPosition = {0, 0};
    cContext& context = runner.context();
    ASSERT_NE(context.mHero, nullptr);
    std::vector<std::pair<int, bool>> keys;
    const SolutionPlayer::KeySink sink = [&](int slot, bool down) {
      keys.emplace_back(slot, down);
      if (forward) context.SetHeroKey(slot, down, context.mGameTime + 1);
    };
    for (int tick = 0; tick < 1500 && !player.Finished(); ++tick) {
      player.Steer(context, sink);
      runner.Tick();
    }
    if (forward) {
      EXPECT_TRUE(player.Finished()) << "waits at line " << player.WaitingLine();
      EXPECT_GE(context.mHero->mX, 900);
      EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{{1, true}, {4, true}, {4, false}, {1, true}, {1, false}}));
    } else {
      EXPECT_EQ(player.WaitingLine(), 2);
      EXPECT_NEAR(context.mHero->mX, 0, 0.5f);
      EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{{1, true}}));
    }
  }
}

// On a level whose water lies below the line, a hero that drops in swims on the air it starts
// with, as on the level screen, its air running down.
TEST_F(Runner, HeroSwimsOnTheAirItStartsWith) {
  MapBuilder map;
  MapSettings settings;
  settings.flags |= 0x03;
  map.Version(4).Settings(settings).Size(8000, 2000);
  MapProtoBuilder& hero = map.Proto(kTypeHero).Flags(kProtoUnit | kProtoUncelled | kProtoCollides);
  map.Object(hero).Position(0, -60).Box(-11, -40, 22, 40);
  // A bank above the water from -2000 to 200, a pool 600 wide and 400 deep, the far bank.
  map.Wall(-2000, -60, 200, -60, 0x01);
  map.Wall(200, -60, 200, 400, 0x01);
  map.Wall(200, 400, 800, 400, 0x01);
  map.Wall(800, 400, 800, -60, 0x01);
  map.Wall(800, -60, 3000, -60, 0x01);
  ASSERT_TRUE(map.Write("pool.map")) << map.Error();
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
  RegisterLevelObjectClasses();
  Solution solution;
  TimelineError error;
  ASSERT_TRUE(ParseSolution("hold right\nwait until swim\nhold down until y >= 300\nwait 3000\n", solution, error));
  SolutionPlayer player(solution);
  LevelRunner runner;
  runner.Load("pool.map");
  cContext& context = runner.context();
  ASSERT_NE(context.mHero, nullptr);
  const std::int32_t lives = context.mLives;
  for (int tick = 0; tick < 3000 && !player.Finished(); ++tick) {
    player.Steer(context);
    runner.Tick();
  }
  EXPECT_TRUE(player.Finished()) << "waits at line " << player.WaitingLine() << ", hero at " << context.mHero->mX
                                 << ", " << context.mHero->mY;
  EXPECT_NE(context.mHero->mSwimming, 0);
  EXPECT_GE(context.mHero->mY, 300);
  EXPECT_EQ(context.mLives, lives);
  EXPECT_EQ(context.mArmor, cContext::kStartArmor) << "no blow from running out of air";
  EXPECT_GT(context.mOxygen, 0);
  EXPECT_LT(context.mOxygen, context.mOxygenMax);
}

// The measured level keeps its hero running and the camera streaming after it.
// Without --ticks a solution plays until the level is over or its budget has run out (a
// timeline still runs 100 ticks); a way that is not finished or leaves an expectation unmet
// fails the command, each said on a line.
TEST_F(Runner, CommandPlaysASolutionToItsEndAndFailsOneUnmet) {
  ASSERT_NO_FATAL_FAILURE(WriteWallMap());
  struct Case {
    const char* way;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {"budget 8000\nhold right\nat x 480 press jump 200\nwait until air\nwait until ground\nhold right until x 900\n",
       0, ""},
      {"budget 8000\nexpect rope\nhold right\nat x 480 press jump 200\nwait until air\nwait until ground\n", 3,
       "the hero was never seen: rope\n"},
      {"budget 3000\nhold right\nat x 4000 release right\n", 3, "the solution waits at line 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    testing::WriteFileBytes("way.solution", std::string(c.way));
    std::string out;
    std::string err;
    EXPECT_EQ(RunLevelRun({"wall.map", "--solution", "way.solution", "--every", "100"}, out, err), c.status);
    EXPECT_EQ(err, c.said);
    // A report every second of play, through the way to its budget (the wall map has no gate).
    const int budgetTicks = c.way[7] == '8' ? 800 : 300;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), budgetTicks / 100) << out.substr(0, 200);
    EXPECT_NE(out.rfind("{\"tick\":" + std::to_string(budgetTicks) + ","), std::string::npos);
  }
}

// A sign's page is one event for as long as it shows, though the sign asks every tick; once the
// plate has faded out, the next showing is an event again.
TEST_F(WallRunner, ATutorialShowingIsOneEvent) {
  LevelRunner runner;
  runner.Load("wall.map");
  RecordingContext& context = runner.context();
  AddTutorialPage(context.mTutorial, "tu_run");
  auto showings = [&](int ticks, bool asking) {
    context.mEvents.clear();
    for (int i = 0; i < ticks; ++i) {
      if (asking) context.ShowTutorial("tu_run");
      runner.Tick();
    }
    return std::count(context.mEvents.begin(), context.mEvents.end(), std::string("ShowTutorial"));
  };
  EXPECT_EQ(showings(50, true), 1);
  EXPECT_TRUE(context.IsTutorialShown());
  // Away from the sign the page fades out over 30 ticks.
  EXPECT_EQ(showings(10, false), 0);
  EXPECT_EQ(showings(5, true), 0) << "back before the plate faded: the same showing";
  EXPECT_EQ(showings(60, false), 0);
  EXPECT_FALSE(context.IsTutorialShown());
  EXPECT_EQ(showings(5, true), 1);
}

// The ground check on the wall map: the hero's box on the floor, against the wall's face, on the
// block and in the open is out of the ground; sunk into the floor or the block it is in, more
// than the pixel of tolerance deep.
TEST_F(WallRunner, GroundCheckFindsABodyInsideTheGround) {
  LevelRunner runner;
  runner.Load("wall.map");
  cContext& context = runner.context();
  ASSERT_NE(context.mHero, nullptr);
  context.mHero->mAppearing = 0;
  struct Case {
    float x;
    float y;
    bool inside;
  };
  // The hero's box is 22 x 40 above its feet (x its middle, y its feet).
  const Case cases[] = {
      {0, 100, false},     {0, 100.9f, false}, {0, 102, true},    {0, 140, true},  {0, 60, false},
      {589, 100, false},   {650, 0, false},    {650, 60, true},   {711, 100, false}, {590, 100, true},
      {650, -200, false},  {3000, 101.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    context.mHero->SetPosition({c.x, c.y});
    const std::optional<GroundBreach> breach = HeroInsideGround(context, 7);
    EXPECT_EQ(breach.has_value(), c.inside);
    if (breach) {
      EXPECT_EQ(breach->tick, 7);
      EXPECT_NE(breach->Text().find("tick 7"), std::string::npos);
    }
  }
  // Out of play the hero is not looked at.
  context.mHero->SetPosition({0, 140});
  context.mHero->mAppearing = 1;
  EXPECT_FALSE(HeroInsideGround(context, 0).has_value());
}

// The ground check where surfaces lie over one another: the nearest surface above a point
// decides, every point of the box counts (a pillar narrower than the box under its middle, a
// slab through the middle of its height) and the edges of objects (a plate sunk into the
// floor) are not ground.
TEST_F(WallRunner, GroundCheckTakesTheNearestGroundUnderEveryPoint) {
  MapBuilder map;
  map.Size(20000, 4000);
  MapProtoBuilder& heroProto = map.Proto(kTypeHero).Flags(kProtoUnit | kProtoUncelled | kProtoCollides);
  map.Object(heroProto).Position(0, 100).Box(-11, -40, 22, 40);
  map.Wall(-5000, 100, 5000, 100, 0x01);
  // A block hanging over the floor: its underside at y -200, its top at -300.
  map.Wall(-300, -300, -100, -300, 0x01);
  map.Wall(-100, -300, -100, -200, 0x01);
  map.Wall(-100, -200, -300, -200, 0x01);
  map.Wall(-300, -200, -300, -300, 0x01);
  // A cave's roof, seen only from below.
  map.Wall(1400, -100, 1000, -100, 0x01);
  // A pillar 6 px wide and 40 high standing on the floor.
  map.Wall(1997, 100, 1997, 60, 0x01);
  map.Wall(1997, 60, 2003, 60, 0x01);
  map.Wall(2003, 60, 2003, 100, 0x01);
  // A slab from y 70 to 90.
  map.Wall(2500, 70, 2800, 70, 0x01);
  map.Wall(2800, 70, 2800, 90, 0x01);
  map.Wall(2800, 90, 2500, 90, 0x01);
  map.Wall(2500, 90, 2500, 70, 0x01);
  // A plate's edges, from y 80 to 120 across the floor.
  map.Wall(3400, 80, 3600, 80, kSegmentSolid | kSegmentObjectEdge);
  map.Wall(3600, 80, 3600, 120, kSegmentSolid | kSegmentObjectEdge);
  map.Wall(3600, 120, 3400, 120, kSegmentSolid | kSegmentObjectEdge);
  map.Wall(3400, 120, 3400, 80, kSegmentSolid | kSegmentObjectEdge);
  ASSERT_TRUE(map.Write("ground.map")) << map.Error();

  LevelRunner runner;
  runner.Load("ground.map");
  cContext& context = runner.context();
  ASSERT_NE(context.mHero, nullptr);
  context.mHero->mAppearing = 0;
  int plateEdges = 0;
  context.mLevel->mSegmentGrid.QueryBox(3390, 70, 3610, 130, [&](const WallSegment& s) {
    if ((s.mFlags & kSegmentObjectEdge) != 0) ++plateEdges;
  });
  ASSERT_EQ(plateEdges, 4) << "the plate's edges must load as an object's";

  struct Case {
    const char* where;
    float x;
    float y;
    bool inside;
  };
  const Case cases[] = {
      {"under the hanging block, on the floor", -200, 100, false},
      {"under the hanging block, in the floor", -200, 140, true},
      {"under the cave's roof, in the floor", 1200, 140, true},
      {"astride the pillar", 2000, 100, true},
      {"beside the pillar", 2020, 100, false},
      {"the slab through the body's middle", 2650, 100, true},
      {"inside the plate, just over the floor", 3500, 96, false},
      {"in the floor under the plate's underside", 3500, 140, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    context.mHero->SetPosition({c.x, c.y});
    const std::optional<GroundBreach> breach = HeroInsideGround(context, 3);
    EXPECT_EQ(breach.has_value(), c.inside) << (breach ? breach->Text() : std::string("no breach"));
  }
}

// A sloppy player presses the way's keys late by up to its slack (a jump as much early), lets go
// from half the slack before the way's end (the way's press, made when the hero reaches the
// jump's place or early, and its 200 ms) to the slack after its late press ends, never under
// 80 ms down, and the same seed plays the same. A player that stopped on the way before the
// jump (its one stop) jumps later by up to the stop's length more.
TEST_F(WallRunner, SloppyPlayerTimesKeysWithinItsSlack) {
  Solution solution;
  TimelineError error;
  ASSERT_TRUE(ParseSolution("hold right\nat x 480 press jump 200\nat x 520 press left 30\nwait until ground\n"
                            "hold right until x 900\n",
                            solution, error));
  constexpr std::uint32_t kSlack = 150;
  struct Press {
    std::uint32_t down = 0;
    std::uint32_t up = 0;
  };
  // The exact player's jump, then each sloppy one's: the stop it made before the jump, if any,
  // and when the hero first stood at the jump's place.
  std::uint32_t stopMs = 0;
  bool stoppedFirst = false;
  std::uint32_t placeReached = 0;
  auto play = [&](Sloppiness sloppiness, Press& jump, Press& left) {
    SolutionPlayer player(solution, sloppiness);
    stoppedFirst = false;
    stopMs = 0;
    placeReached = 0;
    LevelRunner runner;
    runner.Load("wall.map");
    cContext& context = runner.context();
    const SolutionPlayer::KeySink sink = [&](int slot, bool down) {
      if (slot == 4) (down ? jump.down : jump.up) = context.mGameTime;
      if (slot == 0) (down ? left.down : left.up) = context.mGameTime;
      context.SetHeroKey(slot, down, context.mGameTime + 1);
    };
    for (int tick = 0; tick < 1500 && !player.Finished(); ++tick) {
      if (placeReached == 0 && context.mHero != nullptr && context.mHero->mX >= 480) placeReached = context.mGameTime;
      player.Steer(context, sink);
      runner.Tick();
    }
    stoppedFirst = player.StopMade() && player.StopMade()->at < jump.down;
    if (stoppedFirst) stopMs = player.StopMade()->ms;
    // A jump late enough meets the wall; the presses are what is looked at.
    EXPECT_TRUE(player.Finished() || sloppiness.ms != 0);
    EXPECT_FALSE(runner.groundBreach().has_value());
  };
  Press exact;
  Press exactLeft;
  play({}, exact, exactLeft);
  ASSERT_NE(exact.down, 0u);
  EXPECT_EQ(exact.up - exact.down, 200u);
  int early = 0;
  int late = 0;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    Press jump;
    Press left;
    play({seed, kSlack}, jump, left);
    // Times fall on the 10 ms ticks.
    EXPECT_GE(jump.down + kSlack + 10, exact.down);
    EXPECT_LE(jump.down, exact.down + kSlack + 10 + stopMs);
    ASSERT_NE(placeReached, 0u);
    const std::uint32_t wayDown = std::min(jump.down, placeReached);
    EXPECT_GE(jump.up + 10, wayDown + 200 - kSlack / 2) << "let go more than half the slack before the way";
    EXPECT_GE(jump.up - jump.down + 10, 80u);
    EXPECT_LE(jump.up - jump.down, 200 + kSlack + 10);
    EXPECT_GE(left.up - left.down, 30u) << "a short press stays as long as the way's";
    EXPECT_LE(left.up - left.down, 30 + kSlack + 10);
    early += jump.down + 20 < exact.down;
    late += !stoppedFirst && jump.down > exact.down + 20;
    Press again;
    Press againLeft;
    play({seed, kSlack}, again, againLeft);
    EXPECT_EQ(again.down, jump.down);
    EXPECT_EQ(again.up, jump.up);
  }
  EXPECT_GT(early, 5);
  EXPECT_GT(late, 5);
}

// The double jump against the second press's time, standing and at a run: a press counts
// only while the first jump still pushes (from its 12th tick to its 50th: the press is read a
// tick after it comes, so from 120 ms to 510 ms after the first press), the height rises to one
// best time in between and falls again, and a press outside does nothing.
TEST_F(WallRunner, DoubleJumpCountsOnlyWhileTheFirstJumpPushes) {
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running ? "running" : "standing");
    DoubleJumpCurve curve;
    std::string error;
    ASSERT_TRUE(MeasureDoubleJump("flat.map", running, 10, 100, 0, curve, error)) << error;
    EXPECT_NEAR(curve.single.height, 193, 2);
    EXPECT_EQ(curve.WindowOpenMs(), 120u);
    EXPECT_EQ(curve.WindowCloseMs(), 510u);
    EXPECT_EQ(curve.BestMs(), 340u);
    ASSERT_FALSE(curve.samples.empty());
    EXPECT_EQ(curve.samples.back().pressMs, curve.WindowCloseMs() + 100);
    const DoubleJumpSample* last = nullptr;
    for (const DoubleJumpSample& sample : curve.samples) {
      const bool inside = sample.pressMs >= curve.WindowOpenMs() && sample.pressMs <= curve.WindowCloseMs();
      EXPECT_EQ(sample.doubled, inside) << sample.pressMs;
      if (!inside) {
        EXPECT_FLOAT_EQ(sample.height, curve.single.height) << sample.pressMs;
        EXPECT_FLOAT_EQ(sample.width, curve.single.width) << sample.pressMs;
        continue;
      }
      EXPECT_GT(sample.height, curve.single.height + 30) << sample.pressMs;
      EXPECT_GT(sample.width, curve.single.width) << sample.pressMs;
      // Up to the best time each later press rises higher, past it lower.
      if (last != nullptr) {
        if (sample.pressMs <= curve.BestMs()) {
          EXPECT_GT(sample.height, last->height) << sample.pressMs;
        } else {
          EXPECT_LT(sample.height, last->height) << sample.pressMs;
        }
      }
      last = &sample;
    }
  }
}

TEST(GeneratedRun, HeroKeepsRunningAlongTheFloor) {
  GeneratedLevelRun run(true);
  cContext& context = run.runner().context();
  ASSERT_NE(context.mHero, nullptr);
  const float startX = context.mHero->mX;
  for (int tick = 0; tick < 300; ++tick) run.Tick();
  EXPECT_GT(context.mHero->mX - startX, 300);
  EXPECT_GT(context.mLevel->mCameraCenter.mX, static_cast<float>(-context.mLevel->mWidth / 2) + 400);
}

}  // namespace
}  // namespace Wexo
