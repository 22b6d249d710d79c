#pragma once
// A push button drawn as a bevelled box or from state images, reporting to a ButtonListener.

#include <string>

#include "widgets/ButtonListener.h"
#include "widgets/Widget.h"

namespace Wexo {

class Font;
class Image;

class ButtonWidget : public Widget {
 public:
  // Colour indices.
  static constexpr int COLOR_LABEL = 0;
  static constexpr int COLOR_LABEL_HILITE = 1;
  static constexpr int COLOR_DARK_OUTLINE = 2;
  static constexpr int COLOR_LIGHT_OUTLINE = 3;
  static constexpr int COLOR_MEDIUM_OUTLINE = 4;
  static constexpr int COLOR_BKG = 5;

  int mId = 0;
  std::string mLabel;
  int mLabelJustify = 0;  // 0 centred, 1 right, anything else left
  Font* mFont = nullptr;  // owned
  Image* mNormalImage = nullptr;
  Image* mOverImage = nullptr;
  Image* mDownImage = nullptr;
  Image* mDisabledImage = nullptr;
  // A rectangle with a width cuts that state from the normal image.
  Rect mNormalRect;
  Rect mOverRect;
  Rect mDownRect;
  Rect mDisabledRect;
  bool mInverted = false;
  bool mBtnNoDraw = false;
  bool mFrameNoDraw = false;
  ButtonListener* mButtonListener = nullptr;
  double mOverAlpha = 0;
  double mOverAlphaSpeed = 0;  // fade-out step per update
  double mOverAlphaFadeInSpeed = 0;
  int mLabelOffsetY = 0;
  int mLabelOffsetX = 0;
  Color mTintColor{255, 255, 255, 255};
  bool mTintImages = false;

  ButtonWidget(int id, ButtonListener* listener);
  ~ButtonWidget() override;

  using Widget::MouseDown;
  using Widget::MouseUp;

  void Update() override;
  void Draw(Graphics* g) override;
  void SetDisabled(bool disabled) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseMove(int x, int y) override;
  void MouseDown(int x, int y, int button, int clicks) override;
  void MouseUp(int x, int y, int button, int clicks) override;

  virtual void DrawFaceImage(Graphics* g, Image* image, const Rect& source, int x, int y);
  // Keeps a copy of the font.
  virtual void SetFont(Font* font);
  virtual bool IsPressed();

  bool HasNormalState() const { return mNormalImage != nullptr || mNormalRect.mWidth != 0; }
  bool HasOverState() const { return mOverImage != nullptr || mOverRect.mWidth != 0; }
  bool HasDownState() const { return mDownImage != nullptr || mDownRect.mWidth != 0; }
  bool HasDisabledState() const { return mDisabledImage != nullptr || mDisabledRect.mWidth != 0; }

 protected:
  // Makes the default label font when there is none and the label is not empty.
  void EnsureFont();
  // Where the label goes before the offsets: (0, 0) without a font.
  Point LabelPosition();
  void DrawLabel(Graphics* g, int x, int y);

  int mDefaultFontPoints = 10;
  int mDefaultFontCharSet = 0;

 private:
  void RedrawForHover();
};

}  // namespace Wexo
