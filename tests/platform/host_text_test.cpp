// Text for the desktop: lines broken to a width, as the message box needs them to fit the screen.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/src/host/Text.h"

namespace {

using w32::host::WrapLines;

TEST(HostText, LinesAreBrokenAtSpacesThenAtSlashesThenAtTheLimit) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t columns;
    std::string wrapped;
  };
  const Case cases[] = {
      {"short", "a short line", 20, "a short line"},
      {"exactly the limit", "0123456789", 10, "0123456789"},
      {"at the last space", "aaaa bbbb cccc", 10, "aaaa bbbb\ncccc"},
      {"the spaces of a break dropped", "aaaa   bbbbbbbbb", 10, "aaaa\nbbbbbbbbb"},
      {"line ends kept, CR LF made LF", "one two three\r\nfour\nfive", 8, "one two\nthree\nfour\nfive"},
      {"a lone CR stays", "a\rb", 8, "a\rb"},
      {"a path after its slashes", "/srv/abc/defgh/profile.dat", 10, "/srv/abc/\ndefgh/\nprofile.da\nt"},
      {"a word longer than the limit", "abcdefghijkl", 5, "abcde\nfghij\nkl"},
      {"characters, not bytes", "\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9", 3,
       "\xC3\xA9\xC3\xA9\xC3\xA9\n\xC3\xA9\xC3\xA9"},
      {"empty", "", 5, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapLines(c.text, c.columns), c.wrapped) << c.name;
  }
}

// The box that a failed save shows, at the width of a 1024-pixel screen: no line is longer,
// and no word is lost.
TEST(HostText, ALongMessageKeepsEveryWord) {
  const std::string text =
      "Your progress could not be saved: the file profile.dat in /home/someone/.local/share/"
      "Whisker Run/a rather long folder name/game could not be written (No space left on "
      "device).\r\nThe game goes on and tries again at the next save.";
  const std::string wrapped = WrapLines(text, 92);
  std::istringstream lines(wrapped);
  std::string line, joined;
  int count = 0;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 92u) << line;
    joined += line;
    ++count;
  }
  EXPECT_GE(count, 3);
  std::string words;
  for (char c : text) {
    if (c != ' ' && c != '\r' && c != '\n') words += c;
  }
  std::string kept;
  for (char c : joined) {
    if (c != ' ') kept += c;
  }
  EXPECT_EQ(kept, words);
}

}  // namespace
