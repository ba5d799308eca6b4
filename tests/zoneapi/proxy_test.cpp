// The proxy socket library against a scripted SOCKS server on loopback, and proxy.cfg at Init.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "apiobj.h"
#include "pipe_watch.h"
#include "plat/msgbox.h"
#include "support.h"
#include "winpvq/pvq.h"

namespace {

// Builds a byte string with each integer stored as one byte.
std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// A SOCKS server that plays a script: for each step it reads the bytes the client must send
// (keeping them for the test) and answers.
class ScriptedSocks {
public:
    // A step waits for exactly read bytes; a step with read 0 answers at once.
    struct Step {
        std::size_t read;      // bytes to read from the client
        std::string reply;     // answer (may be empty)
        bool trickle = false;  // answer one byte at a time
        bool close = false;    // close after the answer
    };

    // Binds loopback with port 0 so the system picks a free port, which getsockname then reports.
    // The script runs on its own thread for a single client.
    explicit ScriptedSocks(std::vector<Step> steps, std::string after = {})
        : steps_(std::move(steps)), after_(std::move(after)) {
        listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        listen(listen_fd_, 2);
        socklen_t len = sizeof sa;
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    // Shutting both sockets down first wakes the thread from accept or recv, so join can return.
    ~ScriptedSocks() {
        if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
        shutdown(listen_fd_, SHUT_RDWR);
        thread_.join();
        if (fd_ >= 0) close(fd_);
        close(listen_fd_);
    }
    std::uint16_t port() const { return port_; }
    // What the client sent, once the script has run.
    std::string Got() {
        // The lock is needed because the server thread appends while the test reads.
        std::lock_guard<std::mutex> lock(mu_);
        return got_;
    }

private:
    void Run() {
        // Serves exactly one client; if accept fails, the thread just ends.
        fd_ = accept(listen_fd_, nullptr, nullptr);
        if (fd_ < 0) return;
        for (const Step& s : steps_) {
            std::string part(s.read, '\0');
            std::size_t have = 0;
            // Keeps reading until the step's count is met, across partial reads; a close or an
            // error ends the script.
            while (have < s.read) {
                ssize_t n = recv(fd_, part.data() + have, s.read - have, 0);
                if (n <= 0) return;
                have += static_cast<std::size_t>(n);
            }
            Append(part);
            // Trickling sends one byte every 5 ms, so the client has to gather a reply across
            // several reads.
            if (s.trickle) {
                for (char c : s.reply) {
                    send(fd_, &c, 1, MSG_NOSIGNAL);
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            } else if (!s.reply.empty()) {
                send(fd_, s.reply.data(), s.reply.size(), MSG_NOSIGNAL);
            }
            if (s.close) {
                shutdown(fd_, SHUT_RDWR);
                return;
            }
        }
        // after_ plays the target's first data once the script is done; everything the client
        // sends afterwards is recorded until it closes.
        if (!after_.empty()) send(fd_, after_.data(), after_.size(), MSG_NOSIGNAL);
        char chunk[512];
        ssize_t n;
        while ((n = recv(fd_, chunk, sizeof chunk, 0)) > 0)
            Append(std::string(chunk, static_cast<std::size_t>(n)));
    }
    void Append(const std::string& s) {
        std::lock_guard<std::mutex> lock(mu_);
        got_ += s;
    }

    std::vector<Step> steps_;
    std::string after_;
    int listen_fd_ = -1;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mu_;
    std::string got_;
};

// A hidden window that logs each WM_QNV_SOCKET message as an event from the low 16 bits of lparam
// and an error from the high 16 bits.
struct SocketEvents {
    SocketEvents() {
        id = plat::CreateWindow({"PvqTest", "pvq", 0}, [this](const plat::Message& m) {
            if (m.id == qnvapi::WM_QNV_SOCKET) {
                const auto l = static_cast<std::uint32_t>(m.lparam);
                events.push_back({static_cast<long>(l & 0xFFFF), static_cast<int>(l >> 16)});
            }
            return plat::LResult{0};
        });
    }
    ~SocketEvents() { plat::DestroyWindow(id); }
    bool Has(long event) const {
        for (auto& e : events)
            if (e.first == event) return true;
        return false;
    }
    // The error of the first matching event, or -1 if none came.
    int ErrorOf(long event) const {
        for (auto& e : events)
            if (e.first == event) return e.second;
        return -1;
    }
    plat::WindowId id;
    std::vector<std::pair<long, int>> events;
};

class PvqTest : public ::testing::Test {
protected:
    // Each test stops the library so the next Start begins afresh.
    void TearDown() override { PVQcleanup(); }

    // Starts the library for a proxy on port; with user and password when given.
    void Start(int version, std::uint16_t port, const char* user = nullptr,
               const char* password = "") {
        unsigned char library[kPvqLibraryRecordSize] = {};
        std::memcpy(library, "ws2_32.dll", 10);
        unsigned char proxy[kPvqProxyRecordSize] = {};
        proxy[0] = static_cast<unsigned char>(version);
        std::snprintf(reinterpret_cast<char*>(proxy + 1), 100, "127.0.0.1:%u", port);
        proxy[kPvqProxyRecordMode] = 2;
        const unsigned char option[kPvqOptionRecordSize] = {1, 0, 0, 0, 0, 0};
        ASSERT_EQ(PVQinit(library, proxy, option), 0);
        ASSERT_EQ(PVQWSAStartup(0x0101, nullptr), 0);
        // With a user, one user-and-password record is set up, its address pointing at its own any
        // field.
        if (user) {
            PvqUserPass r{};
            r.count = 1;
            r.address = &r.any;
            std::snprintf(r.user, sizeof r.user, "%s", user);
            std::snprintf(r.password, sizeof r.password, "%s", password);
            ASSERT_EQ(PVQuserpassInit(&r), 0);
        }
    }
    // Connects to 10.1.2.3:4660 through the proxy and waits for the outcome.
    int Connect() {
        s = PVQsocket(PVQ_AF_INET, PVQ_SOCK_STREAM, 0);
        EXPECT_GE(s, 0);
        PvqSockAddrIn target{};
        target.sin_family = PVQ_AF_INET;
        target.sin_port = PVQhtons(0x1234);
        target.sin_addr = PVQinet_addr("10.1.2.3");
        // The connect goes through the proxy, so it never finishes at once: it returns -1 with
        // would-block.
        EXPECT_EQ(PVQconnect(s, &target, sizeof target), -1);
        EXPECT_EQ(PVQWSAGetLastError(), PVQ_WSAEWOULDBLOCK);
        EXPECT_EQ(PVQWSAAsyncSelect(s, events.id, qnvapi::WM_QNV_SOCKET, 0x33), 0);
        // Nothing goes through before the proxy has granted the connection.
        char c;
        EXPECT_EQ(PVQsend(s, "x", 1, 0), -1);
        EXPECT_EQ(PVQWSAGetLastError(), PVQ_WSAEWOULDBLOCK);
        EXPECT_EQ(PVQrecv(s, &c, 1, 0), -1);
        // Waits for the connect event, whose error is 0 when the proxy granted the target.
        EXPECT_TRUE(zt::Pump([&] { return events.Has(PVQ_FD_CONNECT); }));
        return events.ErrorOf(PVQ_FD_CONNECT);
    }

    SocketEvents events;
    PVQSOCKET s = -1;
};

// SOCKS5 connect request: version, command 1, reserved 0, address type 1, then the four address
// bytes and the port, high byte first.
const std::string kSocks5Request = B({5, 1, 0, 1, 10, 1, 2, 3, 0x12, 0x34});
const std::string kSocks5Granted = B({5, 0, 0, 1, 127, 0, 0, 1, 0x30, 0x39});
// SOCKS4 connect: version, command, port, then address; the user id and its zero byte follow it.
const std::string kSocks4Request = B({4, 1, 0x12, 0x34, 10, 1, 2, 3});

TEST_F(PvqTest, Socks5WithoutAuthenticationCarriesDataBothWays) {
    // A 3-byte greeting (version, one method, no authentication) is answered with method 0, then
    // the 10-byte request is granted, then hello arrives from the target.
    ScriptedSocks proxy({{3, B({5, 0})}, {10, kSocks5Granted}}, "hello");
    Start(5, proxy.port());
    ASSERT_EQ(Connect(), 0);
    ASSERT_TRUE(zt::Pump([&] { return events.Has(PVQ_FD_READ); }));
    char buffer[16];
    ASSERT_EQ(PVQrecv(s, buffer, sizeof buffer, 0), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(PVQsend(s, "world", 5, 0), 5);
    // 18 bytes = 3 of greeting + 10 of request + 5 of world.
    ASSERT_TRUE(zt::Pump([&] { return proxy.Got().size() >= 18; }));
    EXPECT_EQ(proxy.Got(), B({5, 1, 0}) + kSocks5Request + "world");
    // A second close of the same socket fails with not-a-socket.
    EXPECT_EQ(PVQclosesocket(s), 0);
    EXPECT_EQ(PVQclosesocket(s), -1);
    EXPECT_EQ(PVQWSAGetLastError(), PVQ_WSAENOTSOCK);
}

TEST_F(PvqTest, Socks5UserAndPasswordWithANamedBoundAddress) {
    // The reply names its bound address as a domain name, in single bytes.
    std::string granted = B({5, 0, 0, 3, 4}) + "host" + B({0, 80});
    // The 4-byte greeting offers two methods and the server picks 2. The 7-byte login is 1, length
    // 2, me, length 2, pw. The reply is trickled, so the client must read exactly its 11 bytes: a
    // 5-byte head, 4 name bytes and 2 port bytes.
    ScriptedSocks proxy({{4, B({5, 2})}, {7, B({1, 0})}, {10, granted, true}}, "ok");
    Start(5, proxy.port(), "me", "pw");
    ASSERT_EQ(Connect(), 0);
    ASSERT_TRUE(zt::Pump([&] { return events.Has(PVQ_FD_READ); }));
    char buffer[8];
    // The bytes after the reply are the target's, none of the reply's.
    ASSERT_EQ(PVQrecv(s, buffer, sizeof buffer, 0), 2);
    EXPECT_EQ(std::string(buffer, 2), "ok");
    EXPECT_EQ(proxy.Got(), B({5, 2, 0, 2}) + B({1, 2}) + "me" + B({2}) + "pw" + kSocks5Request);
}

TEST_F(PvqTest, Socks4Granted) {
    // 9 bytes: the 8-byte request plus the zero byte of an empty user id; 0x5A in the reply grants
    // the connect.
    ScriptedSocks proxy({{9, B({0, 0x5A, 0, 0, 0, 0, 0, 0})}}, "4");
    Start(4, proxy.port());
    ASSERT_EQ(Connect(), 0);
    EXPECT_EQ(proxy.Got(), kSocks4Request + B({0}));
}

TEST_F(PvqTest, Socks4SendsTheUserName) {
    // 11 bytes: the request, then me and its zero byte; SOCKS4 sends no password.
    ScriptedSocks proxy({{11, B({0, 0x5A, 0, 0, 0, 0, 0, 0})}});
    Start(4, proxy.port(), "me", "unused");
    ASSERT_EQ(Connect(), 0);
    EXPECT_EQ(proxy.Got(), kSocks4Request + "me" + B({0}));
}

TEST_F(PvqTest, RefusalsEndAsAFailedConnect) {
    struct Case {
        const char* name;
        int version;
        bool auth;
        std::vector<ScriptedSocks::Step> steps;
    } cases[] = {
        {"socks4 rejected", 4, false, {{9, B({0, 0x5B, 0, 0, 0, 0, 0, 0})}}},
        {"socks4 no identd", 4, false, {{9, B({0, 0x5C, 0, 0, 0, 0, 0, 0})}}},
        {"socks4 identd mismatch", 4, false, {{9, B({0, 0x5D, 0, 0, 0, 0, 0, 0})}}},
        {"no acceptable method", 5, false, {{3, B({5, 0xFF})}}},
        {"method not offered", 5, false, {{3, B({5, 2})}}},
        {"bad password", 5, true, {{4, B({5, 2})}, {5, B({1, 1})}}},
        {"connect refused", 5, false, {{3, B({5, 0})}, {10, B({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}}},
        {"unknown address type", 5, false, {{3, B({5, 0})}, {10, B({5, 0, 0, 9, 0})}}},
        {"closes mid-way", 5, false, {{3, B({5}), false, true}}},
    };
    // Each case refuses in a different way: SOCKS4 codes 0x5B to 0x5D, 0xFF for no method, method
    // 2 when only no-auth was offered, login status 1, reply code 5, address type 9, or a close
    // after one byte. Each must fail the connect, fail recv with an error other than would-block,
    // and never raise a write event.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Events and the library are reset on each pass, so nothing from one case leaks into the
        // next.
        events.events.clear();
        ScriptedSocks proxy(c.steps);
        Start(c.version, proxy.port(), c.auth ? "u" : nullptr, "p");
        EXPECT_NE(Connect(), 0);
        char byte;
        EXPECT_EQ(PVQrecv(s, &byte, 1, 0), -1);
        EXPECT_NE(PVQWSAGetLastError(), PVQ_WSAEWOULDBLOCK);
        EXPECT_FALSE(events.Has(PVQ_FD_WRITE));
        PVQclosesocket(s);
        PVQcleanup();
    }
}

TEST_F(PvqTest, NothingListensAtTheProxy) {
    // A port that just had a listener and now has none, so the proxy connect is refused.
    auto gone = zt::FramePeer::Listen();
    const std::uint16_t port = gone->port();
    gone.reset();
    Start(5, port);
    EXPECT_EQ(Connect(), PVQ_WSAECONNREFUSED);
}

TEST_F(PvqTest, BadRecordsAndCallsBeforeStart) {
    unsigned char library[kPvqLibraryRecordSize] = {};
    unsigned char proxy[kPvqProxyRecordSize] = {};
    // Before PVQinit, socket creation fails.
    EXPECT_EQ(PVQsocket(PVQ_AF_INET, PVQ_SOCK_STREAM, 0), -1);
    // Version 6 is refused. The loop then keeps version 5 and tries addresses that lack a host or
    // port, give port 0 or one above 65535, or have a non-digit in the port.
    proxy[0] = 6;
    EXPECT_EQ(PVQinit(library, proxy, nullptr), -1);
    proxy[0] = 5;
    for (const char* address : {"", "host", "host:", ":80", "host:0", "host:70000", "h:8x"}) {
        // Clears the previous address so a shorter one is not followed by its leftover bytes.
        std::memset(proxy + 1, 0, 64);
        std::memcpy(proxy + 1, address, std::strlen(address));
        EXPECT_EQ(PVQinit(library, proxy, nullptr), -1) << address;
    }
    EXPECT_EQ(PVQinit(nullptr, proxy, nullptr), -1);
    EXPECT_EQ(PVQinet_addr("1.2.3.4"), PVQhtonl(0x01020304));
    // Three parts are not a dotted quad, so inet_addr returns INADDR_NONE.
    EXPECT_EQ(PVQinet_addr("1.2.3"), PVQ_INADDR_NONE);
    EXPECT_EQ(PVQntohs(PVQhtons(0x1234)), 0x1234);
}

TEST_F(PvqTest, ListenAndAcceptLocally) {
    ScriptedSocks unused({});
    Start(5, unused.port());
    qnvapi::CPlayerSock listener;
    std::uint16_t port = 0;
    // The listener is local, so the player reaches it with a plain loopback connect.
    int ls = listener.ListenPvq(&port);
    ASSERT_GE(ls, 0);
    ASSERT_NE(port, 0);
    ASSERT_EQ(PVQWSAAsyncSelect(ls, events.id, qnvapi::WM_QNV_SOCKET, PVQ_FD_ACCEPT), 0);
    auto player = zt::FramePeer::Connect(port);
    ASSERT_TRUE(zt::Pump([&] { return events.Has(PVQ_FD_ACCEPT); }));
    PVQSOCKET a = PVQaccept(ls, nullptr, nullptr);
    ASSERT_GE(a, 0);
    EXPECT_EQ(PVQsend(a, "x", 1, 0), 1);
    PVQclosesocket(a);
    PVQclosesocket(ls);
}

// Init reads proxy.cfg from the working folder or its parent.
class ProxyConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Boxes are recorded instead of shown, and the old presenter is kept for TearDown.
        previous_ = plat::SetBoxPresenter(std::make_unique<Recorder>(&boxes));
        old_ = std::filesystem::current_path();
        // A folder unique to this process and fixture instance. The working folder is its game
        // subfolder, so the parent can hold a second proxy.cfg.
        root_ = std::filesystem::temp_directory_path() /
                ("qnvproxy" + std::to_string(getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::create_directories(root_ / "game");
        std::filesystem::current_path(root_ / "game");
    }
    void TearDown() override {
        // The working folder is restored before the tree is removed.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(root_);
        plat::SetBoxPresenter(std::move(previous_));
    }
    void Write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    int Init(qnvapi::APIOBJ& api) { return api.Init(1, "vxk40217", "TestLobby", "TestZone"); }

    struct Recorder : plat::BoxPresenter {
        explicit Recorder(std::vector<std::string>* log) : log(log) {}
        void Show(const plat::BoxRequest& r) override {
            log->push_back(r.caption + "|" + r.text);
            plat::AnswerBox(r.box, plat::DefaultBoxResult(r.flags));
        }
        std::vector<std::string>* log;
    };
    std::vector<std::string> boxes;
    std::filesystem::path root_;

private:
    static inline int counter_ = 0;
    std::filesystem::path old_;
    std::unique_ptr<plat::BoxPresenter> previous_;
};

TEST_F(ProxyConfigFileTest, HereFirstThenTheParentFolder) {
    zt::FakeLobby lobby;
    // At first only the parent has a file, so it is used; once game has one too, that one wins.
    Write(root_ / "proxy.cfg", "PROXY=SOCKS4\nIP=127.0.0.1\nPORT=1\n");
    {
        qnvapi::APIOBJ api;
        ASSERT_EQ(Init(api), 0);
        EXPECT_EQ(api.proxy().socktype, 4);
    }
    Write(root_ / "game" / "proxy.cfg", "PROXY=SOCKS5\nIP=127.0.0.1\nPORT=2\n");
    {
        qnvapi::APIOBJ api;
        ASSERT_EQ(Init(api), 0);
        EXPECT_EQ(api.proxy().socktype, 5);
        EXPECT_EQ(api.proxy().port, 2);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProxyConfigFileTest, StartFailuresAreShownAndInitStillSucceeds) {
    zt::FakeLobby lobby;
    // An empty IP and port 0 fail to start the proxy library, so the failure box is shown, yet
    // Init still returns 0.
    Write(root_ / "game" / "proxy.cfg", "PROXY=SOCKS5\nIP=\nPORT=0\n");
    qnvapi::APIOBJ api;
    EXPECT_EQ(Init(api), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"錯誤|Proxy函式庫開啟失敗"});
}

// A proxy.cfg that is there but cannot be read is never taken as no file: the member who set a
// proxy gets the proxy's failure box, and the join reaches no server, directly or otherwise.
TEST_F(ProxyConfigFileTest, AFileThatCannotBeReadGivesTheFailureBoxAndNoLink) {
    enum What { kNone, kTooLarge, kFolder, kPipe, kGood };
    struct Case {
        const char* what;
        What here, parent;
        bool joins;
    };
    const Case cases[] = {
        {"no file in either place", kNone, kNone, true},
        {"larger than the reader takes", kTooLarge, kNone, false},
        {"a folder of that name", kFolder, kNone, false},
        {"a named pipe of that name", kPipe, kNone, false},
        {"a named pipe in the parent folder", kNone, kPipe, false},
        {"one that cannot be read here, a good one above", kFolder, kGood, false},
        {"larger than the reader takes, in the parent folder", kNone, kTooLarge, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<testing_support::PipeWatch>> pipes;
        // Both places are cleared on each pass, then filled as the case says: a file over 1 MiB, a
        // folder, a named pipe watched by PipeWatch, or a good file.
        for (const auto& [what, folder] : {std::pair{c.here, root_ / "game"}, {c.parent, root_}}) {
            std::filesystem::remove_all(folder / "proxy.cfg");
            if (what == kTooLarge)
                Write(folder / "proxy.cfg", "PROXY=\n" + std::string(1u << 20, '#') + "\n");
            if (what == kFolder) std::filesystem::create_directory(folder / "proxy.cfg");
            if (what == kPipe) {
                pipes.push_back(
                    std::make_unique<testing_support::PipeWatch>((folder / "proxy.cfg").string()));
                ASSERT_TRUE(pipes.back()->Made());
            }
            if (what == kGood) Write(folder / "proxy.cfg", "PROXY=SOCKS5\nIP=127.0.0.1\nPORT=1\n");
        }
        boxes.clear();
        auto server = zt::FramePeer::Listen();
        auto api = std::make_unique<qnvapi::APIOBJ>();
        zt::FakeLobby lobby;
        // The lobby answers the user request with a join aimed at the listening server, and the
        // game-info request with a service code.
        lobby.on_request = [&](const zt::LobbyRequest& r) {
            if (r.wparam == qnvapi::SendGameClassIDEx)
                zt::FakeLobby::Command(
                    api->hidden_window(), qnvapi::UserNameEX,
                    zt::UserRecord("1234", "nick", 7, "127.0.0.1", server->port(), "JoinSession"));
            if (r.data == qnvapi::kGameInfoData)
                zt::FakeLobby::Command(static_cast<plat::WindowId>(r.wparam), 0,
                                       "GAMEINFO SERVCODE ABC", qnvapi::kGameInfoData);
        };
        ASSERT_EQ(Init(*api), 0);
        EXPECT_EQ(boxes, c.joins ? std::vector<std::string>{}
                                 : std::vector<std::string>{"錯誤|Proxy函式庫開啟失敗"});
        zt::GameWindow game(*api);
        api->EntrySession(game.id);
        // A join is waited for; without one, 300 ms must pass with no connection to the server.
        if (c.joins)
            EXPECT_TRUE(zt::Pump([&] { return server->Count() >= 1; }));
        else
            zt::PumpFor(300);
        EXPECT_EQ(server->Count() >= 1, c.joins);
        api->ExitSession(0);
        // No pipe may report that it was waited on.
        for (const auto& pipe : pipes)
            EXPECT_FALSE(pipe->Waited());
    }
}

TEST_F(ProxyConfigFileTest, HostingThroughTheProxyListensLocally) {
    zt::FakeLobby lobby;
    lobby.on_request = [&](const zt::LobbyRequest& r) {
        // The record goes to the window found by class and title, because api is declared after
        // this lambda and cannot be named in it.
        if (r.wparam == qnvapi::SendGameClassIDEx)
            zt::FakeLobby::Command(plat::FindWindow("QNVFormClass", "QNVForm"), qnvapi::UserNameEX,
                                   zt::UserRecord("500", "host", 9, "", 0, "CreateSession"));
    };
    Write(root_ / "game" / "proxy.cfg", "PROXY=SOCKS5\nIP=127.0.0.1\nPORT=1\n");
    qnvapi::APIOBJ api;
    ASSERT_EQ(Init(api), 0);
    ASSERT_TRUE(boxes.empty());
    zt::GameWindow game(api);
    ASSERT_EQ(api.CreateSession(game.id, 2, 0, "t"), 0);
    const std::string opened = lobby.Texts().at(0);
    // The port follows "105 vxk40217 ", 13 characters in.
    const auto port = static_cast<std::uint16_t>(std::stoi(opened.substr(13)));
    // The players connect straight to the local port, not through the proxy.
    auto a = zt::FramePeer::Connect(port);
    auto b = zt::FramePeer::Connect(port);
    a->Send("104 vxk40217 1 alice");
    b->Send("104 vxk40217 2 bob");
    ASSERT_TRUE(zt::Pump([&] { return a->Count() >= 1 && b->Count() >= 1; }));
    EXPECT_EQ(a->Received()[0], "107 500 host");
    // Each player's notifications reach its own link.
    b->Send("103 from bob");
    a->Send("103 from alice");
    // Four events are expected, two logons and two data. The data are sorted because the two links
    // may be served in either order.
    ASSERT_TRUE(zt::Pump([&] { return game.events.size() >= 4; }));
    std::vector<std::string> data;
    for (auto& e : game.events)
        if (e.code == 103) data.push_back(e.text);
    std::sort(data.begin(), data.end());
    EXPECT_EQ(data, (std::vector<std::string>{"from alice", "from bob"}));
    EXPECT_EQ(api.ExitSession(0), 0);
    ASSERT_TRUE(zt::Pump([&] { return a->closed() && b->closed(); }));
}

}  // namespace
