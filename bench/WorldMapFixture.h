#pragma once
// The world map the benchmarks and the instruction counter measure: a generated map of 60 points
// (5 tracks of 12, 6 of them bonus levels) in a temporary folder, its screen updated once, and
// the work kept going: the token walking between two points, one spark burst and three flying
// stars. Without an application its pictures are empty.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "game/app/LevelObjectClasses.h"
#include "game/core/TextureCache.h"
#include "game/effects/HomingItems.h"
#include "game/screens/map/CMapMenu.h"
#include "game/screens/map/cMapHero.h"
#include "game/screens/map/cMapPoint.h"
#include "platform/w32/crt.h"
#include "tools/mapwriter/MapBuilder.h"

namespace wexo_bench {

inline constexpr int kTracks = 5;
inline constexpr int kLevels = 12;

class GeneratedWorldMap {
 public:
  GeneratedWorldMap() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wexo-world-map-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    Wexo::MapBuilder map;
    map.Size(8000, 600);
    auto& folderProto = map.Proto(Wexo::kTypeFolder);
    auto& pointProto = map.Proto(Wexo::kTypeMapPoint);
    auto& layer = map.Layer("player");
    auto& folder = map.Object(folderProto).Layer(layer);
    for (int t = 0; t < kTracks; ++t) {
      for (int l = 0; l < kLevels; ++l) {
        // A bonus level for stars in each track, and a free one at the very end.
        const bool paid = l == 5;
        const bool bonus = paid || (t == kTracks - 1 && l == kLevels - 1);
        auto& point = map.Object(pointProto).Layer(layer).Parent(folder);
        point.Position(-3900.0f + 130.0f * static_cast<float>(t * kLevels + l), (l % 3) * 40.0f - 40.0f);
        point.Prop(160, Wexo::MapValue::Integer(Wexo::MapKind::kU8, t));
        point.Prop(161, Wexo::MapValue::Integer(Wexo::MapKind::kU8, l));
        point.Prop(162, Wexo::MapValue::Integer(Wexo::MapKind::kU8, paid ? 3 : 0));
        point.Prop(164, Wexo::MapValue::Integer(Wexo::MapKind::kU8, bonus ? 1 : 0));
      }
    }
    std::filesystem::create_directories(root_ + "/DATA/MAPS");
    if (!map.Write(root_ + "/DATA/MAPS/map.map")) std::abort();
    Wexo::RegisterLevelObjectClasses();
    Wexo::CreateTextureCache();
    // The map reads its files by paths relative to the working folder.
    if (plat::chdir(root_.c_str()) != 0) std::abort();
    screen = std::make_unique<Wexo::CMapMenu>("mnMapMenu");
    if (screen->mMapHero == nullptr || screen->mPoints == nullptr) std::abort();
    screen->Update();
  }
  ~GeneratedWorldMap() {
    screen.reset();
    Wexo::FreeTextureCache();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Keeps the measured work going: the token walks back and forth, a burst and three stars
  // restart when they end.
  void KeepBusy() {
    Wexo::cMapHero& hero = *screen->mMapHero;
    hero.mMapState = Wexo::cMapHero::WALKING;
    if (hero.mArrived) {
      hero.mTargetX = hero.mX < 0 ? hero.mX + 300 : hero.mX - 300;
      hero.mTargetY = hero.mY;
      hero.mArrived = false;
      hero.SpawnBurst();
    }
    if (screen->mHomingItems->mList.empty()) {
      for (int k = 0; k < 3; ++k) {
        Wexo::HomingItem star;
        star.Init(Wexo::CMapMenu::kStarTargetX, Wexo::CMapMenu::kStarTargetY, screen->mLuckyStar.mAnimation, 0, 0xFFFFFFFFu, 0,
                  400.0f + 30.0f * static_cast<float>(k), 300, 0);
        screen->mHomingItems->Add(star);
      }
    }
  }

  std::unique_ptr<Wexo::CMapMenu> screen;

 private:
  std::string root_;
};

}  // namespace wexo_bench
