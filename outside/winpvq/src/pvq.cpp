// SOCKS 4 and SOCKS 5 (with user name and password) over the platform's non-blocking sockets.
// Every call comes on the thread that runs the message loop; the SOCKS exchange is driven by
// that loop's socket readiness.
#include "winpvq/pvq.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plat/clock.h"
#include "plat/loop.h"
#include "plat/net.h"
#include "plat/trace.h"
#include "plat/window.h"

namespace {

// The SOCKS exchange must end within this time, like a connect does.
constexpr std::uint32_t kNegotiationTimeoutMs = 10000;

// Process-wide proxy settings. PVQinit fills the version, host and port; PVQuserpassInit fills the
// credentials; PVQWSAStartup needs initialised and sets started, which PVQsocket needs.
struct Settings {
    bool initialised = false;
    bool started = false;
    int version = 5;
    std::string host;
    std::uint16_t port = 0;
    bool auth = false;
    std::string user;
    std::string password;
};
Settings g_settings;
// Kept per thread and set only on failure; a successful call leaves the last error as it was.
thread_local int t_last_error = 0;

// Returns -1, which equals both PVQ_SOCKET_ERROR and PVQ_INVALID_SOCKET, so socket-returning calls
// use it too.
int Fail(int code) {
    t_last_error = code;
    return PVQ_SOCKET_ERROR;
}

// Errno values with no counterpart here become WSAEINVAL. EAGAIN and EINPROGRESS both become
// WSAEWOULDBLOCK.
int FromErrno(int e) {
    switch (e) {
        case 0:
            return 0;
        case EAGAIN:
        case EINPROGRESS:
            return PVQ_WSAEWOULDBLOCK;
        case EINTR:
            return PVQ_WSAEINTR;
        case ECONNREFUSED:
            return PVQ_WSAECONNREFUSED;
        case ETIMEDOUT:
            return PVQ_WSAETIMEDOUT;
        case ECONNRESET:
        case EPIPE:
            return PVQ_WSAECONNRESET;
        case ECONNABORTED:
            return PVQ_WSAECONNABORTED;
        case ENOTCONN:
            return PVQ_WSAENOTCONN;
        case EADDRINUSE:
            return PVQ_WSAEADDRINUSE;
        case ENETUNREACH:
            return PVQ_WSAENETUNREACH;
        case EHOSTUNREACH:
            return PVQ_WSAEHOSTUNREACH;
        default:
            return PVQ_WSAEINVAL;
    }
}

// On little-endian hosts this reverses the bytes; on big-endian hosts it returns the value
// unchanged. Reversing twice gives the original, so the same call serves both host-to-network and
// network-to-host.
std::uint16_t Swap16(std::uint16_t v) {
    return std::endian::native == std::endian::little ? __builtin_bswap16(v) : v;
}
std::uint32_t Swap32(std::uint32_t v) {
    return std::endian::native == std::endian::little ? __builtin_bswap32(v) : v;
}

// A connect moves kNew to kProxyConnect, then to kSocks4Reply, or to kSocks5Method, optionally
// kSocks5Auth, and kSocks5Reply, and ends in kReady or kFailed. Listening goes kNew to kListening;
// accepted sockets start at kReady.
enum class Phase {
    kNew,           // made, not connected
    kListening,     // bound and listening
    kProxyConnect,  // the connection to the proxy is being made
    kSocks4Reply,   // SOCKS 4 request sent
    kSocks5Method,  // SOCKS 5 greeting sent
    kSocks5Auth,    // user name and password sent
    kSocks5Reply,   // SOCKS 5 connect request sent
    kReady,         // connected through the proxy, or accepted
    kFailed,
};

// One entry per handle, owned by g_sockets. Erasing it destroys the socket and its watch together.
struct Entry {
    PVQSOCKET handle = PVQ_INVALID_SOCKET;
    plat::TcpSocket socket;
    plat::SocketWatch watch;
    Phase phase = Phase::kNew;
    plat::Ipv4 bind_address = 0;
    std::uint16_t bind_port = 0;
    bool bound = false;

    // The SOCKS exchange: bytes still to send, reply bytes collected, reply bytes wanted.
    std::vector<unsigned char> out;
    // in collects the bytes of the current reply step. OnReply runs when in reaches want, and a
    // SOCKS 5 reply can raise want to read the rest.
    std::vector<unsigned char> in;
    std::size_t want = 0;
    std::uint32_t target_address = 0;  // host order
    std::uint16_t target_port = 0;
    // The time the connect began, for CheckDeadlines.
    std::uint32_t started_ms = 0;

