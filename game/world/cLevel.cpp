/*
 * Runs a level from its loaded objects to its teardown. PrepareGrids files map objects in the
 * cells of their layer's grid or, when flagged uncelled, passes them straight to AddObject, which
 * fills the layers and the update, script and light lists. Camera moves bring celled objects in
 * through StreamIn and take them out through CullObjects, with the drawn mark recording which are
 * in. Update walks the lists in fixed phases and lets queued spawns join near the end. Objects
 * belong to mObjects, except pooled scenery and spawns still queued.
 */
#include "game/world/cLevel.h"

#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <typeinfo>
#include <utility>

#include "game/core/QuadDrawing.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/CellGrid.h"
#include "game/world/CreateObject.h"
#include "game/world/cContext.h"
#include "game/world/cFolder.h"
#include "game/world/cLayer.h"
#include "graphics/Graphics.h"

namespace Wexo {

namespace {

constexpr const char* kPlayerLayerName = "player";

// Steps from the object up to its topmost folder.
int AncestorCount(const cInstance* object) {
  int count = 0;
  // A chain beyond the limit stops counting at 65, which still exceeds 64, so LinkParents refuses
  // it without a longer walk.
  for (const cInstance* p = object->mParent; p != nullptr && count <= cLevel::kMaxFolderDepth; p = p->mParent) ++count;
  return count;
}

// Levels of children below the object; stops counting past the limit.
int SubtreeHeight(cInstance* object, int budget) {
  cFolder* folder = object->AsFolder();
  if (folder == nullptr || budget <= 0) return 0;
  int height = 0;
  for (cInstance* child : folder->mChildren) {
    // A leaf gives 0 and a folder holding only leaves gives 1. The child is used without a null
    // check, so child lists must have no empty entries.
    const int h = 1 + SubtreeHeight(child, budget - 1);
    if (h > height) height = h;
  }
  return height;
}

// Drops the entries that fail `keep`, keeping the order.
template <typename Keep>
void Filter(PtrArray<cInstance>& list, Keep keep) {
  for (cInstance*& entry : list) {
    if (entry != nullptr && !keep(entry)) entry = nullptr;
  }
  list.Compact();
}

void RemoveAndCompact(PtrArray<cInstance>& list, const cInstance* object) {
  // Compacted at once because AddObject and SubtreeHeight read the entries of such lists without a
  // null check.
  list.Remove(object);
  list.Compact();
}

// The address range of the level's scenery pool, taken once for a walk over every object.
class SceneryPool {
 public:
  explicit SceneryPool(const cLevel& level)
      : mBegin(level.mScenery && level.mSceneryCount > 0 ? &level.mScenery[0] : nullptr),
        mEnd(mBegin != nullptr ? mBegin + level.mSceneryCount : nullptr) {}
  // std::less, as a separately allocated object and the pool are unrelated arrays.
  bool Holds(const cInstance* object) const {
    const std::less<const cInstance*> less;
    return mBegin != nullptr && !less(object, mBegin) && less(object, mEnd);
  }

