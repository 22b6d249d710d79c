// Writes the sample data of the program into its folder:
//   samplegen OUTPUT_FOLDER LAYOUT_DESCRIPTION [OGG_SOUNDS]
// "data\resources.dtm" compiled from the layout description; "data/data.xml" with its "Loading"
// group (the eight fonts, rendered into image fonts) and its "Game" group (every named sound, a
// short generated sound each, as WAV unless OGG_SOUNDS, comma-separated lower-case file names,
// says the build writes it as Ogg); the positional sound table; the splash screen's backdrop;
// the hero's animations and sounds.
// Only files whose bytes changed are written, each whole or not at all; the player's own files
// are never touched.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "resources/ResourceBinding.h"
#include "game/screens/layout/LayoutCheck.h"
#include "tools/makelayout/LayoutText.h"
#include "tools/makelayout/LayoutWriter.h"
#include "tools/samplegen/EnemyKindsData.h"
#include "tools/samplegen/Landscapes.h"
#include "tools/samplegen/LevelCourses.h"
#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SampleData.h"
#include "tools/samplegen/SampleFiles.h"
#include "tools/samplegen/SampleFonts.h"
#include "tools/samplegen/SampleSounds.h"

namespace {

using samplegen::Bytes;
using samplegen::WriteIfChanged;

// Every part writes its files whole, and only when their bytes changed.
const samplegen::Writer kWrite = [](const std::string& path, const Bytes& bytes) {
  return WriteIfChanged(path, bytes);
};


bool WriteLayout(const std::string& folder, const char* description) {
  std::unique_ptr<std::uint8_t[]> data;
  std::int32_t length = 0;
  if (!Wexo::ReadWholeFileBytes(description, data, length)) {
    std::fprintf(stderr, "samplegen: cannot read %s\n", description);
    return false;
  }
  const std::string text(reinterpret_cast<const char*>(data.get()),
                         static_cast<std::size_t>(length));
  Wexo::LayoutWriter writer;
  Wexo::LayoutBytes built;
  std::string error;
  if (!Wexo::ParseLayoutText(text, writer, &error) ||
      !AddSampleTables(writer, folder, kWrite) ||
      !writer.Build(built, &error)) {
    std::fprintf(stderr, "samplegen: %s: %s\n", description, error.c_str());
    return false;
  }
  // The game reads the whole file at its start and refuses one it finds damaged: a description
  // that builds such a file stops the build here, not the game's first run.
  if (const std::string fault = Wexo::CheckLayoutFileBytes(built.bytes.data(), built.bytes.size());
      !fault.empty()) {
    std::fprintf(stderr, "samplegen: %s: the layout file it builds %s\n", description, fault.c_str());
    return false;
  }
  return WriteIfChanged(folder + "/data/resources.dtm", built.bytes);
}

// The splash screen's backdrop: a vertical blend from night blue to dusk violet.
Bytes SplashPicture(int width, int height) {
  samplegen::Picture picture(width, height);
  picture.VerticalGradient(0xFF141E5Au, 0xFF6E3296u);
  return picture.Tga();
}

bool WriteManifestAndSounds(const std::string& folder, const std::set<std::string>& oggSounds) {
  std::string xml = "<?xml version=\"1.0\"?>\n<ResourceManifest>\n  <Resources id=\"Loading\">\n";
  if (!samplegen::WriteSampleFonts(folder, xml)) return false;
  xml += "  </Resources>\n  <Resources id=\"Game\">\n";
  const bool ok = samplegen::WriteSampleSounds(folder, oggSounds, xml);
  xml += "  </Resources>\n</ResourceManifest>\n";
  return WriteIfChanged(folder + "/data/data.xml", xml) && ok;
}

// "a,b,c" into its names.
std::set<std::string> SplitNames(const char* text) {
  std::set<std::string> names;
  std::string name;
  for (const char* p = text;; ++p) {
    if (*p == ',' || *p == '\0') {
      if (!name.empty()) names.insert(name);
      name.clear();
      if (*p == '\0') break;
    } else {
      name += *p;
    }
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  // "--solutions DIR" at the end: where the levels' solutions go (beside the build, not into
  // the program's data).
  if (argc >= 5 && std::string(argv[argc - 2]) == "--solutions") {
    samplegen::SetSolutionFolder(argv[argc - 1]);
    argc -= 2;
  }
  if (argc != 3 && argc != 4) {
    std::fputs("usage: samplegen OUTPUT_FOLDER LAYOUT_DESCRIPTION [OGG_SOUNDS] [--solutions DIR]\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  Wexo::MakeDirectories(folder + "/data/");
  samplegen::SetOutputFolder(folder);
  const samplegen::Writer& write = kWrite;
  const std::set<std::string> oggSounds = SplitNames(argc == 4 ? argv[3] : "");
  const bool ok = WriteLayout(folder, argv[2]) && WriteManifestAndSounds(folder, oggSounds) &&
                  WriteIfChanged(folder + "/data/splash.tga", SplashPicture(800, 600)) &&
                  samplegen::WriteHeroData(folder) && WriteBonusData(folder, write) &&
                  samplegen::WriteEnemyData(folder) &&
                  WriteWorldMapData(folder, write) && WriteStoryData(folder, write) &&
                  WriteLevelPlayData(folder, write) &&
                  samplegen::WriteEnemyKindsData(folder) && WriteSurfacesData(folder, write) &&
                  WriteHoldablesData(folder, write) && samplegen::WriteHazardPictures(folder, write) &&
                  samplegen::WriteEffectPictures(folder, write) &&
                  samplegen::WriteLandscapePictures(folder, write) && WriteLevelData(folder, write) &&
                  samplegen::FinishOwnedFiles();
  if (samplegen::WrittenCount() > 0) {
    std::printf("samplegen: %d file(s) written under %s\n", samplegen::WrittenCount(), argv[1]);
  }
  return ok ? 0 : 1;
}
