#pragma once
// Asks whether to buy a bonus level for its star cost; the answer goes back to the world map
// while it still exists. Without one, both buttons only close the dialog.

#include <string>

#include "game/screens/menus/CBaseDialog.h"

namespace Wexo {

class CMapMenu;

class CDialogBuyLevel : public CBaseDialog {
 public:
  static constexpr int kDialogId = 109;

  CDialogBuyLevel(const std::string& sectionName, int dialogId, CMapMenu* map, int starCost);

  void OnDone(std::string name) override;

  // Null once the map is gone.
  CMapMenu* Map() const;

  WidgetRef mMapRef;
  CMapMenu* mMap = nullptr;
};

}  // namespace Wexo
