#pragma once
// The world map: a level of its own whose map points stand for the playable levels and whose
// token walks between them. The screen reads and moves the current profile's position, decides
// which points are open, pans the view, offers bonus levels for stars and finally writes the
// level request and fades to the level loading screen.

#include <memory>
#include <string>

#include "game/screens/menus/CBaseMenu.h"
#include "game/world/BonusKind.h"
#include "game/world/cContext.h"

namespace Wexo {

class HomingItems;
class cFolder;
class cMapHero;
class cMapPoint;
struct sText;
struct PlayerProfile;

enum MapState {
  MAP_STATE_STARTING = 0,
  MAP_STATE_OFFER = 1,
  MAP_STATE_DIALOG = 2,
  MAP_STATE_FREE = 3,
};

class CMapMenu : public CBaseMenu, public cContext {
 public:
  static constexpr const char* kMapPath = "DATA\\MAPS\\map.map";
  // Where the flying stars of a purchase land: the stars counter.
  static constexpr float kStarTargetX = 713;
  static constexpr float kStarTargetY = 16;

  explicit CMapMenu(const std::string& sectionName);
  ~CMapMenu() override;

  void Update() override;
  void Draw(Graphics* g) override;
  void KeyUp(int key) override;
  void MouseMove(int x, int y) override;
  void MouseDrag(int x, int y) override;
  // The pointer left the window (or went under a dialog): the edges no longer scroll.
  void MouseLeave() override;
  void MouseDownCode(int x, int y, int code) override;
  void MouseUpCode(int x, int y, int code) override;
  void OnClick(std::string name) override;

  void SelectCurrentPoint();
  void RefreshPoints();
  void SelectPoint(cMapPoint* point);
  cMapPoint* FindPointAt(int x, int y);
  void UpdateHover(int x, int y);
  void RequestPlay();
  void OpenLevel();
  void HideTips();
  void ShowScore();
  void ShowStars(int count);
  // Pays for the offered point; its stars then fly to the counter.
  void BuyLevel();
  // The answer of the buy dialog: "btnNo" withdraws the offer.
  void DeclineOffer();

  // The point of the profile's position, else the folder's last point; null without points.
  cMapPoint* CurrentPoint() const;
  // The text that hovering over the point shows, and its box height.
  std::string HoverText(const cMapPoint& point, int& height) const;
  bool WithinProgress(int track, int level) const;
  // Where the point is drawn on the screen, through the map level's camera.
  FPoint PointScreenPosition(const cMapPoint& point) const;
  // Where the hover text of the point stands, in the current font: the box its lines are
  // centred in (the text's wrapping width), and the plate drawn under them. The plate lies inside
  // the screen between the edge-scrolling bands, and above the point as drawn while hovered (its
  // flag included), or below the point and its star row when there is no room above.
  struct HoverBox {
    Rect text;
    Rect plate;
  };
  HoverBox HoverTextBox(const cMapPoint& point, const std::string& text, Graphics& g) const;

  cMapPoint* mSelected = nullptr;
  cMapPoint* mHovered = nullptr;
  cMapPoint* mPressed = nullptr;
  cMapHero* mMapHero = nullptr;
  cFolder* mPoints = nullptr;
  sText* mLevelCaption = nullptr;
  sText* mLevelTitle = nullptr;
  sText* mMoneyText = nullptr;
  sText* mStarsText = nullptr;
  float mPanSpeed = 0;
  float mViewX = 0;
  float mViewY = 0;
  float mPanTargetX = 0;
  bool mSettled = true;
  bool mHold = false;
  bool mPlayAfterPurchase = false;
  int mMapState = MAP_STATE_STARTING;
  int mMouseX = 400;
  int mMouseY = 300;
  // The last pointer position lies in the view and the pointer has not left since.
  bool mPointerIn = false;
  // A mouse button went down on the map and is not up yet.
  bool mButtonHeld = false;
  std::unique_ptr<HomingItems> mHomingItems;
  BonusKind mLuckyStar;
  cMapPoint* mOffered = nullptr;
  int mStarDelay = 0;
  int mStarsLeft = 0;
  bool mBuying = false;
  bool mTipsShown = false;
  int mTipsTimer = 0;
  bool mPlayRequested = false;
  int mPlayTimer = 0;

 private:
  void ApplyShopHint(PlayerProfile& profile);
  // The arrow on the side the pointer scrolls the map to lights, and looks pressed while a
  // button is held there.
  void LightArrows();
  void Pan();
  void StepPurchase();
  void OfferPurchase(cMapPoint* point);
  // The level screens' profile: a scratch record while none is current.
  PlayerProfile* Profile() const;
};

void RegisterWorldMapScreens();

}  // namespace Wexo
