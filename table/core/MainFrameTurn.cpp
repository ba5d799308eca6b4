// Turns at the frame: whose turn it is and which actions the member is offered, the member's
// actions, stands and surrenders, the insurance question and its answer, the banker's own turn,
// the seat countdown and the turn clock, and the limit panel's slides.
#include <algorithm>
#include <climits>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MainFrameShared.h"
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
constexpr std::uint32_t kTimeInfoTimerMs = 250;

}  // namespace

// ---- Turns ----

void CMainFrame::OnNextAction(const GameMessage& m) {
    auto n = ScNextAction::Parse(m);
    if (!n) return;
    TakeNextAction(*n);
    NextAction(n->seat, n->group, n->canDoFlag);
}

void CMainFrame::OnNextActionAgain(const GameMessage& m) {
    // The turn and its acting hand again; only SC_NEXTACTION starts a new turn.
    auto n = ScNextActionAgain::Parse(m);
    if (!n) return;
    TakeNextActionAgain(*n);
    NextAction_Again(n->seat, n->group, n->canDoFlag);
}

void CMainFrame::NextAction(int seat, int group, int canDoFlag) {
    if (IsPlayerSeat(seat) && m_pSeatCards[seat].Get()) m_pSeatCards[seat]->SetCurrGroup(group);
    if (Round().m_IsMyTurn)
        NextSeat_MyTurn(seat, group, canDoFlag);
    else
        ShowTurnCircle(seat);
    PlayCountDown2(seat, g_ServerInfo.actionTime, kHideActions);
    plat::Trace("turn: seat %d group %d offers %#x%s", seat, group, canDoFlag,
                Round().m_IsMyTurn ? " (own)" : "");
}

void CMainFrame::NextAction_Again(int seat, int group, int canDoFlag) {
    if (IsPlayerSeat(seat) && m_pSeatCards[seat].Get()) m_pSeatCards[seat]->SetCurrGroup(group);
    if (!Round().m_IsMyTurn) {
        ShowTurnCircle(seat);
        return;
    }
    // The turn goes on with the clock it has; once that ran out nothing is offered.
    if (m_pCurrentSeatCtrl.Get() && m_pCurrentSeatCtrl->SecondsLeft() > 0)
        NextSeat_MyTurn(seat, group, canDoFlag);
}

void CMainFrame::NextSeat_MyTurn(int seat, int group, int canDoFlag) {
    if (m_FlagCtrl.IsTrue(FLAG_AUTOPLAY)) return;
    ShowTurnCircle(seat);
    AutoSelect* actions = m_pAutoSelect.Get();
    if (!actions || !IsPlayerSeat(seat)) return;
    const std::int64_t money = std::clamp<std::int64_t>(MoneyAtTable(seat), 0, INT_MAX);
    actions->SetCanDoFlag(canDoFlag, seat, static_cast<int>(money), Money().m_Payout.Bet(seat, 0),
                          Round().m_Hands[seat].Count(group));
    BringDialogToTop(actions);
}

void CMainFrame::ShowTurnCircle(int seat) {
    CurrentSeatCtrl* circles = m_pCurrentSeatCtrl.Get();
    if (!IsPlayerSeat(seat) || !circles) return;
    circles->ShowCircle(static_cast<std::uint16_t>(seat));
    circles->Show();
}

void CMainFrame::OnStand(const GameMessage& m) {
    auto s = ScStand::Parse(m);
    if (!s) return;
    SeatCards* row = IsPlayerSeat(s->seat) ? m_pSeatCards[s->seat].Get() : nullptr;
    if (IsPlayerSeat(s->seat) && IsPlayedGroup(s->group))
        PlayBankerNumSound(HandBestTotal(Round().m_Hands[s->seat].Cards(s->group)));
    CloseGroup(s->seat, s->group, SC_STAND);
    if (row) row->RefreshPoint();
    if (FormatStandReply(m_StrBuf, GetMySeat())) SendToServer();
    ShowActionBubble(s->seat, "不補");
    StopTurn();
}

