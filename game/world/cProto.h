#pragma once
// The kind-level description of a map object: type id, flag word, two images by name, the
// five-point polygon offsets, three colours and the corner alpha multipliers. Scenery shares
// its level's prototype; every other object copies one (cDynamic::Setup) and may change its copy
// through its own property records. Copying copies everything, image pointers and names too.

#include <cstdint>

#include "game/core/ObjectTypes.h"
#include "game/core/Properties.h"
#include "game/core/TextureCache.h"
#include "graphics/Point.h"

namespace Wexo {

class Image;

class cProto : public cTransfer {
 public:
  explicit cProto(std::int16_t typeId = kTypeScenery) : mTypeId(typeId) {}

  // The tag table of the prototype. A tag it does not know is declined and its value is left
  // in the stream: the caller decides whether to skip it.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // The images are bound by the object that uses the prototype.
  int BindResources() override { return 0; }

  // Byte `shift` / 8 of a colour word (0 blue, 8 green, 16 red, 24 alpha).
  static std::uint8_t Channel(std::uint32_t color, int shift) {
    return static_cast<std::uint8_t>(color >> shift);
  }

  std::int16_t mTypeId;
  std::uint16_t mFlags = 0;
  // From the texture cache, which owns them.
  Image* mImage = nullptr;
  Image* mImage2 = nullptr;
  FPoint mPolygon[5] = {};
  char mImageName[kPropertyStringSize] = {};
  char mImageName2[kPropertyStringSize] = {};
  std::uint8_t mTag91 = 0;
  std::uint8_t mFrameCount = 0;
  std::uint8_t mFrame = 0;
  std::uint8_t mAlphaMultiplier[4] = {255, 255, 255, 255};
  // Colour words 0xAARRGGBB. A: tint, and a light's colour with its falloff in eighths as
  // alpha; B: additive colour, a light's glow; C: how much an object takes on light.
  std::uint32_t mColorA = 0xFFFFFFFFu;
  std::uint32_t mColorB = 0;
  std::uint32_t mColorC = 0xFFFFFFFFu;
  // The texture cache's answers for the two names, so that the scenery sharing the prototype
  // binds its images without a name look-up each.
  TextureLookupHint mImageHint;
  TextureLookupHint mImage2Hint;
};

}  // namespace Wexo
