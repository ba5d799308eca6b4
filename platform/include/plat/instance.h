// One running copy per user: an atomic per-user lock per application name, and a hand-over to
// the first copy when a second one starts.
//
//     plat::SingleInstance instance("RivovEzod");
//     if (!instance.IsFirst()) {
//         instance.BringFirstForward();   // the first copy's window gets msg::kActivate, 1
//         return 0;
//     }
//     ... create the main window ...
//     instance.RecordMainWindow(frame);   // what a later start brings forward
//
// The lock is a file in the lobby link's runtime folder (see lobbylink.h), held with flock for
// as long as the object lives; the system drops it when the process ends, however it ends.
#pragma once
#include <string>
#include <string_view>

#include "plat/window.h"

namespace plat {

class SingleInstance {
public:
    // Tries to take the lock of app_name (letters, digits, '_', '-', '.'; other bytes are
    // replaced). When the runtime folder cannot be used the copy counts as the first.
    explicit SingleInstance(std::string_view app_name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool IsFirst() const { return fd_ >= 0 || !folder_ok_; }
    // Second copy only: posts msg::kActivate (wparam 1) to the window the first copy recorded.
    // False when none is recorded yet or it cannot be reached.
    bool BringFirstForward();
    // First copy only: records the window that later starts bring forward.
    bool RecordMainWindow(WindowId window);
    // The folder that holds the lock: copies that share it are one member's.
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::string path_;
    int fd_ = -1;
    bool folder_ok_ = false;
};

}  // namespace plat
