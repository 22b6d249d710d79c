// Cursors: the system set by IDC_ number, monochrome cursors from masks, the current cursor and
// the display counter. The desktop's picture of a cursor is made when it is first shown.

#include <map>
#include <memory>
#include <mutex>

#include "platform/src/host/CursorMasks.h"
#include "platform/src/host/Host.h"
#include "platform/w32/kernel.h"
#include "platform/w32/user.h"

namespace w32::user {
namespace {

// Holds either a system number or converted masks; PictureOf makes the host's picture from
// whichever is set.
struct Cursor {
  int systemId = 0;  // IDC_ number, 0 for a mask cursor
  host::SdlCursorMasks masks;
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  void* picture = nullptr;
  // The host generation that picture was made under; under another one the picture is neither
  // shown nor freed.
  std::uint64_t generation = 0;
};

struct Cursors {
  // Host calls are made with this lock held. As it is recursive, a call back into these functions
  // on the same thread doesn't deadlock.
  std::recursive_mutex lock;
  std::map<std::uintptr_t, std::unique_ptr<Cursor>> table;
  // One shared handle for each system number, so loading the same cursor twice gives equal
  // handles.
  std::map<int, std::uintptr_t> system;
  std::uintptr_t next = 0x30010;
  HCURSOR current = nullptr;
  int counter = 0;
};

Cursors& Table() {
  static Cursors* cursors = new Cursors;
  return *cursors;
}

// The accepted numbers have gaps: 32646 and 32648 pass, but 32647 doesn't, and LoadCursorA then
// fails.
bool IsSystemId(int id) {
  switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32516: case 32642: case 32643:
    case 32644: case 32645: case 32646: case 32648: case 32649: case 32650:
      return true;
    default:
      return false;
  }
}

void* PictureOf(Cursor& c) {
  const std::uint64_t generation = host::Generation();
  // The picture is kept for as long as the host generation lasts. A null result isn't kept, so
  // creation is tried again on the next use.
  if (c.picture && c.generation == generation) return c.picture;
  host::Host& h = host::Current();
  c.picture = c.systemId ? h.CreateSystemCursor(c.systemId)
                         : h.CreateMaskCursor(c.masks.data.data(), c.masks.mask.data(), c.width,
                                              c.height, c.hotX, c.hotY);
  c.generation = generation;
  return c.picture;
}

// The caller holds the lock. Combines both conditions for showing: a current cursor with a
// picture, and a counter of zero or more.
void ApplyLocked(Cursors& t) {
  void* picture = nullptr;
  if (t.current) {
    auto it = t.table.find(reinterpret_cast<std::uintptr_t>(t.current));
    if (it != t.table.end()) picture = PictureOf(*it->second);
  }
  host::Current().ShowCursorPicture(picture, picture != nullptr && t.counter >= 0);
}

}  // namespace

// Forgets the current cursor and the counter (tests).
void ResetCursorsForTests() {
  // Cursors and handles already made stay in the table, and the host isn't told of the change.
  Cursors& t = Table();
  std::lock_guard guard(t.lock);
  t.current = nullptr;
  t.counter = 0;
}

}  // namespace w32::user

namespace w32 {

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  // A name of at most 0xFFFF is a number in pointer form. A real string pointer gives id 0, which
  // isn't a system number, so loading by name fails without the string being read.
  const int id = value <= 0xFFFF ? static_cast<int>(value) : 0;
  if (instance != nullptr || !user::IsSystemId(id)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  user::Cursors& t = user::Table();
  std::lock_guard guard(t.lock);
  auto found = t.system.find(id);
  if (found != t.system.end()) return reinterpret_cast<HCURSOR>(found->second);
  auto cursor = std::make_unique<user::Cursor>();
  cursor->systemId = id;
  const std::uintptr_t handle = t.next;
  t.next += 2;
  t.table[handle] = std::move(cursor);
  t.system[id] = handle;
  return reinterpret_cast<HCURSOR>(handle);
}

HICON LoadIconA(HINSTANCE, LPCSTR) {
  // Each icon request gets the shared arrow cursor, whatever name is asked for.
  return LoadCursorA(nullptr, IDC_ARROW);
}

HCURSOR CreateCursor(HINSTANCE, int hotX, int hotY, int width, int height, const void* andMask,
                     const void* xorMask) {
  if (!andMask || !xorMask || width <= 0 || height <= 0 || width > 256 || height > 256) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto cursor = std::make_unique<user::Cursor>();
  // The masks are converted here, before the lock is taken, while the host's picture waits until
  // the cursor is first shown.
  cursor->masks = host::ConvertCursorMasks(static_cast<const std::uint8_t*>(andMask),
                                           static_cast<const std::uint8_t*>(xorMask), width,
                                           height);
  cursor->width = width;
  cursor->height = height;
  cursor->hotX = hotX;
  cursor->hotY = hotY;
  user::Cursors& t = user::Table();
  std::lock_guard guard(t.lock);
  const std::uintptr_t handle = t.next;
  t.next += 2;
  t.table[handle] = std::move(cursor);
  return reinterpret_cast<HCURSOR>(handle);
}

BOOL DestroyCursor(HCURSOR cursor) {
  user::Cursors& t = user::Table();
  std::lock_guard guard(t.lock);
  auto it = t.table.find(reinterpret_cast<std::uintptr_t>(cursor));
  if (it == t.table.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Reports success without doing anything, since other callers may hold the same shared handle.
  if (it->second->systemId) return TRUE;  // shared system cursors stay
  // The host is switched to no cursor before the picture is freed, so it isn't left showing a
  // freed one.
  if (t.current == cursor) {
    t.current = nullptr;
    user::ApplyLocked(t);
  }
  if (it->second->picture && it->second->generation == host::Generation()) {
    host::Current().FreeCursor(it->second->picture);
  }
  t.table.erase(it);
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  user::Cursors& t = user::Table();
  std::lock_guard guard(t.lock);
  HCURSOR previous = t.current;
  // An unknown handle changes nothing. Null is valid and hides the cursor until another is set.
  if (cursor && !t.table.count(reinterpret_cast<std::uintptr_t>(cursor))) return previous;
  t.current = cursor;
  user::ApplyLocked(t);
  return previous;
}

HCURSOR GetCursor() {
  user::Cursors& t = user::Table();
  std::lock_guard guard(t.lock);
  return t.current;
}

int ShowCursor(BOOL show) {
  user::Cursors& t = user::Table();
  std::lock_guard guard(t.lock);
  // Calls must balance: from 0, two hides give -2, and the cursor shows again only after two calls
  // with TRUE bring the counter back to 0.
  t.counter += show ? 1 : -1;
  user::ApplyLocked(t);
  return t.counter;
}

}  // namespace w32
