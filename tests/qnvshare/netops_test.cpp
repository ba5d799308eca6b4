/*
 * Tests the network operations against real loopback sockets. ConnectOp waits for its start time,
 * connects, and then gives the handler a Socket through CreateSocket and OnConnected, or, on
 * failure, follows these with OnDisconnected. The RecordingHandler records each call in order,
 * along with the sockets it made. ListenOp binds a port or a port range when it is built and
 * accepts connections on Update, and ResolveOp fills in an address once its lookup finishes. Each
 * test keeps calling Update until a condition holds, and a fake clock lets the tests step through
 * start delays and connect timeouts one millisecond at a time.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support.h"

namespace {

using qnvshare::ConnectOp;
using qnvshare::ListenOp;
using qnvshare::NetAddress;
using qnvshare::ResolveOp;
using qnvshare::Socket;
using qnvtest::kLoopback;
using qnvtest::PollUntil;

// Updates the operation until it has finished; returns every state it showed, in order,
// without repeats, starting with the state after construction.
std::vector<int> RunToEnd(ConnectOp& op) {
    // The state right after construction is recorded before any Update, so a change made by the
    // first Update shows up as a second entry.
    std::vector<int> states{op.GetState()};
    PollUntil(
        [&] {
            // Either end state stops the polling; PollUntil also stops on its own limit, and then
            // the list simply ends at the last state seen.
            return op.GetState() == qnvshare::NETOP_DONE || op.GetState() == qnvshare::NETOP_FAILED;
        },
        [&] {
            op.Update();
            if (op.GetState() != states.back()) states.push_back(op.GetState());
        });
    return states;
}

// A port that refuses: it listened a moment ago and no longer does.
std::uint16_t RefusingPort() {
    // The listener closes when the function returns, so connections to its port are refused from
    // then on.
    plat::TcpSocket listener = qnvtest::Listener();
    return listener.LocalPort();
}

TEST(ConnectOp, SuccessCreatesOneRunningSocketAndTellsOnce) {
    qnvtest::LogCapture log;
    qnvtest::RecordingHandler handler;
    plat::TcpSocket listener = qnvtest::Listener();
    const std::uint16_t port = listener.LocalPort();
    // The last argument reaches the handler unchanged as the second field of CreateSocket, shown
    // as -1 in the recorded call.
    ConnectOp op(&handler, NetAddress(kLoopback, port), -1);

    // Three distinct states, one for each change seen: the constructed state, the running connect
    // and the finished one.
    EXPECT_EQ(RunToEnd(op), (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"CreateSocket(open,-1)", "OnConnected"}));
    ASSERT_EQ(handler.sockets.size(), 1u);
    Socket* socket = handler.sockets[0].get();
    EXPECT_EQ(op.GetSocket(), socket);
    EXPECT_EQ(handler.connected, std::vector<Socket*>{socket});
    EXPECT_EQ(socket->GetState(), qnvshare::NETOP_RUNNING);
    EXPECT_EQ(socket->GetPeerAddress(), "127.0.0.1");
    EXPECT_EQ(socket->GetPeerPort(), port);

    // After a successful finish further Updates record no handler calls and add nothing to the
    // call list.
    for (int i = 0; i < 10; ++i)
        op.Update();
    EXPECT_EQ(handler.calls.size(), 2u) << "a finished operation does nothing more";

    const std::string where = "127.0.0.1:" + std::to_string(port) + "...";
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                               " INFO: Connecting to " + where,
                               " INFO: void ConnectOp::Update():  TimeOut Process",
                               " STAT: Creating new socket...",
                               " MEMORY: qnvshare/src/netops.cpp:ConnectOP::Update(), new Socket",
                               " INFO: Connected to " + where,
                           }));

    // The socket carries packets.
    plat::TcpSocket server_side = qnvtest::AcceptOne(listener);
    // The length of 6 covers the five characters and the terminating NUL, which appears as the
    // last byte of the payload read on the server side.
    socket->PutPacket(std::make_unique<qnvshare::Packet>("101 x", 6));
    socket->Update();
    EXPECT_EQ(qnvtest::ReadPayloads(server_side, 1, true),
              std::vector<std::string>{std::string("101 x\0", 6)});
}

TEST(ConnectOp, RefusalLeavesTheHandlerALostSocketWithoutDescriptor) {
    qnvtest::LogCapture log;
    qnvtest::RecordingHandler handler;
    // A refused connect still makes a socket, created without a descriptor (recorded as "none")
    // and carrying the 7 given here. The handler is told it connected and then that it
    // disconnected.
    ConnectOp op(&handler, NetAddress(kLoopback, RefusingPort()), 7);

    EXPECT_EQ(RunToEnd(op), (std::vector<int>{4, 3, 1}));
    EXPECT_EQ(handler.calls,
              (std::vector<std::string>{"CreateSocket(none,7)", "OnConnected", "OnDisconnected"}));
    ASSERT_EQ(handler.sockets.size(), 1u);
    Socket* socket = handler.sockets[0].get();
    EXPECT_EQ(handler.connected, std::vector<Socket*>{socket});
    EXPECT_EQ(handler.disconnected, std::vector<Socket*>{socket});
    EXPECT_EQ(socket->GetState(), qnvshare::NETOP_ABORTED);
    EXPECT_FALSE(socket->HasDescriptor());
    EXPECT_EQ(log.Count(" WARN: Connect failed! [ConnectOp::Update]"), 1);

    // The lost socket stays quiet: no I/O, no more lines, no more calls.
    const auto lines = log.Texts().size();
    // Both the lost socket and the finished operation are updated, to show that neither one logs
    // or calls the handler again.
    for (int i = 0; i < 10; ++i) {
        socket->Update();
        op.Update();
    }
    EXPECT_EQ(log.Texts().size(), lines);
    EXPECT_EQ(handler.calls.size(), 3u);
}

// Time-driven cases run on a fake clock that starts at the real one, so the time of day stays
// continuous.
class ConnectOpClock : public testing::Test {
protected:
    // The clock is installed for each test and removed again, so tests outside this fixture use
    // the real time.
    void SetUp() override { plat::SetClock(&clock_); }
    void TearDown() override { plat::SetClock(nullptr); }
    plat::FakeClock clock_{plat::NowMs()};
    qnvtest::LogCapture log_;
    qnvtest::RecordingHandler handler_;
};

TEST_F(ConnectOpClock, StartsOnlyAtTheFirstUpdateAfterItsStartTime) {
    plat::TcpSocket listener = qnvtest::Listener();
    ConnectOp op(&handler_, NetAddress(kLoopback, listener.LocalPort()), -1);
    op.Update();
    op.Update();
    // Both updates fall in the same millisecond as construction, and the start needs the clock to
    // be strictly past it, so the log has no "TimeOut Process" line yet.
    EXPECT_EQ(op.GetState(), qnvshare::NETOP_WAITING) << "not in the same millisecond";
    EXPECT_EQ(log_.Count("TimeOut Process"), 0);
    clock_.Advance(1);
    op.Update();
    EXPECT_EQ(op.GetState(), qnvshare::NETOP_RUNNING);
    EXPECT_EQ(log_.Count("TimeOut Process"), 1);
}

TEST_F(ConnectOpClock, ConnectThatNeverCompletesIsGivenUp) {
    // A listener whose accept queue is full drops new handshakes: the connect neither
    // completes nor fails.
    plat::TcpSocket listener = qnvtest::Listener(0);
    plat::TcpSocket filler = plat::TcpSocket::Create();
    filler.Connect(kLoopback, listener.LocalPort());
    ASSERT_TRUE(filler.WaitConnected(testing_support::kHangMs));

    ConnectOp op(&handler_, NetAddress(kLoopback, listener.LocalPort()), -1);
    op.SetConnectTimeout(1000);
    // A second attempt, deleted while its connect is under way.
    auto dropped =
        std::make_unique<ConnectOp>(&handler_, NetAddress(kLoopback, listener.LocalPort()), -1);
    clock_.Advance(1);
    op.Update();
    dropped->Update();
    ASSERT_EQ(op.GetState(), qnvshare::NETOP_RUNNING);
    ASSERT_EQ(dropped->GetState(), qnvshare::NETOP_RUNNING);
    // Deleting the second operation in the middle of its connect must produce no handler calls,
    // which the empty call list checked below confirms.
    dropped.reset();

    for (int i = 0; i < 5; ++i)
        op.Update();
    // The connect began one millisecond after construction, so advancing 1000 ms puts the clock
    // exactly on the deadline, which does not yet count as expiry. One more millisecond makes the
    // operation fail, and the handler then receives the same three calls as after a refusal.
    clock_.Advance(1000);
    op.Update();
    EXPECT_EQ(op.GetState(), qnvshare::NETOP_RUNNING) << "the deadline itself is not past";
    EXPECT_TRUE(handler_.calls.empty());
    clock_.Advance(1);
    op.Update();
    EXPECT_EQ(op.GetState(), qnvshare::NETOP_FAILED);
    EXPECT_EQ(handler_.calls,
              (std::vector<std::string>{"CreateSocket(none,-1)", "OnConnected", "OnDisconnected"}));
    EXPECT_EQ(log_.Count("Connect failed! [ConnectOp::Update]"), 1);
}

TEST_F(ConnectOpClock, ReconnectionWaitsItsDelay) {
    plat::TcpSocket listener = qnvtest::Listener();
    // The socket starts without a descriptor and learns its peer through SetPeer. The reconnecting
    // form of ConnectOp then uses that peer and waits 500 ms first.
    Socket socket(plat::TcpSocket(), &handler_, -1);
    socket.SetPeer(NetAddress(kLoopback, listener.LocalPort()));
    ConnectOp op(&handler_, &socket, 500);
    EXPECT_EQ(op.GetState(), qnvshare::NETOP_WAITING);
    // At exactly 500 ms the operation is still waiting, and it only starts at 501: the delay has
    // to be strictly exceeded.
    clock_.Advance(500);
    op.Update();
    EXPECT_EQ(op.GetState(), qnvshare::NETOP_WAITING);
    clock_.Advance(1);
    op.Update();
    EXPECT_EQ(op.GetState(), qnvshare::NETOP_RUNNING);
}

TEST(ConnectOp, ReconnectionKeepsTheSocketWithItsQueues) {
    qnvtest::LogCapture log;
    qnvtest::RecordingHandler handler;
    plat::TcpSocket listener = qnvtest::Listener();
    const std::uint16_t port = listener.LocalPort();
    ConnectOp first(&handler, NetAddress(kLoopback, port), -1);
    RunToEnd(first);
    ASSERT_EQ(first.GetState(), qnvshare::NETOP_DONE);
    Socket* socket = handler.sockets.at(0).get();

    // The server drops the link; the socket reports it once.
    { plat::TcpSocket server_side = qnvtest::AcceptOne(listener); }
    ASSERT_TRUE(PollUntil([&] { return socket->GetState() == qnvshare::NETOP_ABORTED; },
                          [&] { socket->Update(); }));
    socket->PutPacket(std::make_unique<qnvshare::Packet>("queued", 6));

    handler.calls.clear();
    // The reconnecting form closes the old descriptor as it is built. It reuses the existing
    // socket, so CreateSocket is not called again and the socket count stays at one.
    ConnectOp again(&handler, socket, 0);
    EXPECT_FALSE(socket->HasDescriptor()) << "closed at once";
    EXPECT_EQ(RunToEnd(again), (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(handler.calls, std::vector<std::string>{"OnConnected"});
    EXPECT_EQ(handler.connected.back(), socket);
    EXPECT_EQ(handler.sockets.size(), 1u);
    EXPECT_EQ(log.Count(" INFO: Reconnecting to 127.0.0.1:" + std::to_string(port) + "..."), 1);
    EXPECT_EQ(log.Count(" INFO: Reconnected to 127.0.0.1:" + std::to_string(port) + "..."), 1);

    // The queued packet goes out on the new link, and a new loss is told again.
    plat::TcpSocket server_side = qnvtest::AcceptOne(listener);
    // The packet queued while the link was down is sent on the new descriptor, which shows that
    // the socket kept its queue through the reconnect.
    socket->Update();
    EXPECT_EQ(qnvtest::ReadPayloads(server_side, 1, true), std::vector<std::string>{"queued"});
    server_side.Close();
    ASSERT_TRUE(
        PollUntil([&] { return handler.disconnected.size() == 2; }, [&] { socket->Update(); }));
}

// Holds ten consecutive free ports on 127.0.0.1, so a test can choose which ones are free.
class PortBlock {
public:
    // Each attempt places ten ports somewhere in 20000..60008, using a base that depends on the
    // process id and the attempt number. For example, process id 1 and attempt 0 give a base of
    // 27919. A bind failure ends that attempt, and the next attempt clears the partial set, which
    // closes those listeners. After 200 failed attempts held() stays false.
    PortBlock() {
        for (int attempt = 0; attempt < 200 && !held(); ++attempt) {
            base_ = 20000 + static_cast<int>((getpid() * 7919u + attempt * 131u) % 40000);
            sockets_.clear();
            for (int i = 0; i < 10; ++i) {
                plat::TcpSocket s = plat::TcpSocket::Create();
                if (!s.Listen(kLoopback, static_cast<std::uint16_t>(base_ + i), 1)) break;
                sockets_.push_back(std::move(s));
            }
        }
    }
    bool held() const { return sockets_.size() == 10; }
    int base() const { return base_; }
    // Closing one listener frees that port, so an operation built afterwards can bind it.
    void Release(int i) { sockets_[i].Close(); }

private:
    int base_ = 0;
    std::vector<plat::TcpSocket> sockets_;
};

TEST(ListenOp, RangeTriesPortsUpwardFromTheSeedAndWraps) {
    qnvtest::LogCapture log;
    qnvtest::RecordingHandler handler;
    PortBlock block;
    ASSERT_TRUE(block.held());
    const int base = block.base();
    // Only ports 1 and 9 of the block are now free.
    block.Release(1);
    block.Release(9);
    // Seed 23 over ten ports starts at base + 3: 3..8 are taken, 9 is free.
    ListenOp upward(&handler, kLoopback, base, base + 9, 23);
    EXPECT_EQ(upward.GetState(), qnvshare::NETOP_RUNNING);
    EXPECT_EQ(upward.GetPort(), base + 9);
    // Now 3..9 are taken: the search wraps to base and finds base + 1.
    ListenOp wrapped(&handler, kLoopback, base, base + 9, 23);
    EXPECT_EQ(wrapped.GetState(), qnvshare::NETOP_RUNNING);
    EXPECT_EQ(wrapped.GetPort(), base + 1);
    // A range search that ends up binding some port writes no log line, even though it tried taken
    // ports first.
    EXPECT_TRUE(log.Texts().empty());
    // Nothing left: the bind fails with its line.
    ListenOp none(&handler, kLoopback, base, base + 9, 23);
    EXPECT_EQ(none.GetState(), qnvshare::NETOP_FAILED);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{" WARN: Bind failed! [ListenOp::BindFD]"});
}

TEST(ListenOp, EmptyRangeFailsWithoutALogLine) {
    qnvtest::LogCapture log;
    qnvtest::RecordingHandler handler;
    // The three ranges are inverted, start below zero, and run past the largest port number. Each
    // one fails at construction without a log line or a handler call, and a later Update changes
    // nothing.
    for (auto [low, high] : {std::pair{5009, 5000}, std::pair{-3, 10}, std::pair{65530, 70000}}) {
        ListenOp op(&handler, kLoopback, low, high, 23);
        EXPECT_EQ(op.GetState(), qnvshare::NETOP_FAILED);
        op.Update();
    }
    EXPECT_TRUE(log.Texts().empty());
    EXPECT_TRUE(handler.calls.empty());
}

TEST(ListenOp, AcceptsOneConnectionPerUpdate) {
    qnvtest::LogCapture log;
    qnvtest::RecordingHandler handler;
    NetAddress address(kLoopback, 0);
    // The address is passed so its port can be updated: port 0 asks for any free port, and the
    // port actually bound is written back into it.
    ListenOp op(&handler, address);
    ASSERT_EQ(op.GetState(), qnvshare::NETOP_RUNNING);
    ASSERT_NE(address.GetPort(), 0) << "the bound port is written back";
    EXPECT_EQ(op.GetPort(), address.GetPort());

    plat::TcpSocket a = plat::TcpSocket::Create(), b = plat::TcpSocket::Create();
    a.Connect(kLoopback, address.GetPort());
    b.Connect(kLoopback, address.GetPort());
    ASSERT_TRUE(a.WaitConnected(testing_support::kHangMs));
    ASSERT_TRUE(b.WaitConnected(testing_support::kHangMs));
    // Both clients are connected before polling begins, yet the first Update that accepts takes
    // just one of them, and the next Update takes the other.
    ASSERT_TRUE(PollUntil([&] { return !handler.accepted.empty(); }, [&] { op.Update(); }));
    EXPECT_EQ(handler.accepted.size(), 1u);
    op.Update();
    EXPECT_EQ(handler.accepted.size(), 2u);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"CreateSocket(open,-1)", "OnAccepted",
                                                       "CreateSocket(open,-1)", "OnAccepted"}));
    // The accept order isn't fixed, so both lists are sorted before the peer ports are compared
    // with the clients' local ports.
    std::vector<int> ports{handler.accepted[0]->GetPeerPort(), handler.accepted[1]->GetPeerPort()};
    std::sort(ports.begin(), ports.end());
    std::vector<int> expected{a.LocalPort(), b.LocalPort()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ports, expected);
    EXPECT_EQ(log.Count(" INFO: New connection from 127.0.0.1:"), 2);
    EXPECT_EQ(log.Count(" MEMORY: qnvshare/src/netops.cpp:ListenOP::Update(), new Socket"), 2);
}

TEST(ListenOp, PortInUseFailsTheBind) {
    qnvtest::LogCapture log;
    qnvtest::RecordingHandler handler;
    plat::TcpSocket taken = qnvtest::Listener();
    std::uint16_t port = taken.LocalPort();
    ListenOp op(&handler, kLoopback, port);
    EXPECT_EQ(op.GetState(), qnvshare::NETOP_FAILED);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{" WARN: Bind failed! [ListenOp::BindFD]"});
}

TEST(ResolveOp, FindsLocalhostAndLeavesTheAddressAloneWhenNotFound) {
    // A marker value that a lookup of these names must not overwrite.
    plat::Ipv4 found = 0xDEADBEEF;
    ResolveOp known(&found, "localhost");
    // The lookup runs in the background: the operation stays running until Update finds the
    // result, and only then is the address written.
    EXPECT_EQ(known.GetState(), qnvshare::NETOP_RUNNING);
    ASSERT_TRUE(PollUntil([&] { return known.GetState() == qnvshare::NETOP_DONE; },
                          [&] { known.Update(); }));
    EXPECT_EQ(found, kLoopback);

    // Names that no lookup can find (no query leaves the machine for them).
    for (const std::string& name : {std::string(), std::string(300, 'a')}) {
        plat::Ipv4 untouched = 0xDEADBEEF;
        ResolveOp unknown(&untouched, name);
        ASSERT_TRUE(PollUntil([&] { return unknown.GetState() == qnvshare::NETOP_DONE; },
                              [&] { unknown.Update(); }));
        EXPECT_EQ(untouched, 0xDEADBEEFu);
    }

    // An operation deleted before its lookup finished leaves nothing behind to write.
    plat::Ipv4 gone = 0;
    { ResolveOp early(&gone, "localhost"); }
}

}  // namespace
