/*
 * Runs one framed TCP link over either a platform socket or a proxy-library socket, whichever of
 * socket_ and pvq_socket_ is set. SendPacket puts a framed payload on the outgoing queue. A pump
 * hook then moves the queued frames into send_buffer_ and writes as much as the socket takes.
 * Incoming bytes collect in receive_buffer_, CutFrames moves the whole frames into the incoming
 * queue, and TakePacket hands them out one at a time, holding back a bad-frame error until that
 * queue is empty. Socket notifications become owner callbacks, and Close resets every piece of
 * state so the object can carry a new connection.
 */
#include "player_sock.h"

#include <algorithm>
#include <cstring>

#include "frame.h"
#include "plat/loop.h"
#include "plat/trace.h"
#include "qnv/link_constant.h"
#include "winpvq/pvq.h"

namespace qnvapi {
namespace {

// Closing reads what already arrived so that the peer gets an orderly end, but a peer that
// keeps sending must not hold the close.
constexpr std::size_t kMaxDrain = 64 * 1024;

}  // namespace

CPlayerSock::CPlayerSock() : incoming_(qnv::kLinkConstant), outgoing_(qnv::kLinkConstant) {}

// Close runs here too, so a destroyed link removes its pump hook and its socket watch, both of
// which capture this.
CPlayerSock::~CPlayerSock() {
    Close();
}

void CPlayerSock::SetMarkerFlag(bool family) {
    marker_flag_ = family;
    // Both queues get the flag, but only outgoing Push uses it to build frames; incoming_ is only
    // fed bare payloads.
    incoming_.SetMarkerFlag(family);
    outgoing_.SetMarkerFlag(family);
}

int CPlayerSock::SendPacket(const unsigned char* payload, std::size_t n) {
    if (n > kMaxPayload) return -1;
    if (!outgoing_.Push(payload, n, true)) {
        plat::Trace("Queue full or out of resource");
        return 0;
    }
    if (!IsOpen()) {
        plat::Trace("Network Error");
        return 0;
    }
    // The frames a game queues while it handles one message (a login and its first question,
    // one question per player) go out together, in one write, when it is done with it.
    if (!write_hook_) write_hook_ = plat::AddPumpHook([this] { WriteQueued(); });
    return 1;
}

void CPlayerSock::WriteQueued() {
    // The hook is removed first, so a SendPacket made after this write adds a fresh one.
    CancelQueuedWrite();
    if (WritePackets() == -1) {
        plat::Trace("Network Error");
        if (owner_) owner_->OnLinkError(*this);
    }
}

void CPlayerSock::CancelQueuedWrite() {
    if (write_hook_) plat::RemovePumpHook(write_hook_);
    write_hook_ = 0;
}

long CPlayerSock::RawSend(const unsigned char* data, std::size_t n) {
    // The proxy socket takes priority; the platform socket is used only while pvq_socket_ is -1.
    if (pvq_socket_ >= 0) {
        int r = PVQsend(pvq_socket_, reinterpret_cast<const char*>(data), static_cast<int>(n), 0);
        if (r >= 0) return r;
        int e = PVQWSAGetLastError();
        // Would-block is mapped to the platform's kWouldBlock, so WritePackets treats both kinds
        // of socket alike.
        if (e == PVQ_WSAEWOULDBLOCK) return plat::sock::kWouldBlock;
        plat::Trace("send socket error, errno=%d (%s)", e, PVQErrorName(e));
        return plat::sock::kError;
    }
    long r = socket_.Send(data, n);
    if (r == plat::sock::kError) plat::Trace("send socket error, errno=%d", socket_.error());
    return r;
}

long CPlayerSock::RawRecv(unsigned char* data, std::size_t n) {
    if (pvq_socket_ >= 0) {
        int r = PVQrecv(pvq_socket_, reinterpret_cast<char*>(data), static_cast<int>(n), 0);
        if (r >= 0) return r;
        return PVQWSAGetLastError() == PVQ_WSAEWOULDBLOCK ? plat::sock::kWouldBlock
                                                          : plat::sock::kError;
    }
    return socket_.Recv(data, n);
}

int CPlayerSock::WritePackets() {
    if (!IsOpen()) return -1;
    int total = 0;
    for (;;) {
        // Refilled while a whole frame still has room behind what waits.
        while (send_count_ < kSendBuffer - kMaxFrame && outgoing_.HasData()) {
            std::uint32_t length = 0;
            outgoing_.Pop(send_buffer_.data() + send_count_, &length);
            send_count_ += length;
        }
        // Until the connection is made the frames wait; the write notification sends them.
        if (send_count_ == 0 || connecting_) return total;
        long n = RawSend(send_buffer_.data(), send_count_);
        if (n == plat::sock::kWouldBlock) {
            // Only the direct socket's watch is armed here; the proxy socket asked for FD_WRITE
            // notifications when it was set up.
            if (pvq_socket_ < 0) watch_.ArmWrite();
            return total;
        }
        if (n < 0) return -1;
        // A write that takes no bytes ends the loop rather than spinning, and the bytes wait for
        // the next write.
        if (n == 0) return total;
        // After a partial write the unsent tail moves to the front: with 1000 bytes held and 600
        // sent, 400 remain at offset 0.
        std::memmove(send_buffer_.data(), send_buffer_.data() + n, send_count_ - n);
        send_count_ -= static_cast<std::size_t>(n);
        total += static_cast<int>(n);
    }
}

int CPlayerSock::ReadPackets() {
    if (!IsOpen()) return -2;
    // A full buffer skips the read but still cuts frames, so frames held back while the incoming
    // queue was full can move once it has room.
    if (receive_count_ < kReceiveBuffer) {
        long n = RawRecv(receive_buffer_.data() + receive_count_, kReceiveBuffer - receive_count_);
        if (n == 0) {
            plat::Trace("Socket error: Connection Closed");
            return -1;
        }
        if (n == plat::sock::kError) {
            plat::Trace("Socket error: read(errno=%d)", socket_.error());
            return -2;
        }
        // kWouldBlock adds nothing, but the frames already buffered are still cut.
        if (n > 0) receive_count_ += static_cast<std::size_t>(n);
    }
    return CutFrames();
}

int CPlayerSock::CutFrames() {
    const int frames =
        ExtractFrames(receive_buffer_.data(), &receive_count_, qnv::kLinkConstant, incoming_);
    // %c prints the first byte of the bad frame, which ExtractFrames has moved to the start of the
    // buffer.
    if (frames == -2) plat::Trace("error: Malformed packet (%c)", receive_buffer_[0]);
    // Whoever cut it reports it.
    bad_frame_waiting_ = false;
    // receive_buffer_ has one spare byte past kReceiveBuffer, so this terminator fits even when
    // the buffer is full.
    receive_buffer_[receive_count_] = 0;
    return frames;
}

int CPlayerSock::FeedReceived(const unsigned char* data, std::size_t n, std::size_t* used) {
    // Bytes beyond the free room are not taken: with 4000 bytes held and 500 offered, 96 are taken
    // and *used says so.
    const std::size_t take = std::min(n, kReceiveBuffer - receive_count_);
    if (take) std::memcpy(receive_buffer_.data() + receive_count_, data, take);
    receive_count_ += take;
    if (used) *used = take;
    return CutFrames();
}

int CPlayerSock::TakePacket(unsigned char* buffer, std::uint32_t* length, bool report_more) {
    if (!incoming_.Pop(buffer, length)) {
        // A bad frame found behind a burst is reported only now, with nothing left to take,
        // so that the owner never closes the link in the middle of decoding a payload.
        if (bad_frame_waiting_ && report_more && owner_) {
            bad_frame_waiting_ = false;
            owner_->OnLinkError(*this);
        }
        return 0;
    }
    // The caller's buffer must hold *length + 1 bytes for this terminator.
    buffer[*length] = 0;
    // Frames that arrived while the queue was full are cut now: none waits for the peer to send
    // again.
    if (CutFrames() == -2) bad_frame_waiting_ = true;
    // A further read notification keeps the owner taking packets, and it also brings the owner
    // back to the empty take that reports a waiting bad frame.
    if (report_more && (incoming_.HasData() || bad_frame_waiting_) && owner_)
        owner_->OnLinkRead(*this);
    return 1;
}

int CPlayerSock::FlushAndClose(int final) {
    if (IsOpen() && (outgoing_.HasData() || send_count_ > 0)) {
        int written = WritePackets();
        // When final is not 1, a write that made progress leaves the link open and returns 0. A
        // final call, a failed write or nothing written goes on to close.
        if (written > 0 && final != 1) return 0;
    }
    Close();
    return 1;
}

void CPlayerSock::StopNotifications() {
    watch_.Stop();
    if (pvq_socket_ >= 0) PVQWSAAsyncSelect(pvq_socket_, 0, 0, 0);
}

void CPlayerSock::Close() {
    CancelQueuedWrite();
    if (IsOpen()) {
        StopNotifications();
        // A listening socket has no stream to drain or shut down.
        if (!listening_) {
            unsigned char sink[4096];
            std::size_t drained = 0;
            // Draining stops after 64 KiB, or at the first read result of zero or less.
            while (drained < kMaxDrain) {
                long n = RawRecv(sink, sizeof sink);
                if (n <= 0) break;
                drained += static_cast<std::size_t>(n);
            }
        }
        if (pvq_socket_ >= 0) {
            // Only the send side is shut before the close, so the peer reads an end of stream.
            if (!listening_) PVQshutdown(pvq_socket_, PVQ_SD_SEND);
            PVQclosesocket(pvq_socket_);
        } else {
            if (!listening_) socket_.ShutdownSend();
            socket_.Close();
        }
    }
    // The reset runs whether or not a socket was open, so the link starts clean even after a setup
    // that failed part way.
    watch_ = plat::SocketWatch();
    pvq_socket_ = -1;
    connecting_ = false;
    listening_ = false;
    local_port_ = 0;
    incoming_.Clear();
    outgoing_.Clear();
    receive_count_ = 0;
    send_count_ = 0;
    bad_frame_waiting_ = false;
}

void CPlayerSock::WatchDirect(unsigned events) {
    watch_ = plat::SocketWatch(
        socket_, events,
        [this](unsigned event, int error) {
            switch (event) {
                case plat::sock::kRead:
                    return OnReceive();
                case plat::sock::kWrite:
                    return OnSend();
                case plat::sock::kAccept:
                    return OnAccept();
                case plat::sock::kConnect:
                    return OnConnect(error);
                case plat::sock::kClose:
                    return OnClose(error);
            }
        },
        kConnectTimeoutMs);
}

int CPlayerSock::ConnectDirect(std::string_view address, std::uint16_t port) {
    if (IsOpen()) return -1;
    auto ip = plat::ResolveHost(address);
    if (!ip) {
        plat::Trace("connect: cannot resolve the game server's address");
        return -1;
    }
    socket_ = plat::TcpSocket::Create();
    // A false Connect is a failure seen at once. A connect still in progress ends later in
    // OnConnect or OnSend.
    if (!socket_.valid() || !socket_.Connect(*ip, port)) {
        plat::Trace("connect: failed at once (errno=%d)", socket_.error());
        socket_.Close();
        return -1;
    }
    // While connecting_ is set, WritePackets leaves frames in send_buffer_ until a connect or
    // write notification clears it.
    connecting_ = true;
    WatchDirect(plat::sock::kConnect | plat::sock::kRead | plat::sock::kWrite | plat::sock::kClose);
    // A connect that finished at once gets no connect notification: a write one says it.
    watch_.ArmWrite();
    return 0;
}

int CPlayerSock::ListenDirect(std::uint16_t port, int backlog) {
    if (IsOpen()) return -1;
    socket_ = plat::TcpSocket::Create();
    if (!socket_.valid() || !socket_.Listen(0, port, backlog)) {
        plat::Trace("listen: failed (errno=%d)", socket_.error());
        socket_.Close();
        return -1;
    }
    listening_ = true;
    // Read back so that a request for port 0 reports the port that was actually chosen.
    local_port_ = socket_.LocalPort();
    WatchDirect(plat::sock::kAccept);
    return 0;
}

int CPlayerSock::AcceptDirect(CPlayerSock& listener) {
    // An open link is closed first, which drops its queued packets, before the accepted socket
    // takes its place.
    if (IsOpen()) Close();
    plat::TcpSocket accepted = listener.socket_.Accept();
    if (!accepted.valid()) return -1;
    socket_ = std::move(accepted);
    WatchDirect(plat::sock::kRead | plat::sock::kWrite | plat::sock::kClose);
    return 0;
}

int CPlayerSock::ConnectPvq(std::string_view address, std::uint16_t port) {
    if (IsOpen()) return -1;
    std::string text(address);
    PvqSockAddrIn target{};
    target.sin_family = PVQ_AF_INET;
    target.sin_port = PVQhtons(port);
    // A dotted address is used as it is; anything else is looked up by name.
    target.sin_addr = PVQinet_addr(text.c_str());
    if (target.sin_addr == PVQ_INADDR_NONE) {
        const PvqHostEnt* host = PVQgethostbyname(text.c_str());
        if (!host) return -1;
        target.sin_addr = host->h_addr;
    }
    int s = PVQsocket(PVQ_AF_INET, PVQ_SOCK_STREAM, 0);
    if (s < 0) return -1;
    std::uint32_t on = 1;
    // A failed switch to non-blocking is only traced, and the connect still goes ahead.
    if (PVQioctlsocket(s, PVQ_FIONBIO, &on) != 0) plat::Trace("ioctlsocket failed");
    // Would-block from connect means the connect is still in progress; its outcome comes later as
    // an FD_CONNECT notification.
    if (PVQconnect(s, &target, sizeof target) != 0 && PVQWSAGetLastError() != PVQ_WSAEWOULDBLOCK) {
        plat::Trace("connect error: %s", PVQErrorName(PVQWSAGetLastError()));
        PVQclosesocket(s);
        return -1;
    }
    if (PVQWSAAsyncSelect(s, hidden_window_, WM_QNV_SOCKET,
                          PVQ_FD_READ | PVQ_FD_WRITE | PVQ_FD_CONNECT | PVQ_FD_CLOSE) != 0) {
        PVQclosesocket(s);
        return -1;
    }
    pvq_socket_ = s;
    connecting_ = true;
    return 0;
}

int CPlayerSock::ListenPvq(std::uint16_t* port) {
    int s = PVQsocket(PVQ_AF_INET, PVQ_SOCK_STREAM, 0);
    if (s < 0) return -1;
    std::uint32_t one = 1;
    PVQsetsockopt(s, PVQ_SOL_SOCKET, 12, &one, sizeof one);
    PvqSockAddrIn any{};
    any.sin_family = PVQ_AF_INET;
    any.sin_port = PVQhtons(*port);
    int length = sizeof any;
    if (PVQbind(s, &any, sizeof any) != 0 || PVQlisten(s, 5) != 0 ||
        PVQgetsockname(s, &any, &length) != 0) {
        PVQclosesocket(s);
        return -1;
    }
    *port = PVQntohs(any.sin_port);
    return s;
}

bool CPlayerSock::AdoptPvqListener(int socket, std::uint16_t port) {
    // Nothing is adopted onto an open link, or when accept notifications cannot be set up; in both
    // cases the caller keeps the socket.
    if (IsOpen() || PVQWSAAsyncSelect(socket, hidden_window_, WM_QNV_SOCKET, PVQ_FD_ACCEPT) != 0)
        return false;
    pvq_socket_ = socket;
    listening_ = true;
    local_port_ = port;
    return true;
}

int CPlayerSock::AcceptPvq(int listening_socket) {
    // As with the direct accept, an open link is closed first and its queues are cleared.
    if (IsOpen()) Close();
    int s = PVQaccept(listening_socket, nullptr, nullptr);
    if (s < 0) return -1;
    if (PVQWSAAsyncSelect(s, hidden_window_, WM_QNV_SOCKET,
                          PVQ_FD_READ | PVQ_FD_WRITE | PVQ_FD_CLOSE) != 0) {
        PVQclosesocket(s);
        return -1;
    }
    pvq_socket_ = s;
    return 0;
}

void CPlayerSock::OnReceive() {
    int r = ReadPackets();
    if (!owner_) return;
    // r is a frame count or a negative error; 0 (nothing whole yet) calls neither callback.
    if (r > 0) owner_->OnLinkRead(*this);
    if (r < 0) owner_->OnLinkError(*this);
}

void CPlayerSock::OnSend() {
    if (connecting_) {
        // The first write notification after a connect that finished at once.
        connecting_ = false;
        if (owner_) owner_->OnLinkConnect(*this, 0);
        // The owner may close the link inside OnLinkConnect, and then nothing is written.
        if (!IsOpen()) return;
    }
    if (WritePackets() == -1 && owner_) owner_->OnLinkError(*this);
}

void CPlayerSock::OnAccept() {
    if (owner_) owner_->OnLinkAccept(*this);
}

void CPlayerSock::OnConnect(int error) {
    if (!connecting_) return;
    connecting_ = false;
    if (owner_) owner_->OnLinkConnect(*this, error);
    // A successful connect writes the frames queued meanwhile; connecting_ is already false, so
    // OnSend goes straight to WritePackets.
    if (error == 0 && IsOpen()) OnSend();
}

void CPlayerSock::OnClose(int error) {
    (void)error;
    if (owner_) owner_->OnLinkClose(*this);
}

}  // namespace qnvapi
