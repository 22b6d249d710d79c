/*
 * Turns layout nodes into screen objects and fills them from their key and value properties.
 * CreateLayoutObject picks the class from type and subtype; ParseObjectProperties later picks the
 * parser from mType, so mType and mProperties must be set before that second call. Effect sprites
 * come from a shared table of constructors, which RegisterLayoutSpriteKind must fill before nodes
 * of those subtypes are created.
 */
#include "game/screens/LayoutFactory.h"

#include <new>

#include "base/StringUtils.h"
#include "game/screens/LayoutFile.h"
#include "game/screens/sEditBox.h"
#include "game/screens/sListBox.h"
#include "game/screens/sObjButton.h"
#include "game/screens/sObjCheckbox.h"
#include "game/screens/sObjectBar.h"
#include "game/screens/sSprite.h"
#include "game/screens/sText.h"

namespace Wexo {

namespace {

constexpr int kFirstEffectSubtype = 2;
constexpr int kLastEffectSubtype = 15;

// Parsed like a sprite, but draws and updates nothing, so data meant for an effect never shows
// as a stray stretched picture.
struct InertSprite : sSprite {
  void Draw(Graphics*) override {}
};

// Indexed by the subtype itself, hence the + 1. Entries 0 and 1 stay null, because registration
// refuses subtypes below 2.
LayoutSpriteConstructor gEffectKinds[kLastEffectSubtype + 1] = {};

template <typename T>
sObject* Make() {
  // A failed allocation gives null here, not an exception, so null from the factory can mean no
  // memory as well as an unknown type.
  return new (std::nothrow) T();
}

// Subtype 1 is the bar and 2 to 15 are effects; any other value, such as 0, 16 or -1, gives a
// plain sprite.
sObject* MakeType3(int subtype) {
  if (subtype == 1) return Make<sObjectBar>();
  if (subtype >= kFirstEffectSubtype && subtype <= kLastEffectSubtype) {
    LayoutSpriteConstructor constructor = gEffectKinds[subtype];
    return constructor != nullptr ? constructor() : Make<InertSprite>();
  }
  return Make<sSprite>();
}

using Maker = sObject* (*)(int subtype);

// Indexed by type; null means no object.
const Maker kMakers[] = {
    nullptr,
    [](int) { return Make<sMenu>(); },
    [](int) { return Make<sDialog>(); },
    MakeType3,
    [](int) { return Make<sText>(); },
    [](int subtype) { return subtype == 1 ? Make<sObjCheckbox>() : Make<sObjButton>(); },
    [](int subtype) {
      if (subtype == 1) return Make<sListBox>();
      if (subtype == 2) return Make<sEditBox>();
      return Make<sUnkn>();
    },
};

// A later "_keyImg" replaces the image; the one it replaces is released so the counts hold.
Image* TakeImage(std::string& heldKey, Image* held, const std::string& key) {
  // The release needs the old key, so it must come before heldKey is overwritten. The null test
  // skips a key that never gave an image, as there is nothing to release.
  if (held != nullptr) ReleaseLayoutImage(heldKey);
  heldKey = key;
  return GetLayoutImage(key);
}

void ParseMain(sMain* main) {
  for (const LayoutProperty& p : main->mProperties) {
    if (p.key == "_strNameGame") {
      main->mGameName = p.value;
    } else if (p.key == "_strCompany") {
      main->mCompany = p.value;
    } else if (p.key == "_strVersion") {
      main->mVersion = p.value;
    } else if (p.key == "_intXResolution") {
      main->mXResolution = AtoiSaturated(p.value.c_str());
    } else if (p.key == "_intYResolution") {
      main->mYResolution = AtoiSaturated(p.value.c_str());
    }
  }
}

// The defaults are set before the loop so that properties can override them. The draw callbacks
// are chosen after it, once colour and mode have their final values.
void ParseSprite(sSprite* sprite) {
  sprite->mColor = Color(255, 255, 255, 255);
  sprite->mDrawMode = "NORMAL";
  for (const LayoutProperty& p : sprite->mProperties) {
    ParseLayoutRectangle(sprite, p);
    if (p.key == "_keyImg") {
      sprite->mImage = TakeImage(sprite->mImageKey, sprite->mImage, p.value);
    } else if (p.key == "_colorItemSpr") {
      // Replaces all four channels, so an "_intAlphaSpr" counts only when it comes after this
      // property.
      sprite->mColor = LayoutColor(p.value);
    } else if (p.key == "_intAlphaSpr") {
      sprite->mColor.mAlpha = AtoiSaturated(p.value.c_str());
    } else if (p.key == "_strModeDraw") {
      sprite->mDrawMode = p.value;
    }
  }
  const Color& c = sprite->mColor;
  // Opaque white needs no tint and adds no callbacks. A colour of 255, 255, 255 with alpha 128
  // adds the pair, so that the tint is switched off again after the draw.
  if (c.mRed != 255 || c.mGreen != 255 || c.mBlue != 255 || c.mAlpha != 255) {
    sprite->mPreDraw.push_back(&ColorizeOnCallback);
    sprite->mPostDraw.push_back(&ColorizeOffCallback);
  }
  // The match is exact: any other mode text, "add" included, leaves the normal drawing.
  if (sprite->mDrawMode == "ADD") {
    sprite->mPreDraw.push_back(&AdditiveOnCallback);
    sprite->mPostDraw.push_back(&AdditiveOffCallback);
  }
  sprite->mDrawFunction = &DrawSpriteCallback;
}

void ParseText(sText* text) {
  for (const LayoutProperty& p : text->mProperties) {
    ParseLayoutRectangle(text, p);
    if (p.key == "_keyText") {
      // The property holds a key into the layout texts, not the words to show.
      text->mText = GetLayoutText(p.value);
    } else if (p.key == "_intAlign") {
      text->mAlign = AtoiSaturated(p.value.c_str());
    } else if (p.key == "_strFontName") {
      text->mFontName = p.value;
    } else if (p.key == "_intLineSpacing") {
      text->mLineSpacing = AtoiSaturated(p.value.c_str());
    } else if (p.key == "_colorItem") {
      text->mColor = LayoutColor(p.value);
    }
  }
}

void ParseButton(sObjButton* button) {
  for (const LayoutProperty& p : button->mProperties) {
    ParseLayoutRectangle(button, p);
    if (p.key == "_keyText") {
      button->mCaption = GetLayoutText(p.value);
    } else if (p.key == "_keyImg") {
      button->mImage = TakeImage(button->mImageKey, button->mImage, p.value);
    } else if (p.key == "_intDeltaX") {
      button->mDeltaX = AtoiSaturated(p.value.c_str());
    } else if (p.key == "_intDeltaY") {
      button->mDeltaY = AtoiSaturated(p.value.c_str());
    } else if (p.key == "_strFontName") {
      button->mFontName = p.value;
    } else if (p.key == "_colorItem") {
      button->mCaptionColor = LayoutColor(p.value);
    }
  }
}

}  // namespace

// True when the property was one of the four rectangle keys. The parsers ignore the result and go
// on to their own keys, which do not overlap with these.
bool ParseLayoutRectangle(sObject* object, const LayoutProperty& property) {
  const char* value = property.value.c_str();
  if (property.key == "_intX") {
    object->mX = AtoiSaturated(value);
  } else if (property.key == "_intY") {
    object->mY = AtoiSaturated(value);
  } else if (property.key == "_intWidth") {
    object->mWidth = AtoiSaturated(value);
  } else if (property.key == "_intHeight") {
    object->mHeight = AtoiSaturated(value);
  } else {
    return false;
  }
  return true;
}

// A subtype outside 2 to 15 is ignored. Registering again replaces the constructor, and null
// brings back the inert sprite.
void RegisterLayoutSpriteKind(int subtype, LayoutSpriteConstructor constructor) {
  if (subtype < kFirstEffectSubtype || subtype > kLastEffectSubtype) return;
  gEffectKinds[subtype] = constructor;
}

sObject* CreateLayoutObject(const LayoutNodeHeader& node) {
  // The bound is tested first, so a type past the end of the table is never used as an index.
  if (node.type >= std::size(kMakers) || kMakers[node.type] == nullptr) return nullptr;
  // A subtype too large for int becomes -1, which matches no special case: type 3 then gives a
  // sprite, type 5 a button and type 6 an sUnkn.
  int subtype = node.subtype > 0x7FFFFFFFu ? -1 : static_cast<int>(node.subtype);
  return kMakers[node.type](subtype);
}

// Meant to run once per object: a second pass over a tinted or additive sprite would append its
// callbacks again. An object whose class does not fit its mType is only made visible.
void ParseObjectProperties(sObject* object) {
  object->SetVisible(true);
  // The kind follows the node's type, as the factory made it; a type-0 object is the sMain
  // the section loader builds.
  switch (object->mType) {
    case 0:
      if (auto* main = dynamic_cast<sMain*>(object)) ParseMain(main);
      break;
    case 3:
      if (auto* sprite = dynamic_cast<sSprite*>(object)) ParseSprite(sprite);
      break;
    case 4:
      if (auto* text = dynamic_cast<sText*>(object)) ParseText(text);
      break;
    case 5:
      if (auto* button = dynamic_cast<sObjButton*>(object)) ParseButton(button);
      break;
    default:
      break;
  }
}

// The first match wins, whereas the parsers above let the last one win. An absent key and an empty
// value look the same to the caller.
std::string GetObjectProperty(const std::string& key, const sObject* object) {
  if (object == nullptr) return std::string();
  for (const LayoutProperty& p : object->mProperties) {
    if (p.key == key) return p.value;
  }
  return std::string();
}

// Searches this list only, not the children of its objects. Null entries are skipped, and of
// several objects with one name the first is returned.
sObject* FindObject(const std::string& name, const LayoutObjectList& list) {
  for (sObject* object : list) {
    if (object != nullptr && object->mName == name) return object;
  }
  return nullptr;
}

}  // namespace Wexo
