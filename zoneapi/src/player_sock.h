// A session link: game messages framed and scrambled on a TCP stream, with an incoming and an
// outgoing packet queue. Directly on the platform's sockets, or through the proxy socket library
// when the proxy is on; the frame is the same either way.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "packet_queue.h"
#include "plat/net.h"
#include "plat/window.h"
#include "proxy_config.h"

namespace qnvapi {

// The proxy library's socket notifications to the hidden window: wParam the socket, the low
// word of lParam the event, the high word the error.
inline constexpr std::uint32_t WM_QNV_SOCKET = plat::msg::kUser + 1;

class CPlayerSock;

// What a link tells the session it belongs to.
class LinkOwner {
public:
    virtual ~LinkOwner() = default;
    virtual void OnLinkRead(CPlayerSock& link) = 0;
    virtual void OnLinkClose(CPlayerSock& link) = 0;
    virtual void OnLinkError(CPlayerSock& link) = 0;
    virtual void OnLinkAccept(CPlayerSock& link) = 0;
    // error 0: connected; otherwise the connect failed or took too long.
    virtual void OnLinkConnect(CPlayerSock& link, int error) = 0;
};

class CPlayerSock {
public:
    static constexpr std::size_t kReceiveBuffer = 4096;
    static constexpr std::size_t kSendBuffer = 8192;
    // A connect, direct or through the proxy, must end within this time.
    static constexpr std::uint32_t kConnectTimeoutMs = 10000;

    CPlayerSock();
    ~CPlayerSock();
    CPlayerSock(const CPlayerSock&) = delete;
    CPlayerSock& operator=(const CPlayerSock&) = delete;

    // index: the player record's index, -1 for a listening link.
    void SetOwner(LinkOwner* owner, int index) {
        owner_ = owner;
        index_ = index;
    }
    int index() const { return index_; }
    void SetProxy(const ProxyConfig* proxy) { proxy_ = proxy; }
    void SetMarkerFlag(bool family);
    void SetGameWindow(plat::WindowId window) { game_window_ = window; }
    void SetHiddenWindow(plat::WindowId window) { hidden_window_ = window; }

    bool IsOpen() const { return socket_.valid() || pvq_socket_ >= 0; }
    int PvqSocket() const { return pvq_socket_; }
    bool HasIncoming() const { return incoming_.HasData(); }
    std::uint16_t LocalPort() const { return local_port_; }

    // 1 framed and handed on, 0 failure, -1 too long. The frame is written when the message
    // loop next turns (with whatever else was sent meanwhile), or by WritePackets before.
    int SendPacket(const unsigned char* payload, std::size_t n);
    // Bytes written by this call, 0 when nothing could be written now, -1 on a socket error.
    int WritePackets();
    // Complete packets moved to the incoming queue (0: none yet), -1 when the peer closed the
    // connection, -2 on a socket error or a bad frame.
    int ReadPackets();
    // Takes received bytes as a read does (at most the room left in the receive buffer; the
    // number taken in *used) and frames them: as ReadPackets, without the socket.
    int FeedReceived(const unsigned char* data, std::size_t n, std::size_t* used);
    // 1 and the oldest incoming payload (buffer needs room for N + 1 bytes), 0 when there is
    // none. Whole frames already in the receive buffer are queued behind it. When more remain
    // the owner hears of another read, unless report_more is false; a bad frame among them is
    // reported as an error by the first take that finds nothing left.
    int TakePacket(unsigned char* buffer, std::uint32_t* length, bool report_more = true);
    // Writes what is queued, then closes. 0 when final is not 1 and something was written.
    int FlushAndClose(int final);
    void Close();
    // No more notifications reach the owner; the link stays open until closed.
    void StopNotifications();

    // Direct sockets. Connects never block: the outcome comes as OnConnect.
    int ConnectDirect(std::string_view address, std::uint16_t port);
    // Listens on any address; port 0 takes any free port (read back with LocalPort).
    int ListenDirect(std::uint16_t port, int backlog);
    int AcceptDirect(CPlayerSock& listener);

    // Through the proxy socket library, with notifications to the hidden window.
    int ConnectPvq(std::string_view address, std::uint16_t port);
    // The listening socket (its port read back into port), or -1.
    int ListenPvq(std::uint16_t* port);
    int AcceptPvq(int listening_socket);
    // A proxy listening socket that the link takes over after asking for accept notifications.
    bool AdoptPvqListener(int socket, std::uint16_t port);

    // Notifications, from the socket watch (direct) or the hidden window (proxy).
    void OnReceive();
    void OnSend();
    void OnAccept();
    void OnConnect(int error);
    void OnClose(int error);

private:
    bool UsesProxy() const { return proxy_ && proxy_->bProxy; }
    // The write of what SendPacket queued, run by the message loop once the game is done with
    // the message it handles; a failure reaches the owner as an error.
    void WriteQueued();
    void CancelQueuedWrite();
    void WatchDirect(unsigned events);
    // Queues the whole frames at the start of the receive buffer: their number, or -2 at a bad
    // frame (which stays in the buffer).
    int CutFrames();
    // Raw write and read on whichever socket the link has: bytes, 0 (closed, reads only),
    // kWouldBlock or kError.
    long RawSend(const unsigned char* data, std::size_t n);
    long RawRecv(unsigned char* data, std::size_t n);

    plat::TcpSocket socket_;
    plat::SocketWatch watch_;
    int pvq_socket_ = -1;
    bool connecting_ = false;
    bool listening_ = false;
    std::uint16_t local_port_ = 0;

    plat::WindowId game_window_ = 0;
    plat::WindowId hidden_window_ = 0;
    LinkOwner* owner_ = nullptr;
    int index_ = 0;
    PacketQueue incoming_;
    PacketQueue outgoing_;
    std::array<unsigned char, kReceiveBuffer + 1> receive_buffer_{};
    std::array<unsigned char, kSendBuffer> send_buffer_{};
    std::size_t receive_count_ = 0;
    std::size_t send_count_ = 0;
    // A bad frame was found while taking payloads; reported when they are all taken.
    bool bad_frame_waiting_ = false;
    const ProxyConfig* proxy_ = nullptr;
    bool marker_flag_ = false;
    int write_hook_ = 0;
};

}  // namespace qnvapi
