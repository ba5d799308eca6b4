// The network operations, each a NetOp that its owner polls with Update from its loop:
//
// ConnectOp opens an outgoing TCP connection without blocking the loop:
//   NETOP_WAITING (4) until its start delay has passed (at the first update strictly after it),
//   NETOP_RUNNING (3) while the connect is under way,
//   then NETOP_DONE (2) with SocketHandler::CreateSocket(descriptor, id) and OnConnected(socket),
//   or NETOP_FAILED (1) with CreateSocket(no descriptor, id), OnConnected(socket), the socket's
//   state set to NETOP_ABORTED and OnDisconnected(socket).
//   So every attempt leaves the handler holding a Socket. A connect that is neither accepted
//   nor refused fails after the connect time-out. The reconnecting form puts the new descriptor
//   into an existing Socket, keeping its buffers and queues.
//
// ListenOp listens on a port (or the first free port of a range) and accepts at most one
//   connection per update, handing each to SocketHandler::CreateSocket and OnAccepted.
//
// ResolveOp looks a host name up on a short-lived worker thread and leaves the address in the
//   caller's variable when found; NETOP_RUNNING until finished, then NETOP_DONE.
//
// Every failure is told by a log line and the state number; nothing is retried. An operation in
// state 1 or 2 does nothing more, and the owner deletes it. Deleting an operation at any moment
// is safe: no worker thread touches an operation.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "netop.h"
#include "nettimer.h"
#include "plat/net.h"

namespace qnvshare {

class ConnectOp : public NetOp {
public:
    // A connect that neither completes nor fails is given up after this long: a peer that
    // drops handshakes must not hold the attempt (and the member's shop) forever.
    static constexpr int kDefaultConnectTimeoutMs = 21000;

    // A first connection; the new socket gets the id (the shop's use -1).
    ConnectOp(SocketHandler* handler, const NetAddress& peer, int id);
    // Reconnects an existing socket to its peer after delay_ms; its descriptor is closed now.
    ConnectOp(SocketHandler* handler, Socket* socket, int delay_ms);
    ~ConnectOp() override = default;
    ConnectOp(const ConnectOp&) = delete;
    ConnectOp& operator=(const ConnectOp&) = delete;

    void Update() override;
    void SetConnectTimeout(int timeout_ms) { connect_timer_.SetInterval(timeout_ms); }
    // The socket of this attempt (not owned): the reconnected one, or the one the handler made.
    Socket* GetSocket() const { return socket_; }

private:
    void Initialize(SocketHandler* handler, Socket* socket, const NetAddress& peer, int delay_ms);
    void Start();
    void Finish();
    void Fail();
    void MakeSocket(plat::TcpSocket descriptor);

    SocketHandler* handler_ = nullptr;
    int id_ = -1;
    plat::TcpSocket descriptor_;
    NetAddress peer_;
    bool failed_ = false;
    bool done_ = false;
    Socket* socket_ = nullptr;
    NetTimer start_timer_;
    NetTimer connect_timer_{kDefaultConnectTimeoutMs};
};

class ListenOp : public NetOp {
public:
    // Listens on the address and port; the port actually bound is written back (port 0 lets
    // the system choose).
    ListenOp(SocketHandler* handler, NetAddress& address);
    ListenOp(SocketHandler* handler, plat::Ipv4 address, std::uint16_t& port);
    // Listens on the first free port of lowest..highest, starting at lowest + seed mod the
    // range's size and going up with a wrap (seed 0: the process id). An empty or impossible
    // range fails without a log line.
    ListenOp(SocketHandler* handler, plat::Ipv4 address, int lowest, int highest,
             std::uint32_t seed);
    ListenOp(const ListenOp&) = delete;
    ListenOp& operator=(const ListenOp&) = delete;

    // Accepts at most one connection.
    void Update() override;
    std::uint16_t GetPort() const { return port_; }

    bool CreateFD();
    bool BindFD(plat::Ipv4 address, std::uint16_t& port);
    bool BindFD(plat::Ipv4 address, int lowest, int highest, std::uint32_t seed);
    bool ListenFD();

private:
    void Fail(const char* text);

    std::uint16_t port_ = 0;
    plat::TcpSocket descriptor_;
    SocketHandler* handler_;
};

class ResolveOp : public NetOp {
public:
    // Starts looking the name up. The address found (host byte order) is stored into *address
    // by an Update once the lookup has finished; a name not found leaves it unchanged. The
    // name is copied, and *address must stay valid only while the owner keeps updating.
    ResolveOp(plat::Ipv4* address, const std::string& host_name);
    ResolveOp(const ResolveOp&) = delete;
    ResolveOp& operator=(const ResolveOp&) = delete;

    void Update() override;

private:
    struct Lookup;
    // The worker: looks the name up, stores what it found, then sets the done flag.
    static void ResolveThread(const std::shared_ptr<Lookup>& lookup);

    plat::Ipv4* address_;
    // Shared with the worker thread, which may outlive the operation.
    std::shared_ptr<Lookup> lookup_;
};

}  // namespace qnvshare
