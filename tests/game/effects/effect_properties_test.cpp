// The effect objects' map properties: the 16- and 32-bit primitives in text form as the tags
// use them, a map with one object of each effect type loaded into the right classes with every
// value, the same values through the text form, and a map cut inside a value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/AtomicFile.h"
#include "game/effects/EffectClasses.h"
#include "game/effects/cBlinkLight.h"
#include "game/effects/cEffectSource.h"
#include "game/effects/cSkewTile.h"
#include "game/effects/cWaterBorder.h"
#include "game/effects/cWaterCaustic.h"
#include "game/effects/cWaterMirror.h"
#include "game/effects/cWaterPlane.h"
#include "game/effects/cWaterfall.h"
#include "game/world/CreateObject.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "graphics/Trig.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/ScratchFolder.h"
#include "tools/mapwriter/MapBuilder.h"
#include "tools/mapwriter/LevelGenerator.h"
#include "tools/mapwriter/MapText.h"

namespace Wexo {
namespace {

// One text value read by an object's tag, the number it stores and the bytes it consumed.
struct TextCase {
  // Names the case in the failure trace.
  const char* what;
  // Type id handed to CreateObject; the class it yields decides which field Stored reads.
  std::int16_t type;
  std::int16_t tag;
  const char* text;
  // Expected number after parsing. It is 64 bits wide so that signed and unsigned fields of up to
  // 32 bits can all be compared without changing value.
  std::int64_t value;
};

// Finds the field behind a tag by the object's dynamic class. Just the swaying tile needs the tag
// itself, to tell its two periods apart; for the light, tag 147 lands in the first amplitude. A
// class not handled here gives -1, so a new case of another type needs its own branch.
std::int64_t Stored(cInstance& object, std::int16_t tag) {
  if (auto* light = dynamic_cast<cBlinkLight*>(&object)) return light->mAmplitude[0];
  if (auto* caustic = dynamic_cast<cWaterCaustic*>(&object)) return caustic->mAmplitude;
  if (auto* fall = dynamic_cast<cWaterfall*>(&object)) return fall->mPeriod;
  if (auto* tile = dynamic_cast<cSkewTile*>(&object)) return tag == 80 ? tile->mSwayPeriodX : tile->mSwayPeriodY;
  return -1;
}

// Two rules meet here. Text is first read as a signed 32-bit number that stops at its limits, then
// a 16-bit field keeps the low 16 bits. So 4294967296 becomes 2147483647, whose low half is 65535,
// while 70000 fits in 32 bits and leaves 70000 - 65536 = 4464. A leading 0x means hexadecimal and
// a leading 0 octal, so "010" is 8.
TEST(EffectProperties, TextNumbersSaturateAndWrapAsOnThe32BitPlatform) {
  RegisterEffectClasses();
  const TextCase cases[] = {
      {"s32 beyond 2^32", 210, 147, "4294967296", 2147483647},
      {"s32 below the range", 210, 147, "-4294967296", -2147483647 - 1},
      {"s32 hexadecimal", 210, 147, "0x10", 16},
      {"s32 octal", 210, 147, "010", 8},
      {"u16 beyond 2^32", 1127, 54, "4294967296", 65535},
      {"u16 keeps the low bits", 1127, 54, "70000", 4464},
      {"u16 hexadecimal", 1127, 54, "0x10", 16},
      {"u16 of the waterfall", 205, 95, "70000", 4464},
      {"s16 keeps the low bits", 204, 80, "70000", 4464},
      {"s16 negative", 204, 81, "-5", -5},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<cInstance> object(CreateObject(c.type));
    // A second number follows so that the read has to stop by itself. The position check below
    // then shows that it ended right after the first number, with the space still unread.
    const std::string text = std::string(c.text) + " 99";
    cStream stream(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::int32_t>(text.size()));
    // The first flag selects reading (false writes) and the second the text form. The result tells
    // whether the object knows the tag.
    ASSERT_TRUE(object->Transfer(c.tag, true, true, stream, 0));
    EXPECT_FALSE(stream.Failed());
    EXPECT_EQ(Stored(*object, c.tag), c.value);
    EXPECT_EQ(stream.Position(), static_cast<std::int32_t>(std::strlen(c.text)));

    // Written back: the decimal text, an uncounted NUL, the position past the number.
    cStream out(4);
    object->Transfer(c.tag, false, true, out, 0);
    const std::string written(reinterpret_cast<const char*>(out.Data()), static_cast<std::size_t>(out.Position()));
    // The value survives, not its spelling: "0x10" comes back as "16" and an out-of-range number
    // as the limit it was held to.
    EXPECT_EQ(written, std::to_string(c.value));
    EXPECT_EQ(out.Data()[out.Position()], 0);
  }
}

// One tagged value of a map object.
struct TagValue {
  std::int16_t tag;
  MapValue value;
};

// One row per effect type: the id written to the map, the class it must load as, the properties to
// write and a check of the resulting fields. The class is kept as a type_index because a type_info
// cannot be copied into a row.
struct TypeCase {
  std::int16_t type;
  std::type_index cls;
  std::vector<TagValue> tags;
  // Casts without testing, so it must be handed an object of this row's class.
  std::function<void(cInstance&)> check;
};

// The kind has to match what the type expects for that tag, since the same tag can differ in
// width: tag 95 is 16 bits for the waterfall and 32 bits for the caustic.
MapValue I(MapKind kind, std::int64_t v) { return MapValue::Integer(kind, v); }
MapValue F(float v) { return MapValue::Real(MapKind::kFloat, v); }

// The order of the rows matters: the map is built from them in sequence and object k of the loaded
// level is compared with row k. Most reals are values a float holds exactly, such as 0.25 or 1.5,
// which is why the checks can use plain equality.
std::vector<TypeCase> EveryEffect() {
  return {
      {201, typeid(cWaterPlane), {{72, F(0.5f)}},
       [](cInstance& o) { EXPECT_EQ(static_cast<cWaterPlane&>(o).mDepth, 0.5f); }},
      {202, typeid(cWaterMirror), {{72, F(0.25f)}},
       [](cInstance& o) { EXPECT_EQ(static_cast<cWaterMirror&>(o).mDepth, 0.25f); }},
      {203, typeid(cWaterBorder), {}, [](cInstance&) {}},
      {204, typeid(cSkewTile),
       {{79, I(MapKind::kU8, 3)}, {80, I(MapKind::kS16, -300)}, {81, I(MapKind::kS16, 200)}, {82, F(1)},
        {83, F(2)}, {84, F(3)}, {85, F(4)}, {86, F(5)}, {87, F(6)}, {88, F(7)}, {89, F(8)}, {90, F(0.5f)}},
       [](cInstance& o) {
         auto& t = static_cast<cSkewTile&>(o);
         EXPECT_EQ(t.mSide, 3);
         EXPECT_EQ(t.mSwayPeriodX, -300);
         EXPECT_EQ(t.mSwayPeriodY, 200);
         // Listed in tag order, so index k belongs to tag 82 + k; a failure at k = 4 points to tag
         // 86, the push factor.
         const float got[] = {t.mSwayAmplitudeX, t.mSwayAmplitudeY, t.mBendLimitX, t.mBendLimitY, t.mPushFactor,
                              t.mPushBias,       t.mStiffness,      t.mGain,       t.mDamping};
         const float want[] = {1, 2, 3, 4, 5, 6, 7, 8, 0.5f};
         for (int k = 0; k < 9; ++k) EXPECT_EQ(got[k], want[k]) << k;
       }},
      {205, typeid(cWaterfall),
       {{92, F(90)}, {93, F(2)}, {94, F(3)}, {95, I(MapKind::kU16, 0xBEEF)}, {96, I(MapKind::kU8, 128)}},
       [](cInstance& o) {
         auto& w = static_cast<cWaterfall&>(o);
         // The map holds degrees and the object radians: 90 becomes half of pi, hence the
         // comparison with float tolerance.
         EXPECT_FLOAT_EQ(w.mFlowAngle, 1.5707964f);
         EXPECT_EQ(w.mRepeatX, 2);
         EXPECT_EQ(w.mRepeatY, 3);
         // Above 32767, so a signed read would show. MapCutInsideAValueFailsToLoad searches for
         // the bytes of this very value and must change along with it.
         EXPECT_EQ(w.mPeriod, 0xBEEF);
         EXPECT_EQ(w.mAlpha, 128);
       }},
      {210, typeid(cBlinkLight),
       {{53, I(MapKind::kU32, 4000000000)}, {147, I(MapKind::kS32, -1)}, {148, I(MapKind::kS32, 2)},
        {149, I(MapKind::kS32, -3)}, {150, I(MapKind::kS32, 4)}, {151, I(MapKind::kS32, 5)},
        {152, I(MapKind::kS32, -6)}, {153, I(MapKind::kS32, 2147483647)}, {155, I(MapKind::kU32, 1000)},
        {156, I(MapKind::kU8, 200)}},
       [](cInstance& o) {
         auto& l = static_cast<cBlinkLight&>(o);
         // Beyond the signed 32-bit range, so the phase has to be handled as unsigned.
         EXPECT_EQ(l.mPhase, 4000000000u);
         // Tags 147 to 150 fill the four amplitudes and 151 to 153 the additive ones, so tag 152
         // is additive index 1. The checks sample both arrays, including a negative value and the
         // largest signed one.
         EXPECT_EQ(l.mAmplitude[0], -1);
         EXPECT_EQ(l.mAmplitude[3], 4);
         EXPECT_EQ(l.mAdditiveAmplitude[1], -6);
         EXPECT_EQ(l.mAdditiveAmplitude[2], 2147483647);
         EXPECT_EQ(l.mPeriod, 1000u);
         EXPECT_EQ(l.mDim, 200);
       }},
      {214, typeid(cEffectSource), {{145, I(MapKind::kU8, 0)}},
       [](cInstance& o) { EXPECT_EQ(static_cast<cEffectSource&>(o).mOff, 0); }},
      {1127, typeid(cWaterCaustic),
       {{53, I(MapKind::kU32, 40)}, {54, I(MapKind::kU16, 10)}, {93, F(1.5f)}, {94, F(0.5f)}, {95, I(MapKind::kU32, 1000)}},
       [](cInstance& o) {
         auto& c = static_cast<cWaterCaustic&>(o);
         // Tag 53 shows up in two fields: the start phase is kept and the running clock begins at
         // it.
         EXPECT_EQ(c.mStartPhase, 40u);
         EXPECT_EQ(c.mClock, 40u);
         EXPECT_EQ(c.mAmplitude, 10);
         EXPECT_EQ(c.mScaleX, 1.5f);
         EXPECT_EQ(c.mScaleY, 0.5f);
         EXPECT_EQ(c.mPeriod, 1000u);
       }},
  };
}

// The map of every effect, each object with its tags in binary form.
void EveryEffectMap(const std::vector<TypeCase>& cases, MapBuilder& map) {
  MapLayerBuilder& layer = map.Layer("player");
  float x = 0;
  for (const TypeCase& c : cases) {
    // Each object gets a prototype of its own. The boxes are 64 wide and placed 100 apart, so
    // neighbours do not overlap.
    MapObjectBuilder& object = map.Object(map.Proto(c.type)).Position(x, 100).Box(0, 0, 64, 32).Layer(layer);
    for (const TagValue& t : c.tags) object.Prop(t.tag, t.value);
    x += 100;
  }
}

// Members are destroyed in reverse order, so the context goes first and the globals are reset
// last. Levels are locals of the tests and end before the context they point to.
class EffectMap : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to precede any load or CreateObject call for the effect types.
    RegisterEffectClasses();
    InitTrigTables();
  }
  wexo_game_test::GameGlobalsReset globals;
  testing::ScratchFolder folder{"wexo-effects"};
  cContext context;
};

