/*
 * Raises the alpha of a black overlay to 255, has the host switch screens while the window is
 * fully covered, then lowers it to 0 and rests. Update moves the shared gFadeLevel that Draw
 * paints with, and mFrom and mTo must name the screens before the level reaches its top.
 */
#include "game/screens/menus/CFade.h"

#include "game/screens/menus/CBaseMenu.h"
#include "game/screens/menus/ScreenHost.h"
#include "game/screens/menus/GameGlobals.h"
#include "graphics/Graphics.h"
#include "widgets/WidgetManager.h"

namespace Wexo {

void CFade::Update() {
  Widget::Update();
  if (mState == FADE_OUT) {
    const int level = gFadeLevel + 5;
    // From 0, in steps of 5, the 51st update gets here.
    if (level >= 255) {
      gFadeLevel = 255;
      if (gScreenHost != nullptr) gScreenHost->SwitchScene(mFrom, mTo);
      mState = FADE_IN;
    } else {
      gFadeLevel = level;
    }
  } else if (mState == FADE_IN) {
    const int level = gFadeLevel - 5;
    if (level <= 0) {
      gFadeLevel = 0;
      mState = FADE_IDLE;
      // Behind its siblings the finished fade no longer covers them.
      if (mParent != nullptr) mParent->SendToBack(this);
      // Only a screen that exists takes the focus: a switch may have built nothing.
      CBaseMenu* screen = gScreenHost != nullptr ? gScreenHost->GetScene(mTo) : nullptr;
      WidgetManager* manager = gScreenHost != nullptr ? gScreenHost->Widgets() : nullptr;
      if (screen != nullptr && manager != nullptr) manager->SetFocus(screen);
    } else {
      gFadeLevel = level;
    }
  } else {
    // At rest nothing changes, so no repaint is asked for.
    return;
  }
  Invalidate();
}

void CFade::Draw(Graphics* g) {
  if (gScreenHost == nullptr || mState == FADE_IDLE) return;
  g->SetColor(Color(0, 0, 0, gFadeLevel));
  g->FillRect(0, 0, gScreenHost->ScreenWidth(), gScreenHost->ScreenHeight());
}

}  // namespace Wexo
