// The effect sprites on the display: the mirrored map arrow in software and on the 3D device,
// and one section holding every kind, loaded, run and drawn with 3D on, then freed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>

#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "game/screens/sprites/cAnimSprite.h"
#include "game/screens/sprites/cButtonGlow.h"
#include "game/screens/sprites/cEmitterInterface.h"
#include "game/screens/sprites/cFishArea.h"
#include "game/screens/sprites/cMapArrow.h"
#include "game/screens/sprites/cParticleInterface.h"
#include "game/screens/sprites/sSpriteCaustic.h"
#include "game/screens/sprites/sSpriteEyes.h"
#include "game/screens/sprites/sSpriteHorde.h"
#include "game/screens/sprites/sSpriteLeaf.h"
#include "game/screens/sprites/sSpriteOblako.h"
#include "game/screens/sprites/sSpriteSkew.h"
#include "game/screens/sprites/sSpriteWater.h"
#include "game/screens/sprites/sSpriteWave.h"
#include "graphics/MemoryImage.h"
#include "tests/game/screens/sprites/EffectSpritesKit.h"
#include "tests/support/display/DisplayFixture.h"

namespace {

using wexo_effect_sprites_test::EffectSpritesTest;

// Every layout image: 64 x 32, red on the left half and blue on the right.
Wexo::Image* RedBlueLoader(const std::string& path) {
  // The image is allocated with new and returned raw, so whoever asked for it takes it over. The
  // path does not affect the picture and is only recorded in mFilePath.
  auto* image = new Wexo::MemoryImage();
  image->Create(64, 32);
  // The two halves differ so that a mirrored drawing can be told from a plain one by sampling a
  // single pixel on each side.
  for (int i = 0; i < 64 * 32; ++i) image->GetPixels()[i] = (i % 64) < 32 ? 0xFFFF0000u : 0xFF0000FFu;
  image->OnPixelsChanged();
  image->mFilePath = path;
  return image;
}

class EffectSprites3DTest : public EffectSpritesTest {
 protected:
  // The loader is set in the constructor body, after the base class and its members exist, so it
  // replaces whatever they installed. Images therefore measure 64 x 32 here, not the sizes in the
  // kit's table.
  EffectSprites3DTest() : EffectSpritesTest(wexo_game_test::GameTestOptions{true, 320, 240}) {
    Wexo::SetLayoutImageLoader(&RedBlueLoader);
  }
  Wexo::DDInterface& display() { return *app.app->display; }
};

TEST_F(EffectSprites3DTest, ArrowOfNegativeWidthMirrorsInPlace) {
  ASSERT_EQ(app.displayResult, Wexo::RESULT_OK);
  for (bool with3D : {true, false}) {
    SCOPED_TRACE(with3D ? "3D" : "software");
    // Each pass loads the section anew. Clearing the list as well keeps pointers to freed objects
    // out of it, so Find can only return this pass's arrow.
    Wexo::FreeObjectList(list);
    list.clear();
    auto* arrow = LoadOne<Wexo::cMapArrow>(13, {{"_keyImg", "pic"}, {"_intX", "20"}, {"_intY", "10"},
                                                {"_intWidth", "-64"}, {"_intHeight", "32"}});
    ASSERT_NE(arrow, nullptr);
    // The same display is switched between the two drawing paths, and both must meet the same
    // pixel expectations.
    display().mIs3D = with3D;
    Wexo::Graphics screenGraphics(app.screen());
    // Black underneath makes an untouched pixel read as 0, and it also wipes the arrow drawn by
    // the previous pass.
    screenGraphics.SetColor(Wexo::Color(0, 0, 0, 255));
    screenGraphics.FillRect(0, 0, 320, 240);
    arrow->Draw(&screenGraphics);
    // The arrow covers x 20 to 83. Mirrored, the blue half lies at 20 to 51 and the red half at 52
    // to 83, so x 22 is blue and x 80 is red.
    EXPECT_EQ(display_test::DrawSurfacePixel32(display(), 22, 20), 0x0000FFu);
    EXPECT_EQ(display_test::DrawSurfacePixel32(display(), 80, 20), 0xFF0000u);
    // In place: nothing left of x 20 or right of x 83.
    EXPECT_EQ(display_test::DrawSurfacePixel32(display(), 19, 20), 0u);
    EXPECT_EQ(display_test::DrawSurfacePixel32(display(), 84, 20), 0u);
  }
  // The last pass left 3D off; it is turned on again before the fixture is torn down.
  display().mIs3D = true;
}

TEST_F(EffectSprites3DTest, ASectionOfEveryKindRunsAndFrees) {
  ASSERT_EQ(app.displayResult, Wexo::RESULT_OK);
  struct Kind {
    int subtype;
    // A reference is enough here, because type_info objects live until the program ends.
    const std::type_info& type;
    Wexo::LayoutPropertyList props;
  };
  // Subtypes 2 to 15, once each. The emitter k5 names k6 as its owner although k6 comes after it
  // in the section, so the link must not depend on the owner being created first.
  const Kind kinds[] = {
      {2, typeid(Wexo::sSpriteLeaf), {{"_intPeriod", "1000"}, {"_intCenterX", "5"}}},
      {3, typeid(Wexo::sSpriteOblako), {{"_floatVelocity", "-3"}}},
      {4, typeid(Wexo::sSpriteWater), {{"_keyImgMask", "pic"}, {"_keyImgTexture", "tex"}, {"_intVelocity", "50"},
                                       {"_floatAngle", "30"}, {"_floatTexScaleX", "1"}, {"_floatTexScaleY", "2"}}},
      {5, typeid(Wexo::cEmitterInterface), {{"_strOwnerName", "k6"}, {"_floatRate", "200"}, {"_intMinTime", "300"},
                                            {"_intPosType", "5"}, {"_floatVelRadius1", "1"}, {"_intAdd", "1"},
                                            {"_floatStartRotate", "30"}, {"_floatCenterX", "1"}}},
      {6, typeid(Wexo::cParticleInterface), {{"_intMaxParticles", "200"}, {"_intMaxEmitters", "2"}}},
      {7, typeid(Wexo::sSpriteHorde), {{"_intNumSquad", "2"}, {"_keyImgGlossItem", "tex"}}},
      {8, typeid(Wexo::sSpriteCaustic), {}},
      {9, typeid(Wexo::sSpriteWave), {}},
      {10, typeid(Wexo::sSpriteSkew), {{"_intSide", "1"}, {"_floatNoiseX", "4"}, {"_intNoisePeriodX", "900"}}},
      {11, typeid(Wexo::sSpriteEyes), {{"_intShowBaseDelay", "50"}, {"_intHideBaseDelay", "50"}}},
      {12, typeid(Wexo::cFishArea), {{"_intNumFish", "4"}, {"_keyImgShadow", "fish"}}},
      {13, typeid(Wexo::cMapArrow), {}},
      {14, typeid(Wexo::cButtonGlow), {{"_intRotatePeriod", "500"}, {"_intOpacityPeriod", "300"}}},
      {15, typeid(Wexo::cAnimSprite), {{"_intPeriod", "400"}}},
  };
  Load([&](Wexo::LayoutNodeBuilder& root) {
    for (const Kind& kind : kinds) {
      auto& node = root.Child("k" + std::to_string(kind.subtype), 3, kind.subtype);
      // Shared properties go on every node first, then the kind's own. No kind in the table
      // repeats one of these shared keys.
      node.Prop("_keyImg", "pic").Prop("_intX", "40").Prop("_intY", "30").Prop("_intWidth", "200").Prop("_intHeight", "120");
      for (const auto& [key, value] : kind.props) node.Prop(key, value);
    }
  });
  for (const Kind& kind : kinds) {
    Wexo::sObject* object = Wexo::FindObject("k" + std::to_string(kind.subtype), list);
    ASSERT_NE(object, nullptr) << kind.subtype;
    // Comparing typeid demands the exact class, where a dynamic_cast would also accept a derived
    // one. The null check above must come first, since typeid of a dereferenced null pointer
    // throws.
    EXPECT_EQ(typeid(*object), kind.type) << kind.subtype;
  }
  auto* skew = Find<Wexo::sSpriteSkew>("k10");
  auto* fish = Find<Wexo::cFishArea>("k12");
  auto* horde = Find<Wexo::sSpriteHorde>("k7");
  Wexo::Graphics screenGraphics(app.screen());
  for (int i = 0; i < 100; ++i) {
    UpdateAll();
    // The point moves from (0, 60) to (297, 159). It enters the sprites' common rectangle at i =
    // 14, at (42, 74), and reaches its right edge at i = 80, so the pushes land both outside and
    // inside.
    const Wexo::FPoint mouse{static_cast<float>(i * 3), static_cast<float>(60 + i)};
    skew->Push(mouse, Wexo::FPoint{3, 1});
    fish->Scare(mouse);
    horde->mSwarm.AvoidPoint(mouse);
    for (Wexo::sObject* object : list) object->Draw(&screenGraphics);
  }
  // Live particles here show that k5 found k6 by name and fed it.
  EXPECT_GT(Find<Wexo::cParticleInterface>("k6")->mSystem.GetLiveCount(), 0);
  EXPECT_NE(Find<Wexo::sSpriteWater>("k4")->mMasked, nullptr);
  // Ends the Direct3D scene the draws ran in before the objects that were drawn are freed.
  display().mD3DInterface->EndScene();
  // The masked picture, meshes, swarm and fish go with the list; the leak check watches.
  Wexo::FreeObjectList(list);
  // The fixture's destructor frees the same list again, so it must find no pointers to the objects
  // already deleted.
  list.clear();
}

}  // namespace
