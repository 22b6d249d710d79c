// Winsock over the system's sockets, against a loopback server inside the test.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/faults.h"
#include "platform/w32/winsock.h"
#include "tests/support/LoopbackServer.h"

// Inside the namespace, the Winsock names hide the C library's of the same spelling.
namespace w32 {
using wexo_test::LoopbackReply;
using wexo_test::LoopbackServer;

namespace {

// Runs the Winsock calls over real loopback sockets and checks their results and the codes that
// WSAGetLastError gives afterwards. Most tests start a LoopbackServer with a scripted reply,
// connect to its port through the address Loopback builds, and compare what arrives.
// NonBlockingSocket and Wait work as a pair: a call that would block returns at once, and Wait
// then tells through select what the socket is ready for. The error code belongs to the calling
// thread and to the latest failure, so it is read straight after the call under test.
sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<WORD>(port));
  address.sin_addr.s_addr = inet_addr("127.0.0.1");
  return address;
}

SOCKET NonBlockingSocket() {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // FIONBIO reads the flag through the pointer; a non-zero value makes later calls return
  // WSAEWOULDBLOCK instead of waiting.
  ULONG on = 1;
  EXPECT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
  return s;
}

// Waits for one socket in the sets asked for; returns which sets hold it.
struct Ready {
  // The raw result of select, kept so that a test can check how often the socket was counted over
  // the sets.
  int total;
  bool read, write, error;
};
// The error set is asked for whatever the flags say, because a failed non-blocking connect shows
// up there.
Ready Wait(SOCKET s, bool read, bool write, int ms) {
  fd_set r, w, e;
  FD_ZERO(&r);
  FD_ZERO(&w);
  FD_ZERO(&e);
  if (read) FD_SET(s, &r);
  if (write) FD_SET(s, &w);
  FD_SET(s, &e);
  // Splits milliseconds into seconds and microseconds: 5000 gives 5 and 0, 100 gives 0 and 100000.
  timeval timeout{ms / 1000, (ms % 1000) * 1000};
  // Winsock ignores the first argument. The call cuts the sets down to the ready sockets, so
  // membership is tested after it.
  const int total = select(0, &r, &w, &e, &timeout);
  return {total, FD_ISSET(s, &r) != 0, FD_ISSET(s, &w) != 0, FD_ISSET(s, &e) != 0};
}

}  // namespace

TEST(NetWinsock, DottedAddressesAndByteOrder) {
  // INADDR_NONE as the expected value marks a text that must be refused: too few or too many
  // parts, a part over 255, an empty part, four digits, or a trailing space.
  struct Case {
    const char* text;
    ULONG hostOrder;
  } cases[] = {
      {"127.0.0.1", 0x7F000001u},  {"0.0.0.0", 0},          {"10.20.30.40", 0x0A141E28u},
      {"255.255.255.254", 0xFFFFFFFEu},
      {"256.0.0.1", INADDR_NONE},  {"1.2.3", INADDR_NONE},  {"1.2.3.4.5", INADDR_NONE},
      {"up.example.test", INADDR_NONE}, {"", INADDR_NONE},  {"1.2.3.4 ", INADDR_NONE},
      {"1..2.3", INADDR_NONE},     {"0001.2.3.4", INADDR_NONE},
  };
  for (const Case& c : cases) {
    const ULONG address = inet_addr(c.text);
    // An accepted address comes in network order and is turned round before the comparison; the
    // refusal value is compared as it came.
    EXPECT_EQ(c.hostOrder == INADDR_NONE ? address : ntohl(address), c.hostOrder) << c.text;
  }
  // The swapped result holds on a little-endian machine; the byte check below looks at memory and
  // holds on either kind.
  EXPECT_EQ(htons(0x1234), 0x3412);
  unsigned char bytes[4];
  const ULONG network = htonl(0x01020304u);
  std::memcpy(bytes, &network, 4);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[3], 4);
}

TEST(NetWinsock, ConnectSendReceiveAndCount) {
  LoopbackServer server({{"HTTP/1.1 200 OK\r\n\r\nbody", LoopbackReply::End::Close}});
  testing::CountSockets count;
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));

  SOCKET s = NonBlockingSocket();
  ASSERT_NE(s, INVALID_SOCKET);
  EXPECT_EQ(count.Created(), 1);
  sockaddr_in address = Loopback(server.Port());
  // A loopback connect may finish at once or still be under way, so both outcomes are accepted.
  // Being writable is what tells that it is done.
  const int connected = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (connected != 0) {
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  }
  const Ready writable = Wait(s, false, true, 5000);
  ASSERT_TRUE(writable.write);
  EXPECT_FALSE(writable.error);

  // The server answers only once the request is in: a receive now would block, and says so.
  char none;
  EXPECT_EQ(recv(s, &none, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

  const std::string request = "GET / HTTP/1.0\r\n\r\n";
  ASSERT_EQ(send(s, request.data(), static_cast<int>(request.size()), 0),
            static_cast<int>(request.size()));
  std::string reply;
  // Seven bytes are fewer than the 23 of the reply, so it takes at least four receives to put it
  // together.
  char buffer[7];
  // Bounds the wait to about 20 seconds, 200 passes of 100 ms. A result of 0 means the server has
  // closed; an error also ends the loop, and a cut-off reply then fails the comparison.
  for (int pass = 0; pass < 200; ++pass) {
    const Ready readable = Wait(s, true, false, 100);
    if (!readable.read) continue;
    const int got = recv(s, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(got));
  }
  EXPECT_EQ(reply, "HTTP/1.1 200 OK\r\n\r\nbody");
  EXPECT_EQ(closesocket(s), 0);
  EXPECT_EQ(WSACleanup(), 0);
  server.Stop();
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0], request);
}

