// Input of the level play screen: the profile's keys and the mouse buttons drive the hero's
// control slots, Escape and "btnMenu" open the in-game menu, a press advances the story and the
// end messages, and typed words are matched against the cheat words.

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "game/screens/menus/ScreenHost.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/level/cGame.h"
#include "game/screens/menus/CDialogGameMenu.h"
#include "game/screens/story/DialogueSet.h"
#include "game/world/cHero.h"
#include "widgets/WidgetManager.h"

namespace Wexo {

namespace {

constexpr int kKeyEscape = 27;
// The hero's control slot of each profile action: left, right, up, down, jump, slink, walk.
constexpr int kActionSlots[kProfileKeyCount] = {0, 1, 2, 3, 4, 6, 8};
// Mouse steering code by action: direction keys take over from the mouse.
constexpr int kActionMouseCodes[kProfileKeyCount] = {1, 1, 1, 1, 0, 0, 0};
constexpr int kSlotLeftButton = 5;
constexpr int kSlotRightButton = 7;
// Longer than the longest cheat word; keeping only the tail matches the same words.
constexpr std::size_t kTypedKeysKept = 16;

std::string& TypedKeyBuffer() {
  static std::string buffer;
  return buffer;
}

std::int32_t AddSaturated(std::int32_t value, std::int32_t amount) {
  const long long sum = static_cast<long long>(value) + amount;
  return static_cast<std::int32_t>(std::clamp<long long>(sum, -2147483647LL - 1, 2147483647LL));
}

void SetBit(std::uint32_t& bits, int index, bool on) {
  const std::uint32_t bit = 1u << index;
  bits = on ? bits | bit : bits & ~bit;
}

int MouseSlot(int code) {
  if (code == 1 || code == 2) return kSlotLeftButton;
  if (code == -1 || code == -2) return kSlotRightButton;
  return -1;
}

}  // namespace

void AppendTypedKey(char c) {
  std::string& buffer = TypedKeyBuffer();
  buffer.push_back(c);
  if (buffer.size() > kTypedKeysKept) buffer.erase(0, buffer.size() - kTypedKeysKept);
}

bool TypedKeysEndWith(const char* word) {
  std::string& buffer = TypedKeyBuffer();
  if (word == nullptr) return false;
  const std::size_t length = std::strlen(word);
  if (length > buffer.size() || buffer.compare(buffer.size() - length, length, word) != 0) return false;
  buffer.clear();
  return true;
}

void ClearTypedKeys() { TypedKeyBuffer().clear(); }

int cGame::KeyAction(int key, bool down) {
  const PlayerProfile& profile = GameProfile();
  for (int action = 0; action < kProfileKeyCount; ++action) {
    if (profile.keys[action] != key) continue;
    SetHeroKey(kActionSlots[action], down, mGameTime);
    SetBit(mKeySlots, action, down);
    return action;
  }
  return -1;
}

bool cGame::TakesKey(int, bool, bool) { return true; }

bool cGame::TakesChar(char) { return true; }

bool cGame::TakesButton(int, bool) { return true; }

void cGame::GotFocus() {
  CBaseMenu::GotFocus();
  mEndGate.ForgetHeld();
  mTakeHeldKeys = true;
}

void cGame::KeyDown(int key, bool repeat) {
  const int action = KeyAction(key, true);
  if (action >= 0) {
    HeroMouse(kActionMouseCodes[action], static_cast<std::int16_t>(mMouseX), static_cast<std::int16_t>(mMouseY));
  } else if (key == kKeyEscape) {
    // The key that pauses is no press for a story line or a message: they wait for one made
    // after play resumes.
    if (!repeat) OpenGameMenu(this, SCREEN_GAME);
    return;
  }
  // Any new press counts, whatever else is held; the keyboard's repeat of a held key does not.
  if (!repeat) mPressed = true;
  if (mEndGate.TakeKey(key, true, repeat)) mEndPress = true;
}

void cGame::KeyUp(int key) {
  KeyAction(key, false);
  mEndGate.TakeKey(key, false, false);
}

void cGame::TakeHeldKeys() {
  if (gScreenHost != nullptr) gScreenHost->ReleaseKeysLetGo();
  const WidgetManager* manager = Widgets();
  if (manager == nullptr || mHero == nullptr) return;
  const PlayerProfile& profile = GameProfile();
  bool direction = false;
  for (int action = 0; action < kProfileKeyCount; ++action) {
    const int key = profile.keys[action];
    // A key bound twice acts as its first action only, as when it is pressed.
    if (std::find(profile.keys, profile.keys + action, key) != profile.keys + action) continue;
    const bool held = manager->IsKeyDown(key);
    const int slot = kActionSlots[action];
    const bool fromKey = (mKeySlots >> action & 1u) != 0;
    SetBit(mKeySlots, action, held);
    // Only a slot a key pressed is let go here: whatever else steers the hero keeps its own.
    if (held == (mHero->mKeys[slot].mDown != 0) || (!held && !fromKey)) continue;
    // A key that went down while another widget had the keys (the in-game menu, say) is held
    // from now on, but its press was that widget's, not the hero's.
    if (held) {
      HoldHeroKey(slot, mGameTime);
    } else {
      SetHeroKey(slot, false, mGameTime);
    }
    if (held && kActionMouseCodes[action] == 1) direction = true;
  }
  if (direction) HeroMouse(1, static_cast<std::int16_t>(mMouseX), static_cast<std::int16_t>(mMouseY));
}

void cGame::KeyChar(char c) {
  AppendTypedKey(c);
  if (TypedKeysEndWith("zxfly")) {
    CheatInvulnerable = CheatInvulnerable != 0 ? 0 : 1;
  } else if (TypedKeysEndWith("zxcoin")) {
    mScore = AddSaturated(mScore, 100000);
  } else if (TypedKeysEndWith("zxrankadd")) {
    if (mHero != nullptr) mHero->ForceWin();
  } else if (TypedKeysEndWith("zxstage1") || TypedKeysEndWith("zxstage2") || TypedKeysEndWith("zxstage3") ||
             TypedKeysEndWith("zxstage4") || TypedKeysEndWith("zxstage5")) {
    // The buffer was emptied by the match; the digit is the character just typed.
    if (gScreenHost != nullptr) gScreenHost->SwitchMusicTrack(c - '0');
  } else if (TypedKeysEndWith("zxgate")) {
    PlayerProfile& profile = GameProfile();
    profile.openTrack = 5;
    profile.openLevel = 10;
    for (int track = 0; track < 5; ++track) {
      for (int level = 0; level < 7; ++level) {
        if (LevelRecord* record = LevelRecordAt(profile, track, level)) record->foundMask |= 0x7u;
      }
    }
    mScore = AddSaturated(mScore, 1000000);
    mLuckyStarsCollected = AddSaturated(mLuckyStarsCollected, 60);
  }
}

void cGame::MouseEnter() {
  CBaseMenu::MouseEnter();
  mPointerArrived = true;
}

void cGame::MouseMove(int x, int y) {
  CBaseMenu::MouseMove(x, y);
  if (mOnGoneSkip) {
    const auto* skip = dynamic_cast<const sObjButton*>(mSkipButton);
    mOnGoneSkip = skip != nullptr && skip->HitContains(x, y);
  }
  // A pointer left where a button of the loading screen or of a dialog was clicked is not the
  // player steering the hero with it.
  const bool arrived = std::exchange(mPointerArrived, false);
  const auto* button = dynamic_cast<const sObjButton*>(mMenuButton);
  if (button != nullptr && button->mState == sObjButton::kHover) return;
  mMouseX = x;
  mMouseY = y;
  if (arrived && mHero != nullptr) {
    mHero->AnchorPointer(static_cast<std::int16_t>(mMouseX), static_cast<std::int16_t>(mMouseY));
  }
}

void cGame::MouseDrag(int x, int y) { MouseMove(x, y); }

void cGame::OnMouseDown(int x, int y, int code) {
  mMouseX = x;
  mMouseY = y;
  mPressed = true;
  if (mEndGate.TakeButton(code, true)) mEndPress = true;
  if (mOnGoneSkip || !mSteerGate.TakeButton(code, true)) return;
  const int slot = MouseSlot(code);
  if (slot >= 0) SetHeroKey(slot, true, mGameTime);
  HeroMouse(-1, static_cast<std::int16_t>(mMouseX), static_cast<std::int16_t>(mMouseY));
}

void cGame::OnMouseUp(int x, int y, int code) {
  mMouseX = x;
  mMouseY = y;
  mEndGate.TakeButton(code, false);
  if (!mSteerGate.TakeButton(code, false)) return;
  const int slot = MouseSlot(code);
  if (slot >= 0) SetHeroKey(slot, false, mGameTime);
}

void cGame::OnClick(std::string name) {
  if (IsStoryPlaying()) {
    if (name == "btnSkip") TheDialogueSet.SkipDialogue();
    return;
  }
  if (name == "btnMenu") OpenGameMenu(this, SCREEN_GAME);
}

}  // namespace Wexo
