// What the loop offers the other services of the platform (not part of the public interface).
#pragma once
#include <functional>

#include "plat/window.h"

namespace plat {

// Hands work to the thread that owns window: it runs from that thread's loop before posted
// messages, and inside RunSentWork. False when the window or its thread is gone.
bool QueueSentWork(WindowId window, std::function<void()> work);
// The calling thread's wake descriptor: readable when posted messages or sent work arrive.
int CurrentWakeFd();
// Clears the wake descriptor and runs the sent work waiting for the calling thread; posted
// messages and timers stay queued. Used while the thread waits for another process.
void RunSentWork();

}  // namespace plat
