// The object factory: the class of every type id, the placeholders still standing in, makers
// registered in place of them, and a map holding every id that loads, updates and draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "game/app/LevelObjectClasses.h"
#include "game/effects/cBlinkLight.h"
#include "game/effects/cEffectSource.h"
#include "game/effects/cSkewTile.h"
#include "game/effects/cWaterBorder.h"
#include "game/effects/cWaterCaustic.h"
#include "game/effects/cWaterMirror.h"
#include "game/effects/cWaterPlane.h"
#include "game/effects/cWaterfall.h"
#include "game/enemies/cBombBird.h"
#include "game/enemies/cFishWarrior.h"
#include "game/enemies/cMine.h"
#include "game/enemies/cPressUnit.h"
#include "game/enemies/cSpike.h"
#include "game/enemies/cTrap.h"
#include "game/enemies/cWarrior.h"
#include "game/objects/cBox.h"
#include "game/objects/cBubble.h"
#include "game/objects/cBubbleSource.h"
#include "game/objects/cBullet.h"
#include "game/objects/cCannon.h"
#include "game/objects/cCheckpoint.h"
#include "game/objects/cCloud.h"
#include "game/objects/cDestroySurface.h"
#include "game/objects/cDynamicCoin.h"
#include "game/objects/cElevator.h"
#include "game/objects/cEntrance.h"
#include "game/objects/cEntranceFlag.h"
#include "game/objects/cFallSurface.h"
#include "game/objects/cJumpad.h"
#include "game/objects/cJumpadBack.h"
#include "game/objects/cLaunchStone.h"
#include "game/objects/cRollingBarell.h"
#include "game/objects/cRollingStone.h"
#include "game/objects/cStair.h"
#include "game/objects/cStaticCoin.h"
#include "game/objects/cTutorial.h"
#include "game/screens/map/cMapHero.h"
#include "game/screens/map/cMapPoint.h"
#include "game/world/CreateObject.h"
#include "game/world/cContext.h"
#include "game/world/cFolder.h"
#include "game/world/cHero.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"
#include "game/world/cLoseTrigger.h"
#include "game/world/cOmni.h"
#include "game/world/cSecretTrigger.h"
#include "game/world/cWayPoint.h"
#include "graphics/Graphics.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/ScopedObjectMaker.h"
#include "tests/support/graphics/RecordingImage.h"
#include "tools/mapwriter/MapBuilder.h"

namespace Wexo {
namespace {

// The ids made by a placeholder until their items register their classes. Each item that
// registers a class takes its ids out of this list.
const std::vector<std::int16_t> kPlaceholders = {};

// Every test starts from the same registrations, since the makers are reached through free
// functions and outlast a single test. A test that replaces a maker has to put the old one back,
// or later tests in the process would see it.
class ObjectFactory : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLevelObjectClasses();
    // Registering twice changes nothing.
    RegisterLevelObjectClasses();
  }
};

