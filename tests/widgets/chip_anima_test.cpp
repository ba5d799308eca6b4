// The chip animations, stepped on the test's clock: the results a step gives (-2 idle, -3
// nothing for the caller, -1 a chip shown or a fade begun, 4 a full insurance stack, 3 a stack
// finished) and where the chips go.
#include "chip_testing.h"

namespace {

using namespace widget_testing;
using Steps = std::vector<int>;

class ChipAnima : public ChipTest {
protected:
    void SetUp() override {
        ChipTest::SetUp();
        ASSERT_TRUE(Build());
        chips_->Show();
    }
    // The results of n steps of a kind, ms apart.
    Steps Run(int (ChipDlg::*step)(std::uint32_t), int n, std::uint32_t ms) {
        Steps out;
        for (int i = 0; i < n; ++i)
            out.push_back(Step(step, ms));
        return out;
    }
    int Visible(const ChipDlg::Stack<ChipDlg::kPlayerChips>& s) const {
        return static_cast<int>(std::count_if(s.chip.begin(), s.chip.end(),
                                              [](const auto& c) { return c->IsVisible(); }));
    }
};

TEST_F(ChipAnima, ABetShowsAChipAStepMoreThan240MsApart) {
    EXPECT_EQ(Step(&ChipDlg::AnimaBetting, 1000), ChipDlg::ANIMA_IDLE);
    chips_->SetAnimaBetting(1, 3, 10);  // three chips of 1
    EXPECT_EQ(chips_->m_Money[1][0], 3);
    EXPECT_EQ(Visible(Player(1, 0)), 0);
    EXPECT_FALSE(Player(1, 0).amountBox->IsVisible());
    // Exactly 240 ms after the last working step is too early.
    EXPECT_EQ(Step(&ChipDlg::AnimaBetting, 300), ChipDlg::ANIMA_WAIT);
    EXPECT_EQ(Visible(Player(1, 0)), 1);
    EXPECT_EQ(Step(&ChipDlg::AnimaBetting, 240), ChipDlg::ANIMA_WAIT);
    EXPECT_EQ(Visible(Player(1, 0)), 1);
    EXPECT_EQ(Run(&ChipDlg::AnimaBetting, 2, 241), (Steps{-3, -3}));
    EXPECT_EQ(Visible(Player(1, 0)), 3);
    EXPECT_FALSE(Player(1, 0).plate->IsVisible());
    // The step after the last chip completes it: its amount shows, its record is ready.
    EXPECT_EQ(Step(&ChipDlg::AnimaBetting, 241), ChipDlg::ANIMA_DONE);
    EXPECT_TRUE(Player(1, 0).amountBox->IsVisible());
    EXPECT_TRUE(Player(1, 0).plate->IsVisible());
    EXPECT_EQ(Last(), (std::array<int, 3>{1, 0, 10}));
    EXPECT_EQ(Step(&ChipDlg::AnimaBetting, 241), ChipDlg::ANIMA_IDLE);

    // Ten chips complete in the step of the tenth.
    chips_->SetAnimaBetting(2, 99, 10);
    EXPECT_EQ(Run(&ChipDlg::AnimaBetting, 9, 241), Steps(9, -3));
    EXPECT_EQ(Step(&ChipDlg::AnimaBetting, 241), ChipDlg::ANIMA_DONE);
    EXPECT_EQ(Visible(Player(2, 0)), 10);
}

TEST_F(ChipAnima, TwoBetsFinishingTogetherAreReportedOneACall) {
    chips_->SetAnimaBetting(0, 1, 10);
    chips_->SetAnimaBetting(3, 5, 10);
    EXPECT_EQ(Step(&ChipDlg::AnimaBetting, 300), ChipDlg::ANIMA_WAIT);
    EXPECT_EQ(Step(&ChipDlg::AnimaBetting, 300), ChipDlg::ANIMA_DONE);
    EXPECT_EQ(Last()[0], 0);
    // The betting time was not moved by the finish: the other seat follows at once.
    EXPECT_EQ(Step(&ChipDlg::AnimaBetting, 0), ChipDlg::ANIMA_DONE);
    EXPECT_EQ(Last()[0], 3);
    EXPECT_EQ(Step(&ChipDlg::AnimaBetting, 300), ChipDlg::ANIMA_IDLE);
}

TEST_F(ChipAnima, ABetOfNothingEndsAtOnceSoThatItIsAnswered) {
    chips_->SetAnimaBetting(2, 0, 10);
    EXPECT_EQ(Step(&ChipDlg::AnimaBetting, 300), ChipDlg::ANIMA_DONE);
    EXPECT_EQ(Last(), (std::array<int, 3>{2, 0, 10}));
    EXPECT_FALSE(Player(2, 0).amountBox->IsVisible());
    // Starts of seats out of range change nothing.
    chips_->SetAnimaBetting(4, 100, 10);
    chips_->SetAnimaBetting(-1, 100, 10);
    EXPECT_EQ(Step(&ChipDlg::AnimaBetting, 300), ChipDlg::ANIMA_IDLE);
}

TEST_F(ChipAnima, InsuranceIsShownThenSlidesToItsPlace) {
    chips_->SetAnimaChip_P2I(0, 3, 9);
    EXPECT_EQ(chips_->m_InsurMoney[0][0], 3);
    const Point start = chips_->InsurPathPoint(0, 0);
    EXPECT_EQ(At(Insur(0, 0).chip[0].Get()), start);
    EXPECT_EQ(At(Insur(0, 0).chip[2].Get()), (Point{start.x, start.y - 10}));
    EXPECT_EQ(At(Insur(0, 0).amountBox.Get()), (Point{start.x + 10, start.y + 24}));
    // Three chips, then the step that finds the stack complete.
    EXPECT_EQ(Run(&ChipDlg::AnimaChip_P2I, 4, 241), (Steps{-1, -1, -1, -1}));
    EXPECT_TRUE(Insur(0, 0).amountBox->IsVisible());
    // Seven moves along the path more than 80 ms apart; the eighth step ends the slide.
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(Step(&ChipDlg::AnimaChip_P2I, 81), ChipDlg::ANIMA_WAIT);
        EXPECT_EQ(At(Insur(0, 0).chip[0].Get()), chips_->InsurPathPoint(0, k)) << k;
    }
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_P2I, 80), ChipDlg::ANIMA_WAIT);  // not yet
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_P2I, 1), ChipDlg::ANIMA_WAIT);
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_P2I, 1), ChipDlg::ANIMA_DONE);
    EXPECT_EQ(Last(), (std::array<int, 3>{0, 0, 9}));
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_P2I, 100), ChipDlg::ANIMA_IDLE);

    // A ten-chip stake reports its full stack.
    chips_->SetAnimaChip_P2I(2, 99, 9);
    EXPECT_EQ(Run(&ChipDlg::AnimaChip_P2I, 10, 241),
              (Steps{-1, -1, -1, -1, -1, -1, -1, -1, -1, 4}));
}

