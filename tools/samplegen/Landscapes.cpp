#include "tools/samplegen/Landscapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "game/core/ObjectTypes.h"
#include "tools/mapwriter/MapBuilder.h"
#include "tools/samplegen/Figures.h"
#include "tools/samplegen/Painter.h"

namespace samplegen {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kPanelW = 512;  // a scenery panel; its hills repeat after its width
constexpr int kPanelH = 256;
constexpr const char* kFolder = "data\\maps\\pictures\\";

// The looks of a track: sky from top to horizon, the sun (or moon), far and near colours.
struct TrackLook {
  std::uint32_t skyTop;
  std::uint32_t skyLow;
  std::uint32_t sun;
  std::uint32_t far;
  std::uint32_t near;
  std::uint32_t detail;  // trees, rocks, cacti, boats
};

const TrackLook kLooks[kTrackCount] = {
    {0xFF3E7ED6u, 0xFFCBE6F8u, 0xFFFFF4C0u, 0xFF86B47Eu, 0xFF4E9A46u, 0xFF2E6A30u},  // Meadow
    {0xFF5C9CC0u, 0xFFDDEFE6u, 0xFFFFF8D8u, 0xFF5E8E7Cu, 0xFF3A7446u, 0xFF1E4A2Cu},  // Brook
    {0xFF6C90C4u, 0xFFEAF0F8u, 0xFFFFFFF0u, 0xFF8C98ACu, 0xFF7A7068u, 0xFF4A4440u},  // Ridge
    {0xFFE0803Cu, 0xFFF8E2A8u, 0xFFFFF0B0u, 0xFFE4BC7Cu, 0xFFC88A46u, 0xFF3C7A3Cu},  // Dunes
    {0xFF221848u, 0xFFE47C5Cu, 0xFFFFE0C0u, 0xFF2A4470u, 0xFF1C2840u, 0xFF141C2Cu},  // Harbor
};

// A ground line across the panel: its height above the bottom at column x, a sum of waves
// that each fit a whole number of times into the width, so panels join without a seam.
float Ridge(float x, float height, const float (&waves)[3], float phase) {
  float y = 0.0f;
  for (int k = 0; k < 3; ++k) {
    y += waves[k] * std::sin(2.0f * kPi * static_cast<float>(k + 1) * x / kPanelW + phase * static_cast<float>(k + 1));
  }
  return height + y;
}

// Fills the panel below the line, column by column with a soft top pixel.
template <typename Line>
void FillBelow(Picture& p, Line line, std::uint32_t colour) {
  for (int x = 0; x < p.Width(); ++x) {
    const float top = static_cast<float>(p.Height()) - line(static_cast<float>(x) + 0.5f);
    const int first = std::max(0, static_cast<int>(std::floor(top)));
    if (first < p.Height()) p.Blend(x, first, colour, 1.0f - (top - static_cast<float>(first)));
    for (int y = first + 1; y < p.Height(); ++y) p.Blend(x, y, colour);
  }
}

void RoundTree(Picture& p, float x, float ground, float size, std::uint32_t leaves) {
  p.Line(x, ground, x, ground - size, size * 0.22f, 0xFF5A3A20u);
  p.FillCircle(x - size * 0.35f, ground - size, size * 0.45f, Shade(leaves, 0.85f));
  p.FillCircle(x + size * 0.35f, ground - size * 1.05f, size * 0.45f, leaves);
  p.FillCircle(x, ground - size * 1.4f, size * 0.5f, Shade(leaves, 1.15f));
}

void Pine(Picture& p, float x, float ground, float size, std::uint32_t colour) {
  p.Line(x, ground, x, ground - size * 0.3f, size * 0.12f, 0xFF4A3020u);
  for (int i = 0; i < 3; ++i) {
    const float base = ground - size * (0.2f + 0.28f * static_cast<float>(i));
    const float half = size * (0.38f - 0.09f * static_cast<float>(i));
    p.FillPolygon({{x - half, base}, {x, base - size * 0.45f}, {x + half, base}}, Shade(colour, 1.0f + 0.1f * static_cast<float>(i)));
  }
}

void Cactus(Picture& p, float x, float ground, float size, std::uint32_t colour) {
  const float w = size * 0.18f;
  p.Line(x, ground, x, ground - size, w, colour);
  p.Line(x - size * 0.3f, ground - size * 0.45f, x - size * 0.3f, ground - size * 0.75f, w * 0.8f, colour);
  p.Line(x - size * 0.3f, ground - size * 0.45f, x, ground - size * 0.45f, w * 0.8f, colour);
  p.Line(x + size * 0.3f, ground - size * 0.6f, x + size * 0.3f, ground - size * 0.85f, w * 0.8f, colour);
  p.Line(x + size * 0.3f, ground - size * 0.6f, x, ground - size * 0.6f, w * 0.8f, colour);
  p.Line(x + w * 0.2f, ground - size * 0.95f, x + w * 0.2f, ground - size * 0.2f, 1.0f, Shade(colour, 1.3f));
}

void Boat(Picture& p, float x, float water, float size, std::uint32_t colour) {
  p.FillPolygon({{x - size, water - size * 0.3f}, {x + size, water - size * 0.3f}, {x + size * 0.7f, water},
                 {x - size * 0.7f, water}},
                colour);
  p.Line(x, water - size * 0.3f, x, water - size * 1.6f, 1.5f, colour);
  p.FillPolygon({{x + 1.0f, water - size * 1.55f}, {x + size * 0.8f, water - size * 0.45f}, {x + 1.0f, water - size * 0.45f}},
                0xFFE8D8C0u);
}

Picture Sky(const TrackLook& look) {
  Picture p(16, 256);
  p.VerticalGradient(look.skyTop, look.skyLow);
  return p;
}

// The sun with a glow, or for the harbour's dusk a large low sun.
Picture Sun(const TrackLook& look) {
  Picture p(128, 128);
  for (int ring = 0; ring < 6; ++ring) {
    p.FillCircle(64.0f, 64.0f, 62.0f - static_cast<float>(ring) * 7.0f, WithAlpha(look.sun, 18));
  }
  p.FillCircle(64.0f, 64.0f, 22.0f, look.sun);
  return p;
}

// The far panel: hills, wooded hills, snowy peaks, dunes, or the sea with a town.
Picture Far(int track, const TrackLook& look) {
  Picture p(kPanelW, kPanelH);
  switch (track) {
    case 0: {
      const float waves[3] = {28.0f, 12.0f, 5.0f};
      FillBelow(p, [&](float x) { return Ridge(x, 120.0f, waves, 0.3f); }, look.far);
      break;
    }
    case 1: {
      const float waves[3] = {22.0f, 10.0f, 8.0f};
      auto line = [&](float x) { return Ridge(x, 130.0f, waves, 1.1f); };
      FillBelow(p, line, look.far);
      for (float x = 6.0f; x < kPanelW; x += 14.0f) {
        Pine(p, x, static_cast<float>(kPanelH) - line(x) + 8.0f, 26.0f + 8.0f * std::sin(x * 0.37f), Shade(look.far, 0.8f));
      }
      // No water in the distance: the far layer sinks slower than the play as the view rises,
      // so any band of it passes behind the hero's feet, and water there reads as a pool the
      // hero stands in.
      break;
    }
    case 2: {
      // Peaks: a saw of straight slopes with snow on the tops.
      const float peaks[][2] = {{0, 120}, {90, 230}, {170, 150}, {260, 245}, {350, 140}, {430, 210}, {512, 120}};
      auto line = [&](float x) {
        for (int i = 0; i + 1 < 7; ++i) {
          if (x <= peaks[i + 1][0]) {
            const float t = (x - peaks[i][0]) / (peaks[i + 1][0] - peaks[i][0]);
            return peaks[i][1] + (peaks[i + 1][1] - peaks[i][1]) * t;
          }
        }
        return peaks[6][1];
      };
      FillBelow(p, line, look.far);
      for (int i = 1; i < 6; i += 2) {
        const float x = peaks[i][0];
        const float y = static_cast<float>(kPanelH) - peaks[i][1];
        p.FillPolygon({{x - 26.0f, y + 30.0f}, {x, y}, {x + 24.0f, y + 30.0f}, {x + 8.0f, y + 24.0f}, {x - 6.0f, y + 32.0f}},
                      0xFFF4F8FFu);
      }
      break;
    }
    case 3: {
      const float waves[3] = {30.0f, 6.0f, 3.0f};
      FillBelow(p, [&](float x) { return Ridge(x, 90.0f, waves, 2.0f); }, look.far);
      break;
    }
    default: {
      // A town on the far shore: houses with lit windows and a lighthouse, then the sea.
      const float shore = 150.0f;
      for (int i = 0; i < 12; ++i) {
        const int x = 10 + i * 42;
        const int h = 24 + (i * 37) % 40;
        p.FillRect(x, static_cast<int>(shore) - h, 34, h, Shade(look.far, 0.7f));
        for (int w = 0; w < 3; ++w) {
          if ((i + w) % 3 != 0) p.FillRect(x + 5 + w * 10, static_cast<int>(shore) - h + 8, 4, 5, 0xFFF8D880u);
        }
      }
      p.FillRect(440, static_cast<int>(shore) - 90, 14, 90, 0xFFE8E0D8u);
      p.FillRect(440, static_cast<int>(shore) - 70, 14, 8, 0xFFC03020u);
      p.FillCircle(447.0f, shore - 96.0f, 9.0f, WithAlpha(0xFFFFF0A0u, 160));
      p.FillRect(0, static_cast<int>(shore), kPanelW, kPanelH - static_cast<int>(shore), look.far);
      for (int row = 0; row < 8; ++row) {
        for (int x = (row * 37) % 60; x < kPanelW; x += 60) {
          p.FillRect(x, static_cast<int>(shore) + 8 + row * 12, 22, 2, WithAlpha(look.sun, 90));
        }
      }
      break;
    }
  }
  return p;
}

// The near panel: hills with trees, a bank with pines over a stream, crags, dunes with cacti,
// or a pier with boats.
Picture Near(int track, const TrackLook& look) {
  Picture p(kPanelW, kPanelH);
  const float h = static_cast<float>(kPanelH);
  switch (track) {
    case 0: {
      const float waves[3] = {18.0f, 10.0f, 4.0f};
      auto line = [&](float x) { return Ridge(x, 70.0f, waves, 1.7f); };
      FillBelow(p, line, look.near);
      for (float x : {40.0f, 150.0f, 300.0f, 420.0f}) RoundTree(p, x, h - line(x) + 4.0f, 34.0f, look.detail);
      for (float x = 10.0f; x < kPanelW; x += 23.0f) {
        p.FillCircle(x, h - line(x) + 14.0f + std::fmod(x * 7.0f, 20.0f), 2.0f, x < 250.0f ? 0xFFF8E860u : 0xFFF0A0C0u);
      }
      break;
    }
    case 1: {
      const float waves[3] = {14.0f, 8.0f, 3.0f};
      auto line = [&](float x) { return Ridge(x, 90.0f, waves, 0.5f); };
      FillBelow(p, line, look.near);
      for (float x : {30.0f, 70.0f, 210.0f, 250.0f, 380.0f, 470.0f}) Pine(p, x, h - line(x) + 6.0f, 70.0f, look.detail);
      break;
    }
    case 2: {
      const float waves[3] = {34.0f, 14.0f, 9.0f};
      auto line = [&](float x) { return Ridge(x, 90.0f, waves, 2.4f); };
      FillBelow(p, line, look.near);
      for (float x : {60.0f, 190.0f, 330.0f, 460.0f}) {
        const float g = h - line(x);
        p.FillEllipse(x, g + 10.0f, 26.0f, 16.0f, Shade(look.near, 0.88f));
        p.FillEllipse(x - 6.0f, g + 6.0f, 14.0f, 7.0f, Shade(look.near, 1.12f));
      }
      for (float x : {120.0f, 400.0f}) Pine(p, x, h - line(x) + 4.0f, 46.0f, 0xFF2E5038u);
      break;
    }
    case 3: {
      const float waves[3] = {22.0f, 5.0f, 2.0f};
      auto line = [&](float x) { return Ridge(x, 60.0f, waves, 0.9f); };
      FillBelow(p, line, look.near);
      for (float x : {90.0f, 330.0f}) Cactus(p, x, h - line(x) + 4.0f, 54.0f, look.detail);
      for (float x : {220.0f, 470.0f}) p.FillEllipse(x, h - line(x) + 6.0f, 14.0f, 8.0f, 0xFF8A6A4Au);
      break;
    }
    default: {
      // The harbour's water ends at a stone quay 70 px high, so that it lies above the play's
      // ground line and the hero walks on the quay, not in the sea.
      p.FillRect(0, kPanelH - 110, kPanelW, 40, look.near);
      for (float x : {120.0f, 360.0f}) Boat(p, x, h - 100.0f, 26.0f, look.detail);
      // A pier on posts.
      p.FillRect(0, kPanelH - 136, 220, 8, Shade(look.detail, 1.4f));
      for (int x = 10; x < 220; x += 40) p.FillRect(x, kPanelH - 136, 6, 66, Shade(look.detail, 1.2f));
      p.FillRect(0, kPanelH - 70, kPanelW, 70, 0xFF4A4650u);
      p.FillRect(0, kPanelH - 72, kPanelW, 6, 0xFF6A6670u);
      for (int row = 0; row < 4; ++row) {
        for (int x = (row % 2) * 16; x < kPanelW; x += 32) p.FillRect(x, kPanelH - 62 + row * 16, 2, 16, 0xFF38343Eu);
        p.FillRect(0, kPanelH - 64 + row * 16, kPanelW, 2, 0xFF38343Eu);
      }
      break;
    }
  }
  return p;
}

// A plain picture of one colour, stretched below a panel so that its ground goes on downwards.
Picture Plain(std::uint32_t colour) { return Picture(8, 8, colour); }

std::string Name(const char* what, int track) { return std::string(what) + std::to_string(track + 1) + ".tga"; }

}  // namespace

