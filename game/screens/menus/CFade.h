#pragma once
// The full-window fade through black that every screen change goes through.

#include "widgets/Widget.h"

namespace Wexo {

class Graphics;

class CFade : public Widget {
 public:
  enum State { FADE_IN = 0, FADE_OUT = 1, FADE_INERT = 2, FADE_IDLE = 3 };

  void Update() override;
  void Draw(Graphics* g) override;

  // What the screens pace their repaints and their own waiting by.
  bool IsIdle() const { return mState == FADE_IDLE; }
  bool IsFadingOut() const { return mState == FADE_OUT; }

  int mState = FADE_INERT;
  int mFrom = -1;
  int mTo = -1;
};

}  // namespace Wexo
