/*
 * Checks the four seats' money book. Each booking starts a fresh table with one bet and a caste on
 * seat 1, runs one or two calls, and compares their result and every amount seat 1 then holds,
 * while the other seats must stay at a zero balance. Further tests cover the balances the seat
 * panels show (payouts less stakes), Reset keeping castes, seat bounds, overwriting a seat from
 * given amounts, and clamping 64-bit sums to int.
 */
#include "PayoutTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// One booking on a fresh book holding a bet of `bet` on seat 1 (caste `option`), and what it
// leaves in the book.
struct Booking {
    const char* what;
    int bet;
    int option;
    // PayHand's last argument picks 1 five cards, 2 instant-win blackjack, 3 three sevens, 4
    // sub-classic and 5 classic blackjack, with 6 refused. PayResult's picks 1 win, 2 blackjack
    // win, 3 loss and 4 push. Because && stops at the first refusal, the second call runs only if
    // the first one booked.
    std::function<bool(PayoutTable&)> book;
    bool booked;
    // Expected after the calls: each group's bet (group 1 is the split hand), the insurance stake,
    // each group's payout and the insurance payout.
    int bet0, bet1, insuranceBet, payout0, payout1, insurancePayout;
};

// On 100 the special hands pay 200, 250, 400, 500 and 600, and caste 3 adds 50, 50, 150, 200 and
// 250. Halves round down: insurance and surrender on 101 give 50. The classic caste-3 payout on
// 101 is 606 + 50 + 202 = 858. Sums past INT_MAX stop at INT_MAX.
const Booking kBookings[] = {
    {"split copies the bet", 100, 0, [](PayoutTable& t) { return t.CopySplitBet(1); }, true, 100,
     100, 0, 0, 0, 0},
    {"double", 100, 0, [](PayoutTable& t) { return t.DoubleBet(1, 0); }, true, 200, 0, 0, 0, 0, 0},
    {"double the split hand", 100, 0,
     [](PayoutTable& t) { return t.CopySplitBet(1) && t.DoubleBet(1, 1); }, true, 100, 200, 0, 0, 0,
     0},
    {"double an empty group refused", 100, 0, [](PayoutTable& t) { return t.DoubleBet(1, 1); },
     false, 100, 0, 0, 0, 0, 0},
    {"insurance costs half, rounded down", 101, 0, [](PayoutTable& t) { return t.SetInsurance(1); },
     true, 101, 0, 50, 0, 0, 0},
    {"insurance pays three times", 101, 0,
     [](PayoutTable& t) { return t.SetInsurance(1) && t.PayInsurance(1); }, true, 101, 0, 50, 0, 0,
     150},
    {"even money pays twice", 100, 0, [](PayoutTable& t) { return t.PayEvenMoney(1); }, true, 100,
     0, 0, 0, 0, 200},
    {"surrender returns half", 101, 0, [](PayoutTable& t) { return t.Surrender(1); }, true, 101, 0,
     0, 50, 0, 0},
    {"five cards", 100, 0, [](PayoutTable& t) { return t.PayHand(1, 0, 1); }, true, 100, 0, 0, 200,
     0, 0},
    {"five cards caste 3", 100, 3, [](PayoutTable& t) { return t.PayHand(1, 0, 1); }, true, 100, 0,
     0, 250, 0, 0},
    {"instant-win blackjack", 100, 0, [](PayoutTable& t) { return t.PayHand(1, 0, 2); }, true, 100,
     0, 0, 250, 0, 0},
    {"instant-win blackjack caste 3", 100, 3, [](PayoutTable& t) { return t.PayHand(1, 0, 2); },
     true, 100, 0, 0, 300, 0, 0},
    {"three sevens", 100, 0, [](PayoutTable& t) { return t.PayHand(1, 0, 3); }, true, 100, 0, 0,
     400, 0, 0},
    {"three sevens caste 3", 100, 3, [](PayoutTable& t) { return t.PayHand(1, 0, 3); }, true, 100,
     0, 0, 550, 0, 0},
    {"sub-classic blackjack", 100, 0, [](PayoutTable& t) { return t.PayHand(1, 0, 4); }, true, 100,
     0, 0, 500, 0, 0},
    {"sub-classic blackjack caste 3", 100, 3, [](PayoutTable& t) { return t.PayHand(1, 0, 4); },
     true, 100, 0, 0, 700, 0, 0},
    {"classic blackjack", 100, 0, [](PayoutTable& t) { return t.PayHand(1, 0, 5); }, true, 100, 0,
     0, 600, 0, 0},
    {"classic blackjack caste 3", 100, 3, [](PayoutTable& t) { return t.PayHand(1, 0, 5); }, true,
     100, 0, 0, 850, 0, 0},
    {"odd bet, classic caste 3", 101, 3, [](PayoutTable& t) { return t.PayHand(1, 0, 5); }, true,
     101, 0, 0, 606 + 50 + 202, 0, 0},
    {"caste 2 gets no extra", 100, 2, [](PayoutTable& t) { return t.PayHand(1, 0, 5); }, true, 100,
     0, 0, 600, 0, 0},
    {"unknown hand type books nothing", 100, 3, [](PayoutTable& t) { return t.PayHand(1, 0, 6); },
     false, 100, 0, 0, 0, 0, 0},
    {"win pays twice", 100, 0, [](PayoutTable& t) { return t.PayResult(1, 0, 1); }, true, 100, 0, 0,
     200, 0, 0},
    {"blackjack win", 100, 0, [](PayoutTable& t) { return t.PayResult(1, 0, 2); }, true, 100, 0, 0,
     250, 0, 0},
    {"blackjack win caste 3", 100, 3, [](PayoutTable& t) { return t.PayResult(1, 0, 2); }, true,
     100, 0, 0, 300, 0, 0},
    {"push returns the bet", 100, 0, [](PayoutTable& t) { return t.PayResult(1, 0, 4); }, true, 100,
     0, 0, 100, 0, 0},
    {"loss books nothing", 100, 0, [](PayoutTable& t) { return t.PayResult(1, 0, 3); }, false, 100,
     0, 0, 0, 0, 0},
    {"doubled bet wins", 100, 0,
     [](PayoutTable& t) { return t.DoubleBet(1, 0) && t.PayResult(1, 0, 1); }, true, 200, 0, 0, 400,
     0, 0},
    {"split hand wins alone", 100, 0,
     [](PayoutTable& t) { return t.CopySplitBet(1) && t.PayResult(1, 1, 1); }, true, 100, 100, 0, 0,
     200, 0},
    // Refused bookings: no bet, or a seat or group out of range.
    {"no bet: split", 0, 0, [](PayoutTable& t) { return t.CopySplitBet(1); }, false, 0, 0, 0, 0, 0,
     0},
    {"no bet: insurance", 0, 0, [](PayoutTable& t) { return t.SetInsurance(1); }, false, 0, 0, 0, 0,
     0, 0},
    {"no bet: insurance payout", 0, 0, [](PayoutTable& t) { return t.PayInsurance(1); }, false, 0,
     0, 0, 0, 0, 0},
    {"no bet: even money", 0, 0, [](PayoutTable& t) { return t.PayEvenMoney(1); }, false, 0, 0, 0,
     0, 0, 0},
    {"no bet: surrender", 0, 0, [](PayoutTable& t) { return t.Surrender(1); }, false, 0, 0, 0, 0, 0,
     0},
    {"no bet: special hand", 0, 0, [](PayoutTable& t) { return t.PayHand(1, 0, 1); }, false, 0, 0,
     0, 0, 0, 0},
    {"seat 4", 100, 0, [](PayoutTable& t) { return t.PayResult(4, 0, 1) || t.DoubleBet(-1, 0); },
     false, 100, 0, 0, 0, 0, 0},
    {"group 2", 100, 0, [](PayoutTable& t) { return t.PayHand(1, 2, 1) || t.DoubleBet(1, -1); },
     false, 100, 0, 0, 0, 0, 0},
    {"negative bet books 0", -50, 0, [](PayoutTable& t) { return t.Surrender(1); }, false, 0, 0, 0,
     0, 0, 0},
    {"huge bet doubles to the 32-bit limit", INT_MAX - 1, 0,
     [](PayoutTable& t) { return t.DoubleBet(1, 0); }, true, INT_MAX, 0, 0, 0, 0, 0},
    {"huge classic blackjack stops at the limit", INT_MAX / 2, 3,
     [](PayoutTable& t) { return t.PayHand(1, 0, 5); }, true, INT_MAX / 2, 0, 0, INT_MAX, 0, 0},
};

