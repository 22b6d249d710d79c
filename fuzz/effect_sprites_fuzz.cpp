// Effect sprites of the screens from any property list. The first byte picks the layout
// subtype (2 to 15); the rest is key and value texts, each ended by a zero byte. The object is
// made by the layout factory, parsed and loaded beside a particle host named "host", then
// updated 100 times while mouse points taken from the input push, scare and stir it, drawn
// once and freed. Image keys "a" to "d" name small pictures of a fixed layout table.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/sprites/SpriteClasses.h"
#include "game/screens/sprites/cFishArea.h"
#include "game/screens/sprites/sSpriteHorde.h"
#include "game/screens/sprites/sSpriteSkew.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/testing/faults_host.h"
#include "tools/makelayout/LayoutWriter.h"

namespace {

// Sizes by the path's length, one of them empty, so divisions by image sizes are reached.
Wexo::Image* LoadFuzzImage(const std::string& path) {
  auto* image = new Wexo::MemoryImage();
  const int side = static_cast<int>(path.size() % 4);
  image->Create(side * 7, side * 5);
  return image;
}

struct Harness {
  w32::testing::NullHostSession host;
  Harness() {
    Wexo::SetLayoutImageLoader(&LoadFuzzImage);
    Wexo::RegisterLayoutSpriteClasses();
    Wexo::LayoutWriter writer;
    writer.AddSection("s").Node("s", 1, 0);
    const char* images[][3] = {{"a", "a.png", "1"}, {"b", "bb.png", "4"}, {"c", "ccc.png", "2"}, {"d", "dddd.png", "1"}};
    for (const auto& image : images) {
      writer.AddImageEntry({{"key", image[0]}, {"path", image[1]}, {"preload", "0"}, {"column", "1"}, {"row", image[2]}});
    }
    Wexo::LayoutBytes built;
    if (!writer.Build(built)) std::abort();
    Wexo::LoadLayoutFileFrom(wexo_fuzz::WriteInput(built.bytes.data(), built.bytes.size(), "resources.dtm"));
  }
};

Wexo::sObject* Make(std::uint32_t subtype, const char* name, Wexo::LayoutObjectList& list,
                    std::vector<Wexo::LayoutProperty> properties) {
  Wexo::LayoutNodeHeader node{};
  node.type = 3;
  node.subtype = subtype;
  Wexo::sObject* object = Wexo::CreateLayoutObject(node);
  if (object == nullptr) return nullptr;
  object->mName = name;
  object->mType = 3;
  object->mSubtype = static_cast<int>(subtype);
  object->mOwnerList = &list;
  object->mProperties = std::move(properties);
  Wexo::ParseObjectProperties(object);
  object->LoadProperties();
  list.push_back(object);
  return object;
}

// A float from four input bytes, anything a bit pattern can be included.
float FloatAt(const std::uint8_t* data, std::size_t size, std::size_t at) {
  std::uint8_t bytes[4] = {};
  for (std::size_t i = 0; i < 4 && size > 0; ++i) bytes[i] = data[(at + i) % size];
  float value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  (void)harness;
  if (size == 0) return 0;
  const std::uint32_t subtype = 2 + data[0] % 14;
  std::vector<Wexo::LayoutProperty> properties;
  std::vector<std::string> texts;
  std::string current;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      texts.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
    Wexo::LayoutProperty property;
    property.key = texts[i];
    property.value = texts[i + 1];
    properties.push_back(property);
  }

  Wexo::LayoutObjectList list;
  Make(6, "host", list, {{"_intMaxParticles", "64"}, {"_intMaxEmitters", "2"}});
  Wexo::sObject* object = Make(subtype, "fuzz", list, properties);
  Wexo::MemoryImage target;
  target.Create(64, 48);
  Wexo::Graphics g(&target);
  for (int update = 0; update < 100; ++update) {
    for (Wexo::sObject* o : list) o->Update(update);
    const Wexo::FPoint point{FloatAt(data, size, static_cast<std::size_t>(update) * 8),
                             FloatAt(data, size, static_cast<std::size_t>(update) * 8 + 4)};
    if (auto* skew = dynamic_cast<Wexo::sSpriteSkew*>(object)) skew->Push(point, Wexo::FPoint{point.mY, point.mX});
    if (auto* fish = dynamic_cast<Wexo::cFishArea*>(object)) fish->Scare(point);
    if (auto* horde = dynamic_cast<Wexo::sSpriteHorde*>(object)) horde->mSwarm.AvoidPoint(point);
  }
  for (Wexo::sObject* o : list) o->Draw(&g);
  Wexo::FreeObjectList(list);
  // The extra image keys are never released; the pictures go here, as at the program's exit,
  // and the next input loads them again from the entries, which stay.
  Wexo::FreeLayoutFile();
  return 0;
}
