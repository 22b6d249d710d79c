// Loading the manifest's groups entry by entry, unloading them, and the look-ups by id.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "graphics/ImageFont.h"
#include "graphics/ImageHost.h"
#include "graphics/MemoryImage.h"
#include "graphics/SysFont.h"
#include "base/FileUtils.h"
#include "base/PathUtils.h"
#include "formats/ImageLib.h"
#include "formats/PakFile.h"
#include "resources/ResourceManager.h"
#include "base/StringUtils.h"
#include "formats/XMLParser.h"
#include "sound/SoundManager.h"

namespace Wexo {

namespace {

// Turns the records of a group into loaded images, sounds and fonts, releases them again and hands
// them out by id. BeginGroupLoad clears the last failure and sets a cursor at the group's first
// entry; each LoadNextEntry then loads at most one entry, so a caller can spread the work out,
// while LoadGroup runs the whole loop. A record counts as loaded by its own handle, sound id or
// font pointer, which loading sets after success and ReleaseLoaded clears. Loading failures go
// through RecordFailure and stop the cursor until the next BeginGroupLoad, whereas the Require
// look-ups throw.
constexpr int kDefaultAlphaColor = 0xFFFFFF;
constexpr std::size_t kMaxTagText = 1023;

// Puts the low byte of every alpha-picture pixel into the alpha byte of the image pixel at
// (x0 + x, y0 + y).
void CopyAlphaBlock(std::uint32_t* bits, int imageWidth, const ImageLib::Image& alpha, int x0,
                    int y0) {
  // Nothing here checks bounds: the caller must have made sure that the block fits into the image
  // at (x0, y0). An image pixel 0xFF112233 under an alpha pixel 0x00000080 becomes 0x80112233, its
  // colour unchanged.
  for (int y = 0; y < alpha.mHeight; ++y) {
    std::uint32_t* row = bits + static_cast<std::size_t>(y0 + y) * imageWidth + x0;
    const std::uint32_t* source = alpha.mBits + static_cast<std::size_t>(y) * alpha.mWidth;
    for (int x = 0; x < alpha.mWidth; ++x)
      row[x] = (row[x] & 0x00FFFFFFu) | ((source[x] & 0xFFu) << 24);
  }
}

// The kinds of picture the image library reads, in the order it tries them.
constexpr std::initializer_list<const char*> kPictureExtensions = {".tga", ".jpg", ".png", ".gif", ".j2k", ".jp2"};

// The file a resource's name stands for: the name itself when it has an extension, else the
// first of `extensions` (the kinds its loader reads) there is a file for; empty when there is
// none. Whether the name has an extension is decided on the name as the manager took it, before
// the disk's spelling tidies its dots away ("x/." names the folder x).
std::string FindResourceFile(const std::string& path, std::initializer_list<const char*> extensions) {
  // Only the part after the last separator is searched, so the dot in "data.v2/logo" is no
  // extension and the kinds are tried. A name that has an extension is returned without asking
  // whether the file exists.
  const std::size_t name = path.find_last_of("/\\");
  if (path.find('.', name == std::string::npos ? 0 : name + 1) != std::string::npos) return path;
  for (const char* extension : extensions) {
    // Opening is only the test for existence; the handle is closed at once and the loader opens
    // the file itself.
    if (PakFileHandle* handle = PakFileOpen((path + extension).c_str(), "rb")) {
      PakFileClose(handle);
      return path + extension;
    }
  }
  return std::string();
}

// The file a resource's name stands for, for a message, named as it is on the disk (it could not
// be read), or, with none there, the name and the kinds looked for. `file` is the file named, or
// empty when none was there.
std::string ResourceFileText(const std::string& path, std::initializer_list<const char*> extensions,
                             std::string& file) {
  file = FindResourceFile(path, extensions);
  if (!file.empty()) return SlashedPath(file);
  std::string kinds;
  std::size_t index = 0;
  for (const char* extension : extensions) {
    // Three kinds read ".wav, .ogg or .au": nothing before the first, " or " before the last, a
    // comma before those between.
    kinds += index == 0 ? "" : index + 1 == extensions.size() ? " or " : ", ";
    kinds += extension;
    ++index;
  }
  return SlashedPath(path) + " (no " + kinds + " file of that name)";
}

std::string SoundFileText(const std::string& path) {
  std::string file;
  return ResourceFileText(path, {".wav", ".ogg", ".au"}, file);
}

// A picture that could not be loaded, named as the sounds are, and what keeps its file from
// loading: "data/fonts/general.tga (it is cut short)".
std::string PictureFailureText(const std::string& path) {
  std::string file;
  const std::string named = ResourceFileText(path, kPictureExtensions, file);
  // With no file found there is nothing to examine, and the text already lists the kinds looked
  // for.
  if (file.empty()) return named;
  return named + " (it is " + ImageLib::PictureFileFault(file) + ")";
}

std::string ImageFailureText(const std::string& path) { return "Failed to load image: " + PictureFailureText(path); }

}  // namespace

std::string FindPictureFile(const std::string& path) { return FindResourceFile(path, kPictureExtensions); }

// Gives up this entry's handle only; the image is shared, so other entries may still hold it.
void ResourceManager::ImageRes::ReleaseLoaded(ResourceManager&) { mImage.Release(); }

// The slot is freed through the application, which must therefore still exist when the manager is
// destroyed. The id is reset even when there is no sound manager, so the entry counts as not
// loaded.
void ResourceManager::SoundRes::ReleaseLoaded(ResourceManager& manager) {
  if (mSoundId >= 0) {
    SoundManager* sounds = manager.mApp != nullptr ? manager.mApp->GetSoundManager() : nullptr;
    if (sounds != nullptr) sounds->FreeSound(mSoundId);
  }
  mSoundId = -1;
}

// The font goes before the image it was made from. Both pointers are nulled, so the entry can be
// loaded again and the destructor does not delete them twice.
void ResourceManager::FontRes::ReleaseLoaded(ResourceManager&) {
  delete mFont;
  mFont = nullptr;
  delete mImage;
  mImage = nullptr;
}

ResourceManager::FontRes::~FontRes() {
  delete mFont;
  delete mImage;
}

// The three maps own the entries; the lists in mResGroupMap hold the same pointers and must not
// delete them.
ResourceManager::~ResourceManager() {
  DeleteAllEntries(mImageMap, *this);
  DeleteAllEntries(mSoundMap, *this);
  DeleteAllEntries(mFontMap, *this);
  delete mXMLParser;
}

// Releases before deleting because a sound's slot can only be freed with the manager at hand,
// which a destructor does not have. Afterwards the group lists still hold the old pointers, so
// they must not be walked again.
void ResourceManager::DeleteAllEntries(ResMap& map, ResourceManager& manager) {
  for (auto& [id, res] : map) {
    res->ReleaseLoaded(manager);
    delete res;
  }
  map.clear();
}

// The casts trust mType, which each record's constructor sets; a new kind of record needs its own
// case, or it would be read as a font.
bool ResourceManager::IsLoaded(const BaseRes* res) {
  switch (res->mType) {
    case ResType_Image:
      return static_cast<const ImageRes*>(res)->mImage.GetImage() != nullptr;
    case ResType_Sound:
      return static_cast<const SoundRes*>(res)->mSoundId != -1;
    default:
      return static_cast<const FontRes*>(res)->mFont != nullptr;
  }
}

bool ResourceManager::IsGroupLoaded(const std::string& group) const {
  return mLoadedGroups.find(group) != mLoadedGroups.end();
}

void ResourceManager::BeginGroupLoad(const std::string& group) {
  mHasFailed = false;
  mError.clear();
  // An unknown name creates an empty group here, so loading it succeeds with nothing done.
  mLoadGroupList = &mResGroupMap[group];
  mCurResGroupListItr = mLoadGroupList->begin();
}

// False means either that the group is finished or that an entry failed; HasFailed tells the two
// apart.
bool ResourceManager::LoadNextEntry() {
  if (mHasFailed || mLoadGroupList == nullptr) return false;
  while (mCurResGroupListItr != mLoadGroupList->end()) {
    // The cursor moves on before the entry is loaded, so it already stands at the next one
    // whatever the result.
    BaseRes* res = *mCurResGroupListItr++;
    // Skipping loaded entries means that loading a group again only fills in what is absent.
    if (res->mFromProgram || IsLoaded(res)) continue;
    switch (res->mType) {
      case ResType_Image:
        return LoadImageEntry(static_cast<ImageRes*>(res));
      case ResType_Sound:
        return LoadSoundEntry(static_cast<SoundRes*>(res));
      default:
        return LoadFontEntry(static_cast<FontRes*>(res));
    }
  }
  return false;
}

bool ResourceManager::LoadGroup(const std::string& group) {
  mHasFailed = false;
  mError.clear();
  BeginGroupLoad(group);
  while (LoadNextEntry()) {
  }
  // Entries loaded before the failure stay loaded, but the group is not marked. Stepping through
  // LoadNextEntry alone does not mark it either.
  if (mHasFailed) return false;
  mLoadedGroups.insert(group);
  return true;
}

// A hook for derived classes, called after an entry has loaded and its record is filled in.
void ResourceManager::OnEntryLoaded(BaseRes*) {}

bool ResourceManager::LoadImageEntry(ImageRes* res) {
  bool isNew = false;
  PooledImageHandle handle;
  if (mApp != nullptr) {
    // The colour reaches the image loader through a global, so it is set just for this call and
    // put back, or later pictures would be loaded with this entry's colour.
    ImageLib::gAlphaImageColor = res->mAlphaColor;
    handle = mApp->AcquirePooledImage(res->mPath, res->mVariant, isNew);
    ImageLib::gAlphaImageColor = kDefaultAlphaColor;
  }
  // Null for a missing application, a failed load and an image of another class alike, so all
  // three end here and mApp can be used unchecked further down.
  auto* image = dynamic_cast<MemoryImage*>(handle.GetImage());
  if (image == nullptr) return RecordFailure(ImageFailureText(res->mPath));

  // Only the entry that brought the shared image in applies its alpha pictures; the pixels are
  // then shared by every later entry of the same path and variant.
  if (isNew) {
    if (!res->mAlphaImage.empty() && !ApplyAlphaImage(res, image)) return false;
    if (!res->mAlphaGridImage.empty() && !ApplyAlphaGridImage(res, image)) return false;
  }

  // Has to follow the alpha pictures, which change the pixels it looks at, and come before the
  // pixels may be released.
  image->ScanAlphaUsage();
  // Set only now, so an entry whose alpha picture failed does not count as loaded.
  res->mImage = handle;
  image->mPurgeBits = res->mPurgeBits;
  if (res->mDDSurface) {
    image->ScanAlphaUsage();
    // Only an image without partial alpha is asked onto a display surface. Its pixels are then
    // dropped whatever the manifest said, which is why this follows the assignment above.
    if (!image->mHasPartialAlpha) {
      mApp->SetWantsDisplaySurface(image);
      image->mPurgeBits = true;
    }
  }
  // An image on a display surface is only marked as wanting a palette; others are converted at
  // once, while their pixels are still there.
  if (res->mPalletize) {
    if (mApp->HasDisplaySurface(image))
      image->mWantPalette = true;
    else
      image->ConvertToPalette();
  }
  if (res->mA4R4G4B4) image->mTextureFlags |= TEXTUREFLAG_A4R4G4B4;
  if (res->mA8R8G8B8) image->mTextureFlags |= TEXTUREFLAG_A8R8G8B8;
  if (res->mMinimizeSubdivisions) image->mTextureFlags |= TEXTUREFLAG_MIN_SUBDIVIDE;
  if (res->mAnimInfo.mType != ANIMTYPE_NONE) {
    // The image may carry an animation from an earlier entry that shares it. The latest entry
    // loaded decides animation, rows and columns for all its holders.
    delete image->mAnimation;
    image->mAnimation = new ImageAnimation(res->mAnimInfo);
  }
  image->mRows = res->mRows;
  image->mColumns = res->mCols;
  // Kept to the end, since the steps above may still read or change the pixels.
  if (image->mPurgeBits) image->ReleasePixels();

  OnEntryLoaded(res);
  return true;
}

bool ResourceManager::ApplyAlphaImage(ImageRes* res, MemoryImage* image) {
  std::unique_ptr<ImageLib::Image> alpha(ImageLib::LoadAnyImage(res->mAlphaImage, true));
  if (alpha == nullptr)
    return RecordFailure(ImageFailureText(res->mAlphaImage));
  // CopyAlphaBlock relies on this check to stay inside the pixels.
  if (alpha->mWidth != image->mWidth || alpha->mHeight != image->mHeight) {
    return RecordFailure(FormatString("AlphaImage size mismatch between %s and %s",
                                      res->mPath.c_str(), res->mAlphaImage.c_str()));
  }
  std::uint32_t* bits = image->GetPixels();
  if (bits == nullptr)
    return RecordFailure(FormatString("Failed to load image: %s", SlashedPath(res->mPath).c_str()));
  CopyAlphaBlock(bits, image->mWidth, *alpha, 0, 0);
  image->OnPixelsChanged();
  return true;
}

bool ResourceManager::ApplyAlphaGridImage(ImageRes* res, MemoryImage* image) {
  std::unique_ptr<ImageLib::Image> grid(ImageLib::LoadAnyImage(res->mAlphaGridImage, true));
  if (grid == nullptr)
    return RecordFailure(ImageFailureText(res->mAlphaGridImage));
  const int rows = std::max(res->mRows, 1);
  const int cols = std::max(res->mCols, 1);
  // Whole-number division: an image 100 wide with 3 columns has tiles 33 wide, so the last pixel
  // column is in no tile and keeps its own alpha.
  const int tileWidth = image->mWidth / cols;
  const int tileHeight = image->mHeight / rows;
  if (grid->mWidth != tileWidth || grid->mHeight != tileHeight) {
    return RecordFailure(FormatString("GridAlphaImage size mismatch between %s and %s",
                                      res->mPath.c_str(), res->mAlphaGridImage.c_str()));
  }
  std::uint32_t* bits = image->GetPixels();
  if (bits == nullptr)
    return RecordFailure(FormatString("Failed to load image: %s", SlashedPath(res->mPath).c_str()));
  // The one tile-sized picture is stamped onto every cell, so all frames get the same alpha shape.
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col)
      CopyAlphaBlock(bits, image->mWidth, *grid, col * tileWidth, row * tileHeight);
  }
  image->OnPixelsChanged();
  return true;
}

