// End to end, in real processes on 127.0.0.1: a probe game that loads libQNVAPI.so by name,
// the stand-in lobby, the game-server stand-in, and a SOCKS server (dante) started here.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../common/child_process.h"
#include "plat/files.h"
#include "plat/lobbylink.h"

namespace {

using testing_support::ChildProcess;
using testing_support::TempFolder;

// The SHA-512 crypt form of the test proxy user's password (test data, not a secret).
constexpr const char* kProxyUser = "qnvsocks";
// Goes into proxy.cfg as PASSWORD in the user-name case, where danted checks it against kProxyHash
// in the account entry.
constexpr const char* kProxyPassword = "qnv-socks-pw";
constexpr const char* kProxyHash =
    "$6$qnvsocks$ibJSuCSyfZCuQaaaJ9q2itRK1qg8ucjQ58nwmjhVhRqtEXI6UfVx1FU5poIixecz7CXZelO17SNYJjb4"
    "lYpxP1";

std::uint16_t FreePort() {
    // Port 0 in the value-initialised address makes bind pick a free loopback port, which
    // getsockname reads back. The socket is closed before returning, so another process may take
    // the port before danted binds it; that is why Dante tries up to three ports.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    close(fd);
    return ntohs(sa.sin_port);
}

bool Accepts(std::uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Succeeds once some process is listening on the port.
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    return ok;
}

void WriteFile(const std::string& path, const std::string& text) {
    // The temporary stream writes and closes at the end of the statement, and binary mode keeps
    // the text byte for byte.
    std::ofstream(path, std::ios::binary) << text;
}

// A process whose output lines the test reads one by one, keeping all of them for messages.
class Talker {
public:
    // The child process starts as soon as the Talker is made.
    Talker(const std::string& name, std::vector<std::string> argv, const std::string& cwd = "")
        : name_(name), process_(std::make_unique<ChildProcess>(argv, cwd)) {}

    // The next line starting with prefix; lines before it are kept in skipped().
    std::string Expect(const std::string& prefix,
                       std::uint32_t timeout_ms = testing_support::kHangMs) {
        // Reads until a line matches or a read times out. Every line goes to seen_ for Dump, and
        // lines that don't match also go to skipped_. On timeout it adds a failure listing all
        // lines seen and returns an empty string, which then fails the caller's comparison too.
        for (;;) {
            auto line = process_->ReadLine(timeout_ms);
            if (!line) {
                ADD_FAILURE() << name_ << ": no line starting with '" << prefix << "'; had:\n"
                              << Dump();
                return {};
            }
            seen_.push_back(*line);
            // rfind from position 0 can only match at the start, so this is a prefix test.
            if (line->rfind(prefix, 0) == 0) return *line;
            skipped_.push_back(*line);
        }
    }
    // Sends a command and expects "<word> <result>".
    void Do(const std::string& command, const std::string& result = "0") {
        process_->WriteLine(command);
        // The reply starts with the command's first word, so "send hello" expects "send 0". A
        // command without spaces is its own first word, because substr with npos takes the whole
        // string.
        const std::string word = command.substr(0, command.find(' '));
        EXPECT_EQ(Expect(word + " "), word + " " + result) << name_ << ": " << command;
    }
    void Write(const std::string& line) { process_->WriteLine(line); }
    // Whatever line comes within timeout_ms (nullopt for none).
    std::optional<std::string> Next(std::uint32_t timeout_ms) {
        // Unlike Expect, there is no prefix and no failure; nullopt just means nothing came within
        // timeout_ms.
        auto line = process_->ReadLine(timeout_ms);
        if (line) seen_.push_back(*line);
        return line;
    }
    std::vector<std::string>& skipped() { return skipped_; }
    std::string Dump() const {
        std::string out;
        for (auto& l : seen_)
            out += "  " + l + "\n";
        return out;
    }
    ChildProcess& process() { return *process_; }

private:
    std::string name_;
    std::unique_ptr<ChildProcess> process_;
    std::vector<std::string> seen_;
    std::vector<std::string> skipped_;
};

// danted in the foreground on a free loopback port, with a configuration of the test's own.
class Dante {
public:
    // kNone and kRefuse both ask for no credentials. kRefuse differs by blocking every SOCKS
    // request after the client has connected.
    enum class Method { kNone, kUserPassword, kRefuse };

