// A named pipe in a test's folder, and a watch that keeps the test from hanging on it: code that
// opens the pipe to read waits until a writer comes, for ever. After two seconds the watch opens
// the pipe's other end now and then, which lets such an open return, and remembers that it had
// to: the test then fails instead of hanging.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>

namespace testing_support {

class PipeWatch {
public:
    // Makes the pipe at `path` (false from Made() when it cannot).
    explicit PipeWatch(std::string path) : path_(std::move(path)) {
        made_ = mkfifo(path_.c_str(), 0600) == 0;
        if (made_) thread_ = std::thread([this] { Watch(); });
    }
    ~PipeWatch() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        unlink(path_.c_str());
    }
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

    bool Made() const { return made_; }
    // True once an open of the pipe had to be let go.
    bool Waited() const { return waited_; }

private:
    void Watch() {
        for (int ms = 0; !done_; ms += 10) {
            // Succeeds only while a reader is there: one that waits in its open.
            if (ms >= 2000 && ms % 50 == 0) {
                const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    close(fd);
                    waited_ = true;
                }
            }
            usleep(10000);
        }
    }

    std::string path_;
    bool made_ = false;
    std::atomic<bool> done_{false};
    std::atomic<bool> waited_{false};
    std::thread thread_;
};

}  // namespace testing_support
