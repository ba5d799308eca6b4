// What a test of a zone's command (a shell script that starts a stand-in server, then the lobby,
// which starts a program) needs besides the command itself: the processes the test's children
// left running, which the test inherits as a subreaper and only ever signals by being their
// parent; a wait bounded only against a hang; a log's whole line; a port of the test's own; and
// a fixture with a fresh copy of the zone for each run of the command.
#pragma once
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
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

// The test's children that still run besides the one it holds: as a subreaper the test inherits
// whatever its children leave behind. Those that have ended are collected first.
inline std::vector<pid_t> LeftRunning() {
    int status = 0;
    while (waitpid(-1, &status, WNOHANG) > 0) {
    }
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        const auto stat = ReadProcessStat(pid);
        if (stat && stat->parent == getpid()) found.push_back(pid);
    }
    return found;
}

// At the end of a case, failed or not, whatever its children left running ends: by then each is
// the test's own child. A process that ends hands its own children to the test (a lobby its
// program): those end in turn.
struct EndLeftRunning {
    ~EndLeftRunning() {
        for (auto left = LeftRunning(); !left.empty(); left = LeftRunning())
            for (pid_t pid : left) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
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

// A test of a zone's command, its program without a window. Each NewZone is a fresh copy of the
// build's zone with a link folder, settings and box log of its own; the command's stderr goes to
// a file of the test's (errors_).
class ZoneCommandTest : public ::testing::Test {
protected:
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

    // A command's end: bounded only so that a command that hangs cannot hold the run.
    static std::optional<int> Ended(ChildProcess& command) { return command.Wait(kHangMs); }

    std::optional<TempFolder> temp_;
    std::filesystem::path zone_;
    std::string errors_, path_;
};

}  // namespace testing_support
