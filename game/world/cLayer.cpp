/*
 * Loads a drawing layer from a map and draws what it currently shows. ReadFixed gives the listed
 * objects of the level a pointer back to this layer but adds nothing to the member list;
 * cLevel::AddObject fills that list later, and both Draw overloads walk it as it stands.
 */
#include "game/world/cLayer.h"

#include <algorithm>
#include <cstring>

#include "game/core/PropertyTags.h"
#include "game/world/cLevel.h"

namespace Wexo {

bool cLayer::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case LayerTag::kParallaxX: TransferFloat(read, text, stream, mParallaxX); return true;
    case LayerTag::kParallaxY: TransferFloat(read, text, stream, mParallaxY); return true;
    default: return cDynamic::Transfer(tag, read, text, stream, type);
  }
}

void cLayer::ReadFixed(cStream& stream) {
  cInstance::ReadFixed(stream);
  if (stream.Failed() || !ReadString128(stream, mName)) return;
  std::uint32_t count = 0;
  if (!stream.ReadLittleEndian<2>(count)) return;
  // The indexes there are, read straight from the bytes; a list cut by the end of the data
  // fails the stream where its first missing index would have.
  const std::uint32_t present = std::min(count, static_cast<std::uint32_t>(stream.Left() / 2));
  const std::uint8_t* bytes = stream.Data() + stream.Position();
  if (mLevel != nullptr) {
    const auto objects = static_cast<std::uint32_t>(mLevel->mObjects.Count());
    for (std::uint32_t i = 0; i < present; ++i) {
      // Two bytes, low one first: 0x02 0x01 gives 258, which names the object in slot 257. An
      // object listed by several layers ends up with the last one read.
      const std::uint32_t index = bytes[2 * i] | std::uint32_t{bytes[2 * i + 1]} << 8;
      if (index == 0 || index > objects) continue;
      if (cInstance* member = mLevel->mObjects[static_cast<int>(index) - 1]) member->mLayer = this;
    }
  }
  stream.Skip(static_cast<std::int32_t>(2 * present));
  if (present < count) stream.Fail();
}

void cLayer::Draw() {
  for (int i = 0; i < mMembers.Count(); ++i) {
    cInstance* member = mMembers[i];
    if (member != nullptr && member->IsAlive()) member->Draw();
  }
}

void cLayer::Draw(std::int16_t type, bool only) {
  for (int i = 0; i < mMembers.Count(); ++i) {
    cInstance* member = mMembers[i];
    // Comparing the two booleans lets one test serve both ways: with `only` false, a member of
    // another type gives false == false and is drawn.
    if (member != nullptr && member->IsAlive() && (member->TypeId() == type) == only) member->Draw();
  }
}

bool cLayer::IsNamed(const char* name) const { return std::strcmp(mName, name) == 0; }

}  // namespace Wexo
