// A named pipe in a test's folder, and a watch that keeps the test from hanging on it: code that
// opens the pipe to read waits until a writer comes, for ever. After two seconds the watch opens
// the pipe's other end now and then, which lets such an open return, and remembers that it had
// to: the test then fails instead of hanging. A watch for writers (code that opens the pipe to
// write or append waits until a reader comes) holds a reading end open after two seconds and
// empties it: whatever a released writer writes tells that it had to wait.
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
    enum class Opener { kReader, kWriter };

    // Makes the pipe at `path` (false from Made() when it cannot), watched for the code that
    // opens it as `opener`.
    explicit PipeWatch(std::string path, Opener opener = Opener::kReader)
        : path_(std::move(path)), opener_(opener) {
        made_ = mkfifo(path_.c_str(), 0600) == 0;
        if (made_) thread_ = std::thread([this] { Watch(); });
    }
    ~PipeWatch() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        if (reader_ >= 0) close(reader_);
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
            if (ms >= 2000 && ms % 50 == 0) {
                if (opener_ == Opener::kWriter)
                    LetWriterGo();
                else
                    LetReaderGo();
            }
            usleep(10000);
        }
    }
    // The open of a writing end succeeds only while a reader is there: one that waits in its
    // open.
    void LetReaderGo() {
        const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return;
        close(fd);
        waited_ = true;
    }
    void LetWriterGo() {
        if (reader_ < 0) reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        char bytes[256];
        while (reader_ >= 0 && read(reader_, bytes, sizeof bytes) > 0)
            waited_ = true;
    }

    std::string path_;
    Opener opener_;
    int reader_ = -1;
    bool made_ = false;
    std::atomic<bool> done_{false};
    std::atomic<bool> waited_{false};
    std::thread thread_;
};

}  // namespace testing_support