bool ResourceManager::LoadSoundEntry(SoundRes* res) {
  SoundManager* sounds = mApp != nullptr ? mApp->GetSoundManager() : nullptr;
  if (sounds == nullptr)
    return RecordFailure(FormatString("Failed to load sound: %s", SlashedPath(res->mPath).c_str()));
  const int id = sounds->FirstFreeSlot();
  if (id < 0) return RecordFailure("Out of free sound ids");
  if (!sounds->LoadSoundFile(id, res->mPath))
    return RecordFailure(FormatString("Failed to load sound: %s", SoundFileText(res->mPath).c_str()));
  // The default of -1 means the manifest gave no volume, and the slot's own is left alone.
  if (res->mVolume >= 0) sounds->SetSlotVolume(id, res->mVolume);
  if (res->mPanning != 0) sounds->SetSlotPan(id, res->mPanning);
  // The id is stored after the file has loaded, so a failure leaves the entry at -1.
  res->mSoundId = id;
  OnEntryLoaded(res);
  return true;
}

// The source is chosen in this order: a system font, an image given by the manifest, a copy of
// another font, and otherwise a description file. The result is kept in a local until it is known
// to be usable.
bool ResourceManager::LoadFontEntry(FontRes* res) {
  Font* font = nullptr;
  if (res->mSysFont) {
    const bool simulateBold = IsWindows9x();
    // Cuts off the five characters of "!sys:", leaving the font's name. Where bold is simulated,
    // the font is created plain and told to thicken itself.
    auto* sysFont = new SysFont(res->mPath.substr(5), res->mSize, simulateBold ? false : res->mBold,
                                res->mItalic, res->mUnderline);
    if (simulateBold) sysFont->simulateBold = res->mBold;
    sysFont->drawShadow = res->mShadow;
    font = sysFont;
  } else if (!res->mImagePath.empty()) {
    Image* image = mApp != nullptr ? mApp->GetImage(res->mImagePath, true) : nullptr;
    if (image == nullptr)
      return RecordFailure(ImageFailureText(res->mImagePath));
    // Frees an image left from before, as the record owns just one.
    delete res->mImage;
    res->mImage = image;
    font = new ImageFont(image, res->mPath);
  } else if (res->mPath.compare(0, 5, "!ref:") == 0) {
    const std::string refId = res->mPath.substr(5);
    Font* original = FindFont(refId);
    // Null for an unknown id as well as for a font not loaded yet, so the font referred to must
    // stand earlier in the load order. The id is looked up as written, without the default prefix.
    if (original == nullptr) return RecordFailure("Ref font not found: " + refId);
    font = original->Duplicate();
  } else {
    font = new ImageFont(gImageHost, res->mPath);
  }

  if (auto* imageFont = dynamic_cast<ImageFont*>(font)) {
    if (imageFont->fontData == nullptr || !imageFont->fontData->loaded) {
      std::string failure = FormatString("Failed to load font: %s", SlashedPath(res->mPath).c_str());
      // A description whose layer picture failed names that picture and what is wrong with it.
      if (imageFont->fontData != nullptr && !imageFont->fontData->failedImage.empty())
        failure += ", whose picture failed to load: " + PictureFailureText(imageFont->fontData->failedImage);
      // The message is complete by now, as it reads fontData, which must not be used after the
      // font is deleted. Clearing the image leaves the record unloaded, with nothing to free
      // twice.
      delete font;
      delete res->mImage;
      res->mImage = nullptr;
      return RecordFailure(failure);
    }
    if (!res->mTags.empty()) {
      // Text past the limit is ignored, and a tag lying across it is shortened.
      const std::string text = res->mTags.substr(0, kMaxTagText);
      std::size_t pos = 0;
      while (pos < text.size()) {
        // Runs of commas and blanks count as one separator, so "a, b" gives the tags "a" and "b"
        // and no empty one.
        const std::size_t start = text.find_first_not_of(", \t\r\n", pos);
        if (start == std::string::npos) break;
        std::size_t end = text.find_first_of(", \t\r\n", start);
        if (end == std::string::npos) end = text.size();
        imageFont->AddTag(text.substr(start, end - start));
        pos = end;
      }
      // Once, after the last tag, so that it sees all of them.
      imageFont->Prepare();
    }
  }
  res->mFont = font;
  OnEntryLoaded(res);
  return true;
}

