#pragma once
// The placed level object and the one virtual interface every level class shares. The level
// container calls these operations in its update phases, the layers call Draw, collision calls
// the geometry; each class overrides what it needs and inherits the defaults written here.

#include <cstdint>

#include "game/core/ObjectTypes.h"
#include "game/core/Properties.h"
#include "game/world/cProto.h"
#include "graphics/Point.h"

namespace Wexo {

class cFolder;
class cKinematic;
class cLayer;
class cLevel;
class cOmni;
class cWayPoint;
class Image;
struct Contact;
struct QuadCorner;
struct LoopedSound;
struct PeriodicSound;

// Every level object's constructor takes the current value as its id and increments it; the
// level's reset sets it back to 0.
extern std::int32_t gObjectIdCounter;

class cInstance : public cTransfer {
 public:
  cInstance();
  ~cInstance() override = default;
  cInstance(const cInstance&) = delete;
  cInstance& operator=(const cInstance&) = delete;

  // Tags 39-45 (position, box, angle) here; every other tag goes to the prototype; a value
  // nobody takes is skipped by its binary type code 1 to 9 and answered false.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // ReadProperties for an object that is a plain cInstance (pooled scenery): the same records
  // through this class's own Transfer, without a virtual call each. `onlyPlace`, when given, is
  // set when every record was a coordinate of the object itself, so the prototype was left as
  // it was.
  bool ReadPlainProperties(std::int32_t end, cStream& stream, bool* onlyPlace = nullptr);
  // Binds the prototype's images through the texture cache and scales the corner alphas by
  // the prototype's multipliers (alpha x multiplier / 256).
  int BindResources() override;

  // Attaches the object to the level and prototype and resets its place, box, links, state and
  // colours (corners opaque white, additive colours 0).
  virtual void Setup(cLevel* level, cProto* proto);
  // The fixed 30 bytes of a map object record: parent index, then per corner the colour's
  // R, G, B, A and the additive colour's R, G, B (its alpha becomes 255). A short stream
  // leaves the object as it was.
  virtual void ReadFixed(cStream& stream);
  // The local box of the rotated box.
  virtual void Init();
  // The prototype's first image as a tinted quad over the box, plain or tiled.
  virtual void Draw();
  virtual void OnRemove() {}
  virtual void Forget(cInstance* /*other*/) {}
  virtual void Update() {}
  virtual void PreCollide() {}
  virtual void CollideWorld() {}
  virtual void Move() {}
  virtual void OnTouch(cInstance* /*other*/) {}
  virtual void ApplyContact(const Contact& /*contact*/, FPoint /*position*/, FPoint /*velocity*/) {}
  virtual cFolder* AsFolder() { return nullptr; }
  virtual cOmni* AsOmni() { return nullptr; }
  virtual cKinematic* AsKinematic() { return nullptr; }
  virtual cWayPoint* AsWayPoint() { return nullptr; }
  virtual cInstance* AsInstance() { return this; }
  virtual cLayer* GetLayer() const { return mLayer; }
  virtual bool HasContent() const { return true; }
  // The box's outline on the screen, in the colour word; nothing for an empty box.
  virtual void DrawDebugBox(std::uint32_t color);
  // The polygon as a yellow loop and a white dot at the position.
  virtual void DrawDebugShape();
  virtual FPoint GetPosition() const { return {mX, mY}; }
  virtual FPoint GetSize() const { return {mBoxW, mBoxH}; }
  virtual void GetBox(FPoint& offset, FPoint& size) const;
  // Position + box offset, and that + box size.
  virtual void GetRect(FPoint& min, FPoint& max) const;
  // GetPosition + box offset + half the box size, the box taken from GetBox.
  virtual FPoint GetCenter() const;
  // Five points relative to the position: the box corners with the prototype's polygon
  // offsets, mirrored by the flip flags and rotated by the angle.
  virtual void GetPolygon(FPoint (&points)[5]) const;
  virtual void SetPosition(FPoint position);
  virtual void GetWorldBox(FPoint& min, FPoint& max) const;
  // This class's GetWorldBox (the local box at the position) without the virtual call, for
  // callers that know the object is a plain cInstance.
  void PlainWorldBox(FPoint& min, FPoint& max) const {
    min = {mLocalMin.mX + mX, mLocalMin.mY + mY};
    max = {mLocalMax.mX + mX, mLocalMax.mY + mY};
  }
  virtual bool IsInActiveArea();
  virtual void Activate() {}
  virtual void Deactivate() {}
  virtual FPoint GetVelocity() const { return {}; }
  virtual bool IsPlatform() const { return false; }
  // The one way objects act on each other: an amount below 0 is damage, source the hitter,
  // push a velocity change, share 1 from ordinary callers, 0 from a folder passing a hit down.
  // True when the receiver took the hit.
  virtual bool Hit(float /*amount*/, cInstance* /*source*/, FPoint /*push*/, int /*share*/) { return false; }
  virtual std::uint32_t GetLinkId() const { return 0; }

