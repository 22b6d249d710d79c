// Seeds of ini_fuzz: INI files as the tests write them, with LF and CR LF line ends, and the
// shapes the reader must survive: brackets in values, stray and open brackets, NUL bytes, lone
// CRs, long values and many sections; and animation sections with their "default" section.

#include <string>

#include "tests/support/game/IniWriter.h"
#include "tests/support/seeds/Seeds.h"

// Writes the sound and bracket files once per line end, then adds one file for each remaining
// shape. Well-formed files come from IniWriter, while those with NUL bytes or an unclosed header
// are spelled out as strings.
WEXO_SEEDS(ini) {
  using namespace std::string_literals;
  using Wexo::testing::IniWriter;
  for (const char* lineEnd : {"\n", "\r\n"}) {
    // The first character tells the two line ends apart, and the suffix keeps the seed names
    // distinct.
    const std::string suffix = lineEnd[0] == '\r' ? "_crlf" : "_lf";
    // Mixes values a number parser can stumble on: spaces around key and value, digits followed by
    // letters, 9999999999, which is past 32 bits, and an empty value.
    sink.Add("sound" + suffix, IniWriter(lineEnd)
                                   .Section("default")
                                   .Key("vol", "0.75")
                                   .Key("rad_vol", "800")
                                   .Section("HERO_JUMP")
                                   .Key("vol ", " 0.5  ")
                                   .Line("  pan = 1")
                                   .Key("name", "jump1,jump2")
                                   .Section("sound")
                                   .Key("frames", "12abc")
                                   .Key("time", "9999999999")
                                   .Key("k", "")
                                   .Text());
    // The text "[a]" turns up three times and k is given as "x[y]", "nested" and "last", so the
    // result depends on which brackets the reader takes for headers.
    sink.Add("brackets" + suffix, IniWriter(lineEnd)
                                      .Raw("]stray")
                                      .Section("a")
                                      .Key("k", "x[y]")
                                      .Key("vol", "hidden")
                                      .Raw("[[a]k=nested[a]")
                                      .Raw("k=last")
                                      .Text());
  }
  // "back" gives no frame count of its own, while "long" pairs the largest 16-bit count with a
  // negative time.
  sink.Add("animation", IniWriter()
                           .Section("default")
                           .Key("frames", "4")
                           .Key("time", "400")
                           .Key("bbx", "-10")
                           .Key("bbxs", "20")
                           .Key("flip_dx", "3")
                           .Section("walk")
                           .Key("name", "walk.tga")
                           .Key("frames", "8")
                           .Key("time", "4000")
                           .Key("sprx", "-20")
                           .Key("spry", "-50")
                           .Section("back")
                           .Key("reverse", "1")
                           .Key("time", "1")
                           .Section("long")
                           .Key("frames", "65535")
                           .Key("time", "-25")
                           .Text());
  // The s suffix keeps the full length of the literal; built from a plain char pointer, the string
  // would end at the first NUL, after "[s".
  sink.Add("nul_and_cr", "[s\0]\0k\0=\0v1\rvol=2\r[sound]\rk=\t3"s);
  // The first header has no closing bracket on its line, and the last line has a second equals
  // sign inside the value.
  sink.Add("open_header", std::string("[default\nvol=1\n[a]b=c=d"));
  sink.Add("long_value", "[a]\nk=" + std::string(600, 'v'));
  IniWriter many;
  // Each section repeats the key k with its own number, so section_7 holds k=7.
  for (int i = 0; i < 300; ++i) many.Section("section_" + std::to_string(i)).Key("k", std::to_string(i));
  sink.Add("many_sections", many.Text());
}
