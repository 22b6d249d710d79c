// The world map: point animations, star rows and the name field of map points; the token's
// walk, fades and spark bursts; the screen's selection, progress, panning, hover texts, buttons,
// the opening of a level, the bonus purchase with its dialogs, the shop hint and the tips.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/app/LevelObjectClasses.h"
#include "game/effects/HomingItems.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/ParticleEmitter.h"
#include "game/particles/cParticleSystem.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/sText.h"
#include "game/screens/map/CDialogBuyLevel.h"
#include "game/screens/map/CMapMenu.h"
#include "game/screens/map/cMapHero.h"
#include "game/screens/map/cMapPoint.h"
#include "game/screens/menus/LevelRequest.h"
#include "game/world/CreateObject.h"
#include "game/world/cFolder.h"
#include "game/world/cLevel.h"
#include "resources/ResourceBinding.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/world/WorldTestKit.h"
#include "tests/support/app/AppTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/IniWriter.h"
#include "tests/support/graphics/FixedFont.h"
#include "tools/mapwriter/MapBuilder.h"
#include "widgets/WidgetManager.h"

namespace {

using Wexo::CMapMenu;
using Wexo::cMapHero;
using Wexo::cMapPoint;
using Wexo::cMapPointPreset;
using Wexo::FPoint;
using Wexo::PlayerProfile;

// Each animation of the points on an image of its own, so that a descriptor names itself.
void WritePointIni() {
  Wexo::testing::IniWriter ini;
  // The names stand in the order of the preset's animation numbers, and the loop indexes them up
  // to COUNT, so a new animation needs its image at the same place here.
  const char* images[] = {"enable", "star_enable", "disable", "star_disable", "empty", "full", "stock", "flag"};
  for (int k = 0; k < cMapPointPreset::COUNT; ++k) {
    ini.Section(cMapPointPreset::kSections[k]).Key("name", images[k]).Key("frames", "1").Key("time", "100");
    // The main animations come before EMPTY_STAR in the numbering. Their images are 20 px square,
    // so an offset of -10 centres them on the point.
    if (k < cMapPointPreset::EMPTY_STAR) ini.Key("sprx", "-10").Key("spry", "-10");
    if (k == cMapPointPreset::EMPTY_STAR || k == cMapPointPreset::FULL_STAR) {
      // The two star kinds differ in width, 12 px for full and 10 px for empty, matching the
      // images added by AddImages.
      ini.Key("bbxs", k == cMapPointPreset::FULL_STAR ? "12" : "10").Key("bbys", "10").Key("spry", "1");
    }
  }
  ini.Write("DATA/OBJECTS/MAP_POINT/map_point.ini");
}

// The 32 px image and its box are shifted by -16 and -32, so the token stands with the middle of
// its bottom edge on its position. The burst areas expected further down are derived from the same
// box.
void WriteHeroIni() {
  Wexo::testing::IniWriter ini;
  for (const char* section : {"idle", "move"}) {
    ini.Section(section).Key("name", "cat").Key("frames", "1").Key("time", "100").Key("sprx", "-16").Key("spry", "-32");
    ini.Key("bbx", "-16").Key("bby", "-32").Key("bbxs", "32").Key("bbys", "32");
  }
  ini.Write("DATA/OBJECTS/MAP_HERO/map_hero.ini");
}

// The sizes have to agree with the offsets and boxes in the two ini files above; the tests for hit
// areas, scales and star rows count on a point image 20 px wide.
void AddImages(wexo_world_test::FakeTextures& textures) {
  for (const char* name : {"enable", "star_enable", "disable", "star_disable", "stock", "flag"}) textures.Add(name, 20, 20);
  textures.Add("empty", 10, 10);
  textures.Add("full", 12, 10);
  textures.Add("cat", 32, 32);
  // Every level load drops temporary entries; these stand for files and stay.
  for (Wexo::TextureCacheEntry* entry : Wexo::gTextureCache->mMain) entry->mPermanent = true;
}

// One map point as WriteMap stores it: track goes to property 160, level to 161, cost to 162,
// tutorial to 163 and bonus to 164. Track and level count from 0, while captions and map file
// names count from 1.
struct PointRow {
  int track;
  int level;
  int cost;
  int bonus;
  float x;
  std::string tutorial;
};

// The default map: 0-0, 0-1 ordinary, 0-2 a bonus level for 3 stars, 0-3, then 1-0 and a free
// bonus level 1-1.
std::vector<PointRow> DefaultPoints() {
  return {{0, 0, 0, 0, -300, "tu_jump"}, {0, 1, 0, 0, -200, ""}, {0, 2, 3, 1, -100, ""},
          {0, 3, 0, 0, 0, ""},           {1, 0, 0, 0, 100, ""},   {1, 1, 0, 1, 200, ""}};
}

// Writes the points in row order, so a row's index is also its index for Point(). Without the
// folder the same points are written with no parent. The map is centred on x = 0: a width of 4000
// reaches from -2000 to 2000, which leaves room for the panning tests.
bool WriteMap(const std::vector<PointRow>& points, bool withFolder = true, int width = 2000) {
  Wexo::MapBuilder map;
  map.Size(width, 600);
  auto& folderProto = map.Proto(Wexo::kTypeFolder);
  auto& pointProto = map.Proto(Wexo::kTypeMapPoint);
  auto& layer = map.Layer("player");
  Wexo::MapObjectBuilder* folder = nullptr;
  if (withFolder) {
    // The folder is created before the points because each of them names it as its parent.
    folder = &map.Object(folderProto);
    folder->Layer(layer);
  }
  for (const PointRow& p : points) {
    auto& object = map.Object(pointProto).Position(p.x, 0).Layer(layer);
    object.Prop(160, Wexo::MapValue::Integer(Wexo::MapKind::kU8, p.track));
    object.Prop(161, Wexo::MapValue::Integer(Wexo::MapKind::kU8, p.level));
    object.Prop(162, Wexo::MapValue::Integer(Wexo::MapKind::kU8, p.cost));
    object.Prop(164, Wexo::MapValue::Integer(Wexo::MapKind::kU8, p.bonus));
    // An empty name leaves the property out altogether, so such a point keeps whatever its
    // tutorial field holds by default.
    if (!p.tutorial.empty()) object.Prop(163, Wexo::MapValue::Text(p.tutorial));
    if (folder != nullptr) object.Parent(*folder);
  }
  std::filesystem::create_directories("DATA/MAPS");
  const bool written = map.Write("DATA/MAPS/map.map");
  EXPECT_TRUE(written) << map.Error();
  return written;
}

// Holds the objects and texts that the tests look up by name. Of the level titles just "map2-3" is
// given, so that other levels can show what happens when a title is missing.
void WriteLayout() {
  Wexo::LayoutWriter writer;
  auto& map = writer.AddSection("mnMapMenu");
  for (const char* text : {"txtLevel0", "txtLevel1", "txt_scores", "txt_stars", "txtTips"}) map.Child(text, 4, 0);
  for (const char* sprite : {"sprTips", "shopGlow0", "shopGlow1"}) map.Child(sprite, 3, 0);
  for (const char* button : {"btnPlay", "btnMenu", "btnTrophy"}) map.Child(button, 5, 0);
  auto& buy = writer.AddSection("dlgBuyLevel");
  buy.Child("txtDlg", 4, 0);
  buy.Child("btnYes", 5, 0);
  buy.Child("btnNo", 5, 0);
  writer.AddSection("dlgNotStar").Child("btnOk", 5, 0);
  const std::pair<const char*, const char*> texts[] = {
      {"stage", "Stage"},        {"level", "Level"},          {"map2-3", "Dunes"},
      {"map_bonus_level", "B"},  {"map_bonus_cost1", "Costs"}, {"map_bonus_cost2", "stars"},
      {"map_click_for_play", "P"}, {"map_not_enought", "NE"},  {"map_not_available", "NA"},
      {"txtBuyLevelMsg0", "Buy for"}, {"txtBuyLevelMsg1", "stars?"}};
  for (const auto& [key, text] : texts) writer.AddTextEntry({{"key", key}, {"text", text}});
  ASSERT_TRUE(wexo_game_test::WriteGameLayout(writer));
}

// The application with its real screens, a profile, the point and token files and images.
class WorldMap : public ::testing::Test {
 protected:
  // The map's fonts are globals. They point at the fixture's recording font during a test, and the
  // old pointers are put back before that font is destroyed.
  WorldMap() : previousLight(Wexo::FONT_STAT_LIGHT), previousTutorial(Wexo::FONT_TUTORIAL) {
    Wexo::FONT_STAT_LIGHT = &font;
    Wexo::FONT_TUTORIAL = &font;
  }
  ~WorldMap() override {
    Wexo::FONT_STAT_LIGHT = previousLight;
    Wexo::FONT_TUTORIAL = previousTutorial;
  }
  // The layout is on disk before the application is built, and the images, ini files and profile
  // are in place before a test opens a map. Tests start at level 0-1 with the progress there too,
  // so 0-0 and 0-1 are open and later points are locked unless a test changes the profile.
  void SetUp() override {
    WriteLayout();
    app = std::make_unique<Wexo::GameApp>();
    manager = app->GetToolkitWidgetManager();
    manager->mHasFocus = true;
    textures = std::make_unique<wexo_world_test::FakeTextures>();
    AddImages(*textures);
    WritePointIni();
    WriteHeroIni();
    Wexo::ClearProfiles();
    ASSERT_TRUE(Wexo::CreateProfile("Tom", true, true));
    // Points at the profile held by the profile code, not at a copy, so tests change what the map
    // reads. After LoadProfiles the pointer has to be fetched again.
    profile = Wexo::CurrentProfile();
    profile->level = 1;
    profile->openLevel = 1;
  }
  // The queue is emptied before the scenes go and once more afterwards, for widgets queued by
  // their deletion. The profiles are cleared last, when no map is left to use them.
  void TearDown() override {
    app->DeleteQueuedWidgets();
    app->DeleteAllScenes();
    app->DeleteQueuedWidgets();
    Wexo::ClearProfiles();
  }

