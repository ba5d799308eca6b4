/*
 * Wraps IPv4 TCP for the platform's programs. Addresses are held in host byte order and can be
 * parsed, formatted or resolved. TcpSocket owns a non-blocking descriptor and keeps the last
 * failing errno in error_. SocketWatch registers a socket with the loop as a poll source, plus a
 * pump hook while a connect is pending. It turns readiness into callbacks for connect, accept,
 * read, write and close. The loop's callbacks hold only a weak reference to the shared State, so
 * they do nothing once the watch is gone.
 */
#include "plat/net.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "plat/clock.h"
#include "plat/loop.h"

namespace plat {
namespace {

// Takes host-order values and stores them in network order, as the socket calls need.
sockaddr_in MakeAddress(Ipv4 address, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

bool SetNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    // The existing flags are kept. Failure of either fcntl call gives false.
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool WouldBlock(int e) {
    return e == EAGAIN || e == EWOULDBLOCK;
}

// Every link of the programs carries small messages, often one right after another, each
// waiting for an answer: none may wait for the acknowledgement of the one before (Nagle).
void SetNoDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// The error a closed link reports: the pending socket error (a reset), else 0.
int PendingError(int fd) {
    int err = 0;
    socklen_t len = sizeof err;
    // If the query itself fails, its errno is reported as the error.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
}

// The outcome of a connect once the socket reported writable or an error: 0 when connected,
// else the error. A socket that is writable without a peer (no connect ever started, or a
// failure whose error was already taken) did not connect.
int ConnectOutcome(int fd) {
    if (int err = PendingError(fd)) return err;
    sockaddr_in peer{};
    socklen_t plen = sizeof peer;
    // getpeername fails, usually with ENOTCONN, when no connection was made.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &plen) != 0) return errno;
    return 0;
}

}  // namespace

std::optional<Ipv4> ParseIpv4(std::string_view text) {
    if (text.empty() || text.size() > 15) return std::nullopt;
    std::string copy(text);
    in_addr addr;
    if (inet_pton(AF_INET, copy.c_str(), &addr) != 1) return std::nullopt;
    return ntohl(addr.s_addr);
}

std::string FormatIpv4(Ipv4 address) {
    return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
           std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::optional<Ipv4> ResolveHost(std::string_view name) {
    // Numeric text needs no lookup. Names longer than 255, the DNS name limit, are refused.
    if (auto ip = ParseIpv4(name)) return ip;
    if (name.empty() || name.size() > 255) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    std::string host(name);
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return std::nullopt;
    // Only the first IPv4 result is used.
    Ipv4 ip = ntohl(reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(result);
    return ip;
}

TcpSocket::~TcpSocket() {
    Close();
}

TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd_(other.fd_), error_(other.error_) {
    // The moved-from socket holds -1, so its destructor closes nothing.
    other.fd_ = -1;
}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    if (this != &other) {
        // The socket's own descriptor is closed before it takes the other's.
        Close();
        fd_ = other.fd_;
        error_ = other.error_;
        other.fd_ = -1;
    }
    return *this;
}

TcpSocket TcpSocket::Create() {
    // A failed socket() gives a TcpSocket holding -1, whose calls then return false, -1 or
    // sock::kError.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0) SetNoDelay(fd);
    return TcpSocket(fd);
}

TcpSocket TcpSocket::Adopt(int fd) {
    // A failure to make the descriptor non-blocking is ignored.
    if (fd >= 0) SetNonBlocking(fd);
    return TcpSocket(fd);
}

bool TcpSocket::Connect(Ipv4 address, std::uint16_t port) {
    if (fd_ < 0) return false;
    sockaddr_in sa = MakeAddress(address, port);
    // An immediate connect returns true. EINPROGRESS also returns true, with error_ left set to
    // it, and the outcome comes later from ConnectState or WaitConnected.
    if (connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return true;
    error_ = errno;
    return errno == EINPROGRESS;
}

// Returns 0 while not yet writable, 1 when connected, and -1 on failure or with no socket.
int TcpSocket::ConnectState() {
    if (fd_ < 0) return -1;
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, 0) <= 0) return 0;
    error_ = ConnectOutcome(fd_);
    return error_ == 0 ? 1 : -1;
}

bool TcpSocket::WaitConnected(std::uint32_t timeout_ms) {
    if (fd_ < 0) return false;
    const std::uint32_t start = NowMs();
    for (;;) {
        int state = ConnectState();
        if (state != 0) return state == 1;
        // Unsigned subtraction keeps elapsed right across a clock wrap. With a timeout of 1000 and
        // 400 ms gone, the next poll waits at most 600.
        std::uint32_t elapsed = NowMs() - start;
        if (elapsed >= timeout_ms) {
            error_ = ETIMEDOUT;
            return false;
        }
        pollfd p{fd_, POLLOUT, 0};
        // The poll result is ignored; ConnectState checks again at the top of the loop.
        poll(&p, 1, static_cast<int>(timeout_ms - elapsed));
    }
}

bool TcpSocket::Listen(Ipv4 address, std::uint16_t port, int backlog) {
    return Bind(address, port) && Listen(backlog);
}

bool TcpSocket::Bind(Ipv4 address, std::uint16_t port) {
    if (fd_ < 0) return false;
    int one = 1;
    // SO_REUSEADDR lets a port that was just closed be bound again. A failure here is ignored.
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa = MakeAddress(address, port);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

bool TcpSocket::Listen(int backlog) {
    if (fd_ < 0) return false;
    if (listen(fd_, backlog) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

TcpSocket TcpSocket::Accept(Ipv4* peer_address, std::uint16_t* peer_port) {
    if (fd_ < 0) return TcpSocket();
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // Accepted sockets get the same non-blocking, close-on-exec and no-delay setup as Create.
    int fd = accept4(fd_, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return TcpSocket();
    }
    SetNoDelay(fd);
    if (peer_address) *peer_address = ntohl(sa.sin_addr.s_addr);
    if (peer_port) *peer_port = ntohs(sa.sin_port);
    return TcpSocket(fd);
}

long TcpSocket::Send(const void* data, std::size_t size) {
    if (fd_ < 0) return sock::kError;
    // MSG_NOSIGNAL makes a closed peer give EPIPE instead of raising SIGPIPE. A Recv result of 0
    // means the peer closed in order.
    ssize_t n = send(fd_, data, size, MSG_NOSIGNAL);
    if (n >= 0) return static_cast<long>(n);
    error_ = errno;
    return WouldBlock(errno) ? sock::kWouldBlock : sock::kError;
}

long TcpSocket::Recv(void* data, std::size_t size) {
    if (fd_ < 0) return sock::kError;
    ssize_t n = recv(fd_, data, size, 0);
    if (n >= 0) return static_cast<long>(n);
    error_ = errno;
    return WouldBlock(errno) ? sock::kWouldBlock : sock::kError;
}

bool TcpSocket::WaitReadable(std::uint32_t timeout_ms) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // Also true when poll reports an error or hangup; false on timeout or on a poll failure.
    return poll(&p, 1, static_cast<int>(timeout_ms)) > 0;
}

int TcpSocket::Poll(unsigned events, std::uint32_t timeout_ms) {
    if (fd_ < 0) return -1;
    pollfd p{fd_, 0, 0};
    if (events & sock::kRead) p.events |= POLLIN;
    if (events & sock::kWrite) p.events |= POLLOUT;
    int n = poll(&p, 1, static_cast<int>(timeout_ms));
    if (n < 0) {
        error_ = errno;
        return -1;
    }
    int ready = 0;
    // A broken socket counts as ready for both, so the caller's next Send or Recv reports its
    // error.
    const bool broken = (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    if ((events & sock::kRead) && ((p.revents & POLLIN) || broken)) ready |= sock::kRead;
    if ((events & sock::kWrite) && ((p.revents & POLLOUT) || broken)) ready |= sock::kWrite;
    return ready;
}

void TcpSocket::Shutdown() {
    // Errors are ignored, and the descriptor stays open until Close.
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
}

std::uint16_t TcpSocket::LocalPort() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // Returns 0 with no socket or when the socket is not bound.
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

bool TcpSocket::ShutdownSend() {
    if (fd_ < 0) return false;
    if (shutdown(fd_, SHUT_WR) == 0) return true;
    error_ = errno;
    return false;
}

void TcpSocket::Close() {
    // Can be called more than once, because the descriptor is reset to -1.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

// ---------------------------------------------------------------------------------------------

struct SocketWatch::State {
    int fd = -1;
    unsigned events = 0;
    SocketCallback callback;
    // An id of 0 means nothing is registered.
    int poll_id = 0;
    int pump_id = 0;
    bool connecting = false;
    // Write interest is one-shot: it is cleared each time kWrite is delivered.
    bool write_armed = false;
    bool active = false;
    std::uint32_t connect_start = 0;
    std::uint32_t connect_timeout = 0;

    short PollEvents() const {
        short e = 0;
        // While connecting only POLLOUT is watched. A watch that asks for kClose alone uses
        // POLLRDHUP.
        if (connecting || write_armed) e |= POLLOUT;
        if (!connecting) {
            if (events & (sock::kRead | sock::kAccept))
                e |= POLLIN;
            else if (events & sock::kClose)
                e |= POLLRDHUP;  // a close alone: unread bytes must not wake the loop
        }
        return e;
    }

    // Removes the loop registrations without closing the descriptor, and can be called more than
    // once.
    void Stop() {
        if (poll_id) RemovePollSource(poll_id);
        if (pump_id) RemovePumpHook(pump_id);
        poll_id = pump_id = 0;
        active = false;
    }

    void Deliver(unsigned event, int error) {
        if (active && (events & event) && callback) {
            SocketCallback cb = callback;  // the callback may end the watch
            cb(event, error);
        }
    }

    // Ends the watch, then tells the owner (when it asked for this event).
    void Finish(unsigned event, int error) {
        // The events and callback are copied before Stop, so the callback runs with the watch
        // already inactive and can start a new one.
        unsigned wanted = events;
        SocketCallback cb = callback;
        Stop();
        if ((wanted & event) && cb) cb(event, error);
    }

    void FinishConnect(int error) {
        connecting = false;
        if (pump_id) RemovePumpHook(pump_id);
        pump_id = 0;
        if (error != 0) {
            Finish(sock::kConnect, error);
            return;
        }
        // On success the poll set switches from connect mode to the normal events. kWrite follows
        // kConnect because the socket is now writable, unless the callback stopped the watch.
        ModifyPollSource(poll_id, PollEvents());
        Deliver(sock::kConnect, 0);
        if (active) Deliver(sock::kWrite, 0);
    }

    void OnReady(short revents) {
        if (!active) return;
        if (revents & POLLNVAL) {
            // The socket was closed under the watch: nothing more can come.
            Stop();
            return;
        }
        if (connecting) {
            if (revents & (POLLOUT | POLLERR | POLLHUP)) FinishConnect(ConnectOutcome(fd));
            return;
        }
        if (events & sock::kAccept) {
            if (revents & (POLLIN | POLLERR | POLLHUP)) Deliver(sock::kAccept, 0);
        } else if (events & sock::kRead) {
            if (revents & (POLLIN | POLLRDHUP | POLLERR | POLLHUP)) {
                char probe;
                // Peeking one byte tells data (deliver kRead) from an orderly close (0, error 0)
                // or a failure (close with errno). Would-block means nothing to do, and unread
                // data is reported as kRead before any close.
                ssize_t n = recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
                if (n > 0) {
                    Deliver(sock::kRead, 0);
                } else if (n == 0 || !WouldBlock(errno)) {
                    Finish(sock::kClose, n == 0 ? 0 : errno);
                    return;
                }
            }
        } else if (revents & (POLLRDHUP | POLLERR | POLLHUP)) {
            Finish(sock::kClose, PendingError(fd));
            return;
        }
        if (active && write_armed && (revents & POLLOUT)) {
            // Cleared before delivery, so the owner calls ArmWrite again when it still has bytes
            // to send.
            write_armed = false;
            ModifyPollSource(poll_id, PollEvents());
            Deliver(sock::kWrite, 0);
        }
    }
};

SocketWatch::SocketWatch(TcpSocket& socket, unsigned events, SocketCallback callback,
                         std::uint32_t connect_timeout_ms)
    : state_(std::make_shared<State>()) {
    State& s = *state_;
    // The watch copies the descriptor and does not own it. Closing the socket under the watch
    // shows up as POLLNVAL and stops it.
    s.fd = socket.fd();
    s.events = events;
    s.callback = std::move(callback);
    s.active = s.fd >= 0;
    if (!s.active) return;
    // Asked for the connect: it is under way, or already over (reported from the loop all the
    // same), or never started (reported as failed).
    if (events & sock::kConnect) {
        int accepting = 0;
        socklen_t alen = sizeof accepting;
        // A listening socket is not treated as connecting. If getsockopt fails, accepting stays 0
        // and the socket counts as connecting.
        getsockopt(s.fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &alen);
        s.connecting = !accepting;
    }
    std::weak_ptr<State> weak = state_;
    s.poll_id = AddPollSource(s.fd, s.PollEvents(), [weak](short revents) {
        if (auto self = weak.lock()) self->OnReady(revents);
    });
    if (s.connecting) {
        s.connect_start = NowMs();
        s.connect_timeout = connect_timeout_ms;
        // The hook checks the deadline each time it runs. A timeout of 0 fails the connect with
        // ETIMEDOUT at the first run.
        s.pump_id = AddPumpHook(
            [weak] {
                auto self = weak.lock();
                if (self && self->connecting &&
                    NowMs() - self->connect_start >= self->connect_timeout)
                    self->FinishConnect(ETIMEDOUT);
            },
            50);
    }
}

SocketWatch::~SocketWatch() {
    // Ends the loop registrations; the socket itself stays open.
    Stop();
}

SocketWatch& SocketWatch::operator=(SocketWatch&& other) noexcept {
    if (this != &other) {
        // The watch's own registrations are removed before it takes the other's state.
        Stop();
        state_ = std::move(other.state_);
    }
    return *this;
}

// Ignored on an inactive watch. While connecting, POLLOUT is watched anyway, and the flag takes
// effect after the connect.
void SocketWatch::ArmWrite() {
    if (!state_ || !state_->active) return;
    state_->write_armed = true;
    ModifyPollSource(state_->poll_id, state_->PollEvents());
}

void SocketWatch::Stop() {
    if (state_) state_->Stop();
}

bool SocketWatch::active() const {
    return state_ && state_->active;
}

}  // namespace plat
