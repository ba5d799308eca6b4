// Single instance: an flock'ed file per application name in the link's runtime folder; the
// file holds the first copy's main window id (decimal) once it is recorded.
#include "plat/instance.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "link/link_internal.h"
#include "plat/lobbylink.h"
#include "plat/trace.h"

namespace plat {
namespace {

// The name as a safe file name: nothing that could leave the folder or hide the file.
std::string FileNameFor(std::string_view app_name) {
    std::string out;
    for (char c : app_name.substr(0, 64)) {
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
        out.push_back(safe ? c : '_');
    }
    if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
    return out + ".instance";
}

}  // namespace

SingleInstance::SingleInstance(std::string_view app_name) : folder_(link::RuntimeFolder()) {
    folder_ok_ = link::PrepareRuntimeFolder(folder_);
    if (!folder_ok_) return;
    path_ = folder_ + "/" + FileNameFor(app_name);
    int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Trace("[instance] cannot open %s: %s", path_.c_str(), std::strerror(errno));
        folder_ok_ = false;  // cannot tell: run as the first
        return;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return;
    }
    fd_ = fd;
    if (ftruncate(fd_, 0) != 0) Trace("[instance] cannot clear %s", path_.c_str());
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) close(fd_);  // releases the lock
}

bool SingleInstance::BringFirstForward() {
    if (IsFirst() || path_.empty()) return false;
    int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    char text[16] = {};
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    close(fd);
    if (n <= 0 || n > 10) return false;
    std::uint64_t value = 0;
    for (ssize_t i = 0; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    if (value == 0 || value > 0xFFFFFFFFu) return false;
    return link::PostAcross(static_cast<WindowId>(value), msg::kActivate, 1);
}

bool SingleInstance::RecordMainWindow(WindowId window) {
    if (fd_ < 0 || window == 0) return false;
    // A later start reaches the window through the link.
    StartLobbyLink();
    std::string text = std::to_string(window);
    if (ftruncate(fd_, 0) != 0) return false;
    return pwrite(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

}  // namespace plat
