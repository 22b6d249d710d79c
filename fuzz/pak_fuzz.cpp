// Mounts the input as a pack in an object of its own, then opens, seeks and reads every entry
// and walks a search over the first 256 of them. The object unmaps the pack when it is destroyed.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "formats/PakInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = wexo_fuzz::WriteInput(data, size, "fuzz.pak");
  Wexo::PakInterface pak;
  if (!pak.MountPak(name)) return 0;
  std::vector<char> buffer(4096);
  for (const std::string& key : pak.EntryKeys()) {
    Wexo::PakFileHandle* handle = pak.OpenFile(key.c_str(), "rb");
    if (handle == nullptr) continue;
    pak.Seek(handle, 0, SEEK_END);
    const int size = pak.Tell(handle);
    pak.Seek(handle, size / 2, SEEK_SET);
    pak.Read(buffer.data(), 3, 1000, handle);
    pak.Seek(handle, -7, SEEK_CUR);
    pak.UngetChar('x', handle);
    while (pak.GetChar(handle) != EOF) {
    }
    pak.Seek(handle, 0, SEEK_SET);
    while (pak.GetLine(buffer.data(), 64, handle) != nullptr) {
    }
    pak.AtEnd(handle);
    pak.CloseFile(handle);
  }
  w32::WIN32_FIND_DATAA found{};
  w32::HANDLE search = pak.FindFirst("*", &found);
  if (search != w32::INVALID_HANDLE_VALUE) {
    // A search steps entry by entry, each step as the one before; the first few hundred cover
    // what all of them do, and a pack of thousands of tiny entries took most of the run.
    for (int i = 0; i < 256 && pak.FindNext(search, &found); ++i) {
    }
    pak.EndFind(search);
  }
  return 0;
}
