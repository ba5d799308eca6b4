// The round's book without a frame: each server message is cut and read by its parser, then given
// to the book's call for it, the call the frame's handler makes; between messages, what the
// frame's animations report (chips that arrive, a card that lands, a hand the win/lose display
// reaches) goes to the book's calls for them. The money at the table is read as the panels show
// it, and the players' records after the round's end.
#include "RoundBook.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MessageIds.h"
#include "ServerMessages.h"
#include "read_message.h"
#include "round_book_testing.h"

namespace {

int IdOf(const std::string& text) {
    return std::stoi(text.substr(0, text.find(' ')));
}

// Something that happens to the round, as the book hears of it.
using Event = std::function<void(RoundBook&)>;

// A server message given to the book's call for it.
template <typename C, typename Result, typename Sc>
Event Msg(Result (C::*take)(const Sc&), const std::string& text) {
    return [take, text](RoundBook& book) { (book.*take)(Read<Sc>(text)); };
}

// SC_DEALCARD; rolls: a jackpot display will roll a jackpot win.
Event Deal(const std::string& text, bool rolls = true) {
    return [text, rolls](RoundBook& book) { book.TakeDealCard(Read<ScDealCard>(text), rolls); };
}

// The banker's chips of a payout (its chip message kind) arrive at a hand.
Event ChipsArrive(int seat, int group, int kind) {
    return [=](RoundBook& book) { book.LandPayout(seat, group, kind); };
}

// An instant win whose chips have arrived: its kind of message chooses what they pay.
Event InstantWin(const std::string& text) {
    return [text](RoundBook& book) {
        const auto w = Read<ScInstantWin>(text);
        book.LandPayout(w.seat, w.group, InstantWinChipMessage(IdOf(text), w.kind));
    };
}

// The card of a hand's place `cards` lands (no chips move: its money shows at once).
Event CardLands(int seat, int group, int cards) {
    return [=](RoundBook& book) {
        book.PaySpecialHand(seat, group, book.Round().SpecialHand(seat, group, cards), false);
    };
}

// The win/lose display reaches a hand, at a table without chips to move.
Event Display(int seat, int group) {
    return [=](RoundBook& book) { book.SettleHand(seat, group, false); };
}

// The banker's chips of a payout start for a hand.
Event ChipsStart(int seat, int group, int kind) {
    return [=](RoundBook& book) { book.PayoutStarted(seat, group, kind); };
}

const Event kStartGame = [](RoundBook& book) { book.TakeStartGame(); };
const Event kWaitJoin = [](RoundBook& book) { book.TakeWaitJoin(); };
const Event kBettingStart = [](RoundBook& book) { book.TakeBettingStart(); };

// SC_POINT for one seat: its two hands' totals, kinds and amounts, and the banker's total.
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

// SC_POINT for every seat: the hands' totals, kinds and amounts by seat, and the banker's total.
using PerHand = std::array<std::array<int, 2>, 4>;
std::string Points(const PerHand& total, const PerHand& kind, const PerHand& amount, int banker) {
    std::string text = "247";
    for (const auto& seat : total)
        text += " " + std::to_string(seat[0]) + " " + std::to_string(seat[1]);
    text += " " + std::to_string(banker);
    for (const PerHand* hands : {&kind, &amount})
        for (const auto& seat : *hands)
            text += " " + std::to_string(seat[0]) + " " + std::to_string(seat[1]);
    return text;
}

// SC_DEALCARD of a four-player table: seat 1's first hand as a count and its cards (and seat
// 2's), the banker's ace and hidden card, and a jackpot win (or none).
std::string DealOf(const std::string& seat1, const std::string& jackpot = "0 0 0 0",
                   const std::string& seat2 = "0") {
    return "154 0 0 0 0 0 1 " + seat1 + " 0 0 0 2 " + seat2 + " 0 0 0 3 0 0 0 0 4 2 49 -1 308 " +
           jackpot;
}

std::string Fields(int id, std::initializer_list<int> fields) {
    std::string text = std::to_string(id);
    for (int f : fields)
        text += " " + std::to_string(f);
    return text;
}

// SC_BETTING_BET: a player's bet on a seat.
std::string BettingBet(int freeid, int seat, int bet) {
    return Fields(SC_BETTING_BET, {freeid, seat, bet});
}

// SC_BETTING_FINISH with the four seats' bets (all 0: none placed).
std::string BettingFinish(std::array<int, 4> bets) {
    const bool placed = bets != std::array<int, 4>{};
    return Fields(SC_BETTING_FINISH, {placed ? 1 : 0, bets[0], bets[1], bets[2], bets[3]});
}

std::string ServerPhase(int phase) {
    return Fields(SC_SERVER_PHASE, {phase});
}

// SC_CURRENTMONEY: each seat's kept value and change.
std::string CurrentMoney(std::array<int, 4> value, std::array<int, 4> change) {
    return Fields(SC_CURRENTMONEY, {value[0], change[0], value[1], change[1], value[2], change[2],
                                    value[3], change[3]});
}

// A card dealt to a hand (SC_HIT, or SC_HIT_STAND that closes it), the shoe then holding shoe;
// special: what the banker pays at once for the special hand it makes.
std::string Hit(int seat, int group, int card, int shoe, int special = 0, int id = SC_HIT) {
    return Fields(id, {seat, group, card, 0, shoe, special, 0});
}

// SC_HIT_SPLIT: a card to each of a seat's split hands.
std::string HitSplit(int seat, int card0, int card1, int shoe) {
    return Fields(SC_HIT_SPLIT, {seat, 0, card0, card1, 0, shoe});
}

// SC_SPLIT of a seat's first hand.
std::string Split(int seat, int shoe = 307) {
    return Fields(SC_SPLIT, {seat, 0, 0, 0, shoe, 0});
}

// SC_DOUBLE: a hand's doubled bet and its one card.
std::string Double(int seat, int group, int card, int shoe, int doubled) {
    return Fields(SC_DOUBLE, {seat, group, card, 0, shoe, 0, doubled});
}

std::string Surrender(int seat) {
    return Fields(SC_SURRENDER, {seat, 0, 0, 0});
}

// SC_INSUR_ANIMA: insurance taken (a stake) or declined, and even money taken.
std::string Insured(int seat, int stake) {
    return Fields(SC_INSUR_ANIMA, {1, CS_INSURANCE_REPLY, seat, stake});
}
std::string InsuranceDeclined(int seat) {
    return Fields(SC_INSUR_ANIMA, {0, CS_INSURANCE_REPLY, seat, 0});
}
std::string EvenMoney(int seat, int amount) {
    return Fields(SC_INSUR_ANIMA, {1, INSUR_ANIMA_EVENMONEY, seat, amount});
}

// SC_BANKER_ACTION: the banker's card (turned or hit), and his blackjack paying a seat's
// insurance stake back.
std::string BankerCard(int subCode, int card, int shoe) {
    return Fields(SC_BANKER_ACTION, {subCode, 0, card, shoe});
}
std::string BankerPaysInsurance(int seat, int stake) {
    return Fields(SC_BANKER_ACTION, {BANKER_ACTION_INSUR, 0, stake, 300, seat});
}

// An instant win of a seat's first hand (SC_INSTANTWIN, SC_INSTANTWIN_BEGIN, ..._BEGIN_S): its
// kind and the amount its chips carry.
std::string InstantWinOf(int id, int seat, int kind, int amount) {
    return Fields(id, {seat, 0, kind, amount});
}

// SC_RESERVE about a player's seat.
std::string Reserve(int kind, int freeid, int seat, int state = 1, int allowed = 1) {
    return Fields(SC_RESERVE, {kind, freeid, seat, state, allowed});
}

// SC_PLAYINFO: the shoe, seats 0's and 1's first hands, or the money book (each seat's first
// bet), in a phase.
std::string PlayInfoShoe(int phase, int cards) {
    return Fields(SC_PLAYINFO, {PLAYINFO_SHOENUM, phase, cards, 0});
}
std::string PlayInfoHands(int phase, const std::string& seat0, const std::string& seat1) {
    return Fields(SC_PLAYINFO, {PLAYINFO_DEALCARDS, phase}) + " " + seat0 + " 0 " + seat1 +
           " 0 0 0 0 0 0 0 1 10";
}
std::string PlayInfoBets(int phase, std::array<int, 4> bets) {
    std::string text = Fields(SC_PLAYINFO, {PLAYINFO_MONEYIO, phase});
    for (int bet : bets)
        text += " " + std::to_string(bet) + " 0 0 0 0 0 0 0";
    return text;
}

// The turn messages of a seat's hand: SC_NEXTACTION, SC_NEXTACTION_AGAIN, SC_NEXTACTION_INSUR.
std::string NextAction(int seat) {
    return Fields(SC_NEXTACTION, {seat, 1, 15, 20, 1, 0});
}
std::string NextActionAgain(int seat) {
    return Fields(SC_NEXTACTION_AGAIN, {0, 0, seat, 0, 15, 20});
}
std::string NextActionInsur(int seat) {
    return Fields(SC_NEXTACTION_INSUR, {seat, 32});
}

// A table of four seats, or one (the member's at seat 2), and its round's book. The member
// (10001, 1000) sits at seat 1 of a four-player table next to Bob (1002, 500) at seat 2.
struct Table {
    explicit Table(bool onePlayer = false, int caste = 0) {
        room.tableSize = onePlayer ? 1 : 4;
        players.m_MyFreeID = 10001;
        Sit(onePlayer ? 2 : 1, 10001, 1000, caste);
        if (!onePlayer) Sit(2, 1002, 500);
    }
    void Sit(int seat, int freeid, int money, int caste = 0, bool recordCame = true) {
        seats.bSeated[seat] = 1;
        seats.SeatedPlayerID[seat] = freeid;
        PlayerRecord& r = players.m_FreeIDToDB[freeid] = PlayerRecord{};
        r.SetMoney(money);
        r.keyValue[USERRECORD_CASTE] = caste;
        if (recordCame) r.recordReceived.on();
    }
    void Run(const std::vector<Event>& events) {
        for (const Event& e : events)
            e(book);
    }
    int RecordMoney(int freeid) { return players.m_FreeIDToDB[freeid].Money(); }

