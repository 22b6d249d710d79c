// The INI reader: key and value matching, section bodies ended by any "[", the number getters,
// the section list, the one-slot cache and the file names it takes. Every file-shape case runs
// with LF and with CR LF line ends.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/StringUtils.h"
#include "game/app/ProblemBoxes.h"
#include "game/core/IniReader.h"
#include "platform/w32/crt.h"
#include "platform/testing/faults_files.h"
#include "platform/testing/faults_host.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/IniWriter.h"

namespace Wexo {
namespace {

using testing::IniWriter;
using namespace std::string_literals;

class IniReaderTest : public ::testing::TestWithParam<const char*> {
 protected:
  IniWriter Ini() const { return IniWriter(GetParam()); }

  // The value in a buffer of `size` bytes, "<false>" when the getter fails; every byte after
  // the value must be zero. With `cut`, through the getter that cuts a long value.
  static std::string Get(const char* section, const char* key, int size = 512, bool cut = false) {
    std::vector<char> buffer(static_cast<std::size_t>(size), 'x');
    const bool found = cut ? IniGetCutString("t.ini", section, key, buffer.data(), size)
                           : IniGetString("t.ini", section, key, buffer.data(), size);
    const std::size_t length = std::strlen(buffer.data());
    for (std::size_t i = length; i < buffer.size(); ++i) {
      EXPECT_EQ(buffer[i], '\0') << "byte " << i << " of " << key;
    }
    return found ? std::string(buffer.data()) : "<false>";
  }

