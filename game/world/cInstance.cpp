#include "game/world/cInstance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "game/core/PropertyTags.h"
#include "game/core/QuadDrawing.h"
#include "game/core/TextureCache.h"
#include "game/core/WorldMath.h"
#include "game/world/SoundTable.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"
#include "graphics/Color.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/IntConvert.h"
#include "graphics/Trig.h"

namespace Wexo {

std::int32_t gObjectIdCounter = 0;

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
// Steps of the 1024-entry tables per radian.
constexpr float kTableStepsPerRadian = 162.9748f;
constexpr int kFolderChainLimit = cLevel::kMaxFolderDepth + 1;

// The table cosine and sine of an angle in degrees.
void TableCosSin(float degrees, float& c, float& s) {
  const float steps = degrees * kDegreesToRadians * kTableStepsPerRadian;
  // lrint of a value that is no number or out of range gives some integer; the mask keeps any
  // of them inside the tables.
  const auto index = static_cast<unsigned long>(RoundHalfEven(steps)) & static_cast<unsigned long>(kTrigTableMask);
  c = gCosTable[index];
  s = gSinTable[index];
}

// One axis of a tiled box in one or two parts: where in the box (as fractions) a part starts
// and ends, and the source pixels it takes from the tile.
struct TilePart {
  float mFrom;
  float mTo;
  float mSource0;
  float mSource1;
};
struct TileParts {
  TilePart mParts[2];
  int mCount = 1;
};

FPoint Rotate(FPoint p, float c, float s) { return {p.mX * c + p.mY * s, -p.mX * s + p.mY * c}; }

FPoint Add(FPoint a, FPoint b) { return {a.mX + b.mX, a.mY + b.mY}; }

// A rounded float as an int; false for values that are no number or out of range.
bool RoundToInt(float value, int& out) {
  if (!(std::fabs(value) < 2.0e9f)) return false;
  out = static_cast<int>(RoundHalfEven(value));
  return true;
}

// The texture offset is the start modulo the tile, made non-negative; a box that runs past the
// tile's end is cut where the texture wraps. False for a start or size that is no number.
bool SplitAxis(float start, float size, int tile, TileParts& out) {
  int first = 0;
  int length = 0;
  if (!RoundToInt(start, first) || !RoundToInt(size, length)) return false;
  std::int64_t from = first % tile;
  if (from < 0) from += tile;
  const std::int64_t to = from + length;
  if (to <= tile) {
    out.mParts[0] = {0, 1, static_cast<float>(from), static_cast<float>(to)};
    out.mCount = 1;
    return true;
  }
  const float cut = static_cast<float>(tile - from) / size;
  out.mParts[0] = {0, cut, static_cast<float>(from), static_cast<float>(tile)};
  out.mParts[1] = {cut, 1, 0, static_cast<float>(to - tile)};
  out.mCount = 2;
  return true;
}

}  // namespace

cInstance::cInstance() : mId(gObjectIdCounter++) {}

bool cInstance::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  switch (tag) {
    case InstanceTag::kX: TransferCoord(read, text, stream, mX); return true;
    case InstanceTag::kY: TransferCoord(read, text, stream, mY); return true;
    case InstanceTag::kBoxX: TransferCoord(read, text, stream, mBoxX); return true;
    case InstanceTag::kBoxY: TransferCoord(read, text, stream, mBoxY); return true;
    case InstanceTag::kBoxW: TransferCoord(read, text, stream, mBoxW); return true;
    case InstanceTag::kBoxH: TransferCoord(read, text, stream, mBoxH); return true;
    case InstanceTag::kAngle: TransferCoord(read, text, stream, mAngle); return true;
    default: break;
  }
  if (mProto != nullptr && mProto->Transfer(tag, read, text, stream, type)) return true;
  if (read && !text && type >= 1 && type <= 9) SkipPropertyValue(type, stream);
  return false;
}

