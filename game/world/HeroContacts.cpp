// The hero's collision phases, what it learns from contacts, its touches and Hit.

#include <cmath>

#include "game/core/WorldMath.h"
#include "game/world/Collision.h"
#include "game/world/HeroViews.h"
#include "game/world/LightObject.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr float kFloorNormal = -0.2f;
constexpr float kWideElevator = 300;
constexpr float kBreakingSpeed = -4;
constexpr std::int32_t kInvulnerableTicks = 100;
constexpr std::int32_t kKickCooldown = 15;
constexpr float kKickSpeed = 5;
constexpr float kKickBounce = 0.7f;
constexpr float kBubbleOxygen = 100;
// Above this a swing striking a wall is heard.
constexpr float kRopeLandSpeed = 0.009424779f;
constexpr float kArriveTolerance = 0.001f;

}  // namespace

void cHero::PreCollide() {
  ++mAirTicks;
  mOnElevator = mOnWideElevator = mDustyGround = mSlippery = 0;
  LightObject(*this);
}

void cHero::CollideWorld() {
  if (mSnapDown != 0 && mLevel != nullptr) {
    const float left = mX + mBoundX;
    const float bottom = mY + mBoundY + mBoundH;
    // Only a segment the sweep runs into lies inside the box: the floor under the feet faces
    // away from the sweep and touches it at once, and taking it would put the hero inside the
    // ground a box height down, where one-sided segments never push back.
    Contact contact;
    if (ProbeMove({left, bottom}, {left + mBoundW, bottom}, {0, mBoundY}, kCategorySolidWall, this, true, *mLevel,
                  false, contact) &&
        contact.mT > 0) {
      mY += (contact.mT - 1) * mBoundY;
    }
  }
  mSnapDown = 0;
  cKinematic::CollideWorld();
}

void cHero::ApplyContact(const Contact& contact, FPoint position, FPoint velocity) {
  if (contact.mSegment != nullptr && (contact.mSegment->mFlags & kSegmentObjectEdge) != 0) BumpObject(contact);
  if (contact.mNormal.mY < kFloorNormal) mAirTicks = 0;
  if (contact.mObject != nullptr && contact.mObject->TypeId() == kTypePress) {
    if (mInvulnTicks > 0 || mPressObject != nullptr) return;
    if (contact.mT < 0) {
      mPressObject = contact.mObject;
      mPressDamage = -1;
      return;
    }
  }
  cKinematic::ApplyContact(contact, position, velocity);
  if (contact.mObject != nullptr && contact.mObject->TypeId() == kTypeElevator) {
    mOnElevator = 1;
    FPoint offset;
    FPoint size;
    contact.mObject->GetBox(offset, size);
    if (size.mX > kWideElevator) mOnWideElevator = 1;
  }
  if (contact.mSegment != nullptr) {
    if ((contact.mSegment->mFlags & kSegmentDusty) != 0) mDustyGround = 1;
    if ((contact.mSegment->mFlags & kSegmentSlippery) != 0) mSlippery = 1;
    // A rope swinging into a wall bounces back with half its speed; rigid chains do not swing.
    if (RopePointView* rope = AsRopePoint(mAttached); rope != nullptr && (rope->RopeFlags() & kRopeRigid) == 0) {
      if ((rope->RopeFlags() & kRopeSwinging) != 0 && std::fabs(mRopeSpeed) > kRopeLandSpeed) {
        PlaySoundAt("HERO_LAND", 1);
      }
      mRopeSpeed = -mRopeSpeed * 0.5f;
    }
  }
}

void cHero::BumpObject(const Contact& contact) {
  if (mLevel == nullptr || contact.mSegment == nullptr) return;
  // Only the level's updated objects own edges: static scenery may repeat a plate's polygon,
  // and an object the level never updates could start to shake or crack but never fall or break.
  cInstance* owner = SegmentGrid::FindSegmentOwner(*contact.mSegment, mLevel->mUpdateList);
  if (owner == nullptr) return;
  if (owner->TypeId() == kTypeBreakingSurface && !(Vec2Dot(mVelocity, contact.mNormal) < kBreakingSpeed)) return;
  owner->Hit(0, this, {0, 0}, 1);
}

