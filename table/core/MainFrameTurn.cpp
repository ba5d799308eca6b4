// Turns at the frame: whose turn it is and which actions the member is offered, the insurance
// question, the seat countdown and the turn clock, and the limit panel's slides.
#include <algorithm>
#include <climits>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MessageIds.h"
#include "SoundFiles.h"
#include "plat/clock.h"
#include "plat/trace.h"

namespace {

constexpr std::uint16_t kCountdownGap = 40;
constexpr std::uint16_t kLimitGap = 40;
// The end code of a turn's countdown: its end hides the action buttons.
constexpr int kHideActions = 2;
// The seconds of an insurance question.
constexpr int kInsuranceSeconds = 5;

}  // namespace

bool CMainFrame::IsOwnTurn(int seat) const {
    const int own = GetMySeat();
    // A one-player table plays every turn from seat 2.
    return g_ServerInfo.IsOnePlayerTable() ? own == 2 : (own >= 0 && own == seat);
}

void CMainFrame::ShowTurnCircle(int seat) {
    CurrentSeatCtrl* circles = m_pCurrentSeatCtrl.Get();
    if (!IsPlayerSeat(seat) || !circles) return;
    circles->ShowCircle(static_cast<std::uint16_t>(seat));
    circles->Show();
}

void CMainFrame::NextAction(int seat, int group, int canDoFlag) {
    if (IsPlayerSeat(seat) && m_pSeatCards[seat].Get()) m_pSeatCards[seat]->SetCurrGroup(group);
    if (m_IsMyTurn)
        NextSeat_MyTurn(seat, group, canDoFlag);
    else
        ShowTurnCircle(seat);
    PlayCountDown2(seat, g_ServerInfo.actionTime, kHideActions);
    plat::Trace("turn: seat %d group %d offers %#x%s", seat, group, canDoFlag,
                m_IsMyTurn ? " (own)" : "");
}

void CMainFrame::NextAction_Again(int seat, int group, int canDoFlag) {
    if (IsPlayerSeat(seat) && m_pSeatCards[seat].Get()) m_pSeatCards[seat]->SetCurrGroup(group);
    if (!m_IsMyTurn) {
        ShowTurnCircle(seat);
        return;
    }
    // The turn goes on with the clock it has; once that ran out nothing is offered.
    if (m_pCurrentSeatCtrl.Get() && m_pCurrentSeatCtrl->SecondsLeft() > 0)
        NextSeat_MyTurn(seat, group, canDoFlag);
}

void CMainFrame::NextSeat_MyTurn(int seat, int group, int canDoFlag) {
    if (m_FlagCtrl.IsTrue(FLAG_AUTOPLAY)) return;
    m_CurrSeat = seat;
    ShowTurnCircle(seat);
    m_IsMyTurn = true;
    AutoSelect* actions = m_pAutoSelect.Get();
    if (!actions || !IsPlayerSeat(seat)) return;
    const int moneySeat = g_ServerInfo.IsOnePlayerTable() ? 2 : seat;
    const std::int64_t money = std::clamp<std::int64_t>(m_SeatToMoneyIO[moneySeat], 0, INT_MAX);
    actions->SetCanDoFlag(canDoFlag, seat, static_cast<int>(money), m_Payout.Bet(seat, 0),
                          m_Hands[seat].Count(group));
    BringDialogToTop(actions);
}

