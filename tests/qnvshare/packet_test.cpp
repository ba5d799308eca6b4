/*
 * Checks the frame codec of qnvshare::Packet: building a frame from a payload, scrambling it with
 * a key, and parsing raw bytes back into a packet. The expectations pin the layout: a marker byte,
 * a little-endian length word, a little-endian size word, and the payload zero-padded to a
 * multiple of four. Sizes outside 1 to 2048, bad length words and short input all give empty
 * packets. The local helpers only turn byte lists, hex text and frames into std::string, so
 * results compare with EXPECT_EQ, and a golden table ties the encoder and parser to frames shared
 * with another codec.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "netpacket.h"
#include "support.h"

namespace {

using qnvshare::Packet;

// Each int becomes one byte through a char cast, so values 0 to 255 spell raw frame bytes,
// including zero bytes that a string literal would cut short.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Copies exactly GetFrameSize() bytes, so embedded zeros and the pad bytes take part in the
// comparison.
std::string FrameOf(const Packet& p) {
    return std::string(reinterpret_cast<const char*>(p.GetFrame()), p.GetFrameSize());
}

// Reads two hex digits per byte; a trailing odd digit is ignored because the loop needs both
// characters of a pair.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Uses the link constant as key unless a caller passes one, as the golden test does; unscramble
// chooses whether the bytes are unscrambled before parsing.
Packet ParseText(const std::string& frame, bool unscramble, std::uint32_t k = qnv::kLinkConstant) {
    return Packet::Parse(reinterpret_cast<const std::uint8_t*>(frame.data()),
                         static_cast<int>(frame.size()), unscramble, k);
}

TEST(PacketBuild, ThreeBytePayloadGivesTheKnownFrame) {
    Packet p("abc", 3);
    // Worked layout: marker, length word 8 (size word plus the payload padded from 3 to 4), size
    // word 3, the three letters, then one zero pad byte, 13 bytes in all.
    EXPECT_EQ(FrameOf(p), Bytes({0x2D, 8, 0, 0, 0, 3, 0, 0, 0, 0x61, 0x62, 0x63, 0}));
    EXPECT_EQ(p.GetSize(), 3);
    EXPECT_EQ(p.GetPaddedSize(), 4);
}

TEST(PacketBuild, FrameSizeAndLengthWordFollowThePaddedSize) {
    struct Case {
        int size, frame_size, length_word;
    };
    // The frame is 9 header bytes plus the padded size, and the length word is the padded size
    // plus 4: size 5 pads to 8, giving 17 and 12, while 2047 and 2048 both pad to 2048, giving
    // 2057 and 2052.
    for (Case c : {Case{1, 13, 8}, Case{4, 13, 8}, Case{5, 17, 12}, Case{8, 17, 12},
                   Case{2047, 2057, 2052}, Case{2048, 2057, 2052}}) {
        SCOPED_TRACE(c.size);
        std::string payload(c.size, 'x');
        Packet p(payload.data(), c.size);
        ASSERT_EQ(p.GetFrameSize(), c.frame_size);
        const std::uint8_t* f = p.GetFrame();
        // Reassembles the little-endian length word from bytes 1 to 4; the size word follows at
        // bytes 5 to 8.
        EXPECT_EQ(f[1] | f[2] << 8 | f[3] << 16 | f[4] << 24, c.length_word);
        EXPECT_EQ(f[5] | f[6] << 8 | f[7] << 16 | f[8] << 24, c.size);
        // No pad word when the payload is already a multiple of 4: the pad is all zero bytes.
        for (int i = 9 + c.size; i < c.frame_size; ++i)
            EXPECT_EQ(f[i], 0);
    }
}

TEST(PacketBuild, SizesOutsideTheBoundsGiveEmptyPackets) {
    const std::string big(4096, 'x');
    for (int size : {0, -1, 2049, -2147483647 - 1}) {
        SCOPED_TRACE(size);
        Packet built(big.data(), size);
        EXPECT_TRUE(built.IsEmpty());
        EXPECT_EQ(built.GetFrame(), nullptr);
        EXPECT_EQ(built.GetFrameSize(), 0);
        EXPECT_EQ(built.GetPaddedSize(), 0);
        EXPECT_TRUE(Packet::Blank(size).IsEmpty());
    }
    // A valid size with no data pointer is refused as well.
    EXPECT_TRUE(Packet(nullptr, 4).IsEmpty());
}

TEST(PacketBuild, BlankPacketHasTheFrameAndZeroPayload) {
    Packet p = Packet::Blank(5);
    ASSERT_EQ(p.GetFrameSize(), 17);
    // Blank lays out the same frame as a built packet of that size, with the five payload bytes
    // and three pad bytes all zero.
    EXPECT_EQ(FrameOf(p), Bytes({0x2D, 12, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PacketBuild, CopyOwnsItsOwnFrame) {
    Packet a("hello", 5);
    Packet b(a);
    EXPECT_EQ(FrameOf(a), FrameOf(b));
    // Scrambling b must leave a's bytes alone, so the copy holds its own frame rather than sharing
    // a's.
    b.Scramble();
    EXPECT_NE(FrameOf(a), FrameOf(b));
    a = b;
    EXPECT_EQ(FrameOf(a), FrameOf(b));
    // After assignment the frames compare equal yet sit at different addresses.
    EXPECT_NE(a.GetFrame(), b.GetFrame());
}

TEST(PacketScramble, WordScramblingIsInvertible) {
    for (std::uint32_t k : {0u, 0xFFFFFFFFu, qnv::kLinkConstant, 0x12345678u}) {
        for (std::uint32_t w : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, k, 0xDEADBEEFu}) {
            std::uint8_t word[4] = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                                    static_cast<std::uint8_t>(w >> 16),
                                    static_cast<std::uint8_t>(w >> 24)};
            std::uint8_t out[4];
            qnvshare::ScrambleWord(word, out, qnvshare::PACKET_SCRAMBLE_SHIFT, k);
            // Unscrambles in place, with the same buffer as source and destination, and must both
            // return the original word and restore its bytes.
            EXPECT_EQ(qnvshare::UnscrambleWord(out, out, qnvshare::PACKET_SCRAMBLE_SHIFT, k), w);
            EXPECT_EQ(std::memcmp(out, word, 4), 0);
        }
    }
}

TEST(PacketParse, BuiltFramesComeBackWithTheirPayloadAtOffsetFive) {
    for (bool scramble : {false, true}) {
        // One byte, three pad bytes, exact multiples of four, one pad byte past a multiple, and
        // the 2048 maximum.
        for (int size : {1, 3, 4, 5, 2048}) {
            SCOPED_TRACE(testing::Message() << "scramble " << scramble << " size " << size);
            std::string payload;
            for (int i = 0; i < size; ++i)
                payload.push_back(static_cast<char>(i * 37 + 11));
            const std::string frame = qnvtest::Frame(payload, scramble);
            Packet p = ParseText(frame, scramble);
            ASSERT_FALSE(p.IsEmpty());
            EXPECT_EQ(p.GetSize(), size);
            EXPECT_EQ(p.GetFrameSize(), static_cast<int>(frame.size()));
            EXPECT_EQ(qnvtest::Payload(p), payload);
        }
    }
}

TEST(PacketParse, BadAndIncompleteFramesGiveEmptyPackets) {
    // Marker, the given length word and a size word of 1, all else zero, so the length word alone
    // decides acceptance.
    auto with_length = [](std::int32_t length, int total) {
        std::string f(total, '\0');
        f[0] = '-';
        for (int i = 0; i < 4; ++i)
            f[1 + i] = static_cast<char>(static_cast<std::uint32_t>(length) >> (8 * i));
        f[5] = 1;
        return f;
    };
    // Length 2052 with 2057 bytes is the largest whole frame and 8 with 13 the smallest; both
    // parse to the size word's 1.
    EXPECT_EQ(ParseText(with_length(2052, 2057), false).GetSize(), 1);
    EXPECT_EQ(ParseText(with_length(8, 13), false).GetSize(), 1);
    // LengthWordValid sees only the five header bytes yet must give the same verdict as a full
    // parse.
    for (std::int32_t bad : {2056, 0, -5, 9, 4, 7, 2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(ParseText(with_length(bad, 4096), false).IsEmpty());
        EXPECT_FALSE(Packet::LengthWordValid(
            reinterpret_cast<const std::uint8_t*>(with_length(bad, 5).data()), 5));
    }
    // Incomplete: one byte short, then whole.
    const std::string frame = qnvtest::Frame("abc", false);
    // Twelve of 13 bytes, then only the marker and part of the length word: neither parses.
    EXPECT_TRUE(ParseText(frame.substr(0, 12), false).IsEmpty());
    EXPECT_TRUE(ParseText(frame.substr(0, 4), false).IsEmpty());
    EXPECT_EQ(ParseText(frame, false).GetSize(), 3);
    // Bytes behind the frame are not part of it.
    EXPECT_EQ(ParseText(frame + "-xyz", false).GetFrameSize(), 13);
}

TEST(PacketParse, SizeWordOutsideThePaddedSizeGivesThePaddedSize) {
    for (std::uint32_t size_word : {100u, 0u, 9u, 0x80000000u}) {
        SCOPED_TRACE(size_word);
        // With a length word of 12, a size word of 0 or above 8 is replaced by the padded size, so
        // the zero pad byte becomes part of the payload.
        std::string frame = qnvtest::Frame("abcdefg", false);  // padded 8
        for (int i = 0; i < 4; ++i)
            frame[5 + i] = static_cast<char>(size_word >> (8 * i));
        Packet p = ParseText(frame, false);
        EXPECT_EQ(p.GetSize(), 8);
        EXPECT_EQ(qnvtest::Payload(p), std::string("abcdefg\0", 8));
    }
}

// The known-good frames shared with the stand-in's own codec.
TEST(PacketGolden, FramesAgreeWithTheSharedTable) {
    std::ifstream in(QNV_FRAMES_GOLDEN);
    ASSERT_TRUE(in.is_open()) << QNV_FRAMES_GOLDEN;
    std::uint32_t k = 0;
    int checked = 0;
    // A line is either k with a hex key that applies to every later line, or a mode, the payload
    // hex and the frame hex; blank and # lines are skipped.
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string mode, payload_hex, frame_hex;
        words >> mode >> payload_hex;
        if (mode == "k") {
            k = static_cast<std::uint32_t>(std::stoul(payload_hex, nullptr, 16));
            continue;
        }
        words >> frame_hex;
        const bool scramble = mode == "scrambled";
        const std::string payload = FromHex(payload_hex), frame = FromHex(frame_hex);
        SCOPED_TRACE(mode + " " + payload_hex.substr(0, 40));
        Packet built(payload.data(), static_cast<int>(payload.size()));
        // Only the mode scrambled uses the current key; any other mode is built and parsed plain.
        if (scramble) built.Scramble(k);
        EXPECT_EQ(FrameOf(built), frame);
        Packet parsed = ParseText(frame, scramble, k);
        EXPECT_EQ(qnvtest::Payload(parsed), payload);
        ++checked;
    }
    // Fails a table that opens but yields fewer than two cases, which would otherwise pass
    // silently.
    EXPECT_GE(checked, 2);
}

}  // namespace
