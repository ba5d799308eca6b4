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
// Search order. FindWindow asks this process's own windows first, then the process that
// started this one (getppid()) when it has an entry in the folder, then every other process
// with an entry in ascending pid order; the first window found wins. Several programs of a
// member may own a window of the same class and title (the hall's lobby and the shop's lobby
// both do): a program started by one of them finds the one that started it. The starter has
// as long to answer as a send (kLinkTimeoutMs), every other process up to 2 s; one that does
// not answer in time (stopped, starved) is passed over.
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
#include <functional>
#include <optional>
#include <string>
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
// this process's windows first (creation order), then those of the user's other processes in
// the search order above. 0 when there is none.
WindowId FindWindow(std::string_view class_name, std::string_view title);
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

// Whether one process still holds a top-level window of a class and title, asked without ever
// waiting: the question goes out on a connection of its own and the answer comes from the
// calling thread's message loop (a poll source), so a process that is slow to answer holds
// nothing up. No other process is asked.
//
//     plat::HeldWindowCheck check(plat::WindowProcess(lobby), "VEVUZara", "QNVZone",
//                                 [](plat::HeldWindowCheck::Answer a) { ... });
//     if (!check.Unanswered()) check.Ask();   // on every tick
//
// The answers:
//   kThere  the process answered with the window; or it is too busy to take the question at
//           all (its queue of connections is full): a process slow to answer is there.
//   kGone   the process has ended (it no longer exists, or it is a zombie whose socket
//           refuses), it has no entry or refuses the connection, it belongs to another user,
//           or it answered that it has no such window.
// Known at once (the process has ended, refuses, is too busy, or is this process), the answer
// comes from inside Ask; otherwise from the loop once the process answers or its connection
// ends. While a question is unanswered, Ask starts nothing: no second connection is stacked on
// a stopped process, and the owner counts a process that has not answered yet as there.
// One thread only: the one that calls Ask. Destroying the check drops its question unanswered.
class HeldWindowCheck {
public:
    enum class Answer { kThere, kGone };
    using AnswerCallback = std::function<void(Answer)>;

    HeldWindowCheck(std::uint32_t process, std::string_view class_name, std::string_view title,
                    AnswerCallback on_answer);
    ~HeldWindowCheck();
    HeldWindowCheck(const HeldWindowCheck&) = delete;
    HeldWindowCheck& operator=(const HeldWindowCheck&) = delete;

    // Asks the process; nothing while the last question is unanswered.
    void Ask();
    // A question is out and its answer has not come yet.
    bool Unanswered() const { return fd_ >= 0; }

private:
    // Writes what the socket takes of the question; false when the connection has ended.
    bool WriteQuestion();
    void OnReady(short revents);
    // The connection ended without an answer: gone when the process no longer takes one.
    void OnClosed();
    void Conclude(Answer answer);
    void Drop();

    std::uint32_t process_;
    std::string class_name_, title_;
    AnswerCallback on_answer_;
    int fd_ = -1;
    int source_ = 0;
    std::string out_;  // what is still to be written of the question
    std::string in_;   // what has come of the answer
};

}  // namespace plat
