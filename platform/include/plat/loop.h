// The message loop of a thread: device events, posted messages, timers, poll sources and the
// idle handler.
#pragma once
#include <cstdint>
#include <functional>

#include "plat/window.h"

namespace plat {

// Called when the queue is empty. count is 0 on the first call after a message and grows while
// the loop stays idle. Return true to be called again after a short sleep (5 ms), false to wait
// for the next message, timer or event.
using IdleHandler = std::function<bool(long count)>;
void SetIdleHandler(IdleHandler handler);

// An idle handler that knows when it next has work: it answers the milliseconds until then (0:
// again after one pump of the sources), or kIdleUntilMessage to wait for the next message, timer
// or event. The loop sleeps until the earliest of that time, its timers and its sources, so a
// program that names its next due time is neither late nor woken for nothing. Replaces the
// handler of SetIdleHandler (one idle handler per thread).
inline constexpr long kIdleUntilMessage = -1;
using IdleWaitHandler = std::function<long(long count)>;
void SetIdleWaitHandler(IdleWaitHandler handler);

// Runs the caller's loop until msg::kQuit; returns the quit code.
int RunMessageLoop();

// A nested loop (modal boxes, waits): runs until done() is true. Timers, posted messages, poll
// sources and device events keep running; the idle handler too. A quit message ends it early:
// the quit is posted again for the outer loop and the result is false.
bool RunNestedLoop(const std::function<bool()>& done);

// Takes the next posted message (or due timer) of the caller's queue without waiting. Returns
// false when there is none. Poll sources and device events are pumped first.
bool PeekMessage(Message* out);
// Hands a message taken by PeekMessage to its window (or timer procedure).
void DispatchMessage(const Message& m);

// Watches a file descriptor for the loop of the calling thread. events are poll() bits; the
// callback gets the returned bits. Returns an id for ModifyPollSource/RemovePollSource.
using PollCallback = std::function<void(short revents)>;
int AddPollSource(int fd, short events, PollCallback callback);
void ModifyPollSource(int id, short events);
void RemovePollSource(int id);

// A function run on every pass of the loop, last before the loop blocks (device event pumps).
// While a pump is registered the loop wakes at least every max_wait_ms.
int AddPumpHook(std::function<void()> hook, std::uint32_t max_wait_ms = 10);
void RemovePumpHook(int id);

// Number of posted messages waiting in the caller's queue (tests, diagnostics).
std::size_t PendingMessageCount();

// Milliseconds until the next timer of the caller's loop is due (0: one is due now), or -1 when
// it has none: what a driver that moves the clock itself may skip without missing a timer.
long NextTimerWait();

}  // namespace plat
