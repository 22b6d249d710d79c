#pragma once
// Named images, sounds and fonts declared in groups by an XML manifest, loaded group by group
// and looked up by id. Loading stops at the first failure, whose text the manager keeps for the
// application to show; a required resource that is missing throws ResourceManagerException.

#include <exception>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "graphics/ImageAnimation.h"
#include "graphics/PooledImage.h"

namespace Wexo {

class Font;
class Image;
class MemoryImage;
class SoundManager;
class XMLParser;
struct XmlNode;

// Orders texts as the C library's case-blind comparison does (ASCII letters folded to lower
// case, then byte order).
struct StringLessNoCase {
  bool operator()(const std::string& a, const std::string& b) const;
};

// What the manager needs of the application, which lives above it: shared images, single image
// loads, the sound manager, whether 3D drawing is on, and the display side of loaded images.
// The application implements it.
class ResourceAppLink {
 public:
  virtual ~ResourceAppLink() = default;

  // The shared image of (path, variant), loaded on first request; isNew tells whether this call
  // made the entry. The handle holds no image when the file cannot be loaded.
  virtual PooledImageHandle AcquirePooledImage(const std::string& path,
                                               const std::string& variant, bool& isNew) = 0;
  // A new display image loaded from the file, owned by the caller; null when it cannot be
  // loaded.
  virtual Image* GetImage(const std::string& path, bool commit) = 0;
  // Null while there is none.
  virtual SoundManager* GetSoundManager() = 0;
  virtual bool IsHardwareDrawing() = 0;
  // Whether a pooled image already lives on a display surface, and asking it to live on one.
  virtual bool HasDisplaySurface(MemoryImage* image) = 0;
  virtual void SetWantsDisplaySurface(MemoryImage* image) = 0;
};

struct ResourceManagerException : std::exception {
  std::string mText;

  explicit ResourceManagerException(std::string text) : mText(std::move(text)) {}
  const char* what() const noexcept override { return mText.c_str(); }
};

class ResourceManager {
 public:
  enum ResType { ResType_Image = 0, ResType_Sound = 1, ResType_Font = 2 };

  struct BaseRes {
    int mType = ResType_Image;
    std::string mId;
    std::string mResGroup;
    std::string mPath;
    bool mFromProgram = false;

    virtual ~BaseRes() = default;
    virtual void ReleaseLoaded(ResourceManager& manager) = 0;
  };

  struct ImageRes : BaseRes {
    PooledImageHandle mImage;
    std::string mAlphaImage;
    std::string mAlphaGridImage;
    std::string mVariant;
    bool mPalletize = true;
    bool mA4R4G4B4 = false;
    bool mA8R8G8B8 = false;
    bool mDDSurface = false;
    bool mPurgeBits = false;
    bool mMinimizeSubdivisions = false;
    int mRows = 1;
    int mCols = 1;
    int mAlphaColor = 0xFFFFFF;
    ImageAnimation mAnimInfo;

    ImageRes() { mType = ResType_Image; }
    void ReleaseLoaded(ResourceManager& manager) override;
  };

  struct SoundRes : BaseRes {
    int mSoundId = -1;
    double mVolume = -1.0;
    int mPanning = 0;

    SoundRes() { mType = ResType_Sound; }
    void ReleaseLoaded(ResourceManager& manager) override;
  };

  struct FontRes : BaseRes {
    Font* mFont = nullptr;
    Image* mImage = nullptr;  // owned; only for a font made from an image
    std::string mImagePath;
    std::string mTags;
    bool mSysFont = false;
    bool mBold = false;
    bool mItalic = false;
    bool mUnderline = false;
    bool mShadow = false;
    int mSize = 0;

    FontRes() { mType = ResType_Font; }
    ~FontRes() override;
    void ReleaseLoaded(ResourceManager& manager) override;
  };

  using ResMap = std::map<std::string, BaseRes*>;
  using ResList = std::list<BaseRes*>;
  using ResGroupMap = std::map<std::string, ResList, StringLessNoCase>;

  std::set<std::string, StringLessNoCase> mLoadedGroups;
  ResMap mImageMap;
  ResMap mSoundMap;
  ResMap mFontMap;
  ResGroupMap mResGroupMap;
  XMLParser* mXMLParser = nullptr;
  std::string mError;
  bool mHasFailed = false;
  ResourceAppLink* mApp;

  std::string mCurResGroup;
  ResList* mCurResGroupList = nullptr;
  std::string mDefaultPath;
  std::string mDefaultIdPrefix;

  ResList* mLoadGroupList = nullptr;
  ResList::iterator mCurResGroupListItr;

  explicit ResourceManager(ResourceAppLink* app);
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // Manifest reading.
  virtual bool ParseCommonAttributes(XmlNode& node, BaseRes* res, ResMap& map);
  virtual bool ParseSoundEntry(XmlNode& node);
  virtual bool ParseImageEntry(XmlNode& node);
  virtual bool ParseFontEntry(XmlNode& node);
  virtual bool ParseDefaultsElement(XmlNode& node);
  virtual bool ParseGroupContents();

  // Group loading and look-ups.
  virtual void UnloadGroup(const std::string& group);
  virtual void UnloadGroupInMap(ResMap& map, const std::string& group);
  virtual bool LoadImageEntry(ImageRes* res);
  virtual bool LoadFontEntry(FontRes* res);
  virtual bool LoadSoundEntry(SoundRes* res);
  virtual ~ResourceManager();
  virtual bool LoadNextEntry();
  virtual void OnEntryLoaded(BaseRes* res);
  virtual void BeginGroupLoad(const std::string& group);
  virtual bool LoadGroup(const std::string& group);
  virtual PooledImageHandle RequireImage(const std::string& id);
  virtual int RequireSound(const std::string& id);
  virtual Font* RequireFont(const std::string& id);

  bool ParseManifestFile(const std::string& fileName);
  bool HasFailed() const { return mHasFailed; }
  std::string GetFailureText() const { return mError; }
  // Keeps the first failure only; always false.
  bool RecordFailure(const std::string& text);

  Font* FindFont(const std::string& id);
  int CountGroupEntries(const std::string& group, const ResMap& map) const;
  int CountGroupSounds(const std::string& group) const;
  // The entries a load of the group would still load: its list as loading walks it, without
  // "!program" entries and entries already loaded.
  int CountEntriesToLoad(const std::string& group);
  bool IsGroupLoaded(const std::string& group) const;

  static bool IsLoaded(const BaseRes* res);

 protected:
  bool ParseManifestRoot();
  bool ApplyAlphaImage(ImageRes* res, MemoryImage* image);
  bool ApplyAlphaGridImage(ImageRes* res, MemoryImage* image);
  static void DeleteAllEntries(ResMap& map, ResourceManager& manager);
};

// The picture file a name stands for, for a message about a picture that did not load (with
// ImageLib::PictureFileFault): the name itself when it has an extension, else the first file of
// a kind the image library reads, in the order it tries them; empty when there is none.
std::string FindPictureFile(const std::string& path);

}  // namespace Wexo