void cHero::Move() {
  mX += mVelocity.mX;
  mY += mVelocity.mY;
  if (mPressObject != nullptr) {
    Hit(mPressDamage, mPressObject, {0, 0}, 1);
    mPressObject = nullptr;
  }
  if (mAttached != nullptr && mLatched == 0 && mAttachedNow != 0) {
    if (AsRopePoint(mAttached) != nullptr) {
      FPoint target;
      if (RopeTarget(target)) {
        LatchStair();
      } else {
        LetGo();
      }
    } else {
      const FPoint centre = GetCenter();
      const FPoint place = mAttached->GetPosition();
      if (std::fabs(centre.mX - place.mX) <= kArriveTolerance && std::fabs(centre.mY - place.mY) <= kArriveTolerance) {
        mLatched = 1;
      } else {
        LetGo();
      }
    }
    mVelocity = {0, 0};
  }
  if (mLatched != 0) {
    if (RopePointView* rope = AsRopePoint(mAttached)) {
      // Ladders and rigid ropes keep their shape.
      const std::uint16_t kind = rope->RopeFlags() & (kRopeRigid | kRopeSwinging);
      if (kind == kRopeSwinging) DragRopeSwing();
      if (kind == 0) DragRopeBend();
    }
  }
  if (mAttachedNow == 0) {
    // The folder let go of stays refused for as long as the hero touches its points. The end
    // of a fall does not forget it: a jump off a rope on its downswing ends the fall in the
    // very tick of the release, and the rope would catch the hero again once the key is up.
    if (mLeftObject != nullptr) mLeftObject = mLeftObjectSeen;
    if (mAirTicks == 0) mLeftObject = nullptr;
  }
  // Below the level nothing can catch the hero any more: without this a fall would never end,
  // the clock running, or a hero dying in the air would wait for ground that never comes.
  if (mLevel != nullptr && mY + mBoundY > mLevel->BottomEdge()) LoseInPit();
}

void cHero::LoseInPit() {
  // A dying hero whose loss is not reported yet, or one that won in the air, would never land.
  if (mDeathState >= 2 || mWinState >= 2) return;
  mDeathState = mDeathState == 1 ? 2 : 4;
  ReportLoss();
  if (cContext* context = Context()) context->mCameraHeld = 1;
}

void cHero::OnTouch(cInstance* other) {
  if (other == nullptr) return;
  cContext* context = Context();
  switch (other->TypeId()) {
    case kTypeExitGate:
      // Only a living hero that has not won yet takes the gate: one end per level.
      if (mWinState != 0 || mDeathState != 0) return;
      if (context != nullptr) context->OnExitTouched(other);
      mWinState = 1;
      SetScale(1);
      SetSpeed(1);
      return;
    case kTypeLoseTrigger:
      LoseInPit();
      return;
    case kTypeBubbleSource:
      mAirRefilled = 1;
      if (context != nullptr) context->SetOxygen(context->mOxygen + kBubbleOxygen, 0);
      return;
    case kTypeBarrel: {
      auto* barrel = dynamic_cast<BarrelView*>(other);
      if (barrel == nullptr || barrel->IsRolling()) return;
      barrel->Kick(this);
      if (mJumpState <= 0) {
        if (!Cramped()) PlayAnimation(kAnimKick, false, false, false);
        PlaySoundAt("HERO_KICK", 1);
      }
      return;
    }
    case kTypeProjectile: {
      auto* bullet = dynamic_cast<ProjectileView*>(other);
      cKinematic* body = other->AsKinematic();
      if (bullet == nullptr || body == nullptr) return;
      if (bullet->IgnoredObject() == this || bullet->Owner() == this) return;
      if ((bullet->Flags() & kProjectileKickable) == 0 || !(bullet->AccelerationY() > 0) || mKickCooldown > 0) return;
      const float d = other->GetCenter().mX - GetCenter().mX;
      bullet->SetFlags(bullet->Flags() | kProjectileKicked);
      const float direction = static_cast<float>((d > 0) - (d < 0));
      body->mVelocity.mX += (std::fabs(mVelocity.mX) + kKickSpeed) * direction;
      body->mVelocity.mY -= kKickSpeed;
      body->mRestitution = 1;
      bullet->SetBounceFactor(kKickBounce);
      mKickCooldown = kKickCooldown;
      if (mJumpState <= 0) {
        if (!Cramped()) PlayAnimation(kAnimKick, false, false, false);
        PlaySoundAt("HERO_KICK", 1);
      }
      return;
    }
    case kTypeRopePoint:
    case kTypeJumpad:
    case kTypeCannon:
      ChooseCandidate(other);
      return;
    default:
      // Everything else reacts to the hero in its own touch.
      return;
  }
}

bool cHero::Hit(float amount, cInstance* source, FPoint push, int /*share*/) {
  cContext* context = Context();
  if (amount < 0 && mInvulnTicks > 0) return false;
  if (mDeathState != 0 || mWinState != 0) return false;
  if (source != nullptr && source->TypeId() == kTypeSpike && context != nullptr && context->IsBootsActive()) {
    const auto* spike = dynamic_cast<const SpikeView*>(source);
    if (spike != nullptr && spike->SpikeKind() == 1) return false;
  }
  mVelocity = Vec2Add(mVelocity, push);
  if (amount >= 0) return true;
  PlaySoundAt("HERO_DAMAGE", 1);
  if (context != nullptr) context->AddArmor(CheatInvulnerable != 0 ? 0.0f : amount);
  mInvulnTicks = kInvulnerableTicks;
  mBlinkPhase = 5;
  mHurtAnim = 1;
  if (context != nullptr && context->mArmor <= 0) {
    mDeathState = 1;
    SetScale(1);
    SetSpeed(1);
  }
  return true;
}

}  // namespace Wexo
