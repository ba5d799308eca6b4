/*
 * Builds and reads session packet frames. The 5-byte head holds a marker and the little-endian
 * body length. The body holds a length word, the payload and zero padding, with every 4-byte word
 * XORed with k and rotated left 6 bits. ParseFrame undoes this into scratch after checking the
 * marker and both lengths.
 */
#include "frame.h"

#include <cstring>

namespace qnvapi {

void PutU32LE(unsigned char* p, std::uint32_t value) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

std::uint32_t GetU32LE(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t Rotate32(std::uint32_t value, unsigned count, int direction) {
    // Only the low five bits count. A count of 0 returns early because shifting by 32 would be
    // undefined.
    count &= 31;
    if (count == 0) return value;
    // Any direction other than 1 rotates right. For example, Rotate32(0x80000000, 1, 1) gives 1.
    return direction == 1 ? (value << count | value >> (32 - count))
                          : (value >> count | value << (32 - count));
}

std::size_t BuildFrame(std::span<const unsigned char> payload, bool family_marker, std::uint32_t k,
                       unsigned char* out) {
    const std::size_t n = payload.size();
    if (n > kMaxPayload) return 0;
    // For n = 5 the body is 12 bytes: the length word, 5 payload bytes and 3 zeros.
    const std::size_t body = FrameBodySize(n);
    out[0] = family_marker ? kMarkerFamily : kMarkerOther;
    PutU32LE(out + 1, static_cast<std::uint32_t>(body));
    unsigned char* b = out + kFrameHead;
    PutU32LE(b, static_cast<std::uint32_t>(n));
    if (n) std::memcpy(b + 4, payload.data(), n);
    std::memset(b + 4 + n, 0, body - 4 - n);
    // The body is always a multiple of 4, so this loop scrambles whole words, padding included.
    for (std::size_t i = 0; i < body; i += 4)
        PutU32LE(b + i, ScrambleWord(GetU32LE(b + i), k));
    return kFrameHead + body;
}

ParsedFrame ParseFrame(std::span<const unsigned char> data, std::uint32_t k,
                       unsigned char* scratch) {
    ParsedFrame parsed;
    // Five bytes or fewer count as incomplete, even when the marker is wrong.
    if (data.size() <= kFrameHead) return parsed;
    if (data[0] != kMarkerFamily && data[0] != kMarkerOther) {
        parsed.result = FrameResult::kBad;
        return parsed;
    }
    // The length is widened to 64 bits so that adding kFrameHead cannot wrap.
    const std::uint64_t body = GetU32LE(data.data() + 1);
    // The largest valid body is 4088, since 4088 + 5 = 4093 while the next multiple, 4092, would
    // make a 4097-byte frame.
    if (body % 4 != 0 || body < 8 || body + kFrameHead > kMaxFrame) {
        parsed.result = FrameResult::kBad;
        return parsed;
    }
    // The whole body has not arrived yet, so the caller should wait for more data.
    if (data.size() < kFrameHead + body) return parsed;
    const unsigned char* src = data.data() + kFrameHead;
    for (std::size_t i = 0; i < body; i += 4)
        PutU32LE(scratch + i, UnscrambleWord(GetU32LE(src + i), k));
    const std::uint64_t n = GetU32LE(scratch);
    if (n > body - 4) {
        parsed.result = FrameResult::kBad;
        return parsed;
    }
    parsed.result = FrameResult::kFrame;
    // frame_size tells the caller how many bytes to drop from the stream before the next frame.
    parsed.frame_size = static_cast<std::size_t>(kFrameHead + body);
    parsed.payload_size = static_cast<std::size_t>(n);
    parsed.payload = scratch + 4;
    return parsed;
}

}  // namespace qnvapi
