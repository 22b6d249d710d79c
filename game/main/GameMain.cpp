// Program entry. The game is not built yet: the program says so and ends.

#include <cstdio>

#include "platform/w32/types.h"

int WinMain(w32::HINSTANCE, w32::HINSTANCE, char*, int) {
  std::puts("The game is not built yet: only the framework foundation exists so far.");
  return 0;
}
