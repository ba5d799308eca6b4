// Turns at the frame, with the widgets built from the build's pack: the limit panel slides in
// for betting and out after it, the member's turn offers the action buttons by the money rule
// and counts the seat's seconds down, an action ends the turn and its clock, the insurance
// offer is loaded for the question and released after it, and the dialogs keep their order.
#include "AllWidgets.h"
#include "session_testing.h"
#include "ui/screen.h"

namespace {

using namespace frame_testing;

class Turn : public SeatedTest {
protected:
    // The member bets bet at seat 1 and Bob 100 at seat 2; the cards are dealt.
    void Dealt(int bet = 200) {
        Server("238");
        Server("243 1 0 " + std::to_string(bet) + " 100 0");
        Pass(300);
    }
    // The control ids of the action buttons that show.
    std::vector<int> Offered() const {
        std::vector<int> ids;
        for (auto& b : frame_->Widgets().m_pAutoSelect->m_pButton)
            if (b->IsVisible()) ids.push_back(b->id);
        return ids;
    }
    CurrentSeatCtrl& Marker() const { return *frame_->Widgets().m_pCurrentSeatCtrl; }
    // The seats whose marking circle shows.
    std::vector<int> Circles() const {
        std::vector<int> seats;
        for (int s = 0; s < 4; ++s)
            if (Marker().m_pCircle2[s]->IsVisible()) seats.push_back(s);
        return seats;
    }
    TimeInfoDlg& Clock() const { return *frame_->Widgets().m_pTimeInfoDlg; }
    DialogBase* TopDialog() const { return frame_->Dialogs().back().dialog; }
    Element* TopPanel() const {
        const Screen& s = *frame_->Widgets().m_pScreen;
        return s.EntryAt(s.Count() - 1);
    }
};

TEST_F(Turn, TheLimitPanelSlidesInForBettingAndOutAfterIt) {
    ASSERT_TRUE(frame_->Widgets().m_pTimeInfoDlg.Get());
    EXPECT_EQ(Clock().LimitWidth(), 0);
    Server("238");
    EXPECT_TRUE(frame_->HasTimedAction(&CMainFrame::LimitInTick));
    Pass(100);
    EXPECT_GT(Clock().LimitWidth(), 0);
    EXPECT_FALSE(Clock().IsLimitIn());
    Pass(200);
    EXPECT_TRUE(Clock().IsLimitIn());
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::LimitInTick));
    EXPECT_EQ(Clock().m_pLimitLabel[0]->text, "5000");  // the room's record
    EXPECT_EQ(Clock().m_pLimitLabel[1]->text, "100");
    // The end of betting slides it out.
    Server("243 1 0 200 100 0");
    EXPECT_TRUE(frame_->HasTimedAction(&CMainFrame::LimitOutTick));
    EXPECT_FALSE(Clock().IsLimitIn());
    Pass(300);
    EXPECT_EQ(Clock().LimitWidth(), 0);
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::LimitOutTick));

    // A new betting phase while the panel still slides out: the slide in takes over.
    Server("238");
    Server("243 1 0 200 100 0");
    Pass(60);
    Server("238");
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::LimitOutTick));
    Pass(300);
    EXPECT_TRUE(Clock().IsLimitIn());
    // A new room record waits for the next slide in.
    Server("131 0 50 9000 20 T R 0 0 0 0 4 0 0");
    EXPECT_FALSE(Clock().IsLimitIn());
    EXPECT_EQ(Clock().m_pLimitLabel[0]->text, "9000");
}

TEST_F(Turn, AnEmptyTableSlidesThePanelOutOnlyWhenItIsIn) {
    const std::string nobody = "205 0 0 4 0 0 0 0 0 0 0 0";
    Server(nobody);
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::LimitOutTick));
    EXPECT_EQ(Clock().LimitWidth(), 0);
    Server("205 0 0 4 0 0 1 10001 1 1002 0 0");
    Server("238");
    Pass(300);
    ASSERT_TRUE(Clock().IsLimitIn());
    Server(nobody);
    EXPECT_TRUE(frame_->HasTimedAction(&CMainFrame::LimitOutTick));
    Pass(300);
    EXPECT_EQ(Clock().LimitWidth(), 0);
    EXPECT_FALSE(Clock().IsLimitIn());
}

