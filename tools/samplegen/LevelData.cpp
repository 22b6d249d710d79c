// The sample levels: "data/maps/map<t>-<l>.map" with its ".wrf" for every point of the world
// map, each a designed course (LevelCourses) with its way through, and the pictures their
// prototypes name.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/mapwriter/MapBuilder.h"
#include "tools/samplegen/LevelCourses.h"
#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SampleFiles.h"
#include "tools/samplegen/SampleData.h"

namespace {

using samplegen::Bytes;
using samplegen::Picture;
using samplegen::Writer;

bool WritePictures(const std::string& folder, const Writer& write) {
  const std::string base = folder + "/data/maps/pictures/";
  Picture ground(128, 64, 0xFF6A4A2Au);
  ground.FillRect(0, 0, 128, 10, 0xFF48A040u);
  for (int i = 0; i < 6; ++i) {
    // The six stones run from x 12 to x 122 while i % 3 cycles their y through 30, 39 and 48, so
    // with a radius of 4 they stay inside the 128 x 64 picture and below the 10 px of grass.
    ground.FillCircle(12.0f + 22.0f * static_cast<float>(i), 30.0f + static_cast<float>(i % 3) * 9.0f, 4.0f,
                      0xFF8A6A4Au);
  }
  // Water, light and effect sprites share a soft blue pane with a bright rim.
  Picture glass(64, 64);
  glass.FillEllipse(32, 32, 30, 30, 0x804080C0u);
  glass.FillEllipse(24, 22, 10, 6, 0xC0E0F0FFu);
  return write(base + "ground.tga", ground.Tga()) && write(base + "glass.tga", glass.Tga());
}

}  // namespace

// A failed write is only remembered in `ok` and the remaining levels are still written, but a
// level that cannot be built or serialized ends the run at once, before the old solutions are
// cleared.
bool WriteLevelData(const std::string& folder, const Writer& write) {
  bool ok = WritePictures(folder, write) && samplegen::WriteCoursePictures(folder, write);
  std::vector<std::string> solutions;
  for (int track = 0; track < samplegen::kTrackCount; ++track) {
    for (int level = 0; level < samplegen::kTrackLengths[track]; ++level) {
      Wexo::MapBuilder map;
      std::string solution;
      std::string error;
      const samplegen::CourseResult course = samplegen::BuildCourseLevel(track, level, map, solution, error);
      // kNone comes without a reason of its own, so one is supplied for the message below.
      if (course == samplegen::CourseResult::kNone) error = "no course is designed for it";
      if (course != samplegen::CourseResult::kBuilt) {
        std::fprintf(stderr, "samplegen: level %d-%d: %s\n", track + 1, level + 1, error.c_str());
        return false;
      }
      const Bytes bytes = map.Bytes();
      // Empty bytes are the map builder's sign of failure; its reason is in Error().
      if (bytes.empty()) {
        std::fprintf(stderr, "samplegen: level %d-%d: %s\n", track + 1, level + 1, map.Error().c_str());
        return false;
      }
      char name[64];
      std::snprintf(name, sizeof name, "/data/maps/map%d-%d", track + 1, level + 1);
      // `ok` stands last so that an earlier failure does not short-circuit this level's writes.
      ok = write(folder + name + ".map", bytes) && write(folder + name + ".wrf", map.WrfBytes()) && ok;
      if (!samplegen::SolutionFolder().empty()) {
        // Skips the 11 characters of "/data/maps/": "/data/maps/map1-1" gives "map1-1.solution".
        // The name is listed before the write, so a failed write does not mark an existing
        // solution for deletion.
        solutions.push_back(std::string(name + 11) + ".solution");
        ok = samplegen::WriteIfChanged(samplegen::SolutionFolder() + "/" + solutions.back(), solution) && ok;
      }
    }
  }
  return samplegen::RemoveOtherSolutions(solutions) && ok;
}