  testing::ScratchFolder folder{"wexo-ini"};
  wexo_game_test::GameGlobalsReset globals;
};

TEST_P(IniReaderTest, KeyLinesAndValues) {
  struct Case {
    const char* line;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"vol=0.5", "vol", "0.5"},
      {"vol = 0.5", "vol", "0.5"},
      {" \t vol=0.5", "vol", "0.5"},
      {"vol=  0.5  ", "vol", "0.5  "},
      {"v o l\t=\t0.5", "vol", "0.5"},   // blanks of the file's name are removed
      {"vol=0.5", "vo l", "<false>"},    // a blank in the asked name never matches
      {"vol=0.5", "Vol", "<false>"},
      {"a=b=c", "b", "c"},               // after a non-matching "=" a new name starts
      {";vol=1", ";vol", "1"},           // no comments
      {"vol=", "vol", ""},
      {"vol=   ", "vol", ""},
      {"vol=\"q\" x", "vol", "\"q\" x"},
  };
  for (const Case& c : cases) {
    Ini().Section("sound").Line(c.line).Key("next", "1").Write("t.ini");
    IniFreeCache();
    EXPECT_EQ(Get("sound", c.key), c.value) << c.line;
    EXPECT_EQ(Get("sound", "next"), "1") << c.line;
  }
}

TEST_P(IniReaderTest, SectionsAndBodies) {
  Ini()
      .Line("top=0")
      .Section("Sound")
      .Key("k", "upper")
      .Section("s")
      .Key("k", "first")
      .Key("k", "again")
      .Key("bracket", "x[y]")
      .Key("after", "hidden")
      .Section("s")
      .Key("k", "second")
      .Key("after", "later")
      .Section(" two words ")
      .Key("k", "spaced")
      .Raw("[last]\tk = end")
      .Write("t.ini");
  EXPECT_EQ(Get("Sound", "k"), "upper");
  EXPECT_EQ(Get("sound", "k"), "<false>");
  EXPECT_EQ(Get("s", "k"), "first");
  EXPECT_EQ(Get("s", "bracket"), "x[y]");  // the value's "[" ends the body ...
  EXPECT_EQ(Get("s", "after"), "<false>");  // ... so a key after it is not found
  EXPECT_EQ(Get("y", "after"), "hidden");   // ... as it opened the header "y"
  EXPECT_EQ(Get("twowords", "k"), "spaced");
  EXPECT_EQ(Get("last", "k"), "end");  // a value at the end of the file without a line end
  EXPECT_EQ(Get("", "top"), "<false>");
  EXPECT_EQ(Get("missing", "k"), "<false>");
}

TEST_P(IniReaderTest, BuffersTooSmallAndFailuresLeaveZeros) {
  Ini().Section("s").Key("k", "abcd").Write("t.ini");
  EXPECT_EQ(Get("s", "k", 5), "abcd");
  EXPECT_EQ(Get("s", "k", 4), "<false>");
  EXPECT_EQ(Get("s", "k", 1), "<false>");
  EXPECT_EQ(Get("s", "none", 8), "<false>");
  EXPECT_FALSE(IniGetString("t.ini", "s", "k", nullptr, 8));
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_FALSE(IniGetString("missing.ini", "s", "k", buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));
  // The cutting getter keeps what fits and fails only where the value is missing.
  EXPECT_EQ(Get("s", "k", 5, true), "abcd");
  EXPECT_EQ(Get("s", "k", 4, true), "abc");
  EXPECT_EQ(Get("s", "k", 1, true), "");
  EXPECT_EQ(Get("s", "none", 8, true), "<false>");
  EXPECT_FALSE(IniGetCutString("t.ini", "s", "k", nullptr, 8));
}

TEST_P(IniReaderTest, NumberGetters) {
  std::string tooLong(512, '0');
  tooLong[0] = '5';
  Ini()
      .Section("n")
      .Key("mixed", "12abc")
      .Key("text", "abc")
      .Key("eleven", "12345678901")
      .Key("ten", "9999999999")
      .Key("negative", "-999999999")
      .Key("float", " 0.25 ")
      .Key("exponent", "-1.5e3")
      .Key("empty", "")
      .Key("fits", std::string(510, '0') + "7")
      .Key("too_long", tooLong)
      .Section("default")
      .Key("fallback", "70000")
      .Key("empty", "-3")
      .Key("fits", "8")
      .Key("too_long", "9")
      .Write("t.ini");
  struct Case {
    const char* key;
    bool found;
    std::int32_t integer;
    float real;
  };
  const Case cases[] = {
      {"mixed", true, 12, 12.0f},
      {"text", true, 0, 0.0f},
      {"eleven", false, 777, 7.5f},  // more than 10 characters: the results stay
      {"ten", true, INT32_MAX, 9999999999.0f},
      {"negative", true, -999999999, -999999999.0f},
      {"float", true, 0, 0.25f},
      {"exponent", true, -1, -1500.0f},
      {"empty", true, 0, 0.0f},
      {"missing", false, 777, 7.5f},
  };
  for (const Case& c : cases) {
    std::int32_t integer = 777;
    float real = 7.5f;
    EXPECT_EQ(IniGetInt("n", c.key, "t.ini", integer), c.found) << c.key;
    EXPECT_EQ(integer, c.integer) << c.key;
    EXPECT_EQ(IniGetFloat("n", c.key, "t.ini", real), c.found) << c.key;
    EXPECT_EQ(real, c.real) << c.key;
  }
  EXPECT_EQ(IniGetIntOrDefault("t.ini", "n", "mixed"), 12);
  EXPECT_EQ(IniGetIntOrDefault("t.ini", "n", "empty"), -3);           // empty value: "default"
  EXPECT_EQ(IniGetIntOrDefault("t.ini", "n", "fallback"), 70000 - 65536);  // low 16 bits
  EXPECT_EQ(IniGetIntOrDefault("t.ini", "n", "nowhere"), 0);
  EXPECT_EQ(IniGetIntOrDefault("t.ini", "n", "fits"), 7);      // 511 characters fit the text
  EXPECT_EQ(IniGetIntOrDefault("t.ini", "n", "too_long"), 9);  // 512 do not: "default"
  EXPECT_EQ(IniGetIntOrDefault("t.ini", "none", "empty"), -3);
}

TEST_P(IniReaderTest, SectionNames) {
  char list[kIniSectionListSize];
  // Headers without line ends between them, a stray "]", a "[" inside a header, blanks kept.
  Ini().Raw("][a]k=1[b]").Line("").Section(" c d ").Section("").Raw("[[e]").Write("t.ini");
  IniGetSectionNames("t.ini", list);
  EXPECT_EQ(std::string(list, 16), std::string("a\0b\0 c d \0\0[e\0\0", 16));

  std::memset(list, 'x', sizeof list);
  IniGetSectionNames("missing.ini", list);
  EXPECT_EQ(std::count(list, list + sizeof list, '\0'), kIniSectionListSize);
}

TEST_P(IniReaderTest, SectionListOfThousandsStopsBeforeANameThatWouldNotFit) {
  IniWriter ini = Ini();
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    names.push_back("section_" + std::to_string(i));
    ini.Section(names.back()).Key("k", std::to_string(i));
  }
  ini.Write("t.ini");
  char list[kIniSectionListSize];
  IniGetSectionNames("t.ini", list);
  std::size_t at = 0;
  std::size_t count = 0;
  while (at < sizeof list && list[at] != '\0') {
    ASSERT_LT(count, names.size());
    ASSERT_EQ(std::string(list + at), names[count]);
    at += names[count].size() + 1;
    ++count;
  }
  ASSERT_LT(at, sizeof list);  // the closing NUL is inside the buffer
  EXPECT_GT(count, 100u);
  EXPECT_GT(at + names[count].size() + 2, sizeof list);  // the next name would not have fitted
  EXPECT_EQ(Get("section_2999", "k"), "2999");
}

