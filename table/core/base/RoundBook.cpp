#include "RoundBook.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "MessageIds.h"

namespace {

// Hand types of PayoutTable::PayHand that land with their last card.
constexpr int kPayFiveCards = 1;
constexpr int kPaySevens = 3;

}  // namespace

// ---- The money at the table ----

void RoundBook::MoneyMoved(Moved what) {
    if (what == Moved::kBook)
        MoneyBook::Calculate_MoneyIO(m_TablePlayers.Seated(m_SeatTable), OnePlayer());
    m_MoneyToShow = ShownMoneys();
}

void RoundBook::Calculate_MoneyIO() {
    MoneyMoved();
}

std::optional<std::array<int, 4>> RoundBook::TakeMoneyToShow() {
    return std::exchange(m_MoneyToShow, std::nullopt);
}

std::int64_t RoundBook::MoneyAtTable(int seat) const {
    if (!IsPlayerSeat(seat)) return 0;
    return m_SeatToMoneyIO[OnePlayer() ? 2 : seat];
}

// ---- The member's bets ----

std::array<int, 4> RoundBook::MemberBets() const {
    std::array<int, 4> bets{};
    const int own = OwnSeat();
    for (int seat = 0; seat < 4; ++seat)
        if (OnePlayer() || seat == own) bets[seat] = m_LaidBet[seat];
    return bets;
}

bool RoundBook::AnyMemberBet() const {
    const std::array<int, 4> bets = MemberBets();
    return std::any_of(bets.begin(), bets.end(), [](int bet) { return bet > 0; });
}

void RoundBook::LayBet(int seat, int amount) {
    if (IsPlayerSeat(seat)) m_LaidBet[seat] = amount;
    const std::array<int, 4> bets = MemberBets();
    if (OnePlayer()) {
        for (int box = 0; box < 4; ++box)
            m_Payout.SetBet(box, bets[box]);
    } else if (const int own = OwnSeat(); IsPlayerSeat(own)) {
        m_Payout.SetBet(own, bets[own]);
    }
    MoneyMoved();
}

bool RoundBook::LayChip(int seat, std::int64_t chip) {
    if (!IsPlayerSeat(seat)) return false;
    const std::int64_t current = m_LaidBet[seat];
    const int minBet = m_Room.minBet, maxBet = m_Room.maxBet;
    std::int64_t value = chip;
    if (current > 0) {
        if (current + value > maxBet) {
            value = maxBet - current;
            if (value <= 0) return false;
        } else if (current + value < minBet) {
            value = minBet - current;
        }
    } else if (value < minBet) {
        value = minBet;
    }
    MoneyMoved();
    if (value > MoneyAtTable(seat)) return false;
    LayBet(seat, static_cast<int>(std::clamp<std::int64_t>(current + value, INT_MIN, INT_MAX)));
    return true;
}

void RoundBook::LaySameAgain() {
    auto again = [&](int seat) {
        const int last = m_LastBet[seat];
        LayBet(seat, 0);
        const std::int64_t money = std::max<std::int64_t>(MoneyAtTable(seat), 0);
        LayBet(seat, static_cast<int>(money < last ? money / 100 * 100 : last));
    };
    if (OnePlayer()) {
        for (int box = 0; box < 4; ++box)
            LayBet(box, 0);
        for (int box = 0; box < 4; ++box)
            again(box);
    } else if (const int own = OwnSeat(); IsPlayerSeat(own)) {
        again(own);
    }
}

void RoundBook::BetsSent(const std::optional<std::array<int, 4>>& remembered) {
    if (remembered) m_LastBet = *remembered;
    if (m_FlagCtrl.IsFalse(FLAG_RESERVED)) m_FlagCtrl.On(FLAG_BETSENT);
}

// ---- Turns ----

int RoundBook::OwnSeat() const {
    return m_SeatTable.SeatOf(m_TablePlayers.m_MyFreeID);
}

bool RoundBook::IsOwnTurn(int seat) const {
    const int own = OwnSeat();
    return OnePlayer() ? own == 2 : (own >= 0 && own == seat);
}

bool RoundBook::CanPlayTurn() const {
    if (m_ServerPhase != PHASE_PLAYING) return false;
    const int own = OwnSeat();
    if (OnePlayer()) return own == 2 && m_SeatTable.SeatedPlayerID[2] == m_TablePlayers.m_MyFreeID;
    return own >= 0 && own == m_CurrSeat;
}

