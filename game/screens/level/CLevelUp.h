#pragma once
// The dialog that closes a won level ("dlgLevelUp", or "dlgBonusComplete" after a bonus level;
// id 108). It reveals the result values one after another with a sound and sparks, counts a
// bonus level's stars in a row of star images, and offers to replay, to go on, or the in-game
// menu. Going on moves the profile to the next level (once) and picks the next screen.

#include <cstdint>
#include <memory>
#include <string>

#include "game/screens/menus/CBaseDialog.h"

namespace Wexo {

class cParticleSystem;
class Image;

constexpr int kLevelUpDialogId = 108;

class CLevelUp : public CBaseDialog {
 public:
  CLevelUp(const std::string& sectionName, int id, int maxStars, int stars, int monstersTotal,
           int monsters, int secretsTotal, int secrets, int seconds, bool bonusResult);
  ~CLevelUp() override;

  void Update() override;
  void Draw(Graphics* g) override;
  void KeyDown(int key) override;
  // Enter or Space while not fading: as a click on "btnNextLevel".
  void KeyUp(int key) override;
  // "btnMenu": advance the profile and open the in-game menu over this dialog.
  void OnClick(std::string name) override;
  void OnDone(std::string name) override;

  // Shows the named hidden text with a sound and the reveal bursts; false when there is no
  // such hidden object.
  bool RevealValue(const char* name);
  // The three sparks bursts at a point, from template slots 35-37 (an empty slot starts none).
  void StartRevealBursts(int x, int y);
  // Moves the profile on once per dialog, keeping the position from before.
  void AdvanceOnce();

  std::unique_ptr<cParticleSystem> mSparks;
  int mTimer = 0;
  bool mHurry = false;
  int mStage = 1;
  bool mBonusResult = false;
  int mShownStars = 0;
  int mEarnedStars = 0;
  int mMaxStars = 0;
  Image* mStarImage = nullptr;
  bool mAdvanced = false;
  // The profile's position before this dialog's advance, restored by "btnReplay" (the opening
  // the level earned stays).
  std::int32_t mOldTrack = 0;
  std::int32_t mOldLevel = 0;
};

}  // namespace Wexo