TEST_F(ChipAnima, AWonInsuranceComesBackThreeTimesAndFades) {
    chips_->SetAnimaChip_P2I(1, 100, 9);
    while (Step(&ChipDlg::AnimaChip_P2I, 300) != ChipDlg::ANIMA_DONE) {
    }
    chips_->SetAnimaChip_I2P(1, 100, 11);
    EXPECT_EQ(chips_->m_InsurMoney[1][0], 300);
    EXPECT_EQ(Shown(Insur(1, 0)), (std::vector<int>{100, 100, 100}));
    // The payout stack (empty here) is complete at once; then seven moves back.
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_I2P, 241), ChipDlg::ANIMA_STEP);
    for (int k = 6; k >= 0; --k) {
        EXPECT_EQ(Step(&ChipDlg::AnimaChip_I2P, 81), ChipDlg::ANIMA_WAIT);
        EXPECT_EQ(At(Insur(1, 0).chip[0].Get()), chips_->InsurPathPoint(1, k)) << k;
    }
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_I2P, 81), ChipDlg::ANIMA_WAIT);   // the slide ends
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_I2P, 400), ChipDlg::ANIMA_WAIT);  // a pause of 400 ms
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_I2P, 1), ChipDlg::ANIMA_WAIT);
    // Four steps sink the stack and dim it, the fifth hides it.
    const Point before = At(Insur(1, 0).chip[0].Get());
    EXPECT_EQ(Run(&ChipDlg::AnimaChip_I2P, 4, 81), Steps(4, -3));
    EXPECT_EQ(At(Insur(1, 0).chip[0].Get()), (Point{before.x, before.y + 16}));
    EXPECT_EQ(Insur(1, 0).chip[0]->alpha, 55);
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_I2P, 81), ChipDlg::ANIMA_WAIT);
    EXPECT_FALSE(Insur(1, 0).chip[0]->IsVisible());
    EXPECT_EQ(Insur(1, 0).chip[0]->alpha, 255);
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_I2P, 0), ChipDlg::ANIMA_DONE);
    EXPECT_EQ(Last(), (std::array<int, 3>{1, 0, 11}));
}

