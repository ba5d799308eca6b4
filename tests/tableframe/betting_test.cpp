// The betting phase at the frame, with the widgets built from the build's pack: the banker
// calls for bets and counts down, the countdown's end sends the member's bet, a bet is shown
// chip by chip before it is answered, seats from the wire outside 0..3 are dropped, and SAME is
// offered once the member's bets have gone out.
#include "AllWidgets.h"
#include "session_testing.h"
#include "ui/screen.h"

namespace {

using namespace frame_testing;

class Betting : public SeatedTest {};

TEST_F(Betting, TheBankerCallsForBetsAndTheCountdownSendsTheBet) {
    BankerDlg* banker = frame_->Widgets().m_pBankerDlg.Get();
    BetDlg* bet = frame_->Widgets().m_pBetDlg.Get();
    ASSERT_TRUE(banker && bet && frame_->Widgets().m_pChipDlg.Get());
    EXPECT_EQ(bet->ChipSet(), 3);  // the room's minimum bet of 100
    Server("238");
    EXPECT_EQ(banker->GetState(), BankerDlg::STATE_BET_COUNTDOWN);
    EXPECT_EQ(banker->GetCountdown(), 20);  // the table's action time
    EXPECT_EQ(Played("sound/banker0_00.wav"), 1);
    EXPECT_FALSE(bet->hidden);
    EXPECT_EQ(bet->GetSeat(), 1);
    EXPECT_FALSE(bet->m_pOkBtn->IsVisible());
    EXPECT_EQ(bet->m_pSelectBtn[0]->GetState(), Button::kNormal);
    // The bet dialog is drawn above the chips, the chips above the felt.
    const Screen& screen = *frame_->Widgets().m_pScreen;
    EXPECT_GT(screen.IndexOf(bet->panel.Get()),
              screen.IndexOf(frame_->Widgets().m_pChipDlg->panel.Get()));

    // The banker slides open, then shows the call and the seconds.
    Pass(400);
    EXPECT_TRUE(banker->IsSlideDone());
    EXPECT_TRUE(banker->m_pCaption[BankerDlg::CAP_COUNTDOWN]->IsVisible());
    Pass(1000);
    EXPECT_EQ(banker->GetCountdown(), 19);
    EXPECT_EQ(banker->m_pCountdownNum1->value, 19);
    EXPECT_TRUE(Sends().empty());

    // Time is up: what lies on the member's seat is the bet.
    Pass(19000, 100);
    EXPECT_EQ(Sends(), (Strings{"239 0 4 0"}));
    EXPECT_TRUE(bet->hidden);
    EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsTrue(FLAG_BETSENT));
    Pass(1000, 100);
    EXPECT_EQ(Sends().size(), 1u);  // once

    // The end of betting leaves the banker open until the deal; the end of the deal closes it.
    Server("243 1 0 200 100 0");
    Pass(400);
    EXPECT_EQ(banker->GetState(), BankerDlg::STATE_BET_COUNTDOWN);
    Server("201");
    Pass(400);
    EXPECT_EQ(banker->GetState(), BankerDlg::STATE_CLOSE);
    EXPECT_TRUE(banker->IsSlideDone());
    EXPECT_EQ(banker->m_pBanker->srcW, 0);
}

TEST_F(Betting, ABetIsShownChipByChipBeforeItIsAnswered) {
    Server("238");
    ChipDlg* chips = frame_->Widgets().m_pChipDlg.Get();
    const auto& stack = chips->m_Player[2 * 2];
    auto shown = [&] {
        return std::count_if(stack.chip.begin(), stack.chip.end(),
                             [](const auto& c) { return c->IsVisible(); });
    };
    Server("241 2 600");  // a 500 and a 100
    EXPECT_TRUE(SentSince().empty());
    EXPECT_EQ(shown(), 1);  // the first chip shows as the action is registered
    Pass(250);              // the next more than 240 ms after it
    EXPECT_EQ(shown(), 1);
    Pass(150);
    EXPECT_EQ(shown(), 2);
    EXPECT_TRUE(SentSince().empty());
    Pass(350);
    EXPECT_EQ(SentSince(), (Strings{"242 2"}));
    EXPECT_TRUE(stack.amountBox->IsVisible());
    EXPECT_GE(Played("sound//bj_money.wav"), 3);
    Pass(1000);
    EXPECT_EQ(SentSince().size(), 1u);

    // The member's own bet taken ends the betting chips: no answer for a bet still showing.
    Server("241 3 5");
    Server("240 10001 1 200");
    Pass(1000);
    EXPECT_EQ(SentSince().size(), 1u);
    // An amount already shown is answered at once.
    Server("241 1 200");
    EXPECT_EQ(SentSince().back(), "242 1");
}

