// Chips and payouts at the frame: chips that move between the players and the banker during a
// round (insurance stakes and payouts, the banker's payouts of instant wins and even money, lost
// stacks and settled stacks fading), and the money book that takes each payout when its chips
// arrive, the server hearing of it then; without the chip dialog (or with no chips to move) both
// happen at once. The seats' money on their panels comes from the book.
#include "AllWidgets.h"
#include "ClientMessages.h"
#include "MainFrame.h"
#include "MainFrameShared.h"
#include "MessageIds.h"
#include "SoundFiles.h"
#include "plat/clock.h"

// ---- Payouts ----

void CMainFrame::OnInsurAnima(const GameMessage& m) {
    // A message that does not parse is dropped: nothing is booked, shown or sent.
    auto parsed = ScInsurAnima::Parse(m);
    if (!parsed) return;
    const ScInsurAnima& a = *parsed;
    // Whether this is an even-money answer or an insurance answer is fixed once here. It chooses
    // the bubble, the way the chips move and the reply code sent to the server.
    const bool even = a.IsEvenMoney();
    // The answer is booked before any branch, so it is taken even when no chips move and nothing
    // is sent from here.
    TakeInsurAnima(a);
    if (even)
        ShowActionBubble(a.seat, a.accepted ? "現賠" : "不現賠");
    else if (!a.accepted)
        ShowActionBubble(a.seat, "不保險");
    ChipDlg* chips = m_pChipDlg.Get();
    // Chips move only when all four hold: the dialog exists, the answer is accepted, the seat is a
    // player seat and the amount is above zero. Any other case falls through to the immediate
    // paths below.
    if (chips && a.accepted && IsPlayerSeat(a.seat) && a.amount > 0) {
        if (even) {
            // Even money is paid by the banker. The payout lands, and the server hears of it, only
            // when AnimaChip_B2P reports the chips arrived and calls PayoutArrived.
            SendPayoutChips(a.seat, 0, a.amount, MSG_EVENMONEY);
        } else {
            // An insurance stake flies from the player to the insurance spot. AnimaInsur sends the
            // insurance reply only when that flight is done.
            chips->SetAnimaChip_P2I(a.seat, a.amount, MSG_INSURANCE_STAKE);
            AddTimedAction(&CMainFrame::AnimaInsur, kChipGap, 3);
        }
        return;
    }
    // Accepted even money with no chips to move takes the same PayoutArrived path the animation
    // would take, only at once.
    if (a.accepted && even) {
        PayoutArrived(a.seat, 0, MSG_EVENMONEY);
        return;
    }
    // This covers declined answers, and accepted insurance without chips. The reply goes out now,
    // with the code chosen by the even flag.
    if (FormatInsurResult(m_StrBuf, a.seat, even ? CS_EVENMONEY : CS_INSURANCE_REPLY))
        SendToServer();
}

void CMainFrame::OnInstantWin(const GameMessage& m) {
    auto parsed = ScInstantWin::Parse(m);
    if (!parsed) return;
    const ScInstantWin& w = *parsed;
    // The message id and kind map to the chip message used as the payout kind. A negative result
    // means there is no payout to handle, so the message is dropped.
    const int chipMessage = InstantWinChipMessage(m.Id(), w.kind);
    if (chipMessage < 0) return;
    // Chips fly only for a played group of a player seat with a positive amount and a chip dialog.
    // Otherwise the payout lands at once.
    if (m_pChipDlg.Get() && w.amount > 0 && IsPlayerSeat(w.seat) && IsPlayedGroup(w.group)) {
        SendPayoutChips(w.seat, w.group, w.amount, chipMessage);
        return;
    }
    PayoutArrived(w.seat, w.group, chipMessage);
}

