#pragma once
// The part of a drawing context that push and pop save and restore as a whole.

#include "graphics/Color.h"
#include "graphics/Rect.h"

namespace Wexo {

class Font;
class Image;

class GraphicsState {
 public:
  Image* mDestImage = nullptr;  // never null once a Graphics is built
  float mTransX = 0;
  float mTransY = 0;
  // Scale for the layout sprites that do their own scaling; no draw call reads it.
  float mScaleX = 1;
  float mScaleY = 1;
  float mScaleOrigX = 0;
  float mScaleOrigY = 0;
  Rect mClipRect;  // in destination pixels
  Color mColor;
  Font* mFont = nullptr;  // not owned
  int mDrawMode = 0;
  bool mTintImages = false;
  bool mFastStretch = false;
  bool mWriteColorCodes = true;
  bool mLinearBlend = false;
};

}  // namespace Wexo
