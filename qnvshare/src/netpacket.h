// One framed message of the shop's network library, as it travels on TCP:
//
//   offset 0       1 byte   '-' (PACKET_HEAD)
//   offset 1       4 bytes  length word L = padded + 4 (the frame bytes behind this field)
//   offset 5       4 bytes  payload size, 1..PACKET_MAX_PAYLOAD            (scrambled)
//   offset 9       padded   payload, zero bytes up to a multiple of 4      (scrambled by words)
//
// All words are little-endian. Only the size word and the payload words are scrambled; the
// marker and the length word never are. A payload that is already a multiple of 4 gets no pad.
#pragma once
#include <cstdint>
#include <memory>

#include "qnv/link_constant.h"

namespace qnvshare {

inline constexpr char PACKET_HEAD[] = "-";
inline constexpr char PACKET_TAIL[] = "";
inline constexpr int PACKET_HEAD_LEN = sizeof(PACKET_HEAD) - 1;
inline constexpr int PACKET_TAIL_LEN = sizeof(PACKET_TAIL) - 1;
// The frame bytes besides the size word and the payload.
inline constexpr int PACKET_OVERHEAD = PACKET_HEAD_LEN + PACKET_TAIL_LEN + 4;
inline constexpr int PACKET_MAX_PAYLOAD = 2048;
inline constexpr int PACKET_SCRAMBLE_SHIFT = 6;
// Where the payload sits in the frame block: as built (and sent), and once parsed.
inline constexpr int PACKET_SIZE_WORD_OFFSET = PACKET_HEAD_LEN + 4;
inline constexpr int PACKET_BUILT_PAYLOAD_OFFSET = PACKET_SIZE_WORD_OFFSET + 4;
inline constexpr int PACKET_PARSED_PAYLOAD_OFFSET = PACKET_SIZE_WORD_OFFSET;
// The largest frame: 2057 bytes.
inline constexpr int PACKET_MAX_FRAME = PACKET_OVERHEAD + 4 + PACKET_MAX_PAYLOAD;

// rotate-left(word ^ k, shift), and its inverse rotate-right(word, shift) ^ k. Each reads the
// little-endian word at src, stores the result at dst (which may be src) and returns it.
std::uint32_t ScrambleWord(const std::uint8_t* src, std::uint8_t* dst, int shift, std::uint32_t k);
std::uint32_t UnscrambleWord(const std::uint8_t* src, std::uint8_t* dst, int shift,
                             std::uint32_t k);

// A packet owns its frame block. An empty packet (size 0, no frame) stands for a refused build
// or a bad or incomplete frame; no operation reports errors any other way.
//
// A built packet holds the frame exactly as it goes on the wire (payload at offset 9). A parsed
// packet holds the received frame with its payload moved down to offset 5 and unscrambled; its
// last four bytes are left over from that move. Readers of a parsed packet take GetSize() bytes
// from GetFrame() + PACKET_PARSED_PAYLOAD_OFFSET.
class Packet {
public:
    // An empty packet.
    Packet() = default;
    // Frames size bytes of payload (copied); a size outside 1..PACKET_MAX_PAYLOAD gives an empty
    // packet and allocates nothing.
    Packet(const void* payload, int size);
    // A frame with size zero bytes of payload, for the caller to fill in at offset 9.
    static Packet Blank(int size);
    // Cuts the frame at the start of bytes (count valid bytes); the bytes are not changed. Empty
    // when the length word is bad (padded size not 4..2048 in steps of 4) or the frame is not
    // all there yet. The marker byte is not tested: the socket seeks markers. A size word that
    // disagrees with the length word never fails a frame: the padded size stands in for it.
    static Packet Parse(const std::uint8_t* bytes, int count, bool unscramble,
                        std::uint32_t k = qnv::kLinkConstant);
    // True when the length word at the start of bytes (count valid bytes, at least 5) passes
    // the parser's test, so that a frame that does not parse is only incomplete.
    static bool LengthWordValid(const std::uint8_t* bytes, int count);
    // True when a good length word starts bytes and its whole frame is there: Parse cuts it.
    static bool FrameWhole(const std::uint8_t* bytes, int count);

    Packet(const Packet& other);
    Packet& operator=(const Packet& other);
    Packet(Packet&& other) noexcept;
    Packet& operator=(Packet&& other) noexcept;
    ~Packet() = default;

    int GetSize() const { return size_; }
    int GetPaddedSize() const { return padded_size_; }
    bool IsEmpty() const { return size_ == 0; }
    std::uint8_t* GetFrame() { return frame_.get(); }
    const std::uint8_t* GetFrame() const { return frame_.get(); }
    int GetFrameSize() const { return frame_size_; }

    // Scrambles the size word and every padded payload word of a built frame in place and
    // returns the payload size. Done once, by the sending socket; a packet is sent once.
    int Scramble(std::uint32_t k = qnv::kLinkConstant);

private:
    void Allocate(int size);
    void Clear();

    std::int32_t size_ = 0;
    std::int32_t padded_size_ = 0;
    std::int32_t frame_size_ = 0;
    std::unique_ptr<std::uint8_t[]> frame_;
};

}  // namespace qnvshare
