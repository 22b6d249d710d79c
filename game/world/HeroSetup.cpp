// The hero's construction, resources, Init and Reset, and its mouse steering.

#include <cmath>

#include "game/core/IniReader.h"
#include "game/core/TextureCache.h"
#include "game/particles/EmitterSlots.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "graphics/IntConvert.h"
#include "widgets/AppLink.h"

namespace Wexo {

// Builds the hero and brings it to its starting state, then turns pointer positions into steering.
// Init has to come before Reset: it records the start position and loads the animations and
// sounds, and Reset puts the hero back at that position and chooses between swimming and standing
// there. Reset also clears the holds on ropes, pads and cannons. Pointer events go through
// OnMouse, which measures them against the hero's box on the screen and writes the steering, aim
// and angle fields that the holding code reads.
std::uint8_t CheatInvulnerable = 0;

namespace {

// The animation sections in the order they are read: a later descriptor of the same image sets
// the image's row count.
constexpr struct {
  const char* mSection;
  // The slot in mAnims, kept apart from the row's place in the table, so the reading order can
  // change without renumbering animations.
  int mIndex;
} kAnimSections[cHero::kAnimCount] = {
    {"run", cHero::kAnimRun},           {"stand", cHero::kAnimStand},
    {"walk", cHero::kAnimWalk},         {"crouch", cHero::kAnimCrouch},
    {"brake", cHero::kAnimBrake},       {"jump_up", cHero::kAnimJumpUp},
    {"jump_down", cHero::kAnimJumpDown}, {"jump_double", cHero::kAnimJumpDouble},
    {"idle2", cHero::kAnimIdle2},       {"idle3", cHero::kAnimIdle3},
    {"idle3_in", cHero::kAnimIdle3In},  {"swim", cHero::kAnimSwim},
    {"swim_idle", cHero::kAnimSwimIdle}, {"swim_idle_in", cHero::kAnimSwimIdleIn},
    {"tunnel", cHero::kAnimTunnel},     {"tunnel_in", cHero::kAnimTunnelIn},
    {"kick", cHero::kAnimKick},         {"damage", cHero::kAnimDamage},
    {"die", cHero::kAnimDie},           {"win", cHero::kAnimWin},
    {"stair", cHero::kAnimStair},       {"h_rope", cHero::kAnimHRope},
    {"v_rope", cHero::kAnimVRope},      {"d_rope", cHero::kAnimDRope},
};

// Matched by position: name k fills mSounds[k], so a new name must stand at the index of its
// kSound constant.
constexpr const char* kSoundSections[cHero::kSoundCount] = {
    "snd_run", "snd_walk", "snd_crouch", "snd_stair", "snd_rope", "snd_swim", "snd_clime", "snd_air_warning"};

constexpr std::uint16_t kHeroTouchMask = 0xffff;
constexpr std::uint16_t kHeroSolidMask = 0x0b72;
constexpr std::uint32_t kFirstIdleDelay = 2000;
// Beyond this a screen coordinate is no longer a place on any screen.
constexpr double kScreenLimit = 1e9;

// A slot outside the table gives null instead of reading past its end.
const EmitterTemplate* Template(int slot) {
  return slot >= 0 && slot < kEmitterTemplateCount ? EmitterTemplateTable[slot] : nullptr;
}

Image* CachedImage(const char* name) {
  TextureCacheEntry* entry = gTextureCache != nullptr ? gTextureCache->GetImage(name, false) : nullptr;
  return entry != nullptr ? entry->mImage : nullptr;
}

// The clamp comes before the cast because converting an out-of-range value to int is undefined.
// fmin returns its other operand for a NaN, so a NaN ends up at kScreenLimit.
int RoundScreen(float value) {
  return static_cast<int>(RoundHalfEven(std::fmax(std::fmin(static_cast<double>(value), kScreenLimit), -kScreenLimit)));
}

// The profile byte's group of ground dust: 1 and 2 the second, 3 the third, others the first.
int DustGroup(std::uint8_t profile) {
  if (profile == 1 || profile == 2) return 1;
  return profile == 3 ? 2 : 0;
}

}  // namespace

// The table holds three slots per dust group, so `which` must be 0 to 2: profile 3 with `which` 2
// reads entry 2 * 3 + 2 = 8. Without a level or its owner the profile counts as 0, the first
// group.
int GroundDustSlot(const cLevel* level, int which) {
  const std::uint8_t profile = level != nullptr && level->mOwner != nullptr ? level->mOwner->mProfileByte : 0;
  return GroundDustTemplates[DustGroup(profile) * 3 + which];
}

cHero::cHero() {
  mWeight = 2.0f;
  mRestitution = 0;
  mFriction = 0;
  mBoxFollowsScale = false;
  // Resets the controls only; cHero::Reset waits for the start position that Init records.
  cHeroControls::Reset();
}

cHero::~cHero() { StopLoopSounds(); }

void cHero::LoadResources() {
  const IniReadScope oneLook;
  for (const auto& anim : kAnimSections) ReadAnimDesc(kIniPath, anim.mSection, mAnims[anim.mIndex]);
  for (int k = 0; k < kSoundCount; ++k) ReadPeriodicSound(mSounds[k], kSoundSections[k], kIniPath);
  mAirChargeLoop.mEntry = PickLinkedSound(FindSoundEntry(gSoundTable, "HERO_AIR_CHARGE"));
  mWaterIdleLoop.mEntry = PickLinkedSound(FindSoundEntry(gSoundTable, "HERO_WATER_IDLE"));
}

void cHero::StopLoopSounds() {
  StopLoopedSound(mAirChargeLoop);
  StopLoopedSound(mWaterIdleLoop);
}

void cHero::Init() {
  UpdateBounds();
  // Reset returns the hero here and also tests this height for water, so calling Init again after
  // the hero has moved would move its restart point.
  mStart = {mX, mY};
  for (int k = 0; k < 4; ++k) {
    mCornerColor[k] = 0xFFFFFFFFu;
    mAdditiveColor[k] = 0;
  }
  if (mProto != nullptr) {
    mProto->mFlags |= kProtoCollides | kProtoUncelled | kProtoNoImage | kProtoUnit;
    mProto->mTypeId = kTypeHero;
  }
  mState |= kStateAlive | kStateAwake;
  mCategory = 0x1;
  LoadResources();
  SetAnimationTable(mAnims);
  mFacing = 0;

  const std::uint8_t flags = mLevel != nullptr ? mLevel->mSettings.Flags() : 0;
  // Both flags are needed: a level that is water throughout takes the deep bubbles, and so does a
  // dry one.
  const bool surface = (flags & LevelSettings::kWater) != 0 && (flags & LevelSettings::kWaterBelowLine) != 0;
  const int* bubbles = surface ? HeroBubbleTemplates : HeroDeepBubbleTemplates;
  // The row number is the emitter's index in mEmitters, so rows can't be reordered on their own.
  const struct {
    int mSlot;
    float mRate;
    std::int32_t mLife;
  } table[kEmitterCount] = {
      {GroundDustSlot(mLevel, 2), 20, 1000},
      {GroundDustSlot(mLevel, 0), 35, 500},
      {bubbles[0], 10, 500},
      {bubbles[1], 30, 500},
      {bubbles[0], 3, 500},
      {bubbles[1], 5, 500},
      {bubbles[0], 50, 500},
      {bubbles[1], 50, 500},
      {surface ? HeroAttackSparkSurfaceTemplate : HeroAttackSparkTemplate, 100, 500},
  };
  const EmitterArea feet = FeetArea();
  EmitterArea runRing;
  runRing.SetRing(0, -1, 0, 0.5f, 1, 1);
  EmitterArea ring;
  ring.SetRing(0, -0.5f, 0, 0.25f, 1, 1);
  cParticleSystem* particles = mLevel != nullptr ? mLevel->mParticles.get() : nullptr;
  for (int k = 0; k < kEmitterCount; ++k) {
    // Only emitter 0 gets the wider ring; the others share the smaller one.
    mEmitters[k].Start(-1, feet, k == 0 ? runRing : ring, table[k].mRate, Template(table[k].mSlot), table[k].mLife, 500, 0);
    mEmitters[k].mOwnerSystem = particles;
  }

  mShadowImage = CachedImage("data\\objects\\hero\\shadow.tga");
  mWaveImage = CachedImage("data\\objects\\hero\\wave.tga");
  mSteerAngle = 0;
}

EmitterArea cHero::FeetArea() const {
  EmitterArea feet;
  feet.mKind = kAreaSegment;
  feet.mP[0] = mX + mBoundX;
  feet.mP[1] = mY + mBoundY + mBoundH;
  // The third value is the box's width, not its right edge.
  feet.mP[2] = mBoundW;
  return feet;
}

void cHero::Reset() {
  mTouchMask = kHeroTouchMask;
  mSolidMask = kHeroSolidMask;
  // The qualified name reaches the base class; a plain Reset() here would call this method again
  // without end.
  cHeroControls::Reset();
  mPointerDX = mPointerDY = 0;
  SetScale(1);
  SetSpeed(1);
  mVelocity = {0, 0};
  mLastMoveX = 0;
  mAirTicks = 0;
  mPrevVelY = 0;
  mAirborne = mOnElevator = mOnWideElevator = mWasAirborne = mLatched = mDustyGround = 0;
  mInWater = mWasInWater = mSnapDown = mSwimming = mRunning = mDoubleJumped = 0;
  mSlippery = mInTunnel = 0;
  mClimbTicks = 0;
  mClimbDir = 0;
  mSlinking = 0;
  mJumpState = 0;
  mRopeAngle = mRopeSpeed = mRopeDrive = mRopeArc = mRopeLength = mHandOffset = 0;
  // Zero is no distance limit: ChooseCandidate compares against it only once mAttached is set.
  mAttachDist2 = 0;
  mAttached = nullptr;
  mAttachedNow = 0;
  mPadRideTicks = 0;
  // With mLeftObject forgotten, the hero can at once catch the rope, pad or cannon it last let go
  // of, which CanGrabStair and CanEnterObject would otherwise refuse.
  mLeftObject = mLeftObjectSeen = mPressObject = nullptr;
  mPressDamage = 0;
  mIdleTime = 0;
  mIdleLoops = 0;
  mHurtAnim = 0;
  mInvulnTicks = 0;
  mBlinkPhase = 0;
  mDeathState = 0;
  mWinState = 0;
  mTunnelX = 0;
  mAttackTicks = 0;
  mAttackAngle = 0;
  mAirRefilled = 0;
  mKickCooldown = 0;
  mIdleDelay = kFirstIdleDelay;

  const std::uint8_t flags = mLevel != nullptr ? mLevel->mSettings.Flags() : 0;
  // World y grows downward and the water line lies at 0: with kWaterBelowLine set, a start at y 40
  // swims and one at -40 stands. Without that flag, any height in a water level swims.
  const bool water = (flags & LevelSettings::kWater) != 0 &&
                     ((flags & LevelSettings::kWaterBelowLine) == 0 || mStart.mY > 0);
  if (water) {
    PlayAnimation(kAnimSwimIdle, true, false, true);
    mSwimming = 1;
    // mLevel needs no check here, since without a level the flags are 0 and `water` is false.
    if (cContext* context = mLevel->mOwner) context->SetOxygen(context->mOxygenMax, 0);
    mInWater = mWasInWater = 1;
  } else {
    PlayAnimation(kAnimStand, true, false, true);
  }
  // While this is set, CanGrabStair and CanEnterObject refuse new holds and the release checks let
  // go of existing ones.
  mAppearing = 1;
  mSequenceTicks = 0;
  mLookX = mLookY = 0;
  mFreezeLookX = mFreezeLookY = 0;
  StopLoopSounds();
  // The position must be back before ResetSparkles, which places its area around mX and mY.
  mX = mStart.mX;
  mY = mStart.mY;
  ResetSparkles();
}

void cHero::ResetSparkles() {
  cParticleSystem* particles = mLevel != nullptr ? mLevel->mParticles.get() : nullptr;
  if (particles == nullptr) return;
  const float left = mX + mBoundX;
  const float top = mY + mBoundY;
  EmitterArea area;
  // Reaches 32 beyond each side of the box and 150 up from its top: a box 20 wide with its left at
  // 90 and top at 200 gives x 58 to 142 and y 50 to 200.
  area.SetRect(left - 32, top - 150, left + mBoundW + 32, top);
  EmitterArea fall;
  fall.mKind = kAreaSegment;
  fall.mP[1] = 0.5f;
  fall.mP[3] = 2.5f;
  for (int slot : HeroSparkleTemplates) {
    ParticleEmitter* emitter = particles->FindFreeEmitter();
    // When the emitters run out, the remaining sparkle templates are simply left out.
    if (emitter == nullptr) return;
    emitter->Start(700, area, fall, 100, Template(slot), 1000, 500, 0);
    emitter->mOwnerSystem = particles;
  }
}

// Screen position is half the screen plus world position minus the camera centre scaled by
// parallax. On an 800-wide screen with the camera at x 1000 and parallax 1, world x 1100 lands at
// 400 + 1100 - 1000 = 500. The defaults without a level make screen and world coordinates agree at
// parallax 1.
void cHero::ScreenBox(int& left, int& top, int& right, int& bottom) const {
  FPoint centre{400, 300};
  FPoint half{400, 300};
  if (mLevel != nullptr) {
    centre = mLevel->mCameraCenter;
    half = {static_cast<float>(mLevel->mScreenWidth) / 2, static_cast<float>(mLevel->mScreenHeight) / 2};
  }
  const FPoint parallax = Parallax();
  const float x = mX + mBoundX;
  const float y = mY + mBoundY;
  left = RoundScreen(half.mX + x - parallax.mX * centre.mX);
  right = RoundScreen(half.mX + x + mBoundW - parallax.mX * centre.mX);
  top = RoundScreen(half.mY + y - parallax.mY * centre.mY);
  bottom = RoundScreen(half.mY + y + mBoundH - parallax.mY * centre.mY);
}

// Makes the given point the resting place of the pointer in keyboard mode, so OnMouse ignores it
// until it moves more than 25 pixels away on either axis.
void cHero::AnchorPointer(std::int16_t x, std::int16_t y) {
  mKeyboardMode = 1;
  mPointerX = mAnchorX = x;
  mPointerY = mAnchorY = y;
  mSteerX = mSteerY = mAimX = mAimY = 0;
  mLatchX = mLatchY = 0;
  mPointerDX = mPointerDY = 0;
}

// A positive mode asks for keyboard control, a negative one for mouse control, and 0 only reports
// a position.
void cHero::OnMouse(int mode, std::int16_t x, std::int16_t y) {
  auto setCursor = [](int number) {
    if (gAppLink != nullptr) gAppLink->SetCursor(number);
  };
  mPointerX = x;
  mPointerY = y;
  // The anchor follows the pointer during the lock, so afterwards the mouse takes over only after
  // a fresh move of more than 25 pixels, or on a negative mode.
  if (mStoryLock != 0) {
    mKeyboardMode = 1;
    mAnchorX = x;
    mAnchorY = y;
    mSteerX = mSteerY = mAimX = mAimY = 0;
    mPointerDX = mPointerDY = 0;
    return;
  }
  if (mode > 0 && mKeyboardMode == 0) {
    mKeyboardMode = 1;
    setCursor(11);
    mAnchorX = x;
    mAnchorY = y;
  }
  if (mode < 0 && mKeyboardMode == 1) {
    mKeyboardMode = 0;
    setCursor(0);
    mAnchorX = x;
    mAnchorY = y;
  }
  if (mKeyboardMode == 1) {
    if (std::abs(x - mAnchorX) > 25 || std::abs(y - mAnchorY) > 25) {
      mKeyboardMode = 0;
      setCursor(0);
      mAnchorX = x;
      mAnchorY = y;
    } else {
      mSteerX = mSteerY = mAimX = mAimY = 0;
      mPointerDX = mPointerDY = 0;
      return;
    }
  }
  // A latched axis doesn't steer until the pointer is well clear of the last point it had within
  // the box's span. With a box from 380 to 420 and the pointer last inside at 415, x 470 is 55
  // away and still gives no steering; x 476 is 61 away, clears the latch and steers by 476 - 400 =
  // 76.
  if (mLatchX != 0 && std::abs(x - mAnchorX) > 60) mLatchX = 0;
  if (mLatchY != 0 && std::abs(y - mAnchorY) > 25) mLatchY = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  ScreenBox(left, top, right, bottom);
  const int cx = static_cast<int>((static_cast<long long>(left) + right) / 2);
  const int cy = static_cast<int>((static_cast<long long>(top) + bottom) / 2);
  // Negated because screen y grows downward: a pointer straight above the hero gives +pi/2, the
  // counter-clockwise sense RideCannon needs for the barrel.
  mSteerAngle = -std::atan2(static_cast<float>(y - cy), static_cast<float>(x - cx));
  // Offsets are kept in 16 bits like the pointer itself.
  auto clip16 = [](long long v) { return static_cast<std::int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v); };
  auto axis = [&clip16](std::int16_t p, int low, int high, int centre, std::int16_t& steer, std::int16_t& aim,
                        std::uint8_t& latch, std::int16_t& anchor) {
    if (low <= p && p <= high) {
      steer = aim = 0;
      latch = 1;
      anchor = p;
    } else {
      // Aim keeps the true offset even while the latch holds steering at 0.
      aim = clip16(static_cast<long long>(p) - centre);
      steer = latch != 0 ? 0 : aim;
    }
  };
  axis(x, left, right, cx, mSteerX, mAimX, mLatchX, mAnchorX);
  axis(y, top, bottom, cy, mSteerY, mAimY, mLatchY, mAnchorY);
  mPointerDX = clip16(static_cast<long long>(x) - cx);
  // Measured from the top of the box, not its centre, so a pointer over the hero's body already
  // counts as below: RopeRelease then drops the hero from a rope that doesn't swing instead of
  // pushing it up.
  mPointerDY = clip16(static_cast<long long>(y) - top);
}

}  // namespace Wexo
