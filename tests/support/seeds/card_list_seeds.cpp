// Seeds for the card list fuzz target: a description line, then the list.

#include <string>

#include "tests/support/seeds/Seeds.h"

WEXO_SEEDS(card_list) {
  sink.Add("blank_lines", "NVIDIA GeForce4 Ti 4200\n\n   \n\t\nGeForce4\n");
  sink.Add("crlf", "Wexo Software 3D\r\nRadeon\r\nwexo software\r\n");
  // The line is 3999 + 1001 = 5000 characters long, and the change from a to b at the 4000th shows
  // where a reader cuts it.
  sink.Add("long_line", "Wexo Software 3D\n" + std::string(3999, 'a') + std::string(1001, 'b') +
                            "\nWexo\n");
  sink.Add("mixed_case", "ATI RADEON 9600\nradeon 9600\nRaGe PrO\n");
  sink.Add("last_line_unterminated", "RAGE PRO\nVoodoo\nrage pro");
  static const char kNul[] = "Wexo Software 3D\nWe\0xo\nSoft\0\n";
  // The explicit size keeps the zero bytes inside the text and drops just the terminator; built
  // from the bare pointer, the string would stop after "We".
  sink.Add("nul_bytes", std::string(kNul, sizeof kNul - 1));
  sink.Add("empty_list", "Wexo Software 3D\n");
}
