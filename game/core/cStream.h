#pragma once
// The byte stream under the tagged properties, the map reader and the collision cache: a read
// position over a caller's buffer, or a growing buffer the stream owns while it is written.
// Multi-byte values are little-endian.
//
// Every read checks the bytes left first. A read that does not fit marks the stream failed,
// moves the position to the capacity and leaves the caller's storage as it was; the failure
// sticks, so a reader checks it once at the end of a job. A failed append leaves the stream
// failed in the same way, so a writer never keeps half a record.

#include <cstdint>
#include <memory>

namespace Wexo {

class cStream {
 public:
  // Reads the caller's `length` bytes, which must outlive the stream. It neither owns nor grows
  // its data; appends fail.
  cStream(const std::uint8_t* data, std::int32_t length);
  // Writes into a buffer of `capacity` bytes that the stream owns and grows.
  explicit cStream(std::int32_t capacity);
  cStream(const cStream&) = delete;
  cStream& operator=(const cStream&) = delete;

  // Copies n bytes at the position and moves past them. With `terminate`, a NUL follows that
  // the position does not count (the next append overwrites it). Returns the new position.
  std::int32_t Append(const void* bytes, std::int32_t n, bool terminate);
  void AppendByte(std::uint8_t value);
  void AppendShort(std::int16_t value);
  void AppendInt(std::int32_t value);
  // "%f" of the value, terminated.
  void AppendFloatText(float value);

  // N little-endian bytes (1 to 4) into the low bits of `bits`. Inline: map loading reads every
  // value through here.
  template <int N>
  bool ReadLittleEndian(std::uint32_t& bits) {
    static_assert(N >= 1 && N <= 4);
    // A failed stream has no bytes left, so this one test also keeps the failure sticky.
    if (Left() < N) {
      Fail();
      return false;
    }
    const std::uint8_t* p = mData + mPosition;
    std::uint32_t value = p[0];
    if constexpr (N >= 2) value |= std::uint32_t{p[1]} << 8;
    if constexpr (N >= 3) value |= std::uint32_t{p[2]} << 16;
    if constexpr (N >= 4) value |= std::uint32_t{p[3]} << 24;
    bits = value;
    mPosition += N;
    return true;
  }
  // The NUL-terminated string at the position; the position moves past its NUL. Null, and the
  // stream failed, when no NUL lies before the end.
  const char* ReadString();
  // Moves the position n bytes on; failed when fewer are left. Inline: map loading moves past
  // every object's fixed part through here.
  bool Skip(std::int32_t n) {
    if (mFailed || n < 0 || Left() < n) {
      Fail();
      return false;
    }
    mPosition += n;
    return true;
  }
  // Places the position anywhere from 0 to the capacity; elsewhere the stream fails.
  void SetPosition(std::int32_t position);
  void Fail();

  const std::uint8_t* Data() const { return mData; }
  std::int32_t Position() const { return mPosition; }
  std::int32_t Capacity() const { return mCapacity; }
  std::int32_t Left() const { return mCapacity - mPosition; }
  bool Failed() const { return mFailed; }

 private:
  bool MakeRoom(std::int32_t n);

  const std::uint8_t* mData = nullptr;
  // Set for a writing stream: it owns its data and may reallocate it.
  std::unique_ptr<std::uint8_t[]> mOwned;
  bool mGrowable = false;
  std::int32_t mPosition = 0;
  std::int32_t mCapacity = 0;
  bool mFailed = false;
};

}  // namespace Wexo