void CMainFrame::SendPayoutChips(int seat, int group, int amount, int kind) {
    // The flight is set up before its timed action is added, so the first tick finds it. The
    // payout itself lands later, in PayoutArrived, when the flight reports done.
    m_pChipDlg->SetAnimaChip_B2P(seat, group, amount, kind);
    AddTimedAction(&CMainFrame::AnimaChip_B2P, kChipGap, 3);
    PayoutStarted(seat, group, kind);
}

void CMainFrame::PayInsuranceChips(int seat, int stake) {
    // With no dialog, or a zero stake, the insurance payout is booked at once through LandPayout,
    // and no server message goes out.
    if (ChipDlg* chips = m_pChipDlg.Get(); chips && stake > 0) {
        chips->SetAnimaChip_I2P(seat, stake, MSG_INSURANCE_PAYOUT);
        AddTimedAction(&CMainFrame::AnimaInsurPay, kChipGap, 3);
        PayoutStarted(seat, 0, MSG_INSURANCE_PAYOUT);
        return;
    }
    LandPayout(seat, 0, MSG_INSURANCE_PAYOUT);
}

void CMainFrame::PayoutArrived(int seat, int group, int kind) {
    // The played-hand test is taken from the arguments before landing. If LandPayout fails,
    // nothing else happens: no cards are cleared and no message is sent.
    const bool hand = IsPlayerSeat(seat) && IsPlayedGroup(group);
    if (!LandPayout(seat, group, kind)) return;
    bool formatted = false;
    // Only even money and the three instant-win kinds have a reply. Any other kind lands without
    // telling the server.
    switch (kind) {
        case MSG_EVENMONEY:
            formatted = FormatInsurResult(m_StrBuf, seat, CS_EVENMONEY);
            break;
        case MSG_INSTANTWIN_BJ_BEGIN:
            formatted = FormatInstantWinDone(m_StrBuf, seat);
            break;
        case MSG_INSTANTWIN_CLASSICBJ_BEGIN:
        case MSG_INSTANTWIN_SUBCLASSICBJ_BEGIN:
            formatted = FormatClassicBjDone(m_StrBuf, seat);
            break;
        default:
            break;
    }
    // The hand is settled: its cards leave before the server goes on.
    if (SeatCards* row = hand ? m_pSeatCards[seat].Get() : nullptr) {
        row->SetCurrGroup(group);
        // The clean animation starts on the settled group, and it begins before the reply is sent.
        row->InitAnimaClean(plat::NowMs(), 0);
    }
    if (formatted) SendToServer();
}

// ---- The chip animations ----

template <typename Done>
std::uint16_t CMainFrame::StepChips(int (ChipDlg::*step)(std::uint32_t), std::uint32_t now,
                                    Done done) {
    ChipDlg* chips = m_pChipDlg.Get();
    // With no chip dialog the timed action ends. It does not wait for a dialog to appear.
    if (!chips) return TIMEDACTION_FINISHED;
    // The step member picks which flight this action drives. Its result decides whether the action
    // keeps running.
    switch ((chips->*step)(now)) {
        case ChipDlg::ANIMA_IDLE:
            return TIMEDACTION_FINISHED;
        case ChipDlg::ANIMA_STEP:
            PlaySound(SND_MONEY);
            break;
        case ChipDlg::ANIMA_DONE: {
            // The dialog keeps the seat, group and kind of the flight that just ended. The done
            // callback receives them. The action goes on running until a later step reports
            // ANIMA_IDLE.
            int seat = 0, group = 0, kind = 0;
            chips->GetLastMsg(seat, group, kind);
            done(*chips, seat, group, kind);
            break;
        }
        default:
            // A full insurance stack moves no money: its stake was booked and shown as the
            // insurance was taken.
            break;
    }
    return TIMEDACTION_RUNNING;
}

std::uint16_t CMainFrame::AnimaInsur(std::uint32_t now, std::uint16_t) {
    return StepChips(&ChipDlg::AnimaChip_P2I, now, [this](ChipDlg&, int seat, int, int) {
        // The server hears the insurance answer only once the stake has reached the insurance
        // spot.
        if (FormatInsurResult(m_StrBuf, seat, CS_INSURANCE_REPLY)) SendToServer();
    });
}

