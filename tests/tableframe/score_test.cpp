// The round's scoring at the frame, with the widgets built from the build's pack: the win/lose
// display shows the hands one after the other, books each as its chips start, cleans the rows
// and only then tells the server; the money book ends each kind of round where the payout
// rules put it; and neither missing card rows nor an early end of the round lose a booking or
// the answer.
#include "AllWidgets.h"
#include "session_testing.h"

namespace {

using namespace frame_testing;

using Book = std::array<std::array<int, 2>, 4>;

class Score : public SeatedTest {
protected:
    void TearDown() override {
        SeatedTest::TearDown();
        ResetTableRecords();
    }
    // Runs the clock until the win/lose display has ended (at most a minute), then lets the
    // chips it started arrive.
    void Display() {
        for (int t = 0; t < 60000 && frame_->HasTimedAction(&CMainFrame::AnimaWinLose); t += 20)
            Pass(20);
        Pass(3000);
    }
    int Answers() const {
        const Strings sent = Sends();
        return static_cast<int>(std::count(sent.begin(), sent.end(), "121"));
    }
    static std::string Fields(const std::string& before, std::initializer_list<int> values) {
        std::string text = before;
        for (int v : values)
            text += " " + std::to_string(v);
        return text;
    }
    Book Payouts() const {
        Book book{};
        for (int seat = 0; seat < 4; ++seat)
            for (int group = 0; group < 2; ++group)
                book[seat][group] = frame_->m_Payout.Payout(seat, group);
        return book;
    }
};

TEST_F(Score, EightHandsScoreInTurnThenTheRowsAreCleanedAndTheServerHearsOnce) {
    Server("238");
    Server("243 1 100 200 100 300");
    for (int seat = 0; seat < 4; ++seat) {
        Server("214 " + std::to_string(seat) + " 0 0 0 308 0");
        Pass(1000);
    }
    // Banker 18. Seat 0: 20 wins, 17 loses; seat 1: 18 pushes, 21 wins; seat 2: 19 wins, 15
    // loses; seat 3: a blackjack wins (kind 4), 18 pushes.
    Server("247 20 17 18 21 19 15 101 18 18 3 0 0 3 3 0 4 0 100 100 200 200 100 100 450 300");
    EXPECT_EQ(Answers(), 0);
    std::vector<int> steps{frame_->m_AnimaWinLoseStep};
    for (int t = 0; t < 60000 && frame_->HasTimedAction(&CMainFrame::AnimaWinLose); t += 20) {
        EXPECT_EQ(Answers(), 0) << "at step " << steps.back();
        Pass(20);
        if (frame_->m_AnimaWinLoseStep != steps.back()) steps.push_back(frame_->m_AnimaWinLoseStep);
    }
    // Eight hands, the scores hidden, the rows cleaned, the answer.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(Answers(), 1);
    EXPECT_EQ(Played("sound//bj_win.wav"), 4);
    EXPECT_EQ(Played("sound//bj_lose.wav"), 2);
    EXPECT_EQ(Played("sound//bj_draw.wav"), 2);
    for (int seat = 0; seat < 4; ++seat) {
        const SeatCards& row = *frame_->m_pSeatCards[seat];
        EXPECT_FALSE(row.m_pScore[0]->IsVisible()) << seat;
        EXPECT_FALSE(row.m_pScore[1]->IsVisible()) << seat;
        EXPECT_EQ(row.m_ScoreResult[0], SeatCards::RESULT_NONE) << seat;
        EXPECT_EQ(row.m_AnimaCleanAllStep, SeatCards::kCleanAllIdle) << seat;
    }
    Pass(3000);
    EXPECT_EQ(Answers(), 1);
    // Wins pay twice the bet, the blackjack two and a half times, a push the bet back.
    EXPECT_EQ(Payouts(), (Book{{{200, 0}, {200, 400}, {200, 0}, {750, 300}}}));
    EXPECT_EQ(frame_->m_SeatToMoneyIO[1], 1000 - 400 + 600);
    EXPECT_EQ(frame_->m_SeatToMoneyIO[2], 500 - 200 + 200);
}

// Whole rounds of the member (record 1000) at seat 1, each ending with the display and the
// round's end: the answers the round asks for, the book, the money on the seat's panel while the
// round runs and after it, the chips the banker pays a scored hand, and the record written
// back. Messages of one write arrive together; between writes the clock runs.
TEST_F(Score, TheMoneyBookEndsEachKindOfRoundAsThePayoutRulesSay) {
    struct Case {
        const char* name;
        int caste = 0;
        int bet = 100;
        const char* cards = "2 10 24";  // the member's first hand as dealt: count and cards
        bool jackpot = false;           // the member's hand wins a jackpot of 5000
        std::vector<Strings> writes{};  // after the deal
        Strings answers{};              // what the writes are answered with
        std::array<int, 6> point{};     // seat 1's two totals, two win kinds, two amounts
        int banker = 18;                // the banker's total
        int payout0 = 0, payout1 = 0, insurancePayout = 0;
        int shownBefore = 0;  // on the panel before the scores
        int bankerChips = 0;  // what the banker's chips carried to hand 0 (-1: not looked at)
        int money = 0;        // on the panel after the round's end, and in the record
    };
    const std::array<int, 6> paid = {999, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {.name = "a plain win",
         .point = {20, 0, 3, 0, 100, 0},
         .payout0 = 200,
         .shownBefore = 900,
         .bankerChips = 100,
         .money = 1100},
        // The chips of a blackjack carry what the hand won, whatever amount the scores name.
        {.name = "a blackjack win",
         .point = {101, 0, 4, 0, 999, 0},
         .payout0 = 250,
         .shownBefore = 900,
         .bankerChips = 150,
         .money = 1150},
        {.name = "a blackjack win, caste 3",
         .caste = 3,
         .point = {101, 0, 4, 0, 999, 0},
         .payout0 = 300,
         .shownBefore = 900,
         .bankerChips = 200,
         .money = 1200},
        {.name = "a loss", .point = {17, 0, 0, 0, 100, 0}, .shownBefore = 900, .money = 900},
        {.name = "a push",
         .point = {18, 0, 0, 0, 100, 0},
         .payout0 = 100,
         .shownBefore = 900,
         .money = 1000},
        {.name = "a surrender",
         .writes = {{"220 1 0 0 0"}},
         .answers = {"221 1"},
         .point = paid,
         .payout0 = 50,
         .shownBefore = 950,
         .bankerChips = -1,
         .money = 950},
        {.name = "a double that wins",
         .writes = {{"218 1 0 26 0 305 0 200"}},
         .answers = {"219 1"},
         .point = {20, 0, 3, 0, 200, 0},
         .payout0 = 400,
         .shownBefore = 800,
         .bankerChips = 200,
         .money = 1200},
        {.name = "a split, one hand won and one lost",
         .writes = {{"214 1 0 0 0 308 0"}},
         .answers = {"215 1"},
         .point = {20, 17, 3, 0, 100, 100},
         .payout0 = 200,
         .shownBefore = 800,
         .bankerChips = 100,
         .money = 1000},
        {.name = "a blackjack paid before the turns",
         .writes = {{"222 1 0 3 150"}},
         .answers = {"223 1"},
         .point = paid,
         .payout0 = 250,
         .shownBefore = 1150,
         .bankerChips = -1,
         .money = 1150},
        {.name = "the ace and jack of spades",
         .cards = "2 49 59",
         .writes = {{"222 1 0 2 500"}},
         .answers = {"118 1"},
         .point = paid,
         .payout0 = 600,
         .shownBefore = 1500,
         .bankerChips = -1,
         .money = 1500},
        {.name = "the ace and jack of spades, caste 3",
         .caste = 3,
         .cards = "2 49 59",
         .writes = {{"222 1 0 2 750"}},
         .answers = {"118 1"},
         .point = paid,
         .payout0 = 850,
         .shownBefore = 1750,
         .bankerChips = -1,
         .money = 1750},
        {.name = "the ace and jack of hearts",
         .cards = "2 33 43",
         .writes = {{"224 1 0 3 400"}},
         .answers = {"118 1"},
         .point = paid,
         .payout0 = 500,
         .shownBefore = 1400,
         .bankerChips = -1,
         .money = 1400},
        {.name = "the ace and jack of hearts, caste 3",
         .caste = 3,
         .cards = "2 33 43",
         .writes = {{"224 1 0 3 600"}},
         .answers = {"118 1"},
         .point = paid,
         .payout0 = 700,
         .shownBefore = 1600,
         .bankerChips = -1,
         .money = 1600},
        {.name = "the ace and jack of spades winning the jackpot",
         .cards = "2 49 59",
         .jackpot = true,
         .writes = {{"222 1 0 2 500"}},
         .answers = {"118 1"},
         .point = paid,
         .payout0 = 600,
         .shownBefore = 6500,
         .bankerChips = -1,
         .money = 6500},
        // Three sevens and five cards are paid as their last card lands.
        {.name = "three sevens",
         .cards = "2 7 23",
         .writes = {{"209 1 0 39 0 305 300 0"}},
         .answers = {"211 1"},
         .point = paid,
         .payout0 = 400,
         .shownBefore = 1300,
         .bankerChips = -1,
         .money = 1300},
        {.name = "three sevens, caste 3",
         .caste = 3,
         .cards = "2 7 23",
         .writes = {{"209 1 0 39 0 305 450 0"}},
         .answers = {"211 1"},
         .point = paid,
         .payout0 = 550,
         .shownBefore = 1450,
         .bankerChips = -1,
         .money = 1450},
        {.name = "five cards",
         .cards = "2 2 3",
         .writes = {{"209 1 0 4 0 305 0 0"}, {"209 1 0 5 0 304 0 0"}, {"209 1 0 6 0 303 100 0"}},
         .answers = {"211 1", "211 1", "211 1"},
         .point = paid,
         .payout0 = 200,
         .shownBefore = 1100,
         .bankerChips = -1,
         .money = 1100},
        {.name = "five cards, caste 3",
         .caste = 3,
         .cards = "2 2 3",
         .writes = {{"209 1 0 4 0 305 0 0"}, {"209 1 0 5 0 304 0 0"}, {"209 1 0 6 0 303 150 0"}},
         .answers = {"211 1", "211 1", "211 1"},
         .point = paid,
         .payout0 = 250,
         .shownBefore = 1150,
         .bankerChips = -1,
         .money = 1150},
        // Insurance on 101 costs 50 and brings 150 back against the banker's blackjack, whether
        // the banker's finish comes later or in the same write as the payout.
        {.name = "insurance against the banker's blackjack",
         .bet = 101,
         .writes = {{"232 1 229 1 50"}, {"244 4 0 50 300 1"}, {"244 5 0 0 300"}},
         .answers = {"233 1 229"},
         .point = {20, 0, 0, 0, 101, 0},
         .banker = 101,
         .insurancePayout = 150,
         .shownBefore = 999,
         .bankerChips = -1,
         .money = 999},
        {.name = "insurance, the banker's finish in the same write",
         .bet = 101,
         .writes = {{"232 1 229 1 50"}, {"244 4 0 50 300 1", "244 5 0 0 300"}},
         .answers = {"233 1 229"},
         .point = {20, 0, 0, 0, 101, 0},
         .banker = 101,
         .insurancePayout = 150,
         .shownBefore = 999,
         .bankerChips = -1,
         .money = 999},
        {.name = "even money",
         .cards = "2 49 26",
         .writes = {{"232 1 230 1 100"}, {"244 5 0 0 300"}},
         .answers = {"233 1 231"},
         .point = paid,
         .banker = 101,
         .insurancePayout = 200,
         .shownBefore = 1100,
         .bankerChips = -1,
         .money = 1100},
        {.name = "even money, the banker's finish in the same write",
         .cards = "2 49 26",
         .writes = {{"232 1 230 1 100", "244 5 0 0 300"}},
         .answers = {"233 1 231"},
         .point = paid,
         .banker = 101,
         .insurancePayout = 200,
         .shownBefore = 1100,
         .bankerChips = -1,
         .money = 1100},
    };
    InfoDialog& panel = Panel(1);
    Server("131 0 100 5000 20 T R 0 0 0 0 4 1 0");  // a jackpot table
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Server("145 10001 0 18 1000 0 0 0 0 0 0 0 0 0 0 0 0 0 0 " + std::to_string(c.caste) +
               " 0 0");
        Server("133");
        Server("238");
        Server("243 1 0 " + std::to_string(c.bet) + " 0 0");
        Server(std::string("154 0 0 0 0 0 1 ") + c.cards + " 0 0 0 2 0 0 0 0 3 0 0 0 0 4 2 49 -1 " +
               (c.jackpot ? "308 1 5000 10001 1" : "308 0 0 0 0"));
        LetCardsLand();
        Pass(500);
        const std::size_t dealt = Sends().size();
        for (const Strings& write : c.writes) {
            for (const std::string& m : write)
                zone_.Push(103, m.c_str());
            Pump();
            LetCardsLand();
            Pass(4000);
        }
        const Strings sent = Sends();
        EXPECT_EQ(Strings(sent.begin() + static_cast<long>(dealt), sent.end()), c.answers);
        EXPECT_EQ(panel.shownMoney, c.shownBefore);
        // Seat 1's fields in their places among the 25.
        const auto& [p0, p1, k0, k1, a0, a1] = c.point;
        Server(Fields("247 0 0", {p0, p1}) + Fields(" 0 0 0 0", {c.banker}) +
               Fields(" 0 0", {k0, k1}) + Fields(" 0 0 0 0 0 0", {a0, a1}) + " 0 0 0 0");
        Display();
        EXPECT_EQ(frame_->m_Payout.Payout(1, 0), c.payout0);
        EXPECT_EQ(frame_->m_Payout.Payout(1, 1), c.payout1);
        EXPECT_EQ(frame_->m_Payout.InsurancePayout(1), c.insurancePayout);
        EXPECT_EQ(frame_->m_SeatToMoneyIO[1] + frame_->m_SeatToJP[1], c.money);
        if (c.bankerChips >= 0) {
            EXPECT_EQ(frame_->m_pChipDlg->m_BankerMoney[1][0], c.bankerChips);
        }
        Server("246");
        EXPECT_EQ(panel.shownMoney, c.money);
        EXPECT_EQ(frame_->m_FreeIDToDB[10001].Money(), c.money);
    }
    EXPECT_EQ(Answers(), static_cast<int>(std::size(cases)));
}

