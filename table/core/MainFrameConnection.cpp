// The connection at the frame: the server's keep-alive, the player type that opens the table
// to the round, the server's goodbyes (kick-out, close, exit, error) and a player sent away from
// the table, and the exit button.
#include <cstdio>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MainFrameShared.h"
#include "MessageIds.h"
#include "plat/msgbox.h"
#include "plat/trace.h"

void CMainFrame::OnAlive(const GameMessage&) {
    if (m_hWnd) plat::SetTimer(m_hWnd, TIMER_CHECK_GS, 10000);
}

void CMainFrame::OnPlayerType(const GameMessage& m) {
    auto t = ScPlayerType::Parse(m);
    if (!t) return;
    m_PlayerType[m_MyFreeID] = t->type;
    if (t->anonymous)
        m_FlagCtrl.On(FLAG_ANONYMOUS);
    else
        m_FlagCtrl.Off(FLAG_ANONYMOUS);
    m_FlagCtrl.On(FLAG_GAMEREADY);
    // Sitting down enables them again.
    IfLoaded(m_pExitDlg, &ExitDlg::EnableButton, false);
    IfLoaded(m_pFunction, &Function::EnableToolButtons, false, false);
    TakePlayerType();
    if (t->type == VIEWER) {
        m_FlagCtrl.On(FLAG_SPECTATOR);
        m_FlagCtrl.Off(FLAG_ANONYMOUS);
    }
    if (m_FlagCtrl.IsTrue(FLAG_ANONYMOUS)) m_FlagCtrl.On(FLAG_SPECTATOR);
    if (FormatPlayerTypeReply(m_StrBuf, m_Tone)) SendToServer();
}

void CMainFrame::OnError(const GameMessage& m) {
    auto e = ScError::Parse(m);
    if (!e) return;
    CloseMsgBox("SC_ERROR");
    MessageBox(e->text.c_str(), plat::box::kIconWarning);
    CloseWindow("[CMainFrame::SessionEvent<SC_ERROR>]");
}

void CMainFrame::OnKickOut(const GameMessage&) {
    if (FormatAck(m_StrBuf, SC_KICKOUT)) SendToServer();
    m_FlagCtrl.On(FLAG_SENTAWAY);
    m_bNotifyClose = false;
}

void CMainFrame::OnCloseConnect(const GameMessage&) {
    m_bNotifyClose = false;
    if (FormatCloseConnect(m_StrBuf)) SendToServer();
    m_FlagCtrl.Off(FLAG_SESSIONREADY);
}

void CMainFrame::OnExit(const GameMessage& m) {
    auto e = ScExit::Parse(m);
    m_bNotifyClose = false;
    if (FormatAck(m_StrBuf, SC_EXIT)) SendToServer();
    LeaveRound();
    if (!e || !e->hasReason) {
        CloseWindow("SessionEvent() <SC_EXIT 1>");
        return;
    }
    if (e->reason > 4) {
        CloseWindow("SessionEvent() <SC_EXIT 0>");
        return;
    }
    // Any other reason keeps the table open, also through the server's close that follows.
    m_bTableEnded = true;
    if (e->reason >= 0 && e->hasText && m_FlagCtrl.IsFalse(FLAG_LIMITOUT)) {
        std::string line = NoticePrefix();
        char tail[256];
        std::snprintf(tail, sizeof tail, "%s(%s)", "本桌遊戲結束", CutBig5(e->text, 200).c_str());
        LogMessage((line + tail).c_str(), kBoardEnd);
    }
}

void CMainFrame::OnLimitOut(const GameMessage& m) {
    auto l = ScLimitOut::Parse(m);
    if (!l) return;
    std::string name = NameOf(l->freeid);
    if (name.empty()) name = l->name;
    const std::string reasonText = CutBig5(l->text, 1024);
    std::string body;
    char buf[1200];
    bool line = true;
    if (l->reason == 0) {
        std::snprintf(
            buf, sizeof buf,
            OwnType() == GAMER ? "%s因%s無法進行遊戲，請離開本桌。" : "%s因%s，請離開本桌。",
            name.c_str(), reasonText.c_str());
    } else if (l->reason == 1 || l->reason == 3) {
        std::snprintf(buf, sizeof buf, "因%s。", reasonText.c_str());
    } else if (l->reason == 2) {
        std::snprintf(buf, sizeof buf, "%s。", reasonText.c_str());
    } else {
        buf[0] = '\0';
        line = false;
    }
    const std::string text = NoticePrefix() + buf;
    if (line && m_FlagCtrl.IsFalse(FLAG_LIMITOUT) && m_FlagCtrl.IsFalse(FLAG_ANONYMOUS))
        LogMessage(text.c_str(), kBoardNotice);
    if (l->freeid != m_MyFreeID) return;
    IfLoaded(m_pDealCtrl, &DealCtrl2::Hide);
    RemoveTimedAction(&CMainFrame::SpecialHandEffect);
    RemoveTimedAction(&CMainFrame::UpdateDealCtrl2);
    IfLoaded(m_pBetDlg, &BetDlg::Hide);
    IfLoaded(m_pChipDlg, &ChipDlg::Hide);
    for (auto& row : m_pSeatCards)
        IfLoaded(row, &SeatCards::Hide);
    IfLoaded(m_pBankerCards, &SeatCards::Hide);
    IfLoaded(m_pExitDlg, &ExitDlg::ShowShoe, false);
    IfLoaded(m_pTimeInfoDlg, &TimeInfoDlg::HideLimitPanel);
    m_FlagCtrl.On(FLAG_LIMITOUT);
    m_FlagCtrl.On(FLAG_SENTAWAY);
    CloseMsgBox("LIMITOUT");
    // A reason without a line of its own still tells the member why the table closes.
    MessageBox(line ? text.c_str() : NoticePrefix().c_str(), plat::box::kIconWarning);
    LeaveRound();
    CloseWindow("SessionEvent() <LIMITOUT_NORMAL>");
}

void CMainFrame::OnExitButton(int) {
    // Only a button pressed and released on it (back in its normal state) closes.
    if (m_pExitDlg.Get() && m_pExitDlg->IsExitUsable())
        CloseWindow("OnLButtonUp() <EXIT_BTN>", true);
}

bool CMainFrame::LoadExitDlg() {
    if (!BuildWidget(m_pExitDlg, IDD_EXIT)) return false;
    m_pExitDlg->Show();
    return true;
}