bool RoundBook::AskInsurance(int seat, int canDoFlag) {
    m_InsurSeat = seat;
    const std::int64_t money = std::clamp<std::int64_t>(MoneyAtTable(seat), 0, INT_MAX);
    m_InsurOpen = !((canDoFlag & CANDO_INSURANCE) && money < m_Payout.Bet(seat, 0) / 2);
    return m_InsurOpen;
}

int RoundBook::CloseInsurance() {
    if (!m_InsurOpen) return -1;
    m_InsurOpen = false;
    return m_InsurSeat;
}

void RoundBook::LeaveRound() {
    m_FlagCtrl.Off(FLAG_INROUND);
}

bool RoundBook::AskFirstInsurance() {
    if (m_FlagCtrl.IsFalse(FLAG_FIRSTINSUR)) return false;
    m_FlagCtrl.Off(FLAG_FIRSTINSUR);
    return true;
}

// ---- The server's messages ----

void RoundBook::TakePlayerType() {
    ClearSeatMoney();
}

void RoundBook::TakeServerPhase(const ScServerPhase& m) {
    if (m.phase < 0) return;
    m_ServerPhase = m.phase;
    if (m.phase == PHASE_WAITJOIN) m_SeatTable.ClearBets();
}

void RoundBook::TakeStartGame() {
    m_FlagCtrl.Off(FLAG_DEALDONE);
    ClearRound();
    // A seat plays with its player's caste; the four boxes of a one-player table with the caste
    // of the member at seat 2.
    auto casteAt = [&](int seat) {
        const int freeid = m_SeatTable.SeatedPlayerID[seat];
        auto record = m_TablePlayers.m_FreeIDToDB.find(freeid);
        return (freeid > 0 && record != m_TablePlayers.m_FreeIDToDB.end()) ? record->second.Caste()
                                                                           : 0;
    };
    std::array<int, 4> caste{};
    for (int seat = 0; seat < 4; ++seat)
        caste[seat] = casteAt(OnePlayer() ? 2 : seat);
    m_Payout.SetSeatOptions(caste[0], caste[1], caste[2], caste[3]);
}

void RoundBook::TakeShuffleCard(const ScShuffleCard& m) {
    m_ServerPhase = PHASE_SHUFFLING;
    m_UnUsedSize = m.shoeCount;
}

void RoundBook::TakeBettingStart() {
    m_ServerPhase = PHASE_BETTING;
    m_FlagCtrl.Off(FLAG_BETSENT);
    OpenBook();
    m_LaidBet = {};
    m_FlagCtrl.On(FLAG_FIRSTINSUR);
}

void RoundBook::TakeBettingBet(const ScBettingBet& m) {
    if (m.freeid == m_TablePlayers.m_MyFreeID) {
        m_FlagCtrl.On(FLAG_INROUND);
        // The server's word on the member's bet is what lies on the table.
        if (IsPlayerSeat(m.seat)) m_LaidBet[m.seat] = m.bet;
    }
    TakeBet(m_SeatTable, m.seat, m.bet);
    MoneyMoved();
}

void RoundBook::TakeBettingFinish(const ScBettingFinish& m) {
    m_FlagCtrl.Off(FLAG_BETSENT);
    TakeBets(m_SeatTable, m);
    // Without bets nobody plays this round: closing the table asks nothing.
    if (m.placed == 0) {
        m_FlagCtrl.Off(FLAG_INROUND);
    } else {
        m_FlagCtrl.On(FLAG_INROUND);
        m_LaidBet = m.bet;
    }
    MoneyMoved();
}

RoundBook::Deal RoundBook::TakeDealCard(const ScDealCard& m, bool jackpotRolls) {
    Deal taken;
    m_ServerPhase = PHASE_DEALING;
    if (m_TablePlayers.OwnType() == GM) return taken;
    taken.dealt = true;
    m_Hands = m.hands;
    m_UnUsedSize = m.shoeCount;
    m_DealBusy = true;
    m_FlagCtrl.Off(FLAG_JACKPOTDEAL);
    if (!JackpotWinCounts(m, m_SeatTable, m_Room)) return taken;
    taken.jackpotWin = true;
    m_FlagCtrl.On(FLAG_JACKPOTDEAL);
    m_JackpotMark[m.winnerSeat] = true;
    LowerJackpotPool(m.jackpotAmount);
    // The roll brings the win into the seat's money (a one-player table keeps it on seat 2).
    // When nothing will roll it, it is the seat's at once, as the roll would make it.
    HoldJackpot(OnePlayer() ? 2 : m.winnerSeat, m.jackpotAmount);
    if (!jackpotRolls && BookUnrolledJackpot()) MoneyMoved(Moved::kJackpot);
    return taken;
}

