// The handle table: handles are numbers, checked on every use, never reused.

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/src/kernel/Handles.h"
#include "platform/w32/kernel.h"

namespace {

// Registers shared objects in the handle table, looks them up by type and closes them, checking
// that a closed or unknown handle is refused.
struct Thing : w32::detail::KernelObject {
  int value = 7;
};
// Shares the base class with Thing but is unrelated to it, so a typed look-up must tell the two
// apart.
struct OtherThing : w32::detail::KernelObject {};

TEST(Handles, StaleAndDoublyClosedHandlesAreRefused) {
  auto thing = std::make_shared<Thing>();
  const w32::HANDLE handle = w32::detail::RegisterHandle(thing);
  ASSERT_NE(handle, nullptr);
  ASSERT_NE(handle, w32::INVALID_HANDLE_VALUE);
  ASSERT_NE(w32::detail::LookupHandleAs<Thing>(handle), nullptr);
  EXPECT_EQ(w32::detail::LookupHandleAs<Thing>(handle)->value, 7);
  // The wrong kind of object is no object at all.
  EXPECT_EQ(w32::detail::LookupHandleAs<OtherThing>(handle), nullptr);

  w32::SetLastError(0);
  EXPECT_TRUE(w32::CloseHandle(handle));
  EXPECT_EQ(w32::GetLastError(), 0u);
  EXPECT_EQ(w32::detail::LookupHandle(handle), nullptr);
  // The pointers returned by the look-ups were temporaries and are gone, so the one reference left
  // is the local thing.
  EXPECT_EQ(thing.use_count(), 1) << "closing releases the table's reference";
  for (const w32::HANDLE bad : {handle, static_cast<w32::HANDLE>(nullptr), w32::INVALID_HANDLE_VALUE,
                                reinterpret_cast<w32::HANDLE>(std::uintptr_t{3})}) {
    w32::SetLastError(0);
    EXPECT_FALSE(w32::CloseHandle(bad));
    EXPECT_EQ(w32::GetLastError(), w32::ERROR_INVALID_HANDLE);
  }
}

TEST(Handles, ValuesAreNeverReused) {
  std::set<w32::HANDLE> seen;
  for (int i = 0; i < 100; ++i) {
    const w32::HANDLE handle = w32::detail::RegisterHandle(std::make_shared<Thing>());
    EXPECT_TRUE(seen.insert(handle).second);
    // Closing before the next registration frees the value at once; the set still remembers it, so
    // a repeat would fail the insert.
    EXPECT_TRUE(w32::CloseHandle(handle));
  }
}

}  // namespace
