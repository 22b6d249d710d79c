// The system's socket calls behind the Winsock functions, the resolver hook and the count.

#include "platform/src/net/PosixSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/testing/faults_net.h"

namespace w32::detail::net {
namespace {

// Guards gConnecting. It is held just for a set operation, never across a system call, so a long
// wait in Poll doesn't block Connect or Close on another thread.
std::mutex gConnectingLock;
// Descriptors whose non-blocking connect has not been seen to finish. Connect adds them, and Poll
// removes them once it has the outcome; Close also removes them.
std::unordered_set<int> gConnecting;

std::mutex gResolverLock;
w32::testing::ReplaceResolver::Resolver gResolver;

std::atomic<long long> gSocketsCreated{0};

}  // namespace

// SOCK_CLOEXEC keeps the socket from leaking into programs started by exec. A failed call isn't
// counted and leaves errno for the caller.
int OpenStream() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd >= 0) CountSocketCreated();
  return fd;
}

int Close(int fd) {
  {
    std::lock_guard<std::mutex> lock(gConnectingLock);
    // Forget the number before closing it: the system may hand the same descriptor to another
    // thread right after ::close, and that new socket would then lose its entry or be taken for a
    // connecting one.
    gConnecting.erase(fd);
  }
  return ::close(fd);
}

int Connect(int fd, std::uint32_t address, std::uint16_t port) {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  // Port and address arrive in network byte order and are stored as they are; a conversion here
  // would swap them twice.
  target.sin_port = port;
  target.sin_addr.s_addr = address;
  const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
  if (result != 0 && errno == EINPROGRESS) {
    // Locking and inserting may change errno, while the caller still has to read EINPROGRESS from
    // it.
    const int saved = errno;
    {
      std::lock_guard<std::mutex> lock(gConnectingLock);
      gConnecting.insert(fd);
    }
    errno = saved;
  }
  return result;
}

long Send(int fd, const char* bytes, std::size_t length) {
  // A peer that closed must give an error, never SIGPIPE.
  return static_cast<long>(::send(fd, bytes, length, MSG_NOSIGNAL));
}

long Receive(int fd, char* bytes, std::size_t length) {
  return static_cast<long>(::recv(fd, bytes, length, 0));
}

// Reads the current flags first so that changing O_NONBLOCK leaves the others as they were.
int SetNonBlocking(int fd, bool on) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  return ::fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
}

// Waits with ::poll and translates its events into the three flags of Winsock's select. A
// timeoutMs of -1 waits without limit and 0 returns at once. The failed flag is set only for a
// remembered connect that ended in an error.
int Poll(PollItem* items, std::size_t count, int timeoutMs) {
  std::vector<pollfd> fds(count);
  for (std::size_t i = 0; i < count; ++i) {
    fds[i].fd = items[i].fd;
    fds[i].events = static_cast<short>((items[i].wantRead ? POLLIN : 0) |
                                       (items[i].wantWrite ? POLLOUT : 0));
    fds[i].revents = 0;
    items[i].readable = items[i].writable = items[i].failed = false;
  }
  int result;
  do {
    result = ::poll(fds.data(), static_cast<nfds_t>(count), timeoutMs);
  } while (result < 0 && errno == EINTR);
  if (result < 0) return -1;
  int ready = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const short events = fds[i].revents;
    if (events == 0) continue;
    // A descriptor that isn't open fails the whole call, as select does, rather than marking one
    // item. ::poll itself reports success here, so errno is set by hand.
    if (events & POLLNVAL) {
      errno = EBADF;
      return -1;
    }
    bool connecting;
    {
      std::lock_guard<std::mutex> lock(gConnectingLock);
      connecting = gConnecting.count(items[i].fd) != 0;
    }
    if (connecting && (events & (POLLOUT | POLLERR | POLLHUP))) {
      // A finished connect marks the socket writable also when it failed; the error set is
      // where a failed connect belongs.
      int error = 0;
      // SO_ERROR holds the result of the connect, 0 when it succeeded. Reading it also clears it,
      // so the outcome must be taken from this one call.
      socklen_t size = sizeof error;
      ::getsockopt(items[i].fd, SOL_SOCKET, SO_ERROR, &error, &size);
      {
        std::lock_guard<std::mutex> lock(gConnectingLock);
        gConnecting.erase(items[i].fd);
      }
      if (error != 0) {
        items[i].failed = true;
      } else {
        items[i].writable = items[i].wantWrite;
        items[i].readable = items[i].wantRead && (events & POLLIN);
      }
    } else {
      // A reset or closed peer counts as readable (recv then tells) and as writable (send
      // then tells), as on Winsock.
      items[i].readable = items[i].wantRead && (events & (POLLIN | POLLHUP | POLLERR));
      items[i].writable = items[i].wantWrite && (events & (POLLOUT | POLLERR));
    }
    // An item counts once here even when it is both readable and writable.
    if (items[i].readable || items[i].writable || items[i].failed) ++ready;
  }
  return ready;
}

std::optional<std::uint32_t> ResolveIPv4(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(gResolverLock);
    if (gResolver) {
      auto resolver = gResolver;
      // The hook runs with gResolverLock held, so it must not resolve names through this function
      // or create a ReplaceResolver itself.
      return resolver(name);
    }
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  std::optional<std::uint32_t> address;
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && entry->ai_addr != nullptr) {
      sockaddr_in in;
      std::memcpy(&in, entry->ai_addr, sizeof in);
      address = ntohl(in.sin_addr.s_addr);
      break;
    }
  }
  ::freeaddrinfo(found);
  return address;
}

// Relaxed order is enough, because no other data is published through the counter.
void CountSocketCreated() { gSocketsCreated.fetch_add(1, std::memory_order_relaxed); }
long long SocketsCreated() { return gSocketsCreated.load(std::memory_order_relaxed); }

}  // namespace w32::detail::net

namespace w32::testing {

// Keeps the resolver that was set before, so replacements can nest; they must end in reverse order
// of creation for the right one to come back.
ReplaceResolver::ReplaceResolver(Resolver resolver) {
  std::lock_guard<std::mutex> lock(detail::net::gResolverLock);
  previous_ = std::move(detail::net::gResolver);
  detail::net::gResolver = std::move(resolver);
}

ReplaceResolver::~ReplaceResolver() {
  std::lock_guard<std::mutex> lock(detail::net::gResolverLock);
  detail::net::gResolver = std::move(previous_);
}

CountSockets::CountSockets() : start_(detail::net::SocketsCreated()) {}
CountSockets::~CountSockets() = default;
int CountSockets::Created() const {
  // The difference from the count at construction. The counter is shared by the process, so
  // sockets opened by other threads in the meantime are included.
  return static_cast<int>(detail::net::SocketsCreated() - start_);
}

}  // namespace w32::testing
