// TCP sockets over IPv4, non-blocking, with readiness delivered through the message loop.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// An IPv4 address in host byte order.
using Ipv4 = std::uint32_t;

// Dotted-quad text to an address (inet_pton rules); nullopt for anything else.
std::optional<Ipv4> ParseIpv4(std::string_view text);
std::string FormatIpv4(Ipv4 address);
// A dotted quad, or a host name looked up (blocking).
std::optional<Ipv4> ResolveHost(std::string_view name);

// Readiness events, with the customary bit values.
namespace sock {
inline constexpr unsigned kRead = 0x01;
inline constexpr unsigned kWrite = 0x02;
inline constexpr unsigned kAccept = 0x08;
inline constexpr unsigned kConnect = 0x10;
inline constexpr unsigned kClose = 0x20;
// Results of Send and Recv besides a byte count.
inline constexpr long kWouldBlock = -1;
inline constexpr long kError = -2;
}  // namespace sock

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // A new non-blocking stream socket; invalid() on failure. It and every socket Accept
    // takes send at once (TCP_NODELAY).
    static TcpSocket Create();
    bool valid() const { return fd_ >= 0; }

    // Starts a connect. True when it is under way or done (readiness says which); false when it
    // failed at once.
    bool Connect(Ipv4 address, std::uint16_t port);
    // Connect state, polled: 1 connected, 0 still pending, -1 failed (error() tells why).
    int ConnectState();
    // Blocks up to timeout_ms for the connect; true when connected.
    bool WaitConnected(std::uint32_t timeout_ms);

    // Binds (address 0 = any, port 0 = any free) and listens.
    bool Listen(Ipv4 address, std::uint16_t port, int backlog = 16);
    // The two halves of Listen, for callers that try several ports or log each step: Bind sets
    // SO_REUSEADDR first; Listen(backlog) needs a bound socket.
    bool Bind(Ipv4 address, std::uint16_t port);
    bool Listen(int backlog);
    // A pending connection, non-blocking; invalid when none.
    TcpSocket Accept(Ipv4* peer_address = nullptr, std::uint16_t* peer_port = nullptr);

    // Bytes sent, or sock::kWouldBlock / sock::kError. Never raises SIGPIPE.
    long Send(const void* data, std::size_t size);
    // Bytes received (0: the peer closed), or sock::kWouldBlock / sock::kError.
    long Recv(void* data, std::size_t size);
    // Waits up to timeout_ms for readability (true) without taking anything.
    bool WaitReadable(std::uint32_t timeout_ms);
    // Which of events (sock::kRead, sock::kWrite) are ready now or within timeout_ms; a hang-up
    // or an error counts as both, so that the next Recv or Send reports it. -1 when the poll
    // itself failed (error() tells why).
    int Poll(unsigned events, std::uint32_t timeout_ms = 0);
    // Shuts both directions down; the descriptor stays open until Close.
    void Shutdown();

    std::uint16_t LocalPort() const;
    // Ends the sending side; the peer reads the end of the stream after what was sent.
    bool ShutdownSend();
    void Close();
    // The last system error of this socket (errno value), 0 if none.
    int error() const { return error_; }
    int fd() const { return fd_; }
    // Takes over a descriptor (platform internal, tests).
    static TcpSocket Adopt(int fd);

private:
    explicit TcpSocket(int fd) : fd_(fd) {}
    int fd_ = -1;
    int error_ = 0;
};

// Readiness of one socket delivered on the thread that made the watch, from its message loop,
// the way an asynchronous socket window gets it:
//  - kConnect once when a connect finishes (error 0) or fails or exceeds connect_timeout_ms
//    (error set; the watch then stops). A watch asking for kConnect on a socket whose connect
//    is already over reports it all the same; one on a socket that never started a connect
//    reports a failure;
//  - kAccept while connections wait; kRead while bytes wait (each pass of the loop);
//  - kWrite once when the socket becomes writable after connecting, and again after a Send
//    that would block once it can take bytes again (call ArmWrite);
//  - kClose once when the peer closed or reset the link (error set for a reset), after the
//    bytes that came before it were read (with kRead) or at once (without kRead); the watch
//    then stops.
// Stop the watch before closing its socket; a watch whose socket was closed under it stops
// without an event.
using SocketCallback = std::function<void(unsigned event, int error)>;

class SocketWatch {
public:
    SocketWatch() = default;
    SocketWatch(TcpSocket& socket, unsigned events, SocketCallback callback,
                std::uint32_t connect_timeout_ms = 10000);
    ~SocketWatch();
    SocketWatch(SocketWatch&& other) noexcept = default;
    SocketWatch& operator=(SocketWatch&& other) noexcept;
    SocketWatch(const SocketWatch&) = delete;
    SocketWatch& operator=(const SocketWatch&) = delete;

    // Asks for one more kWrite when the socket can take bytes.
    void ArmWrite();
    void Stop();
    bool active() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace plat
