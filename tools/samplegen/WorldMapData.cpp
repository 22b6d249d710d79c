// The world map of the sample data: "data/maps/map.map" with a folder of map points over two
// tracks (one bonus level for stars, one free), the point and token descriptions with their
// pictures, and the splash screen's timing.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/mapwriter/MapBuilder.h"
#include "tools/samplegen/Painter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Writer = std::function<bool(const std::string&, const Bytes&)>;

constexpr std::int16_t kTypeFolder = 100;
constexpr std::int16_t kTypeMapPoint = 211;

// A disc of the colour on a clear ground.
Bytes Disc(int size, std::uint32_t argb) {
  samplegen::Picture picture(size, size);
  picture.FillCircle(size / 2.0f, size / 2.0f, size / 2.0f, argb);
  return picture.Tga();
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Section(const char* name, const char* picture, int size, int frames) {
  char text[256];
  std::snprintf(text, sizeof(text),
                "[%s]\nname=data\\objects\\map_point\\%s.tga\nframes=%d\ntime=1000\nsprx=%d\nspry=%d\n"
                "bbx=%d\nbby=%d\nbbxs=%d\nbbys=%d\n",
                name, picture, frames, -size / 2, -size / 2, -size / 2, -size / 2, size, size);
  return text;
}

bool WritePoints(const std::string& folder, const Writer& write) {
  std::string ini;
  ini += Section("enable", "open", 32, 1);
  ini += Section("star_enable", "bonus", 32, 1);
  ini += Section("disable", "locked", 32, 1);
  ini += Section("star_disable", "bonus_locked", 32, 1);
  ini += Section("empty_star", "empty_star", 12, 1);
  ini += Section("full_star", "full_star", 12, 1);
  ini += Section("flag_stock", "stock", 16, 1);
  ini += Section("flag", "flag", 16, 1);
  const std::string base = folder + "/data/objects/map_point/";
  const struct {
    const char* name;
    int size;
    std::uint32_t colour;
  } pictures[] = {{"open", 32, 0xFF40C040u},      {"bonus", 32, 0xFFE0C020u}, {"locked", 32, 0xFF606060u},
                  {"bonus_locked", 32, 0xFF807040u}, {"empty_star", 12, 0xFF404040u},
                  {"full_star", 12, 0xFFFFE040u}, {"stock", 16, 0xFF805020u}, {"flag", 16, 0xFFE03030u}};
  bool ok = write(base + "map_point.ini", Text(ini));
  for (const auto& p : pictures) ok = write(base + p.name + ".tga", Disc(p.size, p.colour)) && ok;
  const std::string hero =
      "[default]\nframes=1\ntime=1000\nsprx=-16\nspry=-32\nbbx=-16\nbby=-32\nbbxs=32\nbbys=32\n"
      "[idle]\nname=data\\objects\\map_hero\\cat.tga\n[move]\nname=data\\objects\\map_hero\\cat.tga\n";
  ok = write(folder + "/data/objects/map_hero/map_hero.ini", Text(hero)) && ok;
  return write(folder + "/data/objects/map_hero/cat.tga", Disc(32, 0xFFF08030u)) && ok;
}

bool WriteMap(const std::string& folder, const Writer& write) {
  Wexo::MapBuilder map;
  map.Size(2400, 600);
  auto& folderProto = map.Proto(kTypeFolder);
  auto& pointProto = map.Proto(kTypeMapPoint);
  auto& layer = map.Layer("player");
  auto& points = map.Object(folderProto).Layer(layer);
  // Two tracks of four levels; 1-3 a bonus level for 3 stars, 2-4 a free one.
  for (int track = 0; track < 2; ++track) {
    for (int level = 0; level < 4; ++level) {
      const bool paid = track == 0 && level == 2;
      const bool free = track == 1 && level == 3;
      auto& point = map.Object(pointProto).Layer(layer).Parent(points);
      point.Position(-900.0f + 240.0f * static_cast<float>(track * 4 + level), level % 2 == 0 ? -60.0f : 60.0f);
      point.Prop(160, Wexo::MapValue::Integer(Wexo::MapKind::kU8, track));
      point.Prop(161, Wexo::MapValue::Integer(Wexo::MapKind::kU8, level));
      point.Prop(162, Wexo::MapValue::Integer(Wexo::MapKind::kU8, paid ? 3 : 0));
      point.Prop(164, Wexo::MapValue::Integer(Wexo::MapKind::kU8, paid || free ? 1 : 0));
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

}  // namespace

bool WriteWorldMapData(const std::string& folder, const Writer& write) {
  const std::string splash = "[main]\nshow_time=1500\nfade_time=500\n[back_color]\nred=0\ngreen=0\nblue=0\n";
  return WritePoints(folder, write) && WriteMap(folder, write) &&
         write(folder + "/data/splash/param.ini", Text(splash));
}
