// The program-wide templates: which slots are filled, the rows that tell them apart, the slots
// that the level's objects name, and the images they keep for the program's life.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/MersenneTwister.h"
#include "game/particles/EmitterSlots.h"
#include "game/particles/EmitterTemplate.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/screens/layout/LayoutFile.h"
#include "graphics/Trig.h"
#include "platform/testing/faults_host.h"
#include "tests/game/particles/ParticleTestKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/LayoutFixtures.h"
#include "tests/support/game/TemplateFixtures.h"

namespace {

using Wexo::EmitterTemplate;
using Wexo::EmitterTemplateTable;
using Wexo::testing::TemplateTableScope;

// Dereferences the table entry with no null check, so callers must keep to filled slots. The entry
// is read again on each call, which matters in tests that rebuild the table: a reference taken
// before the rebuild would refer to a replaced template.
const EmitterTemplate& Slot(int slot) { return *EmitterTemplateTable[slot]; }

// Works backwards from a slot to its key by comparing image pointers, so it relies on the scope
// giving different keys different images. The "?" result matches no expected key, so an unknown
// image fails the comparison and shows up in the message.
std::string KeyOf(const TemplateTableScope& scope, int slot) {
  const Wexo::Image* image = Slot(slot).mImage;
  for (const char* key : Wexo::testing::kTemplateImageKeys) {
    if (scope.ImageOf(key) == image) return key;
  }
  return "?";
}

TEST(EmitterTemplates, FilledSlotsAndOneLookupPerKey) {
  TemplateTableScope scope;
  for (int slot = 0; slot < Wexo::kEmitterTemplateCount; ++slot) {
    // These two slots are a gap in the table. SlotOfPosition steps over the same gap, so the two
    // must change together.
    if (slot == 49 || slot == 50) {
      EXPECT_EQ(EmitterTemplateTable[slot], nullptr) << slot;
      continue;
    }
    // Has to be an ASSERT: Slot dereferences the entry on the next line.
    ASSERT_NE(EmitterTemplateTable[slot], nullptr) << slot;
    EXPECT_TRUE(Slot(slot).mFlags & Wexo::kParticleLive) << slot;
    EXPECT_NE(Slot(slot).mImage, nullptr) << slot;
  }
  // The two checks work as a pair. Twenty lookups with one key repeated would pass the first and
  // give a set of 19 in the second.
  EXPECT_EQ(scope.mLookups.size(), 20u);
  EXPECT_EQ(std::set<std::string>(scope.mLookups.begin(), scope.mLookups.end()).size(), 20u);

  // Built again, the table replaces its templates; deleted, it is empty.
  Wexo::CreateEmitterTemplates([](const std::string&) { return nullptr; });
  // The new lookup returns null for any key, so a null image here proves that slot 0 now holds a
  // rebuilt template and not the one checked in the loop.
  EXPECT_EQ(Slot(0).mImage, nullptr);
  // Deleting must also clear the pointers, since the table is global and later code tells a filled
  // slot from an empty one by null.
  Wexo::DeleteEmitterTemplates();
  for (const EmitterTemplate* templ : EmitterTemplateTable) EXPECT_EQ(templ, nullptr);
}

// Everything but the flag word and the image.
void ExpectSameRow(const EmitterTemplate& a, const EmitterTemplate& b) {
  EXPECT_EQ(a.mDamping, b.mDamping);
  EXPECT_EQ(a.mForceX, b.mForceX);
  EXPECT_EQ(a.mForceY, b.mForceY);
  EXPECT_EQ(a.mCentre, b.mCentre);
  EXPECT_EQ(a.mRepeat, b.mRepeat);
  // The loop variable is a pointer to member, so one set of checks serves the start, centre and
  // finish keys of both rows.
  for (auto key : {&EmitterTemplate::mStart, &EmitterTemplate::mCentreKey,
                   &EmitterTemplate::mFinish}) {
    EXPECT_EQ((a.*key).mScale, (b.*key).mScale);
    EXPECT_EQ((a.*key).mRotation, (b.*key).mRotation);
    EXPECT_EQ((a.*key).mR, (b.*key).mR);
    EXPECT_EQ((a.*key).mA, (b.*key).mA);
  }
  EXPECT_EQ(a.mFloorY, b.mFloorY);
  EXPECT_EQ(a.mWobblePeriod, b.mWobblePeriod);
  EXPECT_EQ(a.mWobbleAmplitude, b.mWobbleAmplitude);
}

TEST(EmitterTemplates, RowsThatTellThemApart) {
  TemplateTableScope scope;
  // The bubbles with a water line differ from those without only by it.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Slot(i).mFlags, 0x895);
    // XOR leaves just the differing bits: 0x895 ^ 0x800 = 0x095, so slots 25 and 26 must hold
    // 0x095, the same word without the water line bit.
    EXPECT_EQ(Slot(i).mFlags ^ Slot(25 + i).mFlags, 0x800);
    EXPECT_EQ(Slot(i).mImage, Slot(25 + i).mImage);
    ExpectSameRow(Slot(i), Slot(25 + i));
    EXPECT_EQ(Slot(i).mWobblePeriod, 500);
    EXPECT_FLOAT_EQ(Slot(i).mForceY, -0.02f);
  }
  EXPECT_EQ(Slot(53).mRepeat, 3);
  EXPECT_EQ(Slot(53).mWobblePeriod, 500);
  EXPECT_FLOAT_EQ(Slot(53).mWobbleAmplitude, 0.02f);
  EXPECT_EQ(Slot(53).mFlags, 0x9f);

