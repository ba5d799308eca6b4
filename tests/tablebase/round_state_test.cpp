// The round's records without a frame: the money book and the scores as the server's messages
// arrive (each text cut and read by its typed parser, then given to the rule the frame's handler
// calls), and the round's own rules (turns, cards, the jackpot).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GameMessage.h"
#include "MessageIds.h"
#include "RoundState.h"
#include "ServerMessages.h"
#include "StrBuf.h"
#include "TablePlayers.h"

namespace {

template <typename Sc>
Sc Read(const std::string& text) {
    StrBuf buf;
    GameMessage m;
    EXPECT_TRUE(m.Cut(buf, text.data(), text.size())) << text;
    std::optional<Sc> parsed = Sc::Parse(m);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(Sc{});
}

int IdOf(const std::string& text) {
    return std::stoi(text.substr(0, text.find(' ')));
}

// A table of four seats (or one, the member's at seat 2) and the records of its round. Take
// gives a message to the rule the frame's handler gives it to, and the money is computed again
// as the frame does after each.
class Round {
public:
    explicit Round(bool onePlayer) : onePlayer_(onePlayer) {
        // The member (1000) at seat 1, or at seat 2 of a one-player table; Bob (500) at seat 2
        // of a four-player table.
        Sit(onePlayer ? 2 : 1, 10001, 1000);
        if (!onePlayer) Sit(2, 1002, 500);
    }
    void Sit(int seat, int freeid, int money, bool recordCame = true) {
        seats.bSeated[seat] = 1;
        seats.SeatedPlayerID[seat] = freeid;
        PlayerRecord& r = players.m_FreeIDToDB[freeid] = PlayerRecord{};
        r.SetMoney(money);
        if (recordCame) r.recordReceived.on();
    }
    void Take(const std::string& text) {
        switch (IdOf(text)) {
            case SC_BETTING_BET: {
                const auto b = Read<ScBettingBet>(text);
                book.TakeBet(seats, b.seat, b.bet);
                break;
            }
            case SC_BETTING_FINISH:
                book.TakeBets(seats, Read<ScBettingFinish>(text));
                break;
            case SC_SPLIT:
                book.m_Payout.CopySplitBet(Read<ScSplit>(text).seat);
                break;
            case SC_DOUBLE: {
                const auto d = Read<ScDouble>(text);
                book.m_Payout.DoubleBet(d.seat, d.group);
                break;
            }
            case SC_SURRENDER:
                book.m_Payout.Surrender(Read<ScSurrender>(text).seat);
                break;
            case SC_INSUR_ANIMA: {
                // An insurance taken is staked at once; even money is paid when its chips land.
                const auto a = Read<ScInsurAnima>(text);
                if (a.accepted && !a.IsEvenMoney()) book.m_Payout.SetInsurance(a.seat);
                if (a.accepted && a.IsEvenMoney()) book.BookPayout(a.seat, 0, MSG_EVENMONEY);
                break;
            }
            case SC_BANKER_ACTION: {
                const auto b = Read<ScBankerAction>(text);
                if (b.subCode == BANKER_ACTION_INSUR)
                    book.BookPayout(b.insurSeat, 0, MSG_INSURANCE_PAYOUT);
                break;
            }
            case SC_INSTANTWIN:
            case SC_INSTANTWIN_BEGIN:
            case SC_INSTANTWIN_BEGIN_S: {
                const auto w = Read<ScInstantWin>(text);
                book.BookPayout(w.seat, w.group, InstantWinChipMessage(IdOf(text), w.kind));
                break;
            }
            case SC_POINT:
                // The display books every scored hand in turn.
                score.TakePoint(Read<ScPoint>(text), seats, players.Seated(seats), book.m_Payout);
                for (int seat = 0; seat < 4; ++seat)
                    for (int group = 0; group < 2; ++group)
                        if (score.m_WinLosePending[seat][group])
                            score.BookWinLoseHand(seat, group, book.m_Payout);
                break;
            case SC_WAITJOIN:
                book.Calculate_MoneyIO(players.Seated(seats), onePlayer_);
                book.WriteBackMoney(players.Seated(seats), onePlayer_);
                return;
            default:
                ADD_FAILURE() << "no rule for " << text;
        }
        book.Calculate_MoneyIO(players.Seated(seats), onePlayer_);
    }
    int RecordMoney(int freeid) { return players.m_FreeIDToDB[freeid].Money(); }

