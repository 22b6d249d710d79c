#pragma once
// Shared by the effect objects' tests: a small level with a context, images without files, a
// recording level Graphics, the effect classes registered and the trig tables filled, and one
// effect object placed on a layer of a chosen parallax.

#include <cstdint>
#include <string>
#include <vector>

#include "game/effects/EffectClasses.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "game/world/cHero.h"
#include "graphics/Trig.h"
#include "tests/game/world/WorldTestKit.h"
#include "tests/support/game/LevelBuilder.h"
#include "tools/mapwriter/PropertyWriter.h"

namespace wexo_effects_test {

// A hero with only what the swaying tile reads: a position, an own box and a velocity.
class StandInHero : public Wexo::cHero {
 public:
  StandInHero(float x, float y, float w, float h, Wexo::FPoint velocity) {
    mX = x;
    mY = y;
    mBoundW = w;
    mBoundH = h;
    mVelocity = velocity;
  }
};

// The world tests' quad capture, also keeping every two-texture quad's vertices.
class EffectCapture : public wexo_world_test::QuadCapture {
 public:
  void PaintColoredTrianglesMasked(Wexo::Image* src, const Wexo::QuadVertex2* vertices, int triangleCount,
                                   const Wexo::Rect& clip, const Wexo::Color& color, int drawMode, float tx,
                                   float ty, bool linearBlend, Wexo::Image* second, int combine) override {
    masked.emplace_back(vertices, vertices + 3 * triangleCount);
    QuadCapture::PaintColoredTrianglesMasked(src, vertices, triangleCount, clip, color, drawMode, tx, ty,
                                             linearBlend, second, combine);
  }
  std::vector<std::vector<Wexo::QuadVertex2>> masked;
};

// The level Graphics drawing into the capture.
struct EffectScreen {
  EffectScreen() { Wexo::gLevelGraphics = &graphics; }
  ~EffectScreen() { Wexo::gLevelGraphics = nullptr; }
  EffectScreen(const EffectScreen&) = delete;
  EffectScreen& operator=(const EffectScreen&) = delete;

  // The recorded calls whose text starts with the prefix.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& call : image.mCalls) {
      if (call.rfind(prefix, 0) == 0) out.push_back(call);
    }
    return out;
  }
  void Clear() {
    image.mCalls.clear();
    image.quads.clear();
    image.masked.clear();
  }

  EffectCapture image;
  Wexo::Graphics graphics{&image};
};

// A property block that can be copied and passed around: each record is written by its own
// writer and appended, which is how records follow each other in a block.
class Props {
 public:
  explicit Props(bool text = false) : mText(text) {}
  Props& U8(std::int16_t tag, std::uint8_t v) { return Add([&](Wexo::PropertyWriter& w) { w.U8(tag, v); }); }
  Props& S16(std::int16_t tag, std::int16_t v) { return Add([&](Wexo::PropertyWriter& w) { w.S16(tag, v); }); }
  Props& U16(std::int16_t tag, std::uint16_t v) { return Add([&](Wexo::PropertyWriter& w) { w.U16(tag, v); }); }
  Props& S32(std::int16_t tag, std::int32_t v) { return Add([&](Wexo::PropertyWriter& w) { w.S32(tag, v); }); }
  Props& U32(std::int16_t tag, std::uint32_t v) { return Add([&](Wexo::PropertyWriter& w) { w.U32(tag, v); }); }
  Props& Float(std::int16_t tag, float v) { return Add([&](Wexo::PropertyWriter& w) { w.Float(tag, v); }); }
  Props& Coord(std::int16_t tag, float v) { return Add([&](Wexo::PropertyWriter& w) { w.Coord(tag, v); }); }
  Props& FlagBit(std::int16_t tag, std::uint16_t mask) {
    return Add([&](Wexo::PropertyWriter& w) { w.FlagBit(tag, mask, mask); });
  }
  // Box offset 0 and the box at (x, y) of w x h.
  Props& Box(float x, float y, float w, float h) {
    return Coord(39, x).Coord(40, y).Coord(41, 0).Coord(42, 0).Coord(43, w).Coord(44, h);
  }
  const std::vector<std::uint8_t>& Bytes() const { return mBytes; }

 private:
  template <typename F>
  Props& Add(F write) {
    Wexo::PropertyWriter writer(mText);
    write(writer);
    const std::vector<std::uint8_t> bytes = writer.Bytes();
    mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  bool mText;
  std::vector<std::uint8_t> mBytes;
};

class EffectLevel {
 public:
  EffectLevel() {
    Wexo::RegisterEffectClasses();
    Wexo::InitTrigTables();
  }

  // A prototype of the type with the first image "tex" (and "tex2" with `second`), an object
  // with the properties on a layer of the parallax; the level built. The object, as its class.
  template <typename T>
  T* Place(std::int16_t type, const Props& properties, const Props& proto = Props(),
           Wexo::FPoint parallax = {1, 1}) {
    const int p = builder.Proto(type, Wexo::PropertyWriter().String(12, "tex").String(13, "tex2"));
    std::vector<std::uint8_t>& protoBytes = builder.description.protos[static_cast<std::size_t>(p)].properties;
    protoBytes.insert(protoBytes.end(), proto.Bytes().begin(), proto.Bytes().end());
    const int object = builder.Object(p);
    builder.description.objects[static_cast<std::size_t>(object - 1)].properties = properties.Bytes();
    builder.Layer("player", parallax.mX, parallax.mY, {static_cast<std::uint16_t>(object)});
    builder.Build();
    return dynamic_cast<T*>(builder.At(object));
  }

  Wexo::cLevel& level() { return builder.level(); }

  // Sets the level's draw transform (camera, half view, screen offset) as a level draw does,
  // then forgets what that draw recorded.
  void SetDrawTransform(float screenX = 0, float screenY = 0) {
    level().Draw(screenX, screenY);
    screen.Clear();
  }

  wexo_game_test::GameGlobalsReset globals;
  wexo_world_test::FakeTextures textures;
  EffectScreen screen;
  Wexo::cContext context;
  Wexo::testing::LevelBuilder builder{&context};
};

}  // namespace wexo_effects_test