    // Notifications: posted once until the call that re-enables them, as an asynchronous
    // socket window gets them.
    plat::WindowId window = 0;
    std::uint32_t message = 0;
    long events = 0;
    // read_posted is cleared by PVQrecv and PVQWSAAsyncSelect, and accept_posted by PVQaccept and
    // PVQWSAAsyncSelect. close_posted is never cleared, so a socket posts at most one close.
    // Connect and write notifications are not limited.
    bool read_posted = false;
    bool accept_posted = false;
    bool close_posted = false;

    // True from the proxy connect until the grant or a failure. While it holds, PVQsend and
    // PVQrecv report would-block, and the deadline hook keeps running.
    bool Negotiating() const {
        return phase == Phase::kProxyConnect || phase == Phase::kSocks4Reply ||
               phase == Phase::kSocks5Method || phase == Phase::kSocks5Auth ||
               phase == Phase::kSocks5Reply;
    }
};

// g_pump is the pump hook that runs CheckDeadlines, or 0 when no hook is installed.
std::map<PVQSOCKET, std::unique_ptr<Entry>> g_sockets;
PVQSOCKET g_next_handle = 0x100;
int g_pump = 0;

Entry* Find(PVQSOCKET s) {
    auto it = g_sockets.find(s);
    return it == g_sockets.end() ? nullptr : it->second.get();
}

// Handles are never reused soon, so a notification still queued for a closed socket cannot be
// taken for a newer one.
PVQSOCKET NewHandle() {
    for (;;) {
        PVQSOCKET h = g_next_handle;
        // Counts up from 0x100 and wraps back to 0x100 past 0x7FFFFFF0, skipping handles still in
        // use.
        g_next_handle = g_next_handle >= 0x7FFFFFF0 ? 0x100 : g_next_handle + 1;
        if (!g_sockets.count(h)) return h;
    }
}

// Gives a socket its handle and keeps it; the handle.
PVQSOCKET Register(plat::TcpSocket socket, Phase phase) {
    auto e = std::make_unique<Entry>();
    e->socket = std::move(socket);
    e->phase = phase;
    e->handle = NewHandle();
    const PVQSOCKET h = e->handle;
    g_sockets[h] = std::move(e);
    return h;
}

// Nothing is posted unless a window was chosen and the event selected. For example, a close with
// WSAECONNRESET gives an lParam of 0x20 | (10054 << 16).
void Post(Entry& e, long event, int error) {
    if (!e.window || !(e.events & event)) return;
    if (event == PVQ_FD_READ) {
        if (e.read_posted) return;
        e.read_posted = true;
    } else if (event == PVQ_FD_ACCEPT) {
        if (e.accept_posted) return;
        e.accept_posted = true;
    } else if (event == PVQ_FD_CLOSE) {
        if (e.close_posted) return;
        e.close_posted = true;
    }
    const plat::LParam lparam = static_cast<plat::LParam>(
        (static_cast<std::uint32_t>(event) & 0xFFFF) | (static_cast<std::uint32_t>(error) << 16));
    plat::PostMessage(e.window, e.message, static_cast<plat::WParam>(e.handle), lparam);
}

// The deadline hook is removed only when no socket is still negotiating. It is checked after each
// negotiation ends and after each close.
void StopPumpWhenIdle() {
    for (auto& [h, e] : g_sockets)
        if (e->Negotiating()) return;
    if (g_pump) plat::RemovePumpHook(g_pump);
    g_pump = 0;
}

// The connection through the proxy failed: the owner hears it as a failed connect.
void FailConnect(Entry& e, int error) {
    // The entry stays registered with a closed socket, so its handle remains valid until
    // PVQclosesocket. The owner hears FD_CONNECT with the error if it selected that event,
    // otherwise FD_CLOSE.
    plat::Trace("pvq: socket %d: proxy connection failed (%s)", e.handle, PVQErrorName(error));
    e.phase = Phase::kFailed;
    e.watch.Stop();
    e.socket.Close();
    e.out.clear();
    e.in.clear();
    if (e.events & PVQ_FD_CONNECT)
        Post(e, PVQ_FD_CONNECT, error);
    else
        Post(e, PVQ_FD_CLOSE, error);
    StopPumpWhenIdle();
}

// Sends pending handshake bytes and trims what went out, since a send can be partial. On
// would-block it arms the write watch so that OnSocketEvent calls it again.
void FlushHandshake(Entry& e) {
    while (!e.out.empty()) {
        long n = e.socket.Send(e.out.data(), e.out.size());
        if (n == plat::sock::kWouldBlock) {
            e.watch.ArmWrite();
            return;
        }
        if (n < 0) {
            FailConnect(e, FromErrno(e.socket.error()));
            return;
        }
        e.out.erase(e.out.begin(), e.out.begin() + n);
    }
}

// Starts a reply step: sets the phase, clears the collected bytes and sets the bytes that step
// needs first.
void Expect(Entry& e, Phase phase, std::size_t bytes) {
    e.phase = phase;
    e.in.clear();
    e.want = bytes;
}

// Builds the SOCKS 5 request: version 5, command 1 (connect), reserved 0, address type 1, then the
// four address bytes and the port, most significant byte first. Five reply bytes are read first,
// enough to see the address type and, for a name, its length byte r[4].
void SendSocks5Connect(Entry& e) {
    e.out = {5, 1, 0, 1};
    for (int shift = 24; shift >= 0; shift -= 8)
        e.out.push_back(static_cast<unsigned char>(e.target_address >> shift));
    e.out.push_back(static_cast<unsigned char>(e.target_port >> 8));
    e.out.push_back(static_cast<unsigned char>(e.target_port));
    Expect(e, Phase::kSocks5Reply, 5);
    FlushHandshake(e);
}

// The watch stays in place and now serves the ready socket. A write notification follows the
// connect so the owner can start sending.
void Granted(Entry& e) {
    plat::Trace("pvq: socket %d: proxy connection granted", e.handle);
    e.phase = Phase::kReady;
    e.in.clear();
    e.want = 0;
    StopPumpWhenIdle();
    Post(e, PVQ_FD_CONNECT, 0);
    Post(e, PVQ_FD_WRITE, 0);
}

void StartSocks(Entry& e) {
    // The SOCKS 4 request is version 4, command 1, the port and address most significant byte
    // first, the user id and a closing zero; its reply is 8 bytes.
    if (g_settings.version == 4) {
        e.out = {4, 1, static_cast<unsigned char>(e.target_port >> 8),
                 static_cast<unsigned char>(e.target_port)};
        for (int shift = 24; shift >= 0; shift -= 8)
            e.out.push_back(static_cast<unsigned char>(e.target_address >> shift));
        // SOCKS 4 has no password; the user name goes in the user id.
        if (g_settings.auth)
            e.out.insert(e.out.end(), g_settings.user.begin(), g_settings.user.end());
        e.out.push_back(0);
        Expect(e, Phase::kSocks4Reply, 8);
    } else {
        // The SOCKS 5 greeting offers method 0 (none), plus method 2 (user name and password) when
        // credentials are set.
        e.out = g_settings.auth ? std::vector<unsigned char>{5, 2, 0, 2}
                                : std::vector<unsigned char>{5, 1, 0};
        Expect(e, Phase::kSocks5Method, 2);
    }
    FlushHandshake(e);
}

// A whole reply step has arrived.
void OnReply(Entry& e) {
    // Runs only once in holds exactly want bytes, so the indexes below exist for the minimum size
    // of each step.
    const auto& r = e.in;
    switch (e.phase) {
        case Phase::kSocks4Reply:
            // 0x5A is the SOCKS 4 grant code; any other status refuses.
            if (r[1] == 0x5A) return Granted(e);
            return FailConnect(e, PVQ_WSAECONNREFUSED);
        case Phase::kSocks5Method:
            if (r[0] != 5) return FailConnect(e, PVQ_WSAECONNREFUSED);
            if (r[1] == 0) return SendSocks5Connect(e);
            if (r[1] == 2 && g_settings.auth) {
                // The sub-negotiation is version 1, then the user name and the password, each
                // after its one-byte length. PVQuserpassInit keeps both within 255 bytes, so the
                // length casts cannot wrap.
                e.out = {1, static_cast<unsigned char>(g_settings.user.size())};
                e.out.insert(e.out.end(), g_settings.user.begin(), g_settings.user.end());
                e.out.push_back(static_cast<unsigned char>(g_settings.password.size()));
                e.out.insert(e.out.end(), g_settings.password.begin(), g_settings.password.end());
                Expect(e, Phase::kSocks5Auth, 2);
                return FlushHandshake(e);
            }
            return FailConnect(e, PVQ_WSAECONNREFUSED);
        case Phase::kSocks5Auth:
            // Status 0 accepts the credentials; any other status refuses them.
            if (r[1] == 0) return SendSocks5Connect(e);
            return FailConnect(e, PVQ_WSAECONNREFUSED);
        case Phase::kSocks5Reply: {
            if (r[0] != 5 || r[1] != 0) return FailConnect(e, PVQ_WSAECONNREFUSED);
            // The bound address that ends the reply: its size depends on its type.
            std::size_t total = 0;
            // An IPv4 reply totals 10 bytes; a name of length 9 gives 4 + 1 + 9 + 2 = 16. On the
            // first pass only 5 bytes are in, so want grows to the total. ReadHandshake keeps
            // reading, and OnReply runs again with the whole reply.
            if (r[3] == 1)
                total = 4 + 4 + 2;
            else if (r[3] == 3)
                total = 4 + 1 + r[4] + 2;
            else if (r[3] == 4)
                total = 4 + 16 + 2;
            else
                return FailConnect(e, PVQ_WSAECONNREFUSED);
            if (r.size() < total) {
                e.want = total;
                return;
            }
            return Granted(e);
        }
        default:
            return;
    }
}

void ReadHandshake(Entry& e) {
    // The loop stops when the step's bytes are in, when the phase leaves negotiation, or on
    // would-block. When OnReply starts a new step, in is cleared, so reading goes on in the same
    // event.
    while (e.Negotiating() && e.phase != Phase::kProxyConnect && e.in.size() < e.want) {
        // Only the bytes of this step: what follows the reply belongs to the caller.
        unsigned char buffer[300];
        std::size_t room = std::min(e.want - e.in.size(), sizeof buffer);
        long n = e.socket.Recv(buffer, room);
        if (n == plat::sock::kWouldBlock) return;
        // The proxy closing the connection before its reply counts as a refused connect.
        if (n <= 0)
            return FailConnect(e, n == 0 ? PVQ_WSAECONNREFUSED : FromErrno(e.socket.error()));
        e.in.insert(e.in.end(), buffer, buffer + n);
        if (e.in.size() == e.want) OnReply(e);
    }
}

// Events are looked up by handle, so one that arrives after PVQclosesocket finds no entry and is
// dropped.
void OnSocketEvent(PVQSOCKET handle, unsigned event, int error) {
    Entry* e = Find(handle);
    if (!e) return;
    if (e->phase == Phase::kProxyConnect) {
        if (event == plat::sock::kConnect && error != 0) return FailConnect(*e, FromErrno(error));
        if (event == plat::sock::kClose) return FailConnect(*e, PVQ_WSAECONNREFUSED);
        // A connect event or the first write event starts the SOCKS exchange. StartSocks moves the
        // phase out of kProxyConnect, so it runs only once.
        if (event == plat::sock::kConnect || event == plat::sock::kWrite) StartSocks(*e);
        return;
    }
    if (e->Negotiating()) {
        if (event == plat::sock::kWrite) FlushHandshake(*e);
        if (event == plat::sock::kRead) ReadHandshake(*e);
        if (event == plat::sock::kClose) FailConnect(*e, PVQ_WSAECONNREFUSED);
        return;
    }
    // On a ready socket, platform events become owner notifications; the close event's errno is
    // mapped first.
    if (e->phase == Phase::kReady) {
        if (event == plat::sock::kRead) Post(*e, PVQ_FD_READ, 0);
        if (event == plat::sock::kWrite) Post(*e, PVQ_FD_WRITE, 0);
        if (event == plat::sock::kClose) Post(*e, PVQ_FD_CLOSE, FromErrno(error));
    } else if (e->phase == Phase::kListening && event == plat::sock::kAccept) {
        Post(*e, PVQ_FD_ACCEPT, 0);
    }
}

// The unsigned subtraction also measures correctly across a wrap of NowMs. Late handles are
// collected first and failed after the walk over the map.
void CheckDeadlines() {
    const std::uint32_t now = plat::NowMs();
    std::vector<PVQSOCKET> late;
    for (auto& [h, e] : g_sockets)
        if (e->Negotiating() && now - e->started_ms >= kNegotiationTimeoutMs) late.push_back(h);
    for (PVQSOCKET h : late)
        if (Entry* e = Find(h)) FailConnect(*e, PVQ_WSAETIMEDOUT);
}

// The callback holds the handle, not the entry, so it finds nothing once the socket is closed.
void Watch(Entry& e, unsigned events) {
    PVQSOCKET handle = e.handle;
    e.watch = plat::SocketWatch(
        e.socket, events, [handle](unsigned ev, int err) { OnSocketEvent(handle, ev, err); },
        kNegotiationTimeoutMs);
}

// Destroying the entries closes every socket and stops every watch.
void CloseAll() {
    g_sockets.clear();
    if (g_pump) plat::RemovePumpHook(g_pump);
    g_pump = 0;
}

}  // namespace