  void Updates(int count) {
    for (int i = 0; i < count; ++i) manager->UpdateAllWidgets();
  }
  // Builds the map through the screen switch and lets the fade-in end.
  CMapMenu* Open() {
    app->StartScenes(Wexo::SCREEN_MAP);
    Updates(51);
    // Later steps count updates from the end of the fade, so a fade still running here would shift
    // their timing.
    EXPECT_TRUE(app->fade->IsIdle());
    return static_cast<CMapMenu*>(app->scenes[Wexo::SCREEN_MAP]);
  }
  static cMapPoint* Point(CMapMenu* map, int index) {
    int seen = 0;
    for (Wexo::cInstance* child : map->mPoints->mChildren) {
      // The counter moves on for map points alone, because the type test comes first; other
      // children of the folder do not disturb the index. With DefaultPoints, index 2 is the bonus
      // level 0-2 and index 5 is 1-1.
      if (child->TypeId() == Wexo::kTypeMapPoint && seen++ == index) return static_cast<cMapPoint*>(child);
    }
    return nullptr;
  }
  static std::string Text(CMapMenu* map, const char* name) {
    auto* text = dynamic_cast<Wexo::sText*>(Wexo::FindObject(name, map->mObjects));
    return text != nullptr ? text->mText : "<none>";
  }
  // The object has to exist in the map's section, since the result of the search is used without a
  // test.
  static bool Visible(CMapMenu* map, const char* name) { return Wexo::FindObject(name, map->mObjects)->mVisible; }
  // The centre of the point's box on the screen.
  static Wexo::Point ScreenOf(CMapMenu* map, cMapPoint* point) {
    const FPoint s = map->PointScreenPosition(*point);
    // With the 20 px images this is the point's own position: an offset of -10 plus half of 20
    // adds nothing.
    return {static_cast<int>(s.mX + point->mBoxX + point->mBoxW / 2), static_cast<int>(s.mY + point->mBoxY + point->mBoxH / 2)};
  }
  // Press and release are sent at the same place, after a move there, because a press that leaves
  // its point before the release is dropped.
  void Click(CMapMenu* map, cMapPoint* point) {
    const Wexo::Point p = ScreenOf(map, point);
    map->MouseMove(p.mX, p.mY);
    map->MouseDownCode(p.mX, p.mY, 1);
    map->MouseUpCode(p.mX, p.mY, 1);
  }
  // The map opened on the bonus level 0-2 with just its 3 stars, after the update that offers it.
  CMapMenu* OpenOnAffordableBonus() {
    EXPECT_TRUE(WriteMap(DefaultPoints()));
    profile->level = 2;
    profile->openLevel = 2;
    profile->stars = 3;
    CMapMenu* map = Open();
    Updates(1);
    return map;
  }
  Wexo::CDialogBuyLevel* BuyDialog() {
    // The cast gives null both when no dialog is open under this id and when it is of another
    // type, so tests use it to check for either.
    return dynamic_cast<Wexo::CDialogBuyLevel*>(app->GetDialog(Wexo::CDialogBuyLevel::kDialogId));
  }
  Wexo::CBaseDialog* Dialog(int id) { return dynamic_cast<Wexo::CBaseDialog*>(app->GetDialog(id)); }

