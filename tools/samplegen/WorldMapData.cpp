// The world map of the sample data: "data/maps/map.map" with a folder of map points over five
// tracks (a bonus level in each, all but one for stars), the point and token descriptions with their
// pictures, and the splash screen's timing.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "game/core/ObjectTypes.h"
#include "tools/mapwriter/MapBuilder.h"
#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SampleData.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using samplegen::Writer;

// A disc of the colour on a clear ground.
Bytes Disc(int size, std::uint32_t argb) {
  samplegen::Picture picture(size, size);
  picture.FillCircle(size / 2.0f, size / 2.0f, size / 2.0f, argb);
  return picture.Tga();
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Where a picture's top-left corner and its box sit from the point, and their size.
struct Place {
  int x, y, width, height;
};

std::string Section(const char* name, const char* picture, Place at) {
  char text[256];
  std::snprintf(text, sizeof(text),
                "[%s]\nname=data\\objects\\map_point\\%s.tga\nframes=1\ntime=1000\nsprx=%d\nspry=%d\n"
                "bbx=%d\nbby=%d\nbbxs=%d\nbbys=%d\n",
                name, picture, at.x, at.y, at.x, at.y, at.width, at.height);
  return text;
}

std::string CentredSection(const char* name, const char* picture, int size) {
  return Section(name, picture, {-size / 2, -size / 2, size, size});
}

// The selected point's flag stands beside it on a pole, clear of the point's disc and of the
// token standing on the point; centred on the point, both would hide behind its disc.
constexpr Place kPole{17, -44, 3, 44};
constexpr Place kFlag{kPole.x + kPole.width, kPole.y, 18, 12};

// A plain rectangle of the colour.
Bytes Block(int width, int height, std::uint32_t argb) {
  samplegen::Picture picture(width, height);
  picture.FillRect(0, 0, width, height, argb);
  return picture.Tga();
}

bool WritePoints(const std::string& folder, const Writer& write) {
  std::string ini;
  ini += CentredSection("enable", "open", 32);
  ini += CentredSection("star_enable", "bonus", 32);
  ini += CentredSection("disable", "locked", 32);
  ini += CentredSection("star_disable", "bonus_locked", 32);
  ini += CentredSection("empty_star", "empty_star", 12);
  ini += CentredSection("full_star", "full_star", 12);
  ini += Section("flag_stock", "stock", kPole);
  ini += Section("flag", "flag", kFlag);
  const std::string base = folder + "/data/objects/map_point/";
  const struct {
    const char* name;
    int size;
    std::uint32_t colour;
  } pictures[] = {{"open", 32, 0xFF40C040u},      {"bonus", 32, 0xFFE0C020u}, {"locked", 32, 0xFF606060u},
                  {"bonus_locked", 32, 0xFF807040u}, {"empty_star", 12, 0xFF404040u},
                  {"full_star", 12, 0xFFFFE040u}};
  bool ok = write(base + "map_point.ini", Text(ini));
  for (const auto& p : pictures) ok = write(base + p.name + ".tga", Disc(p.size, p.colour)) && ok;
  ok = write(base + "stock.tga", Block(kPole.width, kPole.height, 0xFF5A3A1Au)) && ok;
  ok = write(base + "flag.tga", Block(kFlag.width, kFlag.height, 0xFFE03030u)) && ok;
  const std::string hero =
      "[default]\nframes=1\ntime=1000\nsprx=-16\nspry=-32\nbbx=-16\nbby=-32\nbbxs=32\nbbys=32\n"
      "[idle]\nname=data\\objects\\map_hero\\cat.tga\n[move]\nname=data\\objects\\map_hero\\cat.tga\n";
  ok = write(folder + "/data/objects/map_hero/map_hero.ini", Text(hero)) && ok;
  return write(folder + "/data/objects/map_hero/cat.tga", Disc(32, 0xFFF08030u)) && ok;
}

// A point's part in its track: a plain level, a bonus level bought with stars, or a free bonus.
struct PointRole {
  int starCost;
  bool bonus;
};

// One bonus point a track, all but one of them for stars.
constexpr int kBonusLevel[] = {4, 5, 4, 5, 3};
constexpr int kBonusCost[] = {3, 0, 5, 6, 8};

PointRole RoleOf(int track, int level) {
  if (level != kBonusLevel[track]) return {0, false};
  return {kBonusCost[track], true};
}

// Where a level's point stands on the world map: the tracks side by side from left to right,
// each a zigzag of its points. The bonus point of a track stands at a low corner of its zigzag:
// its found-items count is written below it, where at a high corner the road runs down on both
// sides.
struct MapSpot {
  float x, y;
};
MapSpot PointSpot(int track, int level) {
  const int length = samplegen::kTrackLengths[track];
  const float x = -1140.0f + 480.0f * static_cast<float>(track) +
                  400.0f * static_cast<float>(level) / static_cast<float>(length - 1);
  const bool low = level % 2 == kBonusLevel[track] % 2;
  return {x, low ? 60.0f : -40.0f - 20.0f * static_cast<float>(track % 2)};
}

// The landscape's three parts stand side by side from here, each 800 x 600 around y 0.
constexpr float kLandscapeLeft = -1200.0f;

bool WriteMap(const std::string& folder, const Writer& write) {
  Wexo::MapBuilder map;
  map.Size(2400, 600);
  auto& folderProto = map.Proto(Wexo::kTypeFolder);
  auto& pointProto = map.Proto(Wexo::kTypeMapPoint);
  // Layers draw in the order they are declared, but the objects of one layer in the order they
  // stream into view: the landscape on the points' layer would come in after them and cover them.
  auto& ground = map.Layer("landscape");
  auto& layer = map.Layer("player");
  // The landscape: the three pictures the program keeps loaded, side by side.
  for (int i = 0; i < 3; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "DATA\\DESIGN0\\MAP%02d.TGA", i);
    map.Object(map.Proto(Wexo::kTypeScenery).Image(name))
        .Position(kLandscapeLeft + 800.0f * static_cast<float>(i), -300.0f)
        .Box(0, 0, 800, 600)
        .Layer(ground);
  }
  auto& points = map.Object(folderProto).Layer(layer);
  // The folder keeps the points in the order of play.
  for (int track = 0; track < samplegen::kTrackCount; ++track) {
    const int length = samplegen::kTrackLengths[track];
    for (int level = 0; level < length; ++level) {
      const PointRole role = RoleOf(track, level);
      auto& point = map.Object(pointProto).Layer(layer).Parent(points);
      const MapSpot spot = PointSpot(track, level);
      point.Position(spot.x, spot.y);
      point.Prop(160, Wexo::MapValue::Integer(Wexo::MapKind::kU8, track));
      point.Prop(161, Wexo::MapValue::Integer(Wexo::MapKind::kU8, level));
      point.Prop(162, Wexo::MapValue::Integer(Wexo::MapKind::kU8, role.starCost));
      point.Prop(164, Wexo::MapValue::Integer(Wexo::MapKind::kU8, role.bonus ? 1 : 0));
      if (track == 0 && level == 0) point.Prop(163, Wexo::MapValue::Text("tu_jump"));
    }
  }
  const Bytes bytes = map.Bytes();
  if (bytes.empty()) {
    std::fprintf(stderr, "samplegen: world map: %s\n", map.Error().c_str());
    return false;
  }
  return write(folder + "/data/maps/map.map", bytes) && write(folder + "/data/maps/map.wrf", map.WrfBytes());
}

