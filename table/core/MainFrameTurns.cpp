// The turns at the frame: whose hand acts and what the member may do with it, the seat
// countdown that times a turn or an insurance question, and the insurance question itself.
#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MessageIds.h"
#include "SoundFiles.h"
#include "plat/clock.h"
#include "plat/trace.h"

namespace {

constexpr std::uint16_t kCountdownGap = 40;
// The countdown's step results.
constexpr int kCountdownBeep = 999;
// A tick result that neither beeps nor counts as a reached code; CountdownTick lets it pass the
// way it lets 0 pass.
constexpr int kCountdownSilent = 666;
constexpr int kCountdownStopped = -999;
// The turn's countdown code: at zero the action panel closes.
constexpr int kTurnCode = 2;
constexpr int kInsuranceSeconds = 5;

}  // namespace

// ---- Turns ----

void CMainFrame::NextAction(int seat, int group, int canDoFlag, bool again) {
    const int own = GetMySeat();
    // On a one-player table the turn is ours exactly when our own seat is 2, whichever seat acts;
    // otherwise an unseated member (own below 0) never matches.
    m_IsMyTurn = g_ServerInfo.IsOnePlayerTable() ? own == 2 : (own >= 0 && own == seat);
    if (IsPlayerSeat(seat) && m_pSeatCards[seat].Get()) m_pSeatCards[seat]->SetCurrGroup(group);
    plat::Trace("turn: seat %d group %d offers %#x%s%s", seat, group, canDoFlag,
                m_IsMyTurn ? " (own)" : "", again ? " again" : "");
    if (again) {
        // The clock keeps running: a turn whose time is up offers nothing.
        const bool timeLeft =
            m_CountdownEnd != 0 && static_cast<std::int32_t>(m_CountdownEnd - plat::NowMs()) > 0;
        if (!m_IsMyTurn)
            ShowTurnCircle(seat);
        else if (timeLeft)
            NextSeat_MyTurn(seat, group, canDoFlag);
        return;
    }
    if (m_IsMyTurn)
        NextSeat_MyTurn(seat, group, canDoFlag);
    else
        ShowTurnCircle(seat);
    // Only a fresh turn restarts the clock; a repeated turn returned above and left the running
    // countdown alone.
    PlayCountDown2(seat, g_ServerInfo.actionTime, kTurnCode);
}

void CMainFrame::NextSeat_MyTurn(int seat, int group, int canDoFlag) {
    // Under autoplay nothing is offered, and m_CurrSeat keeps its old value.
    if (m_FlagCtrl.IsTrue(FLAG_AUTOPLAY) || !IsPlayerSeat(seat)) return;
    m_CurrSeat = seat;
    ShowTurnCircle(seat);
    m_IsMyTurn = true;
    AutoSelect* panel = m_pAutoSelect.Get();
    if (!panel) return;
    const int moneySeat = g_ServerInfo.IsOnePlayerTable() ? 2 : seat;
    // Negative seat money counts as 0 before ClampMoney, so the panel is never handed a negative
    // amount.
    const int money = ClampMoney(m_SeatToMoneyIO[moneySeat] < 0 ? 0 : m_SeatToMoneyIO[moneySeat]);
    // A group that is not a played group is read as group 0 for the card count.
    const int group01 = IsPlayedGroup(group) ? group : 0;
    panel->SetCanDoFlag(canDoFlag, seat, money, m_Payout.Bet(seat, 0),
                        m_Hands[seat].Count(group01));
    BringDialogToTop(panel);
}

void CMainFrame::ShowTurnCircle(int seat) {
    CurrentSeatCtrl* circles = m_pCurrentSeatCtrl.Get();
    if (!circles || !IsPlayerSeat(seat)) return;
    circles->ShowCircle(seat);
    circles->Show();
}

void CMainFrame::StopTurn() {
    if (m_pAutoSelect.Get()) m_pAutoSelect->HideAll();
    StopTurnClock();
}

// ---- The seat countdown ----

