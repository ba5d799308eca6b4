// Message windows: handles, replaceable window procedures, sent and posted messages, timers.
//
// A window belongs to the thread that created it; its posted messages and timers are handled by
// that thread's message loop (loop.h). Message numbers that cross a boundary keep their
// customary values.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace plat {

using WindowId = std::uint32_t;  // 0 is no window
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

namespace msg {
inline constexpr std::uint32_t kCreate = 0x0001;
inline constexpr std::uint32_t kDestroy = 0x0002;
// wparam 1: come to the front (restored); a second start of a single-instance program sends it.
inline constexpr std::uint32_t kActivate = 0x0006;
// Sent by SetFocusWindow: kSetFocus to the window that gets the focus (wparam: the one that lost
// it), kKillFocus to the window that loses it (wparam: the one that gets it).
inline constexpr std::uint32_t kSetFocus = 0x0007;
inline constexpr std::uint32_t kKillFocus = 0x0008;
inline constexpr std::uint32_t kPaint = 0x000F;
inline constexpr std::uint32_t kClose = 0x0010;
inline constexpr std::uint32_t kQuit = 0x0012;
inline constexpr std::uint32_t kCopyData = 0x004A;
inline constexpr std::uint32_t kKeyDown = 0x0100;
inline constexpr std::uint32_t kKeyUp = 0x0101;
inline constexpr std::uint32_t kChar = 0x0102;
inline constexpr std::uint32_t kTimer = 0x0113;
inline constexpr std::uint32_t kMouseMove = 0x0200;
inline constexpr std::uint32_t kLButtonDown = 0x0201;
inline constexpr std::uint32_t kLButtonUp = 0x0202;
inline constexpr std::uint32_t kRButtonDown = 0x0204;
inline constexpr std::uint32_t kRButtonUp = 0x0205;
inline constexpr std::uint32_t kUser = 0x0400;
}  // namespace msg

struct Message {
    WindowId window = 0;
    std::uint32_t id = 0;
    WParam wparam = 0;
    LParam lparam = 0;
};

// The payload of msg::kCopyData: wparam is the sender's window, lparam points at this.
struct CopyData {
    std::uintptr_t data = 0;  // the request number (dwData)
    const void* bytes = nullptr;
    std::uint32_t size = 0;
};

using WindowProc = std::function<LResult(const Message&)>;
// Called instead of posting msg::kTimer when a timer was set with a procedure.
using TimerProc = std::function<void(WindowId window, std::uint32_t timer_id)>;

struct WindowDesc {
    std::string class_name;  // CP950
    std::string title;       // CP950
    WindowId parent = 0;     // 0: a top-level window
};

// Creates a window with proc as its procedure and sends it msg::kCreate. Returns 0 when the
// procedure answers kCreate with -1 (the window is then destroyed again).
WindowId CreateWindow(const WindowDesc& desc, WindowProc proc);
// Sends msg::kDestroy, destroys the children first, then drops the window's posted messages
// and timers. Afterwards nothing reaches the window. False for an unknown window.
bool DestroyWindow(WindowId window);
bool IsWindow(WindowId window);
WindowId GetParent(WindowId window);

// Replaces the window's procedure and returns the previous one, which the new procedure may
// call for every message it passes on (chaining). An empty function for an unknown window.
WindowProc SetWindowProc(WindowId window, WindowProc proc);

// Calls the window's procedure directly, on the caller's thread. 0 for an unknown window.
LResult SendMessage(WindowId window, std::uint32_t id, WParam wparam = 0, LParam lparam = 0);
// Appends to the owning thread's queue (first in, first out). Window 0 posts a thread message
// to the caller's own queue. False for an unknown window.
bool PostMessage(WindowId window, std::uint32_t id, WParam wparam = 0, LParam lparam = 0);
// Posts msg::kQuit to the caller's queue; the running loop ends with code.
void PostQuitMessage(int code);

// Starts or restarts timer (window, id): msg::kTimer with wparam = id every interval ms (or a
// call of proc). Setting an existing id restarts it with the new interval. Like the platform
// it replaces, a timer message is made only when no posted message is waiting and only one is
// outstanding per timer.
bool SetTimer(WindowId window, std::uint32_t id, std::uint32_t interval_ms, TimerProc proc = {});
bool KillTimer(WindowId window, std::uint32_t id);

bool SetWindowTitle(WindowId window, std::string_view title_cp950);
std::string GetWindowTitle(WindowId window);
std::string GetWindowClass(WindowId window);

// Finds a top-level window of this process by class and title (exact bytes); an empty class or
// title matches any. Windows are searched in creation order.
WindowId FindLocalWindow(std::string_view class_name, std::string_view title);

// Whether the window (or a descendant) should be treated as focused / foreground. The display
// device sets it; without a display every window counts as focused. A change sends kKillFocus
// to the window that had the focus and kSetFocus to the window that gets it.
void SetFocusWindow(WindowId window);
WindowId GetFocusWindow();
// True when window or one of its descendants has the focus, or when no focus was ever set.
bool WindowHasFocus(WindowId window);

}  // namespace plat