TEST_P(IniReaderTest, OneSlotCache) {
  Ini().Section("s").Key("k", "a1").Write("a.ini");
  Ini().Section("s").Key("k", "b1").Write("b.ini");
  char value[8];
  ASSERT_TRUE(IniGetString("a.ini", "s", "k", value, 8));
  Ini().Section("s").Key("k", "a2").Write("a.ini");
  ASSERT_TRUE(IniGetString("a.ini", "s", "k", value, 8));
  EXPECT_STREQ(value, "a1");  // the same name twice: the held copy
  ASSERT_TRUE(IniGetString("b.ini", "s", "k", value, 8));
  EXPECT_STREQ(value, "b1");
  ASSERT_TRUE(IniGetString("a.ini", "s", "k", value, 8));
  EXPECT_STREQ(value, "a2");  // another file in between: read again

  // A failed load keeps the name, so the next request tries again.
  ASSERT_FALSE(IniGetString("late.ini", "s", "k", value, 8));
  Ini().Section("s").Key("k", "late").Write("late.ini");
  ASSERT_TRUE(IniGetString("late.ini", "s", "k", value, 8));
  EXPECT_STREQ(value, "late");

  // Inside a read scope a file found missing there stays missing until the scope ends; a
  // failure from before the scope does not count.
  ASSERT_FALSE(IniGetString("later.ini", "s", "k", value, 8));
  Ini().Section("s").Key("k", "later").Write("later.ini");
  {
    const IniReadScope scope;
    ASSERT_TRUE(IniGetString("later.ini", "s", "k", value, 8));
    ASSERT_FALSE(IniGetString("gone.ini", "s", "k", value, 8));
    Ini().Section("s").Key("k", "gone").Write("gone.ini");
    {
      const IniReadScope nested;
      EXPECT_FALSE(IniGetString("gone.ini", "s", "k", value, 8));
    }
    EXPECT_FALSE(IniGetString("gone.ini", "s", "k", value, 8));
  }
  ASSERT_TRUE(IniGetString("gone.ini", "s", "k", value, 8));
  EXPECT_STREQ(value, "gone");

  IniFreeCache();
  EXPECT_EQ(gIniCache.length, 0);
  EXPECT_EQ(gIniCache.data, nullptr);
  EXPECT_STREQ(gIniCache.name, "");
}

