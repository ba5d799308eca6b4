// The round's flow at the frame: the server's phases, the start and restart of a round, the
// shuffle, the round's end, reservations, a late arrival's picture of the round, and the banker
// panel that tells each moment of it.
#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MainFrameShared.h"
#include "MessageIds.h"
#include "SoundFiles.h"
#include "plat/trace.h"

namespace {

constexpr int kShuffleGap = 20;

}  // namespace

// ---- Phases ----

void CMainFrame::OnServerPhase(const GameMessage& m) {
    auto p = ScServerPhase::Parse(m);
    if (!p) return;
    TakeServerPhase(*p);
    SetReserveStatus(p->phase);
}

// A negative phase leaves the buttons as they are. Under auto-play the reserve button is shown but
// stays disabled; otherwise only a seated member whose seat is not yet reserved gets the button
// set.
void CMainFrame::SetReserveStatus(int phase) {
    if (phase < 0) return;
    Function* function = m_pFunction.Get();
    if (m_FlagCtrl.IsTrue(FLAG_AUTOPLAY)) {
        if (function) {
            function->ShowReserve();
            function->DisableReserve();
        }
        return;
    }
    int seat = GetMySeat();
    // The button is shown before the one-player check, so on a one-player table a seat other than
    // 2 still sees it, just left enabled or disabled as it was.
    if (OwnType() != SEATED || seat < 0 || m_FlagCtrl.IsTrue(FLAG_RESERVED) || !function) return;
    function->ShowReserve();
    // On a one-player table the four boxes are one player's bet, so seat 2 counts as having bet
    // when any box holds a bet; elsewhere only the member's own seat is asked.
    bool bet = g_ServerInfo.IsOnePlayerTable() ? (seat == 2 && g_SeatCtrl.AnyBet())
                                               : g_SeatCtrl.HasBet(seat);
    if (g_ServerInfo.IsOnePlayerTable() && seat != 2) return;
    if (bet)
        function->DisableReserve();
    else
        function->EnableReserve();
}

void CMainFrame::OnStartGame(const GameMessage&) {
    // An anonymous entry is cleared here: an anonymous gamer stops spectating and the info panels
    // show again before the round is taken.
    if (OwnType() == GAMER && m_FlagCtrl.IsTrue(FLAG_ANONYMOUS)) m_FlagCtrl.Off(FLAG_SPECTATOR);
    if (m_FlagCtrl.IsTrue(FLAG_ANONYMOUS))
        for (auto& panel : m_pInfoDialog)
            IfLoaded(panel, &InfoDialog::ShowInfo);
    m_FlagCtrl.Off(FLAG_ANONYMOUS);
    TakeStartGame();
    // The restart, pause and round-mark flags are cleared only after TakeStartGame has run.
    for (FrameFlag flag : {FrameFlag(FLAG_RESTARTED), FrameFlag(FLAG_PAUSE), FrameFlag(FLAG_PAUSE2),
                           FrameFlag(FLAG_ROUNDMARK)})
        m_FlagCtrl.Off(flag);
    if (OwnType() == GAMER) m_FlagCtrl.Off(FLAG_SPECTATOR);
    m_CurrentBGM = 0;
}

void CMainFrame::OnRestart(const GameMessage&) {
    // FLAG_RESTARTED stays on until the next OnStartGame clears it; auto-play and both pauses end
    // at once.
    m_FlagCtrl.On(FLAG_RESTARTED);
    m_FlagCtrl.Off(FLAG_AUTOPLAY);
    m_FlagCtrl.Off(FLAG_PAUSE);
    m_FlagCtrl.Off(FLAG_PAUSE2);
    // Pinch and pause marks go from all four seats, whatever the table type.
    if (EffectCtrl* effect = m_pEffectCtrl.Get())
        for (int seat = 0; seat < 4; ++seat) {
            effect->ClearPinch(seat);
            effect->ClearPause(seat);
        }
    IfLoaded(m_pCurrentSeatCtrl, &CurrentSeatCtrl::HideCircles);
}

