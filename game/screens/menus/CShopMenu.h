#pragma once
// The shop: four goods of five levels each, bought one after the other with the current
// profile's money. A purchase counts the money down while coins fly to the good's icon, sparks
// rise from the new picture and the old picture fades into it.

#include <cstdint>
#include <memory>
#include <string>

#include "game/screens/menus/CBaseMenu.h"
#include "game/world/BonusKind.h"
#include "graphics/Color.h"

namespace Wexo {

class HomingItems;
class Image;
class cParticleSystem;
struct sSprite;
struct sText;

constexpr int kShopLevelCount = 5;

struct ShopGood {
  // Hides every level, shows level (when >= 0) and the next cost, or the complete text.
  void SetLevel(int level);
  void ShowNextCost(int index);
  // The current level's sprite at alpha a, the next one's at b; each visible when above 0.
  void CrossFade(int a, int b);
  void EndPreview();
  // The sprite of the next level; false when the good is complete.
  bool GetNextSpriteRect(int& x, int& y, int& width, int& height) const;

  sSprite* levelSprites[kShopLevelCount] = {};
  std::int32_t costs[kShopLevelCount] = {};
  Image* smallImages[kShopLevelCount] = {};
  sSprite* icon = nullptr;
  sText* iconText = nullptr;
  sSprite* button = nullptr;
  Image* greenImage = nullptr;
  Image* redImage = nullptr;
  Image* grayImage = nullptr;
  int levelIndex = -1;  // -1 nothing bought .. 4 complete
  bool previewing = false;
  bool pressed = false;
  // The price text's own colour, shown again once a refusal is over.
  Color priceColor;
  // How far a refused purchase has shaken the button sideways.
  int shake = 0;
};

class CShopMenu : public CBaseMenu {
 public:
  static constexpr int kNoGood = 4;

  // fromGame: entered from any screen but the main menu.
  CShopMenu(const std::string& sectionName, bool fromGame);
  // A purchase still running is completed first: paid and granted.
  ~CShopMenu() override;

  void Update() override;
  void Draw(Graphics* g) override;
  void MouseMove(int x, int y) override;
  void MouseDrag(int x, int y) override;
  // The pointer left the window or went under a dialog: nothing stays lit, previewed or pressed.
  void MouseLeave() override;
  void MouseDownCode(int x, int y, int code) override;
  void MouseUpCode(int x, int y, int code) override;
  void OnClick(std::string name) override;

  void SetupGoods();
  void UpdateButtons();
  // The first good whose button or, failing that, icon holds the point; kNoGood for none.
  int HitTestGood(int x, int y) const;
  void UpdateHover(int x, int y);
  bool Buying() const { return buyState != 0; }

  sText* moneyText = nullptr;
  ShopGood goods[4];
  int pressedGood = kNoGood;
  std::unique_ptr<HomingItems> coins;
  BonusKind coinKind;
  int buyState = 0;  // 0 idle, 1 paying, 2 finishing
  int buyGood = 0;
  std::uint32_t moneyBefore = 0;
  std::uint32_t moneyAfter = 0;
  int buyTicks = 0;
  int buyDuration = 0;
  int coinTimer = 0;
  std::unique_ptr<cParticleSystem> particles;
  bool fromGame = false;
  // A click on a good the money does not reach: its button shakes and its price shows red for
  // these updates.
  int refusedGood = kNoGood;
  int refuseTicks = 0;
  // Why: a line saying how much money is missing, shown for these updates (longer than the
  // shake, long enough to be read).
  sText* refusalText = nullptr;
  int reasonTicks = 0;

 private:
  // The good is not complete and its next level costs no more than the money.
  bool CanBuy(int good) const;
  void ReleasePressed();
  void StartPurchase(int good);
  void RefusePurchase(int good);
  void StepRefusal();
  void FinishPurchase();
  void SendCoin();
};

}  // namespace Wexo
