/*
 * Keeps the three records of a round that RoundBook builds on. RoundState holds the hands of the
 * four seats and the banker, the acting hand and the jackpot pool. MoneyBook holds each seat's
 * money at the table: its player's record money plus its PayoutTable balance, with jackpot amounts
 * on top and payouts whose chips are still on their way. ScoreBoard holds SC_POINT's results and
 * the hands the win/lose display has yet to book. At the round's end, BookPayoutsOnTheWay and
 * BookPendingHands must run before WriteBackMoney, which copies the money into the records and
 * clears the book.
 */
#include "RoundState.h"

#include <algorithm>

#include "MessageIds.h"
#include "plat/trace.h"

namespace {

// Win kinds of SC_POINT that the display pays.
constexpr int kWinPlain = 3;
constexpr int kWinBlackjack = 4;

}  // namespace

// A hand never grows past kMaxHandCards. Further cards are dropped with a trace instead of growing
// the vector.
void AddCard(CardGroup& group, CardCode card) {
    if (group.size() < kMaxHandCards)
        group.push_back(card);
    else
        plat::Trace("round: a card beyond %zu in one hand dropped", kMaxHandCards);
}

// On a one-player table, the seated player and its id are checked at seat 2, while the bet is
// checked at the winning box. For example, a win on box 0 needs IsSeated(2), HasBet(0) and
// SeatedPlayerID[2] == winnerFreeid.
bool JackpotWinCounts(const ScDealCard& m, const SeatCtrl& seats, const ServerInfo& room) {
    if (!m.jackpotWon || !room.jackpotOn || !IsPlayerSeat(m.winnerSeat)) return false;
    const int seated = room.IsOnePlayerTable() ? 2 : m.winnerSeat;
    return seats.IsSeated(seated) && seats.HasBet(m.winnerSeat) &&
           seats.SeatedPlayerID[seated] == m.winnerFreeid;
}

// ---- RoundState ----

void RoundState::BeginTurn(int seat, int group, const SeatCardList& cards) {
    m_ServerPhase = PHASE_PLAYING;
    m_CurrSeat = seat;
    m_CurrGroup = group;
    // The range includes the banker's place. The hand is reset first, so a message without cards
    // leaves it empty rather than stale.
    if (seat >= 0 && seat <= kBankerSeat) {
        m_Hands[seat].Reset();
        if (cards.HasCards()) m_Hands[seat] = cards.hand;
    }
}

void RoundState::AddCard(int place, int group, CardCode card) {
    if (place < 0 || place > kBankerSeat || group < 0 || group >= HandRecord::kGroups) return;
    ::AddCard(m_Hands[place].group[group], card);
}

// The banker's last card is the covered one, which the revealed card replaces. With no cards, the
// card is simply added.
void RoundState::RevealBankerCard(CardCode card) {
    CardGroup& banker = m_Hands[kBankerSeat].group[0];
    if (!banker.empty()) banker.pop_back();
    ::AddCard(banker, card);
}

void RoundState::SplitHand(int seat) {
    if (!IsPlayerSeat(seat)) return;
    CardGroup& first = m_Hands[seat].group[0];
    CardGroup& second = m_Hands[seat].group[1];
    // A split needs exactly two cards in the first group and an empty second group. A repeated
    // split message therefore changes nothing.
    if (first.size() != 2 || !second.empty()) return;
    second.push_back(first.back());
    first.pop_back();
}

int RoundState::SpecialHand(int place, int group, std::size_t cards) const {
    if (place < 0 || place > kBankerSeat || group < 0 || group >= HandRecord::kGroups)
        return SPECIAL_NONE;
    const CardGroup& hand = m_Hands[place].group[group];
    // Only the first cards cards are judged, so the hand can be judged as it stood while its cards
    // were still landing. Zero, or more cards than the hand holds, gives SPECIAL_NONE.
    if (cards == 0 || cards > hand.size()) return SPECIAL_NONE;
    const bool split = !m_Hands[place].group[1].empty();
    const bool jackpot = IsPlayerSeat(place) && m_JackpotMark[place];
    return SpecialHandOf(Hand(hand.data(), cards), split, jackpot);
}

void RoundState::LowerJackpotPool(int amount) {
    // The pool is lowered in 64 bits and never drops below 1000000. For example, 1,200,000 less
    // 500,000 gives 700,000, which is stored as 1,000,000.
    const std::int64_t pool = static_cast<std::int64_t>(m_JackpotPool) - amount;
    m_JackpotPool = static_cast<int>(pool < 1000000 ? 1000000 : pool);
}

// ---- MoneyBook ----

