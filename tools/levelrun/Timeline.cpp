/*
 * Cuts a script into numbered lines of words and reads each line as one timed input event.
 * ParseTimeline takes its lines from ScriptLines, checks the word count and numbers the event kind
 * asks for, and stops at the first line that fails. The words are views into the caller's text,
 * which must outlive them; the events hold plain values and do not depend on it.
 */
#include "tools/levelrun/Timeline.h"

#include <charconv>
#include <utility>

namespace Wexo {

namespace {

// The whole word must be the number: "12x" stops short of the end and fails, as do a leading "+",
// a value too large for T and, for an unsigned T, a minus sign.
template <typename T>
bool Number(std::string_view word, T& value) {
  const char* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

std::vector<ScriptLine> ScriptLines(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  std::vector<ScriptLine> lines;
  int number = 0;
  std::size_t start = 0;
  // With <= a text ending in a newline gets one more, empty line, which has no words and is
  // dropped. Blank lines still count towards the number.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    ScriptLine words{number, {}};
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && blank(line[i])) ++i;
      const std::size_t first = i;
      while (i < line.size() && !blank(line[i])) ++i;
      if (i > first) words.words.push_back(line.substr(first, i - first));
    }
    if (!words.words.empty()) lines.push_back(std::move(words));
  }
  return lines;
}

bool ParseTimeline(std::string_view text, std::vector<TimelineEvent>& events, TimelineError& error) {
  events.clear();
  for (const ScriptLine& line : ScriptLines(text)) {
    const std::vector<std::string_view>& words = line.words;
    auto fail = [&](const char* message) {
      error.line = line.number;
      error.message = message;
      return false;
    };
    TimelineEvent event;
    // The first word exists, as ScriptLines leaves out lines without words.
    if (!Number(words[0], event.time)) return fail("bad time");
    if (words.size() < 2) return fail("missing event");
    const std::string_view kind = words[1];
    if (kind == "key") {
      if (words.size() != 4) return fail("expected: <ms> key <slot> down|up");
      if (!Number(words[2], event.a)) return fail("bad key slot");
      if (words[3] != "down" && words[3] != "up") return fail("expected down or up");
      event.kind = TimelineEvent::kKey;
      event.down = words[3] == "down";
    } else if (kind == "pointer") {
      if (words.size() != 4 || !Number(words[2], event.x) || !Number(words[3], event.y)) {
        return fail("expected: <ms> pointer <x> <y>");
      }
      event.kind = TimelineEvent::kPointer;
    } else if (kind == "mouse") {
      if (words.size() != 5 || !Number(words[2], event.a) || !Number(words[3], event.x) || !Number(words[4], event.y)) {
        return fail("expected: <ms> mouse <mode> <x> <y>");
      }
      event.kind = TimelineEvent::kMouse;
    } else {
      return fail("unknown event");
    }
    // After a failure the events of the lines before the bad one remain in the list.
    events.push_back(event);
  }
  return true;
}

}  // namespace Wexo
