#pragma once
// What the level context reads of objects built by later parts of the game. Each class
// implements its view when it lands; the context finds a view with dynamic_cast, and an object
// without one (a placeholder) gives no score, no drop and no gate.

#include <cstdint>

namespace Wexo {

// Placed and flying bonuses.
class BonusView {
 public:
  virtual ~BonusView() = default;
  // The kind number; the context takes only 0 to 18 as an index of its records.
  virtual int BonusKindNumber() const = 0;
  // Placed coins: where the coin comes in the order of moving-coin places.
  virtual std::int32_t CoinOrder() const = 0;
  // A placed coin always counts; a flying one only while it is flagged as a moving coin.
  virtual bool CountsTowardCoins() const = 0;
};

// The flying coin that the context spawns in moving-coin batches.
class MovingCoinView {
 public:
  virtual ~MovingCoinView() = default;
  virtual void SetKind(int kind, float vx, float vy) = 0;
  // Fade-in and life in ticks; no gravity; flagged as a moving coin.
  virtual void StartMovingCoin(std::int32_t fadeInTicks, std::int32_t lifeTicks) = 0;
};

class ExitGateView {
 public:
  virtual ~ExitGateView() = default;
  // 3: the hero has gone through.
  virtual int GateState() const = 0;
};

// Warriors: the drop of their shared preset.
class WarriorDropView {
 public:
  virtual ~WarriorDropView() = default;
  virtual std::int32_t DropMinimum() const = 0;
  virtual std::int32_t DropDelta() const = 0;
};

// Tutorial signs: the name of the page the sign asks the level screen to show.
class TutorialSignView {
 public:
  virtual ~TutorialSignView() = default;
  virtual const char* TutorialMessageName() const = 0;
};

}  // namespace Wexo
