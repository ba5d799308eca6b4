// The round's book: the round's records (RoundState, MoneyBook, ScoreBoard) over the table's
// players, seat table and room record, with one call for what each game message does to them,
// and one for each thing that happens to the money or the hands between messages (chips that
// start or arrive, a card that lands, a hand the win/lose display settles). The records are the
// book's own: the frame reads them through the const views and changes them only by the calls,
// so that nothing it does to the round goes unbooked. The frame's handler makes the call and
// then does the screen's part; the pure tests make the same calls. A call that moves money
// recomputes each seat's money at the table where the frame shows it at once, and says so: the
// frame then shows it on the panels.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "RoundState.h"
#include "ServerMessages.h"
#include "TablePlayers.h"
#include "TableState.h"

class RoundBook : private RoundState, private MoneyBook, private ScoreBoard {
public:
    RoundBook(TablePlayers& players, SeatCtrl& seats, const ServerInfo& room)
        : m_TablePlayers(players), m_SeatTable(seats), m_Room(room) {}

    // What a call changed of what the frame shows, in one shape for every call. The money part
    // also waits in the book until the frame shows it (TakeMoneyToShow): once for each routed
    // message, each timed-action pass and each command, however many calls moved the money.
    struct Report {
        // The money at the table was recomputed, or a jackpot counted into it: the panels show
        // money (each seat's as its panel shows it then); seats: whose money changed by it.
        bool moneyChanged = false;
        std::array<bool, 4> seats{};
        std::array<int, 4> money{};
        // About the member: its own bet, its turn, its reservation (kinds 0..3).
        bool own = false;
        // Bets lie in the round: placed at SC_BETTING_FINISH, or among the member's laid bets.
        bool betsPlaced = false;
        // SC_DEALCARD: the cards are dealt (not for a GM, who only sees the phase), and they
        // carry a jackpot win that counts.
        bool dealt = false;
        bool jackpotWin = false;
        // SC_HIT_SPLIT: the split hands are aces; both take no further card.
        bool splitAces = false;
        // SC_RESERVE: the member holds a reservation now, and its seat leaves the round (kind 1).
        bool reserved = false;
        bool leaves = false;
        // A payout, or a scored hand, was booked: the hand's mark and the amount its chips carry.
        bool booked = false;
        int mark = MARK_NONE;
        int amount = 0;
    };

    // ---- What the book holds, to read ----
    const RoundState& Round() const { return *this; }
    const MoneyBook& Money() const { return *this; }
    const ScoreBoard& Scores() const { return *this; }
    // The table's flag word. The session's, the sound's and the member's own flags in it are
    // the frame's to set; the round's (the deal, the bets sent, the round entered, the first
    // insurance question, the reservation) are set by the book's calls.
    FlagSet64& TableFlags() { return m_FlagCtrl; }
    const FlagSet64& TableFlags() const { return m_FlagCtrl; }

    // ---- The money at the table ----
    // Each seated seat's money at the table: its player's record and its balance in the book.
    Report Calculate_MoneyIO();
    // The money that calls have changed since the frame last showed it, each seat's as its panel
    // shows it; nothing when none changed.
    std::optional<std::array<int, 4>> TakeMoneyToShow();
    // The money at the table of the player who plays seat (0..3): seat 2's on a one-player
    // table.
    std::int64_t MoneyAtTable(int seat) const;
    // The member lays amount on seat (a box of a one-player table, else the own seat) in the bet
    // dialog: the member's laid bets go into the book (betsPlaced: any is above 0).
    Report LayBet(int seat, int amount);
    // The member's bets on the table: the four boxes of a one-player table, else the own seat's;
    // 0 elsewhere.
    std::array<int, 4> MemberBets() const;

    // ---- Turns ----
    // Whether a turn of seat is the member's: every box's on a one-player table while the member
    // sits at seat 2, else the member's own seat's.
    bool IsOwnTurn(int seat) const;
    // The acting hand is the member's to play now (in the playing phase).
    bool CanPlayTurn() const;
    // The member's own insurance question for seat: open, unless insurance is offered and the
    // money at the table is below half the seat's bet (false: it is declined at once).
    bool AskInsurance(int seat, int canDoFlag);
    // The member answers the open question: the seat it was asked for (the question closes),
    // or -1 when none is open.
    int CloseInsurance();

