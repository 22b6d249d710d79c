// The designed sample levels: courses built left to right from sections (LevelSections), each
// with its way through written as a solution for the level runner. Levels without a course yet
// keep the plain walk of LevelData.

#include "tools/samplegen/LevelCourses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <memory>
#include <functional>

#include "game/core/ObjectTypes.h"
#include "tools/mapwriter/MapBuilder.h"
#include "tools/samplegen/Landscapes.h"
#include "tools/samplegen/LevelSections.h"
#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SectionKit.h"

namespace samplegen {

namespace {

constexpr float kHeight = 1200;
constexpr float kGroundY = 200;
// On a level with water below the line (y 0), the ground stands above it. That ground is 260 px
// higher than a dry level's, so such a level is 800 px taller (400 px more sky): a jump from a
// ledge 330 px up, a turning pad's steepest throw (taken late by a slow player, it carries the
// hero some 500 px over the pad), or a mine's blast under a hero that jumped in onto it (some
// 900 px up from the surface), keeps the hero under the view's top edge.
constexpr float kWaterGroundY = -60;
constexpr float kWaterHeight = kHeight + 800;

using Design = std::function<void(Course&)>;

// Flat ground after a slope down, before what must be jumped: what stands at the foot of a long
// slope is out of view from its top, and a hero running down meets it unseen; this far on, the
// view shows it to a hero at the foot.
void RunFromSlopeFoot(Course& c) { c.Run(300, 2); }

// Track 1 teaches running and jumping.
// The first level: the sign by the start says to run right, the level's opening caption to jump;
// low steps and pits any jump clears with room to spare, a hill whose foot runs on level, a
// checkpoint halfway, coins all along.
void Level11(Course& c) {
  c.Sign("tu_run");
  c.Run(1200, 8);
  c.Step(30, 600);
  c.Run(500, 4);
  c.Gap(110);
  c.Run(900, 7, 1);
  c.Step(-30, 400);
  c.Gap(110);
  c.Run(400, 3);
  c.Checkpoint();
  c.Run(400, 3);
  c.Slope(60, 600);
  c.Run(400, 3, 1);
  c.Slope(-60, 600);
  c.Run(400, 3);
  c.Gap(110);
  c.Run(1000, 8);
  c.Step(50, 500);
  c.Step(-50, 400);
  c.Run(800, 6, 1);
}

// A little more: higher steps, wider pits, a sleeping warrior to land on, a checkpoint.
void Level12(Course& c) {
  c.Run(800, 6);
  c.Gap(110);
  c.Run(600, 5);
  c.Step(80, 600);
  c.Gap(115);
  c.Run(500, 4, 1);
  c.Step(-80, 400);
  c.Sign("tu_sleeper");
  c.Warrior(1);
  c.Run(600, 5);
  c.Checkpoint();
  c.Slope(100, 600);
  c.Run(200, 2);
  c.Slope(-100, 600);
  c.Step(60, 300);
  c.Step(60, 400);
  c.Step(-120, 400);
  c.Gap(110);
  c.Run(800, 6, 1);
}

// Steps, slopes and small gaps, a checkpoint.
void Level14(Course& c) {
  c.Run(900, 8);
  c.Step(60, 500);
  c.Run(400, 4);
  c.Step(-60, 300);
  c.Gap(110);
  c.Run(700, 6);
  c.Slope(80, 600);
  c.Run(500, 4, 1);
  c.Slope(-80, 600);
  c.Run(300, 3);
  c.Gap(110);
  c.Run(800, 6);
  c.Step(80, 400);
  c.Step(80, 500);
  c.Run(300, 3);
  c.Step(-160, 400);
  c.Gap(115);
  c.Run(1000, 8);
  c.Checkpoint();
  c.Gap(110);
  c.Run(600, 5, 1);
}

// Warriors to land on, spikes, a double jump.
void Level15(Course& c) {
  c.Run(600, 5);
  c.Gap(115);
  c.Run(400, 3);
  c.Warrior(4);
  c.Step(90, 500);
  c.Gap(115);
  c.Run(500, 4);
  c.Step(-90, 400);
  c.Spikes(0);
  c.Run(600, 5);
  // The double jump, up a step no single jump reaches.
  c.Step(220, 500);
  c.Run(500, 4, 1);
  c.Step(-220, 400);
  c.Checkpoint();
  c.Slope(100, 500);
  c.Run(200, 2);
  c.Slope(-100, 500);
  RunFromSlopeFoot(c);
  c.Warrior(7);
  c.Run(800, 6);
  c.Secret(0);
  c.Spikes(1);
  c.Run(500, 4);
}

// Falling plates, a breaking bridge, a trap, the first secret place.
void Level13(Course& c) {
  c.Run(500, 4);
  c.Gap(115);
  c.Sign("tu_plates");
  c.FallingPlates(3);
  // The double jump's sign stands a run before the secret's ledge, so that its tip has faded
  // before the ledge comes into the band where tips show.
  c.Sign("tu_double");
  c.Run(400, 4);
  c.Secret(0);
  c.Warrior(1);
  c.Step(120, 400);
  c.Gap(115);
  c.Run(500, 4, 2);
  c.Checkpoint();
  c.Sign("tu_trap");
  c.Trap(0);
  c.Step(-120, 500);
  c.Sign("tu_bridge");
  c.BreakingBridge(4);
  c.Run(500, 4);
  c.Step(220, 400);
  c.Run(400, 4, 1);
  c.Step(-220, 400);
  c.Sign("tu_spikes");
  c.Spikes(2);
  c.Run(600, 5);
}

// Harder: wider gaps, plates and bridges over pits, traps and spikes between warriors.
void Level16(Course& c) {
  c.Run(500, 4);
  c.Gap(115);
  c.Run(300, 3);
  c.Warrior(4);
  c.Spikes(2);
  c.Run(300, 3, 1);
  c.FallingPlates(4);
  c.Step(140, 400);
  c.Gap(115);
  c.Run(300, 3);
  c.Step(-140, 300);
  c.Checkpoint();
  c.Spikes(0);
  c.Spikes(1);
  c.Run(300, 3);
  c.BreakingBridge(5);
  c.Secret(0);
  c.Warrior(7);
  c.Slope(120, 500);
  c.Run(200, 2);
  c.Slope(-120, 500);
  RunFromSlopeFoot(c);
  c.Spikes(1);
  c.Run(600, 5, 2);
}

// The track's last level: everything it taught, one after the other.
void Level17(Course& c) {
  c.Run(400, 3);
  c.Gap(115);
  c.Gap(115);
  c.Warrior(1);
  c.Step(100, 300);
  c.Step(100, 300);
  c.Step(100, 400);
  c.Gap(115);
  c.Step(-300, 300);
  c.Checkpoint();
  c.Spikes(0);
  c.FallingPlates(5);
  c.Checkpoint();
  c.Warrior(4);
  c.Spikes(2);
  c.BreakingBridge(4);
  c.Gap(115);
  c.Secret(0);
  c.Warrior(7);
  c.Slope(150, 600);
  c.Slope(-150, 600);
  RunFromSlopeFoot(c);
  c.Spikes(2);
  c.Spikes(0);
  c.Run(500, 5, 3);
}

// Track 2 brings in what carries the hero: lifts, then spring pads.
// Lifts over pits, straight and on way points.
void Level21(Course& c) {
  // The sign stands beside the hero's start: its page shows before the first step.
  c.Sign("tu_lift");
  c.Run(300, 3);
  c.Elevator(false, 600);
  c.Run(500, 4);
  c.Gap(160);
  c.Run(400, 3);
  c.Elevator(true, 700);
  c.Run(400, 3, 1);
  c.Checkpoint();
  c.Step(80, 400);
  c.Elevator(false, 800);
  c.Step(-80, 400);
  c.Gap(200);
  c.Run(600, 5);
  c.Elevator(true, 900);
  c.Run(500, 4, 1);
}

// Spring pads up to ledges no jump reaches, lifts between.
void Level22(Course& c) {
  c.Sign("tu_pad");
  c.Run(300, 3);
  c.JumpPad(0, 300);
  c.Run(500, 4);
  c.Step(-300, 400);
  c.Gap(180);
  c.Elevator(false, 600);
  c.Run(400, 3, 1);
  c.JumpPad(4, 360);
  c.Run(400, 4);
  c.Checkpoint();
  c.Step(-360, 300);
  c.Warrior(4);
  c.Elevator(true, 800);
  c.JumpPad(8, 320);
  c.Run(300, 3, 1);
  c.Step(-320, 400);
  c.Run(500, 4);
}

// Ropes over pits no jump crosses, ladders up ledges no jump reaches.
void Level23(Course& c) {
  c.Sign("tu_climb");
  c.Run(300, 3);
  c.Rope(380);
  c.Run(500, 4);
  c.Ladder(330);
  c.Run(300, 3, 1);
  c.Step(-330, 400);
  c.Gap(200);
  c.Run(400, 3);
  c.Rope(420);
  c.Checkpoint();
  c.Ladder(380);
  c.Gap(200);
  c.Run(300, 3, 1);
  c.Step(-380, 400);
  c.Elevator(false, 700);
  c.Run(500, 4);
}

// Water: pools to swim across, lifts and pads between them.
void Level24(Course& c) {
  c.Sign("tu_swim");
  c.Run(300, 3);
  c.Pool(500, 160);
  c.Run(400, 4);
  c.Gap(180);
  c.Pool(700, 200);
  c.Run(300, 3, 1);
  c.Elevator(false, 600);
  c.Checkpoint();
  c.JumpPad(4, 330);
  c.Step(-330, 400);
  c.Pool(900, 240);
  c.Rope(400);
  c.Run(500, 4, 1);
}

// Pads and lifts with warriors and spikes between them.
void Level25(Course& c) {
  c.Run(500, 4);
  c.JumpPad(1, 340);
  c.Warrior(4);
  c.Step(-340, 400);
  c.Spikes(0);
  c.Elevator(true, 800);
  c.Run(400, 3, 1);
  c.Checkpoint();
  c.JumpPad(9, 300);
  c.Gap(200);
  c.Run(300, 3);
  c.Step(-300, 400);
  c.Elevator(false, 900);
  c.Warrior(1);
  c.JumpPad(3, 360);
  c.Run(400, 4, 2);
  c.Step(-360, 400);
  c.Cannon("tu_cannon");
  c.Run(400, 4);
}

// Ladders and ropes one after the other, gaps and falling plates between.
void Level26(Course& c) {
  c.Run(400, 3);
  c.Ladder(340);
  c.Gap(200);
  c.Run(300, 3, 1);
  c.Step(-340, 400);
  c.Rope(400);
  c.FallingPlates(3);
  c.Checkpoint();
  // The rope's anchor hangs 320 px over its ledge: from 360 px up, a hero that leaves the rope
  // on its last swing stays under the view's top edge.
  c.Ladder(360);
  c.Run(300, 3);
  c.Rope(420);
  c.Run(300, 3, 1);
  c.Step(-360, 400);
  c.Warrior(7);
  c.Rope(380);
  c.Secret(0);
  c.Run(400, 4);
}

// Water again: deeper pools, a rope and a ladder out of them.
void Level27(Course& c) {
  c.Run(400, 3);
  c.Pool(800, 240);
  c.Ladder(320);
  c.Run(300, 3, 1);
  c.Step(-320, 400);
  c.Pool(600, 200);
  c.Checkpoint();
  c.Rope(400);
  c.Warrior(4);
  c.Pool(1000, 260);
  c.JumpPad(5, 330);
  c.Run(300, 3, 2);
  c.Step(-330, 400);
  c.Run(400, 4);
}

// The track's last level: everything that carries the hero, one after the other.
void Level28(Course& c) {
  c.Run(400, 3);
  c.Elevator(false, 700);
  c.JumpPad(6, 340);
  c.Gap(200);
  c.Run(300, 3, 1);
  c.Step(-340, 400);
  c.Rope(420);
  c.Warrior(1);
  c.Checkpoint();
  c.Ladder(380);
  c.Run(300, 3);
  c.Step(-380, 400);
  c.Elevator(true, 900);
  // Lava boots, for the tracks to come.
  c.Run(200, 1, 16);
  c.Spikes(1);
  c.BreakingBridge(4);
  c.Secret(0);
  c.JumpPad(12, 320);
  c.Rope(400);
  c.Run(300, 3, 2);
  c.Step(-320, 400);
  c.Run(400, 4);
}

// Track 3 brings in what stands in the hero's way and ground that moves: tunnels, presses,
// boulders, barrels and boxes, traps of every kind, turning pads; then combines them with what
// tracks 1 and 2 taught.
// Tunnels to slink through, between gaps and steps.
void Level31(Course& c) {
  c.Sign("tu_slink");
  c.Run(300, 3);
  c.Tunnel(400);
  c.Run(400, 4);
  c.Gap(180);
  c.Run(300, 3);
  c.Tunnel(600);
  c.Step(80, 400);
  c.Checkpoint();
  c.Trap(1);
  c.Step(-80, 300);
  c.Tunnel(500);
  c.Gap(200);
  c.Run(400, 4, 1);
  c.Secret(0);
  c.Tunnel(300);
  c.Run(500, 5);
}

// Heavy presses to wait for, then run under.
void Level32(Course& c) {
  c.Sign("tu_press");
  c.Run(300, 3);
  c.Presses(1);
  c.Run(400, 4);
  c.Gap(200);
  c.Presses(2);
  c.Checkpoint();
  c.Trap(2);
  c.TimedTrap(4);
  c.Tunnel(400);
  c.Run(300, 3, 1);
  c.Presses(3);
  c.Step(100, 400);
  c.Gap(200);
  c.Step(-100, 300);
  c.Run(400, 4);
}

// What rolls: barrels kicked, boulders jumped, boxes burst.
void Level33(Course& c) {
  c.Sign("tu_roll");
  c.Run(300, 3);
  c.Barrel();
  c.Run(300, 3);
  c.Box();
  c.Boulder();
  c.Checkpoint();
  c.Trap(3);
  c.Run(300, 3, 1);
  c.Boulder();
  c.Box();
  c.FallingPlates(3);
  c.Tunnel(400);
  c.Barrel();
  c.Warrior(4);
  c.Run(400, 4);
}

// Turning pads over wide pits, spring pads between.
void Level34(Course& c) {
  c.Sign("tu_turn");
  c.Run(300, 3);
  // The first turning pad a player meets stands over open ground.
  c.TurningPad(0);
  c.Run(400, 4);
  c.JumpPad(2, 300);
  c.Run(300, 3, 1);
  c.Step(-300, 400);
  c.Checkpoint();
  c.TurningPad(560);
  c.Trap(4);
  c.Run(300, 3);
  c.Gap(200);
  c.TurningPad(520);
  c.Tunnel(400);
  c.Presses(1);
  c.Box();
  c.Run(400, 4);
}

// Traps, presses and tunnels together.
void Level35(Course& c) {
  c.Run(400, 4);
  c.Trap(5);
  c.Presses(1);
  c.Tunnel(400);
  c.Spikes(1);
  c.Checkpoint();
  c.JumpPad(11, 320);
  c.Run(300, 3, 1);
  c.Step(-320, 400);
  c.Trap(6);
  c.Presses(2);
  c.TimedTrap(5);
  c.Gap(200);
  c.Tunnel(500);
  c.Warrior(7);
  c.Run(400, 4);
}

// Pads of every kind the track has, lifts and turning pads under drifting clouds.
void Level36(Course& c) {
  c.Run(400, 4);
  c.JumpPad(10, 300);
  c.Step(-300, 400);
  c.Elevator(false, 600);
  c.Run(300, 3);
  c.JumpPad(13, 320);
  c.Run(300, 3, 1);
  c.Step(-320, 400);
  c.Checkpoint();
  // Players who come here without the track's first turning pad learn it before the one over
  // the pit.
  c.Sign("tu_turn");
  c.TurningPad(0);
  c.TurningPad(540);
  c.JumpPad(7, 300);
  c.Step(-300, 400);
  c.Elevator(true, 700);
  c.Box();
  c.Secret(0);
  c.Run(400, 4);
}

// Against the clock: a little of everything, with a time limit.
void Level37(Course& c) {
  c.Run(300, 3);
  c.Tunnel(400);
  c.Presses(1);
  c.Boulder();
  c.Trap(7);
  c.Checkpoint();
  c.JumpPad(11, 300);
  c.Step(-300, 400);
  // Players who come to the clock's level without the track's first turning pad learn it here.
  c.Sign("tu_turn");
  c.TurningPad(0);
  c.BreakingBridge(4);
  c.Barrel();
  c.Spikes(2);
  c.Run(400, 4, 2);
}

// Water: pools between presses, boulders and turning pads.
void Level38(Course& c) {
  c.Run(300, 3);
  c.Pool(500, 160);
  c.Presses(2);
  c.Run(300, 3);
  c.Boulder();
  c.Checkpoint();
  c.Pool(700, 200);
  c.TurningPad(520);
  // Played alone (a test run), nothing before this tunnel has said which key sneaks.
  c.Sign("tu_slink");
  c.Tunnel(400);
  c.Trap(1);
  c.Pool(600, 200);
  c.Run(400, 4, 1);
}

// The track's last level: everything it taught, with ropes and warriors between.
void Level39(Course& c) {
  c.Run(300, 3);
  c.Tunnel(500);
  c.Presses(2);
  c.Rope(400);
  c.Boulder();
  c.Trap(4);
  c.Checkpoint();
  c.TurningPad(540);
  c.JumpPad(13, 320);
  c.Run(300, 3, 1);
  c.Step(-320, 400);
  c.Barrel();
  c.Warrior(1);
  c.Presses(1);
  c.Trap(6);
  c.TimedTrap(7);
  c.Tunnel(400);
  c.Secret(0);
  c.Run(400, 4, 2);
}

// Track 4 is the water track: long swims with the air running out under cliffs (bubble
// sources give it back), fish and sharks in the pools, mines, bomb birds over the land.
// Swims under cliffs, with bubble sources where they are long.
void Level41(Course& c) {
  c.Sign("tu_air");
  c.Run(300, 3);
  c.Pool(600, 200);
  c.Run(300, 3);
  c.Dive(900, 0);
  c.Run(400, 4);
  c.Step(80, 400);
  c.Step(-80, 300);
  c.Checkpoint();
  c.Dive(2200, 700);
  c.Run(500, 4, 1);
}

// Fish and sharks in the pools: dived under.
void Level42(Course& c) {
  c.Sign("tu_fish");
  c.Run(300, 3);
  c.FishPool(0, 900);
  c.Run(300, 3);
  // Freeze, before the shark.
  c.Run(200, 1, 14);
  c.FishPool(1, 1000);
  c.Run(300, 3, 1);
  c.Checkpoint();
  c.Step(80, 400);
  c.Step(-80, 300);
  // Sleep, before the leaping fish.
  c.Run(200, 1, 15);
  c.FishPool(3, 1000);
  c.Run(400, 4);
}

// Mines across the pools, a long swim between them.
void Level43(Course& c) {
  c.Sign("tu_mine");
  c.Run(300, 3);
  c.Mines(3);
  c.Run(300, 3);
  c.Checkpoint();
  c.Dive(1400, 700);
  c.Run(300, 3, 1);
  // Armour, before the wider mine field.
  c.Run(200, 1, 13);
  c.Mines(4);
  c.Run(400, 4);
}

// Bomb birds over the land, a ladder between them; in the older map format, with no water.
void Level44(Course& c) {
  c.Sign("tu_bird");
  c.Run(300, 3);
  c.Bird(0);
  c.Run(400, 4);
  c.Bird(1);
  c.Checkpoint();
  // A life.
  c.Run(200, 1, 12);
  c.Ladder(330);
  c.Run(300, 3, 1);
  c.Step(-330, 400);
  c.Bird(0);
  c.Run(400, 4);
  c.Gap(220);
  c.Run(400, 4, 1);
}

// Flyers over the water, a rope and a pad, the coins on the move.
void Level45(Course& c) {
  c.Run(300, 3);
  c.FishPool(2, 900);
  c.Rope(400);
  c.FishPool(4, 1000);
  c.Checkpoint();
  c.Bird(2);
  c.JumpPad(4, 330);
  c.Run(300, 3, 1);
  c.Step(-330, 400);
  c.Mines(2);
  c.Run(400, 4);
}

// The long dive, sharks, a lift on way points, lights over the mines.
void Level46(Course& c) {
  c.Run(300, 3);
  c.Dive(2600, 800);
  c.Run(300, 3, 1);
  c.FishPool(1, 1200);
  c.Checkpoint();
  c.Bird(3);
  c.Elevator(true, 700);
  c.Lights();
  c.Mines(3);
  c.Run(400, 4);
}

// Leaping fish, birds and warriors, a secret above the way.
void Level47(Course& c) {
  c.Run(300, 3);
  c.FishPool(3, 1100);
  c.Bird(0);
  c.Warrior(4);
  c.Checkpoint();
  c.Dive(1600, 800);
  c.Secret(0);
  c.Mines(4);
  c.Run(400, 4);
}

// The track's last level: everything in and over the water.
void Level48(Course& c) {
  c.Run(300, 3);
  c.Mines(3);
  c.FishPool(1, 1000);
  c.Bird(0);
  c.Checkpoint();
  c.Dive(1800, 700);
  c.FishPool(4, 900);
  c.Rope(400);
  c.Bird(1);
  c.FishPool(0, 900);
  c.Run(400, 4, 2);
}

// Track 5 brings in warriors awake on the way: walkers and runners landed on from behind,
// throwers on ledges, warriors to jump over while they strike; then mixes them with all the
// earlier tracks taught.
// Walkers and runners, one at a time, a spinning hedgehog jumped over.
void Level51(Course& c) {
  c.Sign("tu_warrior");
  c.Run(300, 3);
  c.AwakeWarrior(0);
  c.Run(400, 4, 4);
  c.Gap(160);
  c.Effect(205);
  c.AwakeWarrior(2);
  c.Step(80, 400);
  c.Lights();
  c.Checkpoint();
  c.Step(-80, 300);
  c.AvoidedWarrior(6);
  c.Run(400, 4, 5);
  c.AwakeWarrior(8);
  c.Gap(200);
  c.Run(400, 4);
}

// Throwers: archers shooting from ledges, a beaver walking below a drop.
void Level52(Course& c) {
  c.Run(400, 4);
  c.Sign("tu_thrower");
  c.ThrowerOnLedge(3, 80);
  c.Step(-80, 300);
  c.Gap(180);
  c.Run(300, 3, 6);
  c.ThrowerOnLedge(3, 100);
  c.Step(100, 400);
  c.ThrowerBelowDrop(5, 200);
  c.Effect(210);
  c.Checkpoint();
  c.FallingPlates(3);
  c.AwakeWarrior(0);
  c.Run(300, 3, 7);
  c.Step(-100, 300);
  c.Spikes(1);
  c.Run(400, 4);
}

// Bridges and lifts between warriors; the freeze power-up before a pack of runners.
void Level53(Course& c) {
  c.Run(400, 4);
  c.BreakingBridge(4);
  c.AwakeWarrior(2);
  c.Secret(0);
  c.ThrowerOnLedge(3, 90);
  c.Step(-90, 300);
  c.Elevator(false, 600);
  c.Run(300, 3, 8);
  c.Checkpoint();
  c.WarriorsUnderPowerUp(14, {0, 8, 6});
  c.Gap(200);
  c.AwakeWarrior(6);
  c.Run(300, 3, 9);
  c.Trap(2);
  c.Run(400, 4);
}

// Pads, ladders and a cannon with warriors waiting above and below; armour for the hard part.
void Level54(Course& c) {
  c.Run(400, 4);
  c.Effect(204);
  c.JumpPad(2, 300);
  c.AwakeWarrior(8);
  c.ThrowerBelowDrop(5, 300);
  c.Run(300, 3, 10);
  c.Ladder(330);
  c.Effect(214);
  c.Run(300, 3, 11);
  c.Step(-330, 400);
  c.Checkpoint();
  c.Run(200, 1, 13);
  c.AwakeWarrior(2);
  c.Spikes(0);
  c.AvoidedWarrior(8);
  c.Cannon("tu_cannon");
  c.ThrowerOnLedge(3, 80);
  c.Step(-200, 400);
  c.Run(400, 4);
}

// Water: pools to swim between warriors, a waterfall, lights over the way.
void Level55(Course& c) {
  c.Run(400, 4);
  c.Effect(205);
  c.Pool(600, 200, 202);
  c.AwakeWarrior(0);
  c.Lights();
  c.Gap(180);
  c.ThrowerOnLedge(3, 80);
  c.Step(-80, 300);
  c.Checkpoint();
  c.Pool(800, 240, 203);
  c.Run(200, 1, 12);
  c.AwakeWarrior(6);
  c.Rope(400);
  c.AvoidedWarrior(2);
  c.Run(400, 4, 5);
}

// Ropes, lifts and a secret; the sleep power-up before sleeping runners.
void Level56(Course& c) {
  c.Run(400, 4);
  c.Effect(210);
  c.Rope(400);
  c.AwakeWarrior(8);
  c.Elevator(true, 700);
  c.Secret(0);
  c.Run(300, 3, 7);
  c.Checkpoint();
  c.WarriorsUnderPowerUp(15, {2, 6});
  c.Ladder(340);
  c.ThrowerOnLedge(3, 80);
  c.Step(-420, 400);
  c.AwakeWarrior(0);
  c.Run(400, 4, 9);
}

// The last level: everything the tracks taught, with warriors of every kind between.
void Level57(Course& c) {
  c.Run(400, 4);
  c.Gap(200);
  c.AwakeWarrior(0);
  c.FallingPlates(3);
  c.BreakingBridge(4);
  c.ThrowerOnLedge(3, 90);
  c.Step(-90, 300);
  c.AwakeWarrior(2);
  c.Elevator(false, 500);
  c.Checkpoint();
  c.JumpPad(4, 300);
  c.ThrowerBelowDrop(5, 300);
  c.Rope(400);
  c.Warrior(4);
  c.Run(200, 1, 17);
  c.Pool(600, 200);
  c.AvoidedWarrior(6);
  c.Checkpoint();
  c.Ladder(330);
  c.Spikes(1);
  c.Trap(5);
  c.Step(-330, 400);
  c.Cannon("tu_cannon");
  c.Warrior(7);
  c.Secret(0);
  c.Run(300, 3, 11);
}

struct CourseLevel {
  int track;
  int level;
  // The widest the level may become; the course sets its width.
  float maxWidth;
  Design design;
  // Water below the line (y 0), the ground above it.
  bool water = false;
  // Seconds; 0 none.
  std::uint16_t timeLimit = 0;
  // Coins that come and go on their own (how many at once).
  std::uint8_t movingCoins = 0;
  // The older map format, without the settings block (so with none of the above).
  bool oldVersion = false;
};

const CourseLevel kCourses[] = {
    {0, 0, 16000, Level11},
    {0, 1, 16000, Level12},
    {0, 2, 16000, Level13},
    {0, 3, 16000, Level14},
    {0, 4, 16000, Level15},
    {0, 5, 16000, Level16},
    {0, 6, 16000, Level17},
    {1, 0, 16000, Level21},
    {1, 1, 16000, Level22},
    {1, 2, 16000, Level23},
    {1, 3, 16000, Level24, true},
    {1, 4, 16000, Level25},
    {1, 5, 16000, Level26},
    {1, 6, 16000, Level27, true},
    {1, 7, 17600, Level28},
    {2, 0, 16000, Level31},
    {2, 1, 16000, Level32},
    {2, 2, 16000, Level33},
    {2, 3, 16000, Level34},
    {2, 4, 16000, Level35},
    {2, 5, 16000, Level36},
    {2, 6, 16000, Level37, false, 95},
    {2, 7, 16000, Level38, true},
    {2, 8, 17600, Level39},
    {3, 0, 16000, Level41, true},
    {3, 1, 16000, Level42, true},
    {3, 2, 16000, Level43, true},
    {3, 3, 16000, Level44, false, 0, 0, true},
    {3, 4, 16000, Level45, true, 0, 3},
    {3, 5, 16000, Level46, true},
    {3, 6, 16000, Level47, true},
    {3, 7, 17600, Level48, true},
    {4, 0, 16000, Level51},
    {4, 1, 16000, Level52},
    {4, 2, 16000, Level53},
    {4, 3, 16000, Level54},
    {4, 4, 16000, Level55, true},
    {4, 5, 16000, Level56},
    {4, 6, 25600, Level57, true},
};

}  // namespace

namespace {

// Lays the course out on a level `width` wide; false with the reason when it does not fit or
// its sections are inconsistent.
bool Lay(const CourseLevel& course, float width, Wexo::MapBuilder& map, std::unique_ptr<Course>& out,
         std::string& error) {
  char header[64];
  std::snprintf(header, sizeof header, "sample level %d-%d", course.track + 1, course.level + 1);
  Wexo::MapSettings settings;
  // Water below the line (0x01) of the level (0x02).
  if (course.water) settings.flags |= 0x03;
  settings.timeLimit = course.timeLimit;
  settings.movingCoins = course.movingCoins;
  settings.coinLife = course.movingCoins != 0 ? 60 : 0;
  const float groundY = course.water ? kWaterGroundY : kGroundY;
  const float height = course.water ? kWaterHeight : kHeight;
  map.Version(course.oldVersion ? 3 : 4).Settings(settings).Size(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  map.Header(header);
  // The track's landscape behind the whole course, then the play layer.
  samplegen::AddLandscape(map, course.track, -width / 2, width / 2, groundY);
  // The pits show dark behind whatever stands in them; on a water level the water's body lies on
  // a layer of its own between them and the play, and the light playing in it on one over that.
  Wexo::MapLayerBuilder& pits = map.Layer("pits");
  Wexo::MapLayerBuilder* water = course.water ? &map.Layer("water") : nullptr;
  Wexo::MapLayerBuilder* light = course.water ? &map.Layer("light") : nullptr;
  Wexo::MapLayerBuilder& player = map.Layer("player");
  Wexo::MapProtoBuilder& folder = map.Proto(Wexo::kTypeFolder).Flags(Wexo::kProtoNoImage);
  out = std::make_unique<Course>(map, player, folder, width, height, groundY);
  Course& c = *out;
  c.SetSlack(sections::kTrackSlackMs[course.track]);
  if (water != nullptr) c.SetWaterLayer(*water);
  if (light != nullptr) c.SetLightLayer(*light);
  c.SetPitLayer(pits);
  Wexo::MapProtoBuilder& hero =
      map.Proto(Wexo::kTypeHero).Flags(Wexo::kProtoUnit | Wexo::kProtoUncelled | Wexo::kProtoCollides);
  map.Object(hero).Position(c.cursor() + 100, groundY).Box(-11, -40, 22, 40).Layer(player);
  c.Comment("the hero starts at x " + std::to_string(static_cast<int>(c.cursor() + 100)));
  course.design(c);
  c.Gate();
  // A wall at each end, so nothing walks off the level.
  map.Wall(-width / 2 + 2, groundY, -width / 2 + 2, -height / 2, 1);
  map.Wall(width / 2 - 2, -height / 2, width / 2 - 2, c.ground(), 1);
  if (!c.error().empty()) {
    error = c.error();
    return false;
  }
  return map.Error().empty() || (error = map.Error(), false);
}

}  // namespace

CourseResult BuildCourseLevel(int track, int level, Wexo::MapBuilder& map, std::string& solution, std::string& error) {
  const CourseLevel* course = nullptr;
  for (const CourseLevel& c : kCourses) {
    if (c.track == track && c.level == level) course = &c;
  }
  if (course == nullptr) return CourseResult::kNone;
  if (course->maxWidth > static_cast<float>(Wexo::MapBuilder::kMaxSize)) {
    error = "a sample level may not be wider than a map may be";
    return CourseResult::kError;
  }
  // First on a level of the widest it may be, to measure the course (a course that runs past
  // it is refused there); then on a level as wide as the course and its gate.
  std::unique_ptr<Course> measured;
  {
    Wexo::MapBuilder scratch;
    if (!Lay(*course, course->maxWidth, scratch, measured, error)) return CourseResult::kError;
  }
  const float width = std::ceil((measured->gateEnd() + course->maxWidth / 2 + 300) / 100) * 100;
  std::unique_ptr<Course> laid;
  if (!Lay(*course, width, map, laid, error)) return CourseResult::kError;
  solution = laid->Solution();
  return CourseResult::kBuilt;
}

}  // namespace samplegen

namespace samplegen {

namespace {
std::string gSolutionFolder;
}  // namespace

void SetSolutionFolder(const std::string& folder) { gSolutionFolder = folder; }
const std::string& SolutionFolder() { return gSolutionFolder; }

bool RemoveOtherSolutions(const std::vector<std::string>& written) {
  if (gSolutionFolder.empty()) return true;
  std::error_code error;
  bool ok = true;
  for (const auto& entry : std::filesystem::directory_iterator(gSolutionFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".solution" || std::find(written.begin(), written.end(), name) != written.end()) {
      continue;
    }
    std::error_code removed;
    if (!std::filesystem::remove(entry.path(), removed)) {
      std::fprintf(stderr, "samplegen: cannot remove %s\n", entry.path().string().c_str());
      ok = false;
    }
  }
  return ok;
}

}  // namespace samplegen

namespace samplegen {

bool WriteCoursePictures(const std::string& folder, const Writer& write) {
  // The earth under the courses' grass: brown with stones.
  Picture earth(128, 128, 0xFF5E4226u);
  for (int i = 0; i < 9; ++i) {
    earth.FillEllipse(10.0f + static_cast<float>((i * 47) % 118), 12.0f + static_cast<float>((i * 71) % 110), 6, 4,
                      0xFF7A5C3Cu);
  }
  // The dark of a pit as it shows at its opening, shaded darker further down: the far side of a
  // hole in the shadow of its banks, with no stones or grain, which would read as ground.
  Picture pit(8, 8, 0xFF3C2C1Eu);
  // A bank's face cut down into a pit, as it shows on the near bank (the far one mirrors it): lit
  // earth, its edge towards the pit falling into shadow.
  Picture nearFace(16, 8, 0xFFA27C54u);
  nearFace.FillRect(12, 0, 2, 8, 0xFF5A4430u);
  nearFace.FillRect(14, 0, 2, 8, 0xFF1A120Cu);
  Picture farFace(16, 8, 0xFFA27C54u);
  farFace.FillRect(2, 0, 2, 8, 0xFF5A4430u);
  farFace.FillRect(0, 0, 2, 8, 0xFF1A120Cu);
  // Plain white, which the corners' colours tint and shade: the shade over an opening.
  Picture shade(8, 8, 0xFFFFFFFFu);
  // Wood for posts (grain running down) and beams (grain running along), and an iron hook.
  Picture post(16, 64, 0xFF7A5634u);
  Picture beam(64, 16, 0xFF7A5634u);
  for (int i = 0; i < 3; ++i) {
    post.FillRect(3 + 4 * i, 0, 1, 64, 0xFF5C3E22u);
    beam.FillRect(0, 3 + 4 * i, 64, 1, 0xFF5C3E22u);
  }
  post.FillRect(0, 0, 2, 64, 0xFF4A321Cu);
  post.FillRect(14, 0, 2, 64, 0xFF4A321Cu);
  beam.FillRect(0, 14, 64, 2, 0xFF4A321Cu);
  Picture hook(16, 16);
  hook.Line(8, 0, 8, 9, 3, 0xFF505860u);
  hook.Line(8, 9, 4, 13, 3, 0xFF505860u);
  // The signs by the way: a board on a post. At a drop's edge, an arrow going down over an edge
  // onto the ground below; before a boulder, a boulder rolling at the reader along the ground.
  const auto board = [] {
    Picture sign(48, 64);
    sign.FillRect(21, 28, 6, 36, 0xFF5C3E22u);
    sign.FillRect(2, 2, 44, 30, 0xFF4A321Cu);
    sign.FillRect(4, 4, 40, 26, 0xFFE8D8A8u);
    return sign;
  };
  Picture boulderSign = board();
  boulderSign.FillRect(6, 25, 36, 3, 0xFF3A7A30u);
  boulderSign.FillCircle(31, 17, 8, 0xFF1A0C06u);
  boulderSign.FillCircle(31, 17, 6, 0xFFBE562Cu);
  boulderSign.Line(8, 17, 18, 17, 2.5f, 0xFFC02820u);
  boulderSign.FillPolygon({{7, 12}, {7, 22}, {2, 17}}, 0xFFC02820u);
  Picture dropSign = board();
  dropSign.FillRect(6, 9, 14, 3, 0xFF3A7A30u);
  dropSign.FillRect(28, 25, 14, 3, 0xFF3A7A30u);
  dropSign.Line(14, 10, 30, 11, 2.5f, 0xFFC02820u);
  dropSign.Line(30, 11, 34, 19, 2.5f, 0xFFC02820u);
  dropSign.FillPolygon({{29, 18}, {39, 18}, {34, 24}}, 0xFFC02820u);
  return write(folder + "/data/maps/pictures/post.tga", post.Tga()) &&
         write(folder + "/data/maps/pictures/drop_sign.tga", dropSign.Tga()) &&
         write(folder + "/data/maps/pictures/boulder_sign.tga", boulderSign.Tga()) &&
         write(folder + "/data/maps/pictures/beam.tga", beam.Tga()) &&
         write(folder + "/data/maps/pictures/hook.tga", hook.Tga()) &&
         write(folder + "/data/maps/pictures/earth.tga", earth.Tga()) &&
         write(folder + "/data/maps/pictures/pit.tga", pit.Tga()) &&
         write(folder + "/data/maps/pictures/pit_face_near.tga", nearFace.Tga()) &&
         write(folder + "/data/maps/pictures/pit_face_far.tga", farFace.Tga()) &&
         write(folder + "/data/maps/pictures/shade.tga", shade.Tga()) && WriteWaterPictures(folder, write);
}

}  // namespace samplegen
