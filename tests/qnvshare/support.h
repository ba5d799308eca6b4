// Shared pieces of the network library's tests: a captured log, a recording SocketHandler,
// loopback links and bounded waits.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../common/bounded_wait.h"
#include "network.h"
#include "plat/clock.h"
#include "plat/net.h"

namespace qnvtest {

inline constexpr plat::Ipv4 kLoopback = 0x7F000001;
using testing_support::kHangMs;

// Calls step until done() holds, bounded only against a hang; returns done().
inline bool PollUntil(const std::function<bool()>& done, const std::function<void()>& step) {
    return testing_support::Within(
        kHangMs,
        [&] {
            if (done()) return true;
            step();
            return false;
        },
        1);
}

// The library's log, installed for the test's lifetime, with its echo captured.
class LogCapture {
public:
    LogCapture() {
        log_.SetStreams(&out_, &err_);
        qnvshare::SetNetLog(&log_);
    }
    ~LogCapture() { qnvshare::SetNetLog(nullptr); }

    // The texts of the lines so far, without their 17-character stamps.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        std::istringstream in(out_.str());
        for (std::string line; std::getline(in, line);)
            texts.push_back(line.size() >= 17 ? line.substr(17) : line);
        return texts;
    }
    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& text : Texts())
            if (text.find(part) != std::string::npos) ++n;
        return n;
    }

private:
    std::ostringstream out_;
    std::ostringstream err_;
    qnvshare::NetLog log_;
};

// Owns the sockets it is asked to create and records every call.
class RecordingHandler : public qnvshare::SocketHandler {
public:
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<qnvshare::Socket>> sockets;
    std::vector<qnvshare::Socket*> connected, accepted, disconnected;
    // Runs inside OnDisconnected (e.g. to delete the socket there).
    std::function<void(qnvshare::Socket*)> on_disconnected;

    void OnConnected(qnvshare::Socket* socket) override {
        calls.push_back("OnConnected");
        connected.push_back(socket);
    }
    void OnAccepted(qnvshare::Socket* socket) override {
        calls.push_back("OnAccepted");
        accepted.push_back(socket);
    }
    void OnDisconnected(qnvshare::Socket* socket) override {
        calls.push_back("OnDisconnected");
        disconnected.push_back(socket);
        if (on_disconnected) on_disconnected(socket);
    }
    qnvshare::Socket* CreateSocket(plat::TcpSocket descriptor, int id) override {
        calls.push_back(std::string("CreateSocket(") + (descriptor.valid() ? "open" : "none") +
                        "," + std::to_string(id) + ")");
        sockets.push_back(std::make_unique<qnvshare::Socket>(std::move(descriptor), this, id));
        return sockets.back().get();
    }
};

// A listening socket on 127.0.0.1 at a free port.
inline plat::TcpSocket Listener(int backlog = 4) {
    plat::TcpSocket listener = plat::TcpSocket::Create();
    EXPECT_TRUE(listener.Listen(kLoopback, 0, backlog));
    return listener;
}

inline plat::TcpSocket AcceptOne(plat::TcpSocket& listener) {
    EXPECT_TRUE(listener.WaitReadable(kHangMs));
    return listener.Accept();
}

// Both ends of a loopback TCP connection.
struct RawLink {
    plat::TcpSocket near_end;  // for the Socket under test
    plat::TcpSocket far_end;   // the peer, driven by the test
    std::uint16_t far_port = 0;
};

inline RawLink MakeRawLink() {
    plat::TcpSocket listener = Listener();
    RawLink link;
    link.near_end = plat::TcpSocket::Create();
    link.near_end.Connect(kLoopback, listener.LocalPort());
    EXPECT_TRUE(link.near_end.WaitConnected(kHangMs));
    link.far_end = AcceptOne(listener);
    link.far_port = listener.LocalPort();
    EXPECT_TRUE(link.far_end.valid());
    return link;
}

inline void SendAll(plat::TcpSocket& socket, const std::string& bytes) {
    std::size_t done = 0;
    const std::uint32_t start = plat::NowMs();
    while (done < bytes.size() && plat::NowMs() - start < kHangMs) {
        long n = socket.Send(bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<std::size_t>(n);
        if (n == plat::sock::kError) break;
        if (n == plat::sock::kWouldBlock) socket.Poll(plat::sock::kWrite, 100);
    }
    ASSERT_EQ(done, bytes.size());
}

// The frame of a payload as the library builds it, scrambled or not.
inline std::string Frame(const std::string& payload, bool scramble) {
    qnvshare::Packet packet(payload.data(), static_cast<int>(payload.size()));
    if (scramble) packet.Scramble();
    return std::string(reinterpret_cast<const char*>(packet.GetFrame()), packet.GetFrameSize());
}

// The payload of a parsed packet.
inline std::string Payload(const qnvshare::Packet& packet) {
    return std::string(
        reinterpret_cast<const char*>(packet.GetFrame() + qnvshare::PACKET_PARSED_PAYLOAD_OFFSET),
        packet.GetSize());
}

// Reads from a raw peer and cuts frames until count payloads have come (or the wait ends).
inline std::vector<std::string> ReadPayloads(plat::TcpSocket& socket, std::size_t count,
                                             bool unscramble) {
    std::vector<std::string> payloads;
    std::string buffer;
    const std::uint32_t start = plat::NowMs();
    while (payloads.size() < count && plat::NowMs() - start < kHangMs) {
        char chunk[4096];
        long n = socket.Recv(chunk, sizeof chunk);
        if (n == 0 || n == plat::sock::kError) break;
        if (n == plat::sock::kWouldBlock) {
            socket.WaitReadable(100);
            continue;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
        for (;;) {
            auto packet =
                qnvshare::Packet::Parse(reinterpret_cast<const std::uint8_t*>(buffer.data()),
                                        static_cast<int>(buffer.size()), unscramble);
            if (packet.IsEmpty()) break;
            payloads.push_back(Payload(packet));
            buffer.erase(0, packet.GetFrameSize());
        }
    }
    return payloads;
}

}  // namespace qnvtest
