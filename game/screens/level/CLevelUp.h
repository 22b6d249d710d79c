#pragma once
// The dialog that closes a won level ("dlgLevelUp", or "dlgBonusComplete" after a bonus level;
// id 108). It reveals the result values one after another with a sound and sparks, counts a
// bonus level's stars in a row of star images, and offers to replay, to go on, or the in-game
// menu. The level screen has written the whole result, the move to the next level included,
// before it opens the dialog; going on picks the next screen, a replay puts the position back on
// the level played.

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

  // The level the result is of, when the profile has moved on from it before the dialog was
  // made (the profile's position at construction otherwise).
  void SetPlayedLevel(std::int32_t track, std::int32_t level);

  void Update() override;
  void Draw(Graphics* g) override;
  void KeyDown(int key, bool repeat) override;
  // Enter or Space while not fading: as a click on "btnNextLevel".
  void KeyUp(int key) override;
  // "btnMenu": open the in-game menu over this dialog.
  void OnClick(std::string name) override;
  void OnDone(std::string name) override;

  // Shows the named hidden text with a sound and the reveal bursts; false when there is no
  // such hidden object.
  bool RevealValue(const char* name);
  // The sparks bursts at a point, from template slots 36 and 37 (an empty slot starts none), with
  // no glow.
  void StartRevealBursts(int x, int y);

  std::unique_ptr<cParticleSystem> mSparks;
  int mTimer = 0;
  bool mHurry = false;
  int mStage = 1;
  bool mBonusResult = false;
  int mShownStars = 0;
  int mEarnedStars = 0;
  int mMaxStars = 0;
  Image* mStarImage = nullptr;
  // The level the result is of; the profile has already moved on from it. "btnReplay" puts the
  // position back on it (the opening the level earned stays).
  std::int32_t mPlayedTrack = 0;
  std::int32_t mPlayedLevel = 0;
};

}  // namespace Wexo
