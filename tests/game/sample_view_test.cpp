// What the sample levels show of their water and their pits, drawn by the program's own display:
// a water plane, a surface or a light pattern colours no pixel outside its own pool's columns or
// above its water line, wherever the camera stands along the level; across a pool the space over
// the water opens on the landscape behind, across a dry pit no landscape shows under the grass
// line, under a cliff standing in the water the cave's earth shows behind the water and the water
// darkens towards it with no seam, and at the gate the cliff behind it fills the screen's right
// edge; a swimmer's air meter stands with the rest of the display, and a level with a time limit
// shows its clock from the start, clear of the screen's buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ToolkitWidgetManager.h"
#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "game/core/ObjectTypes.h"
#include "game/effects/cWaterCaustic.h"
#include "game/enemies/cFishWarrior.h"
#include "game/enemies/cTrap.h"
#include "game/objects/cBullet.h"
#include "game/effects/cWaterSurface.h"
#include "game/effects/cWaterfall.h"
#include "game/screens/level/cGame.h"
#include "game/world/cHero.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"
#include "graphics/Color.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "tests/game/SampleLevelKit.h"
#include "tools/samplegen/Figures.h"
#include "tools/samplegen/SectionKit.h"

namespace {

using wexo_sample_levels::kTrackLengths;
using wexo_sample_levels::LevelPath;

constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;
// Where the camera stands along a level: every this many pixels across (fewer places where every
// access is checked; each pool is still passed over, a view being 800 px wide).
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr float kCameraStep = 720;
#else
constexpr float kCameraStep = 240;
#endif

// A hole dug between two grounds (a pool, a basin, a pit), with the level of its lower bank's
// grass (the ground it is dug into) beside it.
struct Hole {
  float x1;
  float x2;
  float bank;
};

// Where a world height is drawn with the view's middle on `camera`.
int ScreenY(const Wexo::FPoint& camera, float y) { return static_cast<int>(std::lround(y - camera.mY + kViewHeight / 2.0f)); }

// Columns [x0, x1) and rows [y0, y1) of the view.
struct ScreenBox {
  int x0, y0, x1, y1;
  bool Overlaps(const ScreenBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// What of the view a world rectangle covers, seen with the view's middle on `camera`.
ScreenBox OnScreen(const Wexo::FPoint& camera, float left, float right, float top, float bottom) {
  const auto screenX = [&](float x) { return static_cast<int>(std::lround(x - camera.mX + kViewWidth / 2.0f)); };
  return {std::max(0, screenX(left)), std::max(0, ScreenY(camera, top)), std::min(kViewWidth, screenX(right)),
          std::min(kViewHeight, ScreenY(camera, bottom))};
}

// A water plane, mirror, border or light pattern.
bool IsWaterPiece(const Wexo::cInstance* object) {
  return dynamic_cast<const Wexo::cWaterSurface*>(object) != nullptr ||
         dynamic_cast<const Wexo::cWaterCaustic*>(object) != nullptr;
}

bool Shows(const Wexo::cInstance* object, const char* picture) {
  return object->TypeId() == Wexo::kTypeScenery && object->mProto != nullptr &&
         std::string(object->mProto->mImageName).ends_with(picture);
}

// The scenery pieces of a level showing `picture` grouped into holes side by side, each with its
// bank; a hole with no grass beside it is none.
std::vector<Hole> HolesShowing(const Wexo::cLevel& map, const char* picture) {
  std::vector<std::pair<float, float>> strips;
  std::vector<Wexo::cInstance*> grass;
  for (Wexo::cInstance* object : map.mObjects) {
    Wexo::FPoint min;
    Wexo::FPoint max;
    object->PlainWorldBox(min, max);
    if (Shows(object, picture)) strips.emplace_back(min.mX, max.mX);
    if (Shows(object, "\\ground.tga")) grass.push_back(object);
  }
  std::sort(strips.begin(), strips.end());
  std::vector<Hole> holes;
  for (const auto& [x1, x2] : strips) {
    // Side by side, or one under the other (a pit's dark is stacked in tiles).
    if (!holes.empty() && x1 < holes.back().x2 + 0.5f) {
      holes.back().x2 = std::max(holes.back().x2, x2);
    } else {
      holes.push_back({x1, x2, 0});
    }
  }
  for (Hole& hole : holes) {
    hole.bank = -1e9f;
    for (Wexo::cInstance* tile : grass) {
      Wexo::FPoint min;
      Wexo::FPoint max;
      tile->PlainWorldBox(min, max);
      if (std::fabs(max.mX - hole.x1) < 0.5f || std::fabs(min.mX - hole.x2) < 0.5f) hole.bank = std::max(hole.bank, min.mY);
    }
  }
  std::erase_if(holes, [](const Hole& hole) { return hole.bank < -1e8f; });
  return holes;
}

// The pools, the basins and the pits with water in them: the runs of the water's surface strips.
std::vector<Hole> WaterRuns(const Wexo::cLevel& map) { return HolesShowing(map, "\\water_top.tga"); }

// The pits with no water in them, where a hero falling in loses a life: the runs of a pit's dark
// with no water over them.
std::vector<Hole> DryPits(const Wexo::cLevel& map) {
  std::vector<Hole> pits = HolesShowing(map, "\\pit.tga");
  const std::vector<Hole> water = WaterRuns(map);
  std::erase_if(pits, [&](const Hole& pit) {
    return std::any_of(water.begin(), water.end(), [&](const Hole& run) { return run.x1 < pit.x2 && pit.x1 < run.x2; });
  });
  return pits;
}

// A stretch of the level's objects of one kind side by side: its columns, and the rows every
// one of them covers.
struct Stretch {
  float x1;
  float x2;
  float top;
  float bottom;
};

// The objects of the level that picks(object) takes, by their plain boxes, grouped into stretches
// side by side (or one under the other).
template <typename Picks>
std::vector<Stretch> StretchesOf(const Wexo::cLevel& map, Picks picks) {
  std::vector<Stretch> boxes;
  for (Wexo::cInstance* object : map.mObjects) {
    if (!picks(object)) continue;
    Wexo::FPoint min;
    Wexo::FPoint max;
    object->PlainWorldBox(min, max);
    boxes.push_back({min.mX, max.mX, min.mY, max.mY});
  }
  std::sort(boxes.begin(), boxes.end(), [](const Stretch& a, const Stretch& b) { return a.x1 < b.x1; });
  std::vector<Stretch> stretches;
  for (const Stretch& box : boxes) {
    if (!stretches.empty() && box.x1 < stretches.back().x2 + 0.5f) {
      Stretch& last = stretches.back();
      last = {last.x1, std::max(last.x2, box.x2), std::max(last.top, box.top), std::min(last.bottom, box.bottom)};
    } else {
      stretches.push_back(box);
    }
  }
  return stretches;
}

// The water under a roof (a cliff standing in the water, the hero diving under it): the runs of
// the water's body whose top lies under the surface's strip.
std::vector<Stretch> WaterUnderRoofs(const Wexo::cLevel& map) {
  return StretchesOf(map, [](const Wexo::cInstance* object) {
    Wexo::FPoint min;
    Wexo::FPoint max;
    object->PlainWorldBox(min, max);
    return Shows(object, "\\water.tga") && min.mY > samplegen::sections::kDrawnWaterLine + 16.5f;
  });
}

// The runs of light playing in the water.
std::vector<Stretch> LightRuns(const Wexo::cLevel& map) {
  return StretchesOf(map, [](const Wexo::cInstance* object) {
    return dynamic_cast<const Wexo::cWaterCaustic*>(object) != nullptr;
  });
}

class SampleView : public wexo_sample_levels::SampleLevelTest {
 protected:
  Wexo::Image* Screen() const {
    auto* manager = dynamic_cast<Wexo::ToolkitWidgetManager*>(app->widgetManager);
    return manager != nullptr ? manager->mManager.mScreenImage : nullptr;
  }

  // The frame as drawn so far, 0x00RRGGBB row by row; empty when the surface cannot be read.
  std::vector<std::uint32_t> ReadFrame() const {
    Wexo::DDInterface& display = *app->display;
    if (display.mD3DInterface != nullptr) display.mD3DInterface->EndScene();
    w32::DDSURFACEDESC2 desc{};
    desc.dwSize = w32::DDSURFACEDESC2_SIZE;
    if (display.mDrawSurface == nullptr ||
        display.mDrawSurface->Lock(nullptr, &desc, w32::DDLOCK_WAIT | w32::DDLOCK_READONLY, nullptr) != w32::DD_OK) {
      return {};
    }
    std::vector<std::uint32_t> pixels;
    if (desc.ddpfPixelFormat.dwRGBBitCount == 32 && static_cast<int>(desc.dwWidth) >= kViewWidth &&
        static_cast<int>(desc.dwHeight) >= kViewHeight) {
      pixels.resize(static_cast<std::size_t>(kViewWidth) * kViewHeight);
      for (int y = 0; y < kViewHeight; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(desc.lpSurface) +
                                                                 static_cast<std::ptrdiff_t>(y) * desc.lPitch);
        for (int x = 0; x < kViewWidth; ++x) pixels[static_cast<std::size_t>(y) * kViewWidth + x] = row[x] & 0xFFFFFFu;
      }
    }
    display.mDrawSurface->Unlock(nullptr);
    return pixels;
  }

  // The level drawn as it stands, as ReadFrame gives it.
  std::vector<std::uint32_t> DrawLevel(Wexo::cLevel& map) const {
    Wexo::Graphics g(Screen());
    Wexo::gLevelGraphics = &g;
    map.Draw(0, 0);
    Wexo::gLevelGraphics = nullptr;
    return ReadFrame();
  }

  // The level drawn as DrawLevel gives it, with only its layers behind the one named.
  std::vector<std::uint32_t> DrawBehind(Wexo::cLevel& map, const char* layerName) const {
    std::vector<std::pair<Wexo::cLayer*, Wexo::PtrArray<Wexo::cInstance>>> hidden;
    for (Wexo::cLayer* layer : map.mLayers) {
      if (layer->IsNamed(layerName) || !hidden.empty()) hidden.emplace_back(layer, std::move(layer->mMembers));
    }
    std::vector<std::uint32_t> frame = DrawLevel(map);
    for (auto& [layer, members] : hidden) layer->mMembers = std::move(members);
    return frame;
  }

  // The level drawn as DrawLevel gives it with only its scenery from its pits on (the ground, the
  // pits, what stands behind the play): nothing that moves or stands in the play over it.
  std::vector<std::uint32_t> DrawScenery(Wexo::cLevel& map) const {
    std::vector<std::pair<Wexo::cLayer*, Wexo::PtrArray<Wexo::cInstance>>> kept;
    bool fromPits = false;
    for (Wexo::cLayer* layer : map.mLayers) {
      fromPits = fromPits || layer->IsNamed("pits");
      if (!fromPits) continue;
      Wexo::PtrArray<Wexo::cInstance> scenery;
      for (int i = 0; i < layer->mMembers.Count(); ++i) {
        if (layer->mMembers[i]->TypeId() == Wexo::kTypeScenery) scenery.Push(layer->mMembers[i]);
      }
      kept.emplace_back(layer, std::move(layer->mMembers));
      layer->mMembers = std::move(scenery);
    }
    std::vector<std::uint32_t> frame = DrawLevel(map);
    for (auto& [layer, members] : kept) layer->mMembers = std::move(members);
    return frame;
  }

  // Only the level's landscape: the layers behind its pits.
  std::vector<std::uint32_t> DrawLandscape(Wexo::cLevel& map) const { return DrawBehind(map, "pits"); }

  // The level drawn as DrawLevel gives it without its landscape (the layers behind its pits), over
  // a colour no picture of the levels has.
  std::vector<std::uint32_t> DrawWithoutLandscape(Wexo::cLevel& map) const {
    std::vector<std::pair<Wexo::cLayer*, Wexo::PtrArray<Wexo::cInstance>>> hidden;
    for (Wexo::cLayer* layer : map.mLayers) {
      if (layer->IsNamed("pits")) break;
      hidden.emplace_back(layer, std::move(layer->mMembers));
    }
    {
      Wexo::Graphics g(Screen());
      g.SetColor(Wexo::Color(255, 0, 255, 255));
      g.FillRect(0, 0, kViewWidth, kViewHeight);
    }
    std::vector<std::uint32_t> frame = DrawLevel(map);
    for (auto& [layer, members] : hidden) layer->mMembers = std::move(members);
    return frame;
  }

  // Only the light the level lays over its water now, over plain middle grey: each pixel's grey
  // is what the light makes of the water under it (128 leaves it as it is).
  std::vector<std::uint32_t> DrawLight(Wexo::cLevel& map) const {
    Wexo::Graphics g(Screen());
    Wexo::gLevelGraphics = &g;
    // The level's drawing places the view.
    map.Draw(0, 0);
    g.SetDrawMode(Wexo::DRAWMODE_NORMAL);
    g.SetTintImages(false);
    g.SetColor(Wexo::Color(128, 128, 128, 255));
    g.FillRect(0, 0, kViewWidth, kViewHeight);
    for (Wexo::cInstance* object : map.mObjects) {
      if (dynamic_cast<Wexo::cWaterCaustic*>(object) == nullptr || object->mLayer == nullptr) continue;
      const Wexo::PtrArray<Wexo::cInstance>& members = object->mLayer->mMembers;
      for (int i = 0; i < members.Count(); ++i) {
        if (members[i] == object) object->Draw();
      }
    }
    Wexo::gLevelGraphics = nullptr;
    return ReadFrame();
  }

  // Calls check(game) for every sample level, its level open with its hero.
  template <typename Check>
  void ForEachLevel(Check check) {
    for (int track = 0; track < static_cast<int>(std::size(kTrackLengths)); ++track) {
      for (int level = 0; level < kTrackLengths[track]; ++level) {
        SCOPED_TRACE(LevelPath(track, level));
        std::unique_ptr<Wexo::cGame> game = Open(track, level);
        if (game->mLevel == nullptr || game->mHero == nullptr) {
          ADD_FAILURE() << "the level did not open";
          continue;
        }
        check(*game);
      }
    }
  }

  // Calls check(game, hole) for every hole holes(level) gives of every sample level, its level
  // open; gives back how many it called it for.
  template <typename Holes, typename Check>
  int ForEachHole(Holes holes, Check check) {
    int met = 0;
    ForEachLevel([&](Wexo::cGame& game) {
      for (const Hole& hole : holes(*game.mLevel)) {
        ++met;
        check(game, hole);
      }
    });
    return met;
  }

  // Every pool, basin and pit with water of every sample level.
  template <typename Check>
  int ForEachWaterRun(Check check) {
    return ForEachHole(WaterRuns, check);
  }

  // Every pit with no water of every sample level.
  template <typename Check>
  int ForEachDryPit(Check check) {
    return ForEachHole(DryPits, check);
  }

  // Calls check(game, object, min, max, camera) for every object of every sample level that
  // picks(object) takes, with the view's middle on the middle of its box (its world box, or its
  // plain one where `plain`).
  template <typename Picks, typename Check>
  void ForEachObjectInView(Picks picks, bool plain, Check check) {
    ForEachLevel([&](Wexo::cGame& game) {
      Wexo::cLevel& map = *game.mLevel;
      for (Wexo::cInstance* object : map.mObjects) {
        if (!picks(object)) continue;
        Wexo::FPoint min;
        Wexo::FPoint max;
        if (plain) {
          object->PlainWorldBox(min, max);
        } else {
          object->GetWorldBox(min, max);
        }
        const Wexo::FPoint camera{(min.mX + max.mX) / 2, (min.mY + max.mY) / 2};
        map.SetCamera(camera);
        check(game, object, min, max, camera);
      }
    });
  }
};

// Every water plane, mirror, border and light pattern of every sample level lies in water: the
// level has water, and the piece's top is not above the water line, below which the ground of
// every level stands only in its pools and swims. Water drawn on dry ground reads as a puddle the
// hero wades through without getting wet.
TEST_F(SampleView, EveryWaterPieceLiesInWater) {
  int pieces = 0;
  ForEachLevel([&](Wexo::cGame& game) {
    const bool water = (game.mLevel->mSettings.Flags() & Wexo::LevelSettings::kWater) != 0;
    for (Wexo::cInstance* object : game.mLevel->mObjects) {
      if (!IsWaterPiece(object)) continue;
      ++pieces;
      Wexo::FPoint min;
      Wexo::FPoint max;
      object->PlainWorldBox(min, max);
      EXPECT_TRUE(water && min.mY >= samplegen::sections::kDrawnWaterLine - 0.5f)
          << "type " << object->TypeId() << " from x " << min.mX << " to " << max.mX << ", top at y "
          << min.mY << (water ? "" : " in a level without water");
    }
  });
  EXPECT_GT(pieces, 0);
}

// Every water plane, reflection, border and light pattern of every sample level, at camera places
// across the whole level and at the heights of its ground, its water line and its depths, the
// level updated there as in play: each the level draws, drawn alone over a plain grey frame,
// changes pixels only inside the screen box of some water piece of the level (its pool's
// columns, below its water line).
TEST_F(SampleView, WaterIsDrawnOnlyInsideItsPoolBelowItsLine) {
  Wexo::Image* screen = Screen();
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(app->display, nullptr);
  // Plain grey as the display keeps it.
  std::uint32_t grey = 0;
  {
    Wexo::Graphics g(screen);
    g.SetColor(Wexo::Color(128, 128, 128, 255));
    g.FillRect(0, 0, kViewWidth, kViewHeight);
    const std::vector<std::uint32_t> blank = ReadFrame();
    ASSERT_FALSE(blank.empty()) << "the screen cannot be read";
    grey = blank[0];
  }
  int checkedLevels = 0;
  // Water drawn where it may be: the check sees the water at all.
  long inside = 0;
  ForEachLevel([&](Wexo::cGame& game) {
    Wexo::cLevel& map = *game.mLevel;
    std::vector<Wexo::cInstance*> pieces;
    for (Wexo::cInstance* object : map.mObjects) {
      if (IsWaterPiece(object) && object->mLayer != nullptr) {
        pieces.push_back(object);
      }
    }
    if (pieces.empty()) return;
    ++checkedLevels;
    const float halfW = static_cast<float>(map.mWidth) / 2;
    const float halfH = static_cast<float>(map.mHeight) / 2;
    const float heroY = game.mHero->mY;
    const float heights[] = {heroY - 250, heroY, 0, 200, 420};
    int faults = 0;
    for (float x = -halfW + kViewWidth / 2.0f; x <= halfW - kViewWidth / 2.0f && faults < 3; x += kCameraStep) {
      for (float y : heights) {
        const Wexo::FPoint camera{x, std::clamp(y, -halfH + kViewHeight / 2.0f, halfH - kViewHeight / 2.0f)};
        // The level streams in what the view holds and updates what it lists, as in play.
        map.SetCamera(camera);
        map.Update();
        Wexo::Graphics g(screen);
        Wexo::gLevelGraphics = &g;
        map.Draw(0, 0);
        g.SetDrawMode(Wexo::DRAWMODE_NORMAL);
        g.SetTintImages(false);
        g.SetColor(Wexo::Color(128, 128, 128, 255));
        g.FillRect(0, 0, kViewWidth, kViewHeight);
        g.SetColor(Wexo::Color(255, 255, 255, 255));
        // The mask of where water may show: each piece's box on the screen.
        std::vector<std::uint8_t> allowed(static_cast<std::size_t>(kViewWidth) * kViewHeight, 0);
        for (Wexo::cInstance* piece : pieces) {
          Wexo::cInstance& o = *piece;
          const Wexo::FPoint parallax = o.Parallax();
          const Wexo::FPoint a = Wexo::gLevelDrawTransform.ToScreen({o.mX + o.mBoxX, o.mY + o.mBoxY}, parallax);
          const Wexo::FPoint b =
              Wexo::gLevelDrawTransform.ToScreen({o.mX + o.mBoxX + o.mBoxW, o.mY + o.mBoxY + o.mBoxH}, parallax);
          // A rasterized edge may colour the pixel it crosses.
          const int x0 = std::max(0, static_cast<int>(std::floor(a.mX)));
          const int x1 = std::min(kViewWidth, static_cast<int>(std::ceil(b.mX)) + 1);
          const int y0 = std::max(0, static_cast<int>(std::floor(a.mY)));
          const int y1 = std::min(kViewHeight, static_cast<int>(std::ceil(b.mY)) + 1);
          for (int py = y0; py < y1; ++py) {
            std::fill_n(allowed.begin() + static_cast<std::ptrdiff_t>(py) * kViewWidth + x0, std::max(0, x1 - x0), 1);
          }
        }
        // Each piece the level draws now (its layer holds it), alone over the grey.
        for (Wexo::cInstance* piece : pieces) {
          const Wexo::PtrArray<Wexo::cInstance>& members = piece->mLayer->mMembers;
          bool drawn = false;
          for (int i = 0; i < members.Count() && !drawn; ++i) drawn = members[i] == piece;
          if (drawn) piece->Draw();
        }
        Wexo::gLevelGraphics = nullptr;
        const std::vector<std::uint32_t> frame = ReadFrame();
        ASSERT_EQ(frame.size(), allowed.size()) << "the screen cannot be read";
        int outside = 0;
        int firstX = -1;
        int firstY = -1;
        for (std::size_t i = 0; i < frame.size(); ++i) {
          if (frame[i] == grey) continue;
          if (allowed[i] != 0) {
            ++inside;
            continue;
          }
          if (outside++ == 0) {
            firstX = static_cast<int>(i % kViewWidth);
            firstY = static_cast<int>(i / kViewWidth);
          }
        }
        if (outside > 0) {
          ++faults;
          ADD_FAILURE() << "camera at (" << camera.mX << ", " << camera.mY << "): " << outside
                        << " pixels of water outside every pool, the first at (" << firstX << ", " << firstY << ")";
        }
      }
    }
  });
  EXPECT_GT(checkedLevels, 0);
  EXPECT_GT(inside, 0);
}

// Every pool, basin and pit with water of the sample levels, with the camera over it: between its
// banks' level and the water, the view across it (what lies behind the play: a plate, a bridge or
// a coin may pass in front) is open. It shows the landscape behind the level, each row at most
// darkened alike (an opening in shade), and no darker than half, so the landscape still reads
// through: never a picture of its own, which a player takes for the ground (earth, a pit's dark)
// and the hero for inside it as it falls through into the water.
TEST_F(SampleView, AcrossEveryPoolTheSpaceOverTheWaterOpensOnTheLandscape) {
  ASSERT_NE(Screen(), nullptr);
  constexpr int kTolerance = 8;
  constexpr double kLeastLight = 0.5;
  int checked = 0;
  ForEachWaterRun([&](Wexo::cGame& game, const Hole& run) {
    Wexo::cLevel& map = *game.mLevel;
    // From just under the banks' grass line to just over the drawn water line, inside the banks.
    const float top = run.bank + 2;
    const float bottom = samplegen::sections::kDrawnWaterLine - 2;
    if (bottom - top < 8) return;
    ++checked;
    const Wexo::FPoint camera{(run.x1 + run.x2) / 2, (top + bottom) / 2};
    map.SetCamera(camera);
    const std::vector<std::uint32_t> frame = DrawBehind(map, "player");
    const std::vector<std::uint32_t> landscape = DrawLandscape(map);
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(kViewWidth) * kViewHeight);
    ASSERT_EQ(landscape.size(), frame.size());
    const auto [x0, y0, x1, y1] = OnScreen(camera, run.x1 + 8, run.x2 - 8, top, bottom);
    const auto channel = [](std::uint32_t pixel, int shift) { return static_cast<double>((pixel >> shift) & 0xFF); };
    long open = 0;
    long all = 0;
    double darkest = 1;
    for (int y = y0; y < y1; ++y) {
      // The row's shade: how much of the landscape's light comes through.
      double shown = 0;
      double behind = 0;
      for (int x = x0; x < x1; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * kViewWidth + x;
        for (int shift : {0, 8, 16}) {
          shown += channel(frame[i], shift);
          behind += channel(landscape[i], shift);
        }
      }
      const double light = behind > 0 ? shown / behind : 1;
      darkest = std::min(darkest, light);
      for (int x = x0; x < x1; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * kViewWidth + x;
        ++all;
        bool alike = true;
        for (int shift : {0, 8, 16}) {
          alike = alike && std::fabs(channel(frame[i], shift) - light * channel(landscape[i], shift)) <= kTolerance;
        }
        open += alike;
      }
    }
    ASSERT_GT(all, 0);
    EXPECT_GE(open * 50, all * 49) << "across the water from x " << run.x1 << " to " << run.x2 << ", only " << open
                                  << " of " << all << " pixels between the banks' level " << run.bank
                                  << " and the water show the landscape behind";
    EXPECT_GE(darkest, kLeastLight) << "across the water from x " << run.x1 << " to " << run.x2
                                    << ", a row shows only " << darkest << " of the landscape's light";
  });
  EXPECT_GT(checked, 0);
}

// Every pit with no water of the sample levels, with the camera over it: from just under its edges'
// grass line down, the view across it shows what is in the pit (its dark, or whatever stands in
// front of it), never the landscape behind the level; a band of the landscape's hills between
// the grass line and the pit's dark reads as ground to stand on across the pit.
TEST_F(SampleView, AcrossEveryDryPitNoLandscapeShowsUnderTheGrassLine) {
  ASSERT_NE(Screen(), nullptr);
  const int checked = ForEachDryPit([&](Wexo::cGame& game, const Hole& pit) {
    Wexo::cLevel& map = *game.mLevel;
    // The rows of the edges' grass and the earth under it.
    const float top = pit.bank + 2;
    const float bottom = pit.bank + 40;
    const Wexo::FPoint camera{(pit.x1 + pit.x2) / 2, pit.bank};
    map.SetCamera(camera);
    const std::vector<std::uint32_t> frame = DrawLevel(map);
    const std::vector<std::uint32_t> landscape = DrawLandscape(map);
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(kViewWidth) * kViewHeight);
    ASSERT_EQ(landscape.size(), frame.size());
    const auto [x0, y0, x1, y1] = OnScreen(camera, pit.x1 + 2, pit.x2 - 2, top, bottom);
    long seen = 0;
    long all = 0;
    int lowest = -1;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        ++all;
        const std::size_t i = static_cast<std::size_t>(y) * kViewWidth + x;
        if (frame[i] != landscape[i]) continue;
        ++seen;
        lowest = y - ScreenY(camera, pit.bank);
      }
    }
    ASSERT_GT(all, 0);
    // A pixel may match by chance, where something in front has the landscape's colour.
    EXPECT_LE(seen * 50, all) << "across the pit from x " << pit.x1 << " to " << pit.x2 << ", " << seen << " of "
                              << all << " pixels under its edges' grass line " << pit.bank
                              << " show the landscape, down to " << lowest << " px under the line";
  });
  EXPECT_GT(checked, 0);
}

