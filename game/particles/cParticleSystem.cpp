#include "game/particles/cParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/particles/EmitterTemplate.h"
#include "game/particles/WrappingCounter.h"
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

constexpr std::uint16_t kSteppedMotion =
    kParticleWobble | kParticleFloorBounce | kParticleDiesAbove | kParticleDiesBelow;

// A keyframe colour value times its factor, rounded; wild values are held to a byte.
int ColorByte(float value) {
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return static_cast<int>(RoundHalfEven(value));
}

float Lerp(float from, float to, float f) { return from + f * (to - from); }

// What drawing needs of a template that does not depend on the particle, looked up once per
// run of particles sharing the template (bursts spawn runs of one template) instead of once
// per particle. Every value is computed as the per-particle code computed it, so the paints
// keep their bits.
struct PreparedTemplate {
  const EmitterTemplate* t = nullptr;
  Image* image = nullptr;  // null when the template draws nothing
  int rows = 0;
  int halfWidth = 0;
  int halfCelHeight = 0;
  float left = 0;        // subtracted from x for the tile paths
  float top = 0;         // subtracted from y for the tile paths
  float matrixX = 0;     // the matrix path's translation
  float matrixY = 0;
  float lateSpan = 0;    // 1 - centre
  int drawMode = DRAWMODE_NORMAL;

  void Prepare(const EmitterTemplate& from) {
    t = &from;
    image = from.mImage;
    if (image == nullptr) return;
    rows = image->GetRows();
    if (rows < 1) {
      image = nullptr;
      return;
    }
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    const int celHeight = height / rows;
    halfWidth = width / 2;
    halfCelHeight = celHeight / 2;
    left = static_cast<float>(halfWidth);
    top = static_cast<float>(celHeight) * 0.5f;
    matrixX = static_cast<float>(width) * from.mStretchX;
    matrixY = static_cast<float>(height) * from.mStretchY;
    lateSpan = 1 - from.mCentre;
    drawMode = (from.mFlags & kParticleAdditive) ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL;
  }
};

// The fraction of a cycle count, as std::fmod(value, 1) gives it. Below 2^23 the whole part
// converts to an integer and back exactly, and the subtraction is exact too, for a fraction of
// the library call's cost; negative values (their zeros keep the sign), infinities and NaN
// keep the call.
float CycleFraction(float value) {
  if (value >= 0 && value < 8388608.0f) {
    return value - static_cast<float>(static_cast<std::int32_t>(value));
  }
  return std::fmod(value, 1.0f);
}

// One particle (or an emitter drawn with its own template) at its age over its life.
void DrawWithTemplate(Graphics* g, const PreparedTemplate& p, float x, float y, float angle,
                      float factorR, float factorG, float factorB, std::int32_t age,
                      std::int32_t life) {
  Image* image = p.image;
  if (image == nullptr || life <= 0) return;
  const EmitterTemplate& t = *p.t;
  const int rows = p.rows;

  const std::int64_t repeatedAge = static_cast<std::int64_t>(t.mRepeat) * age;
  const float cycle = CycleFraction(static_cast<float>(repeatedAge) / static_cast<float>(life));
  const float c = t.mCentre;
  const ParticleKeyframe* from = &t.mStart;
  const ParticleKeyframe* to = &t.mCentreKey;
  float f;
  if (c < cycle) {
    from = &t.mCentreKey;
    to = &t.mFinish;
    f = (cycle - c) / p.lateSpan;
  } else {
    f = cycle / c;
  }
  const float scale = Lerp(from->mScale, to->mScale, f);
  const float rotation = Lerp(from->mRotation, to->mRotation, f);

  g->SetDrawMode(p.drawMode);
  if (t.mFlags & kParticleTinted) {
    g->SetTintImages(true);
    g->SetColor(Color(ColorByte(Lerp(from->mR, to->mR, f) * factorR),
                      ColorByte(Lerp(from->mG, to->mG, f) * factorG),
                      ColorByte(Lerp(from->mB, to->mB, f) * factorB),
                      ColorByte(Lerp(from->mA, to->mA, f))));
  } else {
    g->SetTintImages(false);
  }

  const float a = angle + rotation;
  if (t.mFlags & kParticleMatrix) {
    Matrix3x3 matrix;
    matrix.Translate(p.matrixX, p.matrixY);
    matrix.Rotate(a);
    matrix.Scale(scale, scale);
    g->DrawWithMatrix(image, matrix, x, y);
    return;
  }
  // A 32-bit division where the product fits, which is always in practice: a 64-bit one costs
  // several times as much per particle.
  const std::int64_t product = static_cast<std::int64_t>(rows) * age;
  const std::int64_t cel = product >= 0 && product <= INT32_MAX
                               ? static_cast<std::int32_t>(product) / life
                               : product / life;
  if (cel < 0 || cel >= rows) return;
  const int row = static_cast<int>(cel);
  if (t.mFlags & kParticleScaled) {
    ImageTransform transform;
    transform.Scale(scale, scale);
    if (t.mFlags & kParticleRotated) transform.Rotate(a);
    g->DrawTileWithTransform(image, row, transform, x, y);
    return;
  }
  const float left = x - p.left;
  const float top = y - p.top;
  if (t.mFlags & kParticleRotated) {
    g->DrawTileRotated(image, row, left, top, a, p.halfWidth, p.halfCelHeight);
  } else {
    g->DrawTileSubpixel(image, row, left, top);
  }
}

}  // namespace

cParticleSystem::~cParticleSystem() = default;

