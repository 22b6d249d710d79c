#include "game/screens/menus/CBaseDialog.h"

#include "game/screens/menus/ScreenHost.h"
#include "game/screens/menus/CBaseMenu.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sEditBox.h"
#include "game/screens/layout/sListBox.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/layout/sText.h"
#include "graphics/Graphics.h"
#include "widgets/WidgetManager.h"

namespace Wexo {

namespace {

// The kinds with colours of their own take the dialog alpha into them; it stays after the fade.
void WriteAlpha(sObject* object, int alpha) {
  if (object->mType == 4) {
    if (auto* text = dynamic_cast<sText*>(object)) text->mColor.mAlpha = alpha;
  } else if (object->mType == 5) {
    if (auto* button = dynamic_cast<sObjButton*>(object)) button->mCaptionColor.mAlpha = alpha;
  } else if (object->mType == 6 && object->mSubtype == 1) {
    if (auto* list = dynamic_cast<sListBox*>(object)) {
      list->mItemColor.mAlpha = alpha;
      list->mHoverColor.mAlpha = alpha;
      list->mSelectColor.mAlpha = alpha;
    }
  } else if (object->mType == 6 && object->mSubtype == 2) {
    if (auto* edit = dynamic_cast<sEditBox*>(object)) edit->mColor.mAlpha = alpha;
  }
}

}  // namespace

void DialogFade::Step(const std::string& clickedName) {
  if (mMode == OPENING) {
    mOverlayAlpha = mOverlayAlpha + 5 >= 100 ? 100 : mOverlayAlpha + 5;
    mAlpha += 5;
    if (mAlpha >= 255) {
      mAlpha = 255;
      mMode = IDLE;
      // The last faded drawing came one step short of opaque (or never came, while nothing was
      // drawn): the objects get the full alpha they keep from now on.
      if (mObjects != nullptr) {
        for (sObject* object : *mObjects) WriteAlpha(object, mAlpha);
      }
    }
  } else if (mMode == CLOSING) {
    mOverlayAlpha = mOverlayAlpha - 5 <= 0 ? 0 : mOverlayAlpha - 5;
    mAlpha -= 5;
    if (mAlpha <= 0) {
      mAlpha = 0;
      mMode = IDLE;
      // May close, and so queue for deletion, the dialog that owns this fade.
      if (mListener != nullptr) mListener->OnDone(clickedName);
    }
  }
}

void DialogFade::DrawObjectsFaded(Graphics* g) const {
  if (mObjects == nullptr) return;
  const Color faded(255, 255, 255, mAlpha);
  // Images of objects without a colour of their own take the dialog alpha through the tint.
  g->SetTintImages(true);
  g->SetColor(faded);
  for (sObject* object : *mObjects) {
    if (object->mType == 5) g->SetColor(faded);
    WriteAlpha(object, mAlpha);
    object->Draw(g);
  }
}

CBaseDialog::CBaseDialog(const std::string& sectionName, int dialogId, Widget* caller)
    : Dialog(dialogId, true, "", "", "", BUTTONS_OK_CANCEL), mCaller(caller) {
  mFade.mObjects = &mObjects;
  mFade.mListener = this;
  LoadLayoutSection(sectionName, mObjects);
}

CBaseDialog::~CBaseDialog() {
  FreeObjectList(mObjects);
  mObjects.clear();
}

void CBaseDialog::OnAttached(WidgetManager* manager) {
  // The container's behaviour only: the framework dialog's buttons stay out of the tree.
  WidgetContainer::OnAttached(manager);
  AttachLayoutObjects(mObjects, this);
}

void CBaseDialog::OnDetached(WidgetManager* manager) { WidgetContainer::OnDetached(manager); }

void CBaseDialog::Update() {
  UpdateLayoutObjects(mObjects, static_cast<int>(mUpdateCount));
  LeaveButtonsWhileCovered(*this, mObjects);
  if (mFade.mMode != DialogFade::IDLE) mFade.Step(mClickedName);
  mPressGate.Count(mFade.mMode != DialogFade::OPENING);
  Widget::Update();
}

void CBaseDialog::Draw(Graphics* g) {
  g->SetColor(Color(0, 0, 0, mFade.mOverlayAlpha));
  if (gScreenHost != nullptr) g->FillRect(0, 0, gScreenHost->ScreenWidth(), gScreenHost->ScreenHeight());
  if (mFade.mMode != DialogFade::IDLE) {
    mFade.DrawObjectsFaded(g);
    return;
  }
  DrawLayoutObjects(mObjects, g);
}

void CBaseDialog::Resize(int x, int y, int width, int height) {
  Dialog::Resize(x, y, width, height);
  if (mManager != nullptr) mManager->SetFocus(this);
}

bool CBaseDialog::TakesKey(int key, bool down, bool repeat) { return mPressGate.TakeKey(key, down, repeat); }

bool CBaseDialog::TakesChar(char) { return mPressGate.TakeChar(); }

bool CBaseDialog::TakesButton(int code, bool down) { return mPressGate.TakeButton(code, down); }

void CBaseDialog::GotFocus() {
  Dialog::GotFocus();
  mPressGate.ForgetHeld();
}

void CBaseDialog::KeyChar(char c) {
  KeyCharToLayoutObjects(mObjects, c);
  Invalidate();
}

void CBaseDialog::KeyDown(int key, bool) {
  KeyDownToLayoutObjects(mObjects, key);
  Invalidate();
}

void CBaseDialog::KeyUp(int key) {
  KeyUpToLayoutObjects(mObjects, key);
  Invalidate();
}

void CBaseDialog::MouseMove(int x, int y) {
  for (sObject* object : mObjects) object->MouseMove(x, y);
  Invalidate();
}

void CBaseDialog::MouseDrag(int x, int y) { MouseMove(x, y); }

void CBaseDialog::MouseDownCode(int x, int y, int code) {
  if (sObject* focused = FocusedRootChild(mObjects)) focused->MouseDown(x, y, code);
  Invalidate();
}

void CBaseDialog::MouseUpCode(int x, int y, int code) {
  if (sObject* focused = FocusedRootChild(mObjects)) focused->MouseUp(x, y, code);
  Invalidate();
}

void CBaseDialog::MouseWheel(int delta) {
  if (sObject* focused = FocusedRootChild(mObjects)) focused->MouseWheel(0, 0, delta);
  Invalidate();
}

void CBaseDialog::Show() {
  if (gScreenHost == nullptr) return;
  gScreenHost->ShowDialog(mId, this);
  Resize(0, 0, gScreenHost->ScreenWidth(), gScreenHost->ScreenHeight());
  mFade.mMode = DialogFade::OPENING;
  mFade.mAlpha = 0;
  mFade.mOverlayAlpha = 0;
}

void CBaseDialog::Close() {
  // Removing the dialog queues it for deletion: keep what is needed afterwards.
  const WidgetRef caller = mCaller;
  if (gScreenHost == nullptr) return;
  WidgetManager* manager = gScreenHost->Widgets();
  gScreenHost->CloseDialog(mId);
  if (mInputHandedBack) return;
  Widget* target = caller.Get();
  // The scene fade may have deleted the calling screen, or a newer dialog replaced the calling
  // one: only a live caller still in the tree takes the focus.
  if (manager != nullptr && target != nullptr && target->mParent != nullptr) manager->SetFocus(target);
}

void CBaseDialog::HandBackInput() {
  if (mInputHandedBack) return;
  mInputHandedBack = true;
  // Before the modal layer goes: the pointer the layer below takes back is not over this one.
  mMouseVisible = false;
  WidgetManager* manager = mManager;
  if (manager == nullptr) return;
  manager->PopModalRoot(this);
  Widget* target = mCaller.Get();
  if (target != nullptr && target->mParent != nullptr) manager->SetFocus(target);
}

void CBaseDialog::OnClick(std::string name) {
  if (!mClickedName.empty()) return;
  mClickedName = name;
  mFade.mMode = DialogFade::CLOSING;
  mFade.mOverlayAlpha = 100;
  mFade.mAlpha = 255;
}

void CBaseDialog::OnDone(std::string) { Close(); }

}  // namespace Wexo
