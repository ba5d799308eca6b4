// The table's tools on the frame with the build's pack: the shuffle display answers the server
// when its animation ends, the settings dialog keeps what it shows in the settings file, the
// rules book opens and is released when it has closed.
#include "AllWidgets.h"
#include "SystemSetting.h"
#include "session_testing.h"

namespace {

using namespace frame_testing;

TEST_F(SeatedTest, TheShuffleAnswersWhenItsAnimationEnds) {
    Server("156 312");
    ASSERT_NE(frame_->m_pShuffleCtrl.Get(), nullptr);
    EXPECT_TRUE(Sends().empty());  // not at once
    ASSERT_NE(frame_->m_pExitDlg.Get(), nullptr);
    EXPECT_FALSE(frame_->m_pExitDlg->IsShoeShown());
    Pass(8000);
    EXPECT_EQ(Sends(), Strings{"158"});
    EXPECT_EQ(frame_->m_pShuffleCtrl.Get(), nullptr);
    EXPECT_TRUE(frame_->m_pExitDlg->IsShoeShown());
    EXPECT_EQ(frame_->m_pExitDlg->GetShoe(), 312);
    EXPECT_EQ(Played("sound//pk_shuffle.wav"), 1);
    EXPECT_GT(Played("sound//pk_deal.wav"), 10);
}

TEST_F(SeatedTest, BettingThatStartsDuringTheShuffleEndsIt) {
    Server("156 300");
    ASSERT_NE(frame_->m_pShuffleCtrl.Get(), nullptr);
    Server("238 15");
    EXPECT_EQ(frame_->m_pShuffleCtrl.Get(), nullptr);
    EXPECT_TRUE(frame_->m_pExitDlg->IsShoeShown());
    EXPECT_EQ(frame_->m_pExitDlg->GetShoe(), 300);
    Pass(200);
    EXPECT_EQ(Played("sound//pk_shuffle.wav"), 1);
}

TEST_F(SeatedTest, TheSettingsDialogKeepsWhatItShowsAcrossARestart) {
    frame_->OnLButtonUp(513);
    SystemDlg* dialog = frame_->m_pSystemDlg.Get();
    ASSERT_NE(dialog, nullptr);
    dialog->m_pItem[0]->Select(SystemDlg::kSpotOff);
    dialog->OnCtrlEvent(IDC_SETTING_BGM, kCtrlClick);
    frame_->OnLButtonUp(IDC_SETTING_BGM);
    EXPECT_EQ(frame_->m_pSystemSetting->BGM, 0);
    frame_->OnLButtonUp(IDC_SETTING_CLOSE);
    EXPECT_EQ(frame_->m_pSystemDlg.Get(), nullptr);
    // The settings file holds it; a table started over it reads it back.
    EXPECT_EQ(frame_->m_pProfile->GetInt("Setting", "BGM", 1), 0);
    SystemSetting fresh;
    std::swap(*frame_->m_pSystemSetting, fresh);
    frame_->ReadSettings();
    EXPECT_EQ(frame_->m_pSystemSetting->BGM, 0);
    EXPECT_EQ(frame_->m_pSystemSetting->Table, 1);
}

TEST_F(SeatedTest, TheRulesBookOpensPagesAndIsReleasedWhenClosed) {
    frame_->OnLButtonUp(512);
    ExplainDlg* book = frame_->m_pExplainDlg.Get();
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
    EXPECT_EQ(frame_->m_pExplainDlg.Get(), nullptr);
}

TEST_F(SeatedTest, AutoPlayStartSendsTheCommittedRecord) {
    frame_->OnLButtonUp(510);
    PinchDlg* dialog = frame_->m_pPinchDlg.Get();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(frame_->m_FlagCtrl.IsTrue(FLAG_PINCHOPEN));
    dialog->OnCtrlEvent(IDC_PINCH_POINT_DOWN, kCtrlClick);
    dialog->OnCtrlEvent(IDC_PINCH_START, kCtrlClick);
    frame_->OnLButtonUp(IDC_PINCH_START);
    const Strings sent = Sends();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind("123 1 1 16 5 100 ", 0), 0u) << sent[0];
    EXPECT_TRUE(dialog->hidden);
}

}  // namespace
