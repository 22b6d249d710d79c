// Seeds of text_fuzz: the parser, string and path cases of the utility tests. Two texts are
// joined by a NUL.

#include <string>

#include "tests/support/seeds/Seeds.h"

WEXO_SEEDS(text) {
  const char* const single[] = {
      "0x1F",  "0X1f", "-12",   "-x10",  "0x",  "-",    "00x1",         "-0x10",  "1x2",
      "+5",    " 5",   "",      "999999999999", "-0.25", "1.",   ".",    "1e3",    "3.1.4",
      "a&lt;b&gt;&unknown;c&", "&amp;&quot;&apos;&nbsp;&cr;", "a/b.c.d", "a.b/c", "dir.v1/file",
      "caf\xE9", " \t trim me \r\n", "DATA\\Objects\\HERO\\cat.ini", "data//objects\\\\hero/CAT.INI",
      "../../a/./b/../..", "C:\\drive\\path",
  };
  int index = 0;
  for (const char* text : single) sink.Add("single_" + std::to_string(index++), std::string(text));

  const std::pair<const char*, const char*> pairs[] = {
      {"Hello World", "WORLD"}, {"abc", ""},         {"../img.png", "fonts/sub/"}, {"x/../y", "a"},
      {"/abs/f", "C:/d/"},      {"D:/f", "anything"}, {"../f", ".."},               {"img.png", "fonts\\"},
  };
  index = 0;
  for (const auto& [a, b] : pairs) {
    std::string joined(a);
    joined += '\0';
    joined += b;
    sink.Add("pair_" + std::to_string(index++), joined);
  }
  // Wide characters as 4-byte units: the euro sign and a character with no narrow form.
  sink.Add("wide_euro", std::string("\xAC\x20\0\0", 4));
  sink.Add("wide_cjk", std::string("a\0\0\0\x2D\x4E\0\0", 8));
}
