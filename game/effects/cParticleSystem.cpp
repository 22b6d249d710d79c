/*
 * Moves and draws particles held in a fixed pool. Init allocates the emitter and particle arrays,
 * and each particle slot then sits in one of two lists threaded through mNext: the live list,
 * linked both ways in order of birth, or the free list. TakeFreeParticle and Unlink carry slots
 * between them. Update ages and moves the live particles, frees the expired ones and then updates
 * the active emitters. Draw walks the same live list without changing it.
 */
#include "game/effects/cParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/effects/EmitterTemplate.h"
#include "game/effects/WrappingCounter.h"
#include "graphics/Color.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ImageTransform.h"
#include "graphics/IntConvert.h"
#include "graphics/Matrix3x3.h"
#include "graphics/Trig.h"

namespace Wexo {

namespace {

// A keyframe colour value times its factor, rounded; wild values are held to a byte.
int ColorByte(float value) {
  // The negated test also sends NaN to 0; written as value <= 0 it would let NaN through to the
  // integer conversion.
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return static_cast<int>(RoundHalfEven(value));
}

float Lerp(float from, float to, float f) { return from + f * (to - from); }

// One particle (or an emitter drawn with its own template) at its age over its life.
void DrawWithTemplate(Graphics* g, const EmitterTemplate& t, float x, float y, float angle,
                      float factorR, float factorG, float factorB, std::int32_t age,
                      std::int32_t life) {
  Image* image = t.mImage;
  // The divisions below need a life above 0.
  if (image == nullptr || life <= 0) return;
  const int rows = image->GetRows();
  if (rows < 1) return;

  // Multiplied in 64 bits before the division. With repeat 2, age 750 and life 1000 the ratio is
  // 1.5, so the cycle stands at 0.5, halfway through the second run of the keyframes.
  const std::int64_t repeatedAge = static_cast<std::int64_t>(t.mRepeat) * age;
  const float cycle =
      std::fmod(static_cast<float>(repeatedAge) / static_cast<float>(life), 1.0f);
  const float c = t.mCentre;
  const ParticleKeyframe* from = &t.mStart;
  const ParticleKeyframe* to = &t.mCentreKey;
  float f;
  // The cycle stays below 1, so a centre below it leaves 1 - c above 0. With centre 0.25 and cycle
  // 0.5, f is 0.25 / 0.75, a third of the way from the centre key to the finish.
  if (c < cycle) {
    from = &t.mCentreKey;
    to = &t.mFinish;
    f = (cycle - c) / (1 - c);
  } else {
    f = cycle / c;
  }
  const float scale = Lerp(from->mScale, to->mScale, f);
  const float rotation = Lerp(from->mRotation, to->mRotation, f);

  // Mode and tint are set anew for each particle, because neighbours in the live list may use
  // different templates.
  g->SetDrawMode((t.mFlags & kParticleAdditive) ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL);
  if (t.mFlags & kParticleTinted) {
    g->SetTintImages(true);
    g->SetColor(Color(ColorByte(Lerp(from->mR, to->mR, f) * factorR),
                      ColorByte(Lerp(from->mG, to->mG, f) * factorG),
                      ColorByte(Lerp(from->mB, to->mB, f) * factorB),
                      ColorByte(Lerp(from->mA, to->mA, f))));
  } else {
    g->SetTintImages(false);
  }

  const int width = image->GetWidth();
  const int height = image->GetHeight();
  const float a = angle + rotation;
  // No row is passed on this path, so the age does not choose a cel here. The rotation applies
  // whether or not kParticleRotated is set.
  if (t.mFlags & kParticleMatrix) {
    Matrix3x3 matrix;
    matrix.Translate(static_cast<float>(width) * t.mStretchX,
                     static_cast<float>(height) * t.mStretchY);
    matrix.Rotate(a);
    matrix.Scale(scale, scale);
    g->DrawWithMatrix(image, matrix, x, y);
    return;
  }
  // A 32-bit division where the product fits, which is always in practice: a 64-bit one costs
  // several times as much per particle.
  const std::int64_t product = static_cast<std::int64_t>(rows) * age;
  // With 8 rows, age 250 and life 1000 this gives 2000 / 1000, cel 2.
  const std::int64_t cel = product >= 0 && product <= INT32_MAX
                               ? static_cast<std::int32_t>(product) / life
                               : product / life;
  // At an age equal to the life the quotient is the row count itself. Update still keeps such a
  // particle alive, so it goes undrawn for that step.
  if (cel < 0 || cel >= rows) return;
  const int row = static_cast<int>(cel);
  const int celHeight = height / rows;
  if (t.mFlags & kParticleScaled) {
    ImageTransform transform;
    transform.Scale(scale, scale);
    if (t.mFlags & kParticleRotated) transform.Rotate(a);
    g->DrawTileWithTransform(image, row, transform, x, y);
    return;
  }
  // An odd width is halved downwards, 15 to 7, while the cel height keeps its half.
  const float left = x - static_cast<float>(width / 2);
  const float top = y - static_cast<float>(celHeight) * 0.5f;
  if (t.mFlags & kParticleRotated) {
    g->DrawTileRotated(image, row, left, top, a, width / 2, celHeight / 2);
  } else {
    g->DrawTileSubpixel(image, row, left, top);
  }
}

}  // namespace

cParticleSystem::~cParticleSystem() = default;

// Replaces both arrays, so pointers to earlier emitters or particles die here. Negative counts
// become 0. The lists are rebuilt last, since they point into the new particle array and depend on
// its count.
void cParticleSystem::Init(int emitterCount, int particleCount) {
  mEmitterCount = std::max(emitterCount, 0);
  mParticleCount = std::max(particleCount, 0);
  mEmitters = std::make_unique<ParticleEmitter[]>(static_cast<std::size_t>(mEmitterCount));
  mParticles = std::make_unique<Particle[]>(static_cast<std::size_t>(mParticleCount));
  // The emitters hold the address of this system, so it has to stay where it is while they are in
  // use.
  for (int i = 0; i < mEmitterCount; ++i) mEmitters[i].mOwnerSystem = this;
  mDrawOffsetX = 0;
  mDrawOffsetY = 0;
  ResetLists();
}

// Puts each slot on the free list whichever list held it before, without looking at the old links.
// That makes it fit both for fresh arrays and for a pool in use.
void cParticleSystem::ResetLists() {
  mLiveHead = nullptr;
  mLiveTail = nullptr;
  mLiveCount = 0;
  mFreeHead = nullptr;
  // Chained from the back, so the first free slot taken is index 0.
  for (int i = mParticleCount - 1; i >= 0; --i) {
    Particle& particle = mParticles[i];
    particle.mFlags = 0;
    particle.mPrev = nullptr;
    particle.mNext = mFreeHead;
    mFreeHead = &particle;
  }
}

void cParticleSystem::Clear() {
  for (int i = 0; i < mEmitterCount; ++i) mEmitters[i].mActive = false;
  ResetLists();
}

// Does not mark the emitter as active: two calls without an activation between them return the
// same one. When all are busy the first is returned although it is still running, so the caller
// takes it over.
ParticleEmitter* cParticleSystem::FindFreeEmitter() {
  if (mEmitterCount == 0) return nullptr;
  for (int i = 0; i < mEmitterCount; ++i) {
    if (!mEmitters[i].mActive) return &mEmitters[i];
  }
  return &mEmitters[0];
}

// Returns null once the pool is used up; no live particle is recycled. The slot is already on the
// live list when it is returned, so the caller must set mTemplate before the next Update or Draw,
// which dereference it unchecked.
Particle* cParticleSystem::TakeFreeParticle() {
  Particle* particle = mFreeHead;
  if (particle == nullptr) return nullptr;
  mFreeHead = particle->mNext;
  particle->mNext = nullptr;
  particle->mPrev = mLiveTail;
  if (mLiveTail != nullptr) {
    mLiveTail->mNext = particle;
  } else {
    mLiveHead = particle;
  }
  mLiveTail = particle;
  ++mLiveCount;
  return particle;
}

// The particle must be on the live list; a free one would damage both lists and the count. The
// slot goes to the front of the free list, so the last to die is the first to be reused.
void cParticleSystem::Unlink(Particle& particle) {
  if (particle.mPrev != nullptr) {
    particle.mPrev->mNext = particle.mNext;
  } else {
    mLiveHead = particle.mNext;
  }
  if (particle.mNext != nullptr) {
    particle.mNext->mPrev = particle.mPrev;
  } else {
    mLiveTail = particle.mPrev;
  }
  --mLiveCount;
  particle.mFlags = 0;
  particle.mPrev = nullptr;
  particle.mNext = mFreeHead;
  mFreeHead = &particle;
}

void cParticleSystem::Update() {
  for (Particle* particle = mLiveHead; particle != nullptr;) {
    Particle& p = *particle;
    // The successor is read first, because Unlink turns mNext into a free-list link.
    particle = p.mNext;
    p.mAge = AddWrapping(p.mAge, 10);
    // A life of 100 lasts through age 100; the step that reaches 110 ends it.
    if (p.mAge > p.mLife) {
      Unlink(p);
      continue;
    }
    p.mX += p.mVX;
    p.mY += p.mVY;
    const EmitterTemplate& t = *p.mTemplate;
    const std::uint16_t flags = p.mFlags;
    // A period not above 0 would divide by zero: no wobble then.
    if ((flags & kParticleWobble) && t.mWobblePeriod > 0) {
      // One period spans 1024 table steps: period 1000 at age 250 gives step 256, a quarter of the
      // way. The sine is added to the velocity, not to the position.
      const std::int64_t step = static_cast<std::int64_t>(p.mAge) * 1024 / t.mWobblePeriod;
      p.mVX += gSinTable[step & kTrigTableMask] * t.mWobbleAmplitude;
    }
    // y grows downwards, so a larger y lies below the floor. Putting the particle exactly on the
    // floor also keeps the strict kDiesBelow test further down from removing it.
    if ((flags & kParticleFloorBounce) && p.mY > t.mFloorY) {
      p.mVY = -p.mVY;
      p.mY = t.mFloorY;
    }
    // With both flags set this one wins and the test for falling below is skipped.
    if (flags & kParticleDiesAbove) {
      if (p.mY < t.mFloorY) {
        Unlink(p);
        continue;
      }
    } else if ((flags & kParticleDiesBelow) && p.mY > t.mFloorY) {
      Unlink(p);
      continue;
    }
    // Force first, then damping, and both show in the position from the next step on. From rest,
    // force 1 with damping 0.9 gives 0.9, then 1.71, and levels off near 9.
    p.mVX = (p.mVX + t.mForceX) * t.mDamping;
    p.mVY = (p.mVY + t.mForceY) * t.mDamping;
  }
  // Emitters come after the particles, so a particle taken from the pool here is not aged or moved
  // before the next call.
  for (int i = 0; i < mEmitterCount; ++i) {
    if (mEmitters[i].mActive) mEmitters[i].Update();
  }
}

void cParticleSystem::Draw(Graphics* g) const {
  if (g == nullptr) return;
  // Oldest first, so newer particles cover older ones, and the emitters drawn afterwards cover
  // both.
  for (const Particle* p = mLiveHead; p != nullptr; p = p->mNext) {
    DrawWithTemplate(g, *p->mTemplate, p->mX + mDrawOffsetX, p->mY + mDrawOffsetY, p->mAngle,
                     p->mColorR, p->mColorG, p->mColorB, p->mAge, p->mLife);
  }
  for (int i = 0; i < mEmitterCount; ++i) {
    const ParticleEmitter& e = mEmitters[i];
    if (!e.mActive || e.mOwnTemplate == nullptr || e.mAge < 0 || e.mAge < e.mStartDelay) continue;
    // Its duration stands in for a life; without a positive one there is no cycle to draw.
    if (e.mDuration <= 0) continue;
    DrawWithTemplate(g, *e.mOwnTemplate, e.mX + mDrawOffsetX, e.mY + mDrawOffsetY, 0, e.mColorR,
                     e.mColorG, e.mColorB, e.mAge, e.mDuration);
  }
  // DrawWithTemplate leaves its last mode and tint set, so both are put back for whatever is drawn
  // next.
  g->SetDrawMode(DRAWMODE_NORMAL);
  g->SetTintImages(false);
}

}  // namespace Wexo
