// Command line of the pack writer: pakwriter FOLDER OUTPUT

#include <cstdio>
#include <string>
#include <vector>

#include "formats/PakWriter.h"

namespace {

void PrintUsage() {
  std::fputs(
      "usage: pakwriter FOLDER OUTPUT\n"
      "Packs every file below FOLDER into the pack OUTPUT. Entries are named relative to\n"
      "FOLDER with '\\' separators and stored in byte order of their names, each with its\n"
      "modification time. Symbolic links are followed; a folder reached twice is packed\n"
      "once, and a link that leads nowhere is skipped with a warning. The output is written\n"
      "whole or not at all.\n"
      "Note: TGA images are always read from the disk, never from a pack; keep them out of\n"
      "the pack and beside it in the data folder.\n",
      stderr);
}

}  // namespace

// argc counts the program's name, so the two arguments make 3. Warnings alone leave the exit code
// at 0.
int main(int argc, char** argv) {
  if (argc != 3) {
    PrintUsage();
    return 2;
  }
  std::vector<Wexo::PakWriterEntry> entries;
  std::string error;
  std::vector<std::string> warnings;
  const bool listed = Wexo::CollectPakFolder(argv[1], entries, &error, &warnings);
  // Printed before the result is tested, so the warnings gathered also appear when the listing
  // fails.
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "pakwriter: warning: %s\n", warning.c_str());
  }
  // The short circuit keeps a failed listing from being packed, and error then holds the message
  // of the step that failed.
  if (!listed || !Wexo::WritePakFile(argv[2], entries, &error)) {
    std::fprintf(stderr, "pakwriter: %s\n", error.c_str());
    return 1;
  }
  // The count goes to stdout while warnings and errors go to stderr, so the two can be redirected
  // apart.
  std::printf("%zu entries written to %s\n", entries.size(), argv[2]);
  return 0;
}
