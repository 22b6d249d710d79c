// Drives Buffer with input-made scripts. The first byte picks the script:
//   even: the rest after a 2-byte length is data for Assign, then each byte is a read step;
//   odd:  each step writes a value, and everything written is read back and compared.
// Any read of Data() beyond ByteSize() bytes, or a value that does not come back, is a fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Buffer.h"

namespace {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
  bool Empty() const { return mPos >= mSize; }
  std::uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
  std::uint16_t U16() {
    const std::uint16_t low = Byte();
    return static_cast<std::uint16_t>(low | (Byte() << 8));
  }
  std::uint32_t U32() {
    const std::uint32_t low = U16();
    return low | (static_cast<std::uint32_t>(U16()) << 16);
  }
  // A length of at most the bytes left.
  int Length(std::size_t raw) const { return static_cast<int>(raw % (Left() + 1)); }
  std::size_t Left() const { return mPos < mSize ? mSize - mPos : 0; }
  const std::uint8_t* Here() const { return mData + mPos; }
  void Skip(std::size_t n) { mPos += n < Left() ? n : Left(); }

 private:
  const std::uint8_t* mData;
  std::size_t mSize;
  std::size_t mPos = 0;
};

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Touches every byte the buffer claims to hold, so that a short Data() is caught.
void TouchData(const Wexo::Buffer& buffer) {
  const std::uint8_t* data = buffer.Data();
  Check(data != nullptr || buffer.ByteSize() == 0);
  volatile std::uint32_t sum = 0;
  for (int i = 0; i < buffer.ByteSize(); ++i) sum = sum + data[i];
}

void ReadScript(Input& in) {
  Wexo::Buffer buffer;
  // Some writes first, so that Assign can leave the write position behind or ahead of the data.
  const std::uint8_t bits = in.Byte();
  buffer.PutBits(bits, in.Byte() % 41);
  const int length = in.Length(in.U16());
  buffer.Assign(in.Here(), length);
  in.Skip(static_cast<std::size_t>(length));
  std::uint8_t bytes[300];
  while (!in.Empty()) {
    switch (in.Byte() % 12) {
      case 0: buffer.GetByte(); break;
      case 1: {
        const int count = static_cast<int>(in.Byte() % 45) - 4;
        buffer.GetBits(count, (in.Byte() & 1) != 0);
        break;
      }
      case 2: buffer.GetBool(); break;
      case 3: buffer.GetU16(); break;
      case 4: buffer.GetU32(); break;
      case 5: Check(buffer.GetString().size() <= 32767); break;
      case 6: buffer.GetBytes(bytes, static_cast<int>(in.Byte()) - 10); break;
      case 7: buffer.RewindRead(); break;
      case 8: buffer.PutByte(in.Byte()); break;
      case 9: {
        const std::uint32_t value = in.U32();
        buffer.PutBits(value, in.Byte() % 40);
        break;
      }
      case 10: {
        const int n = in.Length(in.Byte());
        buffer.Assign(in.Here(), n);
        in.Skip(static_cast<std::size_t>(n));
        break;
      }
      case 11: buffer.Reset(); break;
    }
    Check(buffer.ReadBitPosition() >= 0);
    TouchData(buffer);
  }
}

struct Written {
  int kind;
  std::uint32_t value;
  int count;
  std::string text;
};

void WriteScript(Input& in) {
  Wexo::Buffer buffer;
  std::vector<Written> written;
  while (!in.Empty() && written.size() < 4096) {
    Written w{in.Byte() % 7, 0, 0, {}};
    switch (w.kind) {
      case 0: w.value = in.Byte(); buffer.PutByte(static_cast<std::uint8_t>(w.value)); break;
      case 1:
        w.value = in.U32();
        w.count = in.Byte() % 33;
        buffer.PutBits(w.value, w.count);
        if (w.count < 32) w.value &= (1u << w.count) - 1;
        break;
      case 2: w.value = in.Byte() & 1; buffer.PutBool(w.value != 0); break;
      case 3: w.value = in.U16(); buffer.PutU16(static_cast<std::uint16_t>(w.value)); break;
      case 4: w.value = in.U32(); buffer.PutU32(w.value); break;
      case 5: {
        const std::size_t n = in.Byte() % 64;
        for (std::size_t i = 0; i < n && !in.Empty(); ++i) w.text += static_cast<char>(in.Byte());
        buffer.PutString(w.text);
        break;
      }
      case 6: {
        // A long text of one repeated byte, cut to 32,767 characters by the writer.
        const std::uint16_t n = in.U16();
        w.text.assign(n, static_cast<char>(in.Byte()));
        buffer.PutString(w.text);
        if (w.text.size() > 32767) w.text.resize(32767);
        break;
      }
    }
    written.push_back(w);
  }
  TouchData(buffer);
  Check(buffer.DataBitSize() == buffer.WriteBitPosition());
  for (const Written& w : written) {
    switch (w.kind) {
      case 0: Check(buffer.GetByte() == w.value); break;
      case 1: Check(static_cast<std::uint32_t>(buffer.GetBits(w.count, false)) == w.value); break;
      case 2: Check(buffer.GetBool() == (w.value != 0)); break;
      case 3: Check(buffer.GetU16() == w.value); break;
      case 4: Check(static_cast<std::uint32_t>(buffer.GetU32()) == w.value); break;
      case 5:
      case 6: Check(buffer.GetString() == w.text); break;
    }
  }
  Check(buffer.ReadDone());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  if ((in.Byte() & 1) == 0) {
    ReadScript(in);
  } else {
    WriteScript(in);
  }
  return 0;
}
