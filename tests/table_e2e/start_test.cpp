// The hall's start command (the run command ends in it). When the house ends before it tells
// its port, say over a lobby.ini it cannot read, the command ends as soon as the house has ended,
// with everything the house said and a failure, leaving nothing running and starting no lobby.
// A lobby.ini that the lobby runs with (damaged, or as large as the lobby takes) starts the
// house, and the lobby gets the port the house told.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "command_run.h"
#include "plat/files.h"
#include "started_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::EndLeftRunning;
using testing_support::HasLine;
using testing_support::kHangMs;
using testing_support::LeftRunning;
using testing_support::NoneLeftRunning;
using testing_support::Within;

// The start command in a copy of the zone, as the run command starts it, without a window for
// the table; its stderr goes to a file of the test's.
class Start : public testing_support::ZoneCommandTest {
protected:
    void SetUp() override {
        ZoneCommandTest::SetUp();
        unsetenv("QNV_GAMESERVER");
        unsetenv("QNV_GAMESERVER_ARGS");
    }

    void NewZone() {
        ZoneCommandTest::NewZone();
        ini_ = (fs::canonical(zone_) / "lobby.ini").string();
    }

    ChildProcess Run(const std::vector<std::string>& options = {}) {
        return RunSayingTo(errors_, options);
    }
    ChildProcess RunSayingTo(const std::string& errors,
                             const std::vector<std::string>& options = {}) {
        std::vector<std::string> argv{"/bin/sh", "-c", "exec ./start \"$@\" 2>\"$0\"", errors};
        argv.insert(argv.end(), options.begin(), options.end());
        return ChildProcess(argv, zone_.string());
    }

    // The zone's lobby.ini with one text replaced.
    void ChangeIni(const std::string& from, const std::string& to) {
        std::string text = plat::ReadWholeFile(ini_).value_or("");
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        ASSERT_TRUE(plat::WriteFileAtomic(ini_, text.replace(at, from.size(), to)));
    }

    std::string HouseLog() const { return ZoneFile("gameserver.log"); }

    std::string ini_;
};

// The arguments of a running process.
std::vector<std::string> CommandLine(pid_t pid) {
    const std::string text =
        plat::ReadWholeFile("/proc/" + std::to_string(pid) + "/cmdline").value_or("");
    std::vector<std::string> args;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\0', at);
        args.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return args;
}

// What the house and the lobby have in common: the lines the lobby reads and skips, whatever the
// line ends and the case of the names, and a file as large as the lobby takes.
TEST_F(Start, ALobbyFileTheLobbyRunsWithStartsTheHallWithTheHousesPort) {
    const std::string zone_ini =
        plat::ReadWholeFile((fs::path(QNV_ZONE) / "lobby.ini").string()).value();
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"a section header without its ]", replaced(zone_ini, "[Room]\n", "[Room\n")},
        {"CR LF line ends, names in another case and a zero byte",
         replaced(replaced(zone_ini, "\n", "\r\n"), "[Lobby]", "[LOBBY]") +
             std::string("; \0\r\n", 5)},
        {"a file as large as the lobby takes, its last line without a line end",
         zone_ini + ";" + std::string((1u << 20) - zone_ini.size() - 1, '-')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewZone();
        ASSERT_TRUE(plat::WriteFileAtomic(ini_, c.file));
        const EndLeftRunning end;
        ChildProcess start = Run({"--start", "none"});
        const auto ready = start.ReadLine(kHangMs);
        ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0) << ready.value_or("(nothing)") << "\n"
                                                             << Errors();
        // The start command is the lobby now, given the port the house wrote first in its log.
        const std::vector<std::string> args = CommandLine(start.pid());
        const auto option = std::find(args.begin(), args.end(), "--server-port");
        ASSERT_TRUE(option != args.end() && option + 1 != args.end());
        const std::string log = HouseLog();
        EXPECT_EQ(log.substr(0, log.find('\n')), "PORT " + option[1]);
        EXPECT_EQ(Errors(), "");
        ASSERT_TRUE(start.WriteLine("quit"));
        const auto status = Ended(start);
        ASSERT_TRUE(status) << "the lobby runs on";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }
}

