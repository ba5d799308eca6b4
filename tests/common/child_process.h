// A helper program run by a test: its stdin and stdout are pipes to the test, its environment
// is the test's (so $QNV_LINK_DIR set by the test reaches it). Killed at the end if still alive.
#pragma once
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bounded_wait.h"
#include "plat/loop.h"

extern char** environ;

namespace testing_support {

class ChildProcess {
public:
    // argv[0] is the program's path. cwd empty: the test's working folder. errors_to, when
    // given, is the file the child's stderr goes to (else it shares the test's).
    explicit ChildProcess(const std::vector<std::string>& argv, const std::string& cwd = "",
                          const std::string& errors_to = "") {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (!errors_to.empty())
            posix_spawn_file_actions_addopen(&actions, 2, errors_to.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        to_child_ = in[1];
        from_child_ = out[0];
        fcntl(from_child_, F_SETFL, fcntl(from_child_, F_GETFL) | O_NONBLOCK);
    }
    ~ChildProcess() {
        Kill();
        if (to_child_ >= 0) close(to_child_);
        if (from_child_ >= 0) close(from_child_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    bool WriteLine(std::string_view line) {
        std::string text(line);
        text += '\n';
        return write(to_child_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // The next line of the child's output. While waiting, the calling thread's message loop
    // runs, so that copy-data the child sends to the test's windows is handled.
    std::optional<std::string> ReadLine(std::uint32_t timeout_ms = kHangMs) {
        const long long deadline = MonotonicMs() + timeout_ms;
        auto line_ready = [&] { return buffer_.find('\n') != std::string::npos; };
        int source = plat::AddPollSource(from_child_, POLLIN, [this](short) { Fill(); });
        int pump = plat::AddPumpHook([] {}, 50);
        plat::RunNestedLoop([&] { return line_ready() || eof_ || MonotonicMs() >= deadline; });
        plat::RemovePumpHook(pump);
        plat::RemovePollSource(source);
        std::size_t nl = buffer_.find('\n');
        if (nl == std::string::npos) return std::nullopt;
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
    }

    // The whole lines the child has written so far that no ReadLine has taken, without
    // waiting for more.
    std::string LinesSoFar() {
        if (from_child_ >= 0) Fill();
        const std::size_t end = buffer_.rfind('\n');
        if (end == std::string::npos) return "";
        std::string lines = buffer_.substr(0, end + 1);
        buffer_.erase(0, end + 1);
        return lines;
    }

    // Everything the child has written to its output so far, read or not.
    const std::string& Output() {
        if (from_child_ >= 0) Fill();
        return output_;
    }

    // The exit status (as from waitpid) once the child ended within timeout_ms; nullopt else.
    std::optional<int> Wait(std::uint32_t timeout_ms = kHangMs) {
        if (pid_ <= 0) return status_;
        // Looked at until it ends, or until waitpid says there is no such child.
        Within(
            timeout_ms,
            [&] {
                int status = 0;
                const pid_t r = waitpid(pid_, &status, WNOHANG);
                if (r == pid_) {
                    pid_ = -1;
                    status_ = status;
                }
                return r != 0;
            },
            10);
        if (pid_ > 0) return std::nullopt;
        return status_;
    }

    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        Wait();
    }

private:
    void Fill() {
        char buf[4096];
        for (;;) {
            ssize_t n = read(from_child_, buf, sizeof buf);
            if (n > 0) {
                buffer_.append(buf, static_cast<std::size_t>(n));
                output_.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0) eof_ = true;
            return;
        }
    }

    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string buffer_, output_;
    bool eof_ = false;
    std::optional<int> status_;
};

// Runs a shell command; true when it exits with 0. out, when given, gets its standard output.
inline bool Shell(const std::string& command, std::string* out = nullptr) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    char buffer[256];
    std::string text;
    while (fgets(buffer, sizeof buffer, p))
        text += buffer;
    if (out) *out = text;
    return pclose(p) == 0;
}

// A temporary folder, removed with its contents at the end.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/qnvtest-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~TempFolder() {
        if (!path_.empty())
            nftw(
                path_.c_str(),
                [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 16,
                FTW_DEPTH | FTW_PHYS);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace testing_support