    TablePlayers players;
    SeatCtrl seats;
    ServerInfo room;
    RoundBook book{players, seats, room};
};

// The money the book's calls moved for the panels since they last took it; -1 for every seat
// when none moved.
std::array<int, 4> ToShow(RoundBook& book) {
    return book.TakeMoneyToShow().value_or(std::array<int, 4>{-1, -1, -1, -1});
}

// Whether what happens moves money for the panels.
bool MovesMoney(RoundBook& book, const std::function<void()>& happens) {
    book.TakeMoneyToShow();
    happens();
    return book.TakeMoneyToShow().has_value();
}

// Whole rounds of the member at seat 1 with a bet of 100: where the payout rules leave the
// book, the money at the table, and the record once the round has ended.
TEST(RoundBook, EachKindOfRoundEndsWhereThePayoutRulesPutIt) {
    const Event bet100 = Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 100, 0, 0}));
    auto point = [](std::array<int, 2> total, std::array<int, 2> kind, std::array<int, 2> amount,
                    int banker = 18) {
        return Msg(&RoundBook::TakePoint, Point(1, total, kind, amount, banker));
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        int payout0, payout1, insurancePayout;
        int atTable;  // the member's money at the table after the last event
        int caste = 0;
    };
    // clang-format off
    const Case cases[] = {
        {"a plain win", {bet100, point({20, 0}, {3, 0}, {100, 0}), Display(1, 0)}, 200, 0, 0, 1100},
        {"a blackjack", {bet100, point({101, 0}, {4, 0}, {999, 0}), Display(1, 0)}, 250, 0, 0, 1150},
        {"a blackjack, caste 3", {bet100, point({101, 0}, {4, 0}, {0, 0}), Display(1, 0)}, 300, 0, 0, 1200, 3},
        {"a push", {bet100, point({18, 0}, {0, 0}, {100, 0}), Display(1, 0)}, 100, 0, 0, 1000},
        {"a loss", {bet100, point({17, 0}, {0, 0}, {100, 0}), Display(1, 0)}, 0, 0, 0, 900},
        {"a banker's bust", {bet100, point({15, 0}, {3, 0}, {100, 0}, 0), Display(1, 0)}, 200, 0, 0, 1100},
        {"a double that wins", {bet100, Msg(&RoundBook::TakeDouble, Double(1, 0, 26, 305, 200)), point({21, 0}, {3, 0}, {200, 0}), Display(1, 0)}, 400, 0, 0, 1200},
        {"a split, a win and a loss", {bet100, Msg(&RoundBook::TakeSplit, Split(1, 308)), point({20, 15}, {3, 0}, {100, 100}), Display(1, 0), Display(1, 1)}, 200, 0, 0, 1000},
        {"a surrender", {bet100, Msg(&RoundBook::TakeSurrender, Surrender(1))}, 50, 0, 0, 950},
        {"insurance against a banker's blackjack", {bet100, Msg(&RoundBook::TakeInsurAnima, Insured(1, 50)), Msg(&RoundBook::TakeBankerAction, BankerPaysInsurance(1, 50)), ChipsArrive(1, 0, MSG_INSURANCE_PAYOUT), point({20, 0}, {0, 0}, {100, 0}, 101), Display(1, 0)}, 0, 0, 150, 1000},
        {"insurance declined", {bet100, Msg(&RoundBook::TakeInsurAnima, InsuranceDeclined(1))}, 0, 0, 0, 900},
        {"even money", {bet100, Msg(&RoundBook::TakeInsurAnima, EvenMoney(1, 200)), ChipsArrive(1, 0, MSG_EVENMONEY)}, 0, 0, 200, 1100},
        {"a blackjack paid before the turns", {bet100, InstantWin(InstantWinOf(SC_INSTANTWIN, 1, 3, 150))}, 250, 0, 0, 1150},
        {"a classic instant win", {bet100, InstantWin(InstantWinOf(SC_INSTANTWIN_BEGIN, 1, 2, 600))}, 600, 0, 0, 1500},
        {"a classic instant win, caste 3", {bet100, InstantWin(InstantWinOf(SC_INSTANTWIN, 1, 2, 850))}, 850, 0, 0, 1750, 3},
        {"a sub-classic instant win", {bet100, InstantWin(InstantWinOf(SC_INSTANTWIN_BEGIN_S, 1, 3, 500))}, 500, 0, 0, 1400},
        {"a sub-classic instant win, caste 3", {bet100, InstantWin(InstantWinOf(SC_INSTANTWIN_BEGIN, 1, 3, 700))}, 700, 0, 0, 1600, 3},
        {"an instant win whose chips book nothing", {bet100, InstantWin(InstantWinOf(SC_INSTANTWIN, 1, 6, 300))}, 0, 0, 0, 900},
        {"three sevens", {bet100, Deal(DealOf("2 7 23")), Msg(&RoundBook::TakeHit, Hit(1, 0, 39, 305, 300)), CardLands(1, 0, 3)}, 400, 0, 0, 1300},
        {"three sevens, caste 3", {bet100, Deal(DealOf("2 7 23")), Msg(&RoundBook::TakeHit, Hit(1, 0, 39, 305, 450)), CardLands(1, 0, 3)}, 550, 0, 0, 1450, 3},
        {"five cards", {bet100, Deal(DealOf("2 2 3")), Msg(&RoundBook::TakeHit, Hit(1, 0, 4, 305)), CardLands(1, 0, 3), Msg(&RoundBook::TakeHit, Hit(1, 0, 5, 304)), CardLands(1, 0, 4), Msg(&RoundBook::TakeHit, Hit(1, 0, 6, 303, 100, SC_HIT_STAND)), CardLands(1, 0, 5)}, 200, 0, 0, 1100},
        {"five cards, caste 3", {bet100, Deal(DealOf("2 2 3")), Msg(&RoundBook::TakeHit, Hit(1, 0, 4, 305)), Msg(&RoundBook::TakeHit, Hit(1, 0, 5, 304)), Msg(&RoundBook::TakeHit, Hit(1, 0, 6, 303, 150)), CardLands(1, 0, 5)}, 250, 0, 0, 1150, 3},
        {"five cards of 22", {bet100, Deal(DealOf("5 2 3 4 3 10")), CardLands(1, 0, 5)}, 0, 0, 0, 900},
        {"no bets placed", {Msg(&RoundBook::TakeBettingBet, BettingBet(10001, 1, 100)), Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 0, 0, 0}))}, 0, 0, 0, 1000},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table table(false, c.caste);
        table.Run({kStartGame, kBettingStart});
        table.Run(c.events);
        const PayoutTable& book = table.book.Money().m_Payout;
        EXPECT_EQ(book.Payout(1, 0), c.payout0);
        EXPECT_EQ(book.Payout(1, 1), c.payout1);
        EXPECT_EQ(book.InsurancePayout(1), c.insurancePayout);
        EXPECT_EQ(table.book.Money().m_SeatToMoneyIO[1], c.atTable);
        EXPECT_EQ(table.book.Money().ShownMoney(1), c.atTable);
        // The round's end writes the money back and the book starts afresh.
        table.book.TakeMoneyToShow();
        table.book.TakeWaitJoin();
        EXPECT_EQ(ToShow(table.book)[1], c.atTable);
        EXPECT_EQ(table.RecordMoney(10001), c.atTable);
        EXPECT_EQ(table.RecordMoney(1002), 500);
        EXPECT_EQ(table.book.Money().m_SeatToMoneyIO[1], 0);
        EXPECT_EQ(book.Bet(1, 0), 0);
        EXPECT_EQ(book.Payout(1, 0), 0);
        EXPECT_EQ(table.book.Round().m_ServerPhase, PHASE_WAITJOIN);
        EXPECT_TRUE(table.book.Round().m_Hands[1].group[0].empty());
    }
}

