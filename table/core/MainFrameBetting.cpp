// The betting time at the frame: its start, the bets the server confirms and shows chip by
// chip, its end; the bet dialog's commands and the one way the member's bets go out.
#include <algorithm>

#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MainFrameShared.h"
#include "MessageIds.h"
#include "SoundFiles.h"
#include "plat/clock.h"
#include "plat/trace.h"

namespace {

// The chip record's kind of a betting animation, whose end answers the server.
constexpr int kBettingMessage = 10;

// FINISH keeps its visibility (a four-player table hides it) when its state follows the bets.
bool FinishShown(const BetDlg& bet) {
    return bet.m_pFinishBtn.Get() && bet.m_pFinishBtn->IsVisible();
}

}  // namespace

// ---- The betting time ----

void CMainFrame::OnBettingStart(const GameMessage&) {
    // A shuffle still showing ends here.
    if (m_pShuffleCtrl.Get()) {
        RemoveTimedAction(&CMainFrame::AnimaShuffle);
        EndShuffle();
    }
    TakeBettingStart();
    if (!m_pBetDlg.Get()) LoadBetDlg();
    BetDlg* bet = m_pBetDlg.Get();
    ChipDlg* chips = m_pChipDlg.Get();
    if (chips) chips->ResetAll();
    if (m_FlagCtrl.IsTrue(FLAG_AUTOPLAY) || m_FlagCtrl.IsTrue(FLAG_RESERVED)) {
        ShowBanker(BankerDlg::STATE_BET, 0);
        PlayBankerSound(0);
        if (bet) bet->Hide();
        if (chips) chips->Show();
        return;
    }
    StartLimitSlide(true);
    const int own = GetMySeat();
    if (g_ServerInfo.IsOnePlayerTable()) {
        OpenBoxBets();
    } else if (own >= 0) {
        OpenSeatBet(own);
    } else {
        ShowBanker(BankerDlg::STATE_BET_COUNTDOWN, -1);
        PlayBankerSound(0);
        if (bet) bet->EnableChips(false);
    }
    RestoreDialogOrder();
}

void CMainFrame::OpenBoxBets() {
    BetDlg* bet = m_pBetDlg.Get();
    ChipDlg* chips = m_pChipDlg.Get();
    CurrentSeatCtrl* circles = m_pCurrentSeatCtrl.Get();
    ShowBanker(BankerDlg::STATE_BET, 0);
    PlayBankerSound(0);
    if (bet) {
        bet->SetSeat(0);
        bet->Show();
        bet->SetFinishButton(true, false);
        bet->EnableConfirm(false);
        bet->HideSelect();
        bool remembered = false;
        if (chips)
            for (int box = 0; box < 4; ++box)
                remembered = remembered || Money().m_LastBet[box] != 0;
        bet->EnableRepeat(remembered);
    }
    if (chips) {
        chips->Show();
        chips->RefreshChip(-1);
    }
    if (circles) {
        circles->Show();
        circles->ShowCircle(0);
    }
    if (IsRestricted(m_MyFreeID)) {
        if (circles) circles->Hide();
        if (bet) bet->EnableChips(false);
    }
}

void CMainFrame::OpenSeatBet(int own) {
    BetDlg* bet = m_pBetDlg.Get();
    ChipDlg* chips = m_pChipDlg.Get();
    ShowBanker(BankerDlg::STATE_BET_COUNTDOWN, own);
    PlayBankerSound(0);
    if (bet) {
        bet->SetSeat(0);
        bet->SetFinishButton(false, false);
    }
    if (chips) {
        chips->Show();
        chips->RefreshChip(-1);
    }
    if (bet) {
        bet->SetSeat(own);
        bet->Show();
        bet->EnableConfirm(false);
        bet->HideSelect();
    }
    if (CurrentSeatCtrl* circles = m_pCurrentSeatCtrl.Get()) {
        circles->ShowCircle(own);
        circles->Show();
    }
    if (bet) {
        bet->EnableChips(true);
        bet->EnableRepeat(chips && Money().m_LastBet[own] > 0);
    }
}

void CMainFrame::OnBettingBet(const GameMessage& message) {
    auto bet = ScBettingBet::Parse(message);
    if (!bet) return;
    const ScBettingBet& m = *bet;
    TakeBettingBet(m);
    if (m.freeid == m_MyFreeID) {
        // The member's own bet: the bet dialog's time is over.
        if (m_FlagCtrl.IsFalse(FLAG_RESERVED) && m_pFunction.Get()) m_pFunction->DisableReserve();
        RemoveTimedAction(&CMainFrame::AnimaBetting);
        IfLoaded(m_pBetDlg, &BetDlg::Hide);
    }
    if (ChipDlg* chips = m_pChipDlg.Get(); chips && IsPlayerSeat(m.seat)) {
        chips->SetMoney(m.seat, 0, m.bet);
        chips->RefreshChip(-1);
    }
}

