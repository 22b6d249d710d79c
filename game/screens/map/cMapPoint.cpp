#include "game/screens/map/cMapPoint.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "game/core/Properties.h"
#include "game/core/QuadDrawing.h"
#include "game/core/cStream.h"
#include "game/screens/map/cMapHero.h"
#include "game/world/CreateObject.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "resources/ResourceBinding.h"

namespace Wexo {

namespace {

constexpr std::int16_t kTagTrack = 160;
constexpr std::int16_t kTagLevel = 161;
constexpr std::int16_t kTagStarCost = 162;
constexpr std::int16_t kTagTutorial = 163;
constexpr std::int16_t kTagBonus = 164;
constexpr int kFoundOf = 30;
// The star row sits this far below the point's screen position.
constexpr float kRowDrop = 40;

// Attaches the descriptor and restarts it looping from its first frame (its last when the
// descriptor plays backward).
void RestartLooping(sAnimState& player, const sAnimDesc* desc) {
  player.SetDesc(desc, true);
  player.UpdateTiming();
  player.Play(0, true, false);
}

void FrameOf(const sAnimState& player, FPoint& offset, FPoint& size) {
  FPoint boxOffset;
  FPoint boxSize;
  player.GetFrameGeometry(offset, size, boxOffset, boxSize, false);
}

// Frame `frame` of the image on the rectangle at `topLeft` (world) of `size`, through the
// level's draw transform, the way an object draws its frame: corner and additive colours,
// mirrored and additive by the prototype's flags, never turned.
void DrawFrame(const cInstance& object, Image* image, int frame, FPoint topLeft, FPoint size) {
  if (image == nullptr) return;
  const std::uint16_t flags = object.ProtoFlags();
  const FPoint parallax = object.Parallax();
  const FPoint local[4] = {{0, 0}, {size.mX, 0}, {size.mX, size.mY}, {0, size.mY}};
  QuadCorner corners[4];
  for (int k = 0; k < 4; ++k) {
    const FPoint screen =
        gLevelDrawTransform.ToScreen({topLeft.mX + local[k].mX, topLeft.mY + local[k].mY}, parallax);
    corners[k] = {screen.mX, screen.mY, object.mCornerColor[k], object.mAdditiveColor[k]};
  }
  DrawFrameQuad(image, (flags & kProtoFlipX) != 0, (flags & kProtoFlipY) != 0, (flags & kProtoAdditive) != 0,
                frame, corners);
}

float Rounded(float value) { return static_cast<float>(std::lrint(value)); }

void DrawStar(Graphics* g, const sAnimDesc& desc, float left, float rowY) {
  if (desc.mImage == nullptr) return;
  g->DrawImageSubpixel(desc.mImage, Rounded(left + desc.mSprX), Rounded(rowY - desc.mBbys / 2.0f + desc.mSprY));
}

}  // namespace

const char* const cMapPointPreset::kSections[COUNT] = {"enable",     "star_enable", "disable", "star_disable",
                                                       "empty_star", "full_star",   "flag_stock", "flag"};

void cMapPointPreset::Read(const char* name, const char* iniPath) {
  cPreset::Read(name, iniPath);
  for (int k = 0; k < COUNT; ++k) ReadAnimDesc(iniPath, kSections[k], mAnims[k]);
}

cMapPointPreset* GetMapPointPreset(PtrArray<cPreset>& presets) {
  if (cPreset* found = FindPreset(presets, cMapPointPreset::kName)) return dynamic_cast<cMapPointPreset*>(found);
  auto* preset = new (std::nothrow) cMapPointPreset();
  if (preset == nullptr) return nullptr;
  preset->Read(cMapPointPreset::kName, cMapPointPreset::kIniPath);
  if (presets.Push(preset) < 0) {
    delete preset;
    return nullptr;
  }
  return preset;
}

cMapPoint::cMapPoint() { mCategory = 0; }

bool cMapPoint::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case kTagTrack:
      TransferU8(read, text, stream, mTrack);
      return true;
    case kTagLevel:
      TransferU8(read, text, stream, mLevelNo);
      return true;
    case kTagStarCost:
      TransferU8(read, text, stream, mStarCost);
      return true;
    case kTagBonus:
      TransferU8(read, text, stream, mBonus);
      return true;
    case kTagTutorial:
      // The name may fill all 128 characters, one more than the shared string fields keep.
      if (read) {
        const char* name = stream.ReadString();
        if (name != nullptr) {
          const std::size_t length = strnlen(name, kMapPointNameSize - 1);
          std::memcpy(mTutorial, name, length);
          mTutorial[length] = '\0';
        }
      } else {
        stream.Append(mTutorial, static_cast<std::int32_t>(strnlen(mTutorial, kMapPointNameSize - 1)), false);
        stream.AppendByte(0);
      }
      return true;
    default:
      return cDynamic::Transfer(tag, read, text, stream, type);
  }
}

