// TCP sockets on 127.0.0.1 with readiness delivered by the message loop.
#include <gtest/gtest.h>

#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <time.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/loop.h"
#include "plat/net.h"

namespace {

using plat::SocketWatch;
using plat::TcpSocket;
namespace sock = plat::sock;

const plat::Ipv4 kLoopback = 0x7F000001;

// Monotonic milliseconds, apart from any clock the loop may be given, so changes to the system
// time never move a deadline; for example, 3 s and 250000000 ns give 3250.
long long RealMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Runs the loop until cond holds; false when it did not within timeout_ms (generous: the
// bound only keeps a broken test from hanging).
bool Await(const std::function<bool()>& cond, int timeout_ms = 20000) {
    // The deadline is in real time because these tests run the loop on the system clock, not on a
    // fake one.
    const long long deadline = RealMs() + timeout_ms;
    // A do-nothing hook every 20 ms caps each wait of the loop, so the condition and the deadline
    // are checked again at least that often even when no socket event wakes it.
    int pump = plat::AddPumpHook([] {}, 20);
    plat::RunNestedLoop([&] { return cond() || RealMs() >= deadline; });
    plat::RemovePumpHook(pump);
    // The result is cond() read once more, not whether the deadline passed, so a condition that
    // turned true right at the deadline still counts as met.
    return cond();
}

// One callback delivery: the event bit and its error, where 0 means none; the defaulted == lets
// whole vectors of events be compared.
struct Event {
    unsigned event;
    int error;
    bool operator==(const Event&) const = default;
};

// Lets gtest print failing Event values as {event, error} instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{" << e.event << ", " << e.error << "}";
}

// A watch that records its events.
struct Recorder {
    std::vector<Event> events;
    SocketWatch watch;
    std::function<void(unsigned)> also;

    // Assigning replaces any earlier watch. The callback captures this, so the Recorder must stay
    // where it is and outlive the watch while events can come.
    void Watch(TcpSocket& s, unsigned mask, std::uint32_t connect_timeout_ms = 10000) {
        watch = SocketWatch(
            s, mask,
            [this](unsigned event, int error) {
                events.push_back(Event{event, error});
                if (also) also(event);
            },
            connect_timeout_ms);
    }
    bool Saw(unsigned event) const {
        for (auto& e : events)
            if (e.event == event) return true;
        return false;
    }
    int Count(unsigned event) const {
        int n = 0;
        for (auto& e : events)
            n += e.event == event;
        return n;
    }
    // The error of the first matching event, or -1 when that event never came; -1 keeps "absent"
    // apart from a success of 0.
    int ErrorOf(unsigned event) const {
        for (auto& e : events)
            if (e.event == event) return e.error;
        return -1;
    }
};

// A listener on a free loopback port, and a connected pair made through it.
struct Pair {
    TcpSocket listener = TcpSocket::Create();
    TcpSocket client = TcpSocket::Create();
    // Default-made, so not valid until Connect accepts the client's connection.
    TcpSocket server;

    bool Connect() {
        // Port 0 lets the kernel choose a free port, which LocalPort then reads back for the
        // client.
        if (!listener.Listen(kLoopback, 0)) return false;
        if (!client.Connect(kLoopback, listener.LocalPort())) return false;
        if (!client.WaitConnected(10000)) return false;
        // Polls the listener in 100 ms steps for at most 10 s, accepting once it turns readable;
        // an invalid server afterwards makes Connect return false.
        for (long long end = RealMs() + 10000; !server.valid() && RealMs() < end;) {
            if (listener.WaitReadable(100)) server = listener.Accept();
        }
        return server.valid();
    }
};

void SetResetOnClose(TcpSocket& s) {
    // Linger on with a zero timeout makes close reset the connection instead of ending it in
    // order.
    linger l{1, 0};
    ASSERT_EQ(setsockopt(s.fd(), SOL_SOCKET, SO_LINGER, &l, sizeof l), 0);
}

TEST(Net, ParseAndFormatAddresses) {
    EXPECT_EQ(plat::ParseIpv4("127.0.0.1"), kLoopback);
    EXPECT_EQ(plat::ParseIpv4("255.255.255.255"), 0xFFFFFFFFu);
    // Each string must be rejected whole: a short or long dotted form, an octet above 255,
    // trailing text, surrounding spaces, a host name, and a bare long number.
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "01.2.3.4x", " 1.2.3.4",
                            "1.2.3.4 ", "localhost", "1234567890123456"})
        EXPECT_FALSE(plat::ParseIpv4(bad)) << bad;
    // 0xC0A80102 splits into the bytes C0, A8, 01, 02, that is 192, 168, 1, 2.
    EXPECT_EQ(plat::FormatIpv4(0xC0A80102), "192.168.1.2");
    EXPECT_EQ(plat::ResolveHost("127.0.0.1"), kLoopback);
}