void CMainFrame::OnWaitJoin(const GameMessage&) {
    // The win/lose display is stopped before its rows are reset, so it does not step the rows
    // cleared below.
    RemoveTimedAction(&CMainFrame::AnimaWinLose);
    for (auto& row : m_pSeatCards)
        if (row.Get()) {
            row->HideGroupScore(0);
            row->HideGroupScore(1);
            row->ResetScore();
        }
    IfLoaded(m_pBetDlg, &BetDlg::Hide);
    IfLoaded(m_pChipDlg, &ChipDlg::ResetAll);
    for (auto& row : m_pSeatCards)
        IfLoaded(row, &SeatCards::ClearHand);
    CollectBankerCards();
    TakeWaitJoin();
    IfLoaded(m_pCurrentSeatCtrl, &CurrentSeatCtrl::HideCircles);
    HideBanker();
    IfLoaded(m_pJPDlg, &JPDlg2::HideSeatLines);
}

// ---- The shuffle ----

void CMainFrame::OnShuffleCard(const GameMessage& m) {
    auto s = ScShuffleCard::Parse(m);
    if (!s) return;
    TakeShuffleCard(*s);
    // The shoe is hidden for the shuffle; EndShuffle shows it again with the new count.
    IfLoaded(m_pExitDlg, &ExitDlg::ShowShoe, false);
    HideBanker();
    // The animation's end answers the server; a shuffle display that does not load answers at
    // once, so that the round goes on.
    if (!m_pShuffleCtrl.Get() && !LoadShuffleCtrl() && FormatShuffleDone(m_StrBuf)) SendToServer();
}

bool CMainFrame::LoadShuffleCtrl() {
    // A widget that cannot be built returns false, and OnShuffleCard then answers the server at
    // once.
    ShuffleCtrl* shuffle = BuildWidget(m_pShuffleCtrl, IDD_SHUFFLE);
    if (!shuffle) return false;
    // Sent behind the other dialogs so they stay above the shuffle picture.
    SendDialogToBack(shuffle);
    shuffle->Show();
    AddTimedAction(&CMainFrame::AnimaShuffle, kShuffleGap, 3);
    return true;
}

void CMainFrame::ReleaseShuffleCtrl() {
    DropWidget(m_pShuffleCtrl);
}

// A shuffle widget already dropped ends the action.
std::uint16_t CMainFrame::AnimaShuffle(std::uint32_t now, std::uint16_t) {
    if (!m_pShuffleCtrl.Get()) return TIMEDACTION_FINISHED;
    // Code 3 plays the shuffle sound, 4 and 5 the deal sound, and 2 ends the shuffle and answers
    // the server; any other code keeps the action running.
    switch (m_pShuffleCtrl->AnimaShuffle(now)) {
        case 3:
            PlaySound(SND_SHUFFLE);
            break;
        case 4:
        case 5:
            PlaySound(SND_DEAL);
            break;
        case 2:
            EndShuffle();
            if (FormatShuffleDone(m_StrBuf)) SendToServer();
            return TIMEDACTION_FINISHED;
        default:
            break;
    }
    return TIMEDACTION_RUNNING;
}

void CMainFrame::EndShuffle() {
    // The widget is released before the shoe is shown, and the count comes from the round's unused
    // cards.
    ReleaseShuffleCtrl();
    if (m_pExitDlg.Get()) {
        m_pExitDlg->SetShoe(Round().m_UnUsedSize);
        m_pExitDlg->ShowShoe(true);
    }
}

// ---- Reservations ----

void CMainFrame::OnReserve(const GameMessage& message) {
    auto reserve = ScReserve::Parse(message);
    if (!reserve) return;
    const ScReserve& m = *reserve;
    // TakeReserve gives a reservation only when it concerns this member, and only then are the
    // member's own buttons set.
    if (const auto own = TakeReserve(m)) OwnReservation(m, *own);
    EffectCtrl* effect = m_pEffectCtrl.Get();
    if (!effect || !IsPlayerSeat(m.seat)) return;
    // Kind 1, or kind 2 with allowed 1, marks the seat as reserved; kind 2 with allowed 0, and
    // kinds 0, 3 and 4, clear the mark; any other kind leaves it.
    if (m.kind == 1 || (m.kind == 2 && m.allowed == 1))
        effect->SetReserve(m.seat, 300);
    else if (m.kind == 0 || m.kind == 2 || m.kind == 3 || m.kind == 4)
        effect->ClearReserve(m.seat);
}

void CMainFrame::OwnReservation(const ScReserve& m, const Reservation& taken) {
    Function* function = m_pFunction.Get();
    // Not reserved: auto-play is offered again and the reserve button follows the server's allowed
    // value, so allowed 0 leaves it disabled.
    if (!taken.reserved) {
        if (function) {
            function->ShowReserve();
            function->EnableAutoPlayButton(true);
            if (m.allowed != 0)
                function->EnableReserve();
            else
                function->DisableReserve();
        }
        return;
    }
    // Reserved: the cancel button replaces reserve and auto-play is locked until the reservation
    // ends.
    if (function) {
        function->ShowReserveCancel();
        function->EnableReserve();
        function->EnableAutoPlayButton(false);
    }
    if (taken.leaves) LeaveForReservation(m.seat);
}

