#pragma once
// The base of every living enemy: a kinematic body with an animation, a patrol area from the
// map, the one rule deciding whether a touch of the hero knocks the enemy out or hurts the hero,
// the reactions to the freeze and sleep power-ups with the blue freeze tint, the coin drop of a
// knocked-out enemy, and the probes its subclasses patrol and look for the hero with.

#include <cstdint>

#include "game/world/cKinematic.h"

namespace Wexo {

class cContext;
class cEnemyPreset;
class cHero;

// Results of cEnemyUnit::OnHeroContact.
constexpr std::uint8_t kContactNone = 0;
constexpr std::uint8_t kContactKnockedOut = 1;
constexpr std::uint8_t kContactHeroHurt = 2;

class cEnemyUnit : public cKinematic {
 public:
  // How long the freeze power-up lasts, ms.
  static constexpr std::int32_t kFreezeLength = 10000;

  cEnemyUnit();

  // Tag 53 the kind value, 54 and 55 the patrol ranges.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override;
  // The animated unit's drawing, through the freeze tint while frozen.
  void Draw() override;
  // The animation step, then the power-up reactions.
  void Update() override;
  void OnTouch(cInstance* other) override;
  // The patrol area widened by the box, joined with the unit's world box.
  void GetWorldBox(FPoint& min, FPoint& max) const override;
  // Counts one more monster knocked out.
  bool Hit(float amount, cInstance* source, FPoint push, int share) override;
  void Reset() override;

  // kContactNone, kContactKnockedOut or kContactHeroHurt. An enemy not yet shown long enough
  // (IsShownLongEnough) hurts nothing by its touch: one that meets the hero half beyond the
  // view's edge, or just come into it, would strike before the player saw it; the hero still
  // knocks it out.
  virtual std::uint8_t OnHeroContact(cInstance* hero);
  // Makes the water attack of a swimming hero apply.
  virtual bool IsWaterTarget() const { return false; }
  virtual void OnHeroHurt() {}
  // Stops the animation.
  virtual void OnFreeze();
  virtual void OnSleep() {}
  virtual void OnWake() {}
  virtual void LoadPreset(const char* name, const char* iniPath);

  // How long an enemy must have been wholly in view before it starts a blow (a throw, a leap, a
  // drop) or hurts by its touch: a person's reaction and a jump's rise, so that the player sees
  // what comes before it lands.
  static constexpr std::uint8_t kShownTicks = 70;
  bool IsShownLongEnough() const { return mShownTicks >= kShownTicks; }

  void DropItems();
  // One corner colour and its additive colour as the freeze shows them now.
  void GetFreezeTint(std::uint32_t& corner, std::uint32_t& additive);

  // The box's front edge along `direction` swept by `distance`: true when nothing is in the way.
  bool CanMoveAhead(FPoint direction, float distance);
  // Ground below the bottom of the box and `ahead` pixels beyond its front, both within
  // `depth` along `down` and at heights differing by at most `tolerance` (as fractions of it).
  bool FloorContinues(FPoint forward, FPoint down, float depth, float ahead, float tolerance);
  // A wall within `distance`, or no level floor ahead: the unit must turn back.
  bool IsWayBlocked(int facing, float distance);
  // 0 when out of reach (or no target); else the side of the gap, +1 when it is positive.
  int TargetInReachX(const cInstance* target, float reach, float margin) const;
  int TargetInReachY(const cInstance* target, float reach, float margin) const;
  // +1 when the target's box centre lies right of the own one, else -1; 0 for no target.
  int TargetSideX(const cInstance* target) const;

  // The level's context and its hero; null when there is none.
  cContext* Context() const;
  cHero* Hero() const;

  std::int16_t mPatrolRangeX = 0;
  std::int16_t mPatrolRangeY = 0;
  std::uint32_t mKindValue = 0;
  bool mDangerous = false;
  bool mTouchable = true;
  bool mHarmless = false;
  bool mFrozen = false;
  bool mAsleepByPowerUp = false;
  // The ticks the own box has been wholly in view without a break, up to kShownTicks; a reset
  // (and so an activation) starts it again.
  std::uint8_t mShownTicks = 0;
  // Owned by the context's preset list.
  cEnemyPreset* mPreset = nullptr;

 protected:
  // Runs `draw` with the corner and additive colours tinted while frozen, then puts them back.
  template <typename DrawFn>
  void DrawTinted(DrawFn draw) {
    if (!mFrozen) {
      draw();
      return;
    }
    std::uint32_t corners[4];
    std::uint32_t additives[4];
    for (int i = 0; i < 4; ++i) {
      corners[i] = mCornerColor[i];
      additives[i] = mAdditiveColor[i];
      GetFreezeTint(mCornerColor[i], mAdditiveColor[i]);
    }
    draw();
    for (int i = 0; i < 4; ++i) {
      mCornerColor[i] = corners[i];
      mAdditiveColor[i] = additives[i];
    }
  }
  // The hurt of the hero shared by the contact rule: the hero's Hit, then OnHeroHurt.
  std::uint8_t HurtHero(cHero& hero, FPoint push);
  // The push that throws a hurt hero away from this unit's box centre.
  FPoint HurtPush(const cInstance& hero, float speedX, float speedY) const;
  // The own box in level coordinates.
  void OwnRect(FPoint& min, FPoint& max) const;
  // The reach test along x or along y.
  int TargetInReach(const cInstance* target, float reach, float margin, bool alongX) const;
  // Counts mShownTicks, once a tick.
  void CountShown();
};

// The box a target reports (GetBox) in level coordinates.
void TargetRect(const cInstance& target, FPoint& min, FPoint& max);

}  // namespace Wexo
