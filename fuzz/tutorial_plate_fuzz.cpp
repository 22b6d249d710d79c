// Tutorial plates of any "tutorial.ini" and page names. The input up to its first NUL becomes
// "DATA\TUTORIAL\tutorial.ini"; the rest is a list of page names, one a line. Sections "main"
// and "tips" are loaded, the pages added to both, then 40 updates ask for the pages in turn
// (with gaps, so plates fade both ways), each drawn into a 64 x 64 memory image, and the plates
// are freed. Any positions, sizes and names must neither crash nor draw out of range.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzApp.h"
#include "fuzz/FuzzFiles.h"
#include "game/core/IniReader.h"
#include "game/screens/level/TutorialPlate.h"
#include "graphics/Graphics.h"

namespace {

using namespace Wexo;

constexpr int kUpdates = 40;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* harness = new wexo_fuzz::AppHarness({"/DATA", "/DATA/TUTORIAL"}, 64, 64);
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string ini = input.substr(0, split);
  std::vector<std::string> names;
  if (split != std::string::npos) {
    std::string rest = input.substr(split + 1);
    std::size_t start = 0;
    while (start <= rest.size() && names.size() < 64) {
      const std::size_t end = rest.find('\n', start);
      names.push_back(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  wexo_fuzz::WriteInput(reinterpret_cast<const std::uint8_t*>(ini.data()), ini.size(), "DATA/TUTORIAL/tutorial.ini");
  Graphics graphics(&harness->target);
  wexo_fuzz::InFuzzFolder([&] {
    IniFreeCache();
    TutorialPlate plates[2];
    LoadTutorialPlate(plates[0], "main");
    LoadTutorialPlate(plates[1], "tips");
    for (TutorialPlate& plate : plates) {
      for (const std::string& name : names) AddTutorialPage(plate, name.c_str());
    }
    for (int update = 0; update < kUpdates; ++update) {
      for (TutorialPlate& plate : plates) {
        if (!names.empty() && update % 7 < 5) {
          RequestTutorialPage(plate, names[static_cast<std::size_t>(update) % names.size()].c_str());
        }
        UpdateTutorial(plate);
        DrawTutorial(plate, &graphics);
        if (!plate.pages.empty()) DrawTutorialPlate(plate, &graphics, plate.pages.front());
      }
    }
    for (TutorialPlate& plate : plates) FreeTutorial(plate);
  });
  IniFreeCache();
  return 0;
}
