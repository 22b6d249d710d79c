// The effect objects' map properties from hostile bytes: the first byte picks one of the eight
// effect type ids, the rest is read as the object's property block in binary form, then the
// object starts, runs 50 ticks in a small level with a moving camera and draws once. Reads stay
// inside the input, nothing divides by zero or turns a non-finite float into an integer
// (UBSan), and the water meshes never pass their triangle capacity.

#include <cstdint>
#include <memory>

#include "game/core/Properties.h"
#include "game/core/QuadDrawing.h"
#include "game/effects/EffectClasses.h"
#include "game/effects/cWaterSurface.h"
#include "game/world/CreateObject.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Trig.h"

namespace {

using namespace Wexo;

constexpr std::int16_t kEffectTypes[] = {201, 202, 203, 204, 205, 210, 214, 1127};

// Textures of a size, and the screen the object draws into (the base image ignores the calls).
class SizedImage : public Image {
 public:
  SizedImage(int w, int h) {
    mWidth = w;
    mHeight = h;
  }
};

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

struct Setup {
  Setup() {
    RegisterEffectClasses();
    InitTrigTables();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  if (size < 1 || size > (1u << 16)) return 0;
  const std::int16_t type = kEffectTypes[data[0] % 8];
  cContext context;
  cLevel level(&context);
  level.Reset();
  cProto proto(type);
  SizedImage texture(64, 32);
  SizedImage second(16, 64);
  proto.mImage = &texture;
  proto.mImage2 = &second;
  std::unique_ptr<cInstance> object(CreateObject(type));
  if (object == nullptr) return 0;
  object->Setup(&level, &proto);
  const auto length = static_cast<std::int32_t>(size - 1);
  cStream stream(data + 1, length);
  ReadProperties(length, stream, *object);
  Check(stream.Position() >= 0 && stream.Position() <= stream.Capacity());
  object->BindResources();
  object->Init();

  SizedImage screen(800, 600);
  Graphics graphics(&screen);
  gLevelGraphics = &graphics;
  for (int tick = 0; tick < 50; ++tick) {
    level.mCameraCenter.mX += 37;
    level.mCameraCenter.mY -= 11;
    object->Update();
    if (auto* water = dynamic_cast<cWaterSurface*>(object.get())) {
      Check(water->mMesh.TriangleCount() <= water->mMesh.TriangleCapacity());
    }
  }
  level.Draw(3, 4);
  object->Draw();
  gLevelGraphics = nullptr;
  gLevelDrawTransform = LevelDrawTransform();
  return 0;
}
