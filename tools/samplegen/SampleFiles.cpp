/*
 * Compares each output with what already lies on disk and writes only the differences, while
 * recording every path under the output folder as owned. SetOutputFolder has to come first, since
 * ownership is judged against its folder, and FinishOwnedFiles last, since it deletes whatever the
 * previous run's list names and this run has not recorded by then. One counter covers both writes
 * and deletions.
 */
#include "tools/samplegen/SampleFiles.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <memory>

#include "base/AtomicFile.h"
#include "base/FileUtils.h"
#include "tools/imagewriter/TgaWriter.h"

namespace samplegen {

namespace {

int gWritten = 0;
std::string gFolder;
std::set<std::string> gOwned;  // relative to gFolder, '/' separated

// Only plain relative paths inside the folder are ever deleted.
bool SafeRelative(const std::string& path) {
  // The ".." test is a plain substring search, so a name such as "a..b" is refused too.
  return !path.empty() && path[0] != '/' && path.find('\\') == std::string::npos &&
         path.find("..") == std::string::npos;
}

}  // namespace

void SetOutputFolder(const std::string& folder) {
  gFolder = folder;
  gOwned.clear();
}

bool WriteIfChanged(const std::string& path, const Bytes& bytes) {
  // Comparing one character past the folder's name includes the slash: with "out",
  // "out/data/a.tga" is owned as "data/a.tga", while "out2/a.tga" is not.
  if (!gFolder.empty() && path.compare(0, gFolder.size() + 1, gFolder + "/") == 0) {
    // Recorded before the comparison, so an unchanged file stays owned and survives the clean-up.
    gOwned.insert(path.substr(gFolder.size() + 1));
  }
  std::unique_ptr<std::uint8_t[]> old;
  std::int32_t length = 0;
  if (Wexo::ReadWholeFileBytes(path.c_str(), old, length) &&
      static_cast<std::size_t>(length) == bytes.size() &&
      (bytes.empty() || std::memcmp(old.get(), bytes.data(), bytes.size()) == 0)) {
    return true;
  }
  Wexo::MakeDirectories(path.substr(0, path.rfind('/') + 1));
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

int WrittenCount() { return gWritten; }

Bytes TgaPicture(int width, int height, const std::function<Pixel(int, int)>& pixel) {
  std::vector<std::uint32_t> argb;
  argb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Pixel p = pixel(x, y);
      // Packed as 0xAARRGGBB: red 20, green 30, blue 90 at alpha 255 gives 0xFF141E5A.
      argb.push_back(static_cast<std::uint32_t>(p.alpha) << 24 |
                     static_cast<std::uint32_t>(p.red) << 16 |
                     static_cast<std::uint32_t>(p.green) << 8 | p.blue);
    }
  }
  return Wexo::EncodeTga32(width, height, argb);
}

Bytes EncodeThroughFile(const std::function<bool(const std::string&)>& writeFile) {
  // The scratch file bypasses WriteIfChanged, so it is neither counted nor owned.
  const std::string path = gFolder + "/data/samplegen_scratch.tmp";
  Bytes bytes;
  if (writeFile(path)) {
    std::unique_ptr<std::uint8_t[]> data;
    std::int32_t length = 0;
    if (Wexo::ReadWholeFileBytes(path.c_str(), data, length) && length > 0) {
      bytes.assign(data.get(), data.get() + length);
    }
  }
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return bytes;
}

bool FinishOwnedFiles() {
  const std::string listPath = gFolder + "/" + kOwnedList;
  std::unique_ptr<std::uint8_t[]> old;
  std::int32_t length = 0;
  if (Wexo::ReadWholeFileBytes(listPath.c_str(), old, length) && length > 0) {
    const std::string text(reinterpret_cast<const char*>(old.get()),
                           static_cast<std::size_t>(length));
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string entry = text.substr(start, end - start);
      // Without a final newline, end is the text's size, so start passes it and the loop stops.
      start = end + 1;
      if (gOwned.count(entry) != 0 || !SafeRelative(entry)) continue;
      std::error_code ignored;
      if (std::filesystem::remove(gFolder + "/" + entry, ignored)) ++gWritten;
    }
  }
  std::string list;
  // The set iterates in sorted order, so the same files give the same list bytes whatever order
  // they were written in.
  for (const std::string& entry : gOwned) list += entry + "\n";
  // The list is not a file of the data: written directly, it never lists itself.
  const auto before = gOwned;
  const bool ok = WriteIfChanged(listPath, list);
  gOwned = before;
  return ok;
}

}  // namespace samplegen
