// The hall's start command (the run command ends in it). When the house ends or answers before
// it tells its port, say over a lobby.ini it cannot read, the command ends as soon as the house
// has ended, with everything the house said, a line of its own and a failure, leaving nothing
// running and starting no lobby; a house killed by a signal, no python3, a zone the command
// cannot write and a house whose start cannot be set up are each said in one line. A lobby.ini
// that the lobby runs with (damaged, or as large as the lobby takes) starts the house, and the
// lobby gets the port the house told. One hall runs in a zone at a time, whatever files are
// removed from it; another user stops it only by holding every name of its lock. An interrupted
// start leaves nothing behind, whatever its house does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "command_run.h"
#include "plat/files.h"
#include "runtime_tree.h"
#include "started_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::AllThreadsStopped;
using testing_support::ChildProcess;
using testing_support::EndLeftRunning;
using testing_support::HasLine;
using testing_support::kHangMs;
using testing_support::LeftRunning;
using testing_support::NoneLeftRunning;
using testing_support::StartedProcess;
using testing_support::Within;
using testing_support::Words;

// What the start says without a display.
const std::string kUnseen =
    "No display (DISPLAY is not set): the table runs unseen. To see it, start it under a virtual X "
    "server: xvfb-run -a -s \"-screen 0 1024x768x24\" scripts/run";

// The start command in a copy of the zone, as the run command starts it, without a window for
// the table; its stderr goes to a file of the test's.
class Start : public testing_support::ZoneCommandTest {
protected:
    Start() : ZoneCommandTest("start") {}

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
        return RunCommand(errors_, options);
    }
    // Whether the start's lobby has told its window.
    bool Ready(ChildProcess& start) {
        const auto ready = start.ReadLine(kHangMs);
        EXPECT_TRUE(ready && ready->rfind("ready ", 0) == 0) << ready.value_or("(nothing)") << "\n"
                                                             << Errors();
        return ready && ready->rfind("ready ", 0) == 0;
    }

    // Waits until the house has seated the member, or the start has ended (*ended).
    bool Seated(ChildProcess& start, std::optional<int>* ended) {
        return Within(kHangMs, [&] {
            return HasLine(HouseLog(), "SEAT 10001 1") || (*ended = start.Wait(0));
        });
    }
    // A start that seats the member, then ends with its lobby.
    void ExpectTheMemberSeated() {
        ChildProcess start = Run();
        std::optional<int> ended;
        ASSERT_TRUE(Seated(start, &ended)) << HouseLog();
        ASSERT_FALSE(ended) << "the hall ended unseated: " << *ended << "\n"
                            << HouseLog() << Errors() << LobbyLog();
        ASSERT_TRUE(start.WriteLine("quit"));
        EXPECT_TRUE(Ended(start)) << "the lobby runs on";
    }

    // A second start while the hall runs: it says so in one line and ends with status 1,
    // starting no lobby (which would tell its window and wait).
    void ExpectTheHallAlreadyRuns() {
        const std::string second_errors = temp_->path() + "/second.txt";
        ChildProcess second = RunCommand(second_errors, {"--start", "none"});
        ASSERT_EQ(second.ReadLine(kHangMs), std::nullopt) << "a second lobby runs";
        const auto status = Ended(second);
        ASSERT_TRUE(status) << "the second start waits on";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
        EXPECT_EQ(Errors(second_errors), "start: the hall already runs in " +
                                             fs::canonical(zone_).string() +
                                             ": this start leaves it alone\n");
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
        // Its whole stderr is the house's reason, then the command's line.
        ExpectFailedBeforeTheLobby(
            start, {"gameserver: cannot read " + ini_ + " (" + c.why + ")\n" +
                    "start: the house ended with status 1 before it told its port\n"});
    }
}

