#pragma once
// The player's cat: the one object of type 1001 in a level. A moving body whose own update
// reads its controls, runs the scripted sequences (appearing, winning, dying, time-out) and one
// movement mode per tick; its contacts tell it where it stands, and Hit is the one way its
// armor goes down. Sources by concern: HeroSetup, HeroUpdate, HeroGround, HeroContacts,
// HeroDraw, HeroWater (swimming and oxygen), HeroHold (ropes, ladders, turning pads, cannons).

#include <cstdint>

#include "game/particles/ParticleEmitter.h"
#include "game/world/SoundTable.h"
#include "game/world/cHeroControls.h"
#include "game/world/cKinematic.h"
#include "game/world/sAnimDesc.h"

namespace Wexo {

class Image;
class cContext;

// Set by the level play screen while the invulnerability cheat is on: hits then cost nothing.
extern std::uint8_t CheatInvulnerable;

class cHero : public cKinematic, public cHeroControls {
 public:
  // Indices of the animation table.
  enum Anim : int {
    kAnimRun,
    kAnimStand,
    kAnimWalk,
    kAnimCrouch,
    kAnimBrake,
    kAnimIdle2,
    kAnimIdle3,
    kAnimIdle3In,
    kAnimJumpUp,
    kAnimJumpDown,
    kAnimJumpDouble,
    kAnimSwim,
    kAnimSwimIdle,
    kAnimSwimIdleIn,
    kAnimTunnel,
    kAnimTunnelIn,
    kAnimStair,
    kAnimHRope,
    kAnimVRope,
    kAnimDRope,
    kAnimKick,
    kAnimDamage,
    kAnimDie,
    kAnimWin,
    kAnimCount
  };
  enum Sound : int {
    kSoundRun,
    kSoundWalk,
    kSoundCrouch,
    kSoundStair,
    kSoundRope,
    kSoundSwim,
    kSoundClimb,
    kSoundAirWarning,
    kSoundCount
  };
  static constexpr int kEmitterCount = 9;
  // Shared by the ground mode and the sequences.
  static constexpr float kGravity = 0.6f;
  static constexpr float kDamping = 0.9f;
  // The greatest speed running on the ground and moving in the air (px a tick).
  static constexpr float kRunLimit = 3;
  static constexpr float kAirLimit = 3;
  // For this long after a turning pad catches the hero a press of jump does not throw it (see
  // HeroHold.cpp).
  static constexpr std::int32_t kPadCatchGraceMs = 250;
  static constexpr const char* kIniPath = "data\\objects\\hero\\cat.ini";

  cHero();
  ~cHero() override;

  // Set-up.
  void Init() override;
  void Reset() override;
  bool IsInActiveArea() override { return true; }
  void LoadResources();
  void StopLoopSounds();
  void ResetSparkles();

  // The update cycle.
  void Update() override;
  void UpdateAirState();
  void ForceWin();
  bool FeetInWater() const;
  bool HalfInWater() const;

  // Mouse steering: mode +1 after a key, 0 on a pointer update, -1 when the mouse asks for
  // control; screen pixels.
  virtual void OnMouse(int mode, std::int16_t x, std::int16_t y);
  // The pointer was found standing at x, y (the level started or came back from a menu or a
  // dialog under it), not moved there: whatever steered before, the keys steer now, and a move
  // counts from that place on.
  void AnchorPointer(std::int16_t x, std::int16_t y);

  // Ground and air movement.
  void GroundMove();
  void Jump(bool doubleJump);
  // The impulse at once, the push each tick for the duration, scaled down linearly. False
  // (nothing changes) during the sequences.
  bool JumpadPush(FPoint impulse, FPoint push, std::int32_t ms);
  // Whether the standing box fits where the hero is: nothing solid over the present box up to
  // the standing box's top.
  bool RoomToStand();
  void TunnelClimb();
  bool FindTunnel();
  void EnterTunnel();
  void RunDust();
  void LandingDust();

  // Collision, contacts and damage.
  void PreCollide() override;
  void CollideWorld() override;
  void ApplyContact(const Contact& contact, FPoint position, FPoint velocity) override;
  void Move() override;
  void OnTouch(cInstance* other) override;
  bool Hit(float amount, cInstance* source, FPoint push, int share) override;
  void BumpObject(const Contact& contact);

  // Drawing.
  void Draw() override;
  void DrawShadow(FPoint point, float width, float depth, Image* image);
  void WinSparkles();

  // Swimming and oxygen.
  void Swim();
  void StartSwimming();
  // Back to the ground rules: scale and speed 1, no air meter, the water's loops silenced.
  void StopSwimming();
  // Out of the water onto ground, standing on it with the box that plays there.
  void LandFromWater();
  void RefillOxygen();
  // One tick under water: the warning, the drain, and a hit when the air runs out.
  void DrainOxygen();
  void SwimBubbles();
  void IdleBubbles();
  void AttackBubbles();
  void WaterEntrySplash();

  // Holding ropes, ladders, turning pads and cannons. The queries need the object attached,
  // held in this tick and arrived at.
  bool IsOnStair() const;
  bool IsOnTurningJumpad() const;
  bool IsInCannon() const;
  bool CanGrabStair();
  // The position that puts the hands on the rope; true when they are on its span.
  bool RopeTarget(FPoint& point);
  void LatchStair();
  // Turns the run into swing speed when the hero catches a swinging rope off its line.
  void RopeSwingStart();
  bool CanEnterObject();
  // False: let go.
  bool StairUpdate();
  // The tangential speed at the end of the rope.
  float RopeSwingSpeed() const;
  // The hands no more than the hero's height below the upper end of the held ladder.
  bool NearLadderTop() const;
  // True: let go.
  bool RopeRelease();
  void DragRopeSwing();
  void DragRopeBend();
  void RideJumpad();
  bool JumpadWantsRelease() const;
  void RideCannon();
  bool CannonRelease();