TEST_F(Betting, SeatsOutsideTheTableAreDropped) {
    Server("238");
    for (const char* m : {"241 4 600", "241 -1 600", "241 99999 600", "240 10001 7 300",
                          "240 1002 -2 300", "243 1 0 200 0 0"}) {
        Server(m);
        Pass(600);
    }
    EXPECT_TRUE(SentSince().empty());
    ChipDlg* chips = frame_->Widgets().m_pChipDlg.Get();
    for (int seat = 0; seat < 4; ++seat)
        EXPECT_EQ(chips->m_Money[seat][0], seat == 1 ? 200 : 0) << seat;
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(Betting, TheRoomsRecordChoosesChipsAndDealer) {
    const struct {
        const char* info;
        int chipSet, dealer;
    } cases[] = {
        {"131 0 10 5000 20 T R 0 0 0 0 4 0 2", 1, 2},
        {"131 0 1000 9000 20 T R 0 0 0 0 4 0 7", 4, 0},  // no such dealer: the record's 0
        {"131 0 5001 9000 20 T R 0 0 0 0 4 0 1", 0, 1},
    };
    for (const auto& c : cases) {
        Server(c.info);
        EXPECT_EQ(frame_->Widgets().m_pBetDlg->ChipSet(), c.chipSet) << c.info;
        EXPECT_EQ(frame_->Widgets().m_pBankerDlg->GetDealerSet(), c.dealer) << c.info;
    }
    // The banker's voice is the chosen dealer's.
    frame_->PlayBankerNumSound(21);
    EXPECT_EQ(Played("sound/banker1_34.wav"), 1);
}

// SAME at the betting start, at both kinds of table: offered exactly when the member's last
// bets are remembered, so grey in the first betting time and offered in the next once bets went
// out.
template <class Table>
class SameAtTheBettingStart : public Table {};
using TableKinds = ::testing::Types<SeatedTest, OnePlayerSeatedTest>;
TYPED_TEST_SUITE(SameAtTheBettingStart, TableKinds);

TYPED_TEST(SameAtTheBettingStart, IsOfferedOnceTheMembersBetsWentOut) {
    CMainFrame& frame = *this->frame_;
    // The member at seat 1 of four, or at the one seat with its four boxes.
    const bool onePlayer = g_ServerInfo.IsOnePlayerTable();
    const int own = onePlayer ? 0 : 1;
    const std::string finish = onePlayer ? "243 1 100 0 0 0" : "243 1 0 100 0 0";
    auto sameState = [&] { return frame.Widgets().m_pBetDlg->m_pSameBtn->GetState(); };
    this->Server("238");
    ASSERT_FALSE(frame.Widgets().m_pBetDlg->hidden);
    EXPECT_EQ(sameState(), Button::kDisabled);
    // A 100 goes out, by OK at a four-player table and by FINISH at the boxes.
    frame.OnLButtonUp(IDC_BET_CHIP0 + 1);
    frame.OnLButtonUp(onePlayer ? IDC_BET_FINISH : IDC_BET_OK);
    ASSERT_EQ(frame.Money().m_LastBet[own], 100);
    this->Server(finish);
    this->Server("246");
    this->Server("238");
    EXPECT_EQ(sameState(), Button::kNormal);
}

}  // namespace
