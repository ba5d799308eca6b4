// The member shop's command (zone/shop) in a copy of the zone, the shop without a window. It
// starts the shop-server stand-in and the lobby only once the server has told its port, however
// long that takes, for the shop connects once and never again; a server that ends without a port
// ends the command with everything the server said and starts no lobby; a second shop in the
// zone leaves the running one and its log alone. The server takes any free port here (the
// command's switch for its options), so that runs elsewhere on the machine never meet on the
// zone's own shop port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "command_run.h"
#include "plat/files.h"
#include "runtime_tree.h"
#include "started_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::EndLeftRunning;
using testing_support::HasLine;
using testing_support::LeftRunning;
using testing_support::NoneLeftRunning;
using testing_support::TempFolder;
using testing_support::Within;

// The login the server reports for the member of the zone's lobby.ini.
constexpr const char* kLogin = "login member01";
// A bound only against a hang: a python slow to start on a busy machine is waited for.
constexpr std::uint32_t kHang = 240000;

class ShopCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::BecomeSubreaper());
        setenv("QNV_DISPLAY", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        path_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    }
    void TearDown() override {
        setenv("PATH", path_.c_str(), 1);
        unsetenv("QNV_SHOPSERVER_ARGS");
    }

    // A fresh copy of the zone, with the folders of this run's own.
    void NewZone() {
        temp_.emplace();
        zone_ = fs::path(temp_->path()) / "zone";
        testing_support::CopyRuntimeTree(QNV_ZONE, zone_);
        setenv("QNV_LINK_DIR", (fs::path(temp_->path()) / "link").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fs::path(temp_->path()) / "config").c_str(), 1);
        setenv("QNV_BOX_LOG", (fs::path(temp_->path()) / "boxes.log").c_str(), 1);
        errors_ = temp_->path() + "/errors.txt";
    }

    // The command, its server given these options after any free port; its stderr goes to the
    // file errors.
    ChildProcess Run(const std::string& errors, const std::string& server_options = "") {
        setenv("QNV_SHOPSERVER_ARGS", ("--port 0 " + server_options).c_str(), 1);
        return ChildProcess({"/bin/sh", "-c", "exec ./shop 2>\"$0\"", errors}, zone_.string());
    }
    ChildProcess Run() { return Run(errors_); }

    // Waits until the server has logged the member in, or the command has ended (*ended).
    bool LoggedIn(ChildProcess& shop, std::optional<int>* ended) {
        return Within(kHang,
                      [&] { return HasLine(ServerLog(), kLogin) || (*ended = shop.Wait(0)); });
    }

    // Ends the shop that the command's lobby started, as a signal would; the command then ends
    // as the lobby does.
    std::optional<int> EndTheShop(ChildProcess& command) {
        const auto shop = testing_support::StartedProcess::ChildOf(
            command.pid(), testing_support::StartedPid(LobbyLog()),
            zone_ / "QNVClient" / "QNVClient");
        EXPECT_TRUE(shop) << LobbyLog();
        if (!shop || !shop->Signal(SIGTERM)) return std::nullopt;
        return Ended(command);
    }

    std::string ServerLog() const {
        return plat::ReadWholeFile((zone_ / "shopserver.log").string()).value_or("");
    }
    std::string LobbyLog() const {
        return plat::ReadWholeFile((zone_ / "lobby.log").string()).value_or("");
    }
    std::string Errors(const std::string& file) const {
        return plat::ReadWholeFile(file).value_or("(none)");
    }

    // The command's end: bounded only so that a command that hangs cannot hold the run.
    static std::optional<int> Ended(ChildProcess& command) { return command.Wait(120000); }

    std::optional<TempFolder> temp_;
    fs::path zone_;
    std::string errors_, path_;
};

// A server slow to tell its port (here a python that takes twelve seconds to start, as on a busy
// machine) is waited for, however long it takes: the lobby starts only then, and the shop it
// starts connects to the port the server told and logs the member in. The command ends as the
// lobby does, with the shop's status, and the server ends with it.
TEST_F(ShopCommand, AServerSlowToTellItsPortIsWaitedForAndTheShopLogsIn) {
    NewZone();
    std::string python;
    ASSERT_TRUE(testing_support::Shell("command -v python3", &python));
    python = python.substr(0, python.find('\n'));
    const fs::path slow = zone_ / "slow" / "python3";
    fs::create_directories(slow.parent_path());
    ASSERT_TRUE(
        plat::WriteFileAtomic(slow.string(), "#!/bin/sh\nsleep 12\nexec " + python + " \"$@\"\n"));
    fs::permissions(slow, fs::perms::owner_all);
    setenv("PATH", (slow.parent_path().string() + ":" + path_).c_str(), 1);
    const EndLeftRunning end;
    ChildProcess command = Run();
    setenv("PATH", path_.c_str(), 1);

    std::optional<int> ended;
    ASSERT_TRUE(LoggedIn(command, &ended)) << ServerLog() << LobbyLog();
    ASSERT_FALSE(ended) << "the shop ended without a login: " << *ended << "\n"
                        << ServerLog() << Errors(errors_) << LobbyLog();
    // The lobby handed the shop the port that the server's first line names.
    const std::string log = ServerLog();
    ASSERT_EQ(log.rfind("port ", 0), 0u) << log;
    const std::string port = log.substr(5, log.find('\n') - 5);
    EXPECT_NE(LobbyLog().find("text=\"127.0.0.1 " + port + " R1 member01 "), std::string::npos)
        << LobbyLog();

    const auto status = EndTheShop(command);
    ASSERT_TRUE(status) << "the lobby runs on";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM) << *status;
    EXPECT_TRUE(NoneLeftRunning(kHang)) << "the server runs on";
    EXPECT_TRUE(HasLine(ServerLog(), "closed")) << ServerLog();
}