bool WriteLandscapePictures(const std::string& folder, const Writer& write) {
  const std::string base = folder + "/data/maps/pictures/";
  bool ok = true;
  for (int t = 0; t < kTrackCount; ++t) {
    const TrackLook& look = kLooks[t];
    Picture near = Near(t, look);
    ok = write(base + Name("sky", t), Sky(look).Tga()) && ok;
    ok = write(base + Name("sun", t), Sun(look).Tga()) && ok;
    ok = write(base + Name("far", t), Far(t, look).Tga()) && ok;
    ok = write(base + Name("near", t), near.Tga()) && ok;
    ok = write(base + Name("farfill", t), Plain(look.far).Tga()) && ok;
    ok = write(base + Name("nearfill", t), Plain(near.At(0, kPanelH - 1)).Tga()) && ok;
  }
  return ok;
}

bool WriteHazardPictures(const std::string& folder, const Writer& write) {
  const std::string base = folder + "/data/maps/pictures/";
  // The press's head hangs on a shaft long enough to reach up into its housing when the head
  // is down (the head's travel and 24 px more; the course places it so).
  Picture head(96, 64);
  DrawPress(head);
  Picture press(96, 64 + kPressShaft);
  press.FillRect(36, 0, 24, kPressShaft, 0xFF4A525Cu);
  press.FillRect(40, 0, 6, kPressShaft, 0xFF7A848Eu);
  press.FillRect(56, 0, 4, kPressShaft, 0xFF30363Cu);
  press.Paste(head, 0, kPressShaft);
  Picture spike(40, 20);
  DrawSpikes(spike);
  Picture thorn(20, 40);
  DrawThorn(thorn);
  Picture bush(20, 40);
  DrawThornBush(bush);
  Picture stalk(16, kTrapStalkHeight);
  DrawStalk(stalk);
  // The steel a press hangs from: a dark plate with a lighter edge and rivets.
  Picture frame(32, 32, 0xFF3A4048u);
  frame.FillRect(0, 0, 32, 3, 0xFF6A7480u);
  frame.FillRect(0, 29, 32, 3, 0xFF23272Cu);
  for (int i = 0; i < 4; ++i) frame.FillCircle(4.0f + 8.0f * static_cast<float>(i), 16, 1.5f, 0xFFB0B8C0u);
  return write(base + "press.tga", press.Tga()) && write(base + "spike.tga", spike.Tga()) &&
         write(base + "trap.tga", thorn.Tga()) && write(base + "trap_ground.tga", bush.Tga()) &&
         write(base + "trap_stalk.tga", stalk.Tga()) &&
         write(base + "press_frame.tga", frame.Tga());
}