// Questions over several files, some missing, answered inside a read scope and without one.
TEST_P(IniReaderTest, ReadScopeAnswersAsTheOneSlotReader) {
  const std::string longName = std::string(60, 'l') + ".ini";
  Ini().Section("default").Key("frames", "4").Section("run").Key("frames", "8").Key("time", "480").Write("a.ini");
  Ini().Section("run").Key("time", "b").Section("run").Key("time", "shadowed").Write("b.ini");
  Ini().Section("s").Key("k", "long").Raw("[t]k=1").Write(longName);
  testing::WriteFileBytes("empty.ini", "");
  struct Question {
    std::string file;
    const char* section;
    const char* key;
  };
  const std::vector<Question> questions = {
      {"a.ini", "run", "frames"}, {"b.ini", "run", "time"},    {"a.ini", "run", "time"},
      {"missing.ini", "s", "k"},  {"a.ini", "jump", "frames"}, {"empty.ini", "s", "k"},
      {longName, "s", "k"},       {"b.ini", "run", "frames"},  {"missing.ini", "s", "k"},
      {longName, "t", "k"},       {"a.ini", "run", "none"},    {"b.ini", "run", "time"},
  };
  const auto answers = [&questions] {
    std::vector<std::string> all;
    for (const Question& q : questions) {
      char value[16];
      const bool found = IniGetString(q.file.c_str(), q.section, q.key, value, sizeof value);
      all.push_back((found ? "" : "<false>") + std::string(value));
      all.push_back(std::to_string(IniGetIntOrDefault(q.file.c_str(), q.section, q.key)));
      char list[kIniSectionListSize];
      IniGetSectionNames(q.file.c_str(), list);
      all.push_back(std::string(list, 8));
    }
    return all;
  };
  const std::vector<std::string> unscoped = answers();
  EXPECT_EQ(unscoped[0], "8");
  EXPECT_EQ(unscoped[9], "<false>");  // missing.ini
  EXPECT_EQ(unscoped[13], "4");       // a.ini's "default" for a missing section
  IniFreeCache();
  {
    const IniReadScope scope;
    EXPECT_EQ(answers(), unscoped);
    EXPECT_EQ(answers(), unscoped);  // every file now answered from the scope's copies
  }
  EXPECT_EQ(answers(), unscoped);
}

TEST_P(IniReaderTest, ReadScopeKeepsEveryFileUntilTheOutermostEnds) {
  const auto value = [](const char* file) {
    char text[8];
    return IniGetString(file, "s", "k", text, sizeof text) ? std::string(text) : "<false>";
  };
  Ini().Section("s").Key("k", "a1").Write("a.ini");
  Ini().Section("s").Key("k", "b1").Write("b.ini");
  {
    const IniReadScope outer;
    EXPECT_EQ(value("a.ini"), "a1");
    {
      const IniReadScope inner;
      EXPECT_EQ(value("b.ini"), "b1");
      EXPECT_EQ(value("m.ini"), "<false>");
    }
    // Written meanwhile: the outer scope still answers from the copies it read.
    Ini().Section("s").Key("k", "a2").Write("a.ini");
    Ini().Section("s").Key("k", "b2").Write("b.ini");
    Ini().Section("s").Key("k", "m2").Write("m.ini");
    EXPECT_EQ(value("b.ini"), "b1");
    EXPECT_EQ(value("a.ini"), "a1");
    EXPECT_EQ(value("m.ini"), "<false>");
    EXPECT_EQ(value("b.ini"), "b1");
  }
  // Outside a scope the slot holds b.ini alone; the others are read again.
  EXPECT_EQ(value("b.ini"), "b1");
  EXPECT_EQ(value("a.ini"), "a2");
  EXPECT_EQ(value("m.ini"), "m2");
  Ini().Section("s").Key("k", "a3").Write("a.ini");
  EXPECT_EQ(value("b.ini"), "b2");
  EXPECT_EQ(value("a.ini"), "a3");
  {
    // A new scope starts with no copies but the slot's.
    Ini().Section("s").Key("k", "b3").Write("b.ini");
    const IniReadScope scope;
    EXPECT_EQ(value("b.ini"), "b3");
    EXPECT_EQ(value("a.ini"), "a3");
    // A name the slot cannot take leaves the kept files as they were.
    const std::string name65 = std::string(61, 'n') + ".ini";
    Ini().Section("s").Key("k", "65").Write(name65);
    EXPECT_EQ(value(name65.c_str()), "<false>");
    EXPECT_STREQ(gIniCache.name, "a.ini");
    EXPECT_EQ(value("b.ini"), "b3");
    IniFreeCache();
    Ini().Section("s").Key("k", "a4").Write("a.ini");
    EXPECT_EQ(value("a.ini"), "a4");  // freed inside the scope: nothing kept
  }
}

