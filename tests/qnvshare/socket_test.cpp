/*
 * Drives qnvshare::Socket over a real loopback TCP connection whose other end, peer_, the tests
 * write raw frames to and read from. Input reaches the socket either from the peer, read during
 * Update, or directly through FeedInput. Update cuts whole frames into the input queue, skipping
 * bytes up to a later marker when a frame is bad, and sends the output queue; GetPacket drains
 * what was cut. The tests pin framing recovery, the per-update packet limit, when input counts as
 * waiting, scrambling on the wire, a lost link reported once, and what teardown and Flush send.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support.h"

namespace {

using qnvshare::Packet;
using qnvshare::Socket;
using qnvtest::Frame;
using qnvtest::PollUntil;

// A Socket on one end of a loopback connection, the raw peer on the other.
class SocketTest : public testing::Test {
protected:
    // SetPeer gives the socket the address and port its warnings print.
    void SetUp() override {
        qnvtest::RawLink link = qnvtest::MakeRawLink();
        peer_ = std::move(link.far_end);
        socket_ = std::make_unique<Socket>(std::move(link.near_end), &handler_, -1);
        socket_->SetPeer(qnvshare::NetAddress(qnvtest::kLoopback, link.far_port));
    }

    // Updates until done() holds; takes every packet that arrives.
    bool UpdateUntil(const std::function<bool()>& done) {
        // Packets are taken after every update, so the input queue does not sit at its limit while
        // the test waits.
        return PollUntil(done, [this] {
            socket_->Update();
            Take();
        });
    }
    void Take() {
        while (auto packet = socket_->GetPacket())
            received_.push_back(qnvtest::Payload(*packet));
    }
    // FeedInput puts bytes straight into the input buffer with nothing read from the network; the
    // assertion requires all of them to be accepted.
    void Feed(const std::string& bytes) {
        ASSERT_EQ(socket_->FeedInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     static_cast<int>(bytes.size())),
                  static_cast<int>(bytes.size()));
    }
    void Put(const std::string& payload) {
        socket_->PutPacket(
            std::make_unique<Packet>(payload.data(), static_cast<int>(payload.size())));
    }

    // Declared before socket_, so at teardown the socket is destroyed first, while the log capture
    // and the handler it may call still exist.
    qnvtest::LogCapture log_;
    qnvtest::RecordingHandler handler_;
    plat::TcpSocket peer_;
    std::unique_ptr<Socket> socket_;
    std::vector<std::string> received_;
};

TEST_F(SocketTest, FreshSocketRunsWithTheShopDefaults) {
    EXPECT_EQ(socket_->GetState(), qnvshare::NETOP_RUNNING);
    EXPECT_EQ(socket_->GetId(), -1);
    EXPECT_EQ(socket_->GetPeerAddress(), "127.0.0.1");
}

TEST_F(SocketTest, FrameInTwoPiecesIsKeptUntilWhole) {
    const std::string frame = Frame("split frame", true);
    qnvtest::SendAll(peer_, frame.substr(0, 7));
    // Seven bytes sit buffered, not yet a frame; the extra Update shows that an incomplete frame
    // is not cut.
    ASSERT_TRUE(UpdateUntil([&] { return socket_->GetInputLength() == 7; }));
    socket_->Update();
    EXPECT_TRUE(received_.empty());
    qnvtest::SendAll(peer_, frame.substr(7));
    ASSERT_TRUE(UpdateUntil([&] { return !received_.empty(); }));
    EXPECT_EQ(received_, std::vector<std::string>{"split frame"});
    EXPECT_EQ(socket_->GetInputLength(), 0);
}

TEST_F(SocketTest, FramesSentByteByByteArriveWhole) {
    const std::string frames = Frame("one", true) + Frame(std::string(300, 'z'), true);
    // One byte per send with an update after each, so each frame is seen at every partial length
    // before it completes.
    for (char c : frames) {
        qnvtest::SendAll(peer_, std::string(1, c));
        socket_->Update();
        Take();
    }
    ASSERT_TRUE(UpdateUntil([&] { return received_.size() == 2; }));
    EXPECT_EQ(received_[0], "one");
    EXPECT_EQ(received_[1], std::string(300, 'z'));
}

TEST_F(SocketTest, TwoFramesInTheBufferBecomeTwoPacketsInOneUpdate) {
    // Both frames come out of a single Update, with nothing read from the network.
    Feed(Frame("first", true) + Frame("second", true));
    socket_->Update();
    EXPECT_EQ(socket_->GetInputQueueLength(), 2u);
    Take();
    EXPECT_EQ(received_, (std::vector<std::string>{"first", "second"}));
}

// Each case: the bytes in the input buffer before a good frame, and what survives of them.
TEST_F(SocketTest, BadBytesAreDroppedUpToTheNextMarker) {
    auto word = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    struct Case {
        const char* name;
        std::string junk;
    };
    const Case cases[] = {
        {"three letters", "abc"},
        {"marker with length 0", "-" + word(0) + word(1) + "xyzw"},
        {"marker with length -5", "-" + word(static_cast<std::uint32_t>(-5)) + "abcdefgh"},
        {"marker with length 9", "-" + word(9) + std::string(9, 'q')},
        {"marker with length 2056", "-" + word(2056) + std::string(20, 'q')},
        {"marker twice", "--"},
        {"no marker but a good length word", "X" + word(8) + word(1) + "abcd"},
        {"a whole frame without its marker", Frame("lost", true).substr(1)},
        {"a whole frame with another marker", "+" + Frame("lost", true).substr(1)},
        {"a lone marker at the end of junk", "zzzz-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One socket serves every case, so the empty buffer checked at the end of a case is the
        // starting state of the next.
        received_.clear();
        Feed(c.junk + Frame("good", true));
        // Twenty updates leave room for junk to be skipped over several steps; the good frame must
        // still come out exactly once.
        for (int i = 0; i < 20; ++i) {
            socket_->Update();
            Take();
        }
        EXPECT_EQ(received_, std::vector<std::string>{"good"});
        EXPECT_EQ(socket_->GetInputLength(), 0);
    }
}

TEST_F(SocketTest, InputWithoutAnyMarkerIsDroppedWhole) {
    // With no marker anywhere, one Update discards all 5000 bytes.
    Feed(std::string(5000, 'x'));
    socket_->Update();
    EXPECT_EQ(socket_->GetInputLength(), 0);
    EXPECT_EQ(socket_->GetInputQueueLength(), 0u);
}

TEST_F(SocketTest, GarbageFromThePeerIsSkippedAndTheLinkGoesOn) {
    qnvtest::SendAll(peer_, "GET / HTTP/1.0\r\n\r\n" + Frame("after", true) + "\x01\x02--" +
                                Frame("later", true));
    ASSERT_TRUE(UpdateUntil([&] { return received_.size() >= 2; }));
    EXPECT_EQ(received_, (std::vector<std::string>{"after", "later"}));
}

TEST_F(SocketTest, OneUpdateCutsAtMostThePacketLimit) {
    std::string frames;
    // Every payload from p0 to p199 is 2 to 4 bytes and pads to 4, so each frame is 13 bytes.
    for (int i = 0; i < 200; ++i)
        frames += Frame("p" + std::to_string(i), true);
    Feed(frames);
    socket_->Update();
    // Cutting stops at the limit of 128: 200 - 128 = 72 frames of 13 bytes stay buffered.
    EXPECT_EQ(socket_->GetInputQueueLength(), 128u);
    EXPECT_EQ(socket_->GetInputLength(), 72 * 13);
    // With the queue at the limit an update still cuts one.
    socket_->Update();
    EXPECT_EQ(socket_->GetInputQueueLength(), 129u);
    Take();
    // With the queue emptied by Take, one update cuts the remaining 71.
    socket_->Update();
    Take();
    ASSERT_EQ(received_.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(received_[i], "p" + std::to_string(i));
}

TEST_F(SocketTest, BurstFromThePeerIsSpreadOverUpdates) {
    // Lowers the per-update limit to 16; the largest queue seen across the burst of 200 must stay
    // within it.
    socket_->SetLimits(16);
    std::string frames;
    for (int i = 0; i < 200; ++i)
        frames += Frame("b" + std::to_string(i), true);
    qnvtest::SendAll(peer_, frames);
    std::size_t most = 0;
    ASSERT_TRUE(PollUntil([&] { return received_.size() == 200; },
                          [&] {
                              socket_->Update();
                              most = std::max(most, socket_->GetInputQueueLength());
                              Take();
                          }));
    EXPECT_LE(most, 16u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(received_[i], "b" + std::to_string(i));
}

// Input waits exactly when an update without new bytes from the peer would take some of it: an
// owner that sleeps while it waits loses the rest of a burst, one that never sleeps on an
// incomplete frame spins.
TEST_F(SocketTest, InputWaitsWhenAnUpdateWithoutNewBytesTakesSomeOfIt) {
    const std::string frame = Frame("whole", true);
    struct Case {
        const char* name;
        std::string input;
        bool waiting;
    };
    // A whole frame waits, alone or behind junk or a marker with a bad length; nothing, four bytes
    // of junk, or a frame short by one byte does not, and one Update leaves those inputs
    // untouched.
    const Case cases[] = {
        {"nothing", "", false},
        {"four bytes of junk", "abcd", false},
        {"a frame in part", frame.substr(0, frame.size() - 1), false},
        {"a whole frame", frame, true},
        {"a whole frame and part of the next", frame + frame.substr(0, 7), true},
        {"junk before a frame", "abc" + frame, true},
        {"a marker with a bad length word", "-" + std::string(4, '\0') + frame, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qnvtest::RawLink link = qnvtest::MakeRawLink();
        // Each case gets a fresh socket on its own link, so it starts from an empty buffer.
        Socket socket(std::move(link.near_end), &handler_, -1);
        ASSERT_EQ(socket.FeedInput(reinterpret_cast<const std::uint8_t*>(c.input.data()),
                                   static_cast<int>(c.input.size())),
                  static_cast<int>(c.input.size()));
        EXPECT_EQ(socket.InputWaiting(), c.waiting);
        socket.Update();
        // Any change in the buffered length counts as taken, whether a frame was cut or junk
        // dropped.
        const bool taken = socket.GetInputLength() != static_cast<int>(c.input.size());
        EXPECT_EQ(taken, c.waiting);
    }
    // A lost link is left alone by updates: nothing waits in it any more.
    peer_.Close();
    // Once the state is aborted, bytes fed to the socket are not reported as waiting.
    ASSERT_TRUE(UpdateUntil([&] { return socket_->GetState() == qnvshare::NETOP_ABORTED; }));
    Feed(frame);
    EXPECT_FALSE(socket_->InputWaiting());
}

// The frames of a burst beyond the packet limit are all taken before the peer's close behind
// them is read: a server that sends its last words and closes loses none of them.
TEST_F(SocketTest, ABurstThatEndsWithTheCloseLosesNoFrame) {
    std::string burst;
    // 300 frames are more than twice the packet limit, so several updates run before the end of
    // stream behind them is read.
    for (int i = 0; i < 300; ++i)
        burst += Frame("m" + std::to_string(i), true);
    qnvtest::SendAll(peer_, burst);
    peer_.Close();
    ASSERT_TRUE(UpdateUntil([&] { return socket_->GetState() == qnvshare::NETOP_ABORTED; }));
    ASSERT_EQ(received_.size(), 300u);
    EXPECT_EQ(received_.front(), "m0");
    EXPECT_EQ(received_.back(), "m299");
}

TEST_F(SocketTest, EmptyPacketIsDroppedAndTheOneBehindGoesOutInTheSameUpdate) {
    // A default-constructed empty packet and a null pointer are both accepted and dropped without
    // holding up the packet behind them.
    socket_->PutPacket(std::make_unique<Packet>());
    socket_->PutPacket(nullptr);
    Put("behind");
    ASSERT_TRUE(UpdateUntil([&] { return socket_->GetOutputQueueLength() == 0; }));
    EXPECT_EQ(qnvtest::ReadPayloads(peer_, 1, true), std::vector<std::string>{"behind"});
}

TEST_F(SocketTest, ScrambleFlagsDecideTheBytesOnTheWire) {
    for (bool scramble : {true, false}) {
        SCOPED_TRACE(scramble);
        socket_->SetScramble(scramble, scramble);
        Put("101 alice");
        ASSERT_TRUE(UpdateUntil([&] {
            return socket_->GetOutputLength() == 0 && socket_->GetOutputQueueLength() == 0;
        }));
        std::string wire;
        // 21 bytes is the frame of the 9-byte text: 9 header bytes plus the payload padded to 12.
        PollUntil([&] { return wire.size() >= 21; },
                  [&] {
                      char buf[64];
                      long n = peer_.Recv(buf, sizeof buf);
                      if (n > 0) wire.append(buf, n);
                  });
        // With the flags off the wire carries the plain frame, with them on the scrambled one; the
        // receive direction is checked the same way below.
        EXPECT_EQ(wire, Frame("101 alice", scramble));

        received_.clear();
        qnvtest::SendAll(peer_, Frame("109 table", scramble));
        ASSERT_TRUE(UpdateUntil([&] { return !received_.empty(); }));
        EXPECT_EQ(received_, std::vector<std::string>{"109 table"});
    }
}

TEST_F(SocketTest, LargeQueueGoesOutWhenThePeerReadsWithPartialSends) {
    // 30 frames of 2057 bytes: more than the output buffer, and more than the link takes at
    // once while the peer does not read.
    for (int i = 0; i < 30; ++i)
        Put(std::string(2048, static_cast<char>('A' + i % 26)));
    std::vector<std::string> payloads;
    std::string buffer;
    ASSERT_TRUE(PollUntil([&] { return payloads.size() == 30; },
                          [&] {
                              socket_->Update();
                              char chunk[8192];
                              long n = peer_.Recv(chunk, sizeof chunk);
                              if (n > 0) buffer.append(chunk, n);
                              // Parses each whole frame at the front of the buffer and erases
                              // exactly its bytes, leaving a partial frame for the next round.
                              for (;;) {
                                  auto p = Packet::Parse(
                                      reinterpret_cast<const std::uint8_t*>(buffer.data()),
                                      static_cast<int>(buffer.size()), true);
                                  if (p.IsEmpty()) break;
                                  payloads.push_back(qnvtest::Payload(p));
                                  buffer.erase(0, p.GetFrameSize());
                              }
                          }));
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(payloads[i], std::string(2048, static_cast<char>('A' + i % 26)));
    // Partial sends while the peer is slow must not be taken as a failed link.
    EXPECT_EQ(socket_->GetState(), qnvshare::NETOP_RUNNING);
}

TEST_F(SocketTest, PeerCloseIsLoggedAndToldOnce) {
    peer_.Close();
    ASSERT_TRUE(UpdateUntil([&] { return socket_->GetState() == qnvshare::NETOP_ABORTED; }));
    // Fifty more updates after the abort must add neither a second callback nor a second log line.
    for (int i = 0; i < 50; ++i)
        socket_->Update();
    EXPECT_EQ(handler_.calls, std::vector<std::string>{"OnDisconnected"});
    EXPECT_EQ(handler_.disconnected, std::vector<Socket*>{socket_.get()});
    ASSERT_EQ(log_.Count("Aborted connection!"), 1);
    // The warning starts with its level and message and ends with the peer's address, port and the
    // method that logged it.
    const std::string prefix = " WARN: Aborted connection! (";
    const std::string suffix =
        ") from 127.0.0.1:" + std::to_string(socket_->GetPeerPort()) + "... [Socket::Update]";
    for (const auto& text : log_.Texts()) {
        if (text.find("Aborted") == std::string::npos) continue;
        EXPECT_EQ(text.substr(0, prefix.size()), prefix);
        EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix);
    }
}

TEST_F(SocketTest, HandlerMayDeleteTheSocketWhenToldOfTheLoss) {
    // The callback destroys the socket from inside its own Update; polling stops as soon as
    // socket_ is null.
    handler_.on_disconnected = [this](Socket*) { socket_.reset(); };
    peer_.Close();
    ASSERT_TRUE(PollUntil([&] { return socket_ == nullptr; }, [&] { socket_->Update(); }));
    EXPECT_EQ(handler_.calls, std::vector<std::string>{"OnDisconnected"});
}

TEST_F(SocketTest, DeletingARunningSocketSendsWhatIsQueuedThenCloses) {
    Put("last words");
    Put("goodbye");
    // Destroying a running socket sends the queued packets in order before closing.
    socket_.reset();
    EXPECT_EQ(qnvtest::ReadPayloads(peer_, 2, true),
              (std::vector<std::string>{"last words", "goodbye"}));
    char byte;
    // Recv returning 0 means the peer has reached end of stream, so the socket closed after
    // sending.
    EXPECT_TRUE(PollUntil([&] { return peer_.Recv(&byte, 1) == 0; }, [] {}));
}

TEST_F(SocketTest, FlushSendsWithoutReceiving) {
    qnvtest::SendAll(peer_, Frame("unread", true));
    Put("flushed");
    // Flush sends the queue but reads nothing, so the frame from the peer stays unread and the
    // input buffer remains empty.
    EXPECT_TRUE(socket_->Flush());
    EXPECT_EQ(qnvtest::ReadPayloads(peer_, 1, true), std::vector<std::string>{"flushed"});
    EXPECT_EQ(socket_->GetInputLength(), 0);
    EXPECT_EQ(socket_->GetState(), qnvshare::NETOP_RUNNING);
}

TEST_F(SocketTest, UpdateWithTheCallersReadinessDoesOnlyWhatIsReady) {
    Put("out");
    qnvtest::SendAll(peer_, Frame("in", true));
    ASSERT_TRUE(peer_.valid());
    ASSERT_TRUE(PollUntil([&] { return !received_.empty(); },
                          [&] {
                              // With read readiness only, the socket receives but leaves its
                              // output queue untouched.
                              socket_->Update(plat::sock::kRead);
                              Take();
                          }));
    EXPECT_EQ(socket_->GetOutputQueueLength(), 1u) << "nothing sent without write readiness";
    // Write readiness alone then sends the queued packet.
    socket_->Update(plat::sock::kWrite);
    EXPECT_EQ(qnvtest::ReadPayloads(peer_, 1, true), std::vector<std::string>{"out"});
}

TEST(SocketWithoutDescriptor, DoesNoIo) {
    qnvtest::LogCapture log;
    qnvtest::RecordingHandler handler;
    // A default TcpSocket has no descriptor: updates do nothing, Flush reports false, the handler
    // hears nothing, nothing is logged and the packet stays queued.
    Socket socket(plat::TcpSocket(), &handler, -1);
    socket.PutPacket(std::make_unique<Packet>("x", 1));
    for (int i = 0; i < 10; ++i)
        socket.Update();
    EXPECT_FALSE(socket.Flush());
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_TRUE(log.Texts().empty());
    EXPECT_EQ(socket.GetOutputQueueLength(), 1u);
}

}  // namespace