// One third of the world map's landscape: sky, rolling hills, and the sandy road that runs from
// point to point in the order of play, on into the next part. The three thirds are cut from one
// landscape 2400 pixels wide, so they join without a seam wherever the view rests: the hills,
// trees and road stand at their places in the whole landscape, and whatever crosses a cut is
// drawn in both thirds. The hills stand high enough that every point sits on green.
Bytes Landscape(int part) {
  constexpr float kPartWidth = 800.0f;
  const float shift = -kPartWidth * static_cast<float>(part);
  const float left = kLandscapeLeft - shift;  // the third's left edge in map units
  samplegen::Picture picture(800, 600);
  picture.VerticalGradient(0xFF6FA8DCu, 0xFFCFE6F5u);
  const std::uint32_t hills[] = {0xFF5E9E4Au, 0xFF6FAA3Eu, 0xFF7A9A48u};
  for (int i = 0; i < 15; ++i) {
    const float cx = 80.0f + 170.0f * static_cast<float>(i) + shift;
    if (cx < -180.0f || cx > kPartWidth + 180.0f) continue;
    picture.FillEllipse(cx, 270.0f + 25.0f * static_cast<float>(i % 3), 180.0f, 90.0f, hills[i % 3]);
  }
  picture.FillRect(0, 290, 800, 310, hills[1]);
  MapSpot from{kLandscapeLeft, PointSpot(0, 0).y};
  for (int track = 0; track < samplegen::kTrackCount; ++track) {
    for (int level = 0; level < samplegen::kTrackLengths[track]; ++level) {
      const MapSpot to = PointSpot(track, level);
      picture.Line(from.x - left, from.y + 300.0f, to.x - left, to.y + 300.0f, 18, 0xFFD8C08Au);
      from = to;
    }
  }
  picture.Line(from.x - left, from.y + 300.0f, -kLandscapeLeft - left, from.y + 300.0f, 18, 0xFFD8C08Au);
  for (int i = 0; i < 19; ++i) {
    const float x = 60.0f + 130.0f * static_cast<float>(i) + shift;
    if (x < -30.0f || x > kPartWidth + 30.0f) continue;
    picture.FillRect(static_cast<int>(std::floor(x)) - 3, 430 + (i % 2) * 60, 6, 30, 0xFF6A4A2Au);
    picture.FillCircle(x, 420.0f + static_cast<float>(i % 2) * 60.0f, 22, 0xFF2F7A35u);
  }
  return picture.Tga();
}

