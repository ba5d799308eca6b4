// The member shop's command (zone/shop) in a copy of the zone, the shop without a window. It
// starts the shop-server stand-in and the lobby only once the server has told its port, however
// long that takes, for the shop connects once and never again; a server that ends or answers
// without a port ends the command with everything the server said and a line of its own, and
// starts no lobby (a server killed by a signal, no python3, a zone the command cannot write and
// a server whose start cannot be set up are each one line of the command's); a second shop in
// the zone leaves the running one and its log alone; an interrupted shop leaves nothing behind,
// whatever its server does; without a display the shop says how to see the shop. The server takes
// any free port here (the command's switch for its options), so that runs elsewhere on the machine
// never meet on the zone's own shop port.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "command_run.h"
#include "started_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::HasLine;
using testing_support::kHangMs;
using testing_support::LeftRunning;
using testing_support::NoneLeftRunning;
using testing_support::Within;
using testing_support::Words;

// The login the server reports for the member of the zone's lobby.ini.
constexpr const char* kLogin = "login member01";

// What the shop says without a display.
const std::string kUnseen =
    "No display (DISPLAY is not set): the shop runs unseen. To see it, start it under a virtual X "
    "server: xvfb-run -a -s \"-screen 0 1024x768x24\" build/zone/shop";

class ShopCommand : public testing_support::ZoneCommandTest {
protected:
    ShopCommand() : ZoneCommandTest("shop") {}

    void SetUp() override {
        ZoneCommandTest::SetUp();
        setenv("QNV_SHOPSERVER_ARGS", "--port 0", 1);
    }
    void TearDown() override {
        ZoneCommandTest::TearDown();
        unsetenv("QNV_SHOPSERVER_ARGS");
    }

    // The command, its server given these options after any free port; its stderr goes to the
    // file errors.
    ChildProcess Run(const std::string& errors, const std::string& server_options = "",
                     testing_support::Launch how = testing_support::Launch::kPlain,
                     const std::string& launcher = "") {
        setenv("QNV_SHOPSERVER_ARGS", ("--port 0 " + server_options).c_str(), 1);
        return RunCommand(errors, {}, how, launcher);
    }
    ChildProcess Run() { return Run(errors_); }

