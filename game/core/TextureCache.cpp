#include "game/core/TextureCache.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "app/WexoAppBase.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"

namespace Wexo {

TextureCache* gTextureCache = nullptr;
ImageFileReader gImageFileReader = nullptr;
int gLevelGeneration = 0;

namespace {

constexpr int kMainCapacity = 1000;
constexpr int kSecondCapacity = 10;

std::atomic<std::uint64_t> gLastStamp{0};

// A stamp no cache has had yet.
std::uint64_t NewStamp() { return gLastStamp.fetch_add(1, std::memory_order_relaxed) + 1; }

const char* NameOrEmpty(const char* name) { return name != nullptr ? name : ""; }

std::string_view NameKey(const char* name) { return {name, strnlen(name, kTextureNameLength)}; }

// The lists are open to their users, who may add entries of their own; an index whose size
// differs from its list's count is built again, the first entry of a name winning as a walk
// of the list would find it.
bool Reindex(const TextureCache::List& list, TextureCache::NameIndex& index, std::uint64_t& stamp) {
  if (index.size() == static_cast<std::size_t>(list.Count())) return true;
  stamp = NewStamp();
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

// What every look-up that finds or creates an entry does to it.
TextureCacheEntry* Use(TextureCacheEntry* entry, int generation) {
  ++entry->mUseCount;
  entry->mGeneration = generation;
  return entry;
}

TextureCacheEntry* Lookup(TextureCache::List& list, TextureCache::NameIndex& index, std::uint64_t& stamp,
                          const char* name, bool permanent, int generation) {
  name = NameOrEmpty(name);
  if (!Reindex(list, index, stamp)) return nullptr;
  TextureCacheEntry* entry = nullptr;
  if (auto found = index.find(NameKey(name)); found != index.end()) entry = found->second;
  if (entry != nullptr) {
    entry->mPermanent = entry->mPermanent || permanent;
  } else {
    auto created = std::make_unique<TextureCacheEntry>();
    std::memcpy(created->mName, name, strnlen(name, kTextureNameLength));
    created->mImage = LoadCachedImage(name);
    created->mPermanent = permanent;
    try {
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
  return Use(entry, generation);
}

// The hint holds while nothing was deleted or re-indexed since it was taken (the stamp), no
// entry was added to the list behind the cache's back (the index size) and the name is the
// entry's: then the index would give the same entry.
TextureCacheEntry* HintedLookup(TextureCache::List& list, TextureCache::NameIndex& index, std::uint64_t& stamp,
                                const char* name, bool permanent, int generation, TextureLookupHint& hint) {
  TextureCacheEntry* entry = hint.mEntry;
  if (entry != nullptr && hint.mList == &list && hint.mStamp == stamp &&
      index.size() == static_cast<std::size_t>(list.Count()) &&
      std::strncmp(NameOrEmpty(name), entry->mName, kTextureNameLength) == 0) {
    entry->mPermanent = entry->mPermanent || permanent;
    return Use(entry, generation);
  }
  entry = Lookup(list, index, stamp, name, permanent, generation);
  hint = {entry, &list, stamp};
  return entry;
}

// Deletes the entries the test picks, keeping the order of the rest.
template <typename Doomed>
void Purge(TextureCache::List& list, TextureCache::NameIndex& index, std::uint64_t& stamp, Doomed doomed) {
  stamp = NewStamp();
  for (TextureCacheEntry*& entry : list) {
    if (doomed(*entry)) {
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
  return Lookup(mMain, mMainIndex, mStamp, name, permanent || mStickyPermanent, mGeneration);
}

TextureCacheEntry* TextureCache::GetImage2(const char* name) {
  return Lookup(mSecond, mSecondIndex, mStamp, name, mStickyPermanent, mGeneration);
}

TextureCacheEntry* TextureCache::GetImage(const char* name, bool permanent, TextureLookupHint& hint) {
  return HintedLookup(mMain, mMainIndex, mStamp, name, permanent || mStickyPermanent, mGeneration, hint);
}

TextureCacheEntry* TextureCache::GetImage2(const char* name, TextureLookupHint& hint) {
  return HintedLookup(mSecond, mSecondIndex, mStamp, name, mStickyPermanent, mGeneration, hint);
}

void TextureCache::Release(Image* image) {
  // A null image would find the first entry of a file that failed to load.
  if (image == nullptr) return;
  bool found = false;
  Purge(mMain, mMainIndex, mStamp, [&](const TextureCacheEntry& e) {
    if (found || e.mImage != image) return false;
    found = true;
    return true;
  });
}

void TextureCache::PurgeTemporary() {
  auto doomed = [](const TextureCacheEntry& e) { return !e.mPermanent && e.mGeneration == 0; };
  Purge(mMain, mMainIndex, mStamp, doomed);
  Purge(mSecond, mSecondIndex, mStamp, doomed);
}

void TextureCache::PurgeOtherGenerations() {
  auto doomed = [](const TextureCacheEntry& e) {
    return !e.mPermanent && e.mGeneration != 0 && e.mGeneration != gLevelGeneration;
  };
  Purge(mMain, mMainIndex, mStamp, doomed);
  Purge(mSecond, mSecondIndex, mStamp, doomed);
}

void TextureCache::Clear() {
  auto all = [](const TextureCacheEntry&) { return true; };
  Purge(mMain, mMainIndex, mStamp, all);
  Purge(mSecond, mSecondIndex, mStamp, all);
}

void CreateTextureCache() {
  if (gTextureCache == nullptr) gTextureCache = new TextureCache();
}

void FreeTextureCache() {
  delete gTextureCache;
  gTextureCache = nullptr;
}

Image* LoadCachedImage(const char* name) {
  if (name == nullptr) return nullptr;
  Image* image = nullptr;
  if (gWexoApp != nullptr) {
    image = gWexoApp->GetImage(name, true);
  } else if (gImageFileReader != nullptr) {
    image = gImageFileReader(name);
  }
  if (image == nullptr) return nullptr;
  image->SetRows(1);
  if (auto* memory = dynamic_cast<MemoryImage*>(image)) {
    memory->mTextureFlags |= TEXTUREFLAG_A8R8G8B8;
    memory->ConvertToPalette();
  }
  return image;
}

}  // namespace Wexo
