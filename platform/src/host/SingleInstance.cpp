/*
 * Lets a process learn through CreateMutexA whether another one already holds a name, and lets the
 * later one send registered messages to the holder. A name maps to a lock file and a socket in one
 * folder: whoever gets the flock binds the socket, the others keep its path to send to.
 * BroadcastToInstanceOwners packs a message into a datagram for those paths, and
 * ServiceInstanceSocket in the owner turns it into posts to its top-level windows. The registry
 * lists the mutexes for both sides through weak references, so it keeps none of them alive.
 */
#include "platform/src/host/SingleInstance.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/src/kernel/Handles.h"
#include "platform/src/user/UserState.h"
#include "platform/testing/faults_host.h"
#include "platform/w32/kernel.h"
#include "platform/w32/sync.h"

namespace w32::host {
namespace {

constexpr unsigned char kMagic[4] = {'W', 'X', 'N', '1'};
// Datagram layout: 4 bytes of magic, wParam at offset 4, lParam at 12, then from offset 20 the
// name without a terminator, its length being what is left of the datagram.
constexpr std::size_t kHeader = 4 + 8 + 8;
constexpr std::size_t kMaxName = 255;

// Owned sockets in this process: the pump looks at the sockets only when there is one.
std::atomic<int> gOwnedSockets{0};

// The lock files held, for a forked child to close: the lock is this process's alone, so a
// child (a message box) left behind by its end never keeps a later start out.
constexpr int kTrackedLocks = 16;
// Static storage starts the slots at 0, which is a valid descriptor, so TrackLock sets them to -1
// before it registers the fork hook that closes them.
std::atomic<int> gLockFds[kTrackedLocks];
static_assert(std::atomic<int>::is_always_lock_free);

void CloseLocksInChild() {
  for (auto& fd : gLockFds) {
    const int held = fd.load();
    if (held >= 0) close(held);
  }
}

void TrackLock(int fd) {
  static std::once_flag once;
  std::call_once(once, [] {
    for (auto& slot : gLockFds) slot.store(-1);
    pthread_atfork(nullptr, nullptr, &CloseLocksInChild);
  });
  for (auto& slot : gLockFds) {
    int expected = -1;
    if (slot.compare_exchange_strong(expected, fd)) return;
  }
}

void UntrackLock(int fd) {
  for (auto& slot : gLockFds) {
    int expected = fd;
    if (slot.compare_exchange_strong(expected, -1)) return;
  }
}

class NamedMutex final : public detail::KernelObject {
 public:
  ~NamedMutex() override {
    if (socketFd >= 0) {
      close(socketFd);
      // The socket file goes while the lock is still held: once the lock is released a new owner
      // may bind the same path, and the unlink would remove its file instead.
      unlink(socketPath.c_str());
      gOwnedSockets.fetch_sub(1);
    }
    if (lockFd >= 0) {
      // Before the close, since the number may be reused at once and a forked child would then
      // close an unrelated descriptor.
      UntrackLock(lockFd);
      close(lockFd);  // releases the lock
    }
  }
  int lockFd = -1;
  int socketFd = -1;
  bool owner = false;
  std::string socketPath;
};

class LocalMutex final : public detail::KernelObject {};

struct Registry {
  std::mutex lock;
  std::vector<std::weak_ptr<NamedMutex>> mutexes;
  std::string folderOverride;
};

Registry& Instances() {
  static Registry* registry = new Registry;
  return *registry;
}

std::string Folder() {
  {
    Registry& r = Instances();
    std::lock_guard guard(r.lock);
    if (!r.folderOverride.empty()) return r.folderOverride;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
    return runtime;
  }
  const std::string folder = "/tmp/wexo-" + std::to_string(getuid());
  // The result is ignored because the folder may exist already; the lstat below decides, and it
  // refuses a symbolic link even if that leads to a directory.
  mkdir(folder.c_str(), 0700);
  // Only a folder of our own that nobody else may enter is used.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
      (st.st_mode & 077) != 0) {
    return std::string();
  }
  return folder;
}

// 64-bit FNV-1a. The value becomes part of a file name, so processes that are to meet under a name
// must compute it alike.
std::uint64_t Hash(const std::string& text) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

void PutLe64(unsigned char* out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t GetLe64(const unsigned char* in) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  return value;
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  // Leaves room for the terminator: with Linux's 108-byte sun_path a path of 107 characters fits
  // and one of 108 is refused.
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

int OpenOwnerSocket(const std::string& path) {
  sockaddr_un address{};
  if (!FillAddress(path, &address)) return -1;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A socket file left by a dead owner is stale: we hold the lock now.
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  chmod(path.c_str(), 0600);
  return fd;
}

}  // namespace

std::string InstanceFileName(const std::string& folder, const std::string& name,
                             const std::string& suffix) {
  std::string safe = name;
  for (char& c : safe) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || b < 0x20 || b == 0x7F) c = '_';
  }
  if (safe.empty() || safe == "." || safe == "..") safe = std::string(std::max<std::size_t>(1, safe.size()), '_');
  // Lock and socket share the stem; the socket's ".sock" decides whether it fits.
  const std::size_t limit = sizeof(sockaddr_un{}.sun_path) - 1;
  // Counts the slash and a five-character suffix. With a limit of 107 and a 14-character folder, a
  // name of 87 characters is kept (14 + 1 + 87 + 5 = 107) and one of 88 becomes "h" and 16 hex
  // digits.
  if (folder.size() + 1 + safe.size() + 5 > limit) {
    char hashed[24];
    std::snprintf(hashed, sizeof hashed, "h%016llx", static_cast<unsigned long long>(Hash(name)));
    safe = hashed;
  }
  return safe + suffix;
}