void CMainFrame::LeaveForReservation(int seat) {
    ChipDlg* chips = m_pChipDlg.Get();
    // Only group 0's money is zeroed before the chips are redrawn.
    auto clearChips = [&](int at) {
        if (!chips) return;
        chips->SetMoney(at, 0, 0);
        chips->RefreshChip(-1);
    };
    // A seat outside 0..3 has no chips to clear; the rest holds all the same.
    if (IsPlayerSeat(seat)) clearChips(seat);
    // During betting the bet animation, bet dialog, turn circles and banker panel are all
    // withdrawn.
    if (Round().m_ServerPhase == PHASE_BETTING) {
        RemoveTimedAction(&CMainFrame::AnimaBetting);
        IfLoaded(m_pBetDlg, &BetDlg::Hide);
        IfLoaded(m_pCurrentSeatCtrl, &CurrentSeatCtrl::HideCircles);
        HideBanker();
        // The four boxes of a one-player table are one player's bet.
        if (g_ServerInfo.IsOnePlayerTable())
            for (int box = 0; box < 4; ++box)
                clearChips(box);
    }
    // On a one-player table the circles go in any phase.
    if (g_ServerInfo.IsOnePlayerTable() && m_pCurrentSeatCtrl.Get())
        m_pCurrentSeatCtrl->HideCircles();
}

void CMainFrame::OnReserveButton(int id) {
    // Any id in the route's range other than IDC_RESERVE is taken as a cancel.
    const bool reserve = id == IDC_RESERVE;
    Function* function = m_pFunction.Get();
    if (function) {
        if (reserve || m_FlagCtrl.IsTrue(FLAG_AUTOPLAY))
            function->ShowReserve();
        else
            function->ShowReserveCancel();
        // The buttons stay disabled until the server's answer reaches OwnReservation.
        function->DisableReserve();
    }
    // Auto-play keeps the seat: there is nothing to reserve.
    if (m_FlagCtrl.IsTrue(FLAG_AUTOPLAY)) return;
    if (function) {
        function->EnableAutoPlayButton(false);
        // A cancel also disables its own control, so it cannot be sent twice before the answer.
        if (!reserve) EnableControl(function, IDC_RESERVE_CANCEL, false);
    }
    if (FormatReserve(m_StrBuf, reserve)) SendToServer();
}

// ---- A late arrival ----

void CMainFrame::OnPlayInfo(const GameMessage& m) {
    auto p = ScPlayInfo::Parse(m);
    if (!p) return;
    // The round state is taken first; the sub-code then picks which part of the picture is
    // rebuilt.
    TakePlayInfo(*p);
    if (p->subCode == PLAYINFO_SHOENUM) PlayInfoShoe(*p);
    if (p->subCode == PLAYINFO_DEALCARDS) PlayInfoCards(*p);
    if (p->subCode == PLAYINFO_CHIP) PlayInfoChips(*p);
    if (p->subCode == PLAYINFO_STATUS) PlayInfoStatus(*p);
    if (p->subCode == PLAYINFO_MONEYIO) PlayInfoMoneyChips(*p);
}

void CMainFrame::PlayInfoStatus(const ScPlayInfo& p) {
    EffectCtrl* effect = m_pEffectCtrl.Get();
    if (!effect) return;
    for (int seat = 0; seat < 4; ++seat) {
        // On a one-player table only seat 2 carries a status.
        if (g_ServerInfo.IsOnePlayerTable() && seat != 2) continue;
        // Status 1 marks a reservation and passes the second value on with it; status 2 marks a
        // pinch.
        if (p.status[seat][0] == 1)
            effect->SetReserve(seat, p.status[seat][1]);
        else if (p.status[seat][0] == 2)
            effect->SetPinch(seat);
    }
}

void CMainFrame::PlayInfoShoe(const ScPlayInfo& p) {
    ExitDlg* exit = m_pExitDlg.Get();
    if (!exit) return;
    // The count is set only when it passes IsShoeCount, but the shoe's visibility is applied
    // either way.
    if (IsShoeCount(p.shoeCount)) exit->SetShoe(p.shoeCount);
    exit->ShowShoe(!p.hideShoe);
}