// A start that cannot start its house says why and ends with status 1 before anything else
// starts. All the house wrote before it ended is its reason, not its last line alone (here the
// options the run command passed it, refused with their usage), however long; the command's own
// line follows, whatever the house wrote (nothing, or something other than its port). A house
// killed by a signal (the stop signals and SIGPIPE even when the launcher ignores them: the house
// starts with their default action), no python3, a zone the command cannot write and a /proc
// that cannot tell whether the hall already runs are each one line of the command's. An error
// output nobody reads (a broken pipe) changes nothing but the words.
TEST_F(Start, AStartThatCannotStartItsHouseSaysWhyAndLeavesNothing) {
    NewZone();
    const std::string zone = "<zone>";  // the case's own, filled in
    const std::string ignoring = "trap '' HUP INT PIPE TERM; ";
    const std::string reason(5000, '0');
    using testing_support::Launch;
    const struct {
        const char* what;
        std::function<void()> make;
        Words words;
        Launch how = Launch::kPlain;
        std::string launcher = "";
    } cases[] = {
        {"options the house refuses",
         [] { setenv("QNV_GAMESERVER_ARGS", "--decks", 1); },
         {"usage: gameserver.py ",
          "\ngameserver.py: error: argument --decks: expected one argument\n"
          "start: the house ended with status 2 before it told its port\n"}},
        {"a reason longer than 4096 bytes",
         [&] { PythonFirst("printf '%05000d\\n' 0 >&2; exit 1"); },
         {reason + "\nstart: the house ended with status 1 before it told its port\n"}},
        {"a house that ends with status 0 before its port",
         [this] { PythonFirst("exit 0"); },
         {"start: the house ended with status 0 before it told its port\n"}},
        {"a house that tells something else",
         [this] { PythonTellingFirst("hello"); },
         {"start: the house told \"hello\" instead of its port\n"}},
        {"a house killed before its port",
         [this] { PythonFirst("kill -KILL $$"); },
         {"start: the house ended by signal 9 (SIGKILL) before it told its port\n"}},
        {"a house ended by SIGTERM before its port, the launcher ignoring it",
         [this] { PythonFirst("kill -TERM $$"); },
         {"start: the house ended by signal 15 (SIGTERM) before it told its port\n"},
         Launch::kPlain,
         ignoring},
        {"a house ended by SIGINT before its port, the launcher ignoring it",
         [this] { PythonFirst("kill -INT $$"); },
         {"start: the house ended by signal 2 (SIGINT) before it told its port\n"},
         Launch::kPlain,
         ignoring},
        {"a house ended by SIGHUP before its port, the launcher ignoring it",
         [this] { PythonFirst("kill -HUP $$"); },
         {"start: the house ended by signal 1 (SIGHUP) before it told its port\n"},
         Launch::kPlain,
         ignoring},
        {"a house ended by SIGPIPE before its port, the launcher ignoring it",
         [this] { PythonFirst("kill -PIPE $$"); },
         {"start: the house ended by signal 13 (SIGPIPE) before it told its port\n"},
         Launch::kPlain,
         ignoring},
        {"no python3 on the PATH",
         [this] { NoPython3OnPath(); },
         {"start: no python3 on the PATH: the house cannot start\n"}},
        {"a log the house cannot be given",
         [this] { fs::create_directories(zone_ / "gameserver.log"); },
         {"start: cannot write " + zone + "/gameserver.log (Is a directory)\n"}},
        {"a read-only zone",
         [] {},
         {"start: cannot write in " + zone + " (Read-only file system)\n"},
         Launch::kReadOnlyZone},
        {"a /proc that lists no sockets",
         [] {},
         {"start: cannot tell whether the hall already runs in " + zone +
          " (cannot read /proc/net/unix: No such file or directory)\n"},
         Launch::kProcWithoutSockets},
        {"the house's words and the line, to an error output nobody reads",
         [] { setenv("QNV_GAMESERVER_ARGS", "--decks", 1); },
         {""},
         Launch::kErrorsUnread},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!CanLaunch(c.how, c.what)) continue;
        NewZone();
        c.make();
        const EndLeftRunning end;
        ChildProcess start = RunCommand(errors_, {}, c.how, c.launcher);
        RestorePath();
        unsetenv("QNV_GAMESERVER_ARGS");
        ExpectFailedBeforeTheLobby(start, InZone(c.words));
    }
}

// A start whose house cannot be set up says which step failed.
TEST_F(Start, AHouseWhoseStartCannotBeSetUpIsNotStarted) {
    ExpectAServerThatCannotBeSetUpIsNotStarted(
        kUnseen, "start: cannot set up the start of the house (its input: Bad file descriptor)");
}

// A house slow to tell its port (here a python that takes two seconds to start, as on a busy
// machine) is waited for, however long it takes: the lobby gets its port and the member is
// seated.
TEST_F(Start, AHouseSlowToTellItsPortIsWaitedForAndSeatsTheMember) {
    NewZone();
    SlowPythonFirst();
    const EndLeftRunning end;
    ChildProcess start = Run();
    RestorePath();
    std::optional<int> ended;
    ASSERT_TRUE(Seated(start, &ended)) << HouseLog();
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

// What a run wrote in the zone (its logs, the lobby's start-up file): each file's inode and text.
std::map<std::string, std::pair<ino_t, std::string>> RunFiles(const fs::path& zone) {
    std::map<std::string, std::pair<ino_t, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(zone)) {
        const fs::path relative = fs::relative(entry.path(), zone);
        struct stat s {};
        if (entry.is_regular_file() && testing_support::WrittenByARun(relative) &&
            stat(entry.path().c_str(), &s) == 0)
            files[relative.string()] = {s.st_ino,
                                        plat::ReadWholeFile(entry.path().string()).value_or("")};
    }
    return files;
}

