#include "game/world/CreateObject.h"

#include <algorithm>
#include <iterator>

#include "game/world/cFolder.h"
#include "game/world/cHero.h"
#include "game/world/cLayer.h"
#include "game/world/cLoseTrigger.h"
#include "game/world/cOmni.h"
#include "game/world/cSecretTrigger.h"
#include "game/world/cWayPoint.h"

namespace Wexo {

namespace {

// Stands for a class that has not registered yet: reads every property through the skip of
// cInstance::Transfer, keeps its prototype's type id and draws the prototype's image.
cInstance* MakePlaceholder() { return new (std::nothrow) cDynamic(); }

struct FactoryEntry {
  std::int16_t type;
  ObjectMaker maker;
};

// Sorted by id. The comment names the class that takes the id's place.
FactoryEntry gFactory[] = {
    {1, &MakeObject<cLayer>},
    {10, &MakeObject<cOmni>},
    {100, &MakeObject<cFolder>},
    {201, &MakePlaceholder},  // cWaterPlane
    {202, &MakePlaceholder},  // cWaterMirror
    {203, &MakePlaceholder},  // cWaterBorder
    {204, &MakePlaceholder},  // cSkewTile
    {205, &MakePlaceholder},  // cWaterfall, registered by the effects
    {206, &MakePlaceholder},  // cSpike
    {207, &MakePlaceholder},  // cTutorial
    {208, &MakePlaceholder},  // cDestroySurface
    {209, &MakePlaceholder},  // cJumpadBack, registered by the objects
    {210, &MakePlaceholder},  // cBlinkLight
    {211, &MakePlaceholder},  // cMapPoint, registered by the world map
    {212, &MakeObject<cSecretTrigger>},
    {213, &MakePlaceholder},   // cCloud
    {214, &MakePlaceholder},   // cEffectSource
    {1001, &MakeObject<cHero>},
    {1101, &MakePlaceholder},  // cElevator
    {1102, &MakePlaceholder},  // cJumpad, registered by the objects
    {1103, &MakePlaceholder},  // cStaticCoin, registered by the objects
    {1104, &MakePlaceholder},  // cCheckpoint, registered by the objects
    {1105, &MakePlaceholder},  // cEntrance, registered by the objects
    {1106, &MakePlaceholder},  // cEntranceFlag, registered by the objects
    {1107, &MakePlaceholder},  // cWarrior, registered by the enemies
    {1108, &MakeObject<cWayPoint>},
    {1109, &MakePlaceholder},  // cStair, registered by the objects
    {1110, &MakePlaceholder},  // cPressUnit
    {1111, &MakePlaceholder},  // cRollingStone, registered by the objects
    {1112, &MakePlaceholder},  // cRollingBarell, registered by the objects
    {1113, &MakePlaceholder},  // cTrap
    {1114, &MakePlaceholder},  // cBullet, registered by the enemies
    {1115, &MakePlaceholder},  // cCannon, registered by the objects
    {1116, &MakePlaceholder},  // cBox
    {1117, &MakePlaceholder},  // cFallSurface
    {1118, &MakePlaceholder},  // cDynamicCoin, registered by the objects
    {1119, &MakePlaceholder},  // cFishWarrior
    {1120, &MakePlaceholder},  // cBubbleSource, registered by the objects
    {1121, &MakePlaceholder},  // cBubble
    {1122, &MakePlaceholder},  // cBombBird
    {1123, &MakePlaceholder},  // cLaunchStone, registered by the objects
    {1124, &MakePlaceholder},  // cMine
    {1125, &MakePlaceholder},  // cMapHero, registered by the world map
    {1126, &MakeObject<cLoseTrigger>},
    {1127, &MakePlaceholder},  // cWaterCaustic
};
static_assert(std::size(gFactory) == 45);

FactoryEntry* Find(std::int16_t type) {
  FactoryEntry* end = std::end(gFactory);
  FactoryEntry* entry = std::lower_bound(std::begin(gFactory), end, type,
                                         [](const FactoryEntry& e, std::int16_t t) { return e.type < t; });
  return entry != end && entry->type == type ? entry : nullptr;
}

}  // namespace

cInstance* CreateObject(std::int16_t type) {
  const FactoryEntry* entry = Find(type);
  return entry != nullptr ? entry->maker() : MakePlaceholder();
}

bool RegisterObjectMaker(std::int16_t type, ObjectMaker maker) {
  FactoryEntry* entry = Find(type);
  if (entry == nullptr || maker == nullptr) return false;
  entry->maker = maker;
  return true;
}

ObjectMaker FindObjectMaker(std::int16_t type) {
  const FactoryEntry* entry = Find(type);
  return entry != nullptr ? entry->maker : nullptr;
}

std::vector<std::int16_t> FactoryTypeIds() {
  std::vector<std::int16_t> ids;
  for (const FactoryEntry& entry : gFactory) ids.push_back(entry.type);
  return ids;
}

std::vector<std::int16_t> PlaceholderTypeIds() {
  std::vector<std::int16_t> ids;
  for (const FactoryEntry& entry : gFactory) {
    if (entry.maker == &MakePlaceholder) ids.push_back(entry.type);
  }
  return ids;
}

}  // namespace Wexo
