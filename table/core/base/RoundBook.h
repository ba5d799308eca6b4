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

#include "RoundState.h"
#include "ServerMessages.h"
#include "TablePlayers.h"
#include "TableState.h"

class RoundBook : private RoundState, private MoneyBook, private ScoreBoard {
public:
    RoundBook(TablePlayers& players, SeatCtrl& seats, const ServerInfo& room)
        : m_TablePlayers(players), m_SeatTable(seats), m_Room(room) {}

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
    void Calculate_MoneyIO();
    // The money at the table of the player who plays seat (0..3): seat 2's on a one-player
    // table.
    std::int64_t MoneyAtTable(int seat) const;
    // The member's own bets as the bet dialog lays them (four boxes on a one-player table, else
    // the own seat's) go into the book; true when any is above 0.
    bool BookMemberBets(const std::array<int, 4>& bets);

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
    // True for the member's own bet.
    bool TakeBettingBet(const ScBettingBet& m);
    // True when bets were placed (the round goes on).
    bool TakeBettingFinish(const ScBettingFinish& m);
    // jackpotRolls: a jackpot display will roll a jackpot win into its seat's money as the
    // winning card lands; without one the win is the seat's at once.
    struct DealTaken {
        bool dealt = false;         // false for a GM, who only sees the phase
        bool jackpotWin = false;    // the deal carries a jackpot win that counts
        bool moneyChanged = false;  // the win is the seat's at once
    };
    DealTaken TakeDealCard(const ScDealCard& m, bool jackpotRolls);
    void TakeHandCard();
    // The cards of a dealt message have landed (messageId: SC_DEALCARD, SC_HIT, ...): the deal
    // is done, and a jackpot win that no roll carried is the seat's now (true: money changed).
    bool DealLanded(int messageId);
    // SC_HIT and SC_HIT_STAND.
    void TakeHit(const ScHit& m);
    // True when the split hands are aces: both take no further card.
    bool TakeHitSplit(const ScHitSplit& m);
    void TakeSplit(const ScSplit& m);
    void TakeDouble(const ScDouble& m);
    void TakeSurrender(const ScSurrender& m);
    // True when the turn is the member's.
    bool TakeNextAction(const ScNextAction& m);
    bool TakeNextActionAgain(const ScNextActionAgain& m);
    bool TakeNextActionInsur(const ScNextActionInsur& m);
    // True when an accepted insurance was staked (money changed).
    bool TakeInsurAnima(const ScInsurAnima& m);
    void TakeInsurFinish();
    void TakeBankerAction(const ScBankerAction& m);
    void TakePoint(const ScPoint& m);
    // The round is settled and written back into the players' records; what each seat's panel
    // shows of it (its money before the book starts afresh).
    std::array<int, 4> TakeWaitJoin();
    struct ReserveTaken {
        bool own = false;           // about the member (kinds 0..3)
        bool reserved = false;      // the member holds a reservation now
        bool leaves = false;        // the member's seat leaves the round (kind 1)
        bool moneyChanged = false;  // a bet left the book
    };
    ReserveTaken TakeReserve(const ScReserve& m);
    // True when the money book was taken and is shown at once (in the deal).
    bool TakePlayInfo(const ScPlayInfo& m);
    void TakeJackpotStake(const ScJackpotStake& m);
    void TakeJackpotText(const ScJackpotText& m);
    void TakeCurrentMoney(const ScCurrentMoney& m);

    // ---- Between messages ----
    // The banker's chips of a payout (its chip message kind) started for a hand: should the
    // round end before they arrive, the round's end books it.
    void PayoutStarted(int seat, int group, int kind);
    // The banker's chips of a payout (its chip message kind) arrived at a hand, or the payout
    // is made at once: booked (true) for a kind that books.
    bool LandPayout(int seat, int group, int kind);
    // A player's special hand has landed: three sevens and five cards are paid. chips: its
    // chips carry the money to the seat, which shows when they arrive; else the money shows
    // now (true).
    bool PaySpecialHand(int seat, int group, int special, bool chips);
    // The jackpot hand has landed: a display rolls the win into its seat's money (rolls), or
    // it is the seat's at once (true: money changed).
    bool JackpotLanded(bool rolls);
    // What the jackpot display has counted so far of a seat's win joins the money of the player
    // who plays the seat; true when it counted anything.
    bool RollJackpot(int seat, int counted);
    // The win/lose display reaches a scored hand: booked once, with the amount its chips carry.
    // chips: the chip dialog moves them (a win carrying nothing shows its money at once).
    struct HandSettled {
        bool settled = false;  // false when the hand was booked before or has nothing to book
        int mark = MARK_NONE;
        int amount = 0;
        bool moneyChanged = false;
    };
    HandSettled SettleHand(int seat, int group, bool chips);
    // The win/lose display goes on to its next step (ScoreBoard's steps); SC_POINT starts it
    // from the first.
    void NextWinLoseStep();

private:
    // The tests that set a round up by hand reach the records themselves.
    friend struct RoundBookTesting;

    int OwnSeat() const;
    bool OnePlayer() const { return m_Room.IsOnePlayerTable(); }

    TablePlayers& m_TablePlayers;
    SeatCtrl& m_SeatTable;
    const ServerInfo& m_Room;
};