TEST_F(Start, ALobbyFileTheHouseCannotReadEndsTheHallAtOnceWithItsReason) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* why;
    } cases[] = {
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         "not a regular file"},
        {"a link to /dev/zero",
         [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); },
         "not a regular file"},
        {"a folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); },
         "Is a directory"},
        {"a link loop", [](const std::string& p) { ASSERT_EQ(symlink("lobby.ini", p.c_str()), 0); },
         "Too many levels of symbolic links"},
        {"a file over 1 MiB",
         [](const std::string& p) {
             ASSERT_TRUE(plat::WriteFileAtomic(p, std::string((1u << 20) + 1, ';')));
         },
         "larger than 1048576 bytes"},
        {"nothing", [](const std::string&) {}, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewZone();
        fs::remove(ini_);
        c.make(ini_);
        if (HasFatalFailure()) return;

        const EndLeftRunning end;
        ChildProcess start = Run();
        const auto status = Ended(start);
        ASSERT_TRUE(status) << "the start command waits on";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << *status;
        // Its whole stderr is the house's reason: the lobby, which would have told its window on
        // stdout and written its log, never started; nothing it would have started runs.
        EXPECT_EQ(Errors(), "gameserver: cannot read " + ini_ + " (" + c.why + ")\n");
        EXPECT_EQ(start.ReadLine(0), std::nullopt);
        EXPECT_TRUE(NoneLeftRunning(kHangMs)) << "the house runs on";
        EXPECT_FALSE(fs::exists(zone_ / "lobby.log"));
    }
}

// All the house wrote before it ended is its reason, not its last line alone: here the options
// the run command passed it, refused with their usage.
TEST_F(Start, TheHousesWholeReasonIsSaid) {
    NewZone();
    setenv("QNV_GAMESERVER_ARGS", "--decks", 1);
    const EndLeftRunning end;
    ChildProcess start = Run();
    const auto status = Ended(start);
    ASSERT_TRUE(status) << "the start command waits on";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << *status;
    const std::string errors = Errors();
    EXPECT_EQ(errors.rfind("usage: gameserver.py ", 0), 0u) << errors;
    EXPECT_NE(errors.find("\ngameserver.py: error: argument --decks: expected one argument\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(start.ReadLine(0), std::nullopt);
    EXPECT_TRUE(NoneLeftRunning(kHangMs)) << "the house runs on";
    EXPECT_FALSE(fs::exists(zone_ / "lobby.log"));
}

// A house slow to tell its port (here a python that takes twelve seconds to start, as on a busy
// machine) is waited for, however long it takes: the lobby gets its port and the member is
// seated.
TEST_F(Start, AHouseSlowToTellItsPortIsWaitedForAndSeatsTheMember) {
    NewZone();
    SlowPythonFirst();
    const EndLeftRunning end;
    ChildProcess start = Run();
    RestorePath();
    std::optional<int> ended;
    ASSERT_TRUE(Within(kHangMs, [&] {
        return HasLine(HouseLog(), "SEAT 10001 1") || (ended = start.Wait(0));
    })) << HouseLog();
    ASSERT_FALSE(ended) << "the hall ended unseated: " << *ended << "\n"
                        << HouseLog() << Errors() << LobbyLog();
    // The start command is the lobby, given the port the house told.
    const std::vector<std::string> args = CommandLine(start.pid());
    const auto option = std::find(args.begin(), args.end(), "--server-port");
    ASSERT_TRUE(option != args.end() && option + 1 != args.end());
    const std::string log = HouseLog();
    EXPECT_EQ(log.substr(0, log.find('\n')), "PORT " + option[1]);
    EXPECT_EQ(Errors(), "");
}

// The lobby passes the programs it starts none of what the start command gave it, so the house
// ends with the lobby, even while the program the lobby started runs on.
TEST_F(Start, TheHouseEndsWithTheLobbyWhileItsProgramRunsOn) {
    NewZone();
    WriteProgram("game/game", "#!/bin/sh\nexec sleep infinity\n");
    ChangeIni("Game=vxk40217/vxk40217", "Game=game/game");
    const EndLeftRunning end;
    ChildProcess start = Run();
    const auto ready = start.ReadLine(kHangMs);
    ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0) << ready.value_or("(nothing)") << "\n"
                                                         << Errors();
    pid_t game = 0;
    ASSERT_TRUE(Within(kHangMs, [&] { return (game = testing_support::StartedPid(LobbyLog())); }))
        << LobbyLog();
    ASSERT_TRUE(start.WriteLine("quit"));
    const auto status = Ended(start);
    ASSERT_TRUE(status) << "the lobby runs on";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_TRUE(Within(kHangMs, [&] { return HasLine(HouseLog(), "EXIT"); })) << HouseLog();
    const auto stat = testing_support::ReadProcessStat(game);
    EXPECT_TRUE(stat && stat->state != 'Z') << "the program ended";
}

// A second start while the hall runs says so in one line and fails; the running hall, its house
// and its log stay as they were, and no second house or lobby starts. Once the hall has ended, a
// start in the same zone runs again.
TEST_F(Start, ASecondStartLeavesTheRunningHallAndItsLogAlone) {
    NewZone();
    const EndLeftRunning end;
    ChildProcess first = Run({"--start", "none"});
    const auto ready = first.ReadLine(kHangMs);
    ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0) << ready.value_or("(nothing)") << "\n"
                                                         << Errors();
    struct stat log_before {};
    ASSERT_EQ(stat((zone_ / "gameserver.log").c_str(), &log_before), 0);
    const std::string house_before = HouseLog(), lobby_before = LobbyLog();

    const std::string second_errors = temp_->path() + "/second.txt";
    ChildProcess second = RunSayingTo(second_errors, {"--start", "none"});
    const auto status = Ended(second);
    ASSERT_TRUE(status) << "the second start waits on";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << *status;
    EXPECT_EQ(Errors(second_errors), "start: the hall already runs in " +
                                         fs::canonical(zone_).string() +
                                         ": this start leaves it alone\n");
    EXPECT_EQ(second.ReadLine(0), std::nullopt);
    EXPECT_EQ(LeftRunning(), std::vector<pid_t>{first.pid()});
    struct stat log_after {};
    ASSERT_EQ(stat((zone_ / "gameserver.log").c_str(), &log_after), 0);
    EXPECT_EQ(log_after.st_ino, log_before.st_ino);
    EXPECT_EQ(HouseLog(), house_before);
    EXPECT_EQ(LobbyLog(), lobby_before);

    // The running hall's house still writes its log, to its end.
    ASSERT_TRUE(first.WriteLine("quit"));
    ASSERT_TRUE(Ended(first)) << "the lobby runs on";
    EXPECT_TRUE(NoneLeftRunning(kHangMs));
    EXPECT_TRUE(HasLine(HouseLog(), "EXIT")) << HouseLog();

    ChildProcess again = Run({"--start", "none"});
    const auto again_ready = again.ReadLine(kHangMs);
    EXPECT_TRUE(again_ready && again_ready->rfind("ready ", 0) == 0)
        << again_ready.value_or("(nothing)") << "\n"
        << Errors();
}

