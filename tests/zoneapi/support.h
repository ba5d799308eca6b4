// Test fixtures for the zone API library: a frame peer on a real loopback socket (a game server
// or a player, run by its own thread), an in-process lobby window, and a game window that
// decodes every event the library posts.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../common/bounded_wait.h"
#include "apiobj.h"
#include "frame.h"
#include "plat/clock.h"
#include "plat/lobbylink.h"
#include "plat/loop.h"
#include "plat/window.h"
#include "qnv/link_constant.h"

namespace zt {

// Runs the message loop until done() or the time limit (by default only against a hang, so that
// a busy machine is waited for); returns done(). The loop wakes at least every 10 ms to look at
// done() again.
inline bool Pump(const std::function<bool()>& done,
                 std::uint32_t limit_ms = testing_support::kHangMs) {
    const std::uint32_t start = plat::NowMs();
    const int hook = plat::AddPumpHook([] {}, 10);
    plat::RunNestedLoop([&] { return done() || plat::NowMs() - start >= limit_ms; });
    plat::RemovePumpHook(hook);
    return done();
}

// Runs the loop for a while (only where something must be shown NOT to happen).
inline void PumpFor(std::uint32_t ms) {
    Pump([] { return false; }, ms);
}

inline std::string Frame(std::string_view payload) {
    std::string out(qnvapi::kMaxFrame, '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    out.resize(
        qnvapi::BuildFrame({reinterpret_cast<const unsigned char*>(payload.data()), payload.size()},
                           false, qnv::kLinkConstant, p));
    return out;
}

// One end of a session link in a thread of its own, with blocking sockets: collects every
// payload that arrives and sends what the test asks.
class FramePeer {
public:
    // A server: listens on 127.0.0.1 and takes the first connection.
    static std::unique_ptr<FramePeer> Listen() {
        auto peer = std::unique_ptr<FramePeer>(new FramePeer);
        peer->listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(peer->listen_fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        listen(peer->listen_fd_, 4);
        socklen_t len = sizeof sa;
        getsockname(peer->listen_fd_, reinterpret_cast<sockaddr*>(&sa), &len);
        peer->port_ = ntohs(sa.sin_port);
        peer->thread_ = std::thread([p = peer.get()] {
            pollfd pf{p->listen_fd_, POLLIN, 0};
            while (!p->stop_ && poll(&pf, 1, 50) == 0) {
            }
            if (p->stop_) return;
            int fd = accept(p->listen_fd_, nullptr, nullptr);
            p->Run(fd);
        });
        return peer;
    }
    // A player: connects to 127.0.0.1:port.
    static std::unique_ptr<FramePeer> Connect(std::uint16_t port) {
        auto peer = std::unique_ptr<FramePeer>(new FramePeer);
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            close(fd);
            fd = -1;
        }
        peer->thread_ = std::thread([p = peer.get(), fd] { p->Run(fd); });
        return peer;
    }
    ~FramePeer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
        if (listen_fd_ >= 0) close(listen_fd_);
    }

    std::uint16_t port() const { return port_; }
    bool connected() const { return fd_ >= 0; }
    bool closed() const { return closed_; }
    bool bad_frame() const { return bad_frame_; }
    std::vector<std::string> Received() {
        std::lock_guard<std::mutex> lock(mu_);
        return received_;
    }
    std::size_t Count() {
        std::lock_guard<std::mutex> lock(mu_);
        return received_.size();
    }
    // How many whole payloads each read completed, in order (reads that completed none are
    // left out).
    std::vector<std::size_t> PayloadsPerRead() {
        std::lock_guard<std::mutex> lock(mu_);
        return per_read_;
    }
    void Send(std::string_view payload) { SendRaw(Frame(payload)); }
    void SendRaw(std::string_view bytes) {
        WaitConnected();
        std::size_t off = 0;
        while (off < bytes.size()) {
            ssize_t n = send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += static_cast<std::size_t>(n);
        }
    }
    void Close() {
        WaitConnected();
        shutdown(fd_, SHUT_RDWR);
    }
    void WaitConnected() {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait_for(lock, std::chrono::seconds(15), [&] { return fd_ >= 0 || closed_; });
    }

private:
    FramePeer() = default;
    void Run(int fd) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            fd_ = fd;
            closed_ = fd < 0;
        }
        cv_.notify_all();
        if (fd < 0) return;
        std::string buffer;
        unsigned char scratch[qnvapi::kMaxFrame];
        while (!stop_) {
            pollfd pf{fd, POLLIN, 0};
            if (poll(&pf, 1, 50) <= 0) continue;
            char chunk[8192];
            ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<std::size_t>(n));
            std::size_t completed = 0;
            for (;;) {
                auto f = qnvapi::ParseFrame(
                    {reinterpret_cast<const unsigned char*>(buffer.data()), buffer.size()},
                    qnv::kLinkConstant, scratch);
                if (f.result == qnvapi::FrameResult::kBad) bad_frame_ = true;
                if (f.result != qnvapi::FrameResult::kFrame) break;
                std::lock_guard<std::mutex> lock(mu_);
                received_.emplace_back(reinterpret_cast<const char*>(f.payload), f.payload_size);
                buffer.erase(0, f.frame_size);
                ++completed;
            }
            if (completed) {
                std::lock_guard<std::mutex> lock(mu_);
                per_read_.push_back(completed);
            }
            if (bad_frame_) break;
        }
        closed_ = true;
    }

    int listen_fd_ = -1;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> closed_{false};
    std::atomic<bool> bad_frame_{false};
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::string> received_;
    std::vector<std::size_t> per_read_;
};

