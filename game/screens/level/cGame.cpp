/*
 * Runs one level from loading to its result. The constructor prepares the story, the map, the HUD
 * and the tutorial pages, and Update then advances play in fixed steps of game time. Order within
 * a step matters: story and clock come first, then pointer and level, then power-ups and captions,
 * and StepEndState last, so that it judges the captions as this step left them. Callbacks such as
 * OnLostLife and OnWin set captions and an end state, and StepEndState acts on them later.
 * CommitResult moves the profile on to the next level, so the result methods copy the played track
 * and level first.
 */
#include "game/screens/level/cGame.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "game/screens/menus/ScreenHost.h"
#include "game/screens/menus/GameGlobals.h"
#include "game/core/TextureCache.h"
#include "game/effects/HomingItems.h"
#include "game/objects/cDynamicCoin.h"
#include "game/objects/cStaticCoin.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/FormatBuffer.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/level/CLevelUp.h"
#include "game/screens/level/ScratchProfile.h"
#include "game/screens/menus/CDialogGameMenu.h"
#include "game/screens/menus/CFade.h"
#include "game/screens/story/DialogueSet.h"
#include "game/world/BonusKind.h"
#include "game/world/LevelViews.h"
#include "game/world/LoadProgress.h"
#include "game/world/SoundTable.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "graphics/IntConvert.h"
#include "platform/w32/crt.h"
#include "resources/ResourceBinding.h"
#include "widgets/WidgetManager.h"