// A server that ends without telling a port ends the command as soon as it has ended, with
// everything it said and a failure; no lobby starts and nothing is left running.
TEST_F(ShopCommand, AServerThatEndsWithoutAPortEndsTheCommandWithItsWords) {
    // A port that another program listens on.
    const int taken = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    const struct {
        const char* what;
        std::string options;
        std::string starts, holds;  // the words' beginning, and a line they hold
    } cases[] = {
        {"a port another program holds", "--port " + port,
         "shopserver: port " + port + ": Address already in use\n", ""},
        {"an option the server refuses", "--money", "usage: shopserver.py ",
         "\nshopserver.py: error: argument --money: expected one argument\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewZone();
        const EndLeftRunning end;
        ChildProcess command = Run(errors_, c.options);
        // Its end, or a lobby started all the same.
        std::optional<int> status;
        ASSERT_TRUE(Within(kHang, [&] {
            return (status = command.Wait(0)) || fs::exists(zone_ / "lobby.log");
        })) << "the command waits on";
        ASSERT_TRUE(status) << "a lobby started: " << LobbyLog();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
        // Its whole stderr is the server's: the lobby, which would have told its window on
        // stdout and written its log, never started.
        const std::string errors = Errors(errors_);
        if (c.holds.empty()) {
            EXPECT_EQ(errors, c.starts);
        } else {
            EXPECT_EQ(errors.rfind(c.starts, 0), 0u) << errors;
            EXPECT_NE(errors.find(c.holds), std::string::npos) << errors;
        }
        EXPECT_EQ(errors, ServerLog());
        EXPECT_EQ(command.ReadLine(0), std::nullopt);
        EXPECT_TRUE(NoneLeftRunning(kHang)) << "the server runs on";
        EXPECT_FALSE(fs::exists(zone_ / "lobby.log"));
    }
    close(taken);
}

// A second shop while one runs in the zone says so in one line and fails; the running shop, its
// server and their logs stay as they were, and no second server or lobby starts. Once the shop
// has ended, a shop in the same zone runs again.
TEST_F(ShopCommand, ASecondShopLeavesTheRunningShopAndItsLogAlone) {
    NewZone();
    const EndLeftRunning end;
    ChildProcess first = Run();
    std::optional<int> ended;
    ASSERT_TRUE(LoggedIn(first, &ended)) << ServerLog() << LobbyLog();
    ASSERT_FALSE(ended) << *ended << "\n" << Errors(errors_);
    struct stat log_before {};
    ASSERT_EQ(stat((zone_ / "shopserver.log").c_str(), &log_before), 0);
    const std::string server_before = ServerLog(), lobby_before = LobbyLog();

    const std::string second_errors = temp_->path() + "/second.txt";
    ChildProcess second = Run(second_errors);
    const auto status = Ended(second);
    ASSERT_TRUE(status) << "the second shop waits on";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << *status;
    EXPECT_EQ(Errors(second_errors), "shop: the shop already runs in " +
                                         fs::canonical(zone_).string() +
                                         ": this shop leaves it alone\n");
    EXPECT_EQ(second.ReadLine(0), std::nullopt);
    EXPECT_EQ(LeftRunning(), std::vector<pid_t>{first.pid()});
    struct stat log_after {};
    ASSERT_EQ(stat((zone_ / "shopserver.log").c_str(), &log_after), 0);
    EXPECT_EQ(log_after.st_ino, log_before.st_ino);
    EXPECT_EQ(ServerLog(), server_before);
    EXPECT_EQ(LobbyLog(), lobby_before);

    // The running shop's server still writes its log, to its end.
    ASSERT_TRUE(EndTheShop(first)) << "the lobby runs on";
    EXPECT_TRUE(NoneLeftRunning(kHang)) << "the server runs on";
    EXPECT_TRUE(HasLine(ServerLog(), "closed")) << ServerLog();

    // The first run's logs go, so that the lines read are the next run's.
    fs::remove(zone_ / "shopserver.log");
    fs::remove(zone_ / "lobby.log");
    ChildProcess again = Run();
    EXPECT_TRUE(LoggedIn(again, &ended) && !ended)
        << "the shop in the same zone: " << ServerLog() << Errors(errors_);
    if (!ended) {
        EXPECT_TRUE(EndTheShop(again));
    }
}

}  // namespace
