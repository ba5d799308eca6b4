// Windows of other processes: find a top-level window by class and title in any process of the
// same user, and send it copy-data synchronously, the way the lobby and its games talk.
//
// How it works. Every process that starts the link listens on one Unix socket, "<pid>.sock",
// in a per-user runtime folder of mode 0700: $QNV_LINK_DIR when set (tests point it at a
// temporary folder), else $XDG_RUNTIME_DIR/qnv, else /tmp/qnv-<uid>. A background thread of
// the process answers "which window has this class and title?" at once and hands every
// incoming send to the thread that owns the target window. Window ids carry their process id,
// so a send goes straight to the owner's socket. Peers of another user are refused (peer
// credentials of the socket). A window stops being found when it is destroyed; a process that
// died is not found (its socket refuses; the stale entry is removed).
//
// Delivery. The target window's procedure gets, on its own thread,
//     msg::kCopyData, wparam = the sender's wparam (customarily the sender's window; the zone
//     API library puts its command number there), lparam = (LParam)&CopyData
// from that thread's message loop (also inside nested loops and PeekMessage), or from inside a
// SendCopyData that thread is waiting in. The bytes are a copy, valid only during the call.
//
// Waiting. While SendCopyData waits for the result, copy-data that other processes send to the
// waiting thread's windows is handled at once, to any depth: A sends to B, B's handler sends to
// A, A's handler answers, B's handler answers A. Posted messages, timers, sockets and other
// poll sources wait until the send is over; so does copy-data that arrives once the result is
// in (it is handled by the loop afterwards). Nothing is sent back to the sender implicitly: the
// lobby answers a request by sending its own copy-data to the window named in the request.
//
// Use (table client, shop, zone API library, lobby):
//     plat::WindowId lobby = plat::FindWindow("VEVUZara", "QNVZone");   // 0: no lobby
//     plat::CopyData cd{0x19, nullptr, 0};
//     auto result = plat::SendCopyData(lobby, frame_window, cd);         // nullopt: failed
// A program whose windows others must find before it has sent anything itself (the lobby)
// calls StartLobbyLink() once after creating its window.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "plat/window.h"

namespace plat {

inline constexpr std::uint32_t kLinkTimeoutMs = 10000;
// Copy-data larger than this is refused (the lobby's texts are a few kilobytes).
inline constexpr std::uint32_t kLinkMaxBytes = 1u << 20;

// Publishes this process's windows to the other processes of the user and starts serving their
// requests. Called on its own by FindWindow and SendCopyData; safe to call again. False when
// the runtime folder cannot be used (missing, not ours, not mode 0700 after a repair attempt).
bool StartLobbyLink();
// Stops serving and removes this process's entry. Runs on its own at exit; tests call it to
// start again with another $QNV_LINK_DIR.
void StopLobbyLink();

// The top-level window of this class and title (exact CP950 bytes; an empty one matches any):
// this process's windows first (creation order), then those of the user's other processes.
// 0 when there is none.
WindowId FindWindow(std::string_view class_name, std::string_view title);

// What FindWindow looked at: the window (0 when none was found), and whether a running process
// of the user did not answer in time (stopped, or starved on a busy machine), so that the
// window may well be there. A process that has ended answers as one without the window.
struct WindowSearch {
    WindowId window = 0;
    bool unanswered = false;
};
WindowSearch SearchWindow(std::string_view class_name, std::string_view title);
// The same, among the windows of one process only (process as from WindowProcess).
WindowId FindWindowOfProcess(std::uint32_t process, std::string_view class_name,
                             std::string_view title);

// The process a window id belongs to.
std::uint32_t WindowProcess(WindowId window);

// Sends msg::kCopyData to target (a window of this or another process) and waits at most
// timeout_ms for its procedure's result. Inside this process it is a direct call. nullopt when
// the window does not exist, its process is gone, the data is too large, or no result came in
// time (a result that comes later is thrown away).
std::optional<LResult> SendCopyData(WindowId target, WParam wparam, const CopyData& data,
                                    std::uint32_t timeout_ms = kLinkTimeoutMs);

// While a copy-data is being handled: the id of the process that sent it (this process for a
// direct call); 0 otherwise. Lets a receiver find the sender's other windows.
std::uint32_t CopyDataSenderProcess();

}  // namespace plat
