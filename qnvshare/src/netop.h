// What every piece of the network library shares: the polled operation base NetOp with its
// state number, the peer address NetAddress, and the SocketHandler interface through which the
// application creates sockets and hears about connections.
//
// Everything here runs on one thread, the owner's: the owner calls Update on each operation
// and socket once per pass of its loop. Nothing is retried inside the library.
#pragma once
#include <cstdint>
#include <string>

#include "plat/net.h"

namespace qnvshare {

class Socket;

// The NetOp state numbers.
inline constexpr int NETOP_NONE = 0;     // not yet set by a construction
inline constexpr int NETOP_FAILED = 1;   // given up (a Socket: a flush failed)
inline constexpr int NETOP_DONE = 2;     // finished (connection made, lookup finished)
inline constexpr int NETOP_RUNNING = 3;  // connecting, listening, looking up; a Socket is up
inline constexpr int NETOP_WAITING = 4;  // a ConnectOp waits for its start time
inline constexpr int NETOP_ABORTED = 4;  // a Socket whose connection was lost or never made

class NetOp {
public:
    virtual ~NetOp() = default;
    virtual int GetState() const { return state_; }
    virtual void SetState(int state) { state_ = state; }
    // One poll step; the base does nothing.
    virtual void Update() {}

private:
    int state_ = NETOP_NONE;
};

// An IPv4 address and port.
class NetAddress {
public:
    NetAddress() = default;
    NetAddress(plat::Ipv4 address, std::uint16_t port) : address_(address), port_(port) {}
    // Dotted text, as "127.0.0.1".
    std::string GetAddressText() const { return plat::FormatIpv4(address_); }
    std::uint16_t GetPort() const { return port_; }
    plat::Ipv4 GetAddress() const { return address_; }
    void SetPort(std::uint16_t port) { port_ = port; }

private:
    plat::Ipv4 address_ = 0;  // host byte order
    std::uint16_t port_ = 0;
};

// Implemented by the application. The application owns every Socket it creates.
class SocketHandler {
public:
    virtual ~SocketHandler() = default;
    // A socket is attached: a connection is up, a socket was reconnected, or, on a failed first
    // connect, the socket that the next call reports as lost.
    virtual void OnConnected(Socket* socket) = 0;
    // A ListenOp accepted a connection.
    virtual void OnAccepted(Socket* socket) = 0;
    // The connection of this socket is lost or was never made. Told once per loss.
    virtual void OnDisconnected(Socket* socket) = 0;
    // A new Socket for the descriptor (invalid after a failed connect), made with this handler
    // and the id, kept by the application; the caller fills in its peer address. nullptr
    // refuses the connection.
    virtual Socket* CreateSocket(plat::TcpSocket descriptor, int id) = 0;
};

}  // namespace qnvshare
