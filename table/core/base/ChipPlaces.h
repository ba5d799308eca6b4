// Where the chip dialog puts what belongs to a stack, in screen pixels from the stack's first
// chip. The dialog moves its plates, amounts and paths by these; the resource generator lays the
// dialog's script out by the same numbers, so that what the dialog moves lands where the script
// put it.
#pragma once

namespace chip_places {

// A player's plate lies this far below its stack's first chip, a bet's (group 0) this much
// further left than a split's.
inline constexpr int kPlateDrop = 28;
inline constexpr int kBetPlateLeft = 14;
// The insurance's and the banker's paths meet a player's stack this far below its first chip.
inline constexpr int kPathDrop = 24;
// A revealed or sliding stack (an insurance, a banker's payout) carries its plate this far below
// its first chip, and its amount box this far in from the plate's left.
inline constexpr int kRevealDrop = 24;
inline constexpr int kRevealAmountIn = 10;

}  // namespace chip_places
