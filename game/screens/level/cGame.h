#pragma once
// The screen on which a level is played (screen 15, layout "mnGame"). It is both a full-window
// screen and the level's context: it owns the level, runs it every 10 ms update, draws it with
// the heads-up display, turns the events the level objects report into captions, power-ups and
// end states, writes the result into the profile and leaves for the next screen.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/level/Caption.h"
#include "game/screens/level/TutorialPlate.h"
#include "game/screens/menus/CBaseMenu.h"
#include "game/world/cContext.h"
#include "game/world/sAnimState.h"

namespace Wexo {

class Font;
class HomingItems;
class Image;
struct PlayerProfile;
struct sAnimDesc;

enum GameEndState {
  END_PLAYING = 0,
  END_LOST_LIFE = 1,
  END_GAME_OVER = 2,
  END_LEVEL_COMPLETE = 3,
  END_TIME_OUT = 4,
  END_ITEMS_GATHERED = 5,
  END_GAME_WON = 6,
};

constexpr int kPowerUpFreeze = 0;
constexpr int kPowerUpSleep = 1;
constexpr int kPowerUpLavaBoots = 2;
constexpr int kPowerUpIceBoots = 3;
constexpr int kPowerUpCount = 4;

constexpr char kHudIniPath[] = "DATA\\game_menu.ini";

// Positions, images and fonts of the heads-up display, from the HUD INI file. Missing integers
// read as 0, missing images and fonts as null (drawn as nothing).
struct HudLayout {
  struct Item {
    int iconX = 0, iconY = 0;
    Image* icon = nullptr;
    int textX = 0, textY = 0;
    Font* font = nullptr;
  };
  // condition
  int textX = 0, textY = 0;
  int timeX = 0, timeY = 0;
  int itemX = 0, itemY = 0;
  Font* conditionFont = nullptr;
  int timePlateX = 0, timePlateY = 0;
  int itemPlateX = 0, itemPlateY = 0;
  float plateX = 0, plateY = 0;
  Image* timePlate = nullptr;
  Image* itemPlate = nullptr;
  // star
  int starPlateX = 0, starPlateY = 0;
  Image* starPlate = nullptr;
  Font* starFont = nullptr;
  int starTextX = 0, starTextY = 0;
  Item life, scores, level;
  // hit
  int hitX = 0, hitY = 0, hitSpace = 0;
  Image* hitImage = nullptr;
  // oxygen
  int barX = 0, barY = 0;
  Image* barImage = nullptr;
  int backX = 0, backY = 0;
  Image* backImage = nullptr;
  // bonus
  int bonusX = 0, bonusY = 0, bonusStep = 0;
  int bonusPlateX = 0, bonusPlateY = 0;
  Image* bonusPlate = nullptr;
  int bonusFontX = 0, bonusFontY = 0;
  Font* bonusFont = nullptr;
  int bonusIconX = 0, bonusIconY = 0, bonusIconW = 0, bonusIconH = 0;
};

// Reads the layout from `iniPath`.
void ReadHudLayout(HudLayout& hud, const char* iniPath);

struct PowerUpSlot {
  std::uint32_t timeLeft = 0;  // ms
  std::uint32_t duration = 0;  // ms; 0: not drawn
  int iconX = 0, iconY = 0, iconW = 0, iconH = 0;
  sAnimState anim;
  int plateX = 0, plateY = 0;
  Image* plate = nullptr;
  int fontX = 0, fontY = 0;
  Font* font = nullptr;

  void Init(const sAnimDesc* animDesc, int iconW, int iconH, int fontX, int fontY, int iconX,
            int iconY, int plateX, int plateY, Image* plateImage, Font* font);
  // The drawing alpha: fade-in over 200 ms, blinking below 1000 ms left.
  int Alpha() const;
};

// The number of set bits among bits 0..29.
int CountBits30(std::uint32_t mask);

// The program-wide buffer of characters typed on the level screen (the last 16 are kept).
void AppendTypedKey(char c);
// True, emptying the buffer, when it ends with `word` byte for byte.
bool TypedKeysEndWith(const char* word);
void ClearTypedKeys();

class cGame : public CBaseMenu, public cContext {
 public:
  cGame(const std::string& sectionName, bool lastLevelOfGame, bool lastLevelOfTrack,
        const std::string& mapPath, bool bonusLevel);
  ~cGame() override;

  // ---- Widget / CBaseMenu ----------------------------------------------------------------------
  void Update() override;
  void Draw(Graphics* g) override;
  // Every key and button reaches the screen, also while it comes in and for keys held from
  // before; the end messages wait for a new press (mEndGate), and the mouse buttons steer the
  // hero only once play has shown after a scene (mSteerGate).
  bool TakesKey(int key, bool down, bool repeat) override;
  bool TakesChar(char c) override;
  bool TakesButton(int code, bool down) override;
  void GotFocus() override;
  void KeyChar(char c) override;
  void KeyDown(int key, bool repeat) override;
  void KeyUp(int key) override;
  void MouseEnter() override;
  void MouseMove(int x, int y) override;
  void MouseDrag(int x, int y) override;
  void OnMouseDown(int x, int y, int code) override;
  void OnMouseUp(int x, int y, int code) override;
  void OnClick(std::string name) override;