TEST_F(Turn, TheMembersTurnOffersTheButtonsAndCountsItsSecondsDown) {
    Dealt();
    Server("207 1 0 31 20 1 1 2 8 24 0 0 0");
    AutoSelect& actions = *frame_->Widgets().m_pAutoSelect;
    EXPECT_EQ(Offered(), (std::vector<int>{400, 401, 402, 403, 404}));
    EXPECT_EQ(actions.CurrSeat(), 1);
    EXPECT_TRUE(actions.m_pBack->IsVisible());
    EXPECT_TRUE(frame_->Round().m_IsMyTurn);
    // Raised above every other dialog, in the input order and on the screen.
    EXPECT_EQ(TopDialog(), &actions);
    EXPECT_EQ(TopPanel(), actions.panel.Get());
    EXPECT_EQ(Circles(), std::vector<int>{1});
    // The table's 20 seconds at the seat; the first poll counted one already.
    EXPECT_EQ(Marker().CountdownSeat(), 1);
    EXPECT_EQ(Marker().SecondsLeft(), 19);
    EXPECT_TRUE(Marker().m_pBulb[1]->IsVisible());
    EXPECT_TRUE(frame_->HasTimedAction(&CMainFrame::CountdownTick));

    Pass(15000, 40);
    EXPECT_EQ(Offered().size(), 5u);
    EXPECT_GT(Marker().SecondsLeft(), 0);
    EXPECT_EQ(Played("sound\\pk_countdown.wav"), 0);
    // At zero the buttons go, with the countdown's sound; a second later the countdown stops.
    Pass(5000, 40);
    EXPECT_TRUE(Offered().empty());
    EXPECT_FALSE(actions.m_pBack->IsVisible());
    EXPECT_EQ(Played("sound\\pk_countdown.wav"), 1);
    Pass(1500, 40);
    EXPECT_EQ(Marker().CountdownSeat(), -1);
    EXPECT_FALSE(Marker().m_pBulb[1]->IsVisible());
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::CountdownTick));
    EXPECT_EQ(Played("sound\\pk_countdown.wav"), 1);
    // The client acts on nothing by itself: it only keeps the link alive.
    for (const std::string& sent : SentSince())
        EXPECT_EQ(sent, "127");
}

TEST_F(Turn, DoubleAndSplitNeedTheMoneyOfTheBet) {
    const struct {
        int bet;
        std::vector<int> offered;
    } cases[] = {
        {200, {400, 401, 402, 403, 404}}, {500, {400, 401, 402, 403, 404}}, {900, {400, 402, 404}}};
    for (const auto& c : cases) {
        Dealt(c.bet);  // the member has 1000
        Server("207 1 0 31 20 1 1 2 8 24 0 0 0");
        EXPECT_EQ(Offered(), c.offered) << c.bet;
        Server("212 1 0");
    }
    // A third card lifts the column 20 pixels.
    Dealt();
    Server("207 1 0 5 20 1 1 2 8 24 0 0 0");
    const int y2 = frame_->Widgets().m_pAutoSelect->m_pBack->screenY;
    Server("212 1 0");
    Server("207 1 0 5 20 1 1 3 8 24 3 0 0 0");
    EXPECT_EQ(frame_->Widgets().m_pAutoSelect->m_pBack->screenY, y2 - 20);
}

