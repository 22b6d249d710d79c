#pragma once
// The system's socket calls behind the Winsock functions. This header stays free of both the
// system's socket headers and winsock.h, whose names clash. Failures return -1 and leave errno.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace w32::detail::net {

int OpenStream();
int Close(int fd);
// Address and port in network byte order. A non-blocking connect in progress is remembered, so
// that the wait can tell a failed connect from a writable socket.
int Connect(int fd, std::uint32_t address, std::uint16_t port);
long Send(int fd, const char* bytes, std::size_t length);
long Receive(int fd, char* bytes, std::size_t length);
int SetNonBlocking(int fd, bool on);

struct PollItem {
  int fd;
  bool wantRead, wantWrite;
  bool readable, writable, failed;
};
// Returns the number of items with a readiness, -1 on failure.
int Poll(PollItem* items, std::size_t count, int timeoutMs);

// The first IPv4 address of the name in host byte order, through the test resolver when one is
// set.
std::optional<std::uint32_t> ResolveIPv4(const std::string& name);

void CountSocketCreated();
long long SocketsCreated();

}  // namespace w32::detail::net
