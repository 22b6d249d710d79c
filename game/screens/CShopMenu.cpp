/*
 * Routes the shop screen's frame and mouse events to CBaseMenu, so the base sees each move, drag,
 * press and release. The hover and purchase steps do nothing, and of the ShopGood methods only
 * SetLevel changes state.
 */
#include "game/screens/CShopMenu.h"

#include "game/effects/HomingItems.h"
#include "game/effects/cParticleSystem.h"

namespace Wexo {

// Stores the level as given, with no range check.
void ShopGood::SetLevel(int level) { levelIndex = level; }
void ShopGood::ShowNextCost(int) {}
void ShopGood::CrossFade(int, int) {}
void ShopGood::EndPreview() {}
// Returns false and leaves the four references untouched, so a caller must not read them
// afterwards.
bool ShopGood::GetNextSpriteRect(int&, int&, int&, int&) const { return false; }

CShopMenu::CShopMenu(const std::string& sectionName, bool fromGameIn)
    : CBaseMenu(sectionName), fromGame(fromGameIn) {}
CShopMenu::~CShopMenu() = default;
void CShopMenu::Update() { CBaseMenu::Update(); }
void CShopMenu::Draw(Graphics* g) { CBaseMenu::Draw(g); }
void CShopMenu::MouseMove(int x, int y) { CBaseMenu::MouseMove(x, y); }
void CShopMenu::MouseDrag(int x, int y) { CBaseMenu::MouseDrag(x, y); }
void CShopMenu::MouseDownCode(int x, int y, int code) { CBaseMenu::MouseDownCode(x, y, code); }
void CShopMenu::MouseUpCode(int x, int y, int code) { CBaseMenu::MouseUpCode(x, y, code); }
void CShopMenu::OnClick(std::string) {}
void CShopMenu::SetupGoods() {}
void CShopMenu::UpdateButtons() {}
// Reports kNoGood for every point.
int CShopMenu::HitTestGood(int, int) const { return kNoGood; }
void CShopMenu::UpdateHover(int, int) {}
void CShopMenu::ReleasePressed() {}
void CShopMenu::StartPurchase(int) {}
void CShopMenu::FinishPurchase() {}
void CShopMenu::SendCoin() {}

}  // namespace Wexo
