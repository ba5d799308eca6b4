// The money book: what each seat has put on the table and what it gets back during a round, so
// that the seat panels can show the money moving before the server's records do.
#pragma once
#include <array>
#include <cstdint>

// The eight amounts SC_PLAYINFO (PLAYINFO_MONEYIO) sends for one seat.
struct SeatMoneyIO {
    std::array<int, 2> bet{};      // groups 0 and 1
    std::array<int, 2> betFlag{};  // 0: the chip stack shows the bet too
    int insuranceBet = 0;
    std::array<int, 2> payout{};
    int insurancePayout = 0;
};

// Sums of the book are computed in 64 bits; what is shown and stored is clamped to 32 bits.
int ClampMoney(std::int64_t amount);

class PayoutTable {
public:
    // Every booking against a bet refuses a seat outside 0..3, a group outside 0..1 and a
    // seat/group whose bet is below 1, and then returns false with nothing changed.

    // bet[seat][0] = amount (a negative amount books 0); a seat outside 0..3 is ignored.
    void SetBet(int seat, int amount);
    bool CopySplitBet(int seat);          // bet[seat][1] = bet[seat][0]
    bool DoubleBet(int seat, int group);  // bet[seat][group] doubled
    bool SetInsurance(int seat);          // insurance bet = bet[seat][0] / 2
    bool PayInsurance(int seat);          // insurance payout = insurance bet * 3
    bool PayEvenMoney(int seat);          // insurance payout = bet[seat][0] * 2
    bool Surrender(int seat);             // payout[seat][0] = bet[seat][0] / 2
    // Hand types: 1 five cards not over 21, 2 instant-win blackjack, 3 three sevens,
    // 4 sub-classic blackjack, 5 classic blackjack; caste 3 adds its extra. Another type books
    // nothing and returns false.
    bool PayHand(int seat, int group, int handType);
    // Results: 1 a win, 2 a blackjack win, 4 a push. Another result books nothing, false.
    bool PayResult(int seat, int group, int result);
    void SetSeatOptions(int option0, int option1, int option2, int option3);
    // Zeroes bets, insurance bets, payouts and insurance payouts; keeps the seat options.
    void Reset();

    // Sets every amount of a seat at once (the resynchronisation of a running round).
    void SetMoneyIO(int seat, const SeatMoneyIO& amounts);
    // Zeroes a seat's bets and payouts (a seat whose player's record never arrived).
    void ClearSeat(int seat);

    // Readers; 0 for a seat or group out of range.
    int Bet(int seat, int group) const;
    int InsuranceBet(int seat) const;
    int Payout(int seat, int group) const;
    int InsurancePayout(int seat) const;
    int SeatOption(int seat) const;

    // Payouts and insurance payout less bets and insurance bet of one seat (0 out of range).
    std::int64_t SeatBalance(int seat) const;
    // The same summed over the four seats: a one-player table's four boxes.
    std::int64_t TableBalance() const;

private:
    static bool Seat(int seat) { return seat >= 0 && seat < 4; }
    static bool Group(int group) { return group >= 0 && group < 2; }
    bool HasBet(int seat, int group) const { return m_Bet[seat][group] >= 1; }

    std::array<std::array<int, 2>, 4> m_Bet{};
    std::array<int, 4> m_InsuranceBet{};
    std::array<std::array<int, 2>, 4> m_Payout{};
    std::array<int, 4> m_InsurancePayout{};
    std::array<int, 4> m_SeatOption{};
};
