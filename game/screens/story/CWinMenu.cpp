/*
 * Runs a repeating firework behind the layout's button. Update counts down to the next salvo,
 * fades the flash sprite and watches the rockets in mRockets; LaunchRockets spreads a salvo over
 * angles and delays, LaunchRocket starts three trail emitters for each rocket, and Explode
 * replaces a falling one with sparks, a ring and a flash. The emitters belong to the particle
 * system of a layout object, and this screen keeps borrowed pointers to them.
 */
#include "game/screens/story/CWinMenu.h"

#include <cmath>

#include "base/MersenneTwister.h"
#include "game/core/GameRandom.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/ParticleEmitter.h"
#include "game/particles/cParticleSystem.h"
#include "game/player/HighScores.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/sSprite.h"
#include "game/screens/menus/CDialogHighscore.h"
#include "game/screens/sprites/cParticleInterface.h"

namespace Wexo {

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kColourCount = 6;
constexpr int kFireworkColours[kColourCount][3] = {
    {255, 100, 100}, {100, 255, 100}, {100, 100, 255},
    {255, 200, 0},   {100, 200, 255}, {200, 100, 255},
};
constexpr int kRocketTemplate = 51;
constexpr int kTrailTemplate = 52;
constexpr int kRingTemplate = 57;
constexpr int kSparkTemplate = 58;
constexpr int kFlashTemplate = 59;
constexpr std::int32_t kSalvoUpdates = 150;
constexpr std::int32_t kFlashMax = 50;
constexpr std::int32_t kFlashPerBurst = 20;
// A rocket falling faster than this (pixels per tick) has passed the top of its climb.
constexpr float kBurstFallSpeed = 1.5f;

struct ColourFactors {
  float r, g, b;
};

// Scales a colour to factors of 0 to 1: index 3, {255, 200, 0}, gives 1, 0.784 and 0. The index
// must be 0 to 5, as nothing checks it here.
ColourFactors Factors(int colour) {
  const int* c = kFireworkColours[colour];
  return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f};
}

void SetColour(ParticleEmitter& emitter, const ColourFactors& c) {
  emitter.mColorR = c.r;
  emitter.mColorG = c.g;
  emitter.mColorB = c.b;
}

// A started emitter of the system; null when the system has none or the template is missing.
ParticleEmitter* StartEmitter(cParticleSystem& system, std::int32_t duration,
                              const EmitterArea& position, const EmitterArea& velocity,
                              float rate, int templ, std::int32_t life, std::int32_t lifeSpread,
                              std::int32_t delay) {
  const EmitterTemplate* t = EmitterTemplateTable[templ];
  if (t == nullptr) return nullptr;
  ParticleEmitter* emitter = system.FindFreeEmitter();
  if (emitter == nullptr) return nullptr;
  emitter->Start(duration, position, velocity, rate, t, life, lifeSpread, delay);
  return emitter;
}

}  // namespace

CWinMenu::CWinMenu(const std::string& layout) : CBaseMenu(layout) {
  // The cast gives null for a missing object and for one of another class. mFirework then stays
  // null and the launch methods return at once, so mRockets stays empty.
  if (auto* host = dynamic_cast<cParticleInterface*>(FindObject("firework", mObjects))) {
    mFirework = &host->mSystem;
  }
  mFlashSprite = dynamic_cast<sSprite*>(FindObject("sprAddPlane", mObjects));
}