bool cInstance::ReadPlainProperties(std::int32_t end, cStream& stream, bool* onlyPlace) {
  // Scenery records are nearly all position, box and angle. While the next record is one of
  // those and its value lies inside the data, it is taken straight from the bytes: exactly what
  // the record loop and Transfer below do with it (they read a coordinate whatever its type
  // code). Anything else, and the end of the block, is left to that loop.
  static_assert(InstanceTag::kAngle - InstanceTag::kX == 6, "the coordinate tags follow each other");
  static constexpr float cInstance::*kCoords[] = {&cInstance::mX,    &cInstance::mY,    &cInstance::mBoxX,
                                                  &cInstance::mBoxY, &cInstance::mBoxW, &cInstance::mBoxH,
                                                  &cInstance::mAngle};
  constexpr std::int32_t kCoordRecord = 3 + 4;
  const std::uint8_t* data = stream.Data();
  const std::int32_t start = stream.Position();
  // A record starting below `stop` lies inside the block's start and whole inside the data.
  const std::int32_t stop = std::min(end, stream.Capacity() - kCoordRecord + 1);
  std::int32_t at = start;
  while (at < stop) {
    const std::uint8_t* record = data + at;
    const auto index = static_cast<std::uint32_t>(record[0] | record[1] << 8) - static_cast<std::uint32_t>(InstanceTag::kX);
    if (index >= std::size(kCoords)) break;
    const std::uint32_t bits = std::uint32_t{record[3]} | std::uint32_t{record[4]} << 8 |
                               std::uint32_t{record[5]} << 16 | std::uint32_t{record[6]} << 24;
    this->*kCoords[index] = std::bit_cast<float>(bits);
    at += kCoordRecord;
  }
  if (at != start) stream.Skip(at - start);
  bool place = true;
  const bool read = ReadPropertyRecords(end, stream, [&](std::int16_t tag, std::uint8_t type) {
    place = false;
    cInstance::Transfer(tag, true, false, stream, type);
  });
  if (onlyPlace != nullptr) *onlyPlace = place;
  return read;
}

int cInstance::BindResources() {
  if (mProto != nullptr) {
    cProto& proto = *mProto;
    const bool images = (proto.mFlags & kProtoNoImage) == 0;
    if (images && proto.mImageName[0] != '\0' && gTextureCache != nullptr) {
      TextureCacheEntry* entry = gTextureCache->GetImage(proto.mImageName, false, proto.mImageHint);
      proto.mImage = entry != nullptr ? entry->mImage : nullptr;
      if (proto.mFrameCount != 0 && proto.mImage != nullptr) proto.mImage->SetRows(proto.mFrameCount);
    }
    proto.mImage2 = nullptr;
    if (images && proto.mImageName2[0] != '\0' && gTextureCache != nullptr) {
      TextureCacheEntry* entry = gTextureCache->GetImage2(proto.mImageName2, proto.mImage2Hint);
      proto.mImage2 = entry != nullptr ? entry->mImage : nullptr;
    }
  }
  for (int k = 0; k < 4; ++k) {
    const std::uint32_t multiplier = mProto != nullptr ? mProto->mAlphaMultiplier[k] : 255u;
    const std::uint32_t alpha = (mCornerColor[k] >> 24) * multiplier / 256;
    mCornerColor[k] = (mCornerColor[k] & 0x00FFFFFFu) | alpha << 24;
  }
  return 0;
}

void cInstance::Setup(cLevel* level, cProto* proto) {
  mLevel = level;
  mProto = proto;
  mX = mY = 0;
  mBoxX = mBoxY = mBoxW = mBoxH = 0;
  mAngle = 0;
  mParent = nullptr;
  mParentIndex = 0;
  mLayer = nullptr;
  mState = 0;
  for (int k = 0; k < 4; ++k) {
    mCornerColor[k] = 0xFFFFFFFFu;
    mAdditiveColor[k] = 0;
    mCellRange[k] = 0;
  }
  mLocalMin = {};
  mLocalMax = {};
}

