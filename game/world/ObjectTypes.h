#pragma once
// The numbers every level class shares: type ids the level itself looks at, the prototype's
// flag word, the object's state word. Two things are called "dynamic" in the level world: a
// cDynamic object owns a copy of its prototype, while the prototype flag below keeps an object
// out of the cell grids. The flag is named for what it does so that the two never mix.

#include <cstdint>

namespace Wexo {

// Type ids the level and the factory know by number.
constexpr std::int16_t kTypeLayer = 1;
constexpr std::int16_t kTypeOmni = 10;
constexpr std::int16_t kTypeFolder = 100;
// Scenery: a plain cInstance sharing its level's prototype; also the default prototype type.
constexpr std::int16_t kTypeScenery = 200;
constexpr std::int16_t kTypeHero = 1001;
constexpr std::int16_t kTypeStaticCoin = 1103;
constexpr std::int16_t kTypeWayPoint = 1108;

// Prototype flags (cProto::mFlags).
constexpr std::uint16_t kProtoCollides = 0x0001;
// The map's "dynamic" flag: never filed into a cell grid; in its lists from PrepareGrids on,
// whatever the camera does; deleted when removed after a spawn.
constexpr std::uint16_t kProtoUncelled = 0x0002;
constexpr std::uint16_t kProtoNoImage = 0x0004;
constexpr std::uint16_t kProtoUnit = 0x0008;
constexpr std::uint16_t kProtoAdditive = 0x0010;
constexpr std::uint16_t kProtoCarried20 = 0x0020;
constexpr std::uint16_t kProtoCarried40 = 0x0040;
constexpr std::uint16_t kProtoFlipX = 0x0080;
constexpr std::uint16_t kProtoFlipY = 0x0100;
constexpr std::uint16_t kProtoTiled = 0x0200;
constexpr std::uint16_t kProtoLight1 = 0x0400;
constexpr std::uint16_t kProtoLight2 = 0x0800;
constexpr std::uint16_t kProtoLightChannels = kProtoLight1 | kProtoLight2;
constexpr std::uint16_t kProtoScript = 0x1000;
constexpr std::uint16_t kProtoCarried2000 = 0x2000;
constexpr std::uint16_t kProtoCarried4000 = 0x4000;
constexpr std::uint16_t kProtoEdgeSegments = 0x8000;

// Object state flags (cInstance::mState).
constexpr std::uint16_t kStateAlive = 0x1;
constexpr std::uint16_t kStateAwake = 0x2;
constexpr std::uint16_t kStateDrawn = 0x4;
constexpr std::uint16_t kStateSpawned = 0x8;

}  // namespace Wexo