    Dante(const std::string& folder, Method method) {
        // Each attempt takes a new free port; the loop stops after the first attempt that starts
        // or after three.
        for (int attempt = 0; attempt < 3 && !ready_; ++attempt)
            Start(folder, method);
    }
    ~Dante() {
        if (!process_) return;
        // SIGTERM lets the daemon take its helper processes down with it.
        kill(process_->pid(), SIGTERM);
        // Waits up to 10 seconds, then kills the process outright.
        if (!process_->Wait(10000)) process_->Kill();
        // Only a user added by useradd is removed; the namespace route changes no real account
        // file.
        if (!user_added_.empty()) {
            std::string command = "userdel " + user_added_ + " >/dev/null 2>&1";
            int r = std::system(command.c_str());
            (void)r;
        }
    }
    bool ready() const { return ready_; }
    std::uint16_t port() const { return port_; }
    const std::string& problem() const { return problem_; }

private:
    void Start(const std::string& folder, Method method) {
        // A fresh port for each attempt, since the previous one may have been taken.
        port_ = FreePort();
        const std::string conf = folder + "/danted.conf";
        std::string text = "logoutput: stderr\n";
        text += "internal: 127.0.0.1 port = " + std::to_string(port_) + "\n";
        text += "external: 127.0.0.1\n";
        text += "clientmethod: none\n";
        text += method == Method::kUserPassword ? "socksmethod: username\n" : "socksmethod: none\n";
        text += "user.privileged: root\nuser.unprivileged: nobody\n";
        // Clients from loopback may connect to the proxy; the socks rule that follows decides
        // which of their requests pass.
        text += "client pass {\n from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n";
        // kRefuse blocks every request, while the other methods allow only connect requests from
        // loopback to loopback.
        if (method == Method::kRefuse)
            text += "socks block {\n from: 0.0.0.0/0 to: 0.0.0.0/0\n}\n";
        else
            text += "socks pass {\n from: 127.0.0.0/8 to: 127.0.0.0/8\n command: connect\n}\n";
        WriteFile(conf, text);

        std::vector<std::string> argv = {DANTED, "-f", conf, "-N", "1"};
        // If the user cannot be prepared, the attempt ends with process_ empty, ready_ false and
        // the reason in problem_.
        if (method == Method::kUserPassword && !PrepareUser(folder, conf, &argv)) return;
        process_ = std::make_unique<ChildProcess>(argv);
        bool ended = false;  // the port was taken: try another
        // Polls until the port accepts or danted has exited. An exit sets ended, so the wait can
        // report success while the attempt still fails.
        if (testing_support::Within(
                testing_support::kHangMs,
                [&] { return Accepts(port_) || (ended = process_->Wait(100).has_value()); }, 0) &&
            !ended) {
            ready_ = true;
            return;
        }
        // After a failed attempt the process is dropped, and the constructor's loop may try again.
        problem_ = "danted did not start on port " + std::to_string(port_);
        process_.reset();
    }

