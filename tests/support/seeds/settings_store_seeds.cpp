// Seeds of settings_store_fuzz: no file, a sound file and a damaged one, each changed under
// every fault the target injects, with deletions and new runs among the changes.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/seeds/Seeds.h"

namespace {

// A change: what to do (bits 0-2 the fault, 5 a text, 6 a deletion, 7 a new run first), which
// value and its content.
struct Change {
  std::uint8_t how;
  std::uint8_t which;
  std::uint8_t content;
};

std::string Input(const char* file, const std::vector<Change>& changes) {
  std::string input(1, file != nullptr ? '\1' : '\0');
  if (file != nullptr) input += file;
  input += '\0';
  for (const Change& c : changes) {
    input += static_cast<char>(c.how);
    input += static_cast<char>(c.which);
    input += static_cast<char>(c.content);
  }
  return input;
}

}  // namespace

WEXO_SEEDS(settings_store) {
  const char* sound = "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo]\n\"A\"=dword:00000001\n\"Name\"=sz:\"cat\"\n"
                      "\n[HKEY_CURRENT_USER\\SOFTWARE\\Wexo\\Sub]\n\"b\"=dword:0000002a\n";
  const char* damaged = "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo]\n\"A\"=dword:00000001\n\"B\"=dword:xyz\ngarbage\n";
  // Every fault in turn on the first value, then the same value again (no rewrite), a text in
  // the sub key, a deletion under a refused rename and one without a fault.
  const std::vector<Change> eachFault = {{1, 0, 7}, {2, 0, 7}, {3, 0, 7}, {4, 0, 7}, {5, 0, 7}, {6, 0, 7},
                                         {0, 0, 7}, {1, 0, 7}, {0x20, 12, 65}, {0x42, 12, 0}, {0x40, 12, 0}};
  sink.Add("none_each_fault", Input(nullptr, eachFault));
  sink.Add("sound_each_fault", Input(sound, eachFault));
  sink.Add("damaged_each_fault", Input(damaged, eachFault));
  // A damaged file whose keeping aside fails at each step before one succeeds, across new runs.
  sink.Add("damaged_kept_aside",
           Input(damaged, {{4, 1, 3}, {1, 1, 3}, {2, 1, 3}, {0x84, 1, 3}, {3, 1, 3}, {0x80, 2, 9}, {0, 3, 9}}));
  sink.Add("damaged_copied_aside_twice", Input(damaged, {{3, 4, 1}, {0x80, 4, 2}, {3, 4, 3}}));
  sink.Add("names_in_other_cases", Input(sound, {{0x20, 2, 200}, {0x20, 3, 201}, {0x80, 7, 0}, {0x40, 3, 0}}));
}
