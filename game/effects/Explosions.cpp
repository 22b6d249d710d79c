/*
 * Turns a blast kind into running particle emitters. SpawnExplosion picks one of the constant
 * tables, and StartEmitters walks its rows: each gives a position area placed by the object's box
 * or position, a velocity area, and the timing and templates with which a free emitter of the
 * system is started. The look of a blast is thus changed in the tables, not in the code. The only
 * state kept between calls is the observer.
 */
#include "game/effects/Explosions.h"

#include <cmath>
#include <cstdint>

#include "game/particles/EmitterArea.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/ParticleEmitter.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/cInstance.h"

namespace Wexo {

namespace {

ExplosionObserver gExplosionObserver = nullptr;

// Where an emitter's position ring sits.
enum class Place : std::uint8_t {
  kBoxCentre,  // the centre of the object's box
  kPosition,   // the object's position
  kBelow32,    // the position + (0, 32)
  kBelow64,    // the position + (0, 64)
};

// How large the position ring is: a fixed radius or the box's half diagonal (or half that).
enum class Reach : std::uint8_t { kFixed, kHalfDiagonal, kQuarterDiagonal, kPoint };

// One row of a blast table. The rows are initialised by position, so moving a field here silently
// changes the meaning of every table. The first row of kWood reads: one burst of 30 particles from
// templates 21, 22 and 23, life 700 with spread 500, on a ring round the box centre as large as
// the half diagonal, with velocities from a ring centred on (0, -2) between radii 1 and 2.
struct BlastEmitter {
  std::int32_t duration;  // 0: one burst of `rate` particles
  float rate;
  // Indices into EmitterTemplateTable. Unlisted entries are zero-filled, and 0 is an index like
  // the others, so templateCount must match the list; it is at least 1, since the first entry is
  // used unconditionally.
  int templates[5];
  int templateCount;
  std::int32_t life;
  std::int32_t lifeSpread;
  Place place;
  Reach reach;
  // Read only when the reach is kFixed; rows sized by the box leave it 0.
  float radius;
  // The velocity ring (centre, outer and inner radius, x scale); a point when both radii are 0
  // and the reach is kPoint.
  float velocityX;
  float velocityY;
  float velocityOuter;
  float velocityInner;
  float velocityScaleX;
};

constexpr BlastEmitter kWood[] = {
    {0, 30, {21, 22, 23}, 3, 700, 500, Place::kBoxCentre, Reach::kHalfDiagonal, 0, 0, -2, 2, 1, 1},
    {200, 200, {24}, 1, 500, 250, Place::kBoxCentre, Reach::kQuarterDiagonal, 0, 0, -1, 1, 0, 1},
};
constexpr BlastEmitter kStone[] = {
    {0, 20, {14, 15, 16, 17, 18}, 5, 700, 500, Place::kBoxCentre, Reach::kHalfDiagonal, 0, 0, -2, 2, 1, 1},
    {200, 100, {19}, 1, 500, 250, Place::kBoxCentre, Reach::kQuarterDiagonal, 0, 0, -1, 1, 0, 1},
    {200, 50, {20}, 1, 500, 250, Place::kBoxCentre, Reach::kQuarterDiagonal, 0, 0, -1, 1, 0, 1},
};
// The last row differs from the rest: a burst of one particle exactly at the object's position,
// with zero velocity.
constexpr BlastEmitter kBomb[] = {
    {120, 30, {34}, 1, 800, 200, Place::kPosition, Reach::kFixed, 8, 0, -1.1f, 1, 0, 1},
    {200, 30, {32}, 1, 800, 200, Place::kPosition, Reach::kFixed, 8, 0, -1.1f, 1, 0, 1},
    {120, 200, {33}, 1, 800, 200, Place::kPosition, Reach::kFixed, 32, 0, 0, 3, 1, 1},
    {0, 1, {31}, 1, 200, 0, Place::kPosition, Reach::kPoint, 0, 0, 0, 0, 0, 1},
};
constexpr BlastEmitter kKind5[] = {
    {120, 15, {69}, 1, 300, 250, Place::kPosition, Reach::kFixed, 8, 0, -1.1f, 1, 0, 1},
    {120, 200, {68}, 1, 250, 250, Place::kPosition, Reach::kFixed, 32, 0, -2, 1.5f, 0, 1},
};
constexpr BlastEmitter kKind6[] = {
    {100, 10, {71}, 1, 500, 500, Place::kBelow64, Reach::kFixed, 16, 0, -0.25f, 0.5f, 0, 1},
    {120, 200, {70}, 1, 250, 250, Place::kBelow64, Reach::kFixed, 32, 0, -1, 1, 0, 1},
};
// The paired emitters drift apart to the left and the right.
constexpr BlastEmitter kKind7[] = {
    {100, 10, {75}, 1, 500, 500, Place::kBelow32, Reach::kFixed, 16, -0.2f, -0.25f, 0.5f, 0, 1},
    {100, 10, {76}, 1, 500, 500, Place::kBelow32, Reach::kFixed, 16, 0.2f, -0.25f, 0.5f, 0, 1},
    {120, 200, {74}, 1, 250, 250, Place::kBelow32, Reach::kFixed, 32, 0, -1, 1, 0, 1},
};
constexpr BlastEmitter kKind8[] = {
    {100, 10, {72}, 1, 500, 500, Place::kPosition, Reach::kFixed, 16, -0.2f, -0.25f, 0.5f, 0, 1},
    {100, 10, {73}, 1, 500, 500, Place::kPosition, Reach::kFixed, 16, 0.2f, -0.25f, 0.5f, 0, 1},
};
constexpr BlastEmitter kKind9[] = {
    {0, 10, {77}, 1, 400, 200, Place::kBelow32, Reach::kFixed, 8, 0, -2.5f, 1.5f, 0, 0.5f},
};
// Same rings and life as kKind9, but 40 as the rate over a duration of 100 instead of a single
// burst of 10.
constexpr BlastEmitter kKind10[] = {
    {100, 40, {80}, 1, 400, 200, Place::kBelow32, Reach::kFixed, 8, 0, -2.5f, 1.5f, 0, 0.5f},
};

struct Blast {
  const BlastEmitter* emitters;
  int count;
};

// N is deduced from the array, so the count cannot drift from the table when rows are added. The
// Blast only points at the rows, which works because the tables live for the whole program.
template <int N>
constexpr Blast Of(const BlastEmitter (&emitters)[N]) {
  return {emitters, N};
}

void StartEmitters(const Blast& blast, const cInstance& object, cParticleSystem& system) {
  FPoint boxOffset;
  FPoint boxSize;
  object.GetBox(boxOffset, boxSize);
  const FPoint position = object.GetPosition();
  const FPoint centre = object.GetCenter();
  // A box of 60 by 80 has a diagonal of 100, so kHalfDiagonal gives a radius of 50 and
  // kQuarterDiagonal 25.
  const float halfDiagonal =
      0.5f * std::sqrt(boxSize.mX * boxSize.mX + boxSize.mY * boxSize.mY);
  for (int i = 0; i < blast.count; ++i) {
    const BlastEmitter& e = blast.emitters[i];
    // kPosition has no test of its own below: it is the starting value that the other places
    // replace or shift.
    FPoint at = position;
    if (e.place == Place::kBoxCentre) at = centre;
    if (e.place == Place::kBelow32) at.mY += 32;
    if (e.place == Place::kBelow64) at.mY += 64;

    EmitterArea positionArea;
    EmitterArea velocityArea;
    if (e.reach == Reach::kPoint) {
      positionArea.SetPoint(at.mX, at.mY);
      velocityArea.SetPoint(e.velocityX, e.velocityY);
    } else {
      const float radius = e.reach == Reach::kHalfDiagonal      ? halfDiagonal
                           : e.reach == Reach::kQuarterDiagonal ? halfDiagonal / 2
                                                                : e.radius;
      positionArea.SetRing(at.mX, at.mY, radius, 0, 1, 1);
      velocityArea.SetRing(e.velocityX, e.velocityY, e.velocityOuter, e.velocityInner,
                           e.velocityScaleX, 1);
    }

    ParticleEmitter* emitter = system.FindFreeEmitter();
    // With no emitter free, the remaining rows are dropped while those already started keep
    // running, so the order of rows in a table is also their priority.
    if (emitter == nullptr) return;
    emitter->Start(e.duration, positionArea, velocityArea, e.rate,
                   EmitterTemplateTable[e.templates[0]], e.life, e.lifeSpread, 0);
    // Starts at 1 because Start has already been given the first template.
    for (int t = 1; t < e.templateCount; ++t) {
      emitter->AddTemplate(EmitterTemplateTable[e.templates[t]]);
    }
  }
}

}  // namespace

// Returning the previous observer lets a caller put it back when done.
ExplosionObserver SetExplosionObserver(ExplosionObserver observer) {
  ExplosionObserver previous = gExplosionObserver;
  gExplosionObserver = observer;
  return previous;
}

void SpawnExplosion(int kind, cInstance* object, cParticleSystem* system) {
  // Called ahead of the null checks and with the kind as passed, so an observer must cope with
  // null pointers and with kinds that start nothing.
  if (gExplosionObserver != nullptr) gExplosionObserver(kind, object, system);
  if (object == nullptr || system == nullptr) return;
  // Only the low byte selects the effect: 260 acts as 4, and -1 becomes 255 and starts nothing.
  switch (static_cast<std::uint8_t>(kind)) {
    case 1:
      StartEmitters(Of(kWood), *object, *system);
      break;
    case 2:
      StartEmitters(Of(kStone), *object, *system);
      break;
    case 4:
      object->PlaySoundAt("BOMB_EXPLOSON_1", 1);
      StartEmitters(Of(kBomb), *object, *system);
      // Kind 4 adds the two wood rows to its own four, asking for six emitters in all. The bomb
      // rows go first, so they get the free emitters when these run short.
      StartEmitters(Of(kWood), *object, *system);
      break;
    case 5:
      StartEmitters(Of(kKind5), *object, *system);
      break;
    case 6:
      StartEmitters(Of(kKind6), *object, *system);
      break;
    case 7:
      StartEmitters(Of(kKind7), *object, *system);
      break;
    case 8:
      StartEmitters(Of(kKind8), *object, *system);
      break;
    case 9:
      StartEmitters(Of(kKind9), *object, *system);
      break;
    case 10:
      StartEmitters(Of(kKind10), *object, *system);
      break;
    default:
      // 0, 3 (a blast without an effect) and 11 and above.
      break;
  }
}

}  // namespace Wexo
