// Interval timers on a seconds-and-microseconds clock, and the number texts of log lines.
#pragma once
#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>

namespace qnvshare {

// A time of day: seconds (64-bit, so that 2038 passes unnoticed) and microseconds 0..999999.
struct TimeVal {
    std::int64_t sec = 0;
    std::int32_t usec = 0;
};

// a is earlier than b.
bool TimeLess(const TimeVal& a, const TimeVal& b);

// The clock behind GetTimeOfDay: the wall-clock seconds taken once, then the millisecond ticks
// elapsed since (an unsigned 32-bit difference, so one wrap of the ticks is harmless). It moves
// in whole milliseconds and never goes back.
class TickTimeOfDay {
public:
    TickTimeOfDay(std::int64_t wall_seconds, std::uint32_t ticks)
        : wall_seconds_(wall_seconds), ticks_(ticks) {}
    TimeVal At(std::uint32_t ticks) const;

private:
    std::int64_t wall_seconds_;
    std::uint32_t ticks_;
};

// The process's time of day: started from the wall clock at the first call, then moved by the
// platform's millisecond clock (plat::NowMs, which tests can set).
TimeVal GetTimeOfDay();

class NetTimer {
public:
    // Disabled, with the given interval.
    explicit NetTimer(int interval_ms = 0);

    void SetInterval(int interval_ms);
    // Enabling restarts the timer now.
    void Enable(bool enabled);
    bool IsEnabled() const { return enabled_; }
    void Restart();
    void RestartFrom(const TimeVal& time);
    // True when enabled and the deadline lies strictly before now (or the given time); with
    // rearm the timer then restarts from that time.
    bool Expired(bool rearm);
    bool Expired(const TimeVal& time, bool rearm);
    // Seconds since the start, with the fraction; and whole seconds (of the seconds fields).
    double Elapsed() const;
    double Elapsed(const TimeVal& time) const;
    std::int64_t ElapsedSeconds() const;
    std::int64_t ElapsedSeconds(const TimeVal& time) const;

    const TimeVal& GetStart() const { return start_; }
    const TimeVal& GetDeadline() const { return deadline_; }
    const TimeVal& GetInterval() const { return interval_; }

private:
    bool enabled_ = false;
    TimeVal start_;
    TimeVal deadline_;
    TimeVal interval_;
};

// Decimal text of a number, as a default-formatted stream writes it.
template <typename T>
requires std::is_arithmetic_v<T> std::string ToString(T value) {
    std::ostringstream out;
    if constexpr (sizeof(T) == 1 && std::is_integral_v<T>)
        out << static_cast<int>(value);  // a number, not a character
    else
        out << value;
    return out.str();
}

// Rounds to the nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double x);
// Rounds x to the given number of decimal digits the same way (RoundTo(1.25, 1) = 1.2).
double RoundTo(double x, int digits);

}  // namespace qnvshare
