// Apart from the text, so that the seed writer takes the text without the test application.

#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/HeroFixtures.h"
#include "tests/support/game/IniWriter.h"

namespace wexo_game_test {

namespace {

constexpr const char* kStrips[] = {"Stand.tga", "Jump.tga", "Run.tga"};

}  // namespace

void WriteHeroFiles() {
  Wexo::testing::IniWriter().Raw(HeroIniText()).Write(kHeroIniFile);
  for (const char* strip : kStrips) WriteTgaFile(std::string("Data/Objects/Hero/") + strip, 64, 64);
}

}  // namespace wexo_game_test