TEST(RoundBook, BetsReachTheSeatTableAndTheBook) {
    Table table;
    RoundBook& book = table.book;
    book.TakeBettingBet(Read<ScBettingBet>(BettingBet(10001, 1, 300)));  // the member's
    EXPECT_EQ(book.Money().m_LaidBet[1], 300);
    EXPECT_TRUE(book.TableFlags().IsTrue(FLAG_INROUND));
    book.TakeBettingBet(Read<ScBettingBet>(BettingBet(1002, 2, -5)));  // books nothing
    EXPECT_EQ(book.Money().m_LaidBet[2], 0);
    EXPECT_TRUE(table.seats.HasBet(1));
    EXPECT_FALSE(table.seats.HasBet(2));
    EXPECT_EQ(book.Money().m_Payout.Bet(1, 0), 300);
    EXPECT_EQ(book.Money().m_Payout.Bet(2, 0), 0);
    EXPECT_EQ(book.Money().m_SeatToMoneyIO[1], 700);
    EXPECT_EQ(book.Money().m_SeatToMoneyIO[2], 500);
    // The server's finish names every seat's bet; without bets it clears the book only.
    book.TakeBettingFinish(Read<ScBettingFinish>(BettingFinish({0, 100, 200, 0})));
    EXPECT_EQ(book.Money().m_Payout.Bet(1, 0), 100);
    EXPECT_EQ(book.Money().m_SeatToMoneyIO[2], 300);
    book.TakeBettingFinish(Read<ScBettingFinish>(BettingFinish({0, 0, 0, 0})));
    EXPECT_EQ(book.Money().m_Payout.Bet(1, 0), 0);
    EXPECT_TRUE(table.seats.HasBet(1));
    EXPECT_EQ(book.Money().m_SeatToMoneyIO[1], 1000);
    // The betting time opens an empty book; the waiting phase clears the seat table's bets.
    book.TakeBettingFinish(Read<ScBettingFinish>(BettingFinish({0, 100, 200, 0})));
    book.TakeBettingStart();
    EXPECT_EQ(book.Money().m_Payout.Bet(2, 0), 0);
    EXPECT_TRUE(table.seats.HasBet(2));
    book.TakeServerPhase(Read<ScServerPhase>(ServerPhase(PHASE_WAITJOIN)));
    EXPECT_FALSE(table.seats.AnyBet());
}

// The member is in the round from its own bet until the scores, unless the betting time ends
// without bets: then closing the table asks nothing.
TEST(RoundBook, TheMemberIsInTheRoundFromItsBetToTheScores) {
    const struct {
        const char* name;
        std::vector<Event> events;
        bool inRound;
        // clang-format off
    } cases[] = {
        {"the member's bet", {Msg(&RoundBook::TakeBettingBet, BettingBet(10001, 1, 100))}, true},
        {"another player's bet", {Msg(&RoundBook::TakeBettingBet, BettingBet(1002, 2, 100))}, false},
        {"a betting time without bets", {Msg(&RoundBook::TakeBettingBet, BettingBet(10001, 1, 100)), Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 0, 0, 0}))}, false},
        {"a betting time with bets", {Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 0, 100, 0}))}, true},
        {"the scores", {Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 100, 0, 0})), Msg(&RoundBook::TakePoint, Point(1, {20, 0}, {3, 0}, {100, 0}, 18))}, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table table;
        table.Run(c.events);
        EXPECT_EQ(table.book.Round().m_FlagCtrl.IsTrue(FLAG_INROUND), c.inRound);
    }
}

TEST(RoundBook, AOnePlayerTableKeepsItsFourBoxesOnSeatTwo) {
    Table table(true);
    table.Run({Msg(&RoundBook::TakeBettingFinish, BettingFinish({100, 200, 0, 300}))});
    EXPECT_EQ(table.book.Money().m_SeatToMoneyIO[2], 400);
    table.Run({Msg(&RoundBook::TakePoint, Point(0, {20, 0}, {3, 0}, {100, 0}, 18)),
               Display(0, 0),  // box 0 wins
               Msg(&RoundBook::TakePoint, Point(3, {17, 0}, {0, 0}, {300, 0}, 18)),
               Display(3, 0)});  // box 3 loses
    EXPECT_EQ(table.book.Money().m_SeatToMoneyIO[2], 600);
    table.book.TakeWaitJoin();
    EXPECT_EQ(ToShow(table.book)[2], 600);
    EXPECT_EQ(table.RecordMoney(10001), 600);

    // Without seat 2's player nothing is written and the round's jackpots stay; the book
    // starts afresh all the same.
    Table empty(true);
    empty.seats = SeatCtrl{};
    empty.Run({Msg(&RoundBook::TakeBettingFinish, BettingFinish({100, 0, 0, 0}))});
    RoundBookTesting::Money(empty.book).m_SeatToJP[0] = 50;
    empty.book.TakeWaitJoin();
    EXPECT_EQ(empty.RecordMoney(10001), 1000);
    EXPECT_EQ(empty.book.Money().m_SeatToJP[0], 50);
    EXPECT_EQ(empty.book.Money().m_Payout.Bet(0, 0), 0);
}

// A caste is its player's: each seat plays with the caste of who sits there, and every box of a
// one-player table with the member's (a caste-3 blackjack pays three times its bet).
TEST(RoundBook, EverySeatPlaysWithTheCasteOfWhoPlaysIt) {
    const struct {
        bool onePlayer;
        int caste;
        std::array<int, 4> options;
        int blackjack;  // what a blackjack on 100 pays on each bet box
    } cases[] = {
        {false, 3, {0, 3, 0, 0}, 0},
        {true, 3, {3, 3, 3, 3}, 300},
        {true, 2, {2, 2, 2, 2}, 250},
        {true, 0, {0, 0, 0, 0}, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onePlayer * 10 + c.caste);
        Table table(c.onePlayer, c.caste);
        table.Run({kStartGame});
        for (int seat = 0; seat < 4; ++seat)
            EXPECT_EQ(table.book.Money().m_Payout.SeatOption(seat), c.options[seat]) << seat;
        if (!c.onePlayer) continue;
        table.Run({Msg(&RoundBook::TakeBettingFinish, BettingFinish({100, 100, 100, 100})),
                   Msg(&RoundBook::TakePoint, Points({{{101, 0}, {101, 0}, {101, 0}, {101, 0}}},
                                                     {{{4, 0}, {4, 0}, {4, 0}, {4, 0}}}, {}, 18))});
        for (int box = 0; box < 4; ++box) {
            table.Run({Display(box, 0)});
            EXPECT_EQ(table.book.Money().m_Payout.Payout(box, 0), c.blackjack) << box;
        }
        EXPECT_EQ(table.book.Money().m_SeatToMoneyIO[2], 1000 - 400 + 4 * c.blackjack);
    }
}

// The member's own bets as the bet dialog lays them: every box of a one-player table, else the
// member's own seat alone. The money at the table of any box of a one-player table is the
// member's.
TEST(RoundBook, TheMembersBetsFromTheBetDialog) {
    const struct {
        bool onePlayer;
        std::array<int, 4> laid, booked;
        bool any;
        std::array<int, 4> money;  // at the table of each seat
    } cases[] = {
        {true, {100, 0, 200, 0}, {100, 0, 200, 0}, true, {700, 700, 700, 700}},
        {true, {0, 0, 0, 0}, {0, 0, 0, 0}, false, {1000, 1000, 1000, 1000}},
        {false, {100, 300, 0, 0}, {0, 300, 0, 0}, true, {0, 700, 500, 0}},
        {false, {100, 0, 0, 0}, {0, 0, 0, 0}, false, {0, 1000, 500, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onePlayer * 10000 + c.laid[0] + c.laid[1]);
        Table table(c.onePlayer);
        for (int seat = 0; seat < 4; ++seat)
            table.book.LayBet(seat, c.laid[seat]);
        EXPECT_EQ(table.book.AnyMemberBet(), c.any);
        for (int seat = 0; seat < 4; ++seat) {
            EXPECT_EQ(table.book.Money().m_Payout.Bet(seat, 0), c.booked[seat]) << seat;
            EXPECT_EQ(table.book.MoneyAtTable(seat), c.money[seat]) << seat;
        }
    }
}

// Three sevens and five cards are paid as their last card lands; the money shows when their
// chips arrive, or at once without chips. The other special hands are paid otherwise.
TEST(RoundBook, ASpecialHandIsPaidAsItsLastCardLands) {
    const struct {
        int special;
        bool chips;
        bool shownNow;
        int payout;
    } cases[] = {
        {SPECIAL_SEVENS, false, true, 400}, {SPECIAL_SEVENS, true, false, 400},
        {SPECIAL_FIVE, false, true, 200},   {SPECIAL_FIVE, true, false, 200},
        {SPECIAL_SPADES, false, false, 0},  {SPECIAL_BLACKJACK, false, false, 0},
        {SPECIAL_JACKPOT, false, false, 0}, {SPECIAL_NONE, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.special * 10 + c.chips);
        Table table;
        table.Run({Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 100, 0, 0}))});
        table.book.TakeMoneyToShow();
        table.book.PaySpecialHand(1, 0, c.special, c.chips);
        EXPECT_EQ(table.book.TakeMoneyToShow().has_value(), c.shownNow);
        EXPECT_EQ(table.book.Money().m_Payout.Payout(1, 0), c.payout);
        EXPECT_EQ(table.book.Money().ShownMoney(1), c.shownNow ? 900 + c.payout : 900);
    }
}