bool WriteEffectPictures(const std::string& folder, const Writer& write) {
  const std::string base = folder + "/data/maps/pictures/";
  // A rock standing on the ground with a waterfall running down its face into a splash of
  // foam; its box is 80 x 360, the flow's streaks scroll down over the water.
  Picture fall(80, 360);
  fall.FillPolygon({{4, 360}, {0, 40}, {8, 10}, {40, 2}, {72, 10}, {80, 40}, {76, 360}}, 0xFF6E6A66u);
  for (int i = 0; i < 9; ++i) {
    const float y = 30.0f + 38.0f * static_cast<float>(i);
    fall.Line(i % 2 == 0 ? 4.0f : 66.0f, y, i % 2 == 0 ? 14.0f : 76.0f, y + 14.0f, 2.0f, 0xFF4E4A46u);
  }
  fall.FillPolygon({{8, 10}, {40, 2}, {72, 10}, {72, 16}, {8, 16}}, 0xFF48A040u);
  fall.FillRect(20, 14, 40, 332, 0xF04A90D8u);
  for (int x = 23; x < 58; x += 8) fall.FillRect(x, 18, 3, 322, 0xA0C8E8FFu);
  fall.FillEllipse(40, 346, 40, 14, 0xF0F4FAFFu);
  fall.FillEllipse(24, 340, 12, 8, 0xFFFFFFFFu);
  fall.FillEllipse(58, 342, 12, 7, 0xFFFFFFFFu);
  Picture flow(32, 64);
  for (int i = 0; i < 4; ++i) flow.FillRect(3 + 8 * i, (i * 23) % 64, 2, 18, 0x90FFFFFFu);
  // Reeds with brown heads, bending from their feet.
  Picture reeds(64, 56);
  for (int i = 0; i < 7; ++i) {
    const float x = 6.0f + 8.5f * static_cast<float>(i);
    const float top = 6.0f + static_cast<float>((i * 13) % 14);
    reeds.Line(x, 56, x + (i % 2 == 0 ? 3.0f : -3.0f), top, 2.0f, i % 3 == 0 ? 0xFF3E8A36u : 0xFF58A848u);
    if (i % 2 == 1) reeds.FillEllipse(x - 3.0f, top + 4.0f, 2.5f, 6.0f, 0xFF6A4424u);
  }
  // A string of lamps sagging between two posts out of view: the blinking light's colours
  // pulse over them.
  Picture lamps(256, 96);
  for (int i = 0; i <= 32; ++i) {
    const float t = static_cast<float>(i) / 32;
    const float t2 = static_cast<float>(i + 1) / 32;
    lamps.Line(256 * t, 10 + 50 * 4 * t * (1 - t), 256 * t2, 10 + 50 * 4 * t2 * (1 - t2), 1.5f, 0xFF2A2622u);
  }
  for (int i = 1; i < 6; ++i) {
    const float t = static_cast<float>(i) / 6;
    const float y = 10 + 50 * 4 * t * (1 - t);
    lamps.FillCircle(256 * t, y + 14, 14, 0x40FFE8A0u);
    lamps.FillRect(static_cast<int>(256 * t) - 2, static_cast<int>(y), 4, 6, 0xFF3A3632u);
    lamps.FillEllipse(256 * t, y + 12, 5, 7, 0xFFFFF0C0u);
  }
  // An iron fire basket hanging on three chains from a ring at the middle of the box's top,
  // where the course hangs it on a gallows' hook: the fire source burns in it, its flames rising
  // from the middle of the box, the basket's rim.
  Picture basket(256, 96);
  for (const float rim : {98.0f, 128.0f, 158.0f}) basket.Line(rim, 46, 128, 6, 1.5f, 0xFF3A3632u);
  basket.FillCircle(128, 4, 3.5f, 0xFF3A3632u);
  basket.FillPolygon({{96, 46}, {160, 46}, {148, 70}, {108, 70}}, 0xFF3A3632u);
  basket.FillRect(94, 44, 68, 5, 0xFF5A5650u);
  for (float x = 104; x < 156; x += 10) basket.Line(x, 50, x + 2, 68, 1.0f, 0xFF5A5650u);
  return write(base + "waterfall.tga", fall.Tga()) && write(base + "waterfall_flow.tga", flow.Tga()) &&
         write(base + "reeds.tga", reeds.Tga()) && write(base + "lamps.tga", lamps.Tga()) &&
         write(base + "fire_basket.tga", basket.Tga());
}

