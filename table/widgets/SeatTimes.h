// The clock of what a widget shows over each of the four seats for a while (the phrase and
// emotion bubbles, the miracles, the auto-play marks): when each seat's picture was shown and
// how long it stays. Times are the platform clock's milliseconds, compared as unsigned 32-bit
// differences; seats are 0..3, checked by the caller (IsPlayerSeat).
#pragma once
#include <array>
#include <cstdint>

#include "MessageIds.h"

class SeatTimes {
public:
    // Every seat stays shownFor ms.
    explicit SeatTimes(std::uint32_t shownFor) { shownFor_.fill(shownFor); }

    // Seat shown from now, for its time.
    void Start(int seat, std::uint32_t now) { shownAt_[seat] = now; }
    void SetShownFor(int seat, std::uint32_t shownFor) { shownFor_[seat] = shownFor; }
    std::uint32_t ShownFor(int seat) const { return shownFor_[seat]; }
    // More than the seat's time has passed since it was shown.
    bool Over(int seat, std::uint32_t now) const { return now - shownAt_[seat] > shownFor_[seat]; }

private:
    std::array<std::uint32_t, kSeatCount> shownAt_{};
    std::array<std::uint32_t, kSeatCount> shownFor_{};
};