    // Waits until the server has logged the member in, or the command has ended (*ended).
    bool LoggedIn(ChildProcess& shop, std::optional<int>* ended) {
        return Within(kHangMs,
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

    std::string ServerLog() const { return ZoneFile("shopserver.log"); }
};

// A server slow to tell its port (here a python that takes two seconds to start, as on a busy
// machine) is waited for, however long it takes: the lobby starts only then, and the shop it
// starts connects to the port the server told and logs the member in. The command ends as the
// lobby does, with the shop's status, and the server ends with it.
TEST_F(ShopCommand, AServerSlowToTellItsPortIsWaitedForAndTheShopLogsIn) {
    NewZone();
    SlowPythonFirst();
    const testing_support::EndLeftRunning end;
    ChildProcess command = Run();
    RestorePath();

    std::optional<int> ended;
    ASSERT_TRUE(LoggedIn(command, &ended)) << ServerLog() << LobbyLog();
    ASSERT_FALSE(ended) << "the shop ended without a login: " << *ended << "\n"
                        << ServerLog() << Errors() << LobbyLog();
    // The lobby handed the shop the port that the server's first line names.
    const std::string log = ServerLog();
    ASSERT_EQ(log.rfind("port ", 0), 0u) << log;
    const std::string port = log.substr(5, log.find('\n') - 5);
    EXPECT_NE(LobbyLog().find("text=\"127.0.0.1 " + port + " R1 member01 "), std::string::npos)
        << LobbyLog();

    const auto status = EndTheShop(command);
    ASSERT_TRUE(status) << "the lobby runs on";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM) << *status;
    EXPECT_TRUE(NoneLeftRunning(kHangMs)) << "the server runs on";
    EXPECT_TRUE(HasLine(ServerLog(), "closed")) << ServerLog();
}

// A server that ends without telling a port ends the command as soon as it has ended, with
// everything it said (however long) and a failure, then the command's own line, whatever the
// server wrote (nothing, or something other than its port); no lobby starts and nothing is left
// running. A server killed by a signal (the stop signals and SIGPIPE even when the launcher
// ignores them: the server starts with their default action), no python3, a zone the command
// cannot write and a /proc that cannot tell whether the shop already runs are each one line of
// the command's. An error output nobody reads (a broken pipe) changes nothing but the words.
TEST_F(ShopCommand, AServerThatEndsWithoutAPortEndsTheCommandWithItsWords) {
    // A port that another program listens on.
    const testing_support::LoopbackPort taken(true);
    const std::string& port = taken.port();
    ASSERT_NE(port, "");
    NewZone();
    const std::string zone = "<zone>";  // the case's own, filled in
    const std::string ended1 =
        "shop: the shop server ended with status 1 before it told its port\n";
    const std::string ignoring = "trap '' HUP INT PIPE TERM; ";
    const std::string reason(5000, '0');
    using testing_support::Launch;
    const struct {
        const char* what;
        std::string options;
        std::function<void()> make;
        Words words;
        bool servers_words;  // what the server wrote, all of it, comes first
        Launch how = Launch::kPlain;
        std::string launcher = "";
    } cases[] = {
        {"a port another program holds",
         "--port " + port,
         [] {},
         {"shopserver: port " + port + ": Address already in use\n" + ended1},
         true},
        {"an option the server refuses",
         "--money",
         [] {},
         {"usage: shopserver.py ",
          "\nshopserver.py: error: argument --money: expected one argument\n"
          "shop: the shop server ended with status 2 before it told its port\n"},
         true},
        {"a reason longer than 4096 bytes",
         "",
         [this] { PythonFirst("printf '%05000d\\n' 0 >&2; exit 1"); },
         {reason + "\n" + ended1},
         true},
        {"a server that ends with status 0 before its port",
         "",
         [this] { PythonFirst("exit 0"); },
         {"shop: the shop server ended with status 0 before it told its port\n"},
         false},
        {"a server that tells something else",
         "",
         [this] { PythonTellingFirst("hello"); },
         {"shop: the shop server told \"hello\" instead of its port\n"},
         false},
        {"a server killed before its port",
         "",
         [this] { PythonFirst("kill -KILL $$"); },
         {"shop: the shop server ended by signal 9 (SIGKILL) before it told its port\n"},
         false},
        {"a server ended by SIGTERM before its port, the launcher ignoring it",
         "",
         [this] { PythonFirst("kill -TERM $$"); },
         {"shop: the shop server ended by signal 15 (SIGTERM) before it told its port\n"},
         false,
         Launch::kPlain,
         ignoring},
        {"a server ended by SIGINT before its port, the launcher ignoring it",
         "",
         [this] { PythonFirst("kill -INT $$"); },
         {"shop: the shop server ended by signal 2 (SIGINT) before it told its port\n"},
         false,
         Launch::kPlain,
         ignoring},
        {"a server ended by SIGHUP before its port, the launcher ignoring it",
         "",
         [this] { PythonFirst("kill -HUP $$"); },
         {"shop: the shop server ended by signal 1 (SIGHUP) before it told its port\n"},
         false,
         Launch::kPlain,
         ignoring},
        {"a server ended by SIGPIPE before its port, the launcher ignoring it",
         "",
         [this] { PythonFirst("kill -PIPE $$"); },
         {"shop: the shop server ended by signal 13 (SIGPIPE) before it told its port\n"},
         false,
         Launch::kPlain,
         ignoring},
        {"no python3 on the PATH",
         "",
         [this] { NoPython3OnPath(); },
         {"shop: no python3 on the PATH: the shop server cannot start\n"},
         false},
        {"a log the server cannot be given",
         "",
         [this] { fs::create_directories(zone_ / "shopserver.log"); },
         {"shop: cannot write " + zone + "/shopserver.log (Is a directory)\n"},
         false},
        {"a read-only zone",
         "",
         [] {},
         {"shop: cannot write in " + zone + " (Read-only file system)\n"},
         false,
         Launch::kReadOnlyZone},
        {"a /proc that lists no sockets",
         "",
         [] {},
         {"shop: cannot tell whether the shop already runs in " + zone +
          " (cannot read /proc/net/unix: No such file or directory)\n"},
         false,
         Launch::kProcWithoutSockets},
        {"the server's words and the line, to an error output nobody reads",
         "--money",
         [] {},
         {""},
         false,
         Launch::kErrorsUnread},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!CanLaunch(c.how, c.what)) continue;
        NewZone();
        c.make();
        const testing_support::EndLeftRunning end;
        ChildProcess command = Run(errors_, c.options, c.how, c.launcher);
        RestorePath();
        ExpectFailedBeforeTheLobby(command, InZone(c.words));
        if (c.servers_words) {
            EXPECT_FALSE(ServerLog().empty());
            EXPECT_EQ(Errors().rfind(ServerLog(), 0), 0u) << Errors();
        }
    }
}

