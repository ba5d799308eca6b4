/*
 * Keeps time as seconds plus microseconds: the process clock takes the wall-clock second once,
 * then adds millisecond ticks to it. A NetTimer holds its start and a deadline of start plus
 * interval; Expired checks a time against that deadline and can restart from it, and each overload
 * without a time reads the clock itself.
 */
#include "nettimer.h"

#include <cmath>
#include <ctime>

#include "plat/clock.h"

namespace qnvshare {
namespace {

TimeVal Add(const TimeVal& a, const TimeVal& b) {
    TimeVal r{a.sec + b.sec, a.usec + b.usec};
    // Both usec fields are below 1000000, so one carry is enough: 1.700000 + 0.500000 gives usec
    // 1200000, then 2.200000.
    r.sec += r.usec / 1000000;
    r.usec %= 1000000;
    return r;
}

TimeVal FromMs(int ms) {
    if (ms < 0) ms = 0;
    // Negative intervals become zero; 2500 ms gives {2, 500000}.
    return TimeVal{ms / 1000, (ms % 1000) * 1000};
}

}  // namespace

bool TimeLess(const TimeVal& a, const TimeVal& b) {
    return a.sec < b.sec || (a.sec == b.sec && a.usec < b.usec);
}

TimeVal TickTimeOfDay::At(std::uint32_t ticks) const {
    // The unsigned difference survives a wrap of the ticks: ticks_ 0xFFFFFF00 and ticks 0x100 give
    // 512 ms.
    const std::uint32_t elapsed = ticks - ticks_;
    return TimeVal{wall_seconds_ + elapsed / 1000,
                   static_cast<std::int32_t>(elapsed % 1000) * 1000};
}

TimeVal GetTimeOfDay() {
    static const TickTimeOfDay clock(static_cast<std::int64_t>(std::time(nullptr)), plat::NowMs());
    return clock.At(plat::NowMs());
}

NetTimer::NetTimer(int interval_ms) {
    SetInterval(interval_ms);
}

void NetTimer::SetInterval(int interval_ms) {
    interval_ = FromMs(interval_ms);
}

void NetTimer::Enable(bool enabled) {
    enabled_ = enabled;
    if (enabled_) Restart();
}

void NetTimer::Restart() {
    RestartFrom(GetTimeOfDay());
}

void NetTimer::RestartFrom(const TimeVal& time) {
    start_ = time;
    deadline_ = Add(time, interval_);
}

bool NetTimer::Expired(bool rearm) {
    return Expired(GetTimeOfDay(), rearm);
}

bool NetTimer::Expired(const TimeVal& time, bool rearm) {
    if (!enabled_ || !TimeLess(deadline_, time)) return false;
    if (rearm) RestartFrom(time);
    return true;
}

double NetTimer::Elapsed() const {
    return Elapsed(GetTimeOfDay());
}

double NetTimer::Elapsed(const TimeVal& time) const {
    // A smaller usec borrows through a negative fraction: start 1.900000 and time 3.100000 give 2
    // - 0.8 = 1.2.
    return static_cast<double>(time.sec - start_.sec) + (time.usec - start_.usec) * 0.000001;
}

std::int64_t NetTimer::ElapsedSeconds() const {
    return ElapsedSeconds(GetTimeOfDay());
}

std::int64_t NetTimer::ElapsedSeconds(const TimeVal& time) const {
    return time.sec - start_.sec;
}

double RoundHalfEven(double x) {
    const double lower = std::floor(x);
    // For -2.5, floor is -3 and fmod gives -1, so the result is -2.
    if (x - lower == 0.5) return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
    return std::floor(x + 0.5);
}

double RoundTo(double x, int digits) {
    if (digits == 0) return RoundHalfEven(x);
    const double scale = std::pow(10.0, digits);
    return RoundHalfEven(x * scale) / scale;
}

}  // namespace qnvshare