  // Members are destroyed in reverse order: the textures go before the application, and the
  // application before the globals reset, the game folder and the sandbox it ran in.
  wexo_test::AppSandbox sandbox;
  wexo_game_test::GameFolder folder;
  wexo_game_test::GameGlobalsReset globals;
  Wexo::testing::FixedFont font;
  Wexo::Font* previousLight;
  Wexo::Font* previousTutorial;
  std::unique_ptr<Wexo::GameApp> app;
  std::unique_ptr<wexo_world_test::FakeTextures> textures;
  Wexo::WidgetManager* manager = nullptr;
  PlayerProfile* profile = nullptr;
};

// ---- Map points ---------------------------------------------------------------------------------

TEST_F(WorldMap, TheMainAnimationFollowsLockBonusPurchaseAndCost) {
  cMapPointPreset preset;
  preset.Read(cMapPointPreset::kName, cMapPointPreset::kIniPath);
  // The star variants need three things at once: a bonus level, not bought, with a cost above 0. A
  // bought or free bonus level looks like an ordinary one, and a cost on an ordinary level has no
  // effect. The lock then picks the disabled form of either kind.
  struct Case {
    bool locked;
    int bonus;
    int bought;
    int cost;
    int anim;
  } cases[] = {
      {false, 0, 0, 0, cMapPointPreset::ENABLE},       {true, 0, 0, 0, cMapPointPreset::DISABLE},
      {false, 1, 0, 3, cMapPointPreset::STAR_ENABLE},  {true, 1, 0, 3, cMapPointPreset::STAR_DISABLE},
      {false, 1, 1, 3, cMapPointPreset::ENABLE},       {true, 1, 1, 3, cMapPointPreset::DISABLE},
      {false, 1, 0, 0, cMapPointPreset::ENABLE},       {true, 0, 0, 3, cMapPointPreset::DISABLE},
  };
  for (const Case& c : cases) {
    cMapPoint point;
    point.mPreset = &preset;
    point.mBonus = static_cast<std::uint8_t>(c.bonus);
    point.mBought = static_cast<std::uint8_t>(c.bought);
    point.mStarCost = static_cast<std::uint8_t>(c.cost);
    point.SetLocked(c.locked);
    EXPECT_EQ(point.mMain.mDesc, &preset.mAnims[c.anim]) << c.locked << c.bonus << c.bought << c.cost;
    // The ini file gives no box for the main animations, so 20 is the width of the image and -10
    // the sprite offset.
    EXPECT_EQ(point.mBoxW, 20);
    EXPECT_EQ(point.mBoxX, -10);
  }
}

TEST_F(WorldMap, PointPropertiesRoundTripAndTheTutorialNameKeepsAll128Characters) {
  const std::string name(128, 'n');
  const std::string longer = name + "tail";
  Wexo::PropertyWriter writer;
  // The stored name is 132 characters long plus its end mark, four more than the field keeps, so
  // reading has to cut it and still end it properly.
  writer.U8(160, 2).U8(161, 5).U8(162, 7).U8(164, 1).Raw(163, 9, std::string(longer) + '\0');
  const std::vector<std::uint8_t> bytes = writer.Bytes();
  cMapPoint point;
  Wexo::cStream in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  ASSERT_TRUE(Wexo::ReadProperties(static_cast<std::int32_t>(bytes.size()), in, point));
  EXPECT_EQ(point.mTrack, 2);
  EXPECT_EQ(point.mLevelNo, 5);
  EXPECT_EQ(point.mStarCost, 7);
  EXPECT_EQ(point.mBonus, 1);
  EXPECT_EQ(std::string(point.mTutorial), name);
  // The link id joins both numbers: track 2 and level 5 give 205.
  EXPECT_EQ(point.GetLinkId(), 205u);

  Wexo::cStream out(512);
  for (std::int16_t tag : {160, 161, 162, 164, 163}) {
    point.Transfer(tag, false, false, out, tag == 163 ? 9 : 3);
  }
  cMapPoint copy;
  Wexo::cStream again(out.Data(), out.Position());
  // The tags are read back in the order in which they were written, since the caller supplies each
  // tag and the stream just moves forward.
  for (std::int16_t tag : {160, 161, 162, 164, 163}) copy.Transfer(tag, true, false, again, tag == 163 ? 9 : 3);
  EXPECT_EQ(copy.GetLinkId(), 205u);
  EXPECT_EQ(copy.mStarCost, 7);
  EXPECT_EQ(std::string(copy.mTutorial), name);
}

TEST_F(WorldMap, StarRowsCountersAndScalesAsDrawn) {
  cMapPointPreset preset;
  preset.Read(cMapPointPreset::kName, cMapPointPreset::kIniPath);
  // An ordinary point has a row of three stars, filled from the left by the number found. An open
  // bonus level has a single star and a counter out of 30 instead: 2 found give a full star and
  // "2/30". An unbought or a locked point shows neither.
  struct Case {
    const char* what;
    int bonus;
    int cost;
    int bought;
    int found;
    bool locked;
    std::vector<std::string> stars;
    std::string text;
  } cases[] = {
      {"ordinary 3", 0, 0, 0, 3, false, {"full", "full", "full"}, ""},
      {"ordinary 1", 0, 0, 0, 1, false, {"full", "empty", "empty"}, ""},
      {"free bonus", 1, 0, 0, 0, false, {"empty"}, "0/30"},
      {"bought bonus", 1, 3, 1, 2, false, {"full"}, "2/30"},
      {"unbought bonus", 1, 3, 0, 0, false, {}, ""},
      {"locked", 0, 0, 0, 3, true, {}, ""},
  };
  for (const Case& c : cases) {
    wexo_world_test::RecordingScreen screen;
    font.mDrawn.clear();
    cMapPoint point;
    point.mPreset = &preset;
    point.mBonus = static_cast<std::uint8_t>(c.bonus);
    point.mStarCost = static_cast<std::uint8_t>(c.cost);
    point.mBought = static_cast<std::uint8_t>(c.bought);
    point.mFoundCount = static_cast<std::uint8_t>(c.found);
    point.SetLocked(c.locked);
    point.Draw();
    std::vector<std::string> stars;
    for (const std::string& call : screen.image.mCalls) {
      // Takes the second word of the call, between its first and second space, which is the name
      // of the painted image.
      if (call.rfind("PaintSubpixel", 0) == 0) stars.push_back(call.substr(call.find(' ') + 1, call.find(' ', call.find(' ') + 1) - call.find(' ') - 1));
    }
    EXPECT_EQ(stars, c.stars) << c.what;
    EXPECT_EQ(screen.image.quads.size(), 1u) << c.what << ": only the main frame is a quad";
    if (c.text.empty()) {
      EXPECT_TRUE(font.mDrawn.empty()) << c.what;
    } else {
      ASSERT_EQ(font.mDrawn.size(), 1u) << c.what;
      EXPECT_EQ(font.mDrawn[0].mText, c.text) << c.what;
    }
  }
  // Pressed wins over hovered; the frame scales about the position.
  struct Scale {
    bool pressed;
    bool hovered;
    float width;
  } scales[] = {{false, false, 20}, {true, true, 14}, {false, true, 24}};
  for (const Scale& s : scales) {
    wexo_world_test::RecordingScreen screen;
    cMapPoint point;
    point.mPreset = &preset;
    // A locked point has no stars and no counter, so the one quad measured below is the main
    // frame.
    point.SetLocked(true);
    point.mPressed = s.pressed;
    point.mHovered = s.hovered;
    point.Draw();
    ASSERT_EQ(screen.image.quads.size(), 1u);
    const auto& quad = screen.image.quads[0];
    float minX = 1e9f;
    float maxX = -1e9f;
    for (const auto& v : quad) {
      minX = std::min(minX, v.mX);
      maxX = std::max(maxX, v.mX);
    }
    EXPECT_FLOAT_EQ(maxX - minX, s.width);
    // The left edge lies half a width from x = 0, so the frame grows and shrinks on both sides
    // alike. Pressed gives 14 of 20 px, a scale of 0.7, and hovered 24, a scale of 1.2.
    EXPECT_FLOAT_EQ(minX, -s.width / 2);
  }
}

TEST_F(WorldMap, TheFlagStepsOnlyWhileSelected) {
  cMapPointPreset preset;
  preset.Read(cMapPointPreset::kName, cMapPointPreset::kIniPath);
  // The ini file gives the flag a single frame, which could not show a step. The count is raised
  // before the descriptor is set and the timing worked out from it.
  preset.mAnims[cMapPointPreset::FLAG].mFrames = 4;
  cMapPoint point;
  point.mPreset = &preset;
  point.mFlag.SetDesc(&preset.mAnims[cMapPointPreset::FLAG], true);
  point.mFlag.UpdateTiming();
  point.mFlag.Play(0, true, false);
  point.Update();
  EXPECT_EQ(point.mFlag.mPosition, 0);
  point.mSelected = true;
  point.Update();
  EXPECT_GT(point.mFlag.mPosition, 0);
}

// ---- The token ----------------------------------------------------------------------------------

class MapHero : public ::testing::Test {
 protected:
  void SetUp() override {
    // Spawn creates a unit from its type number, so the classes are registered first. The level
    // owns the token and removes it in Clear; hero is a plain pointer to it.
    Wexo::RegisterLevelObjectClasses();
    level.Reset();
    hero = dynamic_cast<cMapHero*>(level.Spawn(Wexo::kTypeMapHero));
    ASSERT_NE(hero, nullptr);
  }
  void TearDown() override { level.Clear(); }
  wexo_game_test::GameGlobalsReset globals;
  wexo_world_test::FakeTextures textures;
  Wexo::cLevel level{nullptr};
  cMapHero* hero = nullptr;
};

TEST_F(MapHero, WalksWholeStepsAndStopsWithinOnePixelPossiblyPast) {
  struct Case {
    float targetX;
    int ticks;
    float endX;
  } cases[] = {{0, 1, 0}, {0.5f, 1, 1}, {-3, 4, -3}};
  // Steps are one whole pixel. For -3, three ticks cover the way and the fourth finds the token
  // there. For 0.5 the target is already within a pixel, so the first tick marks the arrival but
  // still takes its step and ends at 1.
  for (const Case& c : cases) {
    hero->mX = 0;
    hero->mY = 0;
    hero->mMapState = cMapHero::WALKING;
    hero->mTargetX = c.targetX;
    hero->mTargetY = 0;
    hero->mArrived = false;
    int ticks = 0;
    // The limit of 10 ticks ends the loop should the arrival never come; the tick count below then
    // fails.
    while (!hero->mArrived && ticks < 10) {
      hero->Update();
      hero->Move();
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks) << c.targetX;
    EXPECT_FLOAT_EQ(hero->mX, c.endX) << c.targetX;
    // The flag is set in the same tick as the last step, so the velocity goes to zero in the
    // update after it.
    hero->Update();
    EXPECT_EQ(hero->mVelocity.mX, 0) << "idles once arrived";
  }
}

TEST_F(MapHero, MirrorsExactlyWhileMovingLeft) {
  hero->mMapState = cMapHero::WALKING;
  // Left, right and left again shows that the flag is set and cleared by direction, not toggled at
  // every start.
  for (float target : {-5.0f, 5.0f, -5.0f}) {
    hero->mX = 0;
    hero->mTargetX = target;
    hero->mTargetY = 0;
    hero->mArrived = false;
    hero->Update();
    EXPECT_EQ((hero->ProtoFlags() & Wexo::kProtoFlipX) != 0, target < 0);
  }
  hero->mX = 0;
  hero->mTargetX = 0;
  hero->mTargetY = 5;
  hero->mArrived = false;
  hero->Update();
  EXPECT_EQ(hero->ProtoFlags() & Wexo::kProtoFlipX, 0) << "straight down is not left";
}

// The token appears from the bottom up and vanishes from the top down, each half taking 75 ticks.
// At tick 74 the moving edge stands at 74 * 255 / 75 = 251, or at 255 - 251 = 4 when fading out.
// The other edge starts at tick 75, so at tick 149 it reaches the same values.
TEST(MapHeroFade, CornerAlphasFollowTheTimer) {
  struct Case {
    int state;
    int timer;
    int top;
    int bottom;
  } cases[] = {
      {cMapHero::APPEARING, 0, 0, 0},   {cMapHero::APPEARING, 74, 0, 251}, {cMapHero::APPEARING, 75, 0, 255},
      {cMapHero::APPEARING, 149, 251, 255}, {cMapHero::VANISHING, 0, 255, 255}, {cMapHero::VANISHING, 74, 4, 255},
      {cMapHero::VANISHING, 75, 0, 255}, {cMapHero::VANISHING, 149, 0, 4},
  };
  for (const Case& c : cases) {
    int top = -1;
    int bottom = -1;
    cMapHero::FadeAlphas(c.state, c.timer, top, bottom);
    EXPECT_EQ(top, c.top) << c.state << " " << c.timer;
    EXPECT_EQ(bottom, c.bottom) << c.state << " " << c.timer;
  }
}

TEST_F(MapHero, FadesLastOneHundredFiftyTicksAndTheGoneTokenDrawsNothing) {
  hero->mMapState = cMapHero::VANISHING;
  hero->mTimer = 0;
  for (int i = 0; i < 149; ++i) hero->Update();
  EXPECT_EQ(hero->mMapState, cMapHero::VANISHING);
  hero->Update();
  EXPECT_EQ(hero->mMapState, cMapHero::GONE);
  wexo_world_test::RecordingScreen screen;
  // The token gets a real image and a running animation, so that an empty result comes from its
  // state and not from a missing frame. The same setup draws one quad once the state is APPEARING.
  hero->mAnims[0].mImage = textures.Add("cat", 32, 32);
  hero->mAnims[0].mFrames = 1;
  hero->SetAnimationTable(hero->mAnims);
  hero->PlayAnimation(0, true, false, true);
  hero->Draw();
  EXPECT_TRUE(screen.image.quads.empty());
  hero->mMapState = cMapHero::APPEARING;
  hero->mTimer = 74;
  hero->Draw();
  ASSERT_EQ(screen.image.quads.size(), 1u);
}

TEST_F(MapHero, BurstsStartTwoSparkEmittersOnTheirAreas) {
  // The loader returns no images; the test just compares template pointers with the table, which
  // is deleted again at the end.
  Wexo::CreateEmitterTemplates([](const std::string&) { return nullptr; });
  hero->mX = 100;
  hero->mY = 50;
  hero->mBoundX = -16;
  hero->mBoundY = -32;
  hero->mBoundW = 32;
  hero->mBoundH = 32;
  struct Case {
    bool vanishing;
    float rect[4];
  } cases[] = {{true, {84, 18, 116, 50}}, {false, {68, -82, 132, 18}}};
  for (const Case& c : cases) {
    // A fresh particle system for each burst makes its two emitters numbers 0 and 1 again.
    level.mParticles->Init(10, 10);
    if (c.vanishing) {
      hero->SpawnBurst();
    } else {
      hero->SpawnAppearBurst();
    }
    for (int k = 0; k < 2; ++k) {
      Wexo::ParticleEmitter* emitter = level.mParticles->GetEmitter(k);
      EXPECT_TRUE(emitter->mActive);
      EXPECT_EQ(emitter->mDuration, 700);
      EXPECT_EQ(emitter->mRate, 70);
      EXPECT_EQ(emitter->mLife, 1000);
      EXPECT_EQ(emitter->mLifeSpread, 500);
      EXPECT_EQ(emitter->mTemplates[0], Wexo::EmitterTemplateTable[55 + k]);
      EXPECT_EQ(emitter->mPositionArea.mKind, Wexo::kAreaRectangle);
      for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(emitter->mPositionArea.mP[i], c.rect[i]) << c.vanishing << i;
      EXPECT_EQ(emitter->mVelocityArea.mKind, c.vanishing ? Wexo::kAreaRing : Wexo::kAreaSegment);
    }
  }
  Wexo::DeleteEmitterTemplates();
}

}  // namespace