    // The username method checks the system's accounts. The test user lives only in a
    // private mount namespace of danted, over copies of the account files; where namespaces
    // are not allowed a root test adds the user for its duration.
    bool PrepareUser(const std::string& folder, const std::string& conf,
                     std::vector<std::string>* argv) {
        // danted must read the shadow file to check passwords, so the username method is not set
        // up without root.
        if (geteuid() != 0) {
            problem_ = "the username method needs root to read the account files";
            return false;
        }
        // Running true in a private mount namespace tells whether this system allows such
        // namespaces at all.
        if (std::system("unshare --mount --propagation private true >/dev/null 2>&1") == 0) {
            auto passwd = plat::ReadWholeFile("/etc/passwd");
            auto shadow = plat::ReadWholeFile("/etc/shadow");
            if (!passwd || !shadow) {
                problem_ = "cannot read the account files";
                return false;
            }
            // The copies are the real account files plus one line each for the test user: uid and
            // gid 64999, no home, a nologin shell and the password hash. Mode 0600 keeps the
            // copied shadow file as private as the original.
            WriteFile(folder + "/passwd",
                      *passwd + kProxyUser + ":x:64999:64999::/nonexistent:/usr/sbin/nologin\n");
            WriteFile(folder + "/shadow",
                      *shadow + kProxyUser + ":" + kProxyHash + ":19000:0:99999:7:::\n");
            chmod((folder + "/shadow").c_str(), 0600);
            *argv = {"/usr/bin/unshare",
                     "--mount",
                     "--propagation",
                     "private",
                     "/bin/sh",
                     "-c",
                     "mount --bind '" + folder + "/passwd' /etc/passwd && mount --bind '" + folder +
                         "/shadow' /etc/shadow && exec " + DANTED + " -f '" + conf + "' -N 1"};
            // The argv set above bind-mounts the copies over /etc/passwd and /etc/shadow inside
            // the new namespace only, so the real files are never touched. It then execs danted in
            // place of the shell.
            user_ = kProxyUser;
            return true;
        }
        // The name carries this process's pid mod 100000, tying it to this test run. useradd gets
        // the hash ready-made through -p, with no home (-M) and no group of its own (-N).
        user_added_ = std::string(kProxyUser) + std::to_string(getpid() % 100000);
        std::string add = "useradd -M -N -s /usr/sbin/nologin -p '" + std::string(kProxyHash) +
                          "' " + user_added_ + " >/dev/null 2>&1";
        if (std::system(add.c_str()) != 0) {
            problem_ = "cannot add the test user";
            // Cleared so the destructor does not delete a user this test did not add.
            user_added_.clear();
            return false;
        }
        user_ = user_added_;
        return true;
    }

public:
    // The account name written to proxy.cfg as USERNAME: the fixed test user in a namespace, or
    // the added user otherwise.
    std::string user_ = kProxyUser;

private:
    std::unique_ptr<ChildProcess> process_;
    std::uint16_t port_ = 0;
    bool ready_ = false;
    std::string problem_;
    std::string user_added_;
};

class ZoneE2E : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a zone folder with the game folder inside it, under its own temporary
        // root. A proxy.cfg placed in the zone folder therefore sits in the game folder's parent.
        zone_ = root_.path() + "/zone";
        game_ = zone_ + "/game";
        ASSERT_EQ(mkdir(zone_.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(game_.c_str(), 0755), 0);
        // The link folder lives inside this test's temporary root, and StopLobbyLink runs both
        // before and after each test.
        setenv("QNV_LINK_DIR", (root_.path() + "/link").c_str(), 1);
        plat::StopLobbyLink();
    }
    void TearDown() override { plat::StopLobbyLink(); }