TEST(PayoutTable, Bookings) {
    for (const Booking& c : kBookings) {
        SCOPED_TRACE(c.what);
        PayoutTable t;
        // SetSeatOptions takes the four seats' castes in seat order, so this sets only seat 1's
        // caste.
        t.SetSeatOptions(0, c.option, 0, 0);
        // A bet of 0 gives the calls nothing to work on. A bet of -50 reads back as 0, and its
        // surrender is refused.
        t.SetBet(1, c.bet);
        EXPECT_EQ(c.book(t), c.booked);
        EXPECT_EQ(t.Bet(1, 0), c.bet0);
        EXPECT_EQ(t.Bet(1, 1), c.bet1);
        EXPECT_EQ(t.InsuranceBet(1), c.insuranceBet);
        EXPECT_EQ(t.Payout(1, 0), c.payout0);
        EXPECT_EQ(t.Payout(1, 1), c.payout1);
        EXPECT_EQ(t.InsurancePayout(1), c.insurancePayout);
        for (int other : {0, 2, 3})  // nothing spills over to another seat
            EXPECT_EQ(t.SeatBalance(other), 0);
    }
}

TEST(PayoutTable, BalancesAsTheSeatPanelsShowThem) {
    PayoutTable t;
    // A bet of 100 doubled to 200 that wins: +400 - 200.
    t.SetBet(0, 100);
    t.DoubleBet(0, 0);
    t.PayResult(0, 0, 1);
    EXPECT_EQ(t.SeatBalance(0), 200);
    // A surrendered 100 shows 50 less.
    t.SetBet(1, 100);
    t.Surrender(1);
    EXPECT_EQ(t.SeatBalance(1), -50);
    // Insurance on 101 that pays: -101 - 50 + 150.
    t.SetBet(2, 101);
    t.SetInsurance(2);
    t.PayInsurance(2);
    EXPECT_EQ(t.SeatBalance(2), -1);
    // TableBalance sums the seats: 200 - 50 - 1 = 149. Seat 7 lies outside the table and reads 0.
    EXPECT_EQ(t.TableBalance(), 200 - 50 - 1);
    EXPECT_EQ(t.SeatBalance(7), 0);
}