void cInstance::ReadFixed(cStream& stream) {
  // The parent index, then per corner R, G, B, A and the additive R, G, B; nothing is kept
  // unless all of it is there.
  constexpr std::int32_t kFixedSize = 2 + 4 * 7;
  if (stream.Left() < kFixedSize) {
    stream.Fail();
    return;
  }
  const std::uint8_t* p = stream.Data() + stream.Position();
  mParentIndex = static_cast<std::int16_t>(p[0] | p[1] << 8);
  // Four bytes in file order as one word, first byte highest (one load and a byte swap).
  const auto inOrder = [](const std::uint8_t* b) {
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
  };
  for (int k = 0; k < 4; ++k) {
    const std::uint8_t* corner = p + 2 + 7 * k;
    // The words are 0xAARRGGBB: R G B A turned to A R G B, and A R G B of the additive colour
    // (the alpha byte before it stands in for the opaque one) with A made 0xFF.
    mCornerColor[k] = std::rotr(inOrder(corner), 8);
    mAdditiveColor[k] = 0xFF000000u | inOrder(corner + 3);
  }
  stream.Skip(kFixedSize);
}

void cInstance::Init() { UpdateBounds(); }

void cInstance::UpdateBounds() {
  mLocalMin = {mBoxX, mBoxY};
  mLocalMax = {mBoxX + mBoxW, mBoxY + mBoxH};
  if (mAngle == 0) return;
  float c = 0;
  float s = 0;
  TableCosSin(mAngle, c, s);
  const FPoint corners[4] = {
      {mBoxX, mBoxY}, {mBoxX + mBoxW, mBoxY}, {mBoxX + mBoxW, mBoxY + mBoxH}, {mBoxX, mBoxY + mBoxH}};
  for (int k = 0; k < 4; ++k) {
    const FPoint p = Rotate(corners[k], c, s);
    if (k == 0 || p.mX < mLocalMin.mX) mLocalMin.mX = p.mX;
    if (k == 0 || p.mY < mLocalMin.mY) mLocalMin.mY = p.mY;
    if (k == 0 || p.mX > mLocalMax.mX) mLocalMax.mX = p.mX;
    if (k == 0 || p.mY > mLocalMax.mY) mLocalMax.mY = p.mY;
  }
}

void cInstance::GetPolygon(FPoint (&points)[5]) const {
  const float ox = mBoxX;
  const float oy = mBoxY;
  const float w = mBoxW;
  const float h = mBoxH;
  FPoint d[5] = {};
  if (mProto != nullptr) {
    for (int k = 0; k < 5; ++k) d[k] = mProto->mPolygon[k];
  }
  const FPoint raw[5] = {Add({ox, oy}, d[0]), Add({ox, oy + h}, d[1]), Add({ox + w, oy + h}, d[2]),
                         Add({ox + w, oy}, d[3]), Add({ox + w, oy}, d[4])};
  const std::uint16_t flags = ProtoFlags();
  const bool flipX = (flags & kProtoFlipX) != 0;
  const bool flipY = (flags & kProtoFlipY) != 0;
  // Mirroring reverses the winding; the renumbering restores it.
  static constexpr int kOrder[4][5] = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {1, 0, 4, 3, 2}, {2, 3, 4, 0, 1}};
  const int* order = kOrder[(flipX ? 1 : 0) + (flipY ? 2 : 0)];
  for (int k = 0; k < 5; ++k) {
    FPoint p = raw[order[k]];
    if (flipX) p.mX = 2 * ox + w - p.mX;
    if (flipY) p.mY = 2 * oy + h - p.mY;
    points[k] = p;
  }
  if (mAngle == 0) return;
  float c = 0;
  float s = 0;
  TableCosSin(mAngle, c, s);
  for (FPoint& p : points) p = Rotate(p, c, s);
}

void cInstance::GetBox(FPoint& offset, FPoint& size) const {
  offset = {mBoxX, mBoxY};
  size = {mBoxW, mBoxH};
}

void cInstance::GetRect(FPoint& min, FPoint& max) const {
  min = {mX + mBoxX, mY + mBoxY};
  max = {min.mX + mBoxW, min.mY + mBoxH};
}

FPoint cInstance::GetCenter() const {
  FPoint offset;
  FPoint size;
  GetBox(offset, size);
  const FPoint position = GetPosition();
  return {position.mX + offset.mX + size.mX / 2, position.mY + offset.mY + size.mY / 2};
}

void cInstance::SetPosition(FPoint position) {
  mX = position.mX;
  mY = position.mY;
}

void cInstance::GetWorldBox(FPoint& min, FPoint& max) const { PlainWorldBox(min, max); }