// A round starts from nothing: the last round's money changes, kept values, money at the table,
// jackpots and a jackpot still to roll are gone, and the deal is not done. The member's type
// coming clears what the panels showed of the money, the round's jackpots kept.
TEST(RoundBook, ARoundStartsFromNothing) {
    const struct {
        const char* name;
        Event event;
        bool jackpotsKept;
    } cases[] = {
        {"a round starts", kStartGame, false},
        {"the member's type came", [](RoundBook& book) { book.TakePlayerType(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table table;
        RoundBook& book = table.book;
        table.Run({Msg(&RoundBook::TakeCurrentMoney, CurrentMoney({1, 2, 3, 4}, {50, 60, 70, 80})),
                   Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 100, 0, 0}))});
        RoundBookTesting::Money(book).m_SeatToJP[1] = 300;
        RoundBookTesting::Money(book).HoldJackpot(1, 500);
        RoundBookTesting::Round(book).m_FlagCtrl.On(FLAG_DEALDONE);
        ASSERT_EQ(book.Money().m_SeatToMoneyChange, (std::array<int, 4>{50, 60, 70, 80}));
        ASSERT_EQ(book.Money().m_SeatToMoneyIO[1], 900);
        c.event(book);
        EXPECT_EQ(book.Money().m_SeatToMoneyChange, (std::array<int, 4>{}));
        EXPECT_EQ(book.Money().m_CurrentMoneyValue, (std::array<int, 4>{}));
        EXPECT_EQ(book.Money().m_SeatToMoneyIO[1], 0);
        EXPECT_EQ(book.Money().m_SeatToJP[1], c.jackpotsKept ? 300 : 0);
        EXPECT_EQ(RoundBookTesting::Money(book).BookUnrolledJackpot(), c.jackpotsKept);
        EXPECT_EQ(book.Round().m_FlagCtrl.IsTrue(FLAG_DEALDONE), c.jackpotsKept);
    }
}

// The member's reservation: kinds 1 and 2 (with its state) reserve, the others free. Kind 1
// takes the member's seat out of the round, its bet leaving the book, and in the betting time
// of a one-player table every box's bet with it.
TEST(RoundBook, TheMembersReservationTakesItsBetsOutOfTheBook) {
    const struct {
        const char* name;
        bool onePlayer;
        bool betting;
        std::string reserve;
        bool own, reserved, leaves;
        std::array<int, 4> bets;  // after the reservation
        // clang-format off
    } cases[] = {
        {"one player in betting", true, true, Reserve(1, 10001, 2, 1, 1), true, true, true, {0, 0, 0, 0}},
        {"one player in betting, no seat named", true, true, Reserve(1, 10001, -1, 1, 1), true, true, true, {0, 0, 0, 0}},
        {"one player in the deal", true, false, Reserve(1, 10001, 0, 1, 1), true, true, true, {0, 0, 0, 300}},
        {"four players in betting", false, true, Reserve(1, 10001, 1, 1, 1), true, true, true, {0, 0, 300, 0}},
        {"kind 2 reserved", true, true, Reserve(2, 10001, 2, 1, 1), true, true, false, {100, 0, 0, 300}},
        {"kind 2 not reserved", true, true, Reserve(2, 10001, 2, 0, 1), true, false, false, {100, 0, 0, 300}},
        {"freed", true, true, Reserve(0, 10001, 2, 0, 1), true, false, false, {100, 0, 0, 300}},
        {"kind 4", true, true, Reserve(4, 10001, 2, 1, 1), false, false, false, {100, 0, 0, 300}},
        {"another player's", false, true, Reserve(1, 1002, 2, 1, 1), false, false, false, {0, 100, 300, 0}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table table(c.onePlayer);
        table.Run({kBettingStart});
        if (c.onePlayer)
            table.Run({Msg(&RoundBook::TakeBettingBet, BettingBet(10001, 0, 100)),
                       Msg(&RoundBook::TakeBettingBet, BettingBet(10001, 3, 300))});
        else
            table.Run({Msg(&RoundBook::TakeBettingBet, BettingBet(10001, 1, 100)),
                       Msg(&RoundBook::TakeBettingBet, BettingBet(1002, 2, 300))});
        if (!c.betting) table.Run({Msg(&RoundBook::TakeServerPhase, ServerPhase(PHASE_DEALING))});
        const auto taken = table.book.TakeReserve(Read<ScReserve>(c.reserve));
        EXPECT_EQ(taken.has_value(), c.own);
        EXPECT_EQ(taken && taken->reserved, c.reserved);
        EXPECT_EQ(taken && taken->leaves, c.leaves);
        EXPECT_EQ(table.book.Round().m_FlagCtrl.IsTrue(FLAG_RESERVED), c.reserved);
        int member = 0;
        for (int seat = 0; seat < 4; ++seat) {
            EXPECT_EQ(table.book.Money().m_Payout.Bet(seat, 0), c.bets[seat]) << seat;
            if (c.onePlayer || seat == 1) member += c.bets[seat];
        }
        // The panel shows the money without the bets that left.
        EXPECT_EQ(table.book.Money().ShownMoney(c.onePlayer ? 2 : 1), 1000 - member);
    }
}

// A jackpot win is rolled into the money of who plays its seat (seat 2's player on a one-player
// table) as the display counts it, or is the seat's at once when nothing rolls it; it is written
// back once.
TEST(RoundBook, AJackpotJoinsTheMoneyOfWhoPlaysItsSeat) {
    const struct {
        const char* name;
        bool onePlayer;
        bool rolls;      // a display rolls the win
        bool handLands;  // the jackpot hand lands (else the deal ends without it)
        int box;         // whose money takes it
    } cases[] = {
        {"rolled at its seat", false, true, true, 1},
        {"rolled into seat 2's money", true, true, true, 2},
        {"without a display", false, false, true, 1},
        {"without a display, one player", true, false, true, 2},
        {"its hand never landed", true, true, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table table(c.onePlayer);
        table.room.jackpotOn = true;
        RoundBook& book = table.book;
        book.TakeJackpotStake(Read<ScJackpotStake>(Fields(SC_JACKPOT_STAKE, {1200000})));
        table.Run({Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 100, 0, 0}))});
        RoundBook::Deal taken;
        EXPECT_EQ(MovesMoney(book,
                             [&] {
                                 taken = book.TakeDealCard(
                                     Read<ScDealCard>(DealOf("2 49 59", "1 5000 10001 1")),
                                     c.rolls);
                             }),
                  !c.rolls);
        EXPECT_TRUE(taken.jackpotWin);
        EXPECT_EQ(book.Round().m_JackpotPool, 1195000);
        EXPECT_EQ(book.Round().SpecialHand(1, 0, 2), SPECIAL_JACKPOT);
        const int before = c.onePlayer ? 1000 - 100 : 900;
        auto dealLands = [&] { book.DealLanded(SC_DEALCARD); };
        if (c.handLands) {
            EXPECT_FALSE(MovesMoney(book, [&] { book.JackpotLanded(c.rolls); }));
            if (c.rolls) {
                EXPECT_EQ(book.Money().ShownMoney(c.box), before);
                EXPECT_FALSE(MovesMoney(book, [&] { book.RollJackpot(1, 0); }));
                EXPECT_TRUE(MovesMoney(book, [&] { book.RollJackpot(1, 2000); }));
                EXPECT_EQ(book.Money().ShownMoney(c.box), before + 2000);
                EXPECT_TRUE(MovesMoney(book, [&] { book.RollJackpot(1, 5000); }));
            }
            EXPECT_FALSE(MovesMoney(book, dealLands));
        } else {
            EXPECT_TRUE(MovesMoney(book, dealLands));
            EXPECT_FALSE(MovesMoney(book, dealLands));
        }
        EXPECT_EQ(book.Money().m_SeatToJP[c.box], 5000);
        EXPECT_EQ(book.Money().ShownMoney(c.box), before + 5000);
        book.TakeWaitJoin();
        EXPECT_EQ(ToShow(book)[c.box], before + 5000);
        EXPECT_EQ(table.RecordMoney(10001), before + 5000);
        EXPECT_EQ(book.Money().m_SeatToJP[c.box], 0);
        EXPECT_EQ(book.Round().SpecialHand(1, 0, 2), SPECIAL_NONE);  // the hands are gone
        // The next round's blackjack at the seat is the seat's own.
        book.TakeDealCard(Read<ScDealCard>(DealOf("2 49 59")), c.rolls);
        EXPECT_EQ(book.Round().SpecialHand(1, 0, 2), SPECIAL_SPADES);
    }
    // A win for another player, or at a table without a jackpot, is none.
    Table table;
    table.Run({Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 100, 200, 0}))});
    EXPECT_FALSE(
        table.book.TakeDealCard(Read<ScDealCard>(DealOf("2 49 59", "1 5000 10001 1")), false)
            .jackpotWin);
    table.room.jackpotOn = true;
    EXPECT_FALSE(
        table.book.TakeDealCard(Read<ScDealCard>(DealOf("2 49 59", "1 5000 1002 1")), false)
            .jackpotWin);
    EXPECT_EQ(table.book.Round().SpecialHand(1, 0, 2), SPECIAL_SPADES);
}

