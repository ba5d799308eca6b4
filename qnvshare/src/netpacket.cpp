/*
 * Builds outgoing frames and cuts incoming ones, using little-endian word helpers. The constructor
 * and Blank lay out a frame through Allocate; Scramble later encodes its size and payload words in
 * place before sending. Parse checks the length word, copies the frame, decodes the size word, and
 * moves the payload down four bytes, decoding it if asked. LengthWordValid and FrameWhole apply
 * the same length test, so a reader can tell a bad frame from an incomplete one. Copies duplicate
 * the frame block, and moves leave the source empty.
 */
#include "netpacket.h"

#include <bit>
#include <cstring>

namespace qnvshare {
namespace {

// Assembles the word byte by byte, so the result does not depend on the host's byte order or on
// alignment.
std::uint32_t LoadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void StoreLe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Payload size rounded up to a multiple of 4 (1..4 give 4, 2048 gives 2048).
std::int32_t PaddedSize(std::int32_t size) {
    // Tracing it: size 5 gives 5 + 3 - 0 = 8, size 4 gives 4 + 3 - 3 = 4, and size 1 gives 1 + 3 -
    // 0 = 4.
    return size + 3 - ((size - 1) % 4);
}

// The padded payload size a length word describes, or 0 when it describes none.
std::int32_t PaddedFromLength(std::int32_t length) {
    if (length <= 0) return 0;
    // The length word counts the size word, the padded payload and the tail. The first two are
    // taken off to leave the padded payload size.
    const std::int32_t padded = length - 4 - PACKET_TAIL_LEN;
    if (padded < 4 || padded > PACKET_MAX_PAYLOAD || padded % 4 != 0) return 0;
    return padded;
}

}  // namespace

std::uint32_t ScrambleWord(const std::uint8_t* src, std::uint8_t* dst, int shift, std::uint32_t k) {
    // UnscrambleWord undoes this exactly: rotating right by the same shift and then xoring with
    // the same k restores the word.
    const std::uint32_t v = std::rotl(LoadLe32(src) ^ k, shift);
    StoreLe32(dst, v);
    return v;
}

std::uint32_t UnscrambleWord(const std::uint8_t* src, std::uint8_t* dst, int shift,
                             std::uint32_t k) {
    const std::uint32_t v = std::rotr(LoadLe32(src), shift) ^ k;
    StoreLe32(dst, v);
    return v;
}

void Packet::Allocate(int size) {
    size_ = size;
    padded_size_ = PaddedSize(size);
    // The frame holds the overhead (marker, length word, tail), then the size word, then the
    // padded payload.
    frame_size_ = PACKET_OVERHEAD + 4 + padded_size_;
    frame_ = std::make_unique<std::uint8_t[]>(frame_size_);  // zero-filled: the pad bytes
    std::memcpy(frame_.get(), PACKET_HEAD, PACKET_HEAD_LEN);
    StoreLe32(frame_.get() + PACKET_HEAD_LEN,
              static_cast<std::uint32_t>(padded_size_ + 4 + PACKET_TAIL_LEN));
    // The size word keeps the unpadded size, so a reader can drop the pad bytes.
    StoreLe32(frame_.get() + PACKET_SIZE_WORD_OFFSET, static_cast<std::uint32_t>(size));
    std::memcpy(frame_.get() + PACKET_BUILT_PAYLOAD_OFFSET + padded_size_, PACKET_TAIL,
                PACKET_TAIL_LEN);
}

void Packet::Clear() {
    size_ = padded_size_ = frame_size_ = 0;
    frame_.reset();
}

Packet::Packet(const void* payload, int size) {
    // No allocation happens on refusal, so the packet stays empty.
    if (size <= 0 || size > PACKET_MAX_PAYLOAD || payload == nullptr) return;
    Allocate(size);
    std::memcpy(frame_.get() + PACKET_BUILT_PAYLOAD_OFFSET, payload, size);
}

Packet Packet::Blank(int size) {
    Packet p;
    if (size > 0 && size <= PACKET_MAX_PAYLOAD) p.Allocate(size);
    return p;
}

bool Packet::LengthWordValid(const std::uint8_t* bytes, int count) {
    if (bytes == nullptr || count < PACKET_HEAD_LEN + 4) return false;
    return PaddedFromLength(static_cast<std::int32_t>(LoadLe32(bytes + PACKET_HEAD_LEN))) != 0;
}

bool Packet::FrameWhole(const std::uint8_t* bytes, int count) {
    if (!LengthWordValid(bytes, count)) return false;
    const auto length = static_cast<std::int32_t>(LoadLe32(bytes + PACKET_HEAD_LEN));
    // The frame covers the marker, the length word itself, and the length that word counts.
    return count >= PACKET_HEAD_LEN + length + 4;
}

Packet Packet::Parse(const std::uint8_t* bytes, int count, bool unscramble, std::uint32_t k) {
    Packet p;
    if (bytes == nullptr || count < PACKET_HEAD_LEN + 4) return p;
    const auto length = static_cast<std::int32_t>(LoadLe32(bytes + PACKET_HEAD_LEN));
    const std::int32_t padded = PaddedFromLength(length);
    if (padded == 0) return p;  // bad frame
    const std::int32_t frame_size = PACKET_HEAD_LEN + length + 4;
    if (count < frame_size) return p;  // incomplete frame
    // A frame block always holds the size word and at least one payload word.
    p.padded_size_ = padded;
    p.frame_size_ = frame_size;
    p.frame_ = std::make_unique<std::uint8_t[]>(frame_size);
    std::uint8_t* f = p.frame_.get();
    // Only the frame is copied, and any bytes after it in the input are ignored.
    std::memcpy(f, bytes, frame_size);

    std::uint8_t* size_word = f + PACKET_SIZE_WORD_OFFSET;
    // The size word is decoded in place in the copy and never in the caller's bytes.
    auto size = static_cast<std::int32_t>(
        unscramble ? UnscrambleWord(size_word, size_word, PACKET_SCRAMBLE_SHIFT, k)
                   : LoadLe32(size_word));
    // A size that can't fit is replaced. For example, a decoded size of 3000 with padding 8
    // becomes 8.
    if (size > padded || size < 1) size = padded;
    p.size_ = size;

    std::uint8_t* to = f + PACKET_PARSED_PAYLOAD_OFFSET;
    const std::uint8_t* from = f + PACKET_BUILT_PAYLOAD_OFFSET;
    if (unscramble) {
        // Each word is written four bytes below where it was read, onto the word read in the step
        // before. So no word is overwritten before it has been read.
        for (std::int32_t i = 0; i < padded; i += 4)
            UnscrambleWord(from + i, to + i, PACKET_SCRAMBLE_SHIFT, k);
    } else {
        // The regions overlap by all but four bytes, so memmove is required here rather than
        // memcpy.
        std::memmove(to, from, padded);
    }
    return p;
}

Packet::Packet(const Packet& other)
    : size_(other.size_), padded_size_(other.padded_size_), frame_size_(other.frame_size_) {
    if (other.frame_) {
        frame_ = std::make_unique<std::uint8_t[]>(frame_size_);
        std::memcpy(frame_.get(), other.frame_.get(), frame_size_);
    }
}

Packet& Packet::operator=(const Packet& other) {
    // Builds a deep copy first, then move-assigns it in.
    if (this != &other) *this = Packet(other);
    return *this;
}

Packet::Packet(Packet&& other) noexcept
    : size_(other.size_),
      padded_size_(other.padded_size_),
      frame_size_(other.frame_size_),
      frame_(std::move(other.frame_)) {
    // The source is left as an empty packet, with zero sizes and no frame.
    other.Clear();
}

Packet& Packet::operator=(Packet&& other) noexcept {
    if (this != &other) {
        size_ = other.size_;
        padded_size_ = other.padded_size_;
        frame_size_ = other.frame_size_;
        frame_ = std::move(other.frame_);
        other.Clear();
    }
    return *this;
}

int Packet::Scramble(std::uint32_t k) {
    if (!frame_) return 0;
    std::uint8_t* f = frame_.get() + PACKET_SIZE_WORD_OFFSET;
    // The size word and the padded payload words lie back to back.
    for (std::int32_t i = 0; i < 4 + padded_size_; i += 4)
        ScrambleWord(f + i, f + i, PACKET_SCRAMBLE_SHIFT, k);
    return size_;
}

}  // namespace qnvshare
