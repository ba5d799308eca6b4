/*
 * Checks the session-link frame codec and the code built on it. A frame is a one-byte marker, a
 * little-endian body length in bytes 1 to 4, and a body whose first word holds the payload length
 * N scrambled with the key k. BuildFrame and ParseFrame must match fixed vectors, pad, refuse bad
 * heads and report incomplete input. PacketQueue keeps either frames or payloads per node.
 * ExtractFrames cuts whole frames from a receive buffer into a queue, and CPlayerSock feeds a
 * burst through both while reporting to its LinkOwner.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame.h"
#include "packet_queue.h"
#include "player_sock.h"
#include "qnv/link_constant.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Reads pairs of hex digits and skips single spaces; the loop needs two characters left, so a
// trailing lone digit is dropped.
Bytes Hex(const std::string& text) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// Builds into a kMaxFrame buffer, then shrinks it to the size BuildFrame returns; a refused
// payload returns 0 and gives an empty vector.
Bytes Frame(const std::string& payload, std::uint32_t k, bool family = false) {
    Bytes out(qnvapi::kMaxFrame);
    auto p = reinterpret_cast<const unsigned char*>(payload.data());
    out.resize(qnvapi::BuildFrame({p, payload.size()}, family, k, out.data()));
    return out;
}

std::string Text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Returns the payload only for kFrame, copied out while scratch is still live; any other outcome
// gives an empty string. The outcome goes to *result, and the consumed size to *frame_size when
// asked.
std::string Parse(const Bytes& data, std::uint32_t k, qnvapi::FrameResult* result,
                  std::size_t* frame_size = nullptr) {
    unsigned char scratch[qnvapi::kMaxFrame];
    auto parsed = qnvapi::ParseFrame(data, k, scratch);
    *result = parsed.result;
    if (frame_size) *frame_size = parsed.frame_size;
    if (parsed.result != qnvapi::FrameResult::kFrame) return {};
    return std::string(reinterpret_cast<const char*>(parsed.payload), parsed.payload_size);
}

// k is the link key passed to both build and parse; frame holds the expected bytes in the spaced
// form Hex reads.
struct Vector {
    std::uint32_t k;
    std::string payload;
    std::string frame;
};

// The frames every end of a session link must produce and accept.
const Vector kVectors[] = {
    {0, "", "2d 08 00 00 00 00 00 00 00 00 00 00 00"},
    {0, "abc", "2d 08 00 00 00 c0 00 00 00 40 98 d8 18"},
    {0, "105 ", "2d 0c 00 00 00 00 01 00 00 48 0c 4c 0d 00 00 00 00"},
    {0x12345678, "", "2d 08 00 00 00 04 9e 15 8d 04 9e 15 8d"},
    {0x12345678, "abc", "2d 08 00 00 00 c4 9e 15 8d 44 06 cd 95"},
    {0x12345678, "107 0212 x", "2d 10 00 00 00 84 9c 15 8d 4c 92 d9 80 08 12 59 01 04 96 0b 8d"},
};

// Each vector must build byte for byte and parse back to its payload, consuming exactly the whole
// frame.
TEST(Frame, TestVectorsBuildAndParse) {
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.payload);
        EXPECT_EQ(Frame(v.payload, v.k), Hex(v.frame));
        qnvapi::FrameResult result;
        std::size_t size = 0;
        EXPECT_EQ(Parse(Hex(v.frame), v.k, &result, &size), v.payload);
        EXPECT_EQ(result, qnvapi::FrameResult::kFrame);
        EXPECT_EQ(size, Hex(v.frame).size());
    }
}

// A frame built with the family flag starts with '+', and ParseFrame accepts it as well.
TEST(Frame, MarkerFollowsTheFamilyFlagAndEitherIsAccepted) {
    Bytes plus = Frame("abc", 0, true);
    EXPECT_EQ(plus[0], '+');
    qnvapi::FrameResult result;
    EXPECT_EQ(Parse(plus, 0, &result), "abc");
}

// The body is the 4-byte length word plus the payload padded to a multiple of 4 with at least one
// pad byte: 3 bytes give 4+3+1 = 8, 4 bytes give 4+4+4 = 12, and 4083 bytes give 4+4084 = 4088.
// The frame adds a 5-byte head whose bytes 1 to 4 hold the body size.
TEST(Frame, BodySizeAlwaysPadsAtLeastOneByte) {
    struct Case {
        std::size_t n, body;
    } cases[] = {{0, 8}, {1, 8}, {3, 8}, {4, 12}, {5, 12}, {4079, 4084}, {4083, 4088}};
    for (auto c : cases) {
        std::string payload(c.n, 'x');
        Bytes f = Frame(payload, qnv::kLinkConstant);
        EXPECT_EQ(f.size(), 5 + c.body) << c.n;
        EXPECT_EQ(qnvapi::GetU32LE(f.data() + 1), c.body) << c.n;
        qnvapi::FrameResult result;
        EXPECT_EQ(Parse(f, qnv::kLinkConstant, &result), payload) << c.n;
    }
}

TEST(Frame, PayloadAboveTheLimitIsRefused) {
    // One byte over kMaxPayload makes BuildFrame return 0, while kMaxPayload itself fits in 4093
    // bytes: a 5-byte head and a 4088-byte body.
    std::string payload(qnvapi::kMaxPayload + 1, 'x');
    unsigned char out[qnvapi::kMaxFrame];
    auto p = reinterpret_cast<const unsigned char*>(payload.data());
    EXPECT_EQ(qnvapi::BuildFrame({p, payload.size()}, false, 0, out), 0u);
    EXPECT_EQ(Frame(std::string(qnvapi::kMaxPayload, 'x'), 0).size(), 4093u);
}

TEST(Frame, IncompleteUntilTheWholeFrameArrived) {
    Bytes f = Frame("107 0212 x", 0x12345678);
    // Every prefix, from empty up to one byte short, must give kIncomplete rather than kBad, so a
    // reader keeps those bytes and waits for more.
    for (std::size_t cut = 0; cut < f.size(); ++cut) {
        qnvapi::FrameResult result;
        Parse(Bytes(f.begin(), f.begin() + cut), 0x12345678, &result);
        EXPECT_EQ(result, qnvapi::FrameResult::kIncomplete) << cut;
    }
}

// The reported frame size lets the caller step past the first frame and parse the second from
// where the first ends.
TEST(Frame, TwoFramesBackToBackParseOneAtATime) {
    Bytes a = Frame("103 one", 7), b = Frame("103 two", 7);
    Bytes both = a;
    both.insert(both.end(), b.begin(), b.end());
    qnvapi::FrameResult result;
    std::size_t size = 0;
    EXPECT_EQ(Parse(both, 7, &result, &size), "103 one");
    EXPECT_EQ(size, a.size());
    EXPECT_EQ(Parse(Bytes(both.begin() + size, both.end()), 7, &result), "103 two");
}

// Hostile heads: each must be refused before any body byte is trusted.
TEST(Frame, BadFramesAreRefusedAndTheInputStaysIntact) {
    // A 21-byte buffer with a '-' marker, the given body length in bytes 1 to 4, and zeros
    // everywhere else.
    auto with_length = [](std::uint32_t body) {
        Bytes f(5 + 16, 0);
        f[0] = '-';
        qnvapi::PutU32LE(f.data() + 1, body);
        return f;
    };
    // "abcd" gets a 12-byte body, which leaves 8 bytes after the length word, so a claimed N of 9
    // cannot fit.
    Bytes long_n = Frame("abcd", 0);  // N claims more than the body holds
    qnvapi::PutU32LE(long_n.data() + 5, qnvapi::ScrambleWord(9, 0));
    struct Case {
        const char* name;
        Bytes data;
    } cases[] = {
        {"noisy marker", Hex("41 08 00 00 00 00 00 00 00 00 00 00 00")},
        {"body below 8", with_length(4)},
        {"body zero", with_length(0)},
        {"body not a multiple of 4", with_length(10)},
        {"frame above 4096", with_length(4092)},
        {"length wraps", with_length(0xFFFFFFFF)},
        {"payload longer than body", long_n},
    };
    // Each case must give kBad and leave the input unchanged, so parsing may not unscramble in
    // place. A body of 4092 fails because 5 + 4092 = 4097 is over 4096, and 0xFFFFFFFF fails even
    // though adding the 5-byte head would wrap a 32-bit sum.
    for (auto& c : cases) {
        Bytes before = c.data;
        qnvapi::FrameResult result;
        Parse(c.data, 0, &result);
        EXPECT_EQ(result, qnvapi::FrameResult::kBad) << c.name;
        EXPECT_EQ(c.data, before) << c.name;
    }
}

TEST(Frame, ShortPayloadInsideALargerBodyIsAccepted) {
    // The shop frame pads 0 to 3 bytes; a session reader takes it as long as N fits.
    Bytes f = Frame("abcdefgh", 0);  // body 16
    // The 16-byte body has room for up to 12 payload bytes; N is rewritten to 6, and the reader
    // returns just those 6.
    qnvapi::PutU32LE(f.data() + 5, qnvapi::ScrambleWord(6, 0));
    qnvapi::FrameResult result;
    EXPECT_EQ(Parse(f, 0, &result), "abcdef");
}

// The third argument picks the direction: 1 rotates left (0x80000001 becomes 0x00000003) and 0
// rotates right (0xC0000000); a count of 0 leaves the word as it is. ScrambleWord and
// UnscrambleWord must undo each other for every word tried, including 0 and all ones.
TEST(Frame, RotateBothWays) {
    EXPECT_EQ(qnvapi::Rotate32(0x80000001u, 1, 1), 0x00000003u);
    EXPECT_EQ(qnvapi::Rotate32(0x80000001u, 1, 0), 0xC0000000u);
    EXPECT_EQ(qnvapi::Rotate32(0x12345678u, 0, 1), 0x12345678u);
    for (std::uint32_t w : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu})
        EXPECT_EQ(qnvapi::UnscrambleWord(qnvapi::ScrambleWord(w, 0x6B2E9D41), 0x6B2E9D41), w);
}

// Push's last argument decides what a node holds: true stores the built frame, which equals vector
// 5 for the same key and payload, and false stores the payload as given. Pop returns 1 with a node
// and 0 once the queue is empty.
TEST(PacketQueue, OutgoingNodesAreFramesIncomingArePayloads) {
    qnvapi::PacketQueue out(0x12345678), in(0x12345678);
    const std::string text = "107 0212 x";
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    ASSERT_EQ(out.Push(p, text.size(), true), 1);
    ASSERT_EQ(in.Push(p, text.size(), false), 1);
    unsigned char buffer[qnvapi::kMaxFrame];
    std::uint32_t length = 0;
    ASSERT_EQ(out.Pop(buffer, &length), 1);
    EXPECT_EQ(Bytes(buffer, buffer + length), Hex(kVectors[5].frame));
    ASSERT_EQ(in.Pop(buffer, &length), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), text);
    EXPECT_EQ(in.Pop(buffer, &length), 0);
    EXPECT_FALSE(in.HasData());
}

// kMaxNodes pushes are taken and the next one returns 0. After Clear, a payload over kMaxPayload
// is refused too and adds no node.
TEST(PacketQueue, RefusesWhenFullOrTooLong) {
    qnvapi::PacketQueue q(0);
    const unsigned char byte = 'x';
    for (std::size_t i = 0; i < qnvapi::PacketQueue::kMaxNodes; ++i)
        ASSERT_EQ(q.Push(&byte, 1, true), 1);
    EXPECT_EQ(q.Push(&byte, 1, true), 0);
    q.Clear();
    std::string big(qnvapi::kMaxPayload + 1, 'x');
    EXPECT_EQ(q.Push(reinterpret_cast<const unsigned char*>(big.data()), big.size(), true), 0);
    EXPECT_EQ(q.Count(), 0u);
}

// ExtractFrames takes the buffer and its used byte count, queues each whole frame, moves the
// leftover bytes to the front and writes their count back.
TEST(ExtractFrames, TakesWholeFramesKeepsTheRestAndStopsAtABadOne) {
    qnvapi::PacketQueue queue(7);
    std::string stream = Text(Frame("103 a", 7)) + Text(Frame("103 bb", 7));
    std::string partial = Text(Frame("103 ccc", 7));
    // The first 6 bytes of the third frame are its 5-byte head and one body byte, so that frame
    // stays incomplete.
    stream += partial.substr(0, 6);
    std::vector<unsigned char> buffer(stream.begin(), stream.end());
    // Room up to kMaxFrame lets the rest of the stream be appended after the kept bytes.
    buffer.resize(qnvapi::kMaxFrame);
    std::size_t count = stream.size();
    EXPECT_EQ(qnvapi::ExtractFrames(buffer.data(), &count, 7, queue), 2);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(queue.Count(), 2u);

    // The rest of the split frame, then a bad one: the good frame is still taken.
    std::string more = partial.substr(6) + "?garbage";
    std::copy(more.begin(), more.end(), buffer.begin() + count);
    count += more.size();
    // The completed frame is queued before the bad marker is reached; the call then returns -2 and
    // leaves the bytes from the bad one on at the front.
    EXPECT_EQ(qnvapi::ExtractFrames(buffer.data(), &count, 7, queue), -2);
    EXPECT_EQ(queue.Count(), 3u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + count), "?garbage");
}

}  // namespace

namespace {

// What a link tells its session: reads and errors, counted.
struct CountingOwner : qnvapi::LinkOwner {
    int reads = 0;
    int errors = 0;
    void OnLinkRead(qnvapi::CPlayerSock&) override { ++reads; }
    void OnLinkClose(qnvapi::CPlayerSock&) override {}
    void OnLinkError(qnvapi::CPlayerSock&) override { ++errors; }
    void OnLinkAccept(qnvapi::CPlayerSock&) override {}
    void OnLinkConnect(qnvapi::CPlayerSock&, int) override {}
};

// Every payload the link hands over until it has none, in order.
std::vector<std::string> TakeAll(qnvapi::CPlayerSock& link) {
    // Collects payloads until TakePacket stops returning 1, copying each one by its reported
    // length.
    std::vector<std::string> taken;
    unsigned char buffer[qnvapi::CPlayerSock::kReceiveBuffer + 1];
    std::uint32_t length = 0;
    while (link.TakePacket(buffer, &length) == 1)
        taken.emplace_back(reinterpret_cast<const char*>(buffer), length);
    return taken;
}

}  // namespace

// More frames in one read than the incoming queue holds: the rest wait in the receive buffer
// and are cut as the queue empties, without another read from the peer.
TEST(PlayerSock, ABurstBeyondTheQueueCapIsDeliveredWholeAndInOrder) {
    const std::uint32_t k = qnv::kLinkConstant;
    for (bool badAfter : {false, true}) {
        SCOPED_TRACE(badAfter ? "a bad frame after the burst" : "the burst alone");
        // Three-byte payloads make 13-byte frames: 300 of them fit one 4096-byte read.
        std::string stream;
        std::vector<std::string> sent;
        // Three-digit texts keep each frame at 13 bytes, an 8-byte body plus the 5-byte head, so
        // 300 frames come to 3900 bytes, or 3908 with the garbage.
        for (int i = 0; i < 300; ++i) {
            char text[4];
            std::snprintf(text, sizeof text, "%03d", i);
            sent.push_back(text);
            stream += Text(Frame(text, k));
        }
        if (badAfter) stream += "?garbage";
        // The whole stream must fit one receive buffer, so a single FeedReceived call takes all of
        // it.
        ASSERT_LT(stream.size(), qnvapi::CPlayerSock::kReceiveBuffer);

        qnvapi::CPlayerSock link;
        CountingOwner owner;
        link.SetOwner(&owner, 0);
        std::size_t used = 0;
        // FeedReceived consumes every byte but queues only kMaxNodes frames; the rest stay in the
        // receive buffer, and TakeAll must still get all 300 in order.
        EXPECT_EQ(link.FeedReceived(reinterpret_cast<const unsigned char*>(stream.data()),
                                    stream.size(), &used),
                  static_cast<int>(qnvapi::PacketQueue::kMaxNodes));
        EXPECT_EQ(used, stream.size());
        EXPECT_EQ(TakeAll(link), sent);
        // The owner heard of every payload still waiting after a take.
        EXPECT_GE(owner.reads, 299);
        // A bad frame behind the burst is reported once the good ones are out.
        EXPECT_EQ(owner.errors, badAfter ? 1 : 0);
    }
}