// An empty group name stands for every group. Entries that are not loaded are released too, which
// does nothing to them.
void ResourceManager::UnloadGroupInMap(ResMap& map, const std::string& group) {
  for (auto& [id, res] : map) {
    if (group.empty() || res->mResGroup == group) res->ReleaseLoaded(*this);
  }
}

// The records stay in their maps and lists, so the group can be loaded again. Fonts and sound ids
// handed out earlier are no longer valid.
void ResourceManager::UnloadGroup(const std::string& group) {
  UnloadGroupInMap(mImageMap, group);
  UnloadGroupInMap(mSoundMap, group);
  UnloadGroupInMap(mFontMap, group);
  mLoadedGroups.erase(group);
}

int ResourceManager::CountGroupEntries(const std::string& group, const ResMap& map) const {
  // With no group named the whole map is counted, "!program" entries included; a named group
  // leaves them out.
  if (group.empty()) return static_cast<int>(map.size());
  int count = 0;
  for (const auto& [id, res] : map) {
    if (res->mResGroup == group && !res->mFromProgram) ++count;
  }
  return count;
}

int ResourceManager::CountGroupSounds(const std::string& group) const {
  return CountGroupEntries(group, mSoundMap);
}

int ResourceManager::CountEntriesToLoad(const std::string& group) {
  // Uses find, so that asking about an unknown group does not create it.
  auto it = mResGroupMap.find(group);
  if (it == mResGroupMap.end()) return 0;
  int count = 0;
  for (const BaseRes* res : it->second) {
    if (!res->mFromProgram && !IsLoaded(res)) ++count;
  }
  return count;
}

