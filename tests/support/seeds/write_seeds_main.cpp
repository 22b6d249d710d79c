// Writes the seed corpus of every fuzz target below the folder given on the command line.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/RunLength.h"
#include "tests/support/seeds/Seeds.h"

namespace wexo_seeds {
namespace {

// The level targets whose inputs end in the byte that picks how long the run is: their seeds run
// in full.
constexpr std::string_view kRunLengthTargets[] = {
    "platform_props", "hazard_objects", "entrance", "hero_rope", "jumpad_checkpoint",
    "flyer_swimmer_preset", "warrior", "hero_ini", "tutorial_preset",
};

bool EndsInRunLength(std::string_view target) {
  for (std::string_view name : kRunLengthTargets) {
    if (name == target) return true;
  }
  return false;
}

std::vector<std::pair<std::string, SeedWriter>>& Writers() {
  static std::vector<std::pair<std::string, SeedWriter>> writers;
  return writers;
}

class FolderSink : public SeedSink {
 public:
  FolderSink(const std::filesystem::path& out, std::string_view target)
      : folder_(out / std::string(target)), fullRun_(EndsInRunLength(target)) {}
  using SeedSink::Add;
  void Add(std::string_view name, const std::vector<std::uint8_t>& seed) override {
    const std::vector<std::uint8_t> bytes = fullRun_ ? wexo_fuzz::WithFullRun(seed) : seed;
    std::filesystem::create_directories(folder_);
    std::ofstream out(folder_ / std::string(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) failed_ = true;
  }
  bool failed() const { return failed_; }

 private:
  std::filesystem::path folder_;
  bool fullRun_;
  bool failed_ = false;
};

}  // namespace

SeedRegistration::SeedRegistration(const char* target, SeedWriter writer) {
  Writers().emplace_back(target, writer);
}

}  // namespace wexo_seeds

namespace {

// A small sample of the generated sample data for the targets that read those formats: each
// file's bytes as the seed, behind the target's own leading bytes where it takes some.
struct SampleSeed {
  const char* target;
  const char* file;  // below the program folder the data was generated into
  std::string_view prefix = {};
  std::string_view suffix = {};
};

using namespace std::string_view_literals;

constexpr SampleSeed kSampleSeeds[] = {
    {"manifest", "data/data.xml"},
    {"font_descriptor", "data/fonts/message.txt"},
    {"font_widths", "data/fonts/story.txt"},
    {"layout_file", "data/resources.dtm"},
    {"map", "data/maps/map1-1.map"},
    {"map", "data/maps/map.map"},
    {"wrf", "data/maps/map1-1.wrf"},
    {"wrf", "data/maps/map.wrf"},
    {"ini", "data/sound/sound.ini"},
    {"ini", "data/objects/map_point/map_point.ini"},
    {"ini", "data/story/char.ini"},
    {"hero_ini", "data/objects/hero/cat.ini"},
    {"bonus_ini", "data/objects/bonus/bonus.ini"},
    {"hud_layout", "data/game_menu.ini"},
    {"story_scene", "data/story/scene_0.ini"},
    {"story_scene", "data/story/final_0.ini"},
    // "dev", "splash00" and "splash01" present, as the generated splash has them.
    {"splash", "data/splash/param.ini", "\x1c"sv},
    {"tutorial_plate", "data/tutorial/tutorial.ini", {}, "\0tu_jump\n"sv},
    {"sound_wav", "data/sounds/sound_letter.wav"},
    {"sound_ogg", "data/sounds/sound_splash.ogg"},
};

// Copies the sample below `out`; a file the data set lacks is reported and skipped.
bool WriteSampleSeeds(const std::filesystem::path& out, const std::filesystem::path& program) {
  bool ok = true;
  for (const SampleSeed& seed : kSampleSeeds) {
    std::ifstream in(program / seed.file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "write_seeds: no sample file %s\n", seed.file);
      continue;
    }
    std::vector<std::uint8_t> bytes(seed.prefix.begin(), seed.prefix.end());
    bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    bytes.insert(bytes.end(), seed.suffix.begin(), seed.suffix.end());
    wexo_seeds::FolderSink sink(out, seed.target);
    sink.Add("sample_" + std::filesystem::path(seed.file).filename().string(), bytes);
    ok = ok && !sink.failed();
  }
  return ok;
}

}  // namespace

// write_seeds OUTDIR [PROGRAMDIR]: with the folder the sample data was generated into, a sample
// of its files joins the seeds.
int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: write_seeds OUTDIR [PROGRAMDIR]\n");
    return 2;
  }
  bool ok = true;
  for (const auto& [target, writer] : wexo_seeds::Writers()) {
    wexo_seeds::FolderSink sink(argv[1], target);
    writer(sink);
    ok = ok && !sink.failed();
  }
  if (argc == 3) ok = WriteSampleSeeds(argv[1], argv[2]) && ok;
  return ok ? 0 : 1;
}