void CWinMenu::Update() {
  if (mSalvoCountdown == 0) {
    // The product is shifted before 2 is added: a draw of 16383 gives 32766 >> 15 = 0 and so 2
    // rockets, a draw of 16384 gives 1 and so 3. The first salvo leaves on the first update; later
    // ones follow every 151 updates, 150 to count down and one to launch.
    LaunchRockets((2 * gGameRandom.Next() >> 15) + 2);
    mSalvoCountdown = kSalvoUpdates;
  } else {
    --mSalvoCountdown;
  }

  std::int32_t alpha = 0;
  if (mFlash > 0) {
    --mFlash;
    // The flash is read before the bursts below raise it, so a burst shows from the next update
    // on: 20 drops to 19, which gives 19 * 255 / 50 = 96.
    alpha = mFlash * 255 / kFlashMax;
  }
  // Without the sprite the flash still counts down; nothing shows it.
  if (mFlashSprite != nullptr) mFlashSprite->mColor.mAlpha = alpha;

  for (std::size_t i = 0; i < mRockets.size();) {
    FireworkRocket& rocket = mRockets[i];
    ParticleEmitter& emitter = *rocket.emitter;
    if (emitter.mVY > kBurstFallSpeed) {
      if (rocket.part == 0) {
        Explode(rocket.colour, FPoint{emitter.mPositionArea.mP[0], emitter.mPositionArea.mP[1]});
      }
      emitter.mActive = false;
      // The next rocket moves into index i, so i advances only when nothing was erased. The entry
      // leaves the list together with the stop of its emitter, so a stopped rocket is not looked
      // at again.
      mRockets.erase(mRockets.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }

  CBaseMenu::Update();
}

void CWinMenu::LaunchRockets(int count) {
  if (mFirework == nullptr || count <= 0) return;
  // The tilt starts at 18 degrees and shrinks by an equal step, with the side alternating. Three
  // rockets lean 18 degrees left, 12 right and 6 left, with delays of 0, 166 and 332.
  const float step = 0.31415927f / static_cast<float>(count);
  float tilt = 0.31415927f;
  int delay = 0;
  for (int i = 0; i < count; ++i) {
    // Screen angles grow downwards: -pi/2 is straight up.
    const float angle = (i & 1) != 0 ? tilt - kPi / 2 : -kPi / 2 - tilt;
    const int colour = gGlobalRandom.NextBelow(kColourCount);
    LaunchRocket(FPoint{450, 350}, colour, angle, delay);
    tilt -= step;
    delay += 500 / count;
  }
}

void CWinMenu::LaunchRocket(const FPoint& start, int colour, float angle, int delay) {
  if (mFirework == nullptr) return;
  const ColourFactors c = Factors(colour);
  // The three parts leave 0.0079 radians apart and each draws its own speed from 5 upwards, so
  // they climb as a loose bundle.
  float a = angle - 0.0117809735f;
  for (int part = 0; part < 3; ++part) {
    const float speed = 5 + 0.2f * static_cast<float>(gGameRandom.Next()) / 32767;
    EmitterArea position;
    position.mKind = kAreaTrail;
    position.mP[0] = start.mX;
    position.mP[1] = start.mY;
    EmitterArea velocity;
    velocity.SetRing(0, 0, 0.5f, 0, 1, 1);
    ParticleEmitter* emitter = StartEmitter(*mFirework, -1, position, velocity, 50,
                                            kTrailTemplate, 500, 500, delay);
    if (emitter != nullptr) {
      emitter->mRotationBase = 0;
      emitter->mRotationRange = 6.2831855f;
      emitter->mVX = std::cos(a) * speed;
      emitter->mVY = std::sin(a) * speed;
      emitter->mDamping = 1;
      emitter->mForceX = 0;
      emitter->mForceY = 0.05f;
      emitter->mVelocityInheritance = 0.7f;
      emitter->mOwnTemplate = EmitterTemplateTable[kRocketTemplate];
      SetColour(*emitter, c);
      emitter->mColorSpreadR = -0.3f;
      emitter->mColorSpreadG = -0.3f;
      emitter->mColorSpreadB = -0.3f;
      // A part that got no emitter is not listed. If that is part 0, the other two still climb and
      // are stopped when they fall, but there is no burst.
      mRockets.push_back({colour, part, emitter});
    }
    a += 0.007853982f;
  }
}

void CWinMenu::Explode(int colour, const FPoint& p) {
  if (mFirework == nullptr) return;
  const ColourFactors c = Factors(colour);
  // A random turn of the whole star, in steps of a ten-thousandth of a circle. The 16 sparks then
  // stand 22.5 degrees apart and fly outwards from a circle of radius 8.
  const float start = static_cast<float>(gGlobalRandom.NextBelow(10000)) / 10000 * 2 * kPi;
  FPoint q = p;
  for (int k = 0; k < 16; ++k) {
    const float angle = start + static_cast<float>(k) * 0.39269909f;
    q = FPoint{p.mX + 8 * std::cos(angle), p.mY + 8 * std::sin(angle)};
    EmitterArea position;
    position.SetRing(q.mX, q.mY, 1, 0, 1, 1);
    EmitterArea velocity;
    velocity.SetRing(0, -1, 0.7f, 0, 1, 1);
    if (ParticleEmitter* e = StartEmitter(*mFirework, 300, position, velocity, 50,
                                          kSparkTemplate, 700, 200, 0)) {
      e->mVX = 5 * std::cos(angle);
      e->mVY = 5 * std::sin(angle);
      e->mDamping = 1;
      e->mForceX = 0;
      e->mForceY = 0;
      SetColour(*e, c);
    }
  }
  EmitterArea radial;
  radial.SetRadial(q.mX, q.mY, 1, 0, 0.2f, 1, 0, 6.28f);
  EmitterArea up;
  up.SetPoint(0, -1);
  if (ParticleEmitter* e =
          StartEmitter(*mFirework, 300, radial, up, 200, kRingTemplate, 700, 200, 0)) {
    SetColour(*e, c);
  }
  EmitterArea at;
  at.SetPoint(q.mX, q.mY);
  EmitterArea still;
  still.SetPoint(0, 0);
  if (ParticleEmitter* e = StartEmitter(*mFirework, 0, at, still, 1, kFlashTemplate, 150, 0, 0)) {
    SetColour(*e, c);
  }
  // Bursts close together add up to the cap: 20, 40, then 50 instead of 60. The cap keeps the
  // alpha computed in Update within 255.
  mFlash = mFlash + kFlashPerBurst > kFlashMax ? kFlashMax : mFlash + kFlashPerBurst;
}

void CWinMenu::OnClick(std::string name) {
  if (name != "btnContinue") return;
  OpenHighScoreDialog(SubmitHighScore(), true);
}

}  // namespace Wexo