std::vector<pid_t> Sorted(std::vector<pid_t> pids) {
    std::sort(pids.begin(), pids.end());
    return pids;
}

// The house that a start's lobby (the test's child) started: held, so that nothing else is ever
// signalled in its name.
std::optional<StartedProcess> HouseOf(ChildProcess& lobby) {
    const std::vector<pid_t> children = testing_support::RunningChildrenOf(lobby.pid());
    if (children.size() != 1) return std::nullopt;
    return StartedProcess::ChildOf(lobby.pid(), children[0], testing_support::RealPython());
}

// A second start while the hall runs says so in one line and fails; the running hall stays as it
// was, its processes and the files it wrote (the same files, with the same text), and no second
// house or lobby starts. So too once every file the run wrote in the zone is gone (no file holds
// the lock), and while the house alone runs on after its lobby has ended (the house holds the
// lock as the lobby does). Once the hall has ended, a start in the same zone runs again.
TEST_F(Start, ASecondStartLeavesTheRunningHallAndItsLogAlone) {
    const struct {
        const char* what;
        bool files_removed;
        bool house_alone;
    } cases[] = {
        {"the hall as it runs", false, false},
        {"every file the run wrote removed", true, false},
        {"the house alone, its lobby ended", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewZone();
        const EndLeftRunning end;
        ChildProcess first = Run({"--start", "none"});
        ASSERT_TRUE(Ready(first));
        std::optional<StartedProcess> house;
        if (c.house_alone) {
            // The house is held still, so that it cannot see its lobby's end and end too.
            house = HouseOf(first);
            ASSERT_TRUE(house) << LobbyLog();
            ASSERT_TRUE(house->Signal(SIGSTOP));
            ASSERT_TRUE(first.WriteLine("quit"));
            ASSERT_TRUE(Ended(first)) << "the lobby runs on";
        }
        if (c.files_removed) {
            for (const auto& entry : fs::directory_iterator(zone_)) {
                const fs::path name = entry.path().filename();
                if (!entry.is_directory() &&
                    (testing_support::WrittenByARun(name) || !fs::exists(QNV_ZONE / name)))
                    fs::remove(entry.path());
            }
            ASSERT_FALSE(fs::exists(zone_ / "gameserver.log"));
        }
        const auto files_before = RunFiles(zone_);
        const std::vector<pid_t> running = Sorted(LeftRunning());

        ExpectTheHallAlreadyRuns();
        EXPECT_EQ(Sorted(LeftRunning()), running);
        EXPECT_EQ(RunFiles(zone_), files_before);

        // The running hall ends; its house still writes its log, to its end.
        if (house) {
            ASSERT_TRUE(house->Signal(SIGCONT));
        } else {
            ASSERT_TRUE(first.WriteLine("quit"));
            ASSERT_TRUE(Ended(first)) << "the lobby runs on";
        }
        EXPECT_TRUE(NoneLeftRunning(kHangMs));
        if (!c.files_removed) {
            EXPECT_TRUE(HasLine(HouseLog(), "EXIT")) << HouseLog();
        }
        fs::remove(zone_ / "lobby.log");
        ChildProcess again = Run({"--start", "none"});
        EXPECT_TRUE(Ready(again));
    }
}

// The names the hall's lock takes in the zone, as another user could bind them: the first given
// count of the series.
std::vector<std::string> HallLockNames(const fs::path& zone, int count) {
    struct stat folder {};
    stat(zone.c_str(), &folder);
    const std::string first = "qnv-zone/" + std::to_string(geteuid()) + "/" +
                              std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino) +
                              "/hall";
    std::vector<std::string> names{first};
    for (int i = 1; i < count; ++i)
        names.push_back(first + "/" + std::to_string(i));
    return names;
}

