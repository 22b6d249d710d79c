// Memory blocks and the clipboard. Blocks live in a table of their own: a handle freed twice, or
// one the clipboard owns, is refused instead of freeing memory twice.

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/src/host/Host.h"
#include "platform/src/host/MainThread.h"
#include "platform/src/host/Text.h"
#include "platform/testing/faults_host.h"
#include "platform/w32/kernel.h"
#include "platform/w32/user.h"

namespace w32::user {
namespace {

// The memory behind one handle. Once clipboardOwned is set, GlobalFree refuses the block and only
// the clipboard code erases it.
struct Block {
  std::vector<unsigned char> bytes;
  int locks = 0;
  bool clipboardOwned = false;
};

struct Blocks {
  std::mutex lock;
  std::map<std::uintptr_t, std::unique_ptr<Block>> table;
  // Handles are plain numbers, not addresses. The counter only moves forward, so a handle already
  // freed doesn't come to name a newer block.
  std::uintptr_t next = 0x40010;
  // The clipboard.
  bool open = false;
  // Set by EmptyClipboard and SetClipboardData; CloseClipboard hands text to the desktop only when
  // it is set.
  bool changed = false;
  std::map<UINT, std::uintptr_t> formats;
};

Blocks& TheBlocks() {
  // Never deleted, so the table can still be used while other statics are destroyed at exit.
  static Blocks* blocks = new Blocks;
  return *blocks;
}

// A count rather than a flag, so that FailOpenClipboard objects may overlap and opening fails
// until the last one is gone.
std::atomic<int> gFailOpen{0};

// Frees the clipboard's blocks, each once (lock held).
void DropClipboardData(Blocks& b) {
  std::set<std::uintptr_t> owned;
  for (auto& [format, block] : b.formats) owned.insert(block);
  for (std::uintptr_t block : owned) b.table.erase(block);
  b.formats.clear();
}

std::string TextOf(const Block& block, bool wide) {
  if (!wide) {
    const auto* begin = reinterpret_cast<const char*>(block.bytes.data());
    // The block need not end in a zero, so the search stops at its size.
    const std::size_t n = strnlen(begin, block.bytes.size());
    return host::Cp1252ToUtf8(std::string_view(begin, n));
  }
  std::wstring text;
  // Bytes left over after the last whole character are ignored. Each character is copied out with
  // memcpy because the bytes carry no wchar_t type.
  const std::size_t count = block.bytes.size() / sizeof(wchar_t);
  for (std::size_t i = 0; i < count; ++i) {
    wchar_t c;
    std::memcpy(&c, block.bytes.data() + i * sizeof(wchar_t), sizeof c);
    if (c == 0) break;
    text += c;
  }
  return host::WideToUtf8(text);
}

}  // namespace
}  // namespace w32::user

namespace w32 {

// The flags are ignored and the memory is zeroed for every caller. Allocation happens before the
// lock is taken, so a large block doesn't hold up other threads.
HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
  auto block = std::make_unique<user::Block>();
  try {
    block->bytes.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  user::Blocks& b = user::TheBlocks();
  std::lock_guard guard(b.lock);
  const std::uintptr_t handle = b.next;
  b.next += 4;
  b.table[handle] = std::move(block);
  return reinterpret_cast<HGLOBAL>(handle);
}

LPVOID GlobalLock(HGLOBAL handle) {
  user::Blocks& b = user::TheBlocks();
  std::lock_guard guard(b.lock);
  auto it = b.table.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == b.table.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The address stays good until the block is erased, as its bytes aren't resized after
  // GlobalAlloc.
  ++it->second->locks;
  // A block of zero bytes still gets a unique, non-null address.
  if (it->second->bytes.empty()) it->second->bytes.reserve(1);
  return it->second->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL handle) {
  user::Blocks& b = user::TheBlocks();
  std::lock_guard guard(b.lock);
  auto it = b.table.find(reinterpret_cast<std::uintptr_t>(handle));
  // Unlocking a block that has no locks also returns FALSE, but with ERROR_SUCCESS to tell it from
  // a bad handle.
  if (it == b.table.end() || it->second->locks == 0) {
    SetLastError(it == b.table.end() ? ERROR_INVALID_HANDLE : ERROR_SUCCESS);
    return FALSE;
  }
  // TRUE means still locked: two locks give TRUE on the first unlock and FALSE on the second.
  return --it->second->locks > 0 ? TRUE : FALSE;
}

// Returns null on success and the handle itself on failure.
HGLOBAL GlobalFree(HGLOBAL handle) {
  user::Blocks& b = user::TheBlocks();
  std::lock_guard guard(b.lock);
  auto it = b.table.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == b.table.end() || it->second->clipboardOwned) {
    SetLastError(ERROR_INVALID_HANDLE);
    return handle;
  }
  b.table.erase(it);
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL handle) {
  user::Blocks& b = user::TheBlocks();
  std::lock_guard guard(b.lock);
  auto it = b.table.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == b.table.end() ? 0 : it->second->bytes.size();
}