TEST_F(ObjectFactory, EveryIdGetsItsClassOrAPlaceholder) {
  // One row for each of the 45 factory ids. An id without a row is expected to be a plain
  // cDynamic, so registering a class for a new id without adding its row fails the comparison
  // below.
  const std::map<std::int16_t, std::type_index> classes = {
      {1, typeid(cLayer)},          {10, typeid(cOmni)},          {100, typeid(cFolder)},
      {201, typeid(cWaterPlane)},   {202, typeid(cWaterMirror)},  {203, typeid(cWaterBorder)},
      {204, typeid(cSkewTile)},     {205, typeid(cWaterfall)},    {210, typeid(cBlinkLight)},
      {214, typeid(cEffectSource)}, {1127, typeid(cWaterCaustic)}, {212, typeid(cSecretTrigger)},
      {1103, typeid(cStaticCoin)},   {1104, typeid(cCheckpoint)},  {1105, typeid(cEntrance)},
      {1118, typeid(cDynamicCoin)},
      {1106, typeid(cEntranceFlag)}, {1108, typeid(cWayPoint)},    {1115, typeid(cCannon)},
      {1120, typeid(cBubbleSource)}, {1126, typeid(cLoseTrigger)},  {1001, typeid(cHero)},
      {211, typeid(cMapPoint)},      {1125, typeid(cMapHero)},
      {1107, typeid(cWarrior)},      {1114, typeid(cBullet)},
      {206, typeid(cSpike)},         {1110, typeid(cPressUnit)},   {1113, typeid(cTrap)},
      {1119, typeid(cFishWarrior)},  {1122, typeid(cBombBird)},    {1124, typeid(cMine)},
      {207, typeid(cTutorial)},      {208, typeid(cDestroySurface)}, {213, typeid(cCloud)},
      {1101, typeid(cElevator)},     {1116, typeid(cBox)},           {1117, typeid(cFallSurface)},
      {1121, typeid(cBubble)},
      {209, typeid(cJumpadBack)},
      {1102, typeid(cJumpad)},       {1109, typeid(cStair)},        {1111, typeid(cRollingStone)},
      {1112, typeid(cRollingBarell)}, {1123, typeid(cLaunchStone)},
  };
  std::vector<std::int16_t> ids = FactoryTypeIds();
  ASSERT_EQ(ids.size(), 45u);
  // Added only after the count above is checked. These ids sit beside the known ranges, such as
  // 200 before 201 and 1128 after 1127, and must still give an object: a plain cDynamic.
  for (std::int16_t outside : {0, 200, 1000, 1128, -5}) ids.push_back(outside);
  std::int32_t lastId = 0;
  // The id counter carries on from objects made earlier in the process, so the first object only
  // sets the base and the check starts with the second.
  bool first = true;
  for (std::int16_t type : ids) {
    SCOPED_TRACE("type id " + std::to_string(type));
    std::unique_ptr<cInstance> object(CreateObject(type));
    ASSERT_NE(object, nullptr);
    auto known = classes.find(type);
    const std::type_index want = known != classes.end() ? known->second : std::type_index(typeid(cDynamic));
    // typeid compares the exact class of the object, so a subclass of the wanted class fails too,
    // which a dynamic_cast would let through.
    EXPECT_EQ(std::type_index(typeid(*object)), want);
    // Checkpoints, bonuses and the gate are touched by the hero's category test; a projectile
    // has its own category.
    // Rope points too; rolling items and thrown stones have categories of their own; a press is a
    // moving solid from its construction on; boxes take part in the pair phase; bubbles are what
    // fish and birds touch.
    const bool touched =
        type == 1103 || type == 1104 || type == 1105 || type == 1118 || type == 1109;
    const std::map<std::int16_t, std::uint16_t> categories = {
        {1114, 0x80},   {1110, 0x200},    {1116, cBox::kCategory}, {1121, cBubble::kCategory},
        {1111, 0x10},   {1112, 0x10},     {1123, 0x1000}};
    const auto own = categories.find(type);
    // The touched ids are decided first, then the table, then 0: 1109 expects the checkpoint
    // category, 1110 expects 0x200, and 10, found in neither, expects 0.
    EXPECT_EQ(object->mCategory,
              touched ? cCheckpoint::kCategory : (own != categories.end() ? own->second : 0));
    // Rolling items stay awake for 700 ticks outside the active area.
    const bool rolling = type == 1111 || type == 1112 || type == 1123;
    // Classes not derived from cUnit give null here and skip the block. The values are those left
    // by construction alone, before any setup or map data.
    if (auto* unit = dynamic_cast<cUnit*>(object.get())) {
      EXPECT_EQ(unit->mVelocity.mX, 0);
      EXPECT_EQ(unit->mVelocity.mY, 0);
      EXPECT_EQ(unit->mTicksOutside, 0);
      // An elevator stays awake 500 ticks outside the view from its construction on, rolling
      // items 700.
      EXPECT_EQ(unit->mTickLimit, type == cElevator::kTypeId ? 500 : (rolling ? 700 : 0));
      EXPECT_EQ(unit->mBoundW, 0);
    }
    // Every construction takes the next id.
    if (!first) {
      // This holds only while a maker constructs exactly one instance: a constructor that made a
      // helper object would leave a gap in the ids.
      EXPECT_EQ(object->mId, lastId + 1);
    }
    lastId = object->mId;
    first = false;
  }
  // With the list empty, every factory id must have a registered maker.
  EXPECT_EQ(PlaceholderTypeIds(), kPlaceholders);
}

// A class of the test's own, registered for an id.
class Marked : public cDynamic {};
// Deriving from cDynamic lets Marked stand wherever a placeholder could, while a dynamic_cast to
// Marked still tells the two apart. The caller of the factory owns the result.
cInstance* MakeMarked() { return new Marked(); }

TEST_F(ObjectFactory, RegisteredMakersReachEveryWayObjectsAreMade) {
  // Ids outside the factory's set are refused, although CreateObject still makes an object for
  // them.
  for (std::int16_t outside : {200, 1128, 0}) EXPECT_FALSE(RegisterObjectMaker(outside, &MakeMarked)) << outside;
  // A null maker is refused even for a valid id.
  EXPECT_FALSE(RegisterObjectMaker(1110, nullptr));
  std::unique_ptr<cInstance> original(CreateObject(1110));
  // The class is read from a made object rather than named, so the check at the end holds whatever
  // class 1110 is given.
  const std::type_index before(typeid(*original));
  {
    // The replacement lasts until the closing brace. Declared first in the block, it is destroyed
    // last, after the level and its objects.
    testing::ScopedObjectMaker maker(1110, &MakeMarked);
    std::unique_ptr<cInstance> made(CreateObject(1110));
    EXPECT_NE(dynamic_cast<Marked*>(made.get()), nullptr);
    const std::vector<std::int16_t> placeholders = PlaceholderTypeIds();
    EXPECT_EQ(std::count(placeholders.begin(), placeholders.end(), 1110), 0);

    cContext context;
    cLevel level(&context);
    level.Reset();
    // Spawn is tried on a level that was reset but has loaded no map. Unlike the results of
    // CreateObject, the object is not deleted here.
    EXPECT_NE(dynamic_cast<Marked*>(level.Spawn(1110)), nullptr);

    // The folder must exist before the map is written, because the map is saved and loaded by its
    // bare name.
    testing::ScratchFolder folder("wexo-factory");
    MapBuilder map;
    map.Object(map.Proto(1110));
    ASSERT_TRUE(map.Write("x.map")) << map.Error();
    level.Load("x.map");
    // The same level has already spawned an object, so a count of 1 also shows that nothing of it
    // is left in the list after loading.
    ASSERT_EQ(level.mObjects.Count(), 1);
    EXPECT_NE(dynamic_cast<Marked*>(level.mObjects[0]), nullptr);
  }
  std::unique_ptr<cInstance> restored(CreateObject(1110));
  // The id's own class comes back.
  EXPECT_EQ(std::type_index(typeid(*restored)), before);
}

