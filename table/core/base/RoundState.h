// The round at the table, in plain records that the tests build and check without a window: the
// table's phase and flags, the hands and the acting hand (RoundState), the money book with the
// payouts under way (MoneyBook) and the scores of the round's end (ScoreBoard), each with the
// rules that change it. The round's book (RoundBook) holds them as its own: the frame reads
// them through it and changes them only by its calls.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Flags.h"
#include "HandRules.h"
#include "PayoutTable.h"
#include "ServerMessages.h"
#include "TablePlayers.h"
#include "TableState.h"

// A shoe count the table shows (ExitDlg's counter): within 0 to the cards of sixteen decks.
inline constexpr int kMaxShoeCards = 832;
constexpr bool IsShoeCount(int cards) {
    return cards >= 0 && cards <= kMaxShoeCards;
}

// No hand holds more cards than this; a server that sends more is not followed.
inline constexpr std::size_t kMaxHandCards = 16;
// A card added to a hand, unless the hand is full (with a trace line).
void AddCard(CardGroup& group, CardCode card);

// Whether SC_DEALCARD's jackpot win counts: a jackpot table, and the winner seated at the
// winning seat with a bet there (a one-player table: seated at seat 2, the box with a bet).
bool JackpotWinCounts(const ScDealCard& m, const SeatCtrl& seats, const ServerInfo& room);

// The table's phase and flags, the shoe, the hands, the acting hand, the member's insurance
// question and the jackpot's pool and text.
struct RoundState {
    FlagSet64 m_FlagCtrl;
    int m_ServerPhase = PHASE_WAITJOIN;
    int m_UnUsedSize = 0;  // the cards left in the shoe
    bool m_DealBusy = false;
    // Seats 0..3 and the banker (group 0).
    std::array<HandRecord, 5> m_Hands;
    // The acting hand, and whether the member plays it.
    int m_CurrSeat = -1;
    int m_CurrGroup = 0;
    bool m_IsMyTurn = false;
    // The member's own insurance question is open (its answer not yet given), and the seat (box)
    // it was asked for.
    bool m_InsurOpen = false;
    int m_InsurSeat = -1;
    int m_JackpotPool = 0;
    std::string m_JackpotText;
    // The seats whose hands won the deal's jackpot (a blackjack there is the jackpot's).
    std::array<bool, 4> m_JackpotMark{};

    // A turn (SC_NEXTACTION, SC_NEXTACTION_AGAIN): the playing phase and the acting hand; a place
    // 0..4 holds the cards the message carries, none when it carries none.
    void BeginTurn(int seat, int group, const SeatCardList& cards);
    // A card dealt to a hand of a place (0..4); nothing for a place or group outside them.
    void AddCard(int place, int group, CardCode card);
    // The banker's hidden card turned: it takes the place of his last card.
    void RevealBankerCard(CardCode card);
    // A seat's pair split: the second card of its first hand starts the second hand (a first
    // hand of two cards, a second hand still empty; nothing otherwise).
    void SplitHand(int seat);
    // The special hand the first `cards` cards of a place's group make: what the card of that
    // number makes of its hand as it lands. None for a place, group or count the hands do not
    // hold.
    int SpecialHand(int place, int group, std::size_t cards) const;
    // A jackpot win lowers the pool by its amount, never below 1,000,000.
    void LowerJackpotPool(int amount);
};

// The money book: the payout table, what each seat has at the table, the round's jackpots, the
// server's kept money values and the payouts whose chips are still on their way.
struct MoneyBook {
    static constexpr int kNoPayout = -1;

    PayoutTable m_Payout;
    std::array<int, 4> m_SeatToMoneyChange{};
    std::array<int, 4> m_CurrentMoneyValue{};
    std::array<std::int64_t, 4> m_SeatToMoneyIO{};  // the money each seat has at the table
    std::array<int, 4> m_SeatToJP{};                // the jackpot each seat won this round
    // The member's bets as the bet dialog lays them, by seat: the four boxes of a one-player
    // table, else the own seat's. The chip dialog shows them.
    std::array<int, 4> m_LaidBet{};
    // The bets on the table, by seat, when the member's bets last went out: "the same again"
    // lays them anew, and the auto-play request names the seats that had one.
    std::array<int, 4> m_LastBet{};
    // A jackpot win the display is to roll into its seat's money: its box (seat) and amount;
    // 0 once rolled or booked.
    int m_JackpotBox = 0;
    int m_JackpotUnrolled = 0;
    // Payouts whose chips are on their way to a hand, by seat and group: the chip message kind
    // that books them (kNoPayout when none). Booked when the chips arrive, or at the round's
    // end when something cut them short.
    std::array<std::array<int, 2>, 4> m_PayoutOnTheWay{{{kNoPayout, kNoPayout},
                                                        {kNoPayout, kNoPayout},
                                                        {kNoPayout, kNoPayout},
                                                        {kNoPayout, kNoPayout}}};