bool cInstance::IsInActiveArea() {
  if (mLevel == nullptr) return false;
  FPoint min;
  FPoint max;
  GetWorldBox(min, max);
  return mLevel->IsBoxInView(min, max);
}

FPoint cInstance::Parallax() const {
  const cLayer* layer = mLayer;
  return layer != nullptr ? layer->ParallaxPoint() : FPoint{1, 1};
}

cInstance* cInstance::OutermostAncestor() {
  cInstance* top = this;
  // Parent links are checked when made; the bound keeps a hand-made loop finite too.
  for (int depth = 0; top->mParent != nullptr && depth < kFolderChainLimit; ++depth) top = top->mParent;
  return top;
}

void cInstance::Draw() {
  if (mProto == nullptr || mProto->mImage == nullptr) return;
  DrawImage(mProto->mImage, mProto->mFrame, true);
}

void cInstance::DrawImage(Image* image, int frame, bool rotate, const FPoint* shift, const FPoint* pivot) const {
  const std::uint16_t flags = ProtoFlags();
  if ((flags & kProtoTiled) != 0) {
    DrawTiled(image, {mX + mBoxX, mY + mBoxY}, {mBoxW, mBoxH}, nullptr);
    return;
  }
  QuadCorner corners[4];
  ScreenQuad(shift, rotate, corners, pivot);
  DrawFrameQuad(image, (flags & kProtoFlipX) != 0, (flags & kProtoFlipY) != 0, (flags & kProtoAdditive) != 0, frame,
                corners);
}

void cInstance::ScreenQuad(const FPoint* shift, bool rotate, QuadCorner (&corners)[4], const FPoint* pivot) const {
  FPoint offsets[4] = {{mBoxX, mBoxY}, {mBoxX + mBoxW, mBoxY}, {mBoxX + mBoxW, mBoxY + mBoxH}, {mBoxX, mBoxY + mBoxH}};
  if (shift != nullptr) {
    for (int k = 0; k < 4; ++k) offsets[k] = {offsets[k].mX + shift[k].mX, offsets[k].mY + shift[k].mY};
  }
  if (rotate && mAngle != 0) {
    const float radians = mAngle * kDegreesToRadians;
    const float c = Cosf(radians);
    const float s = Sinf(radians);
    if (pivot == nullptr) {
      for (FPoint& p : offsets) p = Rotate(p, c, s);
    } else {
      for (FPoint& p : offsets) {
        const FPoint turned = Rotate({p.mX - pivot->mX, p.mY - pivot->mY}, c, s);
        p = {turned.mX + pivot->mX, turned.mY + pivot->mY};
      }
    }
  }
  const FPoint parallax = Parallax();
  for (int k = 0; k < 4; ++k) {
    const FPoint screen = gLevelDrawTransform.ToScreen({mX + offsets[k].mX, mY + offsets[k].mY}, parallax);
    corners[k] = {screen.mX, screen.mY, mCornerColor[k], mAdditiveColor[k]};
  }
}

void cInstance::DrawTiled(Image* image, FPoint topLeft, FPoint size, const std::uint32_t* additive) const {
  if (image == nullptr) return;
  const int tileW = image->GetTileWidth();
  const int tileH = image->GetTileHeight();
  if (tileW < 1 || tileH < 1) return;
  TileParts columns;
  TileParts rows;
  if (!SplitAxis(topLeft.mX, size.mX, tileW, columns) || !SplitAxis(topLeft.mY, size.mY, tileH, rows)) return;
  const std::uint16_t flags = ProtoFlags();
  const bool flipX = (flags & kProtoFlipX) != 0;
  const bool flipY = (flags & kProtoFlipY) != 0;
  const bool add = (flags & kProtoAdditive) != 0;
  const FPoint parallax = Parallax();
  const std::uint32_t* additiveColors = additive != nullptr ? additive : mAdditiveColor;
  // The colour at a point of the rectangle given as fractions u, v: along the top and bottom
  // edges, then between them.
  auto colorAt = [](const std::uint32_t* c, float u, float v) {
    const std::uint32_t topColor = LerpColor(c[1], c[0], u);
    const std::uint32_t bottomColor = LerpColor(c[2], c[3], u);
    return LerpColor(bottomColor, topColor, v);
  };
  for (int j = 0; j < rows.mCount; ++j) {
    for (int i = 0; i < columns.mCount; ++i) {
      const TilePart& cx = columns.mParts[i];
      const TilePart& cy = rows.mParts[j];
      const float us[4] = {cx.mFrom, cx.mTo, cx.mTo, cx.mFrom};
      const float vs[4] = {cy.mFrom, cy.mFrom, cy.mTo, cy.mTo};
      QuadCorner corners[4];
      for (int k = 0; k < 4; ++k) {
        const FPoint screen =
            gLevelDrawTransform.ToScreen({topLeft.mX + us[k] * size.mX, topLeft.mY + vs[k] * size.mY}, parallax);
        corners[k] = {screen.mX, screen.mY, colorAt(mCornerColor, us[k], vs[k]), colorAt(additiveColors, us[k], vs[k])};
      }
      DrawImageRectQuad(image, flipX, flipY, add, cx.mSource0, cy.mSource0, cx.mSource1, cy.mSource1, corners);
    }
  }
}