void cParticleSystem::Init(int emitterCount, int particleCount) {
  emitterCount = std::max(emitterCount, 0);
  particleCount = std::max(particleCount, 0);
  // A level reset re-inits with the same counts on every load: arrays of that size keep their
  // memory, and only the slots used since the last Init are filled back to their constructed
  // state; the rest were left that way and never handed out since.
  if (mEmitters && emitterCount == mEmitterCount) {
    std::fill_n(mEmitters.get(), mTouchedEmitters, ParticleEmitter());
  } else {
    mEmitterCount = emitterCount;
    mEmitters = std::make_unique<ParticleEmitter[]>(static_cast<std::size_t>(mEmitterCount));
    mTouchedEmitters = mEmitterCount;
  }
  for (int i = 0; i < mTouchedEmitters; ++i) mEmitters[i].mOwnerSystem = this;
  mTouchedEmitters = 0;
  if (mParticles && particleCount == mParticleCount) {
    std::fill_n(mParticles.get(), mTouchedParticles, Particle());
  } else {
    mParticleCount = particleCount;
    mParticles = std::make_unique<Particle[]>(static_cast<std::size_t>(mParticleCount));
    mTouchedParticles = mParticleCount;
  }
  mDrawOffsetX = 0;
  mDrawOffsetY = 0;
  mLiveHead = nullptr;
  mLiveTail = nullptr;
  mLiveCount = 0;
  // The free chain in index order, as ResetLists makes it: the untouched tail is still chained.
  for (int i = 0; i < mTouchedParticles; ++i) {
    Particle& particle = mParticles[i];
    particle.mPrev = nullptr;
    particle.mNext = i + 1 < mParticleCount ? &mParticles[i + 1] : nullptr;
  }
  mFreeHead = mParticleCount > 0 ? &mParticles[0] : nullptr;
  mTouchedParticles = 0;
}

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

ParticleEmitter* cParticleSystem::FindFreeEmitter() {
  if (mEmitterCount == 0) return nullptr;
  for (int i = 0; i < mEmitterCount; ++i) {
    if (!mEmitters[i].mActive) {
      TouchEmitter(i);
      return &mEmitters[i];
    }
  }
  TouchEmitter(0);
  return &mEmitters[0];
}

Particle* cParticleSystem::TakeFreeParticle() {
  Particle* particle = mFreeHead;
  if (particle == nullptr) return nullptr;
  mTouchedParticles = std::max(mTouchedParticles, static_cast<int>(particle - mParticles.get()) + 1);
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
    particle = p.mNext;
    p.mAge = AddWrapping(p.mAge, 10);
    if (p.mAge > p.mLife) {
      Unlink(p);
      continue;
    }
    p.mX += p.mVX;
    p.mY += p.mVY;
    const EmitterTemplate& t = *p.mTemplate;
    const std::uint16_t flags = p.mFlags;
    // Most particles neither wobble, bounce nor die at the floor line: one test passes them by.
    if (flags & kSteppedMotion) {
      // A period not above 0 would divide by zero: no wobble then.
      if ((flags & kParticleWobble) && t.mWobblePeriod > 0) {
        const std::int64_t step = static_cast<std::int64_t>(p.mAge) * 1024 / t.mWobblePeriod;
        p.mVX += gSinTable[step & kTrigTableMask] * t.mWobbleAmplitude;
      }
      if ((flags & kParticleFloorBounce) && p.mY > t.mFloorY) {
        p.mVY = -p.mVY;
        p.mY = t.mFloorY;
      }
      if (flags & kParticleDiesAbove) {
        if (p.mY < t.mFloorY) {
          Unlink(p);
          continue;
        }
      } else if ((flags & kParticleDiesBelow) && p.mY > t.mFloorY) {
        Unlink(p);
        continue;
      }
    }
    p.mVX = (p.mVX + t.mForceX) * t.mDamping;
    p.mVY = (p.mVY + t.mForceY) * t.mDamping;
  }
  for (int i = 0; i < mEmitterCount; ++i) {
    if (mEmitters[i].mActive) mEmitters[i].Update();
  }
}

void cParticleSystem::Draw(Graphics* g) const {
  if (g == nullptr) return;
  PreparedTemplate prepared;
  // Read before the paints: the compiler cannot know they leave the system alone, and would
  // load the offsets and the next link again after each.
  const float offsetX = mDrawOffsetX;
  const float offsetY = mDrawOffsetY;
  for (const Particle* p = mLiveHead; p != nullptr;) {
    const Particle* next = p->mNext;
    if (p->mTemplate != prepared.t) prepared.Prepare(*p->mTemplate);
    DrawWithTemplate(g, prepared, p->mX + offsetX, p->mY + offsetY, p->mAngle, p->mColorR,
                     p->mColorG, p->mColorB, p->mAge, p->mLife);
    p = next;
  }
  for (int i = 0; i < mEmitterCount; ++i) {
    const ParticleEmitter& e = mEmitters[i];
    if (!e.mActive || e.mOwnTemplate == nullptr || e.mAge < 0 || e.mAge < e.mStartDelay) continue;
    // Its duration stands in for a life; without a positive one there is no cycle to draw.
    if (e.mDuration <= 0) continue;
    if (e.mOwnTemplate != prepared.t) prepared.Prepare(*e.mOwnTemplate);
    DrawWithTemplate(g, prepared, e.mX + mDrawOffsetX, e.mY + mDrawOffsetY, 0, e.mColorR,
                     e.mColorG, e.mColorB, e.mAge, e.mDuration);
  }
  g->SetDrawMode(DRAWMODE_NORMAL);
  g->SetTintImages(false);
}

}  // namespace Wexo