// Every pit with no water of the sample levels reads as a hole at a glance, drawn as the level
// shows its ground (what moves or stands in the play over it left out): across its opening no
// row shows a pattern (stones or grain read as ground to walk on), its rows darken from the
// opening downwards until the deep is at most half as light as the top, and at each of its
// edges the bank's face shows cut down into it, lighter than the earth beside it. Dark earth
// running flush on from the grass, even and textured, was taken for ground and walked onto.
TEST_F(SampleView, EveryDryPitReadsAsAHole) {
  ASSERT_NE(Screen(), nullptr);
  // How far down the darkening is looked at, and the faces.
  constexpr float kDeep = 200;
  constexpr float kFaceTop = 12;
  constexpr float kFaceBottom = 40;
  constexpr float kFaceWidth = 16;
  // Channels a pixel of an even row may stray from the row's middle value.
  constexpr int kEven = 4;
  const auto channel = [](std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); };
  const auto light = [&](std::uint32_t pixel) { return channel(pixel, 0) + channel(pixel, 8) + channel(pixel, 16); };
  const int checked = ForEachDryPit([&](Wexo::cGame& game, const Hole& pit) {
    Wexo::cLevel& map = *game.mLevel;
    // The hero out of every view.
    game.mHero->SetPosition({pit.x1, pit.bank - 100000});
    std::ostringstream where;
    where << "the pit from x " << pit.x1 << " to " << pit.x2 << " under the grass line " << pit.bank;
    // Its opening, between the faces, from just under the grass line down, a view across at a
    // time; of the views, the dimmest top row and the lightest deep row.
    int opening = -1;
    int deepest = -1;
    std::string uneven;
    std::string lighter;
    for (float x = pit.x1 + kFaceWidth; x < pit.x2 - kFaceWidth; x += kViewWidth) {
      const float right = std::min(x + kViewWidth, pit.x2 - kFaceWidth);
      const Wexo::FPoint camera{(x + right) / 2, pit.bank + kDeep / 2};
      map.SetCamera(camera);
      const std::vector<std::uint32_t> frame = DrawScenery(map);
      ASSERT_EQ(frame.size(), static_cast<std::size_t>(kViewWidth) * kViewHeight);
      const auto [x0, y0, x1, y1] = OnScreen(camera, x + 2, right - 2, pit.bank + 2, pit.bank + kDeep);
      ASSERT_LT(x0, x1);
      int above = -1;
      for (int y = y0; y < y1; ++y) {
        std::vector<std::uint32_t> row(frame.begin() + static_cast<std::ptrdiff_t>(y) * kViewWidth + x0,
                                       frame.begin() + static_cast<std::ptrdiff_t>(y) * kViewWidth + x1);
        std::vector<std::uint32_t> sorted = row;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return light(a) < light(b); });
        const std::uint32_t middle = sorted[sorted.size() / 2];
        const long strays = std::count_if(row.begin(), row.end(), [&](std::uint32_t pixel) {
          return std::abs(channel(pixel, 0) - channel(middle, 0)) > kEven ||
                 std::abs(channel(pixel, 8) - channel(middle, 8)) > kEven ||
                 std::abs(channel(pixel, 16) - channel(middle, 16)) > kEven;
        });
        const int depth = y - ScreenY(camera, pit.bank);
        // The row's light as a whole: the shading's rounding moves single pixels a level or two.
        long sum = 0;
        for (std::uint32_t pixel : row) sum += light(pixel);
        const int shade = static_cast<int>(sum / static_cast<long>(row.size()));
        if (strays > 0 && uneven.empty()) {
          uneven = std::to_string(strays) + " of " + std::to_string(row.size()) + " pixels " + std::to_string(depth) +
                   " px down stray from the row's colour";
        }
        if (above >= 0 && shade > above + 2 && lighter.empty()) {
          lighter = std::to_string(depth) + " px down is lighter than the row above";
        }
        above = shade;
        if (y == y0) opening = opening < 0 ? shade : std::min(opening, shade);
        if (y + 1 == y1) deepest = std::max(deepest, shade);
      }
    }
    EXPECT_EQ(uneven, "") << where.str();
    EXPECT_EQ(lighter, "") << where.str();
    EXPECT_LE(deepest * 2, opening) << where.str() << ": " << kDeep << " px down, " << deepest
                                    << " of light against " << opening << " at the opening";
    // Each bank's face, in view with the earth beside it: its lightest column against the earth
    // of the bank, row by row.
    for (const bool nearSide : {true, false}) {
      const float edge = nearSide ? pit.x1 : pit.x2;
      const Wexo::FPoint camera{edge, pit.bank + kDeep / 2};
      map.SetCamera(camera);
      const std::vector<std::uint32_t> frame = DrawScenery(map);
      ASSERT_EQ(frame.size(), static_cast<std::size_t>(kViewWidth) * kViewHeight);
      const float faceFrom = nearSide ? edge : edge - kFaceWidth;
      const float earthFrom = nearSide ? edge - 2 * kFaceWidth : edge + kFaceWidth;
      const float top = pit.bank + kFaceTop;
      const float bottom = pit.bank + kFaceBottom;
      const ScreenBox face = OnScreen(camera, faceFrom, faceFrom + kFaceWidth, top, bottom);
      const ScreenBox earth = OnScreen(camera, earthFrom, earthFrom + kFaceWidth, top, bottom);
      const auto at = [&](int x, int y) { return light(frame[static_cast<std::size_t>(y) * kViewWidth + x]); };
      int dim = 0;
      for (int y = face.y0; y < face.y1; ++y) {
        int lightest = 0;
        for (int x = face.x0; x < face.x1; ++x) lightest = std::max(lightest, at(x, y));
        long sum = 0;
        for (int x = earth.x0; x < earth.x1; ++x) sum += at(x, y);
        dim += lightest * (earth.x1 - earth.x0) <= sum;
      }
      EXPECT_EQ(dim, 0) << where.str() << ": at its " << (nearSide ? "near" : "far") << " edge, " << dim << " of "
                        << face.y1 - face.y0 << " rows show no face lighter than the earth beside";
    }
  });
  EXPECT_GT(checked, 0);
}

