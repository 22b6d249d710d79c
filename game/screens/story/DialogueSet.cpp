/*
 * Plays a scripted conversation as a small state machine driven by one millisecond timer.
 * Characters come from one ini file and lines from a script; StartDialogue enters the intro or the
 * first change, UpdateDialogue moves the state on, and DrawDialogue shows whatever state and timer
 * say. Between lines the state is a change, in which the previous speaker leaves while the current
 * one arrives. A value of current equal to the line count means that the last line is over, and
 * leads to the outro or the end. A script must be loaded and then started, since the loaded state
 * neither advances nor draws.
 */
#include "game/screens/story/DialogueSet.h"

#include <cmath>
#include <cstdio>

#include "game/core/TextureCache.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sObject.h"
#include "game/screens/story/StoryIni.h"
#include "graphics/Color.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/IntConvert.h"
#include "graphics/Rect.h"

namespace Wexo {

// Starts without lines, which UpdateDialogue and IsDialogueFinished both report as finished.
DialogueSet TheDialogueSet;

namespace {

constexpr const char* kCharacterFile = "DATA\\STORY\\char.ini";
constexpr float kPi = 3.1415927f;
constexpr std::uint32_t kMsPerWord = 400;
constexpr std::uint32_t kBarsTime = 1000;
constexpr int kBarHeight = 150;
// Null for an empty name, without a cache or when the cache has no entry. The picture stays the
// cache's own.
Image* CachedImage(const std::string& name) {
  if (name.empty() || gTextureCache == nullptr) return nullptr;
  const TextureCacheEntry* entry = gTextureCache->GetImage(name.c_str(), true);
  return entry != nullptr ? entry->mImage : nullptr;
}

// The state name is the prefix of the keys: "intro" reads intro_x, intro_y and intro_alpha. An
// absent alpha reads as 0, so that state is fully transparent in spite of the struct's default of
// 255.
void ReadDialogueCharacterState(const char* section, const char* state,
                                DialogueCharacterState& out) {
  char key[32];
  std::snprintf(key, sizeof key, "%s_x", state);
  out.x = StoryIniFloat(kCharacterFile, section, key);
  std::snprintf(key, sizeof key, "%s_y", state);
  out.y = StoryIniFloat(kCharacterFile, section, key);
  std::snprintf(key, sizeof key, "%s_alpha", state);
  out.alpha = StoryIniInt(kCharacterFile, section, key);
}

void LoadDialogueCharacter(const char* section, DialogueCharacter& c) {
  c.name = StoryIniString(kCharacterFile, section, "name");
  c.image = CachedImage(StoryIniString(kCharacterFile, section, "image"));
  c.ballon_x = StoryIniFloat(kCharacterFile, section, "ballon_x");
  c.ballon_y = StoryIniFloat(kCharacterFile, section, "ballon_y");
  c.text_x = StoryIniFloat(kCharacterFile, section, "text_x");
  c.text_y = StoryIniFloat(kCharacterFile, section, "text_y");
  c.text_sx = StoryIniFloat(kCharacterFile, section, "text_sx");
  c.text_sy = StoryIniFloat(kCharacterFile, section, "text_sy");
  c.align = StoryIniInt(kCharacterFile, section, "align");
  ReadDialogueCharacterState(section, "intro", c.intro);
  ReadDialogueCharacterState(section, "show", c.show);
  ReadDialogueCharacterState(section, "outro", c.outro);
}

// Runs of characters other than the space; a newline joins words.
std::uint32_t CountWords(const std::string& text) {
  std::uint32_t words = 0;
  bool inWord = false;
  for (char c : text) {
    if (c == ' ') {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      ++words;
    }
  }
  return words;
}

DialogueCharacterState EaseDialogueState(const DialogueCharacterState& from,
                                         const DialogueCharacterState& to, float t) {
  // Half a sine wave, slow at both ends: t of 0, 0.25, 0.5 and 1 gives about 0, 0.15, 0.5 and 1.
  const float e = (std::sin(kPi * t - kPi / 2) + 1) / 2;
  DialogueCharacterState s;
  s.x = from.x + e * (to.x - from.x);
  s.y = from.y + e * (to.y - from.y);
  const double alpha =
      from.alpha + static_cast<double>(e) * (static_cast<double>(to.alpha) - from.alpha);
  int truncated = 0;
  // An alpha that does not fit an int becomes 0, so the picture is transparent.
  s.alpha = TruncToInt(alpha, truncated) ? truncated : 0;
  return s;
}

// Leaves tinting switched on; DrawDialogue switches it off once the whole picture is done.
void FillBars(Graphics* g, int height) {
  g->SetDrawMode(DRAWMODE_NORMAL);
  g->SetTintImages(true);
  g->SetColor(Color(0, 0, 0, 255));
  g->FillRect(0, 0, 800, height);
  g->FillRect(0, 600 - height, 800, height);
}

}  // namespace

void DialogueSet::LoadDialogueCharacters() {
  characters.clear();
  for (int i = 0;; ++i) {
    char section[32];
    std::snprintf(section, sizeof section, "char%d", i);
    // Sections are numbered from char0 without gaps: the first one without a name ends the list,
    // and any after it are not read.
    if (StoryIniString(kCharacterFile, section, "name").empty()) break;
    DialogueCharacter& c = characters.emplace_back();
    LoadDialogueCharacter(section, c);
  }
  balloon = CachedImage(StoryIniString(kCharacterFile, "main", "baloon"));
  font = nullptr;
  Font* found = nullptr;
  if (BindLayoutFont(StoryIniString(kCharacterFile, "main", "font"), found)) font = found;
  change_time = static_cast<std::uint32_t>(StoryIniInt(kCharacterFile, "change", "time"));
  state = kDialogueLoaded;
  timer = 0;
  play_outro = true;
}

// Leaves the set in the loaded state, where updates only raise the timer; StartDialogue has to
// follow.
void DialogueSet::LoadDialogueScript(const std::string& fileName) {
  state = kDialogueLoaded;
  lines.clear();
  timer = 0;
  // Indices of the previous script must not reach into this one.
  current = 0;
  current_character = -1;
  previous_line = 0;
  previous_character = -1;
  for (int i = 0;; ++i) {
    char section[16];
    std::snprintf(section, sizeof section, "%d", i);
    std::string speaker = StoryIniString(fileName.c_str(), section, "char");
    if (speaker.empty()) break;
    DialogueLine& line = lines.emplace_back();
    line.speaker = std::move(speaker);
    line.text = GetLayoutText(StoryIniString(fileName.c_str(), section, "text"));
    // Five words stay for 2000 ms. The product is taken in 64 bits and capped, so a huge text
    // cannot wrap round to a short time. A text without words gets 0 and gives way on its first
    // tick.
    const std::uint64_t time = std::uint64_t{kMsPerWord} * CountWords(line.text);
    line.display_time = time > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(time);
  }
}

void DialogueSet::StartDialogue(bool withIntro, bool withOutro) {
  previous_character = -1;
  previous_line = 0;
  current = 0;
  // A speaker who is not among the characters gives -1: the line still takes its time, but nothing
  // is drawn for it.
  current_character = lines.empty() ? -1 : FindDialogueCharacter(lines[0].speaker);
  timer = 0;
  play_outro = withOutro;
  // Without the intro the bars stand at full height from the start and the first speaker slides in
  // at once.
  state = withIntro ? kDialogueIntro : kDialogueChange;
}

bool DialogueSet::UpdateDialogue() {
  // The tick that reaches the finished state still returns false; the next call returns true.
  if (state == kDialogueFinished || lines.empty()) return true;
  timer += 10;
  switch (state) {
    case kDialogueIntro:
      if (timer >= kBarsTime) {
        state = kDialogueChange;
        timer = 0;
      }
      break;
    case kDialogueLine:
      // The line goes when the timer has passed its time, not when it reaches it: 2000 ms end on
      // the tick that makes 2010.
      if (current < lines.size() && timer > lines[current].display_time) NextDialogueLine();
      break;
    case kDialogueChange:
      if (timer >= change_time) {
        timer = 0;
        // The change after the last line has nobody to bring in, so it ends in the outro or,
        // without one, in the finished state. The timer was reset above, so the outro starts from
        // 0.
        if (current < lines.size()) {
          state = kDialogueLine;
        } else {
          state = play_outro ? kDialogueOutro : kDialogueFinished;
        }
      }
      break;
    case kDialogueOutro:
      if (timer >= kBarsTime) state = kDialogueFinished;
      break;
    default:
      break;
  }
  return false;
}

// Callable in any state: a call during the intro or a change cuts it short and starts the next
// change. Past the last line it does nothing, so repeated calls cannot restart the closing change.
void DialogueSet::NextDialogueLine() {
  if (current >= lines.size()) return;
  timer = 0;
  previous_character = current_character;
  previous_line = current;
  ++current;
  current_character = current < lines.size() ? FindDialogueCharacter(lines[current].speaker) : -1;
  state = kDialogueChange;
}

void DialogueSet::SkipDialogue() {
  if (current >= lines.size()) return;
  // The present speaker is kept as the previous one, so the change that follows still shows them
  // leaving before the outro.
  previous_character = current_character;
  previous_line = current;
  timer = 0;
  current = static_cast<std::uint32_t>(lines.size());
  current_character = -1;
  state = kDialogueChange;
}

bool DialogueSet::IsDialogueFinished() const {
  return state == kDialogueFinished || lines.empty();
}

void DialogueSet::DrawDialogue(Graphics* g) {
  if (state == kDialogueFinished || state == kDialogueLoaded || lines.empty()) return;
  switch (state) {
    case kDialogueIntro:
    case kDialogueOutro: {
      // The cap keeps the unsigned subtraction for the outro from wrapping. At 500 ms of the intro
      // the bars are 500 * 150 / 1000 = 75 high.
      const std::uint32_t t = timer > kBarsTime ? kBarsTime : timer;
      const std::uint32_t shown = state == kDialogueIntro ? t : kBarsTime - t;
      FillBars(g, static_cast<int>(shown * kBarHeight / kBarsTime));
      break;
    }
    case kDialogueChange: {
      FillBars(g, kBarHeight);
      // A change of no time shows where it ends.
      const float t =
          change_time == 0 ? 1.0f : static_cast<float>(timer) / static_cast<float>(change_time);
      const auto leave = [&] {
        if (previous_character < 0) return;
        const DialogueCharacter& c = characters[previous_character];
        DrawDialogueCharacter(previous_character, c.show, c.outro, g, previous_line, t);
      };
      const auto arrive = [&] {
        if (current_character < 0) return;
        const DialogueCharacter& c = characters[current_character];
        DrawDialogueCharacter(current_character, c.intro, c.show, g, current, t);
      };
      // After the last line someone only leaves, before the first someone only arrives. In between
      // both move, the arriving speaker on top, even when one character speaks twice in a row.
      if (current >= lines.size()) {
        leave();
      } else if (current == 0) {
        arrive();
      } else {
        leave();
        arrive();
      }
      break;
    }
    case kDialogueLine:
      FillBars(g, kBarHeight);
      if (current_character >= 0) {
        const DialogueCharacter& c = characters[current_character];
        // Equal ends and a t of 0 hold the speaker still in the show state.
        DrawDialogueCharacter(current_character, c.show, c.show, g, current, 0.0f);
      }
      break;
    default:
      break;
  }
  g->SetTintImages(false);
}

void DialogueSet::ClearDialogueLines() { lines.clear(); }

// Drops the pointers to pictures and font without freeing what they point to, as the set does not
// own them.
void DialogueSet::Release() { *this = DialogueSet(); }

// Names must match exactly, case included; of two characters with one name the first is found.
int DialogueSet::FindDialogueCharacter(const std::string& speaker) const {
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (characters[i].name == speaker) return static_cast<int>(i);
  }
  return -1;
}

