// The hall's start command (the run command ends in it). When the house ends before it tells
// its port, say over a lobby.ini it cannot read, the command ends as soon as the house has ended,
// with everything the house said and a failure, leaving nothing running and starting no lobby.
// A lobby.ini that the lobby runs with (damaged, or as large as the lobby takes) starts the
// house, and the lobby gets the port the house told.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "plat/files.h"
#include "runtime_tree.h"
#include "started_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::TempFolder;

// The test's children that still run besides the one it holds: as a subreaper the test inherits
// whatever its children leave behind. Those that have ended are collected first.
std::vector<pid_t> LeftRunning() {
    int status = 0;
    while (waitpid(-1, &status, WNOHANG) > 0) {
    }
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        const auto stat = testing_support::ReadProcessStat(pid);
        if (stat && stat->parent == getpid()) found.push_back(pid);
    }
    return found;
}

// At the end of a case, failed or not, whatever its children left running ends: by then each is
// the test's own child.
struct EndLeftRunning {
    ~EndLeftRunning() {
        for (pid_t pid : LeftRunning()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The start command in a copy of the zone, as the run command starts it, without a window for
// the table; its stderr goes to a file of the test's.
class Start : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        unsetenv("QNV_GAMESERVER");
        unsetenv("QNV_GAMESERVER_ARGS");
        setenv("QNV_DISPLAY", "null", 1);
    }

    // A fresh copy of the zone, with the folders of this run's own.
    void NewZone() {
        temp_.emplace();
        zone_ = fs::path(temp_->path()) / "zone";
        testing_support::CopyRuntimeTree(QNV_ZONE, zone_);
        setenv("QNV_LINK_DIR", (fs::path(temp_->path()) / "link").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fs::path(temp_->path()) / "config").c_str(), 1);
        ini_ = (fs::canonical(zone_) / "lobby.ini").string();
        errors_ = temp_->path() + "/errors.txt";
    }

    ChildProcess Run(const std::vector<std::string>& options = {}) {
        std::vector<std::string> argv{"/bin/sh", "-c", "exec ./start \"$@\" 2>\"$0\"", errors_};
        argv.insert(argv.end(), options.begin(), options.end());
        return ChildProcess(argv, zone_.string());
    }

    // The start command's end: bounded only so that a command that hangs cannot hold the run.
    static std::optional<int> Ended(ChildProcess& start) { return start.Wait(120000); }

    std::string Errors() const { return plat::ReadWholeFile(errors_).value_or("(none)"); }

    std::optional<TempFolder> temp_;
    fs::path zone_;
    std::string ini_, errors_;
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
        const auto ready = start.ReadLine(120000);
        ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0) << ready.value_or("(nothing)") << "\n"
                                                             << Errors();
        // The start command is the lobby now, given the port the house wrote first in its log.
        const std::vector<std::string> args = CommandLine(start.pid());
        const auto option = std::find(args.begin(), args.end(), "--server-port");
        ASSERT_TRUE(option != args.end() && option + 1 != args.end());
        const std::string log =
            plat::ReadWholeFile((zone_ / "gameserver.log").string()).value_or("");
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
        EXPECT_EQ(LeftRunning(), std::vector<pid_t>{});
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
    EXPECT_EQ(LeftRunning(), std::vector<pid_t>{});
    EXPECT_FALSE(fs::exists(zone_ / "lobby.log"));
}

}  // namespace
