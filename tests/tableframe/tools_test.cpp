// The table's tools on the frame with the build's pack: the shuffle display answers the server
// when its animation ends, the settings dialog keeps what it shows in the settings file, the
// rules book opens and is released when it has closed, a spinner held with the mouse stops
// however the button leaves the window.
#include <functional>
#include <utility>

#include "AllWidgets.h"
#include "SystemSetting.h"
#include "plat/input.h"
#include "session_testing.h"

namespace {

using namespace frame_testing;

TEST_F(SeatedTest, TheShuffleAnswersWhenItsAnimationEnds) {
    Server("156 312");
    ASSERT_NE(frame_->Widgets().m_pShuffleCtrl.Get(), nullptr);
    EXPECT_TRUE(Sends().empty());  // not at once
    ASSERT_NE(frame_->Widgets().m_pExitDlg.Get(), nullptr);
    EXPECT_FALSE(frame_->Widgets().m_pExitDlg->IsShoeShown());
    Pass(8000);
    EXPECT_EQ(Sends(), Strings{"158"});
    EXPECT_EQ(frame_->Widgets().m_pShuffleCtrl.Get(), nullptr);
    EXPECT_TRUE(frame_->Widgets().m_pExitDlg->IsShoeShown());
    EXPECT_EQ(frame_->Widgets().m_pExitDlg->GetShoe(), 312);
    EXPECT_EQ(Played("sound//pk_shuffle.wav"), 1);
    EXPECT_GT(Played("sound//pk_deal.wav"), 10);
}

TEST_F(SeatedTest, BettingThatStartsDuringTheShuffleEndsIt) {
    Server("156 300");
    ASSERT_NE(frame_->Widgets().m_pShuffleCtrl.Get(), nullptr);
    Server("238 15");
    EXPECT_EQ(frame_->Widgets().m_pShuffleCtrl.Get(), nullptr);
    EXPECT_TRUE(frame_->Widgets().m_pExitDlg->IsShoeShown());
    EXPECT_EQ(frame_->Widgets().m_pExitDlg->GetShoe(), 300);
    Pass(200);
    EXPECT_EQ(Played("sound//pk_shuffle.wav"), 1);
}

// The shoe of a round told to a late arrival: a count of 0 to 832 (sixteen decks) shows, another
// leaves the counter as it was; the shuffle's flag hides the shoe.
TEST_F(SeatedTest, TheShoeToldToALateArrivalShowsFromNoCardsToSixteenDecks) {
    ExitDlg& exit = *frame_->Widgets().m_pExitDlg;
    const struct {
        const char* told;
        int shown;
        bool visible;
    } cases[] = {{"257 1 9 300 0", 300, true}, {"257 1 9 832 0", 832, true},
                 {"257 1 9 833 0", 832, true}, {"257 1 9 0 0", 0, true},
                 {"257 1 9 -1 0", 0, true},    {"257 1 1 312 1", 312, false}};
    for (const auto& c : cases) {
        Server(c.told);
        EXPECT_EQ(exit.GetShoe(), c.shown) << c.told;
        EXPECT_EQ(exit.IsShoeShown(), c.visible) << c.told;
    }
}

TEST_F(SeatedTest, TheSettingsDialogKeepsWhatItShowsAcrossARestart) {
    frame_->OnLButtonUp(513);
    SystemDlg* dialog = frame_->Widgets().m_pSystemDlg.Get();
    ASSERT_NE(dialog, nullptr);
    dialog->m_pItem[0]->Select(SystemDlg::kSpotOff);
    dialog->OnCtrlEvent(IDC_SETTING_BGM, kCtrlClick);
    frame_->OnLButtonUp(IDC_SETTING_BGM);
    EXPECT_EQ(frame_->Widgets().m_pSystemSetting->BGM, 0);
    frame_->OnLButtonUp(IDC_SETTING_CLOSE);
    EXPECT_EQ(frame_->Widgets().m_pSystemDlg.Get(), nullptr);
    // The settings file holds it; a table started over it reads it back.
    EXPECT_EQ(frame_->Profile()->GetInt("Setting", "BGM", 1), 0);
    SystemSetting fresh;
    std::swap(*frame_->Widgets().m_pSystemSetting, fresh);
    frame_->ReadSettings();
    EXPECT_EQ(frame_->Widgets().m_pSystemSetting->BGM, 0);
    EXPECT_EQ(frame_->Widgets().m_pSystemSetting->Table, 1);
}

TEST_F(SeatedTest, TheRulesBookOpensPagesAndIsReleasedWhenClosed) {
    frame_->OnLButtonUp(512);
    ExplainDlg* book = frame_->Widgets().m_pExplainDlg.Get();
    ASSERT_NE(book, nullptr);
    Pass(2000);
    EXPECT_TRUE(book->m_pNextBtn->IsVisible());
    EXPECT_FALSE(frame_->HasTimedAction(&CMainFrame::ExplainWatch));  // finished when opened
    EXPECT_EQ(book->m_pLastBtn->GetState(), Button::kDisabled);
    for (int i = 0; i < 4; ++i)
        frame_->OnLButtonUp(IDC_EXPLAIN_NEXT);
    EXPECT_EQ(book->GetPage(), 4);
    EXPECT_EQ(book->m_pNextBtn->GetState(), Button::kDisabled);
    EXPECT_EQ(book->m_pLastBtn->GetState(), Button::kNormal);
    frame_->OnLButtonUp(IDC_EXPLAIN_CLOSE);
    Pass(3000);
    EXPECT_EQ(frame_->Widgets().m_pExplainDlg.Get(), nullptr);
}

// Settings read as the file has them: any value other than 0 is on. The dialog shows them so,
// and closing it keeps them on.
TEST_F(SeatedTest, SettingsOtherThanZeroReadAsOnAndStayOn) {
    for (const char* key : {"BGM", "Table", "Picture", "Bubble"})
        frame_->Profile()->WriteInt("Setting", key, 2);
    frame_->Profile()->WriteInt("Setting", "Bubble", -1);
    frame_->ReadSettings();
    frame_->OnLButtonUp(513);
    SystemDlg* dialog = frame_->Widgets().m_pSystemDlg.Get();
    ASSERT_NE(dialog, nullptr);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(dialog->m_pItem[k]->selected, SystemDlg::kSpotOn) << k;
    frame_->OnLButtonUp(IDC_SETTING_CLOSE);
    frame_->WriteSettings();
    for (const char* key : {"BGM", "Table", "Picture", "Bubble"})
        EXPECT_EQ(frame_->Profile()->GetInt("Setting", key, 0), 1) << key;
}

// Opening the settings, the emotion picker or the miracle menu puts the rules book away at
// once, open or opening.
TEST_F(SeatedTest, AnotherToolDialogReleasesTheRulesBook) {
    for (int tool : {513, 514, 515}) {
        for (int wait : {2000, 100}) {
            SCOPED_TRACE(std::to_string(tool) + " after " + std::to_string(wait) + " ms");
            frame_->OnLButtonUp(512);
            ASSERT_NE(frame_->Widgets().m_pExplainDlg.Get(), nullptr);
            Pass(static_cast<std::uint32_t>(wait));
            frame_->OnLButtonUp(tool);
            EXPECT_EQ(frame_->Widgets().m_pExplainDlg.Get(), nullptr);
            frame_->OnLButtonUp(tool);  // and closed again
            Pass(100);
        }
    }
    EXPECT_EQ(frame_->Widgets().m_pSystemDlg.Get(), nullptr);
    EXPECT_TRUE(boxes_.boxes.empty());
}

// Another member sits down beside the member and leaves again: each seat list names the member's
// filled seat, and leaves 代打 and the reserve button as the table had them, usable or grey.
TEST_F(SeatedTest, AnotherMemberSittingDownLeavesAutoPlayAndReserveAsTheyWere) {
    Function& tools = *frame_->Widgets().m_pFunction;
    auto states = [&] {
        return std::pair{tools.m_pButton[Function::BTN_PINCH_OPEN]->GetState(),
                         tools.m_pButton[Function::BTN_RESERVE]->GetState()};
    };
    auto sitAndLeave = [&] {
        Server("205 0 0 4 0 0 1 10001 1 1002 1 2001");
        Server("205 0 0 4 0 0 1 10001 1 1002 0 0");
    };
    const struct {
        const char* moment;
        std::function<void()> set;
        int pinch, reserve;
    } moments[] = {
        {"between rounds", [] {}, Button::kNormal, Button::kNormal},
        {"the auto-play dialog open", [&] { frame_->OnLButtonUp(510); }, Button::kDisabled,
         Button::kNormal},
        {"the dialog cancelled", [&] { frame_->OnLButtonUp(IDC_PINCH_CANCEL); }, Button::kNormal,
         Button::kNormal},
        {"auto-play on", [&] { Server("166 1 10001 5 1 0"); }, Button::kNormal, Button::kDisabled},
        {"auto-play off", [&] { Server("166 1 10001 0 0 0"); }, Button::kNormal, Button::kNormal},
        {"the seat reserved", [&] { Server("256 1 10001 1 1 1"); }, Button::kDisabled,
         Button::kNormal},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.moment);
        m.set();
        ASSERT_EQ(states(), std::pair(m.pinch, m.reserve));
        sitAndLeave();
        EXPECT_EQ(states(), std::pair(m.pinch, m.reserve));
        EXPECT_EQ(tools.m_pButton[Function::BTN_RULE]->GetState(), Button::kNormal);
    }
    // 代打 still opens its dialog after all that.
    Server("256 0 10001 1 0 1");
    sitAndLeave();
    frame_->OnLButtonUp(510);
    ASSERT_NE(frame_->Widgets().m_pPinchDlg.Get(), nullptr);
    EXPECT_FALSE(frame_->Widgets().m_pPinchDlg->hidden);
}

