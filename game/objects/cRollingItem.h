#pragma once
// A barrel or boulder that lies still until it is kicked, pushed or thrown, then rolls with
// spin, dust and a looped sound, knocks out what it runs into and breaks once it has come to
// rest. The kinds differ in their sound, their blast and whom they hit.

#include <cstdint>

#include "game/particles/ParticleEmitter.h"
#include "game/world/HeroViews.h"
#include "game/world/SoundTable.h"
#include "game/world/cKinematic.h"

namespace Wexo {

class cRollingItem : public cKinematic, public BarrelView {
 public:
  static constexpr std::uint16_t kCategory = 0x10;
  static constexpr std::uint16_t kTouchMask = 0x1177;
  static constexpr std::uint16_t kSolidMask = 0x1077;
  static constexpr std::uint16_t kKeepAliveTicks = 700;
  // Resting time, in ms, after which a rolling item breaks.
  static constexpr std::uint32_t kBreakRest = 200;

  ~cRollingItem() override;

  // Tag 145: the kind; the rest as cInstance.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override;
  // The image turned by the spin.
  void Draw() override;
  void Update() override;
  void PreCollide() override;
  void ApplyContact(const Contact& contact, FPoint position, FPoint velocity) override;
  void Activate() override;
  void Deactivate() override;
  void Reset() override;
  // Releases the move sound; the kinds add their blast and sound.
  virtual void Destroy();

  // With a duration the vector is spread over it, without one it is added at once.
  void Push(FPoint vector, std::uint32_t durationMs);
  bool IsRolling() const override { return mRolling != 0; }
  void Kick(cInstance* kicker) override;

  // Degrees.
  float mSpin = 0;
  std::uint32_t mPushClock = 0;
  std::uint8_t mRolling = 0;
  float mSpeed = 0;
  std::uint32_t mRestClock = 0;
  FPoint mPush;
  std::uint32_t mPushDuration = 0;
  LoopedSound mMoveSound;
  std::uint8_t mKind = 0;
  std::uint8_t mOnDustyGround = 0;
  std::uint8_t mAirborne = 0;
  std::uint8_t mWasAirborne = 0;
  std::uint32_t mTicksOffGround = 0;
  ParticleEmitter mDust;

 protected:
  explicit cRollingItem(const char* moveSound);
  // The hit every rolling item deals: damage 1, no push, this item as the source.
  void HitOther(cInstance* other);
  // Destroy, then the alive flag cleared.
  void Break();
  // Destroy's blast and sound, once per item.
  void Shatter(int blastKind, const char* sound);

 private:
  void Dust();
  bool mShattered = false;
};

}  // namespace Wexo
