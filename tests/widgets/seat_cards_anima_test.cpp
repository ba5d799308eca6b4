// The moves of the seat cards on the faked clock: the split, the collect to the discard point
// and the clean-all at the end of a round.
#include "card_testing.h"
#include "layout.h"

namespace {

using namespace widget_testing;

class SeatCardsAnima : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        Rows();
    }
    template <typename F>
    auto After(std::uint32_t ms, F step) {
        clock_.Advance(ms);
        return step(clock_.NowMs());
    }
    const Picture& Split(int group, int slot) const {
        return *rows_[0]->m_pSplit[group * 2 + slot];
    }
    const Picture& Collect(const SeatCards& row, int i) const { return *row.m_pCollect[i]; }
};

TEST_F(SeatCardsAnima, ASplitCarriesTheSecondCardToTheNewHand) {
    SeatCards& seat = *rows_[0];
    const mkres::Spot slot = mkres::SplitHandSlot(0);
    const int shifted = slot.x + mkres::kOpeningShift;
    Deal(seat, {Card(0, 8), Card(1, 8)});
    seat.InitanimaSplit(clock_.NowMs());
    // The pair lifts onto the split pictures where the cards lay; the cards themselves hide.
    EXPECT_TRUE(Split(0, 0).IsVisible() && Split(0, 1).IsVisible());
    EXPECT_EQ(At(&Split(0, 0)), (Point{shifted, slot.y}));
    EXPECT_EQ(At(&Split(0, 1)), (Point{shifted + mkres::kCardStep, slot.y}));
    EXPECT_FALSE(seat.CardPicture(0, 0)->IsVisible());
    EXPECT_EQ(Split(0, 1).srcY, 1 * mkres::kCard.y);  // the eight of diamonds' cell
    EXPECT_EQ(seat.m_Cards[0], (std::vector<int>{Card(0, 8)}));
    EXPECT_EQ(seat.m_Cards[1], (std::vector<int>{Card(1, 8)}));

    // A picks (home - from) / 7 a step to group 0's home, B to group 1's; B decides, by its
    // first coordinate to reach its home.
    const Point homeA{slot.x, slot.y};
    const Point homeB{slot.x + mkres::kHandWidth + mkres::kSplitGap, slot.y + mkres::kSplitDrop};
    const int stepA = (shifted - homeA.x) / 7, stepB = (shifted + mkres::kCardStep - homeB.x) / 7;
    const int stepBy = -mkres::kSplitDrop / 7;
    EXPECT_EQ(After(40, [&](std::uint32_t now) { return seat.AnimaSplit(now); }), 0);
    EXPECT_EQ(At(&Split(0, 1)).x, shifted + mkres::kCardStep);  // not more than 40 ms
    int steps = 0, result = 0;
    while (result == 0 && steps < 20) {
        result = After(41, [&](std::uint32_t now) { return seat.AnimaSplit(now); });
        ++steps;
        if (result == 0) {
            EXPECT_EQ(At(&Split(0, 0)).x, shifted - steps * stepA) << steps;
            EXPECT_EQ(At(&Split(0, 1)),
                      (Point{shifted + mkres::kCardStep - steps * stepB, slot.y - steps * stepBy}))
                << steps;
        }
    }
    EXPECT_EQ(result, 2);
    // Down by whole sevenths, B reaches its home's height at the seventh step, before its x.
    EXPECT_EQ(steps, 7);
    EXPECT_EQ(At(&Split(0, 0)), homeA);
    EXPECT_EQ(At(&Split(0, 1)), homeB);
    EXPECT_EQ(After(100, [&](std::uint32_t now) { return seat.AnimaSplit(now); }), 0);
    // The rows show both hands at their homes again; clearing the hand puts the pictures back.
    seat.RefreshAll();
    EXPECT_EQ(At(seat.CardPicture(1, 0)), homeB);
    seat.ClearHand();
    EXPECT_FALSE(Split(0, 0).IsVisible() || Split(0, 1).IsVisible());
}

