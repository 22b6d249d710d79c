#pragma once
// Shared by the level world's tests: one property record handed to an owner as the map reader
// hands it, images placed in the texture cache without files, and a recording level Graphics.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/core/Properties.h"
#include "game/core/QuadDrawing.h"
#include "game/core/TextureCache.h"
#include "game/core/cStream.h"
#include "graphics/Graphics.h"
#include "graphics/TriangleVertex.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/graphics/RecordingImage.h"
#include "tools/mapwriter/PropertyWriter.h"

namespace wexo_world_test {

// Reads the writer's first record into the owner; the owner's answer and the bytes consumed.
struct TransferResult {
  bool handled = false;
  std::int32_t consumed = 0;
};

inline TransferResult TransferOne(Wexo::cTransfer& owner, const std::vector<std::uint8_t>& bytes) {
  Wexo::cStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  std::uint32_t header = 0;
  stream.ReadLittleEndian<3>(header);
  TransferResult result;
  result.handled = owner.Transfer(static_cast<std::int16_t>(header & 0xFFFF), true, false, stream,
                                  static_cast<std::uint8_t>(header >> 16));
  result.consumed = stream.Position();
  return result;
}

inline TransferResult TransferOne(Wexo::cTransfer& owner, const Wexo::PropertyWriter& record) {
  return TransferOne(owner, record.Bytes());
}

// A texture cache whose names find images of the given sizes without any file.
class FakeTextures {
 public:
  FakeTextures() {
    Wexo::CreateTextureCache();
    Wexo::gTextureCache->Init();
  }
  ~FakeTextures() { Wexo::FreeTextureCache(); }

  Wexo::Image* Add(const char* name, int width, int height, bool second = false) {
    auto* entry = new Wexo::TextureCacheEntry();
    std::snprintf(entry->mName, sizeof entry->mName, "%s", name);
    entry->mImage = new Wexo::testing::NamedImage(width, height, name);
    (second ? Wexo::gTextureCache->mSecond : Wexo::gTextureCache->mMain).Push(entry);
    return entry->mImage;
  }
};

// Keeps a copy of every quad's six vertices (the caller's arrays live on its stack).
class QuadCapture : public Wexo::testing::RecordingImage {
 public:
  QuadCapture() : RecordingImage(640, 480) {}
  void PaintColoredTriangles(Wexo::Image* src, const Wexo::QuadVertex* vertices, int triangleCount,
                             const Wexo::Rect& clip, const Wexo::Color& color, int drawMode, float tx,
                             float ty, bool linearBlend) override {
    quads.emplace_back(vertices, vertices + 3 * triangleCount);
    RecordingImage::PaintColoredTriangles(src, vertices, triangleCount, clip, color, drawMode, tx, ty,
                                          linearBlend);
  }
  std::vector<std::vector<Wexo::QuadVertex>> quads;
};

// The level Graphics drawing into a recording image of 640 x 480.
struct RecordingScreen {
  RecordingScreen() { Wexo::gLevelGraphics = &graphics; }
  ~RecordingScreen() { Wexo::gLevelGraphics = nullptr; }

  // The recorded calls whose text starts with the prefix.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& call : image.mCalls) {
      if (call.rfind(prefix, 0) == 0) out.push_back(call);
    }
    return out;
  }

  QuadCapture image;
  Wexo::Graphics graphics{&image};
};

}  // namespace wexo_world_test
