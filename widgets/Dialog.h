#pragma once
// The framework's message box: a body with a header, word-wrapped lines and a footer, and one
// or two DialogButtons that live beside it as top-level widgets. Reports to a DialogListener,
// by default the application's.

#include <climits>
#include <memory>
#include <string>

#include "widgets/ButtonListener.h"
#include "widgets/Widget.h"

namespace Wexo {

class AppLink;
class DialogButton;
class DialogListener;
class Font;

class Dialog : public Widget, public ButtonListener {
 public:
  static constexpr int ID_YES = 1000;
  static constexpr int ID_NO = 1001;
  static constexpr int ID_OK = 1000;
  static constexpr int ID_CANCEL = 1001;
  static constexpr int ID_FOOTER = 1000;

  static constexpr int BUTTONS_NONE = 0;
  static constexpr int BUTTONS_YES_NO = 1;
  static constexpr int BUTTONS_OK_CANCEL = 2;
  static constexpr int BUTTONS_FOOTER = 3;

  static constexpr int COLOR_HEADER = 0;
  static constexpr int COLOR_LINES = 1;
  static constexpr int COLOR_FOOTER = 2;
  static constexpr int COLOR_BUTTON_TEXT = 3;
  static constexpr int COLOR_BUTTON_TEXT_HILITE = 4;
  static constexpr int COLOR_BKG = 5;
  static constexpr int COLOR_OUTLINE = 6;

  DialogListener* mDialogListener = nullptr;
  Image* mComponentImage = nullptr;  // not owned
  DialogButton* mYesButton = nullptr;  // owned, id 1000
  DialogButton* mNoButton = nullptr;   // owned, id 1001
  std::string mDialogHeader;
  std::string mDialogFooter;
  std::string mDialogLines;
  int mButtonMode = 0;
  Font* mHeaderFont = nullptr;  // owned
  Font* mLinesFont = nullptr;   // owned
  int mTextAlign = 0;
  int mLineSpacingOffset = 0;
  int mButtonHeight = 24;
  Insets mBackgroundInsets;
  Insets mContentInsets{24, 24, 24, 24};
  int mSpaceAfterHeader = 10;
  bool mDragging = false;
  int mDragMouseX = 0;
  int mDragMouseY = 0;
  int mId = 0;
  bool mIsModal = false;
  int mResult = INT_MAX;
  int mButtonHorzSpacing = 8;
  int mButtonSidePadding = 0;

  Dialog(int dialogId, bool modal, const std::string& header, const std::string& lines,
         const std::string& footer, int buttonMode);
  ~Dialog() override;

  using Widget::MouseDown;
  using Widget::MouseUp;
  using ButtonListener::OnButtonPressed;

  void OnAttached(WidgetManager* manager) override;
  void OnDetached(WidgetManager* manager) override;
  void Draw(Graphics* g) override;
  void OrderChanged() override;
  void SetColor(int index, const Color& color) override;
  void Resize(int x, int y, int width, int height) override;
  void MouseDown(int x, int y, int button, int clicks) override;
  void MouseUp(int x, int y, int button, int clicks) override;
  void MouseDrag(int x, int y) override;

  virtual void SetFontForButtons(Font* font);
  virtual void SetFontForHeader(Font* font);
  virtual void SetFontForBody(Font* font);
  virtual int ComputeFittingHeight(int width);
  virtual bool IsModal();
  // Runs the application's loop until a button is released, the dialog leaves the tree or
  // the application ends; the released button's id, else INT_MAX.
  virtual int RunModalLoop(bool autoKill);

  void OnButtonPressed(int id) override;
  void OnButtonReleased(int id) override;

 private:
  // What a modal loop still reads once the dialog itself may be gone; whether it is gone, the
  // widget's liveness token says.
  struct LoopState {
    int mResult = INT_MAX;
  };

  void EnsureFonts();
  AppLink* App() const;

  std::shared_ptr<LoopState> mLoopState = std::make_shared<LoopState>();
};

}  // namespace Wexo