void RoundBook::TakeHandCard() {
    m_FlagCtrl.On(FLAG_HANDSDEALT);
}

void RoundBook::DealLanded(int messageId) {
    // A win whose card never made the jackpot hand (the server's finish put the cards down, or
    // the hand was no blackjack) is not lost.
    if (messageId == SC_DEALCARD && BookUnrolledJackpot()) MoneyMoved(Moved::kJackpot);
    m_FlagCtrl.On(FLAG_DEALDONE);
    m_FlagCtrl.On(FLAG_HANDSDEALT);
    m_DealBusy = false;
}

void RoundBook::TakeHit(const ScHit& m) {
    if (IsPlayerSeat(m.seat) && IsPlayedGroup(m.group)) AddCard(m.seat, m.group, m.card);
    m_UnUsedSize = m.shoeCount;
}

bool RoundBook::TakeHitSplit(const ScHitSplit& m) {
    m_UnUsedSize = m.shoeCount;
    if (!IsPlayerSeat(m.seat)) return false;
    AddCard(m.seat, 0, m.card0);
    AddCard(m.seat, 1, m.card1);
    const CardGroup& first = m_Hands[m.seat].group[0];
    return !first.empty() && CardRank(first[0]) == 1;
}

void RoundBook::TakeSplit(const ScSplit& m) {
    m_UnUsedSize = m.shoeCount;
    m_Payout.CopySplitBet(m.seat);
    SplitHand(m.seat);
    MoneyMoved();
}

void RoundBook::TakeDouble(const ScDouble& m) {
    if (IsPlayerSeat(m.seat) && IsPlayedGroup(m.group)) AddCard(m.seat, m.group, m.card);
    m_UnUsedSize = m.shoeCount;
    m_Payout.DoubleBet(m.seat, m.group);
    MoneyMoved();
}

void RoundBook::TakeSurrender(const ScSurrender& m) {
    m_Payout.Surrender(m.seat);
    MoneyMoved();
}

void RoundBook::BeginOwnTurn(int seat, int group, const SeatCardList& cards) {
    BeginTurn(seat, group, cards);
    m_IsMyTurn = IsOwnTurn(seat);
}

void RoundBook::TakeNextAction(const ScNextAction& m) {
    BeginOwnTurn(m.seat, m.group, m.cards);
}

void RoundBook::TakeNextActionAgain(const ScNextActionAgain& m) {
    BeginOwnTurn(m.seat, m.group, m.cards);
}

void RoundBook::TakeNextActionInsur(const ScNextActionInsur& m) {
    m_CurrSeat = m.seat;
    m_IsMyTurn = IsOwnTurn(m.seat);
}

void RoundBook::TakeInsurAnima(const ScInsurAnima& m) {
    // Insurance taken is staked at once; even money is paid when its chips arrive.
    if (!m.accepted || m.IsEvenMoney()) return;
    m_Payout.SetInsurance(m.seat);
    MoneyMoved();
}

void RoundBook::TakeInsurFinish() {
    m_ServerPhase = PHASE_QUERING_INSUR2;
    m_InsurOpen = false;
}

void RoundBook::TakeBankerAction(const ScBankerAction& m) {
    m_UnUsedSize = m.shoeCount;
    if (m.subCode == BANKER_ACTION_SHOWCOVER)
        RevealBankerCard(m.card);
    else if (m.subCode == BANKER_ACTION_HIT)
        AddCard(kBankerSeat, 0, m.card);
}

void RoundBook::TakePoint(const ScPoint& m) {
    m_ServerPhase = PHASE_SCORING;
    m_FlagCtrl.Off(FLAG_INROUND);
    // Done before the display starts: its first step may book a hand at once.
    Score(m, m_SeatTable, m_TablePlayers.Seated(m_SeatTable), m_Payout);
    // A display still running starts again from its first hand.
    m_AnimaWinLoseStep = 0;
    MoneyMoved();
}

void RoundBook::TakeWaitJoin() {
    m_ServerPhase = PHASE_WAITJOIN;
    for (auto& hand : m_Hands)
        hand.Reset();
    m_JackpotMark = {};
    m_LaidBet = {};
    // The round is settled: each seat's money becomes its record's, the hands the display did
    // not reach and the payouts whose chips were still on their way included.
    BookPayoutsOnTheWay();
    BookPendingHands(m_Payout);
    // The panels show the settled money, which the records now hold.
    MoneyMoved();
    WriteBackMoney(m_TablePlayers.Seated(m_SeatTable), OnePlayer());
    m_Payout.Reset();
}

