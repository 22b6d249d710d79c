#pragma once
// A tutorial character: idle until the hero comes near, then it talks and points at random,
// plays its talk sound now and then and asks the level screen to show its message.

#include <cstdint>

#include "game/core/Properties.h"
#include "game/world/LevelViews.h"
#include "game/world/SoundTable.h"
#include "game/world/cActionUnit.h"

namespace Wexo {

class cTutorialPreset;

class cTutorial : public cActionUnit, public TutorialSignView {
 public:
  static constexpr std::int16_t kTypeId = kTypeTutorialSign;
  // The hero's box must come this close to start the talk, and stay this close to keep it.
  static constexpr float kStartMargin = 150;
  static constexpr float kKeepMargin = 170;

  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override;
  void Update() override;
  const char* TutorialMessageName() const override { return mMessage; }

  // At most 127 characters.
  char mMessage[kPropertyStringSize] = {};
  PeriodicSound mTalkSound;
  // Owned by the level context's preset list.
  cTutorialPreset* mPreset = nullptr;

 private:
  bool IsHeroNear(const cInstance& hero, float margin) const;
};

}  // namespace Wexo
