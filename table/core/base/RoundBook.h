// The round's book: the round's records (RoundState, MoneyBook, ScoreBoard) over the table's
// players, seat table and room record, with one call for what each game message does to them,
// and one for each thing that happens to the money or the hands between messages (chips that
// start or arrive, a card that lands, a hand the win/lose display settles), and the rules of the
// member's bets. The records are the book's own: the frame reads them through the const views
// and changes them only by the calls, so that nothing it does to the round goes unbooked. The
// frame's handler makes the call and then does the screen's part; the pure tests make the same
// calls. A call that moves money keeps each seat's money at the table for the panels, which the
// frame takes in one place (TakeMoneyToShow); a call answers only what its caller reads.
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

    // SC_DEALCARD as the frame follows it: the cards are dealt (not for a GM, who only sees the
    // phase), and they carry a jackpot win that counts.
    struct Deal {
        bool dealt = false;
        bool jackpotWin = false;
    };
    // SC_RESERVE about the member: it holds a reservation now, and its seat leaves the round by
    // it (kind 1).
    struct Reservation {
        bool reserved = false;
        bool leaves = false;
    };
    // A scored hand the win/lose display booked: its mark and the amount its chips carry.
    struct SettledHand {
        int mark = MARK_NONE;
        int amount = 0;
    };

    // ---- What the book holds, to read ----
    const RoundState& Round() const { return *this; }
    const MoneyBook& Money() const { return *this; }
    const ScoreBoard& Scores() const { return *this; }
    const FlagSet64& TableFlags() const { return m_FlagCtrl; }
    // The table's flag word with the frame's own bits to set (the session's, the sound's, the
    // member's): the round's bits are set by the book's calls alone.
    FrameFlags OwnFlags() { return FrameFlags(m_FlagCtrl); }

    // ---- The money at the table ----
    // Each seated seat's money at the table: its player's record and its balance in the book.
    void Calculate_MoneyIO();
    // The money that calls have moved since the frame last showed it, each seat's as its panel
    // shows it; nothing when none moved.
    std::optional<std::array<int, 4>> TakeMoneyToShow();
    // The money at the table of the player who plays seat (0..3): seat 2's on a one-player
    // table.
    std::int64_t MoneyAtTable(int seat) const;

    // ---- The member's bets ----
    // The member lays amount on seat (a box of a one-player table, else the own seat) in the bet
    // dialog; the laid bets (m_LaidBet) go into the book, and the chip dialog shows them.
    void LayBet(int seat, int amount);
    // A chip of this value clicked for seat: the seat's bet grows by it, but never past the
    // table's maximum (a chip that would pass it adds what is left) and never to less than its
    // minimum (the first chip, or a sum below it, lays the minimum), nor beyond what the seat has
    // at the table. Answers whether the chip was laid.
    bool LayChip(int seat, std::int64_t chip);
    // The same bets again: the member's last bets laid anew (the four boxes of a one-player
    // table in turn, else the own seat), each cut to what the seat has at the table in whole
    // hundreds when it has less.
    void LaySameAgain();
    // The member's bets on the table: the four boxes of a one-player table, else the own seat's;
    // 0 elsewhere.
    std::array<int, 4> MemberBets() const;
    bool AnyMemberBet() const;
    // The member's bets went out: no second bet this betting time, unless the member holds a
    // reservation (then none went into the round). With remembered, the bets on the table then
    // (every seat's group 0, as the chip dialog stacks them) are the member's last bets
    // (m_LastBet).
    void BetsSent(const std::optional<std::array<int, 4>>& remembered);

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
    // Whether the round's first insurance question is still to be asked (then it is asked now).
    bool AskFirstInsurance();
    // The member leaves the table (or the server ends it): closing asks nothing any more.
    void LeaveRound();

    // ---- The server's messages ----
    // SC_PLAYERTYPE: the money changes, the kept values and the money at the table start from
    // nothing.
    void TakePlayerType();
    void TakeServerPhase(const ScServerPhase& m);
    void TakeStartGame();
    void TakeShuffleCard(const ScShuffleCard& m);
    void TakeBettingStart();
    void TakeBettingBet(const ScBettingBet& m);
    void TakeBettingFinish(const ScBettingFinish& m);
    // jackpotRolls: a jackpot display will roll a jackpot win into its seat's money as the
    // winning card lands; without one the win is the seat's at once.
    Deal TakeDealCard(const ScDealCard& m, bool jackpotRolls);
    void TakeHandCard();
    // The cards of a dealt message have landed (messageId: SC_DEALCARD, SC_HIT, ...): the deal
    // is done, and a jackpot win that no roll carried is the seat's now.
    void DealLanded(int messageId);
    // SC_HIT and SC_HIT_STAND.
    void TakeHit(const ScHit& m);
    // Answers whether the split hands are aces, which take no further card.
    bool TakeHitSplit(const ScHitSplit& m);
    void TakeSplit(const ScSplit& m);
    void TakeDouble(const ScDouble& m);
    void TakeSurrender(const ScSurrender& m);
    // The turn's acting hand, and whether the member plays it (m_IsMyTurn).
    void TakeNextAction(const ScNextAction& m);
    void TakeNextActionAgain(const ScNextActionAgain& m);
    void TakeNextActionInsur(const ScNextActionInsur& m);
    // An accepted insurance is staked at once.
    void TakeInsurAnima(const ScInsurAnima& m);
    void TakeInsurFinish();
    void TakeBankerAction(const ScBankerAction& m);
    void TakePoint(const ScPoint& m);
    // The round is settled and written back into the players' records; the panels show its
    // money as settled (before the book starts afresh).
    void TakeWaitJoin();
    // Nothing when the message is not about the member (or of a kind above 3).
    std::optional<Reservation> TakeReserve(const ScReserve& m);
    // The money book taken is shown at once in the deal.
    void TakePlayInfo(const ScPlayInfo& m);
    void TakeJackpotStake(const ScJackpotStake& m);
    void TakeJackpotText(const ScJackpotText& m);
    void TakeCurrentMoney(const ScCurrentMoney& m);

    // ---- Between messages ----
    // The banker's chips of a payout (its chip message kind) started for a hand: should the
    // round end before they arrive, the round's end books it.
    void PayoutStarted(int seat, int group, int kind);
    // The banker's chips of a payout (its chip message kind) arrived at a hand, or the payout
    // is made at once. Answers whether it was booked (a kind that books nothing is not).
    bool LandPayout(int seat, int group, int kind);
    // A player's special hand has landed: three sevens and five cards are paid. chips: its
    // chips carry the money to the seat, which shows when they arrive; else the money shows
    // now.
    void PaySpecialHand(int seat, int group, int special, bool chips);
    // The jackpot hand has landed: a display rolls the win into its seat's money (rolls), or
    // it is the seat's at once.
    void JackpotLanded(bool rolls);
    // What the jackpot display has counted so far of a seat's win joins the money of the player
    // who plays the seat.
    void RollJackpot(int seat, int counted);
    // The win/lose display reaches a scored hand: booked once, with its mark and the amount its
    // chips carry; nothing when booked before or with nothing to book. chips: the chip dialog
    // moves them (a win carrying nothing shows its money at once).
    std::optional<SettledHand> SettleHand(int seat, int group, bool chips);
    // The win/lose display goes on to its next step (ScoreBoard's steps); SC_POINT starts it
    // from the first.
    void NextWinLoseStep();

private:
    // The tests that set a round up by hand reach the records themselves.
    friend struct RoundBookTesting;

    int OwnSeat() const;
    bool OnePlayer() const { return m_Room.IsOnePlayerTable(); }
    // The step of every call that moves money: each seat's money at the table recomputed from
    // the records and the book, and kept for the panels. A jackpot's count lies on top of the
    // money at the table (kJackpot): the money is kept as it shows, nothing recomputed, so that
    // a payout whose chips are still on their way stays out of it.
    enum class Moved { kBook, kJackpot };
    void MoneyMoved(Moved what = Moved::kBook);
    // The turn of a hand (SC_NEXTACTION and SC_NEXTACTION_AGAIN alike).
    void BeginOwnTurn(int seat, int group, const SeatCardList& cards);

    TablePlayers& m_TablePlayers;
    SeatCtrl& m_SeatTable;
    const ServerInfo& m_Room;
    // The money moved since the frame last showed it.
    std::optional<std::array<int, 4>> m_MoneyToShow;
};