void CMainFrame::OnBettingAnima(const GameMessage& m) {
    auto b = ScBettingAnima::Parse(m);
    if (!b || Round().m_ServerPhase != PHASE_BETTING || !IsPlayerSeat(b->seat)) return;
    // The bet is shown chip by chip; the animation's end answers. Without the chips, or with
    // the amount already shown, the answer goes at once.
    ChipDlg* chips = m_pChipDlg.Get();
    if (chips && chips->Money(b->seat, 0) != b->amount) {
        chips->SetAnimaBetting(b->seat, b->amount, 10);
        AddTimedAction(&CMainFrame::AnimaBetting, 120, 3);
        return;
    }
    if (chips) chips->RefreshChip(b->seat);
    if (FormatBettingAnima(m_StrBuf, b->seat)) SendToServer();
}

std::uint16_t CMainFrame::AnimaBetting(std::uint32_t now, std::uint16_t) {
    ChipDlg* chips = m_pChipDlg.Get();
    if (!chips) return TIMEDACTION_FINISHED;
    const int result = chips->AnimaBetting(now);
    if (result == ChipDlg::ANIMA_IDLE) return TIMEDACTION_FINISHED;
    if (result == ChipDlg::ANIMA_DONE) {
        int seat = 0, group = 0, message = 0;
        chips->GetLastMsg(seat, group, message);
        if (message == kBettingMessage && FormatBettingAnima(m_StrBuf, seat)) SendToServer();
    }
    PlaySound(SND_MONEY);
    return TIMEDACTION_RUNNING;
}

void CMainFrame::OnBettingFinish(const GameMessage& message) {
    auto finish = ScBettingFinish::Parse(message);
    if (!finish) return;
    const ScBettingFinish& m = *finish;
    RemoveTimedAction(&CMainFrame::AnimaBetting);
    // The betting time is over; the banker stays as it is until the deal.
    StopBankerCountdowns();
    IfLoaded(m_pCurrentSeatCtrl, &CurrentSeatCtrl::HideCircles);
    IfLoaded(m_pBetDlg, &BetDlg::Hide);
    TakeBettingFinish(m);
    if (m.placed == 0) return;
    if (ChipDlg* chips = m_pChipDlg.Get()) {
        for (int seat = 0; seat < 4; ++seat)
            chips->SetMoney(seat, 0, m.bet[seat]);
        chips->RefreshChip(-1);
        chips->Show();
    }
    StartLimitSlide(false);
}

// ---- The bet dialog ----

bool CMainFrame::CanBet() const {
    // Outside the betting phase, or with the bet already sent, a bet command would change the
    // chips of a round under way or send a second bet.
    const int own = GetMySeat();
    return Round().m_ServerPhase == PHASE_BETTING && m_FlagCtrl.IsFalse(FLAG_BETSENT) &&
           OwnType() == SEATED && own >= 0 && own <= 3 && m_pBetDlg.Get() && m_pChipDlg.Get();
}

int CMainFrame::BetSeat() const {
    const BetDlg* bet = m_pBetDlg.Get();
    const int seat = bet ? bet->GetSeat() : -1;
    return IsPlayerSeat(seat) ? seat : -1;
}

void CMainFrame::ShowLaidBet(int seat) {
    ChipDlg* chips = m_pChipDlg.Get();
    BetDlg* bet = m_pBetDlg.Get();
    if (!chips || !bet || !IsPlayerSeat(seat)) return;
    chips->SetMoney(seat, 0, Money().m_LaidBet[seat]);
    bet->SetFinishButton(FinishShown(*bet), AnyMemberBet());
}

void CMainFrame::OnBetChip(int id) {
    const int chip = id - IDC_BET_CHIP0;
    PlaySound(SND_BUTTON);
    const int seat = BetSeat();
    if (!CanBet() || seat < 0) return;
    ChipDlg* chips = m_pChipDlg.Get();
    BetDlg* bet = m_pBetDlg.Get();
    const std::size_t unit = static_cast<std::size_t>(bet->ChipSet() + chip);
    if (unit >= chips->m_MoneyUnit.size() || !LayChip(seat, chips->m_MoneyUnit[unit])) return;
    chips->RefreshChip(-1);
    bet->StartChipFly(chip, plat::NowMs());
    ShowLaidBet(seat);
    const bool placed = Money().m_LaidBet[seat] > 0;
    bet->EnableConfirm(placed);
    if (placed)
        bet->ShowSelect();
    else
        bet->HideSelect();
}

void CMainFrame::OnBetClear(int) {
    PlaySound(SND_BUTTON2);
    const int seat = BetSeat();
    if (!CanBet() || seat < 0) return;
    LayBet(seat, 0);
    ShowLaidBet(seat);
    m_pChipDlg->RefreshChip(-1);
    m_pBetDlg->EnableConfirm(false);
    m_pBetDlg->HideSelect();
}