    SeatCtrl seats;
    TablePlayers players;
    MoneyBook book;
    ScoreBoard score;

private:
    bool onePlayer_;
};

// SC_POINT for the member's seat 1 (or seat 2 of a one-player table): its two hands' totals,
// kinds and amounts, and the banker's total.
std::string Point(int seat, std::array<int, 2> total, std::array<int, 2> kind,
                  std::array<int, 2> amount, int banker) {
    std::array<int, 25> f{};
    for (int g = 0; g < 2; ++g) {
        f[seat * 2 + g] = total[g];
        f[9 + seat * 2 + g] = kind[g];
        f[17 + seat * 2 + g] = amount[g];
    }
    f[8] = banker;
    std::string text = "247";
    for (int v : f)
        text += " " + std::to_string(v);
    return text;
}

TEST(MoneyBook, EachKindOfRoundEndsWhereThePayoutRulesPutIt) {
    struct Case {
        const char* name;
        std::vector<std::string> messages;
        int payout0, payout1, insurancePayout;
        int atTable;  // the member's money at the table after the last message
        int option = 0;
    };
    const std::string bet100 = "243 1 0 100 0 0";
    const Case cases[] = {
        {"a plain win", {bet100, Point(1, {20, 0}, {3, 0}, {100, 0}, 18)}, 200, 0, 0, 1100},
        {"a blackjack", {bet100, Point(1, {101, 0}, {4, 0}, {999, 0}, 18)}, 250, 0, 0, 1150},
        {"a blackjack, caste 3",
         {bet100, Point(1, {101, 0}, {4, 0}, {0, 0}, 18)},
         300,
         0,
         0,
         1200,
         3},
        {"a push", {bet100, Point(1, {18, 0}, {0, 0}, {100, 0}, 18)}, 100, 0, 0, 1000},
        {"a loss", {bet100, Point(1, {17, 0}, {0, 0}, {100, 0}, 18)}, 0, 0, 0, 900},
        {"a banker's bust", {bet100, Point(1, {15, 0}, {3, 0}, {100, 0}, 0)}, 200, 0, 0, 1100},
        {"a double that wins",
         {bet100, "218 1 0 26 0 305 0 200", Point(1, {21, 0}, {3, 0}, {200, 0}, 18)},
         400,
         0,
         0,
         1200},
        {"a split, a win and a loss",
         {bet100, "214 1 0 0 0 308 0", Point(1, {20, 15}, {3, 0}, {100, 100}, 18)},
         200,
         0,
         0,
         1000},
        {"a surrender",
         {bet100, "220 1 0 0 0", Point(1, {0, 0}, {0, 0}, {0, 0}, 18)},
         50,
         0,
         0,
         950},
        {"insurance against a banker's blackjack",
         {bet100, "232 1 229 1 50", "244 4 0 50 300 1", Point(1, {20, 0}, {0, 0}, {100, 0}, 101)},
         0,
         0,
         150,
         1000},
        {"even money", {bet100, "232 1 230 1 200"}, 0, 0, 200, 1100},
        {"a classic instant win", {bet100, "224 1 0 2 600"}, 600, 0, 0, 1500},
        {"a sub-classic instant win", {bet100, "225 1 0 3 500"}, 500, 0, 0, 1400},
        {"an instant win whose chips book nothing", {bet100, "222 1 0 6 300"}, 0, 0, 0, 900},
        {"no bets placed", {"240 10001 1 100", "243 0 0 0 0 0"}, 0, 0, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Round round(false);
        round.book.m_Payout.SetSeatOptions(0, c.option, 0, 0);
        for (const std::string& m : c.messages)
            round.Take(m);
        EXPECT_EQ(round.book.m_Payout.Payout(1, 0), c.payout0);
        EXPECT_EQ(round.book.m_Payout.Payout(1, 1), c.payout1);
        EXPECT_EQ(round.book.m_Payout.InsurancePayout(1), c.insurancePayout);
        EXPECT_EQ(round.book.m_SeatToMoneyIO[1], c.atTable);
        EXPECT_EQ(round.book.ShownMoney(1), c.atTable);
        // The round's end writes the money back and the book starts afresh.
        round.Take("246");
        EXPECT_EQ(round.RecordMoney(10001), c.atTable);
        EXPECT_EQ(round.book.m_SeatToMoneyIO[1], 0);
        EXPECT_EQ(round.book.m_Payout.Bet(1, 0), 0);
    }
}

TEST(MoneyBook, BetsReachTheSeatTableAndTheBook) {
    Round round(false);
    round.Take("240 10001 1 300");
    round.Take("240 1002 2 -5");  // a negative bet books nothing
    EXPECT_TRUE(round.seats.HasBet(1));
    EXPECT_FALSE(round.seats.HasBet(2));
    EXPECT_EQ(round.book.m_Payout.Bet(1, 0), 300);
    EXPECT_EQ(round.book.m_Payout.Bet(2, 0), 0);
    EXPECT_EQ(round.book.m_SeatToMoneyIO[1], 700);
    EXPECT_EQ(round.book.m_SeatToMoneyIO[2], 500);
    // The server's finish names every seat's bet; without bets it clears the book only.
    round.Take("243 1 0 100 200 0");
    EXPECT_EQ(round.book.m_Payout.Bet(1, 0), 100);
    EXPECT_EQ(round.book.m_SeatToMoneyIO[2], 300);
    round.Take("243 0 0 0 0 0");
    EXPECT_EQ(round.book.m_Payout.Bet(1, 0), 0);
    EXPECT_TRUE(round.seats.HasBet(1));
    EXPECT_EQ(round.book.m_SeatToMoneyIO[1], 1000);
}

TEST(MoneyBook, AOnePlayerTableKeepsItsFourBoxesOnSeatTwo) {
    Round round(true);
    round.Take("243 1 100 200 0 300");
    EXPECT_EQ(round.book.m_SeatToMoneyIO[2], 400);
    round.Take(Point(0, {20, 0}, {3, 0}, {100, 0}, 18));  // box 0 wins
    round.Take(Point(3, {17, 0}, {0, 0}, {300, 0}, 18));  // box 3 loses
    EXPECT_EQ(round.book.m_SeatToMoneyIO[2], 600);
    round.Take("246");
    EXPECT_EQ(round.RecordMoney(10001), 600);

    // Without seat 2's player nothing is written and nothing cleared.
    Round empty(true);
    empty.seats = SeatCtrl{};
    empty.Take("243 1 100 0 0 0");
    empty.book.m_SeatToJP[0] = 50;
    empty.Take("246");
    EXPECT_EQ(empty.book.m_Payout.Bet(0, 0), 100);
    EXPECT_EQ(empty.book.m_SeatToJP[0], 50);
}

TEST(MoneyBook, AJackpotCountsIntoItsBoxAndIsWrittenBackOnce) {
    Round round(false);
    round.Take("243 1 0 100 0 0");
    round.book.HoldJackpot(1, 5000);
    EXPECT_EQ(round.book.ShownMoney(1), 900);  // still to roll
    EXPECT_TRUE(round.book.BookUnrolledJackpot());
    EXPECT_FALSE(round.book.BookUnrolledJackpot());
    EXPECT_EQ(round.book.ShownMoney(1), 5900);
    round.Take("246");
    EXPECT_EQ(round.RecordMoney(10001), 5900);
    // A win for a box outside the table, or of nothing, books nothing.
    for (int box : {-1, 4}) {
        round.book.HoldJackpot(box, 100);
        EXPECT_FALSE(round.book.BookUnrolledJackpot()) << box;
    }
    round.book.HoldJackpot(1, -3);
    EXPECT_FALSE(round.book.BookUnrolledJackpot());
    // A roll's counting shows at once.
    round.Take("243 0 0 0 0 0");
    round.book.CountJackpot(2, 700);
    round.book.CountJackpot(7, 700);
    EXPECT_EQ(round.book.ShownMoney(2), 1200);
}

TEST(MoneyBook, PayoutsOnTheirWayAreBookedOnceWhateverComesFirst) {
    const struct {
        const char* name;
        int kind;
        bool lands;   // the chips arrive before the round's end
        bool booked;  // the round's end books it
        int payout0, insurancePayout;
    } cases[] = {
        {"even money that lands", MSG_EVENMONEY, true, false, 0, 200},
        {"even money cut short", MSG_EVENMONEY, false, true, 0, 200},
        {"an instant win cut short", MSG_INSTANTWIN_BJ_BEGIN, false, true, 250, 0},
        {"an insurance payout cut short", MSG_INSURANCE_PAYOUT, false, true, 0, 0},
        {"chips of a kind that books nothing", 2, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Round round(false);
        round.Take("243 1 0 100 0 0");
        round.book.StartPayout(1, 0, c.kind);
        EXPECT_TRUE(round.book.IsPayoutOnTheWay(1, c.kind));
        if (c.lands) {
            round.book.BookPayout(1, 0, c.kind);
            round.book.PayoutLanded(1, 0, c.kind);
        }
        EXPECT_EQ(round.book.BookPayoutsOnTheWay(), c.booked);
        EXPECT_FALSE(round.book.BookPayoutsOnTheWay());
        EXPECT_FALSE(round.book.IsPayoutOnTheWay(1, c.kind));
        EXPECT_EQ(round.book.m_Payout.Payout(1, 0), c.payout0);
        EXPECT_EQ(round.book.m_Payout.InsurancePayout(1), c.insurancePayout);
    }
    // A seat or group outside the table has nothing on its way.
    MoneyBook book;
    book.StartPayout(4, 0, MSG_EVENMONEY);
    book.StartPayout(1, 2, MSG_EVENMONEY);
    EXPECT_FALSE(book.IsPayoutOnTheWay(4, MSG_EVENMONEY));
    EXPECT_FALSE(book.IsPayoutOnTheWay(1, MSG_EVENMONEY));
}

TEST(ScoreBoard, MarksPendingHandsAndPlayersWithoutRecords) {
    Round round(false);
    round.Take("243 1 0 100 200 0");
    ScPoint point = Read<ScPoint>("247 0 0 20 15 22 0 0 0 18 0 0 3 0 0 0 0 0 0 0 100 100 0 0 0 0");
    round.score.TakePoint(point, round.seats, round.players.Seated(round.seats),
                          round.book.m_Payout);
    EXPECT_EQ(round.score.m_ScoreMark[1][0], MARK_WIN);
    EXPECT_EQ(round.score.m_ScoreMark[1][1], MARK_LOSE);
    EXPECT_EQ(round.score.m_ScoreMark[2][0], MARK_NONE);  // bust
    EXPECT_EQ(round.score.m_WinLosePending[1], (std::array<bool, 2>{true, true}));
    EXPECT_EQ(round.score.m_WinLosePending[2], (std::array<bool, 2>{false, false}));
    // The hands the display did not reach are booked at the end, once.
    EXPECT_TRUE(round.score.BookPendingHands(round.book.m_Payout));
    EXPECT_FALSE(round.score.BookPendingHands(round.book.m_Payout));
    EXPECT_EQ(round.book.m_Payout.Payout(1, 0), 200);

    // Bob's record never came: his seat leaves the book and nothing of his is booked.
    Round missing(false);
    missing.Sit(2, 1002, 500, false);
    missing.Take("243 1 0 100 200 0");
    missing.Take(Point(2, {20, 0}, {3, 0}, {200, 0}, 18));
    EXPECT_EQ(missing.book.m_Payout.Bet(2, 0), 0);
    EXPECT_EQ(missing.book.m_Payout.Payout(2, 0), 0);
    EXPECT_EQ(missing.book.m_Payout.Bet(1, 0), 100);
    // The walk stops at a seated seat whose player the table does not know.
    Round unknown(false);
    unknown.Sit(2, 1002, 500, false);
    unknown.seats.SeatedPlayerID[0] = 4242;
    unknown.seats.bSeated[0] = 1;
    unknown.Take("243 1 0 100 200 0");
    unknown.Take(Point(2, {20, 0}, {3, 0}, {200, 0}, 18));
    EXPECT_EQ(unknown.book.m_Payout.Payout(2, 0), 400);
}

TEST(ScoreBoard, AScoredHandCarriesWhatItWins) {
    const struct {
        int total, kind, amount, option;
        int carried, payout;
    } cases[] = {
        {20, 3, 100, 0, 100, 200},                          // a win carries the server's amount
        {101, 4, 999, 0, 150, 250},                         // a blackjack carries what it won
        {101, 4, 0, 3, 200, 300},   {20, 7, 100, 0, 0, 0},  // another win kind pays nothing
        {18, 0, 100, 0, 100, 100},                          // a push: its stack settles
        {17, 0, 100, 0, 100, 0},                            // a loss: its stack goes to the banker
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total * 100 + c.kind);
        Round round(false);
        round.book.m_Payout.SetSeatOptions(0, c.option, 0, 0);
        round.Take("243 1 0 100 0 0");
        round.score.TakePoint(Read<ScPoint>(Point(1, {c.total, 0}, {c.kind, 0}, {c.amount, 0}, 18)),
                              round.seats, round.players.Seated(round.seats), round.book.m_Payout);
        EXPECT_EQ(round.score.BookWinLoseHand(1, 0, round.book.m_Payout), c.carried);
        EXPECT_EQ(round.book.m_Payout.Payout(1, 0), c.payout);
        EXPECT_FALSE(round.score.m_WinLosePending[1][0]);
    }
}

TEST(RoundState, TurnsCardsAndThePool) {
    RoundState round;
    round.m_Hands[1].group[0] = {1, 2};
    round.BeginTurn(1, 1, Read<ScNextAction>("207 1 1 15 20 1 0").cards);
    EXPECT_EQ(round.m_ServerPhase, PHASE_PLAYING);
    EXPECT_EQ(round.m_CurrSeat, 1);
    EXPECT_EQ(round.m_CurrGroup, 1);
    EXPECT_TRUE(round.m_Hands[1].group[0].empty());  // a turn without cards clears the hand
    round.BeginTurn(1, 0, Read<ScNextAction>("207 1 0 15 20 1 1 2 8 24 0 0 0").cards);
    EXPECT_EQ(round.m_Hands[1].group[0], (CardGroup{8, 24}));
    round.BeginTurn(9, 0, SeatCardList{});
    EXPECT_EQ(round.m_CurrSeat, 9);

    for (int i = 0; i < 20; ++i)
        round.AddCard(1, 1, 5);
    EXPECT_EQ(round.m_Hands[1].group[1].size(), kMaxHandCards);
    round.AddCard(5, 0, 5);
    round.AddCard(1, 4, 5);
    round.m_Hands[kBankerSeat].group[0] = {49, kFaceDownCard};
    round.RevealBankerCard(43);
    EXPECT_EQ(round.m_Hands[kBankerSeat].group[0], (CardGroup{49, 43}));

    round.m_JackpotPool = 1200000;
    round.LowerJackpotPool(5000);
    EXPECT_EQ(round.m_JackpotPool, 1195000);
    round.LowerJackpotPool(900000);
    EXPECT_EQ(round.m_JackpotPool, 1000000);
}

TEST(RoundState, AJackpotWinCountsForItsSeatedBettingWinner) {
    const std::string win = "154 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 4 0 300 1 5000 ";
    const struct {
        const char* name;
        std::string deal;
        bool jackpotTable, onePlayer, counts;
    } cases[] = {
        {"the winner at its seat", win + "10001 1", true, false, true},
        {"not a jackpot table", win + "10001 1", false, false, false},
        {"another player's freeid", win + "1002 1", true, false, false},
        {"a seat without a bet", win + "10001 2", true, false, false},
        {"a one-player table's box", win + "10001 1", true, true, true},
        {"no win", "154 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 4 0 300 0 5000 10001 1", true,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeatCtrl seats;
        const int seat = c.onePlayer ? 2 : 1;
        seats.bSeated[seat] = 1;
        seats.SeatedPlayerID[seat] = 10001;
        seats.SetBet(1, 100);
        ServerInfo room;
        room.jackpotOn = c.jackpotTable;
        room.tableSize = c.onePlayer ? 1 : 4;
        EXPECT_EQ(JackpotWinCounts(Read<ScDealCard>(c.deal), seats, room), c.counts);
    }
}

}  // namespace