// The column of a view where the picture changes most suddenly from one column to the next inside
// the box (rows averaged), and by how many times the change there exceeds the changes a few
// columns either side: a pattern running on, or fading, changes about as much from column to
// column nearby; at a hard vertical seam (a pattern cut off, a shade stepping) the change stands
// out many times over.
struct Seam {
  double sharpness = 0;
  int column = -1;
};
Seam SharpestSeam(const std::vector<std::uint32_t>& frame, const ScreenBox& box) {
  const auto channel = [&](int x, int y, int shift) {
    return static_cast<double>((frame[static_cast<std::size_t>(y) * kViewWidth + x] >> shift) & 0xFF);
  };
  std::vector<double> changes;
  for (int x = box.x0; x + 1 < box.x1; ++x) {
    double change = 0;
    for (int y = box.y0; y < box.y1; ++y) {
      for (int shift : {0, 8, 16}) change += std::fabs(channel(x + 1, y, shift) - channel(x, y, shift));
    }
    changes.push_back(change / (3.0 * std::max(1, box.y1 - box.y0)));
  }
  Seam seam;
  constexpr int kNear = 2;
  constexpr int kFar = 6;
  for (int i = kFar; i + kFar < static_cast<int>(changes.size()); ++i) {
    double around = 0;
    for (int d = kNear; d <= kFar; ++d) around += changes[i - d] + changes[i + d];
    around /= 2 * (kFar - kNear + 1);
    // A quarter of a grey level a column is no change at all.
    const double sharpness = changes[i] / std::max(around, 0.25);
    if (sharpness > seam.sharpness) seam = {sharpness, box.x0 + i};
  }
  return seam;
}