extern "C" const char* PVQErrorName(int code) noexcept {
    switch (code) {
        case 0:
            return "no error";
        case PVQ_WSAEINTR:
            return "WSAEINTR";
        case PVQ_WSAEFAULT:
            return "WSAEFAULT";
        case PVQ_WSAEINVAL:
            return "WSAEINVAL";
        case PVQ_WSAEWOULDBLOCK:
            return "WSAEWOULDBLOCK";
        case PVQ_WSAENOTSOCK:
            return "WSAENOTSOCK";
        case PVQ_WSAEADDRINUSE:
            return "WSAEADDRINUSE";
        case PVQ_WSAENETUNREACH:
            return "WSAENETUNREACH";
        case PVQ_WSAECONNABORTED:
            return "WSAECONNABORTED";
        case PVQ_WSAECONNRESET:
            return "WSAECONNRESET";
        case PVQ_WSAENOTCONN:
            return "WSAENOTCONN";
        case PVQ_WSAETIMEDOUT:
            return "WSAETIMEDOUT";
        case PVQ_WSAECONNREFUSED:
            return "WSAECONNREFUSED";
        case PVQ_WSAEHOSTUNREACH:
            return "WSAEHOSTUNREACH";
        case PVQ_WSANOTINITIALISED:
            return "WSANOTINITIALISED";
        case PVQ_WSAHOST_NOT_FOUND:
            return "WSAHOST_NOT_FOUND";
        default:
            return "unknown error";
    }
}

