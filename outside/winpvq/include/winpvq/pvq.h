// winpvq: socket calls under the prefix PVQ that reach the network through a SOCKS 4 or SOCKS 5
// proxy. Each call takes and returns what the socket call of the same name does: sockets are
// handles (-1 on failure), other calls give 0 or -1 with the error read by PVQWSAGetLastError.
//
// Sockets are always non-blocking. A connect goes to the proxy and runs the SOCKS exchange
// from the message loop; until the proxy has granted the connection, sends and receives would
// block. Notifications chosen with PVQWSAAsyncSelect are posted to a window as the message given
// there, wParam the socket and lParam the event in the low word and the error in the high word.
// Listening and accepting are local (a SOCKS BIND serves one peer only, which a table with many
// players cannot use).
#pragma once
#include <cstdint>

using PVQSOCKET = int;
inline constexpr PVQSOCKET PVQ_INVALID_SOCKET = -1;
inline constexpr int PVQ_SOCKET_ERROR = -1;

// Records of PVQinit and PVQuserpassInit.
inline constexpr int kPvqLibraryRecordSize = 1028;  // the socket library's name at offset 0
inline constexpr int kPvqProxyRecordSize = 1048;    // byte 0 version 4 or 5; "host:port" from 1
inline constexpr int kPvqProxyRecordMode = 1028;    // byte 1028: 2, the only mode there is
inline constexpr int kPvqOptionRecordSize = 6;      // bytes 1, 0, then a 32-bit 0

// An IPv4 socket address as the socket calls take it: port and address in network order.
struct PvqSockAddrIn {
    std::int16_t sin_family;  // 2
    std::uint16_t sin_port;
    std::uint32_t sin_addr;
    unsigned char sin_zero[8];
};
static_assert(sizeof(PvqSockAddrIn) == 16);

struct PvqUserPass {
    std::uint32_t count;  // 1
    const PvqSockAddrIn* address;
    PvqSockAddrIn any;  // the proxy these credentials are for; all zero: every proxy
    char user[256];
    char password[256];
};

// The first address of a name (network order).
struct PvqHostEnt {
    std::uint32_t h_addr;
};

// Address family, socket type, option level and ioctl command values of the socket calls.
inline constexpr int PVQ_AF_INET = 2;
inline constexpr int PVQ_SOCK_STREAM = 1;
inline constexpr int PVQ_SOL_SOCKET = 0xFFFF;
inline constexpr long PVQ_FIONBIO = static_cast<long>(0x8004667EL);
inline constexpr int PVQ_SD_SEND = 1;
inline constexpr std::uint32_t PVQ_INADDR_NONE = 0xFFFFFFFFu;

// Events of PVQWSAAsyncSelect.
inline constexpr long PVQ_FD_READ = 0x01;
inline constexpr long PVQ_FD_WRITE = 0x02;
inline constexpr long PVQ_FD_ACCEPT = 0x08;
inline constexpr long PVQ_FD_CONNECT = 0x10;
inline constexpr long PVQ_FD_CLOSE = 0x20;

// Error codes of PVQWSAGetLastError, with the customary values.
inline constexpr int PVQ_WSAEINTR = 10004;
inline constexpr int PVQ_WSAEFAULT = 10014;
inline constexpr int PVQ_WSAEINVAL = 10022;
inline constexpr int PVQ_WSAEWOULDBLOCK = 10035;
inline constexpr int PVQ_WSAENOTSOCK = 10038;
inline constexpr int PVQ_WSAEADDRINUSE = 10048;
inline constexpr int PVQ_WSAENETUNREACH = 10051;
inline constexpr int PVQ_WSAECONNABORTED = 10053;
inline constexpr int PVQ_WSAECONNRESET = 10054;
inline constexpr int PVQ_WSAENOTCONN = 10057;
inline constexpr int PVQ_WSAETIMEDOUT = 10060;
inline constexpr int PVQ_WSAECONNREFUSED = 10061;
inline constexpr int PVQ_WSAEHOSTUNREACH = 10065;
inline constexpr int PVQ_WSANOTINITIALISED = 10093;
inline constexpr int PVQ_WSAHOST_NOT_FOUND = 11001;

// The name of an error code ("WSAEWOULDBLOCK"), for traces.
extern "C" const char* PVQErrorName(int code) noexcept;

extern "C" {
int PVQinit(const unsigned char* library_record, const unsigned char* proxy_record,
            const unsigned char* option_record) noexcept;
int PVQWSAStartup(std::uint16_t version, void* data) noexcept;
int PVQuserpassInit(const PvqUserPass* record) noexcept;
void PVQuserpassCleanup() noexcept;
int PVQWSACleanup() noexcept;
void PVQcleanup() noexcept;
int PVQWSAGetLastError() noexcept;

PVQSOCKET PVQsocket(int family, int type, int protocol) noexcept;
std::uint32_t PVQinet_addr(const char* text) noexcept;
const PvqHostEnt* PVQgethostbyname(const char* name) noexcept;
std::uint16_t PVQhtons(std::uint16_t value) noexcept;
std::uint32_t PVQhtonl(std::uint32_t value) noexcept;
std::uint16_t PVQntohs(std::uint16_t value) noexcept;
int PVQioctlsocket(PVQSOCKET s, long command, std::uint32_t* argument) noexcept;
int PVQconnect(PVQSOCKET s, const PvqSockAddrIn* address, int length) noexcept;
int PVQsetsockopt(PVQSOCKET s, int level, int option, const void* value, int length) noexcept;
int PVQbind(PVQSOCKET s, const PvqSockAddrIn* address, int length) noexcept;
int PVQlisten(PVQSOCKET s, int backlog) noexcept;
int PVQgetsockname(PVQSOCKET s, PvqSockAddrIn* address, int* length) noexcept;
PVQSOCKET PVQaccept(PVQSOCKET s, PvqSockAddrIn* address, int* length) noexcept;
int PVQWSAAsyncSelect(PVQSOCKET s, std::uint32_t window, std::uint32_t message,
                      long events) noexcept;
int PVQsend(PVQSOCKET s, const char* data, int length, int flags) noexcept;
int PVQrecv(PVQSOCKET s, char* data, int length, int flags) noexcept;
int PVQshutdown(PVQSOCKET s, int how) noexcept;
int PVQclosesocket(PVQSOCKET s) noexcept;
}