void cMapPoint::Init() {
  UpdateBounds();
  mPreset = mLevel != nullptr && mLevel->mOwner != nullptr ? GetMapPointPreset(mLevel->mOwner->mPresets) : nullptr;
  if (mPreset == nullptr) return;
  PlayMain(&mPreset->mAnims[mStarCost != 0 ? cMapPointPreset::STAR_ENABLE : cMapPointPreset::ENABLE]);
  RestartLooping(mFlag, &mPreset->mAnims[cMapPointPreset::FLAG]);
  FrameOf(mFlag, mFlagOffset, mFlagSize);
}

void cMapPoint::PlayMain(const sAnimDesc* desc) {
  RestartLooping(mMain, desc);
  FPoint offset{mBoxX, mBoxY};
  FPoint size{mBoxW, mBoxH};
  FrameOf(mMain, offset, size);
  mBoxX = offset.mX;
  mBoxY = offset.mY;
  mBoxW = size.mX;
  mBoxH = size.mY;
}

void cMapPoint::SetLocked(bool locked) {
  mLocked = locked;
  if (mPreset == nullptr) return;
  const bool star = IsForSale();
  int anim = star ? cMapPointPreset::STAR_ENABLE : cMapPointPreset::ENABLE;
  if (locked) anim = star ? cMapPointPreset::STAR_DISABLE : cMapPointPreset::DISABLE;
  PlayMain(&mPreset->mAnims[anim]);
}

void cMapPoint::Update() {
  mMain.Step();
  if (mSelected) mFlag.Step();
}

std::uint32_t cMapPoint::GetLinkId() const { return std::uint32_t{mTrack} * 100 + mLevelNo; }

void cMapPoint::Draw() {
  if (mPreset == nullptr) return;
  const float s = mPressed ? 0.7f : (mHovered ? 1.2f : 1.0f);
  if (mSelected) {
    const sAnimDesc& stock = mPreset->mAnims[cMapPointPreset::FLAG_STOCK];
    if (stock.mImage != nullptr) {
      const FPoint cell{static_cast<float>(stock.mImage->GetTileWidth()),
                        static_cast<float>(stock.mImage->GetTileHeight())};
      DrawFrame(*this, stock.mImage, 0, {mX + stock.mSprX, mY + stock.mSprY}, cell);
    }
    if (mFlag.mDesc != nullptr) {
      DrawFrame(*this, mFlag.mDesc->mImage, mFlag.Frame(), {mX + mFlagOffset.mX, mY + mFlagOffset.mY}, mFlagSize);
    }
  }
  if (mMain.mDesc != nullptr) {
    DrawFrame(*this, mMain.mDesc->mImage, mMain.Frame(), {mX + mBoxX * s, mY + mBoxY * s}, {mBoxW * s, mBoxH * s});
  }
  if (mLocked) return;
  DrawStarRow(gLevelDrawTransform.ToScreen({mX, mY}, Parallax()));
}

void cMapPoint::DrawStarRow(FPoint screen) const {
  Graphics* g = gLevelGraphics;
  if (g == nullptr) return;
  const sAnimDesc& full = mPreset->mAnims[cMapPointPreset::FULL_STAR];
  const sAnimDesc& empty = mPreset->mAnims[cMapPointPreset::EMPTY_STAR];
  const float rowY = screen.mY + kRowDrop;
  g->SetColor(Color(255, 255, 255, 255));
  g->SetDrawMode(0);
  if (mBonus != 0) {
    if (mStarCost > 0 && mBought == 0) return;
    const sAnimDesc& star = mFoundCount > 0 ? full : empty;
    char text[32];
    std::snprintf(text, sizeof(text), "%d/%d", mFoundCount, kFoundOf);
    Font* font = FONT_TUTORIAL;
    g->SetFont(font);
    const float width = static_cast<float>((font != nullptr ? font->StringWidth(text) : 0) + star.mBbxs);
    const float left = screen.mX - width / 2;
    DrawStar(g, star, left, rowY);
    if (font != nullptr) {
      g->DrawColorMarkupText(text, static_cast<int>(std::lrint(left + star.mBbxs)), static_cast<int>(std::lrint(rowY)),
                             -1, -1, true, 0, -1, -1);
    }
    return;
  }
  const int emptyCount = mFoundCount < 3 ? 3 - mFoundCount : 0;
  float x = screen.mX - static_cast<float>(mFoundCount * full.mBbxs + emptyCount * empty.mBbxs) / 2;
  for (int k = 0; k < mFoundCount; ++k) {
    DrawStar(g, full, x, rowY);
    x += full.mBbxs;
  }
  for (int k = 0; k < emptyCount; ++k) {
    DrawStar(g, empty, x, rowY);
    x += empty.mBbxs;
  }
}

void RegisterMapObjectClasses() {
  RegisterObjectMaker(kTypeMapPoint, &MakeObject<cMapPoint>);
  RegisterObjectMaker(kTypeMapHero, &MakeObject<cMapHero>);
}

}  // namespace Wexo