// The splash pictures shown before the loading screen: a dark ground with rings of the picture's
// own colour.
samplegen::Picture SplashPicture(int n) {
  const std::uint32_t colours[] = {0xFF3070C0u, 0xFFC07030u, 0xFF40A060u};
  samplegen::Picture picture(800, 600);
  picture.VerticalGradient(0xFF101018u, 0xFF202838u);
  for (int ring = 5; ring >= 1; --ring) {
    picture.FillCircle(400, 300, 40.0f * static_cast<float>(ring),
                       samplegen::WithAlpha(colours[n], static_cast<std::uint32_t>(40 + 35 * (5 - ring))));
  }
  return picture;
}

}  // namespace

bool WriteWorldMapData(const std::string& folder, const Writer& write) {
  const std::string splash = "[main]\nshow_time=500\nfade_time=300\n[back_color]\nred=0\ngreen=0\nblue=0\n";
  bool ok = true;
  for (int part = 0; part < 3; ++part) {
    char name[64];
    std::snprintf(name, sizeof name, "/data/design0/map%02d.tga", part);
    ok = write(folder + name, Landscape(part)) && ok;
  }
  const char* const splashes[] = {"dev", "splash00", "splash01"};
  for (int i = 0; i < 3; ++i) {
    const Bytes jpeg = SplashPicture(i).Jpeg();
    ok = !jpeg.empty() && write(folder + "/data/splash/" + splashes[i] + ".jpg", jpeg) && ok;
  }
  return ok && WritePoints(folder, write) && WriteMap(folder, write) &&
         write(folder + "/data/splash/param.ini", Text(splash));
}
