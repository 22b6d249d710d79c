// "record.dat" of any bytes: the whole records are read, the last partial one ignored, and the
// table empties again.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzFiles.h"
#include "game/player/RecordFile.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Wexo;
  wexo_fuzz::WriteInput(data, size, kRecordFileName);
  wexo_fuzz::InFuzzFolder([&] {
    Check(LoadRecords() == (size > 0));
    Check(RecordCount() == size / kRecordEntrySize);
    for (std::size_t i = 0; i < RecordCount(); ++i) {
      Check(std::memcmp(RecordAt(i)->bytes, data + i * kRecordEntrySize, kRecordEntrySize) == 0);
    }
    Check(RecordAt(RecordCount()) == nullptr);
    ClearRecords();
    Check(RecordCount() == 0);
  });
  return 0;
}