std::optional<RoundBook::Reservation> RoundBook::TakeReserve(const ScReserve& m) {
    if (m.freeid != m_TablePlayers.m_MyFreeID || m.kind < 0 || m.kind > 3) return std::nullopt;
    Reservation r;
    bool betLeft = false;
    r.reserved = m.kind == 1 || (m.kind == 2 && m.state == 1);
    if (!r.reserved) {
        m_FlagCtrl.Off(FLAG_RESERVED);
        return r;
    }
    m_FlagCtrl.On(FLAG_RESERVED);
    if (m.kind != 1) return r;
    // The reservation takes the member's seat out of the round: its bet goes. A seat outside
    // 0..3 has no bet to take out.
    r.leaves = true;
    if (IsPlayerSeat(m.seat)) {
        m_Payout.SetBet(m.seat, 0);
        m_LaidBet[m.seat] = 0;
        betLeft = true;
    }
    // The four boxes of a one-player table are one player's bet.
    if (m_ServerPhase == PHASE_BETTING && OnePlayer()) {
        for (int box = 0; box < 4; ++box)
            m_Payout.SetBet(box, 0);
        m_LaidBet = {};
        betLeft = true;
    }
    if (betLeft) MoneyMoved();
    return r;
}

void RoundBook::TakePlayInfo(const ScPlayInfo& m) {
    m_ServerPhase = m.phase;
    switch (m.subCode) {
        case PLAYINFO_SHOENUM:
            if (IsShoeCount(m.shoeCount)) m_UnUsedSize = m.shoeCount;
            break;
        case PLAYINFO_DEALCARDS:
            m_Hands = m.hands;
            m_JackpotMark = {};
            break;
        case PLAYINFO_MONEYIO:
            TakeMoneyIO(m);
            // Arriving in the deal, the player sees the money as the book has it at once.
            if (m.phase == PHASE_DEALING) MoneyMoved();
            break;
        default:
            break;
    }
}

void RoundBook::TakeJackpotStake(const ScJackpotStake& m) {
    m_JackpotPool = m.pool;
}

void RoundBook::TakeJackpotText(const ScJackpotText& m) {
    m_JackpotText = m.text;
}

void RoundBook::TakeCurrentMoney(const ScCurrentMoney& m) {
    MoneyBook::TakeCurrentMoney(m);
}

// ---- Between messages ----

void RoundBook::PayoutStarted(int seat, int group, int kind) {
    StartPayout(seat, group, kind);
}

bool RoundBook::LandPayout(int seat, int group, int kind) {
    PayoutLanded(seat, group, kind);
    if (!BookPayout(seat, group, kind)) return false;
    MoneyMoved();
    return true;
}

void RoundBook::PaySpecialHand(int seat, int group, int special, bool chips) {
    const int handType = special == SPECIAL_SEVENS ? kPaySevens
                         : special == SPECIAL_FIVE ? kPayFiveCards
                                                   : 0;
    if (handType == 0) return;
    m_Payout.PayHand(seat, group, handType);
    if (!chips) MoneyMoved();
}

void RoundBook::JackpotLanded(bool rolls) {
    if (rolls) {
        m_JackpotUnrolled = 0;  // the roll counts it in
        return;
    }
    if (BookUnrolledJackpot()) MoneyMoved(Moved::kJackpot);
}

void RoundBook::RollJackpot(int seat, int counted) {
    if (counted <= 0) return;
    // A one-player table keeps the seats' boxes on seat 2's player.
    CountJackpot(OnePlayer() ? 2 : seat, counted);
    MoneyMoved(Moved::kJackpot);
}

std::optional<RoundBook::SettledHand> RoundBook::SettleHand(int seat, int group, bool chips) {
    if (!IsPlayerSeat(seat) || !IsPlayedGroup(group) || !m_WinLosePending[seat][group])
        return std::nullopt;
    SettledHand h;
    h.amount = BookWinLoseHand(seat, group, m_Payout);
    h.mark = m_ScoreMark[seat][group];
    // Without chips to carry it, the money shows now.
    if (!chips || (h.mark == MARK_WIN && h.amount <= 0)) MoneyMoved();
    return h;
}

void RoundBook::NextWinLoseStep() {
    if (m_AnimaWinLoseStep < kWinLoseOver) ++m_AnimaWinLoseStep;
}
