// The name a failed sound is told by: a manifest whose one sound has any path (the input's bytes
// past the first, each taken as one of a few letters, dots, slashes, backslashes and a space),
// and beside it, as byte 0's low three bits say, a .wav, .ogg or .au file of that name (for a
// name without slashes). No sound loads, so the group's failure names the path (with slashes
// for backslashes), and then:
//   - nothing more where the path's last part has an extension;
//   - else the first of the three files that is there;
//   - else a note that none of them is.
// A fault is a trap.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/PathUtils.h"
#include "formats/PakFile.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzSoundTable.h"
#include "fuzz/SoundNameInput.h"
#include "platform/w32/crt.h"
#include "resources/ResourceManager.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr const char* kExtensions[] = {".wav", ".ogg", ".au"};
constexpr std::string_view kNoneThere = " (no .wav, .ogg or .au file of that name)";

// Answers with a sound manager that reads no file.
class SoundOnlyApp : public Wexo::ResourceAppLink {
 public:
  Wexo::PooledImageHandle AcquirePooledImage(const std::string&, const std::string&, bool& isNew) override {
    isNew = false;
    return Wexo::PooledImageHandle();
  }
  Wexo::Image* GetImage(const std::string&, bool) override { return nullptr; }
  Wexo::SoundManager* GetSoundManager() override { return &sounds; }
  bool IsHardwareDrawing() override { return false; }
  bool HasDisplaySurface(Wexo::MemoryImage*) override { return false; }
  void SetWantsDisplaySurface(Wexo::MemoryImage*) override {}

  wexo_fuzz::CheckingSoundManager sounds;
};

bool Opens(const std::string& path) {
  Wexo::PakFileHandle* file = Wexo::PakFileOpen(path.c_str(), "rb");
  if (file == nullptr) return false;
  Wexo::PakFileClose(file);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string path = wexo_fuzz::SoundNamePath(data + 1, size - 1);
  // The files made beside the manifest carry the name and an extension: past the file system's
  // longest name they cannot be made.
  if (path.size() + 4 > 255) return 0;
  const std::string manifest = "<ResourceManifest><Resources id=\"G\"><Sound id=\"s\" path=\"" + path +
                               "\"/></Resources></ResourceManifest>";
  const std::string manifestPath =
      wexo_fuzz::WriteInput(reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size(), "data.xml");
  wexo_fuzz::InFuzzFolder([&] {
    // Files only ever go into the fuzz folder itself.
    const bool plainName = path.find_first_of("/\\") == std::string::npos;
    for (int k = 0; k < 3; ++k) {
      if (!plainName || (data[0] & (1 << k)) == 0) continue;
      std::FILE* file = plat::fopen((wexo_fuzz::FuzzFolder() + "/" + path + kExtensions[k]).c_str(), "wb");
      if (file == nullptr) std::abort();
      std::fclose(file);
    }
    SoundOnlyApp app;
    Wexo::ResourceManager manager(&app);
    Check(manager.ParseManifestFile(manifestPath));
    Check(!manager.LoadGroup("G"));
    const std::string told = manager.GetFailureText();
    // The failure names files as they are on the disk, with slashes.
    const std::string prefix = "Failed to load sound: " + Wexo::SlashedPath(path);
    Check(told.compare(0, prefix.size(), prefix) == 0);
    const std::string rest = told.substr(prefix.size());
    const std::size_t slash = path.find_last_of("/\\");
    const bool hasExtension = path.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    Check(rest.empty() == hasExtension);
    bool before = false;  // an earlier kind is there
    for (const char* extension : kExtensions) {
      const bool there = Opens(path + extension);
      if (rest == extension) Check(there && !before);
      before = before || there;
    }
    if (rest == kNoneThere) Check(!before);
    Check(rest.empty() || rest == kNoneThere || rest == ".wav" || rest == ".ogg" || rest == ".au");
    if (plainName) {
      for (const char* extension : kExtensions) plat::remove((wexo_fuzz::FuzzFolder() + "/" + path + extension).c_str());
    }
  });
  return 0;
}
