/*
 * Hands out textures by name from two lists, loading a file on its first request and returning the
 * same entry afterwards. GetImage and GetImage2 both go through Lookup, which finds the name in
 * the list's index or creates, loads and adds an entry. An entry owns its image, so Purge frees
 * both together. The permanent mark and the generation stamped by the last lookup decide what the
 * level purges take.
 */
#include "game/world/TextureCache.h"

#include <cstring>
#include <memory>
#include <new>

#include "app/WexoAppBase.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"

namespace Wexo {

TextureCache* gTextureCache = nullptr;
int gLevelGeneration = 0;

namespace {

constexpr int kMainCapacity = 1000;
constexpr int kSecondCapacity = 10;

const char* NameOrEmpty(const char* name) { return name != nullptr ? name : ""; }

// The length stops at kTextureNameLength, the most that Lookup copies into an entry, so names that
// agree up to there share one entry.
std::string_view NameKey(const char* name) { return {name, strnlen(name, kTextureNameLength)}; }

// The lists are open to their users, who may add entries of their own; an index whose size
// differs from its list's count is built again, the first entry of a name winning as a walk
// of the list would find it.
bool Reindex(const TextureCache::List& list, TextureCache::NameIndex& index) {
  // Null entries and repeated names add nothing to the index, so a list of three with one name
  // twice gives an index of two and is indexed again at the next lookup.
  if (index.size() == static_cast<std::size_t>(list.Count())) return true;
  try {
    index.clear();
    for (TextureCacheEntry* entry : list) {
      if (entry != nullptr) index.emplace(NameKey(entry->mName), entry);
    }
  } catch (const std::bad_alloc&) {
    index.clear();
    return false;
  }
  return true;
}

TextureCacheEntry* Lookup(TextureCache::List& list, TextureCache::NameIndex& index, const char* name,
                          bool permanent, int generation) {
  name = NameOrEmpty(name);
  if (!Reindex(list, index)) return nullptr;
  TextureCacheEntry* entry = nullptr;
  if (auto found = index.find(NameKey(name)); found != index.end()) entry = found->second;
  if (entry != nullptr) {
    // A later lookup that asks without the permanent mark does not take it back.
    entry->mPermanent = entry->mPermanent || permanent;
  } else {
    auto created = std::make_unique<TextureCacheEntry>();
    std::memcpy(created->mName, name, strnlen(name, kTextureNameLength));
    // A failed load leaves a null image in the entry, and the entry is kept, so later lookups of
    // the name do not try the file again.
    created->mImage = LoadCachedImage(name);
    created->mPermanent = permanent;
    try {
      // Indexed before it is listed: if either step fails, neither the index nor the list keeps
      // the entry, and created deletes it with its image.
      index.emplace(NameKey(created->mName), created.get());
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    if (list.Push(created.get()) < 0) {
      index.erase(NameKey(created->mName));
      return nullptr;
    }
    entry = created.release();
  }
  ++entry->mUseCount;
  entry->mGeneration = generation;
  return entry;
}

// Deletes the entries the test picks, keeping the order of the rest.
template <typename Doomed>
void Purge(TextureCache::List& list, TextureCache::NameIndex& index, Doomed doomed) {
  for (TextureCacheEntry*& entry : list) {
    if (doomed(*entry)) {
      // Must come before the delete, since the key is read from the entry's name. Deleting a
      // second entry of the same name leaves the index on the first.
      if (auto found = index.find(NameKey(entry->mName)); found != index.end() && found->second == entry) {
        index.erase(found);
      }
      delete entry;
      entry = nullptr;
    }
  }
  list.Compact();
}

}  // namespace

TextureCacheEntry::~TextureCacheEntry() { delete mImage; }

TextureCache::TextureCache() { Init(); }

TextureCache::~TextureCache() { Clear(); }

void TextureCache::Init() {
  mStickyPermanent = false;
  Clear();
  mMain.Free();
  mSecond.Free();
  mMain.Reserve(kMainCapacity);
  mSecond.Reserve(kSecondCapacity);
  mGeneration = 0;
}

TextureCacheEntry* TextureCache::GetImage(const char* name, bool permanent) {
  return Lookup(mMain, mMainIndex, name, permanent || mStickyPermanent, mGeneration);
}

TextureCacheEntry* TextureCache::GetImage2(const char* name) {
  return Lookup(mSecond, mSecondIndex, name, mStickyPermanent, mGeneration);
}

void TextureCache::Release(Image* image) {
  // A null image would find the first entry of a file that failed to load.
  if (image == nullptr) return;
  bool found = false;
  Purge(mMain, mMainIndex, [&](const TextureCacheEntry& e) {
    if (found || e.mImage != image) return false;
    found = true;
    return true;
  });
}

void TextureCache::PurgeTemporary() {
  auto doomed = [](const TextureCacheEntry& e) { return !e.mPermanent && e.mGeneration == 0; };
  Purge(mMain, mMainIndex, doomed);
  Purge(mSecond, mSecondIndex, doomed);
}

void TextureCache::PurgeOtherGenerations() {
  auto doomed = [](const TextureCacheEntry& e) {
    // With gLevelGeneration at 3, an unmarked entry of generation 2 goes while those of 0 and 3
    // stay; generation 0 is left to PurgeTemporary.
    return !e.mPermanent && e.mGeneration != 0 && e.mGeneration != gLevelGeneration;
  };
  Purge(mMain, mMainIndex, doomed);
  Purge(mSecond, mSecondIndex, doomed);
}

void TextureCache::Clear() {
  auto all = [](const TextureCacheEntry&) { return true; };
  Purge(mMain, mMainIndex, all);
  Purge(mSecond, mSecondIndex, all);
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