void CMainFrame::PlayCountDown2(int seat, int seconds, int code) {
    // The old tick is removed first, so a new countdown does not run beside the one before it.
    RemoveTimedAction(&CMainFrame::CountdownTick);
    // Worked: 15 seconds with the clock at 1000 end at 16000; 0 or fewer seconds store 0, the
    // stopped mark that NextAction tests.
    m_CountdownEnd = seconds > 0 ? plat::NowMs() + static_cast<std::uint32_t>(seconds) * 1000 : 0;
    // A stored end of 0 means stopped; a clock reading that lands on it moves by one.
    if (seconds > 0 && m_CountdownEnd == 0) m_CountdownEnd = 1;
    // m_CountdownEnd is already set here, so without the seat control NextAction still measures
    // time left even though no tick runs.
    if (!m_pCurrentSeatCtrl.Get()) return;
    m_pCurrentSeatCtrl->StartCountdown(seat, seconds, code);
    AddTimedAction(&CMainFrame::CountdownTick, kCountdownGap, 3);
}

std::uint16_t CMainFrame::CountdownTick(std::uint32_t now, std::uint16_t) {
    CurrentSeatCtrl* circles = m_pCurrentSeatCtrl.Get();
    if (!circles) return TIMEDACTION_FINISHED;
    // A beep plays a sound and keeps ticking. A stop resets the control and ends the tick. Any
    // other result of 1 or more, except the silent one, is a reached code. 0 and other results
    // just keep ticking.
    const int result = circles->TickCountdown(now);
    if (result == kCountdownBeep) {
        PlaySound(SND_COUNTDOWN);
    } else if (result == kCountdownStopped) {
        circles->StartCountdown(-1, 0, 0);
        m_CountdownEnd = 0;
        return TIMEDACTION_FINISHED;
    } else if (result >= 1 && result != kCountdownSilent) {
        // The end is cleared first, so a repeated NextAction now treats the turn as out of time.
        m_CountdownEnd = 0;
        OnCountdownCode(result);
        PlaySound(SND_COUNTDOWN);
    }
    // A reached code does not end the tick; only the stopped result or a missing seat control
    // does.
    return TIMEDACTION_RUNNING;
}

void CMainFrame::StopTurnClock() {
    if (m_pTimeInfoDlg.Get()) m_pTimeInfoDlg->Stop();
    // Seat -1 with 0 seconds stores an end of 0, so a later repeated NextAction for our own turn
    // shows no panel.
    PlayCountDown2(-1, 0, kTurnCode);
}

void CMainFrame::OnCountdownCode(int code) {
    if (code == kTurnCode && m_pAutoSelect.Get()) m_pAutoSelect->HideAll();
}

// ---- Insurance ----

void CMainFrame::NextAction_Insur(int seat, int canDoFlag) {
    // Cleared first, so every early return below leaves the question marked as closed.
    m_InsurOpen = false;
    if (m_FlagCtrl.IsTrue(FLAG_AUTOPLAY) || !IsPlayerSeat(seat)) return;
    ShowTurnCircle(seat);
    if (!m_IsMyTurn) return;
    if (!m_pInsuranceDlg.Get()) LoadInsuranceDlg();
    const int moneySeat = g_ServerInfo.IsOnePlayerTable() ? 2 : seat;
    const std::int64_t money = m_SeatToMoneyIO[moneySeat] < 0 ? 0 : m_SeatToMoneyIO[moneySeat];
    // A player who cannot pay for insurance is declined without a question.
    if ((canDoFlag & CANDO_INSURANCE) && money < m_Payout.Bet(seat, 0) / 2) {
        if (FormatCommandInsur(m_StrBuf, COMMAND_INSURANCE, seat, 0)) SendToServer();
        return;
    }
    m_InsurOpen = true;
    if (InsuranceDlg* question = m_pInsuranceDlg.Get()) {
        question->ShowDoMode(canDoFlag, ClampMoney(money), m_Payout.Bet(seat, 0));
        question->Show();
    }
    // The question runs on the turn code, so when it runs out OnCountdownCode hides the action
    // panel.
    PlayCountDown2(-1, kInsuranceSeconds, kTurnCode);
    ShowBanker(4, seat);
    if (!g_ServerInfo.IsOnePlayerTable()) PlayBankerSound((canDoFlag & CANDO_INSURANCE) ? 2 : 3);
    // The flag is switched off after its sound, so that sound plays only once for each time the
    // flag is set.
    if (g_ServerInfo.IsOnePlayerTable() && m_FlagCtrl.IsTrue(FLAG_FIRSTINSUR)) {
        PlayBankerSound(41);
        m_FlagCtrl.Off(FLAG_FIRSTINSUR);
    }
}