// A start that ends without the member ever seated ends with a failure, as the table and then
// the lobby do: a login the house refuses, a port with nothing on it.
TEST_F(Start, AStartThatNeverSeatsTheMemberEndsWithAFailure) {
    // Bound but not listening: a join there is refused, and no other program takes the port.
    const testing_support::LoopbackPort unused(false);
    const std::string& unused_port = unused.port();
    ASSERT_NE(unused_port, "");
    const struct {
        const char* what;
        const char* from;
        std::string to;
        bool house;
    } cases[] = {
        {"a login the house refuses", "EncodedIdNick=10001 ", "EncodedIdNick=20002 ", true},
        {"a port with nothing on it", "[User]\n", "[User]\nServerPort=" + unused_port + "\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewZone();
        ChangeIni(c.from, c.to);
        if (HasFatalFailure()) break;
        if (c.house)
            unsetenv("QNV_GAMESERVER");
        else
            setenv("QNV_GAMESERVER", "0", 1);
        const EndLeftRunning end;
        ChildProcess start = Run();
        const auto status = Ended(start);
        ASSERT_TRUE(status) << "the start command waits on";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << *status;
        const std::string log = LobbyLog();
        const pid_t table = testing_support::StartedPid(log);
        EXPECT_NE(log.find("ended pid=" + std::to_string(table) + " status=1\n"), std::string::npos)
            << log;
        if (c.house) {
            EXPECT_NE(HouseLog().find("(the identity is not the joined member's)"),
                      std::string::npos)
                << HouseLog();
        }
    }
    unsetenv("QNV_GAMESERVER");
}

}  // namespace