TEST_P(IniReaderTest, FileNames) {
  Ini().Section("Sound").Key("vol", "0.75").Write("data/sound/sound.ini");
  char value[8];
  EXPECT_TRUE(IniGetString("DATA\\Sound\\SOUND.INI", "Sound", "vol", value, 8));
  EXPECT_STREQ(value, "0.75");

  // 64 characters are taken; 65 are refused rather than cut to another file's name.
  const std::string name64 = std::string(60, 'n') + ".ini";
  const std::string name65 = "n" + name64;
  Ini().Section("s").Key("k", "64").Write(name64);
  Ini().Section("s").Key("k", "65").Write(name65);
  EXPECT_TRUE(IniGetString(name64.c_str(), "s", "k", value, 8));
  EXPECT_STREQ(value, "64");
  EXPECT_FALSE(IniGetString(name65.c_str(), "s", "k", value, 8));
  EXPECT_STREQ(gIniCache.name, name64.c_str());

  EXPECT_FALSE(IniGetString(nullptr, "s", "k", value, 8));
  testing::WriteFileBytes("empty.ini", "");
  EXPECT_FALSE(IniGetString("empty.ini", "", "", value, 8));
}

TEST_P(IniReaderTest, AnyBytes) {
  // NUL bytes count as blanks in names and before a value; a lone CR ends a value.
  const std::string text = "[s\0]\0k\0=\0v1\rjunk"s + GetParam() + "[";
  testing::WriteFileBytes("t.ini", text);
  EXPECT_EQ(Get("s", "k"), "v1");
  EXPECT_EQ(Get("s", "junk"), "<false>");
}

INSTANTIATE_TEST_SUITE_P(LineEnds, IniReaderTest, ::testing::Values("\n", "\r\n"),
                         [](const auto& info) { return std::string(info.param[0] == '\r' ? "CRLF" : "LF"); });

// The reader's rules read straight off the text, every question scanning from the top: what the
// indexed reader must answer.
class ScanningIni {
 public:
  explicit ScanningIni(std::string text) : mText(std::move(text)) {}

