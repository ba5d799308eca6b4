// A first-in first-out queue of packets: whole frames on the way out, payloads on the way in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace qnvapi {

class PacketQueue {
public:
    // A peer that stops reading must not make the queue grow without end.
    static constexpr std::size_t kMaxNodes = 256;

    explicit PacketQueue(std::uint32_t link_constant);

    // Appends one node: with outgoing, the frame of the payload (marker by the marker flag),
    // else the payload itself. 1, or 0 when the node cannot be made (no memory, queue full, or
    // a payload too long for a frame).
    int Push(const unsigned char* data, std::size_t length, bool outgoing);
    // Copies the oldest node into buffer (room for its length) and removes it. 0 when empty.
    int Pop(unsigned char* buffer, std::uint32_t* length);
    // The size of the oldest node; 0 when empty.
    std::size_t FrontSize() const { return nodes_.empty() ? 0 : nodes_.front().size(); }
    bool HasData() const { return !nodes_.empty(); }
    std::size_t Count() const { return nodes_.size(); }
    void Clear() { nodes_.clear(); }

    void SetMarkerFlag(bool family) { marker_flag_ = family; }
    bool MarkerFlag() const { return marker_flag_; }

private:
    std::deque<std::vector<unsigned char>> nodes_;
    std::uint32_t link_constant_;
    bool marker_flag_ = false;
};

// Moves every whole frame at the start of buffer (count bytes held) into queue as payloads and
// keeps the rest at the start. The number of frames taken, or -2 at a bad frame (the bytes from
// the bad frame on stay). A frame the queue cannot take stays for the next call.
int ExtractFrames(unsigned char* buffer, std::size_t* count, std::uint32_t link_constant,
                  PacketQueue& queue);

}  // namespace qnvapi