TEST_F(ObjectFactory, AMapOfEveryIdLoadsUpdatesAndDraws) {
  testing::ScratchFolder folder("wexo-factory");
  MapBuilder map;
  // These references are used after more layers, prototypes and objects are added, so the builder
  // has to keep its elements at fixed addresses.
  MapLayerBuilder& back = map.Layer("back").Parallax(0.5f, 0.5f);
  MapLayerBuilder& player = map.Layer("player");
  // The order of the Object calls matters: this folder becomes object 0 and the rope object 1,
  // which is how the rope is found after loading.
  MapObjectBuilder& group = map.Object(map.Proto(100)).Position(0, 0);
  MapObjectBuilder& rope = map.Object(map.Proto(100).Flags(kProtoUncelled)).Prop(48, MapValue::Integer(MapKind::kU8, 3));
  // The links are written out of order on purpose for the child order check below.
  for (std::uint32_t link : {2u, 1u, 3u}) {
    map.Object(map.Proto(1108).Flags(kProtoUnit))
        .Position(static_cast<float>(link) * 20, 0)
        .Box(-4, -4, 8, 8)
        .Prop(99, MapValue::Integer(MapKind::kU32, link))
        .Parent(rope)
        .Layer(player);
  }
  int placed = 0;
  for (std::int16_t type : FactoryTypeIds()) {
    // Layers come from the Layer calls, and ids 100 and 1108 are already placed above. That leaves
    // 42 of the 45 ids.
    if (type == 1 || type == 100 || type == 1108) continue;
    // No such image is written to the folder, so loading must cope without it. The differing steps
    // of 3, 2 and 4 mix flags, layers and parents: item 0 is a unit in the group, item 4 is in the
    // group without the flag.
    MapProtoBuilder& proto = map.Proto(type).Image("missing.tga").Flags(placed % 3 == 0 ? kProtoUnit : 0);
    // The items run from x -800 to 840 in steps of 40; with boxes 20 wide, they start 20 apart.
    MapObjectBuilder& object = map.Object(proto).Position(static_cast<float>(placed * 40 - 800), 50).Box(-10, -10, 20, 20);
    object.Layer(placed % 2 == 0 ? player : back);
    if (placed % 4 == 0) object.Parent(group);
    ++placed;
  }
  ASSERT_TRUE(map.Write("every.map")) << map.Error();

  cContext context;
  cLevel level(&context);
  level.Load("every.map");
  // Two folders, three rope points and 42 items make 47. Layers are counted in their own list,
  // which is why id 1 is left out of the search below.
  ASSERT_EQ(level.mObjects.Count(), 2 + 3 + placed);
  ASSERT_EQ(level.mLayers.Count(), 2);
  std::vector<std::int16_t> types;
  for (cInstance* object : level.mObjects) types.push_back(object->TypeId());
  for (std::int16_t type : FactoryTypeIds()) {
    if (type != 1) {
      EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
    }
  }
  cFolder* ropeFolder = level.mObjects[1]->AsFolder();
  ASSERT_NE(ropeFolder, nullptr);
  ASSERT_EQ(ropeFolder->mChildren.Count(), 3);
  // Link 2 was written first, so file order would give 2 here: the children must be ordered by
  // link.
  EXPECT_EQ(ropeFolder->mChildren[0]->GetLinkId(), 1u);

  testing::RecordingImage image(800, 600);
  Graphics graphics(&image);
  // The global points at a local, so it is set before anything updates or draws and cleared before
  // the local goes. An ASSERT between the two would return early and leave it dangling.
  gLevelGraphics = &graphics;
  level.ActivateAll();
  level.SetScreen(800, 600, {0, 0});
  for (int tick = 0; tick < 10; ++tick) {
    // The camera moves from x 0 to 270 over the ten ticks, so the view shifts while the objects
    // update.
    level.SetCamera({static_cast<float>(tick * 30), 0});
    level.Update();
  }
  // The picture is not compared; the test is that every class gets through activation, updates and
  // drawing.
  level.Draw(0, 0);
  gLevelGraphics = nullptr;
}

}  // namespace
}  // namespace Wexo
