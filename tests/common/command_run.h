// What a test of a zone's command (zone/start or zone/shop: a program that starts a stand-in
// server, then becomes the lobby, which starts a program) needs besides the command itself: the
// processes the test's children left running, which the test inherits as a subreaper and only
// ever signals by being their parent; a wait bounded only against a hang; a log's whole line; a
// port of the test's own; and a fixture with a fresh copy of the zone for each run of the
// command, the ways to start it and to interrupt it, and the end of one that fails before it
// becomes the lobby.
#pragma once
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bounded_wait.h"
#include "child_process.h"
#include "plat/files.h"
#include "runtime_tree.h"
#include "started_process.h"

namespace testing_support {

// Makes the test the parent of whatever its children leave behind; true when it is.
inline bool BecomeSubreaper() {
    return prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

// The children of a process that still run (those that have ended and wait to be collected do
// not), from /proc.
inline std::vector<pid_t> RunningChildrenOf(pid_t parent) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        const auto stat = ReadProcessStat(pid);
        if (stat && stat->parent == parent && stat->state != 'Z' && stat->state != 'X')
            found.push_back(pid);
    }
    return found;
}

// The test's children that still run, the ones it holds among them: as a subreaper the test
// inherits whatever its children leave behind. It only looks: a child that has ended stays to be
// collected, so that a test that holds it still reads its status (EndLeftRunning collects the
// rest).
inline std::vector<pid_t> LeftRunning() {
    return RunningChildrenOf(getpid());
}

// At the end of a case, failed or not, whatever its children left running ends: by then each is
// the test's own child. A process that ends hands its own children to the test (a lobby its
// program): those end in turn. Last, every ended child is collected.
struct EndLeftRunning {
    ~EndLeftRunning() {
        for (auto left = LeftRunning(); !left.empty(); left = LeftRunning())
            for (pid_t pid : left) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }
};

// Whether all that the test's children left has ended within timeout_ms (a bound only against a
// hang): a server that has closed its last descriptor, which the command waited on, may still be
// ending when the command has ended.
inline bool NoneLeftRunning(std::uint32_t timeout_ms) {
    return Within(timeout_ms, [] { return LeftRunning().empty(); });
}

// Whether the log holds this whole line.
inline bool HasLine(const std::string& log, const std::string& line) {
    return log.rfind(line + "\n", 0) == 0 || log.find("\n" + line + "\n") != std::string::npos;
}

// A socket of the test's bound to a free port of 127.0.0.1 (listening, when asked) for as long as
// it lives: a port that no other program takes meanwhile. port() is "" when none could be bound.
class LoopbackPort {
public:
    explicit LoopbackPort(bool listening) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            (!listening || listen(fd_, 1) == 0) &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = std::to_string(ntohs(address.sin_port));
    }
    ~LoopbackPort() {
        if (fd_ >= 0) close(fd_);
    }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;
    const std::string& port() const { return port_; }

private:
    int fd_ = -1;
    std::string port_;
};

// The program python3 runs, whatever launcher the PATH puts in front of it; empty when none runs.
inline std::string RealPython() {
    std::string python;
    if (!Shell("python3 -c 'import sys; print(sys.executable)'", &python)) return "";
    return std::filesystem::canonical(python.substr(0, python.find('\n'))).string();
}

// Where a command is interrupted: at once, once it has started its server (a python that never
// tells a port), or once it has become the lobby.
enum class At { kOnce, kServerStarted, kLobbyRuns };

struct Interrupt {
    const char* what;
    At at;
    int sig;
    bool group;  // to its process group, as a terminal's Ctrl-C; else to the command alone
};

// The interrupts every command ends by, leaving nothing behind.
inline const Interrupt kInterrupts[] = {
    {"TERM at once", At::kOnce, SIGTERM, false},
    {"Ctrl-C at once", At::kOnce, SIGINT, true},
    {"Ctrl-C before the port", At::kServerStarted, SIGINT, true},
    {"TERM before the port", At::kServerStarted, SIGTERM, false},
    {"HUP before the port", At::kServerStarted, SIGHUP, false},
    {"Ctrl-C to the lobby", At::kLobbyRuns, SIGINT, true},
    {"TERM to the lobby", At::kLobbyRuns, SIGTERM, false},
    {"HUP to the lobby", At::kLobbyRuns, SIGHUP, false},
    {"KILL to the lobby", At::kLobbyRuns, SIGKILL, false},
};

// How a command is started: as the README says, as a terminal's job in a session of its own (so
// that a Ctrl-C reaches its process group), or with its zone read-only (a bind mount of its own).
enum class Launch { kPlain, kOwnSession, kReadOnlyZone };

// The words a command said on stderr: all of them, or how they start and a line among them.
struct Words {
    Words(std::string whole) : starts(std::move(whole)) {}
    Words(std::string start, std::string line) : starts(std::move(start)), holds(std::move(line)) {}
    std::string starts;
    std::string holds;  // empty: the words are starts, whole
};