  std::optional<std::string> Value(const std::string& section, const std::string& key) const {
    std::size_t open = std::string::npos;
    for (std::size_t i = 0; i < mText.size(); ++i) {
      if (mText[i] == '[') {
        if (open == std::string::npos) open = i + 1;
      } else if (mText[i] == ']' && open != std::string::npos) {
        // Only the first section of the name is looked in.
        if (Squeezed(open, i) == section) return KeyValue(i + 1, key);
        open = std::string::npos;
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> String(const std::string& section, const std::string& key, std::size_t size) const {
    auto value = Value(section, key);
    return value && value->size() < size ? value : std::nullopt;
  }

  std::int16_t IntOrDefault(const std::string& section, const std::string& key) const {
    // A value is read as a C string, so a NUL inside it ends the number.
    if (auto value = Value(section, key); value && !value->empty() && value->size() < 512) {
      return static_cast<std::int16_t>(AtoiSaturated(value->c_str()));
    }
    const auto fallback = String("default", key, 11);
    return static_cast<std::int16_t>(fallback ? AtoiSaturated(fallback->c_str()) : 0);
  }

 private:
  static bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

  std::string Squeezed(std::size_t begin, std::size_t end) const {
    std::string name;
    for (std::size_t i = begin; i < end; ++i) {
      if (!Blank(mText[i])) name += mText[i];
    }
    return name;
  }

  std::optional<std::string> KeyValue(std::size_t body, const std::string& key) const {
    std::size_t i = body;
    for (;;) {
      while (i < mText.size() && Blank(mText[i])) ++i;
      const std::size_t start = i;
      while (i < mText.size() && mText[i] != '=' && mText[i] != '\n' && mText[i] != '[') ++i;
      if (i == mText.size() || mText[i] == '[') return std::nullopt;
      if (mText[i] == '=' && Squeezed(start, i) == key) {
        std::size_t v = i + 1;
        while (v < mText.size() && (mText[v] == ' ' || mText[v] == '\t' || mText[v] == '\0')) ++v;
        std::size_t end = v;
        while (end < mText.size() && mText[end] != '\r' && mText[end] != '\n') ++end;
        return mText.substr(v, end - v);
      }
      ++i;
    }
  }

  std::string mText;
};

// Random files of the reader's special bytes and a few names, asked every pair of the names by
// the one-key getters and by section views, inside a read scope and outside one. Long runs of
// plain text reach the index's sixteen-byte scan, and its tail, at every offset.
TEST(IniReaderAgreement, RandomFilesAnswerAsAScanFromTheTop) {
  testing::ScratchFolder folder("wexo-ini");
  wexo_game_test::GameGlobalsReset globals;
  const std::vector<std::string> pieces = {
      "[", "]", "=", " ", "\t", "\r", "\n", "\r\n", std::string(1, '\0'), "s", "k", "a", "default", "12", "-7",
      "[s]", "[default]", "k=", "a=b=c", "[ s ]", "k = 3\n", "name=data\\objects\\hero\\run.tga", "x[y]",
      std::string(17, 'v'), std::string(40, '7') + "\n"};
  const std::vector<std::string> names = {"s", "a", "k", "default", "", "ab", "12", "s "};
  std::mt19937 random(20261215);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 150);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    testing::WriteFileBytes("r.ini", text);
    testing::WriteFileBytes("other.ini", "[s]k=other");
    IniFreeCache();
    const ScanningIni expected(text);
    std::optional<IniReadScope> scope;
    if (round % 2 == 0) scope.emplace();
    for (const std::string& section : names) {
      IniSection view("r.ini", section.c_str());
      for (const std::string& key : names) {
        SCOPED_TRACE(::testing::PrintToString(text) + " [" + section + "] " + key);
        for (int size : {512, 3}) {
          const auto want = expected.String(section, key, static_cast<std::size_t>(size));
          std::vector<char> buffer(static_cast<std::size_t>(size), 'x');
          ASSERT_EQ(IniGetString("r.ini", section.c_str(), key.c_str(), buffer.data(), size), want.has_value());
          if (want) {
            ASSERT_EQ(std::memcmp(buffer.data(), want->data(), want->size()), 0);
          }
          std::vector<char> viewBuffer(static_cast<std::size_t>(size), 'x');
          ASSERT_EQ(view.GetString(key.c_str(), viewBuffer.data(), size), want.has_value());
          ASSERT_EQ(viewBuffer, buffer);
        }
        const auto number = expected.String(section, key, 11);
        std::int32_t integer = 777;
        ASSERT_EQ(IniGetInt(section.c_str(), key.c_str(), "r.ini", integer), number.has_value());
        ASSERT_EQ(integer, number ? AtoiSaturated(number->c_str()) : 777);
        ASSERT_EQ(IniGetIntOrDefault("r.ini", section.c_str(), key.c_str()), expected.IntOrDefault(section, key));
        ASSERT_EQ(view.GetIntOrDefault(key.c_str()), expected.IntOrDefault(section, key));
        // Another file in between: the view's next key opens its own again.
        if (key == "k") {
          char other[8];
          IniGetString("other.ini", "s", "k", other, sizeof other);
        }
      }
    }
  }
}

TEST(LoadWholeFileTest, Results) {
  testing::ScratchFolder folder("wexo-ini");
  testing::WriteFileBytes("bytes.bin", std::string("a\0b", 3));
  testing::WriteFileBytes("empty.bin", "");
  LoadedFile file;
  std::strcpy(file.name, "missing.bin");
  file.length = 5;
  EXPECT_FALSE(LoadWholeFile(file));
  EXPECT_EQ(file.length, 5);

  std::strcpy(file.name, "BYTES.BIN");
  ASSERT_TRUE(LoadWholeFile(file));
  ASSERT_EQ(file.length, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data.get()), 3), std::string("a\0b", 3));

  std::strcpy(file.name, "empty.bin");
  EXPECT_FALSE(LoadWholeFile(file));
  EXPECT_EQ(file.length, 0);
  EXPECT_EQ(file.data, nullptr);
}