extern "C" {

// The option record is not read, and the library record is only checked for null. Byte 0 of the
// proxy record is the version, and "host:port" is read from byte 1 for at most 1027 characters.
int PVQinit(const unsigned char* library_record, const unsigned char* proxy_record,
            const unsigned char* option_record) noexcept {
    (void)option_record;
    if (!library_record || !proxy_record) return Fail(PVQ_WSAEFAULT);
    const int version = proxy_record[0];
    if (version != 4 && version != 5) return Fail(PVQ_WSAEINVAL);
    const char* text = reinterpret_cast<const char*>(proxy_record + 1);
    std::string address(text, strnlen(text, kPvqProxyRecordMode - 1));
    // The last colon splits host from port, so "proxy:1080" gives host "proxy" and port 1080. An
    // empty host is refused.
    std::size_t colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0) return Fail(PVQ_WSAEINVAL);
    std::uint32_t port = 0;
    for (std::size_t i = colon + 1; i < address.size(); ++i) {
        // Checking before the multiply keeps the value from overflowing on long digit strings. An
        // empty port, as in "host:", stays 0 and is refused below.
        if (address[i] < '0' || address[i] > '9' || port > 65535) return Fail(PVQ_WSAEINVAL);
        port = port * 10 + static_cast<std::uint32_t>(address[i] - '0');
    }
    if (port == 0 || port > 65535) return Fail(PVQ_WSAEINVAL);
    // The settings change only after the whole record has passed.
    try {
        g_settings.version = version;
        g_settings.host = address.substr(0, colon);
        g_settings.port = static_cast<std::uint16_t>(port);
        g_settings.initialised = true;
    } catch (...) {
        return Fail(PVQ_WSAEFAULT);
    }
    return 0;
}

