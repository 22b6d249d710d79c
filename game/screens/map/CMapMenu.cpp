/*
 * Runs the world map screen: the constructor loads the map level, finds the folder of points and
 * places the token, and Update then drives panning, star payments and the opening of a level. The
 * profile's track and level are the position it works from: SelectCurrentPoint turns them into a
 * selected point, and RefreshPoints copies progress onto the points. A click on a playable point
 * or the play button ends in RequestPlay, which only raises a flag; Update calls OpenLevel once
 * the token has vanished or left the view. While an offer stands, mOffered keeps clicks from
 * choosing another point.
 */
#include "game/screens/map/CMapMenu.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <new>

#include "base/DebugOutput.h"
#include "game/screens/menus/ScreenHost.h"
#include "game/core/QuadDrawing.h"
#include "game/core/TextureCache.h"
#include "game/effects/HomingItems.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sText.h"
#include "game/screens/map/CDialogBuyLevel.h"
#include "game/screens/map/cMapHero.h"
#include "game/screens/map/cMapPoint.h"
#include "game/screens/menus/LevelRequest.h"
#include "game/screens/menus/ScreenTable.h"
#include "game/screens/sprites/cMapArrow.h"
#include "game/world/cFolder.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "resources/ResourceBinding.h"

namespace Wexo {

namespace {

constexpr int kKeyEnter = 13;
constexpr int kKeySpace = 32;
// Pointer x below 50 or above 750 scrolls the map; 50 and 750 themselves do not. HoverTextBox
// keeps its plate out of the same two bands.
constexpr int kEdgeLeft = 50;
constexpr int kEdgeRight = 750;
constexpr float kMaxPanSpeed = 3;
constexpr float kPanAccel = 0.05f;
// Counted in calls of Update, unlike kOpenAfterMs, which is compared with a timer that gains 10
// per call.
constexpr int kTipsTicks = 300;
constexpr int kStarGap = 10;
constexpr int kOpenAfterMs = 2000;
constexpr int kShopHintCount = 5;
constexpr std::uint32_t kShopHintMoney[kShopHintCount] = {3000, 9000, 15000, 21000, 27000};

cMapPoint* AsPoint(cInstance* object) {
  return object != nullptr && object->TypeId() == kTypeMapPoint ? static_cast<cMapPoint*>(object) : nullptr;
}

// The map points of the folder in its order; every search along the folder looks only at them.
template <typename F>
void ForEachPoint(cFolder* folder, F&& f) {
  if (folder == nullptr) return;
  for (cInstance* child : folder->mChildren) {
    if (cMapPoint* point = AsPoint(child)) {
      // The callback returns false to stop the walk and true to go on.
      if (!f(point)) return;
    }
  }
}

// The index counts all children of the folder, not only map points, so it can be passed straight
// to SearchFrom. A null or foreign point gives -1.
int IndexOf(cFolder* folder, const cMapPoint* point) {
  if (folder == nullptr) return -1;
  for (int i = 0; i < folder->mChildren.Count(); ++i) {
    if (folder->mChildren[i] == point) return i;
  }
  return -1;
}

// The first map point after (step 1) or before (step -1) index `from` that passes the test.
template <typename F>
cMapPoint* SearchFrom(cFolder* folder, int from, int step, F&& test) {
  if (folder == nullptr) return nullptr;
  // The start itself is not tested. From -1, a forward search begins at child 0, while a backward
  // one begins at -2 and finds nothing, so a failed IndexOf needs no check by the caller.
  for (int i = from + step; i >= 0 && i < folder->mChildren.Count(); i += step) {
    cMapPoint* point = AsPoint(folder->mChildren[i]);
    if (point != nullptr && test(*point)) return point;
  }
  return nullptr;
}

// The profile's word on whether the point's bonus level is bought; 0 for a level it has no
// record of.
std::uint8_t BoughtOf(const PlayerProfile& profile, const cMapPoint& point) {
  const LevelRecord* record = LevelRecordAt(profile, point.mTrack, point.mLevelNo);
  return record != nullptr ? record->bought : 0;
}

float Sign(float value) { return value > 0 ? 1.0f : (value < 0 ? -1.0f : 0.0f); }

void SetText(sText* text, const std::string& value) {
  if (text != nullptr) text->mText = value;
}

void SetVisibleIfPresent(const char* name, const LayoutObjectList& objects, bool visible) {
  if (sObject* object = FindObject(name, objects)) object->SetVisible(visible);
}

// A missing text is logged and stays null; SetText ignores null, so the map still runs with an
// incomplete layout.
sText* FindText(const char* name, const LayoutObjectList& objects) {
  sText* text = dynamic_cast<sText*>(FindObject(name, objects));
  if (text == nullptr) DebugPrint("mnMapMenu: the layout lacks \"%s\"\r\n", name);
  return text;
}

void Fade(int to) {
  if (gScreenHost != nullptr) gScreenHost->FadeToScene(SCREEN_MAP, to);
}

CBaseMenu* MakeMap(const ScreenArgs& args) { return new (std::nothrow) CMapMenu(args.layout); }

}  // namespace

PlayerProfile* CMapMenu::Profile() const { return &GameProfile(); }

CMapMenu::CMapMenu(const std::string& sectionName) : CBaseMenu(sectionName) {
  NewLevel();
  LoadLevel(kMapPath);
  mFollower.mDirect = true;
  mScore = 0;
  mLives = 0;
  UpdateLevel();

  mLevelCaption = FindText("txtLevel0", mObjects);
  mLevelTitle = FindText("txtLevel1", mObjects);
  mMoneyText = FindText("txt_scores", mObjects);
  mStarsText = FindText("txt_stars", mObjects);

  if (mLevel != nullptr) {
    for (cInstance* object : mLevel->mObjects) {
      if (object != nullptr && object->TypeId() == kTypeMapPoint && object->mParent != nullptr) {
        // The parent of the first point found becomes the folder for all later searches; points
        // under another parent are not seen by them.
        mPoints = object->mParent->AsFolder();
        break;
      }
    }
  }
  if (mPoints == nullptr) {
    // No points: the map shows its level and layout, and only the menu buttons act.
    DebugPrint("mnMapMenu: the world map holds no folder of map points\r\n");
    // mMapHero, mSelected and mHomingItems stay null on this path, so the methods that run
    // afterwards have to test them before use.
    return;
  }

  PlayerProfile& profile = *Profile();
  cMapPoint* current = CurrentPoint();
  const int currentIndex = IndexOf(mPoints, current);
  // The nearest earlier point without a star cost is where the token will start, so that it can
  // walk from there to the selected point.
  cMapPoint* previous = SearchFrom(mPoints, currentIndex, -1, [](const cMapPoint& p) { return p.mStarCost == 0; });
  // Standing on a point with a star cost also opens the next point without one, so progress does
  // not depend on paying. It is only ever raised: with progress at track 0, level 4 and the next
  // such point at level 6, openLevel becomes 6; with progress already at 8 nothing changes.
  if (current != nullptr && current->mStarCost > 0) {
    if (cMapPoint* next = SearchFrom(mPoints, currentIndex, 1, [](const cMapPoint& p) { return p.mStarCost == 0; })) {
      if (next->mTrack > profile.openTrack || (next->mTrack == profile.openTrack && next->mLevelNo > profile.openLevel)) {
        profile.openTrack = next->mTrack;
        profile.openLevel = next->mLevelNo;
      }
    }
  }
  mSettled = true;
  mHold = false;
  mOffered = nullptr;
  mBuying = false;

  // The token has to exist before SelectCurrentPoint, which gives it the point to walk to.
  mMapHero = dynamic_cast<cMapHero*>(mLevel->Spawn(kTypeMapHero));
  if (mMapHero != nullptr) mMapHero->mLayer = mLevel->FindPlayerLayer();
  // mMapState is still MAP_STATE_STARTING here, the one state in which this call can turn the
  // current point into an offer.
  SelectCurrentPoint();
  const cMapPoint* from = previous != nullptr ? previous : mSelected;
  FPoint start{0, 0};
  if (from != nullptr) start = {from->mX, from->mY};
  if (mMapHero != nullptr) mMapHero->SetPosition(start);
  mFollower.Follow(start);
  mViewX = start.mX;
  mViewY = start.mY;
  mPanSpeed = 0;
  mMouseX = 400;
  mMouseY = 300;
  // Replaces the target SelectCurrentPoint has just set, so the view opens at rest over the
  // token's start.
  mPanTargetX = mViewX;

  mHomingItems = std::make_unique<HomingItems>();
  mHomingItems->Init();
  // Fills mLuckyStar, whose animation StepPurchase gives to each flying star.
  ReadBonusKind(kBonusKindLuckyStar, "lucky_star", mLuckyStar);
  ShowScore();
  ShowStars(profile.stars);

  if (profile.shopIntro == 2) {
    SetVisibleIfPresent("txtTips", mObjects, true);
    SetVisibleIfPresent("sprTips", mObjects, true);
    mTipsShown = true;
    mTipsTimer = kTipsTicks;
    // Moving from 2 to 3 makes the tips appear on one visit only.
    profile.shopIntro = 3;
  } else {
    HideTips();
  }
  mPlayRequested = false;
  mPlayTimer = 0;
  mPlayAfterPurchase = false;
  ApplyShopHint(profile);
}

CMapMenu::~CMapMenu() {
  ClearPresets();
  // The map owns its level. The point and token pointers refer to objects in it and must not be
  // used after this.
  delete mLevel;
  mLevel = nullptr;
  mHomingItems.reset();
  if (gTextureCache != nullptr) gTextureCache->PurgeTemporary();
}

// ---- Points and progress ------------------------------------------------------------------------

cMapPoint* CMapMenu::CurrentPoint() const {
  const PlayerProfile& profile = *Profile();
  cMapPoint* match = nullptr;
  cMapPoint* last = nullptr;
  ForEachPoint(mPoints, [&](cMapPoint* point) {
    last = point;
    if (point->mTrack == profile.track && point->mLevelNo == profile.level) {
      match = point;
      return false;
    }
    return true;
  });
  return match != nullptr ? match : last;
}

bool CMapMenu::WithinProgress(int track, int level) const {
  const PlayerProfile& profile = *Profile();
  // A level the profile has no record of lies beyond any progress.
  if (LevelRecordAt(profile, track, level) == nullptr) return false;
  // Track decides first, level only within the open track. With progress at track 1, level 3, the
  // pair (0, 9) is within, (1, 3) is too, and (1, 4) is not.
  return track < profile.openTrack || (track == profile.openTrack && level <= profile.openLevel);
}

void CMapMenu::RefreshPoints() {
  const PlayerProfile& profile = *Profile();
  ForEachPoint(mPoints, [&](cMapPoint* point) {
    const LevelRecord* record = LevelRecordAt(profile, point->mTrack, point->mLevelNo);
    // Counts the set bits among the low 30 of the mask; the top two are ignored. A mask of binary
    // 1011 gives 3.
    point->mFoundCount = record != nullptr ? static_cast<std::uint8_t>(std::popcount(record->foundMask & 0x3FFFFFFFu)) : 0;
    point->mBought = BoughtOf(profile, *point);
    const bool beyond = !WithinProgress(point->mTrack, point->mLevelNo);
    // A purchase lifts the star condition for good, but not the progress one. With 4 stars, an
    // unbought point costing 5 is locked; once bought it stays open however few stars remain.
    point->SetLocked(beyond || (point->mStarCost > profile.stars && point->mBought == 0));
    return true;
  });
  char text[256];
  std::snprintf(text, sizeof(text), "%s %lld %s %lld", GetLayoutText("stage").c_str(), profile.track + 1LL,
                GetLayoutText("level").c_str(), profile.level + 1LL);
  SetText(mLevelCaption, text);
  char key[64];
  // The profile counts from 0 and the layout keys from 1: track 0, level 2 looks up "map1-3". If
  // the layout has no text for it, the key itself is shown as the title.
  std::snprintf(key, sizeof(key), "map%lld-%lld", profile.track + 1LL, profile.level + 1LL);
  const std::string title = GetLayoutText(key);
  SetText(mLevelTitle, title.empty() ? std::string(key) : title);
}

void CMapMenu::SelectPoint(cMapPoint* point) {
  // Choosing the same point again also skips RefreshPoints, so a caller that changed the profile
  // or a purchase must refresh by itself, as StepPurchase does.
  if (point == mSelected) return;
  if (mSelected != nullptr) mSelected->mSelected = false;
  mSelected = point;
  if (point != nullptr) point->mSelected = true;
  if (mSettled) {
    // mHold keeps Pan from settling at once, so the view can travel to the new point without the
    // pointer at an edge.
    mHold = true;
    mSettled = false;
  }
  RefreshPoints();
}

void CMapMenu::SelectCurrentPoint() {
  cMapPoint* point = CurrentPoint();
  if (point == nullptr) return;
  PlayerProfile& profile = *Profile();
  // The first selection comes before any refresh has copied the points' bought states, and the
  // choices below must not offer or skip a level already bought.
  ForEachPoint(mPoints, [&](cMapPoint* p) {
    p->mBought = BoughtOf(profile, *p);
    return true;
  });
  if (point->IsFree()) {
    // A playable point, an offer, or a search for somewhere else to stand: these are the three
    // outcomes. Only the offer leaves the state other than MAP_STATE_FREE.
    mMapState = MAP_STATE_FREE;
  } else if (mMapState == MAP_STATE_STARTING && point->mStarCost <= profile.stars) {
    // The dialog is not opened here; Update does it once the scene fade is idle.
    mOffered = point;
    mMapState = MAP_STATE_OFFER;
  } else {
    mMapState = MAP_STATE_FREE;
    const int index = IndexOf(mPoints, point);
    auto free = [](const cMapPoint& p) { return p.IsFree(); };
    // Later points are preferred; earlier ones are tried only when none follows.
    cMapPoint* found = SearchFrom(mPoints, index, 1, free);
    if (found == nullptr) found = SearchFrom(mPoints, index, -1, free);
    // Without any point to stand on, the map stays where it is and the profile keeps its values.
    if (found != nullptr) {
      profile.track = found->mTrack;
      profile.level = found->mLevelNo;
      // Entering a later track resets openLevel to the found level, because the old value counted
      // levels of another track: progress (0, 7) and a point at (1, 0) give (1, 0). Within the
      // same track the level is only raised.
      if (profile.track > profile.openTrack) {
        profile.openTrack = found->mTrack;
        profile.openLevel = found->mLevelNo;
      }
      if (profile.track == profile.openTrack && profile.level > profile.openLevel) profile.openLevel = profile.level;
      found->SetLocked(false);
      point = found;
    }
  }
  // Comes after the profile has been moved, since the refresh inside reads track and level for the
  // captions and locks.
  SelectPoint(point);
  // While an offer is open the token stays put; it sets out only when the selection is final.
  if (mMapState == MAP_STATE_FREE && mMapHero != nullptr && mSelected != nullptr) {
    mMapHero->mTargetX = mSelected->mX;
    mMapHero->mTargetY = mSelected->mY;
    mMapHero->mArrived = false;
  }
  if (mSelected != nullptr && mLevel != nullptr) {
    const float half = static_cast<float>(mLevel->mScreenWidth) / 2 - static_cast<float>(mLevel->mWidth) / 2;
    // The level is centred on x 0. With a screen of 800 and a level of 1600, half is -400 and the
    // target stays within -400 to 400, where the view shows no space past the level's ends.
    mPanTargetX = std::fmin(std::fmax(mSelected->mX, half), -half);
  }
}

void CMapMenu::ApplyShopHint(PlayerProfile& profile) {
  int smallest = profile.shopLevels[0];
  for (int k = 1; k < kShopGoodCount; ++k) smallest = std::min<int>(smallest, profile.shopLevels[k]);
  // The good with the lowest level decides. If that level is 1, m is 2 and the glow stays only
  // from 15000 money up; at level 4, m is 5, past the table, and it is hidden. The glow is never
  // switched on here.
  const int m = 1 + smallest;
  // Anything outside the table (a hand-edited profile) hides the hint like a full shop.
  const bool hide = m < 0 || m >= kShopHintCount || profile.money < kShopHintMoney[m];
  if (hide) {
    SetVisibleIfPresent("shopGlow0", mObjects, false);
    SetVisibleIfPresent("shopGlow1", mObjects, false);
  }
}

void CMapMenu::HideTips() {
  mTipsShown = false;
  mTipsTimer = 0;
  SetVisibleIfPresent("txtTips", mObjects, false);
  SetVisibleIfPresent("sprTips", mObjects, false);
}

void CMapMenu::ShowScore() {
  char text[32];
  std::snprintf(text, sizeof(text), "%07u", Profile()->money);
  SetText(mMoneyText, text);
}

void CMapMenu::ShowStars(int count) {
  char text[32];
  std::snprintf(text, sizeof(text), "%d", count);
  SetText(mStarsText, text);
}

// ---- Update -------------------------------------------------------------------------------------

void CMapMenu::Pan() {
  if (mLevel == nullptr) return;
  const float left = static_cast<float>(mLevel->mScreenWidth) / 2 - static_cast<float>(mLevel->mWidth) / 2;
  if (mPointerIn && mMouseX < kEdgeLeft) {
    mPanTargetX = left;
    // The pointer at an edge overrides a running move to a selected point. Once it leaves the
    // band, the branch below settles the view again.
    mSettled = mHold = false;
  } else if (mPointerIn && mMouseX > kEdgeRight) {
    mPanTargetX = -left;
    mSettled = mHold = false;
  } else if (!mHold) {
    mSettled = true;
  }
  const float d = mPanTargetX - mViewX;
  if (std::fabs(d) > 0.1f && !mSettled) {
    // Gains 0.05 per call, so it takes about 60 calls from rest to reach the cap of 3.
    mPanSpeed += kPanAccel * Sign(d);
  } else {
    mSettled = true;
    mHold = false;
  }
  // A settled view coasts to a stop, losing 5 percent of its speed per call, instead of halting
  // dead.
  if (mSettled) mPanSpeed *= 0.95f;
  mPanSpeed = std::fmin(std::fmax(mPanSpeed, -kMaxPanSpeed), kMaxPanSpeed);
  // The next step would pass the target, so the view lands exactly on it.
  if (std::fabs(mPanSpeed) > std::fabs(d)) {
    mViewX = mPanTargetX;
    mPanSpeed = 0;
  } else if (Sign(d) == Sign(mPanSpeed) && std::fabs(d) < 100) {
    const float ratio = std::fabs(d) / 100;
    // Within 100 of the target the speed limit falls with the square of the distance: 0.75 at 50,
    // 0.12 at 20. It applies only when moving towards the target.
    const float brake = kMaxPanSpeed * ratio * ratio * Sign(d);
    if (std::fabs(brake) < std::fabs(mPanSpeed)) mPanSpeed = brake;
  }
  // An open offer or a running payment freezes the scroll, which keeps the offered point in place
  // while its stars fly off. The camera is still set below.
  if (mOffered == nullptr && !mBuying) mViewX += mPanSpeed;
  mLevel->SetCamera(mFollower.ClampToLevel(mFollower.Update({mViewX, mViewY})));
}

void CMapMenu::StepPurchase() {
  if (!mBuying) return;
  // After a star leaves, ten calls count the delay down and the next one acts, so stars are 11
  // calls apart.
  if (mStarDelay > 0) {
    --mStarDelay;
    return;
  }
  PlayerProfile& profile = *Profile();
  // BuyLevel has already taken the whole cost, so the stars still to fly are added back for
  // display. With 12 stars and a cost of 3 the counter shows 12, 11, 10 and finally 9.
  ShowStars(profile.stars + mStarsLeft);
  if (mStarsLeft > 0) {
    mStarDelay = kStarGap;
    --mStarsLeft;
    if (mHomingItems != nullptr && mOffered != nullptr) {
      const FPoint from = PointScreenPosition(*mOffered);
      HomingItem item;
      item.Init(kStarTargetX, kStarTargetY, mLuckyStar.mAnimation, 0, 0xFFFFFFFFu, 0, from.mX, from.mY, 0);
      mHomingItems->Add(item);
    }
    return;
  }
  if (mOffered != nullptr) {
    // The profile moves to the bought point only now, after the last star, and must do so before
    // SelectCurrentPoint reads it.
    profile.track = mOffered->mTrack;
    profile.level = mOffered->mLevelNo;
    SaveGameProgress();
  }
  SelectCurrentPoint();
  // Cleared after the selection; from here on scrolling and clicks on points work again.
  mOffered = nullptr;
  mBuying = false;
  RefreshPoints();
  // Set only when the purchase began with a click on the point. A purchase offered on entering the
  // map leaves the player standing there.
  if (mPlayAfterPurchase) RequestPlay();
  mPlayAfterPurchase = false;
}

void CMapMenu::OfferPurchase(cMapPoint* point) {
  // Set before the dialog opens, because the answer arrives later through BuyLevel or
  // DeclineOffer, and BuyLevel does nothing without it.
  mOffered = point;
  // Only the application shows and later deletes dialogs; without one the offer just stands.
  if (gScreenHost == nullptr) return;
  auto* dialog = new (std::nothrow) CDialogBuyLevel("dlgBuyLevel", CDialogBuyLevel::kDialogId, this, point->mStarCost);
  if (dialog != nullptr) dialog->Show();
}

void CMapMenu::Update() {
  if (SceneFadeIsIdle()) {
    if (mMapState == MAP_STATE_OFFER && mOffered != nullptr) {
      // Changed before the dialog is made, so the next Update does not open a second one.
      mMapState = MAP_STATE_DIALOG;
      OfferPurchase(mOffered);
    }
    Pan();
    StepPurchase();
    if (mPlayRequested) {
      // Counts 10 per call from the first request on; the test for more than 2000 first passes on
      // the 201st call.
      mPlayTimer += 10;
      bool open = false;
      if (mMapHero != nullptr) {
        FPoint min;
        FPoint max;
        mMapHero->GetRect(min, max);
        // A token without a picture has no box to leave the view with; it waits for the timer.
        const bool hasBox = max.mX > min.mX && max.mY > min.mY;
        // The token must have finished vanishing as well as the time having passed; walking out of
        // the view opens the level without waiting.
        open = (mPlayTimer > kOpenAfterMs && mMapHero->mMapState == cMapHero::GONE) ||
               (hasBox && !mLevel->IsBoxInView(min, max));
      }
      if (open) OpenLevel();
    }
    if (mHomingItems != nullptr) mHomingItems->Update();
    UpdateLevel();
  }
  // Runs during a scene fade too, unlike the block above, so the tips vanish on the 300th call
  // whether or not the map is moving.
  if (mTipsShown && --mTipsTimer <= 0) HideTips();
  CBaseMenu::Update();
  Invalidate();
}

// ---- Input --------------------------------------------------------------------------------------

FPoint CMapMenu::PointScreenPosition(const cMapPoint& point) const {
  if (mLevel == nullptr) return {point.mX, point.mY};
  const FPoint parallax = point.Parallax();
  // Undoes the camera: a point at x 300 with parallax 1 and the camera at 100 on an 800 wide
  // screen lands at 300 - 100 + 400 = 600. Hit testing and the star flights use the same result,
  // so they follow the scroll.
  return {point.mX - parallax.mX * mLevel->mCameraCenter.mX + static_cast<float>(mLevel->mScreenWidth) / 2,
          point.mY - parallax.mY * mLevel->mCameraCenter.mY + static_cast<float>(mLevel->mScreenHeight) / 2};
}

cMapPoint* CMapMenu::FindPointAt(int x, int y) {
  cMapPoint* hit = nullptr;
  ForEachPoint(mPoints, [&](cMapPoint* point) {
    const FPoint screen = PointScreenPosition(*point);
    const long left = std::lrint(screen.mX + point->mBoxX);
    const long top = std::lrint(screen.mY + point->mBoxY);
    const long right = std::lrint(screen.mX + point->mBoxX + point->mBoxW);
    const long bottom = std::lrint(screen.mY + point->mBoxY + point->mBoxH);
    // Left and top edges count, right and bottom do not: a box from 100 with width 40 takes 100 to
    // 139. Where boxes overlap, the first point in folder order wins.
    if (x >= left && x < right && y >= top && y < bottom) {
      hit = point;
      return false;
    }
    return true;
  });
  return hit;
}

void CMapMenu::UpdateHover(int x, int y) {
  cMapPoint* point = FindPointAt(x, y);
  // Sliding off a pressed point cancels the press, and sliding back does not restore it, so
  // releasing there starts nothing.
  if (mPressed != nullptr && mPressed != point) {
    mPressed->mPressed = false;
    mPressed = nullptr;
  }
  if (point != mHovered) {
    if (mHovered != nullptr) mHovered->mHovered = false;
    mHovered = point;
    if (point != nullptr) point->mHovered = true;
  }
  mMouseX = x;
  mMouseY = y;
  // A drag goes on reporting the pointer once it is outside the window.
  mPointerIn = x >= 0 && y >= 0 && x < mWidth && y < mHeight;
  LightArrows();
}

void CMapMenu::LightArrows() {
  constexpr int kArrowLight = 96;
  const bool left = mPointerIn && mMouseX < kEdgeLeft;
  const bool right = mPointerIn && mMouseX > kEdgeRight;
  for (sObject* object : mObjects) {
    auto* arrow = dynamic_cast<cMapArrow*>(object);
    if (arrow == nullptr) continue;
    // Twice the arrow's centre is compared with the full width, which avoids halving odd sizes. An
    // arrow at x 700, 60 wide, gives 1460; on an 800 wide screen that is the right side.
    const long long centre2 = 2LL * arrow->mX + arrow->mWidth;
    const bool lit = centre2 < mWidth ? left : right;
    arrow->mLight = lit ? kArrowLight : 0;
    arrow->mPressed = lit && mButtonHeld;
  }
}

void CMapMenu::MouseMove(int x, int y) {
  CBaseMenu::MouseMove(x, y);
  UpdateHover(x, y);
}

void CMapMenu::MouseDrag(int x, int y) {
  CBaseMenu::MouseDrag(x, y);
  UpdateHover(x, y);
}

void CMapMenu::MouseLeave() {
  CBaseMenu::MouseLeave();
  mPointerIn = false;
  LightArrows();
}

void CMapMenu::MouseDownCode(int x, int y, int code) {
  CBaseMenu::MouseDownCode(x, y, code);
  mButtonHeld = true;
  LightArrows();
  // Before this state is reached an offer is waiting or its dialog is up, and points do not react.
  // The arrows above still do.
  if (mMapState != MAP_STATE_FREE) return;
  cMapPoint* point = FindPointAt(x, y);
  if (point == nullptr) return;
  if (mPressed != nullptr) mPressed->mPressed = false;
  mPressed = nullptr;
  if (!point->mLocked) {
    mPressed = point;
    // A locked bonus point within progress lacks only the stars, so it gets a dialog saying so.
    // Points beyond progress stay silent; their hover text explains them.
    point->mPressed = true;
  } else if (point->mBonus != 0 && WithinProgress(point->mTrack, point->mLevelNo) && gScreenHost != nullptr) {
    auto* dialog = new (std::nothrow) CBaseDialog("dlgNotStar", 110, nullptr);
    if (dialog != nullptr) dialog->Show();
  }
}

void CMapMenu::MouseUpCode(int x, int y, int code) {
  CBaseMenu::MouseUpCode(x, y, code);
  mButtonHeld = false;
  LightArrows();
  if (mMapState != MAP_STATE_FREE) return;
  cMapPoint* point = FindPointAt(x, y);
  if (point == nullptr || mPressed == nullptr) return;
  // An offer made by a click leaves mMapState at MAP_STATE_FREE, so mOffered is what stops a
  // second one, until the payment ends or the offer is declined.
  if (point == mPressed && mOffered == nullptr) {
    PlayerProfile& profile = *Profile();
    if (point->IsFree()) {
      profile.track = point->mTrack;
      profile.level = point->mLevelNo;
      // Selects from the profile just changed, which sends the token to the clicked point before
      // RequestPlay makes it vanish.
      SelectCurrentPoint();
      RequestPlay();
    } else if (point->mStarCost <= profile.stars) {
      // The profile stays where it is until StepPurchase finishes, so declining needs no way back.
      mPlayAfterPurchase = true;
      OfferPurchase(point);
    }
  }
  mPressed->mPressed = false;
  mPressed = nullptr;
}

void CMapMenu::KeyUp(int key) {
  if (key == kKeyEnter || key == kKeySpace) RequestPlay();
}

void CMapMenu::OnClick(std::string name) {
  if (name == "btnPlay") {
    RequestPlay();
  } else if (name == "btnMenu") {
    Fade(SCREEN_MAIN_MENU);
  } else if (name == "btnTrophy") {
    HideTips();
    Fade(SCREEN_SHOP);
  }
}

// ---- Play and purchase --------------------------------------------------------------------------

void CMapMenu::RequestPlay() {
  // Without points there is nothing to open.
  if (mPoints == nullptr) return;
  mPlayRequested = true;
  // A repeated request must not restart the vanishing, or pressing the key again and again would
  // put off the opening.
  if (mMapHero == nullptr || mMapHero->mMapState == cMapHero::VANISHING || mMapHero->mMapState == cMapHero::GONE) return;
  mMapHero->SpawnBurst();
  mMapHero->mMapState = cMapHero::VANISHING;
  mMapHero->mTimer = 0;
}

void CMapMenu::OpenLevel() {
  cMapPoint* point = CurrentPoint();
  if (point == nullptr) return;
  // Any next point counts here, bonus levels included. Only the direct neighbour is compared, so
  // the points of a track have to stand together in the folder. A point at (0, 9) followed by one
  // at (1, 0) ends the track but not the game.
  const cMapPoint* next = SearchFrom(mPoints, IndexOf(mPoints, point), 1, [](const cMapPoint&) { return true; });
  char path[260];
  // File names count from 1: track 0, level 4 opens map1-5.map.
  std::snprintf(path, sizeof(path), "DATA\\MAPS\\map%d-%d.map", point->mTrack + 1, point->mLevelNo + 1);
  gLevelRequest.mapPath = path;
  gLevelRequest.tutorialName = point->mTutorial;
  gLevelRequest.bonusLevel = point->mBonus != 0;
  gLevelRequest.lastLevelOfGame = next == nullptr;
  gLevelRequest.lastLevelOfTrack = next == nullptr || next->mTrack != point->mTrack;
  // The opening story belongs to a new game only: a player who comes back to the first level
  // keeps what was earned and plays it as any other.
  PlayerProfile& profile = *Profile();
  if (BeginsNewGame(profile)) {
    StartNewGame(profile);
    Fade(SCREEN_STORY_INTRO);
  } else {
    Fade(SCREEN_LOAD_LEVEL);
  }
}

void CMapMenu::BuyLevel() {
  if (mOffered == nullptr) return;
  PlayerProfile& profile = *Profile();
  mBuying = true;
  mStarsLeft = mOffered->mStarCost;
  // The cost is not compared with the stars here; both ways to an offer have done so before
  // setting mOffered.
  profile.stars -= mOffered->mStarCost;
  if (LevelRecord* record = LevelRecordAt(profile, mOffered->mTrack, mOffered->mLevelNo)) record->bought = 1;
  // The point's copy too: the selection at the end of the flight must find it bought.
  mOffered->mBought = 1;
  mMapState = MAP_STATE_FREE;
  // Paid and granted on disk together, as the shop's purchases are: a run ended now keeps both.
  SaveGameProgress();
}

void CMapMenu::DeclineOffer() {
  mOffered = nullptr;
  // Declining the offer made on entry must find the token another place, and since the state is no
  // longer MAP_STATE_STARTING, the same point cannot be offered again. After a clicked offer the
  // old selection is still valid and stays.
  if (mMapState != MAP_STATE_FREE) SelectCurrentPoint();
  mMapState = MAP_STATE_FREE;
}

// ---- Drawing ------------------------------------------------------------------------------------

std::string CMapMenu::HoverText(const cMapPoint& point, int& height) const {
  const PlayerProfile& profile = *Profile();
  const std::string S = GetLayoutText("stage");
  const std::string L = GetLayoutText("level");
  const std::string B = GetLayoutText("map_bonus_level");
  const std::string C1 = GetLayoutText("map_bonus_cost1");
  const std::string C2 = GetLayoutText("map_bonus_cost2");
  const std::string P = GetLayoutText("map_click_for_play");
  const std::string NE = GetLayoutText("map_not_enought");
  const std::string NA = GetLayoutText("map_not_available");
  const int t = point.mTrack + 1;
  const int l = point.mLevelNo + 1;
  const int cost = point.mStarCost;
  char text[1024];
  height = 60;
  // The tests follow the order of the lock rule in RefreshPoints: progress first, then bought,
  // then cost. For a cost of 8, a player with 5 stars reads the price and that it is not enough;
  // with 8 stars, the price and the invitation to play.
  if (!WithinProgress(point.mTrack, point.mLevelNo)) {
    if (point.mBonus != 0) {
      std::snprintf(text, sizeof(text), "%s\n^ff0000 %s", B.c_str(), NA.c_str());
    } else {
      std::snprintf(text, sizeof(text), "%s %d %s %d \n^ff0000 %s", S.c_str(), t, L.c_str(), l, NA.c_str());
    }
  } else if (point.mBought != 0) {
    std::snprintf(text, sizeof(text), "%s\n%s", B.c_str(), P.c_str());
  } else if (point.mBonus == 0) {
    std::snprintf(text, sizeof(text), "%s %d %s %d \n%s", S.c_str(), t, L.c_str(), l, P.c_str());
  } else {
    height = 120;
    if (cost == 0) {
      std::snprintf(text, sizeof(text), "%s\n%s", B.c_str(), P.c_str());
    } else if (cost > profile.stars) {
      std::snprintf(text, sizeof(text), "%s\n%s %d %s\n^ff0000 %s", B.c_str(), C1.c_str(), cost, C2.c_str(), NE.c_str());
    } else {
      std::snprintf(text, sizeof(text), "%s\n%s %d %s\n%s", B.c_str(), C1.c_str(), cost, C2.c_str(), P.c_str());
    }
  }
  return text;
}

CMapMenu::HoverBox CMapMenu::HoverTextBox(const cMapPoint& point, const std::string& text, Graphics& g) const {
  // The lines wrap at the width the text was written for; the plate hugs the widest line.
  constexpr int kWrapWidth = 120;
  constexpr int kPad = 6;
  constexpr int kMargin = 4;
  constexpr int kGap = 4;
  // Drawn 1.2 times its size while hovered, about its position.
  constexpr float kHoverScale = 1.2f;
  // Below the point its star row hangs about 40 px under the position.
  constexpr int kStarRowBottom = 52;
  int widest = 0;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      // Called for the width it returns, one line at a time. Empty lines are skipped, and an empty
      // text leaves widest at 0.
      widest = std::max(widest, g.DrawColorMarkupText(text, 0, 0, -1, -1, false, static_cast<int>(start),
                                                      static_cast<int>(end - start), -1));
    }
    start = end + 1;
  }
  widest = std::min(widest, kWrapWidth);
  // Measured at the same width as the rectangle Draw later fills, so both break the lines alike
  // and the plate fits.
  const int height = g.MeasureFlowedText(text, kWrapWidth, -1);
  const FPoint screen = PointScreenPosition(point);
  const int sx = static_cast<int>(std::lrint(screen.mX));
  float top = screen.mY + point.mBoxY * kHoverScale;
  if (point.mSelected) {
    float flagTop = point.mFlagOffset.mY;
    if (point.mPreset != nullptr) {
      flagTop = std::min(flagTop, static_cast<float>(point.mPreset->mAnims[cMapPointPreset::FLAG_STOCK].mSprY));
    }
    // The selected point carries a flag that may rise above its box; the higher of the two sets
    // the top.
    top = std::min(top, screen.mY + flagTop);
  }
  const float bottom = std::max(screen.mY + (point.mBoxY + point.mBoxH) * kHoverScale, screen.mY + kStarRowBottom);
  const int plateW = widest + 2 * kPad;
  const int plateH = height + 2 * kPad;
  int plateX = sx - plateW / 2;
  int plateY = static_cast<int>(std::floor(top)) - kGap - plateH;
  // With top at 40 and a plate 42 high, the place above would start at 40 - 4 - 42 = -6, so the
  // plate goes under the point.
  if (plateY < kMargin) plateY = static_cast<int>(std::ceil(bottom)) + kGap;
  // Clear of the bands at either edge where the pointer scrolls the map (and the screen may
  // mark the way with arrows), so a point near an edge has its plate beside it, inwards.
  const int leftmost = kEdgeLeft + kMargin;
  const int rightmost = std::min(kEdgeRight, mWidth > 0 ? mWidth : kEdgeRight) - kMargin - plateW;
  // On an 800 wide screen a plate of 102 may start anywhere from 54 to 644. The inner max keeps
  // the bounds in order for std::clamp when the plate is too wide, and the left bound then wins.
  plateX = std::clamp(plateX, leftmost, std::max(leftmost, rightmost));
  if (mHeight > 0) plateY = std::clamp(plateY, kMargin, std::max(kMargin, mHeight - kMargin - plateH));
  // Taken from the clamped plate, not from the point, so the text moves along when an edge pushes
  // the plate inwards.
  const int centre = plateX + plateW / 2;
  return {Rect(centre - kWrapWidth / 2, plateY + kPad, kWrapWidth, height), Rect(plateX, plateY, plateW, plateH)};
}