bool ParseInstanceDatagram(const unsigned char* bytes, std::size_t size, std::string* name,
                           WPARAM* wParam, LPARAM* lParam) {
  if (!bytes || size <= kHeader || size > kHeader + kMaxName) return false;
  if (std::memcmp(bytes, kMagic, 4) != 0) return false;
  std::string text(reinterpret_cast<const char*>(bytes + kHeader), size - kHeader);
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  *name = text;
  *wParam = static_cast<WPARAM>(GetLe64(bytes + 4));
  *lParam = static_cast<LPARAM>(GetLe64(bytes + 12));
  return true;
}

void BroadcastToInstanceOwners(const std::string& name, WPARAM wParam, LPARAM lParam) {
  if (name.empty() || name.size() > kMaxName) return;
  std::vector<std::string> targets;
  {
    Registry& r = Instances();
    std::lock_guard guard(r.lock);
    for (auto& weak : r.mutexes) {
      auto m = weak.lock();
      if (m && !m->owner && !m->socketPath.empty()) targets.push_back(m->socketPath);
    }
  }
  if (targets.empty()) return;
  std::vector<unsigned char> datagram(kHeader + name.size());
  std::memcpy(datagram.data(), kMagic, 4);
  PutLe64(datagram.data() + 4, static_cast<std::uint64_t>(wParam));
  PutLe64(datagram.data() + 12, static_cast<std::uint64_t>(lParam));
  std::memcpy(datagram.data() + kHeader, name.data(), name.size());
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  for (const std::string& path : targets) {
    sockaddr_un address{};
    if (!FillAddress(path, &address)) continue;
    // MSG_DONTWAIT keeps an owner whose queue is full from blocking the caller; a failed send is
    // dropped and the loop goes on to the next target.
    sendto(fd, datagram.data(), datagram.size(), MSG_DONTWAIT,
           reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  close(fd);
}

void ServiceInstanceSocket() {
  if (gOwnedSockets.load() == 0) return;
  std::vector<int> sockets;
  {
    Registry& r = Instances();
    std::lock_guard guard(r.lock);
    std::erase_if(r.mutexes, [](const std::weak_ptr<NamedMutex>& w) { return w.expired(); });
    for (auto& weak : r.mutexes) {
      auto m = weak.lock();
      if (m && m->owner && m->socketFd >= 0) sockets.push_back(m->socketFd);
    }
  }
  for (int fd : sockets) {
    // One byte more than the longest valid datagram: a longer one is cut to 276 bytes, which the
    // parser refuses, instead of passing with a shortened name.
    unsigned char buffer[kHeader + kMaxName + 1];
    // At most 64 datagrams per socket and call, so a steady stream cannot hold up the pump; the
    // rest wait for the next call.
    for (int i = 0; i < 64; ++i) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0) break;
      std::string name;
      WPARAM wParam = 0;
      LPARAM lParam = 0;
      if (!ParseInstanceDatagram(buffer, static_cast<std::size_t>(n), &name, &wParam, &lParam)) {
        continue;
      }
      const UINT number = user::RegisteredNumber(name);
      if (number == 0) continue;
      std::vector<HWND> tops;
      {
        user::State& s = user::Get();
        std::lock_guard guard(s.lock);
        tops = user::TopLevelWindows();
      }
      for (HWND top : tops) user::Post(top, number, wParam, lParam);
    }
  }
}

}  // namespace w32::host

namespace w32 {

HANDLE CreateMutexA(LPVOID, BOOL, LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_SUCCESS);
    return detail::RegisterHandle(std::make_shared<host::LocalMutex>());
  }
  const std::string folder = host::Folder();
  if (folder.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const std::string lockPath = folder + "/" + host::InstanceFileName(folder, name, ".lock");
  auto mutex = std::make_shared<host::NamedMutex>();
  mutex->lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (mutex->lockFd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  mutex->socketPath = folder + "/" + host::InstanceFileName(folder, name, ".sock");
  // The lock belongs to the open file, not to the process, so a second CreateMutexA of the same
  // name in this process also finds it taken. Any failure of flock counts as not owning.
  mutex->owner = flock(mutex->lockFd, LOCK_EX | LOCK_NB) == 0;
  if (mutex->owner) host::TrackLock(mutex->lockFd);
  if (mutex->owner) {
    mutex->socketFd = host::OpenOwnerSocket(mutex->socketPath);
    if (mutex->socketFd < 0) {
      mutex->socketPath.clear();
    } else {
      host::gOwnedSockets.fetch_add(1);
    }
  }
  {
    host::Registry& r = host::Instances();
    std::lock_guard guard(r.lock);
    r.mutexes.push_back(mutex);
  }
  const bool existed = !mutex->owner;
  HANDLE handle = detail::RegisterHandle(mutex);
  // Set last, so that nothing done above can overwrite what the caller reads to learn whether the
  // name was taken; the handle is returned in both cases.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// Checks the handle's type and nothing more: a named mutex keeps its file lock until the object is
// destroyed, so the name stays taken.
BOOL ReleaseMutex(HANDLE mutex) {
  if (detail::LookupHandleAs<host::NamedMutex>(mutex) ||
      detail::LookupHandleAs<host::LocalMutex>(mutex)) {
    return TRUE;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

}  // namespace w32

namespace w32::testing {

// Nested scopes must end in reverse order, as each puts back the override it found.
InstanceFolder::InstanceFolder(std::string folder) {
  host::Registry& r = host::Instances();
  std::lock_guard guard(r.lock);
  previous_ = r.folderOverride;
  r.folderOverride = std::move(folder);
}

InstanceFolder::~InstanceFolder() {
  host::Registry& r = host::Instances();
  std::lock_guard guard(r.lock);
  r.folderOverride = previous_;
}

}  // namespace w32::testing
