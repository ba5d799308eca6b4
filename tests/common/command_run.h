// What a test of a zone's command (zone/start or zone/shop: a program that starts a stand-in
// server, then becomes the lobby, which starts a program) needs besides the command itself: the
// processes the test's children left running, which the test inherits as a subreaper and only
// ever signals by being their parent; a wait bounded only against a hang; a log's whole line; a
// port of the test's own; and a fixture with a fresh copy of the zone for each run of the
// command, the ways to start it and to interrupt it, and the end of one that fails before it
// becomes the lobby, or whose server cannot be set up, and the hint said without a display.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "blocked_write.h"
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

// The python that never tells a port, as it waits: running, stopped (by its own SIGSTOP), or
// ignoring SIGTERM until its input ends (then it writes "input closed" to input-closed.txt in
// the zone and ends).
enum class Waits { kRunning, kStopped, kIgnoringTerm };

struct Interrupt {
    const char* what;
    At at;
    int sig;
    bool group;  // to its process group, as a terminal's Ctrl-C; else to the command alone
    const char* launcher = "";  // what the shell that starts the command runs before it
    Waits server = Waits::kRunning;
};

// The interrupts every command ends by, leaving nothing behind. A server that does not end as it
// is told (a launcher's ignored SIGTERM passed on, a server stopped or ignoring SIGTERM) still
// ends: its input is closed, then it is signalled and killed after a bound against a hang.
inline const Interrupt kInterrupts[] = {
    {"TERM at once", At::kOnce, SIGTERM, false},
    {"Ctrl-C at once", At::kOnce, SIGINT, true},
    {"Ctrl-C before the port", At::kServerStarted, SIGINT, true},
    {"TERM before the port", At::kServerStarted, SIGTERM, false},
    {"HUP before the port", At::kServerStarted, SIGHUP, false},
    {"Ctrl-C before the port, the launcher ignoring TERM", At::kServerStarted, SIGINT, true,
     "trap '' TERM; "},
    {"HUP before the port, the server stopped", At::kServerStarted, SIGHUP, false, "",
     Waits::kStopped},
    {"TERM before the port, the server ignoring TERM until its input ends", At::kServerStarted,
     SIGTERM, false, "", Waits::kIgnoringTerm},
    {"Ctrl-C to the lobby", At::kLobbyRuns, SIGINT, true},
    {"TERM to the lobby", At::kLobbyRuns, SIGTERM, false},
    {"HUP to the lobby", At::kLobbyRuns, SIGHUP, false},
    {"KILL to the lobby", At::kLobbyRuns, SIGKILL, false},
};

// How a command is started: as the README says, as a terminal's job in a session of its own (so
// that a Ctrl-C reaches its process group), with its zone read-only (a bind mount of its own),
// with a /proc that lists no sockets (a /proc of its own with the processes only), or with a
// standard error that nobody reads (a pipe whose reader has closed it: the file of its errors
// stays empty).
enum class Launch { kPlain, kOwnSession, kReadOnlyZone, kProcWithoutSockets, kErrorsUnread };

// The switches that tell the programs of a window system, as the test found them; put back when
// it goes.
class DisplaySwitches {
public:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                             "QNV_DISPLAY"};
    DisplaySwitches() {
        for (const char* name : kNames)
            if (const char* value = std::getenv(name)) before_[name] = value;
    }
    ~DisplaySwitches() {
        for (const char* name : kNames)
            if (before_.count(name))
                setenv(name, before_[name].c_str(), 1);
            else
                unsetenv(name);
    }
    DisplaySwitches(const DisplaySwitches&) = delete;
    DisplaySwitches& operator=(const DisplaySwitches&) = delete;
    // None set, then the one given (if any).
    static void Only(const char* name = nullptr, const char* value = nullptr) {
        for (const char* each : kNames)
            unsetenv(each);
        if (name) setenv(name, value, 1);
    }