// Returns the error code itself rather than through Fail. A version whose low byte is 0 is
// refused.
int PVQWSAStartup(std::uint16_t version, void* data) noexcept {
    (void)data;
    if (!g_settings.initialised) return PVQ_WSANOTINITIALISED;
    if ((version & 0xFF) < 1) return PVQ_WSAEINVAL;
    g_settings.started = true;
    return 0;
}

// Only count is checked. The address and the all-zero proxy field are not read, so the credentials
// apply to every proxy.
int PVQuserpassInit(const PvqUserPass* record) noexcept {
    if (!record || record->count < 1) return Fail(PVQ_WSAEFAULT);
    // The fields are 256 bytes, so a field with no terminator measures 256 and is refused below.
    const std::size_t user = strnlen(record->user, sizeof record->user);
    const std::size_t password = strnlen(record->password, sizeof record->password);
    // The SOCKS 5 sub-negotiation carries each in at most 255 bytes.
    if (user > 255 || password > 255) return Fail(PVQ_WSAEINVAL);
    try {
        g_settings.user.assign(record->user, user);
        g_settings.password.assign(record->password, password);
        g_settings.auth = true;
    } catch (...) {
        return Fail(PVQ_WSAEFAULT);
    }
    return 0;
}

void PVQuserpassCleanup() noexcept {
    // The password bytes are overwritten before the string is cleared.
    std::fill(g_settings.password.begin(), g_settings.password.end(), '\0');
    g_settings.user.clear();
    g_settings.password.clear();
    g_settings.auth = false;
}

