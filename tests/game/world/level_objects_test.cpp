// The level objects' property chain (class tags, then the instance's, then the prototype's, then
// the skip by type code), the prototype's defaults and flag tags, the fixed record part, the
// set-up of copied and shared prototypes, the binding of images and corner alphas, and the
// light's square box.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/world/CreateObject.h"
#include "game/world/cFolder.h"
#include "game/world/cLayer.h"
#include "game/world/cOmni.h"
#include "game/world/cWayPoint.h"
#include "tests/game/world/WorldTestKit.h"

namespace Wexo {
namespace {

using Wexo::PropertyWriter;
using wexo_world_test::TransferOne;

// One row of the property table: the bytes of a single property, whether the object should claim
// it, how far the stream should have moved, and a look at the field it should have changed. Rows
// that expect a refusal use a check that returns true, so handled and consumed carry the test
// there.
struct TransferCase {
  const char* what;
  std::int16_t type;  // the factory's type; 0 for a lone prototype
  std::vector<std::uint8_t> record;
  bool handled;
  // A property is a 3-byte head plus its payload, so a U8 takes 4 bytes, a float or coordinate 7,
  // and the string "abc" with its terminator 3 + 4 = 7. A value of 3 means the payload was left
  // unread.
  std::int32_t consumed;
  std::function<bool(cTransfer&)> check;
};

// A refused property still has to be stepped over, or the next one would be read from the middle
// of its payload. Instances do this by the type code and so report 7 for an unknown string; a lone
// prototype leaves the payload where it is and reports 3, as does an instance when the code gives
// no width.
TEST(LevelObjects, PropertiesGoToTheClassThenTheInstanceThenThePrototype) {
  // Longer than the name buffer on purpose: 130 characters and the terminator make 131 payload
  // bytes, all of which must be consumed although 127 characters are kept.
  const std::string longName(130, 'n');
  const TransferCase cases[] = {
      {"folder sort mode", kTypeFolder, PropertyWriter().U8(48, 3).Bytes(), true, 4,
       [](cTransfer& o) { return static_cast<cFolder&>(o).mSortMode == 3; }},
      {"layer parallax", kTypeLayer, PropertyWriter().Float(50, 0.5f).Bytes(), true, 7,
       [](cTransfer& o) { return static_cast<cLayer&>(o).mParallaxY == 0.5f; }},
      {"way point link id", kTypeWayPoint, PropertyWriter().U32(99, 0x01020304u).Bytes(), true, 7,
       [](cTransfer& o) { return static_cast<cWayPoint&>(o).mLinkId == 0x01020304u; }},
      {"x", 200, PropertyWriter().Coord(39, 12.5f).Bytes(), true, 7,
       [](cTransfer& o) { return static_cast<cInstance&>(o).mX == 12.5f; }},
      {"box height", 200, PropertyWriter().Coord(44, 7).Bytes(), true, 7,
       [](cTransfer& o) { return static_cast<cInstance&>(o).mBoxH == 7; }},
      {"angle", kTypeWayPoint, PropertyWriter().Coord(45, 90).Bytes(), true, 7,
       [](cTransfer& o) { return static_cast<cInstance&>(o).mAngle == 90; }},
      {"colour A red in the own copy", kTypeFolder, PropertyWriter().U8(14, 0x12).Bytes(), true, 4,
       [](cTransfer& o) { return static_cast<cInstance&>(o).mProto->mColorA == 0xFF12FFFFu; }},
      {"polygon point 4 y", 200, PropertyWriter().Coord(38, -3).Bytes(), true, 7,
       [](cTransfer& o) { return static_cast<cInstance&>(o).mProto->mPolygon[4].mY == -3; }},
      {"unknown string skipped", 200, PropertyWriter().String(60, "abc").Bytes(), false, 7,
       [](cTransfer&) { return true; }},
      {"link id of a plain object skipped by its code", 200, PropertyWriter().U32(99, 5).Bytes(), false, 7,
       [](cTransfer&) { return true; }},
      {"no known width: nothing skipped", 200, PropertyWriter().Raw(60, 0, "xyz").Bytes(), false, 3,
       [](cTransfer&) { return true; }},
      {"lone prototype declines 99 and leaves it", 0, PropertyWriter().U32(99, 5).Bytes(), false, 3,
       [](cTransfer&) { return true; }},
      {"lone prototype declines 45", 0, PropertyWriter().Coord(45, 1).Bytes(), false, 3,
       [](cTransfer&) { return true; }},
      {"long image name keeps 127", 0, PropertyWriter().Raw(12, 9, longName + std::string(1, '\0')).Bytes(), true,
       3 + 131, [&](cTransfer& o) { return std::string(static_cast<cProto&>(o).mImageName) == longName.substr(0, 127); }},
      {"tiled flag", 0, PropertyWriter().FlagBit(71, 1, 1).Bytes(), true, 4,
       [](cTransfer& o) { return static_cast<cProto&>(o).mFlags == kProtoTiled; }},
  };
  for (const TransferCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the owner so that it is destroyed after it; an instance that shares its
    // prototype points at this one.
    cProto proto(kTypeScenery);
    std::unique_ptr<cTransfer> owner;
    // Type 0 bypasses the factory, which shows what the prototype does by itself, without an
    // instance to skip what it declines.
    if (c.type == 0) {
      owner = std::make_unique<cProto>(kTypeScenery);
    } else {
      cInstance* object = CreateObject(c.type);
      object->Setup(nullptr, &proto);
      // The owner deletes the object through cTransfer, so that base needs a virtual destructor.
      owner.reset(object);
    }
    const auto result = TransferOne(*owner, c.record);
    EXPECT_EQ(result.handled, c.handled);
    EXPECT_EQ(result.consumed, c.consumed);
    EXPECT_TRUE(c.check(*owner));
  }
}

TEST(LevelObjects, PrototypeDefaultsAndFlagBits) {
  cProto proto(1108);
  EXPECT_EQ(proto.mTypeId, 1108);
  EXPECT_EQ(proto.mColorA, 0xFFFFFFFFu);
  EXPECT_EQ(proto.mColorB, 0u);
  EXPECT_EQ(proto.mColorC, 0xFFFFFFFFu);
  for (std::uint8_t m : proto.mAlphaMultiplier) EXPECT_EQ(m, 255);

  TransferOne(proto, PropertyWriter().FlagBit(2, 1, 1));
  TransferOne(proto, PropertyWriter().FlagBit(8, 1, 1));
  // The two tags add up: setting the second bit leaves the first in place.
  EXPECT_EQ(proto.mFlags, kProtoUncelled | kProtoFlipX);
  // A zero value clears the tag's own bit and no other, so the flag from tag 2 survives.
  TransferOne(proto, PropertyWriter().FlagBit(8, 1, 0));
  EXPECT_EQ(proto.mFlags, kProtoUncelled);
  // Only the low 8 bits of the value count.
  TransferOne(proto, PropertyWriter().U16(98, 0x0100, 6));
  // 0x0100 is non-zero as a whole but its low byte is 0, so tag 98 counts as off and the flags
  // stay as they were.
  EXPECT_EQ(proto.mFlags, kProtoUncelled);
}

// Parent 0x0102; corner k's seven bytes (R, G, B, A, additive R, G, B) are k i + 1 for i = 1 to 7.
std::vector<std::uint8_t> FixedRecord() {
  // The parent index is stored low byte first: 02 01 reads back as 0x0102.
  std::vector<std::uint8_t> bytes = {0x02, 0x01};
  for (int k = 0; k < 4; ++k) {
    // Four corners of seven bytes after the two of the parent index give 2 + 28 = 30 bytes. The
    // largest value is 3 x 7 + 1 = 22, so the cast loses nothing.
    for (int i = 1; i <= 7; ++i) bytes.push_back(static_cast<std::uint8_t>(k * i + 1));
  }
  return bytes;
}

TEST(LevelObjects, FixedPartReadsThirtyBytesAndKeepsEverythingOnAShortRecord) {
  cProto proto;
  cDynamic object;
  object.Setup(nullptr, &proto);
  std::vector<std::uint8_t> bytes = FixedRecord();
  // A surplus byte, so that a read running past the fixed part would show up as position 31.
  bytes.push_back(0xEE);
  cStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  object.ReadFixed(stream);
  EXPECT_EQ(stream.Position(), 30);
  EXPECT_EQ(object.mParentIndex, 0x0102);
  EXPECT_EQ(object.mCornerColor[0], 0x01010101u);
  // The record has no alpha for the additive colour; the reader fills in 255, hence the FF above
  // three bytes of 1.
  EXPECT_EQ(object.mAdditiveColor[0], 0xFF010101u);
  // Corner 2: R 3, G 5, B 7, A 9; additive 11, 13, 15 with alpha 255.
  EXPECT_EQ(object.mCornerColor[2], 0x09030507u);
  EXPECT_EQ(object.mAdditiveColor[2], 0xFF0B0D0Fu);

  cDynamic untouched;
  untouched.Setup(nullptr, &proto);
  std::vector<std::uint8_t> shortRecord = FixedRecord();
  // One byte short, at the very end: the parent index and nearly all the colours are present, yet
  // none of them may reach the object.
  shortRecord.pop_back();
  cStream shortStream(shortRecord.data(), 29);
  untouched.ReadFixed(shortStream);
  EXPECT_TRUE(shortStream.Failed());
  EXPECT_EQ(untouched.mParentIndex, 0);
  // These are the values from before the read, opaque white corners and no additive colour, so a
  // failed read leaves no half-filled object.
  EXPECT_EQ(untouched.mCornerColor[0], 0xFFFFFFFFu);
  EXPECT_EQ(untouched.mAdditiveColor[3], 0u);
}

TEST(LevelObjects, DynamicObjectsCopyTheirPrototypeAndSceneryShares) {
  cProto shared(kTypeScenery);
  shared.mFlags = kProtoUnit;
  cDynamic dynamic;
  dynamic.Setup(nullptr, &shared);
  // The tag is written through mProto, which for a dynamic object is its own copy; the shared
  // prototype must not pick up the flip.
  TransferOne(dynamic, PropertyWriter().FlagBit(8, 1, 1));
  EXPECT_EQ(dynamic.mProto, &dynamic.mOwnProto);
  EXPECT_EQ(dynamic.mOwnProto.mFlags, kProtoUnit | kProtoFlipX);
  EXPECT_EQ(shared.mFlags, kProtoUnit);
  // A null prototype keeps the copy.
  dynamic.mX = 5;
  dynamic.Setup(nullptr, nullptr);
  EXPECT_EQ(dynamic.mOwnProto.mFlags, kProtoUnit | kProtoFlipX);
  // Setup still resets the placement, so the 5 written above is gone even though the prototype
  // copy was kept.
  EXPECT_EQ(dynamic.mX, 0);

  cInstance first;
  cInstance second;
  first.Setup(nullptr, &shared);
  second.Setup(nullptr, &shared);
  // A plain instance writes straight into the shared prototype, so a property read for the first
  // shows up in the second.
  TransferOne(first, PropertyWriter().FlagBit(9, 1, 1));
  EXPECT_EQ(second.ProtoFlags(), kProtoUnit | kProtoFlipY);
  // Ids run on from one instance to the next; creating or setting up another instance between
  // these two could break this check.
  EXPECT_EQ(second.mId, first.mId + 1);
}

TEST(LevelObjects, BindingLooksUpImagesAndScalesCornerAlphas) {
  wexo_game_test::GameGlobalsReset globals;
  wexo_world_test::FakeTextures textures;
  Image* strip = textures.Add("strip.tga", 16, 64);
  Image* second = textures.Add("glow.tga", 8, 8, true);

  cProto proto;
  TransferOne(proto, PropertyWriter().String(12, "strip.tga"));
  TransferOne(proto, PropertyWriter().String(13, "glow.tga"));
  TransferOne(proto, PropertyWriter().U8(10, 4));
  // Tags 18 and 20 set the alpha multipliers of corners 0 and 2; corners 1 and 3 keep the default
  // of 255.
  TransferOne(proto, PropertyWriter().U8(18, 128));
  TransferOne(proto, PropertyWriter().U8(20, 0));
  cDynamic object;
  object.Setup(nullptr, &proto);
  object.BindResources();
  EXPECT_EQ(object.mProto->mImage, strip);
  // The row count comes from tag 10 of the prototype and is put on the image during binding.
  EXPECT_EQ(strip->GetRows(), 4);
  EXPECT_EQ(object.mProto->mImage2, second);
  // The alpha is scaled by multiplier / 256 and rounded down: 255 x 128 / 256 = 127.5 gives 127.
  // The default multiplier of 255 gives 254, so even an untouched corner loses one step.
  EXPECT_EQ(object.mCornerColor[0] >> 24, 127u);
  EXPECT_EQ(object.mCornerColor[1] >> 24, 254u);
  EXPECT_EQ(object.mCornerColor[2] >> 24, 0u);
  // Scaling touches the alpha byte alone; the white below it is unchanged.
  EXPECT_EQ(object.mCornerColor[3], 0xFEFFFFFFu);

  // Named but flagged "no image": nothing bound, nothing drawn.
  TransferOne(proto, PropertyWriter().FlagBit(1, 1, 1));
  // A new object is needed because the first one copied the prototype before the flag was set.
  cDynamic hidden;
  hidden.Setup(nullptr, &proto);
  hidden.BindResources();
  EXPECT_EQ(hidden.mProto->mImage, nullptr);
  EXPECT_EQ(hidden.mProto->mImage2, nullptr);
  // With a real size, an empty call list can't be put down to an empty box.
  hidden.mBoxW = hidden.mBoxH = 10;
  wexo_world_test::RecordingScreen screen;
  hidden.Draw();
  EXPECT_TRUE(screen.image.mCalls.empty());
}

TEST(LevelObjects, ALightsBoxIsASquareAroundItsPosition) {
  cProto proto(kTypeOmni);
  cOmni light;
  light.Setup(nullptr, &proto);
  // Width 100 and height 30 are deliberately unequal: the 30 is dropped, both sides end up as 100,
  // and the offsets become -100 / 2 = -50 to centre the box on the light.
  TransferOne(light, PropertyWriter().Coord(43, 100));
  TransferOne(light, PropertyWriter().Coord(44, 30));
  light.BindResources();
  EXPECT_EQ(light.mBoxW, 100);
  EXPECT_EQ(light.mBoxH, 100);
  EXPECT_EQ(light.mBoxX, -50);
  EXPECT_EQ(light.mBoxY, -50);
  EXPECT_EQ(light.AsOmni(), &light);
}

}  // namespace
}  // namespace Wexo
