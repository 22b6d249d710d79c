#include "game/world/TextureCache.h"

#include <algorithm>
#include <cstring>

#include "app/WexoAppBase.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"

namespace Wexo {

TextureCache* gTextureCache = nullptr;
int gLevelGeneration = 0;

namespace {

constexpr std::size_t kMainCapacity = 1000;
constexpr std::size_t kSecondCapacity = 10;

const char* NameOrEmpty(const char* name) { return name != nullptr ? name : ""; }

TextureCacheEntry* Lookup(TextureCache::List& list, const char* name, bool permanent,
                          int generation) {
  name = NameOrEmpty(name);
  TextureCacheEntry* entry = nullptr;
  for (const auto& candidate : list) {
    if (std::strncmp(candidate->mName, name, kTextureNameLength) == 0) {
      entry = candidate.get();
      break;
    }
  }
  if (entry != nullptr) {
    entry->mPermanent = entry->mPermanent || permanent;
  } else {
    auto created = std::make_unique<TextureCacheEntry>();
    std::memcpy(created->mName, name, strnlen(name, kTextureNameLength));
    created->mImage = LoadCachedImage(name);
    created->mPermanent = permanent;
    entry = created.get();
    list.push_back(std::move(created));
  }
  ++entry->mUseCount;
  entry->mGeneration = generation;
  return entry;
}

// Deletes the entries the test picks, keeping the order of the rest.
template <typename Doomed>
void Purge(TextureCache::List& list, Doomed doomed) {
  std::erase_if(list, [&](const std::unique_ptr<TextureCacheEntry>& entry) {
    return doomed(*entry);
  });
}

}  // namespace

TextureCacheEntry::~TextureCacheEntry() { delete mImage; }

TextureCache::TextureCache() { Init(); }

TextureCache::~TextureCache() { Clear(); }

void TextureCache::Init() {
  mStickyPermanent = false;
  Clear();
  mMain.reserve(kMainCapacity);
  mSecond.reserve(kSecondCapacity);
  mGeneration = 0;
}

TextureCacheEntry* TextureCache::GetImage(const char* name, bool permanent) {
  return Lookup(mMain, name, permanent || mStickyPermanent, mGeneration);
}

TextureCacheEntry* TextureCache::GetImage2(const char* name) {
  return Lookup(mSecond, name, mStickyPermanent, mGeneration);
}

void TextureCache::Release(Image* image) {
  // A null image would find the first entry of a file that failed to load.
  if (image == nullptr) return;
  const auto found = std::find_if(mMain.begin(), mMain.end(), [&](const auto& entry) {
    return entry->mImage == image;
  });
  if (found != mMain.end()) mMain.erase(found);
}

void TextureCache::PurgeTemporary() {
  auto doomed = [](const TextureCacheEntry& e) { return !e.mPermanent && e.mGeneration == 0; };
  Purge(mMain, doomed);
  Purge(mSecond, doomed);
}

void TextureCache::PurgeOtherGenerations() {
  auto doomed = [](const TextureCacheEntry& e) {
    return !e.mPermanent && e.mGeneration != 0 && e.mGeneration != gLevelGeneration;
  };
  Purge(mMain, doomed);
  Purge(mSecond, doomed);
}

void TextureCache::Clear() {
  mMain.clear();
  mSecond.clear();
}

void CreateTextureCache() {
  if (gTextureCache == nullptr) gTextureCache = new TextureCache();
}

void FreeTextureCache() {
  delete gTextureCache;
  gTextureCache = nullptr;
}

Image* LoadCachedImage(const char* name) {
  if (name == nullptr || gWexoApp == nullptr) return nullptr;
  Image* image = gWexoApp->GetImage(name, true);
  if (image == nullptr) return nullptr;
  image->SetRows(1);
  if (auto* memory = dynamic_cast<MemoryImage*>(image)) {
    memory->mTextureFlags |= TEXTUREFLAG_A8R8G8B8;
    memory->ConvertToPalette();
  }
  return image;
}

}  // namespace Wexo
