#pragma once
// A picture cut into state frames with an optional caption; reports OnClick.

#include <string>

#include "game/screens/layout/sObject.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"

namespace Wexo {

class Image;

struct sButton : sObject {};

struct sObjButton : sButton {
  enum State { kDisabled = 0, kNormal = 1, kHover = 2, kPressed = 3 };

  void LoadProperties() override;
  void SetListener(sListener* listener) override;
  void Draw(Graphics* g) override;
  void MouseMove(int x, int y) override;
  bool MouseDown(int x, int y, int clickCode) override;
  bool MouseUp(int x, int y, int clickCode) override;
  void CheckMouseLeave(int x, int y) override;
  virtual void SetFont(Font* font) { mFont = font; }
  virtual void Notify();

  // The frame of each state from the image's width and tile column count.
  void ComputeFrames();
  bool HitContains(int px, int py) const;

  Image* mImage = nullptr;
  std::string mImageKey;
  std::string mCaption;
  std::string mFontName;
  Font* mFont = nullptr;
  int mDeltaX = 0;
  int mDeltaY = 0;
  Color mCaptionColor = Color(255, 255, 255, 0);
  Rect mFrames[4];
  Rect mHit;
  int mState = kNormal;
};

}  // namespace Wexo