void CMainFrame::NextAction_Insur(int seat, int canDoFlag) {
    // Another seat's question leaves the member's own open question as it is: the member may
    // still answer it, for the seat it was asked for.
    if (m_FlagCtrl.IsTrue(FLAG_AUTOPLAY) || !IsPlayerSeat(seat)) return;
    ShowTurnCircle(seat);
    if (!m_IsMyTurn) return;
    m_InsurOpen = false;
    m_InsurSeat = seat;
    if (!m_pInsuranceDlg.Get()) LoadInsuranceDlg();
    const int moneySeat = g_ServerInfo.IsOnePlayerTable() ? 2 : seat;
    const std::int64_t money = std::clamp<std::int64_t>(m_SeatToMoneyIO[moneySeat], 0, INT_MAX);
    // A player who cannot pay for insurance is declined without a question.
    if ((canDoFlag & CANDO_INSURANCE) && money < m_Payout.Bet(seat, 0) / 2) {
        if (FormatCommandInsur(m_StrBuf, COMMAND_INSURANCE, seat, 0)) SendToServer();
        return;
    }
    m_InsurOpen = true;
    if (m_pInsuranceDlg.Get()) {
        m_pInsuranceDlg->ShowDoMode(canDoFlag, static_cast<int>(money), m_Payout.Bet(seat, 0));
        m_pInsuranceDlg->Show();
    }
    // Five seconds to answer, counted without a seat's bulb.
    PlayCountDown2(-1, kInsuranceSeconds, kHideActions);
    ShowBanker(4, seat);
    if (!g_ServerInfo.IsOnePlayerTable()) PlayBankerSound((canDoFlag & CANDO_INSURANCE) ? 2 : 3);
    if (g_ServerInfo.IsOnePlayerTable() && m_FlagCtrl.IsTrue(FLAG_FIRSTINSUR)) {
        PlayBankerSound(41);
        m_FlagCtrl.Off(FLAG_FIRSTINSUR);
    }
}

void CMainFrame::StopTurn() {
    if (m_pAutoSelect.Get()) m_pAutoSelect->HideAll();
    StopTurnClock();
}

void CMainFrame::StopTurnClock() {
    if (TimeInfoDlg* clock = m_pTimeInfoDlg.Get()) {
        clock->Stop();
        clock->m_SecondsLeft = 0;
        clock->m_Started = false;
    }
    PlayCountDown2(-1, 0, kHideActions);
}

void CMainFrame::PlayCountDown2(int seat, int seconds, int code) {
    RemoveTimedAction(&CMainFrame::CountdownTick);
    if (!m_pCurrentSeatCtrl.Get()) return;
    m_pCurrentSeatCtrl->StartCountdown(seat, seconds, code);
    AddTimedAction(&CMainFrame::CountdownTick, kCountdownGap, 3);
}

std::uint16_t CMainFrame::CountdownTick(std::uint32_t now, std::uint16_t) {
    CurrentSeatCtrl* circles = m_pCurrentSeatCtrl.Get();
    if (!circles) return TIMEDACTION_FINISHED;
    const int result = circles->TickCountdown(now);
    if (result == CurrentSeatCtrl::TICK_STOPPED) {
        circles->StartCountdown(-1, 0, 0);
        return TIMEDACTION_FINISHED;
    }
    // 999, a ticking last second, and 666, a silent one, are not this widget's to return.
    if (result == 999) {
        PlaySound(SND_COUNTDOWN);
    } else if (result >= 1 && result != 666) {
        OnCountdownCode(result);
        PlaySound(SND_COUNTDOWN);
    }
    return TIMEDACTION_RUNNING;
}

void CMainFrame::OnCountdownCode(int code) {
    if (code == kHideActions && m_pAutoSelect.Get()) m_pAutoSelect->HideAll();
}

// ---- The limit panel ----

void CMainFrame::StartLimitSlide(bool in) {
    TimeInfoDlg* clock = m_pTimeInfoDlg.Get();
    if (!clock) return;
    // One slide at a time; each starts from its own end.
    RemoveTimedAction(in ? &CMainFrame::LimitOutTick : &CMainFrame::LimitInTick);
    if (in)
        clock->StartLimitIn(plat::NowMs());
    else
        clock->StartLimitOut(plat::NowMs());
    AddTimedAction(in ? &CMainFrame::LimitInTick : &CMainFrame::LimitOutTick, kLimitGap, 3);
}

std::uint16_t CMainFrame::LimitInTick(std::uint32_t now, std::uint16_t) {
    if (!m_pTimeInfoDlg.Get() || m_pTimeInfoDlg->AnimaLimitIn(now) == 1)
        return TIMEDACTION_FINISHED;
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::LimitOutTick(std::uint32_t now, std::uint16_t) {
    if (!m_pTimeInfoDlg.Get() || m_pTimeInfoDlg->AnimaLimitOut(now) == 1)
        return TIMEDACTION_FINISHED;
    return TIMEDACTION_RUNNING;
}