TEST_F(EffectMap, EveryEffectLoadsIntoItsClassWithItsValues) {
  const std::vector<TypeCase> cases = EveryEffect();
  MapBuilder map;
  EveryEffectMap(cases, map);
  ASSERT_TRUE(map.Write("effects.map")) << map.Error();
  cLevel level(&context);
  level.Load("effects.map");
  // Fatal on a mismatch, because the loop below indexes the level's objects by row number.
  ASSERT_EQ(level.mObjects.Count(), static_cast<int>(cases.size()));
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const TypeCase& c = cases[k];
    SCOPED_TRACE(c.type);
    cInstance& object = *level.mObjects[static_cast<int>(k)];
    EXPECT_EQ(std::type_index(typeid(object)), c.cls);
    c.check(object);

    // Each value written as text reads back into a new object as the same text.
    std::unique_ptr<cInstance> copy(CreateObject(c.type));
    // Comparing text with text covers all tags without naming fields. It also runs conversions
    // both ways: the waterfall's angle goes from radians to degrees, back to radians and to
    // degrees again, and must print the same.
    for (const TagValue& t : c.tags) {
      cStream first(8);
      ASSERT_TRUE(object.Transfer(t.tag, false, true, first, 0));
      // Limited to the bytes written, without the NUL after them, so the number ends where the
      // data ends.
      cStream in(first.Data(), first.Position());
      ASSERT_TRUE(copy->Transfer(t.tag, true, true, in, 0));
      EXPECT_EQ(in.Position(), first.Position()) << t.tag;
      cStream second(8);
      copy->Transfer(t.tag, false, true, second, 0);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.Data()), static_cast<std::size_t>(first.Position())),
                std::string(reinterpret_cast<const char*>(second.Data()), static_cast<std::size_t>(second.Position())))
          << t.tag;
    }
  }
}