    // The game server; a script when given. Returns its port.
    std::uint16_t StartServer(const std::string& script = "", std::vector<std::string> args = {}) {
        std::vector<std::string> argv = {"/usr/bin/python3", GAMESERVER, "--link-constant",
                                         LINK_CONSTANT_FILE, "--exit-on-stdin-eof"};
        if (!script.empty()) {
            WriteFile(root_.path() + "/script.txt", script);
            argv.push_back("--script");
            argv.push_back(root_.path() + "/script.txt");
        }
        argv.insert(argv.end(), args.begin(), args.end());
        server_ = std::make_unique<Talker>("server", argv);
        // The server's first expected line is "PORT n", and substr(5) skips "PORT ". Without that
        // line the port is 0.
        std::string line = server_->Expect("PORT ");
        return line.empty() ? 0 : static_cast<std::uint16_t>(std::stoi(line.substr(5)));
    }
    void StartLobby(const std::string& ini) {
        // The test's own sections follow a fixed [Lobby] section. The log file named there is the
        // one LobbyRequests reads.
        WriteFile(zone_ + "/lobby.ini", "[Lobby]\nStart=none\nLog=lobby.log\n" + ini);
        lobby_ = std::make_unique<Talker>(
            "lobby", std::vector<std::string>{LOBBY_PROGRAM, "--ini", zone_ + "/lobby.ini"});
        lobby_->Expect("ready ");
    }
    std::unique_ptr<Talker> StartProbe(const std::string& cwd) {
        auto probe = std::make_unique<Talker>("probe", std::vector<std::string>{PROBE}, cwd);
        probe->Expect("ready ");
        return probe;
    }
    // Identity and session answers of the lobby for a game server on port.
    static std::string Ini(std::uint16_t port, const std::string& mode = "JoinSession",
                           const std::string& more = "") {
        // For JoinSession the port is the game server's. Tests whose server port comes from
        // elsewhere pass 1.
        return "[User]\nFreeId=4321\nNickName=nick\nTableId=3\nServerAddress=127.0.0.1\n"
               "ServerPort=" +
               std::to_string(port) + "\nMode=" + mode + "\n[Session]\nServerCode=ABC\n" + more;
    }
    // The probe joins through the lobby; the server sees the join and accepts it.
    void JoinAndAccept(Talker& probe) {
        probe.Do("init vxk40217 VEVUZara QNVZone");
        // info answers with the identity written by Ini: free id 4321, the nickname and the mode.
        probe.Do("info", "4321 nick JoinSession 4321");
        probe.Do("entry");
        // The server receives the lobby's ServerCode, the game code and the identity from Ini.
        EXPECT_EQ(server_->Expect("JOIN "), "JOIN 1 code=ABC game=vxk40217 freeid=4321 nick=nick");
        EXPECT_EQ(probe.Expect("event "), "event 107 0212 x");
    }
    // The request lines of the lobby's log that start with text.
    std::vector<std::string> LobbyRequests(const std::string& text) {
        // A missing log, as before the lobby has written one, gives an empty list.
        std::vector<std::string> out;
        auto log = plat::ReadWholeFile(zone_ + "/lobby.log");
        if (!log) return out;
        std::size_t at = 0;
        const std::string key = "request \"" + text;
        while ((at = log->find(key, at)) != std::string::npos) {
            // 9 is the length of `request "`, so the text starts at at + 9 and runs to the next
            // quote. With no closing quote it runs to the end, and the next find from npos ends
            // the loop.
            std::size_t end = log->find('"', at + 9);
            out.push_back(log->substr(at + 9, end - at - 9));
            at = end;
        }
        return out;
    }

    TempFolder root_;
    std::string zone_, game_;
    std::unique_ptr<Talker> server_, lobby_;
};

TEST_F(ZoneE2E, JoinExchangeTextsAndServerClose) {
    const std::uint16_t port = StartServer(
        "ignore 103 127\nexpect 103 hello\nsend 103 world\n"
        "send 103 two words\nclose\n");
    StartLobby(Ini(port));
    auto probe = StartProbe(game_);
    JoinAndAccept(*probe);
    // The script's first line names this text to ignore, so its expect line waits for "hello".
    probe->Do("send 127");
    probe->Do("send hello");
    EXPECT_EQ(probe->Expect("event "), "event 103 world");
    EXPECT_EQ(probe->Expect("event "), "event 103 two words");
    // The server closes the table: the game hears it, after the texts sent before.
    EXPECT_EQ(probe->Expect("event "), "event 106 212 x");
    // "SCRIPT 1 OK" shows the server got through its whole script.
    EXPECT_EQ(server_->Expect("SCRIPT "), "SCRIPT 1 OK");
    probe->Do("exit");
    probe->Do("qnvexit");
    probe->Do("unload");
}