    // The member's bets went out: no second bet this betting time, unless the member holds a
    // reservation (then none went into the round).
    void BetsSent();
    // The member leaves the table (or the server ends it): closing asks nothing any more.
    void LeaveRound();
    // Whether the round's first insurance question is still to be asked (then it is asked now).
    bool AskFirstInsurance();

    // ---- The server's messages ----
    // SC_PLAYERTYPE: the money changes, the kept values and the money at the table start from
    // nothing.
    void TakePlayerType();
    void TakeServerPhase(const ScServerPhase& m);
    void TakeStartGame();
    void TakeShuffleCard(const ScShuffleCard& m);
    void TakeBettingStart();
    // own: the member's own bet.
    Report TakeBettingBet(const ScBettingBet& m);
    // betsPlaced: the round goes on.
    Report TakeBettingFinish(const ScBettingFinish& m);
    // jackpotRolls: a jackpot display will roll a jackpot win into its seat's money as the
    // winning card lands; without one the win is the seat's at once.
    Report TakeDealCard(const ScDealCard& m, bool jackpotRolls);
    void TakeHandCard();
    // The cards of a dealt message have landed (messageId: SC_DEALCARD, SC_HIT, ...): the deal
    // is done, and a jackpot win that no roll carried is the seat's now.
    Report DealLanded(int messageId);
    // SC_HIT and SC_HIT_STAND.
    void TakeHit(const ScHit& m);
    Report TakeHitSplit(const ScHitSplit& m);
    Report TakeSplit(const ScSplit& m);
    Report TakeDouble(const ScDouble& m);
    Report TakeSurrender(const ScSurrender& m);
    // own: the turn is the member's.
    Report TakeNextAction(const ScNextAction& m);
    Report TakeNextActionAgain(const ScNextActionAgain& m);
    Report TakeNextActionInsur(const ScNextActionInsur& m);
    // An accepted insurance is staked at once.
    Report TakeInsurAnima(const ScInsurAnima& m);
    void TakeInsurFinish();
    void TakeBankerAction(const ScBankerAction& m);
    Report TakePoint(const ScPoint& m);
    // The round is settled and written back into the players' records; the panels show its
    // money as settled (before the book starts afresh).
    Report TakeWaitJoin();
    Report TakeReserve(const ScReserve& m);
    // The money book taken is shown at once in the deal.
    Report TakePlayInfo(const ScPlayInfo& m);
    void TakeJackpotStake(const ScJackpotStake& m);
    void TakeJackpotText(const ScJackpotText& m);
    void TakeCurrentMoney(const ScCurrentMoney& m);

    // ---- Between messages ----
    // The banker's chips of a payout (its chip message kind) started for a hand: should the
    // round end before they arrive, the round's end books it.
    void PayoutStarted(int seat, int group, int kind);
    // The banker's chips of a payout (its chip message kind) arrived at a hand, or the payout
    // is made at once: booked for a kind that books.
    Report LandPayout(int seat, int group, int kind);
    // A player's special hand has landed: three sevens and five cards are paid. chips: its
    // chips carry the money to the seat, which shows when they arrive; else the money shows
    // now.
    Report PaySpecialHand(int seat, int group, int special, bool chips);
    // The jackpot hand has landed: a display rolls the win into its seat's money (rolls), or
    // it is the seat's at once.
    Report JackpotLanded(bool rolls);
    // What the jackpot display has counted so far of a seat's win joins the money of the player
    // who plays the seat.
    Report RollJackpot(int seat, int counted);
    // The win/lose display reaches a scored hand: booked once (not when booked before or with
    // nothing to book), with its mark and the amount its chips carry. chips: the chip dialog
    // moves them (a win carrying nothing shows its money at once).
    Report SettleHand(int seat, int group, bool chips);
    // The win/lose display goes on to its next step (ScoreBoard's steps); SC_POINT starts it
    // from the first.
    void NextWinLoseStep();

private:
    // The tests that set a round up by hand reach the records themselves.
    friend struct RoundBookTesting;

    int OwnSeat() const;
    bool OnePlayer() const { return m_Room.IsOnePlayerTable(); }
    // The money at the table recomputed.
    void Recompute();
    // The report of a call that moved the money, from each seat's shown money before it.
    Report MoneyMoved(Report r, const std::array<int, 4>& before);

    TablePlayers& m_TablePlayers;
    SeatCtrl& m_SeatTable;
    const ServerInfo& m_Room;
    // The money moved since the frame last showed it.
    std::optional<std::array<int, 4>> m_MoneyToShow;
};