// MONEY of the auto-play dialog steps up to the member's money at the seat as it stands when the
// dialog opens, in steps of the table's minimum bet (100): the money of a record that came since
// the last booking, less the chips laid in this betting time.
TEST_F(SeatedTest, AutoPlayMoneyStopsAtTheSeatsMoneyAsTheDialogOpens) {
    const struct {
        const char* moment;
        std::function<void()> before;
        int highest;
    } moments[] = {
        {"just seated", [] {}, 1000},
        {"a record between rounds",
         [&] { Server("145 10001 0 18 2050 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"); }, 2000},
        {"a chip laid in the betting time",
         [&] {
             Server("238");
             frame_->OnLButtonUp(IDC_BET_CHIP0 + 2);  // 500
         },
         1500},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.moment);
        m.before();
        frame_->OnLButtonUp(510);
        PinchDlg& dialog = *frame_->Widgets().m_pPinchDlg;
        for (int step = 0; step < 60; ++step)
            dialog.OnCtrlEvent(IDC_PINCH_MONEY_UP, kCtrlClick);
        EXPECT_EQ(dialog.Value(PinchDlg::SPIN_MONEY), m.highest);
        for (int step = 0; step < 60; ++step)
            dialog.OnCtrlEvent(IDC_PINCH_MONEY_DOWN, kCtrlClick);
        frame_->OnLButtonUp(IDC_PINCH_CANCEL);
    }
}

