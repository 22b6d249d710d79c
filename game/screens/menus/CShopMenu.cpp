/*
 * Runs the shop screen on the current profile's money and levels. The constructor takes sprites,
 * prices and images from the layout, then shows the levels already bought. Mouse events share one
 * path: a hit test finds the good, hovering previews its next level, and a release over the
 * pressed good starts a purchase or refuses it. Update then drives the purchase through buyState,
 * 0 to 1 to 2 and back to 0, and the shop's own mouse handling stands still meanwhile. Money falls
 * step by step in state 1, while the level is granted only at the end.
 */
#include "game/screens/menus/CShopMenu.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "game/screens/menus/ScreenHost.h"
#include "game/effects/HomingItems.h"
#include "game/particles/EmitterArea.h"
#include "game/particles/EmitterSlots.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/layout/sSprite.h"
#include "game/screens/layout/sText.h"
#include "game/screens/menus/CBaseDialog.h"
#include "game/screens/menus/CFade.h"
#include "game/screens/sprites/LayoutKeys.h"

namespace Wexo {

namespace {

// The order is that of goods and of the profile's shopLevels; the names also build the layout and
// image names, so a change here must match all of them.
constexpr const char* kGoodNames[4] = {"home", "land", "ship", "veran"};
constexpr int kCoinStartX = 42;
constexpr int kCoinStartY = 26;
// Updates between coins, after the first at once.
constexpr int kCoinInterval = 5;
// Updates the cross-fade goes on after the money is paid.
constexpr int kFinishUpdates = 70;
constexpr int kPressShift = 2;
// How much a button under the pointer lights up (of 255).
constexpr int kButtonLight = 96;
constexpr int kRefuseUpdates = 60;
constexpr int kRefuseShake = 3;
// The shake turns every this many updates.
constexpr int kRefuseShakeTurn = 4;
constexpr Color kRefusedPrice = Color(255, 80, 64);
constexpr int kReasonUpdates = 300;

// Builds a layout name from a good and a number counted from 1: "small_%s%02d" with "home" and 1
// gives "small_home01". Longer text is cut at 63 characters.
std::string Numbered(const char* format, const char* good, int number) {
  char text[64];
  std::snprintf(text, sizeof(text), format, good, number);
  return text;
}

// "profile.dat" is the player's to edit: a level outside -1..4 would index past the tables.
int ShopLevel(const PlayerProfile& profile, int good) {
  return std::clamp<int>(profile.shopLevels[good], -1, kShopLevelCount - 1);
}

// The right and bottom edges are outside: at mX 10 and mWidth 20, x 10 to 29 hits and 30 misses. A
// missing object holds no point.
bool HoldsPoint(const sObject* object, int x, int y) {
  return object != nullptr && x >= object->mX && x < object->mX + object->mWidth &&
         y >= object->mY && y < object->mY + object->mHeight;
}

void SetSpriteAlpha(sSprite* sprite, int alpha, bool visible) {
  if (sprite == nullptr) return;
  sprite->mColor.mAlpha = alpha;
  sprite->mVisible = visible;
}

}  // namespace

// ---- One good ---------------------------------------------------------------------------------

void ShopGood::SetLevel(int level) {
  for (sSprite* sprite : levelSprites) {
    if (sprite != nullptr) sprite->mVisible = false;
  }
  // At -1 there is no picture to show, and the index would fall before the array.
  if (level >= 0) SetSpriteAlpha(levelSprites[level], 255, true);
  levelIndex = level;
  if (level < kShopLevelCount - 1) {
    ShowNextCost(level + 1);
  } else {
    // A complete good has no next cost: the icon keeps the last level's picture, and the price
    // written here is replaced by the complete text on the next line.
    ShowNextCost(kShopLevelCount - 1);
    if (iconText != nullptr) iconText->mText = GetLayoutText("shop_complete");
  }
}

void ShopGood::ShowNextCost(int index) {
  if (icon != nullptr) icon->mImage = smallImages[index];
  if (iconText != nullptr) iconText->mText = std::to_string(costs[index]);
}

void ShopGood::CrossFade(int a, int b) {
  // With nothing bought there is no old picture, so only the new one fades in.
  if (levelIndex >= 0) SetSpriteAlpha(levelSprites[levelIndex], a, a > 0);
  if (levelIndex < kShopLevelCount - 1) SetSpriteAlpha(levelSprites[levelIndex + 1], b, b > 0);
}

void ShopGood::EndPreview() {
  // A complete good has no next sprite, so levelIndex + 1 below would pass the end of the array.
  if (!previewing || levelIndex >= kShopLevelCount - 1) return;
  if (levelIndex >= 0 && levelSprites[levelIndex] != nullptr) {
    levelSprites[levelIndex]->mVisible = true;
  }
  // The half-transparent preview goes back to full alpha while hidden, so no trace of it stays on
  // the sprite.
  SetSpriteAlpha(levelSprites[levelIndex + 1], 255, false);
  previewing = false;
}

// Also false when the layout lacks the sprite; the outputs are then left as they were.
bool ShopGood::GetNextSpriteRect(int& x, int& y, int& width, int& height) const {
  if (levelIndex >= kShopLevelCount - 1) return false;
  const sSprite* sprite = levelSprites[levelIndex + 1];
  if (sprite == nullptr) return false;
  x = sprite->mX;
  y = sprite->mY;
  width = sprite->mWidth;
  height = sprite->mHeight;
  return true;
}

// ---- The shop ---------------------------------------------------------------------------------

CShopMenu::CShopMenu(const std::string& sectionName, bool fromGameIn)
    : CBaseMenu(sectionName), fromGame(fromGameIn) {
  moneyText = dynamic_cast<sText*>(FindObject("txt_scores", mObjects));
  refusalText = dynamic_cast<sText*>(FindObject("txt_refused", mObjects));
  if (refusalText != nullptr) refusalText->mVisible = false;
  coins = std::make_unique<HomingItems>();
  coins->Init();
  ReadBonusKind(kBonusKindCoinSmall, "coin_small", coinKind);
  // The levels can be shown only once the sprites, costs and images are filled in, and
  // UpdateButtons after that reads the levels set here.
  SetupGoods();
  const PlayerProfile& profile = GameProfile();
  for (int g = 0; g < 4; ++g) goods[g].SetLevel(ShopLevel(profile, g));
  UpdateButtons();
  particles = std::make_unique<cParticleSystem>();
  particles->Init(50, 500);
  // Entered from the world map, a level's result or a story, the way on is the world map and
  // this button leads to the main menu: it says so instead of "back".
  if (fromGame) {
    auto* menuButton = dynamic_cast<sObjButton*>(FindObject("button_menu", mObjects));
    const std::string label = GetLayoutText("btn_main_menu");
    if (menuButton != nullptr && !label.empty()) menuButton->mCaption = label;
  }
}

CShopMenu::~CShopMenu() {
  // Every way out (the fades, the in-game menu, shutdown) ends here before the profiles are
  // written: a purchase under way is paid and granted together.
  if (buyState != 0) {
    // The profile still holds the old level while buyState is not 0, so adding one grants the
    // bought level once. Setting moneyAfter outright pays the full price however far the countdown
    // had come.
    PlayerProfile& profile = GameProfile();
    profile.money = moneyAfter;
    profile.shopLevels[buyGood] = static_cast<std::int8_t>(ShopLevel(profile, buyGood) + 1);
    buyState = 0;
    SaveGameProgress();
  }
  ReleasePressed();
  for (ShopGood& good : goods) {
    // Balances SetupGoods: one release for each image it got. The three button images are fetched
    // once per good, so they are released once per good too.
    for (int i = 0; i < kShopLevelCount; ++i) {
      if (good.smallImages[i] != nullptr) {
        ReleaseLayoutImage(Numbered("small_%s%02d", kGoodNames[&good - goods], i + 1));
      }
    }
    if (good.greenImage != nullptr) ReleaseLayoutImage("shop_green");
    if (good.redImage != nullptr) ReleaseLayoutImage("shop_red");
    if (good.grayImage != nullptr) ReleaseLayoutImage("shop_gray");
  }
}

void CShopMenu::SetupGoods() {
  for (int g = 0; g < 4; ++g) {
    ShopGood& good = goods[g];
    const char* name = kGoodNames[g];
    for (int i = 0; i < kShopLevelCount; ++i) {
      auto* sprite = dynamic_cast<sSprite*>(FindObject(Numbered("spr_%s%02d", name, i + 1), mObjects));
      good.levelSprites[i] = sprite;
      if (sprite != nullptr) AddDefaultDrawCallbacks(sprite);
      // A negative price would pay the player.
      good.costs[i] = std::max(0, LayoutInt(GetObjectProperty("_iCost", sprite)));
      good.smallImages[i] = GetLayoutImage(Numbered("small_%s%02d", name, i + 1));
    }
    good.icon = dynamic_cast<sSprite*>(FindObject(std::string("spr_icon_") + name, mObjects));
    good.iconText = dynamic_cast<sText*>(FindObject(std::string("txt_") + name + "_icon", mObjects));
    if (good.iconText != nullptr) good.priceColor = good.iconText->mColor;
    good.button = dynamic_cast<sSprite*>(FindObject(std::string("spr_btn_") + name, mObjects));
    good.greenImage = GetLayoutImage("shop_green");
    good.redImage = GetLayoutImage("shop_red");
    good.grayImage = GetLayoutImage("shop_gray");
  }
}

// Tells whether StartPurchase may run: it relies on a next level existing and on the price not
// exceeding the money.
bool CShopMenu::CanBuy(int g) const {
  const ShopGood& good = goods[g];
  if (good.levelIndex >= kShopLevelCount - 1) return false;
  // Money is unsigned: a fortune of 2^31 or more is rich, not poor.
  return static_cast<std::uint32_t>(good.costs[good.levelIndex + 1]) <= GameProfile().money;
}

void CShopMenu::UpdateButtons() {
  for (int g = 0; g < 4; ++g) {
    ShopGood& good = goods[g];
    if (good.button == nullptr) continue;
    // Grey is complete, green can be bought now, red costs more than the money. As this depends on
    // money and level, it is called again whenever either changes.
    if (good.levelIndex >= kShopLevelCount - 1) {
      good.button->mImage = good.grayImage;
    } else {
      good.button->mImage = CanBuy(g) ? good.greenImage : good.redImage;
    }
  }
  if (moneyText != nullptr) {
    char text[16];
    // Pads to seven digits, so 250 shows as "0000250"; the largest 32-bit amount has ten digits
    // and still fits.
    std::snprintf(text, sizeof(text), "%07u", static_cast<unsigned>(GameProfile().money));
    moneyText->mText = text;
  }
}

int CShopMenu::HitTestGood(int x, int y) const {
  for (int g = 0; g < 4; ++g) {
    if (HoldsPoint(goods[g].button, x, y) || HoldsPoint(goods[g].icon, x, y)) return g;
  }
  return kNoGood;
}

void CShopMenu::ReleasePressed() {
  if (pressedGood == kNoGood) return;
  ShopGood& good = goods[pressedGood];
  // The flag guards the shift: the button moves back only if a press moved it, so repeated calls
  // cannot make it drift.
  if (good.pressed) {
    good.pressed = false;
    if (good.button != nullptr) {
      good.button->mX -= kPressShift;
      good.button->mY -= kPressShift;
    }
  }
  pressedGood = kNoGood;
}

void CShopMenu::UpdateHover(int x, int y) {
  const int hit = HitTestGood(x, y);
  for (int g = 0; g < 4; ++g) {
    ShopGood& good = goods[g];
    // Red buttons light too: a click on one is answered, with the refusal.
    const bool lit = g == hit && good.levelIndex < kShopLevelCount - 1 && !good.pressed;
    if (good.button != nullptr) good.button->mLight = lit ? kButtonLight : 0;
    if (g == hit) {
      // The flag lets the preview start once per hover; further moves over the same good change no
      // sprite.
      if (!good.previewing && good.levelIndex < kShopLevelCount - 1) {
        if (good.levelIndex >= 0 && good.levelSprites[good.levelIndex] != nullptr) {
          good.levelSprites[good.levelIndex]->mVisible = false;
        }
        // Half transparent, the next level reads as a preview and not as something owned.
        SetSpriteAlpha(good.levelSprites[good.levelIndex + 1], 128, true);
        good.previewing = true;
      }
    } else if (good.previewing) {
      good.EndPreview();
    }
  }
  // Sliding off the pressed good cancels the press, so coming back and letting go there buys
  // nothing.
  if (pressedGood != kNoGood && hit != pressedGood) ReleasePressed();
}

void CShopMenu::MouseMove(int x, int y) {
  CBaseMenu::MouseMove(x, y);
  if (!Buying()) UpdateHover(x, y);
}

// A drag takes the hover path as well, which is what cancels a press that slides off its good.
void CShopMenu::MouseDrag(int x, int y) { MouseMove(x, y); }

void CShopMenu::MouseLeave() {
  CBaseMenu::MouseLeave();
  // A point far to the left of and above the screen, so the ordinary hover code finds no good and
  // clears light, preview and press.
  constexpr int kAway = std::numeric_limits<int>::min() / 2;
  if (!Buying()) UpdateHover(kAway, kAway);
}

void CShopMenu::MouseDownCode(int x, int y, int code) {
  CBaseMenu::MouseDownCode(x, y, code);
  if (Buying()) return;
  // A second button going down first undoes the earlier press; otherwise the shift of the first
  // good would be left behind.
  ReleasePressed();
  const int hit = HitTestGood(x, y);
  if (hit == kNoGood) return;
  // A complete good cannot be pressed; one the money does not reach is, and its release shows
  // the refusal.
  if (goods[hit].levelIndex >= kShopLevelCount - 1) return;
  pressedGood = hit;
  ShopGood& good = goods[hit];
  if (!good.pressed) {
    good.pressed = true;
    if (good.button != nullptr) {
      // Held down, it sinks and its light goes out: a press reads apart from a hover.
      good.button->mX += kPressShift;
      good.button->mY += kPressShift;
      good.button->mLight = 0;
    }
  }
}

void CShopMenu::MouseUpCode(int x, int y, int code) {
  CBaseMenu::MouseUpCode(x, y, code);
  if (Buying() || pressedGood == kNoGood) return;
  // Kept apart because ReleasePressed clears pressedGood. The release must fall on the good that
  // was pressed.
  const int g = pressedGood;
  if (HitTestGood(x, y) == g) {
    if (CanBuy(g)) {
      StartPurchase(g);
    } else {
      RefusePurchase(g);
    }
  }
  ReleasePressed();
  // Let go over it, it lights again.
  if (!Buying()) UpdateHover(x, y);
}

void CShopMenu::RefusePurchase(int g) {
  if (refusedGood != kNoGood && refusedGood != g) {
    // Ends the other good's refusal at once: with one tick left, the step brings the count to 0,
    // which straightens its button and restores its price colour.
    refuseTicks = 1;
    StepRefusal();
  }
  refusedGood = g;
  refuseTicks = kRefuseUpdates;
  ShopGood& good = goods[g];
  if (refusalText != nullptr && good.levelIndex < kShopLevelCount - 1) {
    // The cost is above the money here, since CanBuy failed and the good is not complete, so the
    // unsigned difference cannot wrap. A cost of 500 with 420 in hand shows 80.
    const std::uint32_t cost = static_cast<std::uint32_t>(good.costs[good.levelIndex + 1]);
    refusalText->mText = GetLayoutText("shop_short") + " " + std::to_string(cost - GameProfile().money);
    refusalText->mVisible = true;
    reasonTicks = kReasonUpdates;
  }
  if (good.iconText != nullptr) {
    good.iconText->mColor = kRefusedPrice;
    good.iconText->mColor.mAlpha = good.priceColor.mAlpha;
  }
  StepRefusal();
}

void CShopMenu::StepRefusal() {
  // The reason line has its own counter, stepped before the return below, so it stays readable
  // after the shake has ended.
  if (reasonTicks > 0 && --reasonTicks == 0 && refusalText != nullptr) refusalText->mVisible = false;
  if (refusedGood == kNoGood || refuseTicks <= 0) return;
  ShopGood& good = goods[refusedGood];
  --refuseTicks;
  // The sign changes every four ticks: 59 to 56 give -3, 55 to 52 give +3, and the last tick gives
  // 0.
  const int offset = refuseTicks == 0 ? 0 : (refuseTicks / kRefuseShakeTurn) % 2 != 0 ? kRefuseShake : -kRefuseShake;
  // Moves by the difference from the last offset, so going from -3 to +3 adds 6. The final 0
  // returns the button exactly, and a press shift made meanwhile is kept.
  if (good.button != nullptr) good.button->mX += offset - good.shake;
  good.shake = offset;
  if (refuseTicks == 0) {
    if (good.iconText != nullptr) good.iconText->mColor = good.priceColor;
    refusedGood = kNoGood;
  }
}

// Call only when CanBuy holds: the cost lookup needs a next level, and the subtraction needs
// enough money. Nothing is paid here; Update does that from the amounts stored.
void CShopMenu::StartPurchase(int g) {
  PlayerProfile& profile = GameProfile();
  ShopGood& good = goods[g];
  const int level = ShopLevel(profile, g);
  // A refusal's reason said earlier would read as this purchase's.
  if (refusalText != nullptr) refusalText->mVisible = false;
  reasonTicks = 0;
  buyGood = g;
  // Dearer steps of the ladder take longer to pay: the first purchase, from level -1, lasts 50
  // updates and the last, from level 3, lasts 250.
  buyDuration = 50 * (level + 2);
  moneyBefore = profile.money;
  moneyAfter = profile.money - static_cast<std::uint32_t>(good.costs[level + 1]);
  coinTimer = 0;
  buyTicks = 0;
  buyState = 1;
  // The preview must end before the cross-fade takes over the same two sprites, and hover updates
  // stop while buying, so the lights are put out here too.
  good.EndPreview();
  for (ShopGood& each : goods) {
    if (each.button != nullptr) each.button->mLight = 0;
  }

  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  if (good.GetNextSpriteRect(x, y, width, height)) {
    EmitterArea position;
    position.SetRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + width),
                     static_cast<float>(y + height));
    EmitterArea velocity;
    velocity.SetRing(0, -1, 0.5f, 0, 1, 1);
    struct Spark {
      int slot;
      float rate;
      float r, g, b;
    };
    static constexpr Spark kSparks[6] = {
        {ShopRocketSparkTemplate, 30, 1, 0, 0},      {ShopRocketSparkTemplate, 30, 0, 1, 0},
        {ShopRocketSparkTemplate, 30, 0, 0, 1},      {ShopFireworkSparkTemplate, 100, 1, 0.9f, 0},
        {ShopFireworkSparkTemplate, 100, 0, 1, 0.9f}, {ShopFireworkSparkTemplate, 100, 0.9f, 0, 1}};
    for (const Spark& spark : kSparks) {
      ParticleEmitter* emitter = particles->FindFreeEmitter();
      const EmitterTemplate* templ = EmitterTemplateTable[spark.slot];
      // A missing emitter or template costs only that spark; the purchase goes on without it.
      if (emitter == nullptr || templ == nullptr) continue;
      // The duration comes to ten times the updates: 50 updates give 500.
      emitter->Start(buyDuration * 1000 / 100, position, velocity, spark.rate, templ, 500, 700, 0);
      emitter->mColorR = spark.r;
      emitter->mColorG = spark.g;
      emitter->mColorB = spark.b;
    }
  }
  UpdateButtons();
}

