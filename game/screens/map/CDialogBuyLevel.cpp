/*
 * Puts the star cost between two layout texts when the dialog is built, then hands the pressed
 * button's answer to the map. BuyLevel or DeclineOffer there acts on the point the map still holds
 * as offered, so the dialog itself keeps no record of it.
 */
#include "game/screens/map/CDialogBuyLevel.h"

#include <cstdio>

#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sText.h"
#include "game/screens/map/CMapMenu.h"

namespace Wexo {

CDialogBuyLevel::CDialogBuyLevel(const std::string& sectionName, int dialogId, CMapMenu* map, int starCost)
    : CBaseDialog(sectionName, dialogId, map), mMapRef(map), mMap(map) {
  if (auto* text = dynamic_cast<sText*>(FindObject("txtDlg", mObjects))) {
    char message[256];
    std::snprintf(message, sizeof(message), "%s %d %s", GetLayoutText("txtBuyLevelMsg0").c_str(), starCost,
                  GetLayoutText("txtBuyLevelMsg1").c_str());
    text->mText = message;
  }
}

CMapMenu* CDialogBuyLevel::Map() const { return mMapRef.Get() != nullptr ? mMap : nullptr; }

void CDialogBuyLevel::OnDone(std::string name) {
  if (CMapMenu* map = Map()) {
    if (name == "btnYes") {
      map->BuyLevel();
    } else if (name == "btnNo") {
      map->DeclineOffer();
    }
  }
  // Closes after either answer, after any other name, and when the map is gone.
  Close();
}

}  // namespace Wexo
