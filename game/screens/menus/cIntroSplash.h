#pragma once
// The first screen of a normal start: pictures fading in and out on a plain background, then a
// fade over to the loading screen.

#include <memory>
#include <string>

#include "game/screens/menus/CBaseMenu.h"
#include "graphics/Color.h"

namespace Wexo {

class Image;

class cIntroSplash : public CBaseMenu {
 public:
  static constexpr int kFirstNumbered = 3;

  explicit cIntroSplash(const std::string& sectionName);
  ~cIntroSplash() override;

  void Update() override;
  void Draw(Graphics* g) override;

  // The next picture of the sequence, or null once it has ended.
  Image* LoadNextImage();
  // The picture's alpha in the current phase and timer.
  int CurrentAlpha() const;

  Image* mCurrent = nullptr;
  Image* mNext = nullptr;
  int mCounter = 0;
  int mShowTime = 0;
  int mFadeTime = 0;
  int mTimer = 0;
  int mDone = 0;
  Color mBackground;
  int mPhase = 0;
};

}  // namespace Wexo
