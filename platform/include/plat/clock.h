// Monotonic millisecond clock.
#pragma once
#include <cstdint>

namespace plat {

// A millisecond clock that wraps at 2^32; compare times only by unsigned difference.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t NowMs() = 0;
};

// The process clock. Tests install a FakeClock with SetClock.
Clock& GetClock();
std::uint32_t NowMs();
// Installs clock (not owned) as the process clock; nullptr restores the real one.
void SetClock(Clock* clock);

// A clock that moves only when told to.
class FakeClock : public Clock {
public:
    explicit FakeClock(std::uint32_t start = 0) : now_(start) {}
    std::uint32_t NowMs() override { return now_; }
    void Set(std::uint32_t ms) { now_ = ms; }
    void Advance(std::uint32_t ms) { now_ += ms; }

private:
    std::uint32_t now_;
};

// Sleeps the calling thread.
void SleepMs(std::uint32_t ms);

}  // namespace plat
