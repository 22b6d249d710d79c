/*
 * Shows the results of a won level as a dialog. The constructor fills in the values but hides
 * them, Update reveals them stage by stage with bursts of sparks, and Draw adds a row of stars for
 * a bonus result. OnDone carries out the chosen button: it loads the played level again, or goes
 * on to a story screen, the shop or the map. The played track and level are stored apart from the
 * profile, so a replay can put the profile's position back.
 */
#include "game/screens/level/CLevelUp.h"

#include <algorithm>

#include "game/screens/menus/ScreenHost.h"
#include "game/effects/HomingItems.h"
#include "game/particles/cParticleSystem.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/FormatBuffer.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sText.h"
#include "game/screens/level/cGame.h"
#include "game/screens/menus/CDialogGameMenu.h"
#include "graphics/DrawMode.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "resources/ResourceBinding.h"

namespace Wexo {

namespace {

constexpr int kKeyEnter = 13;
constexpr int kKeySpace = 32;
// mTimer grows by 10 per update and must exceed the step, so after a reveal the next stage comes
// 21 updates later, or 6 when hurried.
constexpr int kRevealStep = 200;
constexpr int kHurriedStep = 50;
constexpr int kLastStage = 6;
// How far right of a value's last letter its reveal bursts: clear of the sparks' ring (24 px)
// and their drift.
constexpr int kBurstBeside = 60;
constexpr int kStarRowX = 270;
constexpr int kStarRowY = 370;
constexpr int kStarSpacing = 10;
// The layout types of sprites and texts, whose reveal starts the bursts.
constexpr int kLayoutSprite = 3;
constexpr int kLayoutText = 4;

// Indexed by mStage, with kLastStage as the end of the sequence. Entry 0 names no text.
const char* const kStageTexts[kLastStage] = {nullptr, "txtScoresVal", "txtStarsVal", "txtSecretsVal",
                                             "txtMonstersVal", "txtTimeVal"};

void SetText(LayoutObjectList& objects, const char* name, const std::string& value) {
  // A name that is absent from the layout or belongs to another kind of object is skipped.
  if (auto* text = dynamic_cast<sText*>(FindObject(name, objects))) {
    text->mText = value;
    // Must be hidden at first, since RevealValue does nothing for an object already visible.
    text->SetVisible(false);
  }
}

}  // namespace

CLevelUp::CLevelUp(const std::string& sectionName, int id, int maxStars, int stars, int monstersTotal,
                   int monsters, int secretsTotal, int secrets, int seconds, bool bonusResult)
    : CBaseDialog(sectionName, id, nullptr) {
  if (gScreenHost != nullptr) gScreenHost->SwitchMusicTrack(0);
  mSparks = std::make_unique<cParticleSystem>();
  mSparks->Init(10, 500);
  const PlayerProfile& profile = GameProfile();
  SetText(mObjects, "txtScoresVal", FormatToBuffer("%07u", profile.money));
  SetText(mObjects, "txtStarsVal", FormatToBuffer("%d / %d", stars, maxStars));
  SetText(mObjects, "txtMonstersVal", FormatToBuffer("%d / %d", monsters, monstersTotal));
  SetText(mObjects, "txtSecretsVal", FormatToBuffer("%d / %d", secrets, secretsTotal));
  // Negative seconds are raised to 0 first, because the unsigned cast would turn -1 into a huge
  // time.
  SetText(mObjects, "txtTimeVal", ClockText(static_cast<unsigned>(std::max(seconds, 0))));
  mBonusResult = bonusResult;
  mEarnedStars = stars;
  mMaxStars = maxStars;
  mStarImage = GetLayoutImage("stats-star");
  // Taken from the profile as it stands now; SetPlayedLevel replaces both when the profile's
  // position is not the level that was played.
  mPlayedTrack = profile.track;
  mPlayedLevel = profile.level;
}

void CLevelUp::SetPlayedLevel(std::int32_t track, std::int32_t level) {
  mPlayedTrack = track;
  mPlayedLevel = level;
}

CLevelUp::~CLevelUp() { mSparks.reset(); }

// Only a successful reveal restarts mTimer. For a missing or visible object it returns false and
// the timer keeps its value, so Update moves on to the next stage at its next call.
bool CLevelUp::RevealValue(const char* name) {
  sObject* object = FindObject(name, mObjects);
  if (object == nullptr || object->mVisible) return false;
  mTimer = 0;
  if (gScreenHost != nullptr) gScreenHost->PlayEffect(SOUND_SPLASH);
  object->SetVisible(true);
  if (object->mType == kLayoutSprite || object->mType == kLayoutText) {
    int x = object->mX + object->mWidth / 2;
    // Beside a value written from the left, not over it: white sparks and their glow over white
    // letters wash them out.
    if (auto* text = dynamic_cast<sText*>(object); text != nullptr && text->mFont != nullptr && text->mAlign < 0) {
      x = object->mX + text->mFont->StringWidth(text->mText) + kBurstBeside;
    }
    StartRevealBursts(x, object->mY + object->mHeight / 2);
  }
  return true;
}

void CLevelUp::StartRevealBursts(int x, int y) {
  if (mSparks == nullptr) return;
  // Sparks with no glow: the glow, 200 px across, would wash out the letters beside it.
  StartGlowAndSparks(*mSparks, static_cast<float>(x), static_cast<float>(y), {0, 0.0f, 200, 0},
                     {100, 50.0f, 500, 200});
}

void CLevelUp::Update() {
  CBaseDialog::Update();
  if (mStage < kLastStage) {
    mTimer += 10;
    if ((mHurry && mTimer > kHurriedStep) || mTimer > kRevealStep) {
      // For a bonus result the star text is left hidden here, because the star count below shows
      // it. The timer is not reset, so the secrets follow on the next update.
      if (!(mStage == 2 && mBonusResult)) RevealValue(kStageTexts[mStage]);
      ++mStage;
    }
  } else if (mBonusResult) {
    mTimer += 10;
    // Stars use the short step whether or not a key was pressed, one star every 6 updates.
    if (mTimer > kHurriedStep && mShownStars < mMaxStars) {
      // Every fourth earned star gets a burst: with 10 earned, stars 0, 4 and 8 burst at x 270,
      // 310 and 350.
      if (mShownStars < mEarnedStars && mShownStars % 4 == 0) {
        StartRevealBursts(mShownStars * kStarSpacing + kStarRowX, kStarRowY);
      }
      ++mShownStars;
      mTimer = 0;
      if (auto* text = dynamic_cast<sText*>(FindObject("txtStarsVal", mObjects))) {
        // The count runs on to the maximum but the text stops at the earned number: 3 of 5 reads
        // 1, 2, 3, 3, 3.
        text->mText = FormatToBuffer("%d / %d", std::min(mShownStars, mEarnedStars), mMaxStars);
        text->SetVisible(true);
      }
    }
  }
  if (mSparks != nullptr) mSparks->Update();
  Invalidate();
}

void CLevelUp::Draw(Graphics* g) {
  CBaseDialog::Draw(g);
  if (g == nullptr) return;
  if (mBonusResult && mStarImage != nullptr) {
    // The stars are drawn outside the base class, so they take the dialog's fade alpha themselves
    // to appear and vanish with it.
    const int alpha = mFade.mMode == DialogFade::IDLE ? 255 : mFade.mAlpha;
    const int halfW = mStarImage->GetWidth() / 2;
    const int halfH = mStarImage->GetHeight() / 2;
    g->SetTintImages(true);
    g->SetDrawMode(DRAWMODE_NORMAL);
    // Unearned stars are grey and faint: a full alpha of 255 becomes 99.
    g->SetColor(Color(200, 200, 200, alpha * 100 / 256));
    // Never more stars than can be possible, whatever the counts say.
    const int shown = std::clamp(mShownStars, 0, std::max(mMaxStars, 0));
    // With 5 shown and 3 earned this draws 4, 3 and 2, and the bright loop then draws 0, 1 and 2,
    // covering the faint star at 2. Going from right to left puts the left star on top where
    // neighbours overlap.
    for (int k = shown - 1; k >= std::max(mEarnedStars - 1, 0); --k) {
      g->DrawImage(mStarImage, kStarRowX + kStarSpacing * k - halfW, kStarRowY - halfH);
    }
    g->SetColor(Color(255, 255, 255, alpha));
    for (int k = 0; k < std::min(shown, mEarnedStars); ++k) {
      g->DrawImage(mStarImage, kStarRowX + kStarSpacing * k - halfW, kStarRowY - halfH);
    }
    g->SetTintImages(false);
  }
  if (mSparks != nullptr) mSparks->Draw(g);
}

void CLevelUp::KeyDown(int key, bool repeat) {
  // One press of any key speeds up all the stages that remain, as the flag is not cleared here on
  // release.
  mHurry = true;
  CBaseDialog::KeyDown(key, repeat);
}

void CLevelUp::KeyUp(int key) {
  CBaseDialog::KeyUp(key);
  // Accepted only while no fade is running, so a key released as the dialog opens or closes does
  // not choose anything.
  if ((key == kKeyEnter || key == kKeySpace) && mFade.mMode == DialogFade::IDLE) OnClick("btnNextLevel");
}

void CLevelUp::OnClick(std::string name) {
  if (name == "btnMenu") {
    OpenGameMenu(this, SCREEN_GAME);
    return;
  }
  CBaseDialog::OnClick(name);
}

void CLevelUp::OnDone(std::string name) {
  if (gScreenHost == nullptr) return;
  if (name == "btnReplay") {
    // The level was won: its result and the level it opened are kept, only the position goes
    // back on it so that the same level loads again.
    PlayerProfile& profile = GameProfile();
    profile.track = mPlayedTrack;
    profile.level = mPlayedLevel;
    // Saved after the position is set back, so the stored progress also points at the level to be
    // replayed.
    SaveGameProgress();
    Close();
    gScreenHost->FadeToScene(SCREEN_GAME, SCREEN_LOAD_LEVEL);
    return;
  }
  if (name != "btnNextLevel") {
    Close();
    return;
  }
  Close();
  PlayerProfile& profile = GameProfile();
  struct Slide {
    int track, level, screen;
  };
  // Compared with the profile's current position, not with mPlayedTrack and mPlayedLevel. Both
  // numbers must match: track 0 with level 6 leads to the red story, track 0 with level 5 to none.
  constexpr Slide kSlides[] = {{0, 6, SCREEN_STORY_RED},
                               {1, 7, SCREEN_STORY_YELLOW},
                               {2, 8, SCREEN_STORY_GREEN},
                               {3, 7, SCREEN_STORY_BLUE},
                               {4, 6, SCREEN_STORY_MAGENTA}};
  for (const Slide& slide : kSlides) {
    if (profile.track == slide.track && profile.level == slide.level) {
      gScreenHost->FadeToScene(SCREEN_GAME, slide.screen);
      // Leaving here keeps shopIntro unchanged, so a story screen does not use up the shop
      // introduction.
      return;
    }
  }
  int next = SCREEN_MAP;
  // The shop is opened from here once. With 2999 money the map follows and the value stays 0; with
  // 3000 the shop opens and it becomes 1. The next time through makes it 2, and from then on this
  // path leads to the map.
  if (profile.shopIntro == 0) {
    if (profile.money >= 3000) {
      next = SCREEN_SHOP;
      profile.shopIntro = 1;
    }
  } else if (profile.shopIntro == 1) {
    profile.shopIntro = 2;
  }
  gScreenHost->FadeToScene(SCREEN_GAME, next);
}

}  // namespace Wexo