// A player who arrives in the middle of a round gets the server's money book; arriving in the
// deal, the panels show it at once.
TEST(RoundBook, ALateArrivalInTheDealSeesTheMoneyBookAtOnce) {
    for (int phase : {PHASE_BETTING, PHASE_DEALING, PHASE_PLAYING}) {
        SCOPED_TRACE(phase);
        Table table;
        EXPECT_EQ(MovesMoney(table.book,
                             [&] {
                                 table.book.TakePlayInfo(
                                     Read<ScPlayInfo>(PlayInfoBets(phase, {0, 200, 100, 0})));
                             }),
                  phase == PHASE_DEALING);
        EXPECT_EQ(table.book.Round().m_ServerPhase, phase);
        EXPECT_EQ(table.book.Money().m_Payout.Bet(1, 0), 200);
        EXPECT_EQ(table.book.Money().ShownMoney(1), phase == PHASE_DEALING ? 800 : 0);
        EXPECT_EQ(table.book.Money().ShownMoney(2), phase == PHASE_DEALING ? 400 : 0);
    }
    // The cards and the shoe of a late arrival.
    Table table;
    RoundBookTesting::Round(table.book).m_JackpotMark[1] = true;
    table.book.TakePlayInfo(Read<ScPlayInfo>(PlayInfoHands(PHASE_PLAYING, "2 49 59", "2 8 24")));
    EXPECT_EQ(table.book.Round().m_Hands[0].group[0], (CardGroup{49, 59}));
    EXPECT_EQ(table.book.Round().m_Hands[1].group[0], (CardGroup{8, 24}));
    EXPECT_EQ(table.book.Round().SpecialHand(0, 0, 2), SPECIAL_SPADES);
    EXPECT_FALSE(table.book.Round().m_JackpotMark[1]);
    // The shoe holds 0 to 832 cards (sixteen decks); another count leaves the last one.
    const struct {
        int told, kept;
    } shoes[] = {{300, 300}, {900, 300}, {832, 832}, {833, 832}, {0, 0}, {-1, 0}};
    for (const auto& shoe : shoes) {
        table.book.TakePlayInfo(Read<ScPlayInfo>(PlayInfoShoe(PHASE_PLAYING, shoe.told)));
        EXPECT_EQ(table.book.Round().m_UnUsedSize, shoe.kept) << shoe.told;
    }
}

// A turn is the member's at the member's own seat; at a one-player table every box's, while
// the member sits at seat 2. Only then can the member play the acting hand.
TEST(RoundBook, TurnsAreTheMembersAtItsSeatOrEveryBoxFromSeatTwo) {
    const struct {
        bool onePlayer;
        int memberSeat;  // -1: not seated
        int turnSeat;
        bool own;
    } cases[] = {
        {false, 1, 1, true}, {false, 1, 2, false}, {false, -1, 1, false}, {false, 3, 3, true},
        {true, 2, 0, true},  {true, 2, 3, true},   {true, 2, 2, true},    {true, 1, 3, false},
        {true, 1, 1, false}, {true, 0, 2, false},  {true, -1, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.onePlayer) + " member " + std::to_string(c.memberSeat) +
                     " turn " + std::to_string(c.turnSeat));
        Table table(c.onePlayer);
        table.seats = SeatCtrl{};
        if (c.memberSeat >= 0) table.Sit(c.memberSeat, 10001, 1000);
        RoundBook& book = table.book;
        const int seat = c.turnSeat;
        // Each turn message decides afresh whose turn it is.
        const Event turns[] = {Msg(&RoundBook::TakeNextAction, NextAction(seat)),
                               Msg(&RoundBook::TakeNextActionAgain, NextActionAgain(seat)),
                               Msg(&RoundBook::TakeNextActionInsur, NextActionInsur(seat))};
        for (const Event& turn : turns) {
            RoundBookTesting::Round(book).m_IsMyTurn = !c.own;
            turn(book);
            EXPECT_EQ(book.Round().m_IsMyTurn, c.own);
            EXPECT_EQ(book.Round().m_CurrSeat, c.turnSeat);
        }
        book.TakeNextAction(Read<ScNextAction>(NextAction(seat)));
        EXPECT_EQ(book.Round().m_CurrGroup, 1);
        EXPECT_EQ(book.CanPlayTurn(), c.own);
        // Outside the playing phase nobody plays.
        book.TakeServerPhase(Read<ScServerPhase>(ServerPhase(10)));
        EXPECT_FALSE(book.CanPlayTurn());
    }
}

// The member's own insurance question: declined at once when the money at the table is below
// half the bet and insurance is offered; answered once.
TEST(RoundBook, TheMembersInsuranceQuestion) {
    const struct {
        int bet;  // the member's, at seat 1
        int canDo;
        bool asked;
    } cases[] = {
        {100, CANDO_INSURANCE, true},
        {668, CANDO_INSURANCE, false},  // 332 left, half the bet is 334
        {667, CANDO_INSURANCE, true},   // 333 left, half the bet is 333
        {668, CANDO_EVENMONEY, true},
        {2000, CANDO_INSURANCE, false},  // less than nothing left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bet);
        Table table;
        RoundBook& book = table.book;
        table.Run({Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, c.bet, 0, 0}))});
        EXPECT_EQ(book.AskInsurance(1, c.canDo), c.asked);
        EXPECT_EQ(book.CloseInsurance(), c.asked ? 1 : -1);
        EXPECT_EQ(book.CloseInsurance(), -1);
    }
    Table table;
    table.book.AskInsurance(1, CANDO_INSURANCE);
    table.book.TakeInsurFinish();
    EXPECT_EQ(table.book.CloseInsurance(), -1);
    EXPECT_EQ(table.book.Round().m_ServerPhase, PHASE_QUERING_INSUR2);
}

// The hands follow the cards: the deal, hits, a split and its cards, a double, the banker's
// hidden card and hits.
TEST(RoundBook, TheHandsFollowTheCards) {
    Table table;
    RoundBook& book = table.book;
    table.Run({Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 100, 0, 0})),
               Deal(DealOf("2 7 23", "0 0 0 0", "2 10 7"))});
    EXPECT_EQ(book.Round().m_ServerPhase, PHASE_DEALING);
    EXPECT_EQ(book.Round().m_UnUsedSize, 308);
    EXPECT_TRUE(book.Round().m_DealBusy);
    EXPECT_FALSE(MovesMoney(book, [&] { book.DealLanded(SC_DEALCARD); }));
    EXPECT_FALSE(book.Round().m_DealBusy);
    EXPECT_TRUE(book.Round().m_FlagCtrl.IsTrue(FLAG_DEALDONE));
    // Split sevens: each hand takes a card; a seven on the first makes no three sevens.
    table.Run({Msg(&RoundBook::TakeSplit, Split(1))});
    EXPECT_EQ(book.Round().m_Hands[1].group[0], (CardGroup{7}));
    EXPECT_EQ(book.Round().m_Hands[1].group[1], (CardGroup{23}));
    EXPECT_EQ(book.Money().m_Payout.Bet(1, 1), 100);
    EXPECT_FALSE(book.TakeHitSplit(Read<ScHitSplit>(HitSplit(1, 39, 5, 305))));  // no aces
    EXPECT_EQ(book.Round().m_Hands[1].group[0], (CardGroup{7, 39}));
    EXPECT_EQ(book.Round().m_Hands[1].group[1], (CardGroup{23, 5}));
    EXPECT_EQ(book.Round().SpecialHand(1, 0, 2), SPECIAL_NONE);
    EXPECT_EQ(book.Round().m_UnUsedSize, 305);
    table.Run({Msg(&RoundBook::TakeHit, Hit(1, 0, 55, 304, 300))});
    EXPECT_EQ(book.Round().SpecialHand(1, 0, 3), SPECIAL_SEVENS);
    table.Run({Msg(&RoundBook::TakeDouble, Double(1, 1, 10, 303, 200))});
    EXPECT_EQ(book.Round().m_Hands[1].group[1], (CardGroup{23, 5, 10}));
    EXPECT_EQ(book.Money().m_Payout.Bet(1, 1), 200);
    // A card for a hand that is not played goes nowhere.
    table.Run({Msg(&RoundBook::TakeHit, Hit(1, 2, 10, 302)),
               Msg(&RoundBook::TakeHit, Hit(7, 0, 10, 301))});
    EXPECT_TRUE(book.Round().m_Hands[1].group[2].empty());
    EXPECT_EQ(book.Round().m_UnUsedSize, 301);
    // The banker's hidden card turned, then a hit.
    table.Run({Msg(&RoundBook::TakeBankerAction, BankerCard(BANKER_ACTION_SHOWCOVER, 42, 300)),
               Msg(&RoundBook::TakeBankerAction, BankerCard(BANKER_ACTION_HIT, 5, 299))});
    EXPECT_EQ(book.Round().m_Hands[kBankerSeat].group[0], (CardGroup{49, 42, 5}));
    EXPECT_EQ(book.Round().m_UnUsedSize, 299);
    // Split aces take no further card.
    table.Run({Deal(DealOf("2 1 17")), Msg(&RoundBook::TakeSplit, Split(1))});
    EXPECT_TRUE(book.TakeHitSplit(Read<ScHitSplit>(HitSplit(1, 13, 29, 305))));
    EXPECT_EQ(book.Round().SpecialHand(1, 0, 2),
              SPECIAL_NONE);  // a split ace and king is no blackjack
    // A deal for a GM sets the phase alone.
    book.TakeServerPhase(Read<ScServerPhase>(ServerPhase(PHASE_BETTING)));
    table.players.m_PlayerType[10001] = GM;
    EXPECT_FALSE(book.TakeDealCard(Read<ScDealCard>(DealOf("2 3 4")), true).dealt);
    EXPECT_EQ(book.Round().m_ServerPhase, PHASE_DEALING);
    EXPECT_EQ(book.Round().m_Hands[1].group[0], (CardGroup{1, 13}));
}