TEST(Net, ConnectAcceptReadAndEofArriveThroughTheLoop) {
    TcpSocket listener = TcpSocket::Create();
    ASSERT_TRUE(listener.Listen(kLoopback, 0));
    Recorder on_listener;
    on_listener.Watch(listener, sock::kAccept);

    TcpSocket client = TcpSocket::Create();
    ASSERT_TRUE(client.Connect(kLoopback, listener.LocalPort()));
    Recorder on_client;
    on_client.Watch(client, sock::kConnect | sock::kRead | sock::kWrite | sock::kClose);

    TcpSocket server;
    Recorder on_server;
    // Accepting inside the listener's kAccept callback, then watching the new socket there, is how
    // the server end comes into being in this test.
    on_listener.also = [&](unsigned) {
        plat::Ipv4 peer = 0;
        server = listener.Accept(&peer);
        EXPECT_EQ(peer, kLoopback);
        on_server.Watch(server, sock::kRead | sock::kClose);
    };
    // Seeing kWrite on the client means its connect has finished and it can send.
    ASSERT_TRUE(Await([&] { return server.valid() && on_client.Saw(sock::kWrite); }));
    // Both ends send small messages at once, without waiting for the last one's acknowledgement.
    for (const TcpSocket* s : {&client, &server}) {
        int on = 0;
        socklen_t len = sizeof on;
        // Both the connected and the accepted socket must come with TCP_NODELAY already set.
        ASSERT_EQ(getsockopt(s->fd(), IPPROTO_TCP, TCP_NODELAY, &on, &len), 0);
        EXPECT_EQ(on, 1) << (s == &client ? "connected" : "accepted");
    }
    ASSERT_GE(on_client.events.size(), 2u);
    // The connect is reported before the first write readiness, each with error 0.
    EXPECT_EQ(on_client.events[0], (Event{sock::kConnect, 0}));
    EXPECT_EQ(on_client.events[1], (Event{sock::kWrite, 0}));

    std::string got;
    on_server.also = [&](unsigned event) {
        char buf[64];
        if (event != sock::kRead) return;
        long n = server.Recv(buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    };
    ASSERT_EQ(client.Send("104 vxk40217", 12), 12);
    ASSERT_TRUE(Await([&] { return got.size() == 12; }));
    EXPECT_EQ(got, "104 vxk40217");

    // An orderly close on one end must reach the other as kClose with error 0, and it ends that
    // watch.
    client.Close();
    ASSERT_TRUE(Await([&] { return on_server.Saw(sock::kClose); }));
    EXPECT_EQ(on_server.ErrorOf(sock::kClose), 0);
    EXPECT_FALSE(on_server.watch.active());
    // Once only, even though the loop keeps turning.
    Await([] { return false; }, 100);
    EXPECT_EQ(on_server.Count(sock::kClose), 1);
}

TEST(Net, ResetIsReportedAsCloseWithTheError) {
    Pair p;
    ASSERT_TRUE(p.Connect());
    Recorder on_server;
    on_server.Watch(p.server, sock::kRead | sock::kClose);
    SetResetOnClose(p.client);
    p.client.Close();
    ASSERT_TRUE(Await([&] { return on_server.Saw(sock::kClose); }));
    // A reset is reported as kClose carrying ECONNRESET, with no kRead before it.
    EXPECT_EQ(on_server.ErrorOf(sock::kClose), ECONNRESET);
    EXPECT_FALSE(on_server.Saw(sock::kRead));
    // Sending to a reset link fails; the process gets no SIGPIPE.
    char byte = 'x';
    long r = 0;
    // Tries at most three sends and stops at the first kError.
    for (int i = 0; i < 3 && r != sock::kError; ++i)
        r = p.server.Send(&byte, 1);
    EXPECT_EQ(r, sock::kError);
}

TEST(Net, DataThenEofDeliversTheDataFirst) {
    Pair p;
    ASSERT_TRUE(p.Connect());
    std::string got;
    Recorder on_server;
    on_server.also = [&](unsigned event) {
        // With a 3-byte buffer the 12 bytes need at least four kRead events, and all of them must
        // come before the close.
        char buf[3];  // small reads: several kRead before the close
        if (event != sock::kRead) return;
        long n = p.server.Recv(buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    };
    on_server.Watch(p.server, sock::kRead | sock::kClose);
    ASSERT_EQ(p.client.Send("hello, table", 12), 12);
    p.client.Close();
    ASSERT_TRUE(Await([&] { return on_server.Saw(sock::kClose); }));
    EXPECT_EQ(got, "hello, table");
    // The close comes last, after every byte has been read.
    EXPECT_EQ(on_server.events.back(), (Event{sock::kClose, 0}));
}

// Only the close is watched: unread bytes must neither hide the close nor keep the loop busy.
TEST(Net, CloseOnlyWatchSeesTheCloseDespiteUnreadBytes) {
    Pair p;
    ASSERT_TRUE(p.Connect());
    Recorder on_server;
    on_server.Watch(p.server, sock::kClose);
    ASSERT_EQ(p.client.Send("unread", 6), 6);
    p.client.Close();
    ASSERT_TRUE(Await([&] { return on_server.Saw(sock::kClose); }));
    // Exactly one event: the close. The unread bytes produce nothing of their own.
    EXPECT_EQ(on_server.events, (std::vector<Event>{{sock::kClose, 0}}));
}

TEST(Net, ConnectToAClosedPortFailsWithinTheBound) {
    // A port that is bound but not listening answers every connect with a reset.
    TcpSocket holder = TcpSocket::Create();
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(kLoopback);
    // The port is bound but never listened on.
    ASSERT_EQ(bind(holder.fd(), reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    std::uint16_t port = holder.LocalPort();

    TcpSocket client = TcpSocket::Create();
    bool started = client.Connect(kLoopback, port);
    // The connect may fail at once; then ECONNREFUSED must already be the socket's error and the
    // test ends there.
    if (!started) {
        EXPECT_EQ(client.error(), ECONNREFUSED);
        return;
    }
    Recorder on_client;
    on_client.Watch(client, sock::kConnect | sock::kRead | sock::kWrite | sock::kClose, 10000);
    ASSERT_TRUE(Await([&] { return !on_client.events.empty(); }));
    // The refusal comes as kConnect with the error, not as kClose, and the watch stops itself.
    EXPECT_EQ(on_client.events, (std::vector<Event>{{sock::kConnect, ECONNREFUSED}}));
    EXPECT_FALSE(on_client.watch.active());

    TcpSocket again = TcpSocket::Create();
    if (again.Connect(kLoopback, port)) {
        EXPECT_FALSE(again.WaitConnected(10000));
        EXPECT_EQ(again.error(), ECONNREFUSED);
    }
}

// A listener with backlog 0 holds one connection in its accept queue; once it is there the
// kernel drops every further SYN, so the next connect never completes: the watch ends it at its
// bound.
TEST(Net, ConnectThatNeverCompletesEndsAtTheBound) {
    TcpSocket listener = TcpSocket::Create();
    // The third argument sets the backlog to 0.
    ASSERT_TRUE(listener.Listen(kLoopback, 0, 0));
    TcpSocket filler = TcpSocket::Create();
    ASSERT_TRUE(filler.Connect(kLoopback, listener.LocalPort()));
    ASSERT_TRUE(filler.WaitConnected(10000));
    // The listener turns readable once the filler's connection is in the accept queue.
    ASSERT_TRUE(listener.WaitReadable(10000));  // the queue is full now

    TcpSocket pending = TcpSocket::Create();
    ASSERT_TRUE(pending.Connect(kLoopback, listener.LocalPort()));
    // 0 while the handshake is still pending.
    EXPECT_EQ(pending.ConnectState(), 0);
    Recorder on_pending;
    // A 200 ms connect bound, so the test ends quickly with ETIMEDOUT.
    on_pending.Watch(pending, sock::kConnect | sock::kRead | sock::kClose, 200);
    ASSERT_TRUE(Await([&] { return !on_pending.events.empty(); }));
    EXPECT_EQ(on_pending.events, (std::vector<Event>{{sock::kConnect, ETIMEDOUT}}));
    EXPECT_FALSE(on_pending.watch.active());
}

TEST(Net, ConnectStateOfASocketThatNeverConnected) {
    TcpSocket s = TcpSocket::Create();
    // A socket that never connected must not report 1.
    EXPECT_NE(s.ConnectState(), 1);
    EXPECT_FALSE(s.WaitConnected(50));
    // A watch asking for the connect of a socket that never started one reports a failure.
    Recorder r;
    r.Watch(s, sock::kConnect | sock::kRead);
    ASSERT_TRUE(Await([&] { return !r.events.empty(); }));
    EXPECT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].event, sock::kConnect);
    EXPECT_NE(r.events[0].error, 0);
}

TEST(Net, WatchMadeAfterTheConnectFinishedStillReportsIt) {
    Pair p;
    ASSERT_TRUE(p.Connect());  // connected and its state already read
    Recorder on_client;
    on_client.Watch(p.client, sock::kConnect | sock::kWrite);
    ASSERT_TRUE(Await([&] { return on_client.Saw(sock::kWrite); }));
    // The connect finished before the watch existed, yet kConnect is still reported first, then
    // kWrite.
    EXPECT_EQ(on_client.events, (std::vector<Event>{{sock::kConnect, 0}, {sock::kWrite, 0}}));
}

TEST(Net, WriteIsReportedAgainAfterASendThatWouldBlock) {
    Pair p;
    ASSERT_TRUE(p.Connect());
    int small = 4096;
    // Small buffers make the send side fill after little data; the return values are not checked.
    setsockopt(p.client.fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(p.server.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::string chunk(65536, 'q');
    std::size_t sent = 0;
    long r = 0;
    // Sends until the kernel refuses; sent counts every byte accepted so far.
    while ((r = p.client.Send(chunk.data(), chunk.size())) > 0)
        sent += static_cast<std::size_t>(r);
    ASSERT_EQ(r, sock::kWouldBlock);

    Recorder on_client;
    on_client.Watch(p.client, sock::kRead | sock::kWrite | sock::kClose);
    // Arms write readiness after the blocked send, so that kWrite comes once room frees up.
    on_client.watch.ArmWrite();
    std::size_t drained = 0;
    Recorder on_server;
    on_server.also = [&](unsigned event) {
        char buf[65536];
        if (event != sock::kRead) return;
        long n = p.server.Recv(buf, sizeof buf);
        if (n > 0) drained += static_cast<std::size_t>(n);
    };
    on_server.Watch(p.server, sock::kRead | sock::kClose);
    ASSERT_TRUE(Await([&] { return on_client.Saw(sock::kWrite); }));
    // Write readiness is reported once per arming, not on every turn of the loop.
    EXPECT_EQ(on_client.Count(sock::kWrite), 1);
    // The server drains every byte the client managed to send.
    ASSERT_TRUE(Await([&] { return drained == sent; }));
}

TEST(Net, WatchOfASocketClosedUnderItStops) {
    Pair p;
    ASSERT_TRUE(p.Connect());
    Recorder on_server;
    on_server.Watch(p.server, sock::kRead | sock::kClose);
    p.server.Close();  // the watch is still there: it must not spin on a dead descriptor
    // The watch must notice that its descriptor is gone and stop itself without delivering any
    // event.
    ASSERT_TRUE(Await([&] { return !on_server.watch.active(); }));
    EXPECT_TRUE(on_server.events.empty());
}

TEST(Net, StoppedWatchDeliversNothing) {
    Pair p;
    ASSERT_TRUE(p.Connect());
    Recorder on_server;
    on_server.Watch(p.server, sock::kRead | sock::kClose);
    // After Stop, neither the byte nor the close may reach the callback.
    on_server.watch.Stop();
    ASSERT_EQ(p.client.Send("x", 1), 1);
    p.client.Close();
    Await([] { return false; }, 100);
    EXPECT_TRUE(on_server.events.empty());
}

}  // namespace
