#pragma once
// Where the generated sample levels lie and the ways through the designed ones that the build
// writes beside the data, for the tests that play them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/FileUtils.h"
#include "tools/levelrun/Solution.h"

namespace wexo_sample_levels {

// The hero's key slots the tests press, as cHeroControls numbers them.
constexpr int kLeftKey = 0;
constexpr int kRightKey = 1;
constexpr int kUpKey = 2;
constexpr int kJumpKey = 4;

// Points of the world map's five tracks.
constexpr int kTrackLengths[] = {7, 8, 9, 8, 7};

// "map<t>-<l>" of a level, counted from 0.
inline std::string MapName(int track, int level) {
  char name[32];
  std::snprintf(name, sizeof name, "map%d-%d", track + 1, level + 1);
  return name;
}

inline std::string LevelPath(int track, int level) { return "DATA\\MAPS\\" + MapName(track, level) + ".map"; }

// A test that plays many levels is written for one track, or one level, and instantiated as
// "Tracks" over EachTrack() or EachLevel() with the names these give ("Track<t>", "Track<t>Level<l>"):
// the tests' CMake runs each track as a CTest test of its own, and each level of a track it
// splits further, so that they run side by side and none comes near its timeout.
inline auto EachTrack() { return ::testing::Range(0, static_cast<int>(std::size(kTrackLengths))); }

inline std::string TrackName(const ::testing::TestParamInfo<int>& info) {
  return "Track" + std::to_string(info.param + 1);
}

// (track, level), counted from 0.
using LevelOfTrack = std::pair<int, int>;

inline auto EachLevel() {
  std::vector<LevelOfTrack> levels;
  for (int track = 0; track < static_cast<int>(std::size(kTrackLengths)); ++track) {
    for (int level = 0; level < kTrackLengths[track]; ++level) levels.emplace_back(track, level);
  }
  return ::testing::ValuesIn(levels);
}

inline std::string LevelName(const ::testing::TestParamInfo<LevelOfTrack>& info) {
  return "Track" + std::to_string(info.param.first + 1) + "Level" + std::to_string(info.param.second + 1);
}

// The way through a designed level; null for a level without one (a way that does not parse is
// a failure of the test as well).
inline std::unique_ptr<Wexo::SolutionPlayer> SolutionOf(int track, int level) {
  const std::string path = std::string(WEXO_SAMPLE_SOLUTIONS_DIR) + "/" + MapName(track, level) + ".solution";
  std::unique_ptr<std::uint8_t[]> data;
  std::int32_t length = 0;
  if (!Wexo::ReadWholeFileBytes(path.c_str(), data, length)) return nullptr;
  Wexo::Solution solution;
  Wexo::TimelineError error;
  if (!Wexo::ParseSolution({reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length)}, solution,
                           error)) {
    ADD_FAILURE() << path << ":" << error.line << ": " << error.message;
    return nullptr;
  }
  return std::make_unique<Wexo::SolutionPlayer>(std::move(solution));
}

}  // namespace wexo_sample_levels