BOOL OpenClipboard(HWND) {
  user::Blocks& b = user::TheBlocks();
  std::lock_guard guard(b.lock);
  if (user::gFailOpen.load() > 0 || b.open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  b.open = true;
  b.changed = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  user::Blocks& b = user::TheBlocks();
  std::lock_guard guard(b.lock);
  if (!b.open) return FALSE;
  user::DropClipboardData(b);
  b.changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  user::Blocks& b = user::TheBlocks();
  std::lock_guard guard(b.lock);
  auto it = b.table.find(reinterpret_cast<std::uintptr_t>(data));
  if (!b.open || it == b.table.end()) {
    SetLastError(b.open ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const auto key = reinterpret_cast<std::uintptr_t>(data);
  auto old = b.formats.find(format);
  // The replaced block is freed unless another format still uses it. If block A serves both text
  // formats and B replaces it in one, A stays until the other is replaced too. Erasing it leaves
  // the iterator to the new block valid, since the two keys differ.
  if (old != b.formats.end() && old->second != key) {
    const std::uintptr_t replaced = old->second;
    b.formats.erase(old);
    bool stillUsed = false;
    for (auto& [f, block] : b.formats) stillUsed = stillUsed || block == replaced;
    if (!stillUsed) b.table.erase(replaced);
  }
  // From here the clipboard owns the block and the caller must not free it.
  it->second->clipboardOwned = true;
  b.formats[format] = key;
  b.changed = true;
  return data;
}

BOOL CloseClipboard() {
  std::string text;
  bool publish = false;
  {
    user::Blocks& b = user::TheBlocks();
    std::lock_guard guard(b.lock);
    if (!b.open) return FALSE;
    b.open = false;
    if (b.changed) {
      auto narrow = b.formats.find(CF_TEXT);
      auto wide = b.formats.find(CF_UNICODETEXT);
      // Narrow text wins when both formats are present. The look-up by at() holds because owned
      // blocks leave the table only together with their format entries.
      if (narrow != b.formats.end()) {
        text = user::TextOf(*b.table.at(narrow->second), false);
        publish = true;
      } else if (wide != b.formats.end()) {
        text = user::TextOf(*b.table.at(wide->second), true);
        publish = true;
      }
    }
  }
  // Runs after the lock is released, so the main thread can't block on it here. The text is
  // captured by reference and must outlive the call.
  if (publish) host::RunOnMainThread([&] { host::Current().SetClipboardText(text); });
  return TRUE;
}

}  // namespace w32

namespace w32::testing {

FailOpenClipboard::FailOpenClipboard() { ++user::gFailOpen; }
FailOpenClipboard::~FailOpenClipboard() { --user::gFailOpen; }

}  // namespace w32::testing

namespace w32::user {

void ResetClipboardForTests() {
  Blocks& b = TheBlocks();
  std::lock_guard guard(b.lock);
  // The handle counter is kept, so handles from an earlier test don't match new blocks.
  DropClipboardData(b);
  b.open = false;
  b.changed = false;
}

}  // namespace w32::user
