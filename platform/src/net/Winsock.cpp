// Winsock functions over the system's sockets (PosixSockets.h): Winsock error codes per thread,
// byte order helpers, the dotted-address parser and a per-thread host entry.

#include "platform/w32/winsock.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/src/net/PosixSockets.h"

namespace w32 {
namespace {

// Set on failure and left alone by calls that succeed, so it means something only right after a
// call that reported an error.
thread_local int tLastError = 0;
std::atomic<int> gStartups{0};

int ToWinsockError(int error) {
  switch (error) {
    case 0: return 0;
    // A non-blocking connect under way is EINPROGRESS here but WSAEWOULDBLOCK on Winsock, the same
    // code as for a send or recv that would have to wait.
    case EINPROGRESS:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Compiled only where the two values differ, since a switch can't hold the same case twice.
    case EWOULDBLOCK:
#endif
      return WSAEWOULDBLOCK;
    case EINTR: return WSAEINTR;
    // Winsock callers know sockets, not descriptors, so a closed or unknown descriptor is reported
    // as "not a socket".
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;  // Winsock reports a send to a closed peer as a reset
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ELOOP: return WSAELOOP;
    case ENAMETOOLONG: return WSAENAMETOOLONG;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

// Must run directly after the failed call, before anything else can change errno. It returns
// SOCKET_ERROR so that callers can pass it straight on.
int FailWithErrno() {
  tLastError = ToWinsockError(errno);
  return SOCKET_ERROR;
}

bool ToDescriptor(SOCKET s, int& fd) {
  // Descriptors are ints, so a larger value can't be one and would turn into another number in the
  // cast. On false, fd stays unset and the error is already recorded.
  if (s == INVALID_SOCKET || s > 0x7FFFFFFF) {
    tLastError = WSAENOTSOCK;
    return false;
  }
  fd = static_cast<int>(s);
  return true;
}

// Storage behind the hostent that gethostbyname returns. The entry points into its sibling
// members, so a copied or moved HostEntry would still point at the old one.
struct HostEntry {
  std::string name;
  unsigned char address[4] = {};
  char* addressList[2] = {};
  char* aliases[1] = {};
  hostent entry{};
};
// One per thread: a result stays valid until the same thread resolves another name successfully,
// and callers don't free it.
thread_local HostEntry tHost;

}  // namespace

int WSAStartup(WORD version, WSADATA* data) {
  if (data != nullptr) {
    std::memset(data, 0, sizeof *data);
    data->wVersion = version;
    data->wHighVersion = MAKEWORD(2, 2);
    data->iMaxSockets = 0xFFFF;
  }
  gStartups.fetch_add(1);
  return 0;
}

int WSACleanup() {
  int count = gStartups.load();
  // Lowers the count but never below zero, even with several threads at once. A failed exchange
  // reloads count, so the test for zero is repeated with the fresh value.
  while (count > 0 && !gStartups.compare_exchange_weak(count, count - 1)) {
  }
  return 0;
}

int WSAGetLastError() { return tLastError; }
void WSASetLastError(int error) { tLastError = error; }

SOCKET socket(int family, int type, int protocol) {
  if (family != AF_INET || type != SOCK_STREAM || (protocol != 0 && protocol != IPPROTO_TCP)) {
    // A wrong family is reported first; a wrong type or protocol shares the other code.
    tLastError = family != AF_INET ? WSAEAFNOSUPPORT : WSAESOCKTNOSUPPORT;
    return INVALID_SOCKET;
  }
  const int fd = detail::net::OpenStream();
  if (fd < 0) {
    FailWithErrno();
    return INVALID_SOCKET;
  }
  return static_cast<SOCKET>(fd);
}

int closesocket(SOCKET s) {
  int fd;
  if (!ToDescriptor(s, fd)) return SOCKET_ERROR;
  return detail::net::Close(fd) == 0 ? 0 : FailWithErrno();
}

int connect(SOCKET s, const sockaddr* address, int length) {
  int fd;
  if (!ToDescriptor(s, fd)) return SOCKET_ERROR;
  // 16 is the size of sockaddr_in, which is copied from the address below; a shorter buffer would
  // be read past its end.
  if (address == nullptr || length < 16) {
    tLastError = WSAEFAULT;
    return SOCKET_ERROR;
  }
  sockaddr_in in;
  std::memcpy(&in, address, sizeof in);
  if (in.sin_family != AF_INET) {
    tLastError = WSAEAFNOSUPPORT;
    return SOCKET_ERROR;
  }
  // On a non-blocking socket this normally gives SOCKET_ERROR with WSAEWOULDBLOCK. The caller then
  // waits in select, where success shows up in the write set and failure in the error set.
  return detail::net::Connect(fd, in.sin_addr.s_addr, in.sin_port) == 0 ? 0 : FailWithErrno();
}

int send(SOCKET s, const char* bytes, int length, int) {
  int fd;
  if (!ToDescriptor(s, fd)) return SOCKET_ERROR;
  if (length < 0 || (bytes == nullptr && length > 0)) {
    tLastError = WSAEFAULT;
    return SOCKET_ERROR;
  }
  const long sent = detail::net::Send(fd, bytes, static_cast<std::size_t>(length));
  // May be less than length, in which case the caller has to send the rest.
  return sent < 0 ? FailWithErrno() : static_cast<int>(sent);
}

int recv(SOCKET s, char* bytes, int length, int) {
  int fd;
  if (!ToDescriptor(s, fd)) return SOCKET_ERROR;
  if (length < 0 || (bytes == nullptr && length > 0)) {
    tLastError = WSAEFAULT;
    return SOCKET_ERROR;
  }
  const long received = detail::net::Receive(fd, bytes, static_cast<std::size_t>(length));
  // 0 for a non-empty buffer means that the peer closed its side in an orderly way; it isn't an
  // error.
  return received < 0 ? FailWithErrno() : static_cast<int>(received);
}

int ioctlsocket(SOCKET s, long command, ULONG* argument) {
  int fd;
  if (!ToDescriptor(s, fd)) return SOCKET_ERROR;
  if (command != FIONBIO || argument == nullptr) {
    tLastError = WSAEINVAL;
    return SOCKET_ERROR;
  }
  return detail::net::SetNonBlocking(fd, *argument != 0) == 0 ? 0 : FailWithErrno();
}

// Merges the three sets into one item per socket, waits once in Poll, then rebuilds each set with
// only the sockets that are ready. Any failure returns before the sets are touched.
int select(int, fd_set* readSet, fd_set* writeSet, fd_set* errorSet, const timeval* timeout) {
  std::vector<detail::net::PollItem> items;
  // Runs parallel to items: sockets[k] is the caller's handle for items[k].fd.
  std::vector<SOCKET> sockets;
  auto add = [&](fd_set* set, int which) -> bool {
    if (set == nullptr) return true;
    for (UINT i = 0; i < set->fd_count && i < static_cast<UINT>(FD_SETSIZE); ++i) {
      int fd;
      if (!ToDescriptor(set->fd_array[i], fd)) return false;
      std::size_t k = 0;
      while (k < items.size() && items[k].fd != fd) ++k;
      // A socket found in several sets gets one item that collects all its wishes, so its connect
      // result, which can be read only once, reaches every set.
      if (k == items.size()) {
        items.push_back({fd, false, false, false, false, false});
        sockets.push_back(set->fd_array[i]);
      }
      // The error set needs no flag of its own, because ::poll reports errors even when no events
      // are requested.
      if (which == 0) items[k].wantRead = true;
      if (which == 1) items[k].wantWrite = true;
    }
    return true;
  };
  if (!add(readSet, 0) || !add(writeSet, 1) || !add(errorSet, 2)) return SOCKET_ERROR;
  int timeoutMs = -1;
  if (timeout != nullptr) {
    const long long ms = static_cast<long long>(timeout->tv_sec) * 1000 + timeout->tv_usec / 1000;
    // Negative times are clamped to 0, since -1 would mean waiting forever, and large ones to the
    // int limit. For example, 1 s and 250000 µs give 1250 ms.
    timeoutMs = ms < 0 ? 0 : (ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms));
  }
  if (detail::net::Poll(items.data(), items.size(), timeoutMs) < 0) return FailWithErrno();
  int total = 0;
  auto collect = [&](fd_set* set, int which) {
    if (set == nullptr) return;
    FD_ZERO(set);
    for (std::size_t k = 0; k < items.size(); ++k) {
      const bool ready =
          which == 0 ? items[k].readable : (which == 1 ? items[k].writable : items[k].failed);
      if (ready) {
        FD_SET(sockets[k], set);
        // Counted per set, as Winsock does: a socket that is both readable and writable adds 2.
        ++total;
      }
    }
  };
  collect(readSet, 0);
  collect(writeSet, 1);
  collect(errorSet, 2);
  return total;
}

// Swapping the two bytes is its own inverse, so ntohs can reuse it: 0x0050 (port 80) becomes
// 0x5000, and back.
WORD htons(WORD value) { return static_cast<WORD>((value >> 8) | (value << 8)); }
WORD ntohs(WORD value) { return htons(value); }
// Reverses the four bytes, 0x01020304 to 0x04030201; ntohl is the same operation.
ULONG htonl(ULONG value) {
  return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) |
         (value >> 24);
}
ULONG ntohl(ULONG value) { return htonl(value); }

ULONG inet_addr(const char* text) {
  if (text == nullptr) return INADDR_NONE;
  // Four decimal parts of 0-255 separated by dots, nothing else.
  ULONG parts[4];
  int count = 0;
  const char* p = text;
  while (count < 4) {
    // Each part needs at least one digit, so "1..2.3" and an empty text fail here.
    if (*p < '0' || *p > '9') return INADDR_NONE;
    ULONG value = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + static_cast<ULONG>(*p - '0');
      // Checked after each digit, so value can't overflow on long input. Leading zeros are read as
      // decimal: "010" is 10, while "0010" has too many digits.
      if (++digits > 3 || value > 255) return INADDR_NONE;
      ++p;
    }
    parts[count++] = value;
    if (count < 4) {
      if (*p != '.') return INADDR_NONE;
      ++p;
    }
  }
  if (*p != '\0') return INADDR_NONE;
  const ULONG host = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
  return htonl(host);
}

hostent* gethostbyname(const char* name) {
  if (name == nullptr) {
    tLastError = WSAEFAULT;
    return nullptr;
  }
  const auto found = detail::net::ResolveIPv4(name);
  if (!found) {
    tLastError = WSAHOST_NOT_FOUND;
    return nullptr;
  }
  HostEntry& host = tHost;
  host.name = name;
  const std::uint32_t address = *found;
  // h_addr_list holds raw bytes in network order, so the most significant byte goes first.
  host.address[0] = static_cast<unsigned char>(address >> 24);
  host.address[1] = static_cast<unsigned char>(address >> 16);
  host.address[2] = static_cast<unsigned char>(address >> 8);
  host.address[3] = static_cast<unsigned char>(address);
  host.addressList[0] = reinterpret_cast<char*>(host.address);
  host.addressList[1] = nullptr;
  host.aliases[0] = nullptr;
  // Taken after the assignment above, which may have moved the string's buffer.
  host.entry.h_name = host.name.data();
  host.entry.h_aliases = host.aliases;
  host.entry.h_addrtype = AF_INET;
  host.entry.h_length = 4;
  host.entry.h_addr_list = host.addressList;
  return &host.entry;
}

}  // namespace w32
