#pragma once
// The growable array of object pointers behind every object list of the level world. It owns
// its buffer, never the objects. Removing leaves a null entry so that a list can be changed
// while it is walked; Compact closes the gaps afterwards.

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace Wexo {

template <typename T>
class PtrArray {
 public:
  PtrArray() = default;
  PtrArray(const PtrArray&) = delete;
  PtrArray& operator=(const PtrArray&) = delete;
  PtrArray(PtrArray&& other) noexcept { *this = std::move(other); }
  PtrArray& operator=(PtrArray&& other) noexcept {
    mEntries = std::move(other.mEntries);
    mCapacity = std::exchange(other.mCapacity, 0);
    mCount = std::exchange(other.mCount, 0);
    return *this;
  }

  // Appends the object, growing a full array to capacity x 3 / 2 + 1. The new entry's index,
  // or -1 when no memory could be had.
  int Push(T* object) {
    if (mCount == mCapacity && !Reserve(static_cast<std::int64_t>(mCapacity) * 3 / 2 + 1)) return -1;
    mEntries[static_cast<std::size_t>(mCount)] = object;
    return mCount++;
  }

  // Inserts the object at `index` (0 to Count()), moving the entries from there up by one; the
  // array grows as Push grows it. The index, or -1 when no memory could be had.
  int Insert(int index, T* object) {
    if (Push(object) < 0) return -1;
    for (int i = mCount - 1; i > index; --i) mEntries[static_cast<std::size_t>(i)] = mEntries[static_cast<std::size_t>(i - 1)];
    mEntries[static_cast<std::size_t>(index)] = object;
    return index;
  }

  // Grows the buffer to `capacity` entries, keeping them; a smaller capacity changes nothing.
  bool Reserve(std::int64_t capacity) {
    if (capacity <= mCapacity) return true;
    if (capacity > INT32_MAX) return false;
    std::unique_ptr<T*[]> entries(new (std::nothrow) T*[static_cast<std::size_t>(capacity)]());
    if (!entries) return false;
    for (int i = 0; i < mCount; ++i) entries[static_cast<std::size_t>(i)] = mEntries[static_cast<std::size_t>(i)];
    mEntries = std::move(entries);
    mCapacity = static_cast<int>(capacity);
    return true;
  }

  // Clears the first entry holding the object; nothing happens when it is absent.
  void Remove(const T* object) {
    for (int i = 0; i < mCount; ++i) {
      if (mEntries[static_cast<std::size_t>(i)] == object) {
        mEntries[static_cast<std::size_t>(i)] = nullptr;
        return;
      }
    }
  }

  // Closes the gaps of removed entries, keeping the order.
  void Compact() {
    int kept = 0;
    for (int i = 0; i < mCount; ++i) {
      T* entry = mEntries[static_cast<std::size_t>(i)];
      if (entry != nullptr) mEntries[static_cast<std::size_t>(kept++)] = entry;
    }
    mCount = kept;
  }

  // Empties the array and frees its buffer.
  void Free() {
    mEntries.reset();
    mCapacity = 0;
    mCount = 0;
  }

  int Count() const { return mCount; }
  int Capacity() const { return mCapacity; }
  // Entries 0 to Count() - 1.
  T*& operator[](int index) { return mEntries[static_cast<std::size_t>(index)]; }
  T* operator[](int index) const { return mEntries[static_cast<std::size_t>(index)]; }
  T** begin() { return mEntries.get(); }
  T** end() { return mEntries.get() + mCount; }
  T* const* begin() const { return mEntries.get(); }
  T* const* end() const { return mEntries.get() + mCount; }

 private:
  std::unique_ptr<T*[]> mEntries;
  int mCapacity = 0;
  int mCount = 0;
};

}  // namespace Wexo
