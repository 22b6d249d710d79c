/*
 * Counts strikes on a piece and lets its crack grow toward a target that each strike raises. Hit
 * only sets the target; Update closes the gap tick by tick and, once the last crack is complete,
 * removes every child of the parent folder. That folder is thus both the way a strike spreads and
 * the extent of the collapse.
 */
#include "game/objects/cDestroySurface.h"

#include "game/objects/ObjectImages.h"
#include "game/world/cFolder.h"
#include "game/world/cLevel.h"
#include "graphics/Image.h"

namespace Wexo {

namespace {

constexpr std::int32_t kCrackStep = 10;

}  // namespace

void cDestroySurface::Init() {
  cInstance::Init();
  mCrackImage = CachedObjectImage("DATA\\OBJECTS\\CRACK\\crack.tga");
  if (mCrackImage != nullptr) mCrackImage->SetRows(kCrackCells);
  mHitsLeft = kStrikes;
  mCrackProgress = 0;
  mCrackTarget = 0;
}

bool cDestroySurface::Hit(float amount, cInstance* source, FPoint push, int share) {
  if (share != 0 && mParent != nullptr) {
    // The level's parent links never close a cycle, so the walk up ends.
    OutermostAncestor()->Hit(amount, source, push, 1);
    PlaySoundAt("BREAK_SURFACE", 1.0f);
    return false;
  }
  --mHitsLeft;
  // Integer steps of a third: 2 strikes left give 167, 1 gives 334, 0 gives 500.
  mCrackTarget = kCrackFull - mHitsLeft * kCrackFull / kStrikes;
  return false;
}

void cDestroySurface::Update() {
  if (mCrackTarget > mCrackProgress) {
    mCrackProgress += kCrackStep;
    return;
  }
  // Reached only on a tick without growth, so the full crack is seen before the group vanishes.
  if (mHitsLeft > 0 || mCrackTarget < kCrackFull || mCrackProgress < kCrackFull || mParent == nullptr) return;
  cFolder* folder = mParent->AsFolder();
  if (folder == nullptr) return;
  for (int i = 0; i < folder->mChildren.Count(); ++i) {
    cInstance* child = folder->mChildren[i];
    if ((child->ProtoFlags() & kProtoEdgeSegments) != 0 && mLevel != nullptr) {
      mLevel->mSegmentGrid.DisableSegmentsOf(*child);
    }
    child->mState = static_cast<std::uint16_t>(child->mState & ~kStateAlive);
  }
  PlaySoundAt("DESTROY_SURFACE", 1.0f);
}

int cDestroySurface::CrackCell() const {
  // A full crack would compute cell 9, one past the last, so it is capped at 8; a progress of 170
  // shows cell 3.
  if (mCrackProgress >= kCrackFull) return kCrackCells - 1;
  return mCrackProgress * kCrackCells / kCrackFull;
}

void cDestroySurface::Draw() {
  cInstance::Draw();
  if ((ProtoFlags() & kProtoCarried40) == 0 || mCrackImage == nullptr) return;
  DrawImage(mCrackImage, CrackCell(), true);
}

}  // namespace Wexo
