// Socket: one connected TCP link of the shop's network library, polled by its owner.
//
// It owns the descriptor, a 20480-byte input buffer, a 20480-byte output buffer, a queue of
// received packets and a queue of packets to send. Each Update receives what has arrived, cuts
// complete frames into packets (at most the packet limit, 128, waiting in the input queue per
// update, so that a burst is spread over several updates) and sends what the peer can take.
// Bytes before a frame marker, and frames whose length word is bad, are dropped until the next
// marker, so a link resynchronises after garbage.
//
// Typical use by the application (its SocketHandler made the socket):
//   socket->Update();
//   while (auto packet = socket->GetPacket()) ... payload at
//       packet->GetFrame() + PACKET_PARSED_PAYLOAD_OFFSET, packet->GetSize() bytes ...
//   socket->PutPacket(std::make_unique<Packet>(text, length + 1));
//
// A lost connection is logged once, sets the state NETOP_ABORTED and calls
// SocketHandler::OnDisconnected once; the socket then stays quiet until a ConnectOp reconnects
// it (or the owner deletes it). The handler may delete the socket inside that call.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "netop.h"
#include "netpacket.h"
#include "plat/net.h"

namespace qnvshare {

inline constexpr int SOCKET_BUFFER_SIZE = 20480;
inline constexpr int SOCKET_PACKET_LIMIT = 128;

class Socket : public NetOp {
public:
    // Takes the descriptor (an invalid one after a failed connect: such a socket does no I/O).
    // State NETOP_RUNNING; both scrambling flags on; the packet limit 128; the peer cleared.
    Socket(plat::TcpSocket descriptor, SocketHandler* handler, int id);
    // Sends what the peer can take at once (while still running), then closes.
    ~Socket() override;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // One poll of the link: receive, cut packets, send.
    void Update() override;
    // The same for an owner that polls many descriptors itself: ready holds plat::sock::kRead
    // and plat::sock::kWrite as found for this socket's descriptor.
    void Update(unsigned ready);
    // Sends what is queued, once, if the link is writable now. A failure logs, sets
    // NETOP_FAILED and returns false; the handler is not called.
    bool Flush();

    // The oldest received packet, or nullptr.
    std::unique_ptr<Packet> GetPacket();
    // Queues a packet to send at the next update or flush; returns 1. Empty packets are
    // dropped unsent when their turn comes.
    int PutPacket(std::unique_ptr<Packet> packet);

    void SetScramble(bool receive_unscramble, bool send_scramble);
    void SetLimits(int packet_limit);
    // Shuts down and closes the descriptor (a ConnectOp reconnecting this socket does this).
    void Close();
    // Puts a newly connected descriptor in place of the closed one; buffers and queues stay.
    void Attach(plat::TcpSocket descriptor);
    bool HasDescriptor() const { return descriptor_.valid(); }
    // The descriptor, for an owner that waits for the link in its own poll (-1 for none).
    int Descriptor() const { return descriptor_.fd(); }

    void SetPeer(const NetAddress& peer) { peer_ = peer; }
    const NetAddress& GetPeer() const { return peer_; }
    std::string GetPeerAddress() const { return peer_.GetAddressText(); }
    int GetPeerPort() const { return peer_.GetPort(); }
    SocketHandler* GetHandler() const { return handler_; }
    int GetId() const { return id_; }

    // The two halves of an update. CollectPacket cuts one frame from the front of the input
    // buffer into the input queue and returns its size; -1 when there is none (an incomplete
    // frame is kept; bytes of a bad frame or before a marker are dropped up to the next marker
    // from the second byte on). GatherOutput moves queued frames into the output buffer while
    // they fit (scrambling each when the send flag is on) and returns the output length.
    int CollectPacket();
    int GatherOutput();

    // Appends bytes received by other means (an owner that reads the link itself, tests,
    // fuzzing) to the input buffer; returns how many fitted.
    int FeedInput(const std::uint8_t* data, int size);

    // True when the next update has work in the input buffer without new bytes from the peer: a
    // whole frame to cut, or bytes to drop before one. The packet limit leaves the rest of a
    // burst here, where no readiness of the descriptor tells of it, so an owner that waits for
    // the link must not wait while this holds. False once the loss is reported.
    bool InputWaiting() const;

    int GetInputLength() const { return input_length_; }
    int GetOutputLength() const { return output_length_; }
    std::size_t GetInputQueueLength() const { return input_queue_.size(); }
    std::size_t GetOutputQueueLength() const { return output_queue_.size(); }

private:
    void Serve(unsigned ready);
    // Gathers and sends once; false when the send failed.
    bool SendOnce();
    void Abort(int error);

    SocketHandler* handler_;
    plat::TcpSocket descriptor_;
    int id_;
    NetAddress peer_;
    int output_length_ = 0;
    int input_length_ = 0;
    std::deque<std::unique_ptr<Packet>> input_queue_;
    std::deque<std::unique_ptr<Packet>> output_queue_;
    std::array<std::uint8_t, SOCKET_BUFFER_SIZE> input_buffer_;
    std::array<std::uint8_t, SOCKET_BUFFER_SIZE> output_buffer_;
    bool receive_unscramble_ = true;
    bool send_scramble_ = true;
    int packet_limit_ = SOCKET_PACKET_LIMIT;
    // The loss has been logged and told: later updates leave the link alone.
    bool loss_reported_ = false;
};

}  // namespace qnvshare