Picture LandscapeView(int track, int width, int height) {
  const int t = std::clamp(track, 0, kTrackCount - 1);
  const TrackLook& look = kLooks[t];
  Picture view(width, height);
  view.VerticalGradient(look.skyTop, look.skyLow);
  view.Paste(Sun(look), width * 2 / 3 - 64, height / 5 - 64);
  const Picture far = Far(t, look);
  const Picture near = Near(t, look);
  const int farBottom = height * 3 / 4;
  for (int x = 0; x < width; x += kPanelW) view.Paste(far, x, farBottom - kPanelH);
  view.FillRect(0, farBottom, width, height - farBottom, look.far);
  for (int x = -kPanelW / 3; x < width; x += kPanelW) view.Paste(near, x, height - kPanelH);
  return view;
}

void AddLandscape(Wexo::MapBuilder& map, int track, float left, float right, float floorY) {
  const int t = std::clamp(track, 0, kTrackCount - 1);
  auto image = [&](const char* what) {
    return &map.Proto(Wexo::kTypeScenery).Image(std::string(kFolder) + Name(what, t));
  };
  // Where the camera's centre stands while the hero runs on the floor.
  const float camera = floorY - 20.0f;
  // A layer scrolling at `parallax`: where its scenery must reach so that every view of the play
  // sees it, and where its ground line lies on screen while the hero is on the floor.
  struct Band {
    float left;
    float right;
    float centre;
  };
  auto band = [&](float parallax) {
    return Band{left * parallax - 520.0f, right * parallax + 520.0f, camera * parallax};
  };

  Wexo::MapLayerBuilder& skyLayer = map.Layer("sky").Parallax(0.05f, 0.05f);
  const Band sky = band(0.05f);
  map.Object(*image("sky")).Position(sky.left, sky.centre - 700.0f).Box(0, 0, sky.right - sky.left, 1300.0f).Layer(skyLayer);
  map.Object(*image("sun")).Position(sky.left + 520.0f + 180.0f, sky.centre - 200.0f).Box(-64, -64, 128, 128).Layer(skyLayer);

  // Far and near panels in a row, the ground below them filled down.
  auto panels = [&](const char* name, const char* fill, const char* layerName, float parallax, float groundOnScreen) {
    Wexo::MapLayerBuilder& layer = map.Layer(layerName).Parallax(parallax, parallax);
    const Band b = band(parallax);
    const float bottom = b.centre + groundOnScreen;
    Wexo::MapProtoBuilder* panel = image(name);
    Wexo::MapProtoBuilder* below = image(fill);
    for (float x = b.left; x < b.right; x += kPanelW) {
      map.Object(*panel).Position(x, bottom - kPanelH).Box(0, 0, kPanelW, kPanelH).Layer(layer);
    }
    map.Object(*below).Position(b.left, bottom - 1.0f).Box(0, 0, b.right - b.left + kPanelW, 700.0f).Layer(layer);
  };
  panels("far", "farfill", "far", 0.2f, 30.0f);
  panels("near", "nearfill", "near", 0.45f, 50.0f);
}

}  // namespace samplegen