  // The local box (min and max relative to the position) of the box rotated by the angle.
  void UpdateBounds();
  // The image over the box at the object's place: tiled by the prototype's flag, otherwise
  // one quad of the frame, turned by the angle when `rotate` is set. `shift`, when given, moves
  // the four local corners of the untiled quad before the turn (a bending edge). The turn is
  // about the position, or about `pivot` (relative to the position) when given.
  void DrawImage(Image* image, int frame, bool rotate, const FPoint* shift = nullptr,
                 const FPoint* pivot = nullptr) const;
  // The image's first tile repeated over the world rectangle, wrapping where the world
  // coordinates cross a tile's edge (one, two or four quads), with the object's corner colours
  // spread over the rectangle and interpolated at the cuts; `additive` (four words, or null for
  // the object's own) stands in for the additive colours. Mirrored and blended by the
  // prototype's flags, through the layer's parallax.
  void DrawTiled(Image* image, FPoint topLeft, FPoint size, const std::uint32_t* additive) const;
  // The screen corners of the box quad in corner order, with the object's corner and additive
  // colours; `shift` (four offsets or null), the turn and its pivot as DrawImage applies them.
  void ScreenQuad(const FPoint* shift, bool rotate, QuadCorner (&corners)[4], const FPoint* pivot = nullptr) const;
  // The parallax of the layer that draws the object; (1, 1) without one.
  FPoint Parallax() const;
  // The topmost folder above the object; the object itself without a parent.
  cInstance* OutermostAncestor();
  // The offset of GetCenter from the level's camera centre: where sounds of the object play.
  FPoint SoundOffset() const;
  // A sound-table entry played at the object's place.
  void PlaySoundAt(const char* name, float factor);
  // Starts the looped sound when it has none and sets its volume and pan from the place.
  void PlayLoopSoundAt(LoopedSound& sound, float factor);
  // Volume and pan of a playing looped sound from the place.
  void UpdateLoopSoundAt(LoopedSound& sound, float factor);

  bool IsAlive() const { return (mState & kStateAlive) != 0; }
  bool IsAwake() const { return (mState & kStateAwake) != 0; }
  std::uint16_t ProtoFlags() const { return mProto != nullptr ? mProto->mFlags : 0; }
  std::int16_t TypeId() const { return mProto != nullptr ? mProto->mTypeId : kTypeScenery; }

  cInstance* mParent = nullptr;
  // 1-based index of the parent in the level's object list, as the map stores it; 0 none.
  std::int16_t mParentIndex = 0;
  float mX = 0;
  float mY = 0;
  float mBoxX = 0;
  float mBoxY = 0;
  float mBoxW = 0;
  float mBoxH = 0;
  // Degrees about the position.
  float mAngle = 0;
  cLayer* mLayer = nullptr;
  // The level's shared record for scenery, the embedded copy otherwise.
  cProto* mProto = nullptr;
  std::uint16_t mState = 0;
  // Corners top-left, top-right, bottom-right, bottom-left; words 0xAARRGGBB.
  std::uint32_t mCornerColor[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  std::uint32_t mAdditiveColor[4] = {};
  std::int32_t mId;
  // Relative to the position.
  FPoint mLocalMin;
  FPoint mLocalMax;
  // First column, first row, last column, last row in the layer's cell grid.
  std::uint8_t mCellRange[4] = {};
  std::uint16_t mCategory = 0;
  cLevel* mLevel = nullptr;
};

// The periodic sound of an owner object, played at the owner's place.
void UpdatePeriodicSoundAt(PeriodicSound& sound, const cInstance& owner);

}  // namespace Wexo