TEST_F(EffectMap, MapCutInsideAValueFailsToLoad) {
  const std::vector<TypeCase> cases = EveryEffect();
  MapBuilder map;
  EveryEffectMap(cases, map);
  std::vector<std::uint8_t> bytes = map.Bytes();
  ASSERT_FALSE(bytes.empty()) << map.Error();
  // The waterfall's tag-95 record: tag, code 5, then the two value bytes.
  const std::uint8_t record[] = {95, 0, 5, 0xEF, 0xBE};
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin(record), std::end(record));
  // Without a match the erase below would start past the end of the bytes.
  ASSERT_NE(at, bytes.end());
  // Keeps the two tag bytes, the code and the low value byte 0xEF; the high byte 0xBE and all that
  // follows are dropped.
  bytes.erase(at + 4, bytes.end());
  ASSERT_TRUE(WriteWholeFile("cut.map", bytes));
  cLevel level(&context);
  level.Load("cut.map");
  // No object at all may remain, not just the one whose value was cut.
  EXPECT_EQ(level.mObjects.Count(), 0);
}

TEST_F(EffectMap, NamedPropertiesInTextAndCode) {
  const char* description =
      "map width=2000 height=1000\n"
      "proto water type=201\n"
      "proto fall type=205\n"
      "proto light type=210\n"
      "layer player\n"
      "object a proto=water x=0 y=0 depth=0.5 layer=player\n"
      "object b proto=fall x=100 y=0 period=0x10 flow_angle=180 alpha=7 layer=player\n"
      "object c proto=light x=200 y=0 pulse_red=-5 period=1000 dim=9 layer=player\n";
  MapBuilder map;
  int line = 0;
  std::string error;
  ASSERT_TRUE(ParseMapText(description, map, line, error)) << line << ": " << error;
  // Added after the three objects from the text, so it loads as index 3. It is given neither a
  // position nor a layer and still counts as an object.
  map.Object(map.Proto(1127)).Effect("amplitude", 12).Effect("scale_x", 0.75);
  ASSERT_TRUE(map.Write("named.map")) << map.Error();
  cLevel level(&context);
  level.Load("named.map");
  ASSERT_EQ(level.mObjects.Count(), 4);
  // The casts rely on the objects loading in the order they were described: a, b, c, then the one
  // added in code.
  EXPECT_EQ(static_cast<cWaterPlane*>(level.mObjects[0])->mDepth, 0.5f);
  auto* fall = static_cast<cWaterfall*>(level.mObjects[1]);
  EXPECT_EQ(fall->mPeriod, 16);
  EXPECT_EQ(fall->mAlpha, 7);
  auto* light = static_cast<cBlinkLight*>(level.mObjects[2]);
  EXPECT_EQ(light->mAmplitude[0], -5);
  EXPECT_EQ(light->mPeriod, 1000u);
  EXPECT_EQ(light->mDim, 9);
  auto* caustic = static_cast<cWaterCaustic*>(level.mObjects[3]);
  EXPECT_EQ(caustic->mAmplitude, 12);
  EXPECT_EQ(caustic->mScaleX, 0.75f);

  // A name of another type, or a value the property cannot hold, is refused.
  struct Bad {
    const char* line;
  } bad[] = {{"object d proto=water x=0 y=0 period=5\n"}, {"object d proto=fall x=0 y=0 alpha=256\n"}};
  // The name "period" is accepted for the waterfall above but not for the water plane, and alpha
  // is one byte, so 256 is the first value too large. Each line gets a new builder, so nothing
  // carries over from the one before.
  for (const Bad& b : bad) {
    MapBuilder other;
    const std::string text = std::string("proto water type=201\nproto fall type=205\n") + b.line;
    EXPECT_FALSE(ParseMapText(text, other, line, error)) << b.line;
  }
  MapBuilder refused;
  refused.Object(refused.Proto(210)).Effect("dim", 300);
  // The chained call reports nothing itself; a value that does not fit shows as empty bytes plus
  // an error naming the property.
  EXPECT_TRUE(refused.Bytes().empty());
  EXPECT_NE(refused.Error().find("dim"), std::string::npos) << refused.Error();
}