// Closes every socket and always returns 0. The proxy settings stay, so a new PVQWSAStartup needs
// no new PVQinit.
int PVQWSACleanup() noexcept {
    try {
        CloseAll();
    } catch (...) {
    }
    g_settings.started = false;
    return 0;
}

void PVQcleanup() noexcept {
    PVQWSACleanup();
    PVQuserpassCleanup();
    g_settings.initialised = false;
    g_settings.host.clear();
}

int PVQWSAGetLastError() noexcept {
    return t_last_error;
}

// Only IPv4 stream sockets are made, with protocol 0 or 6.
PVQSOCKET PVQsocket(int family, int type, int protocol) noexcept {
    if (!g_settings.started) return Fail(PVQ_WSANOTINITIALISED);
    if (family != PVQ_AF_INET || type != PVQ_SOCK_STREAM || (protocol != 0 && protocol != 6))
        return Fail(PVQ_WSAEINVAL);
    try {
        plat::TcpSocket socket = plat::TcpSocket::Create();
        if (!socket.valid()) return Fail(FromErrno(socket.error()));
        return Register(std::move(socket), Phase::kNew);
    } catch (...) {
        return Fail(PVQ_WSAEFAULT);
    }
}

// The parsed address is in host order and is returned in network order; the text is read for at
// most 64 characters.
std::uint32_t PVQinet_addr(const char* text) noexcept {
    if (!text) return PVQ_INADDR_NONE;
    auto ip = plat::ParseIpv4(std::string_view(text, strnlen(text, 64)));
    return ip ? Swap32(*ip) : PVQ_INADDR_NONE;
}

const PvqHostEnt* PVQgethostbyname(const char* name) noexcept {
    // The returned pointer refers to per-thread storage that the next call on the same thread
    // overwrites.
    thread_local PvqHostEnt host;
    if (!name) return nullptr;
    try {
        auto ip = plat::ResolveHost(std::string_view(name, strnlen(name, 256)));
        if (!ip) {
            t_last_error = PVQ_WSAHOST_NOT_FOUND;
            return nullptr;
        }
        host.h_addr = Swap32(*ip);
        return &host;
    } catch (...) {
        t_last_error = PVQ_WSAHOST_NOT_FOUND;
        return nullptr;
    }
}

std::uint16_t PVQhtons(std::uint16_t value) noexcept {
    return Swap16(value);
}
std::uint32_t PVQhtonl(std::uint32_t value) noexcept {
    return Swap32(value);
}
std::uint16_t PVQntohs(std::uint16_t value) noexcept {
    return Swap16(value);
}

// Only a request to make the socket non-blocking succeeds.
int PVQioctlsocket(PVQSOCKET s, long command, std::uint32_t* argument) noexcept {
    if (!Find(s)) return Fail(PVQ_WSAENOTSOCK);
    if (command != PVQ_FIONBIO || !argument) return Fail(PVQ_WSAEINVAL);
    // Sockets here are always non-blocking.
    return *argument ? 0 : Fail(PVQ_WSAEINVAL);
}

