// One running copy per user: an atomic per-user lock per application name, and a hand-over to
// the first copy when a second one starts.
//
//     plat::SingleInstance instance("RivovEzod");
//     if (!instance.IsFirst() &&
//         instance.AwaitEndingFirst(30000) == plat::SingleInstance::Wait::kHandOver) {
//         instance.BringFirstForward();   // the first copy's window gets msg::kActivate, 1
//         return 0;
//     }
//     ... (kTimedOut: say so and fail) ... create the main window ...
//     instance.RecordMainWindow(frame);   // what a later start brings forward
//     instance.RecordLobby(lobby);        // by which a later start sees this copy ending
//
// The lock is a file in the lobby link's runtime folder (see lobbylink.h), held with flock for
// as long as the object lives; the system drops it when the process ends, however it ends.
// A first copy whose lobby has ended is ending: it closes at its next check of its lobby and
// hands over to nobody, so a second start waits for its end instead.
#pragma once
#include <cstdint>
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

    // How a second copy's wait for an ending first copy came out.
    enum class Wait {
        kFirst,     // the first copy has ended: this copy holds the lock and is the first now
        kHandOver,  // the first copy runs, or is not known to be ending: hand over to it
        kTimedOut,  // the first copy was still there when the wait's bound ran out
    };
    // Second copy only: while the first copy is ending (the lobby it recorded has ended, or is a
    // zombie), waits for its end, at most timeout_ms, and takes the lock. Answers at once when
    // the first copy is not ending (kHandOver), or when this copy is the first (kFirst).
    Wait AwaitEndingFirst(std::uint32_t timeout_ms);
    // Second copy only: posts msg::kActivate (wparam 1) to the window the first copy recorded.
    // False when none is recorded yet or it cannot be reached.
    bool BringFirstForward();
    // First copy only: records the window that later starts bring forward.
    bool RecordMainWindow(WindowId window);
    // First copy only: records the process of the lobby this copy serves.
    bool RecordLobby(std::uint32_t process);
    // The folder that holds the lock: copies that share it are one member's.
    const std::string& Folder() const { return folder_; }

    // Whether window belongs to the first copy of app_name while that copy is ending: a start
    // may ask before it tries the lock.
    static bool IsWindowOfEndingFirst(std::string_view app_name, WindowId window);

private:
    bool WriteRecord();

    std::string folder_;
    std::string path_;
    int fd_ = -1;
    bool folder_ok_ = false;
    WindowId window_ = 0;      // as recorded, first copy only
    std::uint32_t lobby_ = 0;  // as recorded, first copy only
};

}  // namespace plat