// Every run of light over the water of the sample levels (each reaching in under a cliff that
// stands in the water), looked at along its whole length at the rows of the water under the
// cliff: the light alone, and the water as the level shows it, change gradually from column to
// column, the light's pattern running on. A column where the pattern jumps, or the light or the
// water's shade steps at once, reads as a hard vertical seam in the water, most of all where the
// cliff's face stands over it.
TEST_F(SampleView, TheWaterDarkensUnderACliffWithNoSeam) {
  ASSERT_NE(Screen(), nullptr);
  constexpr double kSharpest = 3;
  int checked = 0;
  ForEachLevel([&](Wexo::cGame& game) {
    Wexo::cLevel& map = *game.mLevel;
    const std::vector<Stretch> roofs = WaterUnderRoofs(map);
    for (const Stretch& run : LightRuns(map)) {
      ++checked;
      // The rows where the water shows in every column of the run: under the roof.
      float top = run.top;
      for (const Stretch& roof : roofs) {
        if (roof.x1 < run.x2 && run.x1 < roof.x2) top = std::max(top, roof.top);
      }
      const float bottom = run.bottom;
      Seam light;
      Seam water;
      float lightX = 0;
      float waterX = 0;
      // Views side by side along the run, overlapping by more than the columns a seam is told by.
      for (float x = run.x1 + kViewWidth / 2.0f - 16; x - kViewWidth / 2.0f < run.x2; x += kViewWidth - 32) {
        const Wexo::FPoint camera{x, (top + bottom) / 2};
        map.SetCamera(camera);
        map.Update();
        game.mHero->SetPosition({x, top - 100000});
        // Above the vents on the floor, whose rock has edges of its own.
        const ScreenBox box = OnScreen(camera, run.x1 + 1, run.x2 - 1, top + 2, bottom - 32);
        const std::vector<std::uint32_t> lightFrame = DrawLight(map);
        const std::vector<std::uint32_t> frame = DrawLevel(map);
        ASSERT_EQ(lightFrame.size(), static_cast<std::size_t>(kViewWidth) * kViewHeight);
        ASSERT_EQ(frame.size(), lightFrame.size());
        const float left = camera.mX - kViewWidth / 2.0f;
        if (const Seam seam = SharpestSeam(lightFrame, box); seam.sharpness > light.sharpness) {
          light = seam;
          lightX = left + static_cast<float>(seam.column);
        }
        if (const Seam seam = SharpestSeam(frame, box); seam.sharpness > water.sharpness) {
          water = seam;
          waterX = left + static_cast<float>(seam.column);
        }
      }
      EXPECT_LE(light.sharpness, kSharpest) << "the light over the water from x " << run.x1 << " to " << run.x2
                                            << " changes " << light.sharpness << " times as much as nearby at x " << lightX;
      EXPECT_LE(water.sharpness, kSharpest) << "the water from x " << run.x1 << " to " << run.x2 << " changes "
                                            << water.sharpness << " times as much as nearby at x " << waterX;
    }
  });
  EXPECT_GT(checked, 0);
}