// An entry that is known but not loaded is treated like an unknown id. The exception carries
// mError, which is the text of an earlier failure if one is still recorded.
PooledImageHandle ResourceManager::RequireImage(const std::string& id) {
  auto it = mImageMap.find(id);
  if (it != mImageMap.end()) {
    auto* res = static_cast<ImageRes*>(it->second);
    if (res->mImage.GetImage() != nullptr) return res->mImage;
  }
  RecordFailure(FormatString("Image resource not found: %s", id.c_str()));
  throw ResourceManagerException(mError);
}

int ResourceManager::RequireSound(const std::string& id) {
  auto it = mSoundMap.find(id);
  if (it != mSoundMap.end()) {
    auto* res = static_cast<SoundRes*>(it->second);
    if (res->mSoundId != -1) return res->mSoundId;
  }
  RecordFailure(FormatString("Sound resource not found: %s", id.c_str()));
  throw ResourceManagerException(mError);
}

// The font still belongs to its entry: the caller must not delete it, nor keep it past an unload
// of the group.
Font* ResourceManager::RequireFont(const std::string& id) {
  auto it = mFontMap.find(id);
  if (it != mFontMap.end()) {
    auto* res = static_cast<FontRes*>(it->second);
    if (res->mFont != nullptr) return res->mFont;
  }
  RecordFailure(FormatString("Font resource not found: %s", id.c_str()));
  throw ResourceManagerException(mError);
}

// The mild counterpart of RequireFont: null for an unknown or unloaded font, with no failure
// recorded.
Font* ResourceManager::FindFont(const std::string& id) {
  auto it = mFontMap.find(id);
  if (it == mFontMap.end()) return nullptr;
  return static_cast<FontRes*>(it->second)->mFont;
}

}  // namespace Wexo
