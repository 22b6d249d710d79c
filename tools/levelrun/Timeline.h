#pragma once
// The runner's input timeline: one event a line, "<ms> key <slot> down|up",
// "<ms> pointer <x> <y>" or "<ms> mouse <mode> <x> <y>"; "#" starts a comment, blank lines are
// skipped. Any bytes are taken: a bad line is an error with its number, never a crash.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Wexo {

struct TimelineEvent {
  enum Kind : std::uint8_t { kKey, kPointer, kMouse };
  std::uint32_t time = 0;
  Kind kind = kKey;
  // Key: the slot; mouse: the mode.
  std::int32_t a = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool down = false;
};

struct TimelineError {
  int line = 0;
  std::string message;
};

// A line of a script with words on it: its number, counted from 1, and its words, split at
// blanks (space, tab, carriage return), a "#" and what follows it on the line left out.
struct ScriptLine {
  int number = 0;
  std::vector<std::string_view> words;
};
// The lines of `text` that have words, in order; the views point into `text`.
std::vector<ScriptLine> ScriptLines(std::string_view text);

// The events in line order; false with the first bad line.
bool ParseTimeline(std::string_view text, std::vector<TimelineEvent>& events, TimelineError& error);

}  // namespace Wexo