// Every stretch of water under a roof of the sample levels (a cliff standing in the water, swum
// under), looked at along its whole length: the water there shows the cave's rock behind it,
// never the landscape behind the level (the level drawn without its landscape looks the same
// there). The desert's cacti seen through the water under a cliff read as the sky going on
// under the ground. The open water beside it still shows the landscape.
TEST_F(SampleView, WaterUnderARoofShowsTheCaveBehindItNotTheLandscape) {
  ASSERT_NE(Screen(), nullptr);
  // The two drawings may differ by a grey level or two where nothing of the landscape shows.
  constexpr int kTolerance = 8;
  int checked = 0;
  ForEachLevel([&](Wexo::cGame& game) {
    Wexo::cLevel& map = *game.mLevel;
    for (const Stretch& cave : WaterUnderRoofs(map)) {
      ++checked;
      long shown = 0;
      long all = 0;
      float firstX = 0;
      long open = 0;
      long openAll = 0;
      for (float x = cave.x1 + kViewWidth / 2.0f - 200; x - kViewWidth / 2.0f < cave.x2 + 200; x += kViewWidth - 16) {
        const Wexo::FPoint camera{x, (cave.top + cave.bottom) / 2};
        map.SetCamera(camera);
        map.Update();
        const std::vector<std::uint32_t> frame = DrawLevel(map);
        const std::vector<std::uint32_t> without = DrawWithoutLandscape(map);
        ASSERT_EQ(frame.size(), static_cast<std::size_t>(kViewWidth) * kViewHeight);
        ASSERT_EQ(without.size(), frame.size());
        const auto count = [&](ScreenBox box, long& differ, long& pixels, float* first) {
          for (int py = box.y0; py < box.y1; ++py) {
            for (int px = box.x0; px < box.x1; ++px) {
              ++pixels;
              const std::size_t i = static_cast<std::size_t>(py) * kViewWidth + px;
              bool alike = true;
              for (int shift : {0, 8, 16}) {
                const int a = static_cast<int>((frame[i] >> shift) & 0xFF);
                const int b = static_cast<int>((without[i] >> shift) & 0xFF);
                alike = alike && std::abs(a - b) <= kTolerance;
              }
              if (alike) continue;
              if (differ++ == 0 && first != nullptr) *first = camera.mX - kViewWidth / 2.0f + static_cast<float>(px);
            }
          }
        };
        count(OnScreen(camera, cave.x1 + 2, cave.x2 - 2, cave.top + 2, cave.bottom - 2), shown, all, &firstX);
        // The open water either side, its rows as deep.
        count(OnScreen(camera, cave.x1 - 200, cave.x1 - 8, cave.top + 2, cave.bottom - 2), open, openAll, nullptr);
        count(OnScreen(camera, cave.x2 + 8, cave.x2 + 200, cave.top + 2, cave.bottom - 2), open, openAll, nullptr);
      }
      ASSERT_GT(all, 0);
      EXPECT_EQ(shown, 0) << "under the roof from x " << cave.x1 << " to " << cave.x2 << ", " << shown << " of " << all
                          << " pixels of the water show the landscape, the first at x " << firstX;
      ASSERT_GT(openAll, 0);
      EXPECT_GE(open * 50, openAll * 49) << "beside the roof from x " << cave.x1 << " to " << cave.x2 << ", only " << open
                                         << " of " << openAll << " pixels of the open water show the landscape";
    }
  });
  EXPECT_GT(checked, 0);
}

// The pools' water as its picture colours it: a band of the landscape in this blue reads as a
// pool, and the hero standing in front of it as wading in it.
constexpr std::uint32_t kPoolWater = 0x2A64C8;
// How far in RGB a pixel may lie from the pools' water and still read as it.
constexpr double kWaterLikeness = 64;

// Every sample level seen from where its hero climbs, from its start's height up to 1000 px above
// it as far as the view goes, at camera places along the whole level: in the rows of the hero's
// feet (its body's foot 20 px under the view's middle, a jump's landing either side), no row of
// the landscape behind the play is mostly of the pools' water. A band of water there, as wide as
// the view, reads as the ground the hero stands in, seen from the top of a spring wall or a
// ladder.
TEST_F(SampleView, TheLandscapeShowsNoWaterAtTheHerosFeet) {
  ASSERT_NE(Screen(), nullptr);
  constexpr float kRise = 1000;
  constexpr float kRiseStep = 50;
  const auto waterLike = [](std::uint32_t pixel) {
    const auto channel = [](std::uint32_t p, int shift) { return static_cast<double>((p >> shift) & 0xFF); };
    return std::hypot(channel(pixel, 16) - channel(kPoolWater, 16), channel(pixel, 8) - channel(kPoolWater, 8),
                      channel(pixel, 0) - channel(kPoolWater, 0)) < kWaterLikeness;
  };
  int views = 0;
  ForEachLevel([&](Wexo::cGame& game) {
    Wexo::cLevel& map = *game.mLevel;
    const float halfW = static_cast<float>(map.mWidth) / 2;
    const float start = game.mHero->mY - 20;
    int faults = 0;
    for (float x = -halfW + kViewWidth / 2.0f; x <= halfW - kViewWidth / 2.0f && faults == 0; x += 4 * kCameraStep) {
      float lastY = 1e9f;
      for (float rise = 0; rise <= kRise && faults == 0; rise += kRiseStep) {
        const Wexo::FPoint camera = game.mFollower.ClampToLevel({x, start - rise});
        // The view goes no higher.
        if (camera.mY >= lastY) break;
        lastY = camera.mY;
        ++views;
        map.SetCamera(camera);
        const std::vector<std::uint32_t> landscape = DrawLandscape(map);
        ASSERT_EQ(landscape.size(), static_cast<std::size_t>(kViewWidth) * kViewHeight);
        for (int y = kViewHeight / 2; y < kViewHeight / 2 + 40; ++y) {
          const auto row = landscape.begin() + static_cast<std::ptrdiff_t>(y) * kViewWidth;
          const long water = std::count_if(row, row + kViewWidth, waterLike);
          if (water * 2 < kViewWidth) continue;
          ++faults;
          ADD_FAILURE() << "the view's middle at (" << camera.mX << ", " << camera.mY << "), " << rise
                        << " px over the start: row " << y << " of the landscape is the pools' water in " << water
                        << " of its " << kViewWidth << " pixels";
          break;
        }
      }
    }
  });
  EXPECT_GT(views, 0);
}

// Every trap of the sample levels that stands on the ground (the top of a grass tile under its
// box's foot), drawn with the camera on it, and drawn again with its figure away: the figure
// stands on a foot, its lowest rows as drawn (the grass may hide the very last) covering half
// its box's width. A figure balanced on its point reads as a spiked post stuck into the ground,
// a thing that does nothing, not as a thorn bush growing there that hurts.
TEST_F(SampleView, ATrapOnTheGroundStandsOnAFoot) {
  ASSERT_NE(Screen(), nullptr);
  constexpr int kFootRows = 3;
  int checked = 0;
  ForEachLevel([&](Wexo::cGame& game) {
    Wexo::cLevel& map = *game.mLevel;
    std::vector<Wexo::cInstance*> grass;
    for (Wexo::cInstance* object : map.mObjects) {
      if (Shows(object, "\\ground.tga")) grass.push_back(object);
    }
    for (Wexo::cInstance* object : map.mObjects) {
      auto* trap = dynamic_cast<Wexo::cTrap*>(object);
      if (trap == nullptr) continue;
      Wexo::cInstance* figure = trap->mCurrentPart != nullptr ? trap->mCurrentPart : trap->mNewPart;
      if (figure == nullptr) continue;
      Wexo::FPoint min;
      Wexo::FPoint max;
      figure->GetWorldBox(min, max);
      const bool onGround = std::any_of(grass.begin(), grass.end(), [&](Wexo::cInstance* tile) {
        Wexo::FPoint tileMin;
        Wexo::FPoint tileMax;
        tile->PlainWorldBox(tileMin, tileMax);
        return std::fabs(tileMin.mY - max.mY) < 1 && tileMin.mX <= min.mX && max.mX <= tileMax.mX;
      });
      if (!onGround) continue;
      ++checked;
      const Wexo::FPoint camera{(min.mX + max.mX) / 2, (min.mY + max.mY) / 2};
      map.SetCamera(camera);
      // Drawn with it, without it and with it again: what the level animates from one frame to the
      // next is no part of it.
      // The level lists what the view holds, the trap's figure with it, and updates it as in play.
      for (int tick = 0; tick < 50; ++tick) map.Update();
      // The trap and the part it holds, both drawn with its picture.
      const auto away = [&](float by) {
        trap->mX += by;
        figure->mX += by;
      };
      const std::vector<std::uint32_t> with = DrawLevel(map);
      away(100000);
      const std::vector<std::uint32_t> without = DrawLevel(map);
      away(-100000);
      const std::vector<std::uint32_t> again = DrawLevel(map);
      ASSERT_EQ(with.size(), static_cast<std::size_t>(kViewWidth) * kViewHeight);
      ASSERT_EQ(without.size(), with.size());
      ASSERT_EQ(again.size(), with.size());
      const auto [x0, y0, x1, y1] = OnScreen(camera, min.mX, max.mX, min.mY, max.mY);
      const auto covered = [&](int y) {
        long count = 0;
        for (int x = x0; x < x1; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * kViewWidth + x;
          count += with[i] != without[i] && with[i] == again[i];
        }
        return count;
      };
      int lowest = y1 - 1;
      while (lowest >= y0 && covered(lowest) == 0) --lowest;
      long foot = 0;
      for (int y = std::max(y0, lowest - kFootRows + 1); y <= lowest; ++y) foot += covered(y);
      EXPECT_GE(foot * 2, static_cast<long>(x1 - x0) * kFootRows)
          << "the trap at (" << trap->mX << ", " << trap->mY << ") covers " << foot << " of the "
          << (x1 - x0) * kFootRows << " pixels of its lowest " << kFootRows << " rows as drawn";
    }
  });
  EXPECT_GT(checked, 0);
}

