// Writes the first data the program needs into its folder:
//   samplegen OUTPUT_FOLDER LAYOUT_DESCRIPTION
// "data\resources.dtm" compiled from the layout description, "data/data.xml" with its "Loading"
// group (the eight fonts, as system fonts) and its "Game" group (every named sound, a short tone
// each), and the splash screen's backdrop. Only files whose bytes changed are written, each
// whole or not at all; the player's own files are never touched.

#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "base/FileUtils.h"
#include "resources/ResourceBinding.h"
#include "tools/makelayout/LayoutText.h"
#include "tools/makelayout/LayoutWriter.h"
#include "tools/samplegen/EnemyData.h"
#include "tools/samplegen/SampleFiles.h"
#include "tools/wavewriter/WaveWriter.h"

bool WriteBonusData(const std::string& folder,
                    const std::function<bool(const std::string&, const std::vector<std::uint8_t>&)>& write);
bool WriteHoldablesData(const std::string& folder,
                        const std::function<bool(const std::string&, const std::vector<std::uint8_t>&)>& write);

namespace {

using samplegen::Bytes;
using samplegen::WriteIfChanged;

// Counts the files written, for the one line the build shows.
int gWritten = 0;

}  // namespace

namespace samplegen {

bool WriteIfChanged(const std::string& path, const Bytes& bytes) {
  std::unique_ptr<std::uint8_t[]> old;
  std::int32_t length = 0;
  if (Wexo::ReadWholeFileBytes(path.c_str(), old, length) &&
      static_cast<std::size_t>(length) == bytes.size() &&
      (bytes.empty() || std::memcmp(old.get(), bytes.data(), bytes.size()) == 0)) {
    return true;
  }
  if (!Wexo::WriteWholeFile(path, bytes)) {
    std::fprintf(stderr, "samplegen: cannot write %s\n", path.c_str());
    return false;
  }
  ++gWritten;
  return true;
}

bool WriteIfChanged(const std::string& path, const std::string& text) {
  return WriteIfChanged(path, Bytes(text.begin(), text.end()));
}

Bytes TgaPicture(int width, int height, const std::function<Pixel(int, int)>& pixel) {
  Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
               static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
               static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8),
               32, 0x28};
  out.reserve(out.size() + static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Pixel p = pixel(x, y);
      out.insert(out.end(), {p.blue, p.green, p.red, p.alpha});
    }
  }
  return out;
}

}  // namespace samplegen

namespace {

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
  if (!Wexo::ParseLayoutText(text, writer, &error) || !writer.Build(built, &error)) {
    std::fprintf(stderr, "samplegen: %s: %s\n", description, error.c_str());
    return false;
  }
  return WriteIfChanged(folder + "/data/resources.dtm", built.bytes);
}

// The splash screen's backdrop: a vertical blend from night blue to dusk violet.
Bytes SplashPicture(int width, int height) {
  return samplegen::TgaPicture(width, height, [height](int, int y) {
    const int t = y * 255 / (height - 1);
    return samplegen::Pixel{static_cast<std::uint8_t>(20 + t * 90 / 255), static_cast<std::uint8_t>(30 + t * 20 / 255),
                            static_cast<std::uint8_t>(90 + t * 60 / 255), 255};
  });
}

// The sound files are named after their resources, in lower case; the manifest names them
// without the extension, which the sound manager adds as it looks for each kind of file.
std::string SoundFileName(const char* resourceName) {
  std::string name = resourceName;
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

bool WriteManifestAndSounds(const std::string& folder) {
  std::string xml = "<?xml version=\"1.0\"?>\n<ResourceManifest>\n  <Resources id=\"Loading\">\n";
  for (int id = 0; id < Wexo::kResourceFontCount; ++id) {
    xml += std::string("    <Font id=\"") + Wexo::ResourceIdName(id) +
           "\" path=\"!sys:Liberation Sans\" size=\"" + std::to_string(12 + 2 * (id % 3)) +
           "\"/>\n";
  }
  xml += "  </Resources>\n  <Resources id=\"Game\">\n";
  Wexo::MakeDirectories(folder + "/data/sounds/");
  bool ok = true;
  for (int id = Wexo::kResourceFontCount; id < Wexo::kResourceIdCount; ++id) {
    const std::string file = SoundFileName(Wexo::ResourceIdName(id));
    xml += std::string("    <Sound id=\"") + Wexo::ResourceIdName(id) + "\" path=\"data/sounds/" +
           file + "\"/>\n";
    // A short tone of its own pitch for each sound, on a scale so neighbours differ.
    const double frequency = 330.0 * std::pow(2.0, (id % 24) / 12.0);
    ok = WriteIfChanged(folder + "/data/sounds/" + file + ".wav",
                        Wexo::MakeToneWave(22050, 80, frequency, 0.3)) && ok;
  }
  xml += "  </Resources>\n</ResourceManifest>\n";
  return WriteIfChanged(folder + "/data/data.xml", xml) && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: samplegen OUTPUT_FOLDER LAYOUT_DESCRIPTION\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  Wexo::MakeDirectories(folder + "/data/");
  const auto writeFile = [](const std::string& path, const Bytes& bytes) {
    Wexo::MakeDirectories(path.substr(0, path.rfind('/') + 1));
    return WriteIfChanged(path, bytes);
  };
  const bool ok = WriteLayout(folder, argv[2]) && WriteManifestAndSounds(folder) &&
                  WriteIfChanged(folder + "/data/splash.tga", SplashPicture(800, 600)) &&
                  WriteBonusData(folder, writeFile) && samplegen::WriteEnemyData(folder) &&
                  WriteHoldablesData(folder, writeFile);
  if (gWritten > 0) std::printf("samplegen: %d file(s) written under %s\n", gWritten, argv[1]);
  return ok ? 0 : 1;
}