TEST_F(ZoneE2E, BadFrameFromTheServerClosesTheSession) {
    const std::uint16_t port = StartServer(
        "send 103 before\nsendraw 41 08 00 00 00 00 00 00 00 00 00 00 00\nwait-close\n");
    StartLobby(Ini(port));
    auto probe = StartProbe(game_);
    JoinAndAccept(*probe);
    // The well-formed text sent before the bad frame still reaches the game, and the close event
    // follows it.
    EXPECT_EQ(probe->Expect("event "), "event 103 before");
    EXPECT_EQ(probe->Expect("event "), "event 106 212 x");
    // The library closed its end.
    EXPECT_EQ(server_->Expect("SCRIPT "), "SCRIPT 1 OK");
    // The server sees the library's side of the connection close.
    server_->Expect("CLOSED 1");
    probe->Do("exit");
}

TEST_F(ZoneE2E, LeavingSendsLeave) {
    // The script only expects a 105 with empty text, which the probe's exit must send.
    const std::uint16_t port = StartServer("expect 105 \n");
    StartLobby(Ini(port));
    auto probe = StartProbe(game_);
    JoinAndAccept(*probe);
    probe->Do("exit");
    EXPECT_EQ(server_->Expect("SCRIPT "), "SCRIPT 1 OK");
}

TEST_F(ZoneE2E, FullAndRefusedJoins) {
    struct Case {
        const char* join;
        const char* event;
    } cases[] = {{"full", "event 102 "}, {"refuse", "event 106 0 "}};
    for (auto c : cases) {
        SCOPED_TRACE(c.join);
        // --join makes the server answer the join as full or as refused, and each outcome reaches
        // the game as its own event.
        const std::uint16_t port = StartServer("", {"--join", c.join});
        StartLobby(Ini(port));
        auto probe = StartProbe(game_);
        probe->Do("init vxk40217 VEVUZara QNVZone");
        probe->Do("info", "4321 nick JoinSession 4321");
        probe->Do("entry");
        EXPECT_EQ(probe->Expect("event "), c.event);
        probe->Do("quit");
        // The lobby and server are dropped so the next case can start new ones in the same zone
        // folder.
        lobby_.reset();
        server_.reset();
    }
}

TEST_F(ZoneE2E, ServerSessionCreatedThroughTheLobby) {
    const std::uint16_t port = StartServer("expect 103 ready\nsend 103 go\n");
    // Ini's port is 1 here; the server's real port goes only into NewServerPort.
    StartLobby(Ini(1, "ServerSession",
                   "Create=created\nCreatedCommand=15\nNewServerAddress=127.0.0.1\nNewServerPort=" +
                       std::to_string(port) + "\n"));
    auto probe = StartProbe(game_);
    probe->Do("init vxk40217 VEVUZara QNVZone");
    probe->Do("info", "4321 nick ServerSession 4321");
    probe->Do("server New");
    // The created table's id and the join reply, in either order.
    std::vector<std::string> events = {probe->Expect("event "), probe->Expect("event ")};
    // Sorted because the two events may arrive in either order.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"event 107 0212 x", "event 108 "}));
    EXPECT_EQ(server_->Expect("JOIN "), "JOIN 1 code=ABC game=vxk40217 freeid=4321 nick=nick");
    probe->Do("send ready");
    EXPECT_EQ(probe->Expect("event "), "event 103 go");
    EXPECT_EQ(LobbyRequests("121 "), std::vector<std::string>{"121 vxk40217 New"});
    probe->Do("exit");
}