// Every trap of the sample levels that hangs over the way (no ground under its box) hangs on a
// stalk from what is over it: drawn with the camera on it, in every row between the bottom of the
// nearest thing of its layer over its middle and the top of its box, the stalk's green shows at
// its middle where the landscape behind does not, and those rows are enough to be seen. A thorn
// pod stuck to the underside of a rock, with nothing holding it, read as a thing that does not
// belong there, not as a pod that grows there and drops.
TEST_F(SampleView, AHangingTrapHangsOnAStalkFromWhatIsOverIt) {
  ASSERT_NE(Screen(), nullptr);
  constexpr int kSeenRows = 12;
  constexpr int kHalfBand = 4;
  constexpr double kNearColour = 60;
  int checked = 0;
  ForEachLevel([&](Wexo::cGame& game) {
    Wexo::cLevel& map = *game.mLevel;
    std::vector<Wexo::cInstance*> grass;
    for (Wexo::cInstance* object : map.mObjects) {
      if (Shows(object, "\\ground.tga")) grass.push_back(object);
    }
    for (Wexo::cInstance* object : map.mObjects) {
      auto* trap = dynamic_cast<Wexo::cTrap*>(object);
      if (trap == nullptr) continue;
      Wexo::FPoint min;
      Wexo::FPoint max;
      trap->PlainWorldBox(min, max);
      const bool onGround = std::any_of(grass.begin(), grass.end(), [&](Wexo::cInstance* tile) {
        Wexo::FPoint tileMin;
        Wexo::FPoint tileMax;
        tile->PlainWorldBox(tileMin, tileMax);
        return std::fabs(tileMin.mY - max.mY) < 1 && tileMin.mX <= min.mX && max.mX <= tileMax.mX;
      });
      if (onGround) continue;
      ++checked;
      const float middle = (min.mX + max.mX) / 2;
      float under = -1e9f;
      for (Wexo::cInstance* other : map.mObjects) {
        if (other == trap || other->mLayer != trap->mLayer || other->TypeId() != Wexo::kTypeScenery) continue;
        Wexo::FPoint otherMin;
        Wexo::FPoint otherMax;
        other->PlainWorldBox(otherMin, otherMax);
        if (otherMin.mX <= middle && middle <= otherMax.mX && otherMax.mY <= min.mY + 0.5f) under = std::max(under, otherMax.mY);
      }
      const std::string where = "the trap at (" + std::to_string(trap->mX) + ", " + std::to_string(trap->mY) + ")";
      ASSERT_GT(under, -1e8f) << where << " hangs under nothing";
      const Wexo::FPoint camera{middle, (under + max.mY) / 2};
      map.SetCamera(camera);
      map.Update();
      const std::vector<std::uint32_t> frame = DrawLevel(map);
      const std::vector<std::uint32_t> landscape = DrawLandscape(map);
      ASSERT_EQ(frame.size(), static_cast<std::size_t>(kViewWidth) * kViewHeight);
      ASSERT_EQ(landscape.size(), frame.size());
      const int column = static_cast<int>(std::lround(middle - camera.mX + kViewWidth / 2.0f));
      const int y0 = ScreenY(camera, under);
      const int y1 = ScreenY(camera, min.mY);
      int stalk = 0;
      for (int y = y0; y < y1; ++y) {
        bool shows = false;
        for (int x = column - kHalfBand; x <= column + kHalfBand; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * kViewWidth + x;
          const auto channel = [](std::uint32_t pixel, int shift) { return static_cast<double>((pixel >> shift) & 0xFF); };
          const double d = std::hypot(channel(frame[i], 16) - channel(samplegen::kStalkGreen, 16),
                                      channel(frame[i], 8) - channel(samplegen::kStalkGreen, 8),
                                      channel(frame[i], 0) - channel(samplegen::kStalkGreen, 0));
          shows = shows || (d <= kNearColour && frame[i] != landscape[i]);
        }
        stalk += shows;
      }
      EXPECT_GE(stalk, kSeenRows) << where << ": " << stalk << " rows of stalk between what it hangs under (y " << under
                                  << ") and its top (y " << min.mY << ")";
      EXPECT_EQ(stalk, y1 - y0) << where << ": the stalk shows in " << stalk << " of the " << y1 - y0 << " rows up to "
                                << "what it hangs under";
    }
  });
  EXPECT_GT(checked, 0);
}

// The fire basket hangs above the way (a fire source drawn with its picture).
constexpr std::int16_t kTypeFireSource = 214;

// Every fire basket of the sample levels, drawn with the camera on it and again with it away: in
// every column where its picture reaches the top of its box (a chain), the pixel above is not the
// landscape behind the level but what the chain hangs from. A chain ending in the sky holds
// nothing.
TEST_F(SampleView, AHangingBasketsChainsEndAtWhatHoldsThem) {
  ASSERT_NE(Screen(), nullptr);
  int checked = 0;
  const auto basket = [](const Wexo::cInstance* object) { return object->TypeId() == kTypeFireSource; };
  ForEachObjectInView(basket, true, [&](Wexo::cGame& game, Wexo::cInstance* object, Wexo::FPoint min, Wexo::FPoint max,
                                      Wexo::FPoint camera) {
    Wexo::cLevel& map = *game.mLevel;
    const std::vector<std::uint32_t> with = DrawLevel(map);
    object->mX += 100000;
    const std::vector<std::uint32_t> without = DrawLevel(map);
    object->mX -= 100000;
    const std::vector<std::uint32_t> landscape = DrawLandscape(map);
    ASSERT_EQ(with.size(), static_cast<std::size_t>(kViewWidth) * kViewHeight);
    ASSERT_EQ(without.size(), with.size());
    ASSERT_EQ(landscape.size(), with.size());
    const auto [x0, y0, x1, y1] = OnScreen(camera, min.mX, max.mX, min.mY, max.mY);
    ASSERT_GT(y0, 0);
    int ends = 0;
    int loose = 0;
    for (int x = x0; x < x1; ++x) {
      const std::size_t top = static_cast<std::size_t>(y0) * kViewWidth + x;
      if (with[top] == without[top]) continue;
      ++ends;
      const std::size_t above = top - kViewWidth;
      if (with[above] == landscape[above]) ++loose;
    }
    ++checked;
    EXPECT_GT(ends, 0) << "the basket at (" << min.mX << ", " << min.mY << ") shows nothing at its box's top";
    EXPECT_EQ(loose, 0) << "the basket at (" << min.mX << ", " << min.mY << "): " << loose << " of the " << ends
                        << " columns where it meets its box's top end in the landscape";
  });
  EXPECT_GT(checked, 0);
}

// Every sample level as the hero reaches its gate: with the view as far right as it goes, and a few
// pixels further as the gate's shake moves it, at the gate's ground and a jump above it, the
// cliff behind the gate and the ground under it reach the screen's right edge: in every row
// where they stand left of the screen's last columns, those columns show no landscape beside
// them.
TEST_F(SampleView, AtTheGateTheCliffFillsTheScreensRightEdge) {
  ASSERT_NE(Screen(), nullptr);
  constexpr int kEdge = 24;
  constexpr float kShake = 4;
  int gates = 0;
  ForEachLevel([&](Wexo::cGame& game) {
    Wexo::cLevel& map = *game.mLevel;
    for (Wexo::cInstance* object : map.mObjects) {
      if (object->TypeId() != Wexo::kTypeExitGate) continue;
      ++gates;
      Wexo::FPoint min;
      Wexo::FPoint max;
      object->PlainWorldBox(min, max);
      for (float above : {0.f, 250.f}) {
        Wexo::FPoint camera = game.mFollower.ClampToLevel({max.mX + 10 * kViewWidth, max.mY - above});
        camera.mX += kShake;
        map.SetCamera(camera);
        map.Update();
        const std::vector<std::uint32_t> frame = DrawLevel(map);
        const std::vector<std::uint32_t> landscape = DrawLandscape(map);
        ASSERT_EQ(frame.size(), static_cast<std::size_t>(kViewWidth) * kViewHeight);
        ASSERT_EQ(landscape.size(), frame.size());
        long seen = 0;
        long beside = 0;
        int lowest = -1;
        for (int y = 0; y < kViewHeight; ++y) {
          const std::size_t row = static_cast<std::size_t>(y) * kViewWidth;
          const std::size_t left = row + kViewWidth - kEdge - 1;
          if (frame[left] == landscape[left]) continue;
          for (int x = kViewWidth - kEdge; x < kViewWidth; ++x) {
            ++beside;
            if (frame[row + x] != landscape[row + x]) continue;
            ++seen;
            lowest = y;
          }
        }
        EXPECT_GT(beside, kEdge * kViewHeight / 2) << "the cliff stands in too few rows of the view";
        // A pixel may match by chance, where something in front has the landscape's colour.
        EXPECT_LE(seen * 50, beside)
            << "the gate at x " << min.mX << ", the view's middle at (" << camera.mX << ", " << camera.mY << "): "
            << seen << " pixels of the screen's last " << kEdge << " columns show the landscape beside the cliff, "
            << "down to row " << lowest;
      }
    }
  });
  EXPECT_EQ(gates, [] {
    int levels = 0;
    for (int length : kTrackLengths) levels += length;
    return levels;
  }());
}