void CShopMenu::SendCoin() {
  const sSprite* icon = goods[buyGood].icon;
  // Coins aim at the middle of the icon of the good being bought.
  const int targetX = icon != nullptr ? icon->mX + icon->mWidth / 2 : 0;
  const int targetY = icon != nullptr ? icon->mY + icon->mHeight / 2 : 0;
  HomingItem item;
  item.Init(static_cast<float>(targetX), static_cast<float>(targetY), coinKind.mAnimation, 0,
            0xFFFFFFFFu, 0, kCoinStartX, kCoinStartY, 0);
  coins->Add(item);
}

void CShopMenu::Update() {
  CBaseMenu::Update();
  PlayerProfile& profile = GameProfile();
  const CFade* fade = gScreenHost != nullptr ? gScreenHost->SceneFade() : nullptr;
  // Waits until the fade has come to rest, then marks the tutorial as shown in the profile so that
  // it opens once.
  if ((fade == nullptr || fade->IsIdle()) && profile.shopTutorialShown == 0 && gScreenHost != nullptr) {
    (new CBaseDialog("dlgShopTutorial", 112, nullptr))->Show();
    profile.shopTutorialShown = 1;
  }
  if (buyState != 0) {
    ShopGood& good = goods[buyGood];
    const int t = buyTicks;
    const int d = buyDuration;
    // The fade spans paying and finishing together. For a first purchase that is 50 + 70 updates:
    // at tick 60 the new picture has alpha 127, at tick 120 it has 255.
    const int b = t * 255 / (d + kFinishUpdates);
    good.CrossFade(255 - b, b);
    if (buyState == 1) {
      if (t < d) {
        // The first coin leaves at tick 0, then the timer counts 5 down to 0 before the next, so
        // coins leave at ticks 0, 6, 12 and so on.
        if (coinTimer > 0) {
          --coinTimer;
        } else {
          SendCoin();
          coinTimer = kCoinInterval;
        }
        // The share paid is worked out afresh from the total, so rounding does not add up: for a
        // price of 1000 over 50 updates, tick 25 has paid 500. The product is taken in 64 bits
        // because price times ticks can pass 32.
        const std::uint32_t paid =
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(moneyBefore - moneyAfter) * t / d);
        profile.money = moneyBefore - paid;
        UpdateButtons();
      } else {
        // Sets the exact final amount, as the last step of the countdown stops short of the full
        // price.
        profile.money = moneyAfter;
        UpdateButtons();
        buyState = 2;
      }
    } else if (t > d + kFinishUpdates) {
      FinishPurchase();
    }
    ++buyTicks;
  }
  StepRefusal();
  coins->Update();
  particles->Update();
}

