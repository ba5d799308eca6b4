// Monotonic millisecond clock.
#pragma once
#include <cstdint>
#include <vector>

namespace plat {

// A millisecond clock that wraps at 2^32; compare times only by unsigned difference.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t NowMs() = 0;
    // The message loop is about to block for up to timeout_ms (negative: without limit) until
    // the next thing due; answers how long it really blocks.
    virtual int BeforeWait(int timeout_ms) { return timeout_ms; }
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

// A fake clock that the message loop moves on: where the loop would block until its next timer
// or idle call, the clock jumps ahead by that time and the loop goes on at once. Tests run a
// loop through simulated seconds this way and see every wait it made. A loop with nothing due
// (no timer, no idle time) would spin: keep a timer or an idle handler with a time.
class SteppingClock : public FakeClock {
public:
    using FakeClock::FakeClock;
    int BeforeWait(int timeout_ms) override {
        waits_.push_back(timeout_ms);
        if (timeout_ms > 0) Advance(static_cast<std::uint32_t>(timeout_ms));
        return 0;
    }
    // Every wait the loop asked for, in order (negative: without limit).
    const std::vector<int>& Waits() const { return waits_; }
    void ClearWaits() { waits_.clear(); }

private:
    std::vector<int> waits_;
};

// Sleeps the calling thread.
void SleepMs(std::uint32_t ms);

}  // namespace plat
