// Seeds of the map-file symbol reader: the test map, a NUL, then a report naming its addresses.

#include "tests/support/CrashMapFixture.h"
#include "tests/support/seeds/Seeds.h"

WEXO_SEEDS(crash_mapfile) {
  std::string seed = wexo_test::CrashMapFixtureText();
  seed += '\0';
  seed += "Logical Address: 0001:00001234\r\n\r\n00401234 0001:00001310 game\r\n0002:00000020";
  sink.Add("fixture", seed);
  sink.Add("report_only", std::string(1, '\0') + "0001:00001234");
}
