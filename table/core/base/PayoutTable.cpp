/*
 * Keeps each seat's stakes and payouts as ints: a bet per hand group, an insurance stake, a payout
 * per group and an insurance payout. Payments are computed from the stored bet in 64 bits and
 * clamped by ClampMoney. Each double, insurance, surrender and pay call refuses unless HasBet
 * passes, so SetBet or SetMoneyIO must come first. SeatBalance and TableBalance read the net
 * result.
 */
#include "PayoutTable.h"

#include <climits>

int ClampMoney(std::int64_t amount) {
    if (amount > INT_MAX) return INT_MAX;
    if (amount < INT_MIN) return INT_MIN;
    return static_cast<int>(amount);
}

void PayoutTable::SetBet(int seat, int amount) {
    if (!Seat(seat)) return;
    m_Bet[seat][0] = amount > 0 ? amount : 0;
}

bool PayoutTable::CopySplitBet(int seat) {
    if (!Seat(seat) || !HasBet(seat, 0)) return false;
    m_Bet[seat][1] = m_Bet[seat][0];
    return true;
}

bool PayoutTable::DoubleBet(int seat, int group) {
    if (!Seat(seat) || !Group(group) || !HasBet(seat, group)) return false;
    // A 64-bit product, then clamped: a bet of 1,500,000,000 doubles to INT_MAX rather than
    // wrapping.
    m_Bet[seat][group] = ClampMoney(std::int64_t{m_Bet[seat][group]} * 2);
    return true;
}

bool PayoutTable::SetInsurance(int seat) {
    if (!Seat(seat) || !HasBet(seat, 0)) return false;
    // Half of the group-0 bet, truncated: a bet of 25 stakes 12.
    m_InsuranceBet[seat] = m_Bet[seat][0] / 2;
    return true;
}

bool PayoutTable::PayInsurance(int seat) {
    if (!Seat(seat) || !HasBet(seat, 0)) return false;
    // Three times the insurance stake, so a stake of 12 pays 36; without an earlier SetInsurance
    // the stake is 0 and so is the payout.
    m_InsurancePayout[seat] = ClampMoney(std::int64_t{m_InsuranceBet[seat]} * 3);
    return true;
}

bool PayoutTable::PayEvenMoney(int seat) {
    if (!Seat(seat) || !HasBet(seat, 0)) return false;
    // Even money goes into the insurance payout slot, not the group payout: twice the group-0 bet.
    m_InsurancePayout[seat] = ClampMoney(std::int64_t{m_Bet[seat][0]} * 2);
    return true;
}

bool PayoutTable::Surrender(int seat) {
    if (!Seat(seat) || !HasBet(seat, 0)) return false;
    // A surrender is recorded as a group-0 payout of half the bet, so a bet of 25 nets -13 in
    // SeatBalance.
    m_Payout[seat][0] = m_Bet[seat][0] / 2;
    return true;
}

bool PayoutTable::PayHand(int seat, int group, int handType) {
    if (!Seat(seat) || !Group(group) || !HasBet(seat, group)) return false;
    const std::int64_t bet = m_Bet[seat][group];
    const bool caste3 = m_SeatOption[seat] == 3;
    std::int64_t pay;
    switch (handType) {
        case 1:  // five cards not over 21: 2, caste 3: 2.5
            pay = bet * 2 + (caste3 ? bet / 2 : 0);
            break;
        case 2:  // instant-win blackjack: 2.5, caste 3: 3
            // Halves truncate: a bet of 15 pays 7 + 30 = 37 here, and 44 with seat option 3.
            pay = bet / 2 + bet * 2 + (caste3 ? bet / 2 : 0);
            break;
        case 3:  // three sevens: 4, caste 3: 5.5
            pay = bet * 4 + (caste3 ? bet / 2 + bet : 0);
            break;
        case 4:  // sub-classic blackjack: 5, caste 3: 7
            pay = bet * 5 + (caste3 ? bet * 2 : 0);
            break;
        case 5:  // classic blackjack: 6, caste 3: 8.5
            // With bet 10 and seat option 3: 60 + 5 + 20 = 85.
            pay = bet * 6 + (caste3 ? bet / 2 + bet * 2 : 0);
            break;
        default:
            // An unknown type returns false and leaves the payout as it was.
            return false;
    }
    m_Payout[seat][group] = ClampMoney(pay);
    return true;
}

bool PayoutTable::PayResult(int seat, int group, int result) {
    if (!Seat(seat) || !Group(group) || !HasBet(seat, group)) return false;
    const std::int64_t bet = m_Bet[seat][group];
    std::int64_t pay;
    switch (result) {
        case 1:
            pay = bet * 2;
            break;
        case 2:
            // Seat option 3 pays 3 times; other seats 2.5 times, truncated, so a bet of 15 gives
            // 37.
            pay = m_SeatOption[seat] == 3 ? bet * 3 : bet / 2 + bet * 2;
            break;
        case 4:
            pay = bet;
            break;
        default:
            return false;
    }
    m_Payout[seat][group] = ClampMoney(pay);
    return true;
}

void PayoutTable::SetSeatOptions(int option0, int option1, int option2, int option3) {
    m_SeatOption = {option0, option1, option2, option3};
}

void PayoutTable::Reset() {
    // Seat options are not cleared; they survive Reset and change only through SetSeatOptions.
    m_Bet = {};
    m_InsuranceBet = {};
    m_Payout = {};
    m_InsurancePayout = {};
}

void PayoutTable::SetMoneyIO(int seat, const SeatMoneyIO& amounts) {
    if (!Seat(seat)) return;
    m_Bet[seat] = amounts.bet;
    m_InsuranceBet[seat] = amounts.insuranceBet;
    m_Payout[seat] = amounts.payout;
    m_InsurancePayout[seat] = amounts.insurancePayout;
}

void PayoutTable::ClearSeat(int seat) {
    if (!Seat(seat)) return;
    m_Bet[seat] = {};
    m_InsuranceBet[seat] = 0;
    m_Payout[seat] = {};
    m_InsurancePayout[seat] = 0;
}

int PayoutTable::Bet(int seat, int group) const {
    return Seat(seat) && Group(group) ? m_Bet[seat][group] : 0;
}

int PayoutTable::InsuranceBet(int seat) const {
    return Seat(seat) ? m_InsuranceBet[seat] : 0;
}

int PayoutTable::Payout(int seat, int group) const {
    return Seat(seat) && Group(group) ? m_Payout[seat][group] : 0;
}

int PayoutTable::InsurancePayout(int seat) const {
    return Seat(seat) ? m_InsurancePayout[seat] : 0;
}

int PayoutTable::SeatOption(int seat) const {
    return Seat(seat) ? m_SeatOption[seat] : 0;
}

std::int64_t PayoutTable::SeatBalance(int seat) const {
    if (!Seat(seat)) return 0;
    // Summed in 64 bits so the six int terms cannot overflow; a bet of 10 paid 20 gives +10.
    return std::int64_t{m_Payout[seat][0]} + m_Payout[seat][1] + m_InsurancePayout[seat] -
           m_Bet[seat][0] - m_Bet[seat][1] - m_InsuranceBet[seat];
}

std::int64_t PayoutTable::TableBalance() const {
    std::int64_t sum = 0;
    for (int seat = 0; seat < 4; ++seat)
        sum += SeatBalance(seat);
    return sum;
}
