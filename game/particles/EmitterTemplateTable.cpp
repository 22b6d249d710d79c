/*
 * Builds the shared particle templates from a constant table and puts each into the slot its row
 * names. CreateEmitterTemplates empties the slots, then takes the rows one by one: it finds the
 * image through a small local cache, lets Init set the common fields and writes keyframes, floor
 * line and wobble over Init's defaults. The slots own the templates, while emitters and particles
 * keep plain pointers to them. Deleting or rebuilding the table therefore has to wait until
 * nothing uses those pointers.
 */
#include "game/particles/EmitterTemplateTable.h"

#include <iterator>
#include <new>
#include <string>
#include <string_view>

#include "game/core/Angles.h"
#include "game/particles/EmitterTemplate.h"

namespace Wexo {

// A slot is null before the first build, after DeleteEmitterTemplates, when no row names it, or
// when its allocation failed.
EmitterTemplate* EmitterTemplateTable[kEmitterTemplateCount] = {};

namespace {

// Channels run from 0 to 255 as in ParticleKeyframe, unlike the colour factors an emitter gives
// its particles, which run from 0 to 1.
struct Rgb {
  float r, g, b;
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kBlack{0, 0, 0};
// The ground dust rows differ by family only in colour: slots 40 to 42 use kSand, 43 to 45 kEarth
// and 46 to 48 kSnow. A change to one shape has to be made in all three families to keep them
// alike.
constexpr Rgb kSand{255, 230, 180};
constexpr Rgb kEarth{180, 140, 100};
constexpr Rgb kSnow{255, 255, 240};
constexpr Rgb kKhaki{200, 180, 100};
constexpr Rgb kGold{255, 200, 128};
constexpr Rgb kAmber{255, 200, 100};
constexpr Rgb kFlame{255, 200, 32};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kFire{255, 180, 0};
constexpr Rgb kEmber{180, 128, 0};
constexpr Rgb kPeach{255, 180, 100};
constexpr Rgb kGreen{0, 255, 0};

// One finished template. No row pushes sideways, so only the vertical force is listed.
struct TemplateRow {
  // Index into EmitterTemplateTable, used without a range check, so it must lie between 0 and 83.
  // It must also be unique: a second row with the same slot would overwrite the pointer and leak
  // the first template.
  int slot;
  // Rows may share a key; they then share one image pointer as well.
  const char* key;
  // A sum of kParticle bits: 0x1d is live, scaled, rotated and tinted (1 + 4 + 8 + 16), and 0x1f
  // adds additive (2). The high digits choose the line test: 0x895 contains dies-above (0x800),
  // 0x101f dies-below (0x1000).
  std::uint16_t flags;
  float damping;
  // Positive pulls down the screen, as for the stone debris with 0.1; negative lifts, as for the
  // bubbles with -0.02.
  float forceY;
  // Fraction of the cycle at which the middle entries of scale, rotation, colour and alpha apply:
  // 0.7 means after 70 percent of it.
  float centre;
  int repeat;
  // Same start, centre, finish order as the rotation, because SetKeyframe reads all four with one
  // index. {0, 0.7f, 1} grows from nothing to full size.
  float scale[3];
  // A pointer, so that rows can share the spin arrays below. SetKeyframe reads three floats
  // through it without a null test, so a row that does not turn needs kNoTurn.
  const float* rotation;  // start, centre, finish
  Rgb colour[3];
  float alpha[3];
  // A 0 can be a real line: slots 0 and 1 have the dies-above bit and vanish above y 0. Rows
  // without a line bit also hold 0.
  float floorY;
  // Above 0 exactly in the rows whose flags contain the wobble bit 0x0080; change the bit, the
  // period and the amplitude together.
  int wobblePeriod;
  float wobbleAmplitude;
};

// Spins of the debris rows: a full turn, clockwise or counter-clockwise.
constexpr float kSpinCw[3] = {0, 1.9f * kPiF, 2 * kPiF};
constexpr float kSpinCcw[3] = {0, -1.9f * kPiF, -2 * kPiF};
// Even at centre 0.3, which both of its rows use: 0.3 pi in 0.3 of the cycle, then 0.7 pi in 0.7.
constexpr float kHalfTurn[3] = {0, 0.3f * kPiF, kPiF};
// Made for centre 0.2 in the same way, like its mirror image below.
constexpr float kFifthTurn[3] = {0, 0.2f * kPiF, kPiF};
constexpr float kFifthTurnCcw[3] = {0, -0.2f * kPiF, -kPiF};
// Even at centre 0.5, as in slot 40. Slot 42 combines it with centre 0.2, so the dust turns
// quickly at first, 0.5 pi in a fifth of the cycle, and needs the other four fifths for the second
// 0.5 pi.
constexpr float kQuarterTurn[3] = {0, 0.5f * kPiF, kPiF};
constexpr float kTurn[3] = {0, kPiF, 2 * kPiF};
constexpr float kNoTurn[3] = {0, 0, 0};
// Belongs to centre 0.9 of slot 51: 1.8 pi in 0.9 of the cycle is again 2 pi per cycle.
constexpr float kGlowTurn[3] = {0, 1.8f * kPiF, 2 * kPiF};

#define name {name[0], name[1], name[2]}

// The row order does not affect which slot a template lands in, as each row names its own; it only
// sets the order of the image lookups. As an example, slot 2 fades in from alpha 0 to 64 during
// the first 30 percent of the cycle, then out to 0 while it grows from scale 0.45 to 1.5 and its
// tint goes from white to blue.
constexpr TemplateRow kRows[] = {
    // Bubbles: the first pair vanishes above the water line y 0.
    {0, "bubble_big", 0x895, 1, -0.02f, 0.7f, 1, {0, 0.7f, 1}, kNoTurn, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 500, 0.05f},
    {1, "bubble_small", 0x895, 1, -0.02f, 0.7f, 1, {0, 0.7f, 1}, kNoTurn, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 500, 0.05f},
    {2, "bomb_dust", 0x101f, 1, 0.1f, 0.3f, 1, {0.5f, 0.45f, 1.5f}, kHalfTurn, {kWhite, kWhite, kBlue}, {0, 64, 0}, 40, 0, 0},
    {3, "bomb_spark", 0x101f, 1, 0.1f, 0.3f, 1, {0.5f, 0.3f, 1}, kNoTurn, {kWhite, kWhite, kBlue}, {0, 255, 0}, 40, 0, 0},
    {4, "rocks1", 0x1d, 1, 0, 0.95f, 1, {0.5f, 0.5f, 0}, kSpinCw, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 0, 0},
    {5, "rocks2", 0x1d, 1, 0, 0.95f, 1, {0.5f, 0.5f, 0}, kSpinCcw, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 0, 0},
    {6, "rocks3", 0x1d, 1, 0, 0.95f, 1, {0.5f, 0.5f, 0}, kSpinCw, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 0, 0},
    {7, "rocks4", 0x1d, 1, 0, 0.95f, 1, {0.5f, 0.5f, 0}, kSpinCcw, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 0, 0},
    {8, "rocks5", 0x1d, 1, 0, 0.95f, 1, {0.5f, 0.5f, 0}, kSpinCw, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 0, 0},
    {9, "dark_bomb_spark", 0x1d, 1, 0.1f, 0.3f, 1, {0.5f, 0.3f, 1}, kNoTurn, {kKhaki, kKhaki, kKhaki}, {0, 255, 0}, 0, 0, 0},
    {10, "bomb_dust", 0x1d, 1, 0.1f, 0.3f, 1, {0.5f, 0.45f, 1.5f}, kHalfTurn, {kKhaki, kKhaki, kKhaki}, {0, 64, 0}, 0, 0, 0},
    {11, "ray", 0x17, 1, 0, 0.2f, 1, {0, 0.6f, 3}, kNoTurn, {{100, 100, 255}, {100, 100, 255}, {100, 100, 255}}, {255, 200, 0}, 0, 0, 0},
    {12, "firework_spark", 0x17, 1, -0.01f, 0.5f, 1, {0, 0.3f, 0}, kNoTurn, {kGold, kGold, kGold}, {0, 128, 0}, 0, 0, 0},
    {13, "rocket_spark", 0x1f, 1, 0, 0.5f, 1, {0, 1, 1}, kQuarterTurn, {kGold, kGold, kGold}, {255, 255, 0}, 0, 0, 0},
    // Stone debris: falls, spins alternately.
    {14, "rocks1", 0x1d, 1, 0.1f, 0.95f, 1, {0.5f, 0.5f, 0}, kSpinCw, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 0, 0},
    {15, "rocks2", 0x1d, 1, 0.1f, 0.95f, 1, {0.5f, 0.5f, 0}, kSpinCcw, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 0, 0},
    {16, "rocks3", 0x1d, 1, 0.1f, 0.95f, 1, {0.5f, 0.5f, 0}, kSpinCw, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 0, 0},
    {17, "rocks4", 0x1d, 1, 0.1f, 0.95f, 1, {0.5f, 0.5f, 0}, kSpinCcw, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 0, 0},
    {18, "rocks5", 0x1d, 1, 0.1f, 0.95f, 1, {0.5f, 0.5f, 0}, kSpinCw, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 0, 0},
    {19, "bomb_dust", 0x1d, 0.98f, 0, 0.2f, 1, {0, 0.5f, 1}, kFifthTurn, {{128, 128, 128}, {128, 128, 128}, {128, 128, 128}}, {0, 128, 0}, 0, 0, 0},
    {20, "bomb_spark", 0x1f, 1, 0.1f, 0.2f, 1, {0, 1, 1}, kNoTurn, {kWhite, kWhite, kWhite}, {0, 128, 0}, 0, 0, 0},
    // Wood debris spins one way only.
    {21, "wood1", 0x1d, 1, 0.1f, 0.95f, 1, {0.5f, 0.5f, 0}, kSpinCw, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 0, 0},
    {22, "wood2", 0x1d, 1, 0.1f, 0.95f, 1, {0.5f, 0.5f, 0}, kSpinCw, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 0, 0},
    {23, "wood3", 0x1d, 1, 0.1f, 0.95f, 1, {0.5f, 0.5f, 0}, kSpinCw, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 0, 0},
    {24, "bomb_dust", 0x1d, 0.98f, 0, 0.2f, 1, {0, 0.5f, 1}, kFifthTurn, {kSand, kSand, kSand}, {0, 128, 0}, 0, 0, 0},
    {25, "bubble_big", 0x95, 1, -0.02f, 0.7f, 1, {0, 0.7f, 1}, kNoTurn, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 500, 0.05f},
    {26, "bubble_small", 0x95, 1, -0.02f, 0.7f, 1, {0, 0.7f, 1}, kNoTurn, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 500, 0.05f},
    {27, "bubble_big", 0x895, 1, -0.02f, 0.7f, 1, {0, 0.91f, 1.3f}, kNoTurn, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 200, 0.05f},
    {28, "bubble_small", 0x895, 1, -0.02f, 0.7f, 1, {0, 0.91f, 1.3f}, kNoTurn, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 200, 0.05f},
    {29, "bubble_big", 0x95, 1, -0.02f, 0.7f, 1, {0, 2.1f, 3}, kNoTurn, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 200, 0.05f},
    {30, "bubble_small", 0x95, 1, -0.02f, 0.7f, 1, {0, 2.1f, 3}, kNoTurn, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 200, 0.05f},
    // The bomb.
    {31, "bomb_cloud", 0x1f, 1, 0, 0.3f, 1, {5, 2.5f, 0}, kNoTurn, {{255, 200, 180}, {255, 200, 180}, {255, 200, 128}}, {0, 255, 0}, 0, 0, 0},
    {32, "bomb_cloud", 0x1f, 1, 0, 0.3f, 1, {0.2f, 1, 2}, kNoTurn, {{180, 140, 80}, {180, 140, 80}, {180, 140, 80}}, {0, 255, 0}, 0, 0, 0},
    {33, "bomb_spark", 0x1b, 1, 0, 1, 1, {1, 1, 1}, kNoTurn, {{255, 200, 0}, kRed, {255, 200, 0}}, {255, 0, 0}, 0, 0, 0},
    {34, "bomb_dust", 0x1d, 0.98f, 0, 0.3f, 1, {0, 1, 2}, kNoTurn, {kFire, kEmber, kBlack}, {255, 255, 0}, 0, 0, 0},
    // Homing items' arrival and the result dialog.
    {35, "glow_spot", 0x17, 1, 0, 0.3f, 1, {5, 2.5f, 0}, kNoTurn, {kWhite, kWhite, kWhite}, {0, 64, 128}, 0, 0, 0},
    {36, "firework_spark", 0x13, 1, 0.01f, 0.1f, 1, {1, 1, 1}, kNoTurn, {kWhite, kWhite, kWhite}, {0, 128, 0}, 0, 0, 0},
    {37, "bomb_spark", 0x13, 1, 0.01f, 0.1f, 1, {1, 1, 1}, kNoTurn, {kWhite, kWhite, kWhite}, {0, 128, 0}, 0, 0, 0},
    // The water attack's sparks; only the second carries the water line.
    {38, "bomb_spark", 0x1f, 1, -0.02f, 0.3f, 1, {0.5f, 0.3f, 1}, kNoTurn, {kWhite, kWhite, kBlue}, {0, 255, 0}, 0, 0, 0},
    {39, "bomb_spark", 0x81f, 1, -0.02f, 0.3f, 1, {0.5f, 0.3f, 1}, kNoTurn, {kWhite, kWhite, kBlue}, {0, 255, 0}, 32, 0, 0},
    // Ground dust: three colour families of three shapes each.
    {40, "bomb_dust", 0x1d, 0.98f, 0, 0.5f, 1, {0, 0.5f, 1}, kQuarterTurn, {kSand, kSand, kSand}, {0, 100, 0}, 0, 0, 0},
    {41, "bomb_dust", 0x1d, 0.98f, 0, 0.2f, 1, {0, 0.5f, 1}, kFifthTurn, {kSand, kSand, kSand}, {0, 64, 0}, 0, 0, 0},
    {42, "bomb_dust", 0x1d, 0.98f, -0.01f, 0.2f, 1, {1, 1.1f, 2}, kQuarterTurn, {kSand, kSand, kSand}, {0, 128, 0}, 0, 0, 0},
    {43, "bomb_dust", 0x1d, 0.98f, 0, 0.5f, 1, {0, 0.5f, 1}, kQuarterTurn, {kEarth, kEarth, kEarth}, {0, 100, 0}, 0, 0, 0},
    {44, "bomb_dust", 0x1d, 0.98f, 0, 0.2f, 1, {0, 0.5f, 1}, kFifthTurn, {kEarth, kEarth, kEarth}, {0, 64, 0}, 0, 0, 0},
    {45, "bomb_dust", 0x1d, 0.98f, -0.01f, 0.2f, 1, {1, 1.1f, 2}, kQuarterTurn, {kEarth, kEarth, kEarth}, {0, 128, 0}, 0, 0, 0},
    {46, "bomb_dust", 0x1d, 0.98f, 0, 0.5f, 1, {0, 0.5f, 1}, kQuarterTurn, {kSnow, kSnow, kSnow}, {0, 100, 0}, 0, 0, 0},
    {47, "bomb_dust", 0x1d, 0.98f, 0, 0.2f, 1, {0, 0.5f, 1}, kFifthTurn, {kSnow, kSnow, kSnow}, {0, 64, 0}, 0, 0, 0},
    {48, "bomb_dust", 0x1d, 0.98f, -0.01f, 0.2f, 1, {1, 1.1f, 2}, kQuarterTurn, {kSnow, kSnow, kSnow}, {0, 128, 0}, 0, 0, 0},
    // Win screen, shop, hero and map hero.
    {51, "glow_spot", 0x1b, 1, 0, 0.9f, 1, {1, 1, 1}, kGlowTurn, {kWhite, kWhite, kWhite}, {0, 80, 0}, 0, 0, 0},
    {52, "fall_star", 0x1f, 0.98f, 0, 0.1f, 1, {1.5f, 0.3f, 0.01f}, kNoTurn, {kWhite, kWhite, kWhite}, {0, 255, 0}, 0, 0, 0},
    {53, "rocket_spark", 0x9f, 0.99f, 0, 0.5f, 3, {0.5f, 0.5f, 0.5f}, kTurn, {kWhite, kWhite, kWhite}, {0, 255, 0}, 0, 500, 0.02f},
    {54, "firework_spark", 0x9b, 0.99f, 0, 0.5f, 1, {1, 1, 1}, kTurn, {kWhite, kWhite, kWhite}, {0, 128, 0}, 0, 500, 0.02f},
    {55, "rocket_spark", 0x1f, 0.99f, 0, 0.5f, 1, {0.5f, 0.5f, 0.5f}, kTurn, {kAmber, kAmber, kAmber}, {0, 255, 0}, 0, 0, 0},
    {56, "firework_spark", 0x1b, 0.99f, 0, 0.5f, 1, {1, 1, 1}, kTurn, {kAmber, kAmber, kAmber}, {0, 128, 0}, 0, 0, 0},
    {57, "rocket_spark", 0x17, 1, 0.01f, 0.5f, 3, {0.25f, 0.5f, 1}, kNoTurn, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 0, 0},
    {58, "firework_spark", 0x1f, 1, 0.01f, 0.5f, 3, {0.25f, 1, 0.1f}, kNoTurn, {kWhite, kWhite, kWhite}, {255, 255, 0}, 0, 0, 0},
    {59, "glow_spot", 0x17, 1, 0, 1, 1, {5, 1, 3}, kNoTurn, {kWhite, kWhite, kWhite}, {128, 0, 0}, 0, 0, 0},
    // Spikes.
    {60, "bomb_spark", 0x17, 1, 0, 0.1f, 1, {0, 0.1f, 1}, kNoTurn, {kFlame, kFlame, kRed}, {0, 255, 0}, 0, 0, 0},
    {61, "bomb_dust", 0x1f, 1, 0, 0.5f, 1, {0.3f, 0.5f, 0.7f}, kNoTurn, {kFlame, kFlame, kRed}, {0, 150, 0}, 0, 0, 0},
    {62, "bomb_spark", 0x1f, 1, 0, 0.5f, 1, {0, 0.5f, 1}, kNoTurn, {kFlame, kFlame, kRed}, {0, 255, 0}, 0, 0, 0},
    {63, "bomb_cloud", 0x1f, 1, 0, 0.5f, 1, {0, 0.25f, 0.5f}, kNoTurn, {kFlame, kFlame, kRed}, {0, 128, 0}, 0, 0, 0},
    {64, "bomb_dust", 0x1d, 0.98f, 0, 0.3f, 1, {0, 0.5f, 1}, kNoTurn, {kFire, kEmber, kBlack}, {255, 255, 0}, 0, 0, 0},
    // Effect sources and traps.
    {65, "bomb_dust", 0x1f, 0.98f, 0, 0.2f, 1, {0.4f, 0.48f, 0.8f}, kNoTurn, {kFlame, kFlame, kRed}, {0, 64, 0}, 0, 0, 0},
    {66, "bomb_dust", 0x1d, 1, 0, 0.2f, 1, {0.5f, 0.7f, 1.5f}, kNoTurn, {{128, 64, 0}, {128, 96, 64}, {64, 64, 64}}, {0, 128, 0}, 0, 0, 0},
    {67, "bomb_dust", 0x1f, 0.99f, 0, 0.1f, 1, {0.25f, 0.5f, 0.2f}, kNoTurn, {{255, 128, 0}, {128, 64, 32}, kBlack}, {255, 255, 255}, 0, 0, 0},
    // Explosions 5 to 10.
    {68, "bomb_spark", 0x1f, 0.99f, 0, 0.5f, 1, {0.1f, 0.4f, 0.8f}, kNoTurn, {kWhite, {255, 255, 0}, kRed}, {255, 255, 0}, 0, 0, 0},
    {69, "bomb_dust", 0x1d, 0.98f, 0, 0.3f, 1, {0, 0.5f, 1}, kNoTurn, {kFire, kEmber, kBlack}, {255, 255, 0}, 0, 0, 0},
    {70, "bomb_spark", 0x1f, 0.99f, 0, 0.5f, 1, {0, 0.5f, 1}, kNoTurn, {{255, 200, 255}, {255, 200, 255}, {255, 200, 255}}, {255, 255, 0}, 0, 0, 0},
    {71, "bomb_dust", 0x1f, 1, 0, 0.2f, 1, {0.2f, 0.5f, 0.8f}, kFifthTurn, {{200, 200, 255}, {200, 200, 255}, {200, 200, 255}}, {0, 255, 0}, 0, 0, 0},
    {72, "bomb_dust", 0x1d, 1, 0, 0.2f, 1, {0.5f, 0.7f, 0.9f}, kFifthTurn, {kEarth, kEarth, kEarth}, {0, 255, 0}, 0, 0, 0},
    {73, "bomb_dust", 0x1d, 1, 0, 0.2f, 1, {0.5f, 0.7f, 0.9f}, kFifthTurnCcw, {kEarth, kEarth, kEarth}, {0, 255, 0}, 0, 0, 0},
    {74, "dark_bomb_spark", 0x1d, 0.99f, 0, 0.5f, 1, {0, 0.5f, 1}, kNoTurn, {kPeach, kPeach, kPeach}, {255, 255, 0}, 0, 0, 0},
    {75, "bomb_dust", 0x1d, 1, 0, 0.2f, 1, {0.5f, 0.7f, 0.9f}, kFifthTurn, {kPeach, kPeach, kPeach}, {0, 255, 0}, 0, 0, 0},
    {76, "bomb_dust", 0x1d, 1, 0, 0.2f, 1, {0.5f, 0.7f, 0.9f}, kFifthTurnCcw, {kPeach, kPeach, kPeach}, {0, 255, 0}, 0, 0, 0},
    {77, "dark_bomb_spark", 0x1d, 1, 0.1f, 0.1f, 1, {0.3f, 0.8f, 1.3f}, kNoTurn, {kGreen, kGreen, kGreen}, {255, 255, 0}, 0, 0, 0},
    {78, "bomb_dust", 0x1d, 0.99f, 0, 0.1f, 1, {0.25f, 0.5f, 0.2f}, kNoTurn, {kGreen, kGreen, kGreen}, {128, 255, 0}, 0, 0, 0},
    {79, "dark_bomb_spark", 0x1f, 0.99f, 0, 0.5f, 3, {0.5f, 0.5f, 0.5f}, kNoTurn, {kGreen, {64, 255, 0}, {0, 128, 0}}, {0, 255, 0}, 0, 0, 0},
    {80, "bomb_dust", 0x1f, 1, 0.1f, 0.1f, 1, {0.2f, 0.4f, 0.8f}, kNoTurn, {{80, 180, 0}, {80, 180, 0}, {80, 180, 32}}, {255, 255, 0}, 0, 0, 0},
    // The bonus sparkle.
    {81, "rocket_spark", 0x1b, 0.98f, 0, 0.5f, 1, {1, 1, 1}, kTurn, {{140, 160, 255}, {140, 160, 255}, {140, 160, 255}}, {0, 255, 0}, 0, 0, 0},
    {82, "firework_spark", 0x1b, 0.98f, 0, 0.5f, 1, {1, 1, 1}, kTurn, {{140, 160, 255}, {140, 160, 255}, {140, 160, 255}}, {0, 255, 0}, 0, 0, 0},
    {83, "bonus_glow", 0x1f, 1, 0, 0.5f, 1, {0.1f, 1, 1.5f}, kTurn, {kAmber, kAmber, kAmber}, {0, 128, 0}, 0, 0, 0},
};

// Copies entry i of the row's four arrays: 0 for start, 1 for centre, 2 for finish. All six
// keyframe fields are written, so none of Init's defaults remain. The index is not checked.
void SetKeyframe(ParticleKeyframe& key, const TemplateRow& row, int i) {
  key.mScale = row.scale[i];
  key.mRotation = row.rotation[i];
  key.mR = row.colour[i].r;
  key.mG = row.colour[i].g;
  key.mB = row.colour[i].b;
  key.mA = row.alpha[i];
}

}  // namespace

// Each row is handled on its own, so a missing image or a failed allocation affects that row's
// template and the loop goes on with the next.
void CreateEmitterTemplates(const TemplateImageLookup& lookup) {
  // Without this a second call would overwrite the pointers and leak the 82 templates of the
  // first.
  DeleteEmitterTemplates();
  // One lookup per key: the table keeps that one reference for good.
  struct KeyImage {
    // A view is enough, because it refers to the string literals in kRows, which last as long as
    // the program.
    std::string_view key;
    Image* image;
  };
  // The rows use 20 different keys, so 12 entries are spare. With more than 32 keys the later ones
  // would still get their image, but through a new lookup for each row, and each successful lookup
  // adds a reference to the image.
  KeyImage images[32];
  // Entries from this index on are uninitialised, so the search must stop here.
  int imageCount = 0;
  auto imageOf = [&](std::string_view key) -> Image* {
    for (int i = 0; i < imageCount; ++i) {
      // Compares the text, not the addresses, so equal keys in different rows match. A null image
      // is cached too, which keeps a key without an image from being asked for again.
      if (images[i].key == key) return images[i].image;
    }
    // Calling an empty std::function throws std::bad_function_call, hence the test; without a
    // lookup the templates are built with no image.
    Image* image = lookup ? lookup(std::string(key)) : nullptr;
    if (imageCount < static_cast<int>(std::size(images))) images[imageCount++] = {key, image};
    return image;
  };
  for (const TemplateRow& row : kRows) {
    Image* image = imageOf(row.key);
    // The nothrow form returns null where plain new would throw std::bad_alloc and leave the table
    // half built.
    auto* templ = new (std::nothrow) EmitterTemplate;
    // The slot keeps the null it got from DeleteEmitterTemplates, and ParticleEmitter's Start and
    // AddTemplate ignore a null template.
    if (templ == nullptr) continue;
    // Has to come before the lines below, as Init resets the keyframes, floor line and wobble that
    // they fill in. The 0 is the sideways force.
    templ->Init(image, 0, row.forceY, row.flags, row.damping, row.centre, row.repeat);
    SetKeyframe(templ->mStart, row, 0);
    SetKeyframe(templ->mCentreKey, row, 1);
    SetKeyframe(templ->mFinish, row, 2);
    templ->mFloorY = row.floorY;
    templ->mWobblePeriod = row.wobblePeriod;
    templ->mWobbleAmplitude = row.wobbleAmplitude;
    // Stored last, so the slot receives a finished template; from here on the table owns it.
    EmitterTemplateTable[row.slot] = templ;
  }
}

// Can be called on an empty or partly filled table, since deleting null does nothing.
void DeleteEmitterTemplates() {
  // A reference to the pointer, because a copy would leave the old address in the table.
  for (EmitterTemplate*& slot : EmitterTemplateTable) {
    delete slot;
    // Lets a later call or a reader find null instead of a deleted template.
    slot = nullptr;
  }
}

}  // namespace Wexo