  // Debris spins alternate; the wood spins one way.
  for (int first : {4, 14}) {
    for (int i = 0; i < 5; ++i) {
      // Even offsets turn positively and odd ones negatively: slots 4, 6 and 8 against 5 and 7,
      // and likewise from 14.
      const float sign = i % 2 == 0 ? 1.0f : -1.0f;
      EXPECT_FLOAT_EQ(Slot(first + i).mFinish.mRotation, sign * 6.2831855f) << first + i;
      // Multiplying by the sign lets one comparison serve both directions. For slot 5 it demands a
      // rotation below -5.9, so most of the full turn is reached by the centre key.
      EXPECT_GT(sign * Slot(first + i).mCentreKey.mRotation, 5.9f) << first + i;
      EXPECT_EQ(KeyOf(scope, first + i), "rocks" + std::to_string(i + 1));
    }
  }
  // Both debris sets share images and spin, and this force is what separates them here: none for
  // the first set, a positive y force for the second.
  EXPECT_EQ(Slot(4).mForceY, 0);
  EXPECT_FLOAT_EQ(Slot(14).mForceY, 0.1f);
  for (int slot : {21, 22, 23}) EXPECT_GT(Slot(slot).mFinish.mRotation, 0) << slot;

  // Ground dust: three colour families, each of three shapes.
  const float families[3][3] = {{255, 230, 180}, {180, 140, 100}, {255, 255, 240}};
  for (int family = 0; family < 3; ++family) {
    for (int shape = 0; shape < 3; ++shape) {
      // The slot array is ordered by family, then shape. Family 1 with shape 2 reads entry 5,
      // which must have red 180, centre 0.2, y force -0.01 and start scale 1.
      const EmitterTemplate& t = Slot(Wexo::GroundDustTemplates[family * 3 + shape]);
      SCOPED_TRACE(family * 3 + shape);
      EXPECT_EQ(t.mCentreKey.mR, families[family][0]);
      EXPECT_EQ(t.mCentreKey.mG, families[family][1]);
      EXPECT_EQ(t.mCentreKey.mB, families[family][2]);
      EXPECT_FLOAT_EQ(t.mCentre, shape == 0 ? 0.5f : 0.2f);
      EXPECT_FLOAT_EQ(t.mForceY, shape == 2 ? -0.01f : 0.0f);
      EXPECT_EQ(t.mStart.mScale, shape == 2 ? 1.0f : 0.0f);
    }
  }
  // Only slot 39 of the two water-attack sparks carries the water line.
  EXPECT_EQ(Slot(Wexo::HeroAttackSparkSurfaceTemplate).mFlags, 0x81f);
  EXPECT_EQ(Slot(Wexo::HeroAttackSparkSurfaceTemplate).mFloorY, 32);
  EXPECT_EQ(Slot(Wexo::HeroAttackSparkTemplate).mFlags, 0x1f);
  // The splash dies below its floor at 40.
  EXPECT_EQ(Slot(2).mFlags, 0x101f);
  EXPECT_EQ(Slot(2).mFloorY, 40);
}

