// The particle engine played from a byte script (tests/support/game/ParticleScript.h): systems
// of small sizes, emitters started with any areas and numbers, field writes on emitters and
// templates, ticks, draws into a destination that only counts, clears and explosions. After
// every step the live list must hold every live particle exactly once, head to tail and back,
// and no free one.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/MersenneTwister.h"
#include "game/effects/Explosions.h"
#include "game/particles/EmitterArea.h"
#include "game/particles/EmitterTemplate.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/ParticleEmitter.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/cInstance.h"
#include "game/world/cProto.h"
#include "graphics/Graphics.h"
#include "graphics/Trig.h"
#include "tests/support/game/CountingImage.h"
#include "tests/support/game/ParticleScript.h"

namespace {

using namespace Wexo;
using testing::ParticleScriptReader;

// Turns the input into calls on one particle system and on one emitter held outside it, with list
// checks between them. The entry function builds templates, images and an object, then reads an
// operation byte per step and whatever values that operation takes. StartFrom, WriteEmitterField
// and WriteTemplateField apply those values, and CheckLiveList runs after each step. The templates
// share one image, so a write to it reaches them together. A broken condition traps on the spot.
void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Marks each particle met on the walk by its index from particle 0. A second visit traps, so a
// looped list cannot keep the walk going forever. The index is checked before it is used on the
// marks.
void CheckLiveList(cParticleSystem& system) {
  static std::vector<std::uint8_t> seen;
  const int count = system.GetParticleCount();
  seen.assign(static_cast<std::size_t>(count), 0);
  const Particle* previous = nullptr;
  int live = 0;
  for (const Particle* p = system.GetLiveHead(); p != nullptr; p = p->mNext) {
    const std::ptrdiff_t index = p - system.GetParticle(0);
    Check(index >= 0 && index < count);
    Check(seen[index] == 0);
    seen[index] = 1;
    Check(p->mPrev == previous);
    Check(p->mFlags != 0);
    Check(p->mTemplate != nullptr);
    previous = p;
    ++live;
  }
  Check(system.GetLiveTail() == previous);
  Check(live == system.GetLiveCount());
  // The walk sees only linked particles. This pass over the whole pool finds a live one that is
  // missing from the list.
  for (int i = 0; i < count; ++i) Check((system.GetParticle(i)->mFlags != 0) == (seen[i] != 0));
}

EmitterArea ReadArea(ParticleScriptReader& in) {
  EmitterArea area;
  area.mKind = in.I32();
  for (float& p : area.mP) p = in.F32();
  return area;
}

// An index past the templates gives null, so scripts also try a missing template.
const EmitterTemplate* TemplateOf(EmitterTemplate* templates, std::uint8_t index) {
  return index < testing::kScriptTemplates ? &templates[index] : nullptr;
}

// Values are read into locals because C++ leaves the order of argument evaluation open. Only the
// last read sits in the call itself.
void StartFrom(ParticleScriptReader& in, ParticleEmitter& emitter, EmitterTemplate* templates) {
  const std::int32_t duration = in.I32();
  const EmitterArea position = ReadArea(in);
  const EmitterArea velocity = ReadArea(in);
  const float rate = in.F32();
  const EmitterTemplate* templ = TemplateOf(templates, in.U8());
  const std::int32_t life = in.I32();
  const std::int32_t spread = in.I32();
  emitter.Start(duration, position, velocity, rate, templ, life, spread, in.I32());
}

void WriteEmitterField(ParticleEmitter& e, std::uint8_t field, float value,
                       EmitterTemplate* templates) {
  // Static because the emitter keeps a pointer to it after this function returns.
  static const FPoint kList[3] = {{1, 2}, {-3, 4}, {5, -6}};
  // Converting NaN or an out-of-range float to an integer is undefined. NaN fails both comparisons
  // and becomes 0, as does 2e9, while 7.9 becomes 7.
  const auto whole = static_cast<std::int32_t>(value > -1e9f && value < 1e9f ? value : 0);
  switch (field % 16) {
    case 0: e.mVX = value; break;
    case 1: e.mVY = value; break;
    case 2: e.mForceX = value; break;
    case 3: e.mDamping = value; break;
    case 4: e.mSpawnOffsetX = value; break;
    case 5: e.mColorSpreadR = value; break;
    case 6: e.mColorR = value; break;
    // The engine cannot know a list's length: counts stay within it, or are not above 0.
    case 7: e.mOffsets = kList; e.mOffsetCount = whole % 4; break;
    // The remainder keeps its sign: 7 gives 3, the full list, and -5 gives -1.
    case 8: e.mDirections = kList; e.mDirectionCount = whole % 4; break;
    case 9: e.mSpeedSpread = value; break;
    case 10: e.mRotationRange = value; break;
    case 11: e.mVelocityInheritance = value; break;
    case 12: e.mOwnTemplate = TemplateOf(templates, static_cast<std::uint8_t>(whole)); break;
    case 13: e.mAge = whole; break;
    case 14: e.mTemplateCount = whole; break;
    default: e.mActive = whole != 0; break;
  }
}

void WriteTemplateField(EmitterTemplate& t, Image& image, std::uint8_t field, float value) {
  const auto whole = static_cast<std::int32_t>(value > -1e9f && value < 1e9f ? value : 0);
  ParticleKeyframe* keys[3] = {&t.mStart, &t.mCentreKey, &t.mFinish};
  // The unsigned cast keeps the index in 0 to 2 for negative values. The value written also picks
  // the key: 4.0 goes to mCentreKey, 0.5 to mStart.
  ParticleKeyframe& key = *keys[static_cast<std::uint32_t>(whole) % 3];
  switch (field % 12) {
    case 0: t.mFlags = static_cast<std::uint16_t>(whole); break;
    // Runs Init again with the template's current fields, changing only the sixth argument.
    case 1: t.Init(&image, t.mForceX, t.mForceY, t.mFlags, t.mDamping, value, t.mRepeat); break;
    case 2: t.mRepeat = whole; break;
    case 3: t.mStretchX = value; break;
    case 4: key.mScale = value; break;
    case 5: key.mA = value; break;
    case 6: key.mRotation = value; break;
    case 7: t.mFloorY = value; break;
    case 8: t.mWobblePeriod = whole; break;
    case 9: t.mWobbleAmplitude = value; break;
    case 10: image.SetRows(whole); break;
    // Fractions such as 0.5 truncate to 0 and so also remove the image.
    default: t.mImage = whole == 0 ? nullptr : &image; break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Runs once per process. The table keeps pointers to the template, so that and its image must be
  // static.
  static bool ready = [] {
    InitTrigTables();
    // The explosions' slots, all drawing one template.
    static EmitterTemplate shared;
    static testing::CountingImage sharedImage(8, 8);
    shared.Init(&sharedImage, 0, 0.1f, 0x1f, 0.98f, 0.3f, 1);
    for (EmitterTemplate*& slot : EmitterTemplateTable) slot = &shared;
    return true;
  }();
  (void)ready;
  // Seeded afresh for each input, so the same bytes replay the same run.
  SeedGlobalRandom(4357);

  // Locals are destroyed in reverse order, so the system goes before the templates and image its
  // particles refer to.
  testing::CountingImage image(16, 32);
  image.SetRows(2);
  EmitterTemplate templates[testing::kScriptTemplates];
  const std::uint16_t flags[testing::kScriptTemplates] = {0x01, 0x1f, 0x2d9, 0x1843};
  for (int i = 0; i < testing::kScriptTemplates; ++i) {
    templates[i].Init(&image, 0, 0.05f, flags[i], 0.99f, 0.3f, 1 + i);
  }
  testing::CountingImage screen(320, 240);
  Graphics graphics(&screen);
  cParticleSystem system;
  system.Init(4, 64);
  ParticleEmitter embedded;
  embedded.mOwnerSystem = &system;
  cProto proto;
  cInstance object;
  object.Setup(nullptr, &proto);

  ParticleScriptReader in(data, size);
  for (int step = 0; step < 256 && !in.AtEnd(); ++step) {
    const std::uint8_t op = in.U8() % testing::kOpCount;
    switch (op) {
      case testing::kOpInit: {
        const int emitters = in.U8() % 16;
        // The first count is 0 to 15. With no emitters the remainder by GetEmitterCount would
        // divide by zero, hence the checks in the operations below.
        system.Init(emitters, in.U8());
        break;
      }
      case testing::kOpStart: {
        const std::uint8_t index = in.U8();
        // Without emitters the start values stay unread and serve as the next steps. The field
        // operation reads its values first either way.
        if (system.GetEmitterCount() > 0) {
          StartFrom(in, *system.GetEmitter(index % system.GetEmitterCount()), templates);
        }
        break;
      }
      case testing::kOpAddTemplate: {
        const std::uint8_t index = in.U8();
        const EmitterTemplate* templ = TemplateOf(templates, in.U8());
        if (system.GetEmitterCount() > 0) {
          system.GetEmitter(index % system.GetEmitterCount())->AddTemplate(templ);
        }
        break;
      }
      case testing::kOpEmitterField: {
        const std::uint8_t index = in.U8();
        const std::uint8_t field = in.U8();
        const float value = in.F32();
        if (system.GetEmitterCount() > 0) {
          WriteEmitterField(*system.GetEmitter(index % system.GetEmitterCount()), field, value,
                            templates);
        }
        break;
      }
      case testing::kOpUpdate:
        // Counts down through 0, so a byte of 0 still gives one update and 31 gives 32.
        for (int tick = in.U8() % 32; tick >= 0; --tick) system.Update();
        break;
      case testing::kOpDraw:
        // Shifts drawing by -3 to 3: step 10 gives 3 - 3 = 0.
        system.mDrawOffsetX = static_cast<float>(step % 7) - 3;
        system.Draw(&graphics);
        break;
      case testing::kOpClear:
        system.Clear();
        break;
      case testing::kOpExplosion: {
        const std::int32_t kind = in.I32();
        object.mX = in.F32();
        object.mY = in.F32();
        object.mBoxX = in.F32();
        object.mBoxY = in.F32();
        object.mBoxW = in.F32();
        object.mBoxH = in.F32();
        SpawnExplosion(kind, &object, &system);
        break;
      }
      case testing::kOpTemplateField: {
        const std::uint8_t index = in.U8() % testing::kScriptTemplates;
        const std::uint8_t field = in.U8();
        WriteTemplateField(templates[index], image, field, in.F32());
        break;
      }
      case testing::kOpEmbedded:
        StartFrom(in, embedded, templates);
        break;
      default:
        // The outside emitter is not one of those GetEmitter returns, so this operation ticks it
        // directly.
        embedded.Update();
        break;
    }
    CheckLiveList(system);
  }
  // Draws whatever the script left alive, even if it never asked for a draw.
  system.Draw(&graphics);
  return 0;
}