void CMainFrame::ChooseBetSeat(int seat) {
    BetDlg* bet = m_pBetDlg.Get();
    if (!bet || !IsPlayerSeat(seat)) return;
    bet->SetSeat(seat);
    if (CurrentSeatCtrl* circles = m_pCurrentSeatCtrl.Get()) {
        circles->Show();
        circles->ShowCircle(seat);
    }
    const bool placed = m_pChipDlg.Get() && Money().m_LaidBet[seat] > 0;
    bet->EnableConfirm(placed);
    if (placed)
        bet->ShowSelect();
    else
        bet->HideSelect();
}

void CMainFrame::OnBetOk(int) {
    PlaySound(SND_BUTTON2);
    const int seat = BetSeat();
    if (!CanBet() || seat < 0) return;
    if (g_ServerInfo.IsOnePlayerTable()) {
        // The next box without a bet is bet next; the four boxes go out together.
        for (int k = 0; k < 4; ++k) {
            const int box = (seat + k) % 4;
            if (Money().m_LaidBet[box] <= 0) {
                ChooseBetSeat(box);
                return;
            }
        }
    }
    SendBets(true);
}

void CMainFrame::OnBetSame(int) {
    PlaySound(SND_BUTTON2);
    if (!CanBet()) return;
    LaySameAgain();
    if (g_ServerInfo.IsOnePlayerTable()) {
        for (int box = 0; box < 4; ++box)
            ShowLaidBet(box);
        m_pChipDlg->RefreshChip(-1);
        m_pBetDlg->SetFinishButton(true, true);
        return;
    }
    const int own = GetMySeat();
    ShowLaidBet(own);
    m_pChipDlg->RefreshChip(-1);
    m_pBetDlg->SetFinishButton(FinishShown(*m_pBetDlg), false);
    SendBets(Money().m_LaidBet[own] > 0);
}

void CMainFrame::OnBetSeat(int id) {
    const int seat = id - IDC_BET_SEAT0;
    if (CanBet() && g_ServerInfo.IsOnePlayerTable() && seat != BetSeat()) ChooseBetSeat(seat);
}

void CMainFrame::OnBetFinish(int) {
    PlaySound(SND_BUTTON2);
    if (CanBet()) SendBets(true);
}

void CMainFrame::BankerCountdownTick(std::uint32_t timer) {
    BankerDlg* banker = m_pBankerDlg.Get();
    if (!banker || !banker->TickCountdown() || banker->GetCountdown() > 0) return;
    plat::KillTimer(m_hWnd, timer);
    IfLoaded(m_pBetDlg, &BetDlg::Hide);
    if (timer == TIMER_BANKER_COUNTDOWN_INSUR) return;
    // A bet that already went out is not sent a second time.
    if (OwnType() != SEATED || m_FlagCtrl.IsTrue(FLAG_BETSENT)) return;
    // The betting time is over: what is on the table is the bet, and the last bets when any.
    const std::array<int, 4> bets = BetsOnTable();
    SendBets(std::any_of(bets.begin(), bets.end(), [](int bet) { return bet > 0; }));
}

std::array<int, 4> CMainFrame::BetsOnTable() const {
    // Without the chip dialog no bet lies on the table.
    if (!m_pChipDlg.Get()) return {};
    return MemberBets();
}

void CMainFrame::SendBets(bool record) {
    ChipDlg* chips = m_pChipDlg.Get();
    if (chips) {
        // A one-player table bets its four boxes, a four-player table the own seat.
        const std::array<int, 4> bets = BetsOnTable();
        const int own = GetMySeat();
        const bool formatted = g_ServerInfo.IsOnePlayerTable()
                                   ? FormatBettingBoxes(m_StrBuf, bets)
                                   : FormatBettingSeat(m_StrBuf, IsPlayerSeat(own) ? bets[own] : 0);
        if (formatted) SendToServer();
    }
    IfLoaded(m_pBetDlg, &BetDlg::Hide);
    // The bets the chips stack on every seat now are the member's last bets.
    std::optional<std::array<int, 4>> stacks;
    if (record && chips) {
        stacks.emplace();
        for (int seat = 0; seat < 4; ++seat)
            (*stacks)[seat] = chips->Money(seat, 0);
    }
    IfLoaded(m_pCurrentSeatCtrl, &CurrentSeatCtrl::HideCircles);
    IfLoaded(m_pFunction, &Function::DisableReserve);
    BetsSent(stacks);
}

bool CMainFrame::LoadBetDlg() {
    BetDlg* bet = BuildWidget(m_pBetDlg, IDD_BET);
    if (!bet) return false;
    bet->Hide();
    bet->SetFinishButton(true, false);
    AddTimedAction(&CMainFrame::BetChipTick, kQuickGap, 3);
    return true;
}

std::uint16_t CMainFrame::BetChipTick(std::uint32_t now, std::uint16_t) {
    if (!m_pBetDlg.Get()) return TIMEDACTION_FINISHED;
    std::int32_t landed[BetDlg::kChips] = {-1, -1, -1};
    m_pBetDlg->AnimaChipFly(now, landed);
    for (std::int32_t seat : landed)
        if (IsPlayerSeat(seat) && m_pChipDlg.Get()) m_pChipDlg->RefreshChip(-1);
    return TIMEDACTION_RUNNING;
}
