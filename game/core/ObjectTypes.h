#pragma once
// The numbers every level class shares: type ids the level itself looks at, the prototype's
// flag word, the object's state word. Two things are called "dynamic" in the level world: a
// cDynamic object owns a copy of its prototype, while the prototype flag below keeps an object
// out of the cell grids. The flag is named for what it does so that the two never mix.

#include <cstdint>

namespace Wexo {

// Type ids the level, the factory, the classes that look at each other and the map tools know
// by number: one name for each.
constexpr std::int16_t kTypeLayer = 1;
constexpr std::int16_t kTypeOmni = 10;
constexpr std::int16_t kTypeFolder = 100;
// Scenery: a plain cInstance sharing its level's prototype; also the default prototype type.
constexpr std::int16_t kTypeScenery = 200;
constexpr std::int16_t kTypeHero = 1001;
constexpr std::int16_t kTypeWaterPlane = 201;
constexpr std::int16_t kTypeSpike = 206;
constexpr std::int16_t kTypeTutorialSign = 207;
constexpr std::int16_t kTypeBreakingSurface = 208;
constexpr std::int16_t kTypeJumpadBack = 209;
constexpr std::int16_t kTypeMapPoint = 211;
constexpr std::int16_t kTypeSecretTrigger = 212;
constexpr std::int16_t kTypeCloud = 213;
constexpr std::int16_t kTypeElevator = 1101;
constexpr std::int16_t kTypeJumpad = 1102;
constexpr std::int16_t kTypeStaticCoin = 1103;
constexpr std::int16_t kTypeCheckpoint = 1104;
constexpr std::int16_t kTypeExitGate = 1105;
constexpr std::int16_t kTypeGateFlag = 1106;
constexpr std::int16_t kTypeWarrior = 1107;
constexpr std::int16_t kTypeWayPoint = 1108;
constexpr std::int16_t kTypeRopePoint = 1109;
constexpr std::int16_t kTypePress = 1110;
constexpr std::int16_t kTypeBoulder = 1111;
constexpr std::int16_t kTypeBarrel = 1112;
constexpr std::int16_t kTypeTrap = 1113;
constexpr std::int16_t kTypeProjectile = 1114;
constexpr std::int16_t kTypeCannon = 1115;
constexpr std::int16_t kTypeBox = 1116;
constexpr std::int16_t kTypeFallPlate = 1117;
constexpr std::int16_t kTypeDynamicCoin = 1118;
constexpr std::int16_t kTypeFish = 1119;
constexpr std::int16_t kTypeBubbleSource = 1120;
constexpr std::int16_t kTypeBubble = 1121;
constexpr std::int16_t kTypeBombBird = 1122;
constexpr std::int16_t kTypeLaunchStone = 1123;
constexpr std::int16_t kTypeMine = 1124;
constexpr std::int16_t kTypeMapHero = 1125;
constexpr std::int16_t kTypeLoseTrigger = 1126;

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