TEST(NetWinsock, RefusedConnectsAndErrors) {
  const int closedPort = wexo_test::ClosedLoopbackPort();
  sockaddr_in address = Loopback(closedPort);

  // Blocking: the refusal comes straight back as its Winsock code.
  SOCKET blocking = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  EXPECT_EQ(connect(blocking, reinterpret_cast<const sockaddr*>(&address), sizeof address),
            SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  closesocket(blocking);

  // Non-blocking: the failed connect shows in the error set, not as writable.
  SOCKET s = NonBlockingSocket();
  const int connected = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // The refusal may arrive during the call or later. While the connect is pending, Wait collects
  // the outcome; otherwise the code is there already.
  if (connected == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
    const Ready ready = Wait(s, false, true, 5000);
    EXPECT_TRUE(ready.error);
    EXPECT_FALSE(ready.write);
    // The socket was asked for in the write set too, so a count of one shows that the error set
    // alone holds it.
    EXPECT_EQ(ready.total, 1);
  } else {
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  }
  closesocket(s);

  // Errors are kept per thread.
  WSASetLastError(WSAEINVAL);
  // A new thread starts with code 0, and reading it there leaves the WSAEINVAL of this thread in
  // place.
  std::thread([] { EXPECT_EQ(WSAGetLastError(), 0); }).join();
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);

  // Bad calls fail with a code instead of touching memory.
  EXPECT_EQ(socket(AF_INET + 1, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(send(INVALID_SOCKET, "x", 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  ULONG on = 1;
  SOCKET other = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(ioctlsocket(other, 0x1234, &on), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  closesocket(other);
}

TEST(NetWinsock, ClosedPeerGivesErrorsNotSignals) {
  // The server resets the connection at once; sending afterwards must give an error (a
  // SIGPIPE would end this test program).
  LoopbackServer server({{"", LoopbackReply::End::Reset, 0, 65536, false}});
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = Loopback(server.Port());
  ASSERT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  char byte;
  // The blocking receive waits until the reset has arrived, so the sends below meet a connection
  // already known to be gone.
  EXPECT_EQ(recv(s, &byte, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
  const std::string block(65536, 'x');
  int result = 0;
  // Stops at the first error, with at most 50 blocks sent 5 ms apart. POSIX reports a broken pipe
  // for a send after a reset; the code expected here is still WSAECONNRESET.
  for (int i = 0; i < 50 && result != SOCKET_ERROR; ++i) {
    result = send(s, block.data(), static_cast<int>(block.size()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(result, SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
  closesocket(s);
}

TEST(NetWinsock, SelectTakesHighDescriptorNumbers) {
  LoopbackServer server({{"ready", LoopbackReply::End::Close, 0, 65536, false}});
  std::vector<SOCKET> filler;
  // POSIX hands out the lowest free descriptor, so holding 80 open pushes the next one up.
  for (int i = 0; i < 80; ++i) filler.push_back(socket(AF_INET, SOCK_STREAM, 0));
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // FD_SETSIZE limits how many sockets a Winsock set holds, not how large their numbers may be.
  // Without this check the test could pass on a low number and prove nothing.
  ASSERT_GE(s, static_cast<SOCKET>(FD_SETSIZE));
  sockaddr_in address = Loopback(server.Port());
  ASSERT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const Ready ready = Wait(s, true, false, 5000);
  EXPECT_TRUE(ready.read);
  char buffer[16] = {};
  EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 5);
  closesocket(s);
  for (SOCKET f : filler) closesocket(f);
}

TEST(NetWinsock, ResolverHookAndThreadLocalEntries) {
  testing::ReplaceResolver resolver([](const std::string& name) -> std::optional<std::uint32_t> {
    if (name == "up.example.test") return 0x7F000001u;
    if (name == "other.example.test") return 0x0A000002u;
    return std::nullopt;
  });
  hostent* entry = gethostbyname("up.example.test");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->h_addrtype, AF_INET);
  EXPECT_EQ(entry->h_length, 4);
  ULONG address;
  std::memcpy(&address, entry->h_addr_list[0], 4);
  EXPECT_EQ(address, inet_addr("127.0.0.1"));
  EXPECT_EQ(entry->h_addr_list[1], nullptr);
  EXPECT_STREQ(entry->h_name, "up.example.test");

  // Another thread's lookup leaves this thread's entry alone.
  std::thread([] {
    hostent* mine = gethostbyname("other.example.test");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(static_cast<unsigned char>(mine->h_addr_list[0][0]), 10);
  }).join();
  EXPECT_EQ(static_cast<unsigned char>(entry->h_addr_list[0][0]), 127);

  // The failing lookup comes last, since another call on this thread may overwrite the entry
  // checked above.
  EXPECT_EQ(gethostbyname("missing.example.test"), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
}

}  // namespace w32
