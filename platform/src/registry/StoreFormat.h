#pragma once
// The registry's text file: one section per key, one line per value, sorted without regard to
// letter case.
//
//   [HKEY_CURRENT_USER\SOFTWARE\Wexo\Test3D]
//   "MusicVolume"=dword:00000039
//   "Name"=sz:"text with \\, \" and \xe9"
//   "Blob"=hex:01,02,ff
//
// Names and texts escape '\' and '"' with a backslash and every byte below 0x20 or from 0x7F on
// as \xHH. A REG_SZ value holds its terminating zero in memory, not in the file. Reading takes
// any bytes: a line that does not parse, a line over 64 KiB, a value over 1 MiB or a section
// outside the file's own key is skipped and the rest is read; of two equal names the last wins.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/w32/types.h"

namespace w32::registry {

constexpr std::size_t kMaxLine = 64 * 1024;
constexpr std::size_t kMaxValue = 1024 * 1024;

struct Value {
  std::string name;
  DWORD type = 0;
  std::vector<std::uint8_t> data;
};

struct Key {
  std::string path;                     // below the root, as spelled; empty for the root
  std::map<std::string, Value> values;  // by lower-case name
};

// The keys below one root "HKEY_CURRENT_USER\SOFTWARE\<K>", by lower-case relative path.
struct Store {
  std::string root;
  std::map<std::string, Key> keys;
};

std::string Lower(std::string_view text);

// Reads a file's text into the keys under `root` (matched without regard to case). `skipped`,
// when given, is set when a line other than a blank or a comment was skipped: the file holds
// something that a rewrite would drop.
Store ParseStore(std::string_view text, const std::string& root, bool* skipped = nullptr);
std::string SerializeStore(const Store& store);

// One value's line (without the line end).
std::string ValueLine(const Value& value);
// One key's section line.
std::string SectionLine(const std::string& root, const std::string& path);

}  // namespace w32::registry