// Where the other documents count the templates in creation order, from 1.
int SlotOfPosition(int position) {
  // Positions 10 and 11 are crossed over: a plain "position - 1" would give 9 and 10, but the
  // slots are 10 and 9.
  if (position == 10) return 10;
  if (position == 11) return 9;
  // Up to 49 the slot is one less than the position. Beyond that the empty slots 49 and 50 are
  // skipped, so position 50 is slot 51 and position 82 is slot 83.
  return position <= 49 ? position - 1 : position + 1;
}

// Checks the slot constants from two sides: against the slot worked out from the creation
// position, and against the image key found there. A constant that is off by one can still hit a
// template with the same image, which the position check catches.
TEST(EmitterTemplates, NamedSlotsResolveToTheirImages) {
  TemplateTableScope scope;
  // The three lists run in parallel. Keep keys as long as slots, because the loop reads it with
  // the same index.
  struct NamedRow {
    const char* name;
    std::vector<int> positions;
    std::vector<int> slots;
    std::vector<std::string> keys;
  };
  using V = std::vector<int>;
  const NamedRow rows[] = {
      {"hero bubbles", {1, 2}, V(std::begin(Wexo::HeroBubbleTemplates), std::end(Wexo::HeroBubbleTemplates)), {"bubble_big", "bubble_small"}},
      {"hero splash", {3, 4}, {Wexo::HeroSplashDustTemplate, Wexo::HeroSplashSparkTemplate}, {"bomb_dust", "bomb_spark"}},
      {"RockTemplates", {5, 6, 7, 8, 9}, V(std::begin(Wexo::RockTemplates), std::end(Wexo::RockTemplates)), {"rocks1", "rocks2", "rocks3", "rocks4", "rocks5"}},
      {"DebrisDustTemplate", {10}, {Wexo::DebrisDustTemplate}, {"bomb_dust"}},
      {"DarkSparkTemplate", {11}, {Wexo::DarkSparkTemplate}, {"dark_bomb_spark"}},
      {"RayTemplate", {12}, {Wexo::RayTemplate}, {"ray"}},
      {"FireworkSparkTemplate", {13}, {Wexo::FireworkSparkTemplate}, {"firework_spark"}},
      {"RocketSparkTemplate", {14}, {Wexo::RocketSparkTemplate}, {"rocket_spark"}},
      {"hero deep bubbles", {26, 27}, V(std::begin(Wexo::HeroDeepBubbleTemplates), std::end(Wexo::HeroDeepBubbleTemplates)), {"bubble_big", "bubble_small"}},
      {"bubble sources", {30, 31}, {Wexo::BubbleBigTemplate, Wexo::BubbleSmallTemplate}, {"bubble_big", "bubble_small"}},
      // The one exception to the rule: the surface spark takes the slot with the water line.
      {"water attack", {39, 40}, {Wexo::HeroAttackSparkSurfaceTemplate, Wexo::HeroAttackSparkTemplate}, {"bomb_spark", "bomb_spark"}},
      {"GroundDustTemplates", {41, 42, 43, 44, 45, 46, 47, 48, 49}, V(std::begin(Wexo::GroundDustTemplates), std::end(Wexo::GroundDustTemplates)), std::vector<std::string>(9, "bomb_dust")},
      {"hero sparkles", {54, 55}, V(std::begin(Wexo::HeroSparkleTemplates), std::end(Wexo::HeroSparkleTemplates)), {"rocket_spark", "firework_spark"}},
      {"SpikeTemplates", {59, 60, 61, 62, 63}, V(std::begin(Wexo::SpikeTemplates), std::end(Wexo::SpikeTemplates)), {"bomb_spark", "bomb_dust", "bomb_spark", "bomb_cloud", "bomb_dust"}},
      {"TrapLavaTemplate", {66}, {Wexo::TrapLavaTemplate}, {"bomb_dust"}},
      {"TrapAcidTemplate", {77}, {Wexo::TrapAcidTemplate}, {"bomb_dust"}},
      {"TrapKaktusTemplate", {78}, {Wexo::TrapKaktusTemplate}, {"dark_bomb_spark"}},
      {"bonus sparkle", {80, 81, 82}, V(std::begin(Wexo::BonusSparkleTemplates), std::end(Wexo::BonusSparkleTemplates)), {"rocket_spark", "firework_spark", "bonus_glow"}},
  };
  int templates = 0;
  for (const NamedRow& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(row.positions.size(), row.slots.size());
    for (std::size_t i = 0; i < row.slots.size(); ++i) {
      // Slots 38 and 39 add up to 77, so subtracting from 77 exchanges them: position 39 gives 77
      // - 38 = 39, and position 40 gives 77 - 39 = 38.
      const bool swapped = row.positions[i] == 39 || row.positions[i] == 40;
      EXPECT_EQ(row.slots[i], swapped ? 77 - SlotOfPosition(row.positions[i])
                                      : SlotOfPosition(row.positions[i]));
      EXPECT_EQ(KeyOf(scope, row.slots[i]), row.keys[i]) << row.slots[i];
      ++templates;
    }
  }
  // Guards the table itself: a dropped row or a shortened slot array would otherwise pass
  // unnoticed. Update the number when adding a named slot.
  EXPECT_EQ(templates, 42);
}

