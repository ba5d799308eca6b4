/*
 * Runs the three polled network operations on the owner's thread. A ConnectOp builds its
 * descriptor in Initialize and waits out a start delay. Update then calls Start to begin a
 * non-blocking connect, and Finish on later updates until the connect settles. Success hands the
 * descriptor to an existing Socket or to a new one from the handler. Failure goes through Fail,
 * which tells the handler of a lost socket. A ListenOp creates, binds and listens in its
 * constructor, and each Update accepts at most one connection. A ResolveOp shares a Lookup block
 * with a detached thread and copies the result out once the thread's done flag is seen.
 */
#include "netops.h"

#include <atomic>
#include <cerrno>
#include <optional>
#include <system_error>
#include <thread>

#include "netlog.h"
#include "netsocket.h"
#include "plat/process.h"

namespace qnvshare {
namespace {

// Names this file in the memory log lines written when a Socket is asked for.
constexpr char kSourcePath[] = "qnvshare/src/netops.cpp";

std::string AddressText(const NetAddress& address) {
    return address.GetAddressText() + ":" + ToString(address.GetPort()) + "...";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ConnectOp. The connect runs non-blocking and is polled from Update, so no worker thread can
// outlive the operation and deleting it mid-connect simply closes the descriptor.

ConnectOp::ConnectOp(SocketHandler* handler, const NetAddress& peer, int id) : id_(id) {
    // A first connection passes no socket and a zero delay, so MakeSocket makes the socket once
    // the attempt settles.
    NetLogWrite(std::string(LOG_INFO) + "Connecting to " + AddressText(peer));
    Initialize(handler, nullptr, peer, 0);
}

ConnectOp::ConnectOp(SocketHandler* handler, Socket* socket, int delay_ms) {
    // Without a socket there is no peer to reconnect to. No descriptor is made, the state goes
    // straight to failed, and Update never acts on it.
    if (socket == nullptr) {
        handler_ = handler;
        NetLogWrite(std::string(LOG_WARN) + "Connect failed! [ConnectOp::Update]");
        SetState(NETOP_FAILED);
        return;
    }
    NetLogWrite(std::string(LOG_INFO) + "Reconnecting to " + AddressText(socket->GetPeer()));
    // The socket's old descriptor is shut now, not when the new one arrives, so the socket stays
    // without a link during the delay.
    socket->Close();
    id_ = socket->GetId();
    Initialize(handler, socket, socket->GetPeer(), delay_ms);
}

void ConnectOp::Initialize(SocketHandler* handler, Socket* socket, const NetAddress& peer,
                           int delay_ms) {
    handler_ = handler;
    socket_ = socket;
    // If this fails, the state is set to failed before the peer or timers are set. No socket is
    // made, and the handler hears nothing beyond the log line.
    descriptor_ = plat::TcpSocket::Create();
    if (!descriptor_.valid()) {
        NetLogWrite(std::string(LOG_WARN) + "Failed to create socket! [ConnectOp::Initialize]");
        SetState(NETOP_FAILED);
        return;
    }
    peer_ = peer;
    failed_ = false;
    done_ = false;
    // The start delay is counted from construction. The connect time-out is enabled later, in
    // Start, so the delay does not use up any of it.
    start_timer_.SetInterval(delay_ms);
    start_timer_.Enable(true);
    SetState(NETOP_WAITING);
}

void ConnectOp::Update() {
    switch (GetState()) {
        case NETOP_WAITING:
            if (start_timer_.Expired(true)) {
                NetLogWrite(std::string(LOG_INFO) + "void ConnectOp::Update():  TimeOut Process");
                // The state moves to running before Start, so even a connect refused at once is
                // handled by Finish on the next update.
                SetState(NETOP_RUNNING);
                Start();
            }
            break;
        case NETOP_RUNNING:
            Finish();
            break;
        default:
            break;
    }
}

void ConnectOp::Start() {
    // The time-out is counted from the moment the connect is issued.
    connect_timer_.Enable(true);
    // A connect that fails at once is reported by the next update, as one still under way.
    if (!descriptor_.Connect(peer_.GetAddress(), peer_.GetPort())) {
        failed_ = true;
        done_ = true;
    }
}

void ConnectOp::Finish() {
    if (!done_) {
        // Zero means the connect is still under way, a negative value means it failed, and
        // anything else means it is up.
        const int connected = descriptor_.ConnectState();
        if (connected == 0) {
            // A peer that neither accepts nor refuses must not hold the attempt forever.
            if (connect_timer_.Expired(false)) Fail();
            return;
        }
        // Latched so that the outcome is decided once, whether it came from here or from Start.
        done_ = true;
        failed_ = connected < 0;
    }
    if (failed_) {
        Fail();
        return;
    }
    // The state first: the handler may delete this operation.
    SetState(NETOP_DONE);
    // Reconnect path: the socket keeps its buffers and queues. It is told through its own handler,
    // not handler_.
    if (socket_) {
        Socket* socket = socket_;
        socket->Attach(std::move(descriptor_));
        NetLogWrite(std::string(LOG_INFO) + "Reconnected to " + AddressText(peer_));
        if (SocketHandler* handler = socket->GetHandler()) handler->OnConnected(socket);
        return;
    }
    // Here the descriptor moves into the handler's new socket and descriptor_ is left empty.
    MakeSocket(std::move(descriptor_));
    Socket* socket = socket_;
    if (socket == nullptr) {
        // The handler refused the connection.
        NetLogWrite(std::string(LOG_WARN) + "Connect failed! [ConnectOp::Update]");
        // The state is overwritten from done to failed, and OnConnected is not called.
        SetState(NETOP_FAILED);
        return;
    }
    NetLogWrite(std::string(LOG_INFO) + "Connected to " + AddressText(socket->GetPeer()));
    handler_->OnConnected(socket);
}

void ConnectOp::Fail() {
    // The descriptor is still owned here in every path that reaches Fail, so it is shut and closed
    // before anyone is told.
    descriptor_.Shutdown();
    descriptor_.Close();
    NetLogWrite(std::string(LOG_WARN) + "Connect failed! [ConnectOp::Update]");
    // The state is set before any handler call, because a handler may delete this operation.
    SetState(NETOP_FAILED);
    Socket* socket = socket_;
    if (socket == nullptr) {
        // A socket with no descriptor is still made, so the handler holds a Socket for every first
        // attempt. If the handler refuses it, the failure is only logged.
        MakeSocket(plat::TcpSocket());
        socket = socket_;
        if (socket == nullptr) return;
        // These calls follow the order the handler expects: attached first, then marked aborted,
        // then reported as lost.
        handler_->OnConnected(socket);
        socket->SetState(NETOP_ABORTED);
    }
    // For a reconnect, only the loss is told, and the socket's own state is left as it was.
    if (SocketHandler* handler = socket->GetHandler()) handler->OnDisconnected(socket);
}

void ConnectOp::MakeSocket(plat::TcpSocket descriptor) {
    NetLogWrite(std::string(LOG_STAT) + "Creating new socket...");
    // With no handler there is no socket, which counts the same as a refusal.
    socket_ = handler_ ? handler_->CreateSocket(std::move(descriptor), id_) : nullptr;
    NetLogWrite(std::string(LOG_MEMORY) + kSourcePath + ":" + "ConnectOP::Update" + "(), new " +
                "Socket");
    // CreateSocket does not know the peer, so it is filled in here before any handler call sees
    // the socket.
    if (socket_) socket_->SetPeer(peer_);
}

// ---------------------------------------------------------------------------------------------
// ListenOp

ListenOp::ListenOp(SocketHandler* handler, NetAddress& address) : handler_(handler) {
    // The port is read into a local, and whatever BindFD leaves in it goes back into the address.
    // If socket creation fails, the requested port is written back unchanged.
    std::uint16_t port = address.GetPort();
    if (CreateFD() && BindFD(address.GetAddress(), port)) ListenFD();
    address.SetPort(port);
}

ListenOp::ListenOp(SocketHandler* handler, plat::Ipv4 address, std::uint16_t& port)
    : handler_(handler) {
    if (CreateFD() && BindFD(address, port)) ListenFD();
}

ListenOp::ListenOp(SocketHandler* handler, plat::Ipv4 address, int lowest, int highest,
                   std::uint32_t seed)
    : handler_(handler) {
    if (CreateFD() && BindFD(address, lowest, highest, seed)) ListenFD();
}

// Logs, marks the operation failed and closes the descriptor. Update ignores a failed operation,
// so the listener is finished.
void ListenOp::Fail(const char* text) {
    NetLogWrite(std::string(LOG_WARN) + text);
    SetState(NETOP_FAILED);
    descriptor_.Close();
}

bool ListenOp::CreateFD() {
    descriptor_ = plat::TcpSocket::Create();
    if (!descriptor_.valid()) {
        Fail("Failed to create socket! [ListenOp::CreateFD]");
        return false;
    }
    return true;
}

bool ListenOp::BindFD(plat::Ipv4 address, std::uint16_t& port) {
    if (!descriptor_.Bind(address, port)) {
        Fail("Bind failed! [ListenOp::BindFD]");
        return false;
    }
    // The local port is read back, so a request for port 0 reports the port the system picked.
    port_ = descriptor_.LocalPort();
    port = port_;
    return true;
}

bool ListenOp::BindFD(plat::Ipv4 address, int lowest, int highest, std::uint32_t seed) {
    // Rejects a negative low end, a high end beyond the 16-bit port range, and an empty range.
    if (lowest < 0 || highest > 65535 || highest < lowest) {
        // Nothing to try: no log line, but the operation does not stay without a state.
        SetState(NETOP_FAILED);
        descriptor_.Close();
        return false;
    }
    // At most 65536, which fits the unsigned width used for the modular walk.
    const std::uint32_t size = static_cast<std::uint32_t>(highest - lowest + 1);
    if (seed == 0) seed = plat::ProcessId();
    // For example, lowest 5000, highest 5009 and seed 23 give a size of 10 and an offset of 3.
    // Ports are then tried in the order 5003 to 5009, then 5000 to 5002.
    const std::uint32_t first = seed % size;
    for (std::uint32_t i = 0; i < size; ++i) {
        const auto port = static_cast<std::uint16_t>(lowest + (first + i) % size);
        if (descriptor_.Bind(address, port)) {
            // Only port_ records the result. This form has no caller variable to write back to.
            port_ = descriptor_.LocalPort();
            return true;
        }
    }
    Fail("Bind failed! [ListenOp::BindFD]");
    return false;
}

bool ListenOp::ListenFD() {
    // The backlog is 4, so connections beyond that may be refused while they wait for Update to
    // accept them one at a time.
    if (!descriptor_.Listen(4)) {
        Fail("Listen failed! [ListenOp::ListenFD]");
        return false;
    }
    SetState(NETOP_RUNNING);
    return true;
}

void ListenOp::Update() {
    if (GetState() != NETOP_RUNNING) return;
    // A zero wait only tests readiness, so the owner's loop never blocks here. A negative result
    // ends the listener for good.
    const int ready = descriptor_.Poll(plat::sock::kRead, 0);
    if (ready < 0) {
        SetState(NETOP_FAILED);
        return;
    }
    if (!(ready & plat::sock::kRead)) return;
    plat::Ipv4 peer_address = 0;
    std::uint16_t peer_port = 0;
    // Only one connection is taken per update. Others stay queued for later updates.
    plat::TcpSocket connection = descriptor_.Accept(&peer_address, &peer_port);
    if (!connection.valid()) {
        const int e = descriptor_.error();
        // Gone before it was taken (the listener is non-blocking): nothing to accept now.
        if (e == EAGAIN || e == EWOULDBLOCK || e == ECONNABORTED || e == EINTR) return;
        // Any other accept error stops the listener permanently.
        SetState(NETOP_FAILED);
        return;
    }
    NetLogWrite(std::string(LOG_STAT) + "Creating new socket...");
    // Accepted sockets always get id -1. When the handler returns nullptr, neither a log line of
    // the connection nor OnAccepted follows.
    Socket* socket = handler_ ? handler_->CreateSocket(std::move(connection), -1) : nullptr;
    NetLogWrite(std::string(LOG_MEMORY) + kSourcePath + ":" + "ListenOP::Update" + "(), new " +
                "Socket");
    if (socket == nullptr) return;
    const NetAddress peer(peer_address, peer_port);
    // The peer is set before OnAccepted, so the handler can read it.
    socket->SetPeer(peer);
    NetLogWrite(std::string(LOG_INFO) + "New connection from " + AddressText(peer));
    handler_->OnAccepted(socket);
}

// ---------------------------------------------------------------------------------------------
// ResolveOp. The worker owns a copy of the name and its own result; the owner's variable is
// written by Update, on the owner's thread, so a finished lookup never writes freed memory.

struct ResolveOp::Lookup {
    // Copied here, so the caller's string may go away at once.
    std::string name;
    std::optional<plat::Ipv4> found;
    // It is set with release after found is written, and read with acquire, so found is complete
    // once done reads true.
    std::atomic<bool> done{false};
};

ResolveOp::ResolveOp(plat::Ipv4* address, const std::string& host_name)
    : address_(address), lookup_(std::make_shared<Lookup>()) {
    lookup_->name = host_name;
    try {
        // The thread holds its own shared pointer, so the Lookup lives on after this operation is
        // deleted. Detaching means deletion never waits for the lookup to end. When std::thread
        // cannot start, it throws std::system_error.
        std::thread(ResolveThread, lookup_).detach();
        SetState(NETOP_RUNNING);
    } catch (const std::system_error&) {
        NetLogWrite(std::string(LOG_WARN) + "Failed to create thread! [ResolveOp::ResolveOp]");
        SetState(NETOP_FAILED);
    }
}

void ResolveOp::ResolveThread(const std::shared_ptr<Lookup>& lookup) {
    lookup->found = plat::ResolveHost(lookup->name);
    lookup->done.store(true, std::memory_order_release);
}

void ResolveOp::Update() {
    // Until the flag is seen, found may still be written by the worker, so it is not touched.
    if (GetState() != NETOP_RUNNING || !lookup_->done.load(std::memory_order_acquire)) return;
    // A failed lookup, or a null address pointer, writes nothing, yet the operation still ends as
    // done.
    if (lookup_->found && address_) *address_ = *lookup_->found;
    SetState(NETOP_DONE);
}

}  // namespace qnvshare