TEST_F(SeatCardsAnima, ASplitStraightDownEndsAtTheFirstStep) {
    // Group 1 straight below the second card: B's step across is 0 and it is there already.
    const int dx = mkres::kCardStep + mkres::kOpeningShift - 10;
    ASSERT_NE(dx, mkres::kHandWidth + mkres::kSplitGap - 10);
    auto seat = Row(0, [&](std::string s) {
        return WithValue(s, "GROUP_OFFSET", std::to_string(dx) + " 140");
    });
    ASSERT_NE(seat, nullptr);
    Deal(*seat, {Card(0, 9), Card(3, 9)});
    seat->InitanimaSplit(clock_.NowMs());
    EXPECT_EQ(After(41, [&](std::uint32_t now) { return seat->AnimaSplit(now); }), 2);
    EXPECT_EQ(At(seat->m_pSplit[1].Get()), At(seat->m_pSplit[2].Get()));
}

TEST_F(SeatCardsAnima, ASplitOfAShortHandMovesNothingAndIsReportedOnce) {
    SeatCards& seat = *rows_[0];
    for (const std::vector<int>& hand : {std::vector<int>{}, std::vector<int>{Card(0, 8)}}) {
        seat.ClearHand();
        for (int c : hand)
            seat.AddCard(0, c);
        seat.InitanimaSplit(clock_.NowMs());
        EXPECT_EQ(After(40, [&](std::uint32_t now) { return seat.AnimaSplit(now); }), 0);
        EXPECT_EQ(After(1, [&](std::uint32_t now) { return seat.AnimaSplit(now); }), 2);
        EXPECT_EQ(After(100, [&](std::uint32_t now) { return seat.AnimaSplit(now); }), 0);
        EXPECT_EQ(seat.m_Cards[0], hand);
        EXPECT_TRUE(seat.m_Cards[1].empty());
        EXPECT_FALSE(Split(0, 0).IsVisible());
    }
}

TEST_F(SeatCardsAnima, CollectedCardsFlyGreyToTheDiscardPointTwoStepsApart) {
    SeatCards& seat = *rows_[2];
    Deal(seat, {Card(0, 2), Card(0, 3), Card(0, 4), Card(0, 5), Card(0, 6)});
    seat.SetScoreResult(0, SeatCards::RESULT_LOSE);
    seat.m_pScore[0]->Show();
    std::vector<Point> start;
    for (int i = 0; i < 5; ++i)
        start.push_back(At(seat.CardPicture(0, i)));
    seat.SetCurrGroup(0);
    seat.InitAnimaClean(clock_.NowMs(), 0);
    EXPECT_TRUE(seat.m_Cards[0].empty());
    EXPECT_FALSE(seat.CardPicture(0, 0)->IsVisible());
    EXPECT_FALSE(seat.m_pSoft[0]->IsVisible());
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Collect(seat, i).IsVisible()) << i;
        EXPECT_EQ(Collect(seat, i).image, pool_[POOL_MIDDLE_GREY]) << i;
        EXPECT_EQ(At(&Collect(seat, i)), start[i]) << i;
    }
    EXPECT_EQ(Collect(seat, 1).srcX, 2 * mkres::kCard.x);  // the three's cell
    // Held a second, then moving; the seat's scores go as the move starts.
    auto step = [&](std::uint32_t ms) {
        return After(ms, [&](std::uint32_t now) { return seat.AnimaClean(now); });
    };
    EXPECT_EQ(step(999), 0);
    EXPECT_EQ(seat.CollectState(), 0);
    EXPECT_EQ(step(1), 0);
    EXPECT_EQ(seat.CollectState(), 1);
    EXPECT_FALSE(seat.m_pScore[0]->IsVisible());
    // Card i moves at steps 2i + 1 to 2i + 7 and fades on the last two; 2 at step 16.
    std::array<std::vector<int>, 5> moved;
    int result = 0, n = 0;
    while (result == 0 && n < 30) {
        std::array<Point, 5> before;
        for (int i = 0; i < 5; ++i)
            before[i] = At(&Collect(seat, i));
        EXPECT_EQ(step(40), 0);  // not more than 40 ms
        result = step(1);
        ++n;
        for (int i = 0; i < 5; ++i)
            if (!(At(&Collect(seat, i)) == before[i])) moved[i].push_back(n);
        if (n == 6) {
            EXPECT_EQ(Collect(seat, 0).alpha, 128);
        }
        if (n == 7) {
            EXPECT_EQ(Collect(seat, 0).alpha, 32);
            EXPECT_LE(std::abs(At(&Collect(seat, 0)).x - SeatCards::kDiscard.x), 6);
            EXPECT_LE(std::abs(At(&Collect(seat, 0)).y - SeatCards::kDiscard.y), 6);
        }
        if (n == 8) {
            EXPECT_FALSE(Collect(seat, 0).IsVisible());
            EXPECT_EQ(Collect(seat, 0).alpha, 255);
        }
    }
    EXPECT_EQ(result, 2);
    EXPECT_EQ(n, 16);
    for (int i = 0; i < 5; ++i) {
        std::vector<int> want;
        for (int s = 2 * i + 1; s <= 2 * i + 7; ++s)
            want.push_back(s);
        EXPECT_EQ(moved[i], want) << i;
        EXPECT_FALSE(Collect(seat, i).IsVisible()) << i;
    }
    EXPECT_EQ(step(100), 0);
}