// A child of the test's that holds abstract socket names as the user nobody, until it is ended.
class HeldByNobody {
public:
    explicit HeldByNobody(const std::vector<std::string>& names) {
        std::vector<sockaddr_un> addresses(names.size());
        std::vector<socklen_t> sizes;
        for (std::size_t i = 0; i < names.size(); ++i) {
            addresses[i].sun_family = AF_UNIX;
            names[i].copy(addresses[i].sun_path + 1, sizeof addresses[i].sun_path - 1);
            sizes.push_back(
                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + names[i].size()));
        }
        int told[2];
        if (pipe(told) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(told[0]);
            char held = setgid(65534) == 0 && setuid(65534) == 0 ? '1' : '0';
            for (std::size_t i = 0; i < addresses.size(); ++i) {
                const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addresses[i]), sizes[i]) != 0)
                    held = '0';
            }
            if (write(told[1], &held, 1) != 1) _exit(1);
            for (;;)
                pause();
        }
        close(told[1]);
        char held = 0;
        holding_ = pid_ > 0 && read(told[0], &held, 1) == 1 && held == '1';
        close(told[0]);
    }
    ~HeldByNobody() { Release(); }
    HeldByNobody(const HeldByNobody&) = delete;
    HeldByNobody& operator=(const HeldByNobody&) = delete;

    bool holding() const { return holding_; }
    pid_t pid() const { return pid_; }
    void Release() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool holding_ = false;
};

// Any user may bind the names the lock takes. Another user's process holding some of them does
// not stop the hall: the start passes over them, up to the last name, and a second start still
// finds the hall running, also once the other user's names are free again. Another user holding
// every name stops it, said in one line.
TEST_F(Start, AnotherUserStopsTheHallOnlyByHoldingEveryNameOfItsLock) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can hold names as another user";
    const struct {
        const char* what;
        int held;
    } cases[] = {
        {"the first name", 1}, {"the first three", 3}, {"all but the last", 7}, {"every name", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewZone();
        const EndLeftRunning end;
        HeldByNobody other(HallLockNames(zone_, c.held));
        ASSERT_TRUE(other.holding());
        if (c.held == 8) {
            ChildProcess start = Run();
            ExpectFailedBeforeTheLobby(
                start,
                {"start: cannot take the lock of " + fs::canonical(zone_).string() +
                 ": other users hold each of its 8 names\n"},
                {other.pid()});
            continue;
        }
        ChildProcess first = Run({"--start", "none"});
        ASSERT_TRUE(Ready(first));
        for (bool released : {false, true}) {
            SCOPED_TRACE(released ? "the other user's names free again" : "the names held");
            if (released) other.Release();
            ExpectTheHallAlreadyRuns();
        }
        ASSERT_TRUE(first.WriteLine("quit"));
        EXPECT_TRUE(Ended(first)) << "the lobby runs on";
    }
}

// Interrupted at any moment, by Ctrl-C or a signal to the command alone, before the house has
// told its port or once the lobby runs, a start ends leaving no process that holds the zone's
// lock and no temporary file: the next start seats the member.
TEST_F(Start, AnInterruptedStartLeavesNothingAndTheNextSeatsTheMember) {
    for (const auto& interrupt : testing_support::kInterrupts) {
        SCOPED_TRACE(interrupt.what);
        NewZone();
        const EndLeftRunning end;
        ExpectInterruptLeavesNothing({"--start", "none"}, interrupt);
        if (HasFatalFailure()) return;
        ExpectTheMemberSeated();
    }
}