void CMapMenu::Draw(Graphics* g) {
  // The level's objects draw through the global; it must not outlive this call's Graphics.
  Graphics* previous = gLevelGraphics;
  gLevelGraphics = g;
  if (mLevel != nullptr) mLevel->Draw(0, 0);
  // Set before HoverTextBox, which measures in the current font.
  g->SetFont(FONT_STAT_LIGHT);
  g->SetColor(Color(255, 255, 255, 255));
  if (mHovered != nullptr && FONT_STAT_LIGHT != nullptr) {
    int height = 60;
    const std::string text = HoverText(*mHovered, height);
    // On a plate of its own, so that it reads over the road, the landscape and other points.
    const HoverBox box = HoverTextBox(*mHovered, text, *g);
    g->SetColor(Color(16, 22, 36, 208));
    g->FillRect(box.plate.mX, box.plate.mY, box.plate.mWidth, box.plate.mHeight);
    g->SetColor(Color(160, 180, 208, 255));
    g->DrawRect(box.plate.mX, box.plate.mY, box.plate.mWidth - 1, box.plate.mHeight - 1);
    g->SetColor(Color(255, 255, 255, 255));
    g->DrawFlowedText(text, box.text, -1, 0);
  }
  // The layout covers the level and the hover plate, and the flying stars come after it so that
  // they stay visible on reaching the counter.
  CBaseMenu::Draw(g);
  if (mHomingItems != nullptr) mHomingItems->Draw(g);
  gLevelGraphics = previous;
}

void RegisterWorldMapScreens() {
  RegisterScreenClass(SCREEN_MAP, &MakeMap);
  RegisterMapObjectClasses();
}

}  // namespace Wexo