// Payouts whose chips started are booked when they arrive, or at the round's end when it came
// first; chips of a kind that books nothing book nothing.
TEST(RoundBook, PayoutsOnTheirWayAreBookedOnceWhateverComesFirst) {
    const struct {
        const char* name;
        int kind;
        bool lands;  // the chips arrive before the round's end
        int record;  // the member's record after the round
    } cases[] = {
        // 1000 less the bet of 100 and the insurance stake of 50; even money pays twice the
        // bet, an instant-win blackjack two and a half times, the insurance its stake thrice.
        {"even money that lands", MSG_EVENMONEY, true, 850 + 200},
        {"even money cut short", MSG_EVENMONEY, false, 850 + 200},
        {"an instant win cut short", MSG_INSTANTWIN_BJ_BEGIN, false, 850 + 250},
        {"an insurance payout that lands", MSG_INSURANCE_PAYOUT, true, 850 + 150},
        {"an insurance payout cut short", MSG_INSURANCE_PAYOUT, false, 850 + 150},
        {"chips of a kind that books nothing", 2, false, 850},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table table;
        RoundBook& book = table.book;
        table.Run({Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 100, 0, 0})),
                   Msg(&RoundBook::TakeInsurAnima, Insured(1, 50))});
        book.PayoutStarted(1, 0, c.kind);
        EXPECT_TRUE(book.Money().IsPayoutOnTheWay(1, c.kind));
        if (c.lands) {
            EXPECT_TRUE(book.LandPayout(1, 0, c.kind));
            EXPECT_FALSE(book.Money().IsPayoutOnTheWay(1, c.kind));
        }
        book.TakeWaitJoin();
        EXPECT_FALSE(book.Money().IsPayoutOnTheWay(1, c.kind));
        EXPECT_EQ(table.RecordMoney(10001), c.record);
    }
    // A seat or group outside the table has nothing on its way.
    Table table;
    table.book.PayoutStarted(4, 0, MSG_EVENMONEY);
    table.book.PayoutStarted(1, 2, MSG_EVENMONEY);
    EXPECT_FALSE(table.book.Money().IsPayoutOnTheWay(4, MSG_EVENMONEY));
    EXPECT_FALSE(table.book.Money().IsPayoutOnTheWay(1, MSG_EVENMONEY));
}

TEST(RoundBook, TheScoresMarkTheHandsAndThePlayersWithoutRecords) {
    Table table;
    RoundBook& book = table.book;
    for (int step = 0; step < 5; ++step)  // a display still running starts again
        book.NextWinLoseStep();
    ASSERT_EQ(book.Scores().m_AnimaWinLoseStep, 5);
    table.Run({Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 100, 200, 0})),
               Msg(&RoundBook::TakePoint, Points({{{0, 0}, {20, 15}, {22, 0}, {0, 0}}},
                                                 {{{0, 0}, {3, 0}}}, {{{0, 0}, {100, 100}}}, 18))});
    EXPECT_EQ(book.Round().m_ServerPhase, PHASE_SCORING);
    EXPECT_EQ(book.Scores().m_AnimaWinLoseStep, 0);
    EXPECT_EQ(book.Scores().m_ScoreMark[1][0], MARK_WIN);
    EXPECT_EQ(book.Scores().m_ScoreMark[1][1], MARK_LOSE);
    EXPECT_EQ(book.Scores().m_ScoreMark[2][0], MARK_NONE);  // bust
    EXPECT_EQ(book.Scores().m_WinLosePending[1], (std::array<bool, 2>{true, true}));
    EXPECT_EQ(book.Scores().m_WinLosePending[2], (std::array<bool, 2>{false, false}));
    // The hands the display did not reach are booked at the round's end.
    book.TakeWaitJoin();
    EXPECT_EQ(ToShow(book)[1], 1100);
    EXPECT_EQ(table.RecordMoney(10001), 1100);
    EXPECT_EQ(table.RecordMoney(1002), 300);

    // Bob's record never came: his seat leaves the book and nothing of his is booked.
    Table missing;
    missing.Sit(2, 1002, 500, 0, false);
    missing.Run({Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 100, 200, 0})),
                 Msg(&RoundBook::TakePoint, Point(2, {20, 0}, {3, 0}, {200, 0}, 18)),
                 Display(2, 0)});
    EXPECT_EQ(missing.book.Money().m_Payout.Bet(2, 0), 0);
    EXPECT_EQ(missing.book.Money().m_Payout.Payout(2, 0), 0);
    EXPECT_EQ(missing.book.Money().m_Payout.Bet(1, 0), 100);
    // The walk stops at a seated seat whose player the table does not know.
    Table unknown;
    unknown.Sit(2, 1002, 500, 0, false);
    unknown.seats.SeatedPlayerID[0] = 4242;
    unknown.seats.bSeated[0] = 1;
    unknown.Run({Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 100, 200, 0})),
                 Msg(&RoundBook::TakePoint, Point(2, {20, 0}, {3, 0}, {200, 0}, 18)),
                 Display(2, 0)});
    EXPECT_EQ(unknown.book.Money().m_Payout.Payout(2, 0), 400);
}

// The display settles each scored hand once, with the amount its chips carry; the money shows
// at once when no chips carry it.
TEST(RoundBook, AScoredHandCarriesWhatItWins) {
    const struct {
        int total, kind, amount, caste;
        int mark, carried, payout;
        bool chipsMove;  // the settled hand's money waits for its chips
    } cases[] = {
        {20, 3, 100, 0, MARK_WIN, 100, 200, true},   // a win carries the server's amount
        {101, 4, 999, 0, MARK_WIN, 150, 250, true},  // a blackjack carries what it won
        {101, 4, 0, 3, MARK_WIN, 200, 300, true},
        {20, 7, 100, 0, MARK_WIN, 0, 0, false},      // another win kind pays nothing
        {18, 0, 100, 0, MARK_PUSH, 100, 100, true},  // a push: its stack settles
        {17, 0, 100, 0, MARK_LOSE, 100, 0, true},    // a loss: its stack goes to the banker
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total * 100 + c.kind);
        Table table(false, c.caste);
        RoundBook& book = table.book;
        table.Run(
            {kStartGame, Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 100, 0, 0})),
             Msg(&RoundBook::TakePoint, Point(1, {c.total, 0}, {c.kind, 0}, {c.amount, 0}, 18))});
        std::optional<RoundBook::SettledHand> hand;
        EXPECT_EQ(MovesMoney(book, [&] { hand = book.SettleHand(1, 0, true); }), !c.chipsMove);
        ASSERT_TRUE(hand.has_value());
        EXPECT_EQ(hand->mark, c.mark);
        EXPECT_EQ(hand->amount, c.carried);
        EXPECT_EQ(book.Money().m_Payout.Payout(1, 0), c.payout);
        EXPECT_EQ(book.Money().ShownMoney(1), c.chipsMove ? 900 : 900 + c.payout);
        EXPECT_FALSE(book.SettleHand(1, 0, true).has_value());   // once
        EXPECT_FALSE(book.SettleHand(1, 1, false).has_value());  // no hand
    }
}

}  // namespace

// The payouts whose chips are still on their way when the round ends are booked at its end,
// every one of them and each once: chips that arrived before the end are not booked again, and
// chips that arrive after it book nothing more. The member's even money at seat 1 (a bet of
// 100: 200 back) beside Bob's instant blackjack at seat 2 (a bet of 100: 250 back).
TEST(RoundBook, PayoutsOnTheirWayAtTheRoundsEndAreBookedOnceEach) {
    const Event bets = Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 100, 100, 0}));
    const Event evenMoney = ChipsStart(1, 0, MSG_EVENMONEY);
    const Event instantWin = ChipsStart(2, 0, MSG_INSTANTWIN_BJ_BEGIN);
    const Event evenMoneyArrives = ChipsArrive(1, 0, MSG_EVENMONEY);
    const Event instantWinArrives = ChipsArrive(2, 0, MSG_INSTANTWIN_BJ_BEGIN);
    const struct {
        const char* name;
        std::vector<Event> round;
        int member, bob;  // their records after it
        // clang-format off
    } cases[] = {
        {"both on their way", {bets, evenMoney, instantWin, kWaitJoin}, 1100, 650},
        {"one arrived", {bets, evenMoney, instantWin, evenMoneyArrives, kWaitJoin}, 1100, 650},
        {"both arrived", {bets, evenMoney, instantWin, evenMoneyArrives, instantWinArrives, kWaitJoin}, 1100, 650},
        {"arriving after the end", {bets, evenMoney, kWaitJoin, evenMoneyArrives}, 1100, 400},
        {"never started", {bets, kWaitJoin}, 900, 400},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table table;
        table.Run(c.round);
        EXPECT_EQ(table.RecordMoney(10001), c.member);
        EXPECT_EQ(table.RecordMoney(1002), c.bob);
    }
}