TEST_F(ZoneE2E, ServerSessionCreationFailed) {
    StartLobby(Ini(1, "ServerSession", "Create=failed\n"));
    auto probe = StartProbe(game_);
    probe->Do("init vxk40217 VEVUZara QNVZone");
    probe->Do("info", "4321 nick ServerSession 4321");
    probe->Do("server New");
    EXPECT_EQ(probe->Expect("event "), "event 109 ");
    // Exit returns -1 because no session was created.
    probe->Do("exit", "-1");
}

TEST_F(ZoneE2E, NoLobby) {
    auto probe = StartProbe(game_);
    // Write is used instead of Do because the box line comes before the init result, and Expect
    // reads them in turn.
    probe->Write("init vxk40217 VEVUZara QNVZone");
    EXPECT_EQ(probe->Expect("box "), "box Marvolt|Please run Kestrovane first");
    EXPECT_EQ(probe->Expect("init "), "init -1");
}

// The same join through a real SOCKS server.
TEST_F(ZoneE2E, JoinThroughDante) {
    ASSERT_EQ(access(DANTED, X_OK), 0) << "danted is missing: run scripts/install-deps";
    struct Case {
        const char* name;
        Dante::Method method;
        const char* proxy;
    } cases[] = {
        {"SOCKS 5 with user name and password", Dante::Method::kUserPassword, "SOCKS5"},
        {"SOCKS 5", Dante::Method::kNone, "SOCKS5"},
        {"SOCKS 4", Dante::Method::kNone, "SOCKS4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dante dante(root_.path(), c.method);
        // Only the user-name case may be skipped, and only when not running as root; any other
        // failure to start danted fails the test.
        if (!dante.ready() && c.method == Dante::Method::kUserPassword && geteuid() != 0) {
            std::printf("skipped %s: %s\n", c.name, dante.problem().c_str());
            continue;
        }
        ASSERT_TRUE(dante.ready()) << dante.problem();
        std::string cfg = std::string("PROXY=") + c.proxy +
                          "\nIP=127.0.0.1\nPORT=" + std::to_string(dante.port()) + "\n";
        if (c.method == Dante::Method::kUserPassword)
            cfg += "USERNAME=" + dante.user_ + "\nPASSWORD=" + kProxyPassword + "\n";
        // proxy.cfg in the game's parent folder: the second place Init looks.
        WriteFile(zone_ + "/proxy.cfg", cfg);

        const std::uint16_t port = StartServer("expect 103 through\nsend 103 back\nclose\n");
        StartLobby(Ini(port));
        auto probe = StartProbe(game_);
        JoinAndAccept(*probe);
        probe->Do("send through");
        EXPECT_EQ(probe->Expect("event "), "event 103 back");
        EXPECT_EQ(probe->Expect("event "), "event 106 212 x");
        probe->Do("exit");
        // Quitting the probe and then dropping the lobby and server clears the way for the next
        // proxy case in the same folders.
        probe->Do("quit");
        lobby_.reset();
        server_.reset();
    }
}

TEST_F(ZoneE2E, RefusedProxyLeavesTheJoinToTimeOut) {
    ASSERT_EQ(access(DANTED, X_OK), 0) << "danted is missing: run scripts/install-deps";
    Dante dante(root_.path(), Dante::Method::kRefuse);
    ASSERT_TRUE(dante.ready()) << dante.problem();
    // This time proxy.cfg goes in the game folder itself.
    WriteFile(game_ + "/proxy.cfg",
              "PROXY=SOCKS5\nIP=127.0.0.1\nPORT=" + std::to_string(dante.port()) + "\n");
    const std::uint16_t port = StartServer();
    StartLobby(Ini(port));
    auto probe = StartProbe(game_);
    probe->Do("init vxk40217 VEVUZara QNVZone");
    probe->Do("entry");
    probe->Do("jointimer 3");
    // Nothing reaches the game before its own wait runs out, and nothing reaches the server.
    EXPECT_EQ(probe->Expect("jointimeout"), "jointimeout");
    // Lines read before jointimeout were kept in skipped(), and none of them may be an event.
    for (auto& line : probe->skipped())
        EXPECT_NE(line.rfind("event", 0), 0u) << line;
    // The server receives nothing within 200 ms, so no join got through the refusing proxy.
    EXPECT_FALSE(server_->Next(200));
    probe->Do("exit");
    probe->Do("qnvexit");
}

// Peer hosting: one library instance hosts, another joins it, each in its own process.
TEST_F(ZoneE2E, PeerHostAndJoinerInTwoProcesses) {
    StartLobby(Ini(1));
    const std::string host_folder = zone_ + "/host";
    ASSERT_EQ(mkdir(host_folder.c_str(), 0755), 0);
    auto host = StartProbe(host_folder);
    host->Do("init vxk40217 VEVUZara QNVZone");
    // The host declares itself with CreateSession mode and port 0.
    host->Do("setinfo 500 host CreateSession 127.0.0.1 0");
    host->Do("host 1 1 evening table");
    // The lobby heard the table's port.
    std::vector<std::string> opened;
    // The lobby writes its log as requests come in, so the test polls until the 105 request
    // appears.
    testing_support::Within(
        testing_support::kHangMs, [&] { return !(opened = LobbyRequests("105 ")).empty(); }, 20);
    ASSERT_EQ(opened.size(), 1u);
    // "105 vxk40217 " is 3 + 1 + 8 + 1 = 13 characters, so the port starts at offset 13 and ends
    // at the next space.
    const std::string port = opened[0].substr(13, opened[0].find(' ', 13) - 13);
    EXPECT_EQ(opened[0], "105 vxk40217 " + port + " evening table");

    auto player = StartProbe(game_);
    player->Do("init vxk40217 VEVUZara QNVZone");
    // The player takes the host's address and port from setinfo, not from the lobby.
    player->Do("setinfo 7 bob JoinSession 127.0.0.1 " + port);
    player->Do("entry");
    // Each side sees the other's free id and name: 7 bob at the host and 500 host at the player.
    EXPECT_EQ(host->Expect("event "), "event 104 7 bob");
    EXPECT_EQ(player->Expect("event "), "event 107 500 host");

    auto kibitzer = StartProbe(zone_);
    kibitzer->Do("init vxk40217 VEVUZara QNVZone");
    kibitzer->Do("setinfo 8 kim JoinSession 127.0.0.1 " + port);
    kibitzer->Do("entry");
    // The second joiner gets 204 and 207 where the first joiner got 104 and 107.
    EXPECT_EQ(host->Expect("event "), "event 204 8 kim");
    EXPECT_EQ(kibitzer->Expect("event "), "event 207 500 host");

    player->Do("send hi host");
    EXPECT_EQ(host->Expect("event "), "event 103 hi host");
    // clients sends one text, and both joiners receive it.
    host->Do("clients hi all");
    EXPECT_EQ(player->Expect("event "), "event 103 hi all");
    EXPECT_EQ(kibitzer->Expect("event "), "event 103 hi all");

    player->Do("exit");
    // The player's exit reaches the host as 105 with the player's id and name. Kicking 8 then
    // sends the kibitzer a 106.
    EXPECT_EQ(host->Expect("event "), "event 105 7 bob");
    host->Do("kick 8");
    EXPECT_EQ(kibitzer->Expect("event "), "event 106 500 host");
    host->Do("exit");
    // The lobby received four 107 requests, two per joiner, and a single 108.
    EXPECT_EQ(LobbyRequests("107 "),
              (std::vector<std::string>{"107 vxk40217 0 6 bob", "107 vxk40217 0 7 kim",
                                        "107 vxk40217 0 8 bob", "107 vxk40217 0 9 kim"}));
    EXPECT_EQ(LobbyRequests("108 "), std::vector<std::string>{"108 vxk40217 0"});
}

}  // namespace