void DialogueSet::DrawDialogueCharacter(int character, const DialogueCharacterState& from,
                                        const DialogueCharacterState& to, Graphics* g,
                                        std::uint32_t line, float t) {
  const DialogueCharacter& c = characters[character];
  const DialogueCharacterState s = EaseDialogueState(from, to, t);
  g->SetDrawMode(DRAWMODE_NORMAL);
  g->SetTintImages(true);
  g->SetColor(Color(255, 255, 255, s.alpha < 0 ? 0 : s.alpha > 255 ? 255 : s.alpha));
  // Pictures are square: the width stands for both sides.
  const int w = c.image != nullptr ? c.image->GetWidth() : 0;
  if (c.image != nullptr) {
    g->DrawImageSubpixel(c.image, s.x - static_cast<float>(w / 2),
                         s.y - static_cast<float>(w / 2));
  }
  // The picture is already drawn here, so a missing font or line costs only the text.
  if (font == nullptr || line >= lines.size()) return;
  const int bw = balloon != nullptr ? balloon->GetWidth() : 0;
  const int bh = balloon != nullptr ? balloon->GetHeight() : 0;
  const float top = s.y - static_cast<float>(bh / 2) + c.ballon_y + c.text_y;
  // ballon_x counts away from the character on either side, text_x to the right on both. With a
  // picture 200 wide, a balloon 300 wide, ballon_x 10 and text_x 20, a speaker at 600 on the
  // left-hand setting puts the text at 600 - 100 - 10 - 300 + 20 = 210; one at 200 on the other
  // puts it at 330.
  const bool leftSide = c.align > 0;
  const float left = leftSide ? s.x - static_cast<float>(w / 2) - c.ballon_x -
                                    static_cast<float>(bw) + c.text_x
                              : s.x + static_cast<float>(w / 2) + c.ballon_x + c.text_x;
  Rect rect;
  if (!TruncToInt(left, rect.mX) || !TruncToInt(top, rect.mY) ||
      !TruncToInt(c.text_sx, rect.mWidth) || !TruncToInt(c.text_sy, rect.mHeight)) {
    return;
  }
  g->SetFont(font);
  g->DrawFlowedText(lines[line].text, rect, -1, leftSide ? 1 : -1);
}

}  // namespace Wexo
