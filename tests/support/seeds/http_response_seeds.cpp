// Seeds of the response reader: the scripted responses of the transfer tests, whole and cut.

#include "tests/support/HttpResponseFixtures.h"
#include "tests/support/seeds/Seeds.h"

WEXO_SEEDS(http_response) {
  int index = 0;
  for (const wexo_test::HttpResponseCase& c : wexo_test::HttpResponseCases()) {
    // First byte: no cuts; then the response.
    std::string whole(1, '\0');
    whole += c.bytes;
    sink.Add("whole_" + std::to_string(index), whole);
    // Three cuts of 1, 5 and 9 bytes.
    std::string cut("\x03\x01\x05\x09", 4);
    cut += c.bytes;
    sink.Add("cut_" + std::to_string(index), cut);
    ++index;
  }
}