// The lobby's user record.
inline std::string UserRecord(std::string_view free_id, std::string_view nick, std::int32_t table,
                              std::string_view address, std::uint16_t port, std::string_view mode) {
    std::string r(qnvapi::kLobbyUserRecordSize, '\0');
    auto put = [&](std::size_t at, std::size_t size, std::string_view text) {
        std::memcpy(r.data() + at, text.data(), std::min(size, text.size()));
    };
    put(40, 20, free_id);
    put(60, 40, nick);
    qnvapi::PutU32LE(reinterpret_cast<unsigned char*>(r.data()) + 100,
                     static_cast<std::uint32_t>(table));
    put(104, 20, address);
    r[124] = static_cast<char>(port & 0xFF);
    r[125] = static_cast<char>(port >> 8);
    put(128, 20, mode);
    return r;
}

struct LobbyRequest {
    plat::WParam wparam;
    std::uintptr_t data;
    std::string bytes;
};

// A lobby window in this process: records what the library sends and answers through
// on_request, which may send commands back at once (nested), as a lobby does.
class FakeLobby {
public:
    FakeLobby(const std::string& cls = "TestLobby", const std::string& title = "TestZone") {
        id = plat::CreateWindow({cls, title, 0}, [this](const plat::Message& m) -> plat::LResult {
            if (m.id != plat::msg::kCopyData) return 0;
            const auto* cd = reinterpret_cast<const plat::CopyData*>(m.lparam);
            LobbyRequest r{m.wparam, cd->data,
                           std::string(static_cast<const char*>(cd->bytes), cd->size)};
            requests.push_back(r);
            if (on_request) on_request(r);
            return reply;
        });
    }
    ~FakeLobby() { plat::DestroyWindow(id); }
    // Sends a command to the library's hidden window.
    static void Command(plat::WindowId hidden, plat::WParam command, std::string_view bytes,
                        std::uintptr_t data = 0) {
        plat::CopyData cd{data, bytes.data(), static_cast<std::uint32_t>(bytes.size())};
        plat::SendCopyData(hidden, command, cd);
    }
    // The request texts (wParam 9).
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (auto& r : requests)
            if (r.wparam == 9 && r.data == 9) out.push_back(r.bytes);
        return out;
    }
    std::size_t Count(std::uintptr_t data) const {
        std::size_t n = 0;
        for (auto& r : requests)
            n += r.data == data;
        return n;
    }

    plat::WindowId id = 0;
    std::vector<LobbyRequest> requests;
    std::function<void(const LobbyRequest&)> on_request;
    plat::LResult reply = 0;
};

struct Event {
    int code;
    std::string text;
};

// The game's window: decodes every posted event at once, as the table does.
class GameWindow {
public:
    explicit GameWindow(qnvapi::APIOBJ& api) : api_(api) {
        id = plat::CreateWindow({"TestGame", "game", 0}, [this](const plat::Message& m) {
            if (m.id == WM_QNV_EVENT) {
                char buffer[kQnvReceiveBufferSize];
                std::uint32_t length = 0;
                int code = api_.ReceiveSessionData(0, m.wparam, m.lparam, buffer, &length);
                if (code != 0) events.push_back({code, std::string(buffer, length)});
            } else if (m.id == WM_QNV_ADRESULT) {
                ad_results++;
            } else if (m.id == plat::msg::kCopyData && m.wparam == 13) {
                const auto* cd = reinterpret_cast<const plat::CopyData*>(m.lparam);
                forwarded.emplace_back(static_cast<const char*>(cd->bytes), cd->size);
            }
            return plat::LResult{0};
        });
    }
    ~GameWindow() { plat::DestroyWindow(id); }
    bool Has(int code) const {
        for (auto& e : events)
            if (e.code == code) return true;
        return false;
    }

    plat::WindowId id = 0;
    std::vector<Event> events;
    int ad_results = 0;
    std::vector<std::string> forwarded;

private:
    qnvapi::APIOBJ& api_;
};

}  // namespace zt