TEST_F(Turn, AnotherSeatsTurnIsMarkedAndCountedWithoutButtons) {
    Dealt();
    Server("207 2 0 31 20 2 1 2 10 7 0 0 0");
    EXPECT_TRUE(Offered().empty());
    EXPECT_FALSE(frame_->Round().m_IsMyTurn);
    EXPECT_EQ(Circles(), std::vector<int>{2});
    EXPECT_EQ(Marker().CountdownSeat(), 2);
    // With auto-play on the member's own turn offers nothing either; it is still counted.
    Server("166 1 10001 5 1 0");
    Server("207 1 0 31 20 1 1 2 8 24 0 0 0");
    EXPECT_TRUE(Offered().empty());
    EXPECT_EQ(Marker().CountdownSeat(), 1);
}

TEST_F(Turn, ARepeatedTurnIsOfferedOnlyWhileItsClockRuns) {
    Dealt();
    Server("207 1 0 31 20 1 1 2 8 24 0 0 0");
    Pass(3000, 40);
    const int left = Marker().SecondsLeft();
    ASSERT_LT(left, 19);
    frame_->Widgets().m_pAutoSelect->DisableAll();
    Server("208 0 0 1 0 5 20 1 1 2 8 24 0 0 0");
    EXPECT_EQ(Offered(), (std::vector<int>{400, 402}));
    EXPECT_EQ(frame_->Widgets().m_pAutoSelect->m_pButton[0]->GetState(), Button::kNormal);
    EXPECT_EQ(Marker().SecondsLeft(), left);  // the clock goes on
    // Bob's repeated turn moves the circle and offers nothing.
    Server("208 0 0 2 0 5 20 2 1 2 10 7 0 0 0");
    EXPECT_EQ(Circles(), std::vector<int>{2});
    // Once the seconds ran out nothing is offered.
    Pass(20000, 40);
    ASSERT_TRUE(Offered().empty());
    Server("208 0 0 1 0 5 20 1 1 2 8 24 0 0 0");
    EXPECT_TRUE(Offered().empty());
    EXPECT_EQ(Circles(), std::vector<int>{2});
}

TEST_F(Turn, AnActionOrTheBankersTurnStopsTheTurnAndItsClocks) {
    for (const char* end : {"212 1 0", "244 6 0 0 303"}) {
        SCOPED_TRACE(end);
        Dealt();
        Server("207 1 0 31 20 1 1 2 8 24 0 0 0");
        ASSERT_FALSE(Offered().empty());
        Clock().m_SecondsLeft = 7;
        Server(end);
        Pass(40);
        EXPECT_TRUE(Offered().empty());
        EXPECT_EQ(Marker().SecondsLeft(), 0);
        EXPECT_EQ(Marker().CountdownSeat(), -1);
        EXPECT_FALSE(Marker().m_pBulb[1]->IsVisible());
        EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::CountdownTick));
        EXPECT_EQ(Clock().m_SecondsLeft, 0);
        EXPECT_FALSE(Clock().m_Started);
        EXPECT_FALSE(Clock().m_pClock->IsVisible());
    }
}