  sAnimDesc mAnims[kAnimCount];
  std::int32_t mAirTicks = 0;
  // 0 looking right, 1 left.
  std::int32_t mFacing = 0;
  std::int8_t mLastMoveX = 0;
  float mPrevVelY = 0;
  std::uint8_t mAirborne = 0;
  std::uint8_t mOnElevator = 0;
  std::uint8_t mOnWideElevator = 0;
  std::uint8_t mWasAirborne = 0;
  std::uint8_t mLatched = 0;
  // Ticks the hero has ridden the turning pad it holds (0 when it holds none).
  std::int32_t mPadRideTicks = 0;
  std::uint8_t mDustyGround = 0;
  std::uint8_t mInWater = 0;
  std::uint8_t mWasInWater = 0;
  std::uint8_t mSnapDown = 0;
  std::uint8_t mSwimming = 0;
  std::uint8_t mRunning = 0;
  std::uint8_t mDoubleJumped = 0;
  std::uint8_t mSlippery = 0;
  std::uint8_t mInTunnel = 0;
  std::uint32_t mClimbTicks = 0;
  std::int32_t mClimbDir = 0;
  std::uint8_t mSlinking = 0;
  std::uint32_t mPushTicks = 0;
  std::uint32_t mPushTotal = 0;
  float mPushX = 0;
  float mPushY = 0;
  std::int32_t mJumpState = 0;
  ParticleEmitter mEmitters[kEmitterCount];
  std::uint32_t mAttackTicks = 0;
  // From the texture cache; not owned.
  Image* mShadowImage = nullptr;
  std::uint32_t mIdleTime = 0;
  std::uint32_t mIdleDelay = 0;
  std::uint32_t mIdleLoops = 0;
  std::uint8_t mHurtAnim = 0;
  std::int32_t mInvulnTicks = 0;
  std::int32_t mBlinkPhase = 0;
  std::uint32_t mAppearing = 0;
  std::int32_t mSequenceTicks = 0;
  // 0 alive, 1 dying, 2 loss reported, 3 out of time, 4 lost by a lose trigger.
  std::int32_t mDeathState = 0;
  // 0 playing, 1 won and waiting to land, 2 win pose, 3 vanishing, 4 done.
  std::int32_t mWinState = 0;
  std::uint8_t mAttachedNow = 0;
  // Not owned, like every object pointer here.
  cInstance* mAttached = nullptr;
  float mAttachDist2 = 0;
  cInstance* mLeftObject = nullptr;
  cInstance* mLeftObjectSeen = nullptr;
  float mRopeAngle = 0;
  float mRopeSpeed = 0;
  float mRopeDrive = 0;
  float mRopeArc = 0;
  float mRopeLength = 0;
  float mHandOffset = 0;
  float mPressDamage = 0;
  cInstance* mPressObject = nullptr;
  float mSteerAngle = 0;
  float mTunnelX = 0;
  PeriodicSound mSounds[kSoundCount];
  std::uint8_t mAirRefilled = 0;
  LoopedSound mAirChargeLoop;
  LoopedSound mWaterIdleLoop;
  std::int32_t mKickCooldown = 0;
  float mAttackAngle = 0;
  Image* mWaveImage = nullptr;
  // The camera's look-ahead direction and frozen axes.
  std::int32_t mLookX = 0;
  std::int32_t mLookY = 0;
  std::int32_t mFreezeLookX = 0;
  std::int32_t mFreezeLookY = 0;
  std::int16_t mPointerDX = 0;
  std::int16_t mPointerDY = 0;

 private:
  // The level's context; null outside a level.
  cContext* Context() const;
  // The latest step of the player ended or wrapped the animation.
  bool AnimFinished() const { return mPlayer.mLoopCount != mPlayer.mPreviousLoopCount; }
  // Step 11 of the update and the lose trigger: the lost life, or the lives one lower.
  void ReportLoss();
  // The end of a lose trigger, also of a fall out of the level: a living hero loses (state 4),
  // a dying one whose loss is not reported yet has it reported; later states keep their own end.
  void LoseInPit();
  // The sequences' damping and gravity.
  void SequenceStep();
  void SetFacing(int direction);
  // Crouched under a roof too low to stand: the hero stays crouched, creeping or still, jumps
  // not and shows no pose that stands it up.
  bool Cramped();
  // OnTouch's choice among ropes, turning pads and cannons: the nearest whose box the hands
  // reach in this tick.
  void ChooseCandidate(cInstance* other);
  // Letting go of the held object; the touch mask is the caller's.
  void LetGo();
  // Steps the emitters over the own box, its top held at the effects' water line in water with
  // a surface; nothing while the box is wholly above that line.
  void BoxBubbles(int first, int last);
  // The bottom edge of the own box as a segment area: where dust starts.
  EmitterArea FeetArea() const;
  // The screen box of the own box: left, top, right, bottom, rounded.
  void ScreenBox(int& left, int& top, int& right, int& bottom) const;
};

// The ground dust template of the level's profile byte: `which` 0 walking, 1 landing, 2 running.
int GroundDustSlot(const cLevel* level, int which);

// When |value| is below the limit: value + increment, held to [-limit, limit]; otherwise the
// value stays.
void Accelerate(float& value, float increment, float limit);

}  // namespace Wexo
