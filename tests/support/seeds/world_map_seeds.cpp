// Seeds of world_map_fuzz, in its input layout (see the target): the tests' map of six points
// (two tracks, a bonus level for 3 stars, a free one) with their "map_point.ini", on profiles
// that stand on an ordinary point, on the affordable bonus level, beyond every point, and on
// hostile values; the actions walk, hover, click, buy, decline and draw. Also a map of points
// without records and a 200-byte tutorial name.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/game/IniWriter.h"
#include "tests/support/seeds/Seeds.h"

namespace {

struct Point {
  int track, level, cost, bonus, x;
  std::string name;
};

void Put32(std::string& record, std::size_t at, std::int32_t value) {
  for (int k = 0; k < 4; ++k) record[at + k] = static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * k));
}

std::string Record(int track, int level, int openTrack, int openLevel, int stars, std::int8_t shop) {
  std::string record(1760, '\0');
  record.replace(0, 3, "Tom");
  Put32(record, 32, track);
  Put32(record, 36, openTrack);
  Put32(record, 40, level);
  Put32(record, 52, openLevel);
  Put32(record, 56, stars);
  for (int k = 0; k < 4; ++k) record[60 + k] = static_cast<char>(shop);
  return record;
}

std::string PointIni() {
  Wexo::testing::IniWriter ini;
  for (const char* section : {"enable", "star_enable", "disable", "star_disable", "empty_star", "full_star", "flag_stock", "flag"}) {
    ini.Section(section).Key("name", section).Key("frames", "2").Key("time", "100").Key("sprx", "-10").Key("spry", "-10");
    ini.Key("bbxs", "10").Key("bbys", "10");
  }
  return ini.Text();
}

std::string Input(const std::vector<Point>& points, const std::string& record, const std::string& ini,
                  const std::string& actions) {
  std::string out(1, static_cast<char>(points.size()));
  for (const Point& p : points) {
    for (int v : {p.track, p.level, p.cost, p.bonus, p.x / 20 + 128}) out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(p.name.size()));
    out += p.name;
  }
  out += record;
  out.push_back(static_cast<char>(ini.size() & 0xFF));
  out.push_back(static_cast<char>(ini.size() >> 8));
  out += ini;
  return out + actions;
}

// Two-byte actions: op % 8 picks it (0 updates, 1 move, 2 press, 3 release, 4 Enter, 5 yes,
// 6 no, 7 draw), op / 8 the y (times 20), the argument the x (times 4) or the count.
std::string Actions() {
  const std::uint8_t bytes[] = {0, 31, 1 + 8 * 15, 25, 7, 0, 2 + 8 * 15, 25, 3 + 8 * 15, 25, 0, 31, 5, 0,
                                0, 31, 6, 0, 4, 0, 0, 31, 0, 31, 7, 0};
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace

WEXO_SEEDS(world_map) {
  const std::vector<Point> points = {{0, 0, 0, 0, -300, "tu_jump"}, {0, 1, 0, 0, -200, ""}, {0, 2, 3, 1, -100, ""},
                                     {0, 3, 0, 0, 0, ""},           {1, 0, 0, 0, 100, ""},   {1, 1, 0, 1, 200, ""}};
  const std::string ini = PointIni();
  sink.Add("ordinary", Input(points, Record(0, 1, 0, 1, 0, -1), ini, Actions()));
  sink.Add("affordable_bonus", Input(points, Record(0, 2, 0, 2, 3, 0), ini, Actions()));
  sink.Add("beyond_every_point", Input(points, Record(9, 19, 9, 19, 100, 4), ini, Actions()));
  sink.Add("hostile_profile", Input(points, Record(-7, 1000, 0x7FFFFFFF, -1, -5, 100), ini, Actions()));
  sink.Add("points_without_records",
           Input({{10, 0, 0, 0, 0, ""}, {0, 20, 2, 1, 100, std::string(200, 'n')}, {0, 0, 3, 1, -100, "..\\x"}},
                 Record(0, 0, 0, 0, 1, -1), "", Actions()));
  sink.Add("no_points", Input({}, Record(0, 0, 0, 0, 0, -1), ini, Actions()));
}