private:
    std::map<std::string, std::string> before_;
};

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

    // The command with these options, in the zone, its stderr to the file errors; launcher is
    // what the shell that starts it runs first (say, signals it ignores, which the command keeps).
    ChildProcess RunCommand(const std::string& errors, const std::vector<std::string>& options,
                            Launch how = Launch::kPlain, const std::string& launcher = "") {
        const std::string run = "./" + command_ + " \"$@\" 2>\"$0\"";
        std::vector<std::string> argv{"/bin/sh", "-c", "exec " + run, errors};
        const std::string zone = std::filesystem::canonical(zone_).string();
        switch (how) {
            case Launch::kPlain:
                break;
            case Launch::kOwnSession:
                argv[2] = "exec setsid " + run;
                break;
            case Launch::kReadOnlyZone:
                argv = {"/bin/sh",
                        "-c",
                        "exec unshare -m /bin/sh -c \"$0\" \"$@\"",
                        "z=$1; shift; mount --bind -o ro \"$z\" \"$z\" && cd \"$z\" && exec " + run,
                        errors,
                        zone};
                break;
            case Launch::kProcWithoutSockets:
                argv = {"/bin/sh", "-c", "exec unshare -m /bin/sh -c \"$0\" \"$@\"",
                        "mount -t proc -o subset=pid proc /proc && exec " + run, errors};
                break;
            case Launch::kErrorsUnread: {
                // A named pipe, opened for writing while the shell also holds it for reading, then
                // closed for reading: a write to it breaks.
                const std::string unread = temp_->path() + "/unread";
                if (!std::filesystem::exists(unread)) mkfifo(unread.c_str(), 0600);
                plat::WriteFileAtomic(errors, "");
                argv = {"/bin/sh", "-c",
                        "exec 3<>\"$0\" 2>\"$0\" 3<&- && exec ./" + command_ + " \"$@\"", unread};
                break;
            }
        }
        argv[2] = launcher + argv[2];
        argv.insert(argv.end(), options.begin(), options.end());
        return ChildProcess(argv, zone_.string());
    }
    // Whether a case launched so can run here; one that cannot (a read-only zone or a /proc of
    // its own, which need root and a mount namespace of their own) is said and left out.
    bool CanLaunch(Launch how, const char* what) {
        std::string probe;
        if (how == Launch::kReadOnlyZone) {
            const std::string folder = temp_->path() + "/read-only";
            std::filesystem::create_directories(folder);
            // For root no permission bits stop a write.
            probe = "mount --bind -o ro \"$0\" \"$0\" && ! touch \"$0/file\"' " + folder;
        } else if (how == Launch::kProcWithoutSockets) {
            probe = "mount -t proc -o subset=pid proc /proc && ! test -e /proc/net/unix'";
        } else {
            return true;
        }
        if (!launchable_.count(how))
            launchable_[how] =
                geteuid() == 0 && Shell("unshare -m /bin/sh -c '" + probe + " 2>/dev/null");
        if (!launchable_[how]) std::printf("(this machine cannot launch \"%s\": left out)\n", what);
        return launchable_[how];
    }

    // A program of the test's in the zone, named by path relative to it.
    void WriteProgram(const std::string& path, const std::string& text) {
        const std::filesystem::path file = zone_ / path;
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(plat::WriteFileAtomic(file.string(), text));
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
    // Puts first on the PATH a python3 that takes two seconds to start, as on a busy machine (a
    // server on an idle one tells its port within a second): the server the command starts next
    // tells its port that late. RestorePath ends it.
    void SlowPythonFirst() {
        std::string python;
        ASSERT_TRUE(Shell("command -v python3", &python));
        python = python.substr(0, python.find('\n'));
        WriteProgram("slow/python3", "#!/bin/sh\nsleep 2\nexec " + python + " \"$@\"\n");
        setenv("PATH", ((zone_ / "slow").string() + ":" + path_).c_str(), 1);
    }
    // Puts first on the PATH a python3 that never tells a port: it starts a process of its own and
    // waits for ever, as python (not a shell, which starts with no signal blocked), as told.
    void PythonThatNeverTellsFirst(Waits waits = Waits::kRunning) {
        std::string text = "#!" + RealPython() + "\nimport os, signal, subprocess, sys, time\n";
        if (waits == Waits::kIgnoringTerm)
            text += "signal.signal(signal.SIGTERM, signal.SIG_IGN)\n";
        text +=
            "subprocess.Popen([\"sleep\", \"1000\"],\n"
            "                 preexec_fn=lambda: signal.signal(signal.SIGTERM, signal.SIG_DFL))\n";
        if (waits == Waits::kStopped) text += "os.kill(os.getpid(), signal.SIGSTOP)\n";
        if (waits == Waits::kIgnoringTerm)
            text +=
                "sys.stdin.read()\nopen(\"input-closed.txt\", \"w\").write(\"input closed\\n\")\n";
        else
            text += "time.sleep(1000)\n";
        WriteProgram("never/python3", text);
        setenv("PATH", ((zone_ / "never").string() + ":" + path_).c_str(), 1);
    }
    // Puts first on the PATH a python3 that tells this line where it is to tell its port, then
    // waits. (The shell's >& takes a single digit; the descriptor's number may have two.)
    void PythonTellingFirst(const std::string& line) {
        PythonFirst("while [ \"$1\" != --ready-fd ]; do shift; done; echo '" + line +
                    "' >/dev/fd/\"$2\"; exec sleep 1000");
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
    // server, and leaves no process running and nothing in its TMPDIR; a server that ignores
    // SIGTERM has seen its input end.
    void ExpectInterruptLeavesNothing(const std::vector<std::string>& options,
                                      const Interrupt& interrupt) {
        const std::string tmp = temp_->path() + "/tmp";
        std::filesystem::create_directories(tmp);
        setenv("TMPDIR", tmp.c_str(), 1);
        if (interrupt.at != At::kLobbyRuns) PythonThatNeverTellsFirst(interrupt.server);
        ChildProcess command =
            RunCommand(errors_, options, Launch::kOwnSession, interrupt.launcher);
        RestorePath();
        unsetenv("TMPDIR");
        const pid_t pid = command.pid();
        ASSERT_TRUE(command.started());
        if (interrupt.at == At::kServerStarted) {
            // The server runs once the process it starts does (and waits as told).
            ASSERT_TRUE(Within(kHangMs, [&] {
                for (pid_t server : RunningChildrenOf(pid)) {
                    const auto stat = ReadProcessStat(server);
                    if (!RunningChildrenOf(server).empty() && stat &&
                        (interrupt.server != Waits::kStopped || stat->state == 'T'))
                        return true;
                }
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
        if (interrupt.server == Waits::kIgnoringTerm) {
            EXPECT_EQ(ZoneFile("input-closed.txt"), "input closed\n");
        }
    }

    // Without a window system the program runs all the same, only unseen: the command (with its
    // lobby told to start nothing) says so in this hint, once. With a display of any kind, or
    // with no window asked for, it says nothing.
    void ExpectTheHintOnlyWithoutADisplay(const std::string& hint) {
        const DisplaySwitches switches;
        const struct {
            const char* name;  // the one switch set, if any
            const char* value;
            bool said;
        } cases[] = {
            {nullptr, nullptr, true},
            {"QNV_DISPLAY", "surface", true},
            {"DISPLAY", "", true},
            {"QNV_DISPLAY", "null", false},
            {"DISPLAY", ":99", false},
            {"WAYLAND_DISPLAY", "wayland-9", false},
            {"SDL_VIDEODRIVER", "dummy", false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name ? std::string(c.name) + "=" + c.value : "none of the switches");
            DisplaySwitches::Only(c.name, c.value);
            NewZone();
            const EndLeftRunning end;
            ChildProcess command = RunCommand(errors_, {"--start", "none"});
            const auto ready = command.ReadLine(kHangMs);
            ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0)
                << ready.value_or("(nothing)") << "\n"
                << Errors();
            ASSERT_TRUE(command.WriteLine("quit"));
            EXPECT_TRUE(Ended(command)) << "the lobby runs on";
            EXPECT_EQ(Errors(), c.said ? hint + "\n" : "");
        }
    }

    // A server whose start cannot be set up is not started: the command says which step failed
    // in this line and ends with status 1, leaving nothing running. A step is refused by the C
    // library when the descriptor limit does not reach past the standard three: the limit is
    // lowered once the command has made the server's pipes and waits to say the display hint
    // on an error output that is full.
    void ExpectAServerThatCannotBeSetUpIsNotStarted(const std::string& hint,
                                                    const std::string& line) {
#ifdef __SANITIZE_ADDRESS__
        // The sanitizers' runtime opens descriptors of its own to check what it reports; under a
        // limit of three it reports what it cannot check.
        GTEST_SKIP() << "a limit of three descriptors starves the sanitizers' runtime";
#endif
        const DisplaySwitches switches;
        DisplaySwitches::Only();
        NewZone();
        const EndLeftRunning end;
        // The command's error output: a pipe of one page, full before the command starts, given
        // to the command alone.
        FullPipe errors;
        ASSERT_TRUE(errors.made());
        fcntl(errors.write_end(), F_SETFD, 0);
        ChildProcess command = RunCommand("/dev/fd/" + std::to_string(errors.write_end()), {});
        errors.CloseWriteEnd();
        ASSERT_TRUE(command.started());
        // Blocked in its write of the hint.
        const std::optional<bool> writing = WaitsInWriteTo(command.pid(), 2, kHangMs);
        if (!writing) GTEST_SKIP() << "this kernel does not tell which call a process waits in";
        ASSERT_TRUE(*writing);
        ASSERT_TRUE(LimitDescriptors(command.pid(), 3));
        // Emptied, the output takes the rest; the command ends.
        std::string said;
        auto take = [&] {
            char chunk[4096];
            for (ssize_t n; (n = read(errors.read_end(), chunk, sizeof chunk)) > 0;)
                said.append(chunk, static_cast<std::size_t>(n));
        };
        fcntl(errors.read_end(), F_SETFL, O_NONBLOCK);
        std::optional<int> status;
        ASSERT_TRUE(Within(kHangMs,
                           [&] {
                               take();
                               return (status = command.Wait(0)).has_value();
                           }))
            << "the command runs on: " << said.substr(std::min(errors.filled, said.size()));
        take();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
        EXPECT_EQ(said.substr(errors.filled), hint + "\n" + line + "\n");
        EXPECT_TRUE(NoneLeftRunning(kHangMs)) << "the server runs on";
        EXPECT_FALSE(std::filesystem::exists(zone_ / "lobby.log"));
    }

    std::string command_;
    std::optional<TempFolder> temp_;
    std::filesystem::path zone_;
    std::string errors_, path_;
    std::map<Launch, bool> launchable_;  // whether a launch can be made here, once asked
};

}  // namespace testing_support