    // A round starts: the money changes, the kept values, the money at the table, the round's
    // jackpots and a jackpot win still to roll start from nothing.
    void ClearRound();
    // The member's type came: the money changes, the kept values and the money at the table
    // start from nothing.
    void ClearSeatMoney();
    // The betting time opens: an empty book (the seat options kept), no payout on its way.
    void OpenBook();
    // SC_BETTING_BET: the seat's bet in the seat table and in the book (a negative bet books 0).
    void TakeBet(SeatCtrl& seats, int seat, int bet);
    // SC_BETTING_FINISH: the four bets; with none placed, no bet in the book.
    void TakeBets(SeatCtrl& seats, const ScBettingFinish& m);
    // SC_CURRENTMONEY.
    void TakeCurrentMoney(const ScCurrentMoney& m);
    // SC_PLAYINFO (PLAYINFO_MONEYIO): the book as the server has it.
    void TakeMoneyIO(const ScPlayInfo& p);
    // Each seated seat's money at the table: its record's money and its balance in the book. A
    // one-player table keeps the four boxes on seat 2's player.
    void Calculate_MoneyIO(const SeatedRecords& seated, bool onePlayer);
    // What a seat's panel shows: its money with the round's jackpot (0 for a seat outside 0..3).
    int ShownMoney(int seat) const;
    std::array<int, 4> ShownMoneys() const;
    // The round's end: each seated seat's money, with its jackpot, becomes its record's, and the
    // round's amounts start from nothing. On a one-player table without seat 2's record nothing
    // is written and nothing is cleared.
    void WriteBackMoney(const SeatedRecords& seated, bool onePlayer);
    // Books the payout of a chip message kind; false for a kind that books nothing.
    bool BookPayout(int seat, int group, int kind);
    // The chips of a payout (its chip message kind) started for a hand, and they arrived.
    void StartPayout(int seat, int group, int kind);
    void PayoutLanded(int seat, int group, int kind);
    bool IsPayoutOnTheWay(int seat, int kind) const;
    // Payouts whose chips started but never arrived (the round ended first) are booked; true
    // when any was.
    bool BookPayoutsOnTheWay();
    // A counting jackpot win: for its box, to be rolled into the box's money.
    void HoldJackpot(int box, int amount);
    // A jackpot win that no roll carried is its box's at once; true when one was.
    bool BookUnrolledJackpot();
    // What a roll has counted so far of a box's jackpot.
    void CountJackpot(int box, int counted);
};

// The scores of the round's end (SC_POINT) and the win/lose display's progress.
struct ScoreBoard {
    using PerHand = std::array<std::array<int, 2>, 4>;

    PerHand m_SeatPoint{};
    int m_BankerPoint = 0;
    PerHand m_SeatWinKind{};
    PerHand m_SeatWinAmount{};
    PerHand m_ScoreMark{};  // MARK_*
    // The display's step: the hands' scores one after the other (steps 0..7), the scores hidden
    // (8), the rows cleaned (9), the answer (10), over (11).
    static constexpr std::uint16_t kWinLoseHands = 8;
    static constexpr std::uint16_t kWinLoseHideScores = 8;
    static constexpr std::uint16_t kWinLoseCleanRows = 9;
    static constexpr std::uint16_t kWinLoseAnswer = 10;
    static constexpr std::uint16_t kWinLoseOver = 11;
    std::uint16_t m_AnimaWinLoseStep = 0;
    // Scored hands the win/lose display has not booked yet.
    std::array<std::array<bool, 2>, 4> m_WinLosePending{};

    // SC_POINT: the totals, kinds and amounts, each hand's mark, and every marked hand waiting
    // to be booked. A seated player whose record never came plays for nothing: the seat leaves
    // the book and its hands are not booked (the walk stops at a seat whose player has none).
    void Score(const ScPoint& m, const SeatCtrl& seats, const SeatedRecords& seated,
               PayoutTable& book);
    // Books what a scored hand wins, once; the amount its chips carry.
    int BookWinLoseHand(int seat, int group, PayoutTable& book);
    // Books the hands the display did not reach; true when any.
    bool BookPendingHands(PayoutTable& book);
};