std::uint16_t CMainFrame::AnimaInsurPay(std::uint32_t now, std::uint16_t) {
    return StepChips(&ChipDlg::AnimaChip_I2P, now, [this](ChipDlg&, int seat, int, int) {
        // An insurance payout lands when its chips arrive. No server message is sent from here.
        LandPayout(seat, 0, MSG_INSURANCE_PAYOUT);
    });
}

std::uint16_t CMainFrame::AnimaChip_B2P(std::uint32_t now, std::uint16_t) {
    return StepChips(&ChipDlg::AnimaChip_B2P, now,
                     [this](ChipDlg& chips, int seat, int group, int kind) {
                         // The order matters. First the payout lands, with its reply and cleared
                         // cards. Then the paid stack starts fading from that same seat and group.
                         // Last, the money is worked out again.
                         PayoutArrived(seat, group, kind);
                         chips.SetAnimaChip_O2D(seat, group, 0, -1);
                         AddTimedAction(&CMainFrame::AnimaChipFade, kChipGap, 3);
                         Calculate_MoneyIO();
                     });
}

std::uint16_t CMainFrame::AnimaChip_P2B(std::uint32_t now, std::uint16_t) {
    return StepChips(&ChipDlg::AnimaChip_P2B, now,
                     [this](ChipDlg& chips, int seat, int group, int kind) {
                         // A surrendered hand's other half, set on group 1, fades where it lies.
                         if (kind == MSG_SURRENDERED) {
                             chips.SetAnimaChip_O2D(seat, 1, 0, -1);
                             AddTimedAction(&CMainFrame::AnimaChipFade, kChipGap, 3);
                         } else {
                             // Any other stack taken by the banker is simply emptied on arrival.
                             chips.SetMoney(seat, group, 0);
                         }
                     });
}

std::uint16_t CMainFrame::AnimaChipFade(std::uint32_t now, std::uint16_t) {
    return StepChips(&ChipDlg::AnimaChip_O2D, now,
                     [this](ChipDlg& chips, int seat, int group, int kind) {
                         // Each faded stack is emptied. Only a settled stack goes further: it
                         // selects its group on the seat's cards and the money is worked out
                         // again.
                         chips.SetMoney(seat, group, 0);
                         if (kind != MSG_SETTLED) return;
                         if (IsPlayerSeat(seat) && m_pSeatCards[seat].Get())
                             m_pSeatCards[seat]->SetCurrGroup(group);
                         Calculate_MoneyIO();
                     });
}

bool CMainFrame::LoadChipDlg() {
    // The dialog starts hidden. When building fails this returns false, and every m_pChipDlg.Get()
    // check above then takes its immediate path.
    ChipDlg* chips = BuildWidget(m_pChipDlg, IDD_CHIP);
    if (!chips) return false;
    chips->Hide();
    return true;
}

// ---- The money book ----

void CMainFrame::OnCurrentMoney(const GameMessage& m) {
    auto c = ScCurrentMoney::Parse(m);
    if (!c) return;
    // The parsed money goes straight to the book. What the seats show comes later, through
    // RefreshSeat_MoneyIO.
    TakeCurrentMoney(*c);
}

void CMainFrame::RefreshSeat_MoneyIO() {
    // When the book has nothing new to show, the panels keep their figures.
    if (const auto money = TakeMoneyToShow()) ShowSeatMoney(*money);
}

void CMainFrame::ShowSeatMoney(const std::array<int, 4>& money) {
    // Only seated seats with a panel are updated. Empty seats keep whatever their panel shows.
    for (int seat = 0; seat < 4; ++seat)
        if (InfoDialog* panel = m_pInfoDialog[seat].Get(); panel && g_SeatCtrl.IsSeated(seat))
            panel->SetMoney(money[seat], 0);
}
