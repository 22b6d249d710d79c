// The shop: goods built from the layout and the profile, the button colours, hover, press and
// release, the purchase's timeline with its coins, sparks and cross-fade, a purchase completed
// by any way out, the tutorial, the two leaving buttons and their captions, and hostile profile values.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/effects/HomingItems.h"
#include "game/particles/EmitterArea.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/layout/sSprite.h"
#include "game/screens/layout/sText.h"
#include "game/screens/menus/CShopMenu.h"
#include "tests/game/screens/MenuTestKit.h"

namespace {

using Wexo::CShopMenu;
using Wexo::PlayerProfile;
using Wexo::ShopGood;

const char* const kGoods[4] = {"home", "land", "ship", "veran"};

std::string Numbered(const char* format, const char* good, int number) {
  char text[64];
  std::snprintf(text, sizeof(text), format, good, number);
  return text;
}

class ShopTest : public wexo_menu_test::MenuTest {
 protected:
  ShopTest() {
    Wexo::CreateEmitterTemplates([](const std::string&) { return nullptr; });
  }
  ~ShopTest() override { Wexo::DeleteEmitterTemplates(); }

  // Good g lies in the column x = 200 g: its five pictures at y 100, its icon at y 300, its
  // button at y 400. Level i of good g costs costs[g][i - 1] (an empty text leaves "_iCost"
  // out), or 1000 i where the list gives none.
  void LoadShop(const std::vector<std::vector<std::string>>& costs = {}) {
    Wexo::LayoutWriter writer;
    auto& root = writer.AddSection("mnShop").Node("mnShop", 1, 0);
    root.Child("txt_scores", 4, 0);
    root.Child("txt_refused", 4, 0);
    std::vector<wexo_menu_test::ImageSize> pictures = {
        {"shop_green", 10, 10}, {"shop_red", 10, 10}, {"shop_gray", 10, 10}};
    for (int g = 0; g < 4; ++g) {
      const std::string x = std::to_string(200 * g);
      for (int i = 1; i <= 5; ++i) {
        auto& sprite = root.Child(Numbered("spr_%s%02d", kGoods[g], i), 3, 0)
                           .Prop("_intX", x)
                           .Prop("_intY", "100")
                           .Prop("_intWidth", "150")
                           .Prop("_intHeight", "120");
        const bool given = g < static_cast<int>(costs.size()) &&
                           i <= static_cast<int>(costs[g].size());
        const std::string cost = given ? costs[g][i - 1] : std::to_string(1000 * i);
        if (!cost.empty()) sprite.Prop("_iCost", cost);
        pictures.push_back({Numbered("small_%s%02d", kGoods[g], i), 20, 20});
      }
      root.Child(std::string("spr_icon_") + kGoods[g], 3, 0)
          .Prop("_intX", x)
          .Prop("_intY", "300")
          .Prop("_intWidth", "41")
          .Prop("_intHeight", "31");
      root.Child(std::string("txt_") + kGoods[g] + "_icon", 4, 0);
      root.Child(std::string("spr_btn_") + kGoods[g], 3, 0)
          .Prop("_intX", x)
          .Prop("_intY", "400")
          .Prop("_intWidth", "100")
          .Prop("_intHeight", "40");
    }
    writer.AddSection("dlgShopTutorial").Node("dlgShopTutorial", 1, 0);
    writer.AddSection("dlgGame").Node("dlgGame", 1, 0);
    root.Child("button_menu", 5, 2).Prop("_keyText", "menu_back");
    root.Child("button_next", 5, 2).Prop("_keyText", "shop_next");
    writer.AddTextEntry({{"key", "shop_complete"}, {"text", "Complete"}});
    writer.AddTextEntry({{"key", "shop_short"}, {"text", "Short by"}});
    writer.AddTextEntry({{"key", "menu_back"}, {"text", "Back"}});
    writer.AddTextEntry({{"key", "shop_next"}, {"text", "World map"}});
    writer.AddTextEntry({{"key", "btn_main_menu"}, {"text", "Main menu"}});
    Load(writer, pictures);
  }
  // The shop as entered from the main menu (or from elsewhere), the fade at rest.
  CShopMenu* Open(bool fromMenu = true) {
    app.app->StartScenes(fromMenu ? Wexo::SCREEN_MAIN_MENU : Wexo::SCREEN_MAP);
    app.app->SwitchScene(fromMenu ? Wexo::SCREEN_MAIN_MENU : Wexo::SCREEN_MAP, Wexo::SCREEN_SHOP);
    app.app->fade->mState = Wexo::CFade::FADE_IDLE;
    return dynamic_cast<CShopMenu*>(app.app->GetScene(Wexo::SCREEN_SHOP));
  }
  PlayerProfile& Player(std::uint32_t money) {
    PlayerProfile& tom = NewProfile("Tom");
    tom.money = money;
    // The tutorial is seen: it would take the shop's updates otherwise.
    tom.shopTutorialShown = 1;
    return tom;
  }
  Wexo::Image* Picture(const std::string& key) {
    Wexo::Image* image = Wexo::GetLayoutImage(key);
    Wexo::ReleaseLayoutImage(key);
    return image;
  }
  // A click on good g's button: press and release in its middle.
  static void Buy(CShopMenu* shop, int g) {
    shop->MouseDownCode(200 * g + 50, 420, 1);
    shop->MouseUpCode(200 * g + 50, 420, 1);
  }
  static void ShopUpdates(CShopMenu* shop, int count) {
    for (int i = 0; i < count; ++i) shop->Update();
  }
};

TEST_F(ShopTest, GoodsShowTheProfilesLevelsNextCostsAndButtonColours) {
  LoadShop({{"3000", "x", "-50", "", "7"}, {"100"}, {"101"}, {"9", "9", "9", "9", "9"}});
  PlayerProfile& tom = Player(100);
  tom.shopLevels[2] = -1;
  tom.shopLevels[3] = 4;
  tom.shopLevels[0] = 1;
  CShopMenu* shop = Open();
  ASSERT_NE(shop, nullptr);
  // Garbage, negative and absent prices read 0.
  EXPECT_EQ(std::vector<int>(shop->goods[0].costs, shop->goods[0].costs + 5),
            (std::vector<int>{3000, 0, 0, 0, 7}));

  const ShopGood& home = shop->goods[0];
  EXPECT_EQ(home.levelIndex, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(home.levelSprites[i]->mVisible, i == 1) << i;
  EXPECT_EQ(home.icon->mImage, Picture("small_home03"));
  EXPECT_EQ(home.iconText->mText, "0");

  struct Row {
    int good;
    const char* image;
  };
  // Money equal to the cost: green; one less: red; complete: gray.
  const Row rows[] = {{0, "shop_green"}, {1, "shop_green"}, {2, "shop_red"}, {3, "shop_gray"}};
  for (const Row& row : rows) {
    EXPECT_EQ(shop->goods[row.good].button->mImage, Picture(row.image)) << row.good;
  }
  EXPECT_EQ(shop->goods[3].iconText->mText, "Complete");
  EXPECT_EQ(shop->goods[3].icon->mImage, Picture("small_veran05"));
  EXPECT_EQ(shop->moneyText->mText, "0000100");
}

TEST_F(ShopTest, HoverPreviewsTheNextLevelAndAPressMovesTheButtonUntilReleasedElsewhere) {
  LoadShop();
  PlayerProfile& tom = Player(5000);
  CShopMenu* shop = Open();
  ShopGood& home = shop->goods[0];
  ShopGood& land = shop->goods[1];

  shop->MouseMove(10, 310);  // home's icon
  EXPECT_TRUE(home.previewing);
  EXPECT_TRUE(home.levelSprites[0]->mVisible);
  EXPECT_EQ(home.levelSprites[0]->mColor.mAlpha, 128);
  shop->MouseMove(210, 410);  // land's button
  EXPECT_FALSE(home.previewing);
  EXPECT_FALSE(home.levelSprites[0]->mVisible);
  EXPECT_EQ(home.levelSprites[0]->mColor.mAlpha, 255);
  EXPECT_TRUE(land.previewing);
  EXPECT_GT(land.button->mLight, 0) << "not lit under the pointer";
  EXPECT_EQ(home.button->mLight, 0);
  // The pointer leaving the window takes the light and the preview along.
  shop->MouseLeave();
  EXPECT_EQ(land.button->mLight, 0);
  EXPECT_FALSE(land.previewing);
  shop->MouseMove(210, 410);

  shop->MouseDownCode(210, 410, 1);
  EXPECT_EQ(shop->pressedGood, 1);
  EXPECT_EQ(land.button->mX, 202);
  EXPECT_EQ(land.button->mY, 402);
  // Released over another good: nothing is bought and the button goes back.
  shop->MouseUpCode(10, 410, 1);
  EXPECT_EQ(shop->pressedGood, CShopMenu::kNoGood);
  EXPECT_EQ(land.button->mX, 200);
  EXPECT_EQ(land.button->mY, 400);
  EXPECT_EQ(shop->buyState, 0);
  EXPECT_EQ(tom.money, 5000u);

  // A move onto another good lets a pressed button go as well.
  shop->MouseDownCode(210, 410, 1);
  shop->MouseMove(410, 410);
  EXPECT_EQ(shop->pressedGood, CShopMenu::kNoGood);
  EXPECT_EQ(land.button->mX, 200);

  // Too expensive: the button presses, and the click is refused where the player looks: the
  // button shakes and the price shows red for a while, and a line says how much is missing for
  // long enough to be read; nothing is bought.
  ASSERT_NE(shop->refusalText, nullptr);
  EXPECT_FALSE(shop->refusalText->mVisible) << "a reason before any refusal";
  tom.money = 999;
  shop->UpdateButtons();
  shop->MouseDownCode(210, 410, 1);
  EXPECT_EQ(shop->pressedGood, 1);
  EXPECT_EQ(land.button->mY, 402);
  shop->MouseUpCode(210, 410, 1);
  EXPECT_EQ(shop->buyState, 0);
  EXPECT_EQ(tom.money, 999u);
  ASSERT_NE(land.iconText, nullptr);
  const Wexo::Color price = land.priceColor;
  EXPECT_TRUE(land.iconText->mColor.mRed > 200 && land.iconText->mColor.mGreen < 128) << "the price is not red";
  EXPECT_TRUE(shop->refusalText->mVisible);
  EXPECT_EQ(shop->refusalText->mText, "Short by 1");
  std::set<int> places;
  for (int i = 0; i < 100; ++i) {
    places.insert(land.button->mX);
    shop->Update();
  }
  EXPECT_GT(places.size(), 1u) << "the button did not shake";
  EXPECT_EQ(land.button->mX, 200);
  EXPECT_EQ(land.button->mY, 400);
  EXPECT_EQ(land.iconText->mColor.mRed, price.mRed);
  EXPECT_EQ(land.iconText->mColor.mGreen, price.mGreen);
  EXPECT_EQ(land.iconText->mColor.mBlue, price.mBlue);
  EXPECT_TRUE(shop->refusalText->mVisible) << "the reason went with the shake, too soon to be read";
  ShopUpdates(shop, 300);
  EXPECT_FALSE(shop->refusalText->mVisible);
  // A purchase takes a reason still shown away: it would read as the purchase's.
  Buy(shop, 1);
  EXPECT_TRUE(shop->refusalText->mVisible);
  tom.money = 5000;
  shop->UpdateButtons();
  Buy(shop, 0);
  EXPECT_EQ(shop->buyState, 1);
  EXPECT_FALSE(shop->refusalText->mVisible);
  ShopUpdates(shop, 200);
  tom.money = 999;
  shop->UpdateButtons();

  // Complete: no press.
  land.SetLevel(4);
  shop->UpdateButtons();
  shop->MouseDownCode(210, 410, 1);
  EXPECT_EQ(shop->pressedGood, CShopMenu::kNoGood);
  EXPECT_EQ(land.button->mX, 200);
}

TEST_F(ShopTest, APurchaseCountsTheMoneyDownThenGrantsTheLevelOnTheTimeline) {
  LoadShop({{"3000", "4000"}});
  PlayerProfile& tom = Player(10000);
  CShopMenu* shop = Open();
  Buy(shop, 0);
  ASSERT_EQ(shop->buyState, 1);
  EXPECT_EQ(shop->buyDuration, 50);
  // The button moved back.
  EXPECT_EQ(shop->goods[0].button->mX, 0);

  std::vector<std::uint32_t> money;
  int ended = 0;
  for (int update = 1; update <= 130 && ended == 0; ++update) {
    shop->Update();
    money.push_back(tom.money);
    if (shop->buyState == 0) ended = update;
  }
  EXPECT_EQ(money[0], 10000u);
  EXPECT_EQ(money[49], 10000u - 3000u * 49 / 50);
  EXPECT_EQ(money[50], 7000u);
  EXPECT_EQ(ended, 122);
  EXPECT_EQ(tom.shopLevels[0], 0);
  const ShopGood& home = shop->goods[0];
  EXPECT_EQ(home.levelIndex, 0);
  EXPECT_EQ(home.icon->mImage, Picture("small_home02"));
  EXPECT_EQ(home.iconText->mText, "4000");
  EXPECT_TRUE(home.levelSprites[0]->mVisible);
  EXPECT_EQ(home.levelSprites[0]->mColor.mAlpha, 255);
  EXPECT_EQ(shop->moneyText->mText, "0007000");
  // A completed purchase is on disk at once.
  EXPECT_TRUE(FileHoldsTheProfiles());
}

TEST_F(ShopTest, CoinsSparksAndTheCrossFadeFollowThePurchase) {
  LoadShop({{"0", "300"}});
  PlayerProfile& tom = Player(1000);
  tom.shopLevels[0] = 0;
  CShopMenu* shop = Open();
  Buy(shop, 0);
  ASSERT_EQ(shop->buyDuration, 100);

  // Six emitters over the next picture for D x 10 ms.
  struct Spark {
    int slot;
    float rate, r, g, b;
  };
  const Spark sparks[6] = {{53, 30, 1, 0, 0},      {53, 30, 0, 1, 0},      {53, 30, 0, 0, 1},
                           {54, 100, 1, 0.9f, 0}, {54, 100, 0, 1, 0.9f}, {54, 100, 0.9f, 0, 1}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Wexo::ParticleEmitter* emitter = shop->particles->GetEmitter(i);
    EXPECT_TRUE(emitter->mActive);
    EXPECT_EQ(emitter->mTemplates[0], Wexo::EmitterTemplateTable[sparks[i].slot]);
    EXPECT_EQ(emitter->mRate, sparks[i].rate);
    EXPECT_EQ(emitter->mDuration, 1000);
    EXPECT_EQ(emitter->mLife, 500);
    EXPECT_EQ(emitter->mLifeSpread, 700);
    EXPECT_EQ(emitter->mColorR, sparks[i].r);
    EXPECT_EQ(emitter->mColorG, sparks[i].g);
    EXPECT_EQ(emitter->mColorB, sparks[i].b);
    EXPECT_EQ(emitter->mPositionArea.mKind, Wexo::kAreaRectangle);
    EXPECT_EQ(emitter->mPositionArea.mP[2], 150.0f);
    EXPECT_EQ(emitter->mPositionArea.mP[3], 220.0f);
    EXPECT_EQ(emitter->mVelocityArea.mKind, Wexo::kAreaRing);
  }
  EXPECT_FALSE(shop->particles->GetEmitter(6)->mActive);

  std::vector<std::size_t> coins;
  for (int update = 1; update <= 31; ++update) {
    shop->Update();
    coins.push_back(shop->coins->mList.size());
    const int t = update - 1;
    const int b = t * 255 / 170;
    EXPECT_EQ(shop->goods[0].levelSprites[1]->mColor.mAlpha, b) << t;
    EXPECT_EQ(shop->goods[0].levelSprites[0]->mColor.mAlpha, 255 - b) << t;
  }
  // The money set with buyTicks 30: before - cost x 30 / 100.
  EXPECT_EQ(tom.money, 1000u - 300u * 30 / 100);
  // One coin at once, then one every six updates; none has arrived yet.
  EXPECT_EQ(coins[0], 1u);
  EXPECT_EQ(coins[5], 1u);
  EXPECT_EQ(coins[6], 2u);
  EXPECT_EQ(coins[30], 6u);
  const Wexo::HomingItem* coin = shop->coins->mList.back();
  EXPECT_EQ(coin->mTargetX, 20.0f);
  EXPECT_EQ(coin->mTargetY, 315.0f);
  EXPECT_EQ(coin->mKind, 0);
  EXPECT_EQ(coin->mColor, 0xFFFFFFFFu);
}

TEST_F(ShopTest, LeavingDuringAPurchasePaysAndGrantsTogether) {
  LoadShop({{"3000"}});
  for (int updates : {0, 1, 25, 50, 51, 100, 121}) {
    SCOPED_TRACE(updates);
    std::filesystem::remove("profile.dat");
    Wexo::ClearProfiles();
    PlayerProfile& tom = Player(10000);
    CShopMenu* shop = Open();
    Buy(shop, 0);
    ShopUpdates(shop, updates);
    // The layout buttons still work during a purchase.
    shop->OnClick("button_next");
    EXPECT_EQ(FadeRequest(), "12 -> 13");
    app.app->SwitchScene(Wexo::SCREEN_SHOP, -1);
    EXPECT_EQ(tom.money, 7000u);
    EXPECT_EQ(tom.shopLevels[0], 0);
    EXPECT_TRUE(FileHoldsTheProfiles());
  }
}

TEST_F(ShopTest, ShuttingDownDuringAPurchaseWritesTheGrantedGoodToTheProfileFile) {
  LoadShop({{"3000"}});
  Player(10000);
  CShopMenu* shop = Open();
  Buy(shop, 0);
  ShopUpdates(shop, 10);
  app.app.reset();
  ASSERT_TRUE(Wexo::LoadProfiles());
  ASSERT_NE(Wexo::CurrentProfile(), nullptr);
  EXPECT_EQ(Wexo::CurrentProfile()->money, 7000u);
  EXPECT_EQ(Wexo::CurrentProfile()->shopLevels[0], 0);
}

TEST_F(ShopTest, TheTutorialOpensOncePerProfileAfterTheFadeIn) {
  LoadShop();
  PlayerProfile& tom = Player(0);
  tom.shopTutorialShown = 0;
  CShopMenu* shop = Open();
  app.app->fade->mState = Wexo::CFade::FADE_IN;
  shop->Update();
  EXPECT_EQ(app.app->GetDialog(112), nullptr);
  app.app->fade->mState = Wexo::CFade::FADE_IDLE;
  shop->Update();
  Wexo::Dialog* tutorial = app.app->GetDialog(112);
  EXPECT_NE(tutorial, nullptr);
  EXPECT_EQ(tom.shopTutorialShown, 1);
  app.app->RemoveDialog(112);
  app.app->SwitchScene(Wexo::SCREEN_SHOP, -1);
  shop = Open();
  shop->Update();
  EXPECT_EQ(app.app->GetDialog(112), nullptr);
}

// Both leaving buttons lead where they say from every way in: the world map, and the main menu
// under its own name unless the shop was entered from there ("Back"); no level menu opens over
// the shop.
TEST_F(ShopTest, TheLeavingButtonsLeadWhereTheirCaptionsSay) {
  struct Case {
    bool fromMenu;
    const char* caption;
  };
  LoadShop();
  Player(0);
  for (const Case& c : {Case{true, "Back"}, Case{false, "Main menu"}}) {
    SCOPED_TRACE(c.fromMenu ? "from the main menu" : "from the world map");
    CShopMenu* shop = Open(c.fromMenu);
    auto* menuButton = dynamic_cast<Wexo::sObjButton*>(Wexo::FindObject("button_menu", shop->mObjects));
    ASSERT_NE(menuButton, nullptr);
    EXPECT_EQ(menuButton->mCaption, c.caption);
    shop->OnClick("button_menu");
    EXPECT_EQ(FadeRequest(), "12 -> 2");
    EXPECT_EQ(app.app->GetDialog(107), nullptr);
    app.app->fade->mState = Wexo::CFade::FADE_IDLE;
    shop->OnClick("button_next");
    EXPECT_EQ(FadeRequest(), "12 -> 13");
    app.app->SwitchScene(Wexo::SCREEN_SHOP, -1);
  }
}

TEST_F(ShopTest, HostileLevelsAndAFortuneReadInsideTheTablesAndCanBuy) {
  LoadShop({{"3000"}, {"1"}, {"1"}, {"1"}});
  PlayerProfile& tom = Player(0xFFFFFFFFu);
  tom.shopLevels[0] = -9;
  tom.shopLevels[1] = 7;
  CShopMenu* shop = Open();
  EXPECT_EQ(shop->goods[0].levelIndex, -1);
  EXPECT_EQ(shop->goods[1].levelIndex, 4);
  EXPECT_EQ(shop->goods[0].button->mImage, Picture("shop_green"));
  EXPECT_EQ(shop->goods[1].button->mImage, Picture("shop_gray"));
  EXPECT_EQ(shop->moneyText->mText, "4294967295");
  Buy(shop, 1);
  EXPECT_EQ(shop->buyState, 0);
  Buy(shop, 0);
  ASSERT_EQ(shop->buyState, 1);
  EXPECT_EQ(shop->buyDuration, 50);
  ShopUpdates(shop, 122);
  EXPECT_EQ(tom.money, 0xFFFFFFFFu - 3000u);
  EXPECT_EQ(tom.shopLevels[0], 0);
}

}  // namespace
