// A process that a test's own child started (the table or the shop that the stand-in lobby
// starts), known only by what the test started: the lobby's log of this run names its pid, and
// the process must be the lobby's child running the program the test expects. It is then held by
// a process descriptor, so that a later process that gets the same pid is never taken for it,
// and nothing else is ever signalled.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace testing_support {

// What /proc tells of a process: its state, its parent and when it started (clock ticks after
// boot).
struct ProcessStat {
    char state = 0;
    pid_t parent = 0;
    unsigned long long start = 0;
};

// What an open /proc/<pid>/stat holds; none when it cannot be read, as when the process has
// been collected since the file was opened (the read then fails with ESRCH).
inline std::optional<ProcessStat> ProcessStatFrom(int fd) {
    std::string text;
    char buf[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    // The command's name, in parentheses, may hold blanks and parentheses itself.
    const std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos || name_end + 2 > text.size()) return std::nullopt;
    std::istringstream fields(text.substr(name_end + 2));
    ProcessStat s;
    fields >> s.state >> s.parent;
    std::string skipped;
    for (int field = 5; field <= 21; ++field)
        fields >> skipped;
    fields >> s.start;
    if (!fields) return std::nullopt;
    return s;
}

// What /proc tells of pid now; none for a pid that names no process, or one that ends meanwhile.
inline std::optional<ProcessStat> ReadProcessStat(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<ProcessStat> stat = ProcessStatFrom(fd);
    ::close(fd);
    return stat;
}

// Whether every thread of the process has stopped: a stop signal takes effect after kill has
// returned, thread by thread. False for a pid that names no process.
inline bool AllThreadsStopped(pid_t pid) {
    std::error_code error;
    bool any = false;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const auto stat = ReadProcessStat(std::atoi(task.path().filename().c_str()));
        if (!stat || (stat->state != 'T' && stat->state != 't')) return false;
        any = true;
    }
    return any && !error;
}

class StartedProcess {
public:
    // The process pid, when it is parent's child and runs program (the same file); nullopt for
    // any other process, and for a pid that names none.
    static std::optional<StartedProcess> ChildOf(pid_t parent, pid_t pid,
                                                 const std::filesystem::path& program) {
        const std::optional<ProcessStat> stat = ReadProcessStat(pid);
        if (parent <= 0 || !stat || stat->parent != parent) return std::nullopt;
        struct stat running, expected;
        const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
        if (::stat(exe.c_str(), &running) != 0 || ::stat(program.c_str(), &expected) != 0 ||
            running.st_dev != expected.st_dev || running.st_ino != expected.st_ino)
            return std::nullopt;
        // From here on the process is held by a descriptor of its own, which no later process
        // of the same pid can take over; it is the one seen above when its parent and start
        // time are still the same.
        StartedProcess process(pid, static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
        const std::optional<ProcessStat> again = ReadProcessStat(pid);
        if (process.fd_ < 0 || !again || again->parent != parent || again->start != stat->start)
            return std::nullopt;
        return process;
    }

    StartedProcess(StartedProcess&& other) noexcept
        : pid_(other.pid_), fd_(std::exchange(other.fd_, -1)) {}
    StartedProcess& operator=(StartedProcess&& other) noexcept {
        std::swap(pid_, other.pid_);
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~StartedProcess() {
        if (fd_ >= 0) close(fd_);
    }

    pid_t pid() const { return pid_; }

    // Whether it has not ended yet (a process that ended and waits for its parent to collect it
    // has).
    bool Running() const {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 0) == 0;
    }

    // Sends sig to it, and to nothing else; true when sent.
    bool Signal(int sig) const { return syscall(SYS_pidfd_send_signal, fd_, sig, nullptr, 0) == 0; }

private:
    StartedProcess(pid_t pid, int fd) : pid_(pid), fd_(fd) {}

    pid_t pid_;
    int fd_;
};

// The stand-in lobby's log: the pid of the first program started by the lobby that started the
// log's last one, and whether it has seen that process end ("ended pid="). Lobbies that write one
// log (one run after another in a zone) each name themselves on their lines ("[pid]" after the
// time); lines without a name are one lobby's.
inline pid_t StartedPid(const std::string& lobby_log) {
    constexpr std::string_view kStarted = "started pid=";
    // The name on the line that holds at, up to it: "[pid]", or "" for none.
    auto lobby_of = [&lobby_log](std::size_t at) {
        const std::size_t line = lobby_log.rfind('\n', at);
        const std::size_t open = lobby_log.find('[', line == std::string::npos ? 0 : line);
        const std::size_t close = open < at ? lobby_log.find(']', open) : std::string::npos;
        return close < at ? lobby_log.substr(open, close + 1 - open) : std::string();
    };
    const std::size_t last = lobby_log.rfind(kStarted);
    if (last == std::string::npos) return 0;
    const std::string lobby = lobby_of(last);
    std::size_t at = lobby_log.find(kStarted);
    while (lobby_of(at) != lobby)
        at = lobby_log.find(kStarted, at + 1);
    return std::atoi(lobby_log.c_str() + at + kStarted.size());
}
inline bool EndedIn(const std::string& lobby_log, pid_t pid) {
    return pid > 0 && lobby_log.find("ended pid=" + std::to_string(pid) + " ") != std::string::npos;
}

}  // namespace testing_support