TEST_F(Turn, TheInsuranceOfferIsLoadedForTheQuestionAndReleasedAfterIt) {
    Dealt();
    EXPECT_EQ(frame_->Widgets().m_pInsuranceDlg.Get(), nullptr);
    Server("226 2 32");  // Bob's question
    EXPECT_EQ(frame_->Widgets().m_pInsuranceDlg.Get(), nullptr);
    EXPECT_EQ(Circles(), std::vector<int>{2});
    // The banker asks aloud, with the offer's line, every question of a four-player table.
    const struct {
        int flag;
        bool insurance;
        const char* voice;
    } offers[] = {{32, true, "sound/banker0_02.wav"}, {64, false, "sound/banker0_03.wav"}};
    for (const auto& o : offers) {
        const int heard = Played(o.voice);
        Server("226 1 " + std::to_string(o.flag));
        EXPECT_EQ(Played(o.voice), heard + 1);
        InsuranceDlg* offer = frame_->Widgets().m_pInsuranceDlg.Get();
        ASSERT_NE(offer, nullptr);
        EXPECT_GE(frame_->FindDialog(offer), 0);
        EXPECT_FALSE(offer->hidden);
        EXPECT_EQ(offer->m_pInsurCaption->IsVisible(), o.insurance);
        EXPECT_EQ(offer->m_pEvenCaption->IsVisible(), !o.insurance);
        EXPECT_EQ(offer->m_pButton[InsuranceDlg::INSUR_YES]->IsVisible(), o.insurance);
        EXPECT_EQ(offer->m_pButton[InsuranceDlg::EVEN_YES]->IsVisible(), !o.insurance);
        EXPECT_EQ(Circles(), std::vector<int>{1});
        EXPECT_EQ(frame_->Widgets().m_pBankerDlg->GetState(), BankerDlg::STATE_INSURANCE);
        // Its five seconds are counted without a seat's bulb.
        EXPECT_EQ(Marker().CountdownSeat(), -1);
        // The end of the questions releases it: off the list and the screen.
        const Element* panel = offer->panel.Get();
        Server("234");
        EXPECT_EQ(frame_->Widgets().m_pInsuranceDlg.Get(), nullptr);
        EXPECT_EQ(frame_->Widgets().m_pScreen->IndexOf(panel), -1);
        for (const DialogRecord& r : frame_->Dialogs())
            EXPECT_NE(r.id, IDD_INSURANCE);
    }
    EXPECT_TRUE(boxes_.boxes.empty());
    // The line of a one-player table's first question is never a four-player table's.
    EXPECT_EQ(Played("sound/banker0_41.wav"), 0);
    // With auto-play on the question loads nothing.
    Server("166 1 10001 5 1 0");
    Server("226 1 32");
    EXPECT_EQ(frame_->Widgets().m_pInsuranceDlg.Get(), nullptr);
}

// A one-player table: the member bets on the boxes of seat 2, and the banker asks aloud only
// the first insurance question of each round, with a line of its own.
class OnePlayerTurn : public OnePlayerSeatedTest {
protected:
    // The member bets 100 on boxes 0 and 1; the cards are dealt.
    void Dealt() {
        Server("238");
        frame_->OnLButtonUp(IDC_BET_CHIP0 + 1);
        frame_->OnLButtonUp(IDC_BET_OK);
        frame_->OnLButtonUp(IDC_BET_CHIP0 + 1);
        frame_->OnLButtonUp(IDC_BET_FINISH);
        Server("243 1 100 100 0 0");
        Pass(300);
    }
    // The banker's lines heard since the last call.
    Strings Voices() {
        Strings heard;
        for (std::size_t i = from_; i + 1 < sounds_.calls.size(); ++i) {
            const std::string& c = sounds_.calls[i];
            const std::size_t file = c.rfind(' ') + 1;
            if (c.starts_with("load ") && c.compare(file, 12, "sound/banker") == 0 &&
                sounds_.calls[i + 1].starts_with("play"))
                heard.push_back(c.substr(file));
        }
        from_ = sounds_.calls.size();
        return heard;
    }
    std::size_t from_ = 0;
};

TEST_F(OnePlayerTurn, TheBankerAsksOnlyTheRoundsFirstInsuranceQuestionAloud) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Dealt();
        Voices();
        // Insurance first in one round, even money first in the other: the line is the same.
        const struct {
            std::string question;
            Strings voices;
        } questions[] = {
            {round == 0 ? "226 0 32" : "226 0 64", {"sound/banker0_41.wav"}},
            {"226 1 32", {}},
            {"226 1 64", {}},
        };
        for (const auto& q : questions) {
            Server(q.question);
            ASSERT_NE(frame_->Widgets().m_pInsuranceDlg.Get(), nullptr) << q.question;
            EXPECT_EQ(Voices(), q.voices) << q.question;
        }
        Server("234");
    }
}