void CShopMenu::FinishPurchase() {
  PlayerProfile& profile = GameProfile();
  ShopGood& good = goods[buyGood];
  if (good.levelIndex >= 0) SetSpriteAlpha(good.levelSprites[good.levelIndex], 0, false);
  if (good.levelIndex < kShopLevelCount - 1) {
    SetSpriteAlpha(good.levelSprites[good.levelIndex + 1], 255, true);
  }
  // The profile's level rises first, then the good shows it, then the buttons are coloured from
  // the new level and money. Saving comes last, so the payment and the level are written together.
  const int level = ShopLevel(profile, buyGood) + 1;
  profile.shopLevels[buyGood] = static_cast<std::int8_t>(level);
  good.SetLevel(level);
  UpdateButtons();
  buyState = 0;
  SaveGameProgress();
}

void CShopMenu::Draw(Graphics* g) {
  // Coins and sparks are drawn after the layout, so they pass over the goods and buttons.
  CBaseMenu::Draw(g);
  coins->Draw(g);
  particles->Draw(g);
}

// Leaving is allowed in the middle of a purchase, because the destructor completes it.
void CShopMenu::OnClick(std::string name) {
  if (gScreenHost == nullptr) return;
  if (name == "button_next") {
    gScreenHost->FadeToScene(SCREEN_SHOP, SCREEN_MAP);
  } else if (name == "button_menu") {
    gScreenHost->FadeToScene(SCREEN_SHOP, SCREEN_MAIN_MENU);
  }
}

}  // namespace Wexo
