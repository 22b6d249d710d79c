// The descriptor language: reading commands from a file, splitting them into value trees,
// definitions and the conversions commands use.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graphics/DescParser.h"
#include "tests/support/formats/PakFixtures.h"

namespace Wexo {
namespace {

// Records every command it is handed, with the line it started on; fails on the word FAIL.
class RecordingParser : public DescParser {
 public:
  std::vector<std::pair<std::string, int>> mCommands;
  std::vector<std::string> mErrors;

  // The base handler still runs and its result is returned, so recording an error does not change
  // how the failure travels.
  bool Error(const std::string& text) override {
    mErrors.push_back(text);
    return DescParser::Error(text);
  }
  // The command is recorded before the verdict, so a refused one still shows up in mCommands. The
  // cast needs a single word as first child; a command that opens with a list is turned away
  // before it gets here.
  bool ExecuteCommand(ListDataElement& command) override {
    mCommands.emplace_back(ElementToSourceText(command), commandLine);
    return static_cast<SingleDataElement*>(command.children[0])->text != "FAIL";
  }
  // Stores only the first element of the split value, so a list must come in its own parentheses:
  // "(1, 2)" defines a list, while "1, 2" would define just 1. The duplicate is what outlives the
  // local list.
  void Define(const std::string& name, const std::string& value) {
    ListDataElement parsed;
    std::size_t pos = 0;
    ASSERT_TRUE(SplitIntoElements(value, parsed, false, pos));
    SetDefinition(name, parsed.children[0]->Duplicate());
  }
};

// The split of one command as source text, or the error it gave.
std::string Split(const std::string& text) {
  // A new parser for each call keeps an earlier error text out of the next result.
  RecordingParser parser;
  ListDataElement list;
  std::size_t pos = 0;
  if (!parser.SplitIntoElements(text, list, false, pos)) return "error: " + parser.errorText;
  return DescParser::ElementToSourceText(list);
}

TEST(DescSplit, WordsQuotesAndLists) {
  // A list may not touch the word before it, as in "a(b)", but after a closing parenthesis the
  // next list or word may follow directly. The outer parentheses in the results stand for the
  // command itself, hence "()" for empty text.
  const std::pair<std::string, std::string> cases[] = {
      {"Define Sizes (10, 12, \"a b\")", "(Define, Sizes, (10, 12, \"a b\"))"},
      {"x  ,, y\t\n z", "(x, y, z)"},
      {"a (b)", "(a, (b))"},
      {"a,(b)(c)d", "(a, (b), (c), d)"},
      {"a(b)", "error: Unexpected List Start"},
      {"\"q\"(b)", "error: Unexpected List Start"},
      {"a b)", "error: Unexpected List End"},
      {"a (b", "error: Unterminated List"},
      {"a ((b) c", "error: Unterminated List"},
      {"a \"b c", "error: Unterminated Double Quotes"},
      {"a 'b c", "error: Unterminated Single Quotes"},
      {"'it''s \"x\"'", "('it''s \"x\"')"},
      // The escaped quote stays in the word without closing it; the backslash goes.
      {"\"a\\\"b\"", "(\"a\"b\")"},
      {"\"a\"\"b\"", "(\"a\"\"b\")"},
      {"a\\ b \\(", "(a b, ()"},
      {"", "()"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Split(text), expected) << text;
}

TEST(DescSplit, NestingIsBounded) {
  auto nested = [](int depth) {
    return "w " + std::string(static_cast<std::size_t>(depth), '(') +
           std::string(static_cast<std::size_t>(depth), ')');
  };
  // Searching from position 0 matches only at the very start, so this checks the prefix without
  // spelling out the whole nest. The limit itself is still accepted; one level more is the first
  // to fail.
  EXPECT_EQ(Split(nested(DescParser::kMaxListDepth)).rfind("(w, ((", 0), 0u);
  EXPECT_EQ(Split(nested(DescParser::kMaxListDepth + 1)), "error: List Too Deep");
  EXPECT_EQ(Split(nested(100000)), "error: List Too Deep");
}

TEST(DescWords, UnquoteAndLiterals) {
  // Only the quote character that opens the word is treated specially; the other kind passes
  // through, as in 'a"b'.
  const std::pair<std::string, std::string> unquoted[] = {
      {"\"a\"b\"", "ab"},  {"\"a\"\"b\"", "a\"b"}, {"'it''s'", "it's"},
      {"plain", "plain"},  {"\"\"\"", "\"\""},     {"'a\"b'", "a\"b"},
      {"\"\"", "\""},      {"", ""},  // a run of n quotes keeps n - 1
  };
  for (const auto& [word, expected] : unquoted) EXPECT_EQ(DescParser::Unquote(word), expected);
  // The first character decides in these cases: "9x" and "-a" count although they are not numbers,
  // and an opening quote needs no closing one.
  for (const char* literal : {"0", "9x", "-a", "+", "'q", "\"q"})
    EXPECT_TRUE(DescParser::IsLiteral(literal)) << literal;
  for (const char* name : {"", "a1", "_x", "(", "#"})
    EXPECT_FALSE(DescParser::IsLiteral(name)) << name;
}

TEST(DescCommand, EmptyAndMissingCommands) {
  RecordingParser parser;
  // Separators alone make an empty command, which succeeds without reaching ExecuteCommand.
  EXPECT_TRUE(parser.ParseCommandText("  ,  "));
  EXPECT_TRUE(parser.mCommands.empty());
  EXPECT_FALSE(parser.ParseCommandText("(a) b"));
  EXPECT_EQ(parser.errorText, "Missing Command");
  EXPECT_TRUE(parser.mCommands.empty());
}

class DescFile : public testing::ResourceFolderTest {};

TEST_F(DescFile, CommandsQuotesCommentsAndLines) {
  // A semicolon inside quotes does not end a command, and the escaped quote keeps 'sq\'x;' open
  // past its semicolon. A # starts a comment only as the first thing on its line. The last command
  // needs no semicolon.
  Put("d.txt",
      "One a;Two \"x;y\"\r\n"
      ";;\n"
      "Three (1,\n"
      "   # a comment \"with a quote\n"
      "  2) # not a comment;\n"
      "\t'sq\\'x;' q\n"
      ";Four");
  RecordingParser parser;
  ASSERT_TRUE(parser.ReadDescriptorFile("d.txt"));
  const std::vector<std::pair<std::string, int>> expected = {
      {"(One, a)", 1},
      {"(Two, \"x;y\")", 1},
      {"(Three, (1, 2), #, not, a, comment)", 3},
      {"('sq'x;', q)", 6},
      {"(Four)", 7},
  };
  EXPECT_EQ(parser.mCommands, expected);
  EXPECT_TRUE(parser.mErrors.empty());
  EXPECT_EQ(parser.commandLine, 0);
  EXPECT_TRUE(parser.commandText.empty());
}

TEST_F(DescFile, FirstFailureStopsTheFile) {
  Put("stop.txt", "A;\nFAIL 1;\nB;");
  RecordingParser parser;
  EXPECT_FALSE(parser.ReadDescriptorFile("stop.txt"));
  // A and the refused FAIL are both recorded; B is never reached.
  ASSERT_EQ(parser.mCommands.size(), 2u);
  EXPECT_EQ(parser.mCommands[1].second, 2);

  Put("broken.txt", "A;\nB (x;\nC;");
  RecordingParser broken;
  EXPECT_FALSE(broken.ReadDescriptorFile("broken.txt"));
  EXPECT_EQ(broken.mErrors, std::vector<std::string>{"Unterminated List"});
  EXPECT_EQ(broken.mCommands.size(), 1u);

  RecordingParser missing;
  // A file that cannot be read gives false without an error text, so the return value is the only
  // sign.
  EXPECT_FALSE(missing.ReadDescriptorFile("nowhere.txt"));
  EXPECT_TRUE(missing.mErrors.empty());
}

TEST(DescValues, ResolveAndConvert) {
  RecordingParser parser;
  parser.Define("pair", "(1, 2)");
  parser.Define("Word", "\"w x\"");
  parser.Define("quoted", "(\"a\", b)");

  ListDataElement source;
  std::size_t pos = 0;
  ASSERT_TRUE(parser.SplitIntoElements("PAIR 'q' -3 (word)", source, false, pos));
  ListDataElement resolved;
  ASSERT_TRUE(parser.ResolveDefines(source, resolved));
  // Names are found whatever their case, also inside nested lists. The literal 'q' loses its
  // quotes, but the quotes within a definition's value stay.
  EXPECT_EQ(DescParser::ElementToSourceText(resolved), "((1, 2), q, -3, (\"w x\"))");

  ListDataElement unknown;
  pos = 0;
  ASSERT_TRUE(parser.SplitIntoElements("(nope)", unknown, false, pos));
  ListDataElement out;
  EXPECT_FALSE(parser.ResolveDefines(unknown, out));
  EXPECT_EQ(parser.errorText, "Unable to Dereference \"nope\"");

  std::string text;
  EXPECT_TRUE(parser.ElementAsString(SingleDataElement("word"), text));
  EXPECT_EQ(text, "w x");
  EXPECT_FALSE(parser.ElementAsString(SingleDataElement("pair"), text));
  EXPECT_TRUE(parser.ElementAsString(SingleDataElement("'x''y'"), text));
  EXPECT_EQ(text, "x'y");

  std::vector<std::string> strings;
  // Quotes a defined list still holds are kept.
  EXPECT_TRUE(parser.ElementAsStringList(SingleDataElement("quoted"), strings));
  EXPECT_EQ(strings, (std::vector<std::string>{"\"a\"", "b"}));
  // Drops the error left by "nope" above, so the next checks see only their own. A defined name
  // that is not a list fails silently; an undefined one reports.
  parser.mErrors.clear();
  EXPECT_FALSE(parser.ElementAsStringList(SingleDataElement("word"), strings));
  EXPECT_TRUE(parser.mErrors.empty());
  EXPECT_FALSE(parser.ElementAsStringList(SingleDataElement("other"), strings));
  EXPECT_EQ(parser.mErrors, std::vector<std::string>{"Unable to Dereference \"other\""});

  std::vector<int> ints;
  EXPECT_TRUE(parser.ElementAsIntList(SingleDataElement("pair"), ints));
  EXPECT_EQ(ints, (std::vector<int>{1, 2}));
  ListDataElement mixed;
  pos = 0;
  ASSERT_TRUE(parser.SplitIntoElements("(4, 0x10, x5, 6)", mixed, false, pos));
  parser.Define("x5", "seven");
  EXPECT_FALSE(parser.ElementAsIntList(*mixed.children[0], ints));
  // The old contents are replaced and conversion stops at the first bad item: 4 and 0x10 are in,
  // x5 leads to "seven", and 6 is never tried. After a false result the list may be partly filled.
  EXPECT_EQ(ints, (std::vector<int>{4, 16}));
  std::vector<double> doubles;
  ListDataElement reals;
  pos = 0;
  ASSERT_TRUE(parser.SplitIntoElements("(0.5, -2)", reals, false, pos));
  EXPECT_TRUE(parser.ElementAsDoubleList(*reals.children[0], doubles));
  EXPECT_EQ(doubles, (std::vector<double>{0.5, -2.0}));

  ListDataElement copy;
  EXPECT_TRUE(parser.ElementAsList(SingleDataElement("PAIR"), copy));
  EXPECT_EQ(DescParser::ElementToSourceText(copy), "(1, 2)");
  EXPECT_FALSE(parser.ElementAsList(SingleDataElement("word"), copy));
}

TEST(DescValues, ResolvedValuesAreBounded) {
  RecordingParser parser;
  parser.Define("d0", "(1, 1)");
  // Each definition holds two of the one before: element counts double.
  for (int i = 1; i <= 20; ++i) {
    ListDataElement value;
    std::size_t pos = 0;
    const std::string prev = "d" + std::to_string(i - 1);
    ASSERT_TRUE(parser.SplitIntoElements("(" + prev + ", " + prev + ")", value, false, pos));
    ListDataElement resolved;
    if (!parser.ResolveDefines(static_cast<ListDataElement&>(*value.children[0]), resolved)) {
      EXPECT_EQ(parser.errorText, "List Too Large");
      // Entry i expands to 2^(i+1) ones, so d10 with its 2048 must still resolve before the limit
      // may strike.
      EXPECT_GT(i, 10);
      return;
    }
    EXPECT_LE(CountElements(resolved), DescParser::kMaxResolvedElements + 1);
    auto* stored = new ListDataElement(resolved);
    // Written straight into the map, so the key must already be in the upper case that lookups of
    // "d1" match. Storing the expanded list makes the next round copy its full size twice.
    parser.defines["D" + std::to_string(i)] = stored;
  }
  FAIL() << "doubling definitions never hit the bound";
}

}  // namespace
}  // namespace Wexo