TEST_F(EffectMap, GeneratedLevelTakesEffectsOnlyWhenAsked) {
  std::unique_ptr<GeneratedLevel> plain = GenerateLevel(7, kGeneratedObjects, 4);
  // Same seed and sizes as the plain level; the last argument asks for 16 effect objects on top.
  std::unique_ptr<GeneratedLevel> lit = GenerateLevel(7, kGeneratedObjects, 4, "", 16);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(lit, nullptr);
  const std::vector<std::uint8_t> plainBytes = plain->map->Bytes();
  ASSERT_FALSE(plainBytes.empty()) << plain->map->Error();
  EXPECT_EQ(lit->map->ObjectCount(), plain->map->ObjectCount() + 16);
  for (const GeneratedImage& image : lit->images) ASSERT_TRUE(WriteWholeFile(image.name, image.bytes));
  ASSERT_TRUE(lit->map->Write("lit.map")) << lit->map->Error();
  cLevel level(&context);
  level.Load("lit.map");
  std::map<std::int16_t, int> effects;
  for (cInstance* object : level.mObjects) {
    const std::int16_t type = object->TypeId();
    if ((type >= 201 && type <= 205) || type == 210 || type == 214 || type == 1127) ++effects[type];
  }
  EXPECT_EQ(effects.size(), 8u);
  // Eight types with two objects each make the 16 that were added, so the ordinary generated
  // objects contribute none.
  for (const auto& [type, count] : effects) EXPECT_EQ(count, 2) << type;
}

}  // namespace
}  // namespace Wexo
