#pragma once
// The one projectile of the game: a bomb, an arrow, a cannon's stone, a trap's moving part. Its
// creator spawns it, tunes it field by field and leaves it to itself: it flies with gravity and
// damping, bounces with a liveliness that decays, spins, explodes on contact or by a fuse, hurts
// what it touches, keeps a looped sound and one particle trail, and tells its owner when it ends.

#include <cstdint>

#include "game/particles/ParticleEmitter.h"
#include "game/world/HeroViews.h"
#include "game/world/SoundTable.h"
#include "game/world/cKinematic.h"

namespace Wexo {

// The flag word.
constexpr std::uint16_t kBulletBounceDecay = 0x0001;
constexpr std::uint16_t kBulletExplodeOnContact = 0x0002;
constexpr std::uint16_t kBulletSpin = 0x0004;
constexpr std::uint16_t kBulletKicked = 0x0010;
constexpr std::uint16_t kBulletGhost = 0x0020;
constexpr std::uint16_t kBulletReleased = 0x0040;
constexpr std::uint16_t kBulletStays = 0x0080;
constexpr std::uint16_t kBulletFuseFromLaunch = 0x0100;
constexpr std::uint16_t kBulletKickable = 0x0200;

// Masks of a bullet that touches only the hero's category, and of a solid one.
constexpr std::uint16_t kBulletPassingTouch = 4;
constexpr std::uint16_t kBulletSolidTouch = 102;
constexpr std::uint16_t kBulletSolidMask = 98;

class cBullet : public cKinematic, public ProjectileView {
 public:
  cBullet();
  ~cBullet() override;

  void Init() override;
  void Draw() override;
  void Update() override;
  void Move() override;
  void OnTouch(cInstance* other) override;
  void ApplyContact(const Contact& contact, FPoint position, FPoint velocity) override;
  void GetWorldBox(FPoint& min, FPoint& max) const override;
  void Deactivate() override;
  // A bullet never returns to a start place.
  void Reset() override {}

  // The flag word, with the masks that bits 0x10 and 0x20 ask for.
  void SetFlags(std::uint32_t flags) override;
  // The flag word alone, for creators that set the masks themselves.
  void SetFlagWord(std::uint16_t flags) { mFlags = flags; }
  // Both boxes from the cel size (measured from the first image when unmeasured) scaled by
  // the factors and centred on the pivot. Without a measurable cel the boxes stay empty.
  void SetSizeRatio(float factorX, float factorY);
  void StartLoopSound(const char* name);
  // The bullet's one emitter place while it is free; null afterwards.
  ParticleEmitter* AddEmitter();

  cInstance* IgnoredObject() const override { return mIgnored; }
  cInstance* Owner() const override { return mOwner; }
  std::uint32_t Flags() const override { return mFlags; }
  float AccelerationY() const override { return mAcceleration.mY; }
  void SetBounceFactor(float factor) override { mBounceFactor = factor; }

  float mBounceFactor = 0.75f;
  FPoint mAcceleration{0, 2.0f};
  FPoint mDamping{1, 1};
  FPoint mImpactDamping{0.5f, 0.5f};
  // Degrees per tick at restitution 1.
  float mSpinSpeed = 0;
  float mSpinAngle = 0;
  char mImpactSound[32] = {};
  LoopedSound mLoopSound;
  std::uint16_t mFlags = 0;
  std::uint8_t mContactsThisTick = 0;
  cInstance* mIgnored = nullptr;
  // Ms since launch, counted while kBulletFuseFromLaunch is set.
  std::uint32_t mAge = 0;
  // Pixels per tick; 0 or less is no limit.
  float mMaxSpeed = -1;
  float mCelW = -1;
  float mCelH = -1;
  FPoint mPivot{0, 0};
  cInstance* mOwner = nullptr;
  // Ms; 1 or more arms the two end timers.
  std::int32_t mFuse = 0;
  std::int32_t mContactTime = 0;
  std::uint8_t mImpactBlast = 0;
  std::uint8_t mEndBlast = 0;
  std::uint8_t mEmitterCount = 0;
  ParticleEmitter mEmitter;

 private:
  // Both act only while the bullet is alive, so several causes in one tick end it once.
  void Explode();
  void End();
  void Blast(std::uint8_t kind);
};

}  // namespace Wexo
