// Scripted loopback server for the socket and HTTP tests.

#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace wexo_test {
namespace {

using Clock = std::chrono::steady_clock;

// Binding to port 0 lets the kernel choose a free port, so getsockname has to follow bind to learn
// which one. On failure the result is -1 and `port` keeps its old value.
int ListenLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// An error or hang-up on the descriptor also counts as ready, because poll reports those unasked;
// the recv or send that follows then sees the failure. A timeout and a failing poll both give
// false.
bool WaitFor(int fd, short events, int ms) {
  pollfd item{fd, events, 0};
  return ::poll(&item, 1, ms) > 0;
}

// True once the bytes hold a whole request: the header block and, when it names one, the
// Content-Length body.
bool RequestComplete(const std::string& bytes) {
  const std::size_t end = bytes.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  std::size_t length = 0;
  const std::size_t at = bytes.find("Content-Length: ");
  // The 16 skips the searched text itself, which is matched case-sensitively. Requiring `at < end`
  // keeps the same words inside a body from being taken for a header.
  if (at != std::string::npos && at < end) length = std::strtoul(bytes.c_str() + at + 16, nullptr, 10);
  // With the blank line found at offset 40 and a length of 5, the request is complete at 49 bytes.
  return bytes.size() >= end + 4 + length;
}

}  // namespace

LoopbackServer::LoopbackServer(std::vector<LoopbackReply> replies, int deadlineMs)
    : replies_(std::move(replies)), deadlineMs_(deadlineMs) {
  listener_ = ListenLoopback(port_);
  // The thread starts last because Serve uses the listener. If listening failed there is no thread
  // and Port() stays 0.
  if (listener_ >= 0) thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  // Closed only after the join, since Serve polls and accepts on this descriptor.
  if (listener_ >= 0) ::close(listener_);
}

void LoopbackServer::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

std::vector<std::string> LoopbackServer::Requests() {
  // Serve may be appending from its own thread, so the copy is made under the lock.
  std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

void LoopbackServer::Serve() {
  // One deadline covers the whole script, not each connection. Polls are cut to 20 ms so that a
  // stop is noticed between them.
  const auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs_);
  auto expired = [&] { return stop_.load() || Clock::now() >= deadline; };
  std::vector<int> held;
  for (const LoopbackReply& reply : replies_) {
    int client = -1;
    while (!expired()) {
      if (WaitFor(listener_, POLLIN, 20)) {
        client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        break;
      }
    }
    // Expiry or a failed accept ends the script, not just this reply.
    if (client < 0) break;
    if (reply.readDelayMs > 0) {
      int small = 65536;
      ::setsockopt(client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    std::string request;
    // At least one byte, because a recv of length 0 returns 0 and would look like the peer
    // closing.
    std::vector<char> chunk(reply.readChunk == 0 ? 1 : reply.readChunk);
    while (reply.readRequest && !expired() && !RequestComplete(request)) {
      if (!WaitFor(client, POLLIN, 20)) continue;
      const ssize_t got = ::recv(client, chunk.data(), chunk.size(), 0);
      if (got <= 0) break;
      request.append(chunk.data(), static_cast<std::size_t>(got));
      if (reply.readDelayMs > 0) ::usleep(static_cast<useconds_t>(reply.readDelayMs) * 1000);
    }
    {
      // Recorded before the reply goes out, so a client that has its answer finds its request
      // here. A cut-off request is stored as far as it came, and an unread one as an empty string.
      std::lock_guard<std::mutex> guard(lock_);
      requests_.push_back(request);
    }
    while (reply.heldUntilRelease && !released_.load() && !expired()) ::usleep(1000);
    std::size_t sent = 0;
    while (sent < reply.bytes.size() && !expired()) {
      if (!WaitFor(client, POLLOUT, 20)) continue;
      // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
      // end the test process. A send may take only part of the bytes, hence the running offset.
      const ssize_t wrote =
          ::send(client, reply.bytes.data() + sent, reply.bytes.size() - sent, MSG_NOSIGNAL);
      if (wrote <= 0) break;
      sent += static_cast<std::size_t>(wrote);
    }
    switch (reply.end) {
      case LoopbackReply::End::Close:
        ::shutdown(client, SHUT_WR);
        // Let the peer read to the end before the descriptor goes.
        WaitFor(client, POLLIN, 200);
        ::close(client);
        break;
      case LoopbackReply::End::Reset: {
        // Lingering with a zero timeout makes close drop unsent data and send RST instead of the
        // normal FIN.
        linger hard{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(client);
        break;
      }
      case LoopbackReply::End::Hang:
        // Closing is put off so that later replies can be served while this connection stays open.
        held.push_back(client);
        break;
    }
  }
  // Held connections stay open until the test stops the server or the deadline passes.
  while (!held.empty() && !expired()) ::usleep(10000);
  for (int fd : held) ::close(fd);
}

// Returns 0 when the socket could not be set up.
int ClosedLoopbackPort() {
  int port = 0;
  const int fd = ListenLoopback(port);
  if (fd >= 0) ::close(fd);
  return port;
}

}  // namespace wexo_test