// Each connect resolves the proxy host again. The target is kept in host order for building the
// SOCKS requests.
int PVQconnect(PVQSOCKET s, const PvqSockAddrIn* address, int length) noexcept {
    Entry* e = Find(s);
    if (!e) return Fail(PVQ_WSAENOTSOCK);
    if (!address || length < static_cast<int>(sizeof(PvqSockAddrIn))) return Fail(PVQ_WSAEFAULT);
    // A socket connects once, only from kNew, and not after it has been bound.
    if (e->phase != Phase::kNew || !e->socket.valid()) return Fail(PVQ_WSAEINVAL);
    try {
        auto proxy = plat::ResolveHost(g_settings.host);
        if (!proxy) return Fail(PVQ_WSAHOST_NOT_FOUND);
        e->target_address = Swap32(address->sin_addr);
        e->target_port = Swap16(address->sin_port);
        if (!e->socket.Connect(*proxy, g_settings.port)) return Fail(FromErrno(e->socket.error()));
        e->phase = Phase::kProxyConnect;
        e->started_ms = plat::NowMs();
        Watch(*e,
              plat::sock::kConnect | plat::sock::kRead | plat::sock::kWrite | plat::sock::kClose);
        // A connect that finished at once gets no connect notification: a write one says it.
        e->watch.ArmWrite();
        // The deadline hook runs every 100 ms and is added only when none is installed.
        if (!g_pump) g_pump = plat::AddPumpHook(CheckDeadlines, 100);
    } catch (...) {
        return Fail(PVQ_WSAEFAULT);
    }
    // Success is reported as would-block, like a non-blocking connect; the result comes later as
    // FD_CONNECT.
    return Fail(PVQ_WSAEWOULDBLOCK);
}

int PVQsetsockopt(PVQSOCKET s, int level, int option, const void* value, int length) noexcept {
    (void)level, (void)option, (void)value, (void)length;
    // Listening sockets already reuse their address; no other option is needed here.
    return Find(s) ? 0 : Fail(PVQ_WSAENOTSOCK);
}

// Only records the address. The bind itself happens in PVQlisten, so errors such as an address in
// use appear there.
int PVQbind(PVQSOCKET s, const PvqSockAddrIn* address, int length) noexcept {
    Entry* e = Find(s);
    if (!e) return Fail(PVQ_WSAENOTSOCK);
    if (!address || length < static_cast<int>(sizeof(PvqSockAddrIn))) return Fail(PVQ_WSAEFAULT);
    if (e->phase != Phase::kNew || e->bound) return Fail(PVQ_WSAEINVAL);
    e->bind_address = Swap32(address->sin_addr);
    e->bind_port = Swap16(address->sin_port);
    e->bound = true;
    return 0;
}

int PVQlisten(PVQSOCKET s, int backlog) noexcept {
    Entry* e = Find(s);
    if (!e) return Fail(PVQ_WSAENOTSOCK);
    if (e->phase != Phase::kNew || !e->bound) return Fail(PVQ_WSAEINVAL);
    if (!e->socket.Listen(e->bind_address, e->bind_port, backlog))
        return Fail(FromErrno(e->socket.error()));
    e->phase = Phase::kListening;
    return 0;
}

// The port comes from the platform socket, and the address from PVQbind, which stays 0 for sockets
// never bound.
int PVQgetsockname(PVQSOCKET s, PvqSockAddrIn* address, int* length) noexcept {
    Entry* e = Find(s);
    if (!e) return Fail(PVQ_WSAENOTSOCK);
    if (!address || !length || *length < static_cast<int>(sizeof(PvqSockAddrIn)))
        return Fail(PVQ_WSAEFAULT);
    std::memset(address, 0, sizeof *address);
    address->sin_family = PVQ_AF_INET;
    address->sin_port = Swap16(e->socket.LocalPort());
    address->sin_addr = Swap32(e->bind_address);
    *length = sizeof *address;
    return 0;
}

// Re-enables accept notifications, so the next pending peer is announced again.
PVQSOCKET PVQaccept(PVQSOCKET s, PvqSockAddrIn* address, int* length) noexcept {
    Entry* e = Find(s);
    if (!e) return Fail(PVQ_WSAENOTSOCK);
    if (e->phase != Phase::kListening) return Fail(PVQ_WSAEINVAL);
    e->accept_posted = false;
    try {
        plat::Ipv4 peer = 0;
        std::uint16_t port = 0;
        plat::TcpSocket accepted = e->socket.Accept(&peer, &port);
        if (!accepted.valid()) return Fail(FromErrno(e->socket.error()));
        // The peer address is filled only when the buffer is large enough; the accept succeeds
        // either way.
        if (address && length && *length >= static_cast<int>(sizeof(PvqSockAddrIn))) {
            std::memset(address, 0, sizeof *address);
            address->sin_family = PVQ_AF_INET;
            address->sin_port = Swap16(port);
            address->sin_addr = Swap32(peer);
            *length = sizeof *address;
        }
        // The accepted socket has no watch until PVQWSAAsyncSelect gives it one.
        return Register(std::move(accepted), Phase::kReady);
    } catch (...) {
        return Fail(PVQ_WSAEFAULT);
    }
}

