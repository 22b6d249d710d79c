/*
 * Turns a layout node's type and subtype into an object, and an object's property list into its
 * fields. FindLayoutKind picks the first matching row of kLayoutKinds, and CreateLayoutObject
 * calls the maker at the same index of kMakers. The section loader then sets the new object's type
 * and properties and calls ParseObjectProperties, which chooses a parser by that type. The rows
 * also carry key lists, so LayoutKindReadsKey can judge a key without building an object. The
 * state that changes here is gEffectKinds; it has no lock, so effects must be registered before
 * another thread builds nodes.
 */
#include "game/screens/layout/LayoutFactory.h"

#include <iterator>
#include <new>
#include <string_view>

#include "base/StringUtils.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sEditBox.h"
#include "game/screens/layout/sListBox.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/layout/sObjCheckbox.h"
#include "game/screens/layout/sObjectBar.h"
#include "game/screens/layout/sSprite.h"
#include "game/screens/layout/sText.h"

namespace Wexo {

// Keys compare as string views: a key of another length is told apart without a memcmp, which
// matters with eight properties on each of hundreds of objects.
using namespace std::string_view_literals;

namespace {

// The bounds of the subtypes that can be registered. gEffectKinds is indexed by the subtype
// itself, so its slots 0 and 1 exist but stay null.
constexpr int kFirstEffectSubtype = 2;
constexpr int kLastEffectSubtype = 15;

// Parsed like a sprite, but draws and updates nothing, so data meant for an effect never shows
// as a stray stretched picture.
struct InertSprite : sSprite {
  // ParseSprite still takes an image and attaches draw callbacks to this object, because it is an
  // sSprite; the empty body is what keeps them from being used.
  void Draw(Graphics*) override {}
};

// A null slot means that no constructor is registered for the subtype. The array is initialized
// before any constructor of a global runs, so a registration made from one is not wiped
// afterwards.
LayoutSpriteConstructor gEffectKinds[kLastEffectSubtype + 1] = {};

// An allocation failure comes back as null, which CreateLayoutObject passes on to its caller; an
// exception from T's own constructor would still get through.
template <typename T>
sObject* Make() {
  return new (std::nothrow) T();
}

// Indexes without a range check: kMakers names this function only in the rows for type 3, subtypes
// 2 to 15, which are exactly the slots a registration can fill. A new row that uses it needs a
// larger array as well.
sObject* MakeEffect(int subtype) {
  LayoutSpriteConstructor constructor = gEffectKinds[subtype];
  return constructor != nullptr ? constructor() : Make<InertSprite>();
}

using Maker = sObject* (*)(int subtype);

// The makers of the rows of kLayoutKinds, in the same order.
const Maker kMakers[] = {
    [](int) { return Make<sMenu>(); },
    [](int) { return Make<sDialog>(); },
    [](int) { return Make<sObjectBar>(); },
    MakeEffect, MakeEffect, MakeEffect, MakeEffect, MakeEffect, MakeEffect, MakeEffect,
    MakeEffect, MakeEffect, MakeEffect, MakeEffect, MakeEffect, MakeEffect, MakeEffect,
    [](int) { return Make<sSprite>(); },
    [](int) { return Make<sText>(); },
    [](int) { return Make<sObjCheckbox>(); },
    [](int) { return Make<sObjButton>(); },
    [](int) { return Make<sListBox>(); },
    [](int) { return Make<sEditBox>(); },
    [](int) { return Make<sUnkn>(); },
};

// The keys each kind's readers take: ParseLayoutRectangle for every object, ParseSprite for every
// sprite, and each kind's own (the parsers below, LoadProperties, the effect sprites' readers and
// the screens that ask GetObjectProperty).
constexpr std::string_view kRectangleKeys[] = {"_intX", "_intY", "_intWidth", "_intHeight"};
// These are the keys ParseSprite compares. A key added to the parser has to be added here too, or
// LayoutKindReadsKey answers false for it.
constexpr std::string_view kSpriteKeys[] = {"_keyImg", "_colorItemSpr", "_intAlphaSpr", "_strModeDraw"};
constexpr std::string_view kApplicationKeys[] = {"_strNameGame", "_strCompany", "_strVersion",
                                                 "_intXResolution", "_intYResolution"};
constexpr std::string_view kDialogKeys[] = {"_iNumScores", "_iGapY"};
constexpr std::string_view kBarKeys[] = {"_floatDelta", "_keyImgBackBar", "_keyImgCenterBar", "_strTypeBar"};
constexpr std::string_view kLeafKeys[] = {"_floatAngleBase", "_floatAngleDelta", "_intCenterX", "_intCenterY",
                                          "_intPeriod"};
constexpr std::string_view kCloudKeys[] = {"_floatVelocity"};
constexpr std::string_view kWaterKeys[] = {"_colorItemWater", "_floatAngle", "_floatTexScaleX", "_floatTexScaleY",
                                           "_intAlphaColor", "_intVelocity", "_keyImgMask", "_keyImgTexture"};
constexpr std::string_view kEmitterKeys[] = {
    "_colorItemCenter", "_colorItemFinish", "_floatCenterParam", "_floatCenterRotate", "_floatCenterScale",
    "_floatCenterX", "_floatCenterY", "_floatDamp", "_floatDeltaBlue", "_floatDeltaGreen", "_floatDeltaRed",
    "_floatFinishRotate", "_floatFinishScale", "_floatFloorY", "_floatForceX", "_floatForceY",
    "_floatPosRadius2", "_floatRate", "_floatSinAmpl", "_floatStartAngle", "_floatStartDeltaAngle",
    "_floatStartRotate", "_floatStartScale", "_floatVelRadius1", "_floatVelRadius2", "_floatVelScale",
    "_floatVelX", "_floatVelY", "_intAdd", "_intCenterOpacity", "_intDeltaTime", "_intExternalForce",
    "_intFinishOpacity", "_intMinTime", "_intPosType", "_intRepeat", "_intSinPeriod", "_intStartDelay",
    "_strOwnerName"};
constexpr std::string_view kParticleSystemKeys[] = {"_intMaxEmitters", "_intMaxParticles"};
constexpr std::string_view kHordeKeys[] = {"_floatScale", "_intNumFish0", "_intNumFish1", "_intNumSquad",
                                           "_keyImgGlossItem"};
constexpr std::string_view kSkewKeys[] = {"_floatNoiseX", "_floatNoiseY", "_intNoisePeriodX", "_intNoisePeriodY",
                                          "_intSide"};
constexpr std::string_view kEyesKeys[] = {"_intHideBaseDelay", "_intHideNoiseDelay", "_intShowBaseDelay",
                                          "_intShowNoiseDelay"};
constexpr std::string_view kFishAreaKeys[] = {"_intNumFish", "_keyImgShadow"};
constexpr std::string_view kGlowKeys[] = {"_floatScaleMax", "_floatScaleMin", "_intOpacityMin",
                                          "_intOpacityPeriod", "_intOpacityPhase", "_intRotatePeriod",
                                          "_intRotatePhase", "_intScalePeriod", "_intScalePhase"};
constexpr std::string_view kAnimKeys[] = {"_intPeriod"};
// The shop reads each level sprite's price.
constexpr std::string_view kPlainSpriteKeys[] = {"_iCost"};
constexpr std::string_view kTextKeys[] = {"_keyText", "_intAlign", "_strFontName", "_intLineSpacing", "_colorItem"};
// Shared by the check box and button rows, since ParseObjectProperties sends both to ParseButton
// by their common type 5.
constexpr std::string_view kButtonKeys[] = {"_keyText", "_keyImg", "_intDeltaX", "_intDeltaY", "_strFontName",
                                            "_colorItem"};
constexpr std::string_view kListKeys[] = {"_colorItem", "_colorItemSel", "_colorItemPres", "_strFontName"};
constexpr std::string_view kEditKeys[] = {"_colorItem", "_strFontName", "_intNumChar"};

// A type's rows with a subtype come before its row for any other subtype.
constexpr LayoutKind kLayoutKinds[] = {
    {1, kAnyLayoutSubtype, "menu", {}},
    {2, kAnyLayoutSubtype, "dialog", kDialogKeys},
    {3, 1, "bar", kBarKeys},
    {3, 2, "leaf sprite", kLeafKeys},
    {3, 3, "cloud sprite", kCloudKeys},
    {3, 4, "water sprite", kWaterKeys},
    {3, 5, "particle emitter", kEmitterKeys},
    {3, 6, "particle system", kParticleSystemKeys},
    {3, 7, "fish horde", kHordeKeys},
    {3, 8, "caustic sprite", {}},
    {3, 9, "wave sprite", {}},
    {3, 10, "skew sprite", kSkewKeys},
    {3, 11, "eyes sprite", kEyesKeys},
    {3, 12, "fish area", kFishAreaKeys},
    {3, 13, "map arrow", {}},
    {3, 14, "button glow", kGlowKeys},
    {3, 15, "animated sprite", kAnimKeys},
    {3, kAnyLayoutSubtype, "sprite", kPlainSpriteKeys},
    {4, kAnyLayoutSubtype, "text", kTextKeys},
    {5, 1, "check box", kButtonKeys},
    {5, kAnyLayoutSubtype, "button", kButtonKeys},
    {6, 1, "list box", kListKeys},
    {6, 2, "edit box", kEditKeys},
    {6, kAnyLayoutSubtype, "plain object", {}},
};

// The key lists a row reads: the application's, or the rectangle, a sprite's and its own.
template <typename Visit>
void VisitKindKeyLists(int row, Visit&& visit) {
  // This has to come before the range check, which would drop the row as negative. The
  // application's root gets no rectangle keys because ParseMain never calls ParseLayoutRectangle.
  if (row == kLayoutApplicationRow) {
    visit(std::span<const std::string_view>(kApplicationKeys));
    return;
  }
  // Any other row outside the table, such as the -1 FindLayoutKind returns for no match, visits
  // nothing; LayoutKindReadsKey then gives false and LayoutKindKeys an empty list.
  if (row < 0 || static_cast<std::size_t>(row) >= std::size(kLayoutKinds)) return;
  const LayoutKind& kind = kLayoutKinds[row];
  visit(std::span<const std::string_view>(kRectangleKeys));
  // The type alone decides, so the bar (type 3, subtype 1) also reads the sprite keys.
  if (kind.type == 3) visit(std::span<const std::string_view>(kSpriteKeys));
  visit(kind.keys);
}
// Compares only the lengths. The order must be kept by hand: two rows swapped in one table alone
// still compile, but nodes then become the wrong class.
static_assert(std::size(kLayoutKinds) == std::size(kMakers));

// A later "_keyImg" replaces the image; the one it replaces is released so the counts hold.
Image* TakeImage(std::string& heldKey, Image* held, const std::string& key) {
  // The release needs the old key, so it comes before the key is overwritten. If both keys name
  // the same picture, it is not preloaded and this is its one user, it is deleted here and loaded
  // again below. With a null result the new key is still stored, but a null image means that no
  // use was counted and none is to be given back.
  if (held != nullptr) ReleaseLayoutImage(heldKey);
  heldKey = key;
  return GetLayoutImage(key);
}

// Assigns in list order, so the last of several equal keys wins, while GetObjectProperty returns
// the first. A key not named here leaves the fields as they are.
void ParseMain(sMain* main) {
  for (const LayoutProperty& p : main->mProperties) {
    if (p.key == "_strNameGame"sv) {
      main->mGameName = p.value;
    } else if (p.key == "_strCompany"sv) {
      main->mCompany = p.value;
    } else if (p.key == "_strVersion"sv) {
      main->mVersion = p.value;
    } else if (p.key == "_intXResolution"sv) {
      main->mXResolution = AtoiSaturated(p.value.c_str());
    } else if (p.key == "_intYResolution"sv) {
      main->mYResolution = AtoiSaturated(p.value.c_str());
    }
  }
}

void ParseSprite(sSprite* sprite) {
  // Set before the loop so that a sprite without colour or mode keys ends up opaque white and
  // "NORMAL", and gets no extra callbacks below.
  sprite->mColor = Color(255, 255, 255, 255);
  sprite->mDrawMode = "NORMAL";
  for (const LayoutProperty& p : sprite->mProperties) {
    // The result can be ignored: no rectangle key equals a sprite key, so a key taken here simply
    // matches nothing in the chain.
    ParseLayoutRectangle(sprite, p);
    if (p.key == "_keyImg"sv) {
      sprite->mImage = TakeImage(sprite->mImageKey, sprite->mImage, p.value);
    } else if (p.key == "_colorItemSpr"sv) {
      // Replaces all four components, so an "_intAlphaSpr" earlier in the list is lost and one
      // later in the list overrides the colour's alpha.
      sprite->mColor = LayoutColor(p.value);
    } else if (p.key == "_intAlphaSpr"sv) {
      sprite->mColor.mAlpha = AtoiSaturated(p.value.c_str());
    } else if (p.key == "_strModeDraw"sv) {
      sprite->mDrawMode = p.value;
    }
  }
  const Color& c = sprite->mColor;
  // Decided after the loop, when the final colour is known. White with alpha 128 counts as tinted;
  // 255 in all four does not and needs no colorizing.
  const bool tinted = c.mRed != 255 || c.mGreen != 255 || c.mBlue != 255 || c.mAlpha != 255;
  const bool additive = sprite->mDrawMode == "ADD"sv;
  // One allocation per list, not one per callback.
  const int callbacks = (tinted ? 1 : 0) + (additive ? 1 : 0);
  if (callbacks > 0) {
    // Counts on top of what the lists already hold; a sprite that is both tinted and additive
    // reserves room for two more in each.
    sprite->mPreDraw.reserve(sprite->mPreDraw.size() + callbacks);
    sprite->mPostDraw.reserve(sprite->mPostDraw.size() + callbacks);
  }
  if (tinted) {
    // The on and off callbacks are added in pairs. One without the other would leave the drawing
    // state changed for whatever is drawn next.
    sprite->mPreDraw.push_back(&ColorizeOnCallback);
    sprite->mPostDraw.push_back(&ColorizeOffCallback);
  }
  if (additive) {
    sprite->mPreDraw.push_back(&AdditiveOnCallback);
    sprite->mPostDraw.push_back(&AdditiveOffCallback);
  }
  sprite->mDrawFunction = &DrawSpriteCallback;
}

// Sets no defaults, unlike ParseSprite: a field whose key is missing keeps the value the object
// was constructed with.
void ParseText(sText* text) {
  for (const LayoutProperty& p : text->mProperties) {
    ParseLayoutRectangle(text, p);
    if (p.key == "_keyText"sv) {
      // The value is a key into the text table, not the words to show. It is resolved once, at
      // this point, with the names of the bound keys already filled in; a key missing from the
      // table gives an empty text.
      text->mText = GetLayoutText(p.value);
    } else if (p.key == "_intAlign"sv) {
      text->mAlign = AtoiSaturated(p.value.c_str());
    } else if (p.key == "_strFontName"sv) {
      text->mFontName = p.value;
    } else if (p.key == "_intLineSpacing"sv) {
      text->mLineSpacing = AtoiSaturated(p.value.c_str());
    } else if (p.key == "_colorItem"sv) {
      text->mColor = LayoutColor(p.value);
    }
  }
}

// Handles every type 5 object that is an sObjButton. As in ParseText, missing keys leave the
// constructed values.
void ParseButton(sObjButton* button) {
  for (const LayoutProperty& p : button->mProperties) {
    ParseLayoutRectangle(button, p);
    if (p.key == "_keyText"sv) {
      button->mCaption = GetLayoutText(p.value);
    } else if (p.key == "_keyImg"sv) {
      // The key is kept beside the image because FreeObjectList needs it to give the use back.
      button->mImage = TakeImage(button->mImageKey, button->mImage, p.value);
    } else if (p.key == "_intDeltaX"sv) {
      button->mDeltaX = AtoiSaturated(p.value.c_str());
    } else if (p.key == "_intDeltaY"sv) {
      button->mDeltaY = AtoiSaturated(p.value.c_str());
    } else if (p.key == "_strFontName"sv) {
      button->mFontName = p.value;
    } else if (p.key == "_colorItem"sv) {
      button->mCaptionColor = LayoutColor(p.value);
    }
  }
}

}  // namespace

// True means the key was one of the four and has been stored. The parsers above call it for each
// property and go on to their own keys whatever it returns.
bool ParseLayoutRectangle(sObject* object, const LayoutProperty& property) {
  const char* value = property.value.c_str();
  if (property.key == "_intX"sv) {
    object->mX = AtoiSaturated(value);
  } else if (property.key == "_intY"sv) {
    object->mY = AtoiSaturated(value);
  } else if (property.key == "_intWidth"sv) {
    object->mWidth = AtoiSaturated(value);
  } else if (property.key == "_intHeight"sv) {
    object->mHeight = AtoiSaturated(value);
  } else {
    return false;
  }
  return true;
}

// The latest registration for a subtype wins and null brings back the inert sprite. Objects
// already built are not changed.
void RegisterLayoutSpriteKind(int subtype, LayoutSpriteConstructor constructor) {
  // Keeps the index inside the array, and keeps subtype 1, the bar, from being replaced.
  if (subtype < kFirstEffectSubtype || subtype > kLastEffectSubtype) return;
  gEffectKinds[subtype] = constructor;
}

// The span refers to a constant table with static lifetime, so callers may keep it.
std::span<const LayoutKind> LayoutKinds() { return kLayoutKinds; }

// Compares whole keys with case, so "_intx" is not "_intX". The visitor cannot stop early, so the
// remaining lists are walked after a match too.
bool LayoutKindReadsKey(int row, std::string_view key) {
  bool found = false;
  VisitKindKeyLists(row, [&](std::span<const std::string_view> keys) {
    for (const std::string_view known : keys) found = found || known == key;
  });
  return found;
}

// The views point at string literals and stay valid after the vector is gone.
std::vector<std::string_view> LayoutKindKeys(int row) {
  std::vector<std::string_view> keys;
  VisitKindKeyLists(row, [&](std::span<const std::string_view> list) { keys.insert(keys.end(), list.begin(), list.end()); });
  return keys;
}

// The first match wins, which is why a catch-all row must follow the specific ones. Type 3 with
// subtype 5 stops at index 6, the particle emitter; type 3 with subtype 40 matches none of the
// rows for 1 to 15 and lands on the plain sprite at index 17.
int FindLayoutKind(std::uint32_t type, std::uint32_t subtype) {
  for (std::size_t i = 0; i < std::size(kLayoutKinds); ++i) {
    const LayoutKind& kind = kLayoutKinds[i];
    if (static_cast<std::uint32_t>(kind.type) != type) continue;
    // The catch-all is tested before the cast, which would turn -1 into 0xFFFFFFFF, a subtype a
    // node could really carry.
    if (kind.subtype == kAnyLayoutSubtype || static_cast<std::uint32_t>(kind.subtype) == subtype) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

sObject* CreateLayoutObject(const LayoutNodeHeader& node) {
  const int row = FindLayoutKind(node.type, node.subtype);
  // Type 0 has no row, so a type 0 node below a root is refused here; a type 0 root is built by
  // LoadLayoutSection instead.
  if (row < 0) return nullptr;
  // A subtype too large for an int becomes -1. Such a node can only have matched a catch-all row,
  // whose maker ignores the number. SectionBuilder stores the same -1 in the object.
  const int subtype = node.subtype > 0x7FFFFFFFu ? -1 : static_cast<int>(node.subtype);
  return kMakers[row](subtype);
}

// Needs mType and mProperties to be set already. Visibility is switched on first, so
// LoadProperties, which runs later, can still change it.
void ParseObjectProperties(sObject* object) {
  object->SetVisible(true);
  // The kind follows the node's type, as the factory made it; a type-0 object is the sMain
  // the section loader builds.
  switch (object->mType) {
    // LoadLayoutSection sets no mType on the sMain it makes, so this case relies on the value the
    // object is constructed with.
    case 0:
      if (auto* main = dynamic_cast<sMain*>(object)) ParseMain(main);
      break;
    case 3:
      // The cast is checked, so an object whose type number does not fit its class keeps its
      // fields instead of being written through a wrong pointer.
      if (auto* sprite = dynamic_cast<sSprite*>(object)) ParseSprite(sprite);
      break;
    case 4:
      if (auto* text = dynamic_cast<sText*>(object)) ParseText(text);
      break;
    case 5:
      if (auto* button = dynamic_cast<sObjButton*>(object)) ParseButton(button);
      break;
    // Types 1, 2 and 6 get only the visible flag here. Their keys, the rectangle's included, stay
    // in mProperties for LoadProperties.
    default:
      break;
  }
}

// A null object, a missing key and a key with an empty value all give "", so callers cannot tell
// them apart.
std::string GetObjectProperty(const std::string& key, const sObject* object) {
  if (object == nullptr) return std::string();
  for (const LayoutProperty& p : object->mProperties) {
    if (p.key == key) return p.value;
  }
  return std::string();
}

sObject* FindObject(const std::string& name, const LayoutObjectList& list) {
  for (sObject* object : list) {
    // Null slots are skipped because FreeObjectList leaves them in the list. An empty name matches
    // the first unnamed object.
    if (object != nullptr && object->mName == name) return object;
  }
  return nullptr;
}

}  // namespace Wexo