namespace Wexo {

namespace {

// Game time is counted in updates, not read from a clock: 100 updates make one second of mGameTime
// and take 1000 ms off a running power-up.
constexpr int kUpdateMs = 10;
constexpr int kMusicBonusTrack = 6;
// Stars live in bits 0 to 29 of a level record's foundMask. The count must stay below 32, or the
// shift in CountBits30 is undefined.
constexpr int kLuckyStarBits = 30;
constexpr int kBonusStarsPossible = 30;
// Taken off the base of a bonus level that ended by a lost life or the time limit, which leaves 30
// - 10 = 20 stars to earn.
constexpr int kBonusStarPenalty = 10;
constexpr int kMessageX = 400;

bool FileReadable(const char* path) {
  std::FILE* file = plat::fopen(path, "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

void SetObjectVisible(sObject* object, bool visible) {
  if (object != nullptr) object->SetVisible(visible);
}

// Gives -1 for null and for an object that is not a button, so callers can compare the result with
// a state without checking the pointer first.
int ButtonState(const sObject* object) {
  const auto* button = dynamic_cast<const sObjButton*>(object);
  return button != nullptr ? button->mState : -1;
}

void FadeTo(int from, int to) {
  if (gScreenHost != nullptr) gScreenHost->FadeToScene(from, to);
}

Font* FontByName(const char* name) {
  Font* font = nullptr;
  BindLayoutFont(name, font);
  return font;
}

// A test map is named by the text its header starts with (the maps' own name), else by its
// file name without the folder and the extension.
std::string TestMapLabel(const cLevel* level, const std::string& mapPath) {
  std::string label;
  if (level != nullptr) {
    for (char c : level->mHeader) {
      if (c == '\0') break;
      // Printable text only: the display's text operation reads '^' as the start of a colour.
      const auto byte = static_cast<unsigned char>(c);
      // The test uses the unsigned byte because a signed char of 0x80 or above is negative and
      // would count as below 0x20, blanking accented letters. Replaced characters become spaces,
      // so those at either end are trimmed below.
      label.push_back(byte < 0x20 || byte == 0x7F || c == '^' ? ' ' : c);
    }
  }
  // A header of nothing but blanks gives npos here, which makes the label empty and lets the file
  // name take over.
  const auto first = label.find_first_not_of(' ');
  const auto last = label.find_last_not_of(' ');
  label = first == std::string::npos ? std::string() : label.substr(first, last - first + 1);
  if (!label.empty()) return label;
  // Without a separator find_last_of returns npos, and npos + 1 wraps to 0, which keeps the whole
  // path. "maps\a.b.map" becomes "a.b.map" and then "a.b"; a name whose one dot comes first, such
  // as ".map", is kept whole.
  std::string name = mapPath.substr(mapPath.find_last_of("\\/") + 1);
  const auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

int CountBits30(std::uint32_t mask) { return std::popcount(mask & ((1u << kLuckyStarBits) - 1)); }

// Steps that look at level objects (ApplyProfileSecrets, CollectTutorialMessages, the first
// UpdateLevel) have to follow LoadLevel. A refused map returns early, with the HUD, the flying
// icons and the tutorial pages not set up; the destructor still has to cope with that state.
cGame::cGame(const std::string& sectionName, bool lastLevelOfGame, bool lastLevelOfTrack,
             const std::string& mapPath, bool bonusLevel)
    : CBaseMenu(sectionName) {
  gRunningLevel = this;
  mTestMode = !gTestMapPath.empty();
  // The scratch profile is held before the reference to GameProfile() is taken below, and the
  // destructor releases it. Only the key bindings are copied over from the player's profile.
  if (mTestMode) {
    HoldScratchProfile();
    // The test level is played with the player's own keys.
    if (const PlayerProfile* player = CurrentProfile()) {
      std::copy(std::begin(player->keys), std::end(player->keys), std::begin(GameProfile().keys));
    }
  }
  PlayerProfile& profile = GameProfile();

  ReportLoadProgress(0);
  mMenuButton = FindObject("btnMenu", mObjects);
  mMenuSprite = FindObject("sprMenu", mObjects);
  mSkipButton = FindObject("btnSkip", mObjects);
  mLastLevelOfGame = lastLevelOfGame;
  mLastLevelOfTrack = lastLevelOfTrack;
  // Kept apart from the profile, whose track and level CommitResult changes while this level is
  // still on screen.
  mPlayedTrack = profile.track;
  mPlayedLevel = profile.level;

  // Lines left from an earlier level have to go even when this one has no story, since
  // IsStoryPlaying goes by the line count.
  TheDialogueSet.ClearDialogueLines();
  // File names count from 1 while the profile counts from 0: track 0, level 2 reads story1-3.ini.
  const std::string storyPath =
      FormatToBuffer("DATA\\STORY\\story%d-%d.ini", profile.track + 1, profile.level + 1);
  if (!mTestMode && FileReadable(storyPath.c_str())) {
    TheDialogueSet.LoadDialogueScript(storyPath);
    SetObjectVisible(mMenuButton, false);
    SetObjectVisible(mMenuSprite, false);
    SetObjectVisible(mSkipButton, true);
    mStoryDone = false;
  } else {
    SetObjectVisible(mSkipButton, false);
    mStoryDone = true;
    mSteerGate.Open();
  }

  gGamePaused = 0;
  NewLevel();
  mTrack = static_cast<std::uint8_t>(profile.track);
  mBonusLevel = bonusLevel ? 1 : 0;
  TheDialogueSet.StartDialogue(true, true);

  ReportLoadProgress(0);
  // The cache carries this level's generation number just for the duration of the load. It is back
  // at 0 before the purge, also when the map is refused.
  ++gLevelGeneration;
  if (gTextureCache != nullptr) gTextureCache->mGeneration = gLevelGeneration;
  mLoadRefused = !LoadLevel(mapPath.c_str(), &mRefusedFile, cLevel::LoadFor::kPlay);
  if (gTextureCache != nullptr) {
    gTextureCache->mGeneration = 0;
    gTextureCache->PurgeOtherGenerations();
  }
  if (mLoadRefused) {
    // The level is not played, so the screen goes unused: no story waits, no music changes, no
    // 100 percent is reported.
    TheDialogueSet.ClearDialogueLines();
    return;
  }

  // The result dialog's "found / possible": every lucky star the level places.
  mMaxStars = mLuckyStarsTotal;
  // Shown counting from 1: track 0, level 4 reads "1-5".
  mLevelLabel = mTestMode ? TestMapLabel(mLevel, mapPath)
                          : FormatToBuffer("%lld-%lld", static_cast<long long>(mPlayedTrack) + 1,
                                           static_cast<long long>(mPlayedLevel) + 1);

  mFlyingIcons = std::make_unique<HomingItems>();
  mFlyingIcons->Init();
  mScore = 0;
  mLives = mTestMode ? kStartingLives : profile.lives;

  ApplyProfileSecrets();
  ReportLoadProgress(90);

  if (gScreenHost != nullptr) {
    if (bonusLevel) {
      gScreenHost->SwitchMusicTrack(kMusicBonusTrack);
    } else {
      gScreenHost->PlayRandomTheme();
    }
  }

  for (Caption& caption : mCaptions) CaptionReset(caption);
  ReadHudLayout(mHud, kHudIniPath);
  for (int i = 0; i < kPowerUpCount; ++i) {
    // Slots 0 to 3 take their animation from bonus kinds 14 to 17, the same pairing as the switch
    // in OnBonus. Change both together.
    mPowerUps[i].Init(&mBonusKinds[14 + i].mAnimation, mHud.bonusIconW, mHud.bonusIconH,
                      mHud.bonusFontX, mHud.bonusFontY, mHud.bonusIconX, mHud.bonusIconY,
                      mHud.bonusPlateX, mHud.bonusPlateY, mHud.bonusPlate, mHud.bonusFont);
  }
  CollectTutorialMessages();

  AnchorHeroAtPointer();
  // The steering was anchored at this same position just above, so this first level step sees no
  // pointer movement.
  if (mHero != nullptr) {
    HeroMouse(0, static_cast<std::int16_t>(mMouseX), static_cast<std::int16_t>(mMouseY));
    UpdateLevel();
  }
  mPressed = false;
  mEndState = END_PLAYING;
  mResultCommitted = false;
  mOxygenFade = 0;
  ReportLoadProgress(100);
}

cGame::~cGame() {
  // Dialogs this level or its result dialog opened must not outlive it: they call back into it.
  if (gScreenHost != nullptr) {
    // The menu goes first, while a result dialog that opened it still exists and can be recognised
    // as its caller. A menu opened by some other widget is left alone.
    if (auto* menu = dynamic_cast<CDialogGameMenu*>(gScreenHost->ShownDialog(kGameMenuDialogId))) {
      Widget* caller = menu->mCaller.Get();
      if (caller == this || dynamic_cast<CLevelUp*>(caller) != nullptr) {
        gScreenHost->CloseDialog(kGameMenuDialogId);
      }
    }
    if (dynamic_cast<CLevelUp*>(gScreenHost->ShownDialog(kLevelUpDialogId)) != nullptr) {
      gScreenHost->CloseDialog(kLevelUpDialogId);
    }
  }
  ClearPresets();
  delete mLevel;
  mLevel = nullptr;
  mHero = nullptr;
  mExitGate = nullptr;
  mFlyingIcons.reset();
  if (gTextureCache != nullptr) gTextureCache->PurgeTemporary();
  mActivePowerUps.clear();
  FreeTutorial(mTutorial);
  for (Caption& caption : mCaptions) CaptionFreeLetters(caption);
  if (mTestMode) ReleaseScratchProfile();
  // Another level screen may have registered itself in the meantime, and its pointer must survive
  // this destructor.
  if (gRunningLevel == this) gRunningLevel = nullptr;
}

bool cGame::HiddenBehindLoading() const {
  if (gScreenHost == nullptr) return false;
  // A test map comes from the start-up loading screen the first time and from the level-loading
  // screen after each win or game over.
  const bool loading = gScreenHost->GetScene(SCREEN_LOAD_LEVEL) != nullptr ||
                       (mTestMode && gScreenHost->GetScene(SCREEN_LOADING) != nullptr);
  return loading && gScreenHost->SceneFade() != nullptr && gScreenHost->SceneFade()->IsFadingOut();
}

void cGame::StartPlay() {
  // The exchange comes first in the condition, so the first call marks play as started even
  // without a host, and the rhythm is restarted at most once per screen.
  if (std::exchange(mPlayStarted, true) || gScreenHost == nullptr) return;
  gScreenHost->RestartLoopRhythm();
}

// ---- One update ---------------------------------------------------------------------------------

void cGame::Update() {
  // Nothing moves while the level is hidden: clock, gates, captions and level all wait, so play
  // starts from the same state however long the fade takes.
  if (HiddenBehindLoading()) return;
  StartPlay();
  CBaseMenu::Update();
  // The widgets above were still updated, but from here on a pause stops everything: game time,
  // level, power-ups, captions and the end state.
  if (gGamePaused != 0) {
    mResumed = true;
    return;
  }
  // The click that closed the menu or dialog left the pointer where it was: not a steering move.
  if (std::exchange(mResumed, false)) AnchorHeroAtPointer();

  if (mHero != nullptr) mHero->mStoryLock = IsStoryPlaying() ? 1 : 0;

  // While lines remain, the first branch runs. The second runs once, on the first update that
  // finds the dialogue finished, because it sets mStoryDone itself.
  if (!TheDialogueSet.IsDialogueFinished()) {
    TheDialogueSet.UpdateDialogue();
    if (mPressed && ButtonState(mSkipButton) != sObjButton::kHover) TheDialogueSet.NextDialogueLine();
  } else if (!mStoryDone) {
    if (!mObjects.empty() && mObjects.front() != nullptr) mObjects.front()->mFocusedChild = nullptr;
    // The state is read while the button is still shown; hiding it first could lose the fact that
    // the pointer was on it.
    const int skipState = ButtonState(mSkipButton);
    mOnGoneSkip = skipState == sObjButton::kHover || skipState == sObjButton::kPressed;
    SetObjectVisible(mSkipButton, false);
    SetObjectVisible(mMenuButton, true);
    SetObjectVisible(mMenuSprite, true);
    mStoryDone = true;
    // The scene held the hero: it now moves by the keys held as play begins.
    mTakeHeldKeys = true;
  }
  if (mStoryDone) mSteerGate.Count(true);

  // The clock stops as soon as the hero is dying or has won, so the time in the result leaves out
  // the closing animation and the wait at the message.
  if (mHero != nullptr && mHero->mDeathState == 0 && mHero->mWinState == 0) mGameTime += kUpdateMs;
  // After the clock: a press stamped with game time 0 never counts.
  if (std::exchange(mTakeHeldKeys, false)) TakeHeldKeys();

  if (mEndState != END_PLAYING) {
    if (gScreenHost != nullptr) gScreenHost->ChoosePointer(0);
    HeroMouse(-1, static_cast<std::int16_t>(mMouseX), static_cast<std::int16_t>(mMouseY));
  } else {
    HeroMouse(0, static_cast<std::int16_t>(mMouseX), static_cast<std::int16_t>(mMouseY));
  }

  // End states and captions set by the level's callbacks during this call are picked up further
  // down in the same update.
  UpdateLevel();
  if (mFlyingIcons != nullptr) mFlyingIcons->Update();
  UpdateTutorial(mTutorial);

  for (PowerUpSlot* slot : mActivePowerUps) {
    if ((slot->anim.mFlags & kAnimPlaying) != 0 && slot->anim.mDesc != nullptr) slot->anim.Step();
    // The time is unsigned, so a plain subtraction could wrap to about four billion. With this
    // test 25 goes to 15, 5 and then 0.
    slot->timeLeft = slot->timeLeft > static_cast<std::uint32_t>(kUpdateMs) ? slot->timeLeft - kUpdateMs : 0;
  }
  // Removes just the pointer from the active list. The slot itself stays in mPowerUps and can be
  // started again.
  std::erase_if(mActivePowerUps, [](const PowerUpSlot* slot) { return slot->timeLeft == 0; });

  for (Caption& caption : mCaptions) CaptionUpdate(caption);
  // Computed after the captions have moved, because StepEndState below decides by these two flags.
  mAllHold = AllLettersIn(mCaptions, 3, kLetterHold);
  mAllDone = AllLettersIn(mCaptions, 3, kLetterDone);

  // Moves one step per update between 0 and 20, so the fade takes 200 ms each way and turns round
  // smoothly if the hero leaves the water halfway.
  if (mHero != nullptr && mHero->mSwimming != 0) {
    mOxygenFade = std::min(mOxygenFade + 1, 20);
  } else {
    mOxygenFade = std::max(mOxygenFade - 1, 0);
  }

  if (mEndState != END_PLAYING) mEndGate.Count(true);
  StepEndState();
  // Cleared at the very end, so that a press counts for one unpaused update.
  mPressed = false;
  Invalidate();
}

void cGame::StepEndState() {
  // Most end states move on either by a press once all letters hold, or by themselves when the
  // letters are done. A lost life uses the stricter test below and waits for the press.
  const bool act = (mEndPress && mAllHold) || mAllDone;
  switch (mEndState) {
    case END_LOST_LIFE:
      if (mEndPress && mAllHold) {
        HideMessages();
        // A bonus level gives no second try: losing a life leads straight to its result. The state
        // does not change afterwards, so mResultCommitted keeps a second dialog from opening.
        if (mBonusLevel != 0 && !mTestMode) {
          if (!mResultCommitted) ShowBonusResult();
        } else {
          Restart();
          // The hero is back at its checkpoint: the camera is placed on it, not pulled from
          // where the life was lost.
          if (mHero != nullptr) mFollower.Init(this, HeroCentre());
          TakeHeldKeys();
        }
      }
      break;
    case END_GAME_OVER:
      if (act) {
        if (mTestMode) {
          FadeTo(SCREEN_GAME, SCREEN_LOAD_LEVEL);
          break;
        }
        // Game over takes the money and refills the lives; stars and opened levels stay as they
        // are.
        PlayerProfile& profile = GameProfile();
        profile.money = 0;
        profile.lives = kStartingLives;
        FadeTo(SCREEN_GAME, SCREEN_GAME_OVER);
      }
      break;
    case END_LEVEL_COMPLETE:
    case END_TIME_OUT:
    case END_ITEMS_GATHERED:
      // A test map has no result and no world map: it is loaded again.
      if (act && mTestMode) {
        FadeTo(SCREEN_GAME, SCREEN_LOAD_LEVEL);
      } else if (act && !mResultCommitted) {
        if (mBonusLevel != 0) {
          ShowBonusResult();
        } else {
          ShowLevelResult();
        }
      }
      break;
    case END_GAME_WON:
      if (act) {
        // The condition can stay true over several updates while the screen fades. Without
        // mEndActed the stars would be added again and the profile moved on another level each
        // time.
        if (!mEndActed && !mTestMode) CommitResult();
        mEndActed = true;
        FadeTo(SCREEN_GAME, SCREEN_FINAL);
      }
      break;
    default:
      break;
  }
}

const WidgetManager* cGame::Widgets() const {
  if (mManager != nullptr || gScreenHost == nullptr) return mManager;
  return gScreenHost->Widgets();
}

void cGame::AnchorHeroAtPointer() {
  const WidgetManager* manager = Widgets();
  if (manager != nullptr) {
    // The manager's coordinates are made relative to this screen's corner.
    mMouseX = manager->mLastMouseX - mX;
    mMouseY = manager->mLastMouseY - mY;
  }
  if (mHero != nullptr) {
    mHero->AnchorPointer(static_cast<std::int16_t>(mMouseX), static_cast<std::int16_t>(mMouseY));
  }
}

// ---- Context operations ---------------------------------------------------------------------------

void cGame::Restart() {
  // Score, game time and collected stars are kept across a lost life; the hero, armour, oxygen and
  // end state start afresh.
  mArmor = kStartArmor;
  mArmorMax = kArmorMax;
  mOxygen = 0.0f;
  mOxygenMax = kOxygenMax;
  mCameraHeld = 0;
  if (mHero != nullptr) mHero->Reset();
  EnterEndState(END_PLAYING);
  // Of the power-ups, only the boots end here; freeze and sleep keep their remaining time. Zeroing
  // the slot is not enough, as it must also leave the active list.
  for (int index : {kPowerUpLavaBoots, kPowerUpIceBoots}) {
    mPowerUps[index].timeLeft = 0;
    mPowerUps[index].duration = 0;
    std::erase(mActivePowerUps, &mPowerUps[index]);
  }
}

bool cGame::IsBootsActive() {
  return mPowerUps[kPowerUpLavaBoots].timeLeft != 0 || mPowerUps[kPowerUpIceBoots].timeLeft != 0;
}
bool cGame::IsFreezeActive() { return mPowerUps[kPowerUpFreeze].timeLeft != 0; }
bool cGame::IsSleepActive() { return mPowerUps[kPowerUpSleep].timeLeft != 0; }

std::int32_t cGame::GetFreezeTimeLeft() {
  // Capped before the cast, so a time above the signed range, say 3000000000, reads as 2147483647
  // and not as a negative number.
  return static_cast<std::int32_t>(std::min<std::uint32_t>(mPowerUps[kPowerUpFreeze].timeLeft, 2147483647u));
}
std::int32_t cGame::GetSleepTimeLeft() {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(mPowerUps[kPowerUpSleep].timeLeft, 2147483647u));
}

void cGame::OnExitTouched(cInstance* gate) {
  mExitGate = gate;
  if (gScreenHost != nullptr) {
    // Read before the music stops, so that gPreviousTrack gets the track that was playing even if
    // stopping changes gCurrentTrack.
    const int playing = gCurrentTrack;
    gScreenHost->StopMusic();
    gPreviousTrack = playing;
  }
}

void cGame::SetMessages(const char* key0, const char* font0, int y0, const char* key1,
                        const char* font1, int y1, const char* key2, const char* font2, int y2,
                        int outTime) {
  CaptionAnim in;
  CaptionAnim out;
  StandardCaptionAnims(in, out, SOUND_LETTER);
  const char* keys[3] = {key0, key1, key2};
  const char* fonts[3] = {font0, font1, font2};
  const int ys[3] = {y0, y1, y2};
  for (int i = 0; i < 3; ++i) {
    // An unused row is reset, not skipped; otherwise the third line of an earlier three-line
    // message would stay on screen under a two-line one.
    if (keys[i] == nullptr) {
      CaptionReset(mCaptions[i]);
      continue;
    }
    const std::string text = GetLayoutText(keys[i]);
    CaptionSetText(text.c_str(), mCaptions[i], FontByName(fonts[i]), kMessageX, ys[i], outTime, in, out);
    CaptionStartIn(mCaptions[i]);
  }
}

// Each state starts with a new gate and no press, so a click made for steering, or for the
// previous message, cannot dismiss the new one.
void cGame::EnterEndState(int state) {
  mEndState = state;
  mEndGate = PressGate();
  mEndPress = false;
}

void cGame::OnLostLife() {
  SetMessages("lost_life", "FONT_STAGE", 280, "try_again", "FONT_GENERAL", 320, nullptr, nullptr, 0, -1);
  EnterEndState(END_LOST_LIFE);
}

void cGame::OnTimeout() {
  SetMessages("game_timeout", "FONT_STAGE", 280, "try_again", "FONT_GENERAL", 320, nullptr, nullptr, 0, -1);
  EnterEndState(END_TIME_OUT);
}

void cGame::OnGatherEnd() {
  SetMessages("game_item_gather0", "FONT_STAGE", 260, "game_item_gather1", "FONT_STAGE", 320,
              "try_again", "FONT_GENERAL", 380, -1);
  EnterEndState(END_ITEMS_GATHERED);
}

void cGame::OnGameOver() {
  SetMessages("game_over", "FONT_STAGE", 280, "try_again", "FONT_GENERAL", 320, nullptr, nullptr, 0, 5000);
  EnterEndState(END_GAME_OVER);
}

void cGame::OnWin() {
  // Both flags are needed. The last level of a track that is not the last of the game ends as an
  // ordinary completed level, and NextLevel then goes on to the following track.
  if (mLastLevelOfTrack && mLastLevelOfGame) {
    SetMessages("game_win", "FONT_STAGE", 280, "try_again", "FONT_GENERAL", 320, nullptr, nullptr, 0, 5000);
    EnterEndState(END_GAME_WON);
  } else {
    SetMessages("level_up", "FONT_STAGE", 280, "try_again", "FONT_GENERAL", 320, nullptr, nullptr, 0, 5000);
    EnterEndState(END_LEVEL_COMPLETE);
  }
}

// Play goes on: the end state is not touched. The message takes over the same three captions that
// the end messages use.
void cGame::OnSecret() {
  CaptionAnim in;
  CaptionAnim out;
  SecretCaptionAnims(in, out);
  const std::string first = GetLayoutText("secret1");
  const std::string second = GetLayoutText("secret2");
  Font* stage = FontByName("FONT_STAGE");
  CaptionSetText(first.c_str(), mCaptions[0], stage, kMessageX, 450, 1300, in, out);
  CaptionStartIn(mCaptions[0]);
  CaptionSetText(second.c_str(), mCaptions[1], stage, kMessageX, 500, 1500, in, out);
  CaptionStartIn(mCaptions[1]);
  CaptionReset(mCaptions[2]);
  ++mSecretsFound;
  PlaySoundByName("SECRET");
}

void cGame::ShowTutorial(const char* pageName) {
  if (IsStoryPlaying()) return;
  // Just records the wish; the page is shown by UpdateTutorial, which runs after the level in each
  // update.
  RequestTutorialPage(mTutorial, pageName);
}

bool cGame::IsTutorialShown() { return mTutorial.current >= 0; }

bool cGame::IsStoryPlaying() {
  // The line count is checked too, because a level without a story has no lines and must not count
  // as playing one, whatever the finished flag says.
  return TheDialogueSet.DialogueLineCount() > 0 && !TheDialogueSet.IsDialogueFinished();
}

void cGame::HideMessages() {
  for (Caption& caption : mCaptions) {
    const bool shown = std::any_of(caption.letters.begin(), caption.letters.end(),
                                   [](const CaptionLetter& letter) { return letter.state != kLetterHidden; });
    if (shown) CaptionReset(caption);
  }
}

// Picking up a power-up that is still running sets its time back to full and does not add to it.
// The slot is listed once, since a second entry would make its time run down twice as fast.
void cGame::StartPowerUp(int index, std::uint32_t time) {
  PowerUpSlot* slot = &mPowerUps[index];
  if (std::find(mActivePowerUps.begin(), mActivePowerUps.end(), slot) == mActivePowerUps.end()) {
    mActivePowerUps.push_back(slot);
  }
  slot->timeLeft = time;
  slot->duration = time;
}

PowerUpSlot* cGame::FindActivePowerUpSlot(int index) {
  if (index < 0 || index >= kPowerUpCount) return nullptr;
  PowerUpSlot* slot = &mPowerUps[index];
  return std::find(mActivePowerUps.begin(), mActivePowerUps.end(), slot) != mActivePowerUps.end() ? slot : nullptr;
}

void cGame::OnBonus(cInstance* coin) {
  // The base class handles the event for any instance. What follows adds the icon flight, the star
  // record and the power-ups, and applies to coins alone.
  cContext::OnBonus(coin);
  const auto* placed = dynamic_cast<const cStaticCoin*>(coin);
  const auto* flying = dynamic_cast<const cDynamicCoin*>(coin);
  if (placed == nullptr && flying == nullptr) return;
  const int kind = placed != nullptr ? placed->BonusKindNumber() : flying->BonusKindNumber();
  if (kind < 0 || kind >= kBonusKindCount) return;

  if (kind == kBonusKindLife || kind == kBonusKindArmor) {
    FlyBonusToHud(coin, {static_cast<float>(mHud.life.textX), static_cast<float>(mHud.life.textY)});
  } else if (kind == kBonusKindLuckyStar) {
    // A star that is not a placed coin gets neither a flight nor a record here, as the record is
    // keyed by the coin's order in the level.
    if (placed != nullptr) {
      FlyBonusToHud(coin, {static_cast<float>(mHud.starTextX), static_cast<float>(mHud.starTextY)});
      PlayerProfile& profile = GameProfile();
      if (LevelRecord* record = LevelRecordAt(profile, profile.track, profile.level)) {
        const int bit = LuckyStarNumber(static_cast<std::uint32_t>(placed->CoinOrder()));
        // Star number 4 sets 0x10. ApplyProfileSecrets derives the number the same way when the
        // level is played again, so the two must stay in step.
        record->foundMask |= 1u << bit;
      }
    }
  } else {
    FlyBonusToHud(coin, {static_cast<float>(mHud.scores.textX), static_cast<float>(mHud.scores.textY)});
  }

  switch (kind) {
    case 14: StartPowerUp(kPowerUpFreeze, kFreezeMs); break;
    case 15: StartPowerUp(kPowerUpSleep, kFreezeMs); break;
    case 16: StartPowerUp(kPowerUpLavaBoots, kBootsMs); break;
    case 17: StartPowerUp(kPowerUpIceBoots, kBootsMs); break;
    default: break;
  }
}

// ---- Results ------------------------------------------------------------------------------------

void cGame::CommitResult() {
  PlayerProfile& profile = GameProfile();
  // Added in 64 bits and then clamped: 4294967290 plus 10 stops at 4294967295 and does not wrap to
  // 4.
  const long long money = static_cast<long long>(profile.money) + mScore;
  profile.money = static_cast<std::uint32_t>(std::clamp<long long>(money, 0, 4294967295LL));
  // Zeroed once paid in. The collected stars are not, so a second call would add them again and
  // also skip a level.
  mScore = 0;
  profile.lives = mLives;
  const long long stars = static_cast<long long>(profile.stars) + mLuckyStarsCollected;
  profile.stars = static_cast<std::int32_t>(std::clamp<long long>(stars, 0, 2147483647LL));
  // The move to the next level belongs to the result: written with it, a kill while the result
  // shows loses neither.
  int track = 0;
  int level = 0;
  // Works out the target from the old track and level, so it has to come before they are
  // overwritten.
  NextLevel(profile, track, level);
  profile.track = track;
  profile.level = level;
  OpenLevel(profile, track, level);
  if (mLastLevelOfGame) FinishGame(profile);
  mResultCommitted = true;
  SaveGameProgress();
}

void cGame::NextLevel(const PlayerProfile& profile, int& track, int& level) const {
  // From track 2, level 4 this gives (2, 5); if that was the track's last level, (3, 0); if it was
  // also the last of the game, (0, 0).
  if (mLastLevelOfTrack) {
    track = mLastLevelOfGame ? 0 : profile.track + 1;
    level = 0;
  } else {
    track = profile.track;
    level = profile.level + 1;
  }
}

void cGame::OpenLevel(PlayerProfile& profile, int track, int level) const {
  if (mLastLevelOfTrack) {
    // Progress only grows: replaying an early track leaves a later openTrack alone, and the return
    // to track 0 after the game changes nothing. Compared as unsigned, a negative stored value
    // counts as larger than any real one.
    if (static_cast<std::uint32_t>(profile.openTrack) < static_cast<std::uint32_t>(track)) {
      profile.openTrack = track;
      profile.openLevel = level;
    }
  } else if (profile.openTrack == track &&
             static_cast<std::uint32_t>(profile.openLevel) < static_cast<std::uint32_t>(level)) {
    profile.openLevel = level;
  }
}

// The dialog is made once the result is in the profile: its money text includes this level's.
void cGame::ShowLevelResult() {
  const PlayerProfile& profile = GameProfile();
  // Copied now because CommitResult moves the profile to the next level, while the dialog has to
  // name the one just played.
  const int playedTrack = profile.track;
  const int playedLevel = profile.level;
  CommitResult();
  // Stars found in earlier runs were taken out of the level at load, so the sum counts none twice:
  // 3 from before and 2 now show as 5.
  auto* dialog = new CLevelUp("dlgLevelUp", kLevelUpDialogId, mMaxStars,
                              mStarsFoundBefore + mLuckyStarsCollected, mMonsterTotal,
                              mMonstersKnockedOut, mSecretTotal, mSecretsFound,
                              static_cast<int>(mGameTime / 1000), false);
  dialog->SetPlayedLevel(playedTrack, playedLevel);
  dialog->Show();
}

void cGame::ShowBonusResult() {
  int base = kBonusStarsPossible;
  if (mEndState == END_LOST_LIFE || mEndState == END_TIME_OUT) base -= kBonusStarPenalty;
  int stars = base;
  // A level whose coins are worth nothing left nothing to collect: the full base.
  if (mScore <= mCoinScoreTotal && mCoinScoreTotal > 0) {
    const float share = static_cast<float>(base) * static_cast<float>(mScore) / static_cast<float>(mCoinScoreTotal);
    stars = static_cast<int>(std::clamp<long>(RoundHalfEven(share), 0, base));
  }
  PlayerProfile& profile = GameProfile();
  if (LevelRecord* record = LevelRecordAt(profile, profile.track, profile.level)) {
    // Sets as many low bits as there are stars, so 18 gives 0x3FFFF and CountBits30 reads 18 back.
    // The test for 32 is there because a shift by the full width is undefined.
    record->foundMask |= stars >= 32 ? 0xFFFFFFFFu : (1u << stars) - 1u;
  }
  // Has to be set before CommitResult, which adds this number to the profile's stars.
  mLuckyStarsCollected = stars;
  const int playedTrack = profile.track;
  const int playedLevel = profile.level;
  CommitResult();
  auto* dialog = new CLevelUp("dlgBonusComplete", kLevelUpDialogId, kBonusStarsPossible, stars,
                              mMonsterTotal, mMonstersKnockedOut, mSecretTotal, mSecretsFound,
                              static_cast<int>(mGameTime / 1000), true);
  dialog->SetPlayedLevel(playedTrack, playedLevel);
  dialog->Show();
}

void cGame::ApplyProfileSecrets() {
  PlayerProfile& profile = GameProfile();
  LevelRecord* record = LevelRecordAt(profile, profile.track, profile.level);
  if (record == nullptr) return;
  if (mBonusLevel != 0) {
    // A replayed bonus level replaces its earlier result. With 40 stars in the profile, 18 of them
    // from here, the total drops to 22, and a new result of 24 brings it to 46. The mask must be
    // counted before it is cleared.
    profile.stars -= CountBits30(record->foundMask);
    record->foundMask = 0;
    return;
  }
  mStarsFoundBefore = CountBits30(record->foundMask);
  if (mLevel == nullptr) return;
  for (int n = 0; n < kLuckyStarBits; ++n) {
    if ((record->foundMask & (1u << n)) == 0) continue;
    // For each star already found, the first matching coin loses its alive flag and the search
    // ends. The coin stays in the object list with its other state bits intact.
    for (cInstance* object : mLevel->mObjects) {
      auto* coin = dynamic_cast<cStaticCoin*>(object);
      if (coin == nullptr || coin->BonusKindNumber() != kBonusKindLuckyStar ||
          LuckyStarNumber(static_cast<std::uint32_t>(coin->CoinOrder())) != n) {
        continue;
      }
      coin->mState = static_cast<std::uint16_t>(coin->mState & ~kStateAlive);
      break;
    }
  }
}

void cGame::CollectTutorialMessages() {
  LoadTutorialPlate(mTutorial, "main");
  mTutorial.fade = 0;
  mTutorial.hasRequest = false;
  mTutorial.requested.clear();
  mTutorial.current = -1;
  if (mLevel == nullptr) return;
  // Pages are prepared for the signs this map contains, so during play a sign just asks for its
  // page by name.
  for (const cInstance* object : mLevel->mObjects) {
    if (object == nullptr || object->TypeId() != kTypeTutorialSign) continue;
    if (const auto* sign = dynamic_cast<const TutorialSignView*>(object)) {
      AddTutorialPage(mTutorial, sign->TutorialMessageName());
    }
  }
}

}  // namespace Wexo