// Events of 0 turn notifications off. An existing watch is kept, so a negotiating socket keeps its
// own. New and failed sockets get none here: a connect makes the watch, and a failed socket has
// none to make.
int PVQWSAAsyncSelect(PVQSOCKET s, std::uint32_t window, std::uint32_t message,
                      long events) noexcept {
    Entry* e = Find(s);
    if (!e) return Fail(PVQ_WSAENOTSOCK);
    if (events != 0 && !plat::IsWindow(window)) return Fail(PVQ_WSAEINVAL);
    try {
        e->window = events ? window : 0;
        e->message = message;
        e->events = events;
        if (!events) return 0;
        e->read_posted = e->accept_posted = false;
        if (e->watch.active() || !e->socket.valid()) return 0;
        if (e->phase == Phase::kListening) {
            Watch(*e, plat::sock::kAccept);
        } else if (e->phase == Phase::kReady) {
            Watch(*e, plat::sock::kRead | plat::sock::kWrite | plat::sock::kClose);
            // A connected socket can be written at once.
            if (events & PVQ_FD_WRITE) e->watch.ArmWrite();
        }
    } catch (...) {
        return Fail(PVQ_WSAEFAULT);
    }
    return 0;
}

// While the proxy has not yet granted the connection, sends report would-block. The owner waits
// for the FD_CONNECT and FD_WRITE that Granted posts.
int PVQsend(PVQSOCKET s, const char* data, int length, int flags) noexcept {
    (void)flags;
    Entry* e = Find(s);
    if (!e) return Fail(PVQ_WSAENOTSOCK);
    if (length < 0 || (length > 0 && !data)) return Fail(PVQ_WSAEFAULT);
    if (e->Negotiating()) return Fail(PVQ_WSAEWOULDBLOCK);
    if (e->phase != Phase::kReady) return Fail(PVQ_WSAENOTCONN);
    long n = e->socket.Send(data, static_cast<std::size_t>(length));
    if (n >= 0) return static_cast<int>(n);
    if (n == plat::sock::kWouldBlock) {
        e->watch.ArmWrite();
        return Fail(PVQ_WSAEWOULDBLOCK);
    }
    return Fail(FromErrno(e->socket.error()));
}

int PVQrecv(PVQSOCKET s, char* data, int length, int flags) noexcept {
    (void)flags;
    Entry* e = Find(s);
    if (!e) return Fail(PVQ_WSAENOTSOCK);
    if (length < 0 || (length > 0 && !data)) return Fail(PVQ_WSAEFAULT);
    if (e->Negotiating()) return Fail(PVQ_WSAEWOULDBLOCK);
    if (e->phase != Phase::kReady) return Fail(PVQ_WSAENOTCONN);
    // Re-enables read notifications before reading, so data left unread is announced again.
    e->read_posted = false;
    long n = e->socket.Recv(data, static_cast<std::size_t>(length));
    if (n >= 0) return static_cast<int>(n);
    if (n == plat::sock::kWouldBlock) return Fail(PVQ_WSAEWOULDBLOCK);
    return Fail(FromErrno(e->socket.error()));
}

int PVQshutdown(PVQSOCKET s, int how) noexcept {
    Entry* e = Find(s);
    if (!e) return Fail(PVQ_WSAENOTSOCK);
    // Only shutting down the sending side is supported.
    if (how != PVQ_SD_SEND) return Fail(PVQ_WSAEINVAL);
    if (e->phase != Phase::kReady) return Fail(PVQ_WSAENOTCONN);
    return e->socket.ShutdownSend() ? 0 : Fail(FromErrno(e->socket.error()));
}

int PVQclosesocket(PVQSOCKET s) noexcept {
    auto it = g_sockets.find(s);
    if (it == g_sockets.end()) return Fail(PVQ_WSAENOTSOCK);
    // Erasing the entry destroys its socket and watch. The pump check below removes the deadline
    // hook if this socket was the last one negotiating.
    g_sockets.erase(it);
    try {
        StopPumpWhenIdle();
    } catch (...) {
    }
    return 0;
}

}  // extern "C"