// The server's round ends before the display has reached every hand: the hands not reached
// are booked all the same, and no answer follows. A second score while the display runs
// starts it again from the first hand, and it answers once.
TEST_F(Score, AnEarlyEndBooksEveryHandAndASecondScoreRestartsTheDisplay) {
    Server("238");
    Server("243 1 0 200 100 0");
    Server("247 0 0 20 0 18 0 0 0 17 0 0 3 0 3 0 0 0 0 0 200 0 100 0 0 0");
    Pass(100);
    ASSERT_EQ(frame_->m_Payout.Payout(1, 0), 0);  // the member's hand not reached yet
    Server("246");
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::AnimaWinLose));
    EXPECT_EQ(frame_->m_FreeIDToDB[10001].Money(), 1200);
    EXPECT_EQ(frame_->m_FreeIDToDB[1002].Money(), 600);  // Bob's 18 against 17 wins 100
    Pass(15000);
    EXPECT_EQ(Answers(), 0);

    Server("238");
    Server("243 1 0 200 100 0");
    const std::string point = "247 0 0 20 0 18 0 0 0 17 0 0 3 0 3 0 0 0 0 0 200 0 100 0 0 0";
    Server(point);
    for (int t = 0; t < 20000 && frame_->m_AnimaWinLoseStep < 4; t += 20)
        Pass(20);
    ASSERT_EQ(frame_->m_AnimaWinLoseStep, 4);
    Server(point);
    EXPECT_EQ(frame_->m_AnimaWinLoseStep, 0);
    Display();
    EXPECT_EQ(Answers(), 1);
    // Booked by assignment: the hand booked twice is paid once.
    EXPECT_EQ(frame_->m_Payout.Payout(1, 0), 400);
    EXPECT_EQ(frame_->m_SeatToMoneyIO[1], 1200 - 200 + 400);
}