TEST_F(ChipAnima, ALostStackSlidesToTheBankerAndIsGone) {
    chips_->SetMoney(3, 1, 1260);
    chips_->RefreshChip(3);
    chips_->SetAnimaChip_P2B(3, 1, 0, -1);
    EXPECT_EQ(At(Player(3, 1).amountBox.Get()),
              (Point{chips_->PlayerPathPoint(7, 0).x + 5, chips_->PlayerPathPoint(7, 0).y + 28}));
    // The first step only notes the time; moves at least 80 ms apart.
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_P2B, 1000), ChipDlg::ANIMA_WAIT);
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_P2B, 79), ChipDlg::ANIMA_WAIT);
    EXPECT_EQ(At(Player(3, 1).chip[0].Get()), chips_->PlayerPathPoint(7, 0));
    for (int k = 1; k <= 11; ++k) {
        EXPECT_EQ(Step(&ChipDlg::AnimaChip_P2B, k == 1 ? 1 : 80), ChipDlg::ANIMA_WAIT);
        EXPECT_EQ(At(Player(3, 1).chip[0].Get()), chips_->PlayerPathPoint(7, k)) << k;
    }
    EXPECT_EQ(At(Player(3, 1).chip[0].Get()), (Point{380, 150}));
    EXPECT_EQ(Run(&ChipDlg::AnimaChip_P2B, 2, 80), Steps(2, -3));  // arrived, then the pause
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_P2B, 500), ChipDlg::ANIMA_WAIT);
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_P2B, 1), ChipDlg::ANIMA_DONE);
    EXPECT_EQ(Last(), (std::array<int, 3>{3, 1, -1}));
    EXPECT_EQ(chips_->m_Money[3][1], 0);
    EXPECT_EQ(Visible(Player(3, 1)), 0);
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_P2B, 100), ChipDlg::ANIMA_IDLE);
    // A stack with nothing on it does not move.
    chips_->SetAnimaChip_P2B(0, 0, 0, -1);
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_P2B, 100), ChipDlg::ANIMA_IDLE);
}

TEST_F(ChipAnima, APayoutIsShownAtTheBankerAndSlidesToThePlayer) {
    chips_->SetAnimaChip_B2P(2, 0, 15, 3);  // a 10 and a 5
    EXPECT_EQ(At(Banker(2, 0).chip[0].Get()), chips_->BankerPathPoint(4, 0));
    EXPECT_EQ(Run(&ChipDlg::AnimaChip_B2P, 3, 241), Steps(3, -1));
    EXPECT_TRUE(Banker(2, 0).plate->IsVisible());
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(Step(&ChipDlg::AnimaChip_B2P, 81), ChipDlg::ANIMA_WAIT);
    EXPECT_EQ(At(Banker(2, 0).chip[0].Get()), chips_->BankerPathPoint(4, 7));
    EXPECT_EQ(At(Banker(2, 0).plate.Get()),
              (Point{chips_->BankerPathPoint(4, 7).x, chips_->BankerPathPoint(4, 7).y + 24}));
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_B2P, 81), ChipDlg::ANIMA_WAIT);
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_B2P, 1), ChipDlg::ANIMA_DONE);
    EXPECT_EQ(Last(), (std::array<int, 3>{2, 0, 3}));
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_B2P, 1), ChipDlg::ANIMA_IDLE);
}