// Every call that moves money keeps it for the panels: afterwards the money to show is there,
// each seat's as its panel shows it, and it differs from what the panels showed before in the
// seats the call moved. The member (1000) bets 100 at seat 1 beside Bob (500), who bets 200.
TEST(RoundBook, EveryCallThatMovesMoneyKeepsItForThePanels) {
    using Money = std::array<int, 4>;
    using Seats = std::array<bool, 4>;
    const Event bets = Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 100, 200, 0}));
    const Event dealt = Deal(DealOf("2 1 14"));
    const Event jackpotDealt = Deal(DealOf("2 49 59", "1 5000 10001 1"));
    const Event memberWins = Msg(&RoundBook::TakePoint, Point(1, {20, 0}, {3, 0}, {100, 0}, 18));
    const Event bobBets = Msg(&RoundBook::TakeBettingBet, BettingBet(1002, 2, 200));
    const Event laysBet = [](RoundBook& b) { b.LayBet(1, 300); };
    const Event laysChip = [](RoundBook& b) { b.LayChip(1, 100); };
    const Event lastBets = [](RoundBook& b) { b.BetsSent(Money{0, 300, 0, 0}); };
    const Event laysSameAgain = [](RoundBook& b) { b.LaySameAgain(); };
    const Event doubles = Msg(&RoundBook::TakeDouble, Double(1, 0, 10, 303, 200));
    const Event surrenders = Msg(&RoundBook::TakeSurrender, Surrender(1));
    const Event insures = Msg(&RoundBook::TakeInsurAnima, Insured(1, 50));
    const Event takesEvenMoney = Msg(&RoundBook::TakeInsurAnima, EvenMoney(1, 100));
    const Event splits = Msg(&RoundBook::TakeSplit, Split(1));
    const Event sevens = [](RoundBook& b) { b.PaySpecialHand(1, 0, SPECIAL_SEVENS, false); };
    const Event sevensWithChips = [](RoundBook& b) {
        b.PaySpecialHand(1, 0, SPECIAL_SEVENS, true);
    };
    const Event fiveCards = [](RoundBook& b) { b.PaySpecialHand(1, 0, SPECIAL_FIVE, false); };
    const Event jackpotLands = [](RoundBook& b) { b.JackpotLanded(true); };
    const Event rolls = [](RoundBook& b) { b.RollJackpot(1, 2000); };
    const Event unrolledJackpot = Deal(DealOf("2 49 59", "1 5000 10001 1"), false);
    const Event dealLands = [](RoundBook& b) { b.DealLanded(SC_DEALCARD); };
    const Event lateInDeal =
        Msg(&RoundBook::TakePlayInfo, PlayInfoBets(PHASE_DEALING, {0, 200, 100, 0}));
    const Event lateInPlay =
        Msg(&RoundBook::TakePlayInfo, PlayInfoBets(PHASE_PLAYING, {0, 200, 100, 0}));
    const Event scores = Msg(&RoundBook::TakePoint, Point(1, {20, 0}, {0, 0}, {0, 0}, 20));
    const Event reserves = Msg(&RoundBook::TakeReserve, Reserve(1, 10001, 1));
    const Seats member = {false, true, false, false}, bob = {false, false, true, false};
    const Seats both = {false, true, true, false};
    const struct {
        const char* name;
        std::vector<Event> before;
        Event moves;
        Seats moved;
        Money shown;
        // clang-format off
    } cases[] = {
        {"a bet taken", {}, bobBets, bob, {0, 1000, 300, 0}},
        {"the bets of the betting time", {}, bets, both, {0, 900, 300, 0}},
        {"a bet laid", {}, laysBet, member, {0, 700, 500, 0}},
        {"a chip laid", {}, laysChip, member, {0, 900, 500, 0}},
        {"the same bets again", {lastBets, kBettingStart}, laysSameAgain, member, {0, 700, 500, 0}},
        {"a double", {bets, dealt}, doubles, member, {0, 800, 300, 0}},
        {"a surrender", {bets, dealt}, surrenders, member, {0, 950, 300, 0}},
        {"the insurance stake", {bets}, insures, member, {0, 850, 300, 0}},
        {"a split", {bets, dealt}, splits, member, {0, 800, 300, 0}},
        {"even money's chips arrive", {bets, takesEvenMoney, ChipsStart(1, 0, MSG_EVENMONEY)},
         ChipsArrive(1, 0, MSG_EVENMONEY), member, {0, 1100, 300, 0}},
        {"an instant blackjack's chips arrive", {bets, ChipsStart(2, 0, MSG_INSTANTWIN_BJ_BEGIN)},
         ChipsArrive(2, 0, MSG_INSTANTWIN_BJ_BEGIN), bob, {0, 900, 800, 0}},
        {"the insurance payout's chips arrive", {bets, insures, ChipsStart(1, 0, MSG_INSURANCE_PAYOUT)},
         ChipsArrive(1, 0, MSG_INSURANCE_PAYOUT), member, {0, 1000, 300, 0}},
        {"three sevens without chips", {bets, dealt}, sevens, member, {0, 1300, 300, 0}},
        {"five cards without chips", {bets, dealt}, fiveCards, member, {0, 1100, 300, 0}},
        {"a jackpot rolled", {bets, jackpotDealt, jackpotLands}, rolls, member, {0, 2900, 300, 0}},
        // The roll counts the jackpot alone: a payout whose chips are on their way stays out.
        {"a jackpot rolled while chips are on their way", {bets, jackpotDealt, jackpotLands, sevensWithChips},
         rolls, member, {0, 2900, 300, 0}},
        {"a jackpot that nothing rolls", {bets}, unrolledJackpot, member, {0, 5900, 300, 0}},
        {"a jackpot hand that never landed", {bets, jackpotDealt}, dealLands, member, {0, 5900, 300, 0}},
        {"the late arrival's money book in the deal", {}, lateInDeal, both, {0, 800, 400, 0}},
        {"the scores", {lateInPlay}, scores, both, {0, 800, 400, 0}},
        {"a scored hand without chips", {bets, memberWins}, Display(1, 0), member, {0, 1100, 300, 0}},
        {"the member's reservation", {bets}, reserves, member, {0, 1000, 300, 0}},
        {"the round's end", {bets, memberWins}, kWaitJoin, member, {0, 1100, 300, 0}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table table;
        table.room.jackpotOn = true;
        RoundBook& book = table.book;
        book.Calculate_MoneyIO();
        table.Run(c.before);
        const Money before = book.Money().ShownMoneys();
        book.TakeMoneyToShow();
        c.moves(book);
        const std::optional<Money> shown = book.TakeMoneyToShow();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(*shown, c.shown);
        for (int seat = 0; seat < 4; ++seat)
            EXPECT_EQ((*shown)[seat] != before[seat], c.moved[seat]) << seat;
    }
}

// SC_POINT recomputes every seat's money and shows it: a member whose money book came in the
// playing phase (not shown then) sees each seat's money with the scores.
TEST(RoundBook, ThePointShowsTheMoneyOfEverySeat) {
    Table table;
    RoundBook& book = table.book;
    book.TakePlayInfo(Read<ScPlayInfo>(PlayInfoBets(PHASE_PLAYING, {0, 200, 100, 0})));
    EXPECT_FALSE(book.TakeMoneyToShow().has_value());
    book.TakePoint(Read<ScPoint>(Point(1, {20, 0}, {0, 0}, {0, 0}, 20)));
    EXPECT_EQ(book.TakeMoneyToShow(), (std::array<int, 4>{0, 800, 400, 0}));
    EXPECT_FALSE(book.TakeMoneyToShow().has_value());  // shown once
}

// A split stakes the bet again on the second hand: the seat's money shows it at once.
TEST(RoundBook, ASplitShowsTheSecondStakeAtOnce) {
    Table table;
    RoundBook& book = table.book;
    table.Run({Msg(&RoundBook::TakeBettingFinish, BettingFinish({0, 100, 0, 0})),
               Deal(DealOf("2 1 14"))});
    ASSERT_EQ(book.TakeMoneyToShow(), (std::array<int, 4>{0, 900, 500, 0}));
    book.TakeSplit(Read<ScSplit>(Split(1)));
    EXPECT_EQ(book.TakeMoneyToShow(), (std::array<int, 4>{0, 800, 500, 0}));
    EXPECT_EQ(book.Money().m_Payout.Bet(1, 1), 100);
}