// The reader reports a damaged data file on stderr and to the teller in place, and shows nothing
// itself: whether and how the player hears of it is the application's.
TEST(IniDamage, TheReaderReportsAndShowsNothing) {
  testing::ScratchFolder folder{"wexo-ini-report"};
  w32::testing::NullHostSession host;
  testing::WriteFileBytes("data/sound/sound.ini", "volume = 3\n");
  struct Recording : ProblemTeller {
    std::vector<Problem> got;
    void Tell(const Problem& problem) override { got.push_back(problem); }
  } recording;
  ProblemTeller* const before = SetProblemTeller(&recording);
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) TellOfDamagedDataFile("DATA\\SOUND\\SOUND.INI", "it is no settings text", "No sounds.");
  const std::string said = ::testing::internal::GetCapturedStderr();
  SetProblemTeller(before);
  EXPECT_TRUE(host.Boxes().empty());
  ASSERT_EQ(recording.got.size(), 2u);
  EXPECT_EQ(recording.got[0].kind, ProblemKind::kDamagedDataFile);
  EXPECT_EQ(recording.got[0].file, "data/sound/sound.ini");
  EXPECT_EQ(said.rfind(recording.got[0].text + "\n", 0), 0u) << said;
}

// A settings file longer than any is damage, read not at all: its keys are not found, and it is
// told as damaged though its text is good; one at the bound is read.
TEST(IniDamage, AFileLongerThanAnySettingsFileIsDamagedAndNotRead) {
  testing::ScratchFolder folder{"wexo-ini-long"};
  for (const std::size_t size : {kLargestIniFile, kLargestIniFile + 1}) {
    SCOPED_TRACE(size);
    std::string text = "[a]\nk = 1\n";
    text.resize(size, ' ');
    testing::WriteFileBytes("data/game_menu.ini", text);
    LoadedFile file;
    std::strcpy(file.name, "DATA\\game_menu.ini");
    const bool read = size <= kLargestIniFile;
    errno = 0;
    EXPECT_EQ(LoadWholeFile(file), read);
    EXPECT_EQ(file.length, read ? static_cast<std::int32_t>(size) : 0);
    if (!read) {
      EXPECT_EQ(errno, EFBIG);
    }
    std::int32_t value = 7;
    EXPECT_EQ(IniGetInt("a", "k", "DATA\\game_menu.ini", value), read);
    EXPECT_EQ(value, read ? 1 : 7);
    EXPECT_EQ(IniFileFault("DATA\\game_menu.ini").empty(), read);
    IniFreeCache();
  }
}

