#pragma once
// The process-wide cache of the level objects' images: a file is loaded once and found by its
// name afterwards. Lookups made while a level loads carry that level's generation, so that
// loading the next level drops exactly the images it no longer uses; permanent entries stay
// until the cache goes. No lock: the loading thread fills it at start, the main thread uses it
// after the hand-over.

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "game/core/PtrArray.h"

namespace Wexo {

class Image;

constexpr int kTextureNameLength = 128;

struct TextureCacheEntry {
  TextureCacheEntry() = default;
  ~TextureCacheEntry();
  TextureCacheEntry(const TextureCacheEntry&) = delete;
  TextureCacheEntry& operator=(const TextureCacheEntry&) = delete;

  // The name as looked up, compared over at most 128 bytes; no terminator when 128 long.
  char mName[kTextureNameLength] = {};
  // Lookups that returned the entry.
  int mUseCount = 0;
  // Owned; null when the file could not be loaded (never retried).
  Image* mImage = nullptr;
  bool mPermanent = false;
  // The cache's generation at the latest lookup.
  int mGeneration = 0;
};

// A caller's memory of one look-up: the entry it gave and the state of the cache it came from.
// A look-up with a hint that still holds skips the name index and has the same effects on the
// entry (use count, generation, permanence) as a full one.
struct TextureLookupHint {
  TextureCacheEntry* mEntry = nullptr;
  // The list the entry is in.
  const void* mList = nullptr;
  std::uint64_t mStamp = 0;
};

class TextureCache {
 public:
  // Both lists own their entries.
  using List = PtrArray<TextureCacheEntry>;

  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Empty lists, sticky permanent off, generation 0.
  void Init();
  // The entry of the name in the main list, loading the file when the name is new. A null
  // name is the empty name. Null only when memory ran out.
  TextureCacheEntry* GetImage(const char* name, bool permanent);
  // The same in the second list, whose entries hold images of their own.
  TextureCacheEntry* GetImage2(const char* name);
  // The same look-ups for a caller that asks for the same few names many times (scenery sharing
  // its prototype): the hint, kept by the caller for this list, is used while the cache has
  // deleted or re-indexed nothing and the name is unchanged, and is updated by every call.
  TextureCacheEntry* GetImage(const char* name, bool permanent, TextureLookupHint& hint);
  TextureCacheEntry* GetImage2(const char* name, TextureLookupHint& hint);
  // Deletes the main-list entry holding the image; an unknown image or null changes nothing.
  void Release(Image* image);
  // Deletes every entry that is not permanent and was last looked up outside level loading.
  void PurgeTemporary();
  // Deletes every entry that is not permanent and was last looked up while another level than
  // the one of gLevelGeneration loaded.
  void PurgeOtherGenerations();
  void Clear();

  // Entries by name (the name's first 128 bytes), beside each list, so that a level's many
  // lookups do not walk the lists. Kept by the cache's own operations.
  using NameIndex = std::unordered_map<std::string_view, TextureCacheEntry*>;

  List mMain;
  List mSecond;
  NameIndex mMainIndex;
  NameIndex mSecondIndex;
  // The generation stamped on lookups: 0 except while a level loads.
  int mGeneration = 0;
  // While set, every entry a lookup creates or finds becomes permanent.
  bool mStickyPermanent = false;
  // Changed, to a value no cache has had, whenever an entry may have been deleted or an index
  // rebuilt; hints carrying another stamp are not trusted.
  std::uint64_t mStamp = 0;
};

// The one cache: created by the loading thread at start, freed when the application ends.
extern TextureCache* gTextureCache;
// Raised for every level the level play screen loads.
extern int gLevelGeneration;

// Creates the cache when there is none.
void CreateTextureCache();
// Deletes the cache and its images.
void FreeTextureCache();

// Reads an image file where no application runs (a level run without a screen): a new image
// the caller owns, or null.
using ImageFileReader = Image* (*)(const char* name);
// Null unless set; LoadCachedImage uses it only while there is no application.
extern ImageFileReader gImageFileReader;

// An image file as a display image ready for texturing (one row, texture hint set, palette
// form when it has at most 256 colours); null for a null name, without an application or an
// image file reader, or when the file cannot be loaded. The caller owns it.
Image* LoadCachedImage(const char* name);

}  // namespace Wexo