void MoneyBook::ClearRound() {
    // Unlike ClearSeatMoney, this also drops the jackpot amounts. Neither touches the payout table
    // or the payouts on their way.
    m_SeatToMoneyChange = {};
    m_CurrentMoneyValue = {};
    m_SeatToMoneyIO = {};
    m_SeatToJP = {};
    m_JackpotUnrolled = 0;
}

void MoneyBook::ClearSeatMoney() {
    m_SeatToMoneyChange = {};
    m_CurrentMoneyValue = {};
    m_SeatToMoneyIO = {};
}

// Reset keeps the seat options, which are the castes set at the game's start.
void MoneyBook::OpenBook() {
    m_Payout.Reset();
    for (auto& seat : m_PayoutOnTheWay)
        seat.fill(kNoPayout);
}

// The seat table gets the bet as sent, while the book never gets a negative bet.
void MoneyBook::TakeBet(SeatCtrl& seats, int seat, int bet) {
    seats.SetBet(seat, bet);
    m_Payout.SetBet(seat, bet > 0 ? bet : 0);
}

void MoneyBook::TakeBets(SeatCtrl& seats, const ScBettingFinish& m) {
    // With no bets placed, only the book is zeroed and the seat table keeps what it had.
    for (int seat = 0; seat < 4; ++seat)
        if (m.placed == 0)
            m_Payout.SetBet(seat, 0);
        else
            TakeBet(seats, seat, m.bet[seat]);
}

void MoneyBook::TakeCurrentMoney(const ScCurrentMoney& m) {
    m_CurrentMoneyValue = m.value;
    m_SeatToMoneyChange = m.change;
}

void MoneyBook::TakeMoneyIO(const ScPlayInfo& p) {
    m_Payout.Reset();
    for (int seat = 0; seat < 4; ++seat)
        m_Payout.SetMoneyIO(seat, p.money[seat]);
}

// A seat without a record keeps its old value. On a one-player table, only seat 2 is computed,
// from the four boxes' sum. For example, a record of 10,000 with four unpaid boxes of 500 each
// gives 8,000.
void MoneyBook::Calculate_MoneyIO(const SeatedRecords& seated, bool onePlayer) {
    if (onePlayer) {
        if (const PlayerRecord* r = seated[2])
            m_SeatToMoneyIO[2] = r->Money() + m_Payout.TableBalance();
        return;
    }
    for (int seat = 0; seat < 4; ++seat)
        if (const PlayerRecord* r = seated[seat])
            m_SeatToMoneyIO[seat] = r->Money() + m_Payout.SeatBalance(seat);
}

int MoneyBook::ShownMoney(int seat) const {
    if (!IsPlayerSeat(seat)) return 0;
    // The jackpot is added in 64 bits before the sum is clamped to 32.
    return ClampMoney(m_SeatToMoneyIO[seat] + m_SeatToJP[seat]);
}

std::array<int, 4> MoneyBook::ShownMoneys() const {
    return {ShownMoney(0), ShownMoney(1), ShownMoney(2), ShownMoney(3)};
}

// This relies on m_SeatToMoneyIO having just been recomputed. On a one-player table, all four
// boxes' jackpot goes to seat 2. Without a record at seat 2, it returns before clearing anything.
void MoneyBook::WriteBackMoney(const SeatedRecords& seated, bool onePlayer) {
    // The money just computed, with the round's jackpot on top.
    auto write = [&](int seat, std::int64_t jackpot) {
        PlayerRecord* r = seated[seat];
        if (!r) return false;
        m_SeatToMoneyIO[seat] += jackpot;
        r->SetMoney(ClampMoney(m_SeatToMoneyIO[seat]));
        return true;
    };
    if (onePlayer) {
        std::int64_t jackpot = 0;
        for (int box : m_SeatToJP)
            jackpot += box;
        if (!write(2, jackpot)) return;
    } else {
        for (int seat = 0; seat < 4; ++seat)
            write(seat, m_SeatToJP[seat]);
    }
    m_CurrentMoneyValue = {};
    m_SeatToMoneyChange = {};
    m_SeatToMoneyIO = {};
    m_SeatToJP = {};
    m_Payout.Reset();
}

// The answer is true for every listed kind, even when PayoutTable refuses the booking, for example
// when the bet is below 1.
bool MoneyBook::BookPayout(int seat, int group, int kind) {
    switch (kind) {
        case MSG_EVENMONEY:
            m_Payout.PayEvenMoney(seat);
            return true;
        case MSG_INSTANTWIN_BJ_BEGIN:
            m_Payout.PayHand(seat, group, 2);
            return true;
        case MSG_INSTANTWIN_CLASSICBJ_BEGIN:
            m_Payout.PayHand(seat, group, 5);
            return true;
        case MSG_INSTANTWIN_SUBCLASSICBJ_BEGIN:
            m_Payout.PayHand(seat, group, 4);
            return true;
        case MSG_INSURANCE_PAYOUT:
            m_Payout.PayInsurance(seat);
            return true;
        default:
            // Chips of a won hand or of a kind without a booking.
            return false;
    }
}

