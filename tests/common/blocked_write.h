// A program held in a write of its own, so that a test can act on it there (lower its descriptor
// limit, say) before it goes on: its output is a pipe of one page, full before it starts, and its
// first write there waits until the test reads.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "bounded_wait.h"
#include "plat/files.h"

namespace testing_support {

// A pipe of one page, full. Both ends are the test's, closed on exec: a program is given the
// write end, made inheritable, by name (/dev/fd/N) or by a shell's redirection.
struct FullPipe {
    FullPipe() {
        if (pipe2(fds_, O_CLOEXEC) != 0) return;
        fcntl(fds_[1], F_SETPIPE_SZ, 4096);
        fcntl(fds_[1], F_SETFL, O_NONBLOCK);
        const std::string page(4096, 'x');
        for (ssize_t n; (n = write(fds_[1], page.data(), page.size())) > 0;)
            filled += static_cast<std::size_t>(n);
        fcntl(fds_[1], F_SETFL, 0);  // the program's writes wait
    }
    ~FullPipe() {
        CloseWriteEnd();
        if (fds_[0] >= 0) close(fds_[0]);
    }
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;

    bool made() const { return fds_[0] >= 0 && filled > 0; }
    int read_end() const { return fds_[0]; }
    int write_end() const { return fds_[1]; }
    // Once the program holds the write end, the test lets its own go, so that the reader sees
    // the end of the output when the program ends.
    void CloseWriteEnd() {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
    }

    std::size_t filled = 0;  // what the test wrote to fill it: what the program said comes after

private:
    int fds_[2] = {-1, -1};
};

// Whether the process waits, within timeout_ms, in a write to its descriptor fd; nullopt when this
// kernel does not tell which call a process waits in.
inline std::optional<bool> WaitsInWriteTo(pid_t pid, int fd, std::uint32_t timeout_ms) {
    const std::string syscall_file = "/proc/" + std::to_string(pid) + "/syscall";
    if (!plat::ReadWholeFile(syscall_file)) return std::nullopt;
    char writing[32];
    std::snprintf(writing, sizeof writing, "%ld 0x%x ", static_cast<long>(SYS_write), fd);
    return Within(timeout_ms, [&] {
        return plat::ReadWholeFile(syscall_file).value_or("").rfind(writing, 0) == 0;
    });
}

// Lowers the limit of the process's open descriptors.
inline bool LimitDescriptors(pid_t pid, rlim_t most) {
    rlimit limit;
    if (prlimit(pid, RLIMIT_NOFILE, nullptr, &limit) != 0) return false;
    limit.rlim_cur = most;
    return prlimit(pid, RLIMIT_NOFILE, &limit, nullptr) == 0;
}

}  // namespace testing_support