// ---- The screen ---------------------------------------------------------------------------------

namespace {

TEST_F(WorldMap, SelectionAndProgressOnOpening) {
  // Progress standing on an unbought bonus level moves on to 0-3 whether or not the stars suffice.
  // With 3 stars the selection stays on 0-2 to offer it; with 2 it moves on as well. A position
  // that matches no point selects the last one, 1-1, and leaves the progress at 5-5.
  struct Case {
    const char* what;
    int track, level, openTrack, openLevel, stars;
    int state;
    int selTrack, selLevel;
    int newOpenTrack, newOpenLevel;
  } cases[] = {
      {"ordinary", 0, 1, 0, 1, 0, Wexo::MAP_STATE_FREE, 0, 1, 0, 1},
      {"affordable bonus", 0, 2, 0, 2, 3, Wexo::MAP_STATE_OFFER, 0, 2, 0, 3},
      {"unaffordable bonus", 0, 2, 0, 2, 2, Wexo::MAP_STATE_FREE, 0, 3, 0, 3},
      {"no such point", 5, 5, 5, 5, 0, Wexo::MAP_STATE_FREE, 1, 1, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteMap(DefaultPoints()));
    profile->track = c.track;
    profile->level = c.level;
    profile->openTrack = c.openTrack;
    profile->openLevel = c.openLevel;
    profile->stars = c.stars;
    // The constructor alone loads the map, chooses the point and moves the progress, so no update
    // is needed before the checks.
    CMapMenu map("mnMapMenu");
    EXPECT_EQ(map.mMapState, c.state);
    ASSERT_NE(map.mSelected, nullptr);
    EXPECT_EQ(map.mSelected->mTrack, c.selTrack);
    EXPECT_EQ(map.mSelected->mLevelNo, c.selLevel);
    EXPECT_TRUE(map.mSelected->mSelected);
    EXPECT_EQ(profile->openTrack, c.newOpenTrack);
    EXPECT_EQ(profile->openLevel, c.newOpenLevel);
    if (c.state == Wexo::MAP_STATE_FREE) {
      EXPECT_EQ(map.mMapHero->mTargetX, map.mSelected->mX);
      EXPECT_FALSE(map.mMapHero->mArrived);
    }
  }
}

TEST_F(WorldMap, CaptionTitleAndTheTokenWalkingFromThePreviousOrdinaryPoint) {
  ASSERT_TRUE(WriteMap(DefaultPoints()));
  profile->track = 1;
  profile->level = 1;
  profile->openTrack = 1;
  profile->openLevel = 1;
  CMapMenu* map = Open();
  EXPECT_EQ(Text(map, "txtLevel0"), "Stage 2 Level 2");
  EXPECT_EQ(Text(map, "txtLevel1"), "map2-2") << "a missing title shows its key";
  EXPECT_EQ(map->mMapHero->mStart.mX, 100) << "from 1-0, the ordinary point before the free bonus level";
  EXPECT_EQ(map->mMapHero->mTargetX, 200);
  // Changing the profile does not touch the texts until RefreshPoints runs. This map has no point
  // 1-2, so the title follows the position in the profile and not the selected point.
  profile->level = 2;
  map->RefreshPoints();
  EXPECT_EQ(Text(map, "txtLevel1"), "Dunes");
  // The token joins the level, appears for 150 ticks, then walks 100 px.
  Updates(260);
  EXPECT_TRUE(map->mMapHero->mArrived);
  EXPECT_NEAR(map->mMapHero->mX, 200, 1);
}

TEST_F(WorldMap, PanningAtTheEdgesAndSlowingNearTheTarget) {
  ASSERT_TRUE(WriteMap(DefaultPoints(), true, 4000));
  profile->level = 3;
  profile->openLevel = 3;
  CMapMenu* map = Open();
  Updates(200);
  // The scrolling zones start one pixel further out: 49 and 751 scroll, 50 and 750 do not.
  for (int x : {50, 750}) {
    map->MouseMove(x, 300);
    const float before = map->mViewX;
    Updates(5);
    EXPECT_NEAR(map->mViewX, before, 0.5f) << x << ": no scrolling at the edge itself";
  }
  map->MouseMove(49, 300);
  std::vector<float> speeds;
  for (int i = 0; i < 80; ++i) {
    Updates(1);
    speeds.push_back(map->mPanSpeed);
  }
  EXPECT_FLOAT_EQ(speeds[0], -0.05f);
  EXPECT_FLOAT_EQ(speeds[1], -0.1f);
  // The speed changes by 0.05 an update, so the limit of 3 is reached after 60 updates and still
  // holds after 80.
  EXPECT_FLOAT_EQ(speeds[79], -3.0f);
  // Heading for the left limit: within 100 px the speed stays under 3 (d / 100)^2.
  const float left = 400 - 2000;
  for (int i = 0; i < 2000; ++i) {
    // The distance is taken before the update, as the speed set in that update is limited by the
    // place it starts from. At 50 px the limit is 3 * 0.25 = 0.75.
    const float d = std::fabs(left - map->mViewX);
    Updates(1);
    if (d < 100 && d > 0) {
      EXPECT_LE(std::fabs(map->mPanSpeed), 3 * (d / 100) * (d / 100) + 1e-4f);
    }
  }
  EXPECT_NEAR(map->mViewX, left, 3);
  // The speed shrinks with the square of the distance, so the view creeps towards the limit
  // without reaching it.
  EXPECT_GT(map->mViewX, left);
  map->MouseMove(751, 300);
  const float before = map->mPanSpeed;
  Updates(1);
  // The pan still runs to the left here; turning round changes the speed by the same 0.05 an
  // update and does not jump.
  EXPECT_NEAR(map->mPanSpeed - before, 0.05f, 1e-6f);
  // A fade freezes the map.
  app->FadeToScene(Wexo::SCREEN_MAP, Wexo::SCREEN_MAP);
  const float frozen = map->mViewX;
  manager->UpdateAllWidgets();
  EXPECT_EQ(map->mViewX, frozen);
}

// The edges scroll only while the pointer is in the window: one that left it at an edge, or
// was dragged out over it, lets the pan run out, and scrolls again once it is back.
TEST_F(WorldMap, TheEdgesScrollOnlyWhileThePointerIsInTheWindow) {
  ASSERT_TRUE(WriteMap(DefaultPoints(), true, 4000));
  const struct {
    const char* name;
    std::function<void(CMapMenu*)> leave;
  } cases[] = {
      {"left the window", [this](CMapMenu*) { manager->MouseExit(780, 300); }},
      {"dragged out", [](CMapMenu* map) { map->MouseDrag(820, 300); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMapMenu* map = Open();
    Updates(200);
    // The move goes through the widget manager and not straight to the map, so that the manager
    // knows the pointer is in the window before MouseExit takes it out.
    manager->MouseMove(780, 300);
    // At 0.05 an update the full speed of 3 needs 60 updates, so 100 are enough for a steady pan.
    Updates(100);
    ASSERT_GT(map->mPanSpeed, 2.9f) << "no scrolling at the right edge";
    c.leave(map);
    const float left = map->mViewX;
    // Slowing by 5 % an update, the steps add up to at most 3 / 0.05 = 60 px, and after 400
    // updates the speed is practically zero.
    Updates(400);
    // What a pan of 3 px a tick slowing by 5 % a tick covers before it stops.
    EXPECT_LT(map->mViewX - left, 61);
    EXPECT_LT(map->mPanSpeed, 0.01f);
    manager->MouseMove(770, 300);
    Updates(20);
    EXPECT_GT(map->mPanSpeed, 0.5f) << "back in the window";
    app->DeleteAllScenes();
    app->DeleteQueuedWidgets();
  }
}

// The level puts a unit back where it started when it comes into view again: a token that
// has arrived must come back on the selected point, under its flag, not on the one it left.
TEST_F(WorldMap, TheTokenStaysOnTheSelectedPointWhenTheViewScrollsAwayAndBack) {
  ASSERT_TRUE(WriteMap(DefaultPoints(), true, 4000));
  profile->level = 3;
  profile->openLevel = 3;
  CMapMenu* map = Open();
  ASSERT_NE(map->mMapHero, nullptr);
  // The token starts from 0-1 at -200 and not from 0-2 at -100, because bonus levels are passed
  // over when the previous point is chosen.
  EXPECT_EQ(map->mMapHero->mStart.mX, -200);
  // Appearing takes 150 updates and the 200 px walk another 200, so the token has arrived with
  // some to spare.
  Updates(400);
  ASSERT_TRUE(map->mMapHero->mArrived);
  EXPECT_NEAR(map->mMapHero->mX, 0, 1);
  map->MouseMove(751, 300);
  Updates(1500);
  // The token must really have gone to sleep, or the way back would not wake it and the test would
  // prove nothing.
  ASSERT_FALSE(map->mMapHero->IsAwake()) << "the view did not leave the token";
  map->MouseMove(49, 300);
  // Stops as soon as the view is back at the selected point's x of 0; the pointer then goes to the
  // middle so that the pan runs out there.
  for (int i = 0; i < 2000 && map->mViewX > 0; ++i) Updates(1);
  map->MouseMove(400, 300);
  Updates(100);
  EXPECT_TRUE(map->mMapHero->IsAwake());
  EXPECT_NEAR(map->mMapHero->mX, map->mSelected->mX, 1);
  EXPECT_EQ(map->mSelected->mLevelNo, 3);
}

TEST_F(WorldMap, FindPointAtIsInclusiveLeftAndTopExclusiveRightAndBottom) {
  ASSERT_TRUE(WriteMap(DefaultPoints()));
  CMapMenu* map = Open();
  cMapPoint* point = Point(map, 3);
  const FPoint s = map->PointScreenPosition(*point);
  // Screen positions are fractions, so the edge is rounded to the nearest pixel. The 20 px box
  // then covers left to left + 19.
  const int left = static_cast<int>(std::lrint(s.mX - 10));
  const int top = static_cast<int>(std::lrint(s.mY - 10));
  EXPECT_EQ(map->FindPointAt(left, top), point);
  EXPECT_EQ(map->FindPointAt(left + 19, top + 19), point);
  EXPECT_EQ(map->FindPointAt(left + 20, top), nullptr);
  EXPECT_EQ(map->FindPointAt(left, top + 20), nullptr);
  EXPECT_EQ(map->FindPointAt(left - 1, top), nullptr);
}

TEST_F(WorldMap, ClicksPressesAndReleases) {
  ASSERT_TRUE(WriteMap(DefaultPoints()));
  CMapMenu* map = Open();
  Updates(10);
  // Press, move off, release: nothing.
  const Wexo::Point p = ScreenOf(map, Point(map, 0));
  map->MouseMove(p.mX, p.mY);
  map->MouseDownCode(p.mX, p.mY, 1);
  EXPECT_TRUE(Point(map, 0)->mPressed);
  map->MouseMove(p.mX + 100, p.mY + 100);
  EXPECT_FALSE(Point(map, 0)->mPressed);
  // The release comes at the place of the press, yet it does nothing: moving off the point has
  // already dropped the press, and coming back does not restore it.
  map->MouseUpCode(p.mX, p.mY, 1);
  EXPECT_EQ(profile->level, 1);
  EXPECT_FALSE(map->mPlayRequested);
  // A locked ordinary point does nothing.
  Click(map, Point(map, 3));
  EXPECT_EQ(profile->level, 1);
  EXPECT_FALSE(map->mPlayRequested);
  // Dialog 110 tells of missing stars. It belongs to bonus points, so a locked ordinary point does
  // not bring it up.
  EXPECT_EQ(app->GetDialog(110), nullptr);
  // An open point that is not current becomes the position and starts.
  Click(map, Point(map, 0));
  EXPECT_EQ(profile->level, 0);
  EXPECT_EQ(map->mSelected, Point(map, 0));
  EXPECT_TRUE(map->mPlayRequested);
  // The level does not open at the click. The token vanishes first, and the play request waits for
  // it.
  EXPECT_EQ(map->mMapHero->mMapState, cMapHero::VANISHING);
}

TEST_F(WorldMap, HoverTextsByPointKind) {
  ASSERT_TRUE(WriteMap({{0, 0, 0, 0, -300, ""}, {0, 1, 0, 0, -200, ""}, {0, 2, 3, 1, -100, ""},
                        {0, 3, 0, 1, 0, ""},    {0, 4, 2, 1, 100, ""},   {1, 0, 0, 0, 200, ""},
                        {1, 1, 3, 1, 300, ""},  {1, 2, 0, 0, 400, ""}}));
  profile->level = 4;
  profile->openLevel = 4;
  profile->stars = 2;
  Wexo::LevelRecordAt(*profile, 0, 2)->bought = 0;
  CMapMenu* map = Open();
  // 0-1 is an ordinary level in the map file, but a record marked as bought gives it the text of a
  // bonus level. The points take the mark over in RefreshPoints, not when the record changes.
  Wexo::LevelRecordAt(*profile, 0, 1)->bought = 1;
  map->RefreshPoints();
  // With 2 stars the level for 3 is refused and the one for 2 can be played. The height does not
  // follow the number of lines: 0-3, a free bonus level, has two lines and a height of 120, while
  // the bought and the unavailable points get 60.
  struct Case {
    int index;
    std::string text;
    int height;
  } cases[] = {
      {6, "B\n^ff0000 NA", 60},
      {7, "Stage 2 Level 3 \n^ff0000 NA", 60},
      {1, "B\nP", 60},
      {0, "Stage 1 Level 1 \nP", 60},
      {3, "B\nP", 120},
      {2, "B\nCosts 3 stars\n^ff0000 NE", 120},
      {4, "B\nCosts 2 stars\nP", 120},
  };
  for (const Case& c : cases) {
    int height = 0;
    EXPECT_EQ(map->HoverText(*Point(map, c.index), height), c.text) << c.index;
    EXPECT_EQ(height, c.height) << c.index;
  }
  // Drawn centred in a box 120 px wide whose bottom edge is the point's screen y.
  const Wexo::Point p = ScreenOf(map, Point(map, 0));
  // Moving the pointer sets the hovered point, and Draw then paints the text for it. The font's
  // list is cleared before the draw, so captions painted earlier cannot be taken for the hover
  // text.
  map->MouseMove(p.mX, p.mY);
  Wexo::testing::RecordingImage image(800, 600);
  Wexo::Graphics g(&image);
  font.mDrawn.clear();
  map->Draw(&g);
  bool found = false;
  for (const auto& drawn : font.mDrawn) found = found || drawn.mText.find("Stage 1 Level 1") != std::string::npos;
  EXPECT_TRUE(found) << font.mDrawn.size() << " " << (map->mHovered == Point(map, 0));
}

TEST_F(WorldMap, MenuAndTrophyButtonsFadeAndTheTrophyHidesTheTips) {
  ASSERT_TRUE(WriteMap(DefaultPoints()));
  profile->shopIntro = 2;
  CMapMenu* map = Open();
  EXPECT_TRUE(map->mTipsShown);
  // Opening the map moves the intro from 2 to 3, so the tips come up on this visit and not on the
  // next.
  EXPECT_EQ(profile->shopIntro, 3);
  map->OnClick("btnTrophy");
  EXPECT_FALSE(Visible(map, "txtTips"));
  EXPECT_FALSE(Visible(map, "sprTips"));
  EXPECT_EQ(app->fade->mFrom, Wexo::SCREEN_MAP);
  EXPECT_EQ(app->fade->mTo, Wexo::SCREEN_SHOP);
  // The first button has started a fade. It is set back to idle by hand so that the second button
  // can start one of its own.
  app->fade->mState = Wexo::CFade::FADE_IDLE;
  map->OnClick("btnMenu");
  EXPECT_EQ(app->fade->mTo, Wexo::SCREEN_MAIN_MENU);
  EXPECT_TRUE(app->fade->IsFadingOut());
}

TEST_F(WorldMap, TipsShowForThreeHundredUpdatesOnlyAfterTheShopIntro) {
  for (int intro : {2, 0, 3}) {
    ASSERT_TRUE(WriteMap(DefaultPoints()));
    // Set again for every map, since opening one with the value 2 changes it to 3.
    profile->shopIntro = static_cast<std::uint8_t>(intro);
    CMapMenu map("mnMapMenu");
    EXPECT_EQ(Visible(&map, "txtTips"), intro == 2);
    if (intro != 2) continue;
    for (int i = 0; i < 299; ++i) map.Update();
    EXPECT_TRUE(Visible(&map, "sprTips"));
    // Update 300 is the one that hides the tips; after 299 they are still there.
    map.Update();
    EXPECT_FALSE(Visible(&map, "sprTips"));
  }
}

TEST_F(WorldMap, OpeningWritesTheRequestAndFadesToTheLoadingScreenOrTheStory) {
  ASSERT_TRUE(WriteMap(DefaultPoints()));
  struct Case {
    int track, level;
    std::string path;
    std::string tutorial;
    bool bonus, lastOfTrack, lastOfGame;
    int to;
  } cases[] = {
      {0, 1, "DATA\\MAPS\\map1-2.map", "", false, false, false, Wexo::SCREEN_LOAD_LEVEL},
      {0, 3, "DATA\\MAPS\\map1-4.map", "", false, true, false, Wexo::SCREEN_LOAD_LEVEL},
      {1, 1, "DATA\\MAPS\\map2-2.map", "", true, true, true, Wexo::SCREEN_LOAD_LEVEL},
      {0, 0, "DATA\\MAPS\\map1-1.map", "tu_jump", false, false, false, Wexo::SCREEN_STORY_INTRO},
  };
  for (const Case& c : cases) {
    profile->track = c.track;
    profile->level = c.level;
    // The progress stands at the last point, so each of the four levels is open whatever position
    // the case sets.
    profile->openTrack = 1;
    profile->openLevel = 1;
    CMapMenu map("mnMapMenu");
    map.OpenLevel();
    EXPECT_EQ(Wexo::gLevelRequest.mapPath, c.path);
    EXPECT_EQ(Wexo::gLevelRequest.tutorialName, c.tutorial);
    EXPECT_EQ(Wexo::gLevelRequest.bonusLevel, c.bonus);
    // The last level of a track is the one with the highest number among the map's points: 0-3 in
    // track 0 and 1-1 in track 1. As no track follows, 1-1 ends the game as well.
    EXPECT_EQ(Wexo::gLevelRequest.lastLevelOfTrack, c.lastOfTrack) << c.level;
    EXPECT_EQ(Wexo::gLevelRequest.lastLevelOfGame, c.lastOfGame) << c.level;
    // The map was built directly and not through StartScenes, so there is no fade. OpenLevel has
    // to fill in the request without one.
    EXPECT_EQ(app->fade, nullptr);
  }
}

// Only a game not yet begun starts with the opening story and from nothing; a player who comes
// back to the first level keeps the money and lives earned and goes straight to its loading.
TEST_F(WorldMap, TheFirstLevelBeginsANewGameOnlyForAGameNotYetBegun) {
  ASSERT_TRUE(WriteMap(DefaultPoints()));
  struct Case {
    int newGame;
    int to;
    std::uint32_t money;
    int lives;
  } cases[] = {
      {0, Wexo::SCREEN_LOAD_LEVEL, 780, 5},
      {1, Wexo::SCREEN_STORY_INTRO, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newGame);
    profile->track = 0;
    profile->level = 0;
    profile->money = 780;
    profile->lives = 5;
    // The mark decides, not the position: both cases open 0-0 with the same money and lives.
    // Starting the new game sets them to 0 and 3 and clears the mark, so a later visit to this
    // level keeps what was earned.
    profile->newGame = static_cast<std::uint8_t>(c.newGame);
    CMapMenu* map = Open();
    map->OpenLevel();
    EXPECT_EQ(app->fade->mFrom, Wexo::SCREEN_MAP);
    EXPECT_EQ(app->fade->mTo, c.to);
    EXPECT_EQ(profile->money, c.money);
    EXPECT_EQ(profile->lives, c.lives);
    EXPECT_EQ(profile->newGame, 0);
    app->DeleteAllScenes();
  }
}

TEST_F(WorldMap, ThePlayRequestOpensTheLevelWhenTheTokenIsGone) {
  ASSERT_TRUE(WriteMap(DefaultPoints()));
  CMapMenu* map = Open();
  // Gives the token time to appear and reach its point before play is requested.
  Updates(300);
  map->KeyUp(13);
  EXPECT_EQ(map->mMapHero->mMapState, cMapHero::VANISHING);
  Updates(50);
  map->KeyUp(32);
  EXPECT_EQ(map->mMapHero->mTimer, 50) << "the burst does not restart";
  Updates(150);
  EXPECT_TRUE(app->fade->IsIdle());
  // The play timer gains 10 an update: 50 and 150 updates make 2000. The token is gone after 150
  // of them, and the level opens when the timer passes 2000, in the next update.
  EXPECT_EQ(map->mPlayTimer, 2000);
  Updates(1);
  EXPECT_TRUE(app->fade->IsFadingOut());
  EXPECT_EQ(app->fade->mTo, Wexo::SCREEN_LOAD_LEVEL);
}

// Play by key comes only from a new press made once the map has shown for about half a second:
// Space held from the screen before, repeating and let go, and a press as the map comes up do
// not open a level.
TEST_F(WorldMap, PlayTakesOnlyANewKeyOnceTheMapHasShown) {
  ASSERT_TRUE(WriteMap(DefaultPoints()));
  // The keys are sent through the widget manager, as in the game, so that the press reaches
  // whatever has the focus at that moment and the map has to tell a new press from a held one.
  struct Case {
    const char* name;
    bool heldBefore;
    int pressAfter;  // updates after the fade-in; -1: none
    bool plays;
  };
  const Case cases[] = {
      {"held from before", true, -1, false},
      {"pressed as it shows", false, 10, false},
      {"pressed once it has shown", false, 60, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.heldBefore) manager->KeyDown(32);
    // The map comes in through a whole fade from black, as after the screen before.
    Wexo::gFadeLevel = 255;
    CMapMenu* map = Open();
    // Without the focus no key would reach the map, and the two cases that expect no play would
    // pass for the wrong reason.
    ASSERT_EQ(manager->mFocusWidget, map);
    for (int update = 0; update < 80; ++update) {
      // The repeats of the held key and its release fall at updates 60 to 64, when a new press
      // would already be accepted, so it is the earlier press that rules them out and not the
      // waiting time.
      if (c.heldBefore && update >= 60 && update < 64) manager->KeyDown(32);
      if (c.heldBefore && update == 64) manager->KeyUp(32);
      if (update == c.pressAfter) {
        manager->KeyDown(32);
        manager->KeyUp(32);
      }
      Updates(1);
    }
    EXPECT_EQ(map->mPlayRequested, c.plays);
    app->DeleteAllScenes();
    app->DeleteQueuedWidgets();
  }
}

// ---- Bonus purchase -----------------------------------------------------------------------------

TEST_F(WorldMap, AnArrivalOfferBuysWithStarsThatFlyToTheCounter) {
  CMapMenu* map = OpenOnAffordableBonus();
  EXPECT_EQ(map->mMapState, Wexo::MAP_STATE_DIALOG);
  auto* dialog = BuyDialog();
  ASSERT_NE(dialog, nullptr);
  auto* message = dynamic_cast<Wexo::sText*>(Wexo::FindObject("txtDlg", dialog->mObjects));
  EXPECT_EQ(message->mText, "Buy for 3 stars?");
  map->KeyUp(13);
  EXPECT_TRUE(map->mPlayRequested) << "keys do not look at the map state";
  // The key has set off play and the token's vanishing; both are put back by hand so that the
  // purchase can be watched alone.
  map->mPlayRequested = false;
  map->mMapHero->mMapState = cMapHero::WALKING;

  dialog->OnDone("btnYes");
  // The stars are taken from the profile at once. The counter on the screen lags behind and
  // follows the flying stars.
  EXPECT_EQ(profile->stars, 0);
  EXPECT_EQ(Wexo::LevelRecordAt(*profile, 0, 2)->bought, 1);
  std::vector<std::string> counter;
  std::vector<std::size_t> inFlight;
  // The first star leaves in the first update and another follows every 11. The counter drops in
  // updates 12, 23 and 34, so a purchase for 3 stars takes 1 + 3 * 11 = 34 updates, and this loop
  // stops one short.
  for (int i = 0; i < 33; ++i) {
    map->Update();
    counter.push_back(Text(map, "txt_stars"));
    inFlight.push_back(map->mHomingItems->mList.size());
  }
  EXPECT_EQ(counter[0], "3");
  EXPECT_EQ(counter[10], "3");
  EXPECT_EQ(counter[11], "2");
  EXPECT_EQ(counter[22], "1");
  EXPECT_EQ(counter[32], "1");
  EXPECT_EQ(inFlight[0], 1u);
  EXPECT_EQ(inFlight[10], 1u);
  ASSERT_GE(inFlight[11], 1u);
  EXPECT_TRUE(map->mBuying) << "the purchase ends 11 updates after the last star";
  EXPECT_EQ(map->mHomingItems->mList[0]->mTargetX, 713);
  EXPECT_EQ(map->mHomingItems->mList[0]->mTargetY, 16);
  map->Update();
  EXPECT_EQ(Text(map, "txt_stars"), "0");
  EXPECT_FALSE(map->mBuying);
  EXPECT_EQ(profile->level, 2);
  EXPECT_EQ(map->mSelected, Point(map, 2));
  EXPECT_FALSE(Point(map, 2)->mLocked);
  EXPECT_FALSE(map->mPlayRequested) << "nothing starts by itself";
}

// A run ended at any moment after "btnYes" keeps the purchase: what the file holds is what a
// next start reads.
TEST_F(WorldMap, ABonusLevelBoughtOnTheMapIsOnDiskAtOnce) {
  ASSERT_TRUE(WriteMap(DefaultPoints()));
  profile->level = 3;
  profile->openLevel = 3;
  profile->stars = 3;
  CMapMenu* map = Open();
  Updates(1);
  // The progress has passed 0-2, so a click on the locked point brings up the offer, as its 3
  // stars are there.
  Click(map, Point(map, 2));
  auto* dialog = BuyDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->OnDone("btnYes");
  ASSERT_TRUE(Wexo::LoadProfiles());
  // Loading replaces the profiles with what the file holds, so the checks read the current profile
  // anew and not through the fixture's pointer.
  ASSERT_NE(Wexo::CurrentProfile(), nullptr);
  EXPECT_EQ(Wexo::CurrentProfile()->stars, 0);
  EXPECT_EQ(Wexo::LevelRecordAt(*Wexo::CurrentProfile(), 0, 2)->bought, 1);
  for (int i = 0; i < 34; ++i) map->Update();
  ASSERT_FALSE(map->mBuying);
  ASSERT_TRUE(Wexo::LoadProfiles());
  ASSERT_NE(Wexo::CurrentProfile(), nullptr);
  // The position moves to the bought level when the stars have flown, and that change is written
  // too.
  EXPECT_EQ(Wexo::CurrentProfile()->level, 2);
  profile = Wexo::CurrentProfile();
}

TEST_F(WorldMap, NoAfterAnArrivalOfferMovesOnAndNoAfterAClickChangesNothing) {
  CMapMenu* map = OpenOnAffordableBonus();
  auto* dialog = BuyDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->OnDone("btnNo");
  // Refusing an offer made on arrival moves the position to the next level, 0-3, as the bonus
  // level cannot be played. The stars are untouched.
  EXPECT_EQ(profile->level, 3);
  EXPECT_EQ(profile->openLevel, 3);
  EXPECT_EQ(map->mMapState, Wexo::MAP_STATE_FREE);
  EXPECT_EQ(profile->stars, 3);
  // The closed dialog is deleted here, so that the next lookup finds the new one and not the old.
  app->DeleteQueuedWidgets();

  // A click offer on the bonus point: "btnNo" keeps position and progress.
  Click(map, Point(map, 2));
  dialog = BuyDialog();
  ASSERT_NE(dialog, nullptr);
  // This mark separates the two kinds of offer: a level bought after a click starts by itself, one
  // bought on arrival does not.
  EXPECT_TRUE(map->mPlayAfterPurchase);
  dialog->OnDone("btnNo");
  EXPECT_EQ(profile->level, 3);
  EXPECT_EQ(profile->openLevel, 3);
  EXPECT_EQ(map->mOffered, nullptr);
  app->DeleteQueuedWidgets();

  // A click offer answered "btnYes" opens the level once the stars have flown.
  Click(map, Point(map, 2));
  dialog = BuyDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->OnDone("btnYes");
  // Three stars take 34 updates to fly, and the position and the play request change in the last
  // of them.
  for (int i = 0; i < 34; ++i) map->Update();
  EXPECT_EQ(profile->level, 2);
  EXPECT_TRUE(map->mPlayRequested);
}

TEST_F(WorldMap, ABoughtBonusLevelStaysBoughtWhenTheMapOpensAgain) {
  // With 6 stars the level would be offered again; with 3 nothing is left to pay for it.
  for (const int stars : {3, 6}) {
    SCOPED_TRACE(stars);
    ASSERT_TRUE(WriteMap(DefaultPoints()));
    profile->level = 2;
    profile->openLevel = 2;
    profile->stars = stars;
    // The first pass has bought the level, so the record is reset for the second one.
    Wexo::LevelRecordAt(*profile, 0, 2)->bought = 0;
    Open();
    Updates(1);
    auto* dialog = BuyDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->OnDone("btnYes");
    // A purchase for 3 stars needs 34 updates, so it has ended before the map is closed.
    Updates(40);
    ASSERT_EQ(profile->stars, stars - 3);
    ASSERT_EQ(Wexo::LevelRecordAt(*profile, 0, 2)->bought, 1);
    app->DeleteQueuedWidgets();
    app->DeleteAllScenes();
    app->DeleteQueuedWidgets();

    CMapMenu* map = Open();
    Updates(1);
    // The position is still the bonus level and 3 stars may be left, yet the bought record keeps
    // the map from offering it or moving on.
    EXPECT_EQ(map->mMapState, Wexo::MAP_STATE_FREE);
    EXPECT_EQ(BuyDialog(), nullptr);
    EXPECT_EQ(map->mOffered, nullptr);
    EXPECT_EQ(profile->stars, stars - 3);
    EXPECT_EQ(profile->level, 2);
    EXPECT_EQ(map->mSelected, Point(map, 2));
    EXPECT_FALSE(Point(map, 2)->mLocked);
    app->DeleteQueuedWidgets();
    app->DeleteAllScenes();
    app->DeleteQueuedWidgets();
  }
}

TEST_F(WorldMap, APressOnALockedBonusPointWithinTheProgressSaysNotEnoughStars) {
  ASSERT_TRUE(WriteMap(DefaultPoints()));
  profile->level = 3;
  profile->openLevel = 3;
  profile->stars = 1;
  CMapMenu* map = Open();
  const Wexo::Point p = ScreenOf(map, Point(map, 2));
  // The press alone brings up the message, without waiting for a release.
  map->MouseDownCode(p.mX, p.mY, 1);
  EXPECT_NE(app->GetDialog(110), nullptr);
  app->DeleteQueuedWidgets();
  Dialog(110)->Close();
  app->DeleteQueuedWidgets();
  // Beyond the progress: nothing.
  profile->openLevel = 1;
  // Lowers the progress below 0-2, which locks the point as not yet reached. No update runs in
  // between, so the view has not moved and the old screen position still hits it.
  map->RefreshPoints();
  map->MouseDownCode(p.mX, p.mY, 1);
  EXPECT_EQ(app->GetDialog(110), nullptr);
}

TEST_F(WorldMap, ABuyDialogOutlivingItsMapOnlyCloses) {
  OpenOnAffordableBonus();
  auto* dialog = BuyDialog();
  ASSERT_NE(dialog, nullptr);
  app->DeleteAllScenes();
  // The dialog asks for its map when it needs it and gets null once the map is deleted, so
  // "btnYes" finds nothing to buy for and leaves stars and record alone.
  EXPECT_EQ(dialog->Map(), nullptr);
  dialog->OnDone("btnYes");
  EXPECT_EQ(profile->stars, 3);
  EXPECT_EQ(Wexo::LevelRecordAt(*profile, 0, 2)->bought, 0);
}

// ---- Shop hint, hostile data ---------------------------------------------------------------------

TEST_F(WorldMap, TheShopHintNeedsMoneyForTheNextGood) {
  // The money counts from the exact price on: 2999 is too little and 3000 enough. Four goods at
  // level 4 leave nothing to buy. A level outside the table hides the hint however much money
  // there is, even when the other three goods are in range, as with -7.
  struct Case {
    std::int8_t levels[4];
    std::uint32_t money;
    bool visible;
  } cases[] = {
      {{-1, -1, -1, -1}, 2999, false}, {{-1, -1, -1, -1}, 3000, true}, {{0, 1, 2, 3}, 9000, true},
      {{0, 1, 2, 3}, 8999, false},     {{4, 4, 4, 4}, 100000, false},  {{-7, 2, 2, 2}, 100000, false},
      {{100, 100, 100, 100}, 100000, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteMap(DefaultPoints()));
    for (int k = 0; k < 4; ++k) profile->shopLevels[k] = c.levels[k];
    profile->money = c.money;
    CMapMenu map("mnMapMenu");
    EXPECT_EQ(Visible(&map, "shopGlow0"), c.visible) << c.money << " " << int{c.levels[0]};
    EXPECT_EQ(Visible(&map, "shopGlow1"), c.visible) << c.money;
  }
}

TEST_F(WorldMap, PointsWithoutRecordsAndHostileProfilesStayInsideTheTable) {
  // Track 10 and level 20 lie outside the table of level records, and the profile values lie far
  // outside the map or are negative. The points have to be locked and a selection made without
  // reading a record for them.
  ASSERT_TRUE(WriteMap({{0, 0, 0, 0, -100, ""}, {10, 0, 0, 0, 0, ""}, {0, 20, 2, 1, 100, ""}}));
  profile->track = 9999;
  profile->level = -5;
  profile->openTrack = 0x7FFFFFFF;
  profile->openLevel = 0x7FFFFFFF;
  profile->stars = 0x7FFFFFFF;
  CMapMenu map("mnMapMenu");
  ASSERT_NE(map.mSelected, nullptr);
  EXPECT_TRUE(Point(&map, 1)->mLocked) << "a point without a record lies beyond the progress";
  EXPECT_EQ(Point(&map, 1)->mFoundCount, 0);
  EXPECT_TRUE(Point(&map, 2)->mLocked);
  for (int i = 0; i < 5; ++i) map.Update();
}

TEST_F(WorldMap, AMapWithoutAPointsFolderKeepsASafeScreen) {
  ASSERT_TRUE(WriteMap(DefaultPoints(), false));
  CMapMenu* map = Open();
  EXPECT_EQ(map->mPoints, nullptr);
  EXPECT_EQ(map->mMapHero, nullptr);
  // Keys, clicks, a direct play request, updates and drawing all run with no points and no token.
  // None of them may start a level, and the menu button still has to lead out of the screen.
  map->KeyUp(13);
  map->MouseDownCode(400, 300, 1);
  map->MouseUpCode(400, 300, 1);
  map->RequestPlay();
  Updates(10);
  EXPECT_FALSE(map->mPlayRequested);
  Wexo::testing::RecordingImage image(800, 600);
  Wexo::Graphics g(&image);
  map->Draw(&g);
  map->OnClick("btnMenu");
  EXPECT_EQ(app->fade->mTo, Wexo::SCREEN_MAIN_MENU);
}

TEST_F(WorldMap, AnUnaffordableBonusPointWithNothingToStandOnStaysFree) {
  // The map's one point is a bonus level for 3 stars, with 1 star at hand. There is no later point
  // to move on to and no earlier one to fall back on, so position and progress stay at 0-0.
  ASSERT_TRUE(WriteMap({{0, 0, 3, 1, 0, ""}}));
  profile->level = 0;
  profile->openLevel = 0;
  profile->stars = 1;
  CMapMenu map("mnMapMenu");
  EXPECT_EQ(map.mMapState, Wexo::MAP_STATE_FREE);
  EXPECT_EQ(profile->level, 0);
  EXPECT_EQ(profile->track, 0);
  EXPECT_EQ(profile->openLevel, 0);
}

}  // namespace

namespace {

TEST_F(WorldMap, ASectionWithoutItsTextsAndButtonsIsSafe) {
  ASSERT_TRUE(WriteMap(DefaultPoints()));
  // Makes this the visit that shows the tips, so their code runs as well, with no tip objects to
  // show or hide.
  profile->shopIntro = 2;
  CMapMenu map("mnNothing");
  EXPECT_EQ(map.mLevelCaption, nullptr);
  EXPECT_EQ(map.mStarsText, nullptr);
  ASSERT_NE(map.mSelected, nullptr);
  // Lasts beyond the 300 updates of the tips, so the step that hides them is reached too.
  for (int i = 0; i < 310; ++i) map.Update();
  EXPECT_FALSE(map.mTipsShown);
  Wexo::testing::RecordingImage image(800, 600);
  Wexo::Graphics g(&image);
  map.Draw(&g);
  // These calls write the captions, stars and score, and have to leave out the texts that the
  // section does not have.
  map.RefreshPoints();
  map.ShowStars(3);
  map.ShowScore();
}

}  // namespace