TEST_F(ChipAnima, ASettledStackFadesAndLeavesAPlacedInsuranceAlone) {
    for (int seat : {0, 1}) {
        chips_->SetMoney(seat, 0, 500);
        chips_->RefreshChip(seat);
        chips_->SetInsurMoney(seat, 0, 250);
        chips_->RefreshInsurChip(seat);
    }
    chips_->SetAnimaChip_P2I(1, 250, 9);  // seat 1's insurance goes to its place
    while (Step(&ChipDlg::AnimaChip_P2I, 300) != ChipDlg::ANIMA_DONE) {
    }
    const Point bet = At(Player(0, 0).chip[0].Get()), insur = At(Insur(1, 0).chip[0].Get());
    chips_->SetAnimaChip_O2D(0, 0, 0, 13);
    chips_->SetAnimaChip_O2D(1, 0, 0, 13);
    // The start notes the time itself: 240 ms from now the fade begins.
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_O2D, 240), ChipDlg::ANIMA_WAIT);
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_O2D, 1), ChipDlg::ANIMA_STEP);  // seat 0
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_O2D, 0), ChipDlg::ANIMA_STEP);  // seat 1
    EXPECT_EQ(Run(&ChipDlg::AnimaChip_O2D, 4, 81), Steps(4, -3));
    EXPECT_EQ(At(Player(0, 0).chip[0].Get()), (Point{bet.x, bet.y + 32}));
    EXPECT_EQ(Player(0, 0).chip[0]->alpha, 55);
    EXPECT_EQ(Insur(0, 0).chip[0]->alpha, 55);  // seat 0's insurance fades with its stack
    EXPECT_EQ(At(Insur(1, 0).chip[0].Get()), insur);
    EXPECT_EQ(Insur(1, 0).chip[0]->alpha, 255);
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_O2D, 81), ChipDlg::ANIMA_WAIT);
    EXPECT_EQ(Visible(Player(0, 0)), 0);
    EXPECT_FALSE(Insur(0, 0).chip[0]->IsVisible());
    EXPECT_TRUE(Insur(1, 0).chip[0]->IsVisible());
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_O2D, 0), ChipDlg::ANIMA_DONE);
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_O2D, 0), ChipDlg::ANIMA_DONE);
    EXPECT_EQ(Last(), (std::array<int, 3>{1, 0, 13}));
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_O2D, 0), ChipDlg::ANIMA_IDLE);
}

TEST_F(ChipAnima, StartsOutOfRangeChangeNothing) {
    for (int seat : {-1, 4, 99}) {
        chips_->SetAnimaChip_P2I(seat, 10, 9);
        chips_->SetAnimaChip_I2P(seat, 10, 11);
        chips_->SetAnimaChip_P2B(seat, 0, 10, -1);
        chips_->SetAnimaChip_B2P(seat, 0, 10, -1);
        chips_->SetAnimaChip_O2D(seat, 0, 0, -1);
    }
    chips_->SetAnimaChip_B2P(0, 2, 10, -1);
    chips_->SetAnimaChip_O2D(0, -1, 0, -1);
    for (auto step : {&ChipDlg::AnimaChip_P2I, &ChipDlg::AnimaChip_I2P, &ChipDlg::AnimaChip_P2B,
                      &ChipDlg::AnimaChip_B2P, &ChipDlg::AnimaChip_O2D})
        EXPECT_EQ(Step(step, 1000), ChipDlg::ANIMA_IDLE);
    // ResetAll stops every animation.
    chips_->SetAnimaChip_B2P(0, 0, 10, -1);
    chips_->SetAnimaChip_O2D(0, 0, 0, -1);
    chips_->SetAnimaBetting(0, 10, 10);
    chips_->ResetAll();
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_B2P, 1000), ChipDlg::ANIMA_IDLE);
    EXPECT_EQ(Step(&ChipDlg::AnimaChip_O2D, 1000), ChipDlg::ANIMA_IDLE);
    EXPECT_EQ(Step(&ChipDlg::AnimaBetting, 1000), ChipDlg::ANIMA_IDLE);
}

TEST_F(ChipAnima, GoldenPictures) {
    chips_->SetMoney(1, 0, 1260);
    chips_->RefreshChip(1);
    chips_->SetAnimaChip_P2B(1, 0, 0, -1);
    Step(&ChipDlg::AnimaChip_P2B, 100);
    Run(&ChipDlg::AnimaChip_P2B, 5, 80);
    chips_->SetAnimaChip_B2P(3, 0, 1500, 3);
    Run(&ChipDlg::AnimaChip_B2P, 3, 241);
    Run(&ChipDlg::AnimaChip_B2P, 3, 81);
    chips_->SetAnimaBetting(2, 660, 10);
    Run(&ChipDlg::AnimaBetting, 2, 241);
    EXPECT_EQ(CompareGolden("chips_moving", screen_), "");
}

}  // namespace
