/*
 * Keeps packets in a bounded deque of byte vectors and moves whole frames from a receive buffer
 * into that queue. An outgoing push stores the frame built with the queue's marker flag and link
 * constant. An incoming push, the kind ExtractFrames makes, stores the bare payload. Pop hands
 * nodes back oldest first.
 */
#include "packet_queue.h"

#include <cstring>
#include <new>

#include "frame.h"

namespace qnvapi {

PacketQueue::PacketQueue(std::uint32_t link_constant) : link_constant_(link_constant) {}

int PacketQueue::Push(const unsigned char* data, std::size_t length, bool outgoing) {
    // The count is checked before anything is allocated, so a full queue refuses even an empty
    // payload.
    if (nodes_.size() >= kMaxNodes) return 0;
    try {
        std::vector<unsigned char> node;
        if (outgoing) {
            if (length > kMaxPayload) return 0;
            node.resize(kFrameHead + FrameBodySize(length));
            BuildFrame({data, length}, marker_flag_, link_constant_, node.data());
        } else {
            if (length > kMaxFrame) return 0;
            node.assign(data, data + length);
        }
        nodes_.push_back(std::move(node));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int PacketQueue::Pop(unsigned char* buffer, std::uint32_t* length) {
    if (nodes_.empty()) return 0;
    const auto& node = nodes_.front();
    // A zero-length payload still pops and removes its node, with *length set to 0.
    if (!node.empty()) std::memcpy(buffer, node.data(), node.size());
    *length = static_cast<std::uint32_t>(node.size());
    nodes_.pop_front();
    return 1;
}

int ExtractFrames(unsigned char* buffer, std::size_t* count, std::uint32_t link_constant,
                  PacketQueue& queue) {
    int frames = 0;
    int result = 0;
    std::size_t offset = 0;
    unsigned char scratch[kMaxFrame];
    // Runs only while more than a frame head remains; a buffer holding exactly the head's bytes or
    // fewer waits for more data.
    while (*count - offset > kFrameHead) {
        ParsedFrame f = ParseFrame({buffer + offset, *count - offset}, link_constant, scratch);
        if (f.result == FrameResult::kIncomplete) break;
        if (f.result == FrameResult::kBad) {
            result = -2;
            break;
        }
        // A refused push breaks before offset moves, so that frame stays in the buffer for the
        // next call.
        if (!queue.Push(f.payload, f.payload_size, false)) break;
        offset += f.frame_size;
        ++frames;
    }
    // The bytes left over (a partial, refused or bad frame) overlap their new place at the front,
    // which is why memmove is used.
    std::memmove(buffer, buffer + offset, *count - offset);
    *count -= offset;
    return result < 0 ? result : frames;
}

}  // namespace qnvapi