// What is said of a file is what its own read answered, whatever was read before: a file that
// cannot be read is named unreadable with the reason, and an empty one, after any of those, is
// no fault.
TEST(IniDamage, EachFileIsToldByItsOwnRead) {
  testing::ScratchFolder folder{"wexo-ini-read"};
  const std::string longest = "it is longer than any settings file (" + std::to_string(kLargestIniFile) + " bytes)";
  struct Step {
    const char* what;
    std::string text;
    bool unreadable;
    std::string fault;
  };
  const Step steps[] = {
      {"a file too long", std::string(kLargestIniFile + 1, ' '), false, longest},
      {"an empty file after it", "", false, ""},
      {"a file that cannot be opened", "[a]\nk = 1\n", true, "it is unreadable (Permission denied)"},
      {"an empty file after that", "", false, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    testing::WriteFileBytes("data/sound/sound.ini", step.text);
    std::optional<plat::testing::FailCreateFile> denied;
    if (step.unreadable) denied.emplace("data/sound/sound.ini");
    EXPECT_EQ(IniFileFault("DATA\\SOUND\\SOUND.INI"), step.fault);
  }
}

// The program's own INI files: random bytes, text without a section or something other than a
// file are damage, each said as what it is and told once a run in a box and on stderr with the
// file named as the disk spells it; a missing or empty file, or one of sections and keys in any
// case of line end, is not.
TEST(IniDamage, ANonTextOrSectionlessFileOrNoFileIsDamagedAndToldOnce) {
  testing::ScratchFolder folder{"wexo-ini-damage"};
  w32::testing::NullHostSession host;
  ProblemBoxes boxes;
  std::string random(300, '\0');
  std::mt19937 bytes(7);
  for (char& c : random) c = static_cast<char>(bytes() & 0xFF);
  const std::pair<const char*, std::string> cases[] = {
      {"random bytes", random},
      {"no section", "volume = 3\nrange = 4\n"},
      {"a section never closed", "[sound\nvolume = 3\n"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    testing::WriteFileBytes("data/sound/sound.ini", text);
    EXPECT_EQ(IniFileFault("DATA\\SOUND\\SOUND.INI"), "it is no settings text");
  }
  for (const std::string& good : {"[a]\nk = 1\n"s, "[a]\r\nk = \xe9t\xe9\r\n\t[b]\r\n"s, ""s}) {
    testing::WriteFileBytes("data/sound/sound.ini", good);
    EXPECT_EQ(IniFileFault("DATA\\SOUND\\SOUND.INI"), "") << good;
  }
  EXPECT_EQ(IniFileFault("data\\missing.ini"), "");
  // Neither is waited on nor taken for a missing file.
  ASSERT_EQ(::mkfifo("data/game_menu.ini", 0600), 0);
  EXPECT_EQ(IniFileFault("DATA\\GAME_MENU.INI"), "it is a named pipe, not a file");
  ASSERT_EQ(plat::mkdir("data/folder.ini"), 0);
  EXPECT_EQ(IniFileFault("data\\folder.ini"), "it is a folder, not a file");

  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) TellOfDamagedDataFile("DATA\\GAME_MENU.INI", "it is a named pipe, not a file", "No HUD.");
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(host.Boxes().size(), 1u);
  EXPECT_EQ(host.Boxes()[0].textUtf8,
            "The game's data file data/game_menu.ini is damaged: it is a named pipe, not a file. No HUD.");
  EXPECT_EQ(said.rfind(host.Boxes()[0].textUtf8 + "\n", 0), 0u) << said;

  // Where the desktop can show no box, the line said is all that reaches stderr.
  w32::testing::FailMessageBoxDisplay noDesktop;
  ::testing::internal::CaptureStderr();
  TellOfDamagedDataFile("DATA\\SOUND\\SOUND.INI", "it is no settings text", "No sounds.");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "The game's data file data/sound/sound.ini is damaged: it is no settings text. No sounds.\n");
}

}  // namespace
}  // namespace Wexo
