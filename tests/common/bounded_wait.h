// A test's wait for what must come (a line, a picture, a file, a process's end), bounded only
// against a hang: the bound is never how fast a busy machine shows it.
#pragma once
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

namespace testing_support {

// The bound of every such wait: below the test run's limit on a whole test, so that a test that
// hangs still says where.
inline constexpr std::uint32_t kHangMs = 120000;

inline long long MonotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Whether done() holds within timeout_ms: looked at at once, then every every_ms.
inline bool Within(std::uint32_t timeout_ms, const std::function<bool()>& done,
                   std::uint32_t every_ms = 50) {
    for (const long long end = MonotonicMs() + timeout_ms;;) {
        if (done()) return true;
        if (MonotonicMs() >= end) return false;
        usleep(every_ms * 1000);
    }
}

}  // namespace testing_support