TEST(PayoutTable, OnePlayerTableSumsTheBoxes) {
    PayoutTable t;
    t.SetBet(0, 100);
    t.SetBet(3, 100);
    EXPECT_EQ(t.TableBalance(), -200);
    // A starting 100000 less both stakes of 100 gives 99800.
    EXPECT_EQ(ClampMoney(100000 + t.TableBalance()), 99800);
}

TEST(PayoutTable, ResetKeepsTheSeatOptions) {
    PayoutTable t;
    t.SetSeatOptions(1, 2, 3, 0);
    t.SetBet(2, 100);
    t.SetInsurance(2);
    t.PayHand(2, 0, 5);
    t.Reset();
    EXPECT_EQ(t.SeatBalance(2), 0);
    EXPECT_EQ(t.Bet(2, 0), 0);
    // Reset clears bets and payouts but keeps the castes from SetSeatOptions(1, 2, 3, 0).
    EXPECT_EQ(t.SeatOption(2), 3);
    t.SetBet(2, 100);
    t.PayHand(2, 0, 3);
    // 400 for three sevens on 100, plus caste 3's 150.
    EXPECT_EQ(t.Payout(2, 0), 550);  // caste 3 still applies
}

// Seats -1 and 4 lie outside 0 to 3: SetBet drops them, and reads of them give 0.
TEST(PayoutTable, SetBetIgnoresSeatsOutOfRange) {
    PayoutTable t;
    t.SetBet(-1, 100);
    t.SetBet(4, 100);
    EXPECT_EQ(t.TableBalance(), 0);
    EXPECT_EQ(t.Bet(4, 0), 0);
    EXPECT_EQ(t.SeatOption(-1), 0);
}

TEST(PayoutTable, ResynchronisedAmountsAndClearedSeat) {
    PayoutTable t;
    SeatMoneyIO s;
    s.bet = {100, 100};
    s.insuranceBet = 50;
    s.payout = {200, 0};
    s.insurancePayout = 150;
    // SetMoneyIO overwrites the seat's bets, stake and payouts; seat 9 changes nothing.
    t.SetMoneyIO(3, s);
    t.SetMoneyIO(9, s);  // ignored
    // 350 paid in less 250 staked leaves 100.
    EXPECT_EQ(t.SeatBalance(3), 200 + 150 - 100 - 100 - 50);
    EXPECT_EQ(t.Bet(3, 1), 100);
    // ClearSeat zeroes every amount of the seat, and seat 3 held the only amounts, so the table
    // returns to 0.
    t.ClearSeat(3);
    EXPECT_EQ(t.SeatBalance(3), 0);
    EXPECT_EQ(t.TableBalance(), 0);
}

// Out-of-range sums saturate at the int limits, and values inside pass unchanged.
TEST(PayoutTable, ClampMoney) {
    EXPECT_EQ(ClampMoney(std::int64_t{INT_MAX} + 5), INT_MAX);
    EXPECT_EQ(ClampMoney(std::int64_t{INT_MIN} - 5), INT_MIN);
    EXPECT_EQ(ClampMoney(-7), -7);
}

}  // namespace
