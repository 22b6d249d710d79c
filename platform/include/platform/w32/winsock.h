#pragma once
// The Winsock 1.1 subset the framework uses for its one HTTP connection, over POSIX sockets.
// Descriptors are real sockets on every host; errors are Winsock codes read per thread through
// WSAGetLastError. select has no FD_SETSIZE limit on descriptor numbers. The names clash with the
// system's socket headers (macros among them): a file includes this header or those, not both,
// and names these with `w32::` where the C library's select header has the same names.

#include <sys/select.h>

#include <cstdint>

#include "platform/w32/types.h"

// The C library's descriptor-set macros come in through the standard headers (threads, errno);
// these names are Winsock's functions here, so the macros go, once the C header has been read.
#undef FD_SETSIZE
#undef FD_ZERO
#undef FD_SET
#undef FD_ISSET
#undef FD_CLR

namespace w32 {

using SOCKET = std::uintptr_t;
inline constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int AF_INET = 2;
inline constexpr int SOCK_STREAM = 1;
inline constexpr int IPPROTO_TCP = 6;
inline constexpr ULONG INADDR_NONE = 0xFFFFFFFFu;
inline constexpr ULONG INADDR_ANY = 0;
// _IOW('f', 126, u_long) as Winsock spells it.
inline constexpr long FIONBIO = static_cast<long>(0x8004667Eu);

inline constexpr int FD_SETSIZE = 64;

inline constexpr int WSABASEERR = 10000;
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEDESTADDRREQ = 10039;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTOTYPE = 10041;
inline constexpr int WSAENOPROTOOPT = 10042;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAESOCKTNOSUPPORT = 10044;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEPFNOSUPPORT = 10046;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAELOOP = 10062;
inline constexpr int WSAENAMETOOLONG = 10063;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
inline constexpr int WSANO_DATA = 11004;

struct in_addr {
  ULONG s_addr;  // network byte order
};

struct sockaddr {
  WORD sa_family;
  char sa_data[14];
};

struct sockaddr_in {
  short sin_family;
  WORD sin_port;  // network byte order
  in_addr sin_addr;
  char sin_zero[8];
};

struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};

// A count and an array of sockets, as Winsock has it (not a bit set).
struct fd_set {
  UINT fd_count;
  SOCKET fd_array[FD_SETSIZE];
};

struct timeval {
  LONG tv_sec;
  LONG tv_usec;
};

struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
  WORD iMaxSockets;
  WORD iMaxUdpDg;
  char* lpVendorInfo;
};

inline constexpr WORD MAKEWORD(BYTE low, BYTE high) {
  return static_cast<WORD>(low | (static_cast<WORD>(high) << 8));
}

inline void FD_ZERO(fd_set* set) { set->fd_count = 0; }
inline void FD_SET(SOCKET s, fd_set* set) {
  for (UINT i = 0; i < set->fd_count; ++i) {
    if (set->fd_array[i] == s) return;
  }
  if (set->fd_count < static_cast<UINT>(FD_SETSIZE)) set->fd_array[set->fd_count++] = s;
}
inline int FD_ISSET(SOCKET s, fd_set* set) {
  for (UINT i = 0; i < set->fd_count; ++i) {
    if (set->fd_array[i] == s) return 1;
  }
  return 0;
}

// Counted; both return 0.
int WSAStartup(WORD version, WSADATA* data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

SOCKET socket(int family, int type, int protocol);
int closesocket(SOCKET s);
int connect(SOCKET s, const sockaddr* address, int length);
int send(SOCKET s, const char* bytes, int length, int flags);
int recv(SOCKET s, char* bytes, int length, int flags);
int ioctlsocket(SOCKET s, long command, ULONG* argument);
// `count` is ignored, as on Winsock. A socket whose non-blocking connect failed is reported in
// the error set. The sets are rewritten to hold the ready sockets; the result is their total.
int select(int count, fd_set* readSet, fd_set* writeSet, fd_set* errorSet,
           const timeval* timeout);

WORD htons(WORD value);
WORD ntohs(WORD value);
ULONG htonl(ULONG value);
ULONG ntohl(ULONG value);
// A dotted IPv4 address in network byte order; INADDR_NONE when the text is not one.
ULONG inet_addr(const char* text);
// The first IPv4 address of the name; the result belongs to the calling thread and lasts until
// its next call. Null with WSAHOST_NOT_FOUND when nothing was found.
hostent* gethostbyname(const char* name);

}  // namespace w32