TEST_F(Turn, DialogsKeepTheirOrderAndTheAutoPlayDialogStaysOnTop) {
    Server("238");
    // Betting raised the widgets in their order, the bet dialog last.
    EXPECT_EQ(TopDialog(), frame_->Widgets().m_pBetDlg.Get());
    EXPECT_EQ(TopPanel(), frame_->Widgets().m_pBetDlg->panel.Get());
    const Screen& screen = *frame_->Widgets().m_pScreen;
    auto below = [&](DialogBase* a, DialogBase* b) {
        return screen.IndexOf(a->panel.Get()) < screen.IndexOf(b->panel.Get()) &&
               frame_->FindDialog(a) < frame_->FindDialog(b);
    };
    EXPECT_TRUE(below(frame_->Widgets().m_pChipDlg.Get(), frame_->Widgets().m_pBankerDlg.Get()));
    EXPECT_TRUE(
        below(frame_->Widgets().m_pBankerDlg.Get(), frame_->Widgets().m_pCurrentSeatCtrl.Get()));
    EXPECT_TRUE(
        below(frame_->Widgets().m_pCurrentSeatCtrl.Get(), frame_->Widgets().m_pBetDlg.Get()));
    // The auto-play dialog, while open, stays above whatever is raised.
    Screen* s = frame_->Widgets().m_pScreen.Get();
    frame_->Widgets().m_pPinchDlg.Assign(new PinchDlg(s, IDD_PINCH));
    s->AddEntry(frame_->Widgets().m_pPinchDlg->panel.Get(), CHILD_PANEL);
    frame_->AddDialog(frame_->Widgets().m_pPinchDlg.Get(), IDD_PINCH);
    frame_->Flags().On(FLAG_PINCHOPEN);
    Server("243 1 0 200 100 0");
    Pass(300);
    Server("207 1 0 31 20 1 1 2 8 24 0 0 0");
    EXPECT_EQ(TopDialog(), frame_->Widgets().m_pPinchDlg.Get());
    EXPECT_EQ(frame_->FindDialog(frame_->Widgets().m_pAutoSelect.Get()),
              static_cast<int>(frame_->Dialogs().size()) - 2);
    frame_->Flags().Off(FLAG_PINCHOPEN);
    frame_->BringDialogToTop(frame_->Widgets().m_pAutoSelect.Get());
    EXPECT_EQ(TopDialog(), frame_->Widgets().m_pAutoSelect.Get());
    EXPECT_EQ(TopPanel(), frame_->Widgets().m_pAutoSelect->panel.Get());
}

TEST_F(Turn, ClicksReachTheFrameThroughTheActionPanel) {
    std::vector<int> clicks;
    frame_->Input().onClick = [&](int id) { clicks.push_back(id); };
    auto click = [&](const Element& e) {
        const int x = e.screenX + e.width / 2, y = e.screenY + e.height / 2;
        frame_->Input().LButtonDown(x, y);
        frame_->Input().LButtonUp(x, y);
    };
    // The panel covers the screen: with its buttons hidden it lets clicks through to the bet
    // dialog below.
    Server("238");
    frame_->BringDialogToTop(frame_->Widgets().m_pAutoSelect.Get());
    ASSERT_EQ(TopDialog(), frame_->Widgets().m_pAutoSelect.Get());
    click(*frame_->Widgets().m_pBetDlg->m_pSelectBtn[1]);
    EXPECT_EQ(clicks, std::vector<int>{2804});
    Server("243 1 0 200 100 0");
    Pass(300);
    Server("207 1 0 31 20 1 1 2 8 24 0 0 0");
    click(*frame_->Widgets().m_pAutoSelect->m_pButton[AutoSelect::STAND]);
    click(*frame_->Widgets().m_pAutoSelect->m_pButton[AutoSelect::SURRENDER]);
    EXPECT_EQ(clicks, (std::vector<int>{2804, 402, 404}));
    // Disabled, they take none.
    frame_->Widgets().m_pAutoSelect->DisableAll();
    click(*frame_->Widgets().m_pAutoSelect->m_pButton[AutoSelect::HIT]);
    EXPECT_EQ(clicks.size(), 3u);
}

}  // namespace
