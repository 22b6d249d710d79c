#pragma once
// A fill bar: a progress bar moved by code, or a slider dragged with the mouse; reports OnSlide.

#include <string>

#include "game/screens/layout/sSprite.h"
#include "graphics/Rect.h"

namespace Wexo {

struct sObjectBar : sSprite {
  enum Direction { kHorLeft = 0, kHorRight = 1, kVertTop = 2, kVertBottom = 3 };

  ~sObjectBar() override;
  void LoadProperties() override;
  void Draw(Graphics* g) override;
  void Update(int updateCount) override;
  void MouseMove(int x, int y) override;
  bool MouseDown(int x, int y, int clickCode) override;
  bool MouseUp(int x, int y, int clickCode) override;
  bool PassFocusTo(sObject* other) override;
  virtual void SetValueFromPoint(int px, int py);
  virtual void SetValue(float target);
  virtual bool IsFull() const { return mValue == 1.0f; }
  virtual float GetValue() const { return mValue; }

  bool KnobContains(int px, int py) const;

  Image* mBackImage = nullptr;
  Image* mKnobImage = nullptr;
  // The keys the two images were counted under, released with the bar.
  std::string mBackKey;
  std::string mKnobKey;
  int mDirection = kHorLeft;
  float mValue = 0;
  float mTarget = 0;
  float mDelta = 0;
  Rect mFill;
  Rect mKnob;
  bool mDragging = false;
  bool mInteractive = false;
};

}  // namespace Wexo
