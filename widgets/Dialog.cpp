/*
 * Lays out and draws a message box, lets the mouse drag it and records which button was released.
 * Its buttons are separate widgets in the same manager, so attaching, detaching, reordering and
 * resizing the dialog must each be passed on to them. They report back through the ButtonListener
 * methods, which store the result and then tell the DialogListener. RunModalLoop steps the
 * application until that result appears, using shared state that outlives the dialog.
 */
#include "widgets/Dialog.h"

#include <algorithm>
#include <cstdint>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "widgets/AppLink.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogListener.h"
#include "widgets/WidgetFont.h"
#include "widgets/WidgetManager.h"

namespace Wexo {

namespace {

const char kFontFace[] = "Arial Unicode MS";

// Bounds may cross for a dialog larger than its screen; the lower one then wins.
std::int64_t Clamp(std::int64_t v, std::int64_t low, std::int64_t high) {
  return std::max(low, std::min(v, high));
}

}  // namespace

Dialog::Dialog(int dialogId, bool modal, const std::string& header, const std::string& lines,
               const std::string& footer, int buttonMode)
    : mDialogHeader(header),
      mDialogFooter(footer),
      mDialogLines(lines),
      mButtonMode(buttonMode),
      mId(dialogId),
      mIsModal(modal) {
  mDialogListener = gAppLink != nullptr ? gAppLink->GetDialogListener() : nullptr;
  mTranslucent = true;
  mHasTransparentParts = true;
  mOverlayPriority = 1;

  // The buttons have to exist before the SetColor calls below, which pass the two button text
  // colours on to them and so replace the white labels DialogButton starts with.
  if (buttonMode == BUTTONS_YES_NO || buttonMode == BUTTONS_OK_CANCEL) {
    mYesButton = new DialogButton(ID_YES, this);
    mYesButton->mLabel = buttonMode == BUTTONS_YES_NO ? "YES" : "OK";
    mNoButton = new DialogButton(ID_NO, this);
    mNoButton->mLabel = buttonMode == BUTTONS_YES_NO ? "NO" : "CANCEL";
  } else if (buttonMode == BUTTONS_FOOTER) {
    // ID_FOOTER has the same value as ID_YES, so this button passes the id checks in the handlers
    // below and ends a modal loop with 1000.
    mYesButton = new DialogButton(ID_FOOTER, this);
    mYesButton->mLabel = footer;
  }

  SetColor(COLOR_HEADER, Color(255, 255, 255, 255));
  SetColor(COLOR_LINES, Color(255, 255, 0, 255));
  SetColor(COLOR_FOOTER, Color(255, 255, 255, 255));
  SetColor(COLOR_BUTTON_TEXT, Color(0, 0, 0, 255));
  SetColor(COLOR_BUTTON_TEXT_HILITE, Color(0, 0, 0, 255));
  SetColor(COLOR_BKG, Color(80, 80, 80, 255));
  SetColor(COLOR_OUTLINE, Color(255, 255, 255, 255));
}

// OnDetached only takes the buttons out of the manager; their memory is released here.
Dialog::~Dialog() {
  delete mYesButton;
  delete mNoButton;
  delete mHeaderFont;
  delete mLinesFont;
}

// The manager's application comes first; the global one serves a dialog that is not attached yet,
// for instance when its height is computed.
AppLink* Dialog::App() const {
  if (mManager != nullptr && mManager->mApp != nullptr) return mManager->mApp;
  return gAppLink;
}

// Fonts set by the caller are kept. Clearing one with a null font brings the default back at the
// next drawing or measuring.
void Dialog::EnsureFonts() {
  if (mHeaderFont == nullptr) mHeaderFont = MakeWidgetFont(App(), kFontFace, 14, 0);
  if (mLinesFont == nullptr) mLinesFont = MakeWidgetFont(App(), kFontFace, 12, 0);
}

void Dialog::SetColor(int index, const Color& color) {
  Widget::SetColor(index, color);
  // Translates the dialog's colour index into the button's: COLOR_BUTTON_TEXT (3) becomes
  // COLOR_LABEL (0). Any other index gives -1 and stays with the dialog.
  const int buttonIndex = index == COLOR_BUTTON_TEXT         ? ButtonWidget::COLOR_LABEL
                          : index == COLOR_BUTTON_TEXT_HILITE ? ButtonWidget::COLOR_LABEL_HILITE
                                                              : -1;
  if (buttonIndex < 0) return;
  if (mYesButton != nullptr) mYesButton->SetColor(buttonIndex, color);
  if (mNoButton != nullptr) mNoButton->SetColor(buttonIndex, color);
}

void Dialog::SetFontForButtons(Font* font) {
  if (mYesButton != nullptr) mYesButton->SetFont(font);
  if (mNoButton != nullptr) mNoButton->SetFont(font);
}

void Dialog::SetFontForHeader(Font* font) {
  delete mHeaderFont;
  mHeaderFont = font != nullptr ? font->Duplicate() : nullptr;
}

void Dialog::SetFontForBody(Font* font) {
  delete mLinesFont;
  mLinesFont = font != nullptr ? font->Duplicate() : nullptr;
}

bool Dialog::IsModal() { return mIsModal; }

void Dialog::OnAttached(WidgetManager* manager) {
  Widget::OnAttached(manager);
  if (mYesButton != nullptr) manager->AddWidget(mYesButton);
  if (mNoButton != nullptr) manager->AddWidget(mNoButton);
}

void Dialog::OnDetached(WidgetManager* manager) {
  Widget::OnDetached(manager);
  if (mYesButton != nullptr) manager->RemoveWidget(mYesButton);
  if (mNoButton != nullptr) manager->RemoveWidget(mNoButton);
}

// Since the buttons are not children, a dialog brought to the front would cover them unless they
// are placed in front of it again.
void Dialog::OrderChanged() {
  if (mManager == nullptr) return;
  if (mYesButton != nullptr) mManager->PlaceInFront(mYesButton, this);
  if (mNoButton != nullptr) mManager->PlaceInFront(mNoButton, this);
}

void Dialog::Resize(int x, int y, int width, int height) {
  Widget::Resize(x, y, width, height);
  const Insets& bg = mBackgroundInsets;
  const Insets& content = mContentInsets;
  // Positions are in the dialog's parent coordinates, hence the added x and y, and are measured up
  // from the bottom edge.
  const int buttonY = y + height - content.mBottom - bg.mBottom - mButtonHeight;
  if (mYesButton != nullptr && mNoButton != nullptr) {
    // With width 300, content insets of 24, no background insets and a gap of 8, each button is
    // (300 - 48 - 8) / 2 = 122 wide. They start at x + 24 and x + 154, and the second ends at x +
    // 276, on the inset.
    const int buttonWidth = (width - 2 * mButtonSidePadding - content.mRight - bg.mRight -
                             bg.mLeft - content.mLeft - mButtonHorzSpacing) /
                            2;
    const int left = x + bg.mLeft + content.mLeft + mButtonSidePadding;
    mYesButton->Resize(left, buttonY, buttonWidth, mButtonHeight);
    mNoButton->Resize(left + buttonWidth + mButtonHorzSpacing, buttonY, buttonWidth,
                      mButtonHeight);
  } else if (mYesButton != nullptr) {
    mYesButton->Resize(x + bg.mLeft + content.mLeft, buttonY,
                       width - content.mRight - bg.mRight - bg.mLeft - content.mLeft,
                       mButtonHeight);
  }
}

void Dialog::Draw(Graphics* g) {
  const Insets& bg = mBackgroundInsets;
  const Insets& content = mContentInsets;
  const Rect body(bg.mLeft, bg.mTop, mWidth - bg.mRight - bg.mLeft,
                  mHeight - bg.mBottom - bg.mTop);
  if (mComponentImage != nullptr) {
    g->DrawNineSlice(mComponentImage, body);
  } else {
    g->SetColor(GetColorOr(COLOR_OUTLINE, Color(255, 255, 255, 255)));
    g->DrawRect(12, 12, mWidth - 25, mHeight - 25);
    g->SetColor(GetColorOr(COLOR_BKG, Color(80, 80, 80, 255)));
    g->FillRect(13, 13, mWidth - 26, mHeight - 26);
    g->SetColor(Color(0, 0, 0, 128));
    // The two half-transparent shadow strips meet at the corner without overlapping; an overlap
    // would be blended twice and look darker.
    g->FillRect(mWidth - 12, 24, 12, mHeight - 36);
    g->FillRect(24, mHeight - 12, mWidth - 24, 12);
  }

  EnsureFonts();
  int y = content.mTop + bg.mTop;
  if (!mDialogHeader.empty() && mHeaderFont != nullptr) {
    // Turns y from a top edge into a baseline, and the last line of this block turns it back. From
    // top 24 with top padding 2, ascent 14 and height 18, the baseline is 36 and the body starts
    // at 36 - 14 + 18 + 10 = 50.
    y = y - mHeaderFont->GetTopPadding() + mHeaderFont->GetAscent();
    g->SetFont(mHeaderFont);
    g->SetColor(GetColor(COLOR_HEADER));
    DrawCenteredText(g, y, mDialogHeader);
    y = y - mHeaderFont->GetAscent() + mHeaderFont->GetHeight() + mSpaceAfterHeader;
  }
  if (mLinesFont != nullptr) {
    g->SetFont(mLinesFont);
    g->SetColor(GetColor(COLOR_LINES));
    // The 2 pixels on each side make up the 4 that ComputeFittingHeight subtracts. Both widths
    // must agree, or the text would wrap differently from what was measured.
    const Rect area(content.mLeft + bg.mLeft + 2, y,
                    mWidth - content.mRight - bg.mLeft - content.mLeft - bg.mRight - 4, 0);
    y += DrawFlowedText(g, area, mDialogLines, mLinesFont->GetLineSpacing() + mLineSpacingOffset,
                        mTextAlign);
  }
  // In footer mode this text is already the button's label.
  if (!mDialogFooter.empty() && mButtonMode != BUTTONS_FOOTER && mHeaderFont != nullptr) {
    y += mHeaderFont->GetLineSpacing() + 8;
    g->SetFont(mHeaderFont);
    g->SetColor(GetColor(COLOR_FOOTER));
    DrawCenteredText(g, y, mDialogFooter);
  }
}

// Adds up the parts Draw would show, with gaps only after a part that is present. With content
// insets of 24 and no background insets, a 16-pixel header and a 24-pixel button need 48 + 16 + 8
// + 24 + 8 = 104. Changes to the spacing in Draw belong here too.
int Dialog::ComputeFittingHeight(int width) {
  EnsureFonts();
  const Insets& bg = mBackgroundInsets;
  const Insets& content = mContentInsets;
  int height = content.mTop + content.mBottom + bg.mTop + bg.mBottom;
  bool anything = false;
  if (!mDialogHeader.empty() && mHeaderFont != nullptr) {
    height += mHeaderFont->GetHeight() - mHeaderFont->GetTopPadding();
    anything = true;
  }
  if (!mDialogLines.empty() && mLinesFont != nullptr) {
    if (anything) height += mSpaceAfterHeader;
    // Measuring needs only a font, so this Graphics has no image to draw into.
    Graphics measure(nullptr);
    measure.SetFont(mLinesFont);
    height += MeasureFlowedText(&measure,
                                width - content.mRight - content.mLeft - bg.mRight - bg.mLeft - 4,
                                mDialogLines, mLinesFont->GetLineSpacing() + mLineSpacingOffset);
    anything = true;
  }
  if (!mDialogFooter.empty() && mButtonMode != BUTTONS_FOOTER && mHeaderFont != nullptr) {
    if (anything) height += 8;
    height += mHeaderFont->GetLineSpacing();
    anything = true;
  }
  if (mYesButton != nullptr) {
    if (anything) height += 8;
    height += mButtonHeight + 8;
  }
  return height;
}

void Dialog::MouseDown(int x, int y, int, int clicks) {
  if (clicks != 1) return;
  if (AppLink* app = App()) app->SetCursor(2);
  mDragging = true;
  // The grip point is kept in dialog coordinates, so it stays valid as the dialog moves.
  mDragMouseX = x;
  mDragMouseY = y;
}

void Dialog::MouseDrag(int x, int y) {
  if (!mDragging) return;
  const std::int64_t screenWidth = mManager != nullptr ? mManager->mWidth : 0;
  const std::int64_t screenHeight = mManager != nullptr ? mManager->mHeight : 0;
  // The dialog may pass each screen edge by up to 8 pixels. On an 800-pixel screen, a 300-pixel
  // dialog at 490, gripped at 50 with the mouse at 100, wants 540 and stops at 508. The sums use
  // 64 bits so that extreme coordinates cannot overflow.
  const std::int64_t newX =
      Clamp(std::int64_t{x} + mX - mDragMouseX, -8, screenWidth - mWidth + 8);
  const std::int64_t newY =
      Clamp(std::int64_t{y} + mY - mDragMouseY, -8, screenHeight - mHeight + 8);
  // Moves the grip to where the mouse now lies on the stopped dialog, here 100 + 490 - 508 = 82,
  // so dragging back responds at once. It is held at least 8 pixels inside the edges.
  mDragMouseX =
      static_cast<int>(Clamp(std::int64_t{x} + mX - newX, 8, std::int64_t{mWidth} - 9));
  mDragMouseY =
      static_cast<int>(Clamp(std::int64_t{y} + mY - newY, 8, std::int64_t{mHeight} - 9));
  // Comes last because the grip calculations above need the old position.
  Move(static_cast<int>(newX), static_cast<int>(newY));
}

void Dialog::MouseUp(int, int, int, int) {
  if (!mDragging) return;
  if (AppLink* app = App()) app->SetCursor(0);
  mDragging = false;
}

// A press is only reported; the result waits for the release. The two-argument form in
// ButtonListener forwards here.
void Dialog::OnButtonPressed(int id) {
  if (id != ID_YES && id != ID_NO) return;
  if (mDialogListener != nullptr) mDialogListener->OnDialogButtonPressed(mId, id);
}

void Dialog::OnButtonReleased(int id) {
  if (id != ID_YES && id != ID_NO) return;
  // Both copies are stored before the listener runs, since the listener may get the dialog removed
  // and the modal loop must still find the answer.
  mResult = id;
  mLoopState->mResult = id;
  if (mDialogListener != nullptr) mDialogListener->OnDialogButtonReleased(mId, id);
}

// At least one step runs if there is an application; without one the current result comes back at
// once.
int Dialog::RunModalLoop(bool autoKill) {
  AppLink* app = App();
  if (app == nullptr) return mResult;
  // The dialog may be deleted inside a step; from then on only the shared state is read.
  const std::shared_ptr<LoopState> state = mLoopState;
  const std::shared_ptr<const bool> alive = GetLivenessToken();
  const int id = mId;
  for (;;) {
    bool updated = false;
    const bool running = app->AppStep(updated);
    // Must precede the next test, which reads members of a dialog that may have been deleted
    // during the step.
    if (!*alive) break;
    if (!running || mManager == nullptr || mResult != INT_MAX) break;
  }
  const int result = *alive ? mResult : state->mResult;
  // Applies whichever way the loop ended, as long as the dialog still exists.
  if (autoKill && *alive) app->RemoveDialog(id);
  return result;
}

}  // namespace Wexo
