// The session packet frame: a marker byte, the body length, then the body scrambled word by
// word with the link constant. Pure functions, shared by the links, the tests and the fuzzers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace qnvapi {

inline constexpr std::size_t kMaxFrame = 4096;
// The longest payload whose frame fits: 5 + 4 * floor(4083 / 4) + 8 = 4093 bytes.
inline constexpr std::size_t kMaxPayload = 4083;
inline constexpr std::size_t kFrameHead = 5;
inline constexpr unsigned char kMarkerFamily = '+';
inline constexpr unsigned char kMarkerOther = '-';

void PutU32LE(unsigned char* p, std::uint32_t value);
std::uint32_t GetU32LE(const unsigned char* p);
// Rotates left (direction 1) or right (direction 0) by count bits.
std::uint32_t Rotate32(std::uint32_t value, unsigned count, int direction);

inline std::uint32_t ScrambleWord(std::uint32_t word, std::uint32_t k) {
    return Rotate32(word ^ k, 6, 1);
}
inline std::uint32_t UnscrambleWord(std::uint32_t word, std::uint32_t k) {
    return Rotate32(word, 6, 0) ^ k;
}

// Body length for a payload of n bytes: the length word, the payload, 1 to 4 zero bytes.
constexpr std::size_t FrameBodySize(std::size_t n) {
    return 4 * (n / 4) + 8;
}

// Writes the frame of payload into out (room for kMaxFrame bytes) and returns its size, or 0
// when the payload is longer than kMaxPayload.
std::size_t BuildFrame(std::span<const unsigned char> payload, bool family_marker, std::uint32_t k,
                       unsigned char* out);

enum class FrameResult { kIncomplete, kFrame, kBad };

struct ParsedFrame {
    FrameResult result = FrameResult::kIncomplete;
    std::size_t frame_size = 0;              // bytes the frame takes in the stream (kFrame)
    std::size_t payload_size = 0;            // N (kFrame)
    const unsigned char* payload = nullptr;  // inside scratch (kFrame)
};

// Looks at the frame at the start of data. The body is unscrambled into scratch (room for
// kMaxFrame bytes), never in place, so a frame that cannot be taken yet stays intact.
// A frame is bad when its marker is neither '+' nor '-', its body length is not a multiple of
// four between 8 and 4088, or its payload length exceeds the body.
ParsedFrame ParseFrame(std::span<const unsigned char> data, std::uint32_t k,
                       unsigned char* scratch);

}  // namespace qnvapi
