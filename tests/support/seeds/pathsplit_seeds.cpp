// Seeds for the path split fuzz target: the spellings the resolver must take apart.

#include <string>

#include "tests/support/seeds/Seeds.h"

WEXO_SEEDS(pathsplit) {
  sink.Add("mixed", "DATA\\Objects\\HERO\\cat.ini");
  sink.Add("doubled", "data//objects\\\\hero/CAT.INI");
  sink.Add("dots", "./a/../../b/./c/..");
  sink.Add("absolute_climb", "/../../etc/x");
  sink.Add("drive", "C:\\game\\data");
  sink.Add("cp1252", "caf\xE9\\\x80uro.txt");
  sink.Add("pattern_half", "*.pngimage.PNG");
  sink.Add("long_name", std::string(300, 'n'));
}