void cInstance::DrawDebugBox(std::uint32_t color) {
  FPoint offset;
  FPoint size;
  GetBox(offset, size);
  if (!(size.mX > 0 && size.mY > 0)) return;
  const FPoint parallax = Parallax();
  const FPoint position = GetPosition();
  const FPoint a = gLevelDrawTransform.ToScreen({position.mX + offset.mX, position.mY + offset.mY}, parallax);
  const FPoint b = gLevelDrawTransform.ToScreen(
      {position.mX + offset.mX + size.mX, position.mY + offset.mY + size.mY}, parallax);
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  if (!RoundToInt(a.mX, x1) || !RoundToInt(a.mY, y1) || !RoundToInt(b.mX, x2) || !RoundToInt(b.mY, y2)) return;
  DrawDebugRect(color, x1, y1, x2, y2);
}

void cInstance::DrawDebugShape() {
  FPoint points[5];
  GetPolygon(points);
  const FPoint parallax = Parallax();
  const FPoint position = GetPosition();
  int xs[5] = {};
  int ys[5] = {};
  for (int k = 0; k < 5; ++k) {
    const FPoint screen =
        gLevelDrawTransform.ToScreen({position.mX + points[k].mX, position.mY + points[k].mY}, parallax);
    if (!RoundToInt(screen.mX, xs[k]) || !RoundToInt(screen.mY, ys[k])) return;
  }
  constexpr std::uint32_t kYellow = 0xFFFFFF00u;
  for (int k = 0; k < 5; ++k) DrawDebugLine(kYellow, xs[k], ys[k], xs[(k + 1) % 5], ys[(k + 1) % 5]);
  Graphics* g = gLevelGraphics;
  if (g == nullptr) return;
  const FPoint dot = gLevelDrawTransform.ToScreen(position, parallax);
  int x = 0;
  int y = 0;
  if (!RoundToInt(dot.mX, x) || !RoundToInt(dot.mY, y)) return;
  g->SetTintImages(true);
  g->SetDrawMode(DRAWMODE_NORMAL);
  g->SetColor(Color(255, 255, 255, 255));
  g->FillRect(x - 2, y - 2, 4, 6);
}

FPoint cInstance::SoundOffset() const {
  const FPoint center = GetCenter();
  const FPoint camera = mLevel != nullptr ? mLevel->mCameraCenter : FPoint{};
  return {center.mX - camera.mX, center.mY - camera.mY};
}

void cInstance::PlaySoundAt(const char* name, float factor) { PlaySoundAtOffset(name, SoundOffset(), factor); }

void cInstance::PlayLoopSoundAt(LoopedSound& sound, float factor) {
  UpdateLoopedSoundAt(sound, SoundOffset(), factor);
}

void cInstance::UpdateLoopSoundAt(LoopedSound& sound, float factor) {
  UpdateLoopedSoundPosition(sound, SoundOffset(), factor);
}

void UpdatePeriodicSoundAt(PeriodicSound& sound, const cInstance& owner) {
  UpdatePeriodicSoundAt(sound, owner.SoundOffset());
}

}  // namespace Wexo
