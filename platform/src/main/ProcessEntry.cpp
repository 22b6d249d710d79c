// The process entry of the program: hands control to the program's WinMain.

#include "platform/w32/types.h"

int WinMain(w32::HINSTANCE instance, w32::HINSTANCE previous, char* commandLine, int show);

int main() {
  static char empty[] = "";
  return WinMain(nullptr, nullptr, empty, 1);
}
