#include "game/app/StandInServices.h"

#include <cmath>
#include <numbers>

namespace Wexo {

float gCosTable[1024];
float gSinTable[1024];
EmitterTemplate* EmitterTemplateTable[kEmitterTemplateCount] = {};

void InitTrigTables() {
  for (int i = 0; i < 1024; ++i) {
    const double angle = i * 2 * std::numbers::pi / 1024;
    gCosTable[i] = static_cast<float>(std::cos(angle));
    gSinTable[i] = static_cast<float>(std::sin(angle));
  }
}

Image* TextureCache::GetImage(const std::string& name, bool permanent) {
  Entry& entry = mEntries[name.substr(0, 128)];
  entry.permanent = entry.permanent || permanent || mPermanentMode;
  return entry.image;
}

StandInServices::~StandInServices() { delete mTextureCache; }

void StandInServices::CreateTextureCache() {
  if (mTextureCache == nullptr) mTextureCache = new TextureCache();
}

void StandInServices::SetTextureCachePermanent(bool on) {
  if (mTextureCache != nullptr) mTextureCache->mPermanentMode = on;
}

Image* StandInServices::GetTextureCacheImage(const std::string& name, bool permanent) {
  return mTextureCache != nullptr ? mTextureCache->GetImage(name, permanent) : nullptr;
}

CBaseMenu* StandInServices::CreateScreen(int id, const ScreenArgs& args) {
  return new PlaceholderScreen(id, args);
}

}  // namespace Wexo