void MoneyBook::StartPayout(int seat, int group, int kind) {
    // One kind is kept per hand, so a later start overwrites an earlier one.
    if (IsPlayerSeat(seat) && IsPlayedGroup(group)) m_PayoutOnTheWay[seat][group] = kind;
}

void MoneyBook::PayoutLanded(int seat, int group, int kind) {
    // An arrival of another kind leaves the one on its way to be booked at the round's end.
    if (IsPlayerSeat(seat) && IsPlayedGroup(group) && m_PayoutOnTheWay[seat][group] == kind)
        m_PayoutOnTheWay[seat][group] = kNoPayout;
}

bool MoneyBook::IsPayoutOnTheWay(int seat, int kind) const {
    return IsPlayerSeat(seat) &&
           (m_PayoutOnTheWay[seat][0] == kind || m_PayoutOnTheWay[seat][1] == kind);
}

bool MoneyBook::BookPayoutsOnTheWay() {
    bool booked = false;
    for (int seat = 0; seat < 4; ++seat)
        for (int group = 0; group < 2; ++group) {
            int& kind = m_PayoutOnTheWay[seat][group];
            // BookPayout is called before the ||, so it runs even once booked is true.
            if (kind != kNoPayout) booked = BookPayout(seat, group, kind) || booked;
            kind = kNoPayout;
        }
    return booked;
}

void MoneyBook::HoldJackpot(int box, int amount) {
    m_JackpotBox = box;
    m_JackpotUnrolled = amount > 0 ? amount : 0;
}

bool MoneyBook::BookUnrolledJackpot() {
    if (m_JackpotUnrolled <= 0 || !IsPlayerSeat(m_JackpotBox)) return false;
    // This replaces any amount a roll counted, and booking happens only once, since the held
    // amount goes to 0.
    m_SeatToJP[m_JackpotBox] = m_JackpotUnrolled;
    m_JackpotUnrolled = 0;
    return true;
}

void MoneyBook::CountJackpot(int box, int counted) {
    // counted is the running total, so it overwrites instead of adding.
    if (IsPlayerSeat(box)) m_SeatToJP[box] = counted;
}

// ---- ScoreBoard ----

void ScoreBoard::Score(const ScPoint& m, const SeatCtrl& seats, const SeatedRecords& seated,
                       PayoutTable& book) {
    m_SeatPoint = m.point;
    m_BankerPoint = m.bankerPoint;
    m_SeatWinKind = m.winKind;
    m_SeatWinAmount = m.winAmount;
    for (int seat = 0; seat < 4; ++seat)
        for (int group = 0; group < 2; ++group) {
            m_ScoreMark[seat][group] = ScoreMark(m.point[seat][group], m.bankerPoint);
            // Only a hand with a mark waits for the display.
            m_WinLosePending[seat][group] = m_ScoreMark[seat][group] != MARK_NONE;
        }
    for (int seat = 0; seat < 4; ++seat) {
        if (!seats.IsSeated(seat)) continue;
        const PlayerRecord* record = seated[seat];
        if (!record) break;
        // A seat whose record never arrived has its bets and payouts cleared, and the display
        // books none of its hands.
        if (!record->recordReceived.isOn()) {
            book.ClearSeat(seat);
            m_WinLosePending[seat] = {false, false};
        }
    }
}

int ScoreBoard::BookWinLoseHand(int seat, int group, PayoutTable& book) {
    // Pending is cleared first. Range checks are left to the callers. A plain win and a push
    // return the server's amount, a blackjack win returns the book's payout less the bet, another
    // win kind returns 0, and a loss books nothing.
    m_WinLosePending[seat][group] = false;
    const int amount = m_SeatWinAmount[seat][group];
    switch (m_ScoreMark[seat][group]) {
        case MARK_WIN:
            if (m_SeatWinKind[seat][group] == kWinPlain) {
                book.PayResult(seat, group, 1);
                return amount;
            }
            if (m_SeatWinKind[seat][group] == kWinBlackjack) {
                book.PayResult(seat, group, 2);
                return book.Payout(seat, group) - book.Bet(seat, group);
            }
            return 0;
        case MARK_PUSH:
            book.PayResult(seat, group, 4);
            return amount;
        default:
            return amount;
    }
}

bool ScoreBoard::BookPendingHands(PayoutTable& book) {
    bool booked = false;
    for (int seat = 0; seat < 4; ++seat)
        for (int group = 0; group < 2; ++group)
            if (m_WinLosePending[seat][group]) {
                // The amounts are not needed here: only the booking into the book matters.
                BookWinLoseHand(seat, group, book);
                booked = true;
            }
    return booked;
}
