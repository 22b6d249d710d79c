#include "game/screens/menus/CBaseMenu.h"

#include <limits>

#include "game/screens/menus/ScreenHost.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/menus/CFade.h"
#include "widgets/WidgetManager.h"

namespace Wexo {

sObject* FocusedRootChild(const LayoutObjectList& objects) {
  if (objects.empty() || objects.front() == nullptr) return nullptr;
  return objects.front()->mFocusedChild;
}

void AttachLayoutObjects(const LayoutObjectList& objects, sListener* listener) {
  int index = 0;
  for (sObject* object : objects) {
    object->SetIndex(index++);
    object->SetListener(listener);
    object->TakeFocus();
  }
}

void UpdateLayoutObjects(const LayoutObjectList& objects, int updateCount) {
  for (sObject* object : objects) object->Update(updateCount);
}

void LeaveButtonsWhileCovered(const Widget& owner, const LayoutObjectList& objects) {
  const Widget* focus = owner.mManager != nullptr ? owner.mManager->mFocusWidget : nullptr;
  if (focus == nullptr || focus == &owner) return;
  constexpr int kAway = std::numeric_limits<int>::min() / 2;
  for (sObject* object : objects) {
    if (dynamic_cast<sObjButton*>(object) == nullptr) continue;
    object->MouseMove(kAway, kAway);
    object->CheckMouseLeave(kAway, kAway);
  }
}

void DrawLayoutObjects(const LayoutObjectList& objects, Graphics* g) {
  for (sObject* object : objects) object->Draw(g);
}

void KeyCharToLayoutObjects(const LayoutObjectList& objects, char c) {
  for (sObject* object : objects) object->KeyChar(c);
}

void KeyDownToLayoutObjects(const LayoutObjectList& objects, int key) {
  for (sObject* object : objects) object->KeyDown(key);
}

void KeyUpToLayoutObjects(const LayoutObjectList& objects, int key) {
  for (sObject* object : objects) object->KeyUp(key);
}

CBaseMenu::CBaseMenu(const std::string& sectionName) { LoadLayoutSection(sectionName, mObjects); }

CBaseMenu::~CBaseMenu() {
  FreeObjectList(mObjects);
  mObjects.clear();
}

void CBaseMenu::OnAttached(WidgetManager* manager) {
  Widget::OnAttached(manager);
  AttachLayoutObjects(mObjects, this);
}

void CBaseMenu::OnDetached(WidgetManager* manager) { Widget::OnDetached(manager); }

void CBaseMenu::Update() {
  Widget::Update();
  const int count = static_cast<int>(mUpdateCount);
  // Hover follows objects that move under a pointer that stands still.
  const WidgetManager* manager = mHasFocus ? mManager : nullptr;
  LeaveButtonsWhileCovered(*this, mObjects);
  for (sObject* object : mObjects) {
    object->Update(count);
    if (manager != nullptr) object->MouseMove(manager->mLastMouseX, manager->mLastMouseY);
  }
  const CFade* fade = gScreenHost != nullptr ? gScreenHost->SceneFade() : nullptr;
  const bool fading = fade != nullptr && (fade->mState == CFade::FADE_IN || fade->IsFadingOut());
  mPressGate.Count(!fading);
  if (fading || (mUpdateCount & 1u) == 0) Invalidate();
}

bool CBaseMenu::TakesKey(int key, bool down, bool repeat) { return mPressGate.TakeKey(key, down, repeat); }

bool CBaseMenu::TakesChar(char) { return mPressGate.TakeChar(); }

bool CBaseMenu::TakesButton(int code, bool down) { return mPressGate.TakeButton(code, down); }

void CBaseMenu::GotFocus() {
  Widget::GotFocus();
  mPressGate.ForgetHeld();
}

void CBaseMenu::Draw(Graphics* g) { DrawLayoutObjects(mObjects, g); }

void CBaseMenu::KeyChar(char c) {
  KeyCharToLayoutObjects(mObjects, c);
  Invalidate();
}

void CBaseMenu::KeyDown(int key, bool) {
  KeyDownToLayoutObjects(mObjects, key);
  Invalidate();
}

void CBaseMenu::KeyUp(int key) {
  KeyUpToLayoutObjects(mObjects, key);
  Invalidate();
}

void CBaseMenu::MouseMove(int x, int y) {
  for (sObject* object : mObjects) {
    object->MouseMove(x, y);
    object->CheckMouseLeave(x, y);
  }
  Invalidate();
}

void CBaseMenu::MouseDrag(int x, int y) { MouseMove(x, y); }

void CBaseMenu::MouseDownCode(int x, int y, int code) {
  Invalidate();
  sObject* focused = FocusedRootChild(mObjects);
  if (focused != nullptr && focused->MouseDown(x, y, code)) return;
  OnMouseDown(x, y, code);
}

void CBaseMenu::MouseUpCode(int x, int y, int code) {
  Invalidate();
  sObject* focused = FocusedRootChild(mObjects);
  if (focused != nullptr && focused->MouseUp(x, y, code)) return;
  OnMouseUp(x, y, code);
}

void CBaseMenu::MouseWheel(int delta) {
  if (sObject* focused = FocusedRootChild(mObjects)) focused->MouseWheel(0, 0, delta);
  Invalidate();
}

void CBaseMenu::OnMouseDown(int, int, int) {}

void CBaseMenu::OnMouseUp(int, int, int) {}

}  // namespace Wexo
