// Seeds of the font targets: a descriptor using every command, one descriptor per language
// error, widths files, and markup and paragraph texts.

#include "tests/support/seeds/Seeds.h"

WEXO_SEEDS(font_descriptor) {
  // Order counts here: lists are defined before layers use them, and Outline is made from Main
  // after Main's settings. The lists that go with Chars have three items like Chars itself, and
  // the two kerning pairs have two values. The last command is in lower case and lacks its
  // semicolon, which tries both at once.
  sink.Add("every_command",
           "# every command once\n"
           "Define Chars ('a', 'b', \"c\");\n"
           "Define Pair Chars;\n"
           "CreateHorzSpanRectList Spans (0, 0, 0, 16) (8, 8, 8);\n"
           "SetDefaultPointSize 12;\n"
           "SetCharMap ('A', \"B\") ('a', 'b');\n"
           "CreateLayer Main;\n"
           "LayerSetImage Main \"glyphs.png\";\n"
           "LayerSetImageMap Main Chars Spans;\n"
           "LayerSetCharWidths Main Chars (8, 9, 10);\n"
           "LayerSetCharOffsets Main Chars ((0, 1), (1, 0), (0, -1));\n"
           "LayerSetKerningPairs Main ('ab', \"ba\") (-1, 200);\n"
           "LayerSetCharOrders Main ('a') (3);\n"
           "LayerRequireTags Main ('big');\n"
           "LayerExcludeTags Main (\"small\");\n"
           "LayerPointRange Main 6 -1;\n"
           "LayerSetPointSize Main 16;\n"
           "LayerSetHeight Main 18;\n"
           "LayerSetDrawMode Main 1;\n"
           "LayerSetColorMult Main (1, 0.5, 0, 1);\n"
           "LayerSetColorAdd Main 0x00102030;\n"
           "LayerSetAscent Main 12;\n"
           "LayerSetAscentPadding Main 2;\n"
           "LayerSetLineSpacingOffset Main -1;\n"
           "LayerSetOffset Main (1, 2);\n"
           "LayerSetSpacing Main 1;\n"
           "CreateLayerFrom Outline Main;\n"
           "LayerSetBaseOrder Outline -1;\n"
           "createlayer Main\n");
  sink.Add("missing_command", "(a) b;");
  sink.Add("list_end", "Define x y);");
  sink.Add("list_start", "Define x(y);");
  sink.Add("single_quote", "Define x 'y;");
  sink.Add("double_quote", "Define x \"y;");
  sink.Add("unterminated_list", "Define x (y;");
  // No Define introduces this name, so looking it up has to fail.
  sink.Add("dereference", "Define x (undefined);");
  sink.Add("too_deep", "Define x ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((y)))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))));");
  // Each list names the one before it twice, so its expanded size doubles: a holds 2 values, b 4,
  // and q, the seventeenth, 2^17 = 131072, all from a few hundred characters.
  sink.Add("too_large",
           "Define a (1, 1);Define b (a, a);Define c (b, b);Define d (c, c);Define e (d, d);"
           "Define f (e, e);Define g (f, f);Define h (g, g);Define i (h, h);Define j (i, i);"
           "Define k (j, j);Define l (k, k);Define m (l, l);Define n (m, m);Define o (n, n);"
           "Define p (o, o);Define q (p, p);");
}

WEXO_SEEDS(font_widths) {
  sink.Add("capitals", "8 12\nA 5\nB 7\nC 9\n");
  sink.Add("mixed", "4 16\na 3\nB 4\n\xE9 5\n! 2\n");
  sink.Add("negative", "4 4\nA 3\nB -2\n");
  // The first two widths add up to 120, and adding 2147483647 to that overflows a 32-bit int.
  sink.Add("past_image", "4 4\nA 60\nB 60\nC 2147483647\n");
  sink.Add("no_header", "A 5");
}

WEXO_SEEDS(flowed_text) {
  // The three leading bytes need an explicit length because the middle one is zero and would end
  // the string.
  sink.Add("paragraph", std::string("\x64\x00\xFF", 3) +
                            "The quick ^FF0000^brown fox^oldclr^ jumps over\nthe lazy dog. ^^ "
                            "Averyveryverylongwordthatmustbecut here.\n");
  // Ends in "^12" with no closing caret, after a name in carets that is no colour.
  sink.Add("carets", std::string("\x05\x00\x0C", 3) + "^^^^^^^^^\n\n^oops!!^x^12");
  // The prefix must stay a literal of its own: written directly before "abc", the last \x00 would
  // take those letters as further hex digits.
  sink.Add("narrow", std::string("\x00\x00\x00", 3) + "abc def\n");
}
