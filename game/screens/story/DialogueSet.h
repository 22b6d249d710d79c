#pragma once
// The one conversation player of the program: letterbox bars slide in, each speaker slides into
// place with its line beside it, lines follow on a timer or a click, speakers change with an
// eased cross-movement and the bars slide out. Its characters are read once at start-up; each
// screen that plays a conversation loads a script, starts it, ticks it every update and draws
// it.

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo {

class Font;
class Graphics;
class Image;

struct DialogueCharacterState {
  float x = 0;
  float y = 0;
  std::int32_t alpha = 255;
};

struct DialogueCharacter {
  DialogueCharacterState intro;
  DialogueCharacterState show;
  DialogueCharacterState outro;
  float ballon_x = 0;
  float ballon_y = 0;
  float text_x = 0;
  float text_y = 0;
  float text_sx = 0;
  float text_sy = 0;
  Image* image = nullptr;  // texture cache's, permanent
  std::string name;
  // Above 0: balloon on the character's left, text right-justified; else on its right.
  std::int32_t align = 0;
};

struct DialogueLine {
  std::string text;
  std::string speaker;
  std::uint32_t display_time = 0;  // ms
};

enum DialogueState : std::int32_t {
  kDialogueLoaded = 0,
  kDialogueIntro = 1,
  kDialogueLine = 2,
  kDialogueChange = 3,
  kDialogueOutro = 4,
  kDialogueFinished = 5,
};

class DialogueSet {
 public:
  // Reads "DATA\\STORY\\char.ini": the characters, the balloon picture, the font and the
  // change time. The start-up step runs it with the texture cache's permanent mode on.
  void LoadDialogueCharacters();
  // Replaces the lines with the script's.
  void LoadDialogueScript(const std::string& fileName);
  void StartDialogue(bool withIntro, bool withOutro);
  // One tick of 10 ms; true when the dialogue is finished.
  bool UpdateDialogue();
  void NextDialogueLine();
  // Moves past the last line at once.
  void SkipDialogue();
  // True in the finished state or without lines.
  bool IsDialogueFinished() const;
  int DialogueLineCount() const { return static_cast<int>(lines.size()); }
  void DrawDialogue(Graphics* g);
  // Removes the script's lines.
  void ClearDialogueLines();
  // Back to empty: no characters, lines, pictures or font (the application's end).
  void Release();

  std::vector<DialogueCharacter> characters;
  Image* balloon = nullptr;
  Font* font = nullptr;
  std::vector<DialogueLine> lines;
  std::uint32_t current = 0;
  // Indices into `characters`, -1 for none.
  int current_character = -1;
  std::uint32_t previous_line = 0;
  int previous_character = -1;
  std::int32_t state = kDialogueLoaded;
  bool play_outro = true;
  std::uint32_t change_time = 0;
  std::uint32_t timer = 0;

 private:
  int FindDialogueCharacter(const std::string& speaker) const;
  void DrawDialogueCharacter(int character, const DialogueCharacterState& from,
                             const DialogueCharacterState& to, Graphics* g, std::uint32_t line,
                             float t);
};

extern DialogueSet TheDialogueSet;

}  // namespace Wexo
