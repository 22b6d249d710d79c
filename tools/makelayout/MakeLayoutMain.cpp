// Command line of the layout writer:
//   makelayout DESCRIPTION OUTPUT   compiles the text form into a layout file
//   makelayout --dump FILE          prints a layout file in the text form

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/FileUtils.h"
#include "tools/makelayout/LayoutText.h"
#include "tools/makelayout/LayoutWriter.h"

namespace {

void PrintUsage() {
  std::fputs(
      "usage: makelayout DESCRIPTION OUTPUT\n"
      "       makelayout --dump FILE\n"
      "Compiles a layout description into a layout file, written whole or not at all, or\n"
      "prints a layout file as a description.\n",
      stderr);
}

// Reports a failed read itself, so main only has to return 1.
bool ReadAll(const char* path, std::unique_ptr<std::uint8_t[]>& data, std::int32_t& length) {
  if (Wexo::ReadWholeFileBytes(path, data, length)) return true;
  std::fprintf(stderr, "makelayout: cannot read %s\n", path);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit status 2 means a wrong argument count, 1 a failed read, parse or write.
  if (argc != 3) {
    PrintUsage();
    return 2;
  }
  std::unique_ptr<std::uint8_t[]> data;
  std::int32_t length = 0;
  if (std::string(argv[1]) == "--dump") {
    if (!ReadAll(argv[2], data, length)) return 1;
    std::string text = Wexo::DumpLayoutText(data.get(), static_cast<std::size_t>(length));
    // The text goes to stdout and messages to stderr, so the output can be redirected into a
    // description file.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (!ReadAll(argv[1], data, length)) return 1;
  std::string text(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length));
  Wexo::LayoutWriter writer;
  std::string error;
  // The output is written only after the whole description has parsed, so a bad one leaves an
  // existing file as it was. Both steps share the error string, and the message names the
  // description even when the write failed.
  if (!Wexo::ParseLayoutText(text, writer, &error) || !writer.WriteFile(argv[2], &error)) {
    std::fprintf(stderr, "makelayout: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
