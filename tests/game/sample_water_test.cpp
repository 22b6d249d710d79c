// What the sample levels show of their water, drawn by the program's own display: a water plane,
// a surface or a light pattern colours no pixel outside its own pool's columns or above its water
// line, wherever the camera stands along the level.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ToolkitWidgetManager.h"
#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "game/effects/cWaterCaustic.h"
#include "game/effects/cWaterSurface.h"
#include "game/screens/level/cGame.h"
#include "game/world/cHero.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"
#include "graphics/Color.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "tests/game/SampleLevelKit.h"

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

class SampleWater : public wexo_sample_levels::SampleLevelTest {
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
};

// Every water plane, reflection, border and light pattern of every sample level, at camera places
// across the whole level and at the heights of its ground, its water line and its depths: drawn
// alone over a plain grey frame after the level, each changes pixels only inside the screen box
// of some water piece of the level (its pool's columns, below its water line).
TEST_F(SampleWater, WaterIsDrawnOnlyInsideItsPoolBelowItsLine) {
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
  for (int track = 0; track < static_cast<int>(std::size(kTrackLengths)); ++track) {
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      SCOPED_TRACE(LevelPath(track, level));
      std::unique_ptr<Wexo::cGame> game = Open(track, level);
      ASSERT_NE(game->mLevel, nullptr);
      ASSERT_NE(game->mHero, nullptr);
      Wexo::cLevel& map = *game->mLevel;
      std::vector<Wexo::cInstance*> pieces;
      for (Wexo::cInstance* object : map.mObjects) {
        if (dynamic_cast<Wexo::cWaterSurface*>(object) != nullptr || dynamic_cast<Wexo::cWaterCaustic*>(object) != nullptr) {
          pieces.push_back(object);
        }
      }
      if (pieces.empty()) continue;
      ++checkedLevels;
      const float halfW = static_cast<float>(map.mWidth) / 2;
      const float halfH = static_cast<float>(map.mHeight) / 2;
      const float heroY = game->mHero->mY;
      const float heights[] = {heroY - 250, heroY, 0, 200, 420};
      int faults = 0;
      for (float x = -halfW + kViewWidth / 2.0f; x <= halfW - kViewWidth / 2.0f && faults < 3; x += kCameraStep) {
        for (float y : heights) {
          const Wexo::FPoint camera{x, std::clamp(y, -halfH + kViewHeight / 2.0f, halfH - kViewHeight / 2.0f)};
          map.SetViewCentre(camera);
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
            o.Update();
            o.Draw();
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
    }
  }
  EXPECT_GT(checkedLevels, 0);
  EXPECT_GT(inside, 0);
}

}  // namespace