// Card rows that failed to load (from one seat on: the loader stops there) hold nothing up:
// the hands are booked and the answer goes once the steps have passed.
struct MissingRows {
    const char* file;
    int rowsLeft;
};

class ScoreWithoutRows : public Score, public ::testing::WithParamInterface<MissingRows> {
protected:
    void PreparePack() override { OwnResourceFolder({GetParam().file}); }
};

TEST_P(ScoreWithoutRows, HandsAreBookedAndTheServerHearsOnce) {
    int rows = 0;
    for (auto& row : frame_->m_pSeatCards)
        rows += row.Get() ? 1 : 0;
    ASSERT_EQ(rows, GetParam().rowsLeft);
    Server("238");
    Server("243 1 0 200 100 0");
    Server("247 0 0 20 0 18 0 0 0 19 0 0 3 0 0 0 0 0 0 0 200 0 100 0 0 0");
    EXPECT_EQ(Answers(), 0);
    Display();
    EXPECT_EQ(Answers(), 1);
    EXPECT_EQ(frame_->m_Payout.Payout(1, 0), 400);
    EXPECT_EQ(frame_->m_Payout.Payout(2, 0), 0);
    EXPECT_EQ(frame_->m_SeatToMoneyIO[1], 1200);
    EXPECT_EQ(frame_->m_SeatToMoneyIO[2], 400);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScoreWithoutRows,
                         ::testing::Values(MissingRows{"seatcard0.wad", 0},
                                           MissingRows{"seatcard2.wad", 2}),
                         [](const ::testing::TestParamInfo<MissingRows>& info) {
                             const std::string file = info.param.file;
                             return "without_" + file.substr(0, file.find('.'));
                         });

}  // namespace
