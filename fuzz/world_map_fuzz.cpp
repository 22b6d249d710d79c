// The world map on any map points, profile and "map_point.ini". The input, in order: a count of
// points (byte % 32); per point its track, level, star cost, bonus flag, x (byte - 128, times 20)
// and a tutorial name of (byte % 201) bytes; a 1760-byte profile record (short input reads 0);
// a 16-bit length and that much "map_point.ini" text; then actions of two bytes: updates,
// mouse moves, presses, releases, Enter, the buy dialog's "btnYes" and "btnNo", and draws onto a
// memory image. The map writer builds "DATA\MAPS\map.map" from the points; the profile is loaded
// from "profile.dat", then its position, progress, stars and shop levels are set again from the
// record unrepaired, so the screen meets values the reader would have mended.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzApp.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzMapFile.h"
#include "game/app/LevelObjectClasses.h"
#include "game/core/IniReader.h"
#include "game/core/TextureCache.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/map/CMapMenu.h"
#include "game/screens/map/cMapPoint.h"
#include "graphics/Graphics.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

constexpr std::size_t kRecordSize = kProfileRecordSize;

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes(std::size_t n) {
    const std::size_t take = std::min(n, size_ - at_);
    std::string out(reinterpret_cast<const char*>(data_ + at_), take);
    at_ += take;
    return out;
  }
  bool Done() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void Put32(std::string& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>(v >> (8 * k)));
}

std::int32_t Get32(const std::string& record, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(record[at + k])) << (8 * k);
  return static_cast<std::int32_t>(v);
}

bool WriteMap(Reader& in, const std::string& root) {
  MapBuilder map;
  map.Size(4000, 600);
  auto& folderProto = map.Proto(kTypeFolder);
  auto& pointProto = map.Proto(kTypeMapPoint);
  auto& layer = map.Layer("player");
  auto& folder = map.Object(folderProto).Layer(layer);
  const int count = in.Byte() % 32;
  for (int i = 0; i < count; ++i) {
    auto& point = map.Object(pointProto).Layer(layer).Parent(folder);
    point.Prop(160, MapValue::Integer(MapKind::kU8, in.Byte()));
    point.Prop(161, MapValue::Integer(MapKind::kU8, in.Byte()));
    point.Prop(162, MapValue::Integer(MapKind::kU8, in.Byte()));
    point.Prop(164, MapValue::Integer(MapKind::kU8, in.Byte()));
    point.Position((static_cast<float>(in.Byte()) - 128) * 20, 0);
    std::string name = in.Bytes(in.Byte() % 201);
    name.push_back('\0');
    const std::vector<std::uint8_t> record = PropertyWriter().Raw(163, 9, name).Bytes();
    point.RawProps(std::string(record.begin(), record.end()));
  }
  return wexo_fuzz::WriteMap(map, root + "/DATA/MAPS/map.map");
}

void LoadProfile(const std::string& record) {
  std::string file;
  Put32(file, 1);
  file.append(record.substr(0, kProfileNameSize));
  Put32(file, kProfileRecordSize);
  file.append(record);
  wexo_fuzz::WriteInput(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), "profile.dat");
  ClearProfiles();
  LoadProfiles();
  PlayerProfile* profile = CurrentProfile();
  if (profile == nullptr) return;
  profile->track = Get32(record, 32);
  profile->openTrack = Get32(record, 36);
  profile->level = Get32(record, 40);
  profile->openLevel = Get32(record, 52);
  profile->stars = Get32(record, 56);
  for (int k = 0; k < kShopGoodCount; ++k) profile->shopLevels[k] = static_cast<std::int8_t>(record[60 + k]);
}

struct Harness : wexo_fuzz::AppHarness {
  Harness() : AppHarness({"/DATA", "/DATA/MAPS", "/DATA/OBJECTS", "/DATA/OBJECTS/MAP_POINT"}, 200, 150) {
    RegisterLevelObjectClasses();
    CreateTextureCache();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  Reader in(data, size);
  if (!WriteMap(in, wexo_fuzz::FuzzFolder())) return 0;
  std::string record = in.Bytes(kRecordSize);
  record.resize(kRecordSize, '\0');
  const std::size_t iniLength = in.Byte() | static_cast<std::size_t>(in.Byte()) << 8;
  const std::string ini = in.Bytes(iniLength);
  wexo_fuzz::WriteInput(reinterpret_cast<const std::uint8_t*>(ini.data()), ini.size(),
                        "DATA/OBJECTS/MAP_POINT/map_point.ini");
  Graphics graphics(&harness->target);
  // The screen reads its files by paths relative to the working folder.
  wexo_fuzz::InFuzzFolder([&] {
    IniFreeCache();
    LoadProfile(record);
    auto map = std::make_unique<CMapMenu>("mnMapMenu");
    while (!in.Done()) {
      const std::uint8_t op = in.Byte();
      const std::uint8_t arg = in.Byte();
      const int x = arg * 4;
      const int y = (op >> 3) * 20;
      switch (op % 8) {
        case 0:
          for (int i = 0; i <= arg % 32; ++i) map->Update();
          break;
        case 1:
          map->MouseMove(x, y);
          break;
        case 2:
          map->MouseDownCode(x, y, 1);
          break;
        case 3:
          map->MouseUpCode(x, y, 1);
          break;
        case 4:
          map->KeyUp(arg % 2 == 0 ? 13 : 32);
          break;
        case 5:
          if (map->mOffered != nullptr) map->BuyLevel();
          break;
        case 6:
          if (map->mOffered != nullptr) map->DeclineOffer();
          break;
        default:
          map->Draw(&graphics);
          break;
      }
    }
    map.reset();
    ClearProfiles();
  });
  return 0;
}
