#pragma once
// One loaded level: settings, prototypes, objects, layers, the lists the update walks, the
// spawn queue, the view and its streaming cell grids, the collision segments and the level's
// particle system. It runs one tick in fixed phases and draws its layers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/core/PtrArray.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cInstance.h"
#include "graphics/Point.h"

namespace Wexo {

class CellGrid;
class cContext;
class cKinematic;
class cLayer;
class cParticleSystem;

// The 64-byte settings block of a map, kept as read, with named views of the fields used.
struct LevelSettings {
  static constexpr int kSize = 64;
  // Flag bits of byte 0.
  static constexpr std::uint8_t kWaterBelowLine = 0x01;
  static constexpr std::uint8_t kWater = 0x02;
  static constexpr std::uint8_t kDeadlyGround = 0x04;
  static constexpr std::uint8_t kCameraFloor = 0x08;

  std::uint8_t Flags() const { return mBytes[0]; }
  bool AllCoins() const { return mBytes[1] != 0; }
  std::uint16_t TimeLimit() const { return static_cast<std::uint16_t>(mBytes[2] | mBytes[3] << 8); }
  std::uint8_t CoinLife() const { return mBytes[4]; }
  std::uint8_t MovingCoinCount() const { return mBytes[5]; }

  std::uint8_t mBytes[kSize] = {kWaterBelowLine};
};

class cLevel {
 public:
  static constexpr int kHeaderSize = 128;
  // Room kept in the lists for objects that come during play.
  static constexpr int kSpareObjects = 1000;
  static constexpr int kSpareUpdates = 1500;
  static constexpr int kSpareLights = 20;
  static constexpr int kSpareScripts = 100;
  static constexpr int kSpawnQueueCapacity = 32;
  static constexpr int kParticleEmitters = 250;
  static constexpr int kParticles = 5000;

  // Empty, settings flags 0x01, no particle system; Reset before use.
  explicit cLevel(cContext* owner);
  ~cLevel();
  cLevel(const cLevel&) = delete;
  cLevel& operator=(const cLevel&) = delete;