TEST(EmitterTemplates, BubblesWithAWaterLineVanishAboveIt) {
  TemplateTableScope scope;
  Wexo::InitTrigTables();
  // A fixed seed keeps the run repeatable.
  Wexo::SeedGlobalRandom(4357);
  for (int slot : {0, 1, 25, 26}) {
    SCOPED_TRACE(slot);
    // A fresh system per slot, so that the live count below belongs to this template alone.
    Wexo::cParticleSystem system;
    system.Init(1, 4);
    system.FindFreeEmitter()->Start(0, wexo_particle_test::PointArea(0, 5),
                                    wexo_particle_test::PointArea(0, -10), 1,
                                    EmitterTemplateTable[slot], 1000, 0, 0);
    system.Update();
    system.Update();  // y 5 - 10 = -5: above the line y 0
    // Slots 25 and 26 are the control: their particle survives the same path, so the zero for
    // slots 0 and 1 comes from the water line and not from a particle that was never emitted.
    EXPECT_EQ(system.GetLiveCount(), slot < 25 ? 0 : 1);
  }
}

TEST(EmitterTemplates, ImagesStayWhenAScreenReleasesTheirKey) {
  Wexo::testing::ScratchFolder folder{"templates"};
  w32::testing::NullHostSession host;
  Wexo::testing::FakeLayoutImages images;
  Wexo::LayoutWriter writer;
  // The screen's sprite deliberately uses a key that the templates use too, so that both hold the
  // same image.
  writer.AddSection("mnScreen").Node("mnScreen", 1, 0).Child("spr", 3, 0).Prop("_keyImg",
                                                                               "bubble_big");
  Wexo::testing::AddTemplateImageEntries(writer);
  for (const char* key : Wexo::testing::kTemplateImageKeys) {
    images.Add(std::string("fx/") + key, 8, 8);
  }
  ASSERT_TRUE(Wexo::testing::LoadFixtureLayout(writer));
  Wexo::CreateEmitterTemplates([](const std::string& key) { return Wexo::GetLayoutImage(key); });
  ASSERT_NE(Slot(0).mImage, nullptr);
  // One load per key, although many templates share an image.
  EXPECT_EQ(images.Loads(), 20);

  Wexo::LayoutObjectList list;
  // Loading and freeing the section plays a screen that opens and closes while the templates stay
  // in place.
  ASSERT_TRUE(Wexo::LoadLayoutSection("mnScreen", list));
  Wexo::FreeObjectList(list);
  // Still the same live image: the table's own reference keeps it.
  EXPECT_EQ(Wexo::GetLayoutImage("bubble_big"), Slot(0).mImage);
  // Gives back the lookup made just above, so that the width is then read through the table's own
  // pointer.
  Wexo::ReleaseLayoutImage("bubble_big");
  EXPECT_EQ(Slot(0).mImage->GetWidth(), 8);
  EXPECT_EQ(Slot(29).mImage, Slot(0).mImage);
  // Still 20: had the image been dropped and fetched again, the count would have risen to 21.
  EXPECT_EQ(images.Loads(), 20);
  // Needed here because this test fills the global table itself, without a TemplateTableScope, and
  // the templates would otherwise outlast it.
  Wexo::DeleteEmitterTemplates();
}

}  // namespace