TEST_F(SeatedTest, AutoPlayStartSendsTheCommittedRecord) {
    frame_->OnLButtonUp(510);
    PinchDlg* dialog = frame_->Widgets().m_pPinchDlg.Get();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(frame_->Round().m_FlagCtrl.IsTrue(FLAG_PINCHOPEN));
    dialog->OnCtrlEvent(IDC_PINCH_POINT_DOWN, kCtrlClick);
    dialog->OnCtrlEvent(IDC_PINCH_START, kCtrlClick);
    frame_->OnLButtonUp(IDC_PINCH_START);
    const Strings sent = Sends();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind("123 1 1 16 5 100 ", 0), 0u) << sent[0];
    EXPECT_TRUE(dialog->hidden);
}

// The auto-play dialog's POINT down spinner held with the mouse for 1.2 s, then the button's
// release or the focus going in each way the window can see it. The mouse is the view's from the
// press to the release; the hold ends with it, and only a release over the spinner steps once
// more.
TEST_F(SeatedTest, AHeldSpinnerStopsWhereverTheButtonComesUp) {
    frame_->OnLButtonUp(510);
    PinchDlg* dialog = frame_->Widgets().m_pPinchDlg.Get();
    ASSERT_NE(dialog, nullptr);
    const Button* spinner = dialog->m_pDownBtn[PinchDlg::SPIN_POINT].Get();
    const int x = spinner->screenX + spinner->width / 2, y = spinner->screenY + spinner->height / 2;
    const plat::WindowId view = frame_->ViewWindow();
    auto mouse = [view](std::uint32_t id, int px, int py) {
        plat::SendMessage(view, id, id == plat::msg::kLButtonDown ? plat::mk::kLButton : 0,
                          plat::MakePointParam(px, py));
    };
    struct Case {
        const char* name;
        std::function<void()> end;
        int clickSteps;  // the release's own step
    };
    const Case cases[] = {
        {"released over the spinner", [&] { mouse(plat::msg::kLButtonUp, x, y); }, 1},
        {"moved out of the window and released there",
         [&] {
             mouse(plat::msg::kMouseMove, -40, y);
             mouse(plat::msg::kLButtonUp, -40, y);
         },
         0},
        {"released beyond the window's far corner", [&] { mouse(plat::msg::kLButtonUp, 900, 700); },
         0},
        {"focus lost while held", [] { plat::SetFocusWindow(0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::SetFocusWindow(frame_->GetSafeHwnd());
        ASSERT_EQ(plat::GetFocusWindow(), view);
        dialog->m_pNumber[PinchDlg::SPIN_POINT]->SetNumber(20);
        mouse(plat::msg::kMouseMove, x, y);
        mouse(plat::msg::kLButtonDown, x, y);
        EXPECT_TRUE(frame_->Display()->MouseCaptured());
        Pass(1200);  // steps after 0.5 s, then about every 0.3 s
        const int held = dialog->Value(PinchDlg::SPIN_POINT);
        EXPECT_LT(held, 20);
        EXPECT_GT(held, 15);
        c.end();
        EXPECT_FALSE(frame_->Display()->MouseCaptured());
        EXPECT_EQ(dialog->HeldSpinner(), -1);
        EXPECT_EQ(dialog->Value(PinchDlg::SPIN_POINT), held - c.clickSteps);
        Pass(1500);
        EXPECT_EQ(dialog->Value(PinchDlg::SPIN_POINT), held - c.clickSteps);
        mouse(plat::msg::kMouseMove, -40, y);
        EXPECT_EQ(spinner->GetState(), Button::kNormal);
    }
    EXPECT_TRUE(Sends().empty());
}

}  // namespace