  // Clear, screen 800 x 600 around (400, 300), an empty spawn queue, the object id counter
  // back to 0, a particle system as Init leaves a new one.
  void Reset();
  // Deletes the particle system a destroyed level left for the next one; the next level then
  // makes its own.
  static void FreeSpareParticles();
  // Deletes every object (the scenery pool as one array), queued spawn, layer, grid,
  // prototype and wall; empties every list. The level lets its particle system go (the next
  // level made takes it over).
  void Clear();
  // The longest map file read: far beyond the largest level the tools write, and more than a
  // level's objects could fill. A longer file is damaged, and nothing past this is read of it.
  static constexpr std::int32_t kLargestMapFile = 64 * 1024 * 1024;
  // What a level is loaded for. kPlay: the level screen and the level runner, where the hero
  // must have ground to stand on. kAny: the world map and every other use, which takes a level
  // without walls, as a map without a wall cache has.
  enum class LoadFor { kAny, kPlay };
  // Reads the map file into the level: reset, settings, prototypes, objects, layers, parent
  // links, Init of every object, then the walls from the ".wrf" beside it and the cell grids.
  // A file it cannot take leaves an empty level, grids still built. A missing file, or one
  // that is no map at all, is taken as an empty level; false when the level is refused: the
  // map breaks its format after the magic (a cut file, say), is longer than kLargestMapFile, or
  // its ".wrf" is missing or damaged (SegmentGrid::Build), or, loaded for play, the level holds
  // the hero and its ".wrf" no wall of any length.
  // `refused` then names the file at fault, as the game names it, and Refusal() says what is
  // wrong with it; loaded for play, the hero needs some wall under its start too, above the
  // level's bottom edge.
  bool Load(const char* path, std::string* refused = nullptr, LoadFor use = LoadFor::kAny);
  // What is wrong with the file the last Load refused, as a message ends ("is damaged", ...);
  // null after a Load that took its level.
  const char* Refusal() const { return mRefusal; }
  // The body of a map, from the stream's position. False when the file breaks a rule the
  // reader will not take; the level then holds part of the file and must be reset.
  bool ParseMap(cStream& stream);
  // Adds every object with a parent index to that folder. A link that would close a cycle or
  // make a chain deeper than kMaxFolderDepth is refused.
  void LinkParents();
  static constexpr int kMaxFolderDepth = 64;
  // Makes the cell grids, files the static objects and fills the lists with the others.
  void PrepareGrids();
  // One tick: activation and units, unit collisions, world collision, moves, scripts,
  // removals, spawns, particles.
  void Update();
  // The layers in order at the screen offset, the particles right after the layer "player".
  void Draw(float screenX, float screenY);
  // Moves the view and streams the cells that came into view.
  void SetCamera(FPoint center);
  // Sets the screen size, then streams every visible cell in.
  void SetScreen(std::int32_t width, std::int32_t height, FPoint center);
  void SetViewCentre(FPoint center);
  // Overlap with the view; touching at an edge is not overlap.
  bool IsBoxInView(FPoint min, FPoint max) const;
  // The whole box inside the view.
  bool IsBoxWithinView(FPoint min, FPoint max) const;
  // A new object of the type with a default prototype of that type, queued to join the level
  // in this tick's spawn phase; null when the factory gives none.
  cInstance* Spawn(std::int16_t type);
  // Spawn's second half for an object already built: Setup with a default prototype of the
  // type, the spawned flag, the queue. False (the object deleted) when the queue cannot grow.
  bool QueueSpawn(cInstance* object, std::int16_t type);
  // Into its layer's member list (grouped by image pair, id order inside) and its list.
  void AddObject(cInstance* object);
  // Out of its list; when spawned, out of its folder and layer too, and deleted when its
  // prototype keeps it out of the cells.
  void RemoveObject(cInstance* object, bool spawned);
  // Alive flag on every map object (static coins stay hidden while coins move).
  void ActivateAll();
  cInstance* FindHero() const;
  // The level's bottom edge (the level is centred on its origin): a hero whose body's top
  // passes below it is lost, so the ground under the hero's start must reach above it.
  float BottomEdge() const { return static_cast<float>(mHeight) / 2; }
  // Appends every static coin to the list in ascending coin order, a coin after those of equal
  // order.
  void PrepareMovingCoins(PtrArray<cInstance>& places);
  cLayer* FindPlayerLayer() const;
  // Unit-against-unit phase.
  void CollideUnits();
  // Drops drawn static objects whose cells left the view, then list entries no longer drawn.
  void CullObjects();
  // [-x, x) from the context's seed.
  float RandomFloat(float x);

  bool IsPooledScenery(const cInstance* object) const;

  char mHeader[kHeaderSize] = {};
  std::int32_t mWidth = 0;
  std::int32_t mHeight = 0;
  std::unique_ptr<cProto[]> mProtos;
  std::int32_t mProtoCount = 0;
  std::unique_ptr<cInstance[]> mScenery;
  std::int32_t mSceneryCount = 0;
  // Owns every object except the pooled scenery.
  PtrArray<cInstance> mObjects;
  PtrArray<cInstance> mUpdateList;
  // Owned.
  PtrArray<cLayer> mLayers;
  PtrArray<cInstance> mSpawnQueue;
  PtrArray<cInstance> mLights;
  PtrArray<cInstance> mScripts;
  std::int32_t mScreenWidth = 800;
  std::int32_t mScreenHeight = 600;
  FPoint mViewMin{0, 0};
  FPoint mViewMax{800, 600};
  FPoint mCameraCenter{400, 300};
  SegmentGrid mSegmentGrid;
  // Owned.
  PtrArray<CellGrid> mCellGrids;
  cContext* mOwner = nullptr;
  std::unique_ptr<cParticleSystem> mParticles;
  LevelSettings mSettings;

 private:
  const char* mRefusal = nullptr;
  // The unit-against-unit phase's view of the update list: each entry's AsKinematic, and the
  // indices of the kinematic entries in list order. Kept between ticks for their capacity.
  std::vector<cKinematic*> mPairBodies;
  std::vector<int> mPairBodyIndices;
  // Clear without the particle system.
  void ReleaseContents();
  // Adds the alive, undrawn objects of the cells that came into view (with `all`, of every
  // visible cell) and marks them drawn.
  void StreamIn(bool all);
};

}  // namespace Wexo
