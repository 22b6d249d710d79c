// Reading the resource manifest into groups of entries.

#include "resources/ResourceManager.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/PathUtils.h"
#include "formats/XMLParser.h"

namespace Wexo {

namespace {

// Reads an XML manifest element by element and turns it into image, sound and font records kept by
// id and by group; the pictures, sounds and fonts themselves are not loaded here.
// ParseManifestFile owns the parser for one document and hands control down to the root, then to
// each group, then to one method per kind of entry. Those methods share ParseCommonAttributes,
// which puts the record into its map and into the current group's list. The current group and the
// defaults stay in members between elements, so the order of the manifest matters. Failures travel
// up as false, and RecordFailure keeps the first one.
int FoldCase(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// Only presence counts: nopal="0" sets the option just as nopal="1" does.
bool HasAttribute(const XmlNode& node, const char* name) {
  return node.mAttributes.find(name) != node.mAttributes.end();
}

// The attribute's value, or null when the element does not carry it.
const std::string* FindAttribute(const XmlNode& node, const char* name) {
  // The pointer leads into the node's own attributes, so a value that must outlast the node has to
  // be copied.
  auto it = node.mAttributes.find(name);
  return it == node.mAttributes.end() ? nullptr : &it->second;
}

// The C library's atoi, without its undefined overflow: out-of-range values wrap.
int ToInt(const std::string& text) {
  return static_cast<int>(static_cast<unsigned long>(std::strtol(text.c_str(), nullptr, 10)));
}

// atoi at the start and after every ',': an empty text gives one 0.
std::vector<int> ParseIntList(const std::string& text) {
  std::vector<int> values;
  std::size_t start = 0;
  for (;;) {
    // The rest of the text can be passed whole because the conversion stops at the first character
    // that is no digit. "10,20,,5" gives 10, 20, 0, 5: the empty place starts at a comma and reads
    // as 0. A trailing comma likewise adds a 0.
    values.push_back(ToInt(text.substr(start)));
    const std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return values;
}

bool EqualsNoCase(const std::string& a, const char* b) {
  const std::string other(b);
  if (a.size() != other.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(other[i])))
      return false;
  }
  return true;
}

}  // namespace

bool StringLessNoCase::operator()(const std::string& a, const std::string& b) const {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // The cast keeps bytes from 0x80 up positive, so they sort after the ASCII letters whether or
    // not char is signed.
    const int ca = FoldCase(static_cast<unsigned char>(a[i]));
    const int cb = FoldCase(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  // With equal beginnings the shorter text comes first, as "Menu" before "menu2"; "Menu" and
  // "MENU" are neither less than the other, so a map or set treats them as one key.
  return a.size() < b.size();
}

ResourceManager::ResourceManager(ResourceAppLink* app) : mApp(app) {}

bool ResourceManager::RecordFailure(const std::string& text) {
  if (mHasFailed) return false;
  mHasFailed = true;
  mError = text;
  if (mXMLParser != nullptr) {
    if (mXMLParser->LineNumber() > 0) mError += " on Line " + std::to_string(mXMLParser->LineNumber());
    if (!mXMLParser->DocumentName().empty())
      mError += " in File '" + SlashedPath(mXMLParser->DocumentName()) + "'";
  }
  // Each file the text names is spelled as on the disk where it is put in; what a manifest or a
  // parser's message quotes as written still shows its separators as the player's.
  std::replace(mError.begin(), mError.end(), '\\', '/');
  return false;
}

// Does not clear an earlier failure, so one that is still recorded makes the result false even
// when this document reads well.
bool ResourceManager::ParseManifestFile(const std::string& fileName) {
  mXMLParser = new XMLParser();
  if (!mXMLParser->OpenDocument(fileName)) {
    RecordFailure("Resource file not found: " + SlashedPath(fileName));
  } else {
    XmlNode node;
    bool rootFound = false;
    while (mXMLParser->ReadNextElement(&node)) {
      if (node.mType == XmlNodeStart) {
        rootFound = true;
        break;
      }
    }
    if (!rootFound) {
      // A reader failure is left for the check below; recording this text first would hide the
      // parser's own message, as only the first failure is kept.
      if (!mXMLParser->Failed()) RecordFailure("Expecting ResourceManifest tag");
    } else {
      if (node.mValue != "ResourceManifest") RecordFailure("Expecting ResourceManifest tag");
      ParseManifestRoot();
    }
    // Must run before the parser is deleted, because RecordFailure asks it for the line and the
    // document name.
    if (mXMLParser->Failed()) RecordFailure(mXMLParser->ErrorText());
  }
  delete mXMLParser;
  // Null again, so that failures met later while loading carry no manifest position and the
  // destructor has nothing left to delete.
  mXMLParser = nullptr;
  return !mHasFailed;
}

// End elements match neither branch and are passed over, which lets the root's closing tag
// through. A reader failure also ends the loop with true; the caller finds it by asking the
// parser.
bool ResourceManager::ParseManifestRoot() {
  XmlNode node;
  while (mXMLParser->ReadNextElement(&node)) {
    if (node.mType == XmlNodeStart) {
      if (node.mValue != "Resources") return RecordFailure("Invalid Section '" + node.mValue + "'");
      const std::string* id = FindAttribute(node, "id");
      if (id == nullptr || id->empty()) return RecordFailure("No id specified.");
      mCurResGroup = *id;
      // Creates the list or goes on with an existing one, so a group may be spread over several
      // sections. The map ignores case, so "Menu" and "menu" share a list. The pointer stays good
      // while further groups are added, as a std::map does not move its elements.
      mCurResGroupList = &mResGroupMap[*id];
      if (!ParseGroupContents()) return false;
    } else if (node.mType == XmlNodeText) {
      return RecordFailure("Element Not Expected '" + node.mValue + "'");
    }
  }
  return true;
}

bool ResourceManager::ParseGroupContents() {
  XmlNode node;
  for (;;) {
    // The end of the document inside a group ends the group quietly; a reader failure is
    // recorded by the caller.
    if (!mXMLParser->ReadNextElement(&node)) return !mXMLParser->Failed();
    if (node.mType == XmlNodeStart) {
      bool ok;
      if (node.mValue == "Image") {
        ok = ParseImageEntry(node);
      } else if (node.mValue == "Sound") {
        ok = ParseSoundEntry(node);
      } else if (node.mValue == "Font") {
        ok = ParseFontEntry(node);
      } else if (node.mValue == "SetDefaults") {
        ok = ParseDefaultsElement(node);
      } else {
        return RecordFailure("Invalid Section '" + node.mValue + "'");
      }
      if (!ok) return false;
      // The node right after an entry's start must be its end, so an entry holding text or a child
      // element is refused.
      XmlNode end;
      if (!mXMLParser->ReadNextElement(&end)) {
        // Nothing is recorded here, so that ParseManifestFile can record the parser's own error
        // text.
        if (mXMLParser->Failed()) return false;
        return RecordFailure("Unexpected element found.");
      }
      if (end.mType != XmlNodeEnd) return RecordFailure("Unexpected element found.");
    } else if (node.mType == XmlNodeText) {
      return RecordFailure("Element Not Expected '" + node.mValue + "'");
    } else if (node.mType == XmlNodeEnd) {
      return true;
    }
  }
}

// The defaults apply to the entries that follow and stay until another element replaces them, even
// into later groups. An attribute that is absent leaves its default as it was. With path="images",
// a later entry's path="logo" becomes "images/logo".
bool ResourceManager::ParseDefaultsElement(XmlNode& node) {
  if (const std::string* path = FindAttribute(node, "path"))
    mDefaultPath = StripTrailingSlash(*path) + "/";
  if (const std::string* prefix = FindAttribute(node, "idprefix"))
    mDefaultIdPrefix = StripTrailingSlash(*prefix);
  return true;
}

bool ResourceManager::ParseCommonAttributes(XmlNode& node, BaseRes* res, ResMap& map) {
  const std::string* path = FindAttribute(node, "path");
  if (path == nullptr || path->empty()) return RecordFailure("No path specified.");
  // A path starting with '!' names something other than a plain file, so the default folder is not
  // put in front. "!program" entries are skipped by group loading; "!sys:" and "!ref:" are told
  // apart when fonts are handled.
  if ((*path)[0] == '!') {
    res->mPath = *path;
    res->mFromProgram = *path == "!program";
  } else {
    res->mPath = mDefaultPath + *path;
  }
  if (const std::string* id = FindAttribute(node, "id"))
    res->mId = mDefaultIdPrefix + *id;
  else
    res->mId = mDefaultIdPrefix + FileBaseName(res->mPath);
  res->mResGroup = mCurResGroup;
  // Checked before anything is stored, so a refused record is in no map or list and is still the
  // caller's to free. Ids are compared with their case, unlike group names, and each kind has its
  // own map, so an image and a sound may share an id.
  if (map.find(res->mId) != map.end()) return RecordFailure("Resource already defined.");
  map[res->mId] = res;
  // The list keeps manifest order, which is also the order of loading; a font that refers to
  // another by "!ref:" relies on it.
  if (mCurResGroupList != nullptr) mCurResGroupList->push_back(res);
  return true;
}

bool ResourceManager::ParseImageEntry(XmlNode& node) {
  auto owned = std::make_unique<ImageRes>();
  ImageRes* res = owned.get();
  if (!ParseCommonAttributes(node, res, mImageMap)) return false;
  owned.release();  // the maps own it now, also when an option below fails

  res->mPalletize = !HasAttribute(node, "nopal");
  res->mA4R4G4B4 = HasAttribute(node, "a4r4g4b4");
  res->mA8R8G8B8 = HasAttribute(node, "a8r8g8b8");
  res->mDDSurface = HasAttribute(node, "ddsurface");
  res->mMinimizeSubdivisions = HasAttribute(node, "minsubdivide");
  const bool nobits = HasAttribute(node, "nobits");
  const bool hardware = mApp != nullptr && mApp->IsHardwareDrawing();
  // The pixels are dropped after loading either in both drawing modes, or only in the mode the
  // attribute names. The mode is the one in force while the manifest is read; without an
  // application it counts as not hardware.
  res->mPurgeBits = nobits || (HasAttribute(node, "nobits3d") && hardware) ||
                    (HasAttribute(node, "nobits2d") && !hardware);

  if (const std::string* alpha = FindAttribute(node, "alphaimage"))
    res->mAlphaImage = mDefaultPath + *alpha;
  if (const std::string* color = FindAttribute(node, "alphacolor")) {
    char* end = nullptr;
    // Read as hexadecimal with or without "0x": "FF0000" gives 0xFF0000. Text that does not start
    // with a number leaves the default colour.
    const unsigned long value = std::strtoul(color->c_str(), &end, 16);
    if (end != color->c_str()) res->mAlphaColor = static_cast<int>(static_cast<unsigned>(value));
  }
  if (const std::string* variant = FindAttribute(node, "variant")) res->mVariant = *variant;
  if (const std::string* grid = FindAttribute(node, "alphagrid"))
    res->mAlphaGridImage = mDefaultPath + *grid;
  // A count below 1 would divide by zero in the tile size and the alpha grid; the attribute's
  // absence gives 1, and so does a count that means nothing.
  if (const std::string* rows = FindAttribute(node, "rows")) res->mRows = std::max(ToInt(*rows), 1);
  if (const std::string* cols = FindAttribute(node, "cols")) res->mCols = std::max(ToInt(*cols), 1);

  int animType = ANIMTYPE_NONE;
  if (const std::string* anim = FindAttribute(node, "anim")) {
    if (EqualsNoCase(*anim, "none")) {
      animType = ANIMTYPE_NONE;
    } else if (EqualsNoCase(*anim, "once")) {
      animType = ANIMTYPE_ONCE;
    } else if (EqualsNoCase(*anim, "pingpong")) {
      animType = ANIMTYPE_PINGPONG;
    } else if (EqualsNoCase(*anim, "loop")) {
      animType = ANIMTYPE_LOOP;
    } else {
      // The entry is already in the maps by now and stays there, owned by them.
      return RecordFailure("Invalid animation type.");
    }
  }
  res->mAnimInfo.mType = animType;
  if (animType != ANIMTYPE_NONE) {
    int beginDelay = 0;
    int endDelay = 0;
    if (const std::string* v = FindAttribute(node, "framedelay")) res->mAnimInfo.mFrameDelay = ToInt(*v);
    if (const std::string* v = FindAttribute(node, "begindelay")) beginDelay = ToInt(*v);
    if (const std::string* v = FindAttribute(node, "enddelay")) endDelay = ToInt(*v);
    if (const std::string* v = FindAttribute(node, "perframedelay"))
      res->mAnimInfo.mPerFrameDelay = ParseIntList(*v);
    if (const std::string* v = FindAttribute(node, "framemap"))
      res->mAnimInfo.mFrameMap = ParseIntList(*v);
    // Comes last because it needs the rows, columns, delays and frame map read above. A strip of 1
    // row and 8 columns passes 8 as the number of frames.
    res->mAnimInfo.BuildFrameTable(std::max(res->mRows, res->mCols), beginDelay, endDelay);
  }
  return true;
}

bool ResourceManager::ParseSoundEntry(XmlNode& node) {
  auto owned = std::make_unique<SoundRes>();
  SoundRes* res = owned.get();
  if (!ParseCommonAttributes(node, res, mSoundMap)) return false;
  owned.release();

  if (const std::string* volume = FindAttribute(node, "volume")) {
    char* end = nullptr;
    const double value = std::strtod(volume->c_str(), &end);
    // Without a readable number the volume stays at -1, which LoadSoundEntry takes as not given.
    if (end != volume->c_str()) res->mVolume = value;
  }
  if (const std::string* pan = FindAttribute(node, "pan")) {
    char* end = nullptr;
    const long value = std::strtol(pan->c_str(), &end, 10);
    if (end != pan->c_str()) res->mPanning = static_cast<int>(static_cast<unsigned long>(value));
  }
  return true;
}

bool ResourceManager::ParseFontEntry(XmlNode& node) {
  auto owned = std::make_unique<FontRes>();
  FontRes* res = owned.get();
  if (!ParseCommonAttributes(node, res, mFontMap)) return false;
  owned.release();

  // Taken as written: the default path is not put in front of it.
  if (const std::string* image = FindAttribute(node, "image")) res->mImagePath = *image;
  if (const std::string* tags = FindAttribute(node, "tags")) res->mTags = *tags;

  // Safe on paths shorter than five characters, as compare then looks at the characters there are
  // and finds no match.
  if (res->mPath.compare(0, 5, "!sys:") == 0) {
    res->mSysFont = true;
    const std::string* size = FindAttribute(node, "size");
    if (size != nullptr) res->mSize = ToInt(*size);
    // A missing size and one that reads below 1 are both refused, so "abc" fails like "0", while
    // "12pt" gives 12.
    if (size == nullptr || res->mSize < 1) return RecordFailure("SysFont needs point size");
    res->mBold = HasAttribute(node, "bold");
    res->mItalic = HasAttribute(node, "italic");
    res->mShadow = HasAttribute(node, "shadow");
    res->mUnderline = HasAttribute(node, "underline");
  }
  return true;
}

}  // namespace Wexo