  // ---- cContext --------------------------------------------------------------------------------
  void Restart() override;
  bool IsBootsActive() override;
  bool IsFreezeActive() override;
  bool IsSleepActive() override;
  void OnExitTouched(cInstance* gate) override;
  void OnLostLife() override;
  void OnWin() override;
  void OnGameOver() override;
  void OnTimeout() override;
  void OnGatherEnd() override;
  void OnSecret() override;
  void ShowTutorial(const char* pageName) override;
  bool IsTutorialShown() override;
  void OnBonus(cInstance* coin) override;
  bool IsLevelOver() override { return mEndState != END_PLAYING; }
  void ShowTextAt(FPoint point, const char* text, FPoint parallax) override;
  std::int32_t GetFreezeTimeLeft() override;
  std::int32_t GetSleepTimeLeft() override;
  bool IsStoryPlaying() override;

  // ---- Results (also called by the result dialog) -----------------------------------------------
  // The whole result into the profile, saved at once: the money, lives and stars, and the move
  // to the level after this one, which it opens.
  void CommitResult();
  void ShowLevelResult();
  void ShowBonusResult();
  void ApplyProfileSecrets();
  void HideMessages();
  void CollectTutorialMessages();
  // The slot of that index when it is in the active list, else null.
  PowerUpSlot* FindActivePowerUpSlot(int index);
  void FlyBonusToHud(cInstance* coin, FPoint target);
  void DrawTimePlate(Graphics* g, Point point);
  void DrawItemPlate(Graphics* g, Point point);
  void DrawPowerUpSlot(const PowerUpSlot& slot, Graphics* g, Point position);
  void DrawHud(Graphics* g);

  // The hero's steering anchored where the pointer stands, taken from the widgets, which see it
  // on every screen and dialog (without them the last place this screen saw).
  void AnchorHeroAtPointer();
  // Play resumes: the hero's action slots take what the keyboard holds now, so a key held
  // through a scene, a menu or a message counts as held and one let go meanwhile as released,
  // also when its release was lost on the way.
  void TakeHeldKeys();
  // The widget manager that sees the keyboard and the pointer: this screen's, or before it is
  // added, the application's; null without either.
  const WidgetManager* Widgets() const;

  sObject* mMenuButton = nullptr;
  sObject* mMenuSprite = nullptr;
  sObject* mSkipButton = nullptr;
  bool mLastLevelOfGame = false;
  bool mLastLevelOfTrack = false;
  // The level being played, as the display names it: going on from its result moves the
  // profile to the next level while this one is still shown.
  std::int32_t mPlayedTrack = 0;
  std::int32_t mPlayedLevel = 0;
  int mMouseX = 0;
  int mMouseY = 0;
  // The pointer came over the level and its next position is where it stands, not a move.
  bool mPointerArrived = false;
  // The level was paused (a menu or dialog over it, or the window lost the focus): its next
  // update anchors the hero's steering where the pointer stands.
  bool mResumed = false;
  // A new key or button press came since the last update.
  bool mPressed = false;
  // The hero takes the held keys on the next update (the screen got the focus back).
  bool mTakeHeldKeys = false;
  // Bit n: the key of profile action n holds the hero's slot down, as this screen last heard.
  std::uint32_t mKeySlots = 0;
  Caption mCaptions[3];
  bool mAllHold = true;
  bool mAllDone = true;
  int mEndState = END_PLAYING;
  // The end message takes a new press once it has shown, and acts on it as soon as all of its
  // letters hold.
  PressGate mEndGate;
  bool mEndPress = false;
  // Play that follows a scene comes on its own, and takes mouse presses as such: a click meant
  // for the scene's "Skip" that lands as the scene ends, the button gone from under it, is the
  // scene's, not a steering click, and so is the release of a press made during the scene.
  // Open from the start where no scene plays.
  PressGate mSteerGate;
  // The pointer has stood on the scene's "Skip" since the scene ended: a click there is still
  // meant for the button, however late the picture without it reached the player.
  bool mOnGoneSkip = false;
  HudLayout mHud;
  TutorialPlate mTutorial;
  bool mResultCommitted = false;
  int mOxygenFade = 0;
  std::vector<PowerUpSlot*> mActivePowerUps;
  PowerUpSlot mPowerUps[kPowerUpCount];
  std::unique_ptr<HomingItems> mFlyingIcons;
  bool mStoryDone = true;
  // Set when this level runs on the test map: no story, the profile left alone.
  bool mTestMode = false;
  // What the display names the level by: "track-level", or a test map's own name.
  std::string mLevelLabel;
  // The fade request of states 2 and 6 was made.
  bool mEndActed = false;
  // The map reader refused the level (mRefusedFile names the file at fault): the screen was
  // left half built and must not be shown.
  bool mLoadRefused = false;
  std::string mRefusedFile;

 private:
  // The level after this one: the next of its track, or the first of the next track (of the
  // first track after the last level of the game).
  void NextLevel(const PlayerProfile& profile, int& track, int& level) const;
  // Opens (track, level), the level after this one, as far as the profile has not reached it.
  void OpenLevel(PlayerProfile& profile, int track, int level) const;
  void SetMessages(const char* key0, const char* font0, int y0, const char* key1,
                   const char* font1, int y1, const char* key2, const char* font2, int y2,
                   int outTime);
  void StartPowerUp(int index, std::uint32_t time);
  void EnterEndState(int state);
  void StepEndState();
  // Matches a key against the profile's seven actions in order; the matched slot gets the
  // game time and the state. -1 when the key is bound to nothing.
  int KeyAction(int key, bool down);
  // While the level-loading screen fades out above it, outside test mode, the level neither
  // updates nor draws.
  bool HiddenBehindLoading() const;
  // The level comes into play (once; a lost life or a menu over it carries on): the loop counts
  // its frames from here, not from the start-up loading's hand-over, whose update depends on how
  // long the loading took, so the level's frames come at the same updates of its play in every
  // run of the same input.
  void StartPlay();

  bool mPlayStarted = false;
};

}  // namespace Wexo
