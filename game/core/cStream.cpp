/*
 * Moves bytes between a position and a buffer that is either the caller's, for reading, or the
 * stream's own. Each typed append only builds its bytes and hands them to Append, which has
 * MakeRoom secure the space before it copies. Failure is sticky: Fail puts the position on the
 * capacity, so nothing is left to read, and MakeRoom and SetPosition refuse from then on.
 */
#include "game/core/cStream.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace Wexo {

cStream::cStream(const std::uint8_t* data, std::int32_t length)
    : mData(data), mCapacity(data != nullptr && length > 0 ? length : 0) {}

cStream::cStream(std::int32_t capacity) : mGrowable(true) {
  if (capacity < 0) capacity = 0;
  // When the allocation fails, capacity and position both stay 0, so the failed stream has nothing
  // left to read.
  mOwned.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(capacity)]);
  if (!mOwned) {
    mFailed = true;
    return;
  }
  mData = mOwned.get();
  mCapacity = capacity;
}

void cStream::Fail() {
  mFailed = true;
  mPosition = mCapacity;
}

bool cStream::MakeRoom(std::int32_t n) {
  if (mFailed || !mGrowable || n < 0) {
    Fail();
    return false;
  }
  // Summed in 64 bits, so a position near the 32-bit limit cannot overflow before the INT32_MAX
  // test below.
  const std::int64_t end = std::int64_t{mPosition} + n;
  // The end itself must stay inside: a terminated append stores its NUL there.
  if (end < mCapacity) return true;
  // Half as much again as the end needs, and at least one byte past it: an end of 100 gives 150,
  // while an end of 1 gives 1 and is raised to 2.
  std::int64_t grown = end * 3 / 2;
  if (grown < end + 1) grown = end + 1;
  if (grown > INT32_MAX) {
    Fail();
    return false;
  }
  std::unique_ptr<std::uint8_t[]> bigger(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(grown)]);
  if (!bigger) {
    Fail();
    return false;
  }
  // The whole old buffer is copied, not just the part before the position, because SetPosition may
  // have moved back over bytes already written.
  if (mCapacity > 0) std::memcpy(bigger.get(), mOwned.get(), static_cast<std::size_t>(mCapacity));
  mOwned = std::move(bigger);
  mData = mOwned.get();
  mCapacity = static_cast<std::int32_t>(grown);
  return true;
}

std::int32_t cStream::Append(const void* bytes, std::int32_t n, bool terminate) {
  if ((bytes == nullptr && n != 0) || !MakeRoom(n)) {
    Fail();
    return mPosition;
  }
  if (n > 0) std::memcpy(mOwned.get() + mPosition, bytes, static_cast<std::size_t>(n));
  mPosition += n;
  if (terminate) mOwned[static_cast<std::size_t>(mPosition)] = 0;
  return mPosition;
}

void cStream::AppendByte(std::uint8_t value) { Append(&value, 1, false); }

void cStream::AppendShort(std::int16_t value) {
  // Going through unsigned makes negative values split predictably: -2 becomes 0xFFFE and is
  // stored as FE FF.
  const auto bits = static_cast<std::uint16_t>(value);
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8)};
  Append(bytes, 2, false);
}

void cStream::AppendInt(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                 static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
  Append(bytes, 4, false);
}

void cStream::AppendFloatText(float value) {
  // "%f" of the largest float takes 47 characters.
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  if (length < 0 || length >= static_cast<int>(sizeof text)) {
    Fail();
    return;
  }
  // 1.5 is stored as "1.500000": the position moves on by 8 and the NUL sits in the ninth byte.
  Append(text, length, true);
}

const char* cStream::ReadString() {
  if (mFailed || Left() <= 0) {
    Fail();
    return nullptr;
  }
  const void* nul = std::memchr(mData + mPosition, 0, static_cast<std::size_t>(Left()));
  if (nul == nullptr) {
    Fail();
    return nullptr;
  }
  // The result points into the stream's buffer, so it is valid only as long as that buffer is.
  const char* text = reinterpret_cast<const char*>(mData + mPosition);
  mPosition = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(nul) - mData) + 1;
  return text;
}

void cStream::SetPosition(std::int32_t position) {
  if (mFailed || position < 0 || position > mCapacity) {
    Fail();
    return;
  }
  mPosition = position;
}

}  // namespace Wexo