TEST_F(SeatCardsAnima, TheBankersCollectHoldsHalfASecondAndLeavesTheScores) {
    SeatCards& banker = *rows_[4];
    banker.SetCurrGroup(0);
    banker.InitAnimaClean(clock_.NowMs(), 0);  // an empty row: nothing starts
    EXPECT_EQ(banker.CollectState(), SeatCards::kIdle);
    Deal(banker, {Card(2, 10), -1, Card(1, 9)});
    banker.InitAnimaClean(clock_.NowMs(), 0);
    EXPECT_EQ(Collect(banker, 1).image, pool_[POOL_MIDDLEBACK_GREY]);  // the hidden card
    auto step = [&](std::uint32_t ms) {
        return After(ms, [&](std::uint32_t now) { return banker.AnimaClean(now); });
    };
    EXPECT_EQ(step(500), 0);
    EXPECT_EQ(banker.CollectState(), 0);
    EXPECT_EQ(step(1), 0);
    EXPECT_EQ(banker.CollectState(), 1);
    int n = 0, result = 0;
    while (result == 0 && n < 30) {
        result = step(41);
        ++n;
    }
    EXPECT_EQ(n, 2 * 2 + 7 + 1);  // the third card starts at step 5 and goes at step 12
    // Mode 1 moves at once.
    Deal(banker, {Card(2, 10)});
    banker.InitAnimaClean(clock_.NowMs(), 1);
    EXPECT_EQ(banker.CollectState(), 1);
    // Groups a collect does not work on.
    banker.SetCurrGroup(2);
    Deal(banker, {Card(2, 10)});
    banker.InitAnimaClean(clock_.NowMs(), 0);
    EXPECT_EQ(banker.m_Cards[0].size(), 1u);
    banker.SetCurrGroup(7);
    EXPECT_EQ(banker.GetCurrGroup(), 2);
}

TEST_F(SeatCardsAnima, CleanAllCollectsBothHandsOneAfterTheOther) {
    SeatCards& seat = *rows_[3];
    auto poll = [&](std::uint32_t ms) {
        return After(ms, [&](std::uint32_t now) { return seat.AnimaCleanAll(now); });
    };
    // Idle until the frame starts it; an empty seat ends at its third poll.
    EXPECT_EQ(poll(41), 2);
    seat.m_AnimaCleanAllStep = 0;
    std::vector<int> codes;
    for (int i = 0; i < 5; ++i)
        codes.push_back(poll(41));
    EXPECT_EQ(codes, (std::vector<int>{0, 0, 2, 2, 2}));

    Deal(seat, {Card(0, 8), Card(1, 3)}, {Card(1, 8)});
    seat.m_AnimaCleanAllStep = 0;
    std::vector<int> steps;
    int result = 0, n = 0;
    while (result == 0 && n < 40) {
        result = poll(41);
        steps.push_back(seat.m_AnimaCleanAllStep);
        ++n;
    }
    // Group 0: its start, then its second card moves at the 3rd to 9th steps and goes at the
    // 10th; group 1: its start, then seven moves, and its card goes at the 8th step.
    std::vector<int> want{1};
    want.insert(want.end(), 9, 1);
    want.push_back(2);
    want.push_back(3);
    want.insert(want.end(), 7, 3);
    want.push_back(4);
    want.push_back(SeatCards::kCleanAllIdle);
    EXPECT_EQ(steps, want);
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(seat.m_Cards[0].empty() && seat.m_Cards[1].empty());
    EXPECT_EQ(seat.GetCurrGroup(), 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(Collect(seat, i).IsVisible()) << i;
}

}  // namespace
