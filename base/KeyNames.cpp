/*
 * Turns a key code into display text in three steps: two numeric ranges are converted straight to
 * a character, and the other codes are searched for in a table of names.
 */
#include "base/KeyNames.h"

namespace Wexo {
namespace {

struct KeyName {
  int code;
  const char* name;
};

// Where several names share a code the first one listed is shown.
constexpr KeyName kKeyNameTable[] = {
    {0, "UNKNOWN"}, {1, "LBUTTON"}, {2, "RBUTTON"}, {3, "CANCEL"}, {4, "MBUTTON"}, {8, "BACK"},
    {9, "TAB"}, {12, "CLEAR"}, {13, "RETURN"}, {16, "SHIFT"}, {17, "CONTROL"}, {18, "MENU"},
    {19, "PAUSE"}, {20, "CAPITAL"}, {21, "KANA"}, {21, "HANGEUL"}, {21, "HANGUL"}, {23, "JUNJA"},
    {24, "FINAL"}, {25, "HANJA"}, {25, "KANJI"}, {27, "ESCAPE"}, {28, "CONVERT"},
    {29, "NONCONVERT"}, {30, "ACCEPT"}, {31, "MODECHANGE"}, {32, "SPACE"}, {33, "PRIOR"},
    {34, "NEXT"}, {35, "END"}, {36, "HOME"}, {37, "LEFT"}, {38, "UP"}, {39, "RIGHT"}, {40, "DOWN"},
    {41, "SELECT"}, {42, "PRINT"}, {43, "EXECUTE"}, {44, "SNAPSHOT"}, {45, "INSERT"},
    {46, "DELETE"}, {47, "HELP"}, {91, "LWIN"}, {92, "RWIN"}, {93, "APPS"}, {96, "NUMPAD0"},
    {97, "NUMPAD1"}, {98, "NUMPAD2"}, {99, "NUMPAD3"}, {100, "NUMPAD4"}, {101, "NUMPAD5"},
    {102, "NUMPAD6"}, {103, "NUMPAD7"}, {104, "NUMPAD8"}, {105, "NUMPAD9"}, {106, "MULTIPLY"},
    {107, "ADD"}, {108, "SEPARATOR"}, {109, "SUBTRACT"}, {110, "DECIMAL"}, {111, "DIVIDE"},
    {112, "F1"}, {113, "F2"}, {114, "F3"}, {115, "F4"}, {116, "F5"}, {117, "F6"}, {118, "F7"},
    {119, "F8"}, {120, "F9"}, {121, "F10"}, {122, "F11"}, {123, "F12"}, {124, "F13"}, {125, "F14"},
    {126, "F15"}, {127, "F16"}, {128, "F17"}, {129, "F18"}, {130, "F19"}, {131, "F20"},
    {132, "F21"}, {133, "F22"}, {134, "F23"}, {135, "F24"}, {144, "NUMLOCK"}, {145, "SCROLL"},
};

}  // namespace

std::string VirtualKeyName(int code) {
  // Covers the digits (48-57) and the letters (65-90), but also 58-64, which come out as the
  // characters from ':' to '@'.
  if (code >= 48 && code <= 90) return std::string(1, static_cast<char>(code));
  // Code 179 gives character 51, '3', and 224 gives character 96, a backquote.
  if (code >= 179 && code <= 224) return std::string(1, static_cast<char>(code - 128));
  // The scan runs in table order and stops at the first hit, so code 21 shows "KANA" and 25 shows
  // "HANJA".
  for (const KeyName& key : kKeyNameTable) {
    if (key.code == code) return key.name;
  }
  return "UNKNOWN";
}

}  // namespace Wexo
