#include "game/world/cLayer.h"

#include <cstring>

#include "game/world/cLevel.h"

namespace Wexo {

bool cLayer::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case 49: TransferFloat(read, text, stream, mParallaxX); return true;
    case 50: TransferFloat(read, text, stream, mParallaxY); return true;
    default: return cDynamic::Transfer(tag, read, text, stream, type);
  }
}

void cLayer::ReadFixed(cStream& stream) {
  cInstance::ReadFixed(stream);
  if (stream.Failed() || !ReadString128(stream, mName)) return;
  std::uint32_t count = 0;
  if (!stream.ReadLittleEndian<2>(count)) return;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t index = 0;
    if (!stream.ReadLittleEndian<2>(index)) return;
    if (mLevel == nullptr || index == 0 || index > static_cast<std::uint32_t>(mLevel->mObjects.Count())) continue;
    if (cInstance* member = mLevel->mObjects[static_cast<int>(index) - 1]) member->mLayer = this;
  }
}

void cLayer::Draw() {
  for (int i = 0; i < mMembers.Count(); ++i) {
    cInstance* member = mMembers[i];
    if (member != nullptr && member->IsAlive()) member->Draw();
  }
}

bool cLayer::IsNamed(const char* name) const { return std::strcmp(mName, name) == 0; }

}  // namespace Wexo
