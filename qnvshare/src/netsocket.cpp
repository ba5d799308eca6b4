#include "netsocket.h"

#include <algorithm>
#include <cstring>

#include "netlog.h"
#include "nettimer.h"

namespace qnvshare {
namespace {

constexpr char kSourcePath[] = "qnvshare/src/netsocket.cpp";

// The warning of a lost link; where names the operation that found it.
std::string LostLine(const Socket& socket, int error, const char* where) {
    return std::string(LOG_WARN) + "Aborted connection! (" + std::strerror(error) + ") from " +
           socket.GetPeerAddress() + ":" + ToString(socket.GetPeerPort()) + "... [" + where + "]";
}

}  // namespace

Socket::Socket(plat::TcpSocket descriptor, SocketHandler* handler, int id)
    : handler_(handler), descriptor_(std::move(descriptor)), id_(id) {
    SetState(NETOP_RUNNING);
}

Socket::~Socket() {
    if (descriptor_.valid()) {
        if (GetState() == NETOP_RUNNING) Flush();
        Close();
    }
}

void Socket::Update() {
    if (!descriptor_.valid() || loss_reported_) return;
    const int ready = descriptor_.Poll(plat::sock::kRead | plat::sock::kWrite, 0);
    if (ready < 0) {
        Abort(descriptor_.error());
        return;
    }
    Serve(static_cast<unsigned>(ready));
}

void Socket::Update(unsigned ready) {
    if (!descriptor_.valid() || loss_reported_) return;
    Serve(ready);
}

void Socket::Serve(unsigned ready) {
    // What has arrived is cut before more is read: the peer's close, read behind a burst that
    // the packet limit left in the buffer, would otherwise end the link before its frames.
    if ((ready & plat::sock::kRead) && input_length_ < SOCKET_BUFFER_SIZE && !InputWaiting()) {
        const long n = descriptor_.Recv(input_buffer_.data() + input_length_,
                                        SOCKET_BUFFER_SIZE - input_length_);
        if (n == 0) {
            Abort(0);  // the peer closed
            return;
        }
        if (n == plat::sock::kError) {
            Abort(descriptor_.error());
            return;
        }
        if (n > 0) input_length_ += static_cast<int>(n);
    }
    // At least one cut per update, so a complete frame always moves on.
    while (CollectPacket() > 0 && static_cast<int>(input_queue_.size()) < packet_limit_) {
    }
    if ((ready & plat::sock::kWrite) && !SendOnce()) Abort(descriptor_.error());
}

bool Socket::SendOnce() {
    if (GatherOutput() <= 0) return true;
    const long n = descriptor_.Send(output_buffer_.data(), output_length_);
    if (n == plat::sock::kError) return false;
    if (n > 0) {
        // What the link did not take waits at the front.
        std::memmove(output_buffer_.data(), output_buffer_.data() + n, output_length_ - n);
        output_length_ -= static_cast<int>(n);
    }
    return true;
}

void Socket::Abort(int error) {
    NetLogWrite(LostLine(*this, error, "Socket::Update"));
    SetState(NETOP_ABORTED);
    loss_reported_ = true;
    // Last: the handler may delete this socket.
    if (handler_) handler_->OnDisconnected(this);
}

bool Socket::Flush() {
    if (!descriptor_.valid()) return false;
    const int ready = descriptor_.Poll(plat::sock::kWrite, 0);
    if (ready >= 0 && (!(ready & plat::sock::kWrite) || SendOnce())) return true;
    NetLogWrite(LostLine(*this, descriptor_.error(), "Socket::Flush"));
    SetState(NETOP_FAILED);
    return false;
}

std::unique_ptr<Packet> Socket::GetPacket() {
    if (input_queue_.empty()) return nullptr;
    std::unique_ptr<Packet> packet = std::move(input_queue_.front());
    input_queue_.pop_front();
    return packet;
}

int Socket::PutPacket(std::unique_ptr<Packet> packet) {
    output_queue_.push_back(std::move(packet));
    return 1;
}

void Socket::SetScramble(bool receive_unscramble, bool send_scramble) {
    receive_unscramble_ = receive_unscramble;
    send_scramble_ = send_scramble;
}

void Socket::SetLimits(int packet_limit) {
    packet_limit_ = packet_limit;
}

void Socket::Close() {
    if (!descriptor_.valid()) return;
    descriptor_.Shutdown();
    descriptor_.Close();
}

void Socket::Attach(plat::TcpSocket descriptor) {
    Close();
    descriptor_ = std::move(descriptor);
    loss_reported_ = false;
}

int Socket::CollectPacket() {
    if (input_length_ < PACKET_OVERHEAD) return -1;
    std::uint8_t* in = input_buffer_.data();
    // Only a frame that begins with the marker is cut: bytes before a marker whose next four
    // happen to read as a good length word would otherwise swallow the real frames behind them.
    const bool marked = std::memcmp(in, PACKET_HEAD, PACKET_HEAD_LEN) == 0;
    if (marked) {
        Packet packet = Packet::Parse(in, input_length_, receive_unscramble_);
        if (!packet.IsEmpty()) {
            const int frame_size = packet.GetFrameSize();
            input_queue_.push_back(std::make_unique<Packet>(std::move(packet)));
            NetLogWrite(std::string(LOG_MEMORY) + kSourcePath + ":" + "Socket::CollectPacket" +
                        "(), new " + "Packet");
            input_length_ -= frame_size;
            std::memmove(in, in + frame_size, input_length_);
            return frame_size;
        }
        if (Packet::LengthWordValid(in, input_length_)) return -1;  // the rest is coming
    }
    // A bad frame, or bytes before a marker: drop up to the next marker after the first byte.
    std::uint8_t* end = in + input_length_;
    std::uint8_t* next = std::find(in + 1, end, static_cast<std::uint8_t>(PACKET_HEAD[0]));
    input_length_ = static_cast<int>(end - next);
    std::memmove(in, next, input_length_);
    return -1;
}

bool Socket::InputWaiting() const {
    if (!descriptor_.valid() || loss_reported_ || input_length_ < PACKET_OVERHEAD) return false;
    const std::uint8_t* in = input_buffer_.data();
    // Only the rest of a frame still to come waits for the peer; a cut takes or drops the rest.
    if (std::memcmp(in, PACKET_HEAD, PACKET_HEAD_LEN) != 0 ||
        !Packet::LengthWordValid(in, input_length_))
        return true;
    return Packet::FrameWhole(in, input_length_);
}

int Socket::GatherOutput() {
    while (!output_queue_.empty()) {
        Packet* packet = output_queue_.front().get();
        if (packet && !packet->IsEmpty() && packet->GetSize() <= PACKET_MAX_PAYLOAD &&
            packet->GetFrameSize() > 0) {
            if (packet->GetFrameSize() + output_length_ > SOCKET_BUFFER_SIZE) break;
            if (send_scramble_) packet->Scramble();
            std::memcpy(output_buffer_.data() + output_length_, packet->GetFrame(),
                        packet->GetFrameSize());
            output_length_ += packet->GetFrameSize();
        }
        output_queue_.pop_front();
    }
    return output_length_;
}

int Socket::FeedInput(const std::uint8_t* data, int size) {
    if (data == nullptr || size <= 0) return 0;
    const int taken = std::min(size, SOCKET_BUFFER_SIZE - input_length_);
    std::memcpy(input_buffer_.data() + input_length_, data, taken);
    input_length_ += taken;
    return taken;
}

}  // namespace qnvshare