// Every pool, basin and pit with water of the sample levels: a hero swimming up to its surface is
// drawn in front of the water (its body, surface, planes and light), so its figure under the drawn
// water line shows; a water piece drawn over it hides the hero from the player.
TEST_F(SampleView, ASwimmerAtTheSurfaceIsSeenInFrontOfTheWater) {
  ASSERT_NE(Screen(), nullptr);
  const int checked = ForEachWaterRun([&](Wexo::cGame& game, const Hole& run) {
    Wexo::cLevel& map = *game.mLevel;
    const float line = samplegen::sections::kDrawnWaterLine;
    const Wexo::FPoint camera{(run.x1 + run.x2) / 2, line};
    // The level lists what the view holds, then is drawn as it stands, with the hero's feet
    // 30 px under the line and with the hero away.
    map.SetCamera(camera);
    map.Update();
    game.mHero->SetPosition({camera.mX, line + 30});
    const std::vector<std::uint32_t> with = DrawLevel(map);
    game.mHero->SetPosition({camera.mX, line - 2000});
    const std::vector<std::uint32_t> without = DrawLevel(map);
    ASSERT_EQ(with.size(), static_cast<std::size_t>(kViewWidth) * kViewHeight);
    ASSERT_EQ(without.size(), with.size());
    long differ = 0;
    long all = 0;
    for (int y = kViewHeight / 2; y < kViewHeight / 2 + 30; ++y) {
      for (int x = kViewWidth / 2 - 10; x < kViewWidth / 2 + 10; ++x) {
        ++all;
        const std::size_t i = static_cast<std::size_t>(y) * kViewWidth + x;
        if (with[i] != without[i]) ++differ;
      }
    }
    EXPECT_GE(differ * 3, all) << "a hero at the surface of the water from x " << run.x1 << " to " << run.x2
                               << " shows in only " << differ << " of " << all << " pixels under the line";
  });
  EXPECT_GT(checked, 0);
}

// Players aim a jump with the cat they see and its shadow: in the air over the first level's
// flat start, running or coming down, facing either way, the cat's figure (head to tail) is drawn
// over the middle of its shadow, not beside it.
TEST_F(SampleView, TheCatIsDrawnOverItsShadow) {
  ASSERT_NE(Screen(), nullptr);
  std::unique_ptr<Wexo::cGame> game = Open(0, 0);
  ASSERT_TRUE(game->mLevel != nullptr && game->mHero != nullptr);
  Wexo::cLevel& map = *game->mLevel;
  Wexo::cHero& hero = *game->mHero;
  // Past its fade in, which draws no shadow.
  hero.mAppearing = 0;
  // The shadow lies on the floor, this far under the cat's feet.
  constexpr float kAbove = 40;
  const Wexo::FPoint floor{hero.mX, hero.mY};
  const Wexo::FPoint camera{floor.mX, floor.mY - kAbove};
  map.SetCamera(camera);
  const int floorRow = ScreenY(camera, floor.mY);
  const struct {
    int animation;
    const char* name;
  } poses[] = {{Wexo::cHero::kAnimRun, "run"}, {Wexo::cHero::kAnimJumpDown, "jump_down"}};
  for (const auto& pose : poses) {
    for (const bool right : {true, false}) {
      hero.PlayAnimation(pose.animation, true, false, true);
      hero.SetFlipX(!right);
      // Drawn with it, without it and with it again: what the level animates from one frame to
      // the next is no part of it.
      hero.SetPosition({floor.mX, floor.mY - kAbove});
      const std::vector<std::uint32_t> with = DrawLevel(map);
      hero.SetPosition({floor.mX, floor.mY - 4000});
      const std::vector<std::uint32_t> without = DrawLevel(map);
      hero.SetPosition({floor.mX, floor.mY - kAbove});
      const std::vector<std::uint32_t> again = DrawLevel(map);
      ASSERT_EQ(with.size(), static_cast<std::size_t>(kViewWidth) * kViewHeight);
      ASSERT_EQ(without.size(), with.size());
      ASSERT_EQ(again.size(), with.size());
      // The changed columns above the feet (the figure) and about the floor (the shadow).
      int figure[2] = {kViewWidth, -1};
      int shadow[2] = {kViewWidth, -1};
      for (int y = 0; y < kViewHeight; ++y) {
        int* span = y < floorRow - static_cast<int>(kAbove) + 2 ? figure : shadow;
        for (int x = 0; x < kViewWidth; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * kViewWidth + x;
          if (with[i] == without[i] || with[i] != again[i]) continue;
          span[0] = std::min(span[0], x);
          span[1] = std::max(span[1], x);
        }
      }
      const std::string what = std::string(pose.name) + (right ? " facing right" : " facing left");
      ASSERT_GE(figure[1], figure[0]) << what << ": no cat drawn";
      ASSERT_GE(shadow[1], shadow[0]) << what << ": no shadow drawn";
      EXPECT_NEAR((figure[0] + figure[1]) / 2.0f, (shadow[0] + shadow[1]) / 2.0f, 4.0f)
          << what << ": the cat from column " << figure[0] << " to " << figure[1] << ", its shadow from " << shadow[0]
          << " to " << shadow[1];
    }
  }
}

// What harms the hero and must be seen from afar: the boulders that roll at it and the enemies
// on the ground, in the water and in the air.
constexpr std::int16_t kDangers[] = {Wexo::kTypeBoulder, Wexo::kTypeWarrior, Wexo::kTypeFish, Wexo::kTypeBombBird,
                                     Wexo::kTypeMine};
// A pixel stands out from what is behind it when its colour lies this far from it (in RGB).
constexpr double kClearDifference = 80;

// Every boulder and enemy of every sample level stands out from its backdrop: the level drawn with
// the camera on it, and drawn again with it away, at least half of the pixels its figure covers
// differ clearly in colour from the backdrop drawn there. A grey boulder over grey rocks, or a
// dark beaver over a dark wood, is seen too late.
TEST_F(SampleView, EveryDangerStandsOutFromItsBackdrop) {
  ASSERT_NE(Screen(), nullptr);
  int checked = 0;
  const auto danger = [](const Wexo::cInstance* object) {
    return std::find(std::begin(kDangers), std::end(kDangers), object->TypeId()) != std::end(kDangers);
  };
  ForEachObjectInView(danger, false, [&](Wexo::cGame& game, Wexo::cInstance* object, Wexo::FPoint min, Wexo::FPoint max,
                                       Wexo::FPoint camera) {
    Wexo::cLevel& map = *game.mLevel;
    // Drawn with it, without it and with it again: what the level animates from one frame to the
    // next (water, clouds) is no part of it.
    const std::vector<std::uint32_t> with = DrawLevel(map);
    const float x = object->mX;
    object->mX += 100000;
    const std::vector<std::uint32_t> without = DrawLevel(map);
    object->mX = x;
    const std::vector<std::uint32_t> again = DrawLevel(map);
    ASSERT_EQ(with.size(), static_cast<std::size_t>(kViewWidth) * kViewHeight);
    ASSERT_EQ(without.size(), with.size());
    ASSERT_EQ(again.size(), with.size());
    const auto [x0, y0, x1, y1] = OnScreen(camera, min.mX, max.mX, min.mY, max.mY);
    long covered = 0;
    long clear = 0;
    for (int py = y0; py < y1; ++py) {
      for (int px = x0; px < x1; ++px) {
        const std::size_t i = static_cast<std::size_t>(py) * kViewWidth + px;
        if (with[i] == without[i] || with[i] != again[i]) continue;
        ++covered;
        const auto channel = [](std::uint32_t pixel, int shift) { return static_cast<double>((pixel >> shift) & 0xFF); };
        const double d =
            std::hypot(channel(with[i], 16) - channel(without[i], 16), channel(with[i], 8) - channel(without[i], 8),
                       channel(with[i], 0) - channel(without[i], 0));
        if (d >= kClearDifference) ++clear;
      }
    }
    // Not drawn where it stands (hidden behind the ground, or drawn only once awake).
    if (covered < 20) return;
    ++checked;
    const auto* fish = dynamic_cast<const Wexo::cFishWarrior*>(object);
    EXPECT_GE(clear * 2, covered) << "type " << object->TypeId()
                                  << (fish != nullptr ? std::string(" (") + Wexo::FishPresetName(fish->mKind) + ")" : "")
                                  << " at (" << camera.mX << ", " << camera.mY
                                  << "): " << clear << " of " << covered << " pixels stand out from the backdrop";
  });
  EXPECT_GT(checked, 50);
}

// Where a level has something the hero passes through that is drawn tall over the way: a column
// of bubbles rising from a vent, a waterfall.
bool HeroPassesThrough(const Wexo::cInstance* object) {
  return object->TypeId() == Wexo::kTypeBubbleSource || dynamic_cast<const Wexo::cWaterfall*>(object) != nullptr;
}