// A shop whose server cannot be set up says which step failed.
TEST_F(ShopCommand, AServerWhoseStartCannotBeSetUpIsNotStarted) {
    ExpectAServerThatCannotBeSetUpIsNotStarted(
        kUnseen,
        "shop: cannot set up the start of the shop server (its input: Bad file descriptor)");
}

// A second shop while one runs in the zone says so in one line and fails; the running shop, its
// server and their logs stay as they were, and no second server or lobby starts. Once the shop
// has ended, a shop in the same zone runs again.
TEST_F(ShopCommand, ASecondShopLeavesTheRunningShopAndItsLogAlone) {
    NewZone();
    const testing_support::EndLeftRunning end;
    ChildProcess first = Run();
    std::optional<int> ended;
    ASSERT_TRUE(LoggedIn(first, &ended)) << ServerLog() << LobbyLog();
    ASSERT_FALSE(ended) << *ended << "\n" << Errors();
    struct stat log_before {};
    ASSERT_EQ(stat((zone_ / "shopserver.log").c_str(), &log_before), 0);
    const std::string server_before = ServerLog(), lobby_before = LobbyLog();

    const std::string second_errors = temp_->path() + "/second.txt";
    ChildProcess second = Run(second_errors);
    const auto status = Ended(second);
    ASSERT_TRUE(status) << "the second shop waits on";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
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
    EXPECT_TRUE(NoneLeftRunning(kHangMs)) << "the server runs on";
    EXPECT_TRUE(HasLine(ServerLog(), "closed")) << ServerLog();

    // The first run's logs go, so that the lines read are the next run's.
    fs::remove(zone_ / "shopserver.log");
    fs::remove(zone_ / "lobby.log");
    ChildProcess again = Run();
    EXPECT_TRUE(LoggedIn(again, &ended) && !ended)
        << "the shop in the same zone: " << ServerLog() << Errors();
    if (!ended) {
        EXPECT_TRUE(EndTheShop(again));
    }
}

// Interrupted at any moment, by Ctrl-C or a signal to the command alone, before the server has
// told its port or once the lobby runs, a shop ends leaving no process that holds the zone's lock
// and no temporary file: the next shop logs the member in.
TEST_F(ShopCommand, AnInterruptedShopLeavesNothingAndTheNextShowsTheShop) {
    for (const auto& interrupt : testing_support::kInterrupts) {
        SCOPED_TRACE(interrupt.what);
        NewZone();
        const testing_support::EndLeftRunning end;
        ExpectInterruptLeavesNothing({}, interrupt);
        if (HasFatalFailure()) return;
        ChildProcess again = Run();
        std::optional<int> ended;
        EXPECT_TRUE(LoggedIn(again, &ended) && !ended)
            << "the next shop: " << ServerLog() << Errors() << LobbyLog();
        if (!ended) {
            EXPECT_TRUE(EndTheShop(again));
        }
    }
}

// Without a window system the shop runs all the same, only unseen: the command says so once, and
// how to see it. With a display of any kind, or with no window asked for, it says nothing.
TEST_F(ShopCommand, WithoutADisplayTheShopSaysHowToSeeIt) {
    ExpectTheHintOnlyWithoutADisplay(kUnseen);
}

}  // namespace