// The member lays bets in the bet dialog: on a one-player table every box's, the fourth's too,
// goes into the book; on a four-player table only the own seat's. The book keeps what is laid.
TEST(RoundBook, EveryLaidBoxReachesTheBook) {
    const struct {
        const char* name;
        bool onePlayer;
        int seat, amount;
        std::array<int, 4> booked;  // the bets in the book after 200 laid on seat or box 0
        int money;                  // the member's money at the table then
    } cases[] = {
        {"the fourth box", true, 3, 100, {200, 0, 0, 100}, 700},
        {"the second box", true, 1, 300, {200, 300, 0, 0}, 500},
        {"the own seat", false, 1, 300, {0, 300, 0, 0}, 700},
        {"another seat", false, 2, 300, {0, 0, 0, 0}, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table table(c.onePlayer);
        RoundBook& book = table.book;
        book.TakeBettingStart();
        book.LayBet(0, 200);
        book.LayBet(c.seat, c.amount);
        EXPECT_EQ(book.AnyMemberBet(), (c.booked != std::array<int, 4>{}));
        EXPECT_EQ(book.Money().m_LaidBet[c.seat], c.amount);
        for (int seat = 0; seat < 4; ++seat)
            EXPECT_EQ(book.Money().m_Payout.Bet(seat, 0), c.booked[seat]) << seat;
        EXPECT_EQ(book.MemberBets(), c.booked);
        EXPECT_EQ(book.MoneyAtTable(c.onePlayer ? 2 : 1), c.money);
        // The next betting time starts with nothing laid.
        book.TakeBettingStart();
        EXPECT_EQ(book.MemberBets(), (std::array<int, 4>{}));
    }
}

// A chip clicked adds its value to the seat's bet within the table's limits (100 to 5000 unless
// a case names its own) and what the seat has at the table; a chip that lays nothing says so.
TEST(RoundBook, AChipIsLaidWithinTheTablesLimitsAndTheMoney) {
    const struct {
        const char* name;
        bool onePlayer;
        int money, before, chip;
        bool laid;
        int after;
        int minBet = 100, maxBet = 5000;
    } cases[] = {
        {"a first chip below the minimum lays the minimum", false, 100000, 0, 50, true, 100},
        {"a first chip above it", false, 100000, 0, 500, true, 500},
        {"a bet below the minimum is made up to it", false, 100000, 30, 50, true, 100},
        {"a chip on a bet", false, 100000, 300, 500, true, 800},
        {"a chip past the maximum adds what is left", false, 100000, 4800, 500, true, 5000},
        {"at the maximum no chip goes on", false, 100000, 5000, 50, false, 5000},
        {"a chip the seat cannot pay", false, 4040, 4000, 100, false, 4000},
        {"what the seat can pay", false, 4040, 3900, 100, true, 4000},
        {"all the seat has", false, 4000, 3900, 100, true, 4000},
        {"one short of the chip", false, 3999, 3900, 100, false, 3900},
        {"a box of a one-player table", true, 100000, 0, 50, true, 100},
        {"a one-player table pays from seat 2's money", true, 450, 0, 500, false, 0},
        // A table of 5 to 200, whose chips are 1, 5 and 10.
        {"a 1 that reaches the maximum", false, 100000, 199, 1, true, 200, 5, 200},
        {"a 5 that reaches the maximum", false, 100000, 195, 5, true, 200, 5, 200},
        {"a 5 one past the maximum adds what is left", false, 100000, 196, 5, true, 200, 5, 200},
        {"a 5 on one below the maximum", false, 100000, 199, 5, true, 200, 5, 200},
        {"a 1 at the maximum", false, 100000, 200, 1, false, 200, 5, 200},
        {"a first 1 at a minimum of 1", false, 100000, 0, 1, true, 1, 1, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table table(c.onePlayer);
        table.room.minBet = c.minBet;
        table.room.maxBet = c.maxBet;
        table.Sit(c.onePlayer ? 2 : 1, 10001, c.money);
        const int seat = c.onePlayer ? 0 : 1;
        RoundBook& book = table.book;
        book.TakeBettingStart();
        book.LayBet(seat, c.before);
        EXPECT_EQ(book.LayChip(seat, c.chip), c.laid);
        EXPECT_EQ(book.Money().m_LaidBet[seat], c.after);
        EXPECT_EQ(book.MemberBets()[seat], c.after);
        EXPECT_EQ(book.Money().m_Payout.Bet(seat, 0), c.after);
    }
}

// The same bets again: each seat's last bet laid anew, cut to whole hundreds when the seat has
// less at the table (the boxes of a one-player table in turn, each from what the boxes before
// it left); on a four-player table the own seat's alone. What was laid before counts for
// nothing.
TEST(RoundBook, TheSameBetsAgainAreCutToTheMoneyInHundreds) {
    const struct {
        const char* name;
        bool onePlayer;
        int money;
        std::array<int, 4> last, laidBefore, laid;
    } cases[] = {
        {"the last bet", false, 1000, {0, 300, 0, 0}, {0, 0, 0, 0}, {0, 300, 0, 0}},
        {"cut to what the seat has", false, 650, {0, 1000, 0, 0}, {0, 0, 0, 0}, {0, 600, 0, 0}},
        {"in place of what was laid", false, 1000, {0, 300, 0, 0}, {0, 900, 0, 0}, {0, 300, 0, 0}},
        {"other seats' bets are not the member's",
         false,
         1000,
         {100, 300, 200, 0},
         {},
         {0, 300, 0, 0}},
        {"nothing to repeat", false, 1000, {}, {0, 200, 0, 0}, {}},
        {"box after box", true, 1050, {300, 500, 0, 400}, {100, 100, 100, 100}, {300, 500, 0, 200}},
        {"a box the money no longer reaches", true, 750, {300, 500, 0, 400}, {}, {300, 400, 0, 0}},
        // Every box is cleared first: a later box's bet does not cut an earlier box's last bet.
        {"a bet laid on a later box first",
         true,
         1000,
         {500, 0, 0, 0},
         {0, 0, 0, 600},
         {500, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table table(c.onePlayer);
        table.Sit(c.onePlayer ? 2 : 1, 10001, c.money);
        RoundBook& book = table.book;
        book.BetsSent(c.last);
        book.TakeBettingStart();
        for (int seat = 0; seat < 4; ++seat)
            book.LayBet(seat, c.laidBefore[seat]);
        book.LaySameAgain();
        EXPECT_EQ(book.MemberBets(), c.laid);
        EXPECT_EQ(book.Money().m_LastBet, c.last);  // laying them again changes them not
    }
}

// The member's last bets are the bets on the table as its bets went out, when the frame
// remembers them; they stay through the betting times and rounds that follow.
TEST(RoundBook, TheLastBetsStayUntilTheNextBetsGoOut) {
    Table table;
    RoundBook& book = table.book;
    book.BetsSent(std::array<int, 4>{0, 300, 200, 0});
    table.Run({kBettingStart, kStartGame, kWaitJoin, kBettingStart});
    EXPECT_EQ(book.Money().m_LastBet, (std::array<int, 4>{0, 300, 200, 0}));
    book.BetsSent(std::nullopt);  // sent, but not remembered
    EXPECT_EQ(book.Money().m_LastBet, (std::array<int, 4>{0, 300, 200, 0}));
    book.BetsSent(std::array<int, 4>{0, 100, 0, 0});
    EXPECT_EQ(book.Money().m_LastBet, (std::array<int, 4>{0, 100, 0, 0}));
}

// The member's bets went out: no second bet until the next betting time opens, or the betting
// time ends; a member holding a reservation sent no bet into the round.
TEST(RoundBook, TheBettingStartLetsTheMemberBetAgain) {
    Table table;
    RoundBook& book = table.book;
    book.TakeBettingStart();
    book.BetsSent(std::nullopt);
    EXPECT_TRUE(book.Round().m_FlagCtrl.IsTrue(FLAG_BETSENT));
    book.TakeBettingStart();
    EXPECT_TRUE(book.Round().m_FlagCtrl.IsFalse(FLAG_BETSENT));
    book.BetsSent(std::nullopt);
    book.TakeBettingFinish(Read<ScBettingFinish>(BettingFinish({0, 100, 0, 0})));
    EXPECT_TRUE(book.Round().m_FlagCtrl.IsFalse(FLAG_BETSENT));
    book.TakeReserve(Read<ScReserve>(Reserve(1, 10001, 1, 1, 1)));
    ASSERT_TRUE(book.Round().m_FlagCtrl.IsTrue(FLAG_RESERVED));
    book.BetsSent(std::nullopt);
    EXPECT_TRUE(book.Round().m_FlagCtrl.IsFalse(FLAG_BETSENT));
}

// The win/lose display's steps go one by one up to its end, and SC_POINT starts them again.
TEST(RoundBook, TheWinLoseDisplayStepsToItsEndAndStartsAgainWithThePoint) {
    Table table;
    RoundBook& book = table.book;
    for (int step = 0; step < 20; ++step)
        book.NextWinLoseStep();
    EXPECT_EQ(book.Scores().m_AnimaWinLoseStep, ScoreBoard::kWinLoseOver);
    book.TakePoint(Read<ScPoint>(Point(1, {20, 0}, {0, 0}, {0, 0}, 20)));
    EXPECT_EQ(book.Scores().m_AnimaWinLoseStep, 0);
}