// Every bubble column and waterfall of the sample levels, with the hero in the middle of it and the
// level updated there for two seconds (its bubbles risen): nothing is drawn over the hero. Drawing
// the hero once more over the level's frame changes none of the pixels its figure covers wholly.
TEST_F(SampleView, NothingIsDrawnOverTheHeroInABubbleColumnOrAWaterfall) {
  Wexo::Image* screen = Screen();
  ASSERT_NE(screen, nullptr);
  int checked = 0;
  ForEachLevel([&](Wexo::cGame& game) {
    Wexo::cLevel& map = *game.mLevel;
    Wexo::cHero& hero = *game.mHero;
    for (Wexo::cInstance* object : map.mObjects) {
      if (!HeroPassesThrough(object)) continue;
      Wexo::FPoint min;
      Wexo::FPoint max;
      object->GetWorldBox(min, max);
      const Wexo::FPoint place{(min.mX + max.mX) / 2, std::min(max.mY, min.mY + 120)};
      map.SetCamera(place);
      for (int tick = 0; tick < 200; ++tick) {
        hero.SetPosition(place);
        hero.mVelocity = {0, 0};
        map.Update();
      }
      // Past its fade-in at the start, not blinking.
      hero.mAppearing = 0;
      hero.mInvulnTicks = 0;
      const Wexo::FPoint away{place.mX, place.mY - 100000};
      hero.SetPosition(place);
      const std::vector<std::uint32_t> frame = DrawLevel(map);
      hero.SetPosition(away);
      const std::vector<std::uint32_t> without = DrawLevel(map);
      // The level without the hero, the hero drawn over it last.
      std::vector<std::uint32_t> over;
      {
        Wexo::Graphics g(screen);
        Wexo::gLevelGraphics = &g;
        map.Draw(0, 0);
        hero.SetPosition(place);
        hero.Draw();
        Wexo::gLevelGraphics = nullptr;
        over = ReadFrame();
      }
      ASSERT_EQ(frame.size(), static_cast<std::size_t>(kViewWidth) * kViewHeight);
      ASSERT_EQ(without.size(), frame.size());
      ASSERT_EQ(over.size(), frame.size());
      const auto channel = [](std::uint32_t pixel, int shift) { return static_cast<double>((pixel >> shift) & 0xFF); };
      long figure = 0;
      long hidden = 0;
      for (std::size_t i = 0; i < frame.size(); ++i) {
        if (over[i] == without[i]) continue;
        ++figure;
        const double d = std::hypot(channel(frame[i], 16) - channel(over[i], 16), channel(frame[i], 8) - channel(over[i], 8),
                                    channel(frame[i], 0) - channel(over[i], 0));
        if (d >= 48) ++hidden;
      }
      if (figure == 0) continue;
      ++checked;
      EXPECT_LE(hidden * 50, figure) << "type " << object->TypeId() << " at x " << place.mX << ": " << hidden << " of "
                                     << figure << " pixels of the hero's figure are drawn over";
    }
  });
  EXPECT_GT(checked, 3);
}

// The bound of the pixels two frames of the view differ in; empty (x0 >= x1) when none do or the
// frames are not both whole.
ScreenBox ChangedBox(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  ScreenBox box{kViewWidth, kViewHeight, 0, 0};
  if (a.size() != static_cast<std::size_t>(kViewWidth) * kViewHeight || b.size() != a.size()) return box;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    const int x = static_cast<int>(i % kViewWidth);
    const int y = static_cast<int>(i / kViewWidth);
    box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
  }
  return box;
}

ScreenBox ImageBox(Wexo::Image* image, int x, int y) {
  return image != nullptr ? ScreenBox{x, y, x + image->GetWidth(), y + image->GetHeight()} : ScreenBox{x, y, x, y};
}

// The air meter of a swimming hero, as the level screen draws it with the data's display file,
// stands with the rest of the display: in the row along the view's top (score, level) or its
// bottom (lives, hearts, stars), over none of them, and not in the middle of the view where the
// hero's head is at the surface.
TEST_F(SampleView, TheAirMeterStandsWithTheDisplay) {
  Wexo::Image* screen = Screen();
  ASSERT_NE(screen, nullptr);
  std::unique_ptr<Wexo::cGame> game = Open(1, 3);
  ASSERT_NE(game->mLevel, nullptr);
  const Wexo::HudLayout& hud = game->mHud;
  const auto draw = [&](int fade) {
    game->mOxygenFade = fade;
    game->mOxygen = game->mOxygenMax / 2;
    Wexo::Graphics g(screen);
    game->Draw(&g);
    return ReadFrame();
  };
  const std::vector<std::uint32_t> without = draw(0);
  const ScreenBox meter = ChangedBox(draw(20), without);
  ASSERT_LT(meter.x0, meter.x1) << "no air meter is drawn, or the screen cannot be read";
  // The display's other pieces, each where the display file puts it.
  const ScreenBox top[] = {ImageBox(hud.scores.icon, hud.scores.iconX, hud.scores.iconY),
                           ImageBox(hud.level.icon, hud.level.iconX, hud.level.iconY)};
  const int heartStep = hud.hitImage != nullptr ? hud.hitImage->GetWidth() + hud.hitSpace : 0;
  const ScreenBox hearts = ImageBox(hud.hitImage, hud.hitX, hud.hitY);
  const ScreenBox bottom[] = {ImageBox(hud.life.icon, hud.life.iconX, hud.life.iconY),
                              ImageBox(hud.starPlate, hud.starPlateX, hud.starPlateY),
                              {hearts.x0, hearts.y0, hearts.x0 + 5 * heartStep, hearts.y1}};
  int topRowEnd = 0;
  int bottomRowStart = kViewHeight;
  for (const ScreenBox& box : top) topRowEnd = std::max(topRowEnd, box.y1);
  for (const ScreenBox& box : bottom) bottomRowStart = std::min(bottomRowStart, box.y0);
  ASSERT_GT(topRowEnd, 0);
  ASSERT_LT(bottomRowStart, kViewHeight);
  EXPECT_TRUE(meter.y1 <= topRowEnd || meter.y0 >= bottomRowStart)
      << "the air meter spans rows " << meter.y0 << ".." << meter.y1 << ", between the display's top row (to "
      << topRowEnd << ") and its bottom row (from " << bottomRowStart << ")";
  for (const ScreenBox& box : top) EXPECT_FALSE(meter.Overlaps(box)) << box.x0 << " " << box.y0;
  for (const ScreenBox& box : bottom) EXPECT_FALSE(meter.Overlaps(box)) << box.x0 << " " << box.y0;
}

// Every sample level with a time limit shows the time left from its first frame: the clock's
// plate and text (what the frame gains from the limit) stand clear of the screen's own buttons,
// which are drawn over the display.
TEST_F(SampleView, ATimedLevelShowsItsClockClearOfTheButtons) {
  Wexo::Image* screen = Screen();
  ASSERT_NE(screen, nullptr);
  int timed = 0;
  ForEachLevel([&](Wexo::cGame& game) {
    Wexo::LevelSettings& settings = game.mLevel->mSettings;
    const std::uint8_t limit[2] = {settings.mBytes[2], settings.mBytes[3]};
    if (settings.TimeLimit() == 0) return;
    ++timed;
    Wexo::Graphics g(screen);
    game.Draw(&g);
    const std::vector<std::uint32_t> with = ReadFrame();
    settings.mBytes[2] = settings.mBytes[3] = 0;
    game.Draw(&g);
    const std::vector<std::uint32_t> without = ReadFrame();
    settings.mBytes[2] = limit[0];
    settings.mBytes[3] = limit[1];
    const ScreenBox clock = ChangedBox(with, without);
    ASSERT_LT(clock.x0, clock.x1) << "no clock is drawn, or the screen cannot be read";
    for (const Wexo::sObject* object : game.mObjects) {
      // Buttons only: the screen's frame holds the whole view.
      if (object == nullptr || !object->mVisible || object->mType != 5) continue;
      const ScreenBox button{object->mX, object->mY, object->mX + object->mWidth, object->mY + object->mHeight};
      EXPECT_FALSE(clock.Overlaps(button)) << "the clock (" << clock.x0 << ", " << clock.y0 << ") to (" << clock.x1
                                           << ", " << clock.y1 << ") lies under " << object->mName;
    }
  });
  EXPECT_GT(timed, 0);
}

// Every sample level with a time limit, played in test mode where the display names the map by its
// own long name ("sample level 3-8"): the name (what the frame gains from it) and the clock
// (what it gains from the limit) stand apart, and the name shows whole, as wide as without the
// clock, none of it under the clock's plate.
TEST_F(SampleView, InTestModeTheClockLeavesTheMapsLongNameReadable) {
  Wexo::Image* screen = Screen();
  ASSERT_NE(screen, nullptr);
  int timed = 0;
  ForEachLevel([&](Wexo::cGame& game) {
    Wexo::LevelSettings& settings = game.mLevel->mSettings;
    const std::uint8_t limit[2] = {settings.mBytes[2], settings.mBytes[3]};
    if (settings.TimeLimit() == 0) return;
    ++timed;
    Wexo::Graphics g(screen);
    const auto frame = [&](const std::string& label, bool clock) {
      game.mLevelLabel = label;
      settings.mBytes[2] = clock ? limit[0] : 0;
      settings.mBytes[3] = clock ? limit[1] : 0;
      game.Draw(&g);
      return ReadFrame();
    };
    const std::string name(game.mLevel->mHeader, strnlen(game.mLevel->mHeader, sizeof game.mLevel->mHeader));
    ASSERT_FALSE(name.empty());
    // The name as drawn with the clock, and as drawn without it: whole, it is as wide.
    const ScreenBox label = ChangedBox(frame(name, true), frame("", true));
    const ScreenBox whole = ChangedBox(frame(name, false), frame("", false));
    const ScreenBox clock = ChangedBox(frame("", true), frame("", false));
    settings.mBytes[2] = limit[0];
    settings.mBytes[3] = limit[1];
    ASSERT_LT(label.x0, label.x1) << "no name is drawn, or the screen cannot be read";
    ASSERT_LT(clock.x0, clock.x1) << "no clock is drawn";
    EXPECT_GE(label.x1 - label.x0, whole.x1 - whole.x0 - 2)
        << "the name \"" << name << "\" shows " << label.x1 - label.x0 << " px of its " << whole.x1 - whole.x0;
    EXPECT_FALSE(label.Overlaps(clock)) << "the name \"" << name << "\" (" << label.x0 << ", " << label.y0 << ") to ("
                                        << label.x1 << ", " << label.y1 << ") runs under the clock (" << clock.x0
                                        << ", " << clock.y0 << ") to (" << clock.x1 << ", " << clock.y1 << ")";
  });
  EXPECT_GT(timed, 0);
}

}  // namespace