// A start right after a seated hall's lobby was killed (as a crash ends it), once the house has
// ended with it, meets the table that is still ending: it seats the member once that table has
// ended, or says why with a failure; it never ends with success unseated, handing over to the
// ending table. Held stopped until the start waits for it, the ending table surely meets the
// start; let go, it sees its lobby gone and ends. Held past the start's wait, it makes the start
// say so and fail.
TEST_F(Start, AStartRightAfterAHallEndedSeatsTheMemberOrSaysWhy) {
    const struct {
        const char* what;
        bool held;       // the ending table stopped until the start waits for it
        bool collected;  // the killed lobby collected before the start
        bool outlasted;  // the ending table still stopped when the start's wait runs out
    } cases[] = {
        {"the ending table held", true, true, false},
        {"the ending table held, its lobby not yet collected", true, false, false},
        {"the ending table held past the start's wait", true, true, true},
        {"the ending table as it ends", false, true, false},
    };
    const std::string second_errors = "/second.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewZone();
        const EndLeftRunning end;
        ChildProcess first = Run();
        std::optional<int> ended;
        ASSERT_TRUE(Seated(first, &ended)) << HouseLog();
        ASSERT_FALSE(ended) << "the hall ended unseated: " << *ended << "\n" << Errors();
        const auto table = StartedProcess::ChildOf(
            first.pid(), testing_support::StartedPid(LobbyLog()), zone_ / "vxk40217" / "vxk40217");
        ASSERT_TRUE(table) << LobbyLog();
        if (c.held) {
            ASSERT_TRUE(table->Signal(SIGSTOP));
            ASSERT_TRUE(Within(kHangMs, [&] { return AllThreadsStopped(table->pid()); }));
        }
        ASSERT_EQ(kill(first.pid(), SIGKILL), 0);
        if (c.collected) {
            ASSERT_TRUE(Ended(first));
        }
        // The house ends with its lobby, and the zone's lock with it.
        ASSERT_TRUE(Within(kHangMs, [&] {
            const std::vector<pid_t> left = LeftRunning();
            return left.empty() || left == std::vector<pid_t>{table->pid()};
        })) << "the house runs on";
        fs::remove(zone_ / "lobby.log");
        fs::remove(zone_ / "gameserver.log");

        // The start's programs trace, so that the test sees it wait.
        const std::string errors = temp_->path() + second_errors;
        setenv("QNV_TRACE", "1", 1);
        ChildProcess second = RunCommand(errors, {});
        unsetenv("QNV_TRACE");
        if (c.held) {
            ASSERT_TRUE(Within(kHangMs, [&] {
                return Errors(errors).find("is ending: waiting for its end") != std::string::npos ||
                       (ended = second.Wait(0));
            }));
            ASSERT_FALSE(ended) << "the start did not wait: " << *ended << "\n" << Errors(errors);
            if (c.outlasted) {
                const auto status = Ended(second);
                ASSERT_TRUE(status) << "the start waits on";
                EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
                EXPECT_NE(
                    Errors(errors).find("vxk40217: the table of the link folder " + temp_->path() +
                                        "/link lost its lobby and has not ended in 30 s: "
                                        "this start ends\n"),
                    std::string::npos)
                    << Errors(errors);
            }
            ASSERT_TRUE(table->Signal(SIGCONT));
            if (c.outlasted) continue;
        }
        ASSERT_TRUE(Seated(second, &ended)) << HouseLog();
        if (ended) {
            // Not seated: a failure, and why.
            EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 1) << *ended;
            EXPECT_FALSE(c.held) << "the ending table was held, and its end waited for";
            EXPECT_NE(Errors(errors).find("this start ends\n"), std::string::npos)
                << Errors(errors);
            continue;
        }
        ASSERT_TRUE(second.WriteLine("quit"));
        const auto status = Ended(second);
        ASSERT_TRUE(status) << "the lobby runs on";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }
}

// Without a window system the table runs all the same, only unseen: the start says so once, and
// how to see it. With a display of any kind, or with no window asked for, it says nothing.
TEST_F(Start, WithoutADisplayTheStartSaysHowToSeeTheTable) {
    setenv("QNV_GAMESERVER", "0", 1);
    ExpectTheHintOnlyWithoutADisplay(kUnseen);
    unsetenv("QNV_GAMESERVER");
}

// A start that ends without the member ever seated ends with a failure, as the table and then
// the lobby do: a login the house refuses, a port with nothing on it (in the lobby's file, or given
// to the start with --server-port, which wins over the house's).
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
        std::vector<std::string> options;
        const char* house_says;  // the house's reason, when the member reached it
    } cases[] = {
        {"a login the house refuses",
         "EncodedIdNick=10001 ",
         "EncodedIdNick=20002 ",
         true,
         {},
         "(the identity is not the joined member's)"},
        {"a port with nothing on it",
         "[User]\n",
         "[User]\nServerPort=" + unused_port + "\n",
         false,
         {},
         nullptr},
        {"a --server-port with nothing on it",
         "[User]\n",
         "[User]\n",
         true,
         {"--server-port", unused_port},
         nullptr},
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
        ChildProcess start = Run(c.options);
        std::optional<int> status;
        ASSERT_TRUE(Seated(start, &status)) << "the start command waits on";
        ASSERT_TRUE(status) << "the member was seated: " << HouseLog();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << *status;
        const std::string log = LobbyLog();
        const pid_t table = testing_support::StartedPid(log);
        EXPECT_NE(log.find("ended pid=" + std::to_string(table) + " status=1\n"), std::string::npos)
            << log;
        if (c.house_says) {
            EXPECT_NE(HouseLog().find(c.house_says), std::string::npos) << HouseLog();
        } else {
            EXPECT_EQ(HouseLog().find("ACCEPTED "), std::string::npos) << HouseLog();
        }
    }
    unsetenv("QNV_GAMESERVER");
}

}  // namespace