 private:
  const cInstance* mBegin;
  const cInstance* mEnd;
};

// The particle system of the last level destroyed, of the standard kind: every map load destroys
// its level and makes a new one, which takes this system and re-inits it in place instead of
// allocating and filling its arrays again.
std::atomic<cParticleSystem*> gSpareParticles{nullptr};

void KeepSpareParticles(std::unique_ptr<cParticleSystem> system) {
  const cParticleSystem* kept = system.get();
  // The exact type is compared, so a system of a derived class is not kept and is destroyed with
  // the unique_ptr on return.
  if (kept == nullptr || typeid(*kept) != typeid(cParticleSystem)) return;
  // The exchange hands back the spare kept before, which is deleted here, so at most one waits at
  // a time.
  delete gSpareParticles.exchange(system.release());
}

std::unique_ptr<cParticleSystem> TakeSpareParticles() {
  // Swapping in null moves ownership to the caller, so two levels cannot take the same system.
  return std::unique_ptr<cParticleSystem>(gSpareParticles.exchange(nullptr));
}

}  // namespace

cLevel::cLevel(cContext* owner) : mOwner(owner) {}

cLevel::~cLevel() { Clear(); }

void cLevel::Reset() {
  // Not Clear, which would give the particle system away instead of leaving it for the re-init
  // below.
  ReleaseContents();
  mScreenWidth = 800;
  mScreenHeight = 600;
  mViewMin = {0, 0};
  mViewMax = {800, 600};
  mCameraCenter = {400, 300};
  mSpawnQueue.Reserve(kSpawnQueueCapacity);
  gObjectIdCounter = 0;
  // The level's own system is re-inited in place, which gives the state of a new one without
  // reallocating its arrays on every load; any other kind put there is replaced.
  const cParticleSystem* current = mParticles.get();
  if (current == nullptr || typeid(*current) != typeid(cParticleSystem)) {
    mParticles = TakeSpareParticles();
    // Null when memory runs out; the level then goes on without particles, which is why Update and
    // Draw test the pointer.
    if (mParticles == nullptr) mParticles.reset(new (std::nothrow) cParticleSystem());
  }
  if (mParticles) mParticles->Init(kParticleEmitters, kParticles);
}

void cLevel::Clear() {
  ReleaseContents();
  KeepSpareParticles(std::move(mParticles));
}

void cLevel::FreeSpareParticles() { TakeSpareParticles().reset(); }

void cLevel::ReleaseContents() {
  // Taken while mScenery still stands. Pooled objects are listed in mObjects too, but they are
  // elements of one array and can only be freed together, by the reset further down.
  const SceneryPool pool(*this);
  for (cInstance* object : mObjects) {
    if (object != nullptr && !pool.Holds(object)) delete object;
  }
  // Spawned objects that never joined belong to nobody else.
  for (cInstance* object : mSpawnQueue) delete object;
  for (cLayer* layer : mLayers) delete layer;
  for (CellGrid* grid : mCellGrids) delete grid;
  mObjects.Free();
  mSpawnQueue.Free();
  mLayers.Free();
  mCellGrids.Free();
  // This list and the two after it own nothing; they are only emptied, as their objects have been
  // deleted above or go with the pool.
  mUpdateList.Free();
  mLights.Free();
  mScripts.Free();
  mScenery.reset();
  mSceneryCount = 0;
  mProtos.reset();
  mProtoCount = 0;
  mSegmentGrid.Clear();
}

bool cLevel::IsPooledScenery(const cInstance* object) const { return SceneryPool(*this).Holds(object); }

void cLevel::LinkParents() {
  const int count = mObjects.Count();
  for (int i = 0; i < count; ++i) {
    cInstance* object = mObjects[i];
    if (object == nullptr) continue;
    // Parent indexes count from 1, so 3 names the folder in mObjects[2]; 0 or less means no link.
    const int index = object->mParentIndex;
    if (index < 1 || index > count || mObjects[index - 1] == nullptr) continue;
    cFolder* folder = mObjects[index - 1]->AsFolder();
    if (folder == nullptr) continue;
    // Hostile maps: a folder inside itself would make every walk up or down endless.
    bool cycle = false;
    // The walk starts at the folder itself, so an object naming itself as parent is caught as well
    // as a longer loop.
    for (const cInstance* p = folder; p != nullptr && !cycle; p = p->mParent) cycle = p == object;
    if (cycle) continue;
    // The folder's ancestors, the new link and whatever already hangs below the object must fit in
    // 64 together. A folder with 62 ancestors can take a folder of leaves (62 + 1 + 1 = 64) but
    // not one two levels high. The subtree counts because the object may have received children
    // earlier in this walk.
    if (AncestorCount(folder) + 1 + SubtreeHeight(object, kMaxFolderDepth + 1) > kMaxFolderDepth) continue;
    folder->AddChild(object);
  }
}

void cLevel::PrepareGrids() {
  for (cLayer* layer : mLayers) {
    CellGrid* grid = nullptr;
    for (CellGrid* g : mCellGrids) {
      if (g->Matches(layer->mParallaxX, layer->mParallaxY)) {
        grid = g;
        break;
      }
    }
    if (grid == nullptr) {
      grid = new CellGrid(this, mWidth, mHeight, layer->mParallaxX, layer->mParallaxY);
      mCellGrids.Push(grid);
    }
    layer->mGrid = grid;
  }
  // The first walk gives every object its range and counts it into the cells or the lists; the
  // second, once the cells have their room, files it.
  const SceneryPool pool(*this);
  int updates = 0;
  int lights = 0;
  int scripts = 0;
  for (cInstance* object : mObjects) {
    if (object == nullptr) continue;
    // Read once: the range's byte stores below may alias anything, so the accessors would
    // reload the prototype after them.
    const cProto* proto = object->mProto;
    // An object without a prototype passes for scenery with no flags, so it goes to the cells when
    // its layer has a grid.
    const std::uint16_t flags = proto != nullptr ? proto->mFlags : 0;
    const std::int16_t type = proto != nullptr ? proto->mTypeId : kTypeScenery;
    if (type == kTypeFolder) continue;
    CellGrid* grid = object->mLayer != nullptr ? object->mLayer->mGrid : nullptr;
    if (grid != nullptr) {
      FPoint min;
      FPoint max;
      // The pool holds plain cInstance objects only, whose box needs no virtual call.
      if (pool.Holds(object)) {
        object->PlainWorldBox(min, max);
      } else {
        object->GetWorldBox(min, max);
      }
      grid->RangeOfBox(min, max, object->mCellRange);
    }
    if ((flags & kProtoUncelled) != 0) {
      if ((flags & kProtoUnit) != 0) {
        ++((flags & kProtoScript) != 0 ? scripts : updates);
      } else if (type == kTypeOmni && (flags & kProtoLight2) != 0) {
        ++lights;
      }
    } else if (grid != nullptr) {
      grid->Count(object->mCellRange);
    }
  }
  for (CellGrid* grid : mCellGrids) grid->AllocateEntries();
  // Widened to 64 bits before adding, so a large count plus the spare room cannot overflow an int.
  mUpdateList.Reserve(static_cast<std::int64_t>(mUpdateList.Count()) + updates + kSpareUpdates);
  mLights.Reserve(static_cast<std::int64_t>(mLights.Count()) + lights + kSpareLights);
  mScripts.Reserve(static_cast<std::int64_t>(mScripts.Count()) + scripts + kSpareScripts);
  for (cInstance* object : mObjects) {
    if (object == nullptr) continue;
    // For the cells, these tests must pick the same objects as the first walk counted; one entered
    // uncounted would have no room set aside for it.
    if ((object->ProtoFlags() & kProtoUncelled) != 0) {
      AddObject(object);
    } else if (object->TypeId() != kTypeFolder && object->mLayer != nullptr && object->mLayer->mGrid != nullptr) {
      object->mLayer->mGrid->Enter(object, object->mCellRange);
    }
  }
}

void cLevel::Update() {
  for (int i = 0; i < mUpdateList.Count(); ++i) {
    cInstance* object = mUpdateList[i];
    if (object == nullptr || !object->IsAlive()) continue;
    // The area test goes to the outermost ancestor, so a member outside the area itself still
    // counts as active while that ancestor is inside. Waking acts on the ancestor, falling asleep
    // on the object.
    cInstance* top = object->mParent != nullptr ? object->OutermostAncestor() : object;
    const bool active = top->IsInActiveArea();
    if (active && !object->IsAwake()) {
      top->mState |= kStateAwake;
      top->Activate();
    } else if (!active && object->IsAwake()) {
      // Deactivate runs while the awake flag is still set; the flag is cleared only afterwards.
      object->Deactivate();
      object->mState &= static_cast<std::uint16_t>(~kStateAwake);
    }
    if (object->IsAwake()) {
      object->Update();
      object->PreCollide();
    }
  }
  // Unit pairs wait until every listed unit has had its update, and moves wait until all
  // collisions are done. Merging these walks would let later units collide with bodies that had
  // already moved this tick.
  CollideUnits();
  for (int i = 0; i < mUpdateList.Count(); ++i) {
    cInstance* object = mUpdateList[i];
    // Alive is tested again in each phase, since a unit may have died in an earlier phase of the
    // same tick.
    if (object != nullptr && object->IsAwake() && object->IsAlive()) object->CollideWorld();
  }
  for (int i = 0; i < mUpdateList.Count(); ++i) {
    cInstance* object = mUpdateList[i];
    if (object != nullptr && object->IsAwake() && object->IsAlive()) object->Move();
  }
  // A dead object leaves when it came from the cells or from a spawn; a dead uncelled map
  // object stays in its list, skipped, as it may come back.
  auto leaves = [](const cInstance* object) {
    return (object->ProtoFlags() & kProtoUncelled) == 0 || (object->mState & kStateSpawned) != 0;
  };
  for (int i = 0; i < mScripts.Count(); ++i) {
    cInstance* object = mScripts[i];
    if (object == nullptr) continue;
    if (object->IsAlive()) {
      object->Update();
    } else if (leaves(object)) {
      object->OnRemove();
      RemoveObject(object, (object->mState & kStateSpawned) != 0);
    }
  }
  // Compacted only after the walk: doing it inside would shift the next script into slot i and
  // skip its update.
  mScripts.Compact();
  for (int i = 0; i < mUpdateList.Count(); ++i) {
    cInstance* object = mUpdateList[i];
    if (object == nullptr || object->IsAlive() || !leaves(object)) continue;
    object->OnRemove();
    RemoveObject(object, (object->mState & kStateSpawned) != 0);
  }
  mUpdateList.Compact();
  // The count is read again on each pass, so an object queued by another's Init still joins in
  // this phase. The slot is emptied before Init because ownership leaves the queue here; a pointer
  // left behind would be deleted a second time by ReleaseContents.
  for (int i = 0; i < mSpawnQueue.Count(); ++i) {
    cInstance* object = mSpawnQueue[i];
    mSpawnQueue[i] = nullptr;
    if (object == nullptr) continue;
    object->Init();
    if (object->IsAlive() && mObjects.Push(object) >= 0) {
      AddObject(object);
      continue;
    }
    // Reached when Init left the object dead or mObjects could not grow. Its folder and layer may
    // already point to it, so both links go before the delete.
    if (cFolder* folder = object->mParent != nullptr ? object->mParent->AsFolder() : nullptr) {
      RemoveAndCompact(folder->mChildren, object);
    }
    if (object->mLayer != nullptr) RemoveAndCompact(object->mLayer->mMembers, object);
    delete object;
  }
  mSpawnQueue.Compact();
  if (mParticles) {
    // The offset is the negated view corner: a corner at (100, 50) gives (-100, -50).
    mParticles->mDrawOffsetX = -mViewMin.mX;
    mParticles->mDrawOffsetY = -mViewMin.mY;
    mParticles->Update();
  }
}

void cLevel::Draw(float screenX, float screenY) {
  const float width = static_cast<float>(mScreenWidth);
  const float height = static_cast<float>(mScreenHeight);
  gLevelDrawTransform = {{screenX, screenY}, mCameraCenter, {width, height}, {width / 2, height / 2}};
  for (cLayer* layer : mLayers) {
    // The particles depend on this name: a level without such a layer draws none, and a second
    // layer of the name would draw them again.
    if (!layer->IsNamed(kPlayerLayerName)) {
      layer->Draw();
      continue;
    }
    // The hero in front of what its layer holds and of the particles (dust, bubbles, sparks):
    // a waterfall, a column of bubbles or its own dust never hides it.
    layer->Draw(kTypeHero, false);
    if (mParticles) mParticles->Draw(gLevelGraphics);
    layer->Draw(kTypeHero, true);
  }
}

void cLevel::SetViewCentre(FPoint center) {
  mCameraCenter = center;
  // A centre of (400, 300) on an 800 x 600 screen gives a view from (0, 0) to (800, 600). Nothing
  // is culled or streamed here; SetCamera and SetScreen do that after this call.
  mViewMin = {center.mX - static_cast<float>(mScreenWidth) / 2, center.mY - static_cast<float>(mScreenHeight) / 2};
  mViewMax = {mViewMin.mX + static_cast<float>(mScreenWidth), mViewMin.mY + static_cast<float>(mScreenHeight)};
}

void cLevel::SetCamera(FPoint center) {
  SetViewCentre(center);
  // The grids move first, as both culling and streaming ask them about the new view.
  for (CellGrid* grid : mCellGrids) grid->MoveView(center, mScreenWidth, mScreenHeight);
  CullObjects();
  StreamIn(false);
}

void cLevel::SetScreen(std::int32_t width, std::int32_t height, FPoint center) {
  mScreenWidth = width;
  mScreenHeight = height;
  SetViewCentre(center);
  for (CellGrid* grid : mCellGrids) {
    grid->MoveView(center, mScreenWidth, mScreenHeight);
    grid->ForgetPrevious();
  }
  CullObjects();
  // Streaming every visible cell adds nothing twice, as StreamIn passes over objects already
  // marked drawn.
  StreamIn(true);
}

void cLevel::StreamIn(bool all) {
  for (CellGrid* grid : mCellGrids) {
    grid->ForEachNewlyVisible(all, [this](cInstance* object) {
      // The mark also keeps an object whose range spans several cells from being added once for
      // each of them.
      if (!object->IsAlive() || (object->mState & kStateDrawn) != 0) return;
      AddObject(object);
      object->mState |= kStateDrawn;
    });
  }
}

void cLevel::CullObjects() {
  for (cLayer* layer : mLayers) {
    const CellGrid* grid = layer->mGrid;
    if (grid == nullptr) continue;
    Filter(layer->mMembers, [grid](cInstance* member) {
      // Members without the mark did not come through StreamIn, such as uncelled objects, and are
      // left in place.
      if ((member->mState & kStateDrawn) == 0 || !grid->IsOutsideView(member->mCellRange)) return true;
      // A living, awake unit keeps its place after leaving the view, so it goes on being updated;
      // once asleep or dead it can be dropped by a later cull.
      if ((member->ProtoFlags() & kProtoUnit) != 0 && member->IsAwake() && member->IsAlive()) return true;
      member->mState &= static_cast<std::uint16_t>(~kStateDrawn);
      return false;
    });
  }
  auto listed = [](cInstance* object) {
    // Relies on the marks cleared in the layer walk above, so the lists must be filtered after the
    // layers.
    return (object->ProtoFlags() & kProtoUncelled) != 0 || (object->mState & kStateDrawn) != 0;
  };
  Filter(mUpdateList, listed);
  Filter(mScripts, listed);
  Filter(mLights, listed);
}

bool cLevel::IsBoxInView(FPoint min, FPoint max) const {
  auto axis = [](float boxMin, float boxMax, float viewMin, float viewMax) {
    // In a view from 0 to 800, a box from -10 to 0 is out, one from 790 to 900 is in and one from
    // 800 to 900 is out.
    return boxMin < viewMin ? boxMax > viewMin : boxMin < viewMax;
  };
  return axis(min.mX, max.mX, mViewMin.mX, mViewMax.mX) && axis(min.mY, max.mY, mViewMin.mY, mViewMax.mY);
}

bool cLevel::IsBoxWithinView(FPoint min, FPoint max) const {
  // Edges count as inside: a box exactly as large as the view is within it.
  return min.mX >= mViewMin.mX && max.mX <= mViewMax.mX && min.mY >= mViewMin.mY && max.mY <= mViewMax.mY;
}

cInstance* cLevel::Spawn(std::int16_t type) {
  cInstance* object = CreateObject(type);
  // On a failed queueing the object has already been deleted, so the caller has nothing to free.
  // On success Init comes only in the spawn phase, and the caller can still place the object
  // before that.
  if (object == nullptr || !QueueSpawn(object, type)) return nullptr;
  return object;
}

bool cLevel::QueueSpawn(cInstance* object, std::int16_t type) {
  // Every class the factory builds copies the prototype, so the temporary may go.
  cProto prototype(type);
  object->Setup(this, &prototype);
  // This flag later tells Update to unlink the object from its folder and layer when it dies.
  object->mState |= kStateSpawned;
  if (mSpawnQueue.Push(object) < 0) {
    delete object;
    return false;
  }
  return true;
}

void cLevel::AddObject(cInstance* object) {
  if (cLayer* layer = object->mLayer) {
    const Image* image = object->mProto != nullptr ? object->mProto->mImage : nullptr;
    const Image* image2 = object->mProto != nullptr ? object->mProto->mImage2 : nullptr;
    PtrArray<cInstance>& members = layer->mMembers;
    int index = members.Count();
    bool inRun = false;
    // Finds the run of members with the same image pair and the place by id inside it. With ids 3,
    // 7, 9 in the run, id 8 goes before 9 and id 12 right after 9, where the next run starts. A
    // pair not yet present goes to the end.
    for (int i = 0; i < members.Count(); ++i) {
      const cInstance* member = members[i];
      const bool same = member->mProto != nullptr ? member->mProto->mImage == image && member->mProto->mImage2 == image2
                                                  : image == nullptr && image2 == nullptr;
      if (same) {
        inRun = true;
        if (member->mId > object->mId) {
          index = i;
          break;
        }
      } else if (inRun) {
        index = i;
        break;
      }
    }
    members.Insert(index, object);
  }
  const std::uint16_t flags = object->ProtoFlags();
  if ((flags & kProtoUnit) != 0) {
    ((flags & kProtoScript) != 0 ? mScripts : mUpdateList).Push(object);
  } else if (object->TypeId() == kTypeOmni && (flags & kProtoLight2) != 0) {
    mLights.Push(object);
  }
}

void cLevel::RemoveObject(cInstance* object, bool spawned) {
  const std::uint16_t flags = object->ProtoFlags();
  if ((flags & kProtoUnit) != 0) {
    ((flags & kProtoScript) != 0 ? mScripts : mUpdateList).Remove(object);
  } else if (object->TypeId() == kTypeOmni) {
    mLights.Remove(object);
  }
  // A map object leaves only its update, script or light list; it stays in its folder, its layer
  // and mObjects.
  if (!spawned) return;
  if (cFolder* folder = object->mParent != nullptr ? object->mParent->AsFolder() : nullptr) {
    RemoveAndCompact(folder->mChildren, object);
  }
  object->mParent = nullptr;
  if (object->mLayer != nullptr) RemoveAndCompact(object->mLayer->mMembers, object);
  object->mLayer = nullptr;
  object->mState &= static_cast<std::uint16_t>(~kStateDrawn);
  // Other spawned objects stay in mObjects until ReleaseContents frees them. One deleted here must
  // leave mObjects first, or it would be deleted again there, and the caller must not touch it
  // after this call.
  if (object->TypeId() != kTypeScenery && (flags & kProtoUncelled) != 0) {
    RemoveAndCompact(mObjects, object);
    delete object;
  }
}

void cLevel::ActivateAll() {
  const bool coinsMove = mSettings.MovingCoinCount() != 0;
  for (cInstance* object : mObjects) {
    // Static coins are skipped, not hidden: their alive flag keeps the value it had.
    if (object == nullptr || (coinsMove && object->TypeId() == kTypeStaticCoin)) continue;
    object->mState |= kStateAlive;
  }
}

cInstance* cLevel::FindHero() const {
  for (cInstance* object : mObjects) {
    if (object != nullptr && object->TypeId() == kTypeHero) return object;
  }
  return nullptr;
}

cLayer* cLevel::FindPlayerLayer() const {
  for (cLayer* layer : mLayers) {
    if (layer->IsNamed(kPlayerLayerName)) return layer;
  }
  return nullptr;
}

float cLevel::RandomFloat(float x) {
  if (mOwner == nullptr) return 0;
  // Unsigned arithmetic lets the product wrap, where signed overflow would be undefined. The seed
  // lives in the context, so each call shifts the results of all later ones.
  const std::uint32_t seed = static_cast<std::uint32_t>(mOwner->mRandomSeed) * 214013u + 2531011u;
  mOwner->mRandomSeed = static_cast<std::int32_t>(seed);
  // The signed upper half lies in -32768..32767, hence the range [-x, x). From seed 0 the new seed
  // is 2531011, its upper half 38, and x = 100 gives about 0.116.
  return static_cast<float>(static_cast<std::int32_t>(seed) >> 16) * x / 32768.0f;
}

}  // namespace Wexo
