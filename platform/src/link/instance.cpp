// Single instance: an flock'ed file per application name in the link's runtime folder; the
// file holds the first copy's record once it is written: its main window id and the process of
// its lobby, decimal, "<window> <lobby>\n" (lobby 0 while it is not known).
#include "plat/instance.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "link/link_internal.h"
#include "plat/lobbylink.h"
#include "plat/trace.h"

namespace plat {
namespace {

// How often a second copy tries the lock while the first copy is ending.
constexpr long kRetryMs = 20;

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

struct Record {
    WindowId window = 0;
    std::uint32_t lobby = 0;
};

// A decimal number of up to ten digits below 2^32 at text[*at], up to the byte stop.
std::optional<std::uint32_t> Number(std::string_view text, std::size_t* at, char stop) {
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; *at < text.size() && text[*at] != stop; ++*at, ++digits) {
        const char c = text[*at];
        if (c < '0' || c > '9' || digits == 10) return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (digits == 0 || *at == text.size() || value > 0xFFFFFFFFu) return std::nullopt;
    ++*at;
    return static_cast<std::uint32_t>(value);
}

// The record in the lock's file; none while it is not written whole (the first copy writes it
// after taking the lock) or when it is damaged.
std::optional<Record> ReadRecord(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text, 0);
    close(fd);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof text)) return std::nullopt;
    const std::string_view whole(text, static_cast<std::size_t>(n));
    std::size_t at = 0;
    const auto window = Number(whole, &at, ' ');
    const auto lobby = window ? Number(whole, &at, '\n') : std::nullopt;
    if (!lobby || at != whole.size() || *window == 0) return std::nullopt;
    return Record{*window, *lobby};
}

// Whether the record names a lobby that has ended: the copy that wrote it is ending.
bool LobbyEnded(const std::string& folder, const std::optional<Record>& record) {
    return record && record->lobby != 0 && link::ProcessEnded(folder, record->lobby);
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

SingleInstance::Wait SingleInstance::AwaitEndingFirst(std::uint32_t timeout_ms) {
    if (IsFirst()) return Wait::kFirst;
    if (!LobbyEnded(folder_, ReadRecord(path_))) return Wait::kHandOver;
    Trace("[instance] the first copy of %s is ending: waiting for its end", path_.c_str());
    const int fd = open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return Wait::kHandOver;
    const link::Deadline deadline = link::Deadline::In(timeout_ms);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            if (ftruncate(fd_, 0) != 0) Trace("[instance] cannot clear %s", path_.c_str());
            Trace("[instance] the first copy has ended: this one is the first");
            return Wait::kFirst;
        }
        // Another start may have taken the lock meanwhile: that copy runs.
        if (!LobbyEnded(folder_, ReadRecord(path_))) {
            close(fd);
            return Wait::kHandOver;
        }
        if (deadline.Left() == 0) {
            close(fd);
            return Wait::kTimedOut;
        }
        const timespec pause{0, kRetryMs * 1000000};
        nanosleep(&pause, nullptr);
    }
}

bool SingleInstance::BringFirstForward() {
    if (IsFirst()) return false;
    const std::optional<Record> record = ReadRecord(path_);
    if (!record) return false;
    return link::PostAcross(record->window, msg::kActivate, 1);
}

bool SingleInstance::RecordMainWindow(WindowId window) {
    if (fd_ < 0 || window == 0) return false;
    // A later start reaches the window through the link.
    StartLobbyLink();
    window_ = window;
    return WriteRecord();
}

bool SingleInstance::RecordLobby(std::uint32_t process) {
    if (fd_ < 0 || window_ == 0 || process == 0) return false;
    lobby_ = process;
    return WriteRecord();
}

bool SingleInstance::WriteRecord() {
    const std::string text = std::to_string(window_) + " " + std::to_string(lobby_) + "\n";
    if (ftruncate(fd_, 0) != 0) return false;
    return pwrite(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

bool SingleInstance::IsWindowOfEndingFirst(std::string_view app_name, WindowId window) {
    const std::string folder = link::RuntimeFolder();
    if (window == 0 || !link::PrepareRuntimeFolder(folder)) return false;
    const std::optional<Record> record = ReadRecord(folder + "/" + FileNameFor(app_name));
    return record && WindowProcess(record->window) == WindowProcess(window) &&
           LobbyEnded(folder, record);
}

}  // namespace plat
