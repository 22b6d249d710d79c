#pragma once
// The shop the benchmarks and the instruction counter measure: the four goods laid out on an
// 800 x 600 screen, a profile with the house at its fourth level and money for the fifth, and
// that purchase (250 updates) under way at its middle: six emitters at their rates, the coin
// stream and the cross-fade. The layout file is written once into the temporary folder.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "game/particles/EmitterTemplateTable.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/menus/CShopMenu.h"
#include "tools/makelayout/LayoutWriter.h"

namespace wexo_bench {

inline bool LoadShopLayout() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() / "shop_bench.dtm").string();
    static const char* const goods[4] = {"home", "land", "ship", "veran"};
    Wexo::LayoutWriter writer;
    auto& root = writer.AddSection("mnShop").Node("mnShop", 1, 0);
    root.Child("txt_scores", 4, 0);
    for (int g = 0; g < 4; ++g) {
      const std::string x = std::to_string(20 + 195 * g);
      for (int i = 1; i <= 5; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "spr_%s%02d", goods[g], i);
        root.Child(name, 3, 0).Prop("_intX", x).Prop("_intY", "120").Prop("_intWidth", "180")
            .Prop("_intHeight", "150").Prop("_iCost", std::to_string(1000 * i));
      }
      root.Child(std::string("spr_icon_") + goods[g], 3, 0).Prop("_intX", x).Prop("_intY", "320")
          .Prop("_intWidth", "40").Prop("_intHeight", "40");
      root.Child(std::string("txt_") + goods[g] + "_icon", 4, 0);
      root.Child(std::string("spr_btn_") + goods[g], 3, 0).Prop("_intX", x).Prop("_intY", "410")
          .Prop("_intWidth", "100").Prop("_intHeight", "40");
    }
    return writer.WriteFile(file) ? file : std::string();
  }();
  return !path.empty() && Wexo::LoadLayoutFileFrom(path);
}

// The shop with the fifth house level bought and `updates` of the purchase done; null when the
// layout could not be loaded. The emitter templates must exist.
inline std::unique_ptr<Wexo::CShopMenu> ShopInPurchase(int updates) {
  if (!LoadShopLayout()) return nullptr;
  Wexo::ClearProfiles();
  if (!Wexo::CreateProfile("Bench", true, true)) return nullptr;
  Wexo::PlayerProfile& profile = *Wexo::CurrentProfile();
  profile.money = 100000;
  profile.shopLevels[0] = 3;
  profile.shopTutorialShown = 1;
  auto shop = std::make_unique<Wexo::CShopMenu>("mnShop", false);
  shop->MouseDownCode(40, 420, 1);
  shop->MouseUpCode(40, 420, 1);
  for (int i = 0; i < updates; ++i) shop->Update();
  return shop;
}

}  // namespace wexo_bench
