// What a test of a zone's command (a shell script that starts a stand-in server, then the lobby,
// which starts a program) needs besides the command itself: the processes the test's children
// left running, which the test inherits as a subreaper and only ever signals by being their
// parent; a wait bounded only against a hang; a log's whole line.
#pragma once
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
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

// Whether done() holds within timeout_ms: a bound only against a hang.
inline bool Within(std::uint32_t timeout_ms, const std::function<bool()>& done) {
    for (const long long end = MonotonicMs() + timeout_ms;;) {
        if (done()) return true;
        if (MonotonicMs() >= end) return false;
        usleep(50000);
    }
}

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

}  // namespace testing_support