void CMainFrame::PlayInfoCards(const ScPlayInfo& p) {
    auto fill = [&](SeatCards* row, const HandRecord& hand, int groups) {
        if (!row) return;
        // Each row is cleared and refilled, so a repeated message does not double the cards.
        row->ClearHand();
        for (int group = 0; group < groups; ++group)
            for (CardCode card : hand.group[group])
                row->AddCard(group, card);
        row->Refresh();
        row->RefreshAll();
    };
    for (int seat = 0; seat < 4; ++seat)
        fill(m_pSeatCards[seat].Get(), p.hands[seat], 2);
    // The banker has a single group, taken from the banker's slot of the hands.
    fill(m_pBankerCards.Get(), p.hands[kBankerSeat], 1);
    // While hands are being played, the deal list is cleared, so the deal control keeps no items
    // for cards that are already laid out.
    if ((p.phase == PHASE_PLAYING || p.phase == PHASE_PLAYING_BANKER) && m_pDealCtrl.Get())
        m_pDealCtrl->ClearDealItemList();
}

void CMainFrame::PlayInfoMoneyChips(const ScPlayInfo& p) {
    ChipDlg* chips = m_pChipDlg.Get();
    if (!chips) return;
    for (int seat = 0; seat < 4; ++seat) {
        const SeatMoneyIO& io = p.money[seat];
        for (int group = 0; group < 2; ++group)
            if (io.betFlag[group] == 0) chips->SetMoney(seat, group, io.bet[group]);
        chips->SetInsurMoney(seat, 0, io.insuranceBet);
        chips->RefreshChip(seat);
        chips->RefreshInsurChip();
        chips->Show();
    }
}

void CMainFrame::PlayInfoChips(const ScPlayInfo& p) {
    ChipDlg* chips = m_pChipDlg.Get();
    if (!chips) return;
    for (int seat = 0; seat < 4; ++seat) {
        // Insurance is restored for every seat before the bets, each pass redrawing its own chips.
        chips->SetInsurMoney(seat, 0, p.chipInsurance[seat]);
        chips->RefreshInsurChip();
    }
    for (int seat = 0; seat < 4; ++seat) {
        for (int group = 0; group < 2; ++group)
            chips->SetMoney(seat, group, p.chipAmount[seat][group]);
        chips->RefreshChip(seat);
    }
}

// ---- The banker panel ----

void CMainFrame::ShowBanker(int state, int value) {
    BankerDlg* banker = m_pBankerDlg.Get();
    // The bet countdown starts from the low 16 bits of the action time and the insurance one from
    // 5; each kills the other's timer, so only one 100-period timer runs at a time.
    if (state == BankerDlg::STATE_BET_COUNTDOWN) {
        if (banker) banker->StartCountdown(g_ServerInfo.actionTime & 0xFFFF);
        plat::KillTimer(m_hWnd, TIMER_BANKER_COUNTDOWN_INSUR);
        plat::SetTimer(m_hWnd, TIMER_BANKER_COUNTDOWN_BET, 100);
    } else if (state == BankerDlg::STATE_INSURANCE) {
        if (banker) banker->StartCountdown(5);
        plat::KillTimer(m_hWnd, TIMER_BANKER_COUNTDOWN_BET);
        plat::SetTimer(m_hWnd, TIMER_BANKER_COUNTDOWN_INSUR, 100);
    }
    // Any other state only changes what the panel shows; the state is set after the countdown has
    // started.
    if (banker) banker->SetState(state, value);
}

void CMainFrame::StopBankerCountdowns() {
    plat::KillTimer(m_hWnd, TIMER_BANKER_COUNTDOWN_BET);
    plat::KillTimer(m_hWnd, TIMER_BANKER_COUNTDOWN_INSUR);
}

void CMainFrame::HideBanker() {
    // The timers stop first, so no countdown tick reaches the closed panel.
    StopBankerCountdowns();
    IfLoaded(m_pBankerDlg, &BankerDlg::SetState, BankerDlg::STATE_CLOSE, 0);
}

bool CMainFrame::LoadBankerDlg() {
    // The panel is built shown, with BankerTick run every kCircleGap as its slide animation.
    return BuildShown(m_pBankerDlg, IDD_BANKER, &CMainFrame::BankerTick, kCircleGap);
}

std::uint16_t CMainFrame::BankerTick(std::uint32_t now, std::uint16_t) {
    return StepWidget(m_pBankerDlg, &BankerDlg::AnimaSlide, now);
}
