// Seeds of pak_fuzz: packs from the pack writer, whole and broken as the pack tests break them.

#include "formats/PakWriter.h"
#include "tests/support/seeds/Seeds.h"

WEXO_SEEDS(pak) {
  using Bytes = std::vector<std::uint8_t>;
  auto item = [](const char* name, const std::string& text) {
    Wexo::PakWriterEntry entry;
    entry.name = name;
    entry.data.assign(text.begin(), text.end());
    entry.fileTime = {0x12345678u, 0x01D00000u};
    return entry;
  };
  Bytes plain;
  Wexo::BuildPakImage({item("Data\\Img\\a.png", "\x89PNG\r\n"), item("a.txt", "A\r\nB"),
                       item("A.TXT", "second"), item("data\\sub\\b.png", "bbb")},
                      plain, nullptr);
  auto scrambled = [](Bytes bytes) {
    Wexo::ScramblePakBytes(bytes);
    return bytes;
  };
  sink.Add("pack", scrambled(plain));
  Bytes cut = plain;
  cut.resize(cut.size() - 5);
  sink.Add("data_cut_short", scrambled(cut));
  Bytes open = plain;
  open.resize(8 + 2 + 14 + 4 + 8);  // header and the first record, no closing byte
  sink.Add("directory_runs_off", scrambled(open));
  Bytes huge = plain;
  huge[24] = huge[25] = huge[26] = huge[27] = 0xFF;  // the first record's size
  sink.Add("size_near_4g", scrambled(huge));
  Bytes version = plain;
  version[4] = 1;
  sink.Add("version_1", scrambled(version));
  sink.Add("unscrambled", plain);
}
