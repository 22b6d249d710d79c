#pragma once
// A small linker map: public symbols in two sections, malformed lines, and one line-number
// block, for the crash reporter's symbol lookup and its fuzz seeds.

#include <string>

namespace wexo_test {

// Holds "_Z4funcv" at 0001:00001200, "plain_name" at 0001:00001300, "_Z4datav" at
// 0002:00000010, and lines 10-13 of "src\main.cpp" at 0001:00001200/1220/1230/1260.
std::string CrashMapFixtureText();

}  // namespace wexo_test