void CMainFrame::OnSurrender(const GameMessage& m) {
    auto s = ScSurrender::Parse(m);
    if (!s) return;
    TakeSurrender(*s);
    StopTurn();
    if (FormatSurrenderReply(m_StrBuf, GetMySeat())) SendToServer();
    SeatCards* row = IsPlayerSeat(s->seat) ? m_pSeatCards[s->seat].Get() : nullptr;
    if (row) row->ShowTell(4);
    ChipDlg* chips = IsPlayerSeat(s->seat) ? m_pChipDlg.Get() : nullptr;
    if (chips && IsPlayedGroup(s->group)) {
        const int half = chips->Money(s->seat, s->group) / 2;
        chips->SetMoney(s->seat, s->group, half);
        chips->SetMoney(s->seat, 1, half);
        chips->RefreshChip(s->seat);
        if (row) row->InitAnimaClean(plat::NowMs(), 0);
        chips->SetAnimaChip_P2B(s->seat, s->group, half, MSG_SURRENDERED);
        AddTimedAction(&CMainFrame::AnimaChip_P2B, kChipGap, 3);
    } else if (row) {
        row->InitAnimaClean(plat::NowMs(), 0);
    }
    ShowActionBubble(s->seat, "投降");
}

void CMainFrame::StopTurn() {
    IfLoaded(m_pAutoSelect, &AutoSelect::HideAll);
    StopTurnClock();
}

void CMainFrame::OnActionButton(int id) {
    static constexpr int kActions[AutoSelect::kButtons] = {PLAYER_ACTION_HIT, PLAYER_ACTION_DOUBLE,
                                                           PLAYER_ACTION_STAND, PLAYER_ACTION_SPLIT,
                                                           PLAYER_ACTION_SURRENDER};
    const int button = id - AutoSelect::kFirstControl;
    if (button < 0 || button >= AutoSelect::kButtons) return;
    PlayerAction(kActions[button], button == AutoSelect::HIT || button == AutoSelect::STAND);
}

void CMainFrame::PlayerAction(int action, bool hidePanel) {
    // The button is heard even when the click does nothing.
    PlaySound(SND_BUTTON);
    if (!CanPlayTurn()) return;
    if (FormatPlayerAction(m_StrBuf, action, Round().m_CurrSeat, Round().m_CurrGroup))
        SendToServer();
    if (AutoSelect* panel = m_pAutoSelect.Get()) {
        panel->DisableAll();
        // The answer to a double, split or surrender redraws the panel.
        if (hidePanel) panel->HideAll();
    }
    StopTurnClock();
}

bool CMainFrame::LoadAutoSelectDlg() {
    AutoSelect* select = BuildWidget(m_pAutoSelect, IDD_AUTOSELECT);
    if (!select) return false;
    select->SetCanDoFlag(0, 0, 0, 0, 0);
    select->HideAll();
    select->Show();
    return true;
}

// ---- Insurance ----

void CMainFrame::OnNextActionInsur(const GameMessage& m) {
    auto n = ScNextActionInsur::Parse(m);
    if (!n) return;
    TakeNextActionInsur(*n);
    NextAction_Insur(n->seat, n->canDoFlag);
}

void CMainFrame::NextAction_Insur(int seat, int canDoFlag) {
    // Another seat's question leaves the member's own open question as it is: the member may
    // still answer it, for the seat it was asked for.
    if (m_FlagCtrl.IsTrue(FLAG_AUTOPLAY) || !IsPlayerSeat(seat)) return;
    ShowTurnCircle(seat);
    if (!Round().m_IsMyTurn) return;
    if (!m_pInsuranceDlg.Get()) LoadInsuranceDlg();
    // A player who cannot pay for insurance is declined without a question.
    if (!AskInsurance(seat, canDoFlag)) {
        if (FormatCommandInsur(m_StrBuf, COMMAND_INSURANCE, seat, 0)) SendToServer();
        return;
    }
    const std::int64_t money = std::clamp<std::int64_t>(MoneyAtTable(seat), 0, INT_MAX);
    if (m_pInsuranceDlg.Get()) {
        m_pInsuranceDlg->ShowDoMode(canDoFlag, static_cast<int>(money),
                                    Money().m_Payout.Bet(seat, 0));
        m_pInsuranceDlg->Show();
    }
    // Five seconds to answer, counted without a seat's bulb.
    PlayCountDown2(-1, kInsuranceSeconds, kHideActions);
    ShowBanker(BankerDlg::STATE_INSURANCE, seat);
    if (!g_ServerInfo.IsOnePlayerTable()) PlayBankerSound((canDoFlag & CANDO_INSURANCE) ? 2 : 3);
    if (g_ServerInfo.IsOnePlayerTable() && AskFirstInsurance()) PlayBankerSound(41);
}

