#pragma once
// An animated unit that writes every operation the level calls on it into a shared log as
// "name Operation", so that tests can compare the order of the update phases. Its activity
// answer can be forced, and a hook runs inside its Update.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/world/cActionUnit.h"

namespace Wexo::testing {

class RecordingUnit : public cActionUnit {
 public:
  RecordingUnit(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
  ~RecordingUnit() override { Record("Destroy"); }

  void Init() override;
  void Draw() override;
  void OnRemove() override;
  void Forget(cInstance* other) override;
  void Update() override;
  void PreCollide() override;
  void CollideWorld() override;
  void Move() override;
  void OnTouch(cInstance* other) override;
  bool IsInActiveArea() override;
  void Activate() override;
  void Deactivate() override;
  bool Hit(float amount, cInstance* source, FPoint push, int share) override;

  void Record(const std::string& operation) const;

  std::string mName;
  std::vector<std::string>* mLog;
  // Unset: the unit's own test.
  std::optional<bool> mActive;
  // Runs at the end of Update.
  std::function<void(RecordingUnit&)> mOnUpdate;
  // The state flags that Init leaves.
  std::uint16_t mStateAfterInit = kStateAlive;
  // Log IsInActiveArea calls too.
  bool mLogActivityTests = false;
};

}  // namespace Wexo::testing
