#pragma once
// The designed sample levels (courses of sections) and where their solutions go.

#include <string>
#include <vector>

#include "tools/samplegen/SampleData.h"

namespace Wexo {
class MapBuilder;
}

namespace samplegen {

enum class CourseResult { kNone, kBuilt, kError };

// The level's course into `map` and its way through into `solution`; kNone for a level that has
// no course yet, kError with the reason when the course is inconsistent.
CourseResult BuildCourseLevel(int track, int level, Wexo::MapBuilder& map, std::string& solution, std::string& error);

// The pictures the courses add to the levels' own.
bool WriteCoursePictures(const std::string& folder, const Writer& write);
// The water sections' pictures: the bubble vent on a pool's floor and the awning against bombs.
bool WriteWaterPictures(const std::string& folder, const Writer& write);

// Where the solutions are written ("map<t>-<l>.solution"); empty: nowhere.
void SetSolutionFolder(const std::string& folder);
const std::string& SolutionFolder();
// Deletes the solutions in the folder other than `written` (file names), so that a level that
// lost its course loses its solution too; false when one could not be deleted.
bool RemoveOtherSolutions(const std::vector<std::string>& written);

}  // namespace samplegen