void CMainFrame::OnInsuranceButton(int id) {
    const int button = id - InsuranceDlg::kFirstControl;
    if (button < 0 || button >= InsuranceDlg::ANSWERS) return;
    const bool even = button == InsuranceDlg::EVEN_YES || button == InsuranceDlg::EVEN_NO;
    const bool yes = button == InsuranceDlg::INSUR_YES || button == InsuranceDlg::EVEN_YES;
    AnswerInsurance(even ? COMMAND_EVENMONEY : COMMAND_INSURANCE, yes ? 1 : 0);
}

void CMainFrame::AnswerInsurance(int command, int answer) {
    PlaySound(SND_BUTTON2);
    // One answer per question: the buttons go dark, and a question no longer open (answered,
    // or finished by the server) takes no answer.
    for (int button = InsuranceDlg::INSUR_YES; button < InsuranceDlg::ANSWERS; ++button)
        EnableControl(m_pInsuranceDlg.Get(), InsuranceDlg::kFirstControl + button, false);
    const int seat = CloseInsurance();
    if (seat < 0) return;
    if (FormatCommandInsur(m_StrBuf, command, seat, answer)) SendToServer();
    StopTurnClock();
}

void CMainFrame::OnInsurFinish(const GameMessage&) {
    TakeInsurFinish();
    ReleaseInsuranceDlg();
    HideBanker();
}

bool CMainFrame::LoadInsuranceDlg() {
    if (!BuildWidget(m_pInsuranceDlg, IDD_INSURANCE)) return false;
    m_pInsuranceDlg->Hide();
    return true;
}

void CMainFrame::ReleaseInsuranceDlg() {
    DropWidget(m_pInsuranceDlg);
}

// ---- The banker's turn ----

void CMainFrame::OnBankerAction(const GameMessage& m) {
    auto b = ScBankerAction::Parse(m);
    if (!b) return;
    IfLoaded(m_pCurrentSeatCtrl, &CurrentSeatCtrl::HideCircles);
    StopTurnClock();
    TakeBankerAction(*b);
    switch (b->subCode) {
        case BANKER_ACTION_SHOWCOVER:
            TurnBankerCard(b->card);
            BankerTakesTurn();
            break;
        case BANKER_ACTION_MYTURN:
            BankerTakesTurn();
            break;
        case BANKER_ACTION_HIT:
            QueueCard(b->card, kBankerSeat, 0, 0, SC_BANKER_ACTION,
                      Round().m_Hands[kBankerSeat].Count(0));
            IfLoaded(m_pAutoSelect, &AutoSelect::HideAll);
            break;
        case BANKER_ACTION_FINISH:
            // The insurance places are cleared, but an insurance payout still on its way back
            // to its seat (sent in the same breath as this) arrives and is booked.
            if (ChipDlg* chips = m_pChipDlg.Get())
                for (int seat = 0; seat < 4; ++seat)
                    if (!Money().IsPayoutOnTheWay(seat, MSG_INSURANCE_PAYOUT))
                        chips->SetAnimaChip_P2I(seat, 0, MSG_INSURANCE_STAKE);
            break;
        case BANKER_ACTION_INSUR:
            if (IsPlayerSeat(b->insurSeat)) PayInsuranceChips(b->insurSeat, b->insurAmount);
            break;
        default:
            break;
    }
}

void CMainFrame::BankerTakesTurn() {
    IfLoaded(m_pAutoSelect, &AutoSelect::HideAll);
    ShowBanker(BankerDlg::STATE_MYTURN, 4);
    PlayBankerSound(4);
}

// ---- The countdown and the turn clock ----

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

bool CMainFrame::LoadCurrentSeatCtrl() {
    CurrentSeatCtrl* circles = BuildWidget(m_pCurrentSeatCtrl, IDD_CURRENTSEAT);
    if (!circles) return false;
    circles->HideCircles();
    AddTimedAction(&CMainFrame::CircleTick, kCircleGap, 3);
    return true;
}

std::uint16_t CMainFrame::CircleTick(std::uint32_t now, std::uint16_t) {
    return StepWidget(m_pCurrentSeatCtrl, &CurrentSeatCtrl::AnimaCircle, now);
}

bool CMainFrame::LoadTimeOnfoDlg() {
    TimeInfoDlg* time = BuildWidget(m_pTimeInfoDlg, IDD_TIMEINFO);
    if (!time) return false;
    time->Show();
    time->Start(0);
    plat::SetTimer(m_hWnd, TIMER_TIMEINFO, kTimeInfoTimerMs);
    return true;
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
