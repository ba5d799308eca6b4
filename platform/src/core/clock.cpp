/*
 * Serves millisecond time through a replaceable Clock held in an atomic pointer, which starts at a
 * monotonic system clock. SetClock(nullptr) puts the system clock back.
 */
#include "plat/clock.h"

#include <time.h>

#include <atomic>

namespace plat {
namespace {

class SystemClock : public Clock {
public:
    std::uint32_t NowMs() override {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // The count is cut to 32 bits, so it wraps around every 2^32 ms.
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                          static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
    }
};

SystemClock g_system_clock;
std::atomic<Clock*> g_clock{&g_system_clock};

}  // namespace

Clock& GetClock() {
    return *g_clock.load();
}
std::uint32_t NowMs() {
    return g_clock.load()->NowMs();
}
void SetClock(Clock* clock) {
    g_clock = clock ? clock : &g_system_clock;
}

void SleepMs(std::uint32_t ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // An interrupted nanosleep stores the time left in ts, so each retry sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}  // namespace plat