// A test of a zone's command (named command_), its program without a window. Each NewZone is a
// fresh copy of the build's zone with a link folder, settings and box log of its own; the
// command's stderr goes to a file of the test's (errors_).
class ZoneCommandTest : public ::testing::Test {
protected:
    explicit ZoneCommandTest(const char* command) : command_(command) {}

    void SetUp() override {
        ASSERT_TRUE(BecomeSubreaper());
        setenv("QNV_DISPLAY", "null", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        path_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    }
    void TearDown() override { setenv("PATH", path_.c_str(), 1); }

    void NewZone() {
        temp_.emplace();
        const std::filesystem::path root = temp_->path();
        zone_ = root / "zone";
        CopyRuntimeTree(QNV_ZONE, zone_);
        setenv("QNV_LINK_DIR", (root / "link").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("QNV_BOX_LOG", (root / "boxes.log").c_str(), 1);
        errors_ = temp_->path() + "/errors.txt";
    }

    // The command with these options, in the zone, its stderr to the file errors.
    ChildProcess RunCommand(const std::string& errors, const std::vector<std::string>& options,
                            Launch how = Launch::kPlain) {
        const std::string run = "./" + command_ + " \"$@\" 2>\"$0\"";
        std::vector<std::string> argv{"/bin/sh", "-c", "exec " + run, errors};
        if (how == Launch::kOwnSession) argv[2] = "exec setsid " + run;
        if (how == Launch::kReadOnlyZone)
            argv = {"/bin/sh",
                    "-c",
                    "exec unshare -m /bin/sh -c \"$0\" \"$@\"",
                    "z=$1; shift; mount --bind -o ro \"$z\" \"$z\" && cd \"$z\" && exec " + run,
                    errors,
                    std::filesystem::canonical(zone_).string()};
        argv.insert(argv.end(), options.begin(), options.end());
        return ChildProcess(argv, zone_.string());
    }
    // Whether a case launched so can run here; one that cannot (a read-only zone, which needs
    // root and a mount namespace of its own) is said and left out.
    bool CanLaunch(Launch how, const char* what) {
        if (how != Launch::kReadOnlyZone) return true;
        if (!read_only_) read_only_ = CanMakeZoneReadOnly();
        if (!*read_only_)
            std::printf("(no read-only zone can be made here: \"%s\" is left out)\n", what);
        return *read_only_;
    }
    // Whether a command can be started with its zone read-only: the test runs as root (for whom
    // no permission bits stop a write) where a mount namespace of its own can be made.
    bool CanMakeZoneReadOnly() {
        const std::string folder = temp_->path() + "/read-only";
        std::filesystem::create_directories(folder);
        return geteuid() == 0 &&
               Shell(
                   "unshare -m /bin/sh -c 'mount --bind -o ro \"$0\" \"$0\" && ! touch "
                   "\"$0/file\"' " +
                   folder + " 2>/dev/null");
    }

    // A program of the test's in the zone, named by path relative to it.
    void WriteProgram(const std::string& path, const std::string& text) {
        const std::filesystem::path file = zone_ / path;
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(plat::WriteFileAtomic(file.string(), text));
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
    // Puts first on the PATH a python3 that takes twelve seconds to start, as on a busy machine:
    // the server the command starts next tells its port that late. RestorePath ends it.
    void SlowPythonFirst() {
        std::string python;
        ASSERT_TRUE(Shell("command -v python3", &python));
        python = python.substr(0, python.find('\n'));
        WriteProgram("slow/python3", "#!/bin/sh\nsleep 12\nexec " + python + " \"$@\"\n");
        setenv("PATH", ((zone_ / "slow").string() + ":" + path_).c_str(), 1);
    }
    // Puts first on the PATH a python3 that never tells a port: it starts a process of its own and
    // waits for ever, as python (not a shell, which starts with no signal blocked).
    void PythonThatNeverTellsFirst() {
        WriteProgram("never/python3", "#!" + RealPython() +
                                          "\nimport subprocess, time\n"
                                          "subprocess.Popen([\"sleep\", \"1000\"])\n"
                                          "time.sleep(1000)\n");
        setenv("PATH", ((zone_ / "never").string() + ":" + path_).c_str(), 1);
    }
    // Puts first on the PATH a python3 that is the shell's text, for a server that is that.
    void PythonFirst(const std::string& text) {
        WriteProgram("python/python3", "#!/bin/sh\n" + text + "\n");
        setenv("PATH", ((zone_ / "python").string() + ":" + path_).c_str(), 1);
    }
    // Leaves the PATH an empty folder alone: no python3 on it. RestorePath ends it.
    void NoPython3OnPath() {
        const std::string empty = temp_->path() + "/empty";
        std::filesystem::create_directories(empty);
        setenv("PATH", empty.c_str(), 1);
    }
    void RestorePath() { setenv("PATH", path_.c_str(), 1); }

    std::string ZoneFile(const std::string& name) const {
        return plat::ReadWholeFile((zone_ / name).string()).value_or("");
    }
    std::string LobbyLog() const { return ZoneFile("lobby.log"); }
    // What a command said on stderr to the file, "(none)" when it is not there.
    static std::string Errors(const std::string& file) {
        return plat::ReadWholeFile(file).value_or("(none)");
    }
    std::string Errors() const { return Errors(errors_); }

    // The words with each "<zone>" in them replaced by the zone's path.
    Words InZone(Words words) const {
        const std::string zone = std::filesystem::canonical(zone_).string();
        for (std::string* text : {&words.starts, &words.holds})
            for (std::size_t at = text->find("<zone>"); at != std::string::npos;
                 at = text->find("<zone>", at + zone.size()))
                text->replace(at, 6, zone);
        return words;
    }

    // A command's end: bounded only so that a command that hangs cannot hold the run.
    static std::optional<int> Ended(ChildProcess& command) { return command.Wait(kHangMs); }

    // The end of a command that fails before it becomes the lobby: status 1 (and no lobby that
    // started all the same and waits), these words on stderr and nothing on stdout, where the
    // lobby would have told its window; nothing it started runs on (the test's own processes
    // besides it, others, do) and no lobby wrote its log.
    void ExpectFailedBeforeTheLobby(ChildProcess& command, const Words& words,
                                    std::vector<pid_t> others = {}) {
        std::optional<int> status;
        ASSERT_TRUE(Within(kHangMs, [&] {
            return (status = command.Wait(0)) || std::filesystem::exists(zone_ / "lobby.log");
        })) << "the command waits on";
        ASSERT_TRUE(status) << "a lobby started: " << LobbyLog();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
        const std::string errors = Errors();
        if (words.holds.empty()) {
            EXPECT_EQ(errors, words.starts);
        } else {
            EXPECT_EQ(errors.rfind(words.starts, 0), 0u) << errors;
            EXPECT_NE(errors.find(words.holds), std::string::npos) << errors;
        }
        EXPECT_EQ(command.ReadLine(0), std::nullopt);
        std::sort(others.begin(), others.end());
        EXPECT_TRUE(Within(kHangMs, [&] {
            std::vector<pid_t> left = LeftRunning();
            std::sort(left.begin(), left.end());
            return left == others;
        })) << "the server runs on";
        EXPECT_FALSE(std::filesystem::exists(zone_ / "lobby.log"));
    }

    // Runs the command with these options in a session of its own, with a TMPDIR of the test's,
    // and interrupts it as told. It ends, by that signal when it was still waiting for its
    // server, and leaves no process running and nothing in its TMPDIR.
    void ExpectInterruptLeavesNothing(const std::vector<std::string>& options,
                                      const Interrupt& interrupt) {
        const std::string tmp = temp_->path() + "/tmp";
        std::filesystem::create_directories(tmp);
        setenv("TMPDIR", tmp.c_str(), 1);
        if (interrupt.at != At::kLobbyRuns) PythonThatNeverTellsFirst();
        ChildProcess command = RunCommand(errors_, options, Launch::kOwnSession);
        RestorePath();
        unsetenv("TMPDIR");
        const pid_t pid = command.pid();
        ASSERT_TRUE(command.started());
        if (interrupt.at == At::kServerStarted) {
            // The server runs once the process it starts does.
            ASSERT_TRUE(Within(kHangMs, [&] {
                for (pid_t server : RunningChildrenOf(pid))
                    if (!RunningChildrenOf(server).empty()) return true;
                return false;
            })) << Errors();
        } else if (interrupt.at == At::kLobbyRuns) {
            const auto ready = command.ReadLine(kHangMs);
            ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0)
                << ready.value_or("(nothing)") << "\n"
                << Errors();
        }
        if (interrupt.group) {
            // setsid has made the command's group, whose number is the command's pid.
            ASSERT_TRUE(Within(kHangMs, [&] { return getpgid(pid) == pid; }));
            ASSERT_EQ(kill(-pid, interrupt.sig), 0);
        } else {
            ASSERT_EQ(kill(pid, interrupt.sig), 0);
        }
        const auto status = Ended(command);
        ASSERT_TRUE(status) << "the command runs on";
        if (interrupt.at != At::kLobbyRuns) {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == interrupt.sig)
                << *status << "\n"
                << Errors();
        }
        EXPECT_TRUE(NoneLeftRunning(kHangMs)) << "the server runs on";
        EXPECT_TRUE(std::filesystem::is_empty(tmp));
    }

    std::string command_;
    std::optional<TempFolder> temp_;
    std::filesystem::path zone_;
    std::string errors_, path_;
    std::optional<bool> read_only_;  // whether a read-only zone can be made, once asked
};

}  // namespace testing_support
